/*
 * Turns fault settings into rules and decides, request by request, which rule applies. Settings
 * come in as text through parse_request_fault or as JSON through merge_faults, and both fill the
 * plain structs of a Faults that the caller owns. The take_ functions then search one rule list
 * from the front, use up one count of the first match and report its outcome, so the order of
 * rules matters and asking changes the state. Nothing here locks, so threads that share a Faults
 * must take turns. faults_to_json shows the counts that are left.
 */
#include "sim/faults.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace qelsim {
namespace {

using nlohmann::json;

// Succeeds only when the whole text is one number that fits: from_chars skips no spaces and takes
// no "+", and the check on end refuses leftovers, so "", " 5", "+5" and "5a" all give nothing.
std::optional<int64_t> parse_int(std::string_view text) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Takes the wide type so that callers can check the range before they narrow the value to int.
bool valid_status(int64_t status) { return status >= 100 && status <= 599; }

// What a request fault and a reply delay share: which requests they match
// ("method", "path") and how many ("count"); `what` names the rule.
template <class Rule>
std::expected<Rule, std::string> matching_rule_from_json(const json& j, const char* what) {
  if (!j.is_object()) return std::unexpected(std::string(what).append(" must be an object"));
  Rule rule;
  // contains has to come first: operator[] on a const json must not be used with a missing key.
  if (!j.contains("path") || !j["path"].is_string() || j["path"].get<std::string>().empty())
    return std::unexpected(std::string(what).append(" needs a \"path\""));
  rule.path = j["path"].get<std::string>();
  if (j.contains("method")) {
    if (!j["method"].is_string()) return std::unexpected(std::string("\"method\" must be a string"));
    rule.method = j["method"].get<std::string>();
  }
  if (j.contains("count")) {
    // A count above INT64_MAX wraps to a negative number in get<int64_t>, so the test for less
    // than 0 refuses it too.
    if (!j["count"].is_number_integer() || j["count"].get<int64_t>() < 0)
      return std::unexpected(std::string("\"count\" must be a whole number, 0 for every request"));
    rule.remaining = j["count"].get<int64_t>();
  }
  return rule;
}

std::expected<RequestFault, std::string> fault_from_json(const json& j) {
  auto found = matching_rule_from_json<RequestFault>(j, "a request fault");
  if (!found) return found;
  // f refers to the rule inside found, so the members set below are part of what the final return
  // hands back.
  RequestFault& f = *found;
  if (!j.contains("status") || !j["status"].is_number_integer() || !valid_status(j["status"].get<int64_t>()))
    return std::unexpected(std::string("a request fault needs a \"status\" from 100 to 599"));
  f.status = j["status"].get<int>();
  if (j.contains("message")) {
    if (!j["message"].is_string()) return std::unexpected(std::string("\"message\" must be a string"));
    f.message = j["message"].get<std::string>();
  }
  if (j.contains("after_effect")) {
    if (!j["after_effect"].is_boolean()) return std::unexpected(std::string("\"after_effect\" must be true or false"));
    f.afterEffect = j["after_effect"].get<bool>();
  }
  return found;
}

std::expected<SddcReadFault, std::string> sddc_read_fault_from_json(const json& j) {
  if (!j.is_object()) return std::unexpected(std::string("an SDDC read fault must be an object"));
  SddcReadFault f;
  // Walks the members present instead of asking for known names, so a misspelled one is reported
  // rather than ignored. A member left out keeps its default: sddc stays "*", and count stays 1.
  for (const auto& [key, value] : j.items()) {
    if (key == "count") {
      if (!value.is_number_integer() || value.get<int64_t>() < 0)
        return std::unexpected(std::string("\"count\" must be a whole number, 0 for every read"));
      f.remaining = value.get<int64_t>();
      continue;
    }
    std::string* target = key == "sddc"        ? &f.sddc
                          : key == "state"     ? &f.state
                          : key == "record_of" ? &f.recordOf
                                               : nullptr;
    if (target == nullptr) return std::unexpected("\"" + key + "\" is not a member of an SDDC read fault");
    if (!value.is_string() || value.get<std::string>().empty())
      return std::unexpected("\"" + key + "\" must be a non-empty string");
    *target = value.get<std::string>();
  }
  // With neither member set the fault would have nothing to change in the record, yet would still
  // use up its count.
  if (f.state.empty() && f.recordOf.empty())
    return std::unexpected(std::string("an SDDC read fault needs a \"state\" or a \"record_of\""));
  return f;
}

// Consumes one use of a rule found at `it`.
template <class Rules>
void consume(Rules& rules, typename Rules::iterator it) {
  // A last use must erase the rule: counting 1 down to 0 would turn it into a rule for every
  // request. A rule at 0 passes both tests and stays. Erasing invalidates `it`, so callers copy
  // what they need first and leave their loop right after.
  if (it->remaining == 1)
    rules.erase(it);
  else if (it->remaining > 1)
    --it->remaining;
}

std::expected<ReplyDelay, std::string> reply_delay_from_json(const json& j) {
  auto d = matching_rule_from_json<ReplyDelay>(j, "a reply delay");
  if (!d) return d;
  if (!j.contains("ms") || !j["ms"].is_number_integer() || j["ms"].get<int64_t>() < 0 ||
      j["ms"].get<int64_t>() > kMaxLatencyMs)
    return std::unexpected("a reply delay needs \"ms\" from 0 to " + std::to_string(kMaxLatencyMs));
  // Zero is accepted: such a rule holds nothing back, but it still matches and is used up like the
  // others.
  d->delayMs = j["ms"].get<int64_t>();
  return d;
}

// The rules of the list `value` added to `rules`, each read by `read`.
template <class Rule, class Read>
std::expected<void, std::string> add_rules(std::vector<Rule>& rules, const std::string& key, const json& value,
                                           Read read) {
  if (!value.is_array()) return std::unexpected("\"" + key + "\" must be a list");
  for (const auto& r : value) {
    auto rule = read(r);
    if (!rule) return std::unexpected(rule.error());
    // Rules read before a bad one stay in the list, so `rules` should belong to a copy that is
    // dropped on error, as in merge_faults.
    rules.push_back(*rule);
  }
  return {};
}

// A number from 0 to `max` (a whole one), read as T.
template <class T>
std::expected<T, std::string> number_in_range(const json& j, const char* key, T max) {
  const json& v = j[key];
  // A floating-point setting also takes whole numbers such as 60, while an integer setting refuses
  // 60.0.
  bool ok = std::is_floating_point_v<T> ? v.is_number() : v.is_number_integer();
  // get<T> wraps an unsigned value above INT64_MAX to a negative one.
  if (ok && (v.get<T>() < 0 || v.get<double>() > static_cast<double>(max))) ok = false;
  if (!ok) {
    // The largest value of T means "no upper bound" and is left out of the message. The cast to
    // int64_t makes a bound of 1e9 print as 1000000000, without decimals.
    std::string range = max == std::numeric_limits<T>::max()
                            ? std::string(" of at least 0")
                            : " from 0 to " + std::to_string(static_cast<int64_t>(max));
    return std::unexpected(std::string("\"") + key + "\" must be a number" + range);
  }
  return v.get<T>();
}

}  // namespace

std::expected<RequestFault, std::string> parse_request_fault(std::string_view spec) {
  auto bad = [&](const char* why) {
    return std::unexpected("bad request fault \"" + std::string(spec) + "\": " + why +
                           " (expected [METHOD ]PATH=STATUS[xCOUNT])");
  };
  RequestFault f;
  auto eq = spec.rfind('=');
  if (eq == std::string_view::npos) return bad("no \"=STATUS\"");
  std::string_view target = spec.substr(0, eq);
  std::string_view outcome = spec.substr(eq + 1);
  // Only the first space separates the method. Without a space the method stays empty, which
  // matches any method.
  if (auto space = target.find(' '); space != std::string_view::npos) {
    f.method = std::string(target.substr(0, space));
    target = target.substr(space + 1);
  }
  if (target.empty() || target.front() != '/') return bad("the path must begin with \"/\"");
  f.path = std::string(target);
  std::string_view countText;
  // The count is cut off before the status is parsed, since parse_int refuses trailing text:
  // "503x2" becomes status 503 and count 2. Without an "x" the rule keeps its default of one use.
  if (auto x = outcome.find('x'); x != std::string_view::npos) {
    countText = outcome.substr(x + 1);
    outcome = outcome.substr(0, x);
  }
  auto status = parse_int(outcome);
  if (!status || !valid_status(*status)) return bad("the status must be a number from 100 to 599");
  f.status = static_cast<int>(*status);
  if (!countText.empty()) {
    auto count = parse_int(countText);
    if (!count || *count < 0) return bad("the count must be a whole number, 0 for every request");
    f.remaining = *count;
  }
  return f;
}

bool path_matches(std::string_view pattern, std::string_view path) {
  // Iterative glob with backtracking to the last "*".
  size_t p = 0, s = 0, star = std::string_view::npos, mark = 0;
  while (s < path.size()) {
    // The star is tested before equality, so that a "*" in the path cannot use up the pattern's
    // star as an ordinary character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = s;
    } else if (p < pattern.size() && pattern[p] == path[s]) {
      ++p;
      ++s;
    } else if (star != std::string_view::npos) {
      // Lets the last star swallow one more character and tries the rest of the pattern again from
      // there. Earlier stars need no second try, because widening the last one covers the same
      // cases.
      p = star + 1;
      s = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The path is used up here; a match needs the pattern to be used up as well, apart from trailing
  // stars that match nothing.
  return p == pattern.size();
}

std::optional<int> take_request_fault(Faults& faults, std::string_view method, std::string_view path,
                                      bool afterEffect) {
  auto reply = take_request_fault_reply(faults, method, path, afterEffect);
  if (!reply) return std::nullopt;
  return reply->status;
}

std::optional<FaultReply> take_request_fault_reply(Faults& faults, std::string_view method, std::string_view path,
                                                   bool afterEffect) {
  auto& rules = faults.requestFaults;
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    // Rules of the other kind are passed over without losing a use, so one request can be asked
    // about twice, before and after it is carried out.
    if (it->afterEffect != afterEffect) continue;
    if (!it->method.empty() && it->method != method) continue;
    if (!path_matches(it->path, path)) continue;
    // Copied before consume, which may erase the rule that `it` points to.
    FaultReply reply{it->status, it->message.empty() ? std::string("Failure injected by qel-sim.") : it->message};
    consume(rules, it);
    return reply;
  }
  return std::nullopt;
}

std::optional<SddcReadFault> take_sddc_read_fault(Faults& faults, std::string_view sddcId) {
  auto& rules = faults.sddcReadFaults;
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    // Here "*" is a wildcard only as the whole value; ids are compared exactly, not as patterns.
    if (it->sddc != "*" && it->sddc != sddcId) continue;
    SddcReadFault fault = *it;
    consume(rules, it);
    return fault;
  }
  return std::nullopt;
}

int64_t take_reply_delay(Faults& faults, std::string_view method, std::string_view path) {
  auto& rules = faults.replyDelays;
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    if (!it->method.empty() && it->method != method) continue;
    if (!path_matches(it->path, path)) continue;
    // Only the first matching rule counts; delays of several matching rules are not added up.
    const int64_t delay = it->delayMs;
    consume(rules, it);
    return delay;
  }
  return 0;
}

bool take_task_failure(Faults& faults, std::string_view taskType) {
  // Zero means no failures here, unlike a rule's remaining, where 0 means no limit.
  if (faults.failTasks <= 0) return false;
  const auto& types = faults.failTaskTypes;
  // A task of a type that is not listed leaves the count untouched for later tasks.
  if (!types.empty() && std::find(types.begin(), types.end(), taskType) == types.end()) return false;
  --faults.failTasks;
  return true;
}

json faults_to_json(const Faults& faults) {
  // Starting from json::array() makes an empty list print as [] instead of null.
  json rules = json::array();
  for (const auto& r : faults.requestFaults)
    rules.push_back({{"method", r.method},
                     {"path", r.path},
                     {"status", r.status},
                     {"count", r.remaining},
                     {"message", r.message},
                     {"after_effect", r.afterEffect}});
  json reads = json::array();
  for (const auto& r : faults.sddcReadFaults)
    reads.push_back({{"sddc", r.sddc}, {"state", r.state}, {"record_of", r.recordOf}, {"count", r.remaining}});
  json delays = json::array();
  for (const auto& d : faults.replyDelays)
    delays.push_back({{"method", d.method}, {"path", d.path}, {"ms", d.delayMs}, {"count", d.remaining}});
  return {{"latency_ms", faults.latencyMs},
          {"token_ttl_seconds", faults.tokenTtlSeconds},
          {"token_max_calls", faults.tokenMaxCalls},
          {"fail_tasks", faults.failTasks},
          {"fail_task_types", faults.failTaskTypes},
          {"request_faults", rules},
          {"default_sddc_type", faults.defaultSddcType},
          {"sddc_read_faults", reads},
          {"reply_delays", delays}};
}

std::expected<void, std::string> merge_faults(Faults& faults, const json& j) {
  if (!j.is_object()) return std::unexpected(std::string("the faults must be a JSON object"));
  // All changes go to this copy, so every early return below leaves the caller's settings as they
  // were.
  Faults next = faults;  // all or nothing
  for (const auto& [key, value] : j.items()) {
    auto set = [&](auto& target, auto max) -> std::expected<void, std::string> {
      // T comes from the field being set, which decides whether fractions are allowed:
      // token_ttl_seconds is a double, the other numbers are int64_t.
      auto v = number_in_range<std::remove_reference_t<decltype(target)>>(j, key.c_str(), max);
      if (!v) return std::unexpected(v.error());
      target = *v;
      return {};
    };
    // Starts out as success, so branches that assign their value directly need not set it.
    std::expected<void, std::string> done;
    if (key == "latency_ms") {
      done = set(next.latencyMs, kMaxLatencyMs);
    } else if (key == "token_ttl_seconds") {
      done = set(next.tokenTtlSeconds, kMaxTokenTtlSeconds);
    } else if (key == "token_max_calls") {
      done = set(next.tokenMaxCalls, std::numeric_limits<int64_t>::max());
    } else if (key == "fail_tasks") {
      done = set(next.failTasks, std::numeric_limits<int64_t>::max());
    } else if (key == "fail_task_types") {
      if (!value.is_array()) return std::unexpected(std::string("\"fail_task_types\" must be a list of strings"));
      // This list is replaced, while the three rule lists below are added to. Sending [] makes any
      // task type count again.
      next.failTaskTypes.clear();
      for (const auto& t : value) {
        if (!t.is_string()) return std::unexpected(std::string("\"fail_task_types\" must be a list of strings"));
        next.failTaskTypes.push_back(t.get<std::string>());
      }
    } else if (key == "default_sddc_type") {
      if (!value.is_string()) return std::unexpected(std::string("\"default_sddc_type\" must be a string"));
      next.defaultSddcType = value.get<std::string>();
    } else if (key == "request_faults") {
      done = add_rules(next.requestFaults, key, value, fault_from_json);
    } else if (key == "sddc_read_faults") {
      done = add_rules(next.sddcReadFaults, key, value, sddc_read_fault_from_json);
    } else if (key == "reply_delays") {
      done = add_rules(next.replyDelays, key, value, reply_delay_from_json);
    } else {
      return std::unexpected("\"" + key + "\" is not a fault setting");
    }
    if (!done) return done;
  }
  faults = std::move(next);
  return {};
}

}  // namespace qelsim
