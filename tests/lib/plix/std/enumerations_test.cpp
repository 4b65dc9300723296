// Membership of the two standard enumerations.

#include <gtest/gtest.h>

#include "lib/plix/std/error_type.hpp"
#include "lib/plix/std/localizable_message.hpp"

namespace plix::stderrors {
namespace {

// Checks that the name predicates accept the exact enumeration names and refuse near misses such
// as another case, a trailing space or a qualified name, and that the message binding types carry
// their full record names. The tests share no state and can run in any order.
TEST(ErrorTypeEnumeration, AcceptsExactlyTheErrorTypeNames) {
  struct Case {
    std::string text;
    bool member;
  };
  const Case cases[] = {{"NOT_FOUND", true},
                        {"not_found", false},
                        {"UNVERIFIED_PEER", true},
                        {"ALREADY_EXISTS", true},
                        {"NOT_FOUND ", false},
                        {"", false},
                        {"com.zandor.plix.std.errors.not_found", false}};
  for (const Case& c : cases) EXPECT_EQ(IsErrorType(c.text), c.member) << c.text;
  EXPECT_EQ(ErrorType::kValues.size(), 25u);
}

TEST(LocalizationParamDateTimeFormatEnumeration, AcceptsExactlyTheFormatNames) {
  for (std::string_view name :
       {"SHORT_DATE", "MED_DATE", "LONG_DATE", "FULL_DATE", "SHORT_TIME", "MED_TIME", "LONG_TIME", "FULL_TIME",
        "SHORT_DATE_TIME", "MED_DATE_TIME", "LONG_DATE_TIME", "FULL_DATE_TIME"}) {
    EXPECT_TRUE(IsLocalizationParamDateTimeFormat(name)) << name;
  }
  EXPECT_FALSE(IsLocalizationParamDateTimeFormat("short_date"));
  // SHORT begins several valid names, SHORT_DATE among them, so a match by prefix would fail here.
  EXPECT_FALSE(IsLocalizationParamDateTimeFormat("SHORT"));
}

TEST(LocalizableMessageBindingTypes, AreTheRuntimeRecordTypes) {
  EXPECT_EQ(LocalizableMessageBindingType()->Name(), "com.zandor.plix.std.localizable_message");
  EXPECT_EQ(NestedLocalizableMessageBindingType()->Name(), "com.zandor.plix.std.nested_localizable_message");
  EXPECT_EQ(LocalizationParamBindingType()->Name(), "com.zandor.plix.std.localization_param");
  // Compares addresses, not contents: the binding type must point at the very object NativeTypeOf
  // returns, so an equal copy would fail.
  EXPECT_EQ(LocalizableMessageBindingType()->BindingStruct(), &bindings::NativeTypeOf<LocalizableMessage>());
}

}  // namespace
}  // namespace plix::stderrors
