resource "qel_sddc" "dr" {
  sddc_name = "dr"
  num_host  = 3
  region    = "US_WEST_2"
}

resource "qel_site_recovery" "dr" {
  sddc_id                   = qel_sddc.dr.id
  wabe_extension_key_suffix = "dr1"
}

output "recovery_manager_host" {
  value = qel_site_recovery.dr.wabe_node["host_name"]
}
