// The crypt service as its callers reach it: loaded by name, round trips, wrong keys, in place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/cipheraid/cipheraid.h"
#include "platform/os/os.h"

namespace {

// Loads the crypt library by name and drives its entries through HlCryptRequest records, as a
// caller would. Service owns the library handle, so it must outlive each entry pointer taken from
// it. Crypt builds a request with separate input and output buffers and watches for writes past
// the end, while the second test fills its own request to work in place and to try refused values.
struct Service {
    void* library = os::LoadLibrary(HL_CRYPT_LIBRARY);
    ~Service() {
        if (library) os::FreeLibrary(library);
    }
    HlCryptEntry Entry(const char* name) { return reinterpret_cast<HlCryptEntry>(os::GetProcAddress(library, name)); }
};

std::vector<unsigned char> Crypt(HlCryptEntry entry, char operation, const char* key, const std::vector<unsigned char>& in,
                               int* status = nullptr) {
    // The extra bytes are a guard: for 200 input bytes the buffer has 208, and out[200] must still
    // be 0xAA after the call.
    std::vector<unsigned char> out(in.size() + 8, 0xAA);
    HlCryptRequest request {};
    request.operation = operation;
    // Copies at most 8 characters. The request starts zeroed, so a shorter key such as "KEY" is
    // followed by five 0 bytes.
    memcpy(request.key, key, strnlen(key, 8));
    request.input = in.data();
    request.output = out.data();
    request.length = static_cast<int32_t>(in.size());
    int result = entry(&request);
    if (status) *status = result;
    EXPECT_EQ(out[in.size()], 0xAA) << "the service wrote past the input's length";
    out.resize(in.size());
    return out;
}

TEST(CipherAid, BothEntriesRoundTripAndAWrongKeyGivesOtherBytes) {
    Service service;
    ASSERT_NE(service.library, nullptr) << os::LastLibraryError();
    std::vector<unsigned char> plain(200);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<unsigned char>(i);
    for (const char* name : {HL_CRYPT_ENTRY, HL_CRYPT_ENTRY_OLD}) {
        HlCryptEntry entry = service.Entry(name);
        ASSERT_NE(entry, nullptr) << name;
        std::vector<unsigned char> cipher = Crypt(entry, 'e', "PASSWORD", plain);
        EXPECT_NE(cipher, plain);
        EXPECT_EQ(Crypt(entry, 'd', "PASSWORD", cipher), plain);
        // The keys differ in the eighth character only, so this fails if the last key byte is
        // ignored.
        EXPECT_NE(Crypt(entry, 'd', "PASSWORE", cipher), plain);
        EXPECT_NE(Crypt(entry, 'o', "PASSWORD", cipher), plain) << "the older algorithm is a different one";
        EXPECT_EQ(Crypt(entry, 'o', "PASSWORD", Crypt(entry, 'o', "PASSWORD", plain)), plain);
    }
}

TEST(CipherAid, InPlaceAndRefusedRequests) {
    Service service;
    HlCryptEntry entry = service.Entry(HL_CRYPT_ENTRY);
    ASSERT_NE(entry, nullptr);
    std::string text = "in place text";
    std::vector<unsigned char> buffer(text.begin(), text.end());
    HlCryptRequest request {};
    request.operation = 'e';
    memcpy(request.key, "KEY", 3);
    request.input = buffer.data();
    request.output = buffer.data();
    request.length = static_cast<int32_t>(buffer.size());
    ASSERT_EQ(entry(&request), 0);
    // Only the operation changes; the buffer now holds the enciphered bytes.
    request.operation = 'd';
    ASSERT_EQ(entry(&request), 0);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), text);

    int status = 0;
    Crypt(entry, 'x', "KEY", buffer, &status);
    EXPECT_NE(status, 0) << "unknown operation";
    // The operation is still 'd', a known one, so only the length can cause the refusal.
    request.length = -1;
    EXPECT_NE(entry(&request), 0) << "negative length";
    EXPECT_NE(entry(nullptr), 0);
}

}  // namespace
