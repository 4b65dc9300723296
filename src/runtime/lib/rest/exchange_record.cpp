/*
 * Links a thread's open scopes from innermost to outermost, so that one recorded exchange reaches
 * them all.
 */
#include "runtime/lib/rest/exchange_record.hpp"

namespace plix::rest {
namespace {

thread_local ScopedExchangeRecord* innermost = nullptr;

}  // namespace

ScopedExchangeRecord::ScopedExchangeRecord() : outer_(innermost) { innermost = this; }

ScopedExchangeRecord::~ScopedExchangeRecord() { innermost = outer_; }

void ScopedExchangeRecord::Record(const ExchangeOutcome& outcome) {
  for (ScopedExchangeRecord* scope = innermost; scope != nullptr; scope = scope->outer_) {
    scope->last_ = outcome;
    // Stays set once true, whereas last_ is overwritten by each later exchange.
    if (outcome.SentWithoutReply()) scope->anySentWithoutReply_ = true;
  }
}

}  // namespace plix::rest
