/*
 * Turns the argument list into a CliOptions, or into the text of the first error met. A table maps
 * each flag that takes a value to a setter, which checks the text and stores it; the parse loop
 * only splits arguments, handles the flags without a value and calls the setter. Range checks for
 * numeric flags all go through one helper, so their messages read alike.
 */
#include "sim/cli.hpp"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <type_traits>

namespace qelsim {
namespace {

// A bound as a person writes it: "86400", "0.5", not "86400.000000".
template <class T>
std::string bound_text(T value) {
  // Fixed notation can be long: the largest double has 309 digits before the point, so 400
  // characters leave room.
  char buf[400];
  std::to_chars_result written;
  if constexpr (std::is_floating_point_v<T>) {
    written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);  // shortest, never "1e+09"
  } else {
    written = std::to_chars(buf, buf + sizeof buf, value);
  }
  return written.ec == std::errc() ? std::string(buf, written.ptr) : std::to_string(value);
}

template <class T>
std::expected<T, std::string> number(const std::string& flag, const std::string& text, T min, T max) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "12x" stops at the x, and empty text, a leading space or a
  // plus sign does not parse. An infinity fails the range check, but NaN compares false with both
  // bounds, so only value != value catches it.
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max || value != value)
    return std::unexpected(flag + " wants a number from " + bound_text(min) + " to " + bound_text(max) + ", not \"" +
                           text + "\"");
  return value;
}

using Setter =
    std::function<std::expected<void, std::string>(CliOptions&, const std::string& flag, const std::string&)>;

template <class T, class Member>
Setter set_number(Member member, T min, T max) {
  // The bounds and the member are captured by value because the setter outlives this call, in the
  // static table.
  return [member, min, max](CliOptions& o, const std::string& flag,
                            const std::string& v) -> std::expected<void, std::string> {
    auto n = number<T>(flag, v, min, max);
    if (!n) return std::unexpected(n.error());
    // std::invoke takes both kinds of member used in the table: a pointer to a field of
    // CliOptions, and a lambda returning a reference to a field nested in faults. Nothing is
    // written unless the number passed its check.
    std::invoke(member, o) = *n;
    return {};
  };
}

Setter set_text(std::string CliOptions::* member) {
  return [member](CliOptions& o, const std::string& flag, const std::string& v) -> std::expected<void, std::string> {
    // Reached by "--host=" or by an empty argument after the flag.
    if (v.empty()) return std::unexpected(flag + " wants a value");
    o.*member = v;
    return {};
  };
}

// Flags that take a value.
const std::map<std::string, Setter>& valued_flags() {
  // Built on the first call and shared afterwards. Setters that assign let the last use of a flag
  // win; those that push_back make the flag repeatable, adding one entry per use. A new flag also
  // needs its line in usage_text, which is not generated from this table.
  static const std::map<std::string, Setter> flags = {
      {"--host", set_text(&CliOptions::host)},
      {"--port", set_number<int>(&CliOptions::port, 0, 65535)},
      {"--port-file", set_text(&CliOptions::portFile)},
      {"--state", set_text(&CliOptions::stateFile)},
      {"--seed", set_text(&CliOptions::seedFile)},
      {"--cert-out", set_text(&CliOptions::certOut)},
      {"--request-log", set_text(&CliOptions::requestLog)},
      {"--task-seconds", set_number<double>(&CliOptions::taskSeconds, 0.0, 86400.0)},
      {"--latency-ms",
       set_number<int64_t>([](CliOptions& o) -> int64_t& { return o.faults.latencyMs; }, 0, kMaxLatencyMs)},
      {"--token-ttl-seconds",
       set_number<double>([](CliOptions& o) -> double& { return o.faults.tokenTtlSeconds; }, 0.0, kMaxTokenTtlSeconds)},
      {"--token-max-calls",
       set_number<int64_t>([](CliOptions& o) -> int64_t& { return o.faults.tokenMaxCalls; }, 0, INT64_MAX)},
      {"--fail-tasks", set_number<int64_t>([](CliOptions& o) -> int64_t& { return o.faults.failTasks; }, 0, INT64_MAX)},
      {"--fail-task-type",
       [](CliOptions& o, const std::string& flag, const std::string& v) -> std::expected<void, std::string> {
         if (v.empty()) return std::unexpected(flag + " wants a task type");
         o.faults.failTaskTypes.push_back(v);
         return {};
       }},
      {"--fail-requests",
       [](CliOptions& o, const std::string&, const std::string& v) -> std::expected<void, std::string> {
         // The rule is parsed here, so a malformed one stops the start with the parser's message.
         auto rule = parse_request_fault(v);
         if (!rule) return std::unexpected(rule.error());
         o.faults.requestFaults.push_back(*rule);
         return {};
       }},
      {"--refresh-token",
       [](CliOptions& o, const std::string& flag, const std::string& v) -> std::expected<void, std::string> {
         if (v.empty()) return std::unexpected(flag + " wants a token");
         o.seedOverrides.extraRefreshTokens.push_back(v);
         return {};
       }},
      {"--org-id",
       [](CliOptions& o, const std::string& flag, const std::string& v) -> std::expected<void, std::string> {
         if (v.empty()) return std::unexpected(flag + " wants an id");
         o.seedOverrides.orgId = v;
         return {};
       }},
  };
  return flags;
}

}  // namespace

// Expects the arguments without the program's name, since the loop starts at index 0 and would
// refuse it as an unknown option.
std::expected<CliOptions, std::string> parse_command_line(const std::vector<std::string>& args) {
  CliOptions o;
  bool certOutGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::string value;
    bool inlineValue = false;
    // Splits at the first "=" only, so that a value may hold more of them: "--fail-requests=GET
    // /x=503" gives the value "GET /x=503". The test for "--" leaves other arguments whole.
    if (auto eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
      inlineValue = true;
    }
    if (flag == "--help" || flag == "-h") {
      o.help = true;
      // Parsing goes on after a request for help, so a bad option later in the line is still
      // reported as an error.
      continue;
    }
    if (flag == "--tls" || flag == "--print-default-seed") {
      if (inlineValue) return std::unexpected(flag + " takes no value");
      (flag == "--tls" ? o.tls : o.printDefaultSeed) = true;
      continue;
    }
    auto it = valued_flags().find(flag);
    // Quotes the argument as typed, with any "=value" that was split off.
    if (it == valued_flags().end()) return std::unexpected("unknown option \"" + args[i] + "\"");
    if (!inlineValue) {
      if (i + 1 >= args.size()) return std::unexpected(flag + " wants a value");
      // The next argument is taken whatever it looks like, and the increment keeps the loop from
      // reading it as a flag. In "--port --tls", "--tls" becomes the port's text and is refused as
      // not a number.
      value = args[++i];
    }
    if (auto set = it->second(o, flag, value); !set) return std::unexpected(set.error());
    // Remembers that the flag was given, which the path alone would not show if it has a default.
    certOutGiven = certOutGiven || flag == "--cert-out";
  }
  // Checked after the loop so that the two flags may come in either order.
  if (certOutGiven && !o.tls) return std::unexpected(std::string("--cert-out only applies with --tls"));
  return o;
}

std::string usage_text() {
  // A raw string, printed exactly as laid out here, line breaks included. A closing parenthesis
  // directly followed by a double quote would end it early. Defaults and limits are plain text, to
  // be kept in step with the options by hand.
  return R"(Usage: qel-sim [options]

A local simulator of the qel cloud service: the console's token endpoint,
the qel API, the disaster-recovery API and each SDDC's network reverse proxy,
all on one port.

Server:
  --host ADDR              address to listen on (default 127.0.0.1)
  --port N                 port to listen on; 0 picks a free one (default 8990)
  --port-file PATH         write the port chosen to PATH once listening
  --tls                    serve HTTPS with a self-signed certificate made at start
  --cert-out PATH          with --tls: write the certificate (PEM) here, for
                           clients to trust (default qel-sim-cert.pem)
  --request-log PATH       append every API request to PATH as one JSON line
                           (method, path, query, headers, body, status; secrets
                           redacted)

State:
  --state PATH             load the state from PATH if it exists; save it there
                           on exit (SIGINT, SIGTERM) and on POST /_sim/state/save
  --seed PATH              seed file (JSON) used when there is no state to load;
                           without it the built-in default seed is used
  --print-default-seed     print the built-in default seed and exit
  --refresh-token TOKEN    accept TOKEN as a refresh token too (repeatable)
  --org-id ID              give the seed's first organisation the id ID
  --task-seconds S         how long every task takes, in seconds (default 5;
                           0 ends tasks at the next request)

Faults (also settable at run time, see POST /_sim/faults):
  --latency-ms N           delay every API request by N milliseconds
  --token-ttl-seconds S    access tokens expire S seconds after they are issued
  --token-max-calls N      access tokens expire after N calls
  --fail-tasks N           the next N tasks started end FAILED
  --fail-task-type TYPE    count only tasks of TYPE for --fail-tasks (repeatable;
                           e.g. SDDC-PROVISION, HOST-ADD, SITE-RECOVERY-ACTIVATE)
  --fail-requests SPEC     SPEC is [METHOD ]PATH=STATUS[xCOUNT]: the next COUNT
                           (default 1; 0 = all) matching requests answer STATUS;
                           "*" in PATH matches anything (repeatable), e.g.
                           "GET /qel/api/orgs/*/tasks/*=503x2"

  -h, --help               show this help and exit

Admin endpoint (no token; a POST without a body is taken as an empty one):
  GET    /_sim/health          {"status": "ok"} while serving
  GET    /_sim/faults          the fault settings
  POST   /_sim/faults          set some: {"latency_ms": 200, "fail_tasks": 1, ...}
  DELETE /_sim/faults          clear them all
  POST   /_sim/tokens/expire   every access token issued so far expires
  POST   /_sim/clock/advance   {"seconds": N}: move the clock on (tasks, token ages)
  GET    /_sim/state           the whole state as JSON
  POST   /_sim/state/save      save the state to the --state file now

On start qel-sim prints "qel-sim listening on <URL>". The default seed accepts
the refresh token "qel-sim-refresh-token" for the organisation
"6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a09".
)";
}

}  // namespace qelsim
