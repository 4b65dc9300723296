// The provider plugin's process entry. The host starts it and talks to it
// over its plugin protocol; run by hand it says so and exits, unless it is
// started with -debug (docs/debugging.md).
#include "qel/provider.hpp"
#include "qel/resource_qel_sddc.hpp"
#include "tfplugin/provider.hpp"

int main(int argc, char** argv) {
  // Immutable tables are built before the first host call can need them.
  qel::storageCapacityTable();
  const tfplugin::ServeOptions options{
      .debug = tfplugin::DebugFlagGiven(argc, argv),
      // Under the names OpenTofu and Terraform give the provider's source.
      .addresses = {"registry.opentofu.org/zandor/qel", "registry.terraform.io/zandor/qel"},
  };
  return tfplugin::Serve([] { return qel::Provider(); }, options);
}
