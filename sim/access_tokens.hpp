#pragma once
// The access tokens the console endpoint has issued. Their lifetime is a
// fault setting (by age or by number of calls), read at each use so that a
// change applies to tokens already issued.
#include <cstdint>
#include <map>
#include <string>

#include "sim/faults.hpp"
#include "sim/sim_time.hpp"

namespace qelsim {

enum class TokenCheck { valid, missing, unknown, expired };

// Not synchronised itself; the server holds its state mutex around every use.
class AccessTokens {
 public:
  std::string issue(SimTime now);

  // Checks a token presented with a call and counts the call.
  TokenCheck use(const std::string& token, SimTime now, const Faults& faults);

  // Every token issued so far stops working.
  void expire_all();

 private:
  struct Entry {
    SimTime issued = 0;
    int64_t calls = 0;
    bool revoked = false;
  };
  std::map<std::string, Entry> tokens_;
};

}  // namespace qelsim
