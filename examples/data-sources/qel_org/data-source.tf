data "qel_org" "this" {}

output "org_name" {
  value = data.qel_org.this.display_name
}
