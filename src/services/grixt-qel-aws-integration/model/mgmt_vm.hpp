/*
 * Describes a management appliance with its addresses, services and attachments, and a list of
 * such appliances. Service entries and attachment pairs are leaf records held by value in the
 * appliance record, which the list result holds in turn, so the definitions run from leaf to
 * container. The appliance record is lenient, with no required field, while an attachment pair
 * demands both of its parts.
 */
#pragma once

// The management appliances of an SDDC as the network sees them.

#include "services/grixt-qel-aws-integration/model/list_result_header.hpp"

namespace qel::services::grixt_qel_aws_integration::model {

struct MgmtServiceEntry {
  std::optional<std::string> Path;
  std::optional<std::string> DisplayName;

  static constexpr auto kRecord = bindings::Record<MgmtServiceEntry>(
      "com.zandor.model.mgmt_service_entry",
      bindings::Field("path", "Path", &MgmtServiceEntry::Path, type::Opt(type::String)),
      bindings::Field("display_name", "DisplayName", &MgmtServiceEntry::DisplayName, type::Opt(type::String)));
};

// Both strings are required, yet the list holding the pairs is optional: an appliance may carry no
// pairs, but a pair that is present needs an address and an attachment id.
struct IpAttachmentPair {
  std::string Ip;
  std::string AttachmentId;

  static constexpr auto kRecord = bindings::Record<IpAttachmentPair>(
      "com.zandor.model.ip_attachment_pair", bindings::Field("ip", "Ip", &IpAttachmentPair::Ip, type::String),
      bindings::Field("attachment_id", "AttachmentId", &IpAttachmentPair::AttachmentId, type::String));
};

struct MgmtVmInfo {
  // Independent of IpAttachmentPairs below: no code here keeps the two in step, so an address may
  // occur in one and not in the other.
  std::vector<std::string> Ips;
  std::optional<std::string> DisplayName;
  std::vector<MgmtServiceEntry> Services;
  std::optional<std::string> GroupPath;
  std::vector<IpAttachmentPair> IpAttachmentPairs;
  // May be unset like the rest, so check it before using it as a key.
  std::optional<std::string> Id;

  // Three of the six fields are optional lists kept as plain vectors, so an omitted list and an
  // empty one look alike in the struct.
  static constexpr auto kRecord = bindings::Record<MgmtVmInfo>(
      "com.zandor.model.mgmt_vm_info",
      bindings::Field("ips", "Ips", &MgmtVmInfo::Ips, type::Opt(type::List(type::String))),
      bindings::Field("display_name", "DisplayName", &MgmtVmInfo::DisplayName, type::Opt(type::String)),
      bindings::Field("services", "Services", &MgmtVmInfo::Services,
                      type::Opt(type::List(type::Ref<MgmtServiceEntry>))),
      bindings::Field("group_path", "GroupPath", &MgmtVmInfo::GroupPath, type::Opt(type::String)),
      bindings::Field("ip_attachment_pairs", "IpAttachmentPairs", &MgmtVmInfo::IpAttachmentPairs,
                      type::Opt(type::List(type::Ref<IpAttachmentPair>))),
      bindings::Field("id", "Id", &MgmtVmInfo::Id, type::Opt(type::String)));
};

struct MgmtVmsListResult : ListResultHeader {
  std::vector<MgmtVmInfo> Results;

  // The results entry is this type's own; links, cursor and count come from the inherited header
  // through kListResultHeaderFields.
  static constexpr auto kRecord = RecordWithHeader<MgmtVmsListResult>(
      "com.zandor.model.mgmt_vms_list_result", kListResultHeaderFields,
      bindings::Field("results", "Results", &MgmtVmsListResult::Results, type::Opt(type::List(type::Ref<MgmtVmInfo>))));
};

bindings::StructTypePtr MgmtServiceEntryBindingType();
bindings::StructTypePtr IpAttachmentPairBindingType();
bindings::StructTypePtr MgmtVmInfoBindingType();
bindings::StructTypePtr MgmtVmsListResultBindingType();

}  // namespace qel::services::grixt_qel_aws_integration::model

PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::MgmtServiceEntry);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::IpAttachmentPair);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::MgmtVmInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::grixt_qel_aws_integration::model::MgmtVmsListResult);
