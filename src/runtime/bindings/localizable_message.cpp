/*
 * Makes the binding types of the three message records through StructTypeOf, which finds each by
 * its C++ type.
 */
#include "runtime/bindings/localizable_message.hpp"

namespace plix::bindings {

StructTypePtr LocalizableMessageType() { return StructTypeOf<LocalizableMessage>(); }
StructTypePtr LocalizationParamType() { return StructTypeOf<LocalizationParam>(); }
StructTypePtr NestedLocalizableMessageType() { return StructTypeOf<NestedLocalizableMessage>(); }

}  // namespace plix::bindings
