/*
 * Guards a create's final read by saving the id, running the read, and turning a success that lost
 * the id into a failure with the id restored.
 */
#include "qel/created_object_read.hpp"

namespace qel {
namespace {

constexpr const char* kKeptTainted =
    "The service reported the object as made, but reading it back found nothing. It is kept in the state, "
    "marked tainted, so that it is not lost: the next refresh forgets it if it does not exist, the next apply "
    "replaces it if it does, and `tofu untaint` keeps it as it is.";

}  // namespace

tfplugin::Result readCreatedObject(tfplugin::ResourceData& d, const std::function<tfplugin::Result()>& read,
                                   const std::string& notFound) {
  const std::string id = d.Id();
  tfplugin::Result result = read();
  // A failed read passes through even if it cleared the id, and an id empty from the start leaves
  // nothing to restore.
  if (!result || !d.Id().empty() || id.empty()) return result;
  d.SetId(id);
  std::string summary = notFound;
  // The first warning wins; later ones do not change the summary.
  for (const auto& diag : result.diagnostics()) {
    if (diag.severity == tfplugin::Diagnostic::Severity::Warning) {
      summary = diag.summary;
      break;
    }
  }
  return tfplugin::Fail(summary, kKeptTainted);
}

}  // namespace qel
