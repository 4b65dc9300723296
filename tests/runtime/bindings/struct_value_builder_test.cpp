// Operation input structures from native arguments, and joined error texts.

#include <gtest/gtest.h>

#include "runtime/bindings/test_records.hpp"
#include "runtime/bindings/errors_to_error.hpp"
#include "runtime/bindings/struct_value_builder.hpp"
#include "runtime/data/data_values.hpp"
#include "runtime/l10n/runtime_error.hpp"
#include "runtime/support/error_matchers.hpp"

namespace plix::bindings {
namespace {

using plix::testing::ExpectErrors;

// Two required fields and one optional one, so the tests can tell a missing argument that is an
// error from one that is not.
StructTypePtr CreateInput() {
  return NewOperationInputType({{"org", "Org", type::String.Build()},
                                {"owner", "Owner", type::Ref<testing::Person>.Build()},
                                {"validate_only", "ValidateOnly", type::Opt(type::Boolean).Build()}});
}

TEST(StructValueBuilder, BuildsTheInputStructure) {
  auto converter = std::make_shared<TypeConverter>(true, "REST");
  StructValueBuilder builder(CreateInput(), converter);
  // Arguments are added under the native name, "Org", while the finished structure is read by the
  // canonical name, "org".
  builder.AddStructField("Org", std::string("first"));
  builder.AddStructField("Org", std::string("o1"));  // replaces
  builder.AddStructField("Owner", testing::Person{.Name = "Ann"});
  builder.AddStructField("ValidateOnly", std::optional<bool>());
  auto value = builder.GetStructValue();
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)->Name(), "operation-input");
  EXPECT_EQ((*value)->String("org"), "o1");
  EXPECT_EQ((*(*value)->Struct("owner"))->String("name"), "Ann");
  EXPECT_FALSE((*(*value)->Optional("validate_only"))->IsSet()) << "a null argument is an unset optional";
}

TEST(StructValueBuilder, ArgumentErrorsComeBackAsTheyAre) {
  auto converter = std::make_shared<TypeConverter>(true, "REST");
  StructValueBuilder wrongKind(CreateInput(), converter);
  // Adding the wrong kind does not stop the builder: the mismatch is reported by GetStructValue,
  // so further arguments can be added first.
  wrongKind.AddStructField("Org", std::int64_t{5});
  wrongKind.AddStructField("Owner", testing::Person{.Name = "Ann"});
  auto failed = wrongKind.GetStructValue();
  ASSERT_FALSE(failed);
  // Exactly one error is expected, although ValidateOnly was not added either. It names the native
  // type that was passed, int64, beside the expected binding type.
  ExpectErrors(failed.error(), {{"plix.bindings.typeconverter.unexpected.runtime.value",
                                 {{"expectedType", "string"}, {"actualType", "int64"}}}});

  // An argument never added is absent; an absent optional is fine.
  StructValueBuilder missing(CreateInput(), converter);
  // Owner and ValidateOnly are both left out, but only the required Owner accounts for the single
  // error below.
  missing.AddStructField("Org", std::string("o1"));
  auto absent = missing.GetStructValue();
  ASSERT_FALSE(absent);
  ExpectErrors(absent.error(), {{"plix.bindings.typeconverter.value.nil", {}}});
}

TEST(PLIXerrorsToError, JoinsTextsEachAfterABlank) {
  const l10n::ErrorList errors{l10n::Error("a", "A", {}), l10n::Error("b", "B", {})};
  // The blank goes before each text and not between them, so the result starts with one: " A" and
  // " B" make " A B". An empty list gives empty text.
  EXPECT_EQ(PLIXerrorsToError(errors).Text(), " A B");
  EXPECT_EQ(PLIXerrorsToError({}).Text(), "");
}

}  // namespace
}  // namespace plix::bindings
