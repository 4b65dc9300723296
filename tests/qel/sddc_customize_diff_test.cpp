#include <gtest/gtest.h>

#include "qel/resource_qel_sddc.hpp"
#include "tfplugin/test_support.hpp"

namespace qel {
namespace {

struct DiffCase {
  const char* name;
  tfplugin::Value hostInstanceType;
  tfplugin::Value storageCapacity;
  const char* expectedError;  // nullptr: the plan passes
};

class SddcCustomizeDiffTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(SddcCustomizeDiffTest, ChecksStorageAgainstInstanceType) {
  const DiffCase& c = GetParam();
  const tfplugin::Resource sddc = resourceSddc();
  const auto diff = tfplugin::test::NewResourceDiff(
      sddc, {}, {{"host_instance_type", c.hostInstanceType}, {"storage_capacity", c.storageCapacity}});
  tfplugin::Context ctx;

  const tfplugin::Result status = sddc.customizeDiff(ctx, *diff, {});

  if (c.expectedError == nullptr) {
    EXPECT_TRUE(status) << status.Message();
  } else {
    ASSERT_FALSE(status);
    EXPECT_EQ(status.Message(), c.expectedError);
    // Shown at the attribute, not at the resource block.
    EXPECT_EQ(status.diagnostics().front().attributePath, std::vector<std::string>{"storage_capacity"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SddcCustomizeDiffTest,
    ::testing::Values(DiffCase{"i3_with_capacity", "I3_METAL", "15TB",
                               "storage_capacity is not supported for host_instance_type \"I3_METAL\""},
                      DiffCase{"i3_without_capacity", "I3_METAL", tfplugin::Value(), nullptr},
                      DiffCase{"r5_without_capacity", "R5_METAL", tfplugin::Value(),
                               "storage_capacity is required for host_instance_type \"R5_METAL\""},
                      DiffCase{"r5_with_empty_capacity", "R5_METAL", "",
                               "storage_capacity is required for host_instance_type \"R5_METAL\""},
                      DiffCase{"r5_with_capacity", "R5_METAL", "15TB", nullptr},
                      DiffCase{"no_type_with_capacity", tfplugin::Value(), "15TB", nullptr},
                      DiffCase{"no_type_no_capacity", tfplugin::Value(), tfplugin::Value(), nullptr},
        // An instance type not known until apply puts no constraint on the plan.
                      DiffCase{"unknown_type_with_capacity", tfplugin::Value::Unknown(), "15TB", nullptr},
        // A capacity not known until apply is judged at apply, not here.
                      DiffCase{"r5_with_unknown_capacity", "R5_METAL", tfplugin::Value::Unknown(), nullptr},
                      DiffCase{"i3_with_unknown_capacity", "I3_METAL", tfplugin::Value::Unknown(), nullptr},
        // Case matters: only the exact names carry a rule.
                      DiffCase{"lower_case_type", "i3_metal", "15TB", nullptr}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace qel
