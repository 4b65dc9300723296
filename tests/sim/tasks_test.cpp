// Task progression over the simulator's clock, the task list and cancel.
#include "sim_fixture.hpp"

#include "sim/task_filter.hpp"

namespace qelsim::testing {
namespace {

class Tasks : public SimFixture {
 protected:
  // Replaces the base SetUp, so the server starts once, with sixty-second tasks. The tests then
  // move the simulator's clock instead of waiting.
  void SetUp() override {
    start(options([&](ServerOptions& o) { o.taskSeconds = 60; }));
  }
  json task(const std::string& id) { return get(org_path("/tasks/" + id)).body; }
};

TEST_F(Tasks, MoveFromStartedThroughInProgressToFinishedAndApplyTheirEffectAtTheEnd) {
  Reply created = post(org_path("/sddcs"), sddc_config("timed", 2));
  std::string taskId = created.body["id"];
  std::string sddc = created.body["resource_id"];
  EXPECT_EQ(task(taskId)["status"], "STARTED");
  EXPECT_EQ(get(org_path("/sddcs/" + sddc)).body["sddc_state"], "DEPLOYING");

  advance_clock(30);
  json half = task(taskId);
  EXPECT_EQ(half["status"], "IN_PROGRESS");
  // 30 of 60 seconds gives 50 percent. The 30 seconds that remain are reported as one minute, so
  // the estimate is rounded up.
  EXPECT_EQ(half["progress_percent"], 50);
  EXPECT_EQ(half["estimated_remaining_minutes"], 1);
  EXPECT_TRUE(half.contains("phase_in_progress"));
  EXPECT_EQ(get(org_path("/sddcs/" + sddc)).body["sddc_state"], "DEPLOYING");

  // 30 + 31 = 61 seconds, just past the end of the task.
  advance_clock(31);
  // The effect applies whether or not anyone reads the task.
  EXPECT_EQ(get(org_path("/sddcs/" + sddc)).body["sddc_state"], "READY");
  json done = task(taskId);
  EXPECT_EQ(done["status"], "FINISHED");
  EXPECT_EQ(done["progress_percent"], 100);
  EXPECT_TRUE(done.contains("end_time"));
}

TEST_F(Tasks, CancelEndsARunningTaskAndUndoesItsWork) {
  Reply created = post(org_path("/sddcs"), sddc_config("canceled", 1));
  std::string taskId = created.body["id"];
  Reply canceled = post(org_path("/tasks/" + taskId + "?action=cancel"));
  ASSERT_EQ(canceled.status, 200);
  EXPECT_EQ(canceled.body["status"], "CANCELED");
  // Canceling the task leaves the SDDC as FAILED, whereas deleting it during provisioning cancels
  // the same task but leads to DELETING.
  EXPECT_EQ(get(org_path("/sddcs/" + created.body["resource_id"].get<std::string>())).body["sddc_state"], "FAILED");
  EXPECT_EQ(post(org_path("/tasks/" + taskId + "?action=cancel")).status, 400) << "already ended";
  // The task has already ended by now, so this request would be refused for a known action as
  // well.
  EXPECT_EQ(post(org_path("/tasks/" + taskId + "?action=rewind")).status, 400);
}

TEST_F(Tasks, HostChangesWaitForTheSddcAndForEachOther) {
  std::string sddc = post(org_path("/sddcs"), sddc_config("busy", 2)).body["resource_id"];
  EXPECT_EQ(post(org_path("/sddcs/" + sddc + "/hyxs?action=add"), {{"num_hosts", 1}}).status, 400) << "still deploying";
  advance_clock(60);
  // Accepted once the creation has finished. The clock then stands still, so this task is still
  // running when the next request comes and is refused.
  ASSERT_EQ(post(org_path("/sddcs/" + sddc + "/hyxs?action=add"), {{"num_hosts", 1}}).status, 201);
  EXPECT_EQ(post(org_path("/sddcs/" + sddc + "/hyxs?action=add"), {{"num_hosts", 1}}).status, 400) << "one at a time";
}

TEST_F(Tasks, ListFiltersOnMembers) {
  // This is the id of the task, not of the SDDC, because the list below holds tasks.
  std::string first = post(org_path("/sddcs"), sddc_config("a", 1)).body["id"];
  // Finishes the first task before the second exists, so the filter on FINISHED has exactly one
  // match out of two.
  advance_clock(60);
  post(org_path("/sddcs"), sddc_config("b", 1));
  Reply all = get(org_path("/tasks"));
  EXPECT_EQ(all.body.size(), 2u);
  // "%24" is the encoded "$" of the parameter name. The filter itself holds spaces and quotes and
  // has to be encoded too.
  Reply finished =
      get(org_path("/tasks?%24filter=") +
          httplib::detail::encode_query_param("(status eq 'FINISHED') and (task_type eq 'SDDC-PROVISION')"));
  ASSERT_EQ(finished.status, 200) << finished.text;
  ASSERT_EQ(finished.body.size(), 1u);
  EXPECT_EQ(finished.body[0]["id"], first);
  EXPECT_EQ(get(org_path("/tasks?%24filter=") + httplib::detail::encode_query_param("status gt 'A'")).status, 400);
}

TEST(TaskFilter, Parses) {
  // An empty text is a valid filter with no clauses. Refused are a value without quotes, an
  // unknown member and "or". For refused texts the clause count is not looked at.
  struct Case {
    const char* text;
    bool ok;
    size_t clauses;
  } cases[] = {
      {"", true, 0},
      {"status eq 'FINISHED'", true, 1},
      {"(status eq 'FINISHED') and (resource_id eq 'x-1')", true, 2},
      {"status eq FINISHED", false, 0},
      {"owner eq 'me'", false, 0},
      {"status eq 'A' or status eq 'B'", false, 0},
  };
  for (const auto& c : cases) {
    auto f = parse_task_filter(c.text);
    EXPECT_EQ(f.has_value(), c.ok) << c.text;
    if (f) {
      EXPECT_EQ(f->size(), c.clauses) << c.text;
    }
  }
}

TEST_F(Tasks, DisasterRecoveryTasksAreNotCoreTasks) {
  // Starts again with default options, because `create_ready_sddc` expects the creation to be
  // finished by its next request.
  start();
  std::string sddc = create_ready_sddc();
  // Both kinds of task belong to the same organisation but are read under different paths. Each id
  // is looked up under the other path and must not be found there.
  std::string drTask = post(draas_path("/sddcs/" + sddc + "/site-recovery"), nullptr).body["id"];
  EXPECT_EQ(get(org_path("/tasks/" + drTask)).status, 404);
  EXPECT_EQ(get(draas_path("/tasks/" + drTask)).status, 200);
  std::string coreTask = post(org_path("/sddcs"), sddc_config("x", 1)).body["id"];
  EXPECT_EQ(get(draas_path("/tasks/" + coreTask)).status, 404);
}

}  // namespace
}  // namespace qelsim::testing
