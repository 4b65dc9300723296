// What one record table gives: the StructType, its canonical field map and
// the native descriptor the converter reaches members through.

#include <gtest/gtest.h>

#include "runtime/bindings/test_records.hpp"

namespace plix::bindings {
namespace {

using testing::Gadget;
using testing::Person;

// A binding type that does not fit its member does not compile.
static_assert(type::Opt(type::String).Fits<std::optional<std::string>>);
// Nullability has to agree in both directions: Opt refuses a member that cannot be empty, and a
// bare String refuses one that can.
static_assert(!type::Opt(type::String).Fits<std::string>);
static_assert(!type::String.Fits<std::optional<std::string>>);
// A vector needs no std::optional around it to take an Opt binding, which is what lets
// Person::Children be a plain vector.
static_assert(type::Opt(type::List(type::Integer)).Fits<std::vector<std::int64_t>>);
// Elements have to match exactly as well: Integer pairs with std::int64_t, so a vector of int is
// refused.
static_assert(!type::List(type::Integer).Fits<std::vector<int>>);
static_assert(type::Opt(type::Ref<Person>).Fits<std::shared_ptr<Person>>);
static_assert(!type::Ref<Person>.Fits<std::shared_ptr<Person>>);
static_assert(!type::List(type::Integer).Fits<Blob>);

TEST(RecordTable, DerivesTheStructType) {
  auto person = StructTypeOf<Person>();
  EXPECT_EQ(person->Name(), "com.zandor.test.person");
  // Names come back in alphabetical order, not in the table's order of name, age, children,
  // mentor.
  EXPECT_EQ(person->FieldNames(), (std::vector<std::string>{"age", "children", "mentor", "name"}));
  EXPECT_EQ(person->CanonicalField("children"), "Children");
  // An unknown field is answered with empty text here and with a null from Field below, not with a
  // failure.
  EXPECT_EQ(person->CanonicalField("nope"), "");
  EXPECT_EQ(person->BindingStruct(), &NativeTypeOf<Person>());
  EXPECT_FALSE(person->Field("nope"));

  // Containers carry their member's own descriptor.
  auto children = person->Field("children")->As<OptionalType>();
  ASSERT_TRUE(children);
  auto list = children->ElementType()->As<ListType>();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->BindingStruct(), &NativeTypeOf<std::vector<Person>>());
  // The element is a reference and not the struct type itself, so a record that contains itself
  // still has a finite tree; Resolve leads back to it.
  auto element = list->ElementType()->As<ReferenceType>();
  ASSERT_TRUE(element);
  EXPECT_EQ(element->Resolve()->As<StructType>()->Name(), "com.zandor.test.person");

  // Built once: every call, and every reference, gives the same tree.
  EXPECT_EQ(StructTypeOf<Person>(), person);
  EXPECT_EQ(element->Resolve(), person);
}

TEST(RecordTable, DescriptorReachesMembersInPlace) {
  const NativeType& gadget = NativeTypeOf<Gadget>();
  EXPECT_EQ(gadget.kind, NativeKind::Record);
  struct Case {
    std::string name;
    MemberLookup lookup;
  };
  // Lookup goes by the native member name and minds case, so the canonical name "count" is missing
  // although "Count" is found. Version is a const member, hence found but not writable.
  const Case cases[] = {{"Count", MemberLookup::Writable},
                        {"Version", MemberLookup::NotWritable},
                        {"count", MemberLookup::Missing},
                        {"Nothing", MemberLookup::Missing}};
  // The out pointer may be null when only the outcome is wanted.
  for (const Case& c : cases) EXPECT_EQ(gadget.LookupMember(c.name, nullptr), c.lookup) << c.name;

  Gadget g;
  const NativeMember* count = nullptr;
  ASSERT_EQ(gadget.LookupMember("Count", &count), MemberLookup::Writable);
  *static_cast<std::int64_t*>(count->write(&g)) = 42;
  EXPECT_EQ(g.Count, 42);
  EXPECT_EQ(count->read(&g), &g.Count) << "members are reached where they live";
  EXPECT_EQ(&count->type(), &NativeTypeOf<std::int64_t>());
}

TEST(RecordTable, ContainerAndHolderDescriptors) {
  std::optional<std::string> text;
  const NativeType& holder = NativeTypeOf<std::optional<std::string>>();
  EXPECT_EQ(holder.kind, NativeKind::Holder);
  // An empty holder gives null from get; emplace then puts a value in place and returns its
  // address to write through.
  EXPECT_EQ(holder.get(&text), nullptr);
  *static_cast<std::string*>(holder.emplace(&text)) = "x";
  EXPECT_EQ(text, "x");

  std::map<std::string, std::int64_t> map{{"a", 1}};
  const NativeType& mapType = NativeTypeOf<decltype(map)>();
  // The key is handed over by address without its type, so it has to be exactly the map's key
  // type.
  std::string key = "a";
  *static_cast<std::int64_t*>(mapType.insert(&map, &key)) += 5;
  // The entry held 1; insert resets it to 0 and the addition gives 5. Had the old value been kept,
  // this would be 6.
  EXPECT_EQ(map.at("a"), 5) << "an inserted key's value starts from its default";

  EXPECT_EQ(NativeTypeOf<Blob>().kind, NativeKind::Value);
  EXPECT_EQ(NativeTypeOf<testing::Colour>().kind, NativeKind::Enumeration);
  // An integer needs std::optional to become nullable, while a vector is its own nullable form, in
  // line with the Fits checks at the top.
  EXPECT_EQ(&NativeTypeOf<std::int64_t>().nullable(), &NativeTypeOf<std::optional<std::int64_t>>());
  EXPECT_EQ(&NativeTypeOf<std::vector<int>>().nullable(), &NativeTypeOf<std::vector<int>>());
}

TEST(Enumeration, KeepsAnyTextAndKnowsItsMembers) {
  EXPECT_TRUE(testing::Colour::Contains("RED"));
  EXPECT_FALSE(testing::Colour::Contains("red"));
  // Text outside kValues is kept as given; only IsKnown tells it apart from a declared member.
  testing::Colour unknown("BLUE");
  EXPECT_EQ(unknown.Text(), "BLUE");
  EXPECT_FALSE(unknown.IsKnown());
  EXPECT_TRUE(testing::Colour("GREEN") == "GREEN");
}

}  // namespace
}  // namespace plix::bindings
