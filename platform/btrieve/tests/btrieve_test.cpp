// BTRV against real files: create, keys (unique, duplicates in insertion order, segmented),
// gets along a key path, update and delete at the position, insert extended, statuses, and files
// shared with other processes (btrvtool).
#include "platform/btrieve/btrieve.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/os.h"

namespace {

// Drives the BTRV entry against files in temporary directories. The fixture creates and opens one
// file with three keys, and its helpers insert padded records, run one get or walk a whole key
// path, sharing one position block and key buffer. Its tests compare statuses, record order and
// the call log. The process tests instead let btrvtool create, fill and dump a file, while this
// process changes it through BTRV or a forked child dies in the middle of a write.
void PutU16(std::vector<unsigned char>& b, size_t at, unsigned v) {
    b[at] = static_cast<unsigned char>(v & 0xFF);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

struct Seg {
    unsigned pos, len, flags;
};

int16_t CreateFile(const std::string& path, unsigned reclen, const std::vector<Seg>& segs) {
    // Zero-filled, so the file flags at offset 10 stay 0 and the records are fixed-length.
    std::vector<unsigned char> spec(16 + 16 * segs.size(), 0);
    PutU16(spec, 0, reclen);
    PutU16(spec, 2, 3584);
    unsigned keys = 0;
    for (size_t i = 0; i < segs.size(); ++i) {
        PutU16(spec, 16 + 16 * i, segs[i].pos);
        PutU16(spec, 18 + 16 * i, segs[i].len);
        PutU16(spec, 20 + 16 * i, segs[i].flags);
        // Counts completed keys, as Create expects: the fixture's four segments make three keys,
        // since flag 17 (16 + 1) joins the third segment to the fourth.
        if (!(segs[i].flags & B_KEY_SEGMENTED)) ++keys;
    }
    PutU16(spec, 4, keys);
    char pos[kBtrvPositionBlockSize];
    char key[256];
    std::snprintf(key, sizeof key, "%s", path.c_str());
    uint16_t len = static_cast<uint16_t>(spec.size());
    return BTRV(B_CREATE, pos, spec.data(), &len, key, 0);
}

class BtrieveTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("btrv");
        path_ = dir_ + "/fields.btf";
        // Records: table(4) ordinal(2) name(10); key 0 table dup; key 1 name unique; key 2 table+name dup.
        ASSERT_EQ(B_OK, CreateFile(path_, 16, {{1, 4, 1}, {7, 10, 0}, {1, 4, 17}, {7, 10, 1}}));
        // BTRV takes a non-const key buffer, so the path is copied into a local array. The last
        // argument is the open mode, 0 for normal.
        char key[256];
        std::snprintf(key, sizeof key, "%s", path_.c_str());
        ASSERT_EQ(B_OK, BTRV(B_OPEN, pos_, nullptr, nullptr, key, 0));
    }
    void TearDown() override { BTRV(B_CLOSE, pos_, nullptr, nullptr, nullptr, 0); }

    int16_t Insert(const std::string& rec) {
        std::string r = rec;
        // Space padding is part of the key: "0002A1BETA" is stored with the name "BETA" and six
        // spaces, and a lookup by name has to pad the same way.
        r.resize(16, ' ');
        uint16_t len = 16;
        return BTRV(B_INSERT, pos_, r.data(), &len, key_, 0);
    }
    int16_t Get(int op, int keyNumber, std::string& out, const std::string& key = "") {
        // The buffer is cleared so that no bytes of an earlier key remain. Get next does not read
        // it, as its place is kept with the open file.
        std::memset(key_, 0, sizeof key_);
        std::memcpy(key_, key.data(), key.size());
        char data[64];
        uint16_t len = sizeof data;
        int16_t st = BTRV(op, pos_, data, &len, key_, keyNumber);
        out = st == B_OK ? std::string(data, len) : "";
        return st;
    }
    std::vector<std::string> Walk(int keyNumber) {
        std::vector<std::string> out;
        std::string r;
        // Stops at the first status other than B_OK, normally B_END_OF_FILE. It also moves the
        // position, which is gone from any earlier get.
        for (int16_t st = Get(B_GET_FIRST, keyNumber, r); st == B_OK; st = Get(B_GET_NEXT, keyNumber, r))
            out.push_back(r);
        return out;
    }

    std::string dir_, path_;
    char pos_[kBtrvPositionBlockSize]{};
    char key_[256]{};
};

TEST_F(BtrieveTest, KeyPathsOrderDuplicatesByInsertion) {
    ASSERT_EQ(B_OK, Insert("0002A1BETA"));
    ASSERT_EQ(B_OK, Insert("0001B1ZETA"));
    ASSERT_EQ(B_OK, Insert("0002C1ALPHA"));
    ASSERT_EQ(B_OK, Insert("0001D1GAMMA"));
    // BETA is already in the unique key 1. The walk below finds four records, so the refused one
    // left nothing behind in key 0 either.
    EXPECT_EQ(B_DUPLICATE_KEY, Insert("0009E1BETA"));
    auto k0 = Walk(0);
    ASSERT_EQ(4u, k0.size());
    EXPECT_EQ("0001B1ZETA      ", k0[0]);  // table 0001 in insertion order
    EXPECT_EQ("0001D1GAMMA     ", k0[1]);
    EXPECT_EQ("0002A1BETA      ", k0[2]);
    EXPECT_EQ("0002C1ALPHA     ", k0[3]);
    auto k1 = Walk(1);
    // By name the order is ALPHA, BETA, GAMMA, ZETA, whatever the order of insertion.
    EXPECT_EQ("0002C1ALPHA     ", k1[0]);
    EXPECT_EQ("0001B1ZETA      ", k1[3]);
    std::string r;
    // Key 2 joins table and name, 4 + 10 bytes, so the name is padded to 10. The table is 0001
    // here because GAMMA was stored under it.
    EXPECT_EQ(B_OK, Get(B_GET_EQUAL, 2, r, "0001GAMMA     "));
    EXPECT_EQ("0001D1GAMMA     ", r);
    EXPECT_EQ(B_KEY_NOT_FOUND, Get(B_GET_EQUAL, 2, r, "0003GAMMA     "));
    // The file has keys 0 to 2, so 3 is the first number out of range.
    EXPECT_EQ(B_INVALID_KEY_NUMBER, Get(B_GET_FIRST, 3, r));
}

TEST_F(BtrieveTest, UpdateAndDeleteAtThePositionAndGetNextFollowsTheLastKey) {
    Insert("0001A1ONE");
    Insert("0001B1TWO");
    Insert("0002C1THREE");
    std::string r;
    ASSERT_EQ(B_OK, Get(B_GET_EQUAL, 0, r, "0001"));
    ASSERT_EQ(B_OK, Get(B_GET_NEXT, 0, r));
    EXPECT_EQ("0001B1TWO       ", r);
    // Byte 4 belongs to the ordinal, which is in no key, so the record keeps its place on each
    // path and the next get moves on to table 0002.
    r[4] = 'X';
    uint16_t len = 16;
    ASSERT_EQ(B_OK, BTRV(B_UPDATE, pos_, r.data(), &len, key_, 0));
    ASSERT_EQ(B_OK, Get(B_GET_NEXT, 0, r));
    EXPECT_EQ("0002C1THREE     ", r);
    // The position is on THREE after the get above, so that record goes and the two of table 0001
    // remain.
    ASSERT_EQ(B_OK, BTRV(B_DELETE, pos_, nullptr, &len, key_, 0));
    ASSERT_EQ(B_NO_POSITION, Get(B_GET_NEXT, 0, r));  // a delete leaves no position
    auto all = Walk(0);
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ("0001X1TWO       ", all[1]);
    char small[4];
    len = sizeof small;
    EXPECT_EQ(B_DATA_BUFFER_TOO_SHORT, BTRV(B_GET_FIRST, pos_, small, &len, key_, 0));
}

TEST_F(BtrieveTest, InsertExtendedIsAllOrNothing) {
    // A 2-byte count, then three entries of 18 bytes: a 2-byte length and 16 bytes of record. The
    // fill supplies the padding spaces.
    std::vector<unsigned char> block(2 + 3 * 18, ' ');
    PutU16(block, 0, 3);
    const char* recs[] = {"0005A1FIRST", "0005B1SECOND", "0005C1FIRST"};  // the third repeats a unique name
    for (int i = 0; i < 3; ++i) {
        PutU16(block, 2 + 18 * i, 16);
        std::memcpy(&block[4 + 18 * i], recs[i], std::strlen(recs[i]));
    }
    uint16_t len = static_cast<uint16_t>(block.size());
    EXPECT_EQ(B_DUPLICATE_KEY, BTRV(B_INSERT_EXTENDED, pos_, block.data(), &len, key_, 0));
    // The first two records were valid on their own; an empty walk shows that they were rolled
    // back with the third.
    EXPECT_TRUE(Walk(0).empty());
    // Count and length shrink together to 2 + 36 = 38 bytes, leaving out the repeated name, and
    // the same first two records now go in.
    PutU16(block, 0, 2);
    len = 2 + 2 * 18;
    EXPECT_EQ(B_OK, BTRV(B_INSERT_EXTENDED, pos_, block.data(), &len, key_, 0));
    EXPECT_EQ(2u, Walk(0).size());
}

TEST_F(BtrieveTest, StatusesForMissingFilesBadSpecsAndInjection) {
    char pos[kBtrvPositionBlockSize];
    char key[256];
    std::snprintf(key, sizeof key, "%s/none.btf", dir_.c_str());
    EXPECT_EQ(B_FILE_NOT_FOUND, BTRV(B_OPEN, pos, nullptr, nullptr, key, 0));
    // The segment would cover bytes 8 to 12 of a 10-byte record. The specification is checked
    // before a file is made, hence no file below.
    EXPECT_EQ(B_INVALID_SPEC, CreateFile(dir_ + "/bad.btf", 10, {{8, 5, 0}}));
    EXPECT_FALSE(os::FileExists(dir_ + "/bad.btf"));
    std::string r;
    // A zeroed block holds handle 0, which Open does not give out.
    char fresh[kBtrvPositionBlockSize] = {};
    EXPECT_EQ(B_FILE_NOT_OPEN, BTRV(B_GET_FIRST, fresh, nullptr, nullptr, key, 0));
    BtrvSetCallLog((dir_ + "/calls.log").c_str());
    // Good for one call: the first insert answers 84 without storing, so the second can store the
    // same record without a duplicate name.
    BtrvInjectStatus(B_INSERT, 84, 1);
    EXPECT_EQ(84, Insert("0001A1X"));
    EXPECT_EQ(B_OK, Insert("0001A1X"));
    // Logging ends before the fixture's close, and the log holds just the two inserts.
    BtrvSetCallLog(nullptr);
    std::string log;
    ASSERT_TRUE(os::ReadWholeFile(dir_ + "/calls.log", log));
    EXPECT_EQ("2 0 84 fields.btf\n2 0 0 fields.btf\n", log);
}

// One process fills a file, this one reads it in key order and updates a record, a third
// process sees the update; a reader never sees a file that is being re-created.
TEST(BtrieveProcesses, FilesAreSharedBetweenProcesses) {
    std::string dir = os::MakeTempDirectory("btrvp");
    std::string tool = std::string(HL_BINARY_DIR) + "/bin/btrvtool";
    std::string file = dir + "/kf.btf";
    ASSERT_EQ(0, os::StartProcess({tool, "create", file, "20", "1:4:1"}, true));
    ASSERT_EQ(0, os::StartProcess({tool, "insert", file, "0002first", "0001only", "0002second"}, true));
    char pos[kBtrvPositionBlockSize];
    char key[256];
    std::snprintf(key, sizeof key, "%s", file.c_str());
    ASSERT_EQ(B_OK, BTRV(B_OPEN, pos, nullptr, nullptr, key, 0));
    char data[64];
    uint16_t len = sizeof data;
    // Overwrites the start of the path, which the finished open no longer needs. Only the key's
    // four bytes are read.
    std::memcpy(key, "0002", 4);
    ASSERT_EQ(B_OK, BTRV(B_GET_EQUAL, pos, data, &len, key, 0));
    EXPECT_EQ(std::string("0002first"), std::string(data, 9));
    // The first get set the length to the record's 20 bytes, so the full buffer size is given
    // again.
    len = sizeof data;
    ASSERT_EQ(B_OK, BTRV(B_GET_NEXT, pos, data, &len, key, 0));
    // Changes bytes after the 4-byte key. The length is 20 from the get, so the update passes the
    // whole record.
    std::memcpy(data + 4, "SECOND", 6);
    ASSERT_EQ(B_OK, BTRV(B_UPDATE, pos, data, &len, key, 0));
    ASSERT_EQ(B_OK, BTRV(B_CLOSE, pos, nullptr, nullptr, nullptr, 0));
    std::string out = dir + "/dump.txt";
    std::string cmd = tool + " dump " + file + " > " + out;
    ASSERT_EQ(0, std::system(cmd.c_str()));
    std::string dump;
    ASSERT_TRUE(os::ReadWholeFile(out, dump));
    // The update keeps the row id, so SECOND still follows first among the duplicates of 0002.
    EXPECT_EQ("0001only            \n0002first           \n0002SECOND          \n", dump);
}

// A write killed midway leaves the record file with its journal (the changed pages already in
// the file): btrvtool dump, which opens read-only, still lists the records as they were before
// that write.
TEST(BtrieveProcesses, DumpReadsAFileAKilledWriteLeftWithItsJournal) {
    std::string dir = os::MakeTempDirectory("btrvj");
    std::string tool = std::string(HL_BINARY_DIR) + "/bin/btrvtool";
    std::string file = dir + "/ledgers.btf";
    ASSERT_EQ(0, os::StartProcess({tool, "create", file, "200", "1:8:0"}, true));
    std::vector<std::string> records;
    for (int i = 0; i < 400; ++i) {
        char record[16];
        // Eight digits with leading zeros sort as bytes in the same order as the numbers, so the
        // dump can be compared with the insertion order.
        std::snprintf(record, sizeof record, "%08d", i);
        records.push_back(std::string(record) + std::string(60, 'r'));
    }
    std::vector<std::string> insert = {tool, "insert", file};
    insert.insert(insert.end(), records.begin(), records.end());
    ASSERT_EQ(0, os::StartProcess(insert, true));
    pid_t writer = fork();
    if (writer == 0) {
        // Every record changed in one transaction with a cache of one page, so changed pages reach
        // the file before the commit; then the process dies without committing.
        sqlite3* db = nullptr;
        // The child leaves with _exit, which skips the test program's exit handlers. A normal exit
        // also fails the WIFSIGNALED check in the parent.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(2);
        sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN; UPDATE recs SET data = zeroblob(200);", nullptr, nullptr, nullptr);
        ::kill(::getpid(), SIGKILL);
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Shows that the kill came with the transaction still open; without a journal the dump would
    // not exercise recovery.
    ASSERT_TRUE(os::FileExists(file + "-journal")) << "the killed write left no journal";
    std::string out = dir + "/dump.txt";
    ASSERT_EQ(0, std::system((tool + " dump " + file + " > " + out).c_str()));
    std::string dump, expected;
    ASSERT_TRUE(os::ReadWholeFile(out, dump));
    // Records of 68 characters come back padded with spaces to the record length of 200.
    for (const std::string& r : records) expected += r + std::string(200 - r.size(), ' ') + "\n";
    EXPECT_EQ(dump, expected);
}

}  // namespace
