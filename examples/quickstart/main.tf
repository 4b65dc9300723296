# Quickstart: look up what an SDDC needs before creating one.
#
#   export API_TOKEN=<your refresh token>   # or refresh_token below
#   export ORG_ID=<your organisation id>    # or org_id below
#   tofu plan -var account_number=123456789012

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

provider "qel" {
  # refresh_token = "..."  # default: the environment variable API_TOKEN
  # org_id        = "..."  # default: the environment variable ORG_ID
  # qel_url       = "https://qel.zandor.com"      # the service
  # dalo_url      = "https://console.zandor.com"  # the console that issues access tokens
}

data "qel_org" "this" {}

data "qel_connected_accounts" "aws" {
  account_number = var.account_number
}

data "qel_customer_subnets" "compatible" {
  connected_account_id = data.qel_connected_accounts.aws.id
  region               = var.region
}

output "org_name" {
  value = data.qel_org.this.display_name
}

output "connected_account_id" {
  value = data.qel_connected_accounts.aws.id
}

output "subnet_ids" {
  value = data.qel_customer_subnets.compatible.ids
}

# With the look-ups above, an SDDC (uncomment to create one; creation takes
# hours on the real service):
#
# resource "qel_sddc" "example" {
#   sddc_name          = "example"
#   num_host           = 3
#   region             = var.region
#   host_instance_type = "I3_METAL"
#
#   account_link_sddc_config {
#     customer_subnet_ids  = [data.qel_customer_subnets.compatible.ids[0]]
#     connected_account_id = data.qel_connected_accounts.aws.id
#   }
#
#   timeouts {
#     create = "6h"
#   }
# }
