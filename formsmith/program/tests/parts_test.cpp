// The program's parts in one process with the kit: file lists, names, saved settings read into
// a window's widgets, the log view's limit, the progress title and the busy pointer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "formsmith/program/fsprogram.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitext.h"
#include "platform/kit/kitfile.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

namespace {

std::string Read(const std::string& name) {
    std::string text;
    os::ReadWholeFile(name, text);
    return text;
}

class Parts : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home_ = cwd;
        dir_ = os::MakeTempDirectory("fsparts-");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(home_.c_str()), 0);
        std::system(("rm -rf '" + dir_ + "'").c_str());
        kit::Reset();
    }
    void LoadUtils() {
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(Read(std::string(HL_TEST_DATA) + "/../../Utils.rc"), library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile("Utils.Dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile("Utils.Dat"), 1);
    }
    std::string home_, dir_;
};

TEST_F(Parts, FileListIsAStackAndPathsSplit) {
    FP_List list;
    for (const char* p : {"A", "B", "C"}) FP_Add(&list, p);
    EXPECT_EQ(FP_Count(&list), 3);
    EXPECT_STREQ(FP_First(&list), "C");
    std::string path, popped;
    while (FP_Pop(&list, &path)) popped += path;
    EXPECT_EQ(popped, "CBA");
    EXPECT_FALSE(FP_Pop(&list, &path));
    EXPECT_EQ(FP_First(&list), nullptr);

    EXPECT_EQ(FP_BaseNameNoExt("dir/sub/a.b.ASD"), "a");
    EXPECT_EQ(FP_BaseName("name.ASD"), "name.ASD");
    EXPECT_EQ(FP_DirOf("dir/sub/a.ASD"), "dir/sub/");
    EXPECT_EQ(FP_DirOf("a.ASD"), FSELW_GetCurDir());
    EXPECT_TRUE(FP_HasDir("d/a"));

    ASSERT_TRUE(os::WriteWholeFile("empty.ASD", ""));
    ASSERT_TRUE(os::MakeDirectories("to"));
    EXPECT_EQ(FP_CopyFileToDir("empty.ASD", "to"), 0);
    EXPECT_TRUE(os::FileExists("to/empty.ASD"));
    EXPECT_EQ(FP_CopyFileToDir("missing.ASD", "to"), 1);

    FP_List* none = FP_FindFiles("*.XYZ");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(FP_Count(none), 0);
    FP_FreeList(none);
    FP_List* found = FP_FindFiles("to/*.asd");  // matched without regard to case
    ASSERT_EQ(FP_Count(found), 1);
    EXPECT_STREQ(FP_First(found), "to/empty.ASD");
    FP_FreeList(found);
}

TEST_F(Parts, NamesSplitAtTheFirstUnderscore) {
    struct Case { const char* name; bool hasPrefix; const char* prefix; const char* rest; } cases[] = {
        {"_Close", false, "", "Close"}, {"Close", true, "Close", ""}, {"RC_Use_Ini", true, "RC", "Use_Ini"}};
    for (const Case& c : cases) {
        const char* rest = c.name;
        std::string prefix;
        EXPECT_EQ(FS_SplitName(&rest, &prefix), c.hasPrefix) << c.name;
        if (c.hasPrefix) {
            EXPECT_EQ(prefix, c.prefix) << c.name;
        }
        EXPECT_STREQ(rest, c.rest) << c.name;
    }
}

TEST_F(Parts, SavedValuesAreReadIntoTheWidgets) {
    LoadUtils();
    ASSERT_TRUE(os::WriteWholeFile("formsmith.ini", "[RC]\nUseTAreas = y\nUsePosition = Y\nLibrary = ACCT\n"
                                                    "[UTIL]\nSave = N\n[ASD]\nSave = Y\n"));
    void* window = FS_LoadWindow("FSRC");
    ASSERT_NE(window, nullptr);
    WIN_Init(window);
    void* rc = FS_FindInside(window, "RC_Panel");
    EXPECT_EQ(CBOX_GetCurId(FS_FindInside(rc, "RC_UseTAreas")), 1);  // only "Y" means item 2
    EXPECT_EQ(CBOX_GetCurId(FS_FindInside(rc, "RC_UsePosition")), 2);
    EXPECT_STREQ(TED_GetText(FS_FindInside(rc, "RC_Library")), "ACCT");
    EXPECT_EQ(BUT_IsOn(FS_FindInside(window, "ASD_Save")), 1);
    EXPECT_EQ(BUT_IsOn(FS_FindInside(window, "UTIL_Save")), 1);  // never read from the file
    // The page button without a value word showed its page at creation.
    EXPECT_FALSE(VOBJ_IsHidden(FS_FindInside(window, "ASD_Panel")));
    EXPECT_TRUE(VOBJ_IsHidden(rc));

    // A first save with no file creates it; a name without "_" is its own section with an empty key.
    ASSERT_TRUE(os::RemoveFile("formsmith.ini"));
    void* ted = FS_FindInside(rc, "RC_MBar");
    FS_SaveWidgetValue(ted, "BAR1");
    EXPECT_NE(Read("formsmith.ini").find("[RC]"), std::string::npos);
    std::string value;
    ASSERT_TRUE(FS_LoadWidgetValue(ted, &value));
    EXPECT_EQ(value, "BAR1");
    EXPECT_FALSE(FS_LoadWidgetValue(FS_FindInside(window, "UTIL_Save"), &value));
    WIN_Close(window);
}

TEST_F(Parts, LogViewProgressTitleAndBusyPointer) {
    LoadUtils();
    void* window = FS_LoadWindow("FSRC");
    ASSERT_NE(window, nullptr);
    WIN_Init(window);
    void* view = FS_FindInside(window, "FORMSMITH_Message");
    ASSERT_TRUE(os::WriteWholeFile("ERROR.LOG", std::string(10000, 'x')));
    FS_ShowErrorLog(view);
    EXPECT_EQ(std::string(TED_GetText(view)), std::string(10000, 'x'));
    ASSERT_TRUE(os::WriteWholeFile("ERROR.LOG", std::string(10001, 'y')));
    FS_ShowErrorLog(view);
    EXPECT_EQ(std::string(TED_GetText(view)),
              std::string(10000, 'y') + "\n\nText too large for buffer. See ERROR.LOG\n");

    void* progress = PRG_Open();
    ASSERT_NE(progress, nullptr);
    PRG_Update(progress, 0);
    EXPECT_STREQ(WIN_GetTitle(progress), "Processing...   0 % Complete");
    PRG_Update(progress, 40);
    EXPECT_EQ(SPIN_GetValue(RES_GetChild(progress, 0)), 40);
    WIN_Close(progress);

    void* button = FS_FindInside(window, "UTIL_Close");
    FS_SetBusy(button, 1);
    EXPECT_EQ(VOBJ_GetStockPointer(button), 3);
    FS_SetBusy(button, 0);
    EXPECT_EQ(VOBJ_GetStockPointer(button), 0);
    WIN_Close(window);
}

}  // namespace
