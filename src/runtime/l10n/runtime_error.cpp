/*
 * Turns a message key and its arguments into an Error. The text comes from one formatter shared by
 * the whole process, is written to the runtime log, and then travels in the Error together with
 * the key and the arguments. The first error raised also pays for loading the English catalogue;
 * later ones reuse it.
 */
#include "runtime/l10n/runtime_error.hpp"

#include <sstream>

#include "runtime/l10n/message_factory.hpp"
#include "runtime/l10n/runtime_messages.hpp"
#include "runtime/log/logger.hpp"

namespace plix::l10n {

const MessageFormatter& DefaultRuntimeFormatter() {
  // A function-local static is initialised exactly once, even when several
  // threads raise their first runtime error together.
  static const std::unique_ptr<MessageFactory> factory = [] {
    auto made = NewMessageFactoryWithSettings();
    std::istringstream text{std::string(RuntimeMessagesEnglish())};
    // A catalogue that does not load is reported and nothing more: the factory is still returned
    // and kept, so raising the error that led here goes on, and the load is not tried again.
    if (!made->AddBundle("en", text)) log::RuntimeLogger().Error("Error creating runtime message factory");
    return made;
  }();
  return factory->GetDefaultFormatter();
}

Error NewRuntimeError(const std::string& key, const ErrorArgs& args) {
  std::string text = DefaultRuntimeFormatter().GetLocalizedMessage(key, args);
  // Logging has to come before the return, which moves the text into the Error and leaves this
  // string without a dependable value.
  log::RuntimeLogger().Error(text);
  return Error(key, std::move(text), args);
}

Error NewRuntimeErrorNoParam(const std::string& key) { return NewRuntimeError(key, {}); }

}  // namespace plix::l10n
