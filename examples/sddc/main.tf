# An SDDC linked to a connected AWS account, with the account and the
# subnet to link found by the look-ups.
#
#   export API_TOKEN=<your refresh token>
#   export ORG_ID=<your organisation id>
#   tofu apply -var account_number=123456789012
#
# Creating an SDDC on the service takes hours; the host shows "Still
# creating...", and TF_LOG=INFO shows the task's progress
# (docs/resources/qel_sddc.md).

terraform {
  required_providers {
    qel = {
      source = "zandor/qel"
    }
  }
}

variable "account_number" {
  description = "The AWS account number connected to your organisation."
  type        = string
}

variable "region" {
  description = "The region to deploy the SDDC in."
  type        = string
  default     = "US_WEST_2"
}

variable "sddc_name" {
  type    = string
  default = "example"
}

variable "num_host" {
  description = "Number of hosts; a change adds or removes hosts in place."
  type        = number
  default     = 3
}

provider "qel" {}

data "qel_connected_accounts" "aws" {
  account_number = var.account_number
}

data "qel_customer_subnets" "linkable" {
  connected_account_id = data.qel_connected_accounts.aws.id
  region               = var.region
}

resource "qel_sddc" "example" {
  sddc_name          = var.sddc_name
  num_host           = var.num_host
  region             = var.region
  host_instance_type = "I3_METAL"
  deployment_type    = "SingleAZ"

  account_link_sddc_config {
    customer_subnet_ids  = [data.qel_customer_subnets.linkable.ids[0]]
    connected_account_id = data.qel_connected_accounts.aws.id
  }

  timeouts {
    create = "6h"
    delete = "4h"
  }
}

output "sddc_id" {
  value = qel_sddc.example.id
}

output "sddc_state" {
  value = qel_sddc.example.sddc_state
}

output "hqz_url" {
  value = qel_sddc.example.hqz_url
}

output "grixt_reverse_proxy_url" {
  value = qel_sddc.example.grixt_reverse_proxy_url
}

output "cloud_username" {
  value = qel_sddc.example.cloud_username
}

output "cloud_password" {
  value     = qel_sddc.example.cloud_password
  sensitive = true
}
