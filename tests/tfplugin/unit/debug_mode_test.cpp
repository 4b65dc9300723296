/*
 * Checks the pieces of starting a plugin by hand for debugging: recognising the flag, building the
 * JSON value that tells the host how to reach the running process, and printing it as a shell
 * command. The last test joins the latter two: a value from ReattachProviders goes through
 * DebugBanner and a real shell and must come out unchanged.
 */
#include "tfplugin/internal/debug_mode.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "tfplugin/provider.hpp"

namespace tfplugin::internal {
namespace {

// The count is passed beside the pointer, as main receives them; the vector has no null entry at
// its end.
TEST(DebugMode, FlagInTheSpellingsGoProvidersAccept) {
  struct Case {
    std::vector<const char*> args;
    bool debug;
  } cases[] = {
      {{"plugin"}, false},
      {{"plugin", "-debug"}, true},
      {{"plugin", "--debug"}, true},
      {{"plugin", "-debug=true"}, true},
      {{"plugin", "-debug=false"}, false},
      {{"plugin", "-debugger"}, false},
      {{"-debug"}, false},  // the program's own name is no flag
      {{"plugin", "-x", "-debug"}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DebugFlagGiven(static_cast<int>(c.args.size()), c.args.data()), c.debug) << c.args.back();
  }
}

TEST(DebugMode, ReattachValueHasTheFieldsTheHostReads) {
  const auto value = nlohmann::json::parse(ReattachProviders(
      {"registry.opentofu.org/zandor/qel", "registry.terraform.io/zandor/qel"}, 4242, "/tmp/plugin-ab/provider.sock"));
  ASSERT_EQ(value.size(), 2u);
  for (const auto& address : {"registry.opentofu.org/zandor/qel", "registry.terraform.io/zandor/qel"}) {
    const auto& entry = value.at(address);
    EXPECT_EQ(entry.at("Protocol"), "grpc");
    EXPECT_EQ(entry.at("ProtocolVersion"), 5);
    EXPECT_EQ(entry.at("Pid"), 4242);
    EXPECT_EQ(entry.at("Test"), true);  // the host must not kill a process it did not start
    EXPECT_EQ(entry.at("Addr").at("Network"), "unix");
    EXPECT_EQ(entry.at("Addr").at("String"), "/tmp/plugin-ab/provider.sock");
  }
}

// The export line of the banner, run by a real shell, sets exactly the value.
std::string ExportedByShell(const std::string& banner) {
  // Cuts out the one line from "export" up to its newline. If the banner lacks it, substr throws
  // and the test fails.
  const size_t start = banner.find("export TF_REATTACH_PROVIDERS=");
  const std::string line = banner.substr(start, banner.find('\n', start) - start);
  // A writable array, because mkstemp replaces the X's in place with the name it chose.
  char script[] = "/tmp/qel-banner-XXXXXX";
  const int fd = mkstemp(script);
  // The quotes keep the shell from splitting the value at spaces, and printf %s adds no newline,
  // so the output can be compared byte for byte.
  const std::string text = line + "\nprintf %s \"$TF_REATTACH_PROVIDERS\"\n";
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  FILE* shell = popen((std::string("/bin/sh ") + script).c_str(), "r");
  std::string out;
  std::array<char, 256> buf;
  for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), shell)) > 0;) out.append(buf.data(), n);
  // Waits for the shell to end, so the script is removed only after it has run.
  pclose(shell);
  unlink(script);
  return out;
}

TEST(DebugMode, BannerExportsTheValueUnchangedThroughTheShell) {
  // The second path holds a single quote, spaces, a dollar sign and backticks, each of which a
  // shell would act on if the banner quoted it wrongly.
  for (const std::string path : {"/tmp/plugin-ab/provider.sock", "/tmp/it's here/$HOME `x`/provider.sock"}) {
    const std::string value = ReattachProviders({"registry.opentofu.org/zandor/qel"}, 1, path);
    EXPECT_EQ(ExportedByShell(DebugBanner(value)), value) << path;
  }
}

}  // namespace
}  // namespace tfplugin::internal
