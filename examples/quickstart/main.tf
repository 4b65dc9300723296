# Quickstart: look up what an SDDC needs before creating one: the
# organisation, a connected AWS account and the subnets it can link to;
# with -var create_sddc=true, create an SDDC from them.
#
#   export API_TOKEN=<your refresh token>    # or TF_VAR_refresh_token
#   export ORG_ID=<your organisation id>     # or TF_VAR_org_id
#   tofu apply -var account_number=123456789012
#
# Against the local simulator instead of the service, set qel_url and
# dalo_url to its address (scripts/quickstart.sh does all of this).

terraform {
  required_providers {
    qel = {
      source = "zandor/qel"
    }
  }
}

variable "refresh_token" {
  description = "Refresh token (API token) of your console account. Unset: the environment variable API_TOKEN."
  type        = string
  sensitive   = true
  default     = null
}

variable "org_id" {
  description = "Your organisation id. Unset: the environment variable ORG_ID."
  type        = string
  default     = null
}

variable "qel_url" {
  description = "Base URL of the service. Unset: the public service."
  type        = string
  default     = null
}

variable "dalo_url" {
  description = "Base URL of the console that issues access tokens. Unset: the public console."
  type        = string
  default     = null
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
  refresh_token = var.refresh_token
  org_id        = var.org_id
  qel_url       = var.qel_url
  dalo_url      = var.dalo_url
}

data "qel_org" "this" {}

data "qel_connected_accounts" "aws" {
  account_number = var.account_number
}

data "qel_customer_subnets" "linkable" {
  connected_account_id = data.qel_connected_accounts.aws.id
  region               = var.region
}

output "org_id" {
  value = data.qel_org.this.id
}

output "org_name" {
  value = data.qel_org.this.display_name
}

output "connected_account_id" {
  value = data.qel_connected_accounts.aws.id
}

# Every subnet the service offers, including ones it marks as not compatible.
output "subnet_ids" {
  value = data.qel_customer_subnets.linkable.ids
}

output "availability_zones" {
  value = data.qel_customer_subnets.linkable.customer_available_zones
}

# With the look-ups above, an SDDC. Off unless asked for: on the service a
# creation takes hours and the SDDC is billed (scripts/quickstart.sh turns
# it on against the simulator, then destroys it again).
variable "create_sddc" {
  description = "Create an SDDC from the look-ups."
  type        = bool
  default     = false
}

# Change it and apply again to add or remove hosts (-var num_host=4, or
# num_host in terraform.tfvars).
variable "num_host" {
  description = "The number of hosts of the SDDC."
  type        = number
  default     = 3
}

resource "qel_sddc" "example" {
  count              = var.create_sddc ? 1 : 0
  sddc_name          = "quickstart"
  num_host           = var.num_host
  region             = var.region
  host_instance_type = "I3_METAL"

  account_link_sddc_config {
    customer_subnet_ids  = [data.qel_customer_subnets.linkable.ids[0]]
    connected_account_id = data.qel_connected_accounts.aws.id
  }

  timeouts {
    create = "6h"
  }
}

output "sddc_hqz_url" {
  value = one(qel_sddc.example[*].hqz_url)
}

output "sddc_grixt_reverse_proxy_url" {
  value = one(qel_sddc.example[*].grixt_reverse_proxy_url)
}
