// For a provider's own unit tests: the SDK's state accessor, diff view and
// configuration checks over plain attribute values, without a host.
#pragma once

#include <memory>

#include "tfplugin/diagnostics.hpp"
#include "tfplugin/provider.hpp"
#include "tfplugin/resource.hpp"

namespace tfplugin::test {

// The accessor a handler of `resource` gets: `prior` is the state before
// the call (empty: a create), `current` the planned or stored values.
// Attributes not given are null.
std::unique_ptr<ResourceData> NewResourceData(const Resource& resource, ValueMap prior, ValueMap current);

// The accessor the configure function gets, defaults applied.
std::unique_ptr<ResourceData> NewProviderConfig(const Provider& provider, ValueMap config);

// The values an accessor made by the functions above holds now, as an object.
Value StateOf(const ResourceData& data);

// What the diff customiser of `resource` sees.
std::unique_ptr<ResourceDiff> NewResourceDiff(const Resource& resource, ValueMap prior, ValueMap planned);

// The diagnostics the host would show for this configuration of the
// resource or data source (validators and missing required attributes).
Diagnostics ValidateResourceConfig(const Resource& resource, ValueMap config);

}  // namespace tfplugin::test
