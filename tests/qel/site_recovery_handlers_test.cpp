// The handlers of `qel_site_recovery` and `qel_wabe_node` against a scripted
// local service: what they send, in which order, what they write, and the
// message of every failure. Waits run on a fake clock, so nothing here
// sleeps through a pause.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qel/resource_qel_site_recovery.hpp"
#include "qel/resource_qel_wabe_node.hpp"
#include "qel/site_recovery_suffix_adoption.hpp"
#include "draas_fake_service.hpp"
#include "tfplugin/stop_signal.hpp"
#include "tfplugin/test_support.hpp"

namespace qel {
namespace {

using namespace std::chrono_literals;
using testing::FakeDraasService;
using testing::kDraas;
using testing::Reply;
using testing::SiteRecoveryJson;
using testing::TaskJson;

// Routes are written as method, blank and path; the tests script replies under them and compare
// the calls with them. The strings are built in the order they are defined, so kWabeNodes has to
// stay below kRecovery.
const std::string kRecovery = std::string(kDraas) + "/sddcs/sddc-1/site-recovery";
const std::string kWabeNodes = kRecovery + "/wabe-nodes";
const std::string kTasks = std::string(kDraas) + "/tasks/";

// A clock that never sleeps: it records every pause asked for and moves its
// time on by it; a pause reports the stop like the real one does.
class FakeClock {
 public:
  // Both functions capture this, so a resource built on Clock() keeps pointing at this object: it
  // must outlive the handlers that wait on it, and it cannot be copied. The sleep moves the time
  // on by the pause, which lets a wait reach its deadline without real time passing.
  FakeClock()
      : clock_{.now = [this] { return now_; },
               .sleep =
                   [this](const tfplugin::Context& ctx, std::chrono::milliseconds pause) {
                     pauses_.push_back(pause);
                     now_ += pause;
                     // False tells the waiting code that the stop came; the pause is recorded
                     // either way.
                     return !ctx.Stopped();
                   }} {}
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  const tfplugin::RetryClock& Clock() const { return clock_; }
  const std::vector<std::chrono::milliseconds>& Pauses() const { return pauses_; }

 private:
  std::chrono::steady_clock::time_point now_{};
  std::vector<std::chrono::milliseconds> pauses_;
  tfplugin::RetryClock clock_;
};

// Nodes are matched by the suffix in their host name: dr2 picks kWabeDr, while the create test
// without a suffix ends up with kWabeMain. The strings are joined with commas to form the node
// list for SiteRecoveryJson, so each has to be one complete JSON object.
const std::string kWabeMain = R"({"id": "w-1", "hostname": "wabe-main.local", "ip_address": "10.0.0.2",
    "vm_moref_id": "vm-2", "state": "ACTIVE", "type": "WABE"})";
const std::string kWabeDr = R"({"id": "w-2", "hostname": "wabe-dr2.local", "ip_address": "10.0.0.3",
    "vm_moref_id": "vm-3", "state": "ACTIVE", "type": "WABE"})";
const std::string kJpq = R"({"id": "j-1", "hostname": "jpq-1.local", "ip_address": "10.0.0.1",
    "vm_moref_id": "vm-1", "state": "ACTIVE", "type": "JPQ"})";

// An update of the suffix from `prior` ("old" unless given) to `next` on
// site recovery "sddc-1".
std::unique_ptr<tfplugin::ResourceData> SuffixChange(const tfplugin::Resource& r, const std::string& next,
                                                     const tfplugin::Value& prior = tfplugin::Value("old")) {
  // Only the suffix differs between the prior and the planned values, so what the update sends
  // follows from it alone.
  return tfplugin::test::NewResourceData(
      r, {{"id", "sddc-1"}, {"sddc_id", "sddc-1"}, {"wabe_extension_key_suffix", prior}},
      {{"id", "sddc-1"}, {"sddc_id", "sddc-1"}, {"wabe_extension_key_suffix", next}});
}

// A suffix change that goes through: deactivated, activated, read back
// with these recovery-manager nodes.
void ScriptSuffixChange(FakeDraasService& svc, const std::string& nodes) {
  // Both tasks are FINISHED at the first look, so a successful change makes no polling pause and
  // the only pause left is the one between deactivation and activation. A later On for the same
  // route takes the place of the reply set here, which the failure test relies on.
  svc.On("DELETE " + kRecovery, {{200, TaskJson("t-off", "STARTED")}});
  svc.On("GET " + kTasks + "t-off", {{200, TaskJson("t-off", "FINISHED")}});
  svc.On("POST " + kRecovery, {{200, TaskJson("t-on", "STARTED")}});
  svc.On("GET " + kTasks + "t-on", {{200, TaskJson("t-on", "FINISHED")}});
  svc.On("GET " + kRecovery, {{200, SiteRecoveryJson("sddc-1", nodes, kJpq)}});
}

// The order of the members matters: resource_ is built from fake_.Clock(), so fake_ has to be
// declared before it.
class SiteRecoveryUpdateTest : public ::testing::Test {
 protected:
  void ScriptHappyPath() { ScriptSuffixChange(service_, kWabeMain + "," + kWabeDr); }

  FakeDraasService service_;
  FakeClock fake_;
  tfplugin::Resource resource_ = resourceSiteRecovery(fake_.Clock());
  tfplugin::Context ctx_;
};

TEST_F(SiteRecoveryUpdateTest, DeactivatesPausesFifteenMinutesAndActivatesWithTheNewSuffix) {
  ScriptHappyPath();
  auto d = SuffixChange(resource_, "dr2");

  const auto status = resource_.update(ctx_, *d, service_.Meta());

  ASSERT_TRUE(status) << status.Message();
  // The activation is sent after the deactivation task is seen finished; the last GET is the read
  // that fills the state.
  EXPECT_EQ(service_.Routes(),
            (std::vector<std::string>{"DELETE " + kRecovery, "GET " + kTasks + "t-off", "POST " + kRecovery,
                                      "GET " + kTasks + "t-on", "GET " + kRecovery}));
  EXPECT_EQ(fake_.Pauses(), (std::vector<std::chrono::milliseconds>{15min}));
  EXPECT_EQ(service_.Calls()[2].body, R"({"wabe_extension_key_suffix":"dr2"})");
  EXPECT_EQ(d->Id(), "sddc-1");
  // The read picks the node for the new suffix out of the two listed.
  EXPECT_EQ(tfplugin::test::StateOf(*d).Get("wabe_node").Get("host_name"), tfplugin::Value("wabe-dr2.local"));
}

// The resource keeps the clock it was built on: one gone before the
// handlers run still paces the update.
TEST_F(SiteRecoveryUpdateTest, KeepsTheClockItWasBuiltOn) {
  ScriptHappyPath();
  // Shared ownership keeps the list alive inside the sleep function after the lambda below has
  // returned and its clock is gone.
  auto pauses = std::make_shared<std::vector<std::chrono::milliseconds>>();
  const tfplugin::Resource r = [&] {
    // A time that stands still is enough here, because both tasks are finished at the first look
    // and no deadline has to be reached.
    const tfplugin::RetryClock clock{.now = [] { return std::chrono::steady_clock::time_point{}; },
                                     .sleep =
                                         [pauses](const tfplugin::Context& ctx, std::chrono::milliseconds pause) {
                                           pauses->push_back(pause);
                                           return !ctx.Stopped();
                                         }};
    // The local clock is destroyed on return, so a resource that held a reference to it would call
    // into a dead object when the update pauses.
    return resourceSiteRecovery(clock);
  }();
  auto d = SuffixChange(r, "dr2");

  const auto status = r.update(ctx_, *d, service_.Meta());

  ASSERT_TRUE(status) << status.Message();
  EXPECT_EQ(*pauses, (std::vector<std::chrono::milliseconds>{15min}));
}

TEST_F(SiteRecoveryUpdateTest, UnchangedSuffixSendsNothing) {
  // Prior and planned suffix are both "old". Reactivating here would switch site recovery off for
  // 15 minutes with nothing gained.
  auto d = SuffixChange(resource_, "old");
  const auto status = resource_.update(ctx_, *d, service_.Meta());
  ASSERT_TRUE(status) << status.Message();
  EXPECT_TRUE(service_.Calls().empty());
  EXPECT_TRUE(fake_.Pauses().empty());
}

// A state without a suffix (an import by SDDC id) and a node that already
// carries the configured one: the suffix is recorded, nothing is switched
// off. Any other change of the suffix reactivates.
TEST_F(SiteRecoveryUpdateTest, SuffixIsAdoptedOnlyFromNoSuffixAndAMatchingNode) {
  // Adoption takes two reads: one to look for a node with the suffix, one to fill the state
  // afterwards. When the first finds no such node, as with dr3, the DELETE follows it and the full
  // cycle runs.
  const std::vector<std::string> adopted = {"GET " + kRecovery, "GET " + kRecovery};
  const std::vector<std::string> reactivated = {"DELETE " + kRecovery, "GET " + kTasks + "t-off", "POST " + kRecovery,
                                                "GET " + kTasks + "t-on", "GET " + kRecovery};
  struct Case {
    const char* name;
    tfplugin::Value prior;
    std::string next;
    std::string nodes;
    std::vector<std::string> routes;
    bool paused;
  };
  // An empty prior suffix counts as none. The last row has a matching node as well, but because it
  // had a suffix before, nothing is looked up and the DELETE goes out at once.
  const std::vector<Case> cases = {
      {"no suffix, a node has the new one", tfplugin::Value::Null(), "dr2", kWabeMain + "," + kWabeDr, adopted, false},
      {"empty suffix, a node has the new one", tfplugin::Value(""), "dr2", kWabeDr, adopted, false},
      {"no suffix, no node has the new one",
       tfplugin::Value::Null(),
       "dr3",
       kWabeMain + "," + kWabeDr,
       {"GET " + kRecovery, "DELETE " + kRecovery, "GET " + kTasks + "t-off", "POST " + kRecovery,
        "GET " + kTasks + "t-on", "GET " + kRecovery},
       true},
      {"a suffix before: a real change", tfplugin::Value("old"), "dr2", kWabeMain + "," + kWabeDr, reactivated, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls and pauses add up over an object's life, so each row needs its own service and clock,
    // and a resource built on that clock.
    FakeDraasService svc;
    FakeClock clock;
    const auto r = resourceSiteRecovery(clock.Clock());
    ScriptSuffixChange(svc, c.nodes);
    auto d = SuffixChange(r, c.next, c.prior);

    const auto status = r.update(ctx_, *d, svc.Meta());

    ASSERT_TRUE(status) << status.Message();
    EXPECT_EQ(svc.Routes(), c.routes);
    EXPECT_EQ(clock.Pauses().empty(), !c.paused);
    EXPECT_EQ(d->Id(), "sddc-1");
    if (!c.paused) {
      EXPECT_EQ(tfplugin::test::StateOf(*d).Get("wabe_node").Get("host_name"), tfplugin::Value("wabe-dr2.local"));
    }
  }
}

TEST(SiteRecoveryPlanTest, ThePlanSaysWhenTheSuffixIsAdopted) {
  const auto resource = resourceSiteRecovery();
  tfplugin::Context ctx;
  struct Case {
    const char* name;
    tfplugin::Value prior;
    std::string next;
    bool warned;
    // The plan asks the service when the prior suffix is missing and the SDDC stays the same. In
    // the other rows a count of 0 shows that the decision needs no call.
    size_t calls;
    std::string sddc = "sddc-1";  // the planned `sddc_id`
  };
  const Case cases[] = {
      {"no suffix, a node has the new one", tfplugin::Value::Null(), "dr2", true, 1},
      {"no suffix, no node has the new one", tfplugin::Value::Null(), "dr3", false, 1},
      {"a suffix before", tfplugin::Value("old"), "dr2", false, 0},
      {"a new SDDC: replaced, not adopted", tfplugin::Value::Null(), "dr2", false, 0, "sddc-2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDraasService svc;
    // Scripted for the rows that expect no call too, so it is the count that decides and not a
    // failed lookup.
    svc.On("GET " + kRecovery, {{200, SiteRecoveryJson("sddc-1", kWabeMain + "," + kWabeDr)}});
    const auto diff = tfplugin::test::NewResourceDiff(
        resource, {{"id", "sddc-1"}, {"sddc_id", "sddc-1"}, {"wabe_extension_key_suffix", c.prior}},
        {{"id", "sddc-1"}, {"sddc_id", c.sddc}, {"wabe_extension_key_suffix", c.next}});

    // This check needs the service behind the meta, unlike the suffix warning at the end of the
    // file, which runs through customizeDiff with an empty one.
    const auto status = planSuffixAdoption(ctx, *diff, svc.Meta());

    ASSERT_TRUE(status) << status.Message();
    EXPECT_EQ(svc.Calls().size(), c.calls);
    ASSERT_EQ(status.diagnostics().size(), c.warned ? 1u : 0u);
    if (c.warned) {
      const auto& warning = status.diagnostics().front();
      EXPECT_EQ(warning.severity, tfplugin::Diagnostic::Severity::Warning);
      EXPECT_EQ(warning.attributePath, std::vector<std::string>{"wabe_extension_key_suffix"});
      // The detail names the node whose host name matched, so the user can see which one the
      // suffix is adopted from.
      EXPECT_NE(warning.detail.find("wabe-dr2.local"), std::string::npos) << warning.detail;
    }
  }
}

TEST_F(SiteRecoveryUpdateTest, EachFailureHasItsMessage) {
  // The identifier, then the service's own words from the reply body.
  const std::string invalid = "com.zandor.plix.std.errors.invalid_request [rejected]";
  struct Case {
    const char* name;
    // Routes whose replies replace those of the working suffix change; the others keep working,
    // which puts the failure at one step.
    std::vector<std::pair<std::string, std::vector<Reply>>> overrides;
    std::string message;
    // True when the failure comes after the deactivation has finished, since the pause lies
    // between the two halves.
    bool paused;
  };
  // The update puts its own prefix before the message of the half that failed, one for
  // deactivation and one for activation. The texts are compared whole, blanks before the colons
  // included. A task's error text follows its state, as in "FAILED: busy"; a task without one ends
  // at the state, as in CANCELED.
  const std::vector<Case> cases = {
      {"deactivation rejected",
       {{"DELETE " + kRecovery, {testing::kInvalidRequest}}},
       "Error while deactivating site recovery: Error while deactivating site recovery for sddc sddc-1: " + invalid,
       false},
      {"deactivation task look-up fails",
       {{"GET " + kTasks + "t-off", {testing::kNotFound}}},
       "Error while deactivating site recovery: Error while deactivating site recovery for sddc sddc-1 : "
       "com.zandor.plix.std.errors.not_found [not there]",
       false},
      {"deactivation task failed",
       {{"GET " + kTasks + "t-off", {{200, TaskJson("t-off", "FAILED", "sddc-1", "busy")}}}},
       "Error while deactivating site recovery: Expected instance to be deleted but was in state FAILED: busy",
       false},
      {"reactivation rejected",
       {{"POST " + kRecovery, {testing::kInvalidRequest}}},
       "Error while activating site recovery for sddc : Error while activating site recovery for sddc sddc-1: " +
           invalid,
       true},
      {"reactivation task canceled",
       {{"GET " + kTasks + "t-on", {{200, TaskJson("t-on", "CANCELED")}}}},
       "Error while activating site recovery for sddc : Expected instance to be created but was in state CANCELED",
       true},
      {"reactivation task look-up fails",
       {{"GET " + kTasks + "t-on", {testing::kNotFound}}},
       "Error while activating site recovery for sddc : Error describing instance: "
       "com.zandor.plix.std.errors.not_found [not there]",
       true},
  };
  for (const auto& c : cases) {
    FakeDraasService svc;
    FakeClock clock;
    const auto r = resourceSiteRecovery(clock.Clock());
    ScriptSuffixChange(svc, kWabeMain);
    for (const auto& [route, replies] : c.overrides) svc.On(route, replies);
    auto d = SuffixChange(r, "dr2");

    const auto status = r.update(ctx_, *d, svc.Meta());

    EXPECT_FALSE(status) << c.name;
    EXPECT_EQ(status.Message(), c.message) << c.name;
    // Only the first pause is looked at, since a wait for a task may add shorter ones behind it.
    // The empty check has to come first, because front() on an empty vector is undefined.
    const bool paused = !clock.Pauses().empty() && clock.Pauses().front() == 15min;
    EXPECT_EQ(paused, c.paused) << c.name;
  }
}

TEST(SiteRecoveryPauseTest, StopDuringThePauseEndsTheUpdateAtOnce) {
  FakeDraasService service;
  service.On("DELETE " + kRecovery, {{200, TaskJson("t-off", "STARTED")}});
  service.On("GET " + kTasks + "t-off", {{200, TaskJson("t-off", "FINISHED")}});
  // The registered resource: the steady clock and the context's real pause.
  const auto resource = resourceSiteRecovery();
  // The test keeps the signal and the context shares it, so Stop() on the other thread reaches the
  // pause inside update.
  auto signal = std::make_shared<tfplugin::StopSignal>();
  tfplugin::Context ctx(signal);
  auto d = SuffixChange(resource, "dr2");
  // The stop comes while the update pauses: after the deactivation task was
  // seen finished.
  std::thread host([&] {
    while (service.Calls().size() < 2) std::this_thread::sleep_for(5ms);
    // The second call is the look at the finished task; the extra 100 ms give the handler time to
    // get from there into its pause.
    std::this_thread::sleep_for(100ms);
    signal->Stop();
  });

  const auto started = std::chrono::steady_clock::now();
  const auto status = resource.update(ctx, *d, service.Meta());
  const auto took = std::chrono::steady_clock::now() - started;
  // Joined before the checks, as a std::thread destroyed while still joinable ends the program.
  host.join();

  EXPECT_FALSE(status);
  // The message has to say that site recovery was left off, because the stop falls between the two
  // halves and the POST is not sent.
  EXPECT_EQ(status.Message(),
            "Error while activating site recovery for sddc : stopped by the host while waiting: site recovery of "
            "SDDC sddc-1 was deactivated and is not activated again; apply again to activate it");
  // Not a speed target: the pause would otherwise last 15 minutes.
  EXPECT_LT(took, 1min);
  EXPECT_EQ(service.Routes(), (std::vector<std::string>{"DELETE " + kRecovery, "GET " + kTasks + "t-off"}));
  EXPECT_EQ(d->Id(), "") << "site recovery is off: the handler reports no object";
}

class SiteRecoveryCreateTest : public ::testing::Test {
 protected:
  FakeDraasService service_;
  FakeClock fake_;
  tfplugin::Resource resource_ = resourceSiteRecovery(fake_.Clock());
  tfplugin::Context ctx_;
};

TEST_F(SiteRecoveryCreateTest, SendsTheEmptySuffixAndReadsBothMaps) {
  service_.On("POST " + kRecovery, {{200, TaskJson("t-on", "STARTED")}});
  // Replies are given in order, so the first look finds the task in progress and the second finds
  // it finished. The one pause between them is the 500 ms checked at the end.
  service_.On("GET " + kTasks + "t-on", {{200, TaskJson("t-on", "IN_PROGRESS")}, {200, TaskJson("t-on", "FINISHED")}});
  service_.On("GET " + kRecovery, {{200, SiteRecoveryJson("sddc-1", kWabeMain + "," + kWabeDr, kJpq)}});
  auto d = tfplugin::test::NewResourceData(resource_, {}, {{"sddc_id", "sddc-1"}});

  const auto status = resource_.create(ctx_, *d, service_.Meta());

  ASSERT_TRUE(status) << status.Message();
  // The suffix is not configured, yet its key is sent with an empty value and not left out.
  EXPECT_EQ(service_.Calls()[0].body, R"({"wabe_extension_key_suffix":""})");
  EXPECT_EQ(d->Id(), "sddc-1");
  const auto state = tfplugin::test::StateOf(*d);
  EXPECT_EQ(state.Get("site_recovery_state"), tfplugin::Value("ACTIVATED"));
  EXPECT_EQ(state.Get("user_id"), tfplugin::Value("u-7"));
  EXPECT_EQ(state.Get("user_name"), tfplugin::Value("dr-admin"));
  EXPECT_EQ(state.Get("wabe_node").Get("host_name"), tfplugin::Value("wabe-main.local"));
  EXPECT_EQ(state.Get("wabe_node").Get("id"), tfplugin::Value("w-1"));
  // The two maps spell this key differently: host_name in wabe_node, hostname in jpq_node.
  EXPECT_EQ(state.Get("jpq_node").Get("hostname"), tfplugin::Value("jpq-1.local"));
  EXPECT_EQ(state.Get("jpq_node").Get("vm_moref_id"), tfplugin::Value("vm-1"));
  EXPECT_EQ(fake_.Pauses(), (std::vector<std::chrono::milliseconds>{500ms}));
}

TEST_F(SiteRecoveryCreateTest, RenewsTheTokenOnUnauthenticatedAndPollsWithTheNewOne) {
  service_.On("POST " + kRecovery, {{200, TaskJson("t-on", "STARTED")}});
  // The first look is refused as unauthenticated; the wait renews the token and looks again
  // instead of failing the create.
  service_.On("GET " + kTasks + "t-on", {testing::kUnauthenticated, {200, TaskJson("t-on", "FINISHED")}});
  service_.On("GET " + kRecovery, {{200, SiteRecoveryJson("sddc-1", kWabeMain)}});
  auto d = tfplugin::test::NewResourceData(resource_, {}, {{"sddc_id", "sddc-1"}});

  const auto status = resource_.create(ctx_, *d, service_.Meta());

  ASSERT_TRUE(status) << status.Message();
  // Renewals are not among the calls, so there are four: the POST, the refused look, the repeated
  // look and the final read. The first two carry token-1, the others token-2.
  const auto calls = service_.Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].token, "token-1");
  EXPECT_EQ(calls[1].token, "token-1");
  EXPECT_EQ(calls[2].route, "GET " + kTasks + "t-on");
  EXPECT_EQ(calls[2].token, "token-2");
  EXPECT_EQ(calls[3].token, "token-2");
}

TEST_F(SiteRecoveryCreateTest, AFailedRenewalEndsTheWait) {
  service_.On("POST " + kRecovery, {{200, TaskJson("t-on", "STARTED")}});
  service_.On("GET " + kTasks + "t-on", {testing::kUnauthenticated});
  auto d = tfplugin::test::NewResourceData(resource_, {}, {{"sddc_id", "sddc-1"}});
  // The meta has to be taken before tokens are refused, so that the POST and the first look still
  // go out with a token and only the renewal fails.
  const auto meta = service_.Meta();
  service_.RefuseTokens();

  const auto status = resource_.create(ctx_, *d, meta);

  EXPECT_TRUE(status.Message().starts_with("Error authenticating in DALO: ")) << status.Message();
  EXPECT_EQ(service_.Calls().size(), 2u) << "no poll after the failed renewal";
  // The POST already named the resource, so its id stays recorded even though the wait failed.
  EXPECT_EQ(d->Id(), "sddc-1");
}

TEST_F(SiteRecoveryCreateTest, FailuresAndTheIdTheyLeave) {
  struct Case {
    const char* name;
    Reply post;
    Reply poll;
    std::string message;  // the first error's summary
    // The id is set once the activation task names a resource. Failures before that point leave it
    // empty and later ones keep it, so that the host does not lose track of what the service has
    // started.
    std::string id;
    Reply read = {200, SiteRecoveryJson("sddc-1", kWabeMain)};
  };
  const Case cases[] = {
      {"activation rejected",
       testing::kInvalidRequest,
       {},
       "Error while activating site recovery for sddc sddc-1: com.zandor.plix.std.errors.invalid_request [rejected]",
       ""},
      {"task without a resource id",
       {200, TaskJson("t-on", "STARTED", "")},
       {},
       "Error while activating site recovery for sddc sddc-1: the activation task t-on names no resource",
       ""},
      {"task failed",
       {200, TaskJson("t-on", "STARTED")},
       {200, TaskJson("t-on", "FAILED", "sddc-1", "no capacity")},
       "Expected instance to be created but was in state FAILED: no capacity",
       "sddc-1"},
      {"task look-up fails",
       {200, TaskJson("t-on", "STARTED")},
       testing::kNotFound,
       "Error describing instance: com.zandor.plix.std.errors.not_found [not there]",
       "sddc-1"},
      // Activated, but the read that ends the create finds nothing: the id
      // stays, so the host records what the service made.
      {"final read finds nothing",
       {200, TaskJson("t-on", "STARTED")},
       {200, TaskJson("t-on", "FINISHED")},
       "Site recovery for SDDC with ID sddc-1 not found",
       "sddc-1",
       testing::kNotFound},
  };
  for (const auto& c : cases) {
    FakeDraasService svc;
    svc.On("POST " + kRecovery, {c.post});
    svc.On("GET " + kTasks + "t-on", {c.poll});
    svc.On("GET " + kRecovery, {c.read});
    auto d = tfplugin::test::NewResourceData(resource_, {}, {{"sddc_id", "sddc-1"}});
    const auto status = resource_.create(ctx_, *d, svc.Meta());
    ASSERT_FALSE(status) << c.name;
    EXPECT_EQ(status.diagnostics().front().summary, c.message) << c.name;
    EXPECT_EQ(d->Id(), c.id) << c.name;
  }
}

TEST_F(SiteRecoveryCreateTest, TaskWithoutStatusIsStillInProgressUntilTheTimeout) {
  service_.On("POST " + kRecovery, {{200, TaskJson("t-on", "STARTED")}});
  // A single scripted reply is given again on each look, so the task never gets a status. The
  // pauses move the fake clock on until the configured minute is used up.
  service_.On("GET " + kTasks + "t-on", {{200, TaskJson("t-on", "")}});
  auto d = tfplugin::test::NewResourceData(
      resource_, {}, {{"sddc_id", "sddc-1"}, {"timeouts", tfplugin::Value::Object({{"create", "1m"}})}});

  const auto status = resource_.create(ctx_, *d, service_.Meta());

  EXPECT_EQ(status.Message(), "Expected instance to be created but was in state ");
  // More than three calls means the POST and at least three looks, so an empty status did not end
  // the wait at the first one.
  EXPECT_GT(service_.Calls().size(), 3u);
}

TEST(SiteRecoveryReadTest, OutcomesOfTheRead) {
  const auto resource = resourceSiteRecovery();
  tfplugin::Context ctx;
  struct Case {
    const char* name;
    Reply reply;
    // Used as both prior state and current values. A state with only an id stands for an import,
    // where the part after a comma in the id is the suffix.
    tfplugin::ValueMap current;
    std::string message;  // "" on success
    std::string id;
    // A warning does not turn the result into a failure, so the message stays empty in a row that
    // expects one.
    std::string warning = "";
    std::string suffix = "";
    std::string wabeHost = "";  // "" when not looked at
  };
  // An imported sddc-1,dr2 is split into the SDDC's id and the suffix, and the stored id becomes
  // sddc-1 alone. With sddc_id already in the state, a suffix of a,b stays whole. The two failing
  // replies part ways: not found clears the id and succeeds with a warning, the other error keeps
  // the id and fails.
  const Case cases[] = {
      // Switched off outside: forgotten, with the reason as a warning, so
      // that the next plan proposes to activate it again.
      {"not found forgets it with a warning",
       testing::kNotFound,
       {{"id", "sddc-1"}, {"sddc_id", "sddc-1"}},
       "",
       "",
       "Site recovery for SDDC with ID sddc-1 not found"},
      {"imported with the suffix in the id",
       {200, SiteRecoveryJson("sddc-1", kWabeMain + "," + kWabeDr)},
       {{"id", "sddc-1,dr2"}},
       "",
       "sddc-1",
       "",
       "dr2",
       "wabe-dr2.local"},
      {"a comma in a managed id is not looked at",
       {200, SiteRecoveryJson("sddc-1", kWabeMain)},
       {{"id", "sddc-1"}, {"sddc_id", "sddc-1"}, {"wabe_extension_key_suffix", "a,b"}},
       "",
       "sddc-1",
       "",
       "a,b"},
      {"other failure keeps the id",
       testing::kInvalidRequest,
       {{"id", "sddc-1"}, {"sddc_id", "sddc-1"}},
       "Error while site recovery information for SDDC with ID sddc-1 : com.zandor.plix.std.errors.invalid_request "
       "[rejected]",
       "sddc-1"},
      {"imported: only the id", {200, SiteRecoveryJson("sddc-1", kWabeMain)}, {{"id", "sddc-1"}}, "", "sddc-1"},
  };
  for (const auto& c : cases) {
    FakeDraasService svc;
    svc.On("GET " + kRecovery, {c.reply});
    auto d = tfplugin::test::NewResourceData(resource, c.current, c.current);
    const auto status = resource.read(ctx, *d, svc.Meta());
    EXPECT_EQ(status.Message(), c.message) << c.name;
    EXPECT_EQ(d->Id(), c.id) << c.name;
    // A forgotten resource has no attributes to check, and a failed read is judged by its message
    // and id, so the attributes are compared in the remaining rows.
    if (!c.warning.empty()) {
      ASSERT_EQ(status.diagnostics().size(), 1u) << c.name;
      EXPECT_EQ(status.diagnostics().front().severity, tfplugin::Diagnostic::Severity::Warning) << c.name;
      EXPECT_EQ(status.diagnostics().front().summary, c.warning) << c.name;
    } else if (c.message.empty()) {
      EXPECT_EQ(d->GetString("sddc_id"), "sddc-1") << c.name;
      EXPECT_EQ(d->GetString("wabe_extension_key_suffix"), c.suffix) << c.name;
    }
    if (!c.wabeHost.empty()) {
      EXPECT_EQ(tfplugin::test::StateOf(*d).Get("wabe_node").Get("host_name"), tfplugin::Value(c.wabeHost)) << c.name;
    }
  }
}

TEST(SiteRecoveryReadTest, NoMatchingNodeGivesAnEmptyMapNoJpqNodeItsSixEmptyKeys) {
  const auto resource = resourceSiteRecovery();
  tfplugin::Context ctx;
  FakeDraasService svc;
  svc.On("GET " + kRecovery, {{200, SiteRecoveryJson("sddc-1", kWabeMain)}});
  // No listed host name holds zz, and the reply is built without a JPQ node.
  auto d = tfplugin::test::NewResourceData(
      resource, {}, {{"id", "sddc-1"}, {"sddc_id", "sddc-1"}, {"wabe_extension_key_suffix", "zz"}});
  const auto status = resource.read(ctx, *d, svc.Meta());
  ASSERT_TRUE(status) << status.Message();
  const auto state = tfplugin::test::StateOf(*d);
  // The two absences look different in the state: wabe_node is a map with no keys, while jpq_node
  // keeps its six keys with empty strings.
  EXPECT_EQ(state.Get("wabe_node"), tfplugin::Value::Map({}));
  EXPECT_EQ(state.Get("jpq_node").AsStringMap(),
            (std::map<std::string, std::string>{
                {"hostname", ""}, {"id", ""}, {"ip_address", ""}, {"state", ""}, {"type", ""}, {"vm_moref_id", ""}}));
}

TEST(SiteRecoveryDeleteTest, DeactivatesWithoutFlagsAndForgetsTheIdWhenFinished) {
  FakeDraasService service;
  FakeClock fake;
  const auto resource = resourceSiteRecovery(fake.Clock());
  tfplugin::Context ctx;
  service.On("DELETE " + kRecovery, {{200, TaskJson("t-off", "STARTED")}});
  // DEACTIVATING does not end the wait, so the task is looked at once more. That makes three
  // calls: the DELETE and two looks.
  service.On("GET " + kTasks + "t-off",
             {{200, TaskJson("t-off", "DEACTIVATING")}, {200, TaskJson("t-off", "FINISHED")}});
  tfplugin::ValueMap state{{"id", "sddc-1"}, {"sddc_id", "sddc-1"}};
  auto d = tfplugin::test::NewResourceData(resource, state, state);

  const auto status = resource.del(ctx, *d, service.Meta());

  ASSERT_TRUE(status) << status.Message();
  EXPECT_EQ(d->Id(), "");
  const auto calls = service.Calls();
  ASSERT_EQ(calls.size(), 3u);
  // A query would become part of the compared route, so equality shows that none was sent.
  EXPECT_EQ(calls[0].route, "DELETE " + kRecovery) << "no force and no deactivate_tzm in the query";
}

// --- qel_wabe_node ---

TEST(WabeNodeTest, CreateProvisionsWaitsAndReadsItsNode) {
  FakeDraasService service;
  // The task's resource id, w-2, is the id of the new node and becomes the resource's id. The
  // node's details are then taken from the SDDC's site recovery record, not from a request for the
  // single node.
  service.On("POST " + kWabeNodes, {{200, TaskJson("t-add", "STARTED", "w-2")}});
  // No clock is handed to this resource, so the task is scripted as finished at the first look and
  // no pause comes up.
  service.On("GET " + kTasks + "t-add", {{200, TaskJson("t-add", "FINISHED", "w-2")}});
  service.On("GET " + kRecovery, {{200, SiteRecoveryJson("sddc-1", kWabeMain + "," + kWabeDr)}});
  const auto resource = resourceWABENode();
  tfplugin::Context ctx;
  auto d =
      tfplugin::test::NewResourceData(resource, {}, {{"sddc_id", "sddc-1"}, {"wabe_node_extension_key_suffix", "dr2"}});

  const auto status = resource.create(ctx, *d, service.Meta());

  ASSERT_TRUE(status) << status.Message();
  // The attribute is wabe_node_extension_key_suffix, but the request uses the shorter
  // wabe_extension_key_suffix, the same key as the activation of site recovery.
  EXPECT_EQ(service.Calls()[0].body, R"({"wabe_extension_key_suffix":"dr2"})");
  EXPECT_EQ(d->Id(), "w-2");
  // kWabeMain is listed first, so these values show that the node was not chosen by its place in
  // the list.
  EXPECT_EQ(tfplugin::test::StateOf(*d).Get("wabe_instance").AsStringMap(),
            (std::map<std::string, std::string>{{"host_name", "wabe-dr2.local"},
                                                {"id", "w-2"},
                                                {"ip_address", "10.0.0.3"},
                                                {"state", "ACTIVE"},
                                                {"type", "WABE"},
                                                {"vm_moref_id", "vm-3"}}));
}

TEST(WabeNodeTest, FailureMessages) {
  const auto resource = resourceWABENode();
  tfplugin::Context ctx;
  // The state for the read and delete rows; a create starts from an empty prior state and has no
  // id yet.
  const tfplugin::ValueMap node{{"id", "w-2"}, {"sddc_id", "sddc-1"}, {"wabe_node_extension_key_suffix", "dr2"}};
  struct Case {
    const char* name;
    // Just the routes a row gets to; the last of them is the one that fails it.
    std::vector<std::pair<std::string, std::vector<Reply>>> routes;
    char op;  // 'c'reate, 'r'ead, 'd'elete
    std::string message;
    // A create has no id until the provisioning task names one, as with w-9, which stays although
    // that task then fails. A failed read or delete keeps w-2, so the node remains recorded and
    // the operation can be tried again.
    std::string id;
  };
  const std::vector<Case> cases = {
      {"provisioning rejected",
       {{"POST " + kWabeNodes, {testing::kInvalidRequest}}},
       'c',
       "Error while activating site recovery instance for sddc sddc-1: com.zandor.plix.std.errors.invalid_request "
       "[rejected]",
       ""},
      {"provisioning task without resource id",
       {{"POST " + kWabeNodes, {{200, TaskJson("t-add", "STARTED", "")}}}},
       'c',
       "Error while activating site recovery instance for sddc sddc-1: the provisioning task t-add names no resource",
       ""},
      {"provisioning task failed",
       {{"POST " + kWabeNodes, {{200, TaskJson("t-add", "STARTED", "w-9")}}},
        {"GET " + kTasks + "t-add", {{200, TaskJson("t-add", "FAILED", "w-9")}}}},
       'c',
       "Expected instance to be created but was in state FAILED",
       "w-9"},
      {"other read failure",
       {{"GET " + kRecovery, {testing::kInvalidRequest}}},
       'r',
       "Error while getting WABE instance information for SDDC with ID sddc-1 : "
       "com.zandor.plix.std.errors.invalid_request [rejected]",
       "w-2"},
      {"removal rejected",
       {{"DELETE " + kWabeNodes + "/w-2", {testing::kNotFound}}},
       'd',
       "Error while deactivating site recovery instance for sddc sddc-1: com.zandor.plix.std.errors.not_found [not "
       "there]",
       "w-2"},
      {"removal task look-up fails",
       {{"DELETE " + kWabeNodes + "/w-2", {{200, TaskJson("t-rm", "STARTED", "w-2")}}},
        {"GET " + kTasks + "t-rm", {testing::kUnauthenticated}}},
       'd',
       "Error while deactivating site recovery instance for sddc sddc-1 : "
       "com.zandor.plix.std.errors.unauthenticated [token expired]",
       "w-2"},
  };
  for (const auto& c : cases) {
    FakeDraasService svc;
    for (const auto& [route, replies] : c.routes) svc.On(route, replies);
    auto d = c.op == 'c' ? tfplugin::test::NewResourceData(
                               resource, {}, {{"sddc_id", "sddc-1"}, {"wabe_node_extension_key_suffix", "dr2"}})
                         : tfplugin::test::NewResourceData(resource, node, node);
    const auto& handler = c.op == 'c' ? resource.create : c.op == 'r' ? resource.read : resource.del;
    const auto status = handler(ctx, *d, svc.Meta());
    EXPECT_EQ(status.Message(), c.message) << c.name;
    EXPECT_EQ(d->Id(), c.id) << c.name;
  }
}

// What a read makes of an imported id, of site recovery switched off, and
// of a create whose read finds nothing.
TEST(WabeNodeTest, ImportIdsSiteRecoveryGoneAndTheCreatesRead) {
  const auto resource = resourceWABENode();
  tfplugin::Context ctx;
  const tfplugin::ValueMap managed{{"id", "w-2"}, {"sddc_id", "sddc-1"}, {"wabe_node_extension_key_suffix", "dr2"}};
  // Both nodes are listed, so the imports have to find w-2 by its suffix or id and not take the
  // first.
  const Reply listed{200, SiteRecoveryJson("sddc-1", kWabeMain + "," + kWabeDr)};
  struct Case {
    const char* name;
    tfplugin::ValueMap state;  // empty: a create with `managed`'s configuration
    Reply read;
    std::string error;    // the first error's summary; "" on success
    std::string warning;  // the first warning's summary
    std::string id;
    std::string wabeHost = "";  // `wabe_instance`'s host name, "" when not looked at
  };
  // An import id is made of the SDDC, the suffix and, if given, the node. With two parts the node
  // is found by the suffix: sddc-1,dr2 gives w-2. A suffix no node has is an error that clears the
  // id. A node id alone does not tell the SDDC and is refused, with the id left as it was.
  const std::vector<Case> cases = {
      {"import by SDDC, suffix and node", {{"id", "sddc-1,dr2,w-2"}}, listed, "", "", "w-2", "wabe-dr2.local"},
      {"import by SDDC and suffix: the node's id", {{"id", "sddc-1,dr2"}}, listed, "", "", "w-2", "wabe-dr2.local"},
      {"import by SDDC and a suffix no node has",
       {{"id", "sddc-1,dr9"}},
       listed,
       "Cannot import qel_wabe_node: no recovery-manager node of SDDC sddc-1 has \"dr9\" in its host name",
       "",
       ""},
      {"import by node id alone", {{"id", "w-2"}}, listed, "Cannot import qel_wabe_node with id \"w-2\"", "", "w-2"},
      {"site recovery switched off: forgotten with a warning", managed, testing::kNotFound, "",
       "WABE information for SDDC with ID sddc-1 not found", ""},
      {"the create's read finds nothing: the id stays",
       {},
       testing::kNotFound,
       "WABE information for SDDC with ID sddc-1 not found",
       "",
       "w-2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDraasService svc;
    svc.On("POST " + kWabeNodes, {{200, TaskJson("t-add", "STARTED", "w-2")}});
    svc.On("GET " + kTasks + "t-add", {{200, TaskJson("t-add", "FINISHED", "w-2")}});
    svc.On("GET " + kRecovery, {c.read});
    // The same not-found reply ends in two ways. A refresh takes it that site recovery was
    // switched off and forgets the node with a warning, while the create has just been told of
    // w-2, so it fails and keeps the id.
    const bool create = c.state.empty();
    auto d = create ? tfplugin::test::NewResourceData(
                          resource, {}, {{"sddc_id", "sddc-1"}, {"wabe_node_extension_key_suffix", "dr2"}})
                    : tfplugin::test::NewResourceData(resource, c.state, c.state);

    const auto status = create ? resource.create(ctx, *d, svc.Meta()) : resource.read(ctx, *d, svc.Meta());

    if (c.error.empty()) {
      ASSERT_TRUE(status) << status.Message();
    } else {
      ASSERT_FALSE(status);
      EXPECT_EQ(status.diagnostics().front().summary, c.error);
    }
    if (!c.warning.empty()) {
      ASSERT_EQ(status.diagnostics().size(), 1u);
      EXPECT_EQ(status.diagnostics().front().severity, tfplugin::Diagnostic::Severity::Warning);
      EXPECT_EQ(status.diagnostics().front().summary, c.warning);
    }
    EXPECT_EQ(d->Id(), c.id);
    if (!c.wabeHost.empty()) {
      EXPECT_EQ(d->GetString("sddc_id"), "sddc-1");
      EXPECT_EQ(d->GetString("wabe_node_extension_key_suffix"), "dr2");
      EXPECT_EQ(tfplugin::test::StateOf(*d).Get("wabe_instance").Get("host_name"), tfplugin::Value(c.wabeHost));
    }
  }
}

// No node whose host name has the suffix: a node still listed under the
// resource's id keeps `wabe_instance` as it was; one listed neither way was
// removed outside and is forgotten, with a warning.
TEST(WabeNodeTest, ReadWithoutAMatchKeepsTheInstanceOrForgetsANodeThatIsGone) {
  const auto resource = resourceWABENode();
  tfplugin::Context ctx;
  // wabe_instance holds only an id here, less than a read writes for a matched node. If the read
  // rebuilt the map from the listed node, the extra keys would show.
  const tfplugin::ValueMap prior{{"id", "w-2"},
                                 {"sddc_id", "sddc-1"},
                                 {"wabe_node_extension_key_suffix", "dr2"},
                                 {"wabe_instance", tfplugin::Value::Map({{"id", "w-2"}})}};
  // The same id as the resource but a host name without dr2, so only the id can still identify it.
  const std::string renamed = R"({"id": "w-2", "hostname": "wabe-other.local"})";
  struct Case {
    const char* name;
    std::string nodes;
    std::string id;
    std::string warning;
  };
  // Without a host name that matches, the id decides: w-2 in the list means the node still exists,
  // so neither the id nor the old map is touched. With kWabeMain alone there is no match either
  // way and the id is cleared.
  const Case cases[] = {
      {"listed under its id", kWabeMain + "," + renamed, "w-2", ""},
      {"listed neither way", kWabeMain, "", "WABE node w-2 of SDDC sddc-1 not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDraasService service;
    service.On("GET " + kRecovery, {{200, SiteRecoveryJson("sddc-1", c.nodes)}});
    auto d = tfplugin::test::NewResourceData(resource, prior, prior);

    const auto status = resource.read(ctx, *d, service.Meta());

    ASSERT_TRUE(status) << status.Message();
    EXPECT_EQ(d->Id(), c.id);
    if (c.warning.empty()) {
      EXPECT_TRUE(status.diagnostics().empty());
      EXPECT_EQ(tfplugin::test::StateOf(*d).Get("wabe_instance"), tfplugin::Value::Map({{"id", "w-2"}}));
    } else {
      ASSERT_EQ(status.diagnostics().size(), 1u);
      EXPECT_EQ(status.diagnostics().front().summary, c.warning);
    }
  }
}

TEST(WabeNodeTest, DeleteRemovesTheResourceIdAsTheNode) {
  FakeDraasService service;
  // The node to remove is the last part of the path and comes from the resource's id; the suffix
  // plays no part in it.
  service.On("DELETE " + kWabeNodes + "/w-2", {{200, TaskJson("t-rm", "STARTED", "w-2")}});
  service.On("GET " + kTasks + "t-rm", {{200, TaskJson("t-rm", "FINISHED", "w-2")}});
  const auto resource = resourceWABENode();
  tfplugin::Context ctx;
  const tfplugin::ValueMap node{{"id", "w-2"}, {"sddc_id", "sddc-1"}, {"wabe_node_extension_key_suffix", "dr2"}};
  auto d = tfplugin::test::NewResourceData(resource, node, node);

  const auto status = resource.del(ctx, *d, service.Meta());

  ASSERT_TRUE(status) << status.Message();
  EXPECT_EQ(d->Id(), "");
  // The finished task is enough; no read of site recovery follows to confirm the removal.
  EXPECT_EQ(service.Routes(), (std::vector<std::string>{"DELETE " + kWabeNodes + "/w-2", "GET " + kTasks + "t-rm"}));
}

// The plan warns, at the suffix, only where an update will switch site
// recovery off and on again: not on a create, not on a replacement.
TEST(SiteRecoveryPlanTest, WarnsAtTheSuffixWhenAnUpdateChangesIt) {
  const tfplugin::Resource resource = resourceSiteRecovery();
  const tfplugin::ValueMap prior{{"id", "sddc-1"}, {"sddc_id", "sddc-1"}, {"wabe_extension_key_suffix", "dr1"}};
  // A removed suffix and one not known until apply both count as changes. A create has no prior
  // state, and a new sddc_id replaces the resource, so neither goes through the update that
  // switches site recovery off.
  struct Case {
    const char* what;
    tfplugin::ValueMap prior;
    tfplugin::ValueMap planned;
    bool warns;
  } cases[] = {
      {"suffix changed", prior, {{"sddc_id", "sddc-1"}, {"wabe_extension_key_suffix", "dr2"}}, true},
      {"suffix removed", prior, {{"sddc_id", "sddc-1"}, {"wabe_extension_key_suffix", tfplugin::Value()}}, true},
      {"suffix not yet known",
       prior,
       {{"sddc_id", "sddc-1"}, {"wabe_extension_key_suffix", tfplugin::Value::Unknown()}},
       true},
      {"suffix unchanged", prior, {{"sddc_id", "sddc-1"}, {"wabe_extension_key_suffix", "dr1"}}, false},
      {"create", {}, {{"sddc_id", "sddc-1"}, {"wabe_extension_key_suffix", "dr1"}}, false},
      {"replaced for another SDDC", prior, {{"sddc_id", "sddc-2"}, {"wabe_extension_key_suffix", "dr2"}}, false},
  };
  for (const auto& c : cases) {
    const auto diff = tfplugin::test::NewResourceDiff(resource, c.prior, c.planned);
    tfplugin::Context ctx;
    // The meta is empty, so the warning has to be worked out from the diff alone, with no call to
    // the service.
    const tfplugin::Result r = resource.customizeDiff(ctx, *diff, {});
    EXPECT_TRUE(r) << c.what;
    // Rows without a warning end here, since the checks below read a first diagnostic that they do
    // not have.
    if (!c.warns) {
      EXPECT_TRUE(r.diagnostics().empty()) << c.what;
      continue;
    }
    ASSERT_EQ(r.diagnostics().size(), 1u) << c.what;
    const auto& d = r.diagnostics().front();
    EXPECT_EQ(d.severity, tfplugin::Diagnostic::Severity::Warning) << c.what;
    EXPECT_EQ(d.summary, "changing it switches site recovery off for about 15 minutes and activates it again")
        << c.what;
    EXPECT_EQ(d.attributePath, std::vector<std::string>{"wabe_extension_key_suffix"}) << c.what;
  }
}

}  // namespace
}  // namespace qel
