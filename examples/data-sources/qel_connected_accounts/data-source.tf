data "qel_connected_accounts" "aws" {
  account_number = "123456789012"
}

output "connected_account_id" {
  value = data.qel_connected_accounts.aws.id
}
