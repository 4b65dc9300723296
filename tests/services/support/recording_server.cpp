/*
 * Runs an HTTP server on a loopback port with its own thread, storing incoming requests and
 * answering them with the configured reply. The handler runs on the server's threads while the
 * test calls Reply, Requests and Clear, so the mutex guards the stored requests, the status and
 * the body.
 */
#include "services/support/recording_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace qel::services::testing {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

RecordingServer::RecordingServer() : server_(std::make_unique<httplib::Server>()) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest seen;
    seen.method = req.method;
    seen.path = req.path;
    seen.target = req.target;
    for (const auto& [key, value] : req.params) seen.query.emplace(key, value);
    // Names are lower-cased because HTTP header names ignore case. A repeated header keeps its
    // last value, whereas repeated query items are all kept.
    for (const auto& [key, value] : req.headers) seen.headers[Lower(key)] = value;
    seen.body = req.body;
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(seen));
    res.status = status_;
    // With an empty configured body the reply carries no content and no JSON content type.
    if (!body_.empty()) res.set_content(body_, "application/json");
  };
  // Every method the clients use, on every path.
  server_->Get(".*", handler);
  server_->Post(".*", handler);
  server_->Put(".*", handler);
  server_->Patch(".*", handler);
  server_->Delete(".*", handler);
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // The socket already listens, so requests queue until the loop runs; waiting
  // here keeps stop() from racing a loop that has not started.
  while (!server_->is_running()) std::this_thread::yield();
}

RecordingServer::~RecordingServer() {
  // Stopping makes the listen call return, which lets the thread be joined. A std::thread
  // destroyed while still joinable would terminate the test program.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string RecordingServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void RecordingServer::Reply(int status, std::string body) {
  std::lock_guard lock(mutex_);
  status_ = status;
  body_ = std::move(body);
}

std::vector<RecordedRequest> RecordingServer::Requests() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can examine it while more requests arrive.
  return requests_;
}

void RecordingServer::Clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace qel::services::testing
