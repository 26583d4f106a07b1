// Texts kept as characters and the lines of a long document, through hldesk on a copy of the demo
// installation: multibyte text in a header field, in a remark kept over two host fields and in an
// invoice's line and document text is stored whole and read back whole in a second run; text that
// does not fit its host lines is told; the document defaults reach one line; a long invoice's lines
// are reached by the mouse wheel, the scroll bar, its thumb and Go to line, whose line takes the typing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hldesk/tests/desktop_session.h"
#include "hldesk/tests/picture_pixel.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

using namespace hldesk_test;

const std::string kCharsVendor =
    "node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\ntype Win1.VEND_NUM \"V100\"\nchoose Win1 1001\n";
const std::vector<std::string> kCharsInvoice = {"--document", "FIN", "|||INV|AP|00000001|"};

// 30 characters in 36 bytes; 57 characters in 62 bytes; 30 characters in 36 bytes.
const std::string kCharsName = "M\u00FCller B\u00FCrom\u00F6bel Gro\u00DFh\u00E4ndler \u00FC";
const std::string kCharsRemark = "Gr\u00FC\u00DFe an Frau M\u00FCller: Lieferung \u00FCber Tor 3, ab 7 Uhr fr\u00FCh";
const std::string kCharsLine = "B\u00FCrom\u00F6bel f\u00FCr M\u00FCllers Gro\u00DFb\u00FCro";

bool CharsHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }


// The text repeated to `chars` characters.
std::string CharsRepeated(const std::string& piece, size_t chars) {
    std::string text;
    while (os::Utf8Count(text) < chars) text += piece;
    return text.substr(0, os::Utf8Prefix(text, chars));
}

class CharsAndLines : public DesktopSession {
protected:
    std::string VendorField(const char* field) {
        auto v = HostStrings(db_, std::string("SELECT value FROM table_key_header_values WHERE table_name = 'VEND' AND "
                                              "row_key = 'V100' AND field_name = '") + field + "'");
        return v.empty() ? "(none)" : v[0];
    }
    std::string LineField(int line, const char* field) {
        auto v = HostStrings(db_, "SELECT value FROM document_values WHERE doc_key = '|||INV|AP|00000001|' AND component = 'DOCD' "
                                  "AND line_no = " + std::to_string(line) + " AND field_name = '" + field + "'");
        return v.empty() ? "(none)" : v[0];
    }
    // The invoice's text lines on the host, in order.
    std::vector<std::string> TextLines() {
        return HostStrings(db_, "SELECT value FROM table_rows WHERE table_name = 'INVTEXT' AND field_name = 'TEXT_LINE' "
                                "AND rtrim(row_key) = '00000001' ORDER BY row_no");
    }
    static void ExpectClean(const Result& r) {
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(CharsHas(r.output, "Sanitizer")) << r.output;
    }
};

// Every host value is whole UTF-8 text of at most `chars` characters.
void ExpectWholeCharacters(const std::vector<std::string>& values, size_t chars) {
    for (const std::string& v : values) {
        EXPECT_EQ(os::Utf8Clean(v), v) << "a broken character in \"" << v << "\"";
        EXPECT_LE(os::Utf8Count(v), chars) << v;
    }
}

// A vendor's name of its field's full 30 characters and a remark of 57 over two 30-character host
// fields, both with two-byte characters: stored whole, shown whole in the next session, and a
// Store there of another field leaves them whole. The picture demonstration draws its pictures.
TEST_F(CharsAndLines, AVendorsMultibyteNameAndRemarkAreKeptWhole) {
    Result first = DesktopText(kCharsVendor + "type Win1.VEND_NAME \"" + kCharsName + "\"\ntype Win1.REMARKS \"" + kCharsRemark +
                               "\"\nclick Win1.VEND_NAME\nchoose Win1 1011\nclose Win1\nclose Win1\nanswer yes\n");
    ExpectClean(first);
    EXPECT_FALSE(CharsHas(first.journal, "\nerror ")) << first.journal;
    EXPECT_EQ(VendorField("VEND_NAME"), kCharsName);
    std::string r1 = VendorField("REMARK_1"), r2 = VendorField("REMARK_2");
    ExpectWholeCharacters({r1, r2}, 30);
    EXPECT_EQ(r1 + r2, kCharsRemark);

    std::string second = os::JoinPath(dir_, "second.png"), firstPicture = os::JoinPath(dir_, "first.png");
    Result again = DesktopText(kCharsVendor + "note read\ndump Win1\nnote end\nclick Win1.NY\nchoose Win1 1011\n"
                               "press Win1.IM_DEMO\nsnap Win1 " + second + "\npress Win1.ShowFirst\nsnap Win1 " + firstPicture +
                               "\npress Win1.Close\nclose Win1\nclose Win1\nanswer yes\n");
    ExpectClean(again);
    EXPECT_FALSE(CharsHas(again.journal, "\nerror ")) << again.journal;
    std::string read = DesktopSession::Step(again.journal, "read");
    EXPECT_TRUE(CharsHas(read, "VEND_NAME CTEd \"" + kCharsName + "\"")) << read;
    EXPECT_TRUE(CharsHas(read, "REMARKS CTEd \"" + kCharsRemark + "\"")) << read;
    EXPECT_EQ(VendorField("VEND_NAME"), kCharsName);
    EXPECT_EQ(VendorField("REMARK_1") + VendorField("REMARK_2"), kCharsRemark);
    // The sky of each picture, drawn from the installation's picture files in their frame.
    EXPECT_EQ(PixelOf(second, 86, 181), "200,225,245") << again.journal;
    EXPECT_EQ(PixelOf(firstPicture, 86, 181), "150,200,240") << again.journal;
}

// The invoice: a line's description of its field's full 30 characters and a document text of 719
// characters with two-byte characters are stored whole; Save defaults and Load defaults then
// leave the other line as it was. The next session shows both whole; a text past its 13 lines of
// 60 characters is told and its first 780 characters kept. With 30 lines, the wheel, the scroll
// bar and a drag of its thumb move the shown lines, and the line Go to line reached takes what the person types.
TEST_F(CharsAndLines, AnInvoicesTextDefaultsAndLongListOfLines) {
    const std::string text = CharsRepeated("Gr\u00FC\u00DFe aus K\u00F6ln, Lieferung \u00FCber Tor S\u00FCd. ", 719);
    Result first = DesktopText("type Win1.Lines.Row#3.DESCR \"" + kCharsLine + "\"\nclick Win1.Header.VEND_NUM\n"
                               "choose Win1 65525\ntype TextTable.TEXT_LINE \"" + text + "\"\npress TextTable.OK\n"
                               "choose Win1 2059\nanswer no\nchoose Win1 65511\nchoose Win1 65512\nchoose Win1 2059\nanswer no\n"
                               "close Win1\nclose Win1\nanswer yes\n", kCharsInvoice);
    ExpectClean(first);
    EXPECT_FALSE(CharsHas(first.journal, "\nerror ")) << first.journal;
    EXPECT_EQ(LineField(2, "DESCR"), kCharsLine);
    EXPECT_EQ(LineField(1, "DESCR"), "Copier paper") << first.journal;
    EXPECT_EQ(LineField(1, "LINE_AMT"), "4.50");
    std::vector<std::string> lines = TextLines();
    ExpectWholeCharacters(lines, 60);
    std::string joined;
    for (const std::string& l : lines) joined += l;
    EXPECT_EQ(joined, text);

    std::string more;
    for (int n = 3; n <= 30; ++n)
        more += "INSERT INTO document_lines VALUES ('|||INV|AP|00000001|', 'DOCD', " + std::to_string(n) + ");"
                "INSERT INTO document_values VALUES ('|||INV|AP|00000001|', 'DOCD', " + std::to_string(n) + ", 'LINE_AMT', '" +
                std::to_string(n) + ".00'), ('|||INV|AP|00000001|', 'DOCD', " + std::to_string(n) + ", 'DESCR', 'Line " +
                std::to_string(n) + "'), ('|||INV|AP|00000001|', 'DOCD', " + std::to_string(n) + ", 'ACCOUNT', '6100');";
    HostRun(db_, more);
    const std::string tooLong = CharsRepeated("\u00E9a", 800);
    Result again = DesktopText("note read\ndump Win1\nclick Win1.Header.VEND_NUM\nchoose Win1 65525\nnote text\ndump TextTable\n"
                               "type TextTable.TEXT_LINE \"" + tooLong + "\"\npress TextTable.OK\n"
                               "note wheel\nwheel Win1 399 213 down\ndump Win1\n"
                               "note bar\nhit Win1 660 277\ndump Win1\n"
                               "note thumb\nsweep Win1 660 207 Win1 660 400\ndump Win1\n"
                               "note goto\nclick Win1.Lines.Row#1.DESCR\nchoose Win1 65479\ntype Win1.LineNum \"25\"\npress Win1.OK\n"
                               "keys Win1 12.34 {Tab} Gone {Tab}\nnote end\nchoose Win1 2059\nanswer no\n"
                               "close Win1\nclose Win1\nanswer yes\n", kCharsInvoice);
    ExpectClean(again);
    EXPECT_FALSE(CharsHas(again.journal, "\nerror ")) << again.journal;
    std::string read = DesktopSession::Step(again.journal, "read");
    EXPECT_TRUE(CharsHas(read, "DESCR CTEd \"" + kCharsLine + "\"")) << read;
    EXPECT_TRUE(CharsHas(DesktopSession::Step(again.journal, "text"), "TEXT_LINE MultiTextEdit \"" + text + "\"")) << again.journal;
    EXPECT_TRUE(CharsHas(again.journal, "The last 20 of 800 characters of the text do not fit its 13 lines")) << again.journal;
    lines = TextLines();
    ExpectWholeCharacters(lines, 60);
    joined.clear();
    for (const std::string& l : lines) joined += l;
    EXPECT_EQ(joined, tooLong.substr(0, os::Utf8Prefix(tooLong, 780)));
    // Three rows on by the wheel over a line's description (lines 4 to 9 shown), then a page by a
    // click on the lower part of the scroll bar (lines 10 to 15).
    auto shown = [&](const char* step, int line) {
        return CharsHas(DesktopSession::Step(again.journal, step), "Lines.Row.DESCR CTEd \"Line " + std::to_string(line) + "\"");
    };
    EXPECT_TRUE(shown("wheel", 9) && !shown("wheel", 3)) << DesktopSession::Step(again.journal, "wheel");
    EXPECT_TRUE(shown("bar", 15) && !shown("bar", 9)) << DesktopSession::Step(again.journal, "bar");
    // The bar's thumb dragged to the bottom shows the last lines.
    EXPECT_TRUE(shown("thumb", 30) && !shown("thumb", 15)) << DesktopSession::Step(again.journal, "thumb");
    EXPECT_EQ(LineField(25, "LINE_AMT"), "       12.34") << DesktopSession::Step(again.journal, "goto");   // right-aligned
    EXPECT_EQ(LineField(25, "DESCR"), "Gone");
    EXPECT_EQ(HostStrings(db_, "SELECT value FROM document_values WHERE doc_key = '|||INV|AP|00000001|' AND component = 'DOCH' "
                               "AND field_name = 'VEND_NUM'"),
              std::vector<std::string>{"V100"});
}

}  // namespace

namespace {

// Save defaults and Load defaults reach line 1 of a 30-line invoice however a person's Page Down
// scrolled it, and a value's leading blanks come back: the shown top line and the other view's
// top line keep theirs. The desktop's traces stay off its standard output.
TEST_F(CharsAndLines, DefaultsReachLineOneOfAScrolledInvoice) {
    std::string more;
    for (int n = 3; n <= 30; ++n)
        more += "INSERT INTO document_lines VALUES ('|||INV|AP|00000001|', 'DOCD', " + std::to_string(n) + ");"
                "INSERT INTO document_values VALUES ('|||INV|AP|00000001|', 'DOCD', " + std::to_string(n) + ", 'LINE_AMT', '" +
                std::to_string(n) + ".00'), ('|||INV|AP|00000001|', 'DOCD', " + std::to_string(n) + ", 'DESCR', 'Line " +
                std::to_string(n) + "'), ('|||INV|AP|00000001|', 'DOCD', " + std::to_string(n) + ", 'ACCOUNT', '6100');";
    HostRun(db_, more);
    const std::string blanks = "   Gr\u00FC\u00DFe vorn";
    // Row#1 is the list's hidden template: Row#2 shows line 1.
    Result save = DesktopText("type Win1.Lines.Row#2.DESCR \"" + blanks + "\"\nclick Win1.Lines.Row#3.DESCR\n"
                              "keys Win1 {PageDown}\nnote scrolled\ndump Win1\nnote saved\nchoose Win1 65511\n"
                              "close Win1\nanswer no\nclose Win1\nanswer yes\n", kCharsInvoice);
    ExpectClean(save);
    EXPECT_FALSE(CharsHas(save.journal, "\nerror ")) << save.journal;
    EXPECT_TRUE(CharsHas(Step(save.journal, "scrolled"), "Lines.Row.DESCR CTEd \"Line 4\"")) << save.journal;
    EXPECT_FALSE(CharsHas(save.output, "Returning NULL")) << save.output;
    EXPECT_EQ(LineField(1, "DESCR"), "Copier paper");   // the invoice itself was not saved

    Result load = DesktopText("click Win1.Lines.Row#3.DESCR\nkeys Win1 {PageDown}\nnote loaded\nchoose Win1 65512\n"
                              "dump Win1\nchoose Win1 2059\nanswer no\nclose Win1\nclose Win1\nanswer yes\n", kCharsInvoice);
    ExpectClean(load);
    EXPECT_FALSE(CharsHas(load.journal, "\nerror ")) << load.journal;
    EXPECT_EQ(LineField(1, "DESCR"), blanks) << Read(os::JoinPath(demo_, "INVDFT.INI"));
    EXPECT_EQ(LineField(1, "LINE_AMT"), "4.50");
    EXPECT_EQ(LineField(4, "DESCR"), "Line 4") << Step(load.journal, "loaded");
    EXPECT_EQ(LineField(4, "LINE_AMT"), "4.00");
    EXPECT_EQ(LineField(2, "DESCR"), "Toner");
    EXPECT_FALSE(CharsHas(load.output, "Returning NULL")) << load.output;
}

}  // namespace
