#include "qel/service_error_text.hpp"

#include <memory>

#include "runtime/data/list_value.hpp"
#include "runtime/data/scalar_values.hpp"

namespace qel {

std::string serviceMessages(const services::client::CallError& error) {
  const auto* record = error.StandardError();
  if (record == nullptr || !record->Data) return {};
  const auto& fields = record->Data->Fields();
  const auto found = fields.find("error_messages");
  if (found == fields.end()) return {};
  const auto list = std::dynamic_pointer_cast<plix::data::ListValue>(found->second);
  if (!list) return {};
  std::string joined;
  for (const auto& item : list->List()) {
    const auto text = std::dynamic_pointer_cast<plix::data::StringValue>(item);
    if (!text || text->Value().empty()) continue;
    if (!joined.empty()) joined += "; ";
    joined += text->Value();
  }
  return joined;
}

std::string serviceErrorText(const services::client::CallError& error) {
  const std::string message = serviceMessages(error);
  return message.empty() ? error.Text() : error.Text() + ": " + message;
}

}  // namespace qel
