// Record-file helpers over BTRV: create with one key, run one operation, and the locked upsert.
#include "dkl/shell/btrf.h"
#include "dkl/shell/dkl_bits.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/btrieve/btrieve.h"

namespace {

using dkl_bits::PutU16;

constexpr int kKeyBufferLength = 255;
constexpr auto kLockRetryFor = std::chrono::seconds(1);
constexpr auto kLockRetryPause = std::chrono::milliseconds(50);


// The file name in a key buffer of the length the entry always reads.
std::vector<char> NameBuffer(const char* fileName) {
    std::vector<char> buffer(kKeyBufferLength + 1, '\0');
    std::strncpy(buffer.data(), fileName ? fileName : "", kKeyBufferLength);
    return buffer;
}

// Opens the file in normal mode into the position block; the status.
int16_t OpenFile(const char* fileName, char* positionBlock) {
    std::vector<char> name = NameBuffer(fileName);
    return BTRV(B_OPEN, positionBlock, nullptr, nullptr, name.data(), B_MODE_NORMAL);
}

}  // namespace

int BTRF_CreateOneKeyFile(const char* fileName, uint16_t recordLength) {
    unsigned char spec[32] = {};
    PutU16(spec + 0, recordLength);  // record length (fixed part)
    PutU16(spec + 2, 1024);          // page size
    PutU16(spec + 4, 1);             // one index
    PutU16(spec + 10, 3);            // variable-length records, blank truncation
    PutU16(spec + 16, 1);            // key 0 at position 1
    PutU16(spec + 18, recordLength); // over the whole fixed part
    PutU16(spec + 20, B_KEY_MODIFIABLE);
    spec[26] = 0;                    // extended type: string
    std::vector<char> pos(256, '\0');
    std::vector<char> name = NameBuffer(fileName);
    uint16_t length = sizeof spec;
    return BTRV(B_CREATE, pos.data(), spec, &length, name.data(), 0) == B_OK ? 1 : 0;
}

int BTRF_RunOperation(const char* fileName, void* data, uint16_t* dataLength, void* keyBuffer, int operation,
                      int keyNumber) {
    std::vector<char> pos(256, '\0');
    OpenFile(fileName, pos.data());  // a file that did not open fails the operation below
    int16_t status = BTRV(operation, pos.data(), data, dataLength, keyBuffer, keyNumber);
    BTRV(B_CLOSE, pos.data(), nullptr, nullptr, keyBuffer, keyNumber);
    return status == B_OK ? 1 : 0;
}

namespace {

enum class Write { kUpsert, kDelete, kReplace };

// Locks the record found under the key (retrying while another session holds it), then writes
// it as asked, all under one open of the file.
int LockedWrite(const char* fileName, const void* record, uint16_t recordLength, void* keyBuffer, Write how) {
    std::vector<char> pos(256, '\0');
    std::vector<unsigned char> scratch(recordLength ? recordLength : 1);
    OpenFile(fileName, pos.data());
    const auto start = std::chrono::steady_clock::now();
    uint16_t length = recordLength;
    int16_t status = BTRV(B_GET_EQUAL + B_LOCK_BIAS_MULTI_WAIT, pos.data(), scratch.data(), &length, keyBuffer, 0);
    while (status == B_RECORD_LOCKED && std::chrono::steady_clock::now() - start <= kLockRetryFor) {
        std::this_thread::sleep_for(kLockRetryPause);
        length = recordLength;
        status = BTRV(B_GET_EQUAL + B_LOCK_BIAS_MULTI_WAIT, pos.data(), scratch.data(), &length, keyBuffer, 0);
    }
    // A record that stayed locked, a file that did not open or read, or a record to replace
    // that is not there.
    if (status == B_RECORD_LOCKED || (status != B_OK && status != B_KEY_NOT_FOUND) ||
        (how == Write::kReplace && status != B_OK)) {
        BTRV(B_CLOSE, pos.data(), nullptr, nullptr, keyBuffer, 0);
        return 0;
    }
    // The caller's whole record is written: a shorter stored record must not cut the new one.
    std::vector<unsigned char> data(static_cast<const unsigned char*>(record),
                                    static_cast<const unsigned char*>(record) + recordLength);
    length = recordLength;
    int16_t written = B_OK;
    if (how == Write::kDelete) {
        if (status == B_OK) written = BTRV(B_DELETE, pos.data(), nullptr, nullptr, keyBuffer, 0);
    } else {
        written = BTRV(status == B_OK ? B_UPDATE : B_INSERT, pos.data(), data.data(), &length, keyBuffer, 0);
    }
    BTRV(B_CLOSE, pos.data(), nullptr, nullptr, keyBuffer, 0);
    return written == B_OK ? 1 : 0;
}

}  // namespace

int BTRF_UpsertRecord(const char* fileName, const void* record, uint16_t recordLength, void* keyBuffer,
                      int deleteFlag) {
    return LockedWrite(fileName, record, recordLength, keyBuffer, deleteFlag ? Write::kDelete : Write::kUpsert);
}

int BTRF_ReplaceRecord(const char* fileName, const void* record, uint16_t recordLength, void* keyBuffer) {
    return LockedWrite(fileName, record, recordLength, keyBuffer, Write::kReplace);
}
