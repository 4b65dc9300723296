// Our schema, diagnostics and paths in the host's protocol messages.
#pragma once

#include <string>

#include "tfplugin/diagnostics.hpp"
#include "tfplugin/internal/block.hpp"
#include "tfplugin/internal/defaults.hpp"
#include "tfplugin/proto/tfplugin5.pb.h"

namespace tfplugin::internal {

// The type constraint of an attribute as compact JSON ("string",
// ["list","string"], ["list",["object",{...}]]).
std::string TypeConstraintJson(const Attribute& attr);

tfplugin5::Schema SchemaToProto(const Block& block, const std::string& description);

void PathToProto(const Path& path, tfplugin5::AttributePath* out);

void DiagnosticsToProto(const Diagnostics& diags, google::protobuf::RepeatedPtrField<tfplugin5::Diagnostic>* out);

}  // namespace tfplugin::internal
