// The gRPC service's message handling, called directly (no server).
#include "tfplugin/internal/provider_service.hpp"

#include <gtest/gtest.h>

#include "tfplugin/internal/msgpack_codec.hpp"
#include "tfplugin/unit/fixtures.hpp"

namespace tfplugin::internal {
namespace {

using fixtures::Obj;
using fixtures::ThingConfig;

// A provider with the one resource type "thing", wrapped in the service under test. Encode and
// Decode play the host's side, turning values into the message form and back with the same schema
// block the service uses.
struct Service {
  std::shared_ptr<ProviderCore> core;
  std::unique_ptr<ProviderService> service;

  Service() {
    Provider p;
    Resource thing;
    thing.schema = fixtures::ThingSchema();
    thing.timeouts = fixtures::ThingTimeouts();
    thing.importPassthrough = true;
    // Supplies the id and serial, values that a planned create leaves unknown.
    thing.create = [](Context&, ResourceData& d, const std::any&) -> Result {
      d.SetId("t-1");
      return d.Set("serial", Value("S-1"));
    };
    p.resources = {{"thing", thing}};
    core = std::make_shared<ProviderCore>(std::move(p), fixtures::FakeEnv({{"THING_TOKEN", "t"}}));
    service = std::make_unique<ProviderService>(core);
  }
  // The codec needs the resource's block to know the type of each attribute, so both helpers are
  // tied to "thing".
  const Block& Thing() const { return *core->FindResource("thing")->block; }
  tfplugin5::DynamicValue Encode(const Value& v) const {
    tfplugin5::DynamicValue out;
    // The codec's result is dereferenced at once, so a value passed here must fit the block of
    // "thing". The test for garbled input sets its bytes by hand instead.
    out.set_msgpack(*EncodeMsgpack(Thing(), v));
    return out;
  }
  Value Decode(const tfplugin5::DynamicValue& v) const { return *DecodeMsgpack(Thing(), v.msgpack()); }
};

// The region "eu" matters: the plan test configures "us" to force a replacement.
Value Existing() {
  return ThingConfig({{"id", Value("t-1")},
                      {"name", Value("n")},
                      {"size", Value(1)},
                      {"region", Value("eu")},
                      {"token", Value("t")},
                      {"serial", Value("S-1")}});
}

// Follows a replacement through both calls. Moving region from "eu" to "us" cannot be done in
// place, so the plan asks for a new object and the apply then creates it.
TEST(ProviderService, PlansAndAppliesOverMsgpack) {
  Service s;
  Value config = ThingConfig({{"name", Value("n")}, {"region", Value("us")}});

  tfplugin5::PlanResourceChange::Request planReq;
  planReq.set_type_name("thing");
  *planReq.mutable_prior_state() = s.Encode(Existing());
  *planReq.mutable_config() = s.Encode(config);
  tfplugin5::PlanResourceChange::Response plan;
  // The null pointer stands in for the server context, as no server is running.
  ASSERT_TRUE(s.service->PlanResourceChange(nullptr, &planReq, &plan).ok());
  ASSERT_EQ(plan.diagnostics_size(), 0);
  // Region alone forces the replacement, so it is the only path listed.
  ASSERT_EQ(plan.requires_replace_size(), 1);
  EXPECT_EQ(plan.requires_replace(0).steps(0).attribute_name(), "region");
  const Value planned = s.Decode(plan.planned_state());
  // The prior serial "S-1" belongs to the object being replaced, so the plan must not carry it
  // over.
  EXPECT_TRUE(planned.Get("serial").IsUnknown());

  // The host carries out a replacement as a delete followed by a create. This is the create half,
  // hence the null prior state, while the planned state is passed on exactly as the service
  // encoded it.
  tfplugin5::ApplyResourceChange::Request applyReq;
  applyReq.set_type_name("thing");
  *applyReq.mutable_prior_state() = s.Encode(Value::Null());
  *applyReq.mutable_planned_state() = plan.planned_state();
  tfplugin5::ApplyResourceChange::Response applied;
  ASSERT_TRUE(s.service->ApplyResourceChange(nullptr, &applyReq, &applied).ok());
  ASSERT_EQ(applied.diagnostics_size(), 0);
  const Value state = s.Decode(applied.new_state());
  // With a null prior state this can only have come from the create handler, even though Existing
  // holds the same text.
  EXPECT_EQ(state.Get("serial"), Value("S-1"));
  EXPECT_EQ(state.Get("region"), Value("us"));
}

// A fault in a request is reported as a diagnostic in the response while the gRPC status stays OK,
// so the host can show the message to the user instead of seeing a broken call.
TEST(ProviderService, AnswersBadRequestsWithDiagnosticsNotFailures) {
  Service s;
  tfplugin5::PlanResourceChange::Request garbled;
  garbled.set_type_name("thing");
  // The prior state is left unset on purpose or not, the single diagnostic names the configuration
  // as the value that could not be read.
  garbled.mutable_config()->set_msgpack(std::string("\x81\xa1", 2));
  tfplugin5::PlanResourceChange::Response r1;
  ASSERT_TRUE(s.service->PlanResourceChange(nullptr, &garbled, &r1).ok());
  ASSERT_EQ(r1.diagnostics_size(), 1);
  EXPECT_EQ(r1.diagnostics(0).summary(), "Invalid configuration value from the host");
  EXPECT_EQ(r1.diagnostics(0).severity(), tfplugin5::Diagnostic::ERROR);

  tfplugin5::ReadResource::Request unknownType;
  // No resource is registered under this name. The lookup fails first, so the missing current
  // state is not reported as well.
  unknownType.set_type_name("nothing");
  tfplugin5::ReadResource::Response r2;
  ASSERT_TRUE(s.service->ReadResource(nullptr, &unknownType, &r2).ok());
  ASSERT_EQ(r2.diagnostics_size(), 1);
  EXPECT_EQ(r2.diagnostics(0).summary(), "unknown resource type \"nothing\"");
}

TEST(ProviderService, UpgradesJsonStateAndRefusesTheLegacyFlatForm) {
  Service s;
  tfplugin5::UpgradeResourceState::Request req;
  req.set_type_name("thing");
  // Only part of the attributes are present, with size and token among those left out, and the
  // upgrade still gives a state that decodes with the current block.
  req.mutable_raw_state()->set_json(R"({"id":"t-1","name":"n","region":"eu","gone":1})");
  tfplugin5::UpgradeResourceState::Response resp;
  ASSERT_TRUE(s.service->UpgradeResourceState(nullptr, &req, &resp).ok());
  ASSERT_EQ(resp.diagnostics_size(), 0);
  EXPECT_EQ(s.Decode(resp.upgraded_state()).Get("name"), Value("n"));

  // The flat map of strings is the form old hosts stored. It is answered with a diagnostic, again
  // with an OK status.
  tfplugin5::UpgradeResourceState::Request flat;
  flat.set_type_name("thing");
  (*flat.mutable_raw_state()->mutable_flatmap())["id"] = "t-1";
  tfplugin5::UpgradeResourceState::Response flatResp;
  ASSERT_TRUE(s.service->UpgradeResourceState(nullptr, &flat, &flatResp).ok());
  EXPECT_EQ(flatResp.diagnostics_size(), 1);
}

// The response lists imported objects, each with its own type name. Passing an id through yields
// exactly one, with name still null until the host follows with a read.
TEST(ProviderService, ImportsAStateHoldingOnlyTheId) {
  Service s;
  tfplugin5::ImportResourceState::Request req;
  req.set_type_name("thing");
  req.set_id("t-7");
  tfplugin5::ImportResourceState::Response resp;
  ASSERT_TRUE(s.service->ImportResourceState(nullptr, &req, &resp).ok());
  ASSERT_EQ(resp.imported_resources_size(), 1);
  EXPECT_EQ(resp.imported_resources(0).type_name(), "thing");
  const Value state = s.Decode(resp.imported_resources(0).state());
  EXPECT_EQ(state.Get("id"), Value("t-7"));
  EXPECT_TRUE(state.Get("name").IsNull());
}

TEST(ProviderService, OffersItsSchemaForCaching) {
  Service s;
  tfplugin5::GetProviderSchema::Response resp;
  // The request may be null here because the answer depends only on the provider.
  ASSERT_TRUE(s.service->GetSchema(nullptr, nullptr, &resp).ok());
  // Tells the host that it may reuse a schema it has cached and skip this call in later processes.
  EXPECT_TRUE(resp.server_capabilities().get_provider_schema_optional());
  // The host therefore does not ask for a plan when it is about to destroy an object.
  EXPECT_FALSE(resp.server_capabilities().plan_destroy());
  EXPECT_TRUE(resp.resource_schemas().contains("thing"));
}

// Called through the generated base, which answers UNIMPLEMENTED for any
// call the service does not override.
TEST(ProviderService, AnswersTheCallsWithoutContentEmpty) {
  Service s;
  // The base reference makes this depend on real overrides: a method whose signature differed
  // slightly would compile but leave the base's answer in place.
  tfplugin5::Provider::Service& base = *s.service;
  tfplugin5::GetResourceIdentitySchemas::Request identityReq;
  tfplugin5::GetResourceIdentitySchemas::Response identity;
  const grpc::Status status = base.GetResourceIdentitySchemas(nullptr, &identityReq, &identity);
  EXPECT_TRUE(status.ok()) << status.error_message();
  EXPECT_TRUE(identity.identity_schemas().empty());
  EXPECT_EQ(identity.diagnostics_size(), 0);

  tfplugin5::GetFunctions::Request functionsReq;
  tfplugin5::GetFunctions::Response functions;
  EXPECT_TRUE(base.GetFunctions(nullptr, &functionsReq, &functions).ok());
  EXPECT_EQ(functions.diagnostics_size(), 0);
}

}  // namespace
}  // namespace tfplugin::internal
