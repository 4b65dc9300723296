/*
 * Provides the plain structs that the binding tests inspect and convert. Each struct's constexpr
 * kRecord ties a canonical field name and a native member name to a member pointer and a binding
 * type, and StructTypeOf and NativeTypeOf supply the type tree and the descriptor for such a
 * struct. The member name is separate text beside the pointer, so renaming a member means changing
 * both. Tests compare these names literally, which makes them part of what is tested.
 */
#pragma once

// Small records declared the way generated records are, covering every
// kind of field, a record that refers to itself and an error record.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/bindings/record.hpp"

namespace plix::bindings::testing {

// Passing Colour to its own base lets the base find kName and kValues here. The inherited
// constructors are what allow Colour("BLUE"), a text outside kValues.
struct Colour : Enumeration<Colour> {
  using Enumeration::Enumeration;
  static constexpr std::string_view kName = "com.zandor.test.colour";
  // The size has to grow with the list: too many texts do not compile, while too few would leave
  // empty entries at the end.
  static constexpr std::array<std::string_view, 2> kValues{"RED", "GREEN"};
};

// Refers to itself through a list and through a nullable pointer.
struct Person {
  // Person has no constructors, so tests can write Person{.Name = "Ann"}; the members left out
  // take their initialisers: no Age, no Children and a null Mentor.
  std::string Name{};
  std::optional<std::int64_t> Age{};
  // A vector or a shared_ptr may name Person while it is still incomplete; a std::optional<Person>
  // member would not compile here.
  std::vector<Person> Children{};
  std::shared_ptr<Person> Mentor{};

  bool operator==(const Person&) const = default;  // mentors compare by identity

  static constexpr auto kRecord =
      Record<Person>("com.zandor.test.person", Field("name", "Name", &Person::Name, type::String),
                     Field("age", "Age", &Person::Age, type::Opt(type::Integer)),
                     Field("children", "Children", &Person::Children, type::Opt(type::List(type::Ref<Person>))),
                     Field("mentor", "Mentor", &Person::Mentor, type::Opt(type::Ref<Person>)));
};

// One field of each kind.
struct Gadget {
  std::int64_t Count = 0;
  double Ratio = 0;
  bool Enabled = false;
  std::string Name;
  // Has the same native type as Name but is bound as Secret, so the binding type cannot be worked
  // out from the member alone.
  std::string Password;
  Blob Payload;
  DateTime Stamp;
  Colour Shade;
  std::optional<std::string> Note;
  std::vector<std::int64_t> Values;
  std::set<std::string> Tags;
  std::map<std::string, std::int64_t> Weights;
  // Bound as Opt over a plain map, and with integer keys, unlike Weights.
  std::map<std::int64_t, std::string> Labels;
  std::shared_ptr<data::StructValue> Extra;
  std::shared_ptr<data::ErrorValue> Failure;
  data::DataValuePtr Raw;
  std::optional<Person> Owner;
  // The const also removes Gadget's assignment operators: a Gadget can be constructed but not
  // assigned over.
  const std::string Version = "v1";  // may not be written

  static constexpr auto kRecord = Record<Gadget>(
      "com.zandor.test.gadget", Field("count", "Count", &Gadget::Count, type::Integer),
      Field("ratio", "Ratio", &Gadget::Ratio, type::Double),
      Field("enabled", "Enabled", &Gadget::Enabled, type::Boolean), Field("name", "Name", &Gadget::Name, type::String),
      Field("password", "Password", &Gadget::Password, type::Secret),
      Field("payload", "Payload", &Gadget::Payload, type::Blob),
      Field("stamp", "Stamp", &Gadget::Stamp, type::DateTime),
      Field("shade", "Shade", &Gadget::Shade, type::Enum<Colour>),
      Field("note", "Note", &Gadget::Note, type::Opt(type::String)),
      Field("values", "Values", &Gadget::Values, type::List(type::Integer)),
      Field("tags", "Tags", &Gadget::Tags, type::Set(type::String)),
      Field("weights", "Weights", &Gadget::Weights, type::Map(type::String, type::Integer)),
      Field("labels", "Labels", &Gadget::Labels, type::Opt(type::Map(type::Integer, type::String))),
      Field("extra", "Extra", &Gadget::Extra, type::Opt(type::DynamicStruct<>("REST"))),
      Field("failure", "Failure", &Gadget::Failure, type::Opt(type::AnyError)),
      Field("raw", "Raw", &Gadget::Raw, type::Opt(type::Opaque)),
      Field("owner", "Owner", &Gadget::Owner, type::Opt(type::Ref<Person>)),
      Field("version", "Version", &Gadget::Version, type::String));
};

// Declared with ErrorRecord instead of Record. Gadget's member of the same name is unrelated, as
// it holds a data::ErrorValue.
struct Failure {
  std::string Reason{};
  std::optional<std::int64_t> Code{};

  static constexpr auto kRecord =
      ErrorRecord<Failure>("com.zandor.test.failure", Field("reason", "Reason", &Failure::Reason, type::String),
                           Field("code", "Code", &Failure::Code, type::Opt(type::Integer)));
};

}  // namespace plix::bindings::testing
