#include "runtime/common/operation_id.hpp"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <array>
#include <cstdio>

#include "runtime/log/logger.hpp"

namespace plix::common {

std::string NewOpId() {
  std::array<unsigned char, 16> bytes{};
  while (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    char reason[256];
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    log::RuntimeLogger().Error(reason);
    log::RuntimeLogger().Info("Error generating UUID. Trying again ..");
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return std::string(text, 36);
}

core::ApplicationContextPtr NewDefaultApplicationContext() {
  return core::NewApplicationContext({{std::string(core::kOpIdKey), NewOpId()}});
}

void InsertOperationId(core::ApplicationContext& applicationContext) {
  if (!applicationContext.HasProperty(core::kOpIdKey)) applicationContext.SetProperty(core::kOpIdKey, NewOpId());
}

}  // namespace plix::common
