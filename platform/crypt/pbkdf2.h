// PBKDF2-HMAC-SHA256, the derivation every stored password of the suite is kept as.
#pragma once

#include <cstddef>
#include <string_view>

namespace crypto {

// Derives size bytes into out from the password and salt with the iteration count (at least 1).
// False when the count or the size is out of range. The same bytes as the library's own
// PKCS5_PBKDF2_HMAC with SHA-256, without its memory allocation at every iteration: a sign-on
// checks tens of thousands of iterations, and each allocation was most of an iteration's cost.
bool Pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations, unsigned char* out, size_t size);

}  // namespace crypto
