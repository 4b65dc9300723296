/*
 * Creates execution contexts and picks the message formatter for a call. The member function
 * forwards to the free one, which also handles a null context.
 */
#include "runtime/core/execution_context.hpp"

namespace plix::core {

std::expected<l10n::MessageFormatter, l10n::PlainError> ExecutionContext::GetMessageFormatter(
    const l10n::MessageFactory& factory) const {
  // The core:: qualifier is needed: the bare name would find this member function, which hides the
  // free one.
  return core::GetMessageFormatter(this, factory);
}

std::expected<l10n::MessageFormatter, l10n::PlainError> GetMessageFormatter(const ExecutionContext* context,
                                                                            const l10n::MessageFactory& factory) {
  // The application context is tested too, because the ExecutionContext constructor accepts null;
  // only NewExecutionContext fills it in.
  if (!context || !context->ApplicationContext()) return factory.GetDefaultFormatter();
  const auto& properties = *context->ApplicationContext();
  return factory.GetFormatterForLocalizationParams(properties.GetProperty(kAcceptLanguageKey),
                                                   properties.GetProperty(kFormatLocaleKey),
                                                   properties.GetProperty(kTimezoneKey));
}

ExecutionContextPtr NewExecutionContext(ApplicationContextPtr applicationContext,
                                        security::SecurityContextPtr securityContext) {
  if (!applicationContext) applicationContext = NewApplicationContext();
  return std::make_shared<ExecutionContext>(std::move(applicationContext), std::move(securityContext));
}

}  // namespace plix::core
