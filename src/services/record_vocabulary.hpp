#pragma once

// Vocabulary of the service records, visible to every record family below
// qel::services: the binding type notation and the native forms of its
// field types, plus the splicing of a shared run of header fields.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "runtime/bindings/record.hpp"
#include "runtime/data/struct_value.hpp"

namespace qel::services {

namespace bindings = plix::bindings;
namespace type = plix::bindings::type;

using bindings::DateTime;
using StringMap = std::map<std::string, std::string>;
// A generic structure value held as the service sent it.
using DynamicStruct = std::shared_ptr<plix::data::StructValue>;

// Mode of the has-fields-of validator of dynamic structure fields; with no
// referenced records it accepts any structure.
inline constexpr std::string_view kDynamicStructMode = "REST";

// Several record families open with the same run of fields (the entity
// header of the qel records, the list-result header of the network records).
// The run is declared once, as a tuple of field declarations over a base
// struct, and spliced into the front of each record's one table:
// bindings::Record<Self>(name, header fields..., own fields...).
template <class Self, class... H, class... F>
constexpr auto RecordWithHeader(std::string_view name, const std::tuple<H...>& header, F... fields) {
  return std::apply([&](H... head) { return bindings::Record<Self>(name, head..., fields...); }, header);
}

}  // namespace qel::services
