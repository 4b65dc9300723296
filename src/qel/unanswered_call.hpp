// A call that changes something at the service can fail after its request
// went out and before its reply came (a time-out while the service worked
// on it): the service may then have acted. Such a failure must not read as
// a refusal, and a creation must not be lost or made twice, so the call
// sites watch for it and say what the user should do.
//
//   const UnansweredCallWatch watch;
//   auto task = client.Create(...);
//   if (!task && watch.SentWithoutReply()) return tfplugin::Fail(prefix + mayHaveCreated("SDDC " + name));
#pragma once

#include <string>

#include "runtime/lib/rest/exchange_record.hpp"

namespace qel {

class UnansweredCallWatch {
 public:
  // Whether a request made since the watch began went out and got no reply
  // from the service: none came, or the last one was a gateway's 502 or
  // 504, which says that the gateway had no answer from the service behind
  // it, not that the service refused.
  bool SentWithoutReply() const {
    if (record_.AnySentWithoutReply()) return true;
    const auto& last = record_.Last();
    return last && (last->status == 502 || last->status == 504);
  }

 private:
  plix::rest::ScopedExchangeRecord record_;
};

// "the request went out but no reply came: the service may have created
// <what>; look it up and import it".
std::string mayHaveCreated(const std::string& what);

// "the request went out but no reply came: the service may have carried
// out <what>; <next>".
std::string mayHaveCarriedOut(const std::string& what, const std::string& next);

}  // namespace qel
