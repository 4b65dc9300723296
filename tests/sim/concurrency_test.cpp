// Many clients at once, as when the host runs several resources' handlers in
// parallel: every request is answered and no change is lost.
#include <set>
#include <thread>

#include "sim_fixture.hpp"

namespace qelsim::testing {
namespace {

class ConcurrentClients : public SimFixture {};

TEST_F(ConcurrentClients, ParallelCreationsAndReadsAllLand) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 5;
  std::string token = access_token();
  // Both vectors get their full size up front, and a thread touches only the slot with its own
  // number, so they need no lock.
  std::vector<std::vector<std::string>> ids(kThreads);
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes it. The rest is captured by
    // reference, which holds because the threads are joined before those locals go away.
    threads.emplace_back([&, t] {
      httplib::Client client(server_->base_url());
      httplib::Headers auth = {{"dalo-auth-token", token}};
      for (int i = 0; i < kPerThread; ++i) {
        std::string name = "c" + std::to_string(t) + "-" + std::to_string(i);
        auto created = client.Post(org_path("/sddcs"), auth, sddc_config(name, 1).dump(), "application/json");
        if (!created || created->status != 201) {
          // Failures are counted here and checked on the main thread after the join, so they can
          // be reported per thread.
          ++failures[t];
          continue;
        }
        json task = json::parse(created->body);
        ids[t].push_back(task["resource_id"]);
        auto read = client.Get(org_path("/tasks/" + task["id"].get<std::string>()), auth);
        auto list = client.Get(org_path("/sddcs"), auth);
        if (!read || read->status != 200 || !list || list->status != 200) ++failures[t];
      }
    });
  }
  for (auto& th : threads) th.join();

  std::set<std::string> unique;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], 0) << "thread " << t;
    unique.insert(ids[t].begin(), ids[t].end());
  }
  // The set drops duplicates, so a size of 8 * 5 = 40 shows both that all creations succeeded and
  // that no two got the same id.
  EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kPerThread));
  json all = get(org_path("/sddcs")).body;
  // The server's own list must hold as many SDDCs as the clients were told about, so a lost write
  // would show here.
  EXPECT_EQ(all.size(), unique.size());
  for (const auto& s : all) EXPECT_EQ(s["sddc_state"], "READY");
}

}  // namespace
}  // namespace qelsim::testing
