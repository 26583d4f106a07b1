// Importing business functions: the file chosen through the kit's file chooser is checked and
// read; choosing the same business function twice makes its label unique; the check refuses
// files that do not begin with the header line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dkl/hierarchy/bfimport.h"
#include "platform/kit/kittest.h"

namespace {

namespace fs = std::filesystem;

// Drives the import code with small hierarchy files written to a temporary directory and removed
// after each test of the fixture. The chooser is answered by a script set before the call that
// opens it, so nothing waits for a user. This helper copies a returned label and disposes of the
// original, which lets the label checks compare plain strings.
std::string Take(char* text) {
    std::string out = text;
    PTR_Dispose(text);
    return out;
}

struct ImportFiles : ::testing::Test {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    fs::path dir = fs::temp_directory_path() / ("bfimport_" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path Write(const char* name, const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
};

TEST_F(ImportFiles, FileChosenThroughTheChooserIsReadAndLabelsMadeUnique) {
    fs::path file = Write("other.bf", std::string("[BusinessHierarchy]\nSignature = x\n[BA1]\nLabel = Sales\n\n") +
                                          "[BF1.BA1]\nLabel = Orders\nInfo = \n[BF2.BA1]\nLabel = Quotes\nInfo = \n");
    kit::SetScript("file \"" + file.string() + "\"");   // answered in the chooser as it opens
    BFImportData* data = BFIMP_SelectAndRead();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->area, 0);
    EXPECT_EQ(data->function, 0);
    BFIMP_AddOne(data);
    BFIMP_AddOne(data);
    // Adds Orders a third time, then Quotes, which makes four chosen entries.
    BFIMP_AddAll(data);
    ASSERT_EQ(ARR_Count(data->chosen), 4);
    const char* expected[] = {"Orders", "Orders(1)", "Orders(2)", "Quotes"};
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(static_cast<BFRec*>(ARR_Get(data->chosen, i))->label, expected[i]);
    BFIMP_Remove(data, 2);
    // Index 9 lies past the end and is ignored, so only one of the four entries goes.
    BFIMP_Remove(data, 9);
    EXPECT_EQ(ARR_Count(data->chosen), 3);
    BFIMP_Release(data);

    kit::SetScript("file cancel");
    EXPECT_EQ(BFIMP_SelectAndRead(), nullptr);
}

TEST_F(ImportFiles, OnlyFilesBeginningWithTheHeaderLineAreAccepted) {
    EXPECT_EQ(BFIMP_CheckFile((dir / "absent.bf").c_str()), 0);
    EXPECT_EQ(BFIMP_CheckFile(Write("empty.bf", "").c_str()), 0);
    EXPECT_EQ(BFIMP_CheckFile(Write("lead.bf", " [BusinessHierarchy]\n").c_str()), 0);
    EXPECT_EQ(BFIMP_CheckFile(Write("trail.bf", "[BusinessHierarchy] \n").c_str()), 0);
    // The header needs no line end after it.
    EXPECT_EQ(BFIMP_CheckFile(Write("bare.bf", "[BusinessHierarchy]").c_str()), 1);
}

TEST(ImportLabels, NextLabelCountsOnAndKeepsThirtyCharacters) {
    EXPECT_EQ(Take(BFIMP_NextLabel("Sales")), "Sales(1)");
    EXPECT_EQ(Take(BFIMP_NextLabel("Sales(1)")), "Sales(2)");
    // Text in the last brackets that is not a number is replaced by the count.
    EXPECT_EQ(Take(BFIMP_NextLabel("Sales (East)")), "Sales (1)");
    // The 40 characters are cut to 27, leaving room for the three of the suffix within 30.
    EXPECT_EQ(Take(BFIMP_NextLabel(std::string(40, 'x').c_str())), std::string(27, 'x') + "(1)");
}

}  // namespace
