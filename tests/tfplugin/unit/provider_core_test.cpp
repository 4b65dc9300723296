/*
 * Drives ProviderCore directly in the test process, without a server, and checks what comes back
 * from plan, apply, read, import, configure and stop. Harness builds a provider whose handlers a
 * test swaps in before the core is made. A create test first plans from a null prior state and
 * then feeds the planned value into the apply, so the two calls are tested as a pair. Results come
 * back as a state plus diagnostics, and many tests check both, since a failed call can still
 * return a state that matters.
 */
#include "tfplugin/internal/provider_core.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

#include "tfplugin/retry.hpp"
#include "tfplugin/unit/fixtures.hpp"

namespace tfplugin::internal {
namespace {

using fixtures::Obj;
using fixtures::ThingConfig;

// What the configure callback returns inside a std::any. Handlers receive that std::any and must
// cast to exactly this type; before Configure has run it holds no Meta and the cast throws.
struct Meta {
  std::string token;
};

// Sets no handlers: a test installs the ones it exercises through Harness's adjust callback.
Resource ThingResource() {
  Resource r;
  r.schema = fixtures::ThingSchema();
  r.timeouts = fixtures::ThingTimeouts();
  r.importPassthrough = true;
  return r;
}

// A provider around one resource type "thing" and one data source "look".
struct Harness {
  // Both resources are copied into the provider by the constructor, so changing them afterwards
  // does not reach the core. Handlers have to be set in the adjust callback.
  Resource thing = ThingResource();
  Resource look;
  int configured = 0;
  std::unique_ptr<ProviderCore> core;

  // The order matters: look gets its schema first so that adjust can extend or replace it, and
  // adjust runs before the copies into the provider are made.
  explicit Harness(std::function<void(Harness&)> adjust = {}) {
    look.schema = {{"query", String().Optional().Default(Value("all"))}, {"answer", String().Computed()}};
    if (adjust) adjust(*this);
    Provider p;
    p.schema = {{"token", String().Required().DefaultFromEnv("CORE_TOKEN")}};
    p.resources = {{"thing", thing}};
    p.dataSources = {{"look", look}};
    // The callback keeps this harness's address, so a Harness must stay where it was built for as
    // long as its core may be configured.
    p.configure = [this](Context&, ResourceData& config) -> std::expected<std::any, Error> {
      ++configured;
      // The token "bad" is the tests' switch for a configure that fails; other tokens succeed and
      // end up in Meta.
      if (config.GetString("token") == "bad") return std::unexpected(Error{"refresh token cannot be empty"});
      return std::any(Meta{config.GetString("token")});
    };
    // The environment is a fixed map instead of the process's own, so results do not vary by
    // machine. CORE_TOKEN is what the provider's token falls back to when the configuration leaves
    // it null.
    core = std::make_unique<ProviderCore>(std::move(p),
                                          fixtures::FakeEnv({{"CORE_TOKEN", "env-token"}, {"THING_TOKEN", "t"}}));
  }
  // Both lookups rely on the constructor having registered these exact names.
  const ResourceType& Thing() const { return *core->FindResource("thing"); }
  const ResourceType& Look() const { return *core->FindDataSource("look"); }
};

// Plans a create and returns the planned value, in which what only the service can decide, such as
// serial, is still unknown. Tests pass it on to ApplyResourceChange as the host would.
Value PlannedCreate(Harness& h) {
  Value config =
      ThingConfig({{"name", Value("n")}, {"region", Value("eu")}, {"rule", Value::List({Obj({{"port", Value(80)}})})}});
  // A null prior state is what makes this plan a create.
  auto plan = h.core->PlanResourceChange(h.Thing(), Value::Null(), config);
  EXPECT_TRUE(plan.diags.empty());
  return plan.planned;
}

// The planned value wins wherever it is known, and the handler's value fills only what was
// unknown. For example name was planned as "n", so the handler's "renamed by the service" is
// dropped, while serial was unknown and becomes "S-1".
TEST(Apply, CreateKeepsEveryKnownPlannedValueAndTakesTheHandlersForUnknownOnes) {
  Harness h([](Harness& setup) {
    setup.thing.create = [](Context&, ResourceData& d, const std::any&) -> Result {
      d.SetId("t-1");
      (void)d.Set("serial", Value("S-1"));
      (void)d.Set("name", Value("renamed by the service"));  // planned: must not change
      (void)d.Set("note", Value(""));                        // planned null: stays null
      // Inside a block: the computed attribute is taken, the planned port kept.
      (void)d.Set("rule",
                  Value::List({Obj({{"port", Value(81)}, {"proto", Value("tcp")}, {"rule_id", Value("r-80")}})}));
      return Ok();
    };
  });
  const Value planned = PlannedCreate(h);
  auto result = h.core->ApplyResourceChange(h.Thing(), Value::Null(), planned);
  ASSERT_TRUE(result.diags.empty());
  const Value& s = result.state;
  EXPECT_EQ(s.Get("id"), Value("t-1"));
  EXPECT_EQ(s.Get("serial"), Value("S-1"));
  EXPECT_EQ(s.Get("name"), Value("n"));
  EXPECT_TRUE(s.Get("note").IsNull());
  EXPECT_TRUE(s.Get("endpoints").IsNull());  // unknown and never written
  // The rule holds attribute by attribute inside a block: port stays at the planned 80 although
  // the handler wrote 81, and rule_id takes the handler's "r-80" from the same write.
  EXPECT_EQ(s.Get("rule"),
            Value::List({Obj({{"port", Value(80)}, {"proto", Value("tcp")}, {"rule_id", Value("r-80")}})}));
  // A state given to the host must hold no unknowns, so even endpoints, which the handler ignored,
  // has to be settled.
  EXPECT_TRUE(s.IsWhollyKnown());
}

// The id decides whether a failed create left something behind. With an id the state is kept so
// the object can still be managed; without one the state is null, as if nothing had been made.
TEST(Apply, AFailedCreateKeepsWhatItMadeOnlyWhenItSetTheId) {
  for (bool setId : {true, false}) {
    Harness h([setId](Harness& setup) {
      // Captured by value because the handler outlives the adjust callback, whose own copy of
      // setId is gone by the time the apply runs.
      setup.thing.create = [setId](Context&, ResourceData& d, const std::any&) -> Result {
        if (setId) d.SetId("t-1");
        return Fail("Expected instance to be created but was in state FAILED");
      };
    });
    auto result = h.core->ApplyResourceChange(h.Thing(), Value::Null(), PlannedCreate(h));
    ASSERT_EQ(result.diags.size(), 1u);
    EXPECT_EQ(result.diags[0].summary, "Expected instance to be created but was in state FAILED");
    EXPECT_EQ(result.state.IsNull(), !setId);
    if (setId) {
      EXPECT_EQ(result.state.Get("id"), Value("t-1"));
      EXPECT_TRUE(result.state.IsWhollyKnown());  // the host cannot store unknowns
    }
  }
}

// A stored state as it looks after a create. Attributes not listed, such as note and tags, are
// null, which the tests on zero values depend on. Size and token equal what planning fills in for
// a configuration that omits them, so such a configuration yields no change.
Value Existing() {
  return ThingConfig({{"id", Value("t-1")},
                      {"name", Value("n")},
                      {"size", Value(1)},
                      {"region", Value("eu")},
                      {"token", Value("t")},
                      {"serial", Value("S-1")}});
}

// Works on a copy of the map, so the object passed in is untouched. An existing key is overwritten
// and a missing one is added.
Value With(const Value& object, const std::string& key, Value v) {
  ValueMap m = object.AsMap();
  m[key] = std::move(v);
  return Value::Object(std::move(m));
}

Value WithSerial(const Value& object, const char* serial) { return With(object, "serial", Value(serial)); }

// Each case applies against the same prior state, with a null planned value for a delete and the
// renamed object for an update. On failure the state is the prior one plus whatever the handler
// wrote itself, never the planned values the handler did not confirm.
TEST(Apply, UpdateAndDeleteOutcomes) {
  struct Case {
    const char* what;
    bool destroy;
    CrudFunc handler;
    bool expectError;
    std::optional<Value> expectState;  // nullopt: null
  };
  const Value prior = Existing();
  ValueMap renamedMap = prior.AsMap();
  renamedMap["name"] = Value("m");
  const Value renamed = Value::Object(renamedMap);
  // Differs from prior in size alone and keeps the name "n". It is the expected state when a
  // handler writes size and then fails, which shows that the write survives and the planned rename
  // does not.
  ValueMap resizedMap = prior.AsMap();
  resizedMap["size"] = Value(5);
  const Value resizedOnly = Value::Object(resizedMap);
  Case cases[] = {
      {"update succeeds", false, [](Context&, ResourceData&, const std::any&) { return Ok(); }, false, renamed},
      // A failed update keeps the prior values: the next plan proposes the
      // rename again instead of believing it happened.
      {"update fails", false, [](Context&, ResourceData&, const std::any&) { return Fail("rename rejected"); }, true,
       prior},
      {"update fails after writing one attribute", false,
       [](Context&, ResourceData& d, const std::any&) {
         if (auto r = d.Set("size", Value(5)); !r) return r;
         return Fail("rename rejected");
       },
       true, resizedOnly},
      // What the handler wrote counts as a read would: an empty value into
      // an attribute the prior state held null stays null; a value is kept.
      {"update fails after writing empty and non-empty values into null attributes", false,
       [](Context&, ResourceData& d, const std::any&) {
         if (auto r = d.SetAll({{"note", Value("")}, {"tags", Value::List({})}, {"serial", Value("S-2")}}); !r) {
           return r;
         }
         return Fail("rename rejected");
       },
       true, WithSerial(prior, "S-2")},
      {"update fails after writing a non-empty value into a null attribute", false,
       [](Context&, ResourceData& d, const std::any&) {
         if (auto r = d.Set("note", Value("hi")); !r) return r;
         return Fail("rename rejected");
       },
       true, With(prior, "note", Value("hi"))},
      {"update finds the object gone", false,
       [](Context&, ResourceData& d, const std::any&) {
         // Clearing the id is how a handler says the object no longer exists. The call still
         // succeeds, and the state becomes null instead of the planned one.
         d.SetId("");
         return Ok();
       },
       false, std::nullopt},
      {"delete succeeds", true, [](Context&, ResourceData&, const std::any&) { return Ok(); }, false, std::nullopt},
      {"delete fails", true, [](Context&, ResourceData&, const std::any&) { return Fail("still deleting"); }, true,
       prior},
  };
  for (auto& c : cases) {
    // The conditional picks one of two members by reference, so the assignment lands in either del
    // or update. Capturing by reference is enough here because the callback runs inside the
    // constructor and c.handler is copied.
    Harness h([&](Harness& setup) { (c.destroy ? setup.thing.del : setup.thing.update) = c.handler; });
    auto result = h.core->ApplyResourceChange(h.Thing(), prior, c.destroy ? Value::Null() : renamed);
    // Asks for errors only, so a warning would not count as a failure of the case.
    EXPECT_EQ(HasError(result.diags), c.expectError) << c.what;
    if (c.expectState) {
      EXPECT_EQ(result.state, *c.expectState) << c.what;
    } else {
      EXPECT_TRUE(result.state.IsNull()) << c.what;
    }
  }
}

// An empty string or list does not replace a null in an attribute the service does not compute,
// since the host would otherwise report a difference the user never made. A computed attribute has
// no configured value to disagree with, so serial goes from "S-1" to an empty string as written.
TEST(Read, KeepsNullsForZeroValuesAndForgetsAVanishedObject) {
  Harness h([](Harness& setup) {
    setup.thing.read = [](Context&, ResourceData& d, const std::any&) -> Result {
      // The id selects the path: "gone" and "broken" are set below, and Existing's "t-1" falls
      // through to the writes.
      if (d.Id() == "gone") {
        d.SetId("");
        return Ok();
      }
      if (d.Id() == "broken") return Fail("Error while getting the SDDC with ID broken,boom");
      (void)d.Set("note", Value(""));           // null before: stays null
      (void)d.Set("tags", Value::List({}));      // null before: stays null
      (void)d.Set("enabled", Value(true));       // a real value from the service
      (void)d.Set("serial", Value(""));          // computed: taken as written
      return Ok();
    };
  });
  auto read = h.core->ReadResource(h.Thing(), Existing());
  ASSERT_TRUE(read.diags.empty());
  EXPECT_TRUE(read.state.Get("note").IsNull());
  EXPECT_TRUE(read.state.Get("tags").IsNull());
  EXPECT_EQ(read.state.Get("enabled"), Value(true));
  EXPECT_EQ(read.state.Get("serial"), Value(""));

  ValueMap gone = Existing().AsMap();
  gone["id"] = Value("gone");
  EXPECT_TRUE(h.core->ReadResource(h.Thing(), Value::Object(gone)).state.IsNull());

  ValueMap broken = Existing().AsMap();
  broken["id"] = Value("broken");
  auto failed = h.core->ReadResource(h.Thing(), Value::Object(broken));
  ASSERT_EQ(failed.diags.size(), 1u);
  EXPECT_EQ(failed.diags[0].summary, "Error while getting the SDDC with ID broken,boom");
  // A failed read hands back the state it was given, so a passing fault in the service does not
  // make the host forget the object.
  EXPECT_EQ(failed.state, Value::Object(broken));
}

TEST(Read, AfterAnImportFixedDefaultsFillWhatTheReadLeftNullAndWhatItWroteWins) {
  Harness h([](Harness& setup) {
    setup.thing.read = [](Context&, ResourceData& d, const std::any&) -> Result {
      // Only what state lacks is filled from the service, as an import needs.
      if (!d.GetOk("name")) {
        if (auto r = d.Set("name", Value("from-service")); !r) return r;
      }
      // Size has a default of 1, yet this must still see it as unset. If the default were filled
      // in before the handler ran, the handler would skip its write and the state would hold 1
      // instead of 3.
      if (!d.GetOk("size")) {
        if (auto r = d.Set("size", Value(3)); !r) return r;
      }
      return Ok();
    };
  });
  auto imported = h.core->ImportResourceState(h.Thing(), "t-7");
  ASSERT_TRUE(imported.diags.empty());
  auto read = h.core->ReadResource(h.Thing(), imported.state);
  ASSERT_TRUE(read.diags.empty());
  EXPECT_EQ(read.state.Get("name"), Value("from-service"));
  EXPECT_EQ(read.state.Get("size"), Value(3)) << "a reported value wins over the default";
  EXPECT_TRUE(read.state.Get("note").IsNull()) << "no default, nothing reported";
  EXPECT_TRUE(read.state.Get("zone").IsNull()) << "environment defaults are the configuration's, not state's";

  // A normal refresh leaves configured values alone.
  auto refreshed = h.core->ReadResource(h.Thing(), Existing());
  ASSERT_TRUE(refreshed.diags.empty());
  // Name and size are already set in Existing, so neither guard in the handler lets a write
  // through.
  EXPECT_EQ(refreshed.state.Get("name"), Existing().Get("name"));
}

// The counterpart of the test above: the handler writes nothing, so the default of 1 fills size
// after the read.
TEST(Read, AfterAnImportAnAttributeWithADefaultTakesIt) {
  Harness h([](Harness& setup) {
    setup.thing.read = [](Context&, ResourceData&, const std::any&) -> Result { return Ok(); };
  });
  auto imported = h.core->ImportResourceState(h.Thing(), "t-8");
  auto read = h.core->ReadResource(h.Thing(), imported.state);
  ASSERT_TRUE(read.diags.empty());
  EXPECT_EQ(read.state.Get("size"), Value(1));
}

// The import only records the id, exactly as given. The remaining attributes stay null until a
// read fills them, and no handler is needed for the import itself.
TEST(Import, PassesTheIdThroughWhenTheResourceAllowsIt) {
  Harness h;
  auto imported = h.core->ImportResourceState(h.Thing(), "sddc-42");
  ASSERT_TRUE(imported.diags.empty());
  EXPECT_EQ(imported.state.Get("id"), Value("sddc-42"));
  EXPECT_TRUE(imported.state.Get("name").IsNull());

  // With the flag off and no other way to import set up, the request is refused with an error that
  // names the resource type.
  Harness noImport([](Harness& setup) { setup.thing.importPassthrough = false; });
  auto refused = noImport.core->ImportResourceState(noImport.Thing(), "x");
  ASSERT_EQ(refused.diags.size(), 1u);
  EXPECT_EQ(refused.diags[0].summary, "resource thing doesn't support import");
}

TEST(Configure, HandsItsResultToEveryHandlerAndReportsMissingOrFailingConfiguration) {
  std::string seen;
  Harness h([&](Harness& setup) {
    setup.look.read = [&](Context&, ResourceData& d, const std::any& meta) -> Result {
      // Casting to a const reference reads the stored Meta without first copying it.
      seen = std::any_cast<const Meta&>(meta).token;
      d.SetId("l");
      return d.Set("answer", Value("42 for " + d.GetString("query")));
    };
  });
  // The token comes from the environment when not configured.
  EXPECT_TRUE(h.core->Configure(Obj({{"token", Value()}})).empty());
  // The object carries all of the data source's attributes, with null for those not configured,
  // including the computed answer and the id that the core adds to the declared schema.
  auto looked = h.core->ReadDataSource(h.Look(), Obj({{"query", Value()}, {"answer", Value()}, {"id", Value()}}));
  ASSERT_TRUE(looked.diags.empty());
  EXPECT_EQ(seen, "env-token");
  // The query was null, so the handler already saw its default "all" and built "42 for all" from
  // it.
  EXPECT_EQ(looked.state, Obj({{"query", Value("all")}, {"answer", Value("42 for all")}, {"id", Value("l")}}));

  // The error returned by the callback becomes a single diagnostic with its text unchanged.
  auto failed = h.core->Configure(Obj({{"token", Value("bad")}}));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].summary, "refresh token cannot be empty");
}

TEST(Configure, IsNotCalledWhenARequiredValueIsMissingEverywhere) {
  Provider p;
  int calls = 0;
  p.schema = {{"token", String().Required().DefaultFromEnv("CORE_TOKEN")}};
  p.configure = [&](Context&, ResourceData&) -> std::expected<std::any, Error> {
    ++calls;
    return std::any();
  };
  // Built without Harness, whose environment has CORE_TOKEN. Here the token is null and the
  // environment empty, so the required check must fail before the callback is reached.
  ProviderCore core(std::move(p), fixtures::FakeEnv({}));
  auto diags = core.Configure(Obj({{"token", Value()}}));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].summary, "Missing required argument");
  EXPECT_EQ(calls, 0);
}

TEST(Plan, TheDiffCustomiserSeesPlannedValuesAndItsErrorFailsThePlan) {
  int calls = 0;
  Harness h([&](Harness& setup) {
    setup.thing.customizeDiff = [&](Context&, const ResourceDiff& diff, const std::any&) -> Result {
      ++calls;
      // The configuration below leaves size out, so it is 1 here only if the customiser sees the
      // default already applied. With the raw configuration the condition would be false and the
      // plan would succeed.
      if (diff.Get("size").AsInt() == 1 && diff.Get("region").AsString() == "eu") {
        return Fail("storage_capacity is required for host_instance_type \"R5_METAL\"");
      }
      return Ok();
    };
  });
  auto plan = h.core->PlanResourceChange(h.Thing(), Value::Null(),
                                         ThingConfig({{"name", Value("n")}, {"region", Value("eu")}}));
  ASSERT_EQ(plan.diags.size(), 1u);
  EXPECT_EQ(plan.diags[0].summary, "storage_capacity is required for host_instance_type \"R5_METAL\"");
  EXPECT_EQ(calls, 1);

  // No change planned: the customiser does not run.
  ValueMap config = Existing().AsMap();
  // Nulls what the user would not write. Planning has to bring each of these back to the value in
  // Existing, size from its default of 1 for instance, or the plan would contain a change and the
  // customiser would run.
  for (const char* computed : {"id", "serial", "token", "size"}) config[computed] = Value();
  auto unchanged = h.core->PlanResourceChange(h.Thing(), Existing(), Value::Object(config));
  EXPECT_TRUE(unchanged.diags.empty());
  EXPECT_EQ(calls, 1);
}

// What a customiser can tell apart: known from unknown and null, a create
// from an update; its warnings and errors keep their attribute paths.
TEST(Plan, TheDiffCustomiserTellsUnknownFromKnownAndItsDiagnosticsKeepTheirPaths) {
  // Copies of what the customiser saw, taken during the call so they can be checked after the plan
  // has returned.
  struct Seen {
    bool nameKnown = false, noteKnown = false, isNew = false;
    std::optional<Value> name, note;
  } seen;
  Harness h([&](Harness& setup) {
    setup.thing.customizeDiff = [&](Context&, const ResourceDiff& diff, const std::any&) -> Result {
      // Assigns the whole struct, so nothing from the first plan is left over when the second one
      // is checked.
      seen = Seen{.nameKnown = diff.IsKnown("name"),
                  .noteKnown = diff.IsKnown("note"),
                  .isNew = diff.IsNewResource(),
                  .name = diff.GetOk("name"),
                  .note = diff.GetOk("note")};
      // The warning is added first and the error second; the checks below rely on that order being
      // kept.
      Result r = WarningAt({"note"}, "note changes");
      r.Append(FailAt({"rule", "0", "port"}, "bad port"));
      return r;
    };
  });
  // The name is unknown and note is null. GetOk returns nothing for either, so only IsKnown can
  // tell them apart.
  auto created = h.core->PlanResourceChange(h.Thing(), Value::Null(),
                                            ThingConfig({{"name", Value::Unknown()}, {"region", Value("eu")}}));
  EXPECT_FALSE(seen.nameKnown);
  EXPECT_FALSE(seen.name.has_value());
  EXPECT_TRUE(seen.noteKnown);  // null is known
  EXPECT_FALSE(seen.note.has_value());
  EXPECT_TRUE(seen.isNew);
  ASSERT_EQ(created.diags.size(), 2u);
  EXPECT_EQ(created.diags[0].severity, Diagnostic::Severity::Warning);
  EXPECT_EQ(created.diags[0].attributePath, Path{"note"});
  EXPECT_EQ(created.diags[1].attributePath, (Path{"rule", "0", "port"}));

  ValueMap config = Existing().AsMap();
  for (const char* computed : {"id", "serial", "token", "size"}) config[computed] = Value();
  // This is the only change against Existing, where note is null. Without it the plan would be
  // empty, the customiser would not run and seen would still hold the values of the create.
  config["note"] = Value("");
  h.core->PlanResourceChange(h.Thing(), Existing(), Value::Object(config));
  EXPECT_TRUE(seen.nameKnown);
  EXPECT_EQ(seen.name, Value("n"));
  EXPECT_EQ(seen.note, Value(""));  // set to the zero value: known, not null
  EXPECT_FALSE(seen.isNew);
}

TEST(Handlers, WhatTheyThrowBecomesAnErrorOfTheCall) {
  Harness h([](Harness& setup) {
    setup.thing.create = [](Context&, ResourceData& d, const std::any& meta) -> Result {
      // Set before the throw, so the test also covers an exception raised after the object was
      // made.
      d.SetId("t-1");
      (void)std::any_cast<const Meta&>(meta);  // never configured: throws
      return Ok();
    };
  });
  auto result = h.core->ApplyResourceChange(h.Thing(), Value::Null(), PlannedCreate(h));
  ASSERT_EQ(result.diags.size(), 1u);
  // Compares the prefix only, since the text after it comes from the exception and differs between
  // standard libraries.
  EXPECT_EQ(result.diags[0].summary.rfind("internal error in the provider's create: ", 0), 0u)
      << result.diags[0].summary;
  EXPECT_EQ(result.state.Get("id"), Value("t-1"));  // what it made is still recorded
}

// The host applies several resources at once and calls Stop once for all.
TEST(Stop, EndsEveryRunningWaitAndEveryLaterOne) {
  // Atomic because the create handlers run on several threads at once.
  std::atomic<int> waiting = 0;
  Harness h([&](Harness& setup) {
    setup.thing.create = [&](Context& ctx, ResourceData& d, const std::any&) -> Result {
      d.SetId("t");
      bool first = true;
      // The limit of one hour is far longer than the test may take, so only Stop can end these
      // waits.
      return Retry(ctx, std::chrono::hours(1), [&] {
        // Counting happens inside the first attempt, once per call because first is local to the
        // handler. When the count reaches kCalls, every wait has begun an attempt, which is why
        // each message ends in "provisioning".
        if (std::exchange(first, false)) ++waiting;  // counted once it waits
        return RetryableError("provisioning");
      });
    };
  });
  const Value planned = PlannedCreate(h);
  constexpr int kCalls = 4;
  // Sized up front so that each thread writes to its own element and the vector never reallocates;
  // no lock is needed.
  std::vector<StateResult> results(kCalls);
  std::vector<std::thread> calls;
  for (int i = 0; i < kCalls; ++i) {
    // The index is taken by value because the loop goes on changing it while the thread runs. The
    // rest is shared by reference and outlives the threads, which are joined below.
    calls.emplace_back([&, i] { results[i] = h.core->ApplyResourceChange(h.Thing(), Value::Null(), planned); });
  }
  while (waiting < kCalls) std::this_thread::yield();
  h.core->Stop();
  // The results may be read only after every thread has been joined.
  for (auto& t : calls) t.join();
  for (const auto& r : results) {
    ASSERT_EQ(r.diags.size(), 1u);
    EXPECT_EQ(r.diags[0].summary, "stopped by the host while waiting: provisioning");
    EXPECT_EQ(r.state.Get("id"), Value("t"));
  }
  // The stop is lasting: a call that begins afterwards ends before its first attempt, so there is
  // no earlier error to quote in the message.
  auto late = h.core->ApplyResourceChange(h.Thing(), Value::Null(), planned);
  ASSERT_EQ(late.diags.size(), 1u);
  EXPECT_EQ(late.diags[0].summary, "stopped by the host while waiting: no attempt made");
}

}  // namespace
}  // namespace tfplugin::internal
