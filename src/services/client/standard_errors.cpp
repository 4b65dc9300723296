/*
 * Builds DeclaredError records that tie together a standard error's type name, identifier, binding
 * type function and HTTP status. Declares does the assembly for both uses: the shared CommonErrors
 * list, and the small functions in errors that let an operation give its own status.
 */
#include "services/client/standard_errors.hpp"

#include "lib/plix/std/errors/standard_errors.hpp"

namespace qel::services::client {

namespace stderrors = plix::stderrors;

namespace {

// E supplies only the identifier; the type name and the binding function come from the caller and
// must be for the same error, which the compiler does not check. The function is passed on as a
// pointer and not called here.
template <class E>
DeclaredError Declares(std::string typeName, plix::bindings::ErrorTypePtr (*bindingType)(), std::int64_t status) {
  return {std::move(typeName), std::string(E::kIdentifier), bindingType, status};
}

}  // namespace

const std::vector<DeclaredError>& CommonErrors() {
  // Built on the first call and then shared, so the returned reference stays valid until the
  // program shuts down.
  static const std::vector<DeclaredError> kCommon = {
      Declares<stderrors::InternalServerError>("InternalServerError", &stderrors::InternalServerErrorBindingType, 0),
      Declares<stderrors::InvalidArgument>("InvalidArgument", &stderrors::InvalidArgumentBindingType, 0),
      Declares<stderrors::OperationNotFound>("OperationNotFound", &stderrors::OperationNotFoundBindingType, 0),
      Declares<stderrors::UnexpectedInput>("UnexpectedInput", &stderrors::UnexpectedInputBindingType, 0),
      Declares<stderrors::ServiceUnavailable>("ServiceUnavailable", &stderrors::ServiceUnavailableBindingType, 0),
      Declares<stderrors::TimedOut>("TimedOut", &stderrors::TimedOutBindingType, 0),
  };
  return kCommon;
}

namespace errors {

// InternalServerError(500) yields the same type name and identifier as the entry in CommonErrors,
// but with status 500 instead of 0.
DeclaredError InternalServerError(std::int64_t status) {
  return Declares<stderrors::InternalServerError>("InternalServerError", &stderrors::InternalServerErrorBindingType,
                                                  status);
}
DeclaredError InvalidRequest(std::int64_t status) {
  return Declares<stderrors::InvalidRequest>("InvalidRequest", &stderrors::InvalidRequestBindingType, status);
}
DeclaredError NotFound(std::int64_t status) {
  return Declares<stderrors::NotFound>("NotFound", &stderrors::NotFoundBindingType, status);
}
DeclaredError ServiceUnavailable(std::int64_t status) {
  return Declares<stderrors::ServiceUnavailable>("ServiceUnavailable", &stderrors::ServiceUnavailableBindingType,
                                                 status);
}
DeclaredError Unauthenticated(std::int64_t status) {
  return Declares<stderrors::Unauthenticated>("Unauthenticated", &stderrors::UnauthenticatedBindingType, status);
}
DeclaredError Unauthorized(std::int64_t status) {
  return Declares<stderrors::Unauthorized>("Unauthorized", &stderrors::UnauthorizedBindingType, status);
}

}  // namespace errors

}  // namespace qel::services::client
