/*
 * Runs the validators through one table and compares the exact text they return. Each factory call
 * yields a function that takes a value and an attribute name and returns a list of messages, empty
 * when the value passes. The wording is part of the contract here, so rephrasing a message means
 * changing its row too.
 */
#include "tfplugin/validation.hpp"

#include <gtest/gtest.h>

namespace tfplugin::validation {
namespace {

using Messages = std::vector<std::string>;

TEST(Validators, GiveTheMessagesUsersSee) {
  // Bounds are inclusive: 1 passes IntAtLeast(1), and "abc", three characters long, passes a 0 to
  // 3 range. Ignoring case affects only the match, since a failure echoes the input as typed.
  struct Case {
    const char* what;
    ValidateFunc validate;
    Value value;
    Messages expected;
  } cases[] = {
      {"not empty: ok", StringIsNotEmpty(), Value("x"), {}},
      {"not empty: empty", StringIsNotEmpty(), Value(""), {"sddc_name must not be empty"}},
      {"at least: equal", IntAtLeast(1), Value(1), {}},
      {"at least: below", IntAtLeast(1), Value(0), {"expected sddc_name to be at least (1), got 0"}},
      {"at least: negative", IntAtLeast(-2), Value(-3), {"expected sddc_name to be at least (-2), got -3"}},
      {"one of: exact", StringInSlice({"15TB", "20TB"}, false), Value("20TB"), {}},
      {"one of: wrong case",
       StringInSlice({"15TB", "20TB"}, false),
       Value("20tb"),
       {"expected sddc_name to be one of [15TB 20TB], got 20tb"}},
      {"one of: ignoring case", StringInSlice({"15TB", "20TB"}, true), Value("20tb"), {}},
      {"one of: empty", StringInSlice({"AWS"}, false), Value(""), {"expected sddc_name to be one of [AWS], got "}},
      {"length: inside", StringLenBetween(0, 3), Value("abc"), {}},
      {"length: too long",
       StringLenBetween(1, 3),
       Value("abcd"),
       {"expected length of sddc_name to be in the range (1 - 3), got abcd"}},
      {"length: too short",
       StringLenBetween(1, 3),
       Value(""),
       {"expected length of sddc_name to be in the range (1 - 3), got "}},
      {"wrong type", IntAtLeast(1), Value("1"), {"expected type of sddc_name to be integer"}},
      {"all: every message",
       All({StringIsNotEmpty(), StringLenBetween(2, 5)}),
       Value(""),
       {"sddc_name must not be empty", "expected length of sddc_name to be in the range (2 - 5), got "}},
  };
  // Whole lists are compared, so an extra message or a different order fails; All must report both
  // failures for "", in the order its validators were given.
  for (const auto& c : cases) EXPECT_EQ(c.validate(c.value, "sddc_name"), c.expected) << c.what;
}

}  // namespace
}  // namespace tfplugin::validation
