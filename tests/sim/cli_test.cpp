// The command line, and the real binary: port file, listening line, exit
// status for bad input, state saved on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim/cli.hpp"
#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

// Covers both spellings of a value, "--port=0" and "--port-file p", and a repeated flag: the two
// refresh tokens must both be kept, in the order given.
TEST(CommandLine, ReadsEveryFlag) {
  auto o = parse_command_line({"--host",
                               "0.0.0.0",
                               "--port=0",
                               "--port-file",
                               "p",
                               "--state",
                               "s.json",
                               "--seed",
                               "seed.json",
                               "--refresh-token",
                               "t1",
                               "--refresh-token=t2",
                               "--org-id",
                               "org",
                               "--task-seconds",
                               "0.5",
                               "--latency-ms",
                               "20",
                               "--token-ttl-seconds",
                               "30",
                               "--token-max-calls",
                               "4",
                               "--fail-tasks",
                               "2",
                               "--fail-task-type",
                               "HOST-ADD",
                               "--fail-requests",
                               "GET /qel/*=503x2",
                               "--tls",
                               "--cert-out",
                               "c.pem",
                               "--request-log",
                               "log.jsonl"});
  // Stops the test on a parse error, since the checks below dereference the result.
  ASSERT_TRUE(o.has_value()) << o.error();
  EXPECT_EQ(o->host, "0.0.0.0");
  EXPECT_EQ(o->port, 0);
  EXPECT_EQ(o->portFile, "p");
  EXPECT_EQ(o->stateFile, "s.json");
  EXPECT_EQ(o->seedFile, "seed.json");
  EXPECT_EQ(o->seedOverrides.extraRefreshTokens, (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ(o->seedOverrides.orgId, "org");
  EXPECT_DOUBLE_EQ(o->taskSeconds, 0.5);
  EXPECT_EQ(o->faults.latencyMs, 20);
  EXPECT_DOUBLE_EQ(o->faults.tokenTtlSeconds, 30);
  EXPECT_EQ(o->faults.tokenMaxCalls, 4);
  EXPECT_EQ(o->faults.failTasks, 2);
  EXPECT_EQ(o->faults.failTaskTypes, std::vector<std::string>{"HOST-ADD"});
  ASSERT_EQ(o->faults.requestFaults.size(), 1u);
  EXPECT_EQ(o->faults.requestFaults[0].remaining, 2);
  EXPECT_TRUE(o->tls);
  EXPECT_EQ(o->certOut, "c.pem");
  EXPECT_EQ(o->requestLog, "log.jsonl");
}

TEST(CommandLine, DefaultsSuitTheQuickstart) {
  auto o = parse_command_line({});
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->host, "127.0.0.1");
  EXPECT_EQ(o->port, 8990);
  EXPECT_FALSE(o->tls);
  EXPECT_DOUBLE_EQ(o->taskSeconds, 5);
}

TEST(CommandLine, BadFlagsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--port"}, "--port wants a value"},
      {{"--port", "70000"}, "--port wants a number from 0 to 65535, not \"70000\""},
      {{"--port", "8o"}, "--port wants a number from 0 to 65535, not \"8o\""},
      // Bounds as a person writes them, also those of decimal flags.
      {{"--task-seconds", "-1"}, "--task-seconds wants a number from 0 to 86400, not \"-1\""},
      {{"--latency-ms", "3600001"}, "--latency-ms wants a number from 0 to 3600000"},
      {{"--token-ttl-seconds", "1e300"}, "--token-ttl-seconds wants a number from 0 to 1000000000, not \"1e300\""},
      {{"--fail-requests", "/x"}, "bad request fault \"/x\""},
      {{"--state="}, "--state wants a value"},
      {{"--tls=yes"}, "--tls takes no value"},
      {{"--cert-out", "c.pem"}, "--cert-out only applies with --tls"},
  };
  for (const auto& c : cases) {
    auto o = parse_command_line(c.args);
    ASSERT_FALSE(o.has_value()) << c.args[0];
    // Only the start of the message is compared, so a case may leave out the tail, as the one for
    // --latency-ms does.
    EXPECT_TRUE(o.error().starts_with(c.message)) << o.error();
  }
}

TEST(CommandLine, HelpNamesEveryFlag) {
  std::string help = usage_text();
  for (const char* flag :
       {"--host", "--port", "--port-file", "--tls", "--cert-out", "--request-log", "--state", "--seed",
        "--print-default-seed", "--refresh-token", "--org-id", "--task-seconds", "--latency-ms", "--token-ttl-seconds",
        "--token-max-calls", "--fail-tasks", "--fail-task-type", "--fail-requests", "--help"})
    EXPECT_NE(help.find(flag), std::string::npos) << flag;
  // The spaces are part of the check: the method is padded to seven columns, so "GET" is followed
  // by four spaces and "DELETE" by one.
  for (const char* endpoint :
       {"GET    /_sim/health", "GET    /_sim/faults", "POST   /_sim/faults", "DELETE /_sim/faults",
        "POST   /_sim/tokens/expire", "POST   /_sim/clock/advance", "GET    /_sim/state", "POST   /_sim/state/save"})
    EXPECT_NE(help.find(endpoint), std::string::npos) << endpoint;
}

// The qel-sim binary run as a child process, its output in files.
class Process {
 public:
  // Both file paths are set before the fork, so parent and child agree on them. The directory must
  // outlive the process object, and two processes that share a directory also share these files.
  Process(const std::vector<std::string>& args, const TempDir& dir)
      : out_(dir.path("stdout")), err_(dir.path("stderr")) {
    pid_ = fork();
    // In the child fork returns 0. The child sends its output to the files and then replaces
    // itself with the binary, so nothing after this block runs there.
    if (pid_ == 0) {
      // Truncation drops what an earlier process in the same directory wrote, so out() and err()
      // show only the latest run.
      int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      std::string binary = QEL_SIM_BINARY;
      argv.push_back(binary.data());
      // execv wants pointers to mutable characters, so the arguments are copied first. The copies
      // must not be resized or moved once argv points into them.
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and stream flushing inherited
      // from the test program, and 127 is the shell's status for a command that can't be run.
      _exit(127);
    }
  }
  ~Process() {
    // The check for a positive pid matters because kill with -1, the value after a failed fork,
    // would signal every process the user may signal. A child already reaped is left alone, since
    // its pid may have been reused.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      // Collects the killed child so that it doesn't linger as a zombie.
      waitpid(pid_, nullptr, 0);
    }
  }

  // The exit status, or -1 when the process is still running after `limit`.
  int wait(std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      // With WNOHANG, waitpid returns 0 while the child still runs, so the loop can keep an eye on
      // the deadline. Once the child is reaped, exited_ stops the destructor from signalling it.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // Death by signal is reported the way shells do it: an unhandled SIGTERM, signal 15, gives
        // 143. A test that expects 0 therefore also proves that the signal was handled.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  void signal(int sig) { kill(pid_, sig); }
  std::string out() const { return read(out_); }
  std::string err() const { return read(err_); }

  // A file that doesn't exist yet reads as empty text, which the polling loops rely on.
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string out_, err_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

// Waits for the port file a starting simulator writes.
int wait_for_port(const std::string& portFile) {
  // Gives up after 500 tries 20 ms apart, about 10 seconds.
  for (int i = 0; i < 500; ++i) {
    std::string text = Process::read(portFile);
    // The final newline shows that the number is complete. Without this check a partly written
    // "89" could be taken for the port when "8990" was on its way.
    if (!text.empty() && text.back() == '\n') return std::stoi(text);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // No server listens on port 0, so callers can treat it as a timeout.
  return 0;
}

TEST(Binary, BadInputExitsWithStatusTwoAndAMessage) {
  TempDir dir;
  // The temporary stream is closed at the end of this statement, so the seed is fully on disk
  // before the child starts.
  std::ofstream(dir.path("seed.json")) << R"({"orgs": [{"name": "no id"}]})";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--port", "x"}, "qel-sim: --port wants a number"},
      {{"--seed", dir.path("seed.json")}, "qel-sim: seed file " + dir.path("seed.json") + ": orgs[0].id is required"},
      {{"--seed", dir.path("missing.json")}, "qel-sim: cannot read " + dir.path("missing.json")},
  };
  for (const auto& c : cases) {
    Process p(c.args, dir);
    // Waiting first ensures that the error text is complete when it is read below.
    EXPECT_EQ(p.wait(), 2) << c.args[0];
    EXPECT_TRUE(p.err().starts_with(c.message)) << p.err();
  }
}

TEST(Binary, HelpExitsZero) {
  TempDir dir;
  Process p({"--help"}, dir);
  EXPECT_EQ(p.wait(), 0);
  EXPECT_TRUE(p.out().starts_with("Usage: qel-sim"));
}

TEST(Binary, ServesOnTheChosenPortAndSavesStateOnSigterm) {
  TempDir dir;
  std::string state = dir.path("state.json");
  // Port 0 lets the system pick a free port, which the test then learns from the port file. Zero
  // task seconds keeps the creation below from having to wait.
  Process p({"--port", "0", "--port-file", dir.path("port"), "--state", state, "--task-seconds", "0"}, dir);
  int port = wait_for_port(dir.path("port"));
  ASSERT_GT(port, 0) << p.err();
  std::string url = "http://127.0.0.1:" + std::to_string(port);
  // The port file may be there before the listening line reaches the output file, so this polls
  // for up to 2 more seconds.
  for (int i = 0; i < 100 && p.out().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(p.out(), "qel-sim listening on " + url + "\n");

  httplib::Client client(url);
  auto token = client.Post("/dalo/gateway/am/api/auth/api-tokens/authorize", "refresh_token=qel-sim-refresh-token",
                           "application/x-www-form-urlencoded");
  // The result converts to false when no response came back, so it is tested before the status is
  // read through it.
  ASSERT_TRUE(token && token->status == 200);
  httplib::Headers auth = {{"dalo-auth-token", json::parse(token->body)["access_token"].get<std::string>()}};
  auto created = client.Post(std::string("/qel/api/orgs/") + kOrg + "/sddcs", auth,
                             SimFixture::sddc_config("saved", 1).dump(), "application/json");
  ASSERT_TRUE(created && created->status == 201);

  p.signal(SIGTERM);
  // The state file may be read only after the process has ended, as it is saved on the way out.
  ASSERT_EQ(p.wait(), 0) << p.err();
  json saved = json::parse(Process::read(state));
  ASSERT_EQ(saved["sddcs"].size(), 1u);
  EXPECT_EQ(saved["sddcs"][0]["name"], "saved");
  EXPECT_EQ(saved["sddcs"][0]["state"], "READY") << "tasks are moved along before saving";

  // A second run starts from the saved state.
  Process again({"--port", "0", "--port-file", dir.path("port2"), "--state", state}, dir);
  int port2 = wait_for_port(dir.path("port2"));
  ASSERT_GT(port2, 0) << again.err();
  httplib::Client client2("http://127.0.0.1:" + std::to_string(port2));
  auto token2 = client2.Post("/dalo/gateway/am/api/auth/api-tokens/authorize", "refresh_token=qel-sim-refresh-token",
                             "application/x-www-form-urlencoded");
  ASSERT_TRUE(token2);
  httplib::Headers auth2 = {{"dalo-auth-token", json::parse(token2->body)["access_token"].get<std::string>()}};
  auto listed = client2.Get(std::string("/qel/api/orgs/") + kOrg + "/sddcs", auth2);
  ASSERT_TRUE(listed);
  EXPECT_EQ(json::parse(listed->body).size(), 1u);
  // SIGINT must end the simulator as cleanly as SIGTERM did above.
  again.signal(SIGINT);
  EXPECT_EQ(again.wait(), 0);
}

TEST(Binary, APortInUseIsAnError) {
  TempDir dir;
  Process first({"--port", "0", "--port-file", dir.path("port")}, dir);
  int port = wait_for_port(dir.path("port"));
  ASSERT_GT(port, 0);
  // A second directory keeps the two processes from truncating each other's output files.
  TempDir dir2;
  Process second({"--port", std::to_string(port)}, dir2);
  // Status 1 marks a failure while starting up, as opposed to 2 for bad input.
  EXPECT_EQ(second.wait(), 1);
  EXPECT_NE(second.err().find("cannot listen"), std::string::npos) << second.err();
  // The first simulator must have survived the clash and still shut down normally.
  first.signal(SIGTERM);
  EXPECT_EQ(first.wait(), 0);
}

}  // namespace
}  // namespace qelsim::testing
