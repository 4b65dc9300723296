/*
 * Models the manifest as a tree of plain structs, each with a constexpr kRecord that ties every
 * member to a wire name and a binding type. SddcManifest is the root: it nests a VorlBundle, a
 * PopInfo, an EbsBackedZbanConfig and a Metadata, and uses AmiInfo for three separate images.
 * PopInfo in turn holds maps of PopAmiInfo and PopServiceInfo. Nested records are declared before
 * their users, because std::optional needs a complete type. Adding a field takes two edits, the
 * member and its line in kRecord.
 */
#pragma once

// The manifest of a deployed SDDC: the versions, bundles and machine images
// it was built from.

#include "services/qel/model/model_types.hpp"

namespace qel::services::model {

// A bundle with neither member set is not the same as no bundle: the second case is an empty
// optional in SddcManifest.
struct VorlBundle {
  std::optional<std::string> S3Bucket;
  std::optional<std::string> Id;

  // The one camel-case wire name of the qel records.
  static constexpr auto kRecord = bindings::Record<VorlBundle>(
      "com.zandor.qel.model.vorl_bundle",
      bindings::Field("s3Bucket", "S3Bucket", &VorlBundle::S3Bucket, type::Opt(type::String)),
      bindings::Field("id", "Id", &VorlBundle::Id, type::Opt(type::String)));
};

// Has the four members of AmiInfo plus Type_. The two are unrelated C++ types with different
// record names, so a value of one cannot stand in for the other.
struct PopAmiInfo {
  std::optional<std::string> InstanceType;
  std::optional<std::string> Region;
  std::optional<std::string> Id;
  std::optional<std::string> Name;
  // The underscore belongs to the C++ name only. On the wire the field is "type", while the second
  // string of its Field line repeats the member's spelling.
  std::optional<std::string> Type_;

  // The table follows the data members because the initializer of a static member sees only names
  // declared above it. Placed first, &PopAmiInfo::InstanceType would not compile.
  static constexpr auto kRecord = bindings::Record<PopAmiInfo>(
      "com.zandor.qel.model.pop_ami_info",
      bindings::Field("instance_type", "InstanceType", &PopAmiInfo::InstanceType, type::Opt(type::String)),
      bindings::Field("region", "Region", &PopAmiInfo::Region, type::Opt(type::String)),
      bindings::Field("id", "Id", &PopAmiInfo::Id, type::Opt(type::String)),
      bindings::Field("name", "Name", &PopAmiInfo::Name, type::Opt(type::String)),
      bindings::Field("type", "Type_", &PopAmiInfo::Type_, type::Opt(type::String)));
};

struct PopServiceInfo {
  std::optional<std::string> Cln;
  // Version and Build are text, so comparing them with < goes character by character: "10" sorts
  // before "9".
  std::optional<std::string> Version;
  std::optional<std::string> Build;
  std::optional<std::string> Service;

  static constexpr auto kRecord = bindings::Record<PopServiceInfo>(
      "com.zandor.qel.model.pop_service_info",
      bindings::Field("cln", "Cln", &PopServiceInfo::Cln, type::Opt(type::String)),
      bindings::Field("version", "Version", &PopServiceInfo::Version, type::Opt(type::String)),
      bindings::Field("build", "Build", &PopServiceInfo::Build, type::Opt(type::String)),
      bindings::Field("service", "Service", &PopServiceInfo::Service, type::Opt(type::String)));
};

struct PopInfo {
  // Bound as a bare type::Map, whereas ServiceInfos below is wrapped in type::Opt. The C++ members
  // are both plain maps, so this struct has no separate state for an absent ServiceInfos: it can
  // only be empty.
  std::map<std::string, PopAmiInfo> AmiInfos;
  std::optional<DateTime> CreatedAt;
  std::map<std::string, PopServiceInfo> ServiceInfos;
  std::optional<std::string> Id;
  std::optional<std::string> ManifestVersion;

  static constexpr auto kRecord = bindings::Record<PopInfo>(
      "com.zandor.qel.model.pop_info",
      bindings::Field("ami_infos", "AmiInfos", &PopInfo::AmiInfos, type::Map(type::String, type::Ref<PopAmiInfo>)),
      bindings::Field("created_at", "CreatedAt", &PopInfo::CreatedAt, type::Opt(type::DateTime)),
      bindings::Field("service_infos", "ServiceInfos", &PopInfo::ServiceInfos,
                      type::Opt(type::Map(type::String, type::Ref<PopServiceInfo>))),
      bindings::Field("id", "Id", &PopInfo::Id, type::Opt(type::String)),
      bindings::Field("manifest_version", "ManifestVersion", &PopInfo::ManifestVersion, type::Opt(type::String)));
};

struct AmiInfo {
  std::optional<std::string> InstanceType;
  std::optional<std::string> Region;
  std::optional<std::string> Id;
  std::optional<std::string> Name;

  static constexpr auto kRecord = bindings::Record<AmiInfo>(
      "com.zandor.qel.model.ami_info",
      bindings::Field("instance_type", "InstanceType", &AmiInfo::InstanceType, type::Opt(type::String)),
      bindings::Field("region", "Region", &AmiInfo::Region, type::Opt(type::String)),
      bindings::Field("id", "Id", &AmiInfo::Id, type::Opt(type::String)),
      bindings::Field("name", "Name", &AmiInfo::Name, type::Opt(type::String)));
};

// Holding a single string, this is still a record of its own, so instance_type is nested under
// ebs_backed_zban_config and is not a direct field of the manifest.
struct EbsBackedZbanConfig {
  std::optional<std::string> InstanceType;

  static constexpr auto kRecord = bindings::Record<EbsBackedZbanConfig>(
      "com.zandor.qel.model.ebs_backed_zban_config",
      bindings::Field("instance_type", "InstanceType", &EbsBackedZbanConfig::InstanceType, type::Opt(type::String)));
};

struct Metadata {
  // Kept as a string, unlike PopInfo::CreatedAt, which is a DateTime; code that needs a point in
  // time has to parse it.
  std::optional<std::string> Timestamp;
  std::optional<std::string> CycleId;

  static constexpr auto kRecord = bindings::Record<Metadata>(
      "com.zandor.qel.model.metadata",
      bindings::Field("timestamp", "Timestamp", &Metadata::Timestamp, type::Opt(type::String)),
      bindings::Field("cycle_id", "CycleId", &Metadata::CycleId, type::Opt(type::String)));
};

struct SddcManifest {
  std::optional<std::string> QelVersion;
  // Members that share their type's name need the model:: prefix. Once VorlBundle is declared as a
  // member, the bare name inside this struct means the member, no longer the type.
  std::optional<model::VorlBundle> VorlBundle;
  std::optional<model::PopInfo> PopInfo;
  std::optional<std::string> QelInternalVersion;
  std::optional<model::EbsBackedZbanConfig> EbsBackedZbanConfig;
  // The three images can use AmiInfo without a prefix, since no member of this struct has that
  // name.
  std::optional<AmiInfo> ZbanWitnessAmi;
  std::optional<AmiInfo> HyxAmi;
  std::optional<AmiInfo> HyxGrixtAmi;
  std::optional<model::Metadata> Metadata;

  // Nested optionals need a check at each level. To read the instance type of hyx_ami, test HyxAmi
  // first and then its InstanceType; dereferencing an empty std::optional is undefined behaviour.
  static constexpr auto kRecord = bindings::Record<SddcManifest>(
      "com.zandor.qel.model.sddc_manifest",
      bindings::Field("qel_version", "QelVersion", &SddcManifest::QelVersion, type::Opt(type::String)),
      bindings::Field("vorl_bundle", "VorlBundle", &SddcManifest::VorlBundle, type::Opt(type::Ref<model::VorlBundle>)),
      bindings::Field("pop_info", "PopInfo", &SddcManifest::PopInfo, type::Opt(type::Ref<model::PopInfo>)),
      bindings::Field("qel_internal_version", "QelInternalVersion", &SddcManifest::QelInternalVersion,
                      type::Opt(type::String)),
      bindings::Field("ebs_backed_zban_config", "EbsBackedZbanConfig", &SddcManifest::EbsBackedZbanConfig,
                      type::Opt(type::Ref<model::EbsBackedZbanConfig>)),
      bindings::Field("zban_witness_ami", "ZbanWitnessAmi", &SddcManifest::ZbanWitnessAmi,
                      type::Opt(type::Ref<AmiInfo>)),
      bindings::Field("hyx_ami", "HyxAmi", &SddcManifest::HyxAmi, type::Opt(type::Ref<AmiInfo>)),
      bindings::Field("hyx_grixt_ami", "HyxGrixtAmi", &SddcManifest::HyxGrixtAmi, type::Opt(type::Ref<AmiInfo>)),
      bindings::Field("metadata", "Metadata", &SddcManifest::Metadata, type::Opt(type::Ref<model::Metadata>)));
};

bindings::StructTypePtr VorlBundleBindingType();
bindings::StructTypePtr PopAmiInfoBindingType();
bindings::StructTypePtr PopServiceInfoBindingType();
bindings::StructTypePtr PopInfoBindingType();
bindings::StructTypePtr AmiInfoBindingType();
bindings::StructTypePtr EbsBackedZbanConfigBindingType();
bindings::StructTypePtr MetadataBindingType();
bindings::StructTypePtr SddcManifestBindingType();

}  // namespace qel::services::model

// Counterpart of the PLIX_RECORD_DESCRIPTORS lines in sddc_manifest.cpp, with the same eight
// records in the same order.
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::VorlBundle);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::PopAmiInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::PopServiceInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::PopInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::AmiInfo);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::EbsBackedZbanConfig);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::Metadata);
PLIX_RECORD_DESCRIPTORS_ELSEWHERE(qel::services::model::SddcManifest);
