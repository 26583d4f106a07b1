// Document import: the reader's checks on a table of faulty files, and real files imported into
// new documents of the demo host, shown in their windows and read back field by field.
#include <fstream>

#include "dkl/datawin/ffdoc.h"
#include "dkl/datawin/ffdoc_reader.h"
#include "dkl/shell/goto_write.h"
#include "dkl/testing/doc_fixture.h"

namespace {

// Cuts or fills with blanks to exactly the width, so fields joined one after another keep their
// offsets: "AP" at width 4 becomes "AP" and two blanks.
std::string Pad(const std::string& text, size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// The first line: two header parts, the key (type and organisation, no number) and the header.
std::string FirstLine(const std::string& type, const std::string& vendor) {
    // The key takes 4 + 4 + 6 + 4 + 4 + 12 = 34 bytes. With the 14 bytes before it and the 1750 of
    // the line itself, the first line is 1798 bytes long, the length named in the fault texts
    // below.
    std::string key = Pad("", 4) + Pad("", 4) + Pad("", 6) + Pad(type, 4) + Pad("AP", 4) + Pad("", 12);
    return Pad("HEAD", 12) + "01" + key + Pad(Pad(vendor, 10) + "20261216" + Pad("999.00", 12), FFDOC_LINE_SIZE);
}

std::string DetailLine(int n) {
    // A detail line is a 36-byte prefix and 1750 bytes of data, 1786 together. The data holds the
    // amount in 12 bytes, the description in 30, then the account.
    return Pad("PFX" + std::to_string(n), 36) +
           Pad(Pad(std::to_string(n) + ".50", 12) + Pad("Item " + std::to_string(n), 30) + "6100", FFDOC_LINE_SIZE);
}

std::string FileOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

// Lines are numbered from 1, the header line included, and a fault does not stop the reading: the
// case with three faults expects one report for each. Its last line has the right length, since a
// DEL byte replaces the byte removed, so only its characters are at fault. In the UTF-8 case a
// lead byte is followed by a byte that cannot continue it.
TEST(FfdocReader, FaultyLinesAreReportedByNumber) {
    std::string good = DetailLine(1);
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> faults;
    } cases[] = {
        {"short", {FirstLine("INV", "V1"), good, good.substr(0, 100), good},
         {"Line 3: the line is too short (100 of 1786 bytes)"}},
        {"long", {FirstLine("INV", "V1"), good + "x"}, {"Line 2: the line is too long (1787 of 1786 bytes)"}},
        {"control byte", {FirstLine("INV", "V1"), good, std::string(good).replace(50, 1, "\x01")},
         {"Line 3: the line holds characters that are not text"}},
        {"bad utf-8", {FirstLine("INV", "V1"), std::string(good).replace(50, 2, "\xC3\x28")},
         {"Line 2: the line holds characters that are not text"}},
        {"nul in the key", {std::string(FirstLine("INV", "V1")).replace(20, 1, std::string(1, '\0'))},
         {"Line 1: the line holds characters that are not text"}},
        {"short header", {FirstLine("INV", "V1").substr(0, 60)},
         {"Line 1: the line is too short (60 of 1798 bytes)"}},
        {"three faults", {FirstLine("INV", "V1"), good.substr(1), good + "  ", "\x7f" + good.substr(1)},
         {"Line 2: the line is too short (1785 of 1786 bytes)",
          "Line 3: the line is too long (1788 of 1786 bytes)",
          "Line 4: the line holds characters that are not text"}},
        {"blank line", {FirstLine("INV", "V1"), ""}, {"Line 2: the line is too short (0 of 1786 bytes)"}},
    };
    for (const Case& c : cases) {
        FfdocFile file;
        std::vector<std::string> faults;
        EXPECT_FALSE(FFDOC_ReadFile(FileOf(c.lines), file, faults)) << c.name;
        EXPECT_EQ(faults, c.faults) << c.name;
    }
    FfdocFile file;
    std::vector<std::string> faults;
    // An empty file is refused as well, since it lacks even the header line.
    EXPECT_FALSE(FFDOC_ReadFile("", file, faults));
}

TEST(FfdocReader, LinesStreamsAndTheKey) {
    std::string text = FirstLine("INV", "V1") + "\r\n" + DetailLine(1) + "\r\n" + DetailLine(2);   // no final line end
    FfdocFile file;
    std::vector<std::string> faults;
    ASSERT_TRUE(FFDOC_ReadFile(text, file, faults)) << faults[0];
    // The type comes back without the blank that pads it to 4 bytes in the file, while the parts
    // of the key below keep their padding.
    EXPECT_EQ(file.docType, "INV");
    // Inside the key each part is closed by a NUL. The organisation follows 18 bytes of earlier
    // parts and their four NULs, hence offset 22; the six parts of the file with their NULs end at
    // 40.
    EXPECT_EQ(std::string(file.key.c_str() + 22), "AP  ");
    EXPECT_EQ(std::string(file.key.c_str() + 40), "    ");
    ASSERT_EQ(file.details.size(), 2u);
    // The details are stored without their 36-byte prefix, so the amount is at the very start.
    EXPECT_EQ(file.details[1].substr(0, 12), Pad("2.50", 12));
    EXPECT_EQ(file.header.size(), static_cast<size_t>(FFDOC_LINE_SIZE));

    // Without line ends: fixed-size records; a stream ending after a prefix has no further line,
    // one ending inside a line is reported.
    ASSERT_TRUE(FFDOC_ReadFile(FirstLine("INV", "V1") + DetailLine(1) + std::string(36, 'P'), file, faults));
    EXPECT_EQ(file.details.size(), 1u);
    ASSERT_TRUE(FFDOC_ReadFile(FirstLine("INV", "V1"), file, faults));
    EXPECT_TRUE(file.details.empty());
    // Of these 40 bytes 36 are the prefix, so 4 bytes of data have begun a line that is then
    // incomplete.
    EXPECT_FALSE(FFDOC_ReadFile(FirstLine("INV", "V1") + DetailLine(1).substr(0, 40), file, faults));
    EXPECT_EQ(faults, std::vector<std::string> {"Line 2: the line is too short (40 of 1786 bytes)"});
}

// Imports run against a GoTo database written for the test, which assigns the type INV to FIN;
// without that entry the import would not know which application takes the document. The journal
// is cleared at the end of SetUp so that counts cover only what the test does.
class FfdocImport : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        GotoSource source;
        std::string error;
        ASSERT_TRUE(GOTO_ParseList("list Main\nentry Documents\nitem INV|Invoices|FIN||||D\n", source, &error)) << error;
        ASSERT_TRUE(GOTO_WriteFile(source, os::JoinPath(dir_, "hl-goto.bin"), &error)) << error;
        kit::ClearJournal();
    }
    std::string Write(const std::string& text) {
        // The name is the same on every call, so a second Write in one test replaces the first
        // file.
        std::string path = os::JoinPath(dir_, "import.fw");
        EXPECT_TRUE(os::WriteWholeFile(path, text));
        return path;
    }
    static int Journal(const std::string& text) {
        int n = 0;
        // Counts journal lines that contain the text, so a line holding it twice still counts
        // once.
        for (const std::string& line : kit::Journal()) n += line.find(text) != std::string::npos;
        return n;
    }
    static int DocWindows() {
        int n = 0;
        // Windows are numbered from 1, unlike document lines, which are fetched from 0.
        for (int i = 1; i <= WIN_GetCount(); ++i) n += DWIN_IsDWin(WIN_GetNth(i)) ? 1 : 0;
        return n;
    }
};

TEST_F(FfdocImport, ThousandLineFileBecomesADocument) {
    std::vector<std::string> lines {FirstLine("INV", "V777")};
    // The header and 999 details make the thousand lines; each detail carries its own number in
    // amount and description, so a lost or swapped line shows.
    for (int n = 1; n < 1000; ++n) lines.push_back(DetailLine(n));
    std::string path = Write(FileOf(lines));
    void* win = ImportDocumentFile(path.c_str());
    ASSERT_NE(win, nullptr) << kit::DiagnosticText();
    EXPECT_TRUE(os::FileExists(path));   // kept until the host has stored the document
    DTIDOC doc = DWIN_GetDoc(win);
    EXPECT_EQ(Field(HeaderLine(win), "VEND_NUM"), "V777");
    EXPECT_EQ(Field(HeaderLine(win), "INV_DATE"), "20261216");
    EXPECT_EQ(Field(HeaderLine(win), "TOTAL"), "999.00");
    DTICOMP detail = nullptr;
    ASSERT_EQ(DtiGetComponent(doc, &detail, "DOCD", nullptr), 0);
    ASSERT_EQ(DtiGetNumLines(detail), 999);
    // Mismatches are summed and checked once, which gives a single failure instead of up to 999.
    int wrong = 0;
    for (int n = 1; n < 1000; ++n) {
        DTILINE line = nullptr;
        // Detail n sits at index n - 1, so "1.50" and "Item 1" are expected at index 0.
        DtiGetNthLine(detail, &line, n - 1, nullptr);
        wrong += Field(line, "LINE_AMT") != std::to_string(n) + ".50" || Field(line, "DESCR") != "Item " + std::to_string(n) ||
                 Field(line, "ACCOUNT") != "6100";
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(FfdocImport, FaultyFileMakesNothingAndIsKept) {
    std::string good = DetailLine(1);
    std::string path = Write(FileOf({FirstLine("INV", "V1"), good, good.substr(0, 10), good + "x", good, "\x01" + good.substr(1)}));
    // The count is compared with its earlier value, so windows already open do not matter.
    int before = DocWindows();
    EXPECT_EQ(ImportDocumentFile(path.c_str()), nullptr);
    EXPECT_TRUE(os::FileExists(path));
    EXPECT_EQ(DocWindows(), before);
    // One general message covers the whole file, with each faulty line named once.
    EXPECT_EQ(Journal("There is an error in the document file."), 1);
    EXPECT_EQ(Journal("Line 3: the line is too short"), 1);
    EXPECT_EQ(Journal("Line 4: the line is too long"), 1);
    EXPECT_EQ(Journal("Line 6: the line holds characters that are not text"), 1);
    EXPECT_EQ(ImportDocumentFile(os::JoinPath(dir_, "missing.fw").c_str()), nullptr);   // ignored
}

TEST_F(FfdocImport, HeaderOnlyAndUnknownTypes) {
    // No line end follows, so the file is exactly one header line of 1798 bytes, which is valid
    // without details.
    std::string path = Write(FirstLine("INV", "V5"));
    void* win = ImportDocumentFile(path.c_str());
    ASSERT_NE(win, nullptr) << kit::DiagnosticText();
    EXPECT_EQ(Field(HeaderLine(win), "VEND_NUM"), "V5");
    DTICOMP detail = nullptr;
    DtiGetComponent(DWIN_GetDoc(win), &detail, "DOCD", nullptr);
    for (int i = 0; i < DtiGetNumLines(detail); ++i) {   // the window may give a new document an empty line
        DTILINE line = nullptr;
        DtiGetNthLine(detail, &line, i, nullptr);
        // The two fields are joined so that one comparison requires both to be empty; an extra
        // line is accepted only if it carries no data.
        EXPECT_EQ(Field(line, "DESCR") + Field(line, "LINE_AMT"), "");
    }
    EXPECT_TRUE(os::FileExists(path));

    // A type the GoTo database does not know goes to the default application, which is not
    // connected here: nothing is made and the file stays.
    path = Write(FileOf({FirstLine("ZZZ", "V5")}));
    EXPECT_EQ(ImportDocumentFile(path.c_str()), nullptr);
    EXPECT_TRUE(os::FileExists(path));
}
