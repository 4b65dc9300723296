/*
 * Turns what an error carries into one bounded line of text. The constructor copies an untyped
 * error value into the same Messages and Data members that typed records have, so Detail treats
 * both alike. Detail collects the message texts first and the service's texts from Data after
 * them, then cuts and joins them; TextWithDetail puts the result behind the identifier.
 */
#include "lib/plix/std/errors/error_detail.hpp"

#include <algorithm>
#include <vector>

#include "runtime/data/data_values.hpp"
#include "runtime/log/excerpt.hpp"

namespace plix::stderrors {
namespace {

// The service's messages in a failure reply's body: a list of texts
// ("error_messages"), or one text ("message") where a peer sends that.
void AddServiceMessages(const data::StructValue& body, std::vector<std::string>& texts) {
  // Looks through one optional wrapper and keeps only non-empty strings; a value of another kind
  // adds nothing.
  auto add = [&texts](const data::DataValuePtr& value) {
    data::DataValuePtr inner = value;
    if (auto optional = data::As<data::OptionalValue>(inner)) inner = optional->Value();
    if (auto text = data::As<data::StringValue>(inner); text && !text->Value().empty()) texts.push_back(text->Value());
  };
  if (auto messages = body.Field("error_messages")) {
    data::DataValuePtr list = *messages;
    if (auto optional = data::As<data::OptionalValue>(list)) list = optional->Value();
    if (auto values = data::As<data::ListValue>(list)) {
      for (const auto& value : values->List()) add(value);
      return;
    }
    // A lone text under "error_messages" is taken too. Once that field is present, even as an
    // empty list, "message" is not read.
    add(*messages);
    return;
  }
  if (auto message = body.Field("message")) add(*message);
}

}  // namespace

UntypedStandardError::UntypedStandardError(const data::ErrorValue& value) : identifier_(value.Name()) {
  if (auto messages = value.Field("messages")) {
    if (auto list = data::As<data::ListValue>(*messages)) {
      for (const data::DataValuePtr& item : list->List()) {
        const auto message = data::As<data::StructValue>(item);
        // An item that is not a structure is skipped, while a structure lacking either text is
        // still kept, with an empty string in its place.
        if (!message) continue;
        LocalizableMessage& kept = Messages.emplace_back();
        kept.Id = message->String("id").value_or("");
        kept.DefaultMessage = message->String("default_message").value_or("");
      }
    }
  }
  if (auto body = value.Field("data")) {
    data::DataValuePtr inner = *body;
    if (auto optional = data::As<data::OptionalValue>(inner)) inner = optional->Value();
    Data = data::As<data::StructValue>(inner);
  }
}

std::string Detail(const StandardError& error) {
  std::vector<std::string> texts;
  for (const LocalizableMessage& message : error.Messages) {
    // A transport failure's full text follows a message that may quote it
    // already; it is said once.
    const bool said = std::ranges::any_of(
        texts, [&message](const std::string& text) { return text.find(message.DefaultMessage) != text.npos; });
    // The check looks only backwards: "refused" after "connection refused" is dropped, but in the
    // reverse order both stay. The service's texts, added later, are not compared.
    if (!message.DefaultMessage.empty() && !said) texts.push_back(message.DefaultMessage);
  }
  if (error.Data) AddServiceMessages(*error.Data, texts);

  std::string detail;
  const std::size_t shown = std::min(texts.size(), kMaxDetailTexts);
  for (std::size_t i = 0; i < shown; ++i) {
    if (!detail.empty()) detail += "; ";
    detail += log::PrintableExcerpt(texts[i], kMaxDetailTextBytes);
  }
  // Counts the texts left out by the limit, not the dropped repeats: six collected texts show four
  // and end in " (2 more)".
  if (texts.size() > shown) detail += " (" + std::to_string(texts.size() - shown) + " more)";
  return detail;
}

std::string TextWithDetail(const StandardError& error) {
  std::string detail = Detail(error);
  return detail.empty() ? error.Text() : error.Text() + " [" + detail + "]";
}

}  // namespace plix::stderrors
