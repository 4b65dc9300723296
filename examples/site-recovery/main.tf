# Site recovery on a new SDDC, with one more recovery-manager node:
# qel_sddc -> qel_site_recovery -> qel_wabe_node. OpenTofu creates them in
# that order and destroys them in reverse.
#
#   export API_TOKEN=<your refresh token>    # or TF_VAR_refresh_token
#   export ORG_ID=<your organisation id>     # or TF_VAR_org_id
#   tofu apply
#
# Against the local simulator, set qel_url and dalo_url to its address
# (see docs/qel-sim.md).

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

provider "qel" {
  refresh_token = var.refresh_token
  org_id        = var.org_id
  qel_url       = var.qel_url
  dalo_url      = var.dalo_url
}

resource "qel_sddc" "dr" {
  sddc_name = "dr-site"
  num_host  = 1
  region    = "US_WEST_2"
}

resource "qel_site_recovery" "dr" {
  sddc_id = qel_sddc.dr.id
  # Up to 13 letters, digits, "." and "-"; leave it out for the service's default.
  wabe_extension_key_suffix = "dr1"
}

resource "qel_wabe_node" "second" {
  # Through the site recovery resource, so that the node waits for it.
  sddc_id                        = qel_site_recovery.dr.sddc_id
  wabe_node_extension_key_suffix = "dr2"
}

output "recovery_manager_host" {
  value = qel_site_recovery.dr.wabe_node["host_name"]
}

output "replication_host" {
  value = qel_site_recovery.dr.jpq_node["hostname"]
}

output "second_recovery_manager_host" {
  value = qel_wabe_node.second.wabe_instance["host_name"]
}
