// The real host drives the toy provider: plan, apply, update, replace,
// import, refresh, destroy, the messages users see, and the host's stop.
// The host binary comes from QEL_TOFU; without it the tests are skipped.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "support/plugin_process.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Outcome {
  // -1 also stands for a host that could not be started or was ended by a signal.
  int exitCode = -1;
  std::string output;  // standard output and error together
};

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty variable counts as unset. The skip returns before `dir_` is given a value.
    const char* tofu = std::getenv("QEL_TOFU");
    if (!tofu || !*tofu)
      GTEST_SKIP() << "QEL_TOFU is not set: these tests need the host (bash scripts/install-host.sh)";
    tofu_ = tofu;
    // The process id and the test's name keep runs apart that happen at the same time. What an
    // earlier run with the same name left behind is removed first.
    dir_ = fs::temp_directory_path() / ("tfplugin-host-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "store");
    // The override makes the host run the freshly built toy plugin from its build directory, so no
    // test has to call "init". Other providers would still be installed the usual way.
    std::ofstream(dir_ / "cli.tfrc") << "provider_installation {\n"
                                     << "  dev_overrides { \"zandor/toy\" = \"" << TOY_PLUGIN_DIR << "\" }\n"
                                     << "  direct {}\n}\n";
    // `Spawn` reads this map on each run, so a test can change an entry between two commands. The
    // secret starts out empty and is set only by the test that needs it.
    env_ = {{"TF_CLI_CONFIG_FILE", (dir_ / "cli.tfrc").string()},
            {"TOY_STORE", (dir_ / "store").string()},
            {"TF_IN_AUTOMATION", "1"},
            {"CHECKPOINT_DISABLE", "1"},
            {"TOY_SECRET", ""}};
  }
  void TearDown() override {
    // `dir_` is empty when the test was skipped, and then there is nothing to remove.
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Replaces the whole configuration. The host's state lies in the same directory and stays, so
  // the next command compares the new text with what was applied before.
  void WriteConfig(const std::string& resources) {
    std::ofstream(dir_ / "work" / "main.tf")
        << "terraform {\n  required_providers {\n    toy = { source = \"zandor/toy\" }\n  }\n}\n"
        << resources;
  }

  // Starts the host and returns at once. The caller owns the child and has to wait for it; -1
  // means that it never started.
  pid_t Spawn(const std::vector<std::string>& args, int outFd) {
    std::vector<std::string> envStrings = tfplugin::testing::EnvironmentWith(env_);
    std::vector<char*> envp, argv;
    // The pointers refer into the strings of `envStrings` and `full`. Both vectors must stay alive
    // and unchanged until the spawn has been made.
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    // By convention the first argument is the program itself. Both pointer lists end with a null,
    // which is how the child finds their end.
    std::vector<std::string> full = {tofu_};
    full.insert(full.end(), args.begin(), args.end());
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes directory in the child only, so the host finds main.tf and its state in "work" while
    // the test process stays where it is.
    posix_spawn_file_actions_addchdir_np(&actions, (dir_ / "work").c_str());
    // Both streams go to one descriptor, so the messages end up in a single text in the order they
    // were written.
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, tofu_.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot run " << tofu_;
    return rc == 0 ? pid : -1;
  }

  // Runs the host with its output in a file, so nothing blocks on a pipe.
  Outcome Tofu(std::vector<std::string> args) {
    // Colour codes inside the output would break the text comparisons.
    args.push_back("-no-color");
    const fs::path log = dir_ / "last-output.txt";
    FILE* out = std::fopen(log.c_str(), "w");
    pid_t pid = Spawn(args, fileno(out));
    // The child has its own copies of the descriptor, so closing this one does not cut its output
    // short.
    std::fclose(out);
    Outcome outcome;
    if (pid > 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      // An exit code exists only after a normal exit; an end by signal keeps -1.
      outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream in(log);
    outcome.output.assign(std::istreambuf_iterator<char>(in), {});
    return outcome;
  }

  size_t StoredThings() const {
    size_t n = 0;
    // Counts only the .json files, so the "waiting" marker that the toy puts in the same directory
    // is left out.
    for (const auto& e : fs::directory_iterator(dir_ / "store")) n += e.path().extension() == ".json";
    return n;
  }

  std::string tofu_;
  fs::path dir_;
  std::map<std::string, std::string> env_;
};

// A macro and not a function, so that a failure is reported at the line of the test. `outcome` is
// evaluated again when the check fails, so a `Tofu` call written there runs a second time.
#define EXPECT_OUTPUT_HAS(outcome, text) \
  EXPECT_NE((outcome).output.find(text), std::string::npos) << "missing: " << (text) << "\n" << (outcome).output

// Size and the first rule's proto are left out on purpose, so the plan has defaults to show. The
// lookup depends on the whole set and is therefore read after all four things exist.
const char* kThings = R"(
resource "toy_thing" "a" {
  count  = 4
  name   = "thing-${count.index}"
  region = "eu"
  tags   = ["x", "y"]
  labels = { k = "v" }
  rule { port = 80 }
  rule {
    port  = 443
    proto = "udp"
  }
}
data "toy_lookup" "first" {
  name       = toy_thing.a[0].name
  depends_on = [toy_thing.a]
}
output "serial" { value = data.toy_lookup.first.serial }
)";

TEST_F(HostTest, PlansAppliesUpdatesReplacesAndDestroys) {
  WriteConfig(kThings);
  // The configuration never mentions the secret; it reaches the provider through the environment,
  // and the plan must show it masked.
  env_["TOY_SECRET"] = "hush";
  auto plan = Tofu({"plan"});
  ASSERT_EQ(plan.exitCode, 0) << plan.output;
  EXPECT_OUTPUT_HAS(plan, "Plan: 4 to add, 0 to change, 0 to destroy.");
  EXPECT_OUTPUT_HAS(plan, "+ size   = 1");
  EXPECT_OUTPUT_HAS(plan, "+ secret = (sensitive value)");
  EXPECT_OUTPUT_HAS(plan, "+ proto = \"tcp\"");

  auto apply = Tofu({"apply", "-auto-approve"});
  ASSERT_EQ(apply.exitCode, 0) << apply.output;
  EXPECT_OUTPUT_HAS(apply, "Apply complete! Resources: 4 added, 0 changed, 0 destroyed.");
  // Only the beginning is compared, and the rest of the serial is left open.
  EXPECT_OUTPUT_HAS(apply, "serial = \"S-thing-0-");
  EXPECT_EQ(StoredThings(), 4u);

  // Whatever the handlers read back, the state matches the configuration.
  auto again = Tofu({"plan", "-detailed-exitcode"});
  // With this flag the host exits with 0 for no changes, 1 for an error and 2 for pending changes.
  // Zero therefore proves that the plan is empty.
  EXPECT_EQ(again.exitCode, 0) << again.output;

  std::string renamed = kThings;
  // 22 is the length of the quoted name with its quotes: 1 + 6 for "thing-" + 14 for the index
  // expression + 1. The replacement also adds a size line, so one edit changes two arguments that
  // can be updated in place.
  renamed.replace(renamed.find("\"thing-${count.index}\""), 22, "\"item-${count.index}\"\n  size   = 3");
  WriteConfig(renamed);
  auto update = Tofu({"apply", "-auto-approve"});
  ASSERT_EQ(update.exitCode, 0) << update.output;
  EXPECT_OUTPUT_HAS(update, "Resources: 0 added, 4 changed, 0 destroyed.");
  EXPECT_EQ(Tofu({"plan", "-detailed-exitcode"}).exitCode, 0);

  std::string moved = renamed;
  // Starts from the renamed text, so the region is the only difference. The replaced part is 13
  // characters long.
  moved.replace(moved.find("region = \"eu\""), 13, "region = \"us\"");
  WriteConfig(moved);
  auto replace = Tofu({"apply", "-auto-approve"});
  ASSERT_EQ(replace.exitCode, 0) << replace.output;
  EXPECT_OUTPUT_HAS(replace, "~ region = \"eu\" -> \"us\" # forces replacement");
  EXPECT_OUTPUT_HAS(replace, "Resources: 4 added, 0 changed, 4 destroyed.");
  // Four old things went and four new ones came. A replacement that forgot to delete would leave
  // eight files.
  EXPECT_EQ(StoredThings(), 4u);

  auto destroy = Tofu({"destroy", "-auto-approve"});
  ASSERT_EQ(destroy.exitCode, 0) << destroy.output;
  EXPECT_OUTPUT_HAS(destroy, "Destroy complete! Resources: 4 destroyed.");
  EXPECT_EQ(StoredThings(), 0u);
}

TEST_F(HostTest, ImportsByIdAndForgetsWhatVanished) {
  WriteConfig(R"(
resource "toy_thing" "b" {
  name   = "b"
  region = "eu"
}
)");
  ASSERT_EQ(Tofu({"apply", "-auto-approve"}).exitCode, 0);
  ASSERT_EQ(StoredThings(), 1u);
  // The assert above makes sure there is exactly one file, so the first directory entry is the
  // right one. Its name without the extension is the id.
  const std::string id = fs::directory_iterator(dir_ / "store")->path().stem().string();
  // Makes the host forget the object without destroying it. The stored file stays, which gives the
  // import something to find.
  ASSERT_EQ(Tofu({"state", "rm", "toy_thing.b"}).exitCode, 0);

  auto imported = Tofu({"import", "toy_thing.b", id});
  ASSERT_EQ(imported.exitCode, 0) << imported.output;
  EXPECT_OUTPUT_HAS(imported, "Import successful!");
  // An empty plan shows that the import read every attribute the configuration sets, with the id
  // as its only input.
  auto afterImport = Tofu({"plan", "-detailed-exitcode"});
  EXPECT_EQ(afterImport.exitCode, 0) << afterImport.output;

  // Deletes the thing behind the host's back. The plan finds it gone while refreshing and offers
  // to create it, and "refresh" then writes the loss to the state.
  fs::remove(dir_ / "store" / (id + ".json"));
  auto plan = Tofu({"plan"});
  EXPECT_OUTPUT_HAS(plan, "toy_thing.b will be created");
  EXPECT_OUTPUT_HAS(plan, "Plan: 1 to add, 0 to change, 0 to destroy.");
  ASSERT_EQ(Tofu({"refresh"}).exitCode, 0);
  EXPECT_EQ(Tofu({"state", "list"}).output, "");
}

TEST_F(HostTest, ShowsTheValidatorsMessages) {
  // Four separate mistakes in one resource. All must be reported by the same run, so a validator
  // may not stop at the first one.
  WriteConfig(R"(
resource "toy_thing" "bad" {
  name    = ""
  region  = "eu"
  size    = 0
  flavour = "medium"
  timeouts { create = "5x" }
}
)");
  auto validate = Tofu({"validate"});
  EXPECT_EQ(validate.exitCode, 1);
  EXPECT_OUTPUT_HAS(validate, "Error: name must not be empty");
  EXPECT_OUTPUT_HAS(validate, "Error: expected size to be at least (1), got 0");
  EXPECT_OUTPUT_HAS(validate, "Error: expected flavour to be one of [small large], got medium");
  EXPECT_OUTPUT_HAS(validate, "Error: time: unknown unit \"x\" in duration \"5x\"");
}

TEST_F(HostTest, ReportsARequiredArgumentMissingFromConfigurationAndEnvironment) {
  // An empty variable has to count as missing, otherwise the provider would start with an empty
  // store path.
  env_["TOY_STORE"] = "";
  WriteConfig("resource \"toy_thing\" \"c\" {\n  name   = \"c\"\n  region = \"eu\"\n}\n");
  auto plan = Tofu({"plan"});
  EXPECT_EQ(plan.exitCode, 1);
  EXPECT_OUTPUT_HAS(plan, "Error: Missing required argument");
  EXPECT_OUTPUT_HAS(plan, "The argument \"store\" is required, but no definition was found.");
}

TEST_F(HostTest, ADiffCustomiserErrorFailsThePlan) {
  // Size is left out and defaults to 1, one short of what "large" needs. Each argument is valid
  // alone, so only a check across both can refuse it.
  WriteConfig("resource \"toy_thing\" \"d\" {\n  name    = \"d\"\n  region  = \"eu\"\n  flavour = \"large\"\n}\n");
  auto plan = Tofu({"plan"});
  EXPECT_EQ(plan.exitCode, 1);
  EXPECT_OUTPUT_HAS(plan, "Error: a large thing needs size 2 or more");
}

// A computed attribute declared to change with another is unknown in the
// plan that changes that one, so the state takes what the update wrote
// instead of keeping the old value until the next refresh.
TEST_F(HostTest, AComputedValueMadeAnewByAnUpdateReachesTheState) {
  // "%s" is just a marker that `with` replaces by hand, and nothing here is passed to a formatting
  // function. Size 2 is needed because the second apply asks for "large".
  const std::string config =
      "resource \"toy_thing\" \"f\" {\n  name    = \"f\"\n  region  = \"eu\"\n  size    = 2\n  flavour = \"%s\"\n}\n"
      "output \"stamp\" { value = toy_thing.f.stamp }\n";
  auto with = [&](const std::string& flavour) {
    std::string text = config;
    text.replace(text.find("%s"), 2, flavour);
    return text;
  };
  WriteConfig(with("small"));
  ASSERT_EQ(Tofu({"apply", "-auto-approve"}).exitCode, 0);
  WriteConfig(with("large"));
  auto plan = Tofu({"plan"});
  // The plan must not promise the old stamp, since the update is going to write a new one.
  EXPECT_OUTPUT_HAS(plan, "~ stamp   = \"stamp-small\" -> (known after apply)");
  auto update = Tofu({"apply", "-auto-approve"});
  ASSERT_EQ(update.exitCode, 0) << update.output;
  EXPECT_OUTPUT_HAS(update, "stamp = \"stamp-large\"");
  auto again = Tofu({"plan", "-detailed-exitcode"});
  EXPECT_EQ(again.exitCode, 0) << again.output;
  // This plan refreshes first. If the state had kept "stamp-small", the host would report the
  // difference as a change made outside of it.
  EXPECT_EQ(again.output.find("changed outside"), std::string::npos) << again.output;
}

// The read inside the failed update writes "" into `note`, which the
// configuration leaves null: the state keeps it null, as a refresh would
// (a "" there would make a force-new attribute plan a replacement), and the
// next plan proposes only what the update did not do.
TEST_F(HostTest, AFailedUpdateKeepsWhatItReadAsARefreshWould) {
  WriteConfig("resource \"toy_thing\" \"g\" {\n  name   = \"g\"\n  region = \"eu\"\n}\n");
  ASSERT_EQ(Tofu({"apply", "-auto-approve"}).exitCode, 0);
  // Changes two things at once: the rename, which the toy writes before it fails, and the flag
  // that makes it fail.
  WriteConfig(
      "resource \"toy_thing\" \"g\" {\n  name        = \"h\"\n  region      = \"eu\"\n  fail_update = true\n}\n");
  auto failed = Tofu({"apply", "-auto-approve"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_OUTPUT_HAS(failed, "toy update failed after it read the thing");
  // Reads the state as the failed update left it, before any refresh could correct it.
  EXPECT_OUTPUT_HAS(Tofu({"show", "-json"}), "\"note\":null");
  // Refreshing is turned off for the same reason: the plan has to be judged on what the failed
  // update stored.
  auto plan = Tofu({"plan", "-refresh=false"});
  EXPECT_OUTPUT_HAS(plan, "+ fail_update = true");
  EXPECT_OUTPUT_HAS(plan, "        name        = \"h\"");  // unchanged: the rename was written
}

TEST_F(HostTest, ACreateThatFailsAfterSettingItsIdLeavesATaintedObject) {
  // The toy sets the id first and then fails, so the host knows of an object even though the
  // create returned an error.
  WriteConfig(
      "resource \"toy_thing\" \"e\" {\n  name        = \"e\"\n  region      = \"eu\"\n  fail_create = true\n}\n");
  auto apply = Tofu({"apply", "-auto-approve"});
  EXPECT_EQ(apply.exitCode, 1);
  EXPECT_OUTPUT_HAS(apply, "Error: toy create failed after the id was set");
  // The object must be listed in spite of the error. Otherwise the host would lose track of
  // something that may exist.
  EXPECT_EQ(Tofu({"state", "list"}).output, "toy_thing.e\n");
  auto plan = Tofu({"plan"});
  // OpenTofu's wording, then Terraform's.
  const std::string wordings[] = {"toy_thing.e is tainted, so it must be replaced",
                                  "toy_thing.e is tainted, so must be replaced"};
  // The wording depends on which host QEL_TOFU points to, so either text is accepted.
  const auto shown = [&](const std::string& wording) { return plan.output.find(wording) != std::string::npos; };
  EXPECT_TRUE(std::ranges::any_of(wordings, shown)) << "no host's wording of a tainted object in:\n" << plan.output;
}

// Ctrl-C: the host calls Stop, and every create waiting in the retry helper
// ends at once instead of at its ten-minute timeout.
TEST_F(HostTest, AnInterruptEndsEveryRunningWait) {
  WriteConfig(R"(
resource "toy_thing" "w" {
  count        = 3
  name         = "w${count.index}"
  region       = "eu"
  wait_seconds = 1
  timeouts { create = "10m" }
}
)");
  // Calls `Spawn` directly because `Tofu` returns only after the host has ended, and this test has
  // to send a signal while it runs.
  const fs::path log = dir_ / "interrupted.txt";
  FILE* out = std::fopen(log.c_str(), "w");
  pid_t pid = Spawn({"apply", "-auto-approve", "-no-color"}, fileno(out));
  std::fclose(out);
  ASSERT_GT(pid, 0);
  // The toy writes a marker once a create waits; give the others a moment.
  for (int i = 0; i < 1200 && !fs::exists(dir_ / "store" / "waiting"); ++i) std::this_thread::sleep_for(100ms);
  // The loop above gives up after 1200 pauses of 100 ms, which is two minutes. This tells a marker
  // that appeared from one that never came.
  ASSERT_TRUE(fs::exists(dir_ / "store" / "waiting"));
  std::this_thread::sleep_for(2s);
  // The signal goes to the host's process alone, unlike Ctrl-C in a terminal, which reaches the
  // whole foreground group. The plugin therefore learns of it from the host.
  kill(pid, SIGINT);
  int status = 0;
  const auto interrupted = std::chrono::steady_clock::now();
  waitpid(pid, &status, 0);
  // Far below the ten-minute create timeout, so a pass means the waits were cut short. The limit
  // is checked only after the host has ended.
  EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 60s);
  std::ifstream in(log);
  std::string output(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(output.find("stopped by the host while waiting: thing still provisioning"), std::string::npos) << output;
  // All three interrupted creates remain in the state, so the host still knows about them
  // afterwards.
  EXPECT_EQ(Tofu({"state", "list"}).output, "toy_thing.w[0]\ntoy_thing.w[1]\ntoy_thing.w[2]\n");
}

}  // namespace
