// Reading and writing the fixed-width text fields of the 360-byte request buffer.
#include <cstring>

#include "annex/annexd/atdbcom.h"

namespace {

// Maps field numbers 0 to 8 to places in the request buffer and moves text in and out of them.
// Reading, writing and number parsing share one offset table, and a number outside it is refused
// before the buffer is touched. Stored text is null-padded, and a text of full width has no
// terminator.
struct FieldSpec {
    int offset;
    int width;
};
// Each field starts where the one before it ends, as in 14 + 56 = 70, and the last ends at 356 + 4
// = 360.
constexpr FieldSpec kFields[] = {{0, 2}, {2, 2}, {4, 10}, {14, 56}, {70, 10}, {80, 256}, {336, 10}, {346, 10}, {356, 4}};

}  // namespace

namespace annexd {

bool FieldLayout(int field, int* offset, int* width) {
    if (field < 0 || field > 8) return false;
    *offset = kFields[field].offset;
    *width = kFields[field].width;
    return true;
}

long long FieldNumber(const char* buffer, int field) {
    // Room for the widest field, 256 bytes, plus the null that ATDBCOM_GetField adds.
    char text[257] = {};
    if (ATDBCOM_GetField(field, buffer, text) != 0) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');   // at most 10 digits: no overflow
    return negative ? -value : value;
}

}  // namespace annexd

int ATDBCOM_GetField(int field, const char* buffer, char* out) {
    if (!buffer || !out) return 1;
    int offset = 0, width = 0;
    if (!annexd::FieldLayout(field, &offset, &width)) return 2;
    size_t length = strnlen(buffer + offset, static_cast<size_t>(width));
    std::memcpy(out, buffer + offset, length);
    out[length] = '\0';
    return 0;
}

int ATDBCOM_SetField(int field, char* buffer, const char* text) {
    if (!buffer || !text) return 1;
    int offset = 0, width = 0;
    if (!annexd::FieldLayout(field, &offset, &width)) return 2;
    size_t length = strnlen(text, static_cast<size_t>(width));
    // Clearing the full width first keeps the tail of a longer former text from surviving behind a
    // shorter one.
    std::memset(buffer + offset, 0, static_cast<size_t>(width));
    std::memcpy(buffer + offset, text, length);
    return 0;
}
