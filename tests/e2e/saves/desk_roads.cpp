// The desktop program's save roads: its options and settings, the profile, bookmarks, sticky
// notes, the business-function hierarchy, the to-do list and the scratch pad, each run under
// the fault shim through hldesk on a copy of the demo installation.
#include <sqlite3.h>

#include <algorithm>
#include <regex>

#include "tests/e2e/saves/bound_windows.h"
#include "tests/e2e/saves/desk_roads.h"
#include "utilbox/parse.h"

namespace {

using namespace saves;
using namespace saves::desk;

// The options' applications: each name must go with its own command.
std::string DeskApplications(const Install& in) {
    int count = std::atoi(DeskIniValue(in, "User Options", "NumApps").c_str());
    std::string last;
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        std::string name = DeskIniValue(in, "User Options", ("App" + n).c_str());
        if (DeskIniValue(in, "User Options", ("Path1App" + n).c_str()) != "/bin/" + name) return "torn";
        last = name;
    }
    return last;
}

// The business function "Vendors" given the value as its description, in its properties.
std::string DeskDescribeVendors(const std::string& v) {
    return "node Win1.Tree \" Business Areas \"\nnode Win1.Tree \"Purchasing\"\nnode Win1.Tree \"Vendors\"\n"
           "popup 1580\nrclick Win1.Tree \"Vendors\"\ntype Properties1.Info \"" + v + "\"\npress Properties1.OK\n";
}

// The hierarchy file's description of "Vendors", when the file is whole.
std::string DeskHierarchy(const Install& in, const std::string& name) {
    std::string text;
    if (!os::FileExists(in.At(name))) return "";
    if (!os::ReadWholeFile(in.At(name), text) || !Has(text, "[BA2]")) return "torn";
    char value[256] = "";
    ParseGetVarValue(in.At(name).c_str(), "BF1.BA1", "Info", value, nullptr);
    return DeskLatest({value});
}

// The vendor V100's name on the host, "torn" when the host database cannot be read.
std::string DeskVendorName(const Install& in) {
    sqlite3* db = nullptr;
    std::vector<std::string> texts;
    bool ok = sqlite3_open_v2(in.At("host.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "SELECT value FROM table_key_header_values WHERE table_name = 'VEND' AND "
                                      "row_key = 'V100' AND field_name = 'VEND_NAME'", -1, &st, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(st) == SQLITE_ROW) texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok ? DeskLatest(texts) : "torn";
}

// The vendor V100's name on the host as it is stored (the last of its values).
std::string DeskVendorNameStored(const Install& in) {
    sqlite3* db = nullptr;
    std::string text = "torn";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(in.At("host.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM table_key_header_values WHERE table_name = 'VEND' AND "
                               "row_key = 'V100' AND field_name = 'VEND_NAME'", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return text;
}

std::vector<Road> DeskRoads() {
    Launcher desk = DeskLauncher(kDeskSignOn);
    return {
        {"hldesk: Tools > Options, an application added, kept at exit", desk, "*DEMO.INI*",
         [](const std::string& v) {
             return "choose Win1 1552\nclick Win1.Bot\ntype Win1.Name \"" + v + "\"\ntype Win1.Path \"/bin/" + v +
                    "\"\npress Win1.Add\npress Win1.OK\n";
         },
         nullptr, "could not be saved", DeskApplications},
        {"hldesk: Save Profile after the server's sign-on", DeskLauncher(kDeskChangedSignOn), "*DEMO.PRO*",
         [](const std::string&) { return "type Win3.STEd2 \"demo1234\"\npress Win3.PBut2\n"; },
         Script("type Win3.STEd2 \"demo1234\"\npress Win3.PBut2\n"), "profile could not be saved to DEMO.PRO",
         [](const Install& in) {
             std::string text;
             if (!os::ReadWholeFile(in.At("DEMO.PRO"), text) || text.empty()) return std::string("torn");
             return std::string(text == ReadText(std::string(HL_BINARY_DIR) + "/demo-image/DEMO.PRO") ? "" : "saved");
         },
         {}, "saved"},
        {"hldesk: Save Profile, the user's first profile", DeskLauncher(kDeskChangedSignOn), "*DEMO.PRO*",
         [](const std::string&) { return "type Win3.STEd2 \"demo1234\"\npress Win3.PBut2\n"; },
         Script("type Win3.STEd2 \"demo1234\"\npress Win3.PBut2\n"), "profile could not be saved to DEMO.PRO",
         [](const Install& in) {
             std::string text;
             if (!os::FileExists(in.At("DEMO.PRO"))) return std::string("");
             return std::string(os::ReadWholeFile(in.At("DEMO.PRO"), text) && !text.empty() ? "saved" : "torn");
         },
         {}, "saved", {}, true, false, [](const Install& in) { os::RemoveFile(in.At("DEMO.PRO")); }},
        {"hldesk: Window > Add Bookmark", desk, "*bmarks.btf*",
         [](const std::string& v) {
             return kDeskOpenVendor + "choose Win1 1609\ntype Win1.TEDName \"" + v + "\"\npress Win1.OK\n";
         },
         Script("press Win1.OK\n"), "Could not create bookmark", [](const Install& in) { return DeskRecordsLatest(in, "bmarks.btf"); },
         {}, "",
         // The bookmarks' file is made at the first start.
         [desk](const Install& in) { desk(in, "", {}); }, true},
        {"hldesk: Sticky Note > Save", desk, "*stkynote.btf*",
         [](const std::string& v) { return kDeskOpenVendor + "choose Win1 7001\ntype Win1.Note \"note " + v + "\"\npress Win1.Save\n"; },
         Script("press Win1.Save\n"), "Error accessing Sticky Note data file",
         [](const Install& in) { return DeskRecordsLatest(in, "stkynote.btf"); }, {}, "",
         // The notes' file is made when a note is first opened.
         [desk](const Install& in) { desk(in, kDeskOpenVendor + "choose Win1 7001\npress Win1.Close\n", {}); }, true},
        {"hldesk: navigator pop-up > Save now", desk, "*DEMO.INI*",
         [](const std::string& v) {
             // The value is the navigator's width, which the save keeps.
             return "node Win1.Tree \" Go To \"\nchoose Win1 1693\ndump Win1\n" + std::string(v.empty() ? "" : "");
         },
         Script("choose Win1 1693\n"), "Navigator could not be saved",
         [](const Install& in) { return DeskIniValue(in, "User Options", "LastSelectedActObj").empty() ? "" : "saved"; },
         {" Navigator saved "}, "saved"},
        {"hldesk: Business Functions > Save", desk, "*DEMO.BF*",
         [](const std::string& v) { return DeskDescribeVendors(v) + "popup 1578\nrclick Win1.Tree \"Vendors\"\n"; },
         Script("popup 1578\nrclick Win1.Tree \"Vendors\"\n"), "Business Functions could not be saved to",
         [](const Install& in) { return DeskHierarchy(in, "DEMO.BF"); }},
        {"hldesk: Business Functions saved at exit", desk, "*DEMO.BF*",
         // The exit's question is answered by the launcher; the hierarchy's own by this one.
         [](const std::string& v) { return DeskDescribeVendors(v) + "answer yes\n"; }, nullptr,
         "Business Functions could not be saved to", [](const Install& in) { return DeskHierarchy(in, "DEMO.BF"); }},
        {"hldesk: Business Functions > Save As", desk, "*COPY-*",
         [](const std::string& v) {
             return DeskDescribeVendors(v) + "popup 1579\nrclick Win1.Tree \"Vendors\"\nfile \"@DEMO@/COPY-" + v + ".bf\"\n";
         },
         [](const std::string& v) { return "popup 1579\nrclick Win1.Tree \"Vendors\"\nfile \"@DEMO@/COPY-" + v + ".bf\"\n"; },
         "Business Functions could not be saved to",
         [](const Install& in) {
             std::string latest;
             for (const std::string& name : os::ListDirectory(in.demo)) {
                 if (name.rfind("COPY-", 0) != 0) continue;
                 std::string held = DeskHierarchy(in, name);
                 if (held == "torn" || held != name.substr(5, name.size() - 8)) return std::string("torn");
                 if (latest.empty() || std::stoi(held.substr(1)) > std::stoi(latest.substr(1))) latest = held;
             }
             return latest;
         }},
        {"hldesk: To Do List > Save and Close", desk, "*DEMO.tdl*",
         [](const std::string& v) {
             return "choose Win1 7002\nclick Win1.List 1 1\nselect Win1.List 1 3\ntype Win1.List \"task " + v +
                    "\"\npress Win1.Buttons.SaveClose\n";
         },
         Script("press Win1.Buttons.SaveClose\n"), "Error opening file", [](const Install& in) { return DeskTextFile(in, "DEMO.tdl"); }},
        {"hldesk: Scratch Pad Setup > Save and Close", desk, "*SPAD.INI*",
         [](const std::string& v) {
             return "choose Win1 7006\nclick Win1.List 1 1\ntype Win1.List \"pad " + v + "\"\npress Win1.SaveClose\ndump Win1\n";
         },
         Script("press Win1.SaveClose\n"), "Could not open Scratch Pad file",
         [](const Install& in) { return DeskTextFile(in, "SPAD.INI"); }, {}, "",
         [](const Install& in) { os::WriteWholeFile(in.At("SPAD.INI"), "[LIST]\n[ENTRIES]\npad=first\n"); }},
        {"hldesk: Document Selection > Save", desk, "*DEMO.wfl*",
         [](const std::string& v) {
             return "node Win1.Tree \" Go To \"\nnode Win1.Tree \"Listings\"\ntype Win1.Code \"dselset\"\nenter Win1.Code\n"
                    "type DocSelection.Fields.VEND_NUM \"" + v + "\"\npress DocSelection.Save\nfile @DEMO@/DEMO.wfl\n"
                    "dump DocSelection\n";
         },
         Script("press DocSelection.Save\nfile @DEMO@/DEMO.wfl\n"), "Unable to Save Document Selections",
         [](const Install& in) { return DeskTextFile(in, "DEMO.wfl"); }},
        {"hldesk: Transaction Selection > Save", desk, "*DEMO.wfl*",
         [](const std::string& v) {
             return "node Win1.Tree \" Go To \"\nnode Win1.Tree \"Listings\"\ntype Win1.Code \"transel\"\nenter Win1.Code\n"
                    "type TranSel_NoFend.VEND_NUM \"" + v + "\"\npress TranSel_NoFend.Save\nfile @DEMO@/DEMO.wfl\n"
                    "dump TranSel_NoFend\n";
         },
         Script("press TranSel_NoFend.Save\nfile @DEMO@/DEMO.wfl\n"), "Unable to Save Transaction Selections",
         [](const Install& in) { return DeskTextFile(in, "DEMO.wfl"); }},
        {"hldesk: Vendor Maintenance > Store (a host row)", desk, "*host.db*",
         [](const std::string& v) { return kDeskOpenVendor + "type Win1.VEND_NAME \"Vendor " + v + "\"\n@ARM@\nchoose Win1 1011\ndump Win1\n"; },
         Script("choose Win1 1011\n"), "disk", DeskVendorName, {}, "", {}, true, true},
    };
}

// The roads in two halves, which CTest's two entries run side by side.
void DeskRunHalf(size_t half) {
    std::vector<Road> roads = DeskRoads();
    for (size_t i = half; i < roads.size(); i += 2) RunRoad(roads[i]);
}

// The vendor's name (30 characters) on the host.
TEST(BoundFields, Desktop) {
    ExpectBoundFieldKeeps({"hldesk: Vendor Maintenance, the vendor's name", DeskLauncher(kDeskSignOn), 30,
                           [](const std::string& v) { return kDeskOpenVendor + "type Win1.VEND_NAME \"" + v + "\"\nchoose Win1 1011\n"; },
                           DeskVendorNameStored, kDeskSignOn + kDeskOpenVendor + "dump Win1\n"});
}

// A bound field of a table window, as its window's resource declares it: a header field (CTEd)
// or a grid's text column (ColSp) that is neither the table's key nor protected, with its length.
struct DeskBoundField {
    std::string control;   // the CTEd, or the grid
    int column = 0;        // the grid's column, 0 for a header field
    int length = 0;        // characters
};

struct DeskTableWindow {
    std::string module;
    std::vector<DeskBoundField> fields;
};

// The installation's table windows that store (a Store item, 1011, in their menus) and their bound
// fields, read from the windows' resources; the table's key fields from the host's dictionary.
std::vector<DeskTableWindow> DeskStoringWindows(const Install& in) {
    std::vector<DeskTableWindow> windows;
    const std::string folder = std::string(HL_SOURCE_DIR) + "/demo/desktop";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".rc") names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    sqlite3* db = nullptr;
    sqlite3_open_v2(in.At("host.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const std::string& name : names) {
        std::string text = ReadText(name);
        if (!std::regex_search(text, std::regex("id = 1011\\b"))) continue;
        DeskTableWindow w{fs::path(name).stem().string(), {}};
        std::string keys;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key_fields FROM host_tables WHERE table_name = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, w.module.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)) keys = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        std::smatch m;
        std::regex cted("CTEd (\\w+) \\{ maxchars = (\\d+)");
        for (auto it = text.cbegin(); std::regex_search(it, text.cend(), m, cted); it = m.suffix().first)
            if ((" " + keys + " ").find(" " + m[1].str() + " ") == std::string::npos) w.fields.push_back({m[1], 0, std::stoi(m[2])});
        std::regex grid("CLBox (\\w+) \\{[^}]*ColSpecs = \\(([^)]*)\\)");
        if (std::regex_search(text, m, grid)) {
            std::string control = m[1], specs = m[2];
            int column = 0;
            std::regex spec("\\w+\\.(\\w+)");
            for (auto it = specs.cbegin(); std::regex_search(it, specs.cend(), m, spec); it = m.suffix().first) {
                ++column;
                std::smatch col;
                if (!std::regex_search(text, col, std::regex("object " + m[1].str() + " : ColSp \\{([^}]*)\\}"))) continue;
                std::string body = col[1];
                std::smatch width;
                // A key, a protected column and a date (its mask takes digits only) take no text.
                if (Has(body, "Key = 1") || Has(body, "Protected = 1") || Has(body, "Type = \"D\"") || Has(body, "MaskString") ||
                    !std::regex_search(body, width, std::regex("EditWidth = (\\d+)")))
                    continue;
                w.fields.push_back({control, column, std::stoi(width[1])});
            }
        }
        if (!w.fields.empty()) windows.push_back(w);
    }
    sqlite3_close(db);
    return windows;
}

// Every bound field of every table window of the installation that stores: each filled to its
// length with grapheme-rich text (one grapheme more first, which the field must refuse), stored by
// the window's own Store, and shown whole by a Read in a second run.
TEST(BoundFields, DesktopTableWindows) {
    Install install;
    std::vector<DeskTableWindow> windows = DeskStoringWindows(install);
    ASSERT_FALSE(windows.empty());
    const std::string more = "\xE4\xB8\xAD";   // one grapheme more
    Launcher desk = DeskLauncher(kDeskSignOn);
    for (const DeskTableWindow& w : windows) {
        SCOPED_TRACE(w.module);
        std::string lower = w.module;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string open = "node Win1.Tree \" Go To \"\ntype Win1.Code \"" + lower + "\"\nenter Win1.Code\n"
                           "type Win1.VEND_NUM \"V100\"\nchoose Win1 1001\n";
        std::string edit = open, refusedChecks;
        for (const DeskBoundField& f : w.fields) {
            std::string value = GraphemeRichValue(f.length);
            if (f.column) {
                std::string cell = "click Win1." + f.control + " 1 " + std::to_string(f.column) + "\n";
                edit += cell + "type Win1." + f.control + " \"" + value + more + "\"\nenter Win1." + f.control + "\n";
            } else {
                edit += "type Win1." + f.control + " \"" + value + more + "\"\n";
            }
        }
        edit += "note full\ndump Win1\n";
        for (const DeskBoundField& f : w.fields) {
            std::string value = GraphemeRichValue(f.length);
            if (f.column)
                edit += "click Win1." + f.control + " 1 " + std::to_string(f.column) + "\ntype Win1." + f.control + " \"" + value +
                        "\"\nenter Win1." + f.control + "\n";
            else
                edit += "type Win1." + f.control + " \"" + value + "\"\n";
        }
        edit += "choose Win1 1011\nnote stored\ndump Win1\nclose Win1\n";
        Outcome stored = desk(install, edit, {});
        Outcome again = desk(install, open + "note shown\ndump Win1\nclose Win1\n", {});
        size_t full = stored.journal.find("note full"), shown = again.journal.find("note shown");
        ASSERT_NE(full, std::string::npos) << stored.journal << stored.output;
        ASSERT_NE(shown, std::string::npos) << again.journal << again.output;
        for (const DeskBoundField& f : w.fields) {
            std::string value = GraphemeRichValue(f.length);
            std::string name = f.control + (f.column ? " column " + std::to_string(f.column) : "");
            // One grapheme more is refused: the field holds the value, and never the value and more.
            EXPECT_FALSE(Has(stored.journal.substr(full), value + more)) << name << "\n" << stored.journal.substr(full);
            EXPECT_TRUE(Has(stored.journal.substr(full), value)) << name << "\n" << stored.journal.substr(full);
            EXPECT_TRUE(Has(again.journal.substr(shown), value)) << name << "\n" << again.journal.substr(shown);
        }
    }
}

// The invoice's text fields (a line's description of 30 characters, the document's text of 13
// lines of 60): filled to their length with grapheme-rich text after one grapheme more (refused
// by the field, told by the text), saved by the window's Save and shown whole in a second run.
// Its other fields take numbers, dates, flags and host codes, which no person's text is.
TEST(BoundFields, DesktopInvoice) {
    Install install;
    Launcher invoice = DeskLauncher(kDeskSignOn, {"--document", "FIN", "|||INV|AP|00000001|"});
    const std::string more = "\xE4\xB8\xAD", line = GraphemeRichValue(30), text = GraphemeRichValue(780);
    Outcome stored = invoice(install,
                             "type Win1.Lines.Row#2.DESCR \"" + line + more + "\"\nnote full\ndump Win1\n"
                             "type Win1.Lines.Row#2.DESCR \"" + line + "\"\nclick Win1.Header.VEND_NUM\nchoose Win1 65525\n"
                             "type TextTable.TEXT_LINE \"" + text + more + "\"\npress TextTable.OK\nnote told\n"
                             "click Win1.Header.VEND_NUM\nchoose Win1 65525\ntype TextTable.TEXT_LINE \"" + text + "\"\n"
                             "press TextTable.OK\nchoose Win1 2059\nnote saved\n", {});
    Outcome again = invoice(install, "note shown\ndump Win1\nclick Win1.Header.VEND_NUM\nchoose Win1 65525\ndump TextTable\n"
                                     "press TextTable.Cancel\nclose Win1\n", {});
    std::string full = stored.journal.substr(std::min(stored.journal.find("note full"), stored.journal.size()));
    EXPECT_TRUE(Has(full, "DESCR CTEd \"" + line + "\"")) << full;
    EXPECT_TRUE(Has(stored.journal, "The last 1 of 781 characters of the text do not fit its 13 lines")) << stored.journal;
    EXPECT_TRUE(Has(stored.journal, "Close the document window?")) << stored.journal;
    EXPECT_FALSE(Has(stored.journal, "\nerror ")) << stored.journal;
    std::string shown = again.journal.substr(std::min(again.journal.find("note shown"), again.journal.size()));
    EXPECT_TRUE(Has(shown, "DESCR CTEd \"" + line + "\"")) << shown;
    EXPECT_TRUE(Has(shown, "TEXT_LINE MultiTextEdit \"")) << shown;
    EXPECT_TRUE(Has(shown, text.substr(0, 120))) << shown;
}

// Every bound text field of the listings' selection windows, stored by their Save.
TEST(BoundFields, DesktopSelections) {
    const std::string listings = "node Win1.Tree \" Go To \"\nnode Win1.Tree \"Listings\"\ntype Win1.Code \"";
    ExpectBoundWindowsKeep({"hldesk", DeskLauncher(kDeskSignOn),
                            {{"DocSelection", listings + "dselset\"\nenter Win1.Code\n",
                              "press DocSelection.Save\nfile @DEMO@/DEMO.wfl\n", "close DocSelection\n", "close DocSelection\nanswer no\n"},
                             {"TranSel_NoFend", listings + "transel\"\nenter Win1.Code\n",
                              "press TranSel_NoFend.Save\nfile @DEMO@/DEMO.wfl\n", "close TranSel_NoFend\n", "close TranSel_NoFend\nanswer no\n"}}});
}

// Every bound text field of Window > Add Bookmark on a document, stored by its OK (a longer value than its record
// holds is refused whole, and the longest that fits is kept); the second run opens the bookmark (by
// its new name) from the navigator's bookmarks.
TEST(BoundFields, DesktopBookmark) {
    Launcher invoice = DeskLauncher(kDeskSignOn, {"--document", "FIN", "|||INV|AP|00000001|"});
    ExpectBoundWindowsKeep({"hldesk", invoice,
                            {{"Win1", "choose Win1 1609\n", "press Win1.OK\ndump Win1\n", "", "press Win1.Cancel\n", {},
                              // The record keeps the name in 32 bytes and the description in 255; the
                              // dialog tells on its status line what fits of a longer one.
                              [](const std::string& field) { return field == "TEDName" ? size_t{32} : size_t{255}; },
                              "too long: at most ",
                              "node Win1.Tree \" Bookmarks \"\nrclick Win1.Tree \" Bookmarks \"\npopup 1613\nnode Win1.DocumentTView \"" +
                                  BoundFitting(32, 32) + "\"\npopup 1611\nrclick Win1.Tree \" Bookmarks \"\n"}},
                            // The bookmarks' file is made at the first start.
                            [invoice](const Install& in) { invoice(in, "", {}); }});
}

TEST(SaveRoads, Desktop) { DeskRunHalf(0); }

TEST(SaveRoads, DesktopMore) { DeskRunHalf(1); }

}  // namespace
