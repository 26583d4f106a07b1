// The dictionary build against real files: the tables pass (temp.seq byte for byte, the .btf
// files dumped through BTRV), the fields and key-fields passes, an abandoned build, and another
// process reading the dictionary while it is rebuilt.
#include "overseer/dictbuild.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/os/os.h"
#include "platform/routeview/claimant.h"

namespace {

const std::string kData = std::string(HL_TEST_DATA) + "/dictbuild";
const std::string kBtrvTool = std::string(HL_BINARY_DIR) + "/bin/btrvtool";

std::string ReadFile(const std::string& path) {
    std::string s;
    os::ReadWholeFile(path, s);
    return s;
}

// Every record of a file in key order, as btrvtool prints it.
std::string Dump(const std::string& file, int key = 0) {
    std::string out = file + ".dump";
    std::string cmd = kBtrvTool + " dump " + file + " " + std::to_string(key) + " > " + out;
    if (std::system(cmd.c_str()) != 0) return "<cannot dump " + file + ">";
    return ReadFile(out);
}

class DictBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("dictbuild") + "/";
        for (const char* f : {"tbdr.seq", "tabl.seq", "indc.seq", "colm.seq"})
            ASSERT_TRUE(os::WriteWholeFile(dir_ + f, ReadFile(kData + "/" + f)));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // HL_DICT_REGOLD=1 writes what the build made as the expected files (to review by hand).
    std::string Expected(const char* name, const std::string& actual) {
        if (std::getenv("HL_DICT_REGOLD")) os::WriteWholeFile(kData + "/expected/" + name, actual);
        return ReadFile(kData + "/expected/" + name);
    }
    std::string dir_;
};

TEST_F(DictBuildTest, TablesPassCodesTablesAndListsTheUncoded) {
    auto w = std::make_unique<DictBuildWork>();
    w->source = w->dictionary = dir_;
    w->tabl = os::OpenFile(dir_ + "tabl.seq", "rb");
    w->tbdr = os::OpenFile(dir_ + "tbdr.seq", "rb");
    ASSERT_EQ(B_OK, Dict_Create(dir_ + "tables.btf", 30, {1, 4, 0, 25, 4, 1, 5, 20, 1}));
    ASSERT_EQ(B_OK, Dict_Create(dir_ + "ledgers.btf", 30, {1, 4, 0, 25, 4, 1}));
    ASSERT_EQ(0, DictBuild_TablesPass(*w));
    std::fclose(w->tabl);
    std::fclose(w->tbdr);
    EXPECT_EQ(Expected("temp.seq", ReadFile(dir_ + "temp.seq")), ReadFile(dir_ + "temp.seq"));
    EXPECT_EQ(Expected("tables.txt", Dump(dir_ + "tables.btf")), Dump(dir_ + "tables.btf"));
    EXPECT_EQ(Expected("ledgers.txt", Dump(dir_ + "ledgers.btf")), Dump(dir_ + "ledgers.btf"));
    std::string log = DictBuild_LogText();
    EXPECT_NE(log.find("Warning: Table number 0005 occurs in TBDR more than once \nTable CUST ignored.\n"),
              std::string::npos) << log;
}

TEST_F(DictBuildTest, WholeBuildWritesTheFourFiles) {
    ASSERT_EQ(0, DictBuild_Run(dir_.c_str(), dir_.c_str())) << DictBuild_LogText();
    EXPECT_EQ(Expected("tables.txt", Dump(dir_ + "tables.btf")), Dump(dir_ + "tables.btf"));
    EXPECT_EQ(Expected("ledgers.txt", Dump(dir_ + "ledgers.btf")), Dump(dir_ + "ledgers.btf"));
    EXPECT_EQ(Expected("fields.txt", Dump(dir_ + "fields.btf")), Dump(dir_ + "fields.btf"));
    EXPECT_EQ(Expected("kfields.txt", Dump(dir_ + "kfields.btf")), Dump(dir_ + "kfields.btf"));
    EXPECT_FALSE(os::FileExists(dir_ + "temp.seq"));
    std::string log = DictBuild_LogText();
    EXPECT_NE(log.find("Warning: Field is on 0006 in INDC but not in fields file:PAY-CODE"), std::string::npos) << log;
    EXPECT_NE(log.find("Warning: Field is on 0009 in INDC but not in fields file:NOPE"), std::string::npos);
    EXPECT_EQ(std::string::npos, log.find("Error "));
}

TEST_F(DictBuildTest, MissingInputsAndAnAbandonedBuildReportFailureAndKeepTheOldDictionary) {
    ASSERT_EQ(0, DictBuild_Run(dir_.c_str(), dir_.c_str()));
    std::string before = Dump(dir_ + "fields.btf");
    BtrvInjectStatus(B_INSERT_EXTENDED, B_IO_ERROR, 1);
    EXPECT_EQ(kDictBuildAbandoned, DictBuild_Run(dir_.c_str(), dir_.c_str()));
    EXPECT_NE(DictBuild_LogText().find("Error 19 2\n"), std::string::npos) << DictBuild_LogText();
    EXPECT_EQ(before, Dump(dir_ + "fields.btf"));
    for (auto& name : os::ListDirectory(dir_)) EXPECT_EQ(std::string::npos, name.find("dictbuild.")) << name;
    os::RemoveFile(dir_ + "tbdr.seq");
    EXPECT_EQ(3, DictBuild_Run(dir_.c_str(), dir_.c_str()));
}

// A build whose files cannot all be put in place puts the ones it moved back: the dictionary is
// the old one, whole, and the build says it failed.
TEST_F(DictBuildTest, AFailedPublishingPutsTheOldFilesBack) {
    ASSERT_TRUE(os::WriteWholeFile(dir_ + "tables.btf", "old tables"));
    ASSERT_TRUE(os::WriteWholeFile(dir_ + "ledgers.btf", "old ledgers"));
    DictBuild_FailPublishRenameAfter(2);
    EXPECT_EQ(6, DictBuild_Run(dir_.c_str(), dir_.c_str()));
    EXPECT_EQ(ReadFile(dir_ + "tables.btf"), "old tables");
    EXPECT_EQ(ReadFile(dir_ + "ledgers.btf"), "old ledgers");
    EXPECT_FALSE(os::FileExists(dir_ + "fields.btf"));   // new to the dictionary: gone again
    EXPECT_FALSE(os::FileExists(dir_ + "kfields.btf"));
    for (auto& name : os::ListDirectory(dir_)) EXPECT_EQ(std::string::npos, name.find("dictbuild.")) << name;
}

TEST_F(DictBuildTest, AReaderProcessNeverSeesAHalfBuiltDictionary) {
    ASSERT_EQ(0, DictBuild_Run(dir_.c_str(), dir_.c_str()));
    std::string full = Dump(dir_ + "fields.btf");
    pid_t reader = fork();
    if (reader == 0) {
        // Dumps the dictionary again and again while the parent rebuilds it.
        for (int i = 0; i < 60; ++i) {
            std::string cmd = kBtrvTool + " dump " + dir_ + "fields.btf > " + dir_ + "read." + std::to_string(i);
            if (std::system(cmd.c_str()) != 0) _exit(1);
        }
        _exit(0);
    }
    for (int i = 0; i < 15; ++i) ASSERT_EQ(0, DictBuild_Run(dir_.c_str(), dir_.c_str()));
    int status = 0;
    waitpid(reader, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    for (int i = 0; i < 60; ++i) EXPECT_EQ(full, ReadFile(dir_ + "read." + std::to_string(i))) << i;
}

// Build folders of builds that were stopped go when the next build window opens: one stopped
// while its files went into place is finished first (the dictionary is all new), one stopped
// before is only removed (the dictionary stays as it was); a running build's folder stays.
TEST_F(DictBuildTest, FoldersOfStoppedBuildsAreFinishedOrRemovedAtTheNextStart) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    pid_t goneToo = fork();
    if (goneToo == 0) _exit(0);
    waitpid(goneToo, nullptr, 0);
    const char* files[] = {"tables.btf", "ledgers.btf", "fields.btf", "kfields.btf"};
    std::string publishing = dir_ + "dictbuild." + std::to_string(gone) + "/";
    std::string building = dir_ + "dictbuild." + std::to_string(goneToo) + "/";
    std::string running = dir_ + "dictbuild." + std::to_string(getppid()) + "/";
    // Named with a claim: the running builder's own, and a stopped build's whose id a running
    // process has taken since (its mark differs).
    std::string claimed = dir_ + "dictbuild." + std::to_string(getppid()) + "-" + routeview::ProcessMark(getppid()) + "-1/";
    std::string reused = dir_ + "dictbuild." + std::to_string(getppid()) + "-1b00000000-2/";
    for (const std::string& d : {publishing, building, running, claimed, reused}) ASSERT_TRUE(os::MakeDirectories(d));
    ASSERT_TRUE(os::WriteWholeFile(publishing + "publishing", ""));
    for (int i = 0; i < 4; ++i) {
        // Killed after two of the four renames.
        ASSERT_TRUE(os::WriteWholeFile((i < 2 ? dir_ : publishing) + files[i], std::string("new ") + files[i]));
        if (i >= 2) ASSERT_TRUE(os::WriteWholeFile(dir_ + files[i], std::string("old ") + files[i]));
        ASSERT_TRUE(os::WriteWholeFile(publishing + "old." + files[i], std::string("old ") + files[i]));
        ASSERT_TRUE(os::WriteWholeFile(building + files[i], "half built"));
    }
    DictBuild_RemoveAbandoned(dir_.c_str());
    for (const char* f : files) EXPECT_EQ(ReadFile(dir_ + f), std::string("new ") + f);
    EXPECT_FALSE(os::FileExists(publishing));
    EXPECT_FALSE(os::FileExists(building));
    EXPECT_FALSE(os::FileExists(reused));
    EXPECT_TRUE(os::FileExists(running));
    EXPECT_TRUE(os::FileExists(claimed));
}

// A build stopped while it put the old files back (after a rename failed) is put back at the next
// start, never finished forwards: the files it had moved and those it had already put back end
// as the old ones, and a file the dictionary did not have goes again.
TEST_F(DictBuildTest, AFolderStoppedWhilePuttingTheOldFilesBackIsPutBack) {
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const char* files[] = {"tables.btf", "ledgers.btf", "fields.btf", "kfields.btf"};
    std::string staging = dir_ + "dictbuild." + std::to_string(gone) + "/";
    ASSERT_TRUE(os::MakeDirectories(staging));
    // The old dictionary had no kfields.btf. Three files were moved, the fourth failed; tables.btf
    // was put back before the stop.
    ASSERT_TRUE(os::WriteWholeFile(staging + "restoring", "tables.btf\nledgers.btf\nfields.btf\n"));
    ASSERT_TRUE(os::WriteWholeFile(dir_ + "tables.btf", "old tables.btf"));
    ASSERT_TRUE(os::WriteWholeFile(dir_ + "ledgers.btf", "new ledgers.btf"));
    ASSERT_TRUE(os::WriteWholeFile(staging + "old.ledgers.btf", "old ledgers.btf"));
    ASSERT_TRUE(os::WriteWholeFile(dir_ + "fields.btf", "new fields.btf"));
    ASSERT_TRUE(os::WriteWholeFile(staging + "old.fields.btf", "old fields.btf"));
    ASSERT_TRUE(os::WriteWholeFile(staging + "kfields.btf", "new kfields.btf"));
    DictBuild_RemoveAbandoned(dir_.c_str());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFile(dir_ + files[i]), std::string("old ") + files[i]);
    EXPECT_FALSE(os::FileExists(dir_ + files[3]));
    EXPECT_FALSE(os::FileExists(staging));
}

}  // namespace
