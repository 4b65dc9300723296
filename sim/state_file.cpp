/*
 * Turns the whole simulator state into one JSON document and back, and moves such documents to and
 * from disk. The document is a seed with more keys added, so loading first rebuilds the seeded
 * part through the seed code and then fills in the other records. Maps of records are written as
 * arrays, and their keys are rebuilt on loading from the ids inside the records.
 */
#include "sim/state_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sim/json_input.hpp"
#include "sim/seed.hpp"

namespace qelsim {
namespace {

constexpr const char* kFormat = "qel-sim-state/1";

template <class Map>
json values_of(const Map& map) {
  json out = json::array();
  for (const auto& [key, value] : map) out.push_back(value);
  return out;
}

// write(2) may take only part of the text or be interrupted by a signal, so this goes on from the
// last byte accepted until none is left.
std::expected<void, std::string> write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::string(std::strerror(errno)));
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

json state_to_json(const SimState& state) {
  json j = seed_from_state(state);
  j["format"] = kFormat;
  j["sddcs"] = values_of(state.sddcs);
  j["tasks"] = values_of(state.tasks);
  j["site_recoveries"] = values_of(state.site_recoveries);
  json ips = json::object();
  for (const auto& [sddc, pool] : state.public_ips) ips[sddc] = values_of(pool);
  j["public_ips"] = ips;
  j["next_public_ip"] = state.next_public_ip;
  j["clock_offset"] = state.clock_offset;
  return j;
}

std::expected<SimState, std::string> state_from_json(const json& j, SimTime now) {
  if (!j.is_object() || j.value("format", "") != kFormat)
    return std::unexpected(std::string("not a qel-sim state file (\"format\" is not \"") + kFormat + "\")");
  json seed = json::object();
  for (const char* key : {"refresh_tokens", "user", "orgs"})
    if (j.contains(key)) seed[key] = j[key];
  auto state = state_from_seed(seed, now);
  if (!state) return state;
  try {
    // A missing list counts as empty and a missing member keeps its default from the struct; a
    // member of the wrong type throws and ends in the catch below. Of two records with one id, the
    // later wins.
    for (const auto& s : j.value("sddcs", json::array())) {
      auto sddc = s.get<Sddc>();
      state->sddcs[sddc.id] = sddc;
    }
    for (const auto& t : j.value("tasks", json::array())) {
      auto task = t.get<Task>();
      state->tasks[task.id] = task;
    }
    for (const auto& r : j.value("site_recoveries", json::array())) {
      auto recovery = r.get<SiteRecovery>();
      state->site_recoveries[recovery.sddc_id] = recovery;
    }
    // Kept in a named variable because items() only refers to the object, which must outlive the
    // loop.
    json ips = j.value("public_ips", json::object());
    for (const auto& [sddc, pool] : ips.items())
      for (const auto& ip : pool) {
        auto address = ip.get<PublicIp>();
        state->public_ips[sddc][address.id] = address;
      }
    state->next_public_ip = j.value("next_public_ip", int64_t{1});
    state->clock_offset = j.value("clock_offset", 0.0);
    // The upper bound is 100 * 365.25 * 86400 = 3155760000 seconds.
    if (state->clock_offset < 0 || state->clock_offset > kMaxClockOffsetSeconds)
      return std::unexpected("clock_offset must be from 0 to " +
                             std::to_string(static_cast<int64_t>(kMaxClockOffsetSeconds)) + " (100 years)");
  } catch (const json::exception& e) {
    return std::unexpected(std::string("a record of the state file does not read: ") + e.what());
  }
  return state;
}

std::expected<json, std::string> read_json_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::unexpected("cannot read " + path + ": " + std::strerror(errno));
  std::stringstream text;
  text << in.rdbuf();
  auto j = parse_json_text(text.str());
  if (j) return *j;
  if (j.error() == JsonProblem::too_deep)
    return std::unexpected(path + " nests deeper than " + std::to_string(kMaxJsonNesting) + " levels");
  return std::unexpected(path + " is not valid JSON");
}

std::expected<void, std::string> save_state_file(const std::string& path, const SimState& state) {
  // With the replace handler, invalid UTF-8 in a string becomes U+FFFD instead of making dump()
  // throw.
  std::string text = state_to_json(state).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected("cannot write " + temp + ": " + std::strerror(errno));
  auto written = write_all(fd, text);
  // close() can report a late write error; it is used only when write_all gave none, so the first
  // cause is kept.
  if (::close(fd) != 0 && written) written = std::unexpected(std::string(std::strerror(errno)));
  if (!written) {
    ::unlink(temp.c_str());
    return std::unexpected("cannot write " + temp + ": " + written.error());
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    // Copied first, as unlink may overwrite errno.
    std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    return std::unexpected("cannot replace " + path + ": " + why);
  }
  return {};
}

}  // namespace qelsim
