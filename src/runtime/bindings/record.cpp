/*
 * Holds the parts of record declarations that need no template: the choice of a binding type for a
 * leaf kind, and the functions CheckNames calls on a repeated name.
 */
#include "runtime/bindings/record.hpp"

namespace plix::bindings {

namespace record_detail {

void DuplicateWireName() {}
void DuplicateNativeName() {}

}  // namespace record_detail

namespace type {

BindingTypePtr NewLeafType(BindingKind kind) {
  switch (kind) {
    case BindingKind::Void: return NewVoidType();
    case BindingKind::Integer: return NewIntegerType();
    case BindingKind::Double: return NewDoubleType();
    case BindingKind::Boolean: return NewBooleanType();
    case BindingKind::String: return NewStringType();
    case BindingKind::Secret: return NewSecretType();
    case BindingKind::Id: return NewIdType();
    case BindingKind::Blob: return NewBlobType();
    case BindingKind::DateTime: return NewDateTimeType();
    case BindingKind::Uri: return NewUriType();
    case BindingKind::Opaque: return NewOpaqueType();
    case BindingKind::AnyError: return NewAnyErrorType();
    // Lists, references and other kinds that need more than their kind give null here; their specs
    // build them directly.
    default: return nullptr;
  }
}

}  // namespace type

}  // namespace plix::bindings
