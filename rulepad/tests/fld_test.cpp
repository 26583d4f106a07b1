// Work-field definition files: found along HL_PATH, read line by line, values split.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "rulepad/fld.h"

namespace fs = std::filesystem;
using namespace rulepad;

namespace {

// Gives each test a directory tree of its own, with "cwd" as the current directory and "one" and
// "two" on HL_PATH, so files are found only where the test wrote them. Tests put definition files
// there with Write and get them back as records through ReadAll, which opens by category as the
// program does. The current directory and the environment belong to the whole process, so SetUp
// saves both and TearDown puts them back.
class FldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's files.
        root_ = fs::temp_directory_path() / ("rulepad-fld-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const char* dir : {"cwd", "one", "two"}) fs::create_directories(root_ / dir);
        old_ = fs::current_path();
        fs::current_path(root_ / "cwd");
        const char* path = std::getenv("HL_PATH");
        // Copied, because the setenv below may invalidate the pointer. hadPath_ tells an unset
        // variable from an empty one.
        if (path) savedPath_ = path, hadPath_ = true;
        ::setenv("HL_PATH", ((root_ / "one").string() + ";" + (root_ / "two").string()).c_str(), 1);
    }
    void TearDown() override {
        // Leave the tree before it is removed.
        fs::current_path(old_);
        if (hadPath_) ::setenv("HL_PATH", savedPath_.c_str(), 1);
        else ::unsetenv("HL_PATH");
        fs::remove_all(root_);
    }
    // Binary mode keeps the line ends as given. The stream closes at the end of the statement, so
    // the file is complete before it is read.
    void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::vector<FldRecord> ReadAll(const std::string& category) {
        std::vector<FldRecord> records;
        FILE* file = FLD_OpenFile(category);
        if (!file) return records;
        FldRecord record;
        // The end shows only after a read has met it, so a file ending in a newline costs one more
        // call, whose non-zero result adds no record.
        while (!std::feof(file))
            if (FLD_ReadRecord(file, &record) == 0) records.push_back(record);
        std::fclose(file);
        return records;
    }
    fs::path root_, old_;
    std::string savedPath_;
    bool hadPath_ = false;
};

TEST_F(FldTest, FoundAlongTheSearchPathWithTheCurrentDirectoryFirst) {
    Write(root_ / "two" / "FINV.FLD", "FROMTWO 1 AN 0\n");
    ASSERT_EQ(FLD_FindFile("FINV"), (root_ / "two" / "FINV.FLD").string());
    ASSERT_EQ(ReadAll("FINV").size(), 1u);
    EXPECT_STREQ(ReadAll("FINV")[0].name, "FROMTWO");
    Write(root_ / "cwd" / "FINV.FLD", "HERE 1 AN 0\n");
    // The bare name shows that the current directory was used, ahead of HL_PATH.
    EXPECT_EQ(FLD_FindFile("FINV"), "FINV.FLD");
    EXPECT_STREQ(ReadAll("FINV")[0].name, "HERE");
    EXPECT_EQ(FLD_OpenFile("NONE"), nullptr);
    // This file lies one level above all the searched directories, so "../SECRET" would reach it
    // if the category were simply joined to a path.
    Write(root_ / "SECRET.FLD", "X 1 AN 0\n");
    for (const char* category : {"../SECRET", "/etc/passwd", "a\\b", ""}) EXPECT_EQ(FLD_FindFile(category), "") << category;
}

TEST_F(FldTest, LinesSplitIntoFiveItemsAndValuesAtBackslashes) {
    Write(root_ / "one" / "FREF.FLD",
          "AMOUNT 10 NM 0 1\\2\\3\n"
          "ONLYNAME\n"
          "\n"
          "REGION\t3  AN 7 NORTH,EAST\\\\SOUTH  extra words\n"
          "BAD x AN 0 V\n"
          "AGEDAYS 1 AG 0");
    std::vector<FldRecord> records = ReadAll("FREF");
    // The empty line counts too, as a record without a name, and so does the last line without a
    // newline.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_STREQ(records[0].name, "AMOUNT");
    EXPECT_EQ(records[0].number1, 10);
    EXPECT_STREQ(records[0].type, "NM");
    EXPECT_EQ(FLD_SplitValues(records[0].values), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_STREQ(records[1].name, "ONLYNAME");
    EXPECT_STREQ(records[1].type, "");
    EXPECT_TRUE(FLD_SplitValues(records[1].values).empty());
    EXPECT_STREQ(records[2].name, "");
    EXPECT_EQ(records[3].number2, 7);
    // Commas turn into blanks inside a value, the doubled backslash yields no empty value, and
    // words after the fifth item are dropped.
    EXPECT_EQ(FLD_SplitValues(records[3].values), (std::vector<std::string>{"NORTH EAST", "SOUTH"}));
    EXPECT_STREQ(records[4].name, "BAD");
    // The x is not a number, so reading stops there and the type stays empty.
    EXPECT_STREQ(records[4].type, "");
    EXPECT_STREQ(records[5].type, "AG");
}

TEST_F(FldTest, LongLinesAreReadInPiecesAndLongWordsKeepTheirStart) {
    std::string longName(40, 'N');
    std::string line = longName + " 1 AN 0 " + std::string(260, 'V');
    Write(root_ / "one" / "HRWK.FLD", line + "\nNEXT 2 WK 0\n");
    std::vector<FldRecord> records = ReadAll("HRWK");
    // The long line has 40 + 8 + 260 = 308 characters and gives two records; NEXT is the third.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(std::string(records[0].name), std::string(35, 'N'));
    // The name and the items after it use up 48 characters of the first piece; the values get the
    // rest.
    EXPECT_EQ(std::string(records[0].values).size(), kFldLineWidth - 48);
    // The second piece is read like a line of its own, so its leftover letters V become a name,
    // cut to 35.
    EXPECT_EQ(std::string(records[1].name), std::string(line.size() - kFldLineWidth, 'V').substr(0, 35));
    EXPECT_STREQ(records[2].name, "NEXT");
    EXPECT_EQ(FLD_ReadRecord(nullptr, &records[0]), 1);

    // A word longer than its field keeps whole characters: 17 of 20 two-byte letters fit a name.
    std::string accented;
    for (int i = 0; i < 20; ++i) accented += "\u00C9";
    Write(root_ / "one" / "HRAC.FLD", accented + " 1 AN 0\n");
    records = ReadAll("HRAC");
    ASSERT_EQ(records.size(), 1u);
    // 17 letters of two bytes make 34; a 35th byte would be half a letter.
    EXPECT_EQ(std::string(records[0].name), accented.substr(0, 34));
}

}  // namespace
