// The password derivation gives the published test vector's bytes and the library's own
// PBKDF2's bytes for short, long and empty passwords and salts, and sizes across blocks.
#include "platform/crypt/pbkdf2.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

namespace {

std::string Pbkdf2Hex(std::string_view password, std::string_view salt, int iterations, size_t size) {
    std::vector<unsigned char> out(size);
    if (!crypto::Pbkdf2Sha256(password, salt, iterations, out.data(), out.size())) return "<refused>";
    std::string hex;
    for (unsigned char b : out) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
    return hex;
}

TEST(Pbkdf2, GivesThePublishedVector) {
    EXPECT_EQ(Pbkdf2Hex("passwd", "salt", 1, 64),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

TEST(Pbkdf2, MatchesTheLibrarysDerivation) {
    struct Case {
        std::string password, salt;
        int iterations;
        size_t size;
    } cases[] = {
        {"demo1234", std::string(16, '\x07'), 10000, 32},
        {"", "", 3, 32},
        {std::string(64, 'k'), "salt", 2, 32},    // a key of exactly one block
        {std::string(200, 'p'), "salt", 5, 32},   // a key longer than a block is hashed first
        {"pw", std::string("s\0alt", 5), 7, 33},  // a salt holding a zero; two blocks, one byte of the second
        {"pw", "salt", 2, 100},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> want(c.size);
        ASSERT_EQ(PKCS5_PBKDF2_HMAC(c.password.data(), static_cast<int>(c.password.size()),
                                    reinterpret_cast<const unsigned char*>(c.salt.data()), static_cast<int>(c.salt.size()),
                                    c.iterations, EVP_sha256(), static_cast<int>(c.size), want.data()),
                  1);
        std::vector<unsigned char> got(c.size);
        ASSERT_TRUE(crypto::Pbkdf2Sha256(c.password, c.salt, c.iterations, got.data(), got.size()));
        EXPECT_EQ(got, want) << c.password.size() << " " << c.iterations << " " << c.size;
    }
}

TEST(Pbkdf2, RefusesNoIterationsAndNoOutput) {
    EXPECT_EQ(Pbkdf2Hex("pw", "salt", 0, 32), "<refused>");
    EXPECT_EQ(Pbkdf2Hex("pw", "salt", -5, 32), "<refused>");
    EXPECT_EQ(Pbkdf2Hex("pw", "salt", 1, 0), "<refused>");
}

}  // namespace
