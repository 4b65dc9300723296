# A public IP address for an SDDC, allocated through the SDDC's network
# manager reverse proxy.
#
#   export API_TOKEN=<your refresh token>    # or TF_VAR_refresh_token
#   export ORG_ID=<your organisation id>     # or TF_VAR_org_id
#   tofu apply -var 'grixt_reverse_proxy_url=<grixt_reverse_proxy_url of your SDDC>'
#
# Inside the configuration that manages the SDDC, pass
# qel_sddc.<name>.grixt_reverse_proxy_url instead of the variable. Against the
# local simulator, set qel_url and dalo_url to its address: the token for the
# network manager is exchanged at dalo_url too.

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

variable "grixt_reverse_proxy_url" {
  description = "The network manager reverse-proxy URL of the SDDC (qel_sddc's grixt_reverse_proxy_url)."
  type        = string
}

provider "qel" {
  refresh_token = var.refresh_token
  org_id        = var.org_id
  qel_url       = var.qel_url
  dalo_url      = var.dalo_url
}

resource "qel_public_ip" "web" {
  grixt_reverse_proxy_url = var.grixt_reverse_proxy_url
  display_name            = "web"
}

output "web_ip" {
  value = qel_public_ip.web.ip
}
