// The layout check: a clean form (labels beside and above fields, a group box, a read-only field)
// has no finding; a window with one fault of each kind (a cut
// label, a field without a label, a button outside the window, a button on top of a field, a cut
// group caption, a list column past its list) names each widget and nothing else; texts are
// measured in characters; the verb
// `layout W` and the picture folder journal the findings.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/layout_check.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

const char* kScript = R"(
module CHECK
window Form {
    title = "Sign on" width = 320 height = 170
    Label UserLabel { text = "User ID" x = 10 y = 14 width = 100 }
    TextEdit User { x = 120 y = 12 width = 150 }
    Label SizeLabel { text = "Größe" x = 10 y = 44 width = 34 }
    ChoiceBox Size { items = ("S", "M") x = 50 y = 42 width = 150 }
    Label NoteLabel { text = "Note" x = 10 y = 70 width = 60 }
    TextEdit Note { x = 10 y = 92 width = 200 }
    Panel Address { text = "Address" x = 220 y = 40 width = 96 height = 60
        TextEdit Street { x = 8 y = 20 width = 80 }
    }
    DefaultButton OK { text = "OK" x = 120 y = 130 width = 80 height = 26 }
    TextEdit Status { readonly = 1 x = 10 y = 140 width = 100 }
}
window Faults {
    title = "Faults" width = 300 height = 200
    Label Short { text = "Description" x = 10 y = 10 width = 60 }
    TextEdit Descr { x = 80 y = 10 width = 150 }
    TextEdit Code { x = 80 y = 60 width = 150 }
    Button Over { text = "Go" x = 100 y = 66 width = 60 height = 26 }
    Button Wide { text = "Close" x = 250 y = 150 width = 80 height = 26 }
    Panel Group { text = "A long group caption" x = 10 y = 100 width = 100 height = 40 }
    CheckButton Tiny { text = "Remember me" x = 120 y = 100 width = 60 }
}
window Lists {
    title = "Lists" width = 300 height = 200
    ListBox Fitted { x = 10 y = 10 width = 280 height = 60 rows = 2 cols = 3 widths = (120, 120, 1) }
    ListBox Cut { x = 10 y = 75 width = 280 height = 40 rows = 2 cols = 2 widths = (200, 200) }
    ListBox Wider { x = 10 y = 130 width = 280 height = 60 rows = 2 cols = 3 widths = (150, 120, 80) }
}
window Alone {
    title = "Find" width = 200 height = 60
    TextEdit Text { x = 10 y = 10 width = 180 }
}
)";

struct LayoutCheck : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("kitlayout");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kScript, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(dir_ + "/CHECK.dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile((dir_ + "/CHECK.dat").c_str()), 1);
    }
    void TearDown() override {
        kit::Reset();
        unsetenv("HL_KIT_PICTURES");
        std::filesystem::remove_all(dir_);
    }
    std::set<std::string> Found(const char* window) {
        void* w = WIN_Load("CHECK", window);
        WIN_Show(w);
        KitObject* k = kitcore::K(w);
        std::set<std::string> found;
        for (const kitdraw::LayoutFinding& f : kitdraw::CheckLayout(k, kitdraw::Layout(k))) found.insert(f.widget + " " + f.kind);
        return found;
    }
    std::string Journal() {
        std::string text;
        for (const std::string& line : kit::Journal()) text += line + "\n";
        return text;
    }
    std::string dir_;
};

TEST_F(LayoutCheck, LabelledFieldsCaptionsInCharactersReadOnlyAndAloneFieldsAreClean) {
    EXPECT_EQ(Found("Form"), std::set<std::string>{});
    EXPECT_EQ(Found("Alone"), std::set<std::string>{});
}

TEST_F(LayoutCheck, EachFaultNamesItsWidget) {
    std::set<std::string> expected = {
        "Short cut",                // 11 characters need 70 pixels of 60
        "Code unlabelled",          // nothing beside or above it
        "Over overlaps",            // on top of Code
        "Wide outside",             // past the window's right edge
        "Group cut",                // its caption
        "Tiny cut",                 // a check button's text after its mark
    };
    EXPECT_EQ(Found("Faults"), expected);
}

// A list has no horizontal scroll bar: a column past its right edge is never seen, while columns
// that fit, a column partly inside (its text is cut) and one hidden by a width of 1 are clean.
TEST_F(LayoutCheck, ListColumnsPastTheListAreOutside) {
    EXPECT_EQ(Found("Lists"), std::set<std::string>{"Wider outside"});
}

TEST_F(LayoutCheck, TheVerbJournalsFindingsAndPicturesJournalEachOnce) {
    WIN_Show(WIN_Load("CHECK", "Form"));
    ASSERT_TRUE(kit::RunCommand("layout Form"));
    EXPECT_NE(Journal().find("layout CHECK.Form: clean"), std::string::npos) << Journal();
    EXPECT_FALSE(kit::RunCommand("layout Form.User"));

    setenv("HL_KIT_PICTURES", (dir_ + "/pictures").c_str(), 1);
    void* faults = WIN_Load("CHECK", "Faults");
    WIN_Show(faults);
    WIN_Hide(faults);
    WIN_Show(faults);   // drawn again: the same findings are not journaled again
    std::string journal = Journal();
    EXPECT_NE(journal.find("layout CHECK.Faults Over: overlaps Code\n"), std::string::npos) << journal;
    EXPECT_NE(journal.find("layout CHECK.Faults Short: cut \"Description\" needs 70 of 60 pixels\n"), std::string::npos)
        << journal;
    size_t first = journal.find("layout CHECK.Faults Code: unlabelled");
    ASSERT_NE(first, std::string::npos) << journal;
    EXPECT_EQ(journal.find("layout CHECK.Faults Code: unlabelled", first + 1), std::string::npos) << journal;
    size_t pictures = 0;
    for (size_t at = journal.find("picture Faults "); at != std::string::npos; at = journal.find("picture Faults ", at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 2u) << journal;
}

}  // namespace
