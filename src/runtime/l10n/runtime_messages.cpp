/*
 * Keeps the runtime's English texts inside the binary as one string constant and hands out a view
 * of it, so no catalogue file has to be found at run time. DefaultRuntimeFormatter reads the text
 * once into the "en" bundle, and NewRuntimeError then finds messages by key. Keys and placeholder
 * names are therefore a contract with the code that raises errors: a renamed key yields the
 * "Unknown message ID" text, and a renamed placeholder stays unfilled and is logged along with the
 * argument that no longer matches.
 */
#include "runtime/l10n/runtime_messages.hpp"

namespace plix::l10n {

// One message per line, "key = text"; placeholders are parameter names in
// braces. Lines starting with "#" are comments.
std::string_view RuntimeMessagesEnglish() {
  // A raw string, so quotes, braces and parentheses stand as written; only the closing delimiter
  // with its tag may not occur in a message. Everything between the delimiters is data, so remarks
  // need a leading "#", as a C++ comment would become catalogue text. The single quotes around
  // placeholders belong to the message: plix.data.structure.field.missing with fieldName "id" and
  // structName "Host" gives "Field 'id' missing from structure 'Host'". Argument names differ
  // between similar lines: plix.protocol.client.request.error takes errMsg, while
  // plix.method.invoke.exception takes errorMessage, so look at the line before raising its key.
  static constexpr std::string_view kText = R"catalog(
# General
plix.connection = Unable to connect to the server at '{url}'
plix.server.timedout = Request Timed out
plix.server.unavailable = Service not available
plix.server.response.error = Error in the server response: '{errorMessage}'

# Bindings and type conversion
plix.bindings.input.param.invalid = Invalid input parameter '{param}'
plix.bindings.skeleton.task.invalidstate = Task '{taskId}' is in an invalid state '{state}'
plix.bindings.stub.jsonrpc.unsupported = JSON-RPC requests are not supported by this stub
plix.bindings.stub.rest_metadata.unavailable = REST metadata not available for invocation
plix.bindings.stub.rest_metadata.type.mismatch = Connection metadata type invalid
plix.bindings.typeconverter.unexpected.runtime.value = Expected a value of type '{expectedType}', but received a value of type '{actualType}'
plix.bindings.typeconverter.invalid.type = Unexpected binding type '{bindingType}'
plix.bindings.typeconverter.nil.type = Binding type cannot be nil
plix.bindings.typeconverter.uri.invalid = Error parsing URI value '{uriValue}': '{errorMessage}'
plix.bindings.typeconverter.struct.field.invalid = Invalid field '{fieldName}' in structure '{structName}'
plix.bindings.typeconverter.struct.field.missing = Field '{fieldName}' missing from structure '{structName}'
plix.bindings.typeconverter.list.entry.invalid = The value at index '{index}' of the list is invalid
plix.bindings.typeconverter.dict.key.invalid = Invalid value for key
plix.bindings.typeconverter.dict.value.invalid = Invalid value for key '{key}'
plix.bindings.typeconverter.dict.missing.key = Map entry is missing its key
plix.bindings.typeconverter.datetime.invalid = Error parsing datetime object '{dateTime}' to '{plixFormat}' format: '{errorMessage}'
plix.bindings.typeconverter.datetime.deserialize.day.invalid = Invalid day '{day}' in datetime '{dateTime}'
plix.bindings.typeconverter.datetime.deserialize.hour.invalid = Invalid hour '{hour}' in datetime '{dateTime}'
plix.bindings.typeconverter.datetime.deserialize.invalid.format = Datetime '{dateTime}' does not match the format '{plixFormat}'
plix.bindings.typeconverter.datetime.deserialize.invalid.time = Invalid time in datetime '{dateTime}'
plix.bindings.typeconverter.datetime.deserialize.minute.invalid = Invalid minute '{minute}' in datetime '{dateTime}'
plix.bindings.typeconverter.datetime.deserialize.month.invalid = Invalid month '{month}' in datetime '{dateTime}'
plix.bindings.typeconverter.datetime.deserialize.second.invalid = Invalid second '{second}' in datetime '{dateTime}'
plix.bindings.typeconverter.datetime.serialize.invalid.tz = Datetime '{dateTime}' must be in UTC to be serialized
plix.bindings.typeconverter.value.nil = Value of element cannot be nil
plix.bindings.typeconverter.set.invalid = Invalid element in set
plix.bindings.typeconverter.set.duplicate.element = Duplicate element '{element}' in set
plix.bindings.typeconverter.map.duplicate.key = Duplicate key '{key}' in map
plix.bindings.typeconverter.enum.invalid.enum.type = Invalid enumeration type '{enumType}'
plix.bindings.typeconverter.unexpected.enum.type = Expected an enumeration of type '{expectedType}', but got '{actualType}'
plix.bindings.typeconverter.unexpected.error.type = Expected an error of type '{expectedType}', but got '{actualType}'
plix.bindings.typeconverter.unexpected.struct.class = Expected a structure class '{expectedType}', but got '{actualType}'
plix.bindings.typeconverter.unexpected.struct.type = Expected a structure of type '{expectedType}', but got '{actualType}'
plix.bindings.typeconverter.voiddef.expect.null = A void value must be nil, but got a value of type '{actualType}'
plix.bindings.typeconverter.invalid = Invalid value for type conversion: '{errorMessage}'
plix.bindings.typeconverter.blob.base64.decode.error = Error in base64 decoding '{errMsg}'

# Data values and definitions
plix.data.invalid = Invalid data value: '{errorMessage}'
plix.data.invalid.double.inf = Double value '{value}' is not a finite number
plix.data.invalid.json.number = json.Number neither Int64 nor Float64
plix.data.definition.mismatch = Data definition mismatch: expected '{expectedType}', but got '{actualType}'
plix.data.definition.list.mismatch = List element definition mismatch: expected '{expectedType}', but got '{actualType}'
plix.data.dynamicstruct.validate.mismatch = Dynamic structure field '{fieldName}' has a value of type '{actualType}' that is not allowed
plix.data.list.add = Cannot add a nil value to a list
plix.data.list.invalid.entry = The value '{value}' at index '{index}' in the list is invalid
plix.data.opaque.definition.null.value = Expected non-nil value got nil value
plix.data.optional.construct = An optional value cannot be constructed from a value of type '{actualType}'
plix.data.optional.getvalue.mismatch = The optional holds a value of another type than requested
plix.data.optional.getvalue.unset = The optional value is not set
plix.data.optional.mismatch = Optional value mismatch: expected '{expectedType}', but got '{actualType}'
plix.data.optional.validate = Invalid value inside optional of type '{expectedType}'
plix.data.validate.mismatch = Type mismatch - expected an object of type '{expectedType}', but got '{actualType}'
plix.data.structref.not.resolved = Structure reference of type '{referenceType}' is not resolved
plix.data.structref.structure.not.defined = Cannot resolve structure reference, because structure '{referenceType}' is not defined
plix.data.structref.already.resolved = Structure reference of type '{referenceType}' is already resolved
plix.data.structref.resolve.type.mismatch = Structure reference of type '{referenceType}' cannot be resolved with structure '{structName}'
plix.data.structure.field.missing = Field '{fieldName}' missing from structure '{structName}'
plix.data.structure.field.invalid = Invalid field '{fieldName}' in structure '{structName}'
plix.data.structure.field.extra = Unexpected extra field '{fieldName}' in structure '{structName}'
plix.data.structure.field.unexpected = Field '{fieldName}' is not expected in structure '{structName}'
plix.data.structure.name.mismatch = Name mismatch for structure. Expected '{expectedName}', but got '{actualName}'
plix.data.structure.dynamic.invalid = Expected valid fields of structure '{structName}'
plix.data.structure.getfield.mismatch = Field '{fieldName}' of structure '{structName}' has another type than requested
plix.data.structure.getfield.unknown = Structure '{structName}' has no field '{fieldName}'
plix.data.structure.setfield.invalid = Cannot set field '{fieldName}' of structure '{structName}'
plix.data.structure.setfield.null = Cannot set field '{fieldName}' of structure '{structName}' to nil
plix.data.structure.union.extra = Field '{fieldName}' is not allowed for the case '{caseValue}' of union '{unionName}'
plix.data.structure.union.missing = Field '{fieldName}' is required for the case '{caseValue}' of union '{unionName}'
plix.data.structure.isoneof.value.invalid = Value '{value}' of field '{fieldName}' is not one of the allowed values
plix.decimal.canonicalization = Cannot canonicalize decimal value '{value}'

# Serializers
plix.data.serializers.rest.datavalue.error = Error serializing DataValue of type '{type}'
plix.data.serializers.rest.metadata.value.nil = Rest metadata cannot be nil
plix.data.serializers.rest.nested.invalid.args = Parameter {param} doesnot have valid binding to be returned.
plix.data.serializers.rest.unsupported_data_value = Data value of type '{type}' is not supported to be serialized as part of REST request URL
plix.data.serializers.rest.marshall.error = Error serializing the REST request: '{errorMessage}'
plix.data.serializers.rest.path_param.dot_segment = Path parameter '{param}' cannot be '{value}': it would change the path of the request
plix.data.serializers.unsupported.json.type = Could not determine appropriate DataValue for json type '{jsonType}'
plix.data.serializers.json.too.many.values = The JSON text holds more than {limit} values, the limit of one reply
plix.data.serializers.json.marshall.error = Error converting the object to byte stream: '{errorMessage}'
plix.data.serializers.invalid.type = Cannot serialize a value of type '{type}'
plix.data.serializers.python.unsupported.python.type = Unsupported native type '{type}' for serialization
plix.data.serializers.security_context.unsupported = Security context of scheme '{schemeId}' cannot be serialized
plix.json.read.field.extra = Unexpected extra field '{fieldName}' while reading JSON
plix.json.read.field.missing = Field '{fieldName}' missing while reading JSON
plix.json.read.notimplemented = Reading JSON of type '{type}' is not implemented
plix.json.write.notimplemented = Writing JSON of type '{type}' is not implemented
plix.signature.canonicalization = Cannot canonicalize the request for signing: '{errorMessage}'

# Introspection, metadata and methods
plix.introspection.invalid.type = Invalid type '{type}' in introspection data
plix.introspection.operation.service.not_found = Service '{serviceId}' of operation '{operationId}' not found
plix.introspection.service.not_found = Service '{serviceId}' not found
plix.introspection.operation.not_found = Operation '{operationId}' not found in service '{serviceId}'
plix.metadata.parser.failure = Error parsing metadata: '{errorMessage}'
plix.method.input.invalid.interface = Invalid interface '{interfaceName}' in method input
plix.method.input.invalid.method = Invalid method '{methodName}' of interface '{interfaceName}'
plix.method.input.invalid = Invalid input for method '{methodName}'
plix.method.input.invalid.definition = Input of method '{methodName}' does not match its definition
plix.method.invoke.exception = Error invoking method '{methodName}': '{errorMessage}'
plix.method.notimplemented = Method '{methodName}' is not implemented
plix.method.output.invalid = Invalid output of method '{methodName}'
plix.method.output.invalid.definition = Output of method '{methodName}' does not match its definition
plix.method.output.invalid.null = Method '{methodName}' returned nil output
plix.method.status.errors.invalid = Method '{methodName}' reported an error '{errorName}' it does not declare
plix.provider.interface.duplicate = Interface '{interfaceName}' is already registered with the provider
plix.provider.interposer.already.added = Interposer '{interposer}' has already been added
plix.provider.interposer.already.removed = Interposer '{interposer}' has already been removed
plix.task.invalid.error = Task '{taskId}' finished with an invalid error
plix.task.invalid.result = Task '{taskId}' finished with an invalid result

# Security
plix.security.authentication.certificate.invalid = Unable to verify server certificate
plix.security.authentication.scheme.invalid = Invalid authentication scheme '{schemeId}'
plix.security.authentication.invalid = Invalid authentication data
plix.security.authentication.failed = Authentication failed
plix.security.authentication.exception = Error during authentication: '{errorMessage}'
plix.security.authentication.metadata.invalid = Invalid authentication metadata for operation '{operationId}'
plix.security.authentication.scheme = Authentication scheme '{schemeId}' is required
plix.security.authorization.exception = Error during authorization: '{errorMessage}'
plix.security.authorization.invalid = The caller is not authorized to perform this operation
plix.security.sso.digest.invalid = Invalid digest in SSO token
plix.security.sso.hash.invalid = Invalid hash algorithm '{algorithm}' in SSO token
plix.security.sso.pubkey.invalid = Invalid public key for SSO token verification
plix.security.sso.pvtkey.invalid = Invalid private key for SSO token signing
plix.security.sso.samltoken.invalid = Invalid SAML token
plix.security.sso.signature.invalid = Invalid signature in SSO token
plix.security.sso.signature.algorithm.invalid = Invalid signature algorithm '{algorithm}'

# REST protocol
plix.protocol.server.rest.param.invalid_value = Invalid value '{value}' for parameter '{param}'
plix.protocol.server.rest.param.invalid_type = Invalid type for parameter '{param}': expected '{expectedType}'
plix.protocol.server.rest.param.name_type_map_not_found = No type information for parameter '{param}'
plix.protocol.server.rest.param.unsupport_type = Parameter '{param}' has an unsupported type '{type}'
plix.protocol.server.rest.param.body_parse_error = Error parsing the request body: '{errorMessage}'
plix.protocol.server.rest.param.bodyfield_parse_invalid = Invalid field '{fieldName}' in the request body
plix.protocol.server.rest.param.body.unsupport_type = The request body has an unsupported type '{type}'
plix.protocol.server.rest.param.body.unexpected = The request has an unexpected body
plix.protocol.server.rest.response.not_structure = Response result is not a structure type
plix.protocol.server.rest.response.unsupport_type = The response has an unsupported type '{type}'
plix.protocol.server.rest.response.error_not_structure = The error in the response is not a structure
plix.protocol.server.rest.response.result_failed = The operation result could not be produced: '{errorMessage}'
plix.protocol.server.rest.response.unsupport_http_status = Unsupported HTTP status '{status}' in the response
plix.protocol.server.rest.response.body_parse_error = Error parsing the response body: '{errorMessage}'
plix.protocol.client.request.not_structure = The request input is not a structure
plix.protocol.client.response.error = Error reading server response
plix.protocol.client.request.error = Error completing client request '{errMsg}'
plix.protocol.client.response.unmarshall.error = Error unmarshalling server response
# The full text of a transport failure, after the failure's own message; the
# key tells the kind.
plix.protocol.client.transport.refused = {errMsg}
plix.protocol.client.transport.connect_timeout = {errMsg}
plix.protocol.client.transport.stalled = {errMsg}
plix.protocol.client.transport.certificate = {errMsg}
plix.protocol.client.transport.response_body = {errMsg}
plix.protocol.client.transport.time_limit = {errMsg}
plix.protocol.client.transport.deadline = {errMsg}
plix.protocol.client.transport.cancelled = {errMsg}
plix.protocol.client.transport.reply_too_large = {errMsg}
plix.protocol.client.transport.invalid_request = {errMsg}
plix.protocol.client.transport.other = {errMsg}
)catalog";
  // The view points at a string literal, which lives as long as the program, so callers may keep
  // it without copying. Building the text at run time in a local string would leave them with a
  // dangling view. DefaultRuntimeFormatter makes its own copy because a string stream needs a
  // std::string.
  return kText;
}

}  // namespace plix::l10n
