resource "qel_sddc" "dr" {
  sddc_name = "dr"
  num_host  = 3
  region    = "US_WEST_2"
}

resource "qel_site_recovery" "dr" {
  sddc_id                   = qel_sddc.dr.id
  wabe_extension_key_suffix = "dr1"
}

resource "qel_wabe_node" "second" {
  # Through the site recovery resource, so that the node is made after
  # site recovery is on and removed before it goes off.
  sddc_id                        = qel_site_recovery.dr.sddc_id
  wabe_node_extension_key_suffix = "dr2"
}

output "second_recovery_manager_host" {
  value = qel_wabe_node.second.wabe_instance["host_name"]
}
