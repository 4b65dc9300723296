data "qel_connected_accounts" "aws" {
  account_number = "123456789012"
}

data "qel_customer_subnets" "linkable" {
  connected_account_id = data.qel_connected_accounts.aws.id
  region               = "US_WEST_2"
}

output "subnet_ids" {
  value = data.qel_customer_subnets.linkable.ids
}
