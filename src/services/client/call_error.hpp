#pragma once

// The error a generated client's call returns: either the typed standard
// error record the service's failure converted to (NotFound,
// Unauthenticated, ...), whose text is its identifier, or one plain error
// joining the texts of conversion failures.

#include <memory>
#include <string>
#include <utility>

#include "lib/plix/std/errors/error_detail.hpp"
#include "lib/plix/std/errors/standard_error.hpp"

namespace qel::services::client {

class CallError {
 public:
  static CallError Standard(std::shared_ptr<const plix::stderrors::StandardError> record) {
    std::string text = record->Text();
    return CallError(std::move(text), std::move(record));
  }
  // Conversion or validation failures, already joined into one text.
  static CallError Plain(std::string text) { return CallError(std::move(text), nullptr); }
  // A standard error the client has no record for: the conversion's text,
  // and what the error value said, kept for the reader of Cause().
  static CallError Untyped(std::string text, std::shared_ptr<const plix::stderrors::StandardError> cause) {
    CallError error(std::move(text), nullptr);
    error.cause_ = std::move(cause);
    return error;
  }

  // The standard error's identifier ("com.zandor.plix.std.errors.not_found"),
  // or the joined failure text.
  const std::string& Text() const { return text_; }
  // The text followed by what the standard error says (the runtime's or
  // the service's messages) in brackets: the text users read.
  std::string TextWithDetail() const { return record_ ? plix::stderrors::TextWithDetail(*record_) : text_; }

  // The standard error record; null for conversion failures.
  const plix::stderrors::StandardError* StandardError() const { return record_.get(); }
  // The standard error the failure came from: the record, or the error a
  // client has no record for; null for other conversion failures.
  const plix::stderrors::StandardError* Cause() const { return record_ ? record_.get() : cause_.get(); }
  // The standard error record as E (for example NotFound), or null.
  template <class E>
  const E* As() const {
    return dynamic_cast<const E*>(record_.get());
  }

 private:
  CallError(std::string text, std::shared_ptr<const plix::stderrors::StandardError> record)
      : text_(std::move(text)), record_(std::move(record)) {}

  std::string text_;
  std::shared_ptr<const plix::stderrors::StandardError> record_;
  std::shared_ptr<const plix::stderrors::StandardError> cause_;
};

}  // namespace qel::services::client
