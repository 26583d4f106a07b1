// The map-file reader: binary search of a map library file's index without regard to letter
// case, then the keyed record and its items. Counts and offsets from the file are checked
// against the file's size before anything is allocated or read.
#include "utilbox/mlb.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/os/os.h"
#include "utilbox/internal.h"

// Compares a key with an entry's key field (at most 100 bytes, 0-terminated or not).
static int S_CompareKey(const char* key, const unsigned char* entry) {
    // An index key that fills all 100 bytes has no terminator, so it is copied into 101 bytes and
    // closed there; otherwise strcasecmp would run on into the record offset stored behind it.
    char field[MLB_KEY_SIZE + 1];
    memcpy(field, entry, MLB_KEY_SIZE);
    field[MLB_KEY_SIZE] = '\0';
    return strcasecmp(key, field);
}

// A short read counts as failure, so a true result means the buffer is filled completely. The file
// is left just behind the bytes read, which MlbGetMap relies on for the items.
static bool S_ReadAt(FILE* f, long offset, void* buffer, size_t size) {
    return fseek(f, offset, SEEK_SET) == 0 && fread(buffer, 1, size, f) == size;
}

// Both map and *value are written only once everything has been read, so a call that fails leaves
// them as they were.
int MlbGetMap(const char* path, const char* key, MlbMap* map, int32_t* value) {
    if (!path || !key || !map) return MLB_NOT_OPENED;
    utilbox::FilePtr f(os::OpenFile(path, "rb"));
    if (!f) return MLB_NOT_OPENED;
    long long fileSize = os::FileSize(path);
    unsigned char header[MLB_HEADER_SIZE];
    if (fread(header, 1, sizeof header, f.get()) != sizeof header) return MLB_SHORT_HEADER;
    if (memcmp(header, "MLB", 3) != 0) return MLB_NOT_MLB;
    if (header[20] != 'D') return MLB_NOT_D;
    int32_t count = utilbox::ReadInt32(header + 16);
    // Computed in 64 bits, since a large count times 108 overflows 32. Two entries need 24 + 216 =
    // 240 bytes of file.
    if (count < 0 || MLB_HEADER_SIZE + static_cast<long long>(count) * MLB_ENTRY_SIZE > fileSize) return MLB_BAD_RECORD;
    std::vector<unsigned char> index;
    try {
        index.resize(static_cast<size_t>(count) * MLB_ENTRY_SIZE);
    } catch (const std::bad_alloc&) {
        return MLB_NO_MEMORY;
    }
    if (count > 0 && fread(index.data(), 1, index.size(), f.get()) != index.size()) return MLB_BAD_RECORD;

    // An empty index starts with high at -1, so the loop is skipped and the key is not found. With
    // five entries the first probe is entry 2, and a smaller key leaves 0 to 1.
    int32_t low = 0, high = count - 1;
    const unsigned char* entry = nullptr;
    while (low <= high) {
        int32_t middle = low + (high - low) / 2;
        const unsigned char* candidate = index.data() + static_cast<size_t>(middle) * MLB_ENTRY_SIZE;
        int order = S_CompareKey(key, candidate);
        if (order == 0) {
            entry = candidate;
            break;
        }
        if (order < 0) high = middle - 1;
        else low = middle + 1;
    }
    if (!entry) return MLB_KEY_NOT_FOUND;

    int32_t recordOffset = utilbox::ReadInt32(entry + 100);
    if (recordOffset < 0 || recordOffset + static_cast<long long>(MLB_RECORD_HEADER_SIZE) > fileSize) return MLB_BAD_RECORD;
    unsigned char record[MLB_RECORD_HEADER_SIZE];
    if (!S_ReadAt(f.get(), recordOffset, record, sizeof record)) return MLB_BAD_RECORD;
    int32_t items = utilbox::ReadInt32(record + 104);
    long long itemBytes = static_cast<long long>(items) * MLB_ITEM_SIZE;
    // A record at offset 240 with two items needs 240 + 116 + 120 = 476 bytes of file.
    if (items < 0 || recordOffset + static_cast<long long>(MLB_RECORD_HEADER_SIZE) + itemBytes > fileSize)
        return MLB_BAD_RECORD;
    // Asking for one byte when there are no items keeps a null result meaning only that memory ran
    // out.
    void* block = malloc(itemBytes > 0 ? static_cast<size_t>(itemBytes) : 1);
    if (!block) return MLB_NO_MEMORY;
    if (itemBytes > 0 && fread(block, 1, static_cast<size_t>(itemBytes), f.get()) != static_cast<size_t>(itemBytes)) {
        free(block);
        return MLB_BAD_RECORD;
    }
    memcpy(map->header, record, sizeof record);
    map->items = block;
    if (value) *value = utilbox::ReadInt32(entry + 104);
    return MLB_OK;
}
