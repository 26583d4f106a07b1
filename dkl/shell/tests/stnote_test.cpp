// Sticky notes: the title mark (a table of titles marked and unmarked), and a note's round trip
// through the note window: typed, saved as one 582-byte record equal to the expected file, the
// window marked, read back into a new note window, deleted and the mark gone. Notes switched off
// open no visible window.
#include "dkl/shell/stnote.h"

#include <string>

#include "dkl/shell/dkl.h"
#include "utilbox/parse.h"
#include "platform/btrieve/btrieve.h"
#include "wkres/testing/desk_fixture.h"

namespace {

// Checks the title marking as plain string work first, then drives the note window against a
// desktop with a main window and a Vendors window. The tests press the note's buttons by child
// index and read the result in two places: the raw records of the note file and the title of the
// Vendors window. The user id, the ini switch and the status bar's date and time are shared state
// that SetUp must fix before a note is opened.
TEST(StickyNoteMark, TitlesAreMarkedAndUnmarked) {
    struct Case {
        const char* title;
        const char* marked;
    } cases[] = {
        {"Vendors", "Vendors  <See Note>"},
        {"Vendors  <See Comments>", "Vendors  <See Comments & Note>"},
        {"Vendors  <See Note>", "Vendors  <See Note>"},
        {"Credit Note", "Credit Note  <See Note>"},
        {"Credit Note  <See Comments> (2)", "Credit Note  <See Comments & Note> (2)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.marked, S_MarkedTitle(c.title)) << c.title;
        // Marking has to be repeatable: a title that already carries the mark comes back
        // unchanged.
        EXPECT_EQ(c.marked, S_MarkedTitle(S_MarkedTitle(c.title))) << "marking twice: " << c.title;
        // Unmarking gives back the original title, except in the row whose title was marked from
        // the start, which becomes "Vendors". "Credit Note" has no "<See Note>" in it and so stays
        // whole.
        std::string plain = std::string(c.title).find("<See Note>") != std::string::npos ? "Vendors" : c.title;
        EXPECT_EQ(plain, S_UnmarkedTitle(c.marked)) << c.title;
    }
}

// Desktop with notes switched on, user DEMO, and the focus in a field of the Vendors window, which
// is the window the notes are opened for.
class StickyNotes : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        ParseSetVarValue(ini_.c_str(), "DESKTOP", "StickyNoteOn", "Yes", nullptr);
        ProfSetUserId(profile_, "DEMO");
        main_win_ = LoadMainWindow();
        STBAR_Init(main_win_);
        WIN_Init(main_win_);
        WIN_Show(main_win_);
        // Fixed texts replace the running clock, because the saved record is compared byte for
        // byte with a stored file and the date is read back from the note.
        TED_SetText(STBAR_GetDateTEd(), "12/16/26");
        TED_SetText(STBAR_GetTimeTEd(), "12:49:00");
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/StickMod.DAT"), 1) << "build target dkl_desk_resources";
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript("module VEND\nwindow Win1 : CWin { title = \"Vendors\" TextEdit Name { } }\n",
                                        library, error)) << error;
        std::string lib = os::JoinPath(dir_, "VEND.DAT");
        ASSERT_TRUE(os::WriteWholeFile(lib, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(lib.c_str()), 1);
        vend_ = WIN_Load("VEND", "Win1");
        static_cast<CWinRec*>(vend_)->desktop = desktop_;
        WIN_Init(vend_);
        WIN_Show(vend_);
        WMGR_SetFocusField(PANEL_FindObject(vend_, "Name"));
    }
    void TearDown() override {
        // The desktop gets the fixture's own main window back first, so that it is not left
        // pointing at the one destroyed below.
        desktop_->mainWin = main_;
        if (vend_) RES_Destroy(vend_);
        if (main_win_) RES_Destroy(main_win_);
        DeskFixture::TearDown();
    }
    // The note file's records, in key order, as stored.
    std::vector<std::string> Records() {
        std::vector<std::string> out;
        char pos[kBtrvPositionBlockSize];
        // Btrieve uses the key buffer both ways: it holds the file name for the open and receives
        // the record's key on each get.
        char key[256] = "stkynote.btf";
        // A note file that cannot be opened counts as having no records.
        if (BTRV(B_OPEN, pos, nullptr, nullptr, key, B_MODE_READ_ONLY) != B_OK) return out;
        char data[1024];
        for (int op = B_GET_FIRST;; op = B_GET_NEXT) {
            // The length goes in as the buffer size and comes back as the record size, so it must
            // be set again before each call.
            uint16_t length = sizeof data;
            // Any status but B_OK ends the loop, the end of the file included.
            if (BTRV(op, pos, data, &length, key, 0) != B_OK) break;
            out.emplace_back(data, length);
        }
        BTRV(B_CLOSE, pos, nullptr, nullptr, nullptr, 0);
        return out;
    }
    // Sends the press straight to the child at this index; in the note window 2 is Save and 4 is
    // Delete.
    void Press(void* note, int index) { RES_Notify(RES_GetChild(note, index), KEV_PRESS); }

    void* main_win_ = nullptr;
    void* vend_ = nullptr;
};

TEST_F(StickyNotes, ANoteIsSavedAsOneRecordReadBackAndDeleted) {
    void* note = STNOTE_LoadInit(nullptr);
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(WIN_IsVisible(note));
    Press(note, 2);  // Save without typing: nothing written
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(std::string("Vendors"), WIN_GetTitle(vend_));

    note = STNOTE_LoadInit(nullptr);
    TED_SetText(RES_GetChild(note, 0), "Call the vendor about the invoice.");
    // The key event stands for the typing, since a Save without typing writes nothing.
    RES_Notify(note, KEV_CHAR);
    Press(note, 2);
    std::vector<std::string> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].size(), size_t{STNOTE_RECORD_LEN});
    // A change to the record layout, the key or the date and time texts shows up here.
    EXPECT_EQ(Read(std::string(HL_SOURCE_DIR) + "/dkl/shell/tests/data/stnote_vend.rec"), records[0]);
    EXPECT_EQ(std::string("Vendors  <See Note>"), WIN_GetTitle(vend_));
    EXPECT_EQ(1, STNOTE_DoesStickyNoteExist(vend_));
    EXPECT_EQ(0, STNOTE_DoesStickyNoteExist(main_win_)) << "another module, another key";

    note = STNOTE_LoadInit(nullptr);
    EXPECT_EQ(std::string("Call the vendor about the invoice."), TED_GetText(RES_GetChild(note, 0)));
    // The date sits one level down, as child 1 of the panel that is the note's child 1.
    EXPECT_EQ(std::string("12/16/26"), TED_GetText(RES_GetChild(RES_GetChild(note, 1), 1)));
    Press(note, 4);  // Delete
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(std::string("Vendors"), WIN_GetTitle(vend_));
}

TEST_F(StickyNotes, NotesSwitchedOffOpenNoVisibleWindowAndLongTextsAreCut) {
    StickyNoteKey key{};
    S_MakeNoteKey(vend_, &key);
    StickyNoteData data{};
    std::string text(600, 'x');
    std::snprintf(data.text, sizeof data.text, "%s", text.c_str());
    ASSERT_EQ(1, S_WriteNote(&key, &data, 0));
    StickyNoteData back{};
    ASSERT_EQ(1, S_ReadNote(&key, &back));
    // Of the 600 characters 512 come back, so the text field needs at least 513 bytes to hold the
    // terminating null as well.
    EXPECT_EQ(std::string(512, 'x'), back.text);
    // The record written for DEMO is still in the file; only the key looked up changes.
    ProfSetUserId(profile_, "OTHER");
    EXPECT_EQ(0, STNOTE_DoesStickyNoteExist(vend_)) << "the user id is part of the key";

    ParseSetVarValue(ini_.c_str(), "DESKTOP", "StickyNoteOn", "N", nullptr);
    EXPECT_EQ(0, STNOTE_AreStickyNotesActive());
    EXPECT_EQ(nullptr, STNOTE_LoadInit(nullptr));
}

}  // namespace
