// Text edited and cut by whole graphemes (a letter with its combining accent, a flag, an emoji
// with its skin tone), through hldesk on a copy of the demo installation: the caret keys,
// Backspace and Delete step over whole graphemes in the vendor's name, typing and pasting at the
// field's length leave a grapheme that does not fit out whole and tell it, and a grid cell of the
// vendor items does the same; what is stored is what the field showed.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "hldesk/tests/desktop_session.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

using namespace hldesk_test;

const std::string kGraphVendor =
    "node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\ntype Win1.VEND_NUM \"V100\"\nchoose Win1 1001\n";
const std::string kGraphItems =
    "node Win1.Tree \" Go To \"\ntype Win1.Code \"vitm\"\nenter Win1.Code\n"
    "type Win1.Header.VEND_NUM \"V100\"\nchoose Win1 1001\n";
const std::string kGraphStore = "choose Win1 1011\nanswer yes\nclose Win1\nanswer yes\n";
const std::string kGraphToldLine = "Text left out: the field holds at most 30 characters.";

const std::string kAcute = "e\u0301";                 // e and a combining acute: one grapheme
const std::string kFlag = "\U0001F1E9\U0001F1EA";     // two regional indicators: one flag
const std::string kThumb = "\U0001F44D\U0001F3FD";    // an emoji with its skin tone
const std::string kX29(29, 'x');

bool GraphHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Graphemes : public DesktopSession {
protected:
    std::string VendorName() {
        auto v = HostStrings(db_, "SELECT value FROM table_key_header_values WHERE table_name = 'VEND' AND row_key = 'V100' "
                                  "AND field_name = 'VEND_NAME'");
        return v.empty() ? "(none)" : v[0];
    }
    std::vector<std::string> Descriptions() {
        return HostStrings(db_, "SELECT value FROM table_rows WHERE table_name = 'VITM' AND row_key = 'V100' "
                                "AND field_name = 'DESCR' ORDER BY row_no");
    }
    static void ExpectClean(const Result& r) {
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(GraphHas(r.output, "Sanitizer")) << r.output;
        EXPECT_FALSE(GraphHas(r.journal, "\nerror ")) << r.journal;
    }
};

struct NameCase {
    const char* what;
    std::string script;   // after the vendor is read
    std::string stored;
    bool told;            // the person is told that text was left out
};

// The vendor's name (30 characters on the host) edited by a person's keys and by paste in one
// session: each row's text as the field then holds it, and whether the person was told; the last
// row's is stored, and the host holds what the field showed.
TEST_F(Graphemes, AVendorsNameIsEditedAndCutByWholeGraphemes) {
    const NameCase cases[] = {
        {"typed to the length, a flag last", "type Win1.VEND_NAME \"" + kX29 + kFlag + "\"\n", kX29, true},
        {"a flag that just fits", "type Win1.VEND_NAME \"" + kX29.substr(1) + kFlag + "\"\n", kX29.substr(1) + kFlag, false},
        {"pasted to the length, an accent last",
         "clipboard \"" + kX29 + kAcute + "\"\nclick Win1.VEND_NAME\nkeys Win1 {Ctrl+A} {Ctrl+V}\n", kX29, true},
        {"typed after an accented letter", "type Win1.VEND_NAME \"a" + kAcute + "b\"\nkeys Win1 {Home} {Right} {Right} X\n",
         "a" + kAcute + "Xb", false},
        {"typed after a flag and before an accent",
         "type Win1.VEND_NAME \"A" + kFlag + "B Caf" + kAcute + "\"\nkeys Win1 {Home} {Right} {Right} x {End} {Left} y\n",
         "A" + kFlag + "xB Cafy" + kAcute, false},
        {"Backspace and Delete", "type Win1.VEND_NAME \"a" + kAcute + "b" + kFlag + "\"\n" +
                                     "keys Win1 {End} {Backspace} {Home} {Right} {Delete}\n", "ab", false},
        {"a selection by Shift+Right", "type Win1.VEND_NAME \"" + kAcute + kThumb + "z\"\n" +
                                           "keys Win1 {Home} {Shift+Right} {Shift+Right} Q\n", "Qz", false},
        {"a word by Ctrl+Right", "type Win1.VEND_NAME \"Caf" + kAcute + " " + kThumb + "\"\nkeys Win1 {Home} {Ctrl+Right} X\n",
         "Caf" + kAcute + "X " + kThumb, false},
        {"typed to the length, an accent last", "type Win1.VEND_NAME \"" + kX29 + kAcute + "\"\n", kX29, true},
    };
    std::string script = kGraphVendor;
    for (size_t i = 0; i < std::size(cases); ++i)
        script += "note case" + std::to_string(i) + "\n" + cases[i].script + "dump Win1\n";
    Result r = DesktopText(script + "note store\n" + kGraphStore);
    ExpectClean(r);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        std::string step = Step(r.journal, "case" + std::to_string(i));
        EXPECT_TRUE(GraphHas(step, "VEND_NAME CTEd \"" + cases[i].stored + "\"")) << step;
        EXPECT_EQ(GraphHas(step, kGraphToldLine), cases[i].told) << step;
    }
    EXPECT_EQ(VendorName(), std::end(cases)[-1].stored);
}

// A grid cell of the vendor items (a description of 30 characters) typed to its length with an
// accent or a flag last: the grapheme is left out whole and told, and the cell is stored so.
TEST_F(Graphemes, AGridCellTypedToItsLengthLeavesTheLastGraphemeOutWhole) {
    Result r = DesktopText(kGraphItems + "select Win1.Lines_LBOX 1 2\ntype Win1.Lines_LBOX \"" + kX29 + kAcute + "\"\n" +
                           "select Win1.Lines_LBOX 2 2\ntype Win1.Lines_LBOX \"" + kX29.substr(1) + kFlag + "\"\n" +
                           "select Win1.Lines_LBOX 3 2\ntype Win1.Lines_LBOX \"" + kX29 + kFlag + "\"\n" +
                           "select Win1.Lines_LBOX 4 2\n" + kGraphStore);
    ExpectClean(r);
    std::vector<std::string> stored = Descriptions();
    ASSERT_GE(stored.size(), 3u);
    EXPECT_EQ(stored[0], kX29);
    EXPECT_EQ(stored[1], kX29.substr(1) + kFlag);
    EXPECT_EQ(stored[2], kX29);
    EXPECT_TRUE(GraphHas(r.journal, kGraphToldLine)) << r.journal;
}

// A remark typed past the width of its one-line field scrolls the field to the caret: the caret
// is drawn inside the field, near its right edge, and nothing of the text or caret outside it.
TEST_F(Graphemes, AOneLineFieldScrollsToItsCaretAndClipsItsText) {
    std::string picture = os::JoinPath(dir_, "remarks.png");
    Result r = DesktopText(kGraphVendor + "type Win1.REMARKS \"A long remark typed past the end of the field, on and on, until\"\n"
                           "snap Win1 " + picture + "\nclose Win1\nanswer no\nclose Win1\nanswer yes\n");
    ExpectClean(r);
    // The Remarks field's row through its caret: its frame runs from x 217 to 586.
    std::vector<int> marks;
    cairo_surface_t* shot = cairo_image_surface_create_from_png(picture.c_str());
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS) << r.journal;
    const unsigned char* row = cairo_image_surface_get_data(shot) + 363 * cairo_image_surface_get_stride(shot);
    for (int x = 218; x < cairo_image_surface_get_width(shot); ++x)
        if ((*reinterpret_cast<const uint32_t*>(row + x * 4) & 0xFFFFFFu) == 0x191919u) marks.push_back(x);   // the caret's colour
    cairo_surface_destroy(shot);
    ASSERT_FALSE(marks.empty()) << r.journal;
    EXPECT_GT(marks.back(), 540);
    EXPECT_LT(marks.back(), 586);
}

}  // namespace
