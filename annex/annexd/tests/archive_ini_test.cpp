// "hl_archv.ini": locating or creating the file, writing and reading sections, and replacing a
// section without touching the text of its neighbours.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "annex/annexd/archive_ini.h"
#include "platform/os/os.h"

namespace {

// Each test works on a real hl_archv.ini in a temporary directory of its own, which SetUp makes
// the current directory so that the bare file name resolves there. List builds a server list to
// save, Flatten turns a list that was read back into plain strings, and Text gives the raw file,
// so both the parsed form and the exact layout can be checked. The lists are heap objects that
// each test frees itself, whether it built them or got them from a read. TearDown restores the
// environment and the old directory before it deletes the temporary one.
struct ArchiveIni : ::testing::Test {
    std::string dir, oldDir;
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir = cwd;
        dir = os::MakeTempDirectory("annex_archive_ini");
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        // The environment belongs to the whole process, and a failed ASSERT can leave the locating
        // test before its own unsetenv; a value left here would steer later lookups.
        unsetenv("HL_PATH");
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Builds the list in the order given. ARR_Append makes the slot and its result is the index
    // ARR_Set fills. Database names are strdup copies, so the list does not depend on the caller's
    // strings; the caller releases it with ArchiveServerListFree.
    static ArchiveServerList* List(const std::vector<std::pair<std::string, std::vector<std::string>>>& servers) {
        ArchiveServerList* list = ARR_New();
        for (const auto& [name, dbs] : servers) {
            ArchiveServerEntry* e = ArchiveServerEntryNew();
            std::snprintf(e->name, sizeof e->name, "%s", name.c_str());
            for (const auto& db : dbs) ARR_Set(e->databases, ARR_Append(e->databases, sizeof(char*)), strdup(db.c_str()));
            ARR_Set(list, ARR_Append(list, sizeof(void*)), e);
        }
        return list;
    }
    // The two-space indent tells databases from servers in one flat vector: a server Local with
    // database x.nsf gives "Local", "  x.nsf".
    static std::vector<std::string> Flatten(ArchiveServerList* list) {
        std::vector<std::string> out;
        for (int i = 0; i < ARR_Count(list); ++i) {
            auto* e = static_cast<ArchiveServerEntry*>(ARR_Get(list, i));
            out.push_back(e->name);
            for (int j = 0; j < ARR_Count(e->databases); ++j) out.push_back("  " + std::string(static_cast<char*>(ARR_Get(e->databases, j))));
        }
        return out;
    }
    static std::string Text(const char* path) {
        std::string text;
        os::ReadWholeFile(path, text);
        return text;
    }
};

TEST_F(ArchiveIni, LocateFindsOrCreatesTheFile) {
    std::string elsewhere = os::MakeTempDirectory("annex_archive_path");
    // The file needs some text, because an empty one is also reported as created, as the last
    // lookup of this test shows.
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(elsewhere, "hl_archv.ini"), "[X]\n"));
    setenv("HL_PATH", elsewhere.c_str(), 1);
    int created = 0;
    char* path = ArchiveIniLocate(&created);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), os::JoinPath(elsewhere, "hl_archv.ini"));
    EXPECT_EQ(created, 0);
    PTR_Dispose(path);

    unsetenv("HL_PATH");
    path = ArchiveIniLocate(&created);   // nowhere: created empty in the current directory
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(os::FileExists(os::JoinPath(dir, "hl_archv.ini")));
    PTR_Dispose(path);

    // Reset first, so the 1 expected below must come from this call and not from the one before.
    created = 0;
    path = ArchiveIniLocate(&created);   // now in the current directory, still empty
    // The result is the bare relative name, so it holds only while the current directory stays the
    // same.
    EXPECT_STREQ(path, "hl_archv.ini");
    EXPECT_EQ(created, 1);
    PTR_Dispose(path);
    std::error_code ignored;
    std::filesystem::remove_all(elsewhere, ignored);
}

TEST_F(ArchiveIni, SectionsRoundTripInKeyOrder) {
    ASSERT_TRUE(os::WriteWholeFile("hl_archv.ini", ""));
    // The second server has no database on purpose: it must still get its SERVER_1 line, with no
    // SERVER_1_DB line after it, and come back as an entry with an empty database list.
    ArchiveServerList* list = List({{"Local", {"arch\\a1.nsf", "arch\\a2.nsf"}}, {"Srv1/Acme", {}}});
    EXPECT_EQ(ArchiveIniWriteSection("hl_archv.ini", list, "ARCHIVE_DATABASES"), 1);
    ArchiveServerListFree(list);
    std::string text = Text("hl_archv.ini");
    EXPECT_NE(text.find("[ARCHIVE_DATABASES]\nSERVER_0 = Local\nSERVER_0_DB0 = arch\\a1.nsf\n"
                        "SERVER_0_DB1 = arch\\a2.nsf\nSERVER_1 = Srv1/Acme\n"), std::string::npos) << text;
    ArchiveServerList* back = ArchiveIniReadSection("hl_archv.ini", "ARCHIVE_DATABASES");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Flatten(back), (std::vector<std::string>{"Local", "  arch\\a1.nsf", "  arch\\a2.nsf", "Srv1/Acme"}));
    ArchiveServerListFree(back);

    // An empty list is saved as a bare header, yet reading that section gives nullptr, the same as
    // a section that is absent. A caller cannot tell the two apart by the result.
    ArchiveServerList* empty = ARR_New();
    EXPECT_EQ(ArchiveIniWriteSection("hl_archv.ini", empty, "PURGE_DATABASES"), 1);
    ARR_Dispose(empty);
    EXPECT_NE(Text("hl_archv.ini").find("[PURGE_DATABASES]\n"), std::string::npos);
    EXPECT_EQ(ArchiveIniReadSection("hl_archv.ini", "PURGE_DATABASES"), nullptr);
    // A null list is accepted like an empty one and the save still reports success.
    EXPECT_EQ(ArchiveIniWriteSection("hl_archv.ini", nullptr, "PURGE_DATABASES"), 1);
}

// A file that is there but cannot be read is never taken for an empty one and replaced by the
// one section being saved: the save fails and the file stays as it was.
TEST_F(ArchiveIni, AFileThatCannotBeReadIsNeverRewritten) {
    ASSERT_EQ(symlink("hl_archv.ini", "hl_archv.ini"), 0);   // its opens fail (a loop), its name is there
    ArchiveServerList* list = List({{"Local", {"arch\\a1.nsf"}}});
    EXPECT_EQ(ArchiveIniWriteSection("hl_archv.ini", list, "ARCHIVE_DATABASES"), 0);
    // One list serves both sections and is freed once afterwards, so the writer must leave
    // ownership with the caller.
    EXPECT_EQ(ArchiveIniWriteSections("hl_archv.ini", {{list, "RESTOREFROM_DATABASES"}, {list, "RESTORETO_DATABASES"}}), 0);
    ArchiveServerListFree(list);
    struct stat info {};
    // lstat looks at the link itself, where stat would follow the loop and fail. A save that had
    // put a regular file in its place would show up here.
    ASSERT_EQ(lstat("hl_archv.ini", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(ArchiveIni, ReadingStopsAtGapsAndComparesNamesExactly) {
    // SERVER_1 is the gap: the numbering is followed from 0, so SERVER_2 and its database are not
    // reached. The lower-case header is there to show that section names match by case.
    ASSERT_TRUE(os::WriteWholeFile("hl_archv.ini",
        "[RESTORETO_DATABASES]\nSERVER_0 = Local\nSERVER_2 = Srv2\nSERVER_2_DB0 = x.nsf\n"
        "[purge_databases]\nSERVER_0 = Local\n"));
    ArchiveServerList* list = ArchiveIniReadSection("hl_archv.ini", "RESTORETO_DATABASES");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Flatten(list), std::vector<std::string>{"Local"});   // no database, nothing after the gap
    ArchiveServerListFree(list);
    EXPECT_EQ(ArchiveIniReadSection("hl_archv.ini", "PURGE_DATABASES"), nullptr);
    EXPECT_EQ(ArchiveIniReadSection("missing.ini", "PURGE_DATABASES"), nullptr);
}

TEST_F(ArchiveIni, ReplacingASectionKeepsItsNeighbours) {
    // The value holds the very header that is replaced below, but in the middle of a line, where
    // it must not count as the start of a section.
    const std::string before = "[RESTORETO_DATABASES]\nSERVER_0 = Local\nSERVER_0_DB0 = w\\[ARCHIVE_DATABASES].nsf\n";
    const std::string after = "[PURGE_DATABASES]\nSERVER_0 = Local\nSERVER_0_DB0 = p.nsf\n";
    ASSERT_TRUE(os::WriteWholeFile("hl_archv.ini",
        before + "\n[ARCHIVE_DATABASES]\nSERVER_0 = Old\nSERVER_0_DB0 = old[1].nsf\nSERVER_0_DB1 = old2.nsf\n\n" + after));
    ArchiveServerList* list = List({{"Local", {"new.nsf"}}});
    ArchiveIniWriteSection("hl_archv.ini", list, "ARCHIVE_DATABASES");
    ArchiveServerListFree(list);
    std::string text = Text("hl_archv.ini");
    // The neighbours keep their text (a header text inside a value is not a header), the old
    // section is gone whole (a "[" inside its value does not end it) and the new one is last.
    EXPECT_EQ(text.find(before), 0u) << text;
    EXPECT_NE(text.find(after), std::string::npos) << text;
    EXPECT_EQ(text.find("Old"), std::string::npos) << text;
    EXPECT_EQ(text.find("old2.nsf"), std::string::npos) << text;
    EXPECT_NE(text.find("[ARCHIVE_DATABASES]\nSERVER_0 = Local\nSERVER_0_DB0 = new.nsf\n"), std::string::npos) << text;
    EXPECT_GT(text.find("[ARCHIVE_DATABASES]\nSERVER_0 = Local"), text.find(after));
}

// Two processes replace different sections of one file at once, again and again: each write is
// whole, and neither loses the other's section.
TEST_F(ArchiveIni, TwoProcessesReplacingSectionsKeepBoth) {
    // Neither process writes this section, so losing it would mean that one of them rewrote the
    // file from incomplete text.
    ASSERT_TRUE(os::WriteWholeFile("hl_archv.ini", "[OTHER]\nKEY = kept\n"));
    // Failure is a return value, not an assertion, because in the child it becomes the exit
    // status, the only thing the parent sees. File names carry the round, A0.nsf up to A39.nsf, so
    // the final text shows whether the last write won.
    auto writer = [](const char* section, const char* server) {
        for (int round = 0; round < 40; ++round) {
            ArchiveServerList* list = List({{server, {std::string(server) + std::to_string(round) + ".nsf"}}});
            int ok = ArchiveIniWriteSection("hl_archv.ini", list, section);
            ArchiveServerListFree(list);
            if (!ok) return 1;
        }
        return 0;
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit keeps the child from returning into the test framework, where TearDown would delete
    // the directory the parent is still using.
    if (child == 0) _exit(writer("PURGE_DATABASES", "P"));
    int mine = writer("ARCHIVE_DATABASES", "A");
    int status = 0;
    // The child must be done before the file is read, or its last round could still be missing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(mine, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string text = Text("hl_archv.ini");
    EXPECT_EQ(text.find("[OTHER]\nKEY = kept\n"), 0u) << text;
    EXPECT_NE(text.find("[ARCHIVE_DATABASES]\nSERVER_0 = A\nSERVER_0_DB0 = A39.nsf\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[PURGE_DATABASES]\nSERVER_0 = P\nSERVER_0_DB0 = P39.nsf\n"), std::string::npos) << text;
    // No value here contains a bracket, so each "[" is a header: OTHER, ARCHIVE_DATABASES and
    // PURGE_DATABASES make 3, and a section left behind by a replacement would raise the count.
    size_t headers = 0;
    for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) ++headers;
    EXPECT_EQ(headers, 3u) << text;
}

}  // namespace
