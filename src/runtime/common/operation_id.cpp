#include "runtime/common/operation_id.hpp"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <array>
#include <cstddef>
#include <cstring>

#include "runtime/log/logger.hpp"

namespace plix::common {

namespace {

// Random bytes for this thread's next ids, drawn from OpenSSL a batch at a
// time: a draw costs about as much for 512 bytes as for 16, and a call
// takes one id.
constexpr std::size_t kIdBytes = 16;
constexpr std::size_t kBatchIds = 32;

struct RandomBatch {
  std::array<unsigned char, kIdBytes * kBatchIds> bytes{};
  std::size_t used = kIdBytes * kBatchIds;  // all used: drawn on first use
};

const unsigned char* NextIdBytes() {
  thread_local RandomBatch batch;
  if (batch.used == batch.bytes.size()) {
    while (RAND_bytes(batch.bytes.data(), static_cast<int>(batch.bytes.size())) != 1) {
      char reason[256];
      ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
      log::RuntimeLogger().Error(reason);
      log::RuntimeLogger().Info("Error generating UUID. Trying again ..");
    }
    batch.used = 0;
  }
  const unsigned char* taken = batch.bytes.data() + batch.used;
  batch.used += kIdBytes;
  return taken;
}

}  // namespace

std::string NewOpId() {
  std::array<unsigned char, kIdBytes> bytes{};
  std::memcpy(bytes.data(), NextIdBytes(), kIdBytes);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < kIdBytes; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

core::ApplicationContextPtr NewDefaultApplicationContext() {
  return core::NewApplicationContext({{std::string(core::kOpIdKey), NewOpId()}});
}

void InsertOperationId(core::ApplicationContext& applicationContext) {
  if (!applicationContext.HasProperty(core::kOpIdKey)) applicationContext.SetProperty(core::kOpIdKey, NewOpId());
}

}  // namespace plix::common
