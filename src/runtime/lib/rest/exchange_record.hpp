// What became of the HTTP exchanges a caller made: whether a reply came and
// with which status, or why none came and whether the request had gone out
// by then. A caller that must tell "the service did not act" from "the
// service may have acted, and its answer was lost" (a creation whose reply
// never came) or a passing outage from a refusal opens a scope around its
// calls:
//
//   ScopedExchangeRecord record;
//   auto created = client.Create(...);
//   if (!created && record.AnySentWithoutReply()) ...  // it may exist now
//
// Scopes belong to the calling thread, as call cancellations do; every
// exchange is recorded in each scope open on its thread.
#pragma once

#include <optional>
#include <string>

#include "runtime/lib/rest/http_client.hpp"

namespace plix::rest {

struct ExchangeOutcome {
  std::string method;
  long status = 0;  // the reply's status; 0 when no reply came
  // Why no reply came; none when one came.
  std::optional<TransportFailure> failure;
  // The connection broke off (reset, or closed without a reply).
  bool connectionBroke = false;
  // The request had gone out, wholly or in part, on an established
  // connection: the service may have acted on it.
  bool requestSent = false;

  // The request went out and no reply came.
  bool SentWithoutReply() const { return requestSent && status == 0; }
};

class ScopedExchangeRecord {
 public:
  ScopedExchangeRecord();
  ~ScopedExchangeRecord();
  ScopedExchangeRecord(const ScopedExchangeRecord&) = delete;
  ScopedExchangeRecord& operator=(const ScopedExchangeRecord&) = delete;

  // The latest exchange made in the scope; none before the first.
  const std::optional<ExchangeOutcome>& Last() const { return last_; }
  // Whether any exchange in the scope ended without a reply after its
  // request had gone out.
  bool AnySentWithoutReply() const { return anySentWithoutReply_; }

  // Records one exchange in every scope open on this thread (HttpClient::Do
  // calls it once per request it was asked to make).
  static void Record(const ExchangeOutcome& outcome);

 private:
  ScopedExchangeRecord* outer_;
  std::optional<ExchangeOutcome> last_;
  bool anySentWithoutReply_ = false;
};

}  // namespace plix::rest
