// The attachment store plug-in driven as a loading program drives it: loaded by name, its table
// filled by ATTCHDB_InitFuncs, databases listed from a master catalog in a Notes data directory,
// files stored in the first database with room, opened, detached and deleted.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "annex/annexnotes/annexnotes.h"
#include "platform/kit/kitmem.h"
#include "platform/notes/notesapi.h"
#include "platform/notes/notesdb.h"
#include "platform/os/os.h"

namespace {

// The content depends on the position alone, so it can be built again for comparison, even for a
// file another process wrote. The pattern repeats after 2^19 bytes, more than any size used here,
// so lost or shifted blocks show.
std::string Bytes(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 2654435761u) >> 11);
    return s;
}

// Each test gets its own temporary directory, with the Notes data, the drives and the error log
// below it, and a freshly initialised function table.
struct Store : ::testing::Test {
    std::string dir, oldDir;
    AttchDbFunctionTable table{};
    void* library = nullptr;

    void SetUp() override {
        dir = os::MakeTempDirectory("annexnotes");
        ASSERT_FALSE(dir.empty());
        // Kept so that TearDown can leave the temporary directory before removing it.
        oldDir = std::filesystem::current_path().string();
        ASSERT_TRUE(os::SetCurrentDirectory(dir));
        // The environment is set before the library is loaded and initialised, so that the plug-in
        // finds these directories from its first call.
        setenv("HL_NOTES_DATA", os::JoinPath(dir, "notes").c_str(), 1);
        setenv("HL_DRIVES", os::JoinPath(dir, "drives").c_str(), 1);
        setenv("HL_PATH", dir.c_str(), 1);
        library = os::LoadLibrary("ANNEXNOTES.dll");
        ASSERT_NE(library, nullptr) << os::LastLibraryError();
        auto init = reinterpret_cast<int (*)(AttchDbFunctionTable*)>(os::GetProcAddress(library, "ATTCHDB_InitFuncs"));
        ASSERT_NE(init, nullptr);
        ASSERT_EQ(init(&table), 0);
        ASSERT_EQ(table.dbInit(0, nullptr), 0);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, and the table may then still be
        // empty. Termination comes before FreeLibrary because the function called lies in the
        // library.
        if (table.dbTerminate) table.dbTerminate();
        os::FreeLibrary(library);
        os::SetCurrentDirectory(oldDir);
        std::filesystem::remove_all(dir);
        unsetenv("HL_NOTES_DATA");
        unsetenv("HL_DRIVES");
    }
    void MakeDb(const std::string& server, const std::string& file, long long quota) {
        std::unique_ptr<notes::Database> db;
        ASSERT_EQ(notes::Database::Create(notes::DatabaseFile(server, file), file, db), notes::Result::Ok);
        // The database is closed before its quota is set by path. A negative quota means that none
        // is set.
        db.reset();
        if (quota >= 0) {
            ASSERT_EQ(NtStandInSetQuota((server + "!!" + file).c_str(), quota), 1);
        }
    }
    // The master catalog "cat.nsf" on server alpha listing the documents given.
    void MakeCatalog(const std::vector<notes::Items>& documents) {
        std::unique_ptr<notes::Database> db;
        ASSERT_EQ(notes::Database::Create(notes::DatabaseFile("alpha", "cat.nsf"), "catalog", db), notes::Result::Ok);
        // The notes are created in the order given, and the tests on the choice of a database rely
        // on the list having that order.
        for (const auto& items : documents) {
            int32_t id = 0;
            ASSERT_EQ(db->CreateNote(items, &id), notes::Result::Ok);
        }
    }
    // With the default type the note matches the catalog search; another type, such as "Archive",
    // makes a document that must be left out.
    static notes::Items Entry(const std::string& file, const std::string& type = "Catalog") {
        return {{"DBType", type}, {"ServerName", "alpha"}, {"FileName", file}};
    }
    // Each call overwrites the same file, so a test can try several settings one after another.
    std::string WriteIni(const std::string& body) {
        std::string path = os::JoinPath(dir, "app.INI");
        os::WriteWholeFile(path, "[APP]\n" + body);
        return path;
    }
    // Allocated with PTR_New and not on the stack, since the plug-in's freeAttachment releases the
    // record.
    AttchDbAttachment* NewRecord() {
        auto* a = static_cast<AttchDbAttachment*>(PTR_New(sizeof(AttchDbAttachment)));
        std::memset(a, 0, sizeof *a);
        return a;
    }
    // The log grows through a test, so a message found here may come from any earlier step of it.
    std::string Errors() {
        std::string text;
        os::ReadWholeFile(os::JoinPath(dir, "ERROR.LOG"), text);
        return text;
    }
};

TEST_F(Store, FileGoesToTheFirstDatabaseWithRoomAndComesBackIdentical) {
    MakeDb("alpha", "att/d1.nsf", 100 * 1024 + 2048);   // exactly the file plus 2048: not enough
    MakeDb("alpha", "att/d2.nsf", 4 << 20);
    MakeDb("alpha", "att/d3.nsf", 8 << 20);
    // The "Archive" document stands between the others to show that filtering keeps their order;
    // it accounts for the count of 3 out of four documents.
    MakeCatalog({Entry("att/d1.nsf"), Entry("att/other.nsf", "Archive"), Entry("att/d2.nsf"), Entry("att/d3.nsf")});
    DbcatInfo* info = table.initAppInfo(WriteIni("MasterCatalogServer = alpha\nMasterCatalogName = cat.nsf\n").c_str(),
                                        "APP", 7);
    ASSERT_NE(info, nullptr) << Errors();
    EXPECT_EQ(info->count, 3);
    EXPECT_EQ(info->tag, 7);

    std::string bytes = Bytes(100 * 1024);
    std::string local = os::JoinPath(dir, "report.bin");
    ASSERT_TRUE(os::WriteWholeFile(local, bytes));
    AttchDbAttachment* a = NewRecord();
    // The size text, not the file's length, decides on room: "100 KB" needs more than 104448 bytes
    // free, so d1 is passed over, and d2 is taken before the larger d3.
    ASSERT_EQ(table.createAttachment(a, local.c_str(), "first", "100 KB", "second"), 0);
    EXPECT_STREQ(a->fileName, "report.bin");
    ASSERT_EQ(table.addAttachment("KEY-0001", a, info), 0) << Errors();
    EXPECT_STREQ(a->dbPath, "alpha!!att/d2.nsf");
    EXPECT_GT(a->noteId, 0);
    {
        std::unique_ptr<notes::Database> db;
        // The note is read directly, past the plug-in, and the block closes this handle before the
        // plug-in opens the database again.
        ASSERT_EQ(notes::Database::Open(notes::DatabaseFile("alpha", "att/d2.nsf"), db), notes::Result::Ok);
        EXPECT_EQ(db->GetItem(a->noteId, "ATTACHMENT_KEY").value_or(""), "KEY-0001");
        EXPECT_EQ(db->AttachmentNames(a->noteId), std::vector<std::string>{"report.bin"});
    }

    ASSERT_EQ(table.openAttachment(a), 0) << Errors();
    EXPECT_STREQ(a->filePath, "c:\\$HLATTCH\\report.bin");
    std::string opened;
    ASSERT_TRUE(os::ReadWholeFile(a->filePath, opened));
    EXPECT_EQ(opened, bytes);

    std::string detached = os::JoinPath(dir, "copy.bin");
    // Detaching writes to whatever path the record holds, so the caller replaces the one
    // openAttachment left there.
    std::snprintf(a->filePath, sizeof a->filePath, "%s", detached.c_str());
    ASSERT_EQ(table.detachAttachment(a), 0);
    std::string copy;
    ASSERT_TRUE(os::ReadWholeFile(detached, copy));
    EXPECT_EQ(copy, bytes);

    EXPECT_EQ(table.deleteAttachment(a), 0);
    // The first delete removed the note, so a second delete and the open after it must both fail,
    // while the record itself can still be freed.
    EXPECT_EQ(table.deleteAttachment(a), 1);
    EXPECT_NE(Errors().find("ANNEXNOTES(0):notes data db delete error."), std::string::npos) << Errors();
    EXPECT_EQ(table.openAttachment(a), 1);
    EXPECT_EQ(table.freeAttachment(a), 0);
    table.terminateAppInfo(&info);
    EXPECT_EQ(info, nullptr);
}

TEST_F(Store, TwoProcessesStoringIntoOneDatabaseLoseNothing) {
    MakeDb("alpha", "shared.nsf", 64 << 20);
    MakeCatalog({Entry("shared.nsf")});
    // The list is built before the fork, so both processes choose from the same entries.
    DbcatInfo* info = DBCAT_CreateListOfDbs("alpha", "cat.nsf");
    ASSERT_NE(info, nullptr);
    constexpr int kEach = 10;
    // Stores kEach files with keys "<who>-<n>"; the number that failed.
    auto storeAll = [&](const std::string& who) {
        int failed = 0;
        for (int n = 0; n < kEach; ++n) {
            std::string key = who + "-" + std::to_string(n);
            std::string local = os::JoinPath(dir, key + ".bin");
            // Length and ending differ from file to file: "child-7" has 5007 pattern bytes
            // followed by the 7 characters of its key. Contents swapped between notes would
            // therefore be noticed.
            os::WriteWholeFile(local, Bytes(5000 + static_cast<size_t>(n)) + key);
            AttchDbAttachment* a = NewRecord();
            // A refused record has already been released by createAttachment, so this branch does
            // not free it.
            if (table.createAttachment(a, local.c_str(), "", "6", "") != 0) {
                ++failed;
                continue;
            }
            failed += table.addAttachment(key.c_str(), a, info) != 0;
            table.freeAttachment(a);
        }
        return failed;
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // With _exit the child skips the fixture's TearDown, which would remove the directory the
    // parent still uses. Its exit status is the number of failed files, at most 10.
    if (child == 0) ::_exit(storeAll("child"));
    int parentFailed = storeAll("parent");
    int status = 0;
    // The child must have ended before the notes are counted, or some of its files could be
    // missing.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(parentFailed, 0);
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Open(notes::DatabaseFile("alpha", "shared.nsf"), db), notes::Result::Ok);
    std::vector<int32_t> ids = db->NoteIds("");
    ASSERT_EQ(ids.size(), 2u * kEach);
    for (int32_t id : ids) {
        std::string key = db->GetItem(id, "ATTACHMENT_KEY").value_or("");
        std::string out = os::JoinPath(dir, "check.bin");
        // The attachment carries the local file's name, which was made from the key.
        ASSERT_EQ(db->ExtractFile(id, key + ".bin", out), notes::Result::Ok) << key;
        std::string bytes;
        os::ReadWholeFile(out, bytes);
        // The number after the dash gives back the length: "parent-3" gives 3 and so 5003 pattern
        // bytes.
        int n = std::atoi(key.substr(key.find('-') + 1).c_str());
        EXPECT_EQ(bytes, Bytes(5000 + static_cast<size_t>(n)) + key);
    }
    DBCAT_FreeInfo(&info);
}

TEST_F(Store, RoomRuleCountsKilobytesPlus2048) {
    // These quotas act as the free space of the empty databases and lie just around the limits:
    // 2048 bytes fail even for an empty file, 2049 are enough for it, and 104449 are one more than
    // 100 kilobytes need.
    MakeDb("alpha", "a.nsf", 2048);
    MakeDb("alpha", "b.nsf", 2049);
    MakeDb("alpha", "c.nsf", 100 * 1024 + 2049);
    MakeCatalog({Entry("a.nsf"), Entry("b.nsf"), Entry("c.nsf")});
    DbcatInfo* info = DBCAT_CreateListOfDbs("alpha", "cat.nsf");
    ASSERT_NE(info, nullptr);
    // "1" needs more than 3072 bytes and so skips b; "101" needs more than 105472, which even c
    // lacks. The last size still fits 64 bits after the multiplication and is simply too large.
    struct {
        const char* size;
        const char* chosen;   // null: none
    } cases[] = {{"", "alpha!!b.nsf"}, {"0", "alpha!!b.nsf"}, {"1", "alpha!!c.nsf"}, {"100 KB", "alpha!!c.nsf"},
                 {"101", nullptr}, {"99999999999999", nullptr}};
    for (const auto& c : cases) {
        AttchDbAttachment a{};
        std::snprintf(a.sizeText, sizeof a.sizeText, "%s", c.size);
        const char* chosen = DBCAT_FindFreeDataDB(&a, info);
        EXPECT_STREQ(chosen ? chosen : "(none)", c.chosen ? c.chosen : "(none)") << c.size;
    }
    EXPECT_NE(Errors().find("No space in any database : contact system administrator"), std::string::npos);
    DBCAT_FreeInfo(&info);
}

TEST_F(Store, AddWithoutRoomStoresNothingAndKeepsTheRecord) {
    MakeDb("alpha", "small.nsf", 4096);
    MakeCatalog({Entry("small.nsf")});
    DbcatInfo* info = DBCAT_CreateListOfDbs("alpha", "cat.nsf");
    ASSERT_NE(info, nullptr);
    std::string local = os::JoinPath(dir, "big.bin");
    os::WriteWholeFile(local, Bytes(10 * 1024));
    AttchDbAttachment* a = NewRecord();
    // The number and path of an earlier store are put in first, to show that a failed add leaves
    // them alone. The file needs more than 12288 bytes and the database has at most 4096.
    a->noteId = 42;
    std::strcpy(a->dbPath, "alpha!!earlier.nsf");
    ASSERT_EQ(table.createAttachment(a, local.c_str(), "", "10", ""), 0);
    EXPECT_EQ(table.addAttachment("K", a, info), 1);
    EXPECT_EQ(a->noteId, 42);
    EXPECT_STREQ(a->dbPath, "alpha!!earlier.nsf");
    table.freeAttachment(a);
    DBCAT_FreeInfo(&info);
}

TEST_F(Store, CatalogFailuresLeaveNoUsableList) {
    MakeDb("alpha", "d.nsf", 1 << 20);
    // The second document lacks its server name. The first has been listed by then and must be
    // discarded, and the valid third must not start a new list.
    MakeCatalog({Entry("d.nsf"), {{"DBType", "Catalog"}, {"FileName", "x.nsf"}}, Entry("d.nsf")});
    DbcatInfo* info = DBCAT_CreateListOfDbs("alpha", "cat.nsf");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->count, -1);
    EXPECT_EQ(info->list, nullptr);
    // The size is empty and d.nsf would have room, so the null result comes from the failed list
    // alone.
    AttchDbAttachment a{};
    EXPECT_EQ(DBCAT_FindFreeDataDB(&a, info), nullptr);
    EXPECT_NE(Errors().find("Server Name Field Not found in note"), std::string::npos);
    DBCAT_FreeInfo(&info);

    // No catalog settings: no path; a value in parentheses is refused with 118.
    EXPECT_EQ(table.initAppInfo(WriteIni("Other = 1\n").c_str(), "APP", 0), nullptr);
    EXPECT_EQ(table.initAppInfo(WriteIni("MasterCatalogServer = (alpha)\nMasterCatalogName = cat.nsf\n").c_str(), "APP", 0),
              nullptr);
    std::string log = Errors();
    EXPECT_NE(log.find("Parse Error : Unrecognized varible MasterCatalogServer"), std::string::npos) << log;
    EXPECT_NE(log.find("S_AssignVars in ATTCHDB returned 118"), std::string::npos) << log;
    EXPECT_NE(log.find("cannot construct master catalog path"), std::string::npos);
    // A missing settings file ends like missing settings, with no info.
    EXPECT_EQ(table.initAppInfo(os::JoinPath(dir, "missing.INI").c_str(), "APP", 0), nullptr);
}

TEST_F(Store, RecordsAndTheRestOfTheTable) {
    AttchDbAttachment* a = NewRecord();
    // Null is accepted for the two descriptive texts, and a path without a folder is taken whole
    // as the file name.
    ASSERT_EQ(table.createAttachment(a, "NOFOLDER.DAT", nullptr, "1", nullptr), 0);
    EXPECT_STREQ(a->fileName, "NOFOLDER.DAT");
    // The same record is filled again, and the name is what follows the last backslash, blanks
    // included.
    ASSERT_EQ(table.createAttachment(a, "c:\\docs\\In Here.txt", "", "", ""), 0);
    EXPECT_STREQ(a->fileName, "In Here.txt");
    // A file name longer than the record's 49 bytes keeps whole characters: 24 of 30 two-byte letters.
    std::string wide;
    for (int i = 0; i < 30; ++i) wide += "\u00DC";
    // The 30 letters take 60 bytes in UTF-8. A cut at 49 would split the 25th letter, so 48 bytes
    // remain.
    ASSERT_EQ(table.createAttachment(a, ("c:\\docs\\" + wide).c_str(), "", "", ""), 0);
    EXPECT_EQ(std::string(a->fileName), wide.substr(0, 48));
    table.freeAttachment(a);
    // A path too long for the record is refused and the record released.
    AttchDbAttachment* b = NewRecord();
    EXPECT_EQ(table.createAttachment(b, std::string(300, 'p').c_str(), "", "", ""), 1);
    // An opened file's name must stay inside the attachments folder.
    AttchDbAttachment* c = NewRecord();
    // The name is put straight into the record, because createAttachment would have cut the folder
    // off.
    std::strcpy(c->fileName, "../escape");
    EXPECT_EQ(table.openAttachment(c), 1);
    table.freeAttachment(c);
    EXPECT_EQ(table.getDocAttachmentInfo(), 1);
    EXPECT_EQ(table.updateAppInfo(nullptr, 1), 1);
    EXPECT_EQ(table.dbIsInit("APP"), 0);   // no desktop here: no information
}

}  // namespace
