// End to end: a program loads the build library by its name and builds both blocks of an ASD
// file with the project's template; the scripts compile with panelcc and the kit opens their
// windows with the widgets, names and positions of the layout.
#include <algorithm>
#include <cstdio>

#include "formsmith/tests/fixture.h"

namespace {

using fsmtest::Data;
using fsmtest::LogEntries;
using fsmtest::Read;
using fsmtest::Write;

const std::string kBin = std::string(HL_BINARY_DIR) + "/bin/";
const std::string kTemplates = std::string(HL_TEST_DATA) + "/../../templates/";

int RunProgram(const std::vector<std::string>& argv) { return os::StartProcess(argv, true); }

class EndToEnd : public fsmtest::WorkDir {
protected:
    void Compile(const std::string& script, const std::string& library) {
        ASSERT_EQ(RunProgram({kBin + "panelcc", script, "-o", library}), 0) << script << "\n" << Read(script);
    }
    static VOBJ_Rect RectOf(void* window, const char* name) {
        VOBJ_Rect rect{};
        void* object = PANEL_FindObject(window, name);
        EXPECT_NE(object, nullptr) << name;
        if (object) VOBJ_GetRect(object, &rect);
        return rect;
    }
};

TEST_F(EndToEnd, DriverBuildsScriptsThatTheKitOpens) {
    Write("RC200.TXT", Read(kTemplates + "RC200.TXT"));
    Write("two.asd", Data("two.asd"));
    Compile(kTemplates + "APPLFONT.rc", "APPLFONT.dat");
    Compile(kTemplates + "RCBDATA.rc", "RCBDATA.dat");
    ASSERT_TRUE(os::MakeDirectories("out"));

    ASSERT_EQ(RunProgram({kBin + "motbrun", "-r", "APPLFONT.dat", "-r", "RCBDATA.dat", "-d", "out", "-a", "-p", "two.asd"}),
              0);
    std::vector<std::string> log = LogEntries();
    for (const char* summary : {" FORMBAKE(0):FORMBAKE complete on ORDERS. 0 Errors. 0 Warnings.",
                                " FORMBAKE(0):FORMBAKE complete on CUSTOMERS. 0 Errors. 0 Warnings."})
        EXPECT_NE(std::find(log.begin(), log.end(), summary), log.end()) << summary << "\n" << Read("ERROR.LOG");
    EXPECT_EQ(std::count(log.begin(), log.end(), " FORMBAKE(0):Parse Tree Built."), 2);

    Compile("out/ORDERS.RC", "ORDERS.dat");
    Compile("out/CUSTOMERS.RC", "CUSTOMERS.dat");
    ASSERT_EQ(RES_LoadFile("ORDERS.dat"), 1);
    ASSERT_EQ(RES_LoadFile("CUSTOMERS.dat"), 1);

    void* orders = WIN_Load("ORDERS", "ORDERS");
    ASSERT_NE(orders, nullptr) << kit::DiagnosticText();
    WIN_Init(orders);
    WIN_Show(orders);
    // Text-area mode on the grid: each label sits left of its text edit, row by row.
    // Text-area mode on the grid: each label sits left of its text edit, 10 apart, row by row;
    // the check box asked for row 1, the list for row 6.
    struct Place { const char* name; int x, y, width; } places[] = {
        {"ORDNOLabel", 10, 0, 101},    // "Order Number" in KEYFONT: 12 * 8 + 5
        {"ORDNO", 121, 0, 72},         // 8 * 8 + 8
        {"ORDDATELabel", 203, 0, 96},  // "Date of Order" in DEFFONT: 13 * 7 + 5
        {"ORDDATE", 309, 0, 88},       // 10 * 8 + 8
        {"RUSH", 10, 20, 95},          // "Rush Order" in DATAFONT: 10 * 7 + 25
        {"SHIP", 407, 0, 78},          // "road" * 7 + 50
        {"CURLabel", 10, 60, 61},      // "Currency" in DEFFONT: 8 * 7 + 5; row 0 is full
        {"CUR", 81, 60, 127},          // "currency" * 7 + 9 (its longest item) * 7 + 8
        {"Lines", 10, 120, 189},       // 20 + 56 + 88 + 25
    };
    for (const Place& p : places) {
        VOBJ_Rect r = RectOf(orders, p.name);
        EXPECT_EQ(r.left, p.x) << p.name;
        EXPECT_EQ(r.top, p.y) << p.name;
        if (p.width) {
            EXPECT_EQ(r.right - r.left, p.width) << p.name;
        }
    }
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(orders, "ORDNOLabel")), "Order Number");
    EXPECT_NE(PANEL_FindObject(orders, "SHIP_1"), nullptr);
    EXPECT_NE(PANEL_FindObject(orders, "SHIP_2"), nullptr);

    void* receive = WIN_Load("ORDERS", "ORDERSRecv");
    ASSERT_NE(receive, nullptr);
    EXPECT_NE(PANEL_FindObject(receive, "OK"), nullptr);

    void* customers = WIN_Load("CUSTOMERS", "CUSTOMERS");
    ASSERT_NE(customers, nullptr);
    WIN_Init(customers);
    WIN_Show(customers);
    VOBJ_Rect list = RectOf(customers, "Lines");
    EXPECT_EQ(list.left, 10);
    EXPECT_EQ(list.top, 10);
    const std::vector<std::string>& journal = kit::Journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "open ORDERS \"Order entry\""), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "open CUSTOMERS \"Customers\""), journal.end());
    EXPECT_NE(Read("out/CUSTOMERS.RC").find("menu bar: MenuBar: \"CUSTMENU\""), std::string::npos);
}

bool S_Meet(const VOBJ_Rect& a, const VOBJ_Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The default build (no text areas, no positioning) of the order window: the controls lie on the
// rows their definition asks for without covering one another, every text edit has its label
// left of it, the radio buttons sit inside their group, the choice box carries its items and the
// window keeps its standard size.
TEST_F(EndToEnd, DefaultBuildLaysTheWindowOutLikeItsDefinition) {
    Write("RC200.TXT", Read(kTemplates + "RC200.TXT"));
    Write("two.asd", Data("two.asd"));
    Compile(kTemplates + "APPLFONT.rc", "APPLFONT.dat");
    Compile(kTemplates + "RCBDATA.rc", "RCBDATA.dat");
    ASSERT_EQ(RunProgram({kBin + "motbrun", "-r", "APPLFONT.dat", "-r", "RCBDATA.dat", "two.asd"}), 0);
    Compile("ORDERS.RC", "ORDERS.dat");
    ASSERT_EQ(RES_LoadFile("ORDERS.dat"), 1);
    void* orders = WIN_Load("ORDERS", "ORDERS");
    ASSERT_NE(orders, nullptr) << kit::DiagnosticText();
    WIN_Init(orders);
    VOBJ_Rect frame{};
    VOBJ_GetRect(orders, &frame);
    EXPECT_EQ(frame.right - frame.left, 620);
    EXPECT_EQ(frame.bottom - frame.top, 400);

    void* panel = PANEL_FindObject(orders, "HDRSPanel");
    ASSERT_NE(panel, nullptr);
    std::vector<std::pair<std::string, VOBJ_Rect>> placed;
    for (int i = 0; i < RES_GetChildCount(panel); ++i) {
        void* child = RES_GetChild(panel, i);
        VOBJ_Rect r{};
        VOBJ_GetRect(child, &r);
        for (const auto& [name, other] : placed)
            EXPECT_FALSE(S_Meet(r, other)) << RES_GetName(child) << " covers " << name;
        placed.emplace_back(RES_GetName(child), r);
    }
    EXPECT_EQ(RectOf(orders, "RUSH").top, 20);   // the row the definition asked for
    for (const char* field : {"ORDNO", "ORDDATE"}) {
        VOBJ_Rect edit = RectOf(orders, field), label = RectOf(orders, (std::string(field) + "Label").c_str());
        EXPECT_EQ(label.top, edit.top) << field;
        EXPECT_LE(label.right, edit.left) << field;
        EXPECT_GT(label.right - label.left, 0) << field;
    }
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(orders, "ORDNOLabel")), "Order Number");

    void* ship = PANEL_FindObject(orders, "SHIP");
    VOBJ_Rect group{};
    VOBJ_GetRect(ship, &group);
    for (const char* button : {"SHIP_1", "SHIP_2"}) {
        void* radio = PANEL_FindObject(orders, button);
        ASSERT_NE(radio, nullptr) << button;
        EXPECT_EQ(RES_GetParent(radio), ship) << button;
        VOBJ_Rect r{};
        VOBJ_GetRect(radio, &r);
        EXPECT_LE(r.right, group.right - group.left) << button;
        EXPECT_LE(r.bottom, group.bottom - group.top) << button;
    }
    void* currency = PANEL_FindObject(orders, "CUR");
    ASSERT_EQ(CBOX_GetCount(currency), 2);
    CBOX_GoToIndex(currency, 1);
    EXPECT_STREQ(CBOX_GetCurText(currency), "{Eur}Euro");
    // The list's heading row holds the columns' headings, a "_" parting a heading's lines.
    void* lines = PANEL_FindObject(orders, "Lines");
    EXPECT_STREQ(LBOX_GetText(lines, 0, 1), "Item\nCode");
    EXPECT_STREQ(LBOX_GetText(lines, 0, 2), "Amount");
    // Drawn, nothing is outside, covered, cut or unlabelled.
    setenv("HL_KIT_PICTURES", "pictures", 1);
    WIN_Show(orders);
    unsetenv("HL_KIT_PICTURES");
    const std::vector<std::string>& journal = kit::Journal();
    // Pictures are numbered through the process: another case may have drawn before this one.
    EXPECT_NE(std::find_if(journal.begin(), journal.end(),
                           [](const std::string& line) { return line.rfind("picture ORDERS \"", 0) == 0 &&
                                                                line.find("-ORDERS-open.png\"") != std::string::npos; }),
              journal.end());
    for (const std::string& line : journal) EXPECT_NE(line.rfind("layout ", 0), 0u) << line;
}

// A list asking for more rows than a list holds keeps the most it holds, with a counted warning,
// instead of losing all its rows in the kit; a list pushed to the grid's last row lies inside its
// scroll panel, which grows to hold it and scrolls to it (a warning names it).
TEST_F(EndToEnd, OversizedListsKeepTheirRowsInsideTheirPanel) {
    Write("RC200.TXT", Read(kTemplates + "RC200.TXT"));
    Compile(kTemplates + "APPLFONT.rc", "APPLFONT.dat");
    Compile(kTemplates + "RCBDATA.rc", "RCBDATA.dat");
    struct Case { const char* rows; int columns; int kept; bool warned; } cases[] = {
        {"40000", 1, 32767, true}, {"40000", 40, 26214, true}, {"32767", 1, 32767, false}, {"5", 2, 5, false},
    };
    for (const Case& c : cases) {
        std::string asd = "@TABLE=\"BIG\"\n@LABEL=\"Big\"\n@HEADER\n@TEXTEDIT\n@FIELD=\"A\"\n@LABEL=\"a\"\n"
                          "@WIDTH=4\n@JUST=L\n@LINE\n@ROWS=" + std::string(c.rows) + "\n@YCOORD=199\n";
        for (int col = 1; col <= c.columns; ++col)
            asd += "@COLUMN=" + std::to_string(col) + "\n@FIELD=\"F" + std::to_string(col) +
                   "\"\n@HEADING=\"H\"\n@WIDTH=2\n@JUST=L\n";
        Write("big.asd", asd + "@END\n");
        std::remove("ERROR.LOG");
        ASSERT_EQ(RunProgram({kBin + "motbrun", "-r", "APPLFONT.dat", "-r", "RCBDATA.dat", "big.asd"}), 0);
        std::string log = Read("ERROR.LOG");
        EXPECT_EQ(log.find("WARNING - ROWS " + std::string(c.rows) + " is more than a list of " +
                           std::to_string(c.columns) + " columns holds: " + std::to_string(c.kept) + " written") !=
                      std::string::npos,
                  c.warned)
            << log;
        // The list on the grid's last row lies beyond what the window shows: named, as a warning.
        EXPECT_NE(log.find("WARNING - Lines lies beyond what the window shows"), std::string::npos) << log;
        EXPECT_NE(log.find(c.warned ? "0 Errors. 2 Warnings" : "0 Errors. 1 Warnings"), std::string::npos) << log;
        Compile("BIG.RC", "BIG.dat");
        ASSERT_EQ(RES_LoadFile("BIG.dat"), 1);
        void* window = WIN_Load("BIG", "BIG");
        ASSERT_NE(window, nullptr) << kit::DiagnosticText();
        void* lines = PANEL_FindObject(window, "Lines");
        EXPECT_EQ(LBOX_GetNRows(lines), c.kept) << c.rows;
        EXPECT_EQ(LBOX_GetNCols(lines), c.columns) << c.rows;
        VOBJ_Rect list = RectOf(window, "Lines"), panel = RectOf(window, "HDRSPanel");
        EXPECT_EQ(list.top, 199 * 20);
        EXPECT_LE(list.bottom, panel.bottom - panel.top) << c.rows;
        WIN_Close(window);
        RES_UnloadModule("BIG");
    }
}

// Backslashes, a doubled quote and a trailing backslash in a label: the script compiles and the
// kit reads the label's own text back.
TEST_F(EndToEnd, LabelsWithBackslashesCompileAndReadBack) {
    Write("RC200.TXT", Read(kTemplates + "RC200.TXT"));
    Write("bs.asd", "@TABLE=\"BS\"\n@LABEL=\"Debit\\Credit \"\"x\"\" C:\\\"\n@END\n");
    Compile(kTemplates + "APPLFONT.rc", "APPLFONT.dat");
    Compile(kTemplates + "RCBDATA.rc", "RCBDATA.dat");
    ASSERT_EQ(RunProgram({kBin + "motbrun", "-r", "APPLFONT.dat", "-r", "RCBDATA.dat", "bs.asd"}), 0);
    Compile("BS.RC", "BS.dat");
    ASSERT_EQ(RES_LoadFile("BS.dat"), 1);
    void* window = WIN_Load("BS", "BS");
    ASSERT_NE(window, nullptr) << kit::DiagnosticText();
    EXPECT_STREQ(WIN_GetTitle(window), "Debit\\Credit \"x\" C:\\");
}

// A label's width is what the renderer draws, in every script: a Hebrew label of 7 letters (13
// bytes) is about as wide as 7 Latin letters, not measured byte by byte.
TEST_F(EndToEnd, LabelsOfOtherScriptsAreAsWideAsTheyAreDrawn) {
    Write("RC200.TXT", Read(kTemplates + "RC200.TXT"));
    Write("uni.asd", "@TABLE=\"UNI\"\n@LABEL=\"UNI\"\n@HEADER\n@LABEL=\"Head\"\n"
                     "@TEXTEDIT\n@FIELD=\"LAT\"\n@LABEL=\"abcdefg\"\n@WIDTH=10\n"
                     "@TEXTEDIT\n@FIELD=\"HEB\"\n@LABEL=\"\u05e9\u05dd \u05dc\u05e7\u05d5\u05d7\"\n@WIDTH=10\n@END\n");
    Compile(kTemplates + "APPLFONT.rc", "APPLFONT.dat");
    Compile(kTemplates + "RCBDATA.rc", "RCBDATA.dat");
    ASSERT_EQ(RunProgram({kBin + "motbrun", "-r", "APPLFONT.dat", "-r", "RCBDATA.dat", "uni.asd"}), 0);
    Compile("UNI.RC", "UNI.dat");
    ASSERT_EQ(RES_LoadFile("UNI.dat"), 1);
    void* window = WIN_Load("UNI", "UNI");
    ASSERT_NE(window, nullptr) << kit::DiagnosticText();
    VOBJ_Rect latin = RectOf(window, "LATLabel"), hebrew = RectOf(window, "HEBLabel");
    int latinWidth = latin.right - latin.left, hebrewWidth = hebrew.right - hebrew.left;
    EXPECT_GT(hebrewWidth, 20) << Read("UNI.RC");
    EXPECT_LT(hebrewWidth, latinWidth + latinWidth / 2) << Read("UNI.RC");
}

// One definition of the layout table: a control per word, its kind first (T text edit, R radio
// group, C combo box, K check, L the list), then its row or "-" for none, an "x" with a column and
// a "w" with a text edit's width in characters (10 when not given).
std::string S_LayoutBlock(const std::string& table, const std::string& words) {
    std::string head, line;
    int n = 0;
    size_t at = 0;
    while (at < words.size()) {
        size_t end = words.find(' ', at);
        if (end == std::string::npos) end = words.size();
        std::string word = words.substr(at, end - at);
        at = end + 1;
        std::string place, field = word.substr(0, 1) + std::to_string(++n);
        size_t w = word.find('w'), x = word.find('x');
        std::string width = w == std::string::npos ? "10" : word.substr(w + 1);
        std::string row = word.substr(1, std::min(x, w) == std::string::npos ? std::string::npos : std::min(x, w) - 1);
        if (row != "-") place += "@YCOORD=" + row + "\n";
        if (x != std::string::npos) place += "@XCOORD=" + word.substr(x + 1, w == std::string::npos ? std::string::npos : w - x - 1) + "\n";
        switch (word[0]) {
        case 'T': head += "@TEXTEDIT\n@FIELD=\"" + field + "\"\n@LABEL=\"field " + field + "\"\n@WIDTH=" + width + "\n" + place; break;
        case 'K': head += "@CHECK\n@FIELD=\"" + field + "\"\n@LABEL=\"check " + field + "\"\n@ON=\"Y\"\n@OFF=\"N\"\n" + place; break;
        case 'R':
            head += "@RADIO\n@FIELD=\"" + field + "\"\n@LABEL=\"zone\"\n" + place +
                    "@VALUE=\"A\"\n@LABEL=\"ambient\"\n@VALUE=\"C\"\n@LABEL=\"chilled\"\n@VALUE=\"F\"\n@LABEL=\"frozen\"\n";
            break;
        case 'C':
            head += "@CBOX\n@FIELD=\"" + field + "\"\n@LABEL=\"unit of measure\"\n" + place +
                    "@CITEM=\"E\"\n@LABEL=\"Each\"\n@CITEM=\"P\"\n@LABEL=\"Pallet of twelve\"\n";
            break;
        case 'L':
            line = "@LINE\n@LABEL=\"Lines\"\n@ROWS=3\n" + place +
                   "@COLUMN=1\n@FIELD=\"SKU\"\n@HEADING=\"SKU\"\n@LABEL=\"sku\"\n@WIDTH=12\n@JUST=L\n";
            break;
        }
    }
    return "@TABLE=\"" + table + "\"\n@LABEL=\"" + table + "\"\n@HEADER\n@LABEL=\"Head\"\n" + head + line + "@END\n";
}

// Definitions that give some controls a row (and a column) and leave others without, built in
// every mode: each built window passes the kit's layout check, with nothing lying on anything
// else, every field labelled beside or above it and nothing outside its panel, and a click at a
// field's centre lands on that field.
TEST_F(EndToEnd, DefinitionsMixingGivenAndMissingRowsBuildCleanWindows) {
    Write("RC200.TXT", Read(kTemplates + "RC200.TXT"));
    Compile(kTemplates + "APPLFONT.rc", "APPLFONT.dat");
    Compile(kTemplates + "RCBDATA.rc", "RCBDATA.dat");
    const char* definitions[] = {
        "T1 R- L-",                  // a radio group without a row after a field on row 1
        "T0 T1 T2 T3 R- C- K- L-",   // converted fields with rows, controls added by hand
        "T- R- C- K- T- L-",
        "R- T1 T1 K1 L0",
        "T3 R0 C- L1",
        "C- C- R- R- T0 L-",
        "T5 K- R2 C0 L3",
        "T0x40 R-x10 C1x5 K-x300 L-",
        "K0 K0 K0 K0 K0 K0 R0 R1 T2 L-",
        "C4 T3 R2 T1 T0 L2",
        "T0 T1 T2 T4 T6 T8 T10 T12 T14 T16 T18 T20 T21 T22 T23w70 L-",   // a 24-line host screen, its error line last
        "T0w70 T0w5 T1w30 L-",                      // a field wider than its row beside a short one
        "T0w99999999999 T0w5 T1 L-",                // the widest width a definition can ask for
        "K0 K0 K0 T0w30 T0w30 T0w30 T0w30 L-",      // rows filled to their last pixel
        "T0 T23 T46 T60 T199 L-",                   // rows past the screen's, down to the grid's last
        ("T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 "
         "T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 T198 L-"),   // a crowded row
    };
    struct Mode { const char* prefix; std::vector<std::string> flags; } modes[] = {
        {"P", {"-p"}}, {"N", {}}, {"A", {"-a", "-p"}}, {"B", {"-a"}},
    };
    std::vector<std::string> tables;
    for (const Mode& mode : modes) {
        std::string asd;
        for (size_t i = 0; i < std::size(definitions); ++i) {
            tables.push_back(mode.prefix + std::to_string(i));
            asd += S_LayoutBlock(tables.back(), definitions[i]);
        }
        Write(std::string(mode.prefix) + ".asd", asd);
        std::vector<std::string> argv = {kBin + "motbrun", "-r", "APPLFONT.dat", "-r", "RCBDATA.dat"};
        argv.insert(argv.end(), mode.flags.begin(), mode.flags.end());
        argv.push_back(std::string(mode.prefix) + ".asd");
        ASSERT_EQ(RunProgram(argv), 0);
    }
    std::string log = Read("ERROR.LOG");
    // A field wider than a row is cut to the row, and the build says so (a text area of 70
    // characters stands on a row of its own and fits).
    for (const char* wide : {"P11", "N11", "P12", "N12", "A12", "B12"})
        EXPECT_NE(log.find("FORMBAKE complete on " + std::string(wide) + ". 0 Errors. 1 Warnings."), std::string::npos) << wide;
    EXPECT_NE(log.find("SRTRC(1):WARNING - T1 is 629 pixels wide, more than a row holds: 580 written"), std::string::npos) << log;
    // Windows no larger than the screen, whose panels scroll to what lies beyond: the build names
    // each control past what the window shows, as a warning.
    for (const char* mode : {"P", "N", "A", "B"}) {
        std::string tall = std::string(mode) + "14", crowded = std::string(mode) + "15";
        for (const std::string& table : {tall, crowded}) {
            std::string rc = Read(table + ".RC");
            size_t width = rc.find("width = "), height = rc.find("height = ");
            ASSERT_NE(height, std::string::npos) << rc;
            EXPECT_LE(std::stoi(rc.substr(width + 8)), 1024) << table;
            EXPECT_LE(std::stoi(rc.substr(height + 9)), 768 - 24) << table;
        }
        EXPECT_NE(log.find("WARNING - T5 lies beyond what the window shows"), std::string::npos) << log;
        EXPECT_EQ(log.find("FORMBAKE complete on " + tall + ". 0 Errors. 0 Warnings."), std::string::npos) << log;
        EXPECT_EQ(log.find("FORMBAKE complete on " + crowded + ". 0 Errors. 0 Warnings."), std::string::npos) << log;
    }
    for (const std::string& table : tables) {
        EXPECT_NE(log.find("FORMBAKE complete on " + table + ". 0 Errors."), std::string::npos) << table << "\n" << log;
        fsmtest::LoadModule(Read(table + ".RC"));
        void* window = WIN_Load(table.c_str(), table.c_str());
        ASSERT_NE(window, nullptr) << table << " " << kit::DiagnosticText();
        WIN_Init(window);
        setenv("HL_KIT_PICTURES", "pictures", 1);   // drawn, and its layout checked
        WIN_Show(window);
        unsetenv("HL_KIT_PICTURES");
    }
    int drawn = 0;
    for (const std::string& line : kit::Journal()) {
        EXPECT_NE(line.rfind("layout ", 0), 0u) << line;
        EXPECT_NE(line.rfind("clickmap ", 0), 0u) << line;   // a click on a field lands on that field
        if (line.rfind("picture ", 0) == 0) ++drawn;
    }
    EXPECT_EQ(drawn, static_cast<int>(tables.size()));
}

}  // namespace
