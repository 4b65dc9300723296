// The checks of the URLs a configuration names (`qel_url`, `dalo_url`,
// `grixt_reverse_proxy_url`): refused at validate when they are no http or
// https URL with a host, warned about when they would carry tokens in clear
// to another machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tfplugin/diagnostics.hpp"
#include "tfplugin/validation.hpp"

namespace qel {

// Why `url` is not an http or https URL with a host and without user
// information; nothing when it is one.
std::optional<std::string> urlProblem(std::string_view url);

// The validator of a URL attribute; the empty string passes (it means the
// built-in endpoint where there is one, and a required attribute is
// checked for presence by the host).
tfplugin::ValidateFunc validateServiceUrl();

// Whether `url` is a plain http URL to a host that is not this machine's
// loopback address.
bool sendsInClear(std::string_view url);

// The warning about a plain http URL in `attribute`, at its path; success
// when the URL is https, a loopback address, or not a URL at all.
tfplugin::Result warnIfInClear(const std::string& attribute, std::string_view url);

}  // namespace qel
