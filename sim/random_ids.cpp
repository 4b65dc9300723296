/*
 * Turns bytes from OpenSSL's generator into text: each public function draws its bytes through
 * random_bytes, and the UUID and hexadecimal forms share to_hex. Nothing is kept between calls.
 */
#include "sim/random_ids.hpp"

#include <openssl/rand.h>

#include <cstdlib>
#include <cstdio>
#include <vector>

namespace qelsim {
namespace {

std::vector<unsigned char> random_bytes(int count) {
  std::vector<unsigned char> bytes(static_cast<size_t>(count));
  // RAND_bytes only fails when the generator cannot be seeded, which leaves
  // the simulator unable to issue tokens at all.
  if (RAND_bytes(bytes.data(), count) != 1) {
    std::fputs("qel-sim: the random generator failed\n", stderr);
    std::abort();
  }
  return bytes;
}

std::string to_hex(const unsigned char* data, size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    // The high four bits come first, so the byte 0x4b is written "4b".
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 0x0f]);
  }
  return out;
}

}  // namespace

std::string new_uuid() {
  auto b = random_bytes(16);
  // Both masks keep the remaining random bits: 0xab here becomes 0x4b, and 0xff in b[8] becomes
  // 0xbf, so the 17th digit is 8, 9, a or b.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string hex = to_hex(b.data(), b.size());
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
}

std::string random_hex(int bytes) {
  auto b = random_bytes(bytes);
  return to_hex(b.data(), b.size());
}

std::string random_password(int length) {
  static constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789!@#%+-";
  // Leaves out the literal's terminating NUL, which could otherwise end up in a password.
  constexpr size_t alphabetSize = sizeof(alphabet) - 1;
  auto b = random_bytes(length);
  std::string out;
  for (unsigned char c : b) out.push_back(alphabet[c % alphabetSize]);
  return out;
}

}  // namespace qelsim
