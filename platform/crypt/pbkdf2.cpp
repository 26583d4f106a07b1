// PBKDF2-HMAC-SHA256 over SHA-256 states kept on the stack: the HMAC key's inner and outer pads
// are hashed once, and every iteration starts from copies of those two states.
// The digest's state functions are the library's older interface, kept for this use: its newer
// one duplicates a state only by allocating a new one.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/crypt/pbkdf2.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace crypto {

namespace {

constexpr size_t kBlock = SHA256_CBLOCK;
constexpr size_t kDigest = SHA256_DIGEST_LENGTH;

// The HMAC of one key: the digest states after its inner and outer pads.
struct HmacKey {
    SHA256_CTX inner, outer;

    explicit HmacKey(std::string_view password) {
        unsigned char key[kBlock] = {};
        if (password.size() > kBlock)
            SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
        else
            std::memcpy(key, password.data(), password.size());
        unsigned char pad[kBlock];
        for (size_t i = 0; i < kBlock; ++i) pad[i] = key[i] ^ 0x36;
        SHA256_Init(&inner);
        SHA256_Update(&inner, pad, kBlock);
        for (size_t i = 0; i < kBlock; ++i) pad[i] = key[i] ^ 0x5c;
        SHA256_Init(&outer);
        SHA256_Update(&outer, pad, kBlock);
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(pad, sizeof pad);
    }
    ~HmacKey() {
        OPENSSL_cleanse(&inner, sizeof inner);
        OPENSSL_cleanse(&outer, sizeof outer);
    }
    HmacKey(const HmacKey&) = delete;
    HmacKey& operator=(const HmacKey&) = delete;

    // mac = HMAC(key, first || second).
    void Mac(const unsigned char* first, size_t firstSize, const unsigned char* second, size_t secondSize,
             unsigned char* mac) const {
        SHA256_CTX ctx = inner;
        SHA256_Update(&ctx, first, firstSize);
        if (secondSize) SHA256_Update(&ctx, second, secondSize);
        unsigned char innerDigest[kDigest];
        SHA256_Final(innerDigest, &ctx);
        ctx = outer;
        SHA256_Update(&ctx, innerDigest, kDigest);
        SHA256_Final(mac, &ctx);
        OPENSSL_cleanse(&ctx, sizeof ctx);
        OPENSSL_cleanse(innerDigest, sizeof innerDigest);
    }
};

}  // namespace

bool Pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations, unsigned char* out, size_t size) {
    if (iterations < 1 || size == 0 || size / kDigest >= 0xffffffffu) return false;
    HmacKey key(password);
    const auto* saltBytes = reinterpret_cast<const unsigned char*>(salt.data());
    unsigned char u[kDigest], t[kDigest];
    for (uint32_t block = 1; size > 0; ++block) {
        const unsigned char index[4] = {static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
                                        static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
        key.Mac(saltBytes, salt.size(), index, sizeof index, u);
        std::memcpy(t, u, kDigest);
        for (int i = 1; i < iterations; ++i) {
            key.Mac(u, kDigest, nullptr, 0, u);
            for (size_t j = 0; j < kDigest; ++j) t[j] ^= u[j];
        }
        size_t take = std::min(size, kDigest);
        std::memcpy(out, t, take);
        out += take;
        size -= take;
    }
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    return true;
}

}  // namespace crypto
