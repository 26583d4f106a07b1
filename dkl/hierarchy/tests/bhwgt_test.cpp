// Navigator node data and toolbar records: the labels of open business functions, copies that
// share their instances' items, the toolbar accessors without a toolbar, the icon search.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dkl/hierarchy/bhwgt.h"
#include "dkl/shell/dkl.h"

namespace {

// Copies the label into a std::string and frees the original, so only labels the caller owns may
// be passed. A null label becomes "(none)", which keeps the std::string from being built from a
// null pointer.
std::string Take(const char* text) {
    std::string out = text ? text : "(none)";
    PTR_Dispose(const_cast<char*>(text));
    return out;
}

TEST(NavigatorRecords, LabelOfAnOpenBusinessFunctionCountsItsInstances) {
    BFuncInfo* info = BHWGT_NewBFInfo();
    BHWGT_SetBFInfoBFRec(info, BHIR_NewBFRec());
    BHIR_SetBFLabel(info->function, "Sales");
    BHWGT_SetBFInfoInstances(info, ARR_New());
    BFuncInstanceInfo* one = BHWGT_NewInstanceInfo();
    BFuncInstanceInfo* two = BHWGT_NewInstanceInfo();
    // ARR_Append's result is used directly as the index ARR_Set fills, so each slot holds a
    // pointer to the instance, not the instance itself.
    ARR_Set(info->instances, ARR_Append(info->instances, sizeof(void*)), one);
    EXPECT_EQ(Take(BHWGT_GetBFuncLabelStrFromInfo(info, one)), "Sales");
    // A second instance changes the label of the first as well: alone it was "Sales", now the
    // zero-based position is added, giving "Sales:0" and "Sales:1".
    ARR_Set(info->instances, ARR_Append(info->instances, sizeof(void*)), two);
    EXPECT_EQ(Take(BHWGT_GetBFuncLabelStrFromInfo(info, one)), "Sales:0");
    EXPECT_EQ(Take(BHWGT_GetBFuncLabelStrFromInfo(info, two)), "Sales:1");
    // This instance is never put in the list, so its position comes out as -1. It also has to be
    // freed separately at the end.
    BFuncInstanceInfo* stranger = BHWGT_NewInstanceInfo();
    EXPECT_EQ(Take(BHWGT_GetBFuncLabelStrFromInfo(info, stranger)), "Sales:-1");
    EXPECT_EQ(BHWGT_GetBFuncLabelStrFromInfo(info, nullptr), nullptr);
    // Compared without Take because this text is not the caller's to free, unlike the labels
    // above.
    EXPECT_STREQ(BHWGT_GetBFuncLabelFromInfo(info), "Sales");

    // A copy has its own business function but shares the items of the instances' lists.
    void* leaf = BHWGT_NewLeafSource();
    // The leaf is attached before the copy is made, so that the copied list has an item to
    // compare.
    one->leafSources = ARR_New();
    ARR_Set(one->leafSources, ARR_Append(one->leafSources, sizeof(void*)), leaf);
    BFuncInfo* copy = BHWGT_CopyBFInfo(info);
    EXPECT_NE(copy->function, info->function);
    EXPECT_STREQ(BHIR_GetBFLabel(copy->function), "Sales");
    auto* copied = static_cast<BFuncInstanceInfo*>(ARR_Get(copy->instances, 0));
    EXPECT_NE(copied, one);
    EXPECT_EQ(ARR_Get(copied->leafSources, 0), leaf);
    EXPECT_EQ(copy->node, nullptr);
    // Both records have their own instances, lists and function, so each is torn down in full.
    // Members go before the record that points to them.
    for (BFuncInfo* i : {info, copy}) {
        for (int n = 0; n < ARR_Count(i->instances); ++n) {
            auto* inst = static_cast<BFuncInstanceInfo*>(ARR_Get(i->instances, n));
            ARR_Dispose(inst->leafSources);
            ARR_Dispose(inst->windows);
            PTR_Dispose(inst);
        }
        ARR_Dispose(i->instances);
        BHIR_FreeBFRec(i->function);
        PTR_Dispose(i);
    }
    PTR_Dispose(stranger);
    // Both leafSources lists held this one pointer, and disposing of the lists left it alone, so
    // it is freed once, here.
    PTR_Dispose(leaf);
}

TEST(NavigatorRecords, DefaultsWithoutRecordsAndWithoutANavigator) {
    EXPECT_EQ(BHWGT_GetPrivateNodeType(nullptr), -1);
    EXPECT_STREQ(BHWGT_GetBFFileName(nullptr), "");
    BFCommonData* common = BHWGT_NewCommonData();
    BHWGT_SetBFFileName(common, STR_Dup("USER1.BF", -1));
    char* empty = STR_Dup("", -1);
    BHWGT_SetBFFileName(common, empty);   // ignored: the caller keeps its text
    PTR_Dispose(empty);
    EXPECT_STREQ(BHWGT_GetBFFileName(common), "USER1.BF");
    EXPECT_EQ(BHWGT_GetBFTBar(), nullptr);
    EXPECT_EQ(BHWGT_GetBFInfoFromTBar(nullptr), nullptr);
    BHWGT_SetNavWinInTBar(nullptr, common);   // nothing without a toolbar
    EXPECT_EQ(BHWGT_IsBFuncWinInTBar(nullptr, common), 0);
    int a = -5, f = -5;
    EXPECT_EQ(BHNAV_GetBFuncIndexes(common, &a, &f), 0);
    // The name is freed through the record, so this must come before the record is freed.
    PTR_Dispose(common->fileName);
    PTR_Dispose(common);
}

TEST(NavigatorRecords, IconIsSearchedInTheCurrentFolderThenAlongThePath) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    fs::path dir = fs::temp_directory_path() / ("bhwgt_icon_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The file is just these two bytes, so a non-null image below shows that it was found, not
    // that a complete bitmap was decoded.
    std::ofstream(dir / "sales.bmp") << "BM";
    setenv("HL_PATH", dir.c_str(), 1);
    BFRec* function = BHIR_NewBFRec();
    EXPECT_EQ(BHWGT_LoadBFIcon(function), nullptr);   // no Icon
    BHIR_SetBFIcon(function, "sales.bmp");
    void* image = BHWGT_LoadBFIcon(function);
    EXPECT_NE(image, nullptr);
    if (image) RES_Destroy(image);
    // No such file was created in the folder, so the search runs out and yields null, the same
    // result as having no icon set.
    BHIR_SetBFIcon(function, "absent.bmp");
    EXPECT_EQ(BHWGT_LoadBFIcon(function), nullptr);
    BHIR_FreeBFRec(function);
    fs::remove_all(dir);
}

}  // namespace
