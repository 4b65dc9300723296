data "qel_connected_accounts" "aws" {
  account_number = "123456789012"
}

data "qel_customer_subnets" "linkable" {
  connected_account_id = data.qel_connected_accounts.aws.id
  region               = "US_WEST_2"
}

resource "qel_sddc" "example" {
  sddc_name          = "example"
  num_host           = 3
  region             = "US_WEST_2"
  host_instance_type = "I3_METAL"

  account_link_sddc_config {
    customer_subnet_ids  = [data.qel_customer_subnets.linkable.ids[0]]
    connected_account_id = data.qel_connected_accounts.aws.id
  }

  timeouts {
    create = "6h"
  }
}

output "hqz_url" {
  value = qel_sddc.example.hqz_url
}
