// The map-file reader: looks a keyed record up in an indexed binary map library file ("MLB").
//
// Layout (little-endian, signed 32-bit numbers): a 24-byte header ("MLB" at 0, the entry count N
// at 16, the letter "D" at 20); N index entries of 108 bytes from offset 24 (a 0-terminated key of
// at most 100 bytes, the record's file offset at 100, a value for the caller at 104), sorted by
// key without regard to letter case; at each record's offset a 116-byte record header whose bytes
// 104 to 107 hold the item count M, followed by M items of 60 bytes.
#pragma once

#include <cstdint>

enum {
    MLB_HEADER_SIZE = 24,
    MLB_ENTRY_SIZE = 108,
    MLB_KEY_SIZE = 100,
    MLB_RECORD_HEADER_SIZE = 116,
    MLB_ITEM_SIZE = 60,
};

// What MlbGetMap hands back: the record header as stored, then the items.
struct MlbMap {
    unsigned char header[MLB_RECORD_HEADER_SIZE];
    void* items;            // M * 60 bytes, allocated with malloc; the caller frees it
};

enum MlbCode {
    MLB_OK = 0,
    MLB_SHORT_HEADER = 1,
    MLB_NOT_MLB = 2,
    MLB_NOT_OPENED = 3,
    MLB_NOT_D = 4,
    MLB_NO_MEMORY = 5,
    MLB_KEY_NOT_FOUND = 6,
    MLB_BAD_RECORD = 7,     // the record or the index lies outside the file, or is cut short
};

// Finds the key (without regard to letter case) and reads its record into map; stores the
// entry's value in *value when value is given. Returns an MlbCode.
int MlbGetMap(const char* path, const char* key, MlbMap* map, int32_t* value);
