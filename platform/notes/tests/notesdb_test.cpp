// The Notes data directory: database files under server folders, notes with items and streamed
// attachments, large attachments in files of their own, refusal of unsafe database names and links
// planted at an extraction target.
#include "platform/notes/notesdb.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <filesystem>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/os/os.h"

// Syncs fail while this is set, as on a disk that reports an I/O error, once g_syncsLetThrough
// more have gone through. SQLite and the suite call these through the process's global symbols,
// so the test program's own definitions stand in.
std::atomic<bool> g_failSyncs{false};
std::atomic<int> g_syncsLetThrough{0};

bool SyncFails() { return g_failSyncs && g_syncsLetThrough.fetch_sub(1) <= 0; }

extern "C" int fdatasync(int fd) {
    if (SyncFails()) return errno = EIO, -1;
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

extern "C" int fsync(int fd) {
    if (SyncFails()) return errno = EIO, -1;
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

namespace {

struct NotesDir : ::testing::Test {
    std::string root;
    void SetUp() override {
        root = os::MakeTempDirectory("notes_test");
        ASSERT_FALSE(root.empty());
        notes::SetDataRoot(root);
    }
    void TearDown() override {
        notes::SetDataRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = os::JoinPath(root, name);
        EXPECT_TRUE(os::WriteWholeFile(path, bytes));
        return path;
    }
};

std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return s;
}

TEST_F(NotesDir, DatabaseNamesStayInsideTheServersDataDirectory) {
    struct Case { const char* server; const char* path; bool ok; } cases[] = {
        {"", "apps\\attach1.nsf", true},
        {"", "apps/attach1.nsf", true},
        {"CN=Srv1/O=Acme", "attach.nsf", true},
        {"", "..\\outside.nsf", false},
        {"", "apps\\..\\..\\x.nsf", false},
        {"", "", false},
        {"..", "x.nsf", true},   // a server name is encoded, never a path
    };
    for (const auto& c : cases) {
        std::string file = notes::DatabaseFile(c.server, c.path);
        EXPECT_EQ(!file.empty(), c.ok) << c.server << " " << c.path;
        if (!file.empty()) {
            EXPECT_EQ(file.compare(0, root.size(), root), 0) << file;
        }
    }
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Create(notes::DatabaseFile("CN=Srv1/O=Acme", "a.nsf"), "A", db), notes::Result::Ok);
    EXPECT_EQ(notes::ListServers(), std::vector<std::string>{"CN=Srv1/O=Acme"});
}

TEST_F(NotesDir, NotesKeepItemsAndAttachmentsByteForByte) {
    std::string file = notes::DatabaseFile("", "apps\\attach1.nsf");
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Create(file, "Attachments One", db), notes::Result::Ok);
    EXPECT_EQ(notes::Database::Create(file, "again", db), notes::Result::Exists);
    ASSERT_EQ(notes::Database::Open(file, db), notes::Result::Ok);
    EXPECT_EQ(db->Title(), "Attachments One");

    const std::string bytes = Pattern(300000);
    std::string source = Write("source.bin", bytes);
    int32_t id = 0;
    ASSERT_EQ(db->Begin(), notes::Result::Ok);
    ASSERT_EQ(db->CreateNote({{"Form", "Attachment"}, {"FileName", "a.pdf"}}, &id), notes::Result::Ok);
    ASSERT_EQ(db->AttachFile(id, "a.pdf", source), notes::Result::Ok);
    ASSERT_EQ(db->Commit(), notes::Result::Ok);
    EXPECT_EQ(db->GetItem(id, "FileName").value_or(""), "a.pdf");
    EXPECT_EQ(db->NoteIds("Attachment"), std::vector<int32_t>{id});
    EXPECT_EQ(db->AttachmentBytes(), 300000);

    std::string target = os::JoinPath(root, "out.bin");
    ASSERT_EQ(db->ExtractFile(id, "", target), notes::Result::Ok);
    std::string back;
    ASSERT_TRUE(os::ReadWholeFile(target, back));
    EXPECT_TRUE(back == bytes);

    std::unique_ptr<notes::Database> copy;
    ASSERT_EQ(notes::Database::Create(notes::DatabaseFile("", "archive.nsf"), "Archive", copy), notes::Result::Ok);
    int32_t copied = 0;
    ASSERT_EQ(db->CopyNoteTo(id, *copy, &copied), notes::Result::Ok);
    EXPECT_EQ(copy->AttachmentNames(copied), std::vector<std::string>{"a.pdf"});
    EXPECT_EQ(copy->NoteIds("Attachment"), std::vector<int32_t>{copied});

    ASSERT_EQ(db->DeleteNote(id), notes::Result::Ok);
    EXPECT_EQ(db->DeleteNote(id), notes::Result::NotFound);
    EXPECT_EQ(db->AttachmentBytes(), 0);
    int32_t next = 0;
    ASSERT_EQ(db->CreateNote({{"Form", "Attachment"}}, &next), notes::Result::Ok);
    EXPECT_GT(next, id);  // ids are never reused
}

TEST_F(NotesDir, RefusesForeignFilesAndPlantedLinks) {
    std::unique_ptr<notes::Database> db;
    EXPECT_EQ(notes::Database::Open(Write("plain.nsf", "not a database"), db), notes::Result::NotDatabase);
    EXPECT_EQ(notes::Database::Open(os::JoinPath(root, "missing.nsf"), db), notes::Result::NotFound);

    ASSERT_EQ(notes::Database::Create(notes::DatabaseFile("", "d.nsf"), "D", db), notes::Result::Ok);
    int32_t id = 0;
    ASSERT_EQ(db->CreateNote({{"Form", "Attachment"}}, &id), notes::Result::Ok);
    ASSERT_EQ(db->AttachFile(id, "f", Write("f.bin", "secret")), notes::Result::Ok);
    std::string victim = Write("victim.txt", "keep");
    std::string link = os::JoinPath(root, "link.bin");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_EQ(db->ExtractFile(id, "", link), notes::Result::FileWrite);
    std::string kept;
    ASSERT_TRUE(os::ReadWholeFile(victim, kept));
    EXPECT_EQ(kept, "keep");
    EXPECT_EQ(db->AttachFile(id, "g", os::JoinPath(root, "absent.bin")), notes::Result::FileRead);
}

// A large attachment lives in a file of its own beside the database: written once, removed with
// its transaction's rollback or its note's deletion, copied as a file, left by a crash only until
// the next write; an extraction reports its progress and never passes a damaged file off as whole.
TEST_F(NotesDir, LargeAttachmentsKeepFilesOfTheirOwn) {
    const std::string file = notes::DatabaseFile("", "apps\\big.nsf");
    const std::string own = file + "-att";
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Create(file, "Big", db), notes::Result::Ok);
    auto files = [&](const std::string& folder) { return os::ListDirectory(folder).size(); };
    os::MakeDirectories(own);
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(own, "aLEFT01"), "left by a crash"));   // no note names it
    const std::string bytes = Pattern(static_cast<size_t>(notes::kOwnFileBytes) + 12345);
    const std::string source = Write("big.bin", bytes);

    int32_t id = 0;
    ASSERT_EQ(db->Begin(), notes::Result::Ok);
    EXPECT_EQ(files(own), 0u);   // the first write removed it
    ASSERT_EQ(db->CreateNote({{"Form", "Attachment"}}, &id), notes::Result::Ok);
    ASSERT_EQ(db->AttachFile(id, "big.bin", source), notes::Result::Ok);
    EXPECT_EQ(files(own), 1u);
    db->Rollback();
    EXPECT_EQ(files(own), 0u);
    EXPECT_FALSE(db->NoteExists(id));

    ASSERT_EQ(db->CreateNote({{"Form", "Attachment"}}, &id), notes::Result::Ok);
    ASSERT_EQ(db->AttachFile(id, "big.bin", source), notes::Result::Ok);   // a transaction of its own
    ASSERT_EQ(files(own), 1u);
    EXPECT_EQ(db->AttachmentBytes(), static_cast<int64_t>(bytes.size()));
    auto listed = notes::ListFolder("", "apps");
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, std::vector<std::string>{"big.nsf"});   // no companions

    const std::string target = os::JoinPath(root, "out.bin");
    int out = ::open(target.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(out, 0);
    std::vector<std::pair<int64_t, int64_t>> heard;
    auto hear = [&](int64_t size, int64_t done) {
        heard.emplace_back(size, done);
        return true;
    };
    ASSERT_EQ(db->ExtractFileToFd(id, "", out, hear), notes::Result::Ok);
    ::close(out);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.front(), std::make_pair(static_cast<int64_t>(bytes.size()), int64_t{0}));   // the size first
    EXPECT_EQ(heard.back().second, static_cast<int64_t>(bytes.size()));
    std::string back;
    ASSERT_TRUE(os::ReadWholeFile(target, back));
    EXPECT_TRUE(back == bytes);
    out = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_EQ(db->ExtractFileToFd(id, "", out, [](int64_t, int64_t) { return false; }), notes::Result::FileWrite);
    ::close(out);

    std::unique_ptr<notes::Database> archive;
    ASSERT_EQ(notes::Database::Create(notes::DatabaseFile("", "archive.nsf"), "Archive", archive), notes::Result::Ok);
    int32_t copied = 0;
    ASSERT_EQ(db->CopyNoteTo(id, *archive, &copied), notes::Result::Ok);
    EXPECT_EQ(files(notes::DatabaseFile("", "archive.nsf") + "-att"), 1u);
    ASSERT_EQ(archive->ExtractFile(copied, "", target), notes::Result::Ok);
    ASSERT_TRUE(os::ReadWholeFile(target, back));
    EXPECT_TRUE(back == bytes);

    const std::string kept = os::JoinPath(own, os::ListDirectory(own).at(0));
    ASSERT_EQ(::truncate(kept.c_str(), 1000), 0);   // damaged on disk
    EXPECT_EQ(db->ExtractFile(id, "", target), notes::Result::FileRead);
    ASSERT_EQ(db->DeleteNote(id), notes::Result::Ok);
    EXPECT_EQ(files(own), 0u);
}

// A database made before attachments had files of their own (no table naming them) opens, keeps
// its chunked attachments and takes large ones.
TEST_F(NotesDir, ADatabaseFromBeforeOwnFilesOpensAndTakesThem) {
    const std::string file = notes::DatabaseFile("", "old.nsf");
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Create(file, "Old", db), notes::Result::Ok);
    int32_t small = 0;
    ASSERT_EQ(db->CreateNote({{"Form", "Attachment"}}, &small), notes::Result::Ok);
    ASSERT_EQ(db->AttachFile(small, "s.bin", Write("s.bin", "small bytes")), notes::Result::Ok);
    db.reset();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "DROP TABLE attachment_files", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    ASSERT_EQ(notes::Database::Open(file, db), notes::Result::Ok);
    const std::string target = os::JoinPath(root, "out.bin");
    std::string back;
    ASSERT_EQ(db->ExtractFile(small, "", target), notes::Result::Ok);
    ASSERT_TRUE(os::ReadWholeFile(target, back));
    EXPECT_EQ(back, "small bytes");
    const std::string bytes = Pattern(static_cast<size_t>(notes::kOwnFileBytes) + 1);
    int32_t large = 0;
    ASSERT_EQ(db->CreateNote({{"Form", "Attachment"}}, &large), notes::Result::Ok);
    ASSERT_EQ(db->AttachFile(large, "l.bin", Write("l.bin", bytes)), notes::Result::Ok);
    ASSERT_EQ(db->ExtractFile(large, "", target), notes::Result::Ok);
    ASSERT_TRUE(os::ReadWholeFile(target, back));
    EXPECT_TRUE(back == bytes);
}

// Requests open a database, commit and close it, one after another: the write-ahead log must stay
// short (each open of a database nobody holds reads all of it), and a commit must not wait for a
// reader that still reads from the log.
TEST_F(NotesDir, WriteAheadLogStaysShortAndCommitsNeverWaitForReaders) {
    const std::string file = notes::DatabaseFile("", "busy.nsf");
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Create(file, "Busy", db), notes::Result::Ok);
    db.reset();
    const std::string source = Write("small.bin", Pattern(300000));
    auto commitOne = [&] {
        std::unique_ptr<notes::Database> d;
        int32_t id = 0;
        return notes::Database::Open(file, d) == notes::Result::Ok && d->Begin() == notes::Result::Ok &&
               d->CreateNote({{"Form", "Attachment"}}, &id) == notes::Result::Ok &&
               d->AttachFile(id, "s.bin", source) == notes::Result::Ok && d->Commit() == notes::Result::Ok;
    };
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(commitOne()) << i;
    EXPECT_LT(os::FileSize(file + "-wal"), 2 << 20);   // 40 commits left to grow: about 40 MB

    // A reader holds its snapshot (inside an extraction) while others commit.
    ASSERT_EQ(notes::Database::Open(file, db), notes::Result::Ok);
    std::promise<void> reading, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread reader([&] {
        int out = ::open(os::JoinPath(root, "out.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        bool first = true;
        db->ExtractFileToFd(1, "", out, [&](int64_t, int64_t) {
            if (first) reading.set_value(), released.wait();
            first = false;
            return true;
        });
        ::close(out);
    });
    reading.get_future().wait();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(commitOne()) << i;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    release.set_value();
    reader.join();
    db.reset();
    ASSERT_TRUE(commitOne());   // the reader gone, the log is emptied again
    EXPECT_LT(os::FileSize(file + "-wal"), 2 << 20);
    ASSERT_EQ(notes::Database::Open(file, db), notes::Result::Ok);
    EXPECT_EQ(db->NoteIds("Attachment").size(), 61u);
}

// A commit refused because its sync failed is not in the database after the next open, although
// its frames may already stand in the write-ahead log: refused means not stored.
TEST_F(NotesDir, ACommitWhoseSyncFailedIsNotFoundAfterReopening) {
    std::string file = notes::DatabaseFile("", "refused.nsf");
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Create(file, "R", db), notes::Result::Ok);
    int32_t kept = 0, refused = 0;
    ASSERT_EQ(db->CreateNote({{"Form", "Attachment"}}, &kept), notes::Result::Ok);
    std::string payload = Write("payload.bin", Pattern(100000));
    ASSERT_EQ(db->Begin(), notes::Result::Ok);
    ASSERT_EQ(db->CreateNote({{"Form", "Attachment"}}, &refused), notes::Result::Ok);
    ASSERT_EQ(db->AttachFile(refused, "p.bin", payload), notes::Result::Ok);
    g_failSyncs = true;
    notes::Result committed = db->Commit();
    g_failSyncs = false;
    EXPECT_NE(committed, notes::Result::Ok);
    EXPECT_FALSE(db->NoteExists(refused));
    db.reset();
    ASSERT_EQ(notes::Database::Open(file, db), notes::Result::Ok);
    EXPECT_TRUE(db->NoteExists(kept));
    EXPECT_FALSE(db->NoteExists(refused));
    EXPECT_EQ(db->NoteIds("Attachment"), std::vector<int32_t>{kept});
}

// A creation is whole or nothing: whichever of its syncs fails, nothing is left under the name or
// beside it, and the database can be made at once. A build left by a process that was stopped goes
// at the next creation in its folder; one of a running process stays, and is not listed.
TEST_F(NotesDir, ACreationThatFailsOrIsStoppedLeavesNothingBehind) {
    std::string file = notes::DatabaseFile("", "apps\\new.nsf");
    std::string dir = os::DirName(file);
    ASSERT_TRUE(os::MakeDirectories(dir));
    auto removeDatabase = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) os::RemoveFile(file + suffix);
    };
    int failures = 0;
    for (int passing = 0;; ++passing) {
        ASSERT_LT(passing, 20) << "a creation that never ends";
        SCOPED_TRACE("sync failing after " + std::to_string(passing));
        std::unique_ptr<notes::Database> db;
        g_syncsLetThrough = passing;
        g_failSyncs = true;
        notes::Result r = notes::Database::Create(file, "New", db);
        bool reached = g_syncsLetThrough < 0;
        g_failSyncs = false;
        if (!reached) {
            ASSERT_EQ(r, notes::Result::Ok);
            break;
        }
        ++failures;
        EXPECT_EQ(r, notes::Result::FileWrite);
        EXPECT_EQ(os::ListDirectory(dir), std::vector<std::string>{});
        ASSERT_EQ(notes::Database::Create(file, "New", db), notes::Result::Ok);
        EXPECT_EQ(db->Title(), "New");
        db.reset();
        removeDatabase();
    }
    EXPECT_GE(failures, 2);   // the tables' commit and the file's own sync at least
    removeDatabase();

    pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string stopped = ".old.nsf.tmp" + std::to_string(child) + "-a1b2c3";
    const std::string running = ".live.nsf.tmp" + std::to_string(getpid()) + "-d4e5f6";
    for (const std::string& name : {stopped, stopped + "-wal", stopped + "-shm", running}) {
        std::FILE* part = std::fopen(os::JoinPath(dir, name).c_str(), "w");   // not through the writer, which sweeps too
        ASSERT_NE(part, nullptr);
        std::fclose(part);
    }
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Create(file, "New", db), notes::Result::Ok);
    std::vector<std::string> left = os::ListDirectory(dir);
    EXPECT_EQ(std::count(left.begin(), left.end(), running), 1);
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.find(".old.nsf") == 0; }), 0)
        << ::testing::PrintToString(left);
    auto listed = notes::ListFolder("", "apps");   // a build is no database to pick
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, std::vector<std::string>{"new.nsf"});
}

}  // namespace
