// The Notes store: which database receives a file, the error codes of each failure, the thread
// bracket, network paths, the archive-log and audit operations, and the password check.
#include "platform/nsfstore/nsfstore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/notes/notesdb.h"
#include "platform/os/os.h"

namespace {

// Builds a catalog entry on the C heap, because the lists that take it free their blocks with
// std::free. calloc leaves the unset fields zero, and snprintf cuts texts that are too long, so an
// id keeps at most 9 characters. The net path is composed last since it is derived from the server
// and file names.
AttachmentDbEntry* NewEntry(const char* id, const char* server, const char* file, uint32_t size) {
    auto* e = static_cast<AttachmentDbEntry*>(std::calloc(1, sizeof(AttachmentDbEntry)));
    std::snprintf(e->dbmsId, sizeof e->dbmsId, "%s", id);
    std::snprintf(e->serverName, sizeof e->serverName, "%s", server);
    std::snprintf(e->fileName, sizeof e->fileName, "%s", file);
    e->sizeBytes = size;
    NSFSTORE_WriteNetPath(e);
    return e;
}

// Gives each test a Notes data directory of its own under a temporary root, an initialised store
// and an empty catalog. The test's own input and output files live under the same root, so
// removing it clears everything.
struct Store : ::testing::Test {
    std::string root;
    AttachmentDbList list{};
    void SetUp() override {
        root = os::MakeTempDirectory("nsfstore_test");
        // The root must be set before NSFSTORE_Init, which answers by whether that directory
        // exists. The refused start also shows that a failed Init does not stop a later one from
        // succeeding.
        notes::SetDataRoot(os::JoinPath(root, "absent"));
        ASSERT_EQ(NSFSTORE_Init("clerk1"), 0);   // no data directory
        notes::SetDataRoot(root);
        ASSERT_EQ(NSFSTORE_Init("clerk1"), 1);
        list.entries = HlLstCreate();
        // The list owns the entries from here on, so the pointers AddDb returns are good only
        // until TearDown.
        HlLstSetDestroyFunc(list.entries, std::free);
    }
    // Faults belong to the whole process, so one left set would reach the next test. The directory
    // goes last, after the store has ended, and the error_code overload keeps a failed removal
    // from throwing.
    void TearDown() override {
        HlLstDestroy(list.entries);
        nsfstore::ClearFaults();
        NSFSTORE_Terminate();
        notes::SetDataRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // Adds the entry and raises count by hand, as the two are separate fields that must agree. The
    // id also serves as the database title, which the title test relies on. With create false the
    // catalog names a database that has no file.
    AttachmentDbEntry* AddDb(const char* id, const char* server, const char* file, uint32_t size, bool create = true) {
        AttachmentDbEntry* e = NewEntry(id, server, file, size);
        HlLstAdd(list.entries, e);
        list.count++;
        if (create) {
            // The handle lives only in this block, so the new database is released before the test
            // uses it through the store.
            std::unique_ptr<notes::Database> db;
            EXPECT_EQ(notes::Database::Create(notes::DatabaseFile(server, file), id, db), notes::Result::Ok);
        }
        return e;
    }
    std::string WriteFile(const char* name, const std::string& bytes) {
        std::string path = os::JoinPath(root, name);
        EXPECT_TRUE(os::WriteWholeFile(path, bytes));
        return path;
    }
    // The size is measured on disk, so the file must be written before its record is made. The
    // record starts zero-filled, as the store requires.
    NsfAttachmentRecord Record(const std::string& path, const char* name) {
        NsfAttachmentRecord r{};
        std::snprintf(r.attachmentKey, sizeof r.attachmentKey, "SUSP0001");
        std::snprintf(r.fileName, sizeof r.fileName, "%s", name);
        std::snprintf(r.filePath, sizeof r.filePath, "%s", path.c_str());
        r.fileSize = static_cast<int32_t>(os::FileSize(path));
        std::snprintf(r.fileSizeText, sizeof r.fileSizeText, "%d", r.fileSize);
        std::snprintf(r.workCategory, sizeof r.workCategory, "CLM");
        return r;
    }
};

TEST_F(Store, StoresInTheFirstDatabaseWithRoomAndRoundTrips) {
    // DB1 has room for 10 bytes and the file has 50000, so the store must pass over it. DB2 comes
    // later but has no limit (0).
    AddDb("DB1", "", "apps\\full.nsf", 10);
    AddDb("DB2", "CN=Srv1/O=Acme", "apps\\attach2.nsf", 0);
    const std::string bytes(50000, 'q');
    NsfAttachmentRecord r = Record(WriteFile("in.bin", bytes), "claim.pdf");
    ASSERT_EQ(NSFSTORE_AddAttachment(&r, &list), 0);
    EXPECT_STREQ(r.dbmsId, "DB2");
    ASSERT_GT(r.noteId, 0);

    std::string noteId = std::to_string(r.noteId);
    std::string target = os::JoinPath(root, "out.bin");
    ASSERT_EQ(NSFSTORE_RetrieveAttachment("DB2", noteId.c_str(), target.c_str(), &list), 0);
    std::string back;
    ASSERT_TRUE(os::ReadWholeFile(target, back));
    EXPECT_TRUE(back == bytes);
    EXPECT_EQ(NSFSTORE_DeleteAttachment("DB2", noteId.c_str(), &list), 0);
    // The second delete finds no note, which proves that the first one removed it.
    EXPECT_EQ(NSFSTORE_DeleteAttachment("DB2", noteId.c_str(), &list), NSF_ERR_NOTE_NOT_FOUND);
}

// Through open descriptors the store reads and writes the caller's own files: renaming them or
// putting another file under their names afterwards changes nothing.
TEST_F(Store, DescriptorsRoundTripWhateverHappensToTheNames) {
    AddDb("DB1", "", "apps\\attach1.nsf", 0);
    const std::string bytes(70000, 'd');
    std::string path = WriteFile("in.bin", bytes);
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    WriteFile("in.bin.new", "OTHER");
    // The descriptor still refers to the 70000 bytes written first, while the path now leads to
    // the 5 bytes of "OTHER".
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);   // the name now stands for another file
    // Record measures the file now under the name, so fileSize is 5. The full 70000 bytes must
    // still come back, so the stored length has to follow the descriptor and not the record.
    NsfAttachmentRecord r = Record(path, "claim.pdf");
    ASSERT_EQ(NSFSTORE_AddAttachmentFd(&r, in, &list), 0);
    ::close(in);
    std::string noteId = std::to_string(r.noteId);

    std::string target = WriteFile("out.bin", std::string(100000, 'x'));   // longer: replaced, not overwritten
    int out = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(out, 0);
    ASSERT_EQ(::unlink(target.c_str()), 0);
    // The old name now leads to the "OTHER" file, so a retrieve that opened its target by name
    // would overwrite that file, and the last comparison would show it.
    ASSERT_EQ(::symlink(path.c_str(), target.c_str()), 0);
    ASSERT_EQ(NSFSTORE_RetrieveAttachmentFd("DB1", noteId.c_str(), out, &list), 0);
    // Ten bytes more than expected are asked for, so anything left of the 100000 old bytes would
    // make the read longer than 70000.
    std::string back(bytes.size() + 10, '\0');
    // pread takes its own offset, so it does not matter where the retrieve left the descriptor's
    // position.
    ssize_t n = ::pread(out, back.data(), back.size(), 0);
    ::close(out);
    ASSERT_EQ(n, static_cast<ssize_t>(bytes.size()));
    back.resize(static_cast<size_t>(n));
    EXPECT_TRUE(back == bytes);
    std::string other;
    ASSERT_TRUE(os::ReadWholeFile(path, other));
    EXPECT_EQ(other, "OTHER");   // the file behind the names was not touched
    EXPECT_EQ(NSFSTORE_AddAttachmentFd(&r, -1, &list), NSF_ERR_BAD_ARGUMENT);
    EXPECT_EQ(NSFSTORE_RetrieveAttachmentFd("DB1", noteId.c_str(), -1, &list), NSF_ERR_BAD_ARGUMENT);
}

// A large file handed over becomes the stored attachment itself (linked beside the database, not
// copied); a file only lent is copied. Either way the name the caller used may go afterwards.
TEST_F(Store, AHandedOverFileIsKeptItselfALentOneIsCopied) {
    AddDb("DB1", "", "apps\\attach1.nsf", 0);
    const std::string bytes = std::string(1500000, 'h') + "end";
    // Large attachments are kept as separate files in a directory named after the database file
    // with "-att" added.
    const std::string own = notes::DatabaseFile("", "apps\\attach1.nsf") + "-att";
    for (bool handed : {true, false}) {
        std::string path = WriteFile("big.bin", bytes);
        int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(in, 0);
        // The inode number identifies the file whatever its name, so finding it again in the
        // store's directory tells a link from a copy.
        struct stat source {};
        ASSERT_EQ(::fstat(in, &source), 0);
        NsfAttachmentRecord r = Record(path, "big.bin");
        ASSERT_EQ(handed ? NSFSTORE_AddAttachmentHandedFd(&r, in, &list) : NSFSTORE_AddAttachmentFd(&r, in, &list), 0);
        ::close(in);
        // With the caller's name gone, the retrieve below can succeed only from what the store
        // itself holds.
        ASSERT_EQ(::unlink(path.c_str()), 0);
        bool same = false;
        // The second pass also meets the file kept by the first. That file still holds its inode,
        // so the new source cannot have been given the same number and there is no false match.
        for (const auto& name : os::ListDirectory(own)) {
            struct stat kept {};
            same = same || (::stat(os::JoinPath(own, name).c_str(), &kept) == 0 && kept.st_ino == source.st_ino);
        }
        EXPECT_EQ(same, handed);
        std::string target = os::JoinPath(root, "out.bin");
        ASSERT_EQ(NSFSTORE_RetrieveAttachment("DB1", std::to_string(r.noteId).c_str(), target.c_str(), &list), 0);
        std::string back;
        ASSERT_TRUE(os::ReadWholeFile(target, back));
        EXPECT_TRUE(back == bytes) << handed;
    }
    EXPECT_EQ(NSFSTORE_AddAttachmentHandedFd(nullptr, -1, &list), NSF_ERR_BAD_ARGUMENT);
}

TEST_F(Store, SimultaneousInsertsNeverOverfillADatabase) {
    constexpr int kThreads = 8;
    constexpr int kFileBytes = 20000;
    // The limit is 60000 bytes and each file has 20000. The third insert brings the total to
    // exactly 60000 and must still fit; the other five files go to DB2. If checking for room and
    // storing were not one step, threads could pass the check together and more than three would
    // land here.
    AddDb("DB1", "", "apps\\small.nsf", 3 * kFileBytes);   // room for three files
    AddDb("DB2", "", "apps\\large.nsf", 0);
    std::vector<NsfAttachmentRecord> records;
    for (int i = 0; i < kThreads; ++i) {
        std::string name = "in" + std::to_string(i) + ".bin";
        records.push_back(Record(WriteFile(name.c_str(), std::string(kFileBytes, 'a' + i)), name.c_str()));
    }
    // A thread that cannot enter the store leaves its -1 behind, which the check for 0 then
    // reports.
    std::vector<int> results(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread touches
        // only its own record and result, and neither vector grows once the threads run, so no
        // lock is needed.
        threads.emplace_back([&, i] {
            if (!NSFSTORE_InitThread()) return;
            results[i] = NSFSTORE_AddAttachment(&records[i], &list);
            NSFSTORE_TermThread();
        });
    }
    for (auto& t : threads) t.join();
    int inSmall = 0;
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(results[i], 0) << i;
        if (std::strcmp(records[i].dbmsId, "DB1") == 0) ++inSmall;
    }
    EXPECT_EQ(inSmall, 3);
}

TEST_F(Store, EachFailureHasItsCode) {
    AddDb("DB1", "", "one.nsf", 100);
    AddDb("GONE", "", "missing.nsf", 0, false);
    std::string target = os::JoinPath(root, "t.bin");
    // Each case runs through both retrieve and delete, which must agree on the code. 99999999999
    // is above the 32-bit maximum of 2147483647, so it is refused as a note id and not cut down to
    // some other number.
    struct Case { const char* db; const char* note; int code; } cases[] = {
        {"NOPE", "1", NSF_ERR_UNKNOWN_DATABASE},
        {"DB1", "abc", NSF_ERR_BAD_NOTE_ID},
        {"DB1", "-4", NSF_ERR_BAD_NOTE_ID},
        {"DB1", "99999999999", NSF_ERR_BAD_NOTE_ID},
        {"DB1", "77", NSF_ERR_NOTE_NOT_FOUND},
        {"GONE", "1", NSF_ERR_DB_NOT_OPENED},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSFSTORE_RetrieveAttachment(c.db, c.note, target.c_str(), &list), c.code) << c.db << " " << c.note;
        EXPECT_EQ(NSFSTORE_DeleteAttachment(c.db, c.note, &list), c.code) << c.db << " " << c.note;
    }
    NsfAttachmentRecord big = Record(WriteFile("big.bin", std::string(500, 'x')), "big");
    // The 500 bytes exceed DB1's limit of 100, and GONE has no limit but cannot be opened. The
    // unopened database decides the code, not the lack of room.
    EXPECT_EQ(NSFSTORE_AddAttachment(&big, &list), NSF_ERR_DB_NOT_OPENED);  // DB1 full, GONE absent
    NsfAttachmentRecord absent = Record(WriteFile("a.bin", "x"), "a");
    // The record is made from a real 1-byte file and only then pointed at a missing one, so its
    // size would fit DB1 and the failure comes from reading.
    std::snprintf(absent.filePath, sizeof absent.filePath, "%s", os::JoinPath(root, "nothing").c_str());
    EXPECT_EQ(NSFSTORE_AddAttachment(&absent, &list), NSF_ERR_FILE_READ);
    AttachmentDbList empty{};
    EXPECT_EQ(NSFSTORE_AddAttachment(&big, &empty), NSF_ERR_NO_DATABASES);

    // 42 is not one of the store's codes, so it can come only from the fault. The fault stays set
    // until TearDown but names one operation, so the deletes below are not affected.
    nsfstore::SetFault("AddAttachment", 42);
    EXPECT_EQ(NSFSTORE_AddAttachment(&big, &list), 42);

    int fromOtherThread = 0;
    // This thread skips NSFSTORE_InitThread on purpose. Joining at once makes its result ready to
    // read.
    std::thread([&] { fromOtherThread = NSFSTORE_DeleteAttachment("DB1", "1", &list); }).join();
    EXPECT_EQ(fromOtherThread, NSF_ERR_THREAD);
    std::thread([&] {
        EXPECT_NE(NSFSTORE_InitThread(), 0);
        fromOtherThread = NSFSTORE_DeleteAttachment("DB1", "77", &list);
        NSFSTORE_TermThread();
    }).join();
    EXPECT_EQ(fromOtherThread, NSF_ERR_NOTE_NOT_FOUND);
}

TEST_F(Store, NetworkPathsRoundTrip) {
    struct Case { const char* server; const char* file; const char* netPath; } cases[] = {
        {"", "apps\\a.nsf", "apps\\a.nsf"},
        {"CN=Srv1/O=Acme", "apps\\b.nsf", "CN=Srv1/O=Acme!!apps\\b.nsf"},
    };
    for (const auto& c : cases) {
        AttachmentDbEntry e{};
        std::snprintf(e.serverName, sizeof e.serverName, "%s", c.server);
        std::snprintf(e.fileName, sizeof e.fileName, "%s", c.file);
        NSFSTORE_WriteNetPath(&e);
        EXPECT_STREQ(e.netPath, c.netPath);
        AttachmentDbEntry back{};
        // Only the net path is carried over, so the server and file names checked below must come
        // from parsing it. Without "!!" the server comes back empty.
        std::snprintf(back.netPath, sizeof back.netPath, "%s", e.netPath);
        NSFSTORE_ParseNetPath(&back);
        EXPECT_STREQ(back.serverName, c.server);
        EXPECT_STREQ(back.fileName, c.file);
    }
}

TEST_F(Store, ArchiveLogAndAuditOperations) {
    AttachmentDbEntry* work = AddDb("W1", "", "work.nsf", 0);
    NsfAttachmentRecord r = Record(WriteFile("in.bin", "payload"), "p.txt");
    ASSERT_EQ(NSFSTORE_AddAttachment(&r, &list), 0);

    AttachmentDbList archive{};
    archive.entries = HlLstCreate();
    HlLstSetDestroyFunc(archive.entries, std::free);
    AttachmentDbEntry* arc = NewEntry("", "", "archive.nsf", 0);
    HlLstAdd(archive.entries, arc);
    archive.count = 1;
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Create(notes::DatabaseFile("", "archive.nsf"), "Archive", db), notes::Result::Ok);

    // Works on a copy, since the call overwrites the note id and path with those in the archive; r
    // keeps the original id for the audit steps below.
    NsfAttachmentRecord move = r;
    // netPath holds 516 bytes and dbPath 513, so at most 512 characters and the terminator are
    // copied. Starting from the work database's path lets the next check prove that the call
    // replaced it.
    std::snprintf(move.dbPath, sizeof move.dbPath, "%.512s", work->netPath);
    ASSERT_EQ(NSFSTORE_CopyAttachmentToNewDB(&move, 0, &archive), 0);
    EXPECT_STREQ(move.dbPath, "archive.nsf");
    std::string extracted = os::JoinPath(root, "x.txt");
    ASSERT_EQ(NSFSTORE_RetrieveAttchtGivenPath(move.dbPath, std::to_string(move.noteId).c_str(), extracted.c_str()), 0);
    std::string text;
    os::ReadWholeFile(extracted, text);
    EXPECT_EQ(text, "payload");

    ArchiveLogInfo log{};
    std::snprintf(log.identifier, sizeof log.identifier, "RUN1");
    std::snprintf(log.logPath, sizeof log.logPath, "%s", WriteFile("RUN1.log", "line\n").c_str());
    ASSERT_EQ(NSFSTORE_AddLogToDB(&log, arc), 0);
    ArchiveLogInfo found{};
    std::snprintf(found.identifier, sizeof found.identifier, "RUN1");
    NSFSTORE_RetrieveLogFromDB(&found, "archive.nsf");
    EXPECT_GT(found.logNoteId, 0);
    // The record still carries the note id found for RUN1, so the 0 below proves that a search
    // without a match resets it.
    std::snprintf(found.identifier, sizeof found.identifier, "OTHER");
    NSFSTORE_RetrieveLogFromDB(&found, "archive.nsf");
    EXPECT_EQ(found.logNoteId, 0);
    ASSERT_EQ(NSFSTORE_AddLogToDB(&log, arc), 0);   // a second run of the same identifier
    int32_t logIds[4] = {};
    ASSERT_EQ(NSFSTORE_RetrieveLogIdsFromDB("RUN1", "archive.nsf", logIds, 4), 2);
    // Ascending ids show the older log first, and that the second log was added beside the first,
    // not in its place.
    EXPECT_LT(logIds[0], logIds[1]);
    // Two logs match but the array is said to hold one, so the result counts the ids written, not
    // the matches.
    EXPECT_EQ(NSFSTORE_RetrieveLogIdsFromDB("RUN1", "archive.nsf", logIds, 1), 1);
    EXPECT_EQ(NSFSTORE_RetrieveLogIdsFromDB("OTHER", "archive.nsf", logIds, 4), 0);
    // A database that does not open gives 0 like one without logs, so callers cannot tell the two
    // apart by the result.
    EXPECT_EQ(NSFSTORE_RetrieveLogIdsFromDB("RUN1", "absent.nsf", logIds, 4), 0);

    HlLst* ids = NSFSTORE_GetListOfNoteIDs(work, &list);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(HlLstGetCount(ids), 1);
    EXPECT_STREQ(static_cast<char*>(HlLstGetFirst(ids)), std::to_string(r.noteId).c_str());
    HlLstDestroy(ids);
    HlLst* doomed = HlLstCreate();
    HlLstSetDestroyFunc(doomed, std::free);
    // The delete takes binary 4-byte ids, whereas NSFSTORE_GetListOfNoteIDs returns decimal texts,
    // so its list cannot be passed on as it is. The block comes from malloc because the list frees
    // it.
    auto* block = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    *block = r.noteId;
    HlLstAdd(doomed, block);
    EXPECT_EQ(NSFSTORE_DeleteListOfNotes(work, &list, doomed), 0);
    HlLstDestroy(doomed);
    // The archive copy can still be deleted after its source note is gone, so the two notes are
    // independent.
    EXPECT_EQ(NSFSTORE_DeleteAttchtGivenPath("archive.nsf", std::to_string(move.noteId).c_str()), 0);
    HlLstDestroy(archive.entries);
}

TEST_F(Store, BrowsingTitlesCopiesAndPassword) {
    AddDb("DB1", "", "apps\\sample.nsf", 0);
    // This database gives the listing a server to name; the local databases must not appear ahead
    // of it.
    AddDb("DB2", "CN=Srv2/O=Acme", "x.nsf", 0);
    HlLst* servers = NSFSTORE_GetServerListings(0);
    ASSERT_NE(servers, nullptr);
    EXPECT_STREQ(static_cast<char*>(HlLstGetFirst(servers)), "CN=Srv2/O=Acme");
    HlLstDestroy(servers);
    HlLst* names = NSFSTORE_GetDBsInDirectory("", "apps");
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(static_cast<char*>(HlLstGetFirst(names)), "sample.nsf");
    HlLstDestroy(names);
    // A path that climbs out of the data directory is refused with null.
    EXPECT_EQ(NSFSTORE_GetDBsInDirectory("", "..\\.."), nullptr);

    char* title = NSFSTORE_GetDBTitle("apps\\sample.nsf");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "DB1");
    std::free(title);
    // Null means success here. Repeating the copy onto the same name must return an error text, so
    // an existing database is not replaced.
    EXPECT_EQ(NSFSTORE_CopyDB("apps\\sample.nsf", "apps\\new.nsf", "New One"), nullptr);
    char* error = NSFSTORE_CopyDB("apps\\sample.nsf", "apps\\new.nsf", "Again");
    ASSERT_NE(error, nullptr);
    std::free(error);

    EXPECT_EQ(NSFSTORE_OpenDB("apps\\new.nsf"), 1);   // no ID file: no password to prove
    // sha256("secret")
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(root, "user.id"),
        "UserName=CN=Clerk One/O=Acme\n"
        "PasauflsUSH324=4yv38k744c3kt0j36uj62732xk171366egh6ouzm9654osr5d90uj26hg953r78j\n"));
    EXPECT_EQ(NSFSTORE_SetPassword(""), 0);
    // Setting a password only keeps it: a wrong one is accepted here and shows itself when a
    // database is opened.
    EXPECT_NE(NSFSTORE_SetPassword("wrong"), 0);
    EXPECT_EQ(NSFSTORE_OpenDB("apps\\new.nsf"), 0);
    NSFSTORE_SetPassword("secret");
    EXPECT_EQ(NSFSTORE_OpenDB("apps\\new.nsf"), 1);
    // The right password does not help when the database is absent; both failures give 0.
    EXPECT_EQ(NSFSTORE_OpenDB("apps\\absent.nsf"), 0);
    char user[264];
    NSFSTORE_GetUserName(user);
    // The name comes from the UserName line of the ID file, including the "=" signs inside its
    // value, and not from the "clerk1" given to NSFSTORE_Init.
    EXPECT_STREQ(user, "CN=Clerk One/O=Acme");
}

}  // namespace

namespace {

// A fault mid-way: the first calls succeed, then the operation fails; a process takes the same
// fault from HL_NSFSTORE_FAULT when the layer starts.
TEST_F(Store, FaultsAfterSomeCallsAndFromTheEnvironment) {
    // The first two calls go through to the real operation and the third returns 42. The calls let
    // through count even though they fail here, as none.nsf does not exist.
    nsfstore::SetFaultAfter("DeleteAttchtGivenPath", 42, 2);
    EXPECT_EQ(NSFSTORE_DeleteAttchtGivenPath("none.nsf", "1"), NSF_ERR_DB_NOT_OPENED);
    EXPECT_EQ(NSFSTORE_DeleteAttchtGivenPath("none.nsf", "1"), NSF_ERR_DB_NOT_OPENED);
    EXPECT_EQ(NSFSTORE_DeleteAttchtGivenPath("none.nsf", "1"), 42);
    // Once reached, the fault stays in force for later calls until it is cleared.
    EXPECT_EQ(NSFSTORE_DeleteAttchtGivenPath("none.nsf", "1"), 42);
    nsfstore::ClearFaults();
    // Code 43 after one call let through. The variable is read in NSFSTORE_Init, so it must be set
    // before that call.
    setenv("HL_NSFSTORE_FAULT", "DeleteAttchtGivenPath:43:1", 1);
    ASSERT_EQ(NSFSTORE_Init("clerk1"), 1);
    // Removed at once so that the Init of a later test does not take up the fault; the one already
    // read stays in force.
    unsetenv("HL_NSFSTORE_FAULT");
    EXPECT_EQ(NSFSTORE_DeleteAttchtGivenPath("none.nsf", "1"), NSF_ERR_DB_NOT_OPENED);
    EXPECT_EQ(NSFSTORE_DeleteAttchtGivenPath("none.nsf", "1"), 43);
}

}  // namespace
