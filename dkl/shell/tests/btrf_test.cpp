// Record-file helpers: the upsert inserts, updates and deletes by key 0 and answers a failed
// write or a file that did not open as a failure; against a record another
// process holds locked it retries for a second, reports the lock and leaves the file as it was,
// and succeeds once that process has closed the file. Creating over a file replaces it.
#include "dkl/shell/btrf.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/btrieve/btrieve.h"
#include "platform/os/os.h"

namespace {

// Each test gets its own temporary directory and a newly created file, so records of one test
// can't show up in another.
class RecordHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("btrf");
        file_ = dir_ + "/notes.btf";
        tool_ = std::string(HL_BINARY_DIR) + "/bin/btrvtool";
        ASSERT_EQ(1, BTRF_CreateOneKeyFile(file_.c_str(), 8));
    }
    // The record is padded with blanks, or cut, to 12 bytes, and its first 8 become the key:
    // "KEYAAAA1old" is stored as "KEYAAAA1old ", which is why the dumps expect a blank before each
    // line end. An empty file name means the fixture's file.
    int Upsert(std::string record, int deleteFlag = 0, const std::string& file = "") {
        record.resize(12, ' ');
        char key[256] = {};
        record.copy(key, 8);
        return BTRF_UpsertRecord((file.empty() ? file_ : file).c_str(), record.data(), 12, key, deleteFlag);
    }
    // Reads the file through the separate btrvtool process, so the check does not rest on the
    // helpers under test.
    std::string Dump() {
        std::string out = dir_ + "/dump.txt", text;
        EXPECT_EQ(0, std::system((tool_ + " dump " + file_ + " > " + out).c_str()));
        EXPECT_TRUE(os::ReadWholeFile(out, text));
        return text;
    }
    std::string dir_, file_, tool_;
};

TEST_F(RecordHelpers, UpsertInsertsUpdatesAndDeletesByKey) {
    EXPECT_EQ(1, Upsert("KEYAAAA1old"));
    EXPECT_EQ(1, Upsert("KEYBBBB1two"));
    EXPECT_EQ(1, Upsert("KEYAAAA1new"));
    EXPECT_EQ("KEYAAAA1new \nKEYBBBB1two \n", Dump());
    // The rest of this record is blank while the stored one holds "new", so the delete matches on
    // the key alone.
    EXPECT_EQ(1, Upsert("KEYAAAA1", 1));
    EXPECT_EQ("KEYBBBB1two \n", Dump());
    char key[256] = "KEYBBBB1";
    char data[32];
    // Goes in as the buffer's size and comes back as the record's length, 12 here.
    uint16_t length = sizeof data;
    EXPECT_EQ(1, BTRF_RunOperation(file_.c_str(), data, &length, key, B_GET_EQUAL, 0));
    EXPECT_EQ("KEYBBBB1two ", std::string(data, length));
    EXPECT_EQ(0, BTRF_RunOperation((dir_ + "/missing.btf").c_str(), data, &length, key, B_GET_EQUAL, 0));
    ASSERT_EQ(1, BTRF_CreateOneKeyFile(file_.c_str(), 8));
    EXPECT_EQ("", Dump()) << "creating over a file replaces it";
}

TEST_F(RecordHelpers, AFailedWriteIsAnsweredAsFailed) {
    ASSERT_EQ(1, Upsert("KEYAAAA1old"));
    for (int operation : {B_INSERT, B_UPDATE, B_DELETE}) {
        SCOPED_TRACE(operation);
        BtrvInjectStatus(operation, B_IO_ERROR, 1);
        // A key not yet in the file leads the upsert to its insert; the existing key leads it to
        // the update or, with the flag set, the delete.
        EXPECT_EQ(0, Upsert(operation == B_INSERT ? "KEYBBBB1new" : "KEYAAAA1new", operation == B_DELETE));
        // Clears the injected status so that it can't reach the next round or the calls after the
        // loop.
        BtrvInjectStatus(operation, B_OK, 0);
    }
    EXPECT_EQ("KEYAAAA1old \n", Dump());
    EXPECT_EQ(1, Upsert("KEYCCCC1", 1)) << "a record that is not there is deleted already";
    EXPECT_EQ(0, Upsert("KEYAAAA1", 1, dir_ + "/missing.btf"));
}

TEST_F(RecordHelpers, ARecordLockedByAnotherProcessIsReportedThenWrittenAfterTheLockEnds) {
    ASSERT_EQ(1, Upsert("KEYAAAA1old"));
    const std::string before = Dump();
    std::string flag = dir_ + "/locked";
    int pid = os::StartProcess({tool_, "hold", file_, "KEYAAAA1", "2000", flag}, false);
    ASSERT_GT(pid, 0);
    // Waits up to about two seconds (1000 times 2 ms) for the flag file; upserting before the
    // other process holds the record could succeed.
    for (int i = 0; i < 1000 && !os::FileExists(flag); ++i) usleep(2000);
    ASSERT_TRUE(os::FileExists(flag));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, Upsert("KEYAAAA1new"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "a second of retries";
    EXPECT_EQ(before, Dump());
    int status = 0;
    // Blocks until the holder has exited, so the last upsert can't meet its lock.
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_EQ(0, status);
    EXPECT_EQ(1, Upsert("KEYAAAA1new"));
    EXPECT_EQ("KEYAAAA1new \n", Dump());
}

}  // namespace
