#include "tfplugin/internal/attribute_cursor.hpp"

#include <gtest/gtest.h>

namespace tfplugin::internal {
namespace {

// The cursor only speeds up look-ups: whatever order the names come in, and
// whatever the object holds, it must read what Value::Get reads.
TEST(AttributeCursor, ReadsWhatGetReadsInAnyOrder) {
  const Value object = Value::Object({{"a", Value(1)}, {"b", Value()}, {"c", Value("x")}, {"extra", Value(true)}});
  const struct {
    const char* what;
    Value value;
    std::vector<std::string> names;
  } cases[] = {
      {"in order", object, {"a", "b", "c", "extra"}},
      {"in order with gaps and missing names", object, {"0", "a", "bb", "c", "d", "z"}},
      {"out of order and repeated", object, {"c", "a", "extra", "a", "c", "b", "b"}},
      {"a map", Value::Map({{"k", Value("v")}}), {"j", "k", "l"}},
      {"an empty object", Value::Object({}), {"a"}},
      {"null", Value(), {"a"}},
      {"unknown", Value::Unknown(), {"a"}},
      {"a list", Value::List({Value("a")}), {"0", "a"}},
      {"a string", Value("a"), {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AttributeCursor cursor(c.value);
    for (const auto& name : c.names) EXPECT_EQ(cursor.At(name), c.value.Get(name)) << name;
  }
}

}  // namespace
}  // namespace tfplugin::internal
