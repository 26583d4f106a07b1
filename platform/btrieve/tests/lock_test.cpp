// Record locks: a get with a lock bias locks the record for its open file until Close; another
// open (of this or another process) is refused the lock, the update and the delete of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/btrieve/btrieve.h"
#include "platform/os/os.h"

namespace {

// Checks through BTRV that a locked record is refused to other opens, first within this process
// and then against a second one. Each OpenRecordFile is one open of the file with its own position
// block, which carries the current record from a get to the update or delete after it. The fixture
// builds a new two-record file for each test with btrvtool, and Dump reads it back through the
// same tool. A lock ends when its OpenRecordFile leaves scope and closes.
struct OpenRecordFile {
    char pos[kBtrvPositionBlockSize]{};
    char key[256]{};
    explicit OpenRecordFile(const std::string& path) {
        std::snprintf(key, sizeof key, "%s", path.c_str());
        EXPECT_EQ(B_OK, BTRV(B_OPEN, pos, nullptr, nullptr, key, B_MODE_NORMAL));
    }
    ~OpenRecordFile() { BTRV(B_CLOSE, pos, nullptr, nullptr, nullptr, 0); }
    // Looks the value up in key 0. The buffer is zeroed first because it still holds the path or
    // an earlier key; out becomes empty when the get fails.
    int16_t Get(int op, const char* value, std::string* out = nullptr) {
        std::memset(key, 0, sizeof key);
        std::memcpy(key, value, std::strlen(value));
        char data[64];
        uint16_t len = sizeof data;
        int16_t st = BTRV(op, pos, data, &len, key, 0);
        if (out) *out = st == B_OK ? std::string(data, len) : "";
        return st;
    }
    // An update acts on the record the last Get found, so that Get must come first. The text is
    // padded with blanks to the fixed 20 bytes.
    int16_t Write(int op, std::string rec) {
        rec.resize(20, ' ');
        uint16_t len = 20;
        return BTRV(op, pos, rec.data(), &len, key, 0);
    }
};

class BtrieveLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("btrvlk");
        path_ = dir_ + "/lk.btf";
        tool_ = std::string(HL_BINARY_DIR) + "/bin/btrvtool";
        // Records have 20 bytes and one key segment at position 1 with length 4, so the key of
        // "0001one" is "0001".
        ASSERT_EQ(0, os::StartProcess({tool_, "create", path_, "20", "1:4:2"}, true));
        ASSERT_EQ(0, os::StartProcess({tool_, "insert", path_, "0001one", "0002two"}, true));
    }
    std::string Dump() {
        std::string out = dir_ + "/dump.txt", text;
        std::string cmd = tool_ + " dump " + path_ + " > " + out;
        EXPECT_EQ(0, std::system(cmd.c_str()));
        EXPECT_TRUE(os::ReadWholeFile(out, text));
        return text;
    }
    std::string dir_, path_, tool_;
};

TEST_F(BtrieveLockTest, ALockedRecordRefusesOtherOpensUntilClose) {
    const std::string before = Dump();
    {
        OpenRecordFile holder(path_), other(path_);
        ASSERT_EQ(B_OK, holder.Get(int{B_GET_EQUAL} + B_LOCK_BIAS_MULTI_WAIT, "0001"));
        EXPECT_EQ(B_OK, holder.Get(int{B_GET_EQUAL} + B_LOCK_BIAS_MULTI_WAIT, "0001")) << "a holder may lock again";
        EXPECT_EQ(B_RECORD_LOCKED, other.Get(int{B_GET_EQUAL} + B_LOCK_BIAS_MULTI_WAIT, "0001"));
        // Reading without a lock is allowed; changing the locked record is not.
        std::string rec;
        // This get also puts other on record 0001, the one the update and the delete below act on.
        ASSERT_EQ(B_OK, other.Get(B_GET_EQUAL, "0001", &rec));
        EXPECT_EQ(B_RECORD_LOCKED, other.Write(B_UPDATE, "0001ONE"));
        EXPECT_EQ(B_RECORD_LOCKED, BTRV(B_DELETE, other.pos, nullptr, nullptr, other.key, 0));
        // Other records stay free.
        EXPECT_EQ(B_OK, other.Get(int{B_GET_EQUAL} + B_LOCK_BIAS_MULTI_WAIT, "0002"));
        EXPECT_EQ(B_OK, other.Write(B_UPDATE, "0002TWO"));
        EXPECT_EQ(B_INVALID_OPERATION, other.Write(int{B_INSERT} + B_LOCK_BIAS_MULTI_WAIT, "0003"));
        EXPECT_EQ(B_OK, holder.Write(B_UPDATE, "0001ONE"));
    }
    OpenRecordFile after(path_);
    EXPECT_EQ(B_OK, after.Get(int{B_GET_EQUAL} + B_LOCK_BIAS_MULTI_WAIT, "0001"));
    // The lock taken by after is still held here, so the dump also shows that plain reading passes
    // a lock.
    EXPECT_NE(before, Dump());
}

// Another process holds the lock (btrvtool hold); this one is refused until that process closes.
TEST_F(BtrieveLockTest, LocksAreSeenAcrossProcesses) {
    std::string flag = dir_ + "/locked";
    int pid = os::StartProcess({tool_, "hold", path_, "0002", "300", flag}, false);
    ASSERT_GT(pid, 0);
    // Waits at most 500 times 2 ms, about a second; hold creates the flag only once it has the
    // lock.
    for (int i = 0; i < 500 && !os::FileExists(flag); ++i) usleep(2000);
    ASSERT_TRUE(os::FileExists(flag));
    OpenRecordFile other(path_);
    // Has to run within the 300 ms for which the other process keeps the lock.
    EXPECT_EQ(B_RECORD_LOCKED, other.Get(int{B_GET_EQUAL} + B_LOCK_BIAS_MULTI_WAIT, "0002"));
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_EQ(B_OK, other.Get(int{B_GET_EQUAL} + B_LOCK_BIAS_MULTI_WAIT, "0002"));
}

}  // namespace
