// The palette window: the pictures of the kind from the directories of HL_PATH, in its order (the
// same name in two directories gives two cells; missing directories are skipped); OK returns the
// chosen picture, or null with nothing chosen; a class other than the picture class gives null.
#include "dkl/shell/ptwin.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/kit/kittest.h"
#include "platform/os/os.h"

namespace {

// Lays out a small picture tree in a temporary directory, points HL_PATH at it, and checks both
// the cell list built for a kind and the picture a scripted palette hands back. SetUp has to run
// first, since the expected paths and cell order rest on the files it writes.
class Palette : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/PTWIN.DAT"), 1) << "build target dkl_desk_resources";
        dir_ = os::MakeTempDirectory("ptwin");
        // Only a and b are made; HL_PATH also names a directory that does not exist, so the search
        // must get past it to reach b.
        for (const char* d : {"a", "b"}) os::MakeDirectories(os::JoinPath(dir_, d));
        for (const char* f : {"a/SAVE._TB", "a/OPEN._tb", "b/SAVE._TB", "b/LOGO.BMP", "b/AREA._BF"})
            os::WriteWholeFile(os::JoinPath(dir_, f), "picture");
        setenv("HL_PATH", (os::JoinPath(dir_, "a") + ";" + os::JoinPath(dir_, "missing") + ";" + os::JoinPath(dir_, "b")).c_str(), 1);
    }
    void TearDown() override { kit::Reset(); }
    std::string dir_;
};

std::vector<std::string> Files(DynArray* cells) {
    std::vector<std::string> out;
    // Keeps the last directory and the file name, so the changing temporary path drops out:
    // .../a/OPEN._tb becomes a/OPEN._tb.
    for (int i = 0; i < ARR_Count(cells); ++i) out.push_back(os::BaseName(os::DirName(PICT_GetPicture(ARR_Get(cells, i)))) + "/" + os::BaseName(PICT_GetPicture(ARR_Get(cells, i))));
    return out;
}

TEST_F(Palette, CellsFollowTheSearchPathAndTheKind) {
    DynArray* toolbar = PTWIN_InitResList(IMG_Class(), PTWIN_KIND_TOOLBAR);
    // OPEN comes before SAVE although it was written second, and its lower-case extension still
    // counts as a toolbar picture.
    EXPECT_EQ((std::vector<std::string>{"a/OPEN._tb", "a/SAVE._TB", "b/SAVE._TB"}), Files(toolbar));
    DynArray* bitmaps = PTWIN_InitResList(IMG_Class(), 2);
    EXPECT_EQ((std::vector<std::string>{"b/LOGO.BMP"}), Files(bitmaps));
    EXPECT_EQ(nullptr, PTWIN_InitResList(PICT_Class(), PTWIN_KIND_TOOLBAR));
    for (DynArray* cells : {toolbar, bitmaps}) {
        // The cells are reached through the array, so they are destroyed before it is disposed of.
        for (int i = 0; i < ARR_Count(cells); ++i) RES_Destroy(ARR_Get(cells, i));
        ARR_Dispose(cells);
    }
}

TEST_F(Palette, OkReturnsTheChosenPictureOrNull) {
    // The script is set beforehand because the palette runs inside the call below. Cells count
    // from 0, so 2 is b/SAVE._TB.
    kit::SetScript("palette Win1.Pictures 2\npress Win1.OK\n");
    void* chosen = PTWIN_OpenPalet(IMG_Class(), PTWIN_KIND_TOOLBAR);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(os::JoinPath(os::JoinPath(dir_, "b"), "SAVE._TB"), PICT_GetPicture(chosen));
    RES_Destroy(chosen);
    // A double click chooses and closes in one step, so no OK press follows.
    kit::SetScript("palette Win1.Pictures 0 double\n");
    chosen = PTWIN_OpenPalet(IMG_Class(), PTWIN_KIND_BFUNC);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ("AREA._BF", os::BaseName(PICT_GetPicture(chosen)));
    RES_Destroy(chosen);
    setenv("HL_PATH", os::JoinPath(dir_, "missing").c_str(), 1);
    kit::SetScript("press Win1.OK\n");
    EXPECT_EQ(nullptr, PTWIN_OpenPalet(IMG_Class(), PTWIN_KIND_TOOLBAR)) << "an empty palette";
    EXPECT_EQ(nullptr, PTWIN_OpenPalet(PICT_Class(), PTWIN_KIND_TOOLBAR));
}

}  // namespace
