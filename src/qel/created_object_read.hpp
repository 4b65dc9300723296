// The read that ends a create. A read that finds nothing clears the id,
// which is right on a refresh (the object is gone, the host forgets it) but
// wrong inside a create: the service has just said it made the object, so a
// "not found" there is a lagging replica or a reply that does not fit, and
// an empty id would make the host drop an object that lives on at the
// service. Inside a create such a read keeps the id and fails, so the host
// records the object (tainted) and a destroy or the next refresh settles it.
#pragma once

#include <functional>
#include <string>

#include "tfplugin/diagnostics.hpp"
#include "tfplugin/resource_data.hpp"

namespace qel {

// Runs `read`. When it succeeds but leaves no id, the id it started with is
// put back and the result is a failure whose summary is the read's first
// warning, or `notFound` when it gave none, with a detail that says what
// the host does next. Any other outcome is returned as it is.
tfplugin::Result readCreatedObject(tfplugin::ResourceData& d, const std::function<tfplugin::Result()>& read,
                                   const std::string& notFound);

}  // namespace qel
