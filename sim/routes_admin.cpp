// The admin endpoint under "/_sim/": fault settings, the clock, the state.
// It needs no access token; the simulator listens on the loopback address
// unless told otherwise.
#include "sim/http_replies.hpp"
#include "sim/routes.hpp"
#include "sim/state_file.hpp"

namespace qelsim {
namespace {

// The faults live in the context rather than in SimState, so the fault handlers take the mutex
// themselves instead of going through with_state.
void get_faults(SimContext& ctx, const httplib::Request&, httplib::Response& res) {
  std::lock_guard lock(ctx.mutex);
  reply_json(res, 200, faults_to_json(ctx.faults));
}

// Sets the members given; request faults given are added to the present ones.
// An empty body sets nothing and answers the present faults.
void post_faults(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  // The body is parsed before the lock is taken, so a malformed one is refused without holding up
  // other requests.
  auto body = json_body(req);
  if (!body) return reply_error(res, req, 400, body.error());
  // An empty body arrives as null; merge_faults is given an object with no members instead.
  if (body->is_null()) *body = json::object();
  std::lock_guard lock(ctx.mutex);
  if (auto merged = merge_faults(ctx.faults, *body); !merged) return reply_error(res, req, 400, merged.error());
  reply_json(res, 200, faults_to_json(ctx.faults));
}

void clear_faults(SimContext& ctx, const httplib::Request&, httplib::Response& res) {
  std::lock_guard lock(ctx.mutex);
  // Assigning a fresh Faults resets every setting at once, including the request faults that
  // post_faults adds up. The reply shows the resulting defaults.
  ctx.faults = Faults{};
  reply_json(res, 200, faults_to_json(ctx.faults));
}

void expire_tokens(SimContext& ctx, const httplib::Request&, httplib::Response& res) {
  std::lock_guard lock(ctx.mutex);
  ctx.tokens.expire_all();
  reply_json(res, 200, {{"expired", true}});
}

// {"seconds": N} moves the clock forward; tasks and token ages follow.
void advance_clock(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  auto body = json_body(req);
  if (!body) return reply_error(res, req, 400, body.error());
  // Points into `body`, which lives until the handler returns. It stays null when the body is not
  // an object or lacks the member.
  const json* seconds = body->is_object() && body->contains("seconds") ? &(*body)["seconds"] : nullptr;
  // The order of the tests matters: the pointer is checked before it is used, and the type before
  // get<double>, which throws on a value that is not a number. Fractions and 0 are accepted.
  if (!seconds || !seconds->is_number() || seconds->get<double>() < 0 ||
      seconds->get<double>() > kMaxClockAdvanceSeconds)
    return reply_error(res, req, 400,
                       "The body must be {\"seconds\": N} with N from 0 to " +
                           std::to_string(static_cast<int64_t>(kMaxClockAdvanceSeconds)) + " (ten years).");
  const double step = seconds->get<double>();
  with_state(ctx, [&](SimState& s, SimTime) {
    // The first limit bounds one step, this one the sum of all steps. With an offset of 3600, a
    // step of 600 is checked as 4200, and a refused step leaves the clock as it was.
    if (s.clock_offset + step > kMaxClockOffsetSeconds)
      return reply_error(res, req, 400, "The clock can be at most 100 years ahead.");
    s.clock_offset += step;
    // The time handed to the lambda predates the step, so it is ignored and the clock read again.
    // Tasks are then advanced to the new time before the reply, so the next request finds them up
    // to date.
    SimTime now = ctx.now();
    advance_tasks(s, now);
    reply_json(res, 200, {{"now", format_time(now)}, {"clock_offset", s.clock_offset}});
  });
}

void get_state(SimContext& ctx, const httplib::Request&, httplib::Response& res) {
  with_state(ctx, [&](SimState& s, SimTime) { reply_json(res, 200, state_to_json(s)); });
}

void save_state(SimContext& ctx, const httplib::Request& req, httplib::Response& res) {
  // Without a state file there is nowhere to save, which is answered as a bad request; a write
  // that fails is answered with 500.
  if (ctx.stateFile.empty()) return reply_error(res, req, 400, "qel-sim was started without --state.");
  with_state(ctx, [&](SimState& s, SimTime) {
    if (auto saved = save_state_file(ctx.stateFile, s); !saved) return reply_error(res, req, 500, saved.error());
    reply_json(res, 200, {{"saved", ctx.stateFile}});
  });
}

}  // namespace

void add_admin_routes(httplib::Server& server, SimContext& ctx) {
  // Uses neither the context nor its mutex, so it answers even while another request holds the
  // lock.
  server.Get("/_sim/health",
             [](const httplib::Request&, httplib::Response& res) { reply_json(res, 200, {{"status", "ok"}}); });
  server.Get("/_sim/faults", bind_route(ctx, get_faults));
  server.Post("/_sim/faults", bind_route(ctx, post_faults));
  server.Delete("/_sim/faults", bind_route(ctx, clear_faults));
  server.Post("/_sim/tokens/expire", bind_route(ctx, expire_tokens));
  server.Post("/_sim/clock/advance", bind_route(ctx, advance_clock));
  server.Get("/_sim/state", bind_route(ctx, get_state));
  server.Post("/_sim/state/save", bind_route(ctx, save_state));
}

}  // namespace qelsim
