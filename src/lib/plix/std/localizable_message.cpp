/*
 * Forwards each request to the runtime's function for the same record, so this layer defines no
 * binding types of its own.
 */
#include "lib/plix/std/localizable_message.hpp"

namespace plix::stderrors {

bindings::StructTypePtr LocalizableMessageBindingType() { return bindings::LocalizableMessageType(); }
bindings::StructTypePtr NestedLocalizableMessageBindingType() { return bindings::NestedLocalizableMessageType(); }
bindings::StructTypePtr LocalizationParamBindingType() { return bindings::LocalizationParamType(); }

}  // namespace plix::stderrors
