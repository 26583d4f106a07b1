// The Notes data directory: database files under server folders, notes with items and streamed
// attachments, refusal of unsafe database names and links planted at an extraction target.
#include "platform/notes/notesdb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <string>

#include "platform/os/os.h"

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

}  // namespace
