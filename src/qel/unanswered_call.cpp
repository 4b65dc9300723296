/*
 * Words the two messages for a change whose outcome is unknown, both starting with the same
 * statement that no reply came.
 */
#include "qel/unanswered_call.hpp"

namespace qel {

namespace {
constexpr const char* kNoReply = "the request went out but no reply came: ";
}  // namespace

std::string mayHaveCreated(const std::string& what) {
  return std::string(kNoReply) + "the service may have created " + what + "; look it up and import it";
}

std::string mayHaveCarriedOut(const std::string& what, const std::string& next) {
  return std::string(kNoReply) + "the service may have carried out " + what + "; " + next;
}

}  // namespace qel
