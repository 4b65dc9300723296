#pragma once
// Identifiers and secrets the simulator hands out, drawn from OpenSSL's
// random generator.
#include <string>

namespace qelsim {

// A random version-4 UUID in its canonical lower-case text form.
std::string new_uuid();

// `bytes` random bytes written as lower-case hexadecimal.
std::string random_hex(int bytes);

// A password of letters, digits and a few punctuation marks.
std::string random_password(int length);

}  // namespace qelsim
