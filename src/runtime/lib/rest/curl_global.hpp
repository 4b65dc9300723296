#pragma once

namespace plix::rest {

// Initialises the transport library once per process; cheap after the first
// call and safe to call from any thread.
void EnsureCurlGlobalInit();

}  // namespace plix::rest
