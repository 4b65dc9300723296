// The cost of turning a large record into a request body and a large reply
// back into data values, next to the bare JSON library doing the same text.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "runtime/data/data_values.hpp"
#include "runtime/data/serializers/rest/request_serializer.hpp"
#include "runtime/data/serializers/rest/response_deserializer.hpp"
#include "runtime/protocol/operation_rest_metadata.hpp"

namespace {

using namespace plix;

// An SDDC-like record: scalar fields, nested structures and a list of
// `hosts` host records of a dozen fields each. Each record's fields are set
// in name order, each value made just before its field, as the converter
// builds every record the plugin sends (it walks the binding's field
// table, which is ordered by name): the writer then walks the field
// tables' nodes in the order they lie in memory. Set in another order, the
// 3 MB record's walk is a cache miss per node and the benchmark measures
// the machine's memory traffic more than the writer.
std::shared_ptr<data::StructValue> LargeRecord(int hosts) {
  auto list = data::NewListValue();
  for (int i = 0; i < hosts; ++i) {
    auto host = data::NewStructValue("host");
    host->SetField("availability_zone", data::NewStringValue("us-west-2a"));
    host->SetField("cpu_cores", data::NewIntegerValue(36));
    host->SetField("esx_version", data::NewOptionalValue(data::NewStringValue("8.0.2")));
    host->SetField("id", data::NewStringValue("host-" + std::to_string(i) + "-5f0c2a4e-8d1b-4c3a-9e77-1a2b3c4d5e6f"));
    host->SetField("instance_type", data::NewStringValue("i3.metal"));
    host->SetField("maintenance", data::NewBooleanValue(i % 7 == 0));
    host->SetField("memory_gib", data::NewIntegerValue(512));
    host->SetField("name", data::NewStringValue("esx-" + std::to_string(i) + ".sddc.zandor.example"));
    auto nic = data::NewStructValue("nic", {{"ip", data::NewStringValue("10.2.0." + std::to_string(i % 250))},
                                            {"mac", data::NewStringValue("0a:1b:2c:3d:4e:5f")}});
    host->SetField("nic", nic);
    host->SetField("notes", data::NewOptionalValue());
    host->SetField("state", data::NewStringValue("READY"));
    host->SetField("storage_tib", data::NewDoubleValue(10.37 + i));
    list->Add(host);
  }
  auto record = data::NewStructValue("sddc");
  record->SetField("created", data::NewStringValue("2024-05-01T10:30:00.000Z"));
  record->SetField("hosts", list);
  record->SetField("id", data::NewStringValue("a5c0f1e2-3b4d-4c5e-8f9a-0b1c2d3e4f50"));
  record->SetField("name", data::NewStringValue("production-west"));
  record->SetField("num_hosts", data::NewIntegerValue(hosts));
  record->SetField("org_id", data::NewStringValue("org-8b1c"));
  record->SetField("resource_config",
                   data::NewStructValue("config", {{"provider", data::NewStringValue("AWS")},
                                                   {"vc_url", data::NewStringValue("https://vc.example/")}}));
  return record;
}

protocol::OperationRestMetadata CreateMetadata() {
  protocol::OperationRestMetadataFields f;
  f.fields = {{"org", bindings::NewStringType()}, {"sddc_config", bindings::NewDynamicStructType({}, "REST")}};
  f.fieldNameMap = {{"org", "Org"}, {"sddc_config", "SddcConfig"}};
  f.pathParamsNameMap = {{"org", "org"}};
  f.bodyParamActualName = "sddc_config";
  f.httpMethod = "POST";
  f.urlTemplate = "/qel/api/orgs/{org}/sddcs";
  return protocol::OperationRestMetadata(std::move(f));
}

std::string ReplyText(int hosts) {
  const auto metadata = CreateMetadata();
  auto input = data::NewStructValue("operation-input",
                                    {{"org", data::NewStringValue("o")}, {"sddc_config", LargeRecord(hosts)}});
  return rest::SerializeInput(*input, &metadata)->RequestBody();
}

void BM_SerializeLargeRecord(benchmark::State& state) {
  const auto metadata = CreateMetadata();
  auto input = data::NewStructValue(
      "operation-input",
      {{"org", data::NewStringValue("o")}, {"sddc_config", LargeRecord(static_cast<int>(state.range(0)))}});
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto request = rest::SerializeInput(*input, &metadata);
    bytes = request->RequestBody().size();
    benchmark::DoNotOptimize(request);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_DecodeLargeReply(benchmark::State& state) {
  const std::string text = ReplyText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto decoded = rest::DeserializeResponse(200, text);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_BareJsonParse(benchmark::State& state) {
  const std::string text = ReplyText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto parsed = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_BareJsonDump(benchmark::State& state) {
  const auto parsed = nlohmann::json::parse(ReplyText(static_cast<int>(state.range(0))));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = parsed.dump();
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK(BM_SerializeLargeRecord)->Arg(16)->Arg(1000);
BENCHMARK(BM_BareJsonDump)->Arg(16)->Arg(1000);
BENCHMARK(BM_DecodeLargeReply)->Arg(16)->Arg(1000);
BENCHMARK(BM_BareJsonParse)->Arg(16)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
