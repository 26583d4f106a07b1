// Btrieve record files: the BTRV entry, its operations and status codes as the suite uses them.
// Each record file is one SQLite file: the records as blobs, one column per key holding the key's
// bytes as extracted by the file's key specification, so keys compare bytewise unsigned and
// duplicates keep insertion order.
#pragma once

#include <cstdint>

// Operations.
enum : int {
    B_OPEN = 0,
    B_CLOSE = 1,
    B_INSERT = 2,
    B_UPDATE = 3,
    B_DELETE = 4,
    B_GET_EQUAL = 5,
    B_GET_NEXT = 6,
    B_GET_FIRST = 12,
    B_CREATE = 14,
    B_INSERT_EXTENDED = 40,
};

// Lock biases added to a get operation: the record found is locked for this open file until it
// closes. A record another open file (in any process) has locked answers B_RECORD_LOCKED.
constexpr int B_LOCK_BIAS_SINGLE_WAIT = 100;
constexpr int B_LOCK_BIAS_SINGLE_NOWAIT = 200;
constexpr int B_LOCK_BIAS_MULTI_WAIT = 300;
constexpr int B_LOCK_BIAS_MULTI_NOWAIT = 400;

// Statuses.
enum : int16_t {
    B_OK = 0,
    B_INVALID_OPERATION = 1,
    B_IO_ERROR = 2,
    B_FILE_NOT_OPEN = 3,
    B_KEY_NOT_FOUND = 4,
    B_DUPLICATE_KEY = 5,
    B_INVALID_KEY_NUMBER = 6,
    B_NO_POSITION = 8,
    B_END_OF_FILE = 9,
    B_FILE_NOT_FOUND = 12,
    B_DATA_BUFFER_TOO_SHORT = 22,
    B_INVALID_SPEC = 25,
    B_READ_ONLY = 46,
    B_RECORD_LOCKED = 84,  // the record is locked by another open file; Update and Delete too
};

// Key flags of a key segment.
enum : uint16_t { B_KEY_DUPLICATES = 1, B_KEY_MODIFIABLE = 2, B_KEY_SEGMENTED = 16 };

// Open modes (the key number of B_OPEN).
enum : int { B_MODE_NORMAL = 0, B_MODE_READ_ONLY = -2 };

// The position block the caller owns; 128 bytes are enough for the handle kept in it.
constexpr int kBtrvPositionBlockSize = 128;

// The entry. The key buffer holds the file's path for B_OPEN and B_CREATE (zero-terminated) and
// a key value for the gets; data length is updated with the length returned.
extern "C" int16_t BTRV(int operation, void* positionBlock, void* dataBuffer, uint16_t* dataLength,
                        void* keyBuffer, int keyNumber);

// Test hooks: every call is appended to the log file (operation, key number, status, file name),
// and the next `count` calls of `operation` answer `status` without doing anything.
extern "C" void BtrvSetCallLog(const char* path);
extern "C" void BtrvInjectStatus(int operation, int16_t status, int count);
