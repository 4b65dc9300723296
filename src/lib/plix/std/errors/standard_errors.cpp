/*
 * Supplies the binding types of the standard error records and turns an error value into the
 * matching typed record. The type converter does the conversion and hands back a box holding some
 * record; TakeRecord then finds out which one and moves it into a shared pointer to the common
 * base. Callers thus get one return type whichever binding type they passed.
 */
#include "lib/plix/std/errors/standard_errors.hpp"

#include "runtime/bindings/conversion_errors.hpp"

namespace plix::stderrors {

bindings::ErrorTypePtr InternalServerErrorBindingType() { return bindings::ErrorTypeOf<InternalServerError>(); }
bindings::ErrorTypePtr InvalidArgumentBindingType() { return bindings::ErrorTypeOf<InvalidArgument>(); }
bindings::ErrorTypePtr InvalidRequestBindingType() { return bindings::ErrorTypeOf<InvalidRequest>(); }
bindings::ErrorTypePtr NotFoundBindingType() { return bindings::ErrorTypeOf<NotFound>(); }
bindings::ErrorTypePtr OperationNotFoundBindingType() { return bindings::ErrorTypeOf<OperationNotFound>(); }
bindings::ErrorTypePtr ServiceUnavailableBindingType() { return bindings::ErrorTypeOf<ServiceUnavailable>(); }
bindings::ErrorTypePtr TimedOutBindingType() { return bindings::ErrorTypeOf<TimedOut>(); }
bindings::ErrorTypePtr UnauthenticatedBindingType() { return bindings::ErrorTypeOf<Unauthenticated>(); }
bindings::ErrorTypePtr UnauthorizedBindingType() { return bindings::ErrorTypeOf<Unauthorized>(); }
bindings::ErrorTypePtr UnexpectedInputBindingType() { return bindings::ErrorTypeOf<UnexpectedInput>(); }

namespace {

// The converted record, moved out of its box, as whichever record it is.
template <class... Records>
std::shared_ptr<StandardError> TakeRecord(const bindings::NativeBox& box) {
  // The fold tries the types from left to right. Once a record is found, the conditional keeps it
  // and the lambda is not called again, so the box is moved from at most once. With no match the
  // result stays null.
  std::shared_ptr<StandardError> record;
  ((record = record ? record : [&]() -> std::shared_ptr<StandardError> {
     if (Records* r = box.As<Records>()) return std::make_shared<Records>(std::move(*r));
     return nullptr;
   }()),
   ...);
  return record;
}

}  // namespace

std::expected<std::shared_ptr<StandardError>, l10n::ErrorList> ConvertToStandardError(
    const bindings::TypeConverter& converter, const data::DataValuePtr& errorValue,
    const bindings::BindingTypePtr& bindingType) {
  auto box = converter.ConvertToNativeValue(errorValue, bindingType);
  if (!box) return std::unexpected(std::move(box.error()));
  // A record type missing from this list would convert without error and still end in the
  // InvalidType result below, so a new record has to be added here as well.
  auto record = TakeRecord<InternalServerError, InvalidArgument, InvalidRequest, NotFound, OperationNotFound,
                           ServiceUnavailable, TimedOut, Unauthenticated, Unauthorized, UnexpectedInput>(*box);
  if (!record) return std::unexpected(l10n::ErrorList{bindings::conversion_errors::InvalidType(bindingType->Kind())});
  return record;
}

}  // namespace plix::stderrors
