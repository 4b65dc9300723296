// A small provider over the SDK, for driving the SDK with the real host:
// things kept as JSON files in a directory, and a look-up of them by name.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "tfplugin/provider.hpp"
#include "tfplugin/retry.hpp"
#include "tfplugin/validation.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tfplugin;

// The provider's configured state. The configure handler in ToyProvider returns it inside a
// std::any, and the create, read, update and delete handlers of the thing, as well as the look-up,
// get it back through StoreOf.
struct Store {
  fs::path dir;
};

// The cast to a reference copies nothing, so the result lives only as long as `meta` does. It
// throws std::bad_any_cast if `meta` holds anything but a Store, so configure must keep returning
// exactly that type.
const Store& StoreOf(const std::any& meta) { return std::any_cast<const Store&>(meta); }

// The id is the file name: "demo-42" is kept in demo-42.json. LookupThing goes the other way and
// takes the id from the file's stem, so both must change together.
fs::path ThingFile(const Store& store, const std::string& id) { return store.dir / (id + ".json"); }

// RulesFromJson reads the same two keys back; a field added to a rule has to be added in both.
json RulesToJson(const Value& rules) {
  json out = json::array();
  for (const auto& rule : rules.AsList()) {
    out.push_back({{"port", rule.Get("port").AsInt()}, {"proto", rule.Get("proto").AsString()}});
  }
  return out;
}

// A key absent from the file becomes 0 or an empty string rather than an error.
Value RulesFromJson(const json& rules) {
  ValueList out;
  for (const auto& rule : rules) {
    out.push_back(Value::Object(
        {{"port", Value(rule.value("port", int64_t{0}))}, {"proto", Value(rule.value("proto", std::string()))}}));
  }
  return Value::List(std::move(out));
}

// Writes the whole thing anew from `d`, replacing any earlier file. The id must be set before the
// call, since both the file name and the serial come from it. Serial and stamp are made here: id
// "demo-42" with flavour "large" gives "S-demo-42" and "stamp-large".
Result Save(const Store& store, ResourceData& d) {
  json thing = {
      {"name", d.GetString("name")},
      {"size", d.GetInt("size")},
      {"region", d.GetString("region")},
      {"flavour", d.GetString("flavour")},
      {"tags", d.Get("tags").AsStringList()},
      {"labels", d.Get("labels").AsStringMap()},
      {"rule", RulesToJson(d.Get("rule"))},
      {"serial", "S-" + d.Id()},
      {"stamp", "stamp-" + d.GetString("flavour")},
  };
  std::ofstream out(ThingFile(store, d.Id()));
  out << thing.dump();
  // A stream that could not be opened is already in a failed state, so this check also reports a
  // missing or unwritable directory.
  if (!out) return Fail("cannot write thing " + d.Id());
  return Ok();
}

// Fills `d` from the file named by its id. Create and update end with it as well, which is how the
// computed serial and stamp that Save wrote reach the host.
Result ReadThing(Context&, ResourceData& d, const std::any& meta) {
  std::ifstream in(ThingFile(StoreOf(meta), d.Id()));
  if (!in) {
    d.SetId("");  // gone: the host forgets it
    return Ok();
  }
  // With the last argument false, malformed text gives a discarded value instead of an exception,
  // and the next line turns that into an ordinary failure.
  json thing = json::parse(in, nullptr, false);
  if (thing.is_discarded()) return Fail("thing " + d.Id() + " is corrupt");
  for (const char* key : {"name", "region", "serial", "stamp"}) {
    if (auto s = d.Set(key, Value(thing.value(key, std::string()))); !s) return s;
  }
  if (auto s = d.Set("size", Value(thing.value("size", int64_t{0}))); !s) return s;
  if (auto s = d.Set("tags", Value(thing.value("tags", std::vector<std::string>{}))); !s) return s;
  // Zero values read back into unset attributes must not show as changes.
  if (auto s = d.Set("flavour", Value(thing.value("flavour", std::string()))); !s) return s;
  if (auto s = d.Set("note", Value("")); !s) return s;
  ValueMap labels;
  if (thing.contains("labels")) {
    for (const auto& [k, v] : thing["labels"].items()) labels.emplace(k, Value(v.get<std::string>()));
  }
  if (auto s = d.Set("labels", Value::Map(std::move(labels))); !s) return s;
  return d.Set("rule", RulesFromJson(thing.value("rule", json::array())));
}

// Appends a number from 0 to 999999 to the name: a draw of 7000042 for "demo" gives "demo-42",
// without leading zeros. The generator is seeded once per process, and the mutex is there because
// handlers may run at the same time while a generator must not be shared unguarded.
std::string NewId(const std::string& name) {
  static std::mt19937_64 random(std::random_device{}());
  static std::mutex mu;
  std::lock_guard lock(mu);
  return name + "-" + std::to_string(random() % 1000000);
}

Result CreateThing(Context& ctx, ResourceData& d, const std::any& meta) {
  const Store& store = StoreOf(meta);
  // The id comes first because Save builds the file name and the serial from it. It also means
  // that each failure below leaves `d` with an id, so the host can still track a thing that was
  // only partly created.
  d.SetId(NewId(d.GetString("name")));
  if (auto s = Save(store, d); !s) return s;
  if (d.GetBool("fail_create")) return Fail("toy create failed after the id was set");
  if (d.GetInt("wait_seconds") > 0) {
    // Written before the wait begins, so its presence shows that a create has got this far. It has
    // no .json extension, so LookupThing passes over it.
    std::ofstream(store.dir / "waiting") << d.Id();
    // Never finishes: ends at the create timeout, or at once on a stop.
    auto waited = Retry(ctx, d.Timeout(TimeoutKind::Create), [] { return RetryableError("thing still provisioning"); });
    if (!waited) return waited;
  }
  return ReadThing(ctx, d, meta);
}

// The file is rewritten before it is read, so `d` ends up with the stamp of the new flavour. With
// fail_update set, both the file and `d` already hold the new values when the error is returned.
Result UpdateThing(Context& ctx, ResourceData& d, const std::any& meta) {
  if (auto s = Save(StoreOf(meta), d); !s) return s;
  if (auto s = ReadThing(ctx, d, meta); !s) return s;
  // After the read, as an update whose last step fails would.
  if (d.GetBool("fail_update")) return Fail("toy update failed after it read the thing");
  return Ok();
}

Result DeleteThing(Context&, ResourceData& d, const std::any& meta) {
  std::error_code ec;
  // Removing a file that does not exist sets no error code, so deleting a thing that is already
  // gone succeeds.
  fs::remove(ThingFile(StoreOf(meta), d.Id()), ec);
  if (ec) return Fail("cannot delete thing " + d.Id() + ": " + ec.message());
  return Ok();
}

// Checks two attributes against each other, which a validator on a single attribute cannot do.
// Flavour "large" with the default size of 1 is refused, and with size 2 it passes.
Result CheckFlavour(Context&, const ResourceDiff& diff, const std::any&) {
  if (diff.Get("flavour").AsString() == "large" && diff.Get("size").AsInt() < 2) {
    return Fail("a large thing needs size 2 or more");
  }
  return Ok();
}

Resource Thing() {
  Resource r;
  r.schema = {
      {"name", String().Required().Validate(validation::StringIsNotEmpty()).Description("The thing's name")},
      {"size", Int().Optional().Default(Value(1)).Validate(validation::IntAtLeast(1))},
      {"region", String().Required().ForceNew()},
      {"flavour", String().Optional().Validate(validation::StringInSlice({"small", "large"}, false))},
      {"tags", ListOf(Schema::Type::String).Optional()},
      {"labels", MapOf(Schema::Type::String).Optional()},
      {"rule", ListOfBlocks({
                                {"port", Int().Required()},
                                {"proto", String().Optional().Default(Value("tcp"))},
                            })
                   .Optional()},
      {"secret", String().Optional().Sensitive().DefaultFromEnv("TOY_SECRET")},
      {"note", String().Optional()},
      {"serial", String().Computed()},
      // Made anew by every update that changes the flavour.
      {"stamp", String().Computed().RecomputedWhenChanged({"flavour"})},
      {"fail_create", Bool().Optional()},
      {"fail_update", Bool().Optional()},
      {"wait_seconds", Int().Optional()},
  };
  r.create = CreateThing;
  r.read = ReadThing;
  r.update = UpdateThing;
  r.del = DeleteThing;
  r.importPassthrough = true;
  r.customizeDiff = CheckFlavour;
  // The timeouts have to be constructed before the two assignments below can reach into them. The
  // create value is the limit CreateThing hands to Retry, so a thing with wait_seconds above 0
  // fails after a minute unless it is stopped sooner.
  r.timeouts.emplace();
  r.timeouts->create = std::chrono::minutes(1);
  r.timeouts->del = std::chrono::minutes(1);
  return r;
}

// Scans the directory and takes the first thing with the wanted name. The iteration order is
// unspecified, so among things of the same name it may be any of them.
Result LookupThing(Context&, ResourceData& d, const std::any& meta) {
  const Store& store = StoreOf(meta);
  for (const auto& entry : fs::directory_iterator(store.dir)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    json thing = json::parse(in, nullptr, false);
    // A corrupt file is skipped here, while ReadThing reports it: one bad file must not keep the
    // others from being found.
    if (thing.is_discarded() || thing.value("name", "") != d.GetString("name")) continue;
    d.SetId(entry.path().stem().string());
    if (auto s = d.Set("region", Value(thing.value("region", std::string()))); !s) return s;
    return d.Set("serial", Value(thing.value("serial", std::string())));
  }
  return Fail("no thing named " + d.GetString("name"));
}

Resource Lookup() {
  Resource r;
  r.schema = {
      {"name", String().Required()},
      {"region", String().Computed()},
      {"serial", String().Computed()},
  };
  r.read = LookupThing;
  return r;
}

// A read that never returns by itself and ignores the stop, as a handler
// stuck in a call would: the plugin must still end on SIGTERM.
Resource Stuck() {
  Resource r;
  r.schema = {{"x", String().Optional()}};
  r.read = [](Context&, ResourceData&, const std::any&) -> Result {
    std::this_thread::sleep_for(std::chrono::minutes(10));
    return Ok();
  };
  return r;
}

// A read that waits until the host's stop, as a long service wait would.
Resource Waiting() {
  Resource r;
  r.schema = {{"x", String().Optional()}};
  r.read = [](Context& ctx, ResourceData&, const std::any&) -> Result {
    // SleepFor returns true once the full time has passed and false when the wait was cut short,
    // so a stop leads to the error on the next line.
    if (ctx.SleepFor(std::chrono::minutes(10))) return Fail("waited ten minutes without a stop");
    return Fail("stopped while waiting");
  };
  return r;
}

Provider ToyProvider() {
  Provider p;
  p.schema = {
      {"store", String().Required().DefaultFromEnv("TOY_STORE").Description("Directory of the things")},
  };
  p.resources = {{"toy_thing", Thing()}};
  p.dataSources = {{"toy_lookup", Lookup()}, {"toy_stuck", Stuck()}, {"toy_waiting", Waiting()}};
  // Runs before the handlers that need the store. A directory that already exists is no error, and
  // the Store returned here is the `meta` those handlers receive.
  p.configure = [](Context&, ResourceData& config) -> std::expected<std::any, Error> {
    fs::path dir = config.GetString("store");
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return std::unexpected(Error{"cannot use the store " + dir.string() + ": " + ec.message()});
    return std::any(Store{dir});
  };
  return p;
}

}  // namespace

// Serve is given the function rather than a finished Provider, so it decides when the provider is
// built.
int main() { return tfplugin::Serve(ToyProvider); }
