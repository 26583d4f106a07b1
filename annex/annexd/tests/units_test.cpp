// Request fields, the server list with its rotation, and the catalog copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "annex/annexd/atdbcom.h"
#include "annex/annexd/tempfile.h"
#include "platform/os/os.h"

namespace {

// Checks request fields, the server list, catalogue copies and temporary files by their visible
// results: return codes, buffer bytes, files and entries in ERROR.LOG. Tests that touch files run
// in IniDir, whose fresh working directory receives user.ini and ERROR.LOG under relative names.
// HL_DRIVES and TEMP choose the temporary directory for the whole process, so the tests set them
// at the start and unset them at the end.
TEST(RequestFields, ReadAndWriteWithinTheirWidths) {
    char buffer[360];
    // The fill is a visible letter, so stray writes show up, and field 3, which nothing writes,
    // stays without a NUL for the check further down.
    std::memset(buffer, 'z', sizeof buffer);
    char out[300];
    struct Case { int field; const char* text; const char* read; } cases[] = {
        {0, " 1", " 1"},
        {1, "123", "12"},                                  // cut to the width
        {2, "CLAIMS", "CLAIMS"},                           // the rest is NUL-filled
        {6, "DB01", "DB01"},
        {8, "WORKCAT", "WORK"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(ATDBCOM_SetField(c.field, buffer, c.text), 0);
        ASSERT_EQ(ATDBCOM_GetField(c.field, buffer, out), 0);
        EXPECT_STREQ(out, c.read);
    }
    // Field 2 takes bytes 4 to 13: six letters and four NULs. The explicit length is needed
    // because a string built from a plain char pointer would stop at the first NUL.
    EXPECT_EQ(std::string(buffer + 4, 10), std::string("CLAIMS\0\0\0\0", 10));
    EXPECT_EQ(buffer[3 + 0], '2');                         // neighbours untouched
    EXPECT_EQ(buffer[14], 'z');
    ASSERT_EQ(ATDBCOM_GetField(3, buffer, out), 0);        // a field without NUL reads whole
    EXPECT_EQ(std::string(out), std::string(56, 'z'));
    // Fields 0 and 8 work above; one step past either end answers 2, while a null buffer or text
    // answers 1.
    EXPECT_EQ(ATDBCOM_GetField(9, buffer, out), 2);
    EXPECT_EQ(ATDBCOM_SetField(-1, buffer, "x"), 2);
    EXPECT_EQ(ATDBCOM_GetField(0, nullptr, out), 1);
    EXPECT_EQ(ATDBCOM_SetField(0, buffer, nullptr), 1);

    struct Number { const char* text; long long value; } numbers[] = {
        {"40000", 40000}, {"  12", 12}, {"-5", -5}, {"abc", 0}, {"", 0}, {"9999999999", 9999999999LL}};
    for (const auto& n : numbers) {
        // Each write must replace the whole field: with the rest left uncleared, "  12" after
        // "40000" would leave "  120" and read as 120.
        ATDBCOM_SetField(4, buffer, n.text);
        EXPECT_EQ(annexd::FieldNumber(buffer, 4), n.value) << n.text;
    }
}

struct IniDir : ::testing::Test {
    std::string dir, oldDir;
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir = cwd;
        dir = os::MakeTempDirectory("annex_units");
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        // Leaves the directory before deleting it. gtest calls TearDown even after a failed ASSERT
        // in the test, so the old working directory comes back then too.
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string Errors() {
        std::string text;
        os::ReadWholeFile("ERROR.LOG", text);
        return text;
    }
    // Takes exactly count steps, one full round, so the rotation is back where it began. The names
    // are copied and stay valid after the list is freed.
    std::vector<std::string> Hosts(AttachmentServerList* list) {
        std::vector<std::string> hosts;
        for (int i = 0; i < list->count; ++i) hosts.push_back(LDBAL_GetNextServer(list)->hostText);
        return hosts;
    }
};

// GAP has no pair 3, so reading ends there and d at 4 is not taken. In BAD the ports 0 and abc
// cost only their own entries: both are logged and skipped, and z at 3 is still read. NONE has a
// port without an address, so its list has no entries.
TEST_F(IniDir, ServerListReadsPairsUntilTheFirstGap) {
    ASSERT_TRUE(os::WriteWholeFile("user.ini",
        "[GAP]\nHOST_ADDRESS_1 = a\nSERVER_PORT_1 = 1\nHOST_ADDRESS_2 = b\nSERVER_PORT_2 = 2\n"
        "HOST_ADDRESS_4 = d\nSERVER_PORT_4 = 4\n"
        "[BAD]\nHOST_ADDRESS_1 = x\nSERVER_PORT_1 = 0\nHOST_ADDRESS_2 = y\nSERVER_PORT_2 = abc\n"
        "HOST_ADDRESS_3 = z\nSERVER_PORT_3 = 3\n"
        "[NONE]\nSERVER_PORT_1 = 1\n"));
    AttachmentServerList* gap = LDBAL_ReadServerList("user.ini", "GAP");
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(Hosts(gap), (std::vector<std::string>{"a", "b"}));
    LDBAL_FreeServerList(gap);

    AttachmentServerList* bad = LDBAL_ReadServerList("user.ini", "BAD");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(Hosts(bad), std::vector<std::string>{"z"});
    EXPECT_NE(Errors().find("LDBAL(0):Attachments Server 1 Invalid - Server: x Port: 0.\n"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("LDBAL(0):Attachments Server 2 Invalid - Server: y Port: abc.\n"), std::string::npos);
    LDBAL_FreeServerList(bad);

    // No usable pair still gives a list object with count 0, not null, so it has to be freed.
    AttachmentServerList* none = LDBAL_ReadServerList("user.ini", "NONE");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    EXPECT_EQ(LDBAL_GetNextServer(none), nullptr);
    EXPECT_NE(Errors().find("LDBAL(0):List contains no attachment servers.\n"), std::string::npos);
    LDBAL_FreeServerList(none);

    EXPECT_EQ(LDBAL_ReadServerList("", "GAP"), nullptr);
    EXPECT_NE(Errors().find("LDBAL(0):INI File not found.\n"), std::string::npos);
    EXPECT_NE(Errors().find("LDBAL(0):Unable to read Attachment Server list.\n"), std::string::npos);
    EXPECT_EQ(LDBAL_GetNextServer(nullptr), nullptr);
    EXPECT_NE(Errors().find("LDBAL(0):List of attachment servers not present.\n"), std::string::npos);
}

TEST_F(IniDir, RotationHandsOutSuccessiveAddressesAcrossThreads) {
    ASSERT_TRUE(os::WriteWholeFile("user.ini",
        "[TWO]\nHOST_ADDRESS_1 = a\nSERVER_PORT_1 = 1\nHOST_ADDRESS_2 = b\nSERVER_PORT_2 = 2\n"));
    AttachmentServerList* list = LDBAL_ReadServerList("user.ini", "TWO");
    ASSERT_NE(list, nullptr);
    // Initialisers in a braced list are evaluated left to right, so the three calls happen in the
    // order compared. They leave b as the next address.
    EXPECT_EQ((std::vector<std::string>{LDBAL_GetNextServer(list)->hostText, LDBAL_GetNextServer(list)->hostText,
                                        LDBAL_GetNextServer(list)->hostText}),
              (std::vector<std::string>{"a", "b", "a"}));
    std::mutex lock;
    std::map<std::string, int> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                // The call stays outside the lock, which guards only the map; inside it the
                // threads would take turns and the rotation would not be tried concurrently.
                std::string host = LDBAL_GetNextServer(list)->hostText;
                std::lock_guard<std::mutex> guard(lock);
                ++seen[host];
            }
        });
    }
    // The threads must have ended before the map is read without the lock and the list is freed.
    for (auto& t : threads) t.join();
    // 8 threads with 1000 calls make 8000 steps, an even number, so each address gets 4000
    // although the round starts at b.
    EXPECT_EQ(seen["a"], 4000);   // every request got the next address: an even split
    EXPECT_EQ(seen["b"], 4000);
    LDBAL_FreeServerList(list);
}

TEST(Catalog, CopiesAreDeepAndEmptyListsStayEmpty) {
    AttachmentDbList* empty = ATDBCOM_NewDbList();
    AttachmentDbList* emptyCopy = ATMAIN_CopyDBList(empty);
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_EQ(emptyCopy->count, 0);
    EXPECT_EQ(emptyCopy->entries, nullptr);
    EXPECT_EQ(ATMAIN_CopyDBList(nullptr), nullptr);

    AttachmentDbList* list = ATDBCOM_NewDbList();
    AttachmentDbEntry a{}, b{};
    std::strcpy(a.dbmsId, "DB1");
    std::strcpy(a.fileName, "first.nsf");
    std::strcpy(b.dbmsId, "DB1");
    std::strcpy(b.fileName, "second.nsf");
    ATDBCOM_AddDbEntry(list, &a);
    ATDBCOM_AddDbEntry(list, &b);
    AttachmentDbList* copy = ATMAIN_CopyDBList(list);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 2);
    EXPECT_STREQ(ATDBCOM_FindDb(copy, "DB1")->fileName, "first.nsf");   // the first of equal ids
    EXPECT_EQ(ATDBCOM_FindDb(copy, "db1"), nullptr);
    // Different addresses show that the copy has entries of its own. The loop below frees both
    // lists, which would release shared entries twice.
    EXPECT_NE(ATDBCOM_FindDb(copy, "DB1"), ATDBCOM_FindDb(list, "DB1"));
    for (AttachmentDbList* l : {empty, emptyCopy, list, copy}) ATDBCOM_FreeDbList(l);
}

TEST_F(IniDir, TemporaryNamesAreReservedPerConnection) {
    // With TEMP unset, the files go to c/$HLATTCH under HL_DRIVES, which keeps them inside the
    // test's own folder.
    setenv("HL_DRIVES", dir.c_str(), 1);
    unsetenv("TEMP");
    std::string defaultDir = os::JoinPath(os::JoinPath(dir, "c"), "$HLATTCH");
    {
        // Both objects live at once, so the first name is still taken when the second asks, and
        // the number after the dot moves from 1 to 2.
        annexd::TempFile first, second;
        ASSERT_TRUE(first.Reserve(1700000000));   // the same second for both
        ASSERT_TRUE(second.Reserve(1700000000));
        EXPECT_EQ(first.Path(), os::JoinPath(defaultDir, "1700000000.1"));
        EXPECT_EQ(second.Path(), os::JoinPath(defaultDir, "1700000000.2"));
        struct stat info {};
        ASSERT_EQ(::stat(first.Path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(defaultDir.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        // A link planted under the next name is never followed: that name is passed over.
        std::string victim = os::JoinPath(dir, "victim");
        ASSERT_TRUE(os::WriteWholeFile(victim, "keep"));
        ASSERT_EQ(::symlink(victim.c_str(), os::JoinPath(defaultDir, "1700000000.3").c_str()), 0);
        annexd::TempFile third;
        ASSERT_TRUE(third.Reserve(1700000000));
        EXPECT_EQ(third.Path(), os::JoinPath(defaultDir, "1700000000.4"));
        EXPECT_TRUE(third.Write("x", 1));
        std::string kept;
        os::ReadWholeFile(victim, kept);
        EXPECT_EQ(kept, "keep");
    }
    // The scope's end destroyed the three TempFile objects and removed their files; the planted
    // link was not theirs and remains.
    EXPECT_EQ(os::ListDirectory(defaultDir), std::vector<std::string>{"1700000000.3"});   // ours are gone
    unsetenv("HL_DRIVES");
}

// The default directory lies where every local user may create it first: one that is not this
// user's own, or that others may write to or read, is refused with an entry in ERROR.LOG.
TEST_F(IniDir, AForeignDefaultTemporaryDirectoryIsRefused) {
    setenv("HL_DRIVES", dir.c_str(), 1);
    unsetenv("TEMP");
    std::string defaultDir = os::JoinPath(os::JoinPath(dir, "c"), "$HLATTCH");
    ASSERT_TRUE(os::MakeDirectories(defaultDir));
    // The accepted case comes last, so the directory is left with mode 0700 and the right owner
    // for the link check below.
    struct Case { mode_t mode; bool foreignOwner; bool refused; } cases[] = {
        {0777, false, true}, {0755, false, true}, {0700, true, true}, {0700, false, false}};
    for (const Case& c : cases) {
        // The mode is printed in decimal: 0700 shows as 448.
        SCOPED_TRACE(std::to_string(c.mode) + (c.foreignOwner ? " foreign" : " own"));
        ASSERT_EQ(::chmod(defaultDir.c_str(), c.mode), 0);
        if (c.foreignOwner && ::geteuid() != 0) continue;   // only the superuser can give it away
        ASSERT_EQ(::chown(defaultDir.c_str(), c.foreignOwner ? 12345 : ::geteuid(), static_cast<gid_t>(-1)), 0);
        // Without this, the entry of an earlier refusal would be found again in the accepted case.
        os::RemoveFile("ERROR.LOG");
        annexd::TempFile temp;
        EXPECT_EQ(temp.Reserve(1700000000), !c.refused);
        EXPECT_EQ(Errors().find("The temporary directory " + defaultDir + " is refused") != std::string::npos, c.refused)
            << Errors();
    }
    // A link in its place is refused too.
    ASSERT_EQ(::rename(defaultDir.c_str(), (defaultDir + ".real").c_str()), 0);
    // The link leads to the directory accepted in the last case, so only the link itself can be
    // the reason for the refusal.
    ASSERT_EQ(::symlink((defaultDir + ".real").c_str(), defaultDir.c_str()), 0);
    annexd::TempFile linked;
    EXPECT_FALSE(linked.Reserve(1700000000));
    unsetenv("HL_DRIVES");
}

// Files left by requests of a server that was killed are removed at the next start; a file that
// a running request holds is kept, and so is every file outside the server's own folder.
TEST_F(IniDir, StaleTemporaryFilesAreRemovedAtStart) {
    std::string temp = os::JoinPath(dir, "tmp");
    ASSERT_TRUE(os::MakeDirectories(temp));
    setenv("TEMP", temp.c_str(), 1);
    const std::string own = os::JoinPath(temp, "$HLATTCH");
    ASSERT_TRUE(os::MakeDirectories(own));
    ASSERT_EQ(::chmod(own.c_str(), 0700), 0);
    // The same names exist in the server's folder and in its parent, so the last check shows that
    // the place counts, not just the name.
    for (const char* name : {"1700000000.1", "1700000001.7"}) {
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(own, name), "old data"));
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(temp, name), "another program's"));
    }
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(own, "notes.txt"), "not ours"));
    {
        annexd::TempFile held;
        ASSERT_TRUE(held.Reserve(1700000002));
        annexd::RemoveStaleTempFiles();
        // The held file is named like the stale ones yet stays, because its TempFile is still
        // alive; it goes when the scope ends.
        EXPECT_EQ(os::ListDirectory(own), (std::vector<std::string>{"1700000002.1", "notes.txt"}));
    }
    EXPECT_EQ(os::ListDirectory(own), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(os::ListDirectory(temp), (std::vector<std::string>{"$HLATTCH", "1700000000.1", "1700000001.7"}));
    unsetenv("TEMP");
}

}  // namespace
