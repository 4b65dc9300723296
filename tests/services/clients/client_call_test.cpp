// The steps of one call, seen from the connector's side: the input
// structure built from the arguments, the connection metadata in force when
// the operation is invoked, the names it is invoked with, and how the reply
// is turned back into a native record or an error.

#include <gtest/gtest.h>

#include <any>

#include "runtime/data/list_value.hpp"
#include "runtime/data/optional_value.hpp"
#include "runtime/data/scalar_values.hpp"
#include "runtime/protocol/operation_rest_metadata.hpp"
#include "services/client/standard_errors.hpp"
#include "services/grixt-qel-aws-integration/api/grix_qel_aws_integration_client.hpp"
#include "services/qel/orgs/sddcs_client.hpp"
#include "services/support/fake_connector.hpp"
#include "services/support/fixtures.hpp"

namespace qel::services {
namespace {

using plix::protocol::OperationRestMetadata;

// GoogleTest builds a new fixture for each test, so the fake connector starts every test with no
// recorded call. A test sets the reply, makes one client call, and then reads what the connector
// recorded.
class ClientCall : public ::testing::Test {
 protected:
  std::shared_ptr<testing::FakeConnector> connector_ = std::make_shared<testing::FakeConnector>();

  // Gives null if nothing was sent or if the input is not a structure, so callers assert on the
  // result before using it.
  std::shared_ptr<plix::data::StructValue> Input() const {
    return std::dynamic_pointer_cast<plix::data::StructValue>(connector_->input);
  }
  // Looks up the REST metadata as it was when the operation was invoked, not as it is now. The
  // result is null if no metadata was recorded or the entry is absent or of another type. The
  // pointer is not owned: it refers to data held by the connector's recorded map and must not
  // outlive it.
  const OperationRestMetadata* MetadataAtInvoke() const {
    if (!connector_->metadataAtInvoke) return nullptr;
    auto entry = connector_->metadataAtInvoke->find("rest-metadata");
    if (entry == connector_->metadataAtInvoke->end()) return nullptr;
    // std::any_cast matches the exact stored type, so the shared pointer and the plain value need
    // separate attempts. The pointer form of the cast returns null on a mismatch and does not
    // throw.
    const auto* shared = std::any_cast<std::shared_ptr<const OperationRestMetadata>>(&entry->second);
    return shared ? shared->get() : std::any_cast<OperationRestMetadata>(&entry->second);
  }
};

TEST_F(ClientCall, GetSendsItsArgumentsAndMetadataAndConvertsTheReply) {
  connector_->ReplyWith(testing::DecodeFixture("sddc.json"));
  auto sddc = orgs::NewDefaultSddcsClient(connector_).Get("org-1", "sddc-1");

  ASSERT_TRUE(sddc.has_value()) << sddc.error().Text();
  EXPECT_EQ(sddc->Id, "sddc-4c1d");
  EXPECT_EQ(connector_->invocations, 1);
  EXPECT_EQ(connector_->serviceName, "com.zandor.qel.orgs.sddcs");
  EXPECT_EQ(connector_->methodName, "get");
  EXPECT_NE(connector_->context, nullptr);

  auto input = Input();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->Name(), "operation-input");
  // The fields carry the names of the operation's parameters, and the comparison covers their
  // order as well.
  EXPECT_EQ(input->FieldNames(), (std::vector<std::string>{"org", "sddc"}));
  EXPECT_EQ(input->String("org").value_or(""), "org-1");
  EXPECT_EQ(input->String("sddc").value_or(""), "sddc-1");

  const OperationRestMetadata* metadata = MetadataAtInvoke();
  ASSERT_NE(metadata, nullptr);
  EXPECT_EQ(metadata->UrlTemplate(), "/qel/api/orgs/{org}/sddcs/{sddc}");
  // The REST metadata is the only entry for this client; the network client further down adds a
  // streaming flag.
  EXPECT_EQ(connector_->metadataAtInvoke->size(), 1u);
}

TEST_F(ClientCall, NullOptionalArgumentIsAnUnsetOptional) {
  connector_->ReplyWith(testing::DecodeFixture("task.json"));
  // The last argument is the optional validate_only, passed here without a value.
  auto task = orgs::NewDefaultSddcsClient(connector_).Create("org-1", {.Name = "n"}, std::nullopt);
  ASSERT_TRUE(task.has_value()) << task.error().Text();

  auto input = Input();
  ASSERT_NE(input, nullptr);
  auto validateOnly = input->Optional("validate_only");
  // Two levels are checked: the outer optional says that the field is in the input, and IsSet says
  // whether it holds a value. An omitted argument is therefore sent as an unset field and is not
  // dropped.
  ASSERT_TRUE(validateOnly.has_value());
  EXPECT_FALSE((*validateOnly)->IsSet());
  auto config = input->Struct("sddc_config");
  ASSERT_TRUE(config.has_value());
  // The native record has become a structure that carries its wire type name.
  EXPECT_EQ((*config)->Name(), "com.zandor.qel.model.aws_sddc_config");
}

TEST_F(ClientCall, NetworkClientInvokesWithTheWireNameAndAStreamingFlag) {
  // AttachVif has no output, so the matching reply is a void value.
  connector_->ReplyWith(plix::data::NewVoidValue());
  auto done =
      grixt_qel_aws_integration::api::NewDefaultGrixQelAwsIntegrationClient(connector_).AttachVif("vif-1", "attach");
  ASSERT_TRUE(done.has_value()) << done.error().Text();
  EXPECT_EQ(connector_->methodName, "attach_vif");
  ASSERT_TRUE(connector_->metadataAtInvoke.has_value());
  auto streaming = connector_->metadataAtInvoke->find("isStreamingResponse");
  ASSERT_NE(streaming, connector_->metadataAtInvoke->end());
  // This form of any_cast throws if the entry is not exactly a bool, so the line checks the type
  // as well as the value.
  EXPECT_EQ(std::any_cast<bool>(streaming->second), false);
  ASSERT_NE(MetadataAtInvoke(), nullptr);
  EXPECT_EQ(MetadataAtInvoke()->HttpMethod(), "POST");
}

TEST_F(ClientCall, OperationWithoutParametersSendsAnEmptyInput) {
  connector_->ReplyWith(testing::DecodeFixture("public_ips_list_result.json"));
  auto list = grixt_qel_aws_integration::api::NewDefaultGrixQelAwsIntegrationClient(connector_).ListPublicIps();
  ASSERT_TRUE(list.has_value()) << list.error().Text();
  // Even without parameters a structure is sent, never a null input.
  ASSERT_NE(Input(), nullptr);
  EXPECT_EQ(Input()->Name(), "operation-input");
  EXPECT_TRUE(Input()->FieldNames().empty());
}

TEST_F(ClientCall, ReplyThatDoesNotConvertGivesTheJoinedErrorsAndAnEmptyResult) {
  auto reply = testing::DecodeFixture("sddc.json");
  // The cast shares ownership of the same structure, so erasing the field here also changes the
  // reply that is handed to the connector.
  std::dynamic_pointer_cast<plix::data::StructValue>(reply)->Fields().erase("id");
  connector_->ReplyWith(reply);
  auto sddc = orgs::NewDefaultSddcsClient(connector_).Get("org-1", "sddc-1");
  ASSERT_FALSE(sddc.has_value());
  // Each message is joined with a space in front of it, hence the leading space even for a single
  // error.
  EXPECT_EQ(sddc.error().Text(), " Field 'id' missing from structure 'com.zandor.qel.model.sddc'");
  // A reply that fails conversion is a local failure, so no standard error is attached to it.
  EXPECT_EQ(sddc.error().StandardError(), nullptr);
}

TEST_F(ClientCall, ListOutputConvertsEveryElement) {
  auto list = plix::data::NewListValue();
  list->Add(testing::DecodeFixture("sddc.json"));
  // The element at index 0 converts and the one at index 1 does not, and that single bad element
  // makes the whole call fail.
  list->Add(plix::data::NewStringValue("x"));
  connector_->ReplyWith(list);
  auto sddcs = orgs::NewDefaultSddcsClient(connector_).List("org-1", std::nullopt);
  ASSERT_FALSE(sddcs.has_value());
  // The element's own error comes first, followed by the list's error that gives its position.
  EXPECT_EQ(sddcs.error().Text(),
            " Expected a value of type 'StructValue', but received a value of type 'StringValue'"
            " The value at index '1' of the list is invalid");
}

// A client whose description does not fit the arguments it passes: the
// argument fails conversion and nothing is invoked.
const client::Interface& MisfitInterface() {
  // Static, so that the returned reference stays valid for as long as clients use the description.
  static const client::Interface kInterface{.className = "DefaultMisfitClient",
                                            .name = "com.zandor.test.misfit",
                                            .operations = {{.wireName = "get",
                                                            .httpMethod = "GET",
                                                            .urlTemplate = "/misfit/{count}",
                                                            .params = {client::PathParam("count", type::Integer)},
                                                            .output = type::Void.Build(),
                                                            .errors = {}}}};
  return kInterface;
}

class MisfitClient : public client::GeneratedClient {
 public:
  explicit MisfitClient(client::ConnectorPtr c) : GeneratedClient(MisfitInterface(), std::move(c)) {}
  // The description declares count as an integer, but a string is passed on. This compiles because
  // the argument's type is only checked against the description when the call runs.
  std::expected<void, client::CallError> Get(const std::string& count) { return CallWithoutOutput("get", count); }
};

TEST_F(ClientCall, ArgumentThatDoesNotConvertIsNotSent) {
  auto result = MisfitClient(connector_).Get("three");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().Text(), " Expected a value of type 'int64', but received a value of type 'string'");
  EXPECT_EQ(connector_->invocations, 0);
  // The metadata is unset too: the failed conversion ends the call before the connector has been
  // changed in any way.
  EXPECT_FALSE(connector_->ConnectionMetadata().has_value());
}

}  // namespace
}  // namespace qel::services
