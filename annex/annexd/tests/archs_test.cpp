// The archive engine against a real Notes data directory: archive runs that move and copy, keep
// failed attachments in the list, store their log in every archive database and carry on what a
// killed run left; restores that find the log, copy back and write the restore file.
#include "annex/annexd/archs.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/notes/notesdb.h"
#include "platform/os/os.h"

namespace {

struct DbList {
    AttachmentDbList list{};
    DbList() {
        list.entries = HlLstCreate();
        HlLstSetDestroyFunc(list.entries, std::free);
    }
    ~DbList() { HlLstDestroy(list.entries); }
    AttachmentDbEntry* Add(const char* id, const char* file, bool create = true) {
        auto* e = static_cast<AttachmentDbEntry*>(std::calloc(1, sizeof(AttachmentDbEntry)));
        std::snprintf(e->dbmsId, sizeof e->dbmsId, "%s", id);
        std::snprintf(e->fileName, sizeof e->fileName, "%s", file);
        NSFSTORE_WriteNetPath(e);
        HlLstAdd(list.entries, e);
        list.count++;
        if (create) {
            std::unique_ptr<notes::Database> db;
            EXPECT_EQ(notes::Database::Create(notes::DatabaseFile("", file), id, db), notes::Result::Ok);
        }
        return e;
    }
    AttachmentDbList* operator&() { return &list; }
};

std::string Line(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k) line += '\xB6';
        line += '"' + fields[k] + '"';
    }
    return line + "\n";
}

std::string Read(const std::string& path) {
    std::string bytes;
    return os::ReadWholeFile(path, bytes) ? bytes : std::string("<missing>");
}

bool Exists(const std::string& path) { return os::FileSize(path) >= 0; }

// Holds a file's lock as a live run of its identifier does.
struct HeldLock {
    int fd;
    explicit HeldLock(const char* name) : fd(::open(name, O_RDWR | O_CREAT, 0644)) { EXPECT_EQ(flock(fd, LOCK_EX), 0); }
    ~HeldLock() { ::close(fd); }
};

AttachmentDbEntry Entry(const char* file) {
    AttachmentDbEntry entry{};
    std::snprintf(entry.fileName, sizeof entry.fileName, "%s", file);
    NSFSTORE_WriteNetPath(&entry);
    return entry;
}

// The attachment notes of a database.
int Count(const char* file) {
    AttachmentDbEntry entry = Entry(file);
    HlLst* notes = NSFSTORE_GetListOfNoteIDs(&entry, nullptr);
    int count = notes ? HlLstGetCount(notes) : -1;
    HlLstDestroy(notes);
    return count;
}

int CountEntry(void* context, int32_t, const char*) { return ++*static_cast<int*>(context), 0; }

// The run entries a run left in a database (none once a run completed).
int Entries(const char* file, const char* kind, const char* identifier) {
    int count = 0;
    NSFSTORE_RetrieveRunEntries(file, kind, identifier, CountEntry, &count);
    return count;
}

// Runs `run` in a child process that the store kills at the operation's call after `after` calls
// went through, as a run killed midway; true when it was killed there.
template <typename Fn>
bool KilledAt(const char* operation, int after, Fn run) {
    pid_t child = fork();
    if (child == 0) {
        nsfstore::SetFaultAfter(operation, nsfstore::kKill, after);
        run();
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct Archs : ::testing::Test {
    std::string root, oldDir;
    DbList working;
    void SetUp() override {
        root = os::MakeTempDirectory("archs_test");
        notes::SetDataRoot(root);
        ASSERT_EQ(NSFSTORE_Init("clerk1"), 1);
        char dir[4096];
        ASSERT_TRUE(getcwd(dir, sizeof dir));
        oldDir = dir;
        ASSERT_EQ(chdir(root.c_str()), 0);
        working.Add("W1", "work1.nsf");
    }
    void TearDown() override {
        ASSERT_EQ(chdir(oldDir.c_str()), 0);
        nsfstore::ClearFaults();
        NSFSTORE_Terminate();
        notes::SetDataRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // Stores a file in the working database; the note id.
    int Store(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(os::WriteWholeFile(name, bytes));
        NsfAttachmentRecord r{};
        std::snprintf(r.attachmentKey, sizeof r.attachmentKey, "S-%s", name.c_str());
        std::snprintf(r.fileName, sizeof r.fileName, "%s", name.c_str());
        std::snprintf(r.filePath, sizeof r.filePath, "%s", name.c_str());
        r.fileSize = static_cast<int32_t>(bytes.size());
        EXPECT_EQ(NSFSTORE_AddAttachment(&r, &working), 0);
        os::RemoveFile(name);
        return r.noteId;
    }
    std::string Rec(int noteId, const char* flag, const char* name, const char* db = "work1.nsf") {
        return Line({std::string("S-") + name, "5", std::to_string(noteId), flag, name, "2026-01-02", "desc", "CLM",
                     "W1", db, "NO_ERROR"});
    }
    std::string Fetch(const char* netPath, int noteId) {
        std::string id = std::to_string(noteId);
        if (NSFSTORE_RetrieveAttchtGivenPath(netPath, id.c_str(), "fetched.bin") != 0) return "<none>";
        std::string bytes = Read("fetched.bin");
        os::RemoveFile("fetched.bin");
        return bytes;
    }
};

TEST_F(Archs, ArchiveMovesAndCopiesKeepsFailuresThenRestoreBringsThemBack) {
    int moved = Store("a.pdf", "alpha"), copied = Store("b.pdf", "bravo");
    std::string bad = Rec(moved + copied + 50, "M", "c.pdf");   // no such note: the copy fails
    ASSERT_TRUE(os::WriteWholeFile("RUN1.ark", Rec(moved, "M", "a.pdf") + "not a record line\n\r\n" + bad +
                                                   Rec(copied, "C", "b.pdf")));
    DbList archive;
    archive.Add("A1", "arch1.nsf");
    archive.Add("A2", "arch2.nsf");

    ASSERT_EQ(ARCHS_ArchiveToDB("RUN1", &archive), 0);
    EXPECT_FALSE(Exists("RUN1.log"));
    EXPECT_FALSE(Exists("RUN1.err"));
    std::string left = Read("RUN1.ark");   // only the failed record, with its status
    EXPECT_NE(left.find("c.pdf"), std::string::npos);
    EXPECT_NE(left.find("\"Could not copy\""), std::string::npos);
    EXPECT_EQ(left.find("a.pdf"), std::string::npos);
    EXPECT_NE(left.find("not a record"), std::string::npos);   // kept as a record that failed
    EXPECT_EQ(Fetch("work1.nsf", moved), "<none>");     // moved away
    EXPECT_EQ(Fetch("work1.nsf", copied), "bravo");     // copied: the source stays
    for (const char* db : {"arch1.nsf", "arch2.nsf"}) {
        ArchiveLogInfo info{};
        std::snprintf(info.identifier, sizeof info.identifier, "RUN1");
        NSFSTORE_RetrieveLogFromDB(&info, db);
        EXPECT_NE(info.logNoteId, 0) << db;
    }

    DbList from, to;
    from.Add("E1", "empty.nsf");              // tried first, holds no log
    from.Add("A2", "arch2.nsf", false);
    to.Add("W2", "work2.nsf");
    char* rst = ARCHS_RestoreToDB("RUN1", &to, &from);
    ASSERT_NE(rst, nullptr);
    EXPECT_STREQ(rst, "RUN1.rst");
    HlLst* back = ARCH_CreateRestoreList("RUN1");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(HlLstGetCount(back), 2);
    std::vector<std::string> names;
    for (HlLstElt* n = back->head; n; n = n->next) {
        auto* r = static_cast<ArchiveRecord*>(n->data);
        EXPECT_STREQ(r->database, "work2.nsf");
        names.push_back(Fetch("work2.nsf", std::atoi(r->OBJECT_ID)));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "bravo"}));
    HlLstDestroy(back);
    std::free(rst);
    EXPECT_FALSE(Exists("RUN1.log"));
    EXPECT_FALSE(Exists("RUN1.err"));
}

// A run that archives what an earlier run could not copy writes its records without that failure;
// an identifier used again after its restore brings back only its new run, until every run of it
// was restored (then a restore brings back all of them again).
TEST_F(Archs, NoStaleStatusAndAReusedIdentifierRestoresOnlyItsNewRun) {
    int first = Store("a.pdf", "alpha"), second = Store("b.pdf", "bravo");
    DbList archive, to;
    archive.Add("A1", "arch1.nsf");
    to.Add("W2", "work2.nsf");
    auto restore = [&] {
        os::RemoveFile("RUN5.rst");
        char* rst = ARCHS_RestoreToDB("RUN5", &to, &archive);
        EXPECT_NE(rst, nullptr);
        std::free(rst);
        std::vector<std::string> files;
        if (HlLst* back = ARCH_CreateRestoreList("RUN5")) {
            for (HlLstElt* n = back->head; n; n = n->next)
                files.push_back(Fetch("work2.nsf", std::atoi(static_cast<ArchiveRecord*>(n->data)->OBJECT_ID)));
            HlLstDestroy(back);
        }
        return files;
    };
    ASSERT_TRUE(os::WriteWholeFile("RUN5.ark", Line({"S-a.pdf", "5", std::to_string(first), "C", "a.pdf", "2026-01-02",
                                                       "desc", "CLM", "W1", "work1.nsf", "Could not copy"})));
    ASSERT_EQ(ARCHS_ArchiveToDB("RUN5", &archive), 0);
    EXPECT_EQ(restore(), std::vector<std::string>{"alpha"});
    EXPECT_EQ(Read("RUN5.rst").find("Could not copy"), std::string::npos) << Read("RUN5.rst");

    ASSERT_TRUE(os::WriteWholeFile("RUN5.ark", Rec(second, "C", "b.pdf")));
    ASSERT_EQ(ARCHS_ArchiveToDB("RUN5", &archive), 0);
    EXPECT_EQ(restore(), std::vector<std::string>{"bravo"});
    EXPECT_EQ(restore(), (std::vector<std::string>{"alpha", "bravo"}));
}

TEST_F(Archs, ArchiveRunsThatFailTouchNothing) {
    int id = Store("a.pdf", "alpha");
    DbList archive;
    archive.Add("A1", "arch1.nsf");
    struct Case { const char* name; const char* ark; bool locked; } cases[] = {
        {"empty list", "", false},
        {"another run holds the identifier", "x", true},
    };
    for (const auto& c : cases) {
        std::string ark = *c.ark ? Rec(id, "M", "a.pdf") : "";
        ASSERT_TRUE(os::WriteWholeFile("RUN1.ark", ark));
        {
            std::unique_ptr<HeldLock> lock(c.locked ? new HeldLock("RUN1.err") : nullptr);
            EXPECT_EQ(ARCHS_ArchiveToDB("RUN1", &archive), ARCHS_RUN_FAILED) << c.name;
        }
        EXPECT_FALSE(Exists("RUN1.log")) << c.name;
        EXPECT_EQ(Exists("RUN1.err"), c.locked) << c.name;   // the live run's file is left alone
        EXPECT_EQ(Read("RUN1.ark"), ark) << c.name;
        EXPECT_EQ(Fetch("work1.nsf", id), "alpha") << c.name;
        os::RemoveFile("RUN1.err");
    }
    EXPECT_EQ(ARCHS_ArchiveToDB(nullptr, &archive), ARCHS_RUN_FAILED);
    EXPECT_EQ(ARCHS_ArchiveToDB("RUN1", nullptr), ARCHS_RUN_FAILED);
    EXPECT_EQ(ARCHS_ArchiveToDB("NOLIST", &archive), ARCHS_RUN_FAILED);
    EXPECT_FALSE(Exists("NOLIST.err"));
}

TEST_F(Archs, LogThatCannotBeStoredEverywhereKeepsAllFiles) {
    int id = Store("a.pdf", "alpha");
    ASSERT_TRUE(os::WriteWholeFile("RUN2.ark", Rec(id, "C", "a.pdf")));
    DbList archive;
    archive.Add("A1", "arch1.nsf");
    archive.Add("GONE", "missing.nsf", false);
    archive.Add("A3", "arch3.nsf");
    EXPECT_EQ(ARCHS_ArchiveToDB("RUN2", &archive), ARCHS_RUN_FAILED);
    EXPECT_TRUE(Exists("RUN2.log"));
    EXPECT_TRUE(Exists("RUN2.ark"));
    ArchiveLogInfo info{};
    std::snprintf(info.identifier, sizeof info.identifier, "RUN2");
    NSFSTORE_RetrieveLogFromDB(&info, "arch3.nsf");
    EXPECT_EQ(info.logNoteId, 0);   // the database after the failing one is not written
    EXPECT_EQ(ARCHS_ArchiveToDB("RUN2", &archive), ARCHS_RUN_FAILED);   // tried again: the copy is not made twice
    EXPECT_NE(Read("RUN2.log").find("a.pdf"), std::string::npos);
    EXPECT_EQ(Count("arch1.nsf"), 1);
}

TEST_F(Archs, RestoreFailures) {
    int id = Store("a.pdf", "alpha");
    ASSERT_TRUE(os::WriteWholeFile("RUN3.ark", Rec(id, "C", "a.pdf")));
    DbList archive;
    archive.Add("A1", "arch1.nsf");
    ASSERT_EQ(ARCHS_ArchiveToDB("RUN3", &archive), 0);

    DbList none;
    none.Add("E1", "empty.nsf");
    EXPECT_EQ(ARCHS_RestoreToDB("RUN3", &working, &none), nullptr);   // no database holds the log
    EXPECT_EQ(ARCHS_RestoreToDB("OTHER", &working, &archive), nullptr);
    EXPECT_FALSE(Exists("RUN3.log"));
    EXPECT_FALSE(Exists("RUN3.rst"));

    DbList gone;
    gone.Add("G", "gone.nsf", false);   // every copy fails
    EXPECT_EQ(ARCHS_RestoreToDB("RUN3", &gone, &archive), nullptr);
    EXPECT_FALSE(Exists("RUN3.rst"));
    std::string log = Read("RUN3.log");
    EXPECT_NE(log.find("a.pdf"), std::string::npos);
    EXPECT_NE(log.find("\"Could not copy\""), std::string::npos);
    os::RemoveFile("RUN3.log");

    {
        HeldLock live("RUN3.err");   // a live restore of the identifier stops it
        EXPECT_EQ(ARCHS_RestoreToDB("RUN3", &working, &archive), nullptr);
        EXPECT_FALSE(Exists("RUN3.rst"));
    }
    ASSERT_TRUE(os::WriteWholeFile("RUN3.err", "old"));   // what a killed one left is taken over
    char* rst = ARCHS_RestoreToDB("RUN3", &working, &archive);
    ASSERT_NE(rst, nullptr);
    std::free(rst);
    EXPECT_FALSE(Exists("RUN3.err"));
}

}  // namespace

namespace {

TEST_F(Archs, PurgeKeepsExactlyTheFailedDeletions) {
    std::vector<int> ids;
    for (const char* name : {"p1", "p2", "p3"}) ids.push_back(Store(name, name));
    std::string gone1 = Rec(9001, "", "x1"), gone2 = Rec(9002, "", "x2", "missing.nsf");
    ASSERT_TRUE(os::WriteWholeFile("PRG1.prg", Rec(ids[0], "", "p1") + gone1 + Rec(ids[1], "", "p2") + gone2 +
                                                   Rec(ids[2], "", "p3")));
    DbList purgeFrom;
    purgeFrom.Add("W1", "work1.nsf", false);
    ASSERT_EQ(ARCHS_PurgeNotesAttchts("PRG1", &purgeFrom), 0);
    std::string left = Read("PRG1.prg");
    EXPECT_NE(left.find("x1"), std::string::npos);
    EXPECT_NE(left.find("x2"), std::string::npos);
    EXPECT_EQ(left.find("p1"), std::string::npos);
    EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 2);
    EXPECT_EQ(left.find("NO_ERROR"), std::string::npos);
    size_t first = left.find("\"PURGFAIL\"");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(left.find("\"PURGFAIL\"", first + 1), std::string::npos);
    EXPECT_FALSE(Exists("PRG1.err"));
    for (int id : ids) EXPECT_EQ(Fetch("work1.nsf", id), "<none>");

    // Purging the rest again: nothing more is deleted; the failures stay for another run.
    ASSERT_EQ(ARCHS_PurgeNotesAttchts("PRG1", &purgeFrom), 0);
    EXPECT_EQ(Read("PRG1.prg"), left);
}

TEST_F(Archs, PurgeFailuresLeaveThePurgeFile) {
    DbList purgeFrom;
    purgeFrom.Add("W1", "work1.nsf", false);
    int id = Store("p1", "p1");
    EXPECT_EQ(ARCHS_PurgeNotesAttchts("NONE", &purgeFrom), ARCHS_NO_FILE_READ);
    ASSERT_TRUE(os::WriteWholeFile("E.prg", ""));
    EXPECT_EQ(ARCHS_PurgeNotesAttchts("E", &purgeFrom), ARCHS_EMPTY);
    EXPECT_FALSE(Exists("E.err"));
    ASSERT_TRUE(os::WriteWholeFile("L.prg", Rec(id, "", "p1")));
    {
        HeldLock live("L.err");
        EXPECT_EQ(ARCHS_PurgeNotesAttchts("L", &purgeFrom), ARCHS_NO_FILE_WRITE);
    }
    EXPECT_TRUE(Exists("L.err"));
    EXPECT_EQ(Read("L.prg"), Rec(id, "", "p1"));
    EXPECT_EQ(Fetch("work1.nsf", id), "p1");
    EXPECT_EQ(ARCHS_PurgeNotesAttchts("L", nullptr), ARCHS_INVALID);
}

}  // namespace

namespace {

// Injected store faults: a copy that fails keeps the record in the list and the source note; a
// delete that fails after the copy keeps both notes and logs the attachment as archived.
TEST_F(Archs, InjectedStoreFaultsLoseNoAttachment) {
    struct Case { const char* operation; bool inList; bool inArchive; } cases[] = {
        {"CopyAttachmentToNewDB", true, false},
        {"DeleteAttchtGivenPath", false, true},
    };
    DbList archive;
    archive.Add("A1", "arch1.nsf");
    for (const auto& c : cases) {
        int id = Store("m.pdf", "mike");
        std::string line = Rec(id, "M", "m.pdf");
        ASSERT_TRUE(os::WriteWholeFile("RUN4.ark", line));
        nsfstore::SetFault(c.operation, NSF_ERR_DB_WRITE);
        EXPECT_EQ(ARCHS_ArchiveToDB("RUN4", &archive), 0) << c.operation;
        nsfstore::ClearFaults();
        EXPECT_EQ(Fetch("work1.nsf", id), "mike") << c.operation;
        std::string left = Read("RUN4.ark");
        EXPECT_EQ(left.find("m.pdf") != std::string::npos, c.inList) << c.operation;
        EXPECT_FALSE(Exists("RUN4.log"));
        EXPECT_FALSE(Exists("RUN4.err"));
        os::RemoveFile("RUN4.ark");
        if (c.inArchive) {
            char* rst = ARCHS_RestoreToDB("RUN4", &working, &archive);   // the log names the archived copy
            ASSERT_NE(rst, nullptr);
            EXPECT_NE(Read(rst).find("m.pdf"), std::string::npos);
            os::RemoveFile(rst);
            std::free(rst);
        }
    }
}

}  // namespace

namespace {

// Two processes archive the same identifier at once: one run does the work, the other is refused,
// and every attachment is archived exactly once.
TEST_F(Archs, TwoProcessesOnOneIdentifierArchiveEachAttachmentOnce) {
    std::string list;
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i) {
        std::string name = "f" + std::to_string(i);
        ids.push_back(Store(name, name));
        list += Rec(ids.back(), "C", name.c_str());
    }
    ASSERT_TRUE(os::WriteWholeFile("RUN5.ark", list));
    DbList archive;
    archive.Add("A1", "arch1.nsf");
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(ARCHS_ArchiveToDB("RUN5", &archive) == 0 ? 0 : 1);
    }
    int succeeded = 0;
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0) ++succeeded;
    }
    EXPECT_EQ(succeeded, 1);
    EXPECT_FALSE(Exists("RUN5.ark"));
    EXPECT_FALSE(Exists("RUN5.log"));
    EXPECT_FALSE(Exists("RUN5.err"));
    AttachmentDbEntry entry{};
    std::snprintf(entry.fileName, sizeof entry.fileName, "arch1.nsf");
    NSFSTORE_WriteNetPath(&entry);
    HlLst* notes = NSFSTORE_GetListOfNoteIDs(&entry, &archive);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(HlLstGetCount(notes), 6);
    HlLstDestroy(notes);
}

}  // namespace

namespace {

// Identifiers name files in the working directory and the stored log (8 characters at most):
// anything else is refused before a file or an attachment is touched.
TEST_F(Archs, BadIdentifiersAreRefusedBeforeAnyWork) {
    int id = Store("a.pdf", "alpha");
    DbList archive;
    archive.Add("A1", "arch1.nsf");
    std::filesystem::create_directory("sub");
    for (const char* bad : {"", "NINECHARS", "sub/RUN", "..", "A B"}) {
        std::string ark = std::string(bad) + ".ark";
        if (std::string(bad) == "sub/RUN" || std::string(bad) == "NINECHARS") {
            ASSERT_TRUE(os::WriteWholeFile(ark, Rec(id, "M", "a.pdf")));   // a list that is there
        }
        EXPECT_EQ(ARCHS_ArchiveToDB(bad, &archive), ARCHS_RUN_FAILED) << bad;
        EXPECT_EQ(ARCHS_PurgeNotesAttchts(bad, &archive), ARCHS_INVALID) << bad;
        EXPECT_EQ(ARCHS_RestoreToDB(bad, &working, &archive), nullptr) << bad;
        EXPECT_FALSE(Exists(std::string(bad) + ".log")) << bad;
    }
    EXPECT_EQ(Fetch("work1.nsf", id), "alpha");
}

}  // namespace

namespace {

// Runs killed at each step, then run again: every attachment ends in exactly one place, named by
// the restore file or left in the working database, and nothing is reported failed that was done.
TEST_F(Archs, ArchiveAndRestoreKilledMidwayAreCarriedOnByTheNextRun) {
    struct Case { const char* operation; int after; } points[] = {
        {"CopyAttachmentToNewDB", 2},                                  // before a copy
        {"DeleteAttchtGivenPath", 1},                                  // a copy made, its source still there
        {"AddLogToDB", 0}, {"DeleteRunEntries", 0},                    // all copied; log not stored / list replaced
    };
    const std::vector<std::string> names = {"f0", "f1", "f2", "f3"};
    int round = 0;
    for (const auto& point : points) {
        SCOPED_TRACE(std::string(point.operation) + " after " + std::to_string(point.after));
        std::string id = "K" + std::to_string(round++), arch = id + "a.nsf", back = id + "w.nsf";
        DbList archive, to;
        archive.Add("A1", arch.c_str());
        to.Add("W2", back.c_str());
        std::string list;
        for (const std::string& name : names) list += Rec(Store(name, id + name), name == "f3" ? "C" : "M", name.c_str());
        ASSERT_TRUE(os::WriteWholeFile(id + ".ark", list));

        ASSERT_TRUE(KilledAt(point.operation, point.after, [&] { ARCHS_ArchiveToDB(id.c_str(), &archive); }));
        bool rerun = Exists(id + ".ark");   // killed once the list was replaced: nothing is left to do
        if (rerun) {
            EXPECT_EQ(ARCHS_ArchiveToDB(id.c_str(), &archive), 0);
            EXPECT_EQ(Entries(arch.c_str(), "ARCHIVE", id.c_str()), 0);
        }
        EXPECT_FALSE(Exists(id + ".ark")) << Read(id + ".ark");   // nothing "Could not copy"
        EXPECT_FALSE(Exists(id + ".log"));
        EXPECT_FALSE(Exists(id + ".err"));
        EXPECT_EQ(Count(arch.c_str()), 4);

        char* rst = ARCHS_RestoreToDB(id.c_str(), &to, &archive);
        ASSERT_NE(rst, nullptr);
        std::free(rst);
        HlLst* restored = ARCH_CreateRestoreList(id.c_str());
        ASSERT_NE(restored, nullptr);
        std::vector<std::string> files;
        for (HlLstElt* n = restored->head; n; n = n->next)
            files.push_back(Fetch(back.c_str(), std::atoi(static_cast<ArchiveRecord*>(n->data)->OBJECT_ID)));
        HlLstDestroy(restored);
        std::sort(files.begin(), files.end());
        std::vector<std::string> expected;
        for (const std::string& name : names) expected.push_back(id + name);
        EXPECT_EQ(files, expected);
        EXPECT_EQ(Count(back.c_str()), 4);
    }
    EXPECT_EQ(Count("work1.nsf"), round);   // the one copied (not moved) of each round stays
}

TEST_F(Archs, RestoreKilledMidwayIsCarriedOnWithoutDuplicates) {
    DbList archive;
    archive.Add("A1", "arch1.nsf");
    std::string list;
    for (int i = 0; i < 5; ++i) {
        std::string name = "r" + std::to_string(i);
        list += Rec(Store(name, name), "M", name.c_str());
    }
    ASSERT_TRUE(os::WriteWholeFile("R.ark", list));
    ASSERT_EQ(ARCHS_ArchiveToDB("R", &archive), 0);
    struct Case { const char* operation; int after; } points[] = {
        {"CopyAttachmentToNewDB", 2}, {"MarkLogsRestored", 0}, {"DeleteRunEntries", 0},
    };
    int round = 0;
    for (const auto& point : points) {
        SCOPED_TRACE(std::string(point.operation) + " after " + std::to_string(point.after));
        std::string back = "back" + std::to_string(round++) + ".nsf";
        DbList to;
        to.Add("W2", back.c_str());
        ASSERT_TRUE(KilledAt(point.operation, point.after, [&] { std::free(ARCHS_RestoreToDB("R", &to, &archive)); }));
        char* rst = ARCHS_RestoreToDB("R", &to, &archive);
        ASSERT_NE(rst, nullptr);
        std::free(rst);
        HlLst* restored = ARCH_CreateRestoreList("R");
        ASSERT_NE(restored, nullptr);
        std::vector<std::string> files;
        for (HlLstElt* n = restored->head; n; n = n->next)
            files.push_back(Fetch(back.c_str(), std::atoi(static_cast<ArchiveRecord*>(n->data)->OBJECT_ID)));
        HlLstDestroy(restored);
        EXPECT_EQ(files, (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));
        EXPECT_EQ(Count(back.c_str()), 5);   // no copy that the restore file does not name
        EXPECT_EQ(Entries(back.c_str(), "RESTORE", "R"), 0);
        EXPECT_FALSE(Exists("R.err"));
        EXPECT_FALSE(Exists("R.log"));
    }
}

TEST_F(Archs, PurgeKilledMidwayIsCarriedOnByTheNextRun) {
    DbList purgeFrom;
    purgeFrom.Add("W1", "work1.nsf", false);
    struct Case { const char* operation; int after; } points[] = {
        {"DeleteAttchtGivenPath", 3}, {"DeleteRunEntries", 0},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(std::string(point.operation) + " after " + std::to_string(point.after));
        std::string list;
        for (int i = 0; i < 5; ++i) {
            std::string name = "p" + std::to_string(i);
            list += Rec(Store(name, name), "", name.c_str());
        }
        ASSERT_TRUE(os::WriteWholeFile("P.prg", list));
        ASSERT_TRUE(KilledAt(point.operation, point.after, [&] { ARCHS_PurgeNotesAttchts("P", &purgeFrom); }));
        if (Exists("P.prg")) {
            EXPECT_EQ(ARCHS_PurgeNotesAttchts("P", &purgeFrom), 0);
            EXPECT_EQ(Entries("work1.nsf", "PURGE", "P"), 0);
        }
        EXPECT_FALSE(Exists("P.prg")) << Read("P.prg");   // nothing "PURGFAIL"
        EXPECT_FALSE(Exists("P.err"));
        EXPECT_EQ(Count("work1.nsf"), 0);
    }
}

}  // namespace
