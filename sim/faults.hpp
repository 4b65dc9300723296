#pragma once
// Fault injection: added latency, access tokens that run out, requests that
// answer a chosen status, and tasks that end "FAILED". Set by flags at start
// and through the admin endpoint while running.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace qelsim {

// The next `remaining` requests whose method and path match answer `status`
// (remaining 0: every matching request, until the faults are cleared).
struct RequestFault {
  std::string method;  // empty: any method
  std::string path;    // exact, or a pattern where "*" matches any run of characters
  int status = 500;
  int64_t remaining = 1;
  std::string message;  // the error body's message; empty: "Failure injected by qel-sim."
  // The request is carried out first and only its answer is replaced: a
  // reply lost or failed after the service acted.
  bool afterEffect = false;
};

// The next `remaining` GETs of SDDC `sddc` ("*": of any SDDC) answer a record
// that is not the SDDC's own: the record of SDDC `recordOf` instead (when
// set), in state `state` (when set). A reply that lags behind the service or
// that a proxy mixed up looks like this.
struct SddcReadFault {
  std::string sddc = "*";
  std::string state;
  std::string recordOf;
  int64_t remaining = 1;
};

// The next `remaining` requests whose method and path match are served as
// usual (they take effect), and their reply is then held back `delayMs`
// before it is sent (remaining 0: every matching request): a reply that is
// late after the service acted.
struct ReplyDelay {
  std::string method;  // empty: any method
  std::string path;    // as in RequestFault
  int64_t delayMs = 0;
  int64_t remaining = 1;
};

// Upper bounds of the settings that are lengths of time, for the flags and
// the admin endpoint alike: an added latency beyond an hour would only hold
// the server's threads, a token lifetime beyond 1e9 s (30 years) is "never".
inline constexpr int64_t kMaxLatencyMs = 3600 * 1000;
inline constexpr double kMaxTokenTtlSeconds = 1e9;

struct Faults {
  int64_t latencyMs = 0;
  double tokenTtlSeconds = 0;  // 0: access tokens do not expire by age
  int64_t tokenMaxCalls = 0;   // 0: access tokens do not expire by use
  int64_t failTasks = 0;        // so many tasks started from now on end FAILED
  std::vector<std::string> failTaskTypes;  // empty: any task type counts
  std::vector<RequestFault> requestFaults;
  std::vector<ReplyDelay> replyDelays;
  // Not empty: SDDCs created from now on without an `sddc_type` report this
  // one, as a service that chooses the type itself does.
  std::string defaultSddcType;
  std::vector<SddcReadFault> sddcReadFaults;
};

// "[METHOD ]PATH=STATUS[xCOUNT]", e.g. "GET /qel/api/orgs/*=503x2".
std::expected<RequestFault, std::string> parse_request_fault(std::string_view spec);

bool path_matches(std::string_view pattern, std::string_view path);

// The status the request must answer, consuming one use of the first
// matching fault of the kind asked for (before or after the request is
// carried out); nothing when no fault matches.
std::optional<int> take_request_fault(Faults& faults, std::string_view method, std::string_view path,
                                      bool afterEffect = false);

// The same, with the message the answer carries.
struct FaultReply {
  int status;
  std::string message;
};
std::optional<FaultReply> take_request_fault_reply(Faults& faults, std::string_view method, std::string_view path,
                                                   bool afterEffect = false);

// The first SDDC read fault for this SDDC, consuming one use; nothing when
// none matches.
std::optional<SddcReadFault> take_sddc_read_fault(Faults& faults, std::string_view sddcId);

// How long the reply to this request is to be held back after it was
// served, consuming one use of the first matching delay; 0 when none matches.
int64_t take_reply_delay(Faults& faults, std::string_view method, std::string_view path);

// Whether a task of this type, starting now, is to fail (consumes one).
bool take_task_failure(Faults& faults, std::string_view taskType);

nlohmann::json faults_to_json(const Faults& faults);

// Sets the members present in `j` (request faults given there are added to
// the current ones); the error names the member that does not fit.
std::expected<void, std::string> merge_faults(Faults& faults, const nlohmann::json& j);

}  // namespace qelsim
