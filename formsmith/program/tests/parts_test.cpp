// The program's parts in one process with the kit: file lists, names, saved settings read into
// a window's widgets, the log view's limit, the progress title and the busy pointer, and the
// program events of the advanced build window.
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

std::string ReadPart(const std::string& name) {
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
        ASSERT_TRUE(kitres::ParseScript(ReadPart(std::string(HL_TEST_DATA) + "/../../Utils.rc"), library, error)) << error;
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
    EXPECT_NE(ReadPart("formsmith.ini").find("[RC]"), std::string::npos);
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

namespace {

// The advanced build window's objects as the events leave them: the one pair panel shown (5..14,
// 0 for none or several), and which targets are enabled and on.
class Advanced : public Parts {
protected:
    void SetUp() override {
        Parts::SetUp();
        LoadUtils();
        ABLD_OpenWindow(true);
        window_ = WIN_GetNth(1);
        ASSERT_NE(window_, nullptr);
    }
    void* At(int index) { return RES_GetChild(window_, index); }
    void* In(int panel, int index) { return RES_GetChild(At(panel), index); }
    int Shown() {
        int shown = 0;
        for (int panel = 5; panel <= 14; ++panel)
            if (!VOBJ_IsHidden(At(panel))) shown = shown ? -1 : panel;
        return shown;
    }
    std::string Targets() {  // per target: "-" disabled, "*" on, "." otherwise
        std::string marks;
        for (int t = 0; t < 4; ++t)
            marks += !VOBJ_IsEnabled(In(1, t)) ? '-' : BUT_IsOn(In(1, t)) ? '*' : '.';
        return marks;
    }
    void* window_ = nullptr;
};

TEST_F(Advanced, ChoicesAskForAPairAndTheWindowShowsItsPanel) {
    EXPECT_EQ(Shown(), 5);  // copybook -> RC at creation
    EXPECT_TRUE(BUT_IsOn(In(0, 0)));
    EXPECT_EQ(Targets(), "...*");
    // Each pair event sent to the window leaves its panel alone visible.
    const int shownBy[] = {8, 7, 6, 5, 11, 10, 9, 13, 12, 14};
    for (int event = 3009; event <= 3018; ++event) {
        RES_Notify(window_, event);
        EXPECT_EQ(Shown(), shownBy[event - 3009]) << event;
    }
    // A start chosen (its event to the target panel) enables the targets after it and moves a
    // selected target that was left behind to the first allowed one.
    struct Case {
        int start, target;  // the radios on before the event
        int event;
        const char* targets;
        int shown;
    } cases[] = {
        {2, 0, 3003, "--*.", 13},  // map, with the target detail on: ASD is taken
        {3, 1, 3004, "---*", 14},  // ASD: only RC is left
        {1, 2, 3002, "-.*.", 10},  // detail, with the target ASD on: it stays
    };
    for (const Case& c : cases) {
        BUT_SetOn(In(0, c.start));
        for (int t = 0; t < 4; ++t) VOBJ_Enable(In(1, t));
        BUT_SetOn(In(1, c.target));
        RES_Notify(At(1), c.event);
        EXPECT_EQ(Targets(), c.targets) << c.event;
        EXPECT_EQ(Shown(), c.shown) << c.event;
    }
    // A target chosen asks the selected start to name the pair: copybook and map, then detail and map.
    for (int t = 0; t < 4; ++t) VOBJ_Enable(In(1, t));
    BUT_SetOn(In(0, 0));
    BUT_Press(In(1, 1));
    EXPECT_EQ(Shown(), 7);
    BUT_Press(In(0, 1));
    EXPECT_EQ(Targets(), "-*..");
    EXPECT_EQ(Shown(), 11);
}

TEST_F(Advanced, FieldsShareValuesAndSaveBoxesFollowEachOther) {
    // A text typed on panel 6 is the value its meaning shows on panel 7.
    RES_Notify(window_, 3011);
    TED_SetText(In(6, 4), "books/*.cpy");
    RES_Notify(In(6, 4), KEV_TEXT_CHANGED);
    RES_Notify(window_, 3010);
    EXPECT_STREQ(TED_GetText(In(7, 4)), "books/*.cpy");
    // Several files selected show the marker; showing the panel again brings the shared value back
    // and empties the selection.
    for (const char* path : {"a.cpy", "b.cpy", "c.cpy"}) FP_Add(&FS_Selection(), path);
    RES_Notify(In(7, 4), 3024);
    EXPECT_STREQ(TED_GetText(In(7, 4)), "- Mutiple Files Selected -");
    RES_Notify(At(7), 3023);
    EXPECT_STREQ(TED_GetText(In(7, 4)), "books/*.cpy");
    EXPECT_EQ(FP_Count(&FS_Selection()), 0);
    // One Save box turned off turns every one off; the window's close then saves nothing.
    BUT_Press(In(7, 7));
    for (int panel = 5; panel <= 14; ++panel)
        EXPECT_FALSE(BUT_IsOn(In(panel, panel <= 6 ? 8 : panel <= 8 ? 7 : panel <= 10 ? 6 : 5))) << panel;
    RES_Notify(window_, 3020);
    EXPECT_FALSE(os::FileExists("formsmith.ini"));
    // Turned on again, the close saves every field's shared value under its name.
    RES_Notify(window_, 3025);
    RES_Notify(window_, 3020);
    EXPECT_NE(ReadPart("formsmith.ini").find("CpyFiles = books/*.cpy"), std::string::npos) << ReadPart("formsmith.ini");
    WIN_Close(window_);
}

}  // namespace
