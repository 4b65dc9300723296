/*
 * Keeps every issued token in a map with its issue time, call count and revoked mark; use() judges
 * it against the limits passed in, and an expired token keeps its entry.
 */
#include "sim/access_tokens.hpp"

#include "sim/random_ids.hpp"

namespace qelsim {

std::string AccessTokens::issue(SimTime now) {
  std::string token = "qelsim." + random_hex(24);
  tokens_[token] = Entry{now, 0, false};
  return token;
}

TokenCheck AccessTokens::use(const std::string& token, SimTime now, const Faults& faults) {
  if (token.empty()) return TokenCheck::missing;
  auto it = tokens_.find(token);
  if (it == tokens_.end()) return TokenCheck::unknown;
  Entry& e = it->second;
  if (e.revoked) return TokenCheck::expired;
  if (faults.tokenTtlSeconds > 0 && now - e.issued >= faults.tokenTtlSeconds) return TokenCheck::expired;
  if (faults.tokenMaxCalls > 0 && e.calls >= faults.tokenMaxCalls) return TokenCheck::expired;
  // Counted only once accepted: with a limit of 2, the third call finds calls at 2 and is refused.
  ++e.calls;
  return TokenCheck::valid;
}

void AccessTokens::expire_all() {
  for (auto& [token, entry] : tokens_) entry.revoked = true;
}

}  // namespace qelsim
