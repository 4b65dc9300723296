// The SDK's check of a provider's own declarations, run before it serves:
// a schema the host would misread (an attribute both required and optional,
// one with no mode, a default on a required attribute, ...) stops the
// plugin at start instead of surfacing as an odd plan. Providers call it in
// their tests too.
#pragma once

#include "tfplugin/diagnostics.hpp"
#include "tfplugin/provider.hpp"
#include "tfplugin/schema.hpp"

namespace tfplugin {

// One error per fault, its summary naming where ("resource qel_sddc:
// attribute num_host: ...").
Result ValidateSchemaMap(const SchemaMap& schema, const std::string& where);
Result ValidateProvider(const Provider& provider);

}  // namespace tfplugin
