// Record-file helpers of the desktop: every access opens the file, does one thing and closes it.
// Only the upsert locks, with a one-second retry against a record another session holds.
#pragma once

#include <cstdint>

// A file with one key over the whole fixed part: page size 1024, variable-length records with
// blank truncation, key 0 at position 1, modifiable, no duplicates. An existing file is replaced.
// 1 when the file was created.
int BTRF_CreateOneKeyFile(const char* fileName, uint16_t recordLength);
// Opens the file, runs one operation with the key number, closes it. 1 when the operation gave 0.
int BTRF_RunOperation(const char* fileName, void* data, uint16_t* dataLength, void* keyBuffer, int operation,
                      int keyNumber);
// Locks the record of key 0 (retrying for a second while another session holds it), then deletes
// it (a record that is not there counts as deleted), or inserts or updates it with the caller's
// record. 1 when the write was made, 0 when the file did not open, the record stayed locked or
// the write failed (the file is then unchanged).
int BTRF_UpsertRecord(const char* fileName, const void* record, uint16_t recordLength, void* keyBuffer,
                      int deleteFlag);
// Replaces the record stored under the key buffer's key 0 by the caller's record, whose keys may
// differ (a rename), in one write, locked as the upsert is. 1 when written; 0 when the record is
// not there, stayed locked, or the write failed (the file is then unchanged).
int BTRF_ReplaceRecord(const char* fileName, const void* record, uint16_t recordLength, void* keyBuffer);
