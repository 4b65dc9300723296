/*
 * Checks service URLs and warns about those that would carry tokens unencrypted. splitUrl does the
 * parsing for both purposes: it yields the scheme and host, or a phrase saying what is wrong.
 * Validation turns that phrase into an error message, whereas the clear-text check ignores it and
 * stays silent about a URL it cannot split.
 */
#include "qel/url_checks.hpp"

#include <algorithm>
#include <cctype>

namespace qel {
namespace {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // as written, brackets of an IPv6 address removed
};

std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The problem pointer must not be null, since each failing path writes through it; on success it
// is left untouched.
std::optional<UrlParts> splitUrl(std::string_view url, std::string* problem) {
  const auto separator = url.find("://");
  if (separator == std::string_view::npos) {
    *problem = "it has no scheme (write http:// or https:// in front of the host)";
    return std::nullopt;
  }
  UrlParts parts{lower(url.substr(0, separator)), ""};
  if (parts.scheme != "http" && parts.scheme != "https") {
    *problem = "its scheme is \"" + parts.scheme + "\", not http or https";
    return std::nullopt;
  }
  const std::string_view rest = url.substr(separator + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) {
    *problem = "it holds user information (\"user@\"); credentials come from refresh_token, never from a URL";
    return std::nullopt;
  }
  std::string_view host = authority;
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    if (close == std::string_view::npos) {
      *problem = "its IPv6 address has no closing \"]\"";
      return std::nullopt;
    }
    // The brackets go and so does a port after them: "[::1]:8080" has its closing bracket at index
    // 4, which leaves the three characters "::1".
    host = host.substr(1, close - 1);
  } else {
    // A port is dropped, so "host:8443" becomes "host"; without a colon, find returns npos and
    // substr keeps the whole text.
    host = host.substr(0, host.find(':'));
  }
  if (host.empty()) {
    *problem = "it names no host";
    return std::nullopt;
  }
  parts.host = std::string(host);
  return parts;
}

bool isLoopback(std::string_view host) {
  const std::string name = lower(host);
  return name == "localhost" || name.ends_with(".localhost") || name.starts_with("127.") || name == "::1";
}

}  // namespace

std::optional<std::string> urlProblem(std::string_view url) {
  std::string problem;
  if (!splitUrl(url, &problem)) return problem;
  return std::nullopt;
}

tfplugin::ValidateFunc validateServiceUrl() {
  return [](const tfplugin::Value& value, const std::string& key) -> std::vector<std::string> {
    const std::string url = value.AsString();
    // An empty value is accepted here, so this check does not make the attribute required.
    if (url.empty()) return {};
    if (auto problem = urlProblem(url)) {
      return {"expected " + key + " to be an http or https URL such as \"https://host.example.com\", got \"" + url +
              "\": " + *problem};
    }
    return {};
  };
}

bool sendsInClear(std::string_view url) {
  std::string problem;
  auto parts = splitUrl(url, &problem);
  // Plain http to "localhost" gives false because that traffic stays on the machine; plain http to
  // "example.com" gives true.
  return parts && parts->scheme == "http" && !isLoopback(parts->host);
}

tfplugin::Result warnIfInClear(const std::string& attribute, std::string_view url) {
  if (!sendsInClear(url)) return tfplugin::Ok();
  tfplugin::Result r;
  r.Add(tfplugin::Diagnostic{
      .severity = tfplugin::Diagnostic::Severity::Warning,
      .summary = attribute + " is a plain http:// URL",
      .detail = "\"" + std::string(url) +
                "\" is not https: the refresh token and the access tokens would travel in clear over the network. "
                "Use an https:// URL unless the whole path to that host is trusted.",
      .attributePath = {attribute}});
  return r;
}

}  // namespace qel
