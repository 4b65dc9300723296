#pragma once

// The per-call context: the application context (text properties sent with
// the call) and the security context (credentials), if any.

#include <expected>
#include <memory>

#include "runtime/core/application_context.hpp"
#include "runtime/l10n/message_factory.hpp"
#include "runtime/l10n/message_formatter.hpp"
#include "runtime/l10n/plain_error.hpp"
#include "runtime/security/security_context.hpp"

namespace plix::core {

class ExecutionContext {
 public:
  ExecutionContext(ApplicationContextPtr applicationContext, security::SecurityContextPtr securityContext)
      : applicationContext_(std::move(applicationContext)), securityContext_(std::move(securityContext)) {}

  const security::SecurityContextPtr& SecurityContext() const { return securityContext_; }
  const ApplicationContextPtr& ApplicationContext() const { return applicationContext_; }
  void SetSecurityContext(security::SecurityContextPtr context) { securityContext_ = std::move(context); }

  // A formatter for the context's "accept-language", "format-locale" and
  // "timezone" properties; the factory's default one without an
  // application context.
  std::expected<l10n::MessageFormatter, l10n::PlainError> GetMessageFormatter(
      const l10n::MessageFactory& factory) const;

 private:
  ApplicationContextPtr applicationContext_;
  security::SecurityContextPtr securityContext_;
};

using ExecutionContextPtr = std::shared_ptr<ExecutionContext>;

// A missing application context is replaced by a new empty one.
ExecutionContextPtr NewExecutionContext(ApplicationContextPtr applicationContext,
                                        security::SecurityContextPtr securityContext);

// The message formatter for a call that may have no execution context.
std::expected<l10n::MessageFormatter, l10n::PlainError> GetMessageFormatter(const ExecutionContext* context,
                                                                            const l10n::MessageFactory& factory);

}  // namespace plix::core
