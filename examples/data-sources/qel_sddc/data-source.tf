variable "sddc_id" {
  type = string
}

data "qel_sddc" "this" {
  sddc_id = var.sddc_id
}

output "sddc_hqz_url" {
  value = data.qel_sddc.this.hqz_url
}
