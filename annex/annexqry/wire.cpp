// Packing and unpacking the 88-character attachments header, and the day token.
#include "annex/annexqry/wire.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <ctime>

#include "platform/os/utf8.h"

namespace annexwire {

namespace {

// The size limit keeps strnlen inside a context array that has no terminator. Replacing n
// characters by n others keeps the message length, and the rest of the field keeps the blanks from
// Pack: "AB" in kUserId becomes "AB" and six blanks.
void Put(std::string& message, FieldPos pos, const char* text, size_t textSize) {
    size_t n = strnlen(text, textSize);
    if (n > pos.width) n = pos.width;
    message.replace(pos.offset, n, text, n);
}

// Padding is not removed, so a user id packed from "AB" comes back as "AB" and six blanks. Each
// array Unpack passes is one byte wider than its wire field, which leaves room for the terminator.
void Get(std::string_view message, FieldPos pos, char* field, size_t size) {
    SetText(field, size, message.substr(pos.offset, pos.width));
}

}  // namespace

void SetText(char* field, size_t size, std::string_view text) {
    // Size 0 must leave here, since size - 1 below would wrap to a huge limit.
    if (!field || size == 0) return;
    size_t n = os::Utf8Fit(text, std::string_view::npos, size - 1);   // never half a character
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

std::string Pack(const AnnexQryTransaction& t, std::string_view data) {
    std::string message(kHeaderSize + data.size(), ' ');
    Put(message, kProgram, t.program, sizeof t.program);
    Put(message, kUserId, t.userId, sizeof t.userId);
    Put(message, kTotalLength, t.totalLength, sizeof t.totalLength);
    Put(message, kToken, t.token, 20);
    Put(message, kFunctionCode, t.functionCode, sizeof t.functionCode);
    Put(message, kField1, t.field1, sizeof t.field1);
    Put(message, kFileSize, t.fileSize, sizeof t.fileSize);
    Put(message, kBlockSize, t.blockSize, sizeof t.blockSize);
    Put(message, kContinuation, t.continuation, sizeof t.continuation);
    Put(message, kField3, t.field3, sizeof t.field3);
    Put(message, kBlockMarker, t.blockMarker, sizeof t.blockMarker);
    Put(message, kReturnCode, t.returnCode, sizeof t.returnCode);
    // The size, not a terminator, bounds this copy, so data may hold zero bytes; 100 bytes of data
    // give a message of 188.
    if (!data.empty()) message.replace(kHeaderSize, data.size(), data.data(), data.size());
    return message;
}

bool Unpack(std::string_view message, AnnexQryTransaction& t) {
    // The last field ends at 84 + 4 = 88, so after this test no substr can start past the end and
    // throw.
    if (message.size() < kHeaderSize) return false;
    Get(message, kProgram, t.program, sizeof t.program);
    Get(message, kUserId, t.userId, sizeof t.userId);
    Get(message, kTotalLength, t.totalLength, sizeof t.totalLength);
    Get(message, kToken, t.token, sizeof t.token);
    Get(message, kFunctionCode, t.functionCode, sizeof t.functionCode);
    Get(message, kField1, t.field1, sizeof t.field1);
    Get(message, kFileSize, t.fileSize, sizeof t.fileSize);
    Get(message, kBlockSize, t.blockSize, sizeof t.blockSize);
    Get(message, kContinuation, t.continuation, sizeof t.continuation);
    Get(message, kField3, t.field3, sizeof t.field3);
    Get(message, kBlockMarker, t.blockMarker, sizeof t.blockMarker);
    Get(message, kReturnCode, t.returnCode, sizeof t.returnCode);
    return true;
}

std::string_view Field(std::string_view message, FieldPos pos) {
    // Without this test substr would return a shortened field. The result is a view, valid only as
    // long as the message's own storage.
    if (message.size() < pos.offset + pos.width) return {};
    return message.substr(pos.offset, pos.width);
}

// Blanks go at both ends, so " 42 " gives 42, while "4 2" fails at the inner blank. The result is
// written only on success, and a null value just tests the field.
bool FieldNumber(std::string_view field, uint64_t* value) {
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits.
    if (field.empty() || field.size() > 18) return false;
    uint64_t v = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value) *value = v;
    return true;
}

std::string DayToken(std::string_view password, std::string_view userId, std::string_view yyyymmdd) {
    std::string text = std::string(userId) + "|" + std::string(yyyymmdd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), password.data(), static_cast<int>(password.size()),
              reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length))
        return std::string(20, '0');
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    // Each byte gives two characters, high half first: 0xA7 adds "a7", and 10 of the 32 digest
    // bytes fill the token.
    for (unsigned int i = 0; i < length && token.size() < 20; ++i) {
        token += kHex[digest[i] >> 4];
        token += kHex[digest[i] & 15];
    }
    OPENSSL_cleanse(digest, sizeof digest);
    token.resize(20, '0');
    return token;
}

// Uses the process's time zone, so processes in different zones can get different dates, and with
// them different day tokens.
std::string LocalDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char out[16];
    std::strftime(out, sizeof out, "%Y%m%d", &local);
    return out;
}

}  // namespace annexwire
