// The GoTo database on real files written by the writer: the code search (case, application,
// search order and summary flags, reads per lookup), the union and its order, the lookups by type
// letter and by exact code, and a truncated file answering 2 everywhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dkl/shell/goto_write.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"

namespace {

class GotoDb : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("goto_db");
        char cwd[4096];
        old_ = getcwd(cwd, sizeof cwd) ? cwd : "";
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        unsetenv("HL_PATH");
    }
    void TearDown() override {
        if (file_) fclose(file_);
        kit::Reset();
        if (!old_.empty() && chdir(old_.c_str()) != 0) ADD_FAILURE();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Writes the list as hl-goto.bin (the desktop's default name) and opens it.
    FILE* Make(const std::string& list) {
        GotoSource source;
        std::string error;
        EXPECT_TRUE(GOTO_ParseList(list, source, &error)) << error;
        EXPECT_TRUE(GOTO_WriteFile(source, "hl-goto.bin", &error)) << error;
        file_ = GOTO_OpenGotoFile(nullptr);
        return file_;
    }
    static std::vector<std::string> Union(FILE* file, int* result) {
        DynArray* all = ARR_New();
        *result = GOTO_GetTableListArray(file, all);
        std::vector<std::string> keys;
        for (int i = 0; i < ARR_Count(all); ++i) {
            auto* item = static_cast<GotoItem*>(ARR_Get(all, i));
            keys.push_back(std::string(item->code) + "/" + item->appName);
            PTR_Dispose(item);
        }
        ARR_Dispose(all);
        return keys;
    }
    std::string dir_, old_;
    FILE* file_ = nullptr;
};

// List 0 is a summary list whose entry 0 is searched first; list 1's entry 0 is a summary entry
// (searched, since list 1 is not a summary list, but left out of the union); list 1's entry 2 is
// a summary entry after entry 0 (skipped by the search, in the union).
constexpr const char* kList = R"(
list Summary summary
entry All summary
item VEND|Vendor maintenance|FIN|p1|p2|vend.dat|T
item GL01|Ledger|FIN||||T
list Purchasing
entry Overview summary
item ONLYSUM|Only in a summary entry|FIN||||T
entry Vendors
item VEND|Vendor maintenance (HR copy)|HR||||T
item VEND|Vendor maintenance|FIN|||fin.dat|T
item GLACCT|Accounts|FIN||||D
entry Hidden summary
item HIDDEN|Hidden from the search|FIN||||F
list Empty
entry Nothing
)";

TEST_F(GotoDb, CodeSearchFollowsCaseApplicationAndSummaryFlags) {
    FILE* file = Make(kList);
    ASSERT_NE(file, nullptr);
    struct Case {
        const char* code;
        const char* app;
        int result;
        const char* description;
    } cases[] = {
        {"vend", nullptr, 0, "Vendor maintenance"},          // lower case finds; the summary entry first
        {"VEND", "hr", 0, "Vendor maintenance (HR copy)"},   // the application narrows (without case)
        {"onlysum", nullptr, 0, "Only in a summary entry"},  // entry 0 of a list that is not a summary list
        {"HIDDEN", nullptr, 1, ""},                          // a later summary entry is not searched
        {"AAAA", nullptr, 1, ""},                            // below every first item
        {"ZZZZ", "FIN", 1, ""},
    };
    for (const Case& c : cases) {
        GotoItem item{};
        EXPECT_EQ(GOTO_GetTableByCode(file, c.code, c.app, &item), c.result) << c.code;
        if (c.result == 0) {
            EXPECT_STREQ(item.description, c.description) << c.code;
        }
    }
    // A key below an entry's first item costs one read there; an empty entry costs none.
    long before = GOTO_ItemReadCount();
    GotoItem item{};
    EXPECT_EQ(GOTO_GetTableByCode(file, "A", nullptr, &item), 1);
    EXPECT_EQ(GOTO_ItemReadCount() - before, 3);   // one in each of the three entries with items searched
}

TEST_F(GotoDb, UnionIsOrderedByCodeThenApplicationAndLeavesOutSummaryEntriesZero) {
    FILE* file = Make(kList);
    int result = -1;
    std::vector<std::string> keys = Union(file, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(keys, (std::vector<std::string>{"GLACCT/FIN", "HIDDEN/FIN", "VEND/FIN", "VEND/HR"}));

    // By type letter and application; the data file only for the exact spelling.
    DynArray* tables = nullptr;
    ASSERT_EQ(GOTO_GetRecordList('T', "fin", &tables), 0);
    ASSERT_EQ(ARR_Count(tables), 1);
    EXPECT_STREQ(GOTO_GetItemCode(static_cast<GotoItem*>(ARR_Get(tables, 0))), "VEND");
    for (int i = 0; i < ARR_Count(tables); ++i) PTR_Dispose(ARR_Get(tables, i));
    ARR_Dispose(tables);
    char* dat = nullptr;
    EXPECT_EQ(GOTO_GetDatFile("VEND", "FIN", &dat), 0);
    EXPECT_STREQ(dat, "fin.dat");
    PTR_Dispose(dat);
    EXPECT_EQ(GOTO_GetDatFile("vend", "FIN", &dat), 1);
    PTR_Dispose(dat);
}

// Every cut of the file short of its end answers 2 (or 1 where the cut leaves the searched
// part whole) and nothing is read beyond it (the sanitizers watch).
TEST_F(GotoDb, TruncatedFileAnswersTwoEverywhere) {
    ASSERT_NE(Make(kList), nullptr);
    fclose(file_);
    file_ = nullptr;
    std::string image;
    ASSERT_TRUE(os::ReadWholeFile("hl-goto.bin", image));
    for (size_t cut : {size_t{0}, size_t{4}, size_t{8}, size_t{100}, size_t{8 + 3 * 84 + 50}, image.size() - 1}) {
        ASSERT_TRUE(os::WriteWholeFile("hl-goto.bin", image.substr(0, cut)));
        FILE* file = GOTO_OpenGotoFile(nullptr);
        ASSERT_NE(file, nullptr);
        GotoItem item{};
        int result = 0;
        Union(file, &result);
        EXPECT_EQ(result, 2) << cut;
        EXPECT_EQ(GOTO_GetTableByCode(file, "GLACCT", nullptr, &item), 2) << cut;
        fclose(file);
        DynArray* list = nullptr;
        EXPECT_EQ(GOTO_GetRecordList('T', "FIN", &list), 2) << cut;
        ARR_Dispose(list);
        char* dat = nullptr;
        EXPECT_EQ(GOTO_GetDatFile("VEND", "FIN", &dat), 2) << cut;
        PTR_Dispose(dat);
    }
    // A missing file: null, and 2 from the lookups without a message.
    std::remove("hl-goto.bin");
    EXPECT_EQ(GOTO_OpenGotoFile(nullptr), nullptr);
    char* dat = nullptr;
    EXPECT_EQ(GOTO_GetDatFile("VEND", "FIN", &dat), 2);
    PTR_Dispose(dat);
}

TEST_F(GotoDb, ListErrorsNameTheLine) {
    GotoSource source;
    std::string error;
    EXPECT_FALSE(GOTO_ParseList("list A\nitem X|y|FIN||||T\n", source, &error));
    EXPECT_EQ(error, "line 2: an item before any entry");
    GotoSource other;
    EXPECT_FALSE(GOTO_ParseList("list A\nentry B\nitem X|y|FIN|||T\n", other, &error));
    EXPECT_EQ(error, "line 3: an item needs 7 fields separated by |");
}

}  // namespace
