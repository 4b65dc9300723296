resource "qel_sddc" "example" {
  sddc_name = "example"
  num_host  = 3
  region    = "US_WEST_2"
}

resource "qel_public_ip" "web" {
  grixt_reverse_proxy_url = qel_sddc.example.grixt_reverse_proxy_url
  display_name            = "web"
}

output "web_ip" {
  value = qel_public_ip.web.ip
}
