// The map-file reader on a small file the test writes, and on damaged copies of it.
#include <cstdlib>
#include <cstring>

#include "utilbox/mlb.h"
#include "utilbox/tests/workspace.h"

namespace {

using Mlb = Workspace;

// Writes the lowest byte first and needs four bytes at `at`. The cast to unsigned makes the shifts
// well defined for negative values: -1 becomes four bytes of 0xFF.
void PutInt32(std::string& bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

// Three entries sorted without regard to case; entry i's record holds i + 1 items of byte 'a' + i.
std::string MapFile() {
    const char* keys[] = {"ALPHA", "beta", "Gamma"};
    // The header takes 24 bytes and each entry 108, so the records start at 24 + 3 * 108 = 348.
    std::string bytes(24 + 3 * 108, '\0');
    memcpy(bytes.data(), "MLB", 3);
    PutInt32(bytes, 16, 3);
    bytes[20] = 'D';
    for (int i = 0; i < 3; ++i) {
        size_t entry = 24 + static_cast<size_t>(i) * 108;
        memcpy(bytes.data() + entry, keys[i], strlen(keys[i]));
        // The size before the record is appended is that record's offset: 348, then 348 + 116 + 60
        // = 524, then 524 + 116 + 120 = 760.
        PutInt32(bytes, entry + 100, static_cast<int32_t>(bytes.size()));
        PutInt32(bytes, entry + 104, 1000 + i);
        std::string record(116, static_cast<char>('A' + i));
        // Overwrites part of the letter filling, so the count must be put in after the record is
        // made.
        PutInt32(record, 104, i + 1);
        bytes += record + std::string(static_cast<size_t>(60 * (i + 1)), static_cast<char>('a' + i));
    }
    return bytes;
}

TEST_F(Mlb, FindsAKeyWithoutRegardToCase) {
    Write("maps.mlb", MapFile());
    for (const char* key : {"beta", "BETA", "Beta"}) {
        MlbMap map {};
        int32_t value = 0;
        ASSERT_EQ(MlbGetMap("maps.mlb", key, &map, &value), 0) << key;
        EXPECT_EQ(value, 1001);
        EXPECT_EQ(map.header[0], 'B');
        // This is the low byte of the count, enough for a value as small as 2.
        EXPECT_EQ(map.header[104], 2);
        ASSERT_NE(map.items, nullptr);
        // Two items of 60 bytes each make 120.
        EXPECT_EQ(std::string(static_cast<char*>(map.items), 120), std::string(120, 'b'));
        // The caller owns the items of a successful lookup and releases them with free.
        free(map.items);
    }
    MlbMap map {};
    EXPECT_EQ(MlbGetMap("maps.mlb", "gamma", &map, nullptr), 0);
    free(map.items);
    // A key without an entry has its own code, 6, distinct from the codes for damaged files.
    EXPECT_EQ(MlbGetMap("maps.mlb", "delta", &map, nullptr), 6);
}

TEST_F(Mlb, DamagedFilesGiveTheirCodes) {
    std::string good = MapFile();
    // The last record is 116 bytes plus 3 * 60 = 180 bytes of items, so it starts at 1056 - 296 =
    // 760.
    size_t lastRecord = good.size() - 116 - 180;
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    } cases[] = {
        {"short header", good.substr(0, 10), 1},
        {"not MLB", std::string("XLB") + good.substr(3), 2},
        {"not D", good.substr(0, 20) + "E" + good.substr(21), 4},
        {"more entries than the file holds", [&] { std::string b = good; PutInt32(b, 16, 1000000); return b; }(), 7},
        {"negative entry count", [&] { std::string b = good; PutInt32(b, 16, -1); return b; }(), 7},
        {"record cut short", good.substr(0, lastRecord + 116 + 10), 7},
        {"record offset outside the file", [&] { std::string b = good; PutInt32(b, 24 + 2 * 108 + 100, 1 << 30); return b; }(), 7},
        {"item count too large", [&] { std::string b = good; PutInt32(b, lastRecord + 104, 1 << 28); return b; }(), 7},
    };
    for (const Case& c : cases) {
        Write("bad.mlb", c.bytes);
        MlbMap map {};
        // "gamma" is looked up because its entry and record are the ones damaged in the later
        // cases. The count 1 << 28 times 60 bytes also exceeds 32 bits, so a size computed in 32
        // bits would wrap.
        EXPECT_EQ(MlbGetMap("bad.mlb", "gamma", &map, nullptr), c.result) << c.what;
        // A failed lookup leaves no items behind, so the caller has nothing to free.
        EXPECT_EQ(map.items, nullptr) << c.what;
    }
    MlbMap map {};
    EXPECT_EQ(MlbGetMap("missing.mlb", "gamma", &map, nullptr), 3);
}

}  // namespace
