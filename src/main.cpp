// The provider plugin's process entry. The host starts it and talks to it
// over its plugin protocol; run by hand it says so and exits.
#include "qel/provider.hpp"
#include "qel/resource_qel_sddc.hpp"
#include "tfplugin/provider.hpp"

int main() {
  // Immutable tables are built before the first host call can need them.
  qel::storageCapacityTable();
  return tfplugin::Serve([] { return qel::Provider(); });
}
