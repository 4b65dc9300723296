#pragma once
// The SDDC record the service returns, with its resource configuration:
// addresses, URLs, credentials, clusters and hosts.
#include <string>

#include "sim/sim_state.hpp"

namespace qelsim {

// The SDDC's network reverse-proxy URL. It points back at the simulator:
// clients strip "/sks-grixt-manager" and call
// "<rest>/cloud-service/api/v1/infra/..." on what is left.
std::string reverse_proxy_url(const std::string& baseUrl, const Sddc& sddc);

// `base_url` is where clients reach the simulator ("http://127.0.0.1:8990").
json sddc_record(const Sddc& sddc, const SimUser& user, const std::string& baseUrl);

}  // namespace qelsim
