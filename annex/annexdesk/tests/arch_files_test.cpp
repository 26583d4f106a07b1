// The list files: creating, appending, replacing and reading them, the error file, unique names
// and the replacement of a list by its rewritten copy.
#include <sys/stat.h>

#include "annex/annexdesk/tests/arch_fixture.h"

using namespace annexdesk_test;

namespace {

using ArchFiles = WorkDir;

// An existing archive file makes ARCH_CreateArchiveFile return null and stays untouched, because
// it may hold the only copy of records archived earlier. The refusal is visible to the caller only
// as null, so the test looks in ERROR.LOG for both the message and the name of the function that
// reported it.
TEST_F(ArchFiles, ArchiveFileIsNewOrRefused) {
    ASSERT_TRUE(os::WriteWholeFile("OLD.ark", "keep me\n"));
    HlLst* list = List({Record({"S1", "10", "00000001", "C"})});
    EXPECT_EQ(ARCH_CreateArchiveFile("OLD", ".ark", list), nullptr);
    EXPECT_EQ(Read("OLD.ark"), "keep me\n");
    EXPECT_NE(Read("ERROR.LOG").find("Archive file could not be created"), std::string::npos);
    EXPECT_NE(Read("ERROR.LOG").find("ARCH_CreateArchiveFile"), std::string::npos);

    // An empty list gives an empty file, its name and the two warnings.
    HlLst* empty = List({});
    // An empty list is not refused here, unlike in ARCH_CreateRestoreFile. After this call the
    // directory holds OLD.ark, EMPTY.ark and ERROR.LOG, which are the three entries counted below.
    char* name = ARCH_CreateArchiveFile("EMPTY", ".ark", empty);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "EMPTY.ark");
    EXPECT_EQ(os::FileSize("EMPTY.ark"), 0);
    std::string log = Read("ERROR.LOG");
    EXPECT_NE(log.find("Attachment list received does not contain data"), std::string::npos);
    EXPECT_NE(log.find("No data written to file."), std::string::npos);
    // No temporary file is left beside the list files.
    EXPECT_EQ(os::ListDirectory(".").size(), 3u);
    // The name is the caller's and goes back through std::free. Destroying a list built by List
    // also frees its records.
    std::free(name);
    HlLstDestroy(list);
    HlLstDestroy(empty);
}

// The third value of a record is its OBJECT_ID. S2 carries "00000000" there, so it goes to
// ERRFILE.ERR while S1 and S3 reach the restore file.
TEST_F(ArchFiles, RestoreFileSendsUnrestorableRecordsToTheErrorFile) {
    HlLst* none = List({});
    // With nothing to restore, the result is null and no file may appear.
    EXPECT_EQ(ARCH_CreateRestoreFile("R1", none, nullptr), nullptr);
    EXPECT_FALSE(os::FileExists("R1.rst"));

    // A restore file replaces an older one of the same name, where an archive file would be
    // refused. The count of 2 below would be 3 if the old line had survived.
    ASSERT_TRUE(os::WriteWholeFile("R1.rst", "old content\n"));
    HlLst* list = List({Record({"S1", "1", "00000001"}), Record({"S2", "2", "00000000"}), Record({"S3", "3", "00000003"})});
    char* name = ARCH_CreateRestoreFile("R1", list, nullptr);
    ASSERT_NE(name, nullptr);
    HlLst* back = ARCH_CreateRestoreList("R1");
    ASSERT_EQ(HlLstGetCount(back), 2);
    // S3 moves up to index 1 because S2 was left out, so positions in the file do not match
    // positions in the source list.
    EXPECT_STREQ(Records(back)[1]->SUSPENSE_ID, "S3");
    std::string err = Read("ERRFILE.ERR");
    // The five bytes are the quote, S, 2, the closing quote and the separator byte.
    EXPECT_EQ(err.substr(0, 5), "\"S2\"\xB6");
    // A second bad record is appended, not written over the first.
    ARCH_WriteRecordToErrFile(Records(list)[1], nullptr);
    EXPECT_EQ(Read("ERRFILE.ERR"), err + err);
    std::free(name);
    HlLstDestroy(none);
    HlLstDestroy(list);
    HlLstDestroy(back);
}

// Both records have the OBJECT_ID "DDDDDDDD", which marks them as gone. The purge file is still
// written and replaces the earlier text, so it ends up with 0 bytes and the result is 0.
TEST_F(ArchFiles, PurgeFileLeavesGoneRecordsOutAndReplacesWhole) {
    HlLst* gone = List({Record({"T1", "", "DDDDDDDD"}), Record({"T2", "", "DDDDDDDD"})});
    ASSERT_TRUE(os::WriteWholeFile("p.prg", "earlier\n"));
    EXPECT_EQ(ARCH_CreatePurgeFile("p.prg", gone, nullptr), 0);
    EXPECT_EQ(os::FileSize("p.prg"), 0);
    HlLst* empty = List({});
    // A list without records is a failure, whereas a list whose records were all left out succeeds
    // with an empty file.
    EXPECT_EQ(ARCH_CreatePurgeFile("p.prg", empty, nullptr), ARCH_PURGE_FAILED);
    // A directory that cannot be written keeps the old file whole.
    ASSERT_TRUE(os::MakeDirectories("ro"));
    ASSERT_TRUE(os::WriteWholeFile("ro/q.prg", "earlier\n"));
    // Mode 0500 forbids creating or renaming entries in the directory, but q.prg itself could
    // still be overwritten in place. The expected failure therefore holds only if the new content
    // goes through a separate file first.
    chmod("ro", 0500);
    HlLst* one = List({Record({"T3", "", "00000003"})});
    // Root ignores the permission bits, so the write would succeed and the check would mean
    // nothing.
    if (geteuid() != 0) {
        EXPECT_EQ(ARCH_CreatePurgeFile("ro/q.prg", one, nullptr), ARCH_PURGE_FAILED);
        EXPECT_EQ(Read("ro/q.prg"), "earlier\n");
    }
    // Without write permission TearDown could not remove q.prg, and it ignores such errors, so the
    // temporary directory would stay behind.
    chmod("ro", 0700);
    HlLstDestroy(gone);
    HlLstDestroy(empty);
    HlLstDestroy(one);
}

TEST_F(ArchFiles, ReadersOfListFiles) {
    // An empty restore file fails and is deleted.
    ASSERT_TRUE(os::WriteWholeFile("E.rst", ""));
    EXPECT_EQ(ARCH_CreateRestoreList("E"), nullptr);
    EXPECT_FALSE(os::FileExists("E.rst"));
    EXPECT_NE(Read("ERROR.LOG").find("Restore file is empty"), std::string::npos);
    // A missing archive list warns and gives nothing; an empty one fails with 323.
    EXPECT_EQ(ARCH_CreateList("NONE", ".ark", nullptr), nullptr);
    ASSERT_TRUE(os::WriteWholeFile("Z.ark", ""));
    EXPECT_EQ(ARCH_CreateList("Z", ".ark", nullptr), nullptr);
    EXPECT_NE(Read("ERROR.LOG").find("returned 323"), std::string::npos);
    EXPECT_EQ(ARCH_GetAttchtListFromFile(nullptr, nullptr), nullptr);

    // A caller's catch point receives the failure.
    ElogRecord caller;
    ElogEnter(&caller, nullptr, "test", "Test", "TEST", "testing");
    // Passing &caller makes the failure leave ARCH_CreateList instead of turning into a null
    // result. The lambda's own 0 would come back only if nothing failed, so ARCH_LIST_EMPTY proves
    // that the code travelled through. Z.ark must still exist here, which shows that an empty
    // archive list is not deleted as an empty restore file is.
    int code = ElogCatch(&caller, [&] {
        ARCH_CreateList("Z", ".ark", &caller);
        return 0;
    });
    EXPECT_EQ(code, ARCH_LIST_EMPTY);
}

// The first call finds no ID1.log and creates it; the second adds its records behind A. Index 2
// must therefore be C, which checks the order as well as the count. The append takes the whole
// file name, while ARCH_CreateList takes name and extension apart.
TEST_F(ArchFiles, AppendToATSSFileKeepsWhatWasThere) {
    HlLst* first = List({Record({"A"})});
    HlLst* second = List({Record({"B"}), Record({"C"})});
    ASSERT_EQ(ARCH_AppendToATSSFile("ID1.log", first, nullptr), 0);
    ASSERT_EQ(ARCH_AppendToATSSFile("ID1.log", second, nullptr), 0);
    HlLst* back = ARCH_CreateList("ID1", ".log", nullptr);
    ASSERT_EQ(HlLstGetCount(back), 3);
    EXPECT_STREQ(Records(back)[2]->SUSPENSE_ID, "C");
    HlLstDestroy(first);
    HlLstDestroy(second);
    HlLstDestroy(back);
}

TEST_F(ArchFiles, UniqueNamesOfTheDay) {
    arch::SetDateForTests(2003, 1, 5);
    char* first = S_GetUniqueFileName(".cpy", nullptr);
    ASSERT_NE(first, nullptr);
    // The name is the year without its century or a leading zero, then two digits each for month,
    // day and a counter: 3, 01, 05 and 00 give 3010500.
    EXPECT_EQ(std::string(first), dir + "/3010500.cpy");
    // Counters 00 to 98 are taken here, which leaves 99 as the last free name of the day.
    for (int i = 0; i < 99; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "30105%02d.cpy", i);
        ASSERT_TRUE(os::WriteWholeFile(name, "x"));
    }
    char* last = S_GetUniqueFileName(".cpy", nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(last), dir + "/3010599.cpy");
    ASSERT_TRUE(os::WriteWholeFile("3010599.cpy", "x"));
    // With all hundred names in use the result is null; no existing name is handed out again.
    EXPECT_EQ(S_GetUniqueFileName(".cpy", nullptr), nullptr);
    // Another date starts again at 00, even though the files of the earlier day are still there.
    arch::SetDateForTests(2026, 12, 16);
    char* later = S_GetUniqueFileName(".cpy", nullptr);
    EXPECT_EQ(std::string(later), dir + "/26121600.cpy");
    std::free(first);
    std::free(last);
    std::free(later);
}

TEST_F(ArchFiles, ReplacingAListByItsRewrittenCopy) {
    ASSERT_TRUE(os::WriteWholeFile("L.ark", "old\n"));
    ASSERT_TRUE(os::WriteWholeFile("L.tmp", "new\n"));
    // ARCH_RENAMED reports that the copy took the list's place. The 0 expected further down
    // belongs to the case where the copy is empty and both files are removed.
    EXPECT_EQ(ARCH_DeleteArchFileAndRenameTempFile("L.ark", "L.tmp"), ARCH_RENAMED);
    EXPECT_EQ(Read("L.ark"), "new\n");
    EXPECT_FALSE(os::FileExists("L.tmp"));
    // A copy that cannot be renamed leaves the list as it was.
    EXPECT_EQ(ARCH_DeleteArchFileAndRenameTempFile("L.ark", "missing.tmp"), ARCH_RENAME_FAILED);
    EXPECT_EQ(Read("L.ark"), "new\n");
    // An empty copy: both files go.
    ASSERT_TRUE(os::WriteWholeFile("L.tmp", ""));
    EXPECT_EQ(ARCH_DeleteArchFileAndRenameTempFile("L.ark", "L.tmp"), 0);
    EXPECT_FALSE(os::FileExists("L.ark"));
    EXPECT_FALSE(os::FileExists("L.tmp"));
    EXPECT_EQ(ARCH_DeleteArchFileAndRenameTempFile(nullptr, "L.tmp"), ARCH_INVALID);
}

TEST_F(ArchFiles, SmallFileOperations) {
    char* withExt = ARCH_AddExtension("NAME", ".ark");
    EXPECT_STREQ(withExt, "NAME.ark");
    EXPECT_EQ(ARCH_AddExtension(nullptr, ".ark"), nullptr);
    FILE* made = ARCH_CreateFile("NAME.ark");
    ASSERT_NE(made, nullptr);
    std::fputs("12345", made);
    std::fclose(made);
    // ARCH_CreateFile only makes new files, so the second call for the same name gives null and
    // the five bytes survive for the size check.
    EXPECT_EQ(ARCH_CreateFile("NAME.ark"), nullptr);
    FILE* found = ARCH_LocateFile("NAME.ark");
    EXPECT_EQ(ARCH_CalcFileSize(found), 5);
    std::fclose(found);
    // A missing file gives -1, which keeps it apart from an empty file of size 0.
    EXPECT_EQ(ARCH_CalcFileSize(nullptr), -1);
    char* inDir = ARCH_FindFileInWorkDir("NAME", ".ark");
    EXPECT_EQ(std::string(inDir), dir + "/NAME.ark");
    // The path is returned only for a file that exists, so there is nothing to free here.
    EXPECT_EQ(ARCH_FindFileInWorkDir("OTHER", ".ark"), nullptr);
    std::free(withExt);
    std::free(inDir);
}

}  // namespace
