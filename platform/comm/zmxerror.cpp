// The error record and error class of the base library.
#include "platform/comm/zmxerror.h"

#include <cstdio>
#include <cstring>
#include <ostream>

// Stores failures as a code with its text, formatting the text first and then copying it into a
// fixed-size record. The class methods format into a local buffer and pass it to the C functions,
// which also serve callers holding a bare record. Which record is used is decided by record() at
// each call: the caller's if one is attached, otherwise the object's own. The setters hand the
// code back, so a failing operation can record and return in one statement.
static void S_Store(uint32_t& code, char* text, size_t size, uint32_t newCode, const char* newText) {
    code = newCode;
    // snprintf cuts the text to size - 1 characters, 511 for these records, and terminates it.
    std::snprintf(text, size, "%s", newText ? newText : "");
}

static void S_Format(char* out, size_t size, const char* format, const char* a1, const char* a2,
                     const char* a3) {
    if (!format) {
        out[0] = '\0';
        return;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // The text is used as a format even when no arguments follow, so it may hold at most three
    // conversions, all %s, and a literal percent sign must be written %%.
    std::snprintf(out, size, format, a1 ? a1 : "", a2 ? a2 : "", a3 ? a3 : "");
#pragma GCC diagnostic pop
}

extern "C" uint32_t SetPrimaryError(ZMXErrorStruct* record, uint32_t code, const char* text) {
    if (record) S_Store(record->ulPrimaryCode, record->szPrimaryMsg, sizeof record->szPrimaryMsg, code, text);
    return code;
}

extern "C" uint32_t SetSecondaryError(ZMXErrorStruct* record, uint32_t code, const char* text) {
    if (record) S_Store(record->ulSecondaryCode, record->szSecondaryMsg, sizeof record->szSecondaryMsg, code, text);
    return code;
}

ZMXErrorClass::ZMXErrorClass(ZMXErrorStruct* errorStruct) : mpErrorStruct(errorStruct), mOwnRecord{} {}

ZMXErrorClass::~ZMXErrorClass() = default;

// Null selects the object's own record, which the constructor zeroes, so before any failure the
// getters yield 0 and "".
ZMXErrorStruct* ZMXErrorClass::record() { return mpErrorStruct ? mpErrorStruct : &mOwnRecord; }

ZMXErrorStruct* ZMXErrorClass::getErrorStructPointer() { return mpErrorStruct; }

// The pointer is borrowed and must outlive its use here. Nothing is copied between records: errors
// stored earlier stay in the record they were written to.
void ZMXErrorClass::setErrorStructPointer(ZMXErrorStruct* errorStruct) { mpErrorStruct = errorStruct; }

uint32_t ZMXErrorClass::getSecondaryError() { return record()->ulSecondaryCode; }

const char* ZMXErrorClass::getSecondaryErrorMsg() { return record()->szSecondaryMsg; }

uint32_t ZMXErrorClass::getPrimaryError() { return record()->ulPrimaryCode; }

const char* ZMXErrorClass::getPrimaryErrorMsg() { return record()->szPrimaryMsg; }

void ZMXErrorClass::getLastError(ZMXErrorStruct* out) {
    if (out) std::memcpy(out, record(), sizeof *out);
}

void ZMXErrorClass::displayLastError(std::ostream& out) {
    ZMXErrorStruct* r = record();
    out << "Primary Error   : " << r->ulPrimaryCode << " " << r->szPrimaryMsg << "\n";
    out << "Secondary Error : " << r->ulSecondaryCode << " " << r->szSecondaryMsg << "\n";
}

void ZMXErrorClass::displayLastError() {
    ZMXErrorStruct* r = record();
    std::printf("Primary Error   : %u %s\nSecondary Error : %u %s\n", r->ulPrimaryCode, r->szPrimaryMsg,
                r->ulSecondaryCode, r->szSecondaryMsg);
}

// Clears the caller's record when one is attached, not just the object's own.
void ZMXErrorClass::resetErrorStruct() { std::memset(record(), 0, sizeof(ZMXErrorStruct)); }

const char* ZMXErrorClass::translatePrimaryErrorCode() { return record()->szPrimaryMsg; }

const char* ZMXErrorClass::translateSecondaryErrorCode() { return record()->szSecondaryMsg; }

uint32_t ZMXErrorClass::setPrimaryError(uint32_t code, const char* format, const char* a1, const char* a2,
                                        const char* a3) {
    // Formatting into a local buffer lets an argument point into the record itself, such as the
    // present message being wrapped in a longer one.
    char text[sizeof(ZMXErrorStruct::szPrimaryMsg)];
    S_Format(text, sizeof text, format, a1, a2, a3);
    return SetPrimaryError(record(), code, text);
}

uint32_t ZMXErrorClass::setSecondaryError(uint32_t code, const char* format, const char* a1, const char* a2,
                                          const char* a3) {
    char text[sizeof(ZMXErrorStruct::szSecondaryMsg)];
    S_Format(text, sizeof text, format, a1, a2, a3);
    return SetSecondaryError(record(), code, text);
}
