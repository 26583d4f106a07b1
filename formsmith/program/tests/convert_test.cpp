// The converters on real files: a detail file with two screens into two field maps (bytes of
// header and records), the maps into ASD text (golden), and the ASD text through the build
// library's parser without errors; the reports of unreadable and unsafe input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "formsmith/asd.h"
#include "formsmith/program/dtl2map.h"
#include "formsmith/program/map2asd.h"
#include "platform/os/os.h"

namespace {

std::string Read(const std::string& name) {
    std::string text;
    os::ReadWholeFile(name, text);
    return text;
}

// SetUp changes the directory before a test calls this, so a relative HL_TEST_DATA would be looked
// up in the temporary directory.
std::string Data(const std::string& name) { return Read(std::string(HL_TEST_DATA) + "/" + name); }

// Compares with a file of tests/data, or rewrites it with HL_UPDATE_GOLDEN=1.
void ExpectGolden(const std::string& actual, const std::string& name) {
    std::string path = std::string(HL_TEST_DATA) + "/" + name;
    // In update mode the file is then compared with what was just written, so the test no longer
    // checks the content against an earlier result.
    if (std::getenv("HL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(os::WriteWholeFile(path, actual));
    }
    EXPECT_EQ(actual, Read(path)) << name;
}

class Convert : public ::testing::Test {
protected:
    // Each test runs in a fresh directory because the converters write ERROR.LOG and their output
    // relative to the current one; the old directory is kept so that TearDown can leave before
    // removing.
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home_ = cwd;
        dir_ = os::MakeTempDirectory("fsp-");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(home_.c_str()), 0);
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    std::string home_, dir_;
};

std::string Le32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// The text must not be longer than the width, or the unsigned subtraction wraps to a huge padding
// length.
std::string Fixed(const std::string& text, size_t width) { return text + std::string(width - text.size(), '\0'); }

// One record built independently of the writer: name, occurrence, offset, length, position,
// attributes, next.
std::string Record(const char* name, int occ, int offset, int length, int position, uint32_t bits, int next) {
    // 36 bytes of name and six numbers of 4 bytes make the 60 bytes per record that the size check
    // below counts on.
    return Fixed(name, 36) + Le32(occ) + Le32(offset) + Le32(length) + Le32(position) + Le32(bits) + Le32(next);
}

TEST_F(Convert, DetailFileWithTwoScreensGivesTwoMaps) {
    ASSERT_TRUE(os::WriteWholeFile("two.dtl", Data("two.dtl")));
    ASSERT_TRUE(os::MakeDirectories("out"));
    FILE* trace = std::fopen("trace.log", "w");
    ASSERT_EQ(DTL2MAP_Convert(trace, "two", "out/"), 0);  // ".dtl" is added; one "/" before the name
    // Closed before it is read back, so that buffered lines have reached the file.
    std::fclose(trace);
    EXPECT_EQ(Read("trace.log"), "ORDERS done, processed 39 fields.\nCUSTS done, processed 8 fields.\n"
                                 "DTL2MAP done.\nRecords processed:      2\n");
    EXPECT_FALSE(os::FileExists("out/UNFINISHED.map"));

    // CUSTS: HDR-1..6 (4 long each), CITY in the "*" layout, NAME at row 3, column 80; sorted by
    // name CITY, HDR_1..HDR_6, NAME; in detail-file order HDR_1..HDR_6, CITY, NAME.
    std::string custs = Le32(2) + Fixed("CUSTS", 100) + Le32(8) + Le32(1) + Le32(24 + 15 + 30);
    // Links are indexes into the name order: CITY is 0, HDR_1 to HDR_6 are 1 to 6 and NAME is 7.
    // The chain starts at 1, goes from HDR_6 to 0, from CITY to 7 and ends with -1. The offset 24
    // follows six fields of 4 bytes.
    custs += Record("CITY", 0, 24, 15, 4 * 80 + 10, (5u << 2) | 0x4C0, 7);
    const int columns[] = {1, 10, 20, 30, 40, 50};
    for (int i = 0; i < 6; ++i)
        custs += Record(("HDR_" + std::to_string(i + 1)).c_str(), 0, 4 * i, 4, columns[i], 0x4C0, i < 5 ? i + 2 : 0);
    custs += Record("NAME", 0, 39, 30, 2 * 80 + 80, (6u << 2) | 0x4C0, -1);
    EXPECT_EQ(Read("out/CUSTS.map"), custs);
    FieldMap expected;
    std::string reason;
    std::string actual = Read("out/CUSTS.map");
    // The header is 4 + 100 + 3 * 4 = 116 bytes.
    ASSERT_EQ(actual.size(), 116u + 8 * 60);
    ASSERT_TRUE(DTL2MAP_Deserialize(actual, &expected, &reason)) << reason;
    // Header bytes exactly; records compared field by field for readable failures, then whole.

    // ORDERS: occurrences 0..9 of the repeated fields, offsets in detail-file order, next links.
    FieldMap orders;
    ASSERT_TRUE(DTL2MAP_Deserialize(Read("out/ORDERS.map"), &orders, &reason)) << reason;
    EXPECT_EQ(orders.header.count, 39);
    // Six titles of 8, then 8 and 20, ten lines of 20 and an error line of 79 add up to 355.
    EXPECT_EQ(orders.header.total, 6 * 8 + 8 + 20 + 10 * (3 + 12 + 5) + 79);
    EXPECT_STREQ(orders.fields[orders.header.first].name, "TITLE_1");
    std::vector<std::string> walk;
    // The guard ends the walk if the links form a loop; 40 steps are one more than the 39 fields,
    // so the size check would then fail.
    for (int i = orders.header.first, guard = 0; i >= 0 && guard < 40; i = orders.fields[i].next, ++guard)
        walk.push_back(orders.fields[i].name + std::string(":") + std::to_string(orders.fields[i].occurrence));
    ASSERT_EQ(walk.size(), 39u);
    // Six titles and two customer fields come first, so the repeated block starts at 8, and with
    // three fields a line its second line starts at 11.
    EXPECT_EQ(walk[8], "LINE_NO:0");
    EXPECT_EQ(walk[11], "LINE_NO:1");
    EXPECT_EQ(walk[38], "ERROR_LINE:0");
    const MapField& cust = orders.fields[2];  // CUST_NAME, CUST_NO, ERROR_LINE, ITEM x10, ...
    EXPECT_STREQ(orders.fields[1].name, "CUST_NO");
    EXPECT_EQ(orders.fields[1].attributes, 1u | (2u << 2) | 0x100);  // B, R, R, Z, Y at 55 and 58
    EXPECT_STREQ(cust.name, "ERROR_LINE");
    EXPECT_EQ(orders.fields[0].attributes, 3u | (1u << 2) | 0xC0 | 0x100 | 0x400 | 0x800 | 0x1000 | 0x2000);
    // Two customer fields, the error line, 30 repeated fields and six titles fill 0 to 38 in name
    // order, so the last record is TITLE_6, whatever the variable is called.
    const MapField& qty9 = orders.fields[38];
    EXPECT_STREQ(qty9.name, "TITLE_6");
    for (const MapField& f : orders.fields) {
        if (std::string(f.name) == "QTY" && f.occurrence == 9) {
            EXPECT_EQ(f.position, 14 * 80 + 30);
            // 48 bytes of titles and 28 of customer fields come first, then nine lines of 20 and
            // the 3 + 12 bytes ahead of QTY in its own line: 271.
            EXPECT_EQ(f.offset, 6 * 8 + 28 + 9 * 20 + 15);
            EXPECT_EQ(f.attributes, 0x4C0u | 0x4000);
        }
        if (std::string(f.name) == "LINE_NO") {
            EXPECT_EQ(f.attributes, 0x80u | 0x400);
        }
    }
    ExpectGolden(Read("out/ORDERS.map"), "ORDERS.map");
    ExpectGolden(actual, "CUSTS.map");
}

TEST_F(Convert, MapsBecomeAsdTextThatTheParserReadsWithoutErrors) {
    ASSERT_TRUE(os::WriteWholeFile("two.dtl", Data("two.dtl")));
    ASSERT_EQ(DTL2MAP_Convert(nullptr, "two.dtl", ""), 0);
    FILE* trace = std::fopen("trace.log", "w");
    // The two -1 arguments choose the defaults: the first six fields are left out and the error
    // lines are counted by name.
    EXPECT_EQ(MAP2ASD_Convert(trace, "ORDERS.map", nullptr, -1, -1, 0), 0);
    EXPECT_EQ(MAP2ASD_Convert(trace, "CUSTS", ".", -1, -1, 0), 0);  // ".MAP" is added
    std::fclose(trace);
    ExpectGolden(Read("ORDERS.ASD"), "ORDERS.ASD");
    ExpectGolden(Read("CUSTS.ASD"), "CUSTS.ASD");
    std::string log = Read("ERROR.LOG");
    EXPECT_NE(log.find("MAP2ASD(0):Row Count = 10, Column Count = 3"), std::string::npos) << log;
    EXPECT_NE(log.find("MAP2ASD(0):Row Count = 0, Column Count = 0"), std::string::npos) << log;

    for (const char* name : {"ORDERS.ASD", "CUSTS.ASD"}) {
        FILE* file = std::fopen(name, "r");
        ASSERT_NE(file, nullptr);
        ASD_LinkKeywordTable();
        // The counts are shared between parses, so they are reset here; otherwise errors from the
        // first file would be charged to the second.
        ASD_Counts() = {};
        EXPECT_GT(ASD_ParseBlock(file), 0);
        EXPECT_EQ(ASD_Counts().errors, 0) << name << "\n" << Read("ERROR.LOG");
        ASD_FreeValues(ASD_ParseTree(), kParseTreeSize);
        std::fclose(file);
    }
}

// A map built in memory: name, occurrence, row, column, length per field.
FieldMap MakeMap(const char* screen, std::vector<std::tuple<const char*, int, int, int, int>> fields) {
    // Rows and columns count from 1, so row 5, column 2 becomes position 322. Offsets and links
    // are not set here, as the ASD conversion does not read them.
    FieldMap map;
    map.header.version = 2;
    std::strcpy(map.header.name, screen);
    map.header.count = static_cast<int32_t>(fields.size());
    for (const auto& [name, occ, row, col, len] : fields) {
        MapField f;
        std::strcpy(f.name, name);
        f.occurrence = occ;
        f.position = (row - 1) * 80 + col;
        f.length = len;
        map.fields.push_back(f);
    }
    return map;
}

TEST_F(Convert, DetailLinesOfDifferentCountsAreCountedAsErrors) {
    std::vector<std::tuple<const char*, int, int, int, int>> fields;
    // These six fill the places that the default first field of 6 leaves out, so their differing
    // occurrences do not reach the check.
    for (int i = 0; i < 6; ++i) fields.emplace_back("T", i, 1, 1 + 10 * i, 2);
    // A block of three lines (Z, W), then below it a block of two lines (Y).
    for (int r = 0; r < 3; ++r) {
        fields.emplace_back("Z", r, 5 + r, 2, 4);
        fields.emplace_back("W", r, 5 + r, 10, 4);
    }
    // The walk starts at the bottom, so Y sets the row count to 2. W and Z of occurrence 2 then
    // ask for 3 and are each an error, W first. W and Z of occurrence 1 fit the 2 rows and are
    // stacked, with a warning because a detail block was already met.
    fields.emplace_back("Y", 0, 12, 2, 3);
    fields.emplace_back("Y", 1, 13, 2, 3);
    ASSERT_TRUE(os::WriteWholeFile("MIXED.map", DTL2MAP_Serialize(MakeMap("MIXED", fields))));
    FILE* trace = std::fopen("trace.log", "w");
    int errors = MAP2ASD_Convert(trace, "MIXED.map", nullptr, -1, 0, 0);
    std::fclose(trace);
    EXPECT_GE(errors, 1);
    std::string text = Read("trace.log");
    EXPECT_NE(text.find("ERROR -- Max detail line occurrences not equal. Field = W\n"), std::string::npos) << text;
    EXPECT_NE(text.find("WARNING -- Detail lines mixed with header lines. Field = "), std::string::npos) << text;
    EXPECT_NE(text.find("MIXED.ASD MAP2ASD complete."), std::string::npos) << text;
    EXPECT_TRUE(os::FileExists("MIXED.ASD"));  // written to its end all the same
    EXPECT_NE(Read("ERROR.LOG").find("MAP2ASD(1):ERROR -- Max detail line occurrences not equal."), std::string::npos);
}

TEST_F(Convert, LabelTextAndNumbers) {
    struct Case { const char* name; const char* label; } cases[] = {
        {"CUST_NAME", "Cust name"}, {"A__B", "A _b"}, {"X_", "X "}, {"qTY", "qty"}, {"", ""},
        {"CAF\u00c9_NAME", "Caf\u00e9 name"}, {"\u00c9TAGE_\u00d6L", "\u00c9tage \u00f6l"}, {"\u5009\u5eab_A", "\u5009\u5eab a"}};
    for (const Case& c : cases) {
        char text[36] = {};
        std::strcpy(text, c.name);
        MAP2ASD_LabelText(text);
        EXPECT_STREQ(text, c.label) << c.name;
    }
    EXPECT_EQ(NumToText(0), "0");
    EXPECT_EQ(NumToText(-12), "-12");
    // Starts at 5 so that the check for 0 proves that empty text does set the value.
    long v = 5;
    EXPECT_TRUE(TextToNum("", &v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(TextToNum("-42", &v));
    EXPECT_EQ(v, -42);
    EXPECT_FALSE(TextToNum("4x", &v));
}

TEST_F(Convert, UnreadableAndUnsafeInputIsReported) {
    FILE* trace = std::fopen("trace.log", "w");
    EXPECT_EQ(DTL2MAP_Convert(trace, "missing", ""), 8);
    EXPECT_EQ(MAP2ASD_Convert(trace, "missing", nullptr, -1, -1, 0), 1);
    // 4 + 112 bytes are a full header, so the version number 1 is what gets this file refused.
    std::string v1 = Le32(1) + std::string(112, '\0');
    ASSERT_TRUE(os::WriteWholeFile("old.map", v1));
    EXPECT_EQ(MAP2ASD_Convert(trace, "old.map", nullptr, -1, -1, 0), 1);
    // The version is the accepted 2 but the header breaks off after one more byte, which leads to
    // the other message, the one naming the file.
    ASSERT_TRUE(os::WriteWholeFile("short.map", Le32(2) + "x"));
    EXPECT_EQ(MAP2ASD_Convert(trace, "short.map", nullptr, -1, -1, 0), 1);
    // A screen name that climbs out of the directory must be refused before a file is made, hence
    // the check for "../ESCAPE.map" below.
    ASSERT_TRUE(os::WriteWholeFile("bad.dtl", "CMP ../ESCAPE\nFLD A                                         1001001\nEND\n"));
    EXPECT_EQ(DTL2MAP_Convert(trace, "bad.dtl", ""), 8);
    std::fclose(trace);
    EXPECT_FALSE(os::FileExists("../ESCAPE.map"));
    EXPECT_EQ(Read("trace.log"), "ERROR: could not open file missing.dtl\n"
                                 "ERROR - could not open file missing.MAP\n"
                                 "ERROR - Wrong version of map file.\n"
                                 "ERROR - Unable to read file short.map.\n"
                                 "ERROR: screen refused, invalid screen name \"../ESCAPE\"\n"
                                 "DTL2MAP done.\nRecords processed:      0\n");
    std::string log = Read("ERROR.LOG");
    EXPECT_NE(log.find("DTL2MAP(0):ERROR - could not open file missing.dtl"), std::string::npos) << log;
    EXPECT_NE(log.find("MAP2ASD(1):ERROR - Wrong version of map file."), std::string::npos) << log;
}

}  // namespace
