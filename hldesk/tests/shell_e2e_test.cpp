// The desktop shell through hldesk run as a process on a copy of the demo installation: the
// user's options, navigator settings and default window kept across two sessions, the host's
// messages in a table window, sticky notes, the save-profile window, the go-to-line dialog, the
// Help menu and help key, the product information window, an over-long INI line, a key typed in
// a dialog opened by Enter, print screen, and --help.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "hldesk/tests/demo_fixture.h"
#include "platform/os/os.h"
#include "platform/os/tests/run_program.h"
#include "utilbox/parse.h"

namespace {

using namespace hldesk_test;

const std::string kSignOn =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n"
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n"
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n";
const std::string kExit = "close Win1\nanswer yes\n";
const std::string kOpenVendors = "node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\n";

struct RunResult {
    int status = -1;
    std::string journal, output;
};

class DesktopShell : public DemoInstall {
protected:
    DesktopShell() : DemoInstall("hldesk_shell") {}

    RunResult Desktop(const std::string& script, const std::vector<std::string>& args = {}) {
        RunResult run;
        std::string scriptFile = os::JoinPath(dir_, "script.txt"), journal = os::JoinPath(dir_, "journal.txt");
        std::string errFile = os::JoinPath(dir_, "output.txt");
        os::WriteWholeFile(scriptFile, script);
        os::RemoveFile(journal);
        std::vector<std::string> env = {"HL_PATH=" + demo_ + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
                                        "HL_KIT_SCRIPT=" + scriptFile, "HL_KIT_JOURNAL=" + journal,
                                        "HL_HOSTDB=" + os::JoinPath(demo_, "host.db"),
                                        "HL_DRIVES=" + os::JoinPath(dir_, "drives"),
                                        "HL_PRINT_DIR=" + os::JoinPath(dir_, "print"), "TZ=UTC"};
        std::vector<std::string> argv = {kBin + "/hldesk"};
        argv.insert(argv.end(), args.begin(), args.end());
        run.status = ostest::RunProgram(argv, demo_, env, errFile);
        run.journal = Read(journal);
        run.output = Read(errFile);
        return run;
    }

    std::string Ini() const { return os::JoinPath(demo_, "DEMO.INI"); }

    // A value of the user's INI file ("(none)" when absent).
    std::string Value(const char* section, const char* key) const {
        char value[256] = "";
        if (ParseGetVarValue(Ini().c_str(), section, key, value, nullptr) != 0) return "(none)";
        return value;
    }

    void AppendToIni(const std::string& text) const { ASSERT_TRUE(os::WriteWholeFile(Ini(), Read(Ini()) + text)); }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const char* const kUserOptions =
    "\n[User Options]\nBlueBg=1\nNumApps=1\nApp0=Editor\nPath1App0=/usr/bin/true\nPath2App0= \n";

TEST_F(DesktopShell, AHandWrittenUserOptionsSectionSurvivesAPlainSession) {
    AppendToIni(kUserOptions);
    RunResult run = Desktop(kSignOn + "choose Win1 101\n" + kExit);   // the File menu dropped down once
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Value("User Options", "BlueBg"), "1");
    EXPECT_EQ(Value("User Options", "NumApps"), "1");
    EXPECT_EQ(Value("User Options", "App0"), "Editor");
    EXPECT_EQ(Value("User Options", "Path1App0"), "/usr/bin/true");
}

// An application added in the Options window is still there after a session that only opened and
// cancelled the window.
TEST_F(DesktopShell, AnApplicationAddedInTheOptionsWindowSurvivesTheNextSession) {
    RunResult first = Desktop(kSignOn + "choose Win1 1552\nclick Win1.Bot\ntype Win1.Name \"Editor\"\n"
                                        "type Win1.Path \"/usr/bin/true\"\npress Win1.Add\npress Win1.OK\n" + kExit);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(Value("User Options", "NumApps"), "1");
    RunResult second = Desktop(kSignOn + "choose Win1 1552\npress Win1.Cancel\nchoose Win1 101\n" + kExit);
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(Value("User Options", "NumApps"), "1");
    EXPECT_EQ(Value("User Options", "App0"), "Editor");
    EXPECT_EQ(Value("User Options", "Path1App0"), "/usr/bin/true");
}

// Session one sets what the user keeps: the navigator saves its options on exit, the vendor window
// becomes the default; session two starts with them and changes nothing.
TEST_F(DesktopShell, OptionsNavigatorSettingsAndTheDefaultWindowCarryIntoTheNextSession) {
    AppendToIni(std::string(kUserOptions) + "NAVSaveOnExit=Y\nLastSelectedActObj=3\n");
    RunResult first = Desktop(kSignOn + kOpenVendors + "choose Win1 7004\n" + kExit);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(Value("DESKTOP", "DefaultWin"), "VEND@FIN");
    EXPECT_EQ(Value("User Options", "LastSelectedActObj"), "0");   // Go To was the navigator's object
    EXPECT_NE(Value("User Options", "NAVWinExt"), "(none)");
    EXPECT_EQ(Value("User Options", "BlueBg"), "1");
    std::string afterFirst = Read(Ini());

    RunResult second = Desktop(kSignOn + "dump Win1\n" + kExit);
    ASSERT_EQ(second.status, 0) << second.output;
    size_t navigator = second.journal.find("open Win1 \"Navigator\"");
    size_t vendors = second.journal.find("open Win1 \"Vendor Maintenance\"");
    ASSERT_NE(navigator, std::string::npos) << second.journal;
    ASSERT_NE(vendors, std::string::npos) << second.journal;   // the default window, opened at start
    EXPECT_LT(navigator, vendors);
    EXPECT_TRUE(Has(second.journal, "ShortName TextEdit \"4 item(s) in ' Go To '\"")) << second.journal;
    EXPECT_EQ(Read(Ini()), afterFirst);
}

TEST_F(DesktopShell, TheHostsMessageReachesTheStatusBarAndTheErrorBox) {
    RunResult run = Desktop(kSignOn + kOpenVendors + "choose Win1 1001\ndump Win1\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.journal, "Win1.STATUSBAR.Message1 TextEdit \"ENTER A VENDOR NUMBER\"")) << run.journal;
    EXPECT_TRUE(Has(run.journal, "Win1.Win1.MessageLBox ListBox 1x1")) << run.journal;
}

// The demo's toolbar (TBMAIN, shown at start) follows the menu bar of the active window.
TEST_F(DesktopShell, ToolbarButtonsFollowTheActiveWindowsMenuBar) {
    RunResult run = Desktop(kSignOn + kOpenVendors + "dump Win1\nchoose Win1 3001\ndump Win1\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    // The vendor window's menu bar has the desktop's File menu (Open document) but not the
    // navigator, the to-do list or the options.
    size_t vendor = run.journal.find("HlTbr 6 buttons cur=5 [Navigator (disabled)|Open document|-|To-do list (disabled)|Options (disabled)|");
    size_t back = run.journal.find("HlTbr 6 buttons cur=5 [Navigator|Open document|-|To-do list|Options|Help]", vendor);
    EXPECT_NE(vendor, std::string::npos) << run.journal;
    EXPECT_NE(back, std::string::npos) << run.journal;
}

// Window > Toolbar hides the desktop's toolbar, whose buttons then take no press, and shows it
// again, when its Options button opens the options window.
TEST_F(DesktopShell, WindowToolbarHidesAndShowsTheDesktopsToolbar) {
    RunResult run = Desktop(kSignOn + "choose Win1 65495\ntoolbar Win1.Panel.#1 Options\nnote shown\n"
                                      "choose Win1 65495\ntoolbar Win1.Panel.#1 Options\npress Win1.Cancel\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    size_t shown = run.journal.find("> note shown");
    ASSERT_NE(shown, std::string::npos) << run.journal;
    EXPECT_NE(run.journal.rfind("button Options cannot be pressed", shown), std::string::npos) << run.journal;
    EXPECT_NE(run.journal.find("open Win1 \"Options\"", shown), std::string::npos) << run.journal;
}

// File > Open document from the main window opens document entry in the connected application.
TEST_F(DesktopShell, OpenDocumentFromTheMainWindowOpensDocumentEntry) {
    RunResult run = Desktop(kSignOn + "choose Win1 2042\npress Win1.Cancel\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.journal, "open Win1 \"Document Entry\"")) << run.journal;
}

TEST_F(DesktopShell, StickyNoteOpensFromATableWindowOnlyWhileNotesAreOn) {
    RunResult on = Desktop(kSignOn + kOpenVendors + "choose Win1 7001\n" + kExit);
    ASSERT_EQ(on.status, 0) << on.output;
    EXPECT_TRUE(Has(on.journal, "open Win1 \"Sticky Note\"")) << on.journal;
    ASSERT_TRUE(os::WriteWholeFile(Ini(), [&] {
        std::string text = Read(Ini());
        text.replace(text.find("StickyNoteOn=Y"), 14, "StickyNoteOn=N");
        return text;
    }()));
    RunResult off = Desktop(kSignOn + kOpenVendors + "choose Win1 7001\n" + kExit);
    EXPECT_TRUE(Has(off.journal, "error no enabled menu item 7001")) << off.journal;
    EXPECT_FALSE(Has(off.journal, "open Win1 \"Sticky Note\"")) << off.journal;
}

// The desktop's script takes only a person's input: lines that would send an event or move the
// focus without a key or click are refused as errors, the script goes on, and the menu's Exit
// they aimed at is not run.
TEST_F(DesktopShell, ScriptLinesNoPersonCanMakeAreRefused) {
    RunResult run = Desktop(kSignOn + "notify Win1 65407\nfocus Win1.Code\nmouse Win1.Code 2 2\nnote went on\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"error notify is not a person's input (the kit's own tests only): notify Win1 65407",
                             "error focus is not a person's input (the kit's own tests only): focus Win1.Code",
                             "error mouse is not a person's input (the kit's own tests only): mouse Win1.Code 2 2"})
        EXPECT_TRUE(Has(run.journal, line)) << line << "\n" << run.journal;
    size_t on = run.journal.find("note went on");
    ASSERT_NE(on, std::string::npos) << run.journal;
    EXPECT_EQ(run.journal.rfind("close Win1 \"HALCYON Desktop - DEMO\"", on), std::string::npos) << run.journal;
}

// A wrong application password, then the server's sign-on: the credentials changed, so the
// desktop offers to save the profile in its shipped window.
TEST_F(DesktopShell, ChangedCredentialsAreSavedThroughTheSaveProfileWindow) {
    std::string before = Read(os::JoinPath(demo_, "DEMO.PRO"));
    RunResult run = Desktop(
        "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n"
        "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"wrongpw\"\n"
        "press GATEIN_SECTION_SIGNON.OK\n"
        "type GATEIN_SERVER_SIGNON_1.USERID \"DEMO\"\ntype GATEIN_SERVER_SIGNON_1.PASSWORD \"demo1234\"\n"
        "press GATEIN_SERVER_SIGNON_1.OK\n"
        "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
        "press GATEIN_SECTION_SIGNON.OK\n"
        "type Win3.STEd2 \"demo1234\"\npress Win3.PBut2\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(Has(run.journal, "Save Profile Window Resource Not Found")) << run.journal;
    EXPECT_TRUE(Has(run.journal, "modal Win3 -> 1")) << run.journal;
    EXPECT_NE(Read(os::JoinPath(demo_, "DEMO.PRO")), before);
}

TEST_F(DesktopShell, GoToLineAsksForTheLineOfTheInvoice) {
    RunResult run = Desktop(kSignOn + "choose Win1 65479\ntype Win1.LineNum \"99\"\npress Win1.OK\n" + kExit,
                      {"--document", "FIN", "|||INV|AP|00000001|"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(Has(run.journal, "could not be loaded")) << run.journal;
    EXPECT_TRUE(Has(run.journal, "open Win1 \"Go To Line\"")) << run.journal;
    EXPECT_TRUE(Has(run.journal, "alert info \"Line Out of Range\"")) << run.journal;
}

// The Help menu's commands on the demo's help files, the help key on a field (F1, from the shipped
// key list) and About.
TEST_F(DesktopShell, HelpMenuHelpKeyAndProductInformation) {
    RunResult run = Desktop(kSignOn + "choose Win1 65504\n" + kOpenVendors +
                            "key Win1.VEND_NUM 51\ndump HelpWindow\nchoose Win1 65507\npress Win1.OK\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(Has(run.journal, "Cannot locate help file.")) << run.journal;
    EXPECT_TRUE(Has(run.journal, "open HelpWindow \"HALCYON Desktop Help\"")) << run.journal;
    // The key matched: field help showed the vendor number's topic of the vendor table's file.
    EXPECT_TRUE(Has(run.journal, "The vendor number, for example V100.")) << run.journal;
    EXPECT_TRUE(Has(run.journal, "open Win1 \"About HALCYON Desktop\"")) << run.journal;
    EXPECT_FALSE(Has(run.journal, "error in")) << run.journal;
}

// The navigator by keyboard: the tree's Home and Down, the search field's Down (the next item's
// code and description in the fields) and Delete, Ctrl+C in the list (the item then pasted into a
// business function with Ctrl+V).
TEST_F(DesktopShell, NavigatorKeysMoveTheTreeTheGoToListAndCopyAnItem) {
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "DEMO.BF"), Read(std::string(HL_SOURCE_DIR) + "/demo/desktop/DEMO.BF")));
    RunResult run = Desktop(kSignOn + "node Win1.Tree \" Go To \"\nkey Win1.Tree 20\ndump Win1\n" +
                            "node Win1.Tree \" Go To \"\ntype Win1.Code \"v\"\nkey Win1.Code 22\ndump Win1\n" +
                            "key Win1.Code 5\nclick Win1.GotoList 3 0\nkey Win1.GotoList 2 C 16\n" +
                            "node Win1.Tree \"Vendors\"\nkey Win1.Tree 2 V 16\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    // Home selected the tree's root, which hides the detail panels.
    size_t home = run.journal.find("> key Win1.Tree 20"), back = run.journal.find("> node Win1.Tree", home);
    ASSERT_NE(back, std::string::npos) << run.journal;
    EXPECT_NE(run.journal.substr(home, back - home).find("GotoPanel Panel \"\" hidden"), std::string::npos) << run.journal;
    EXPECT_TRUE(Has(run.journal, "GotoPanel.Code TextEdit \"VENDLIST\"")) << run.journal;
    EXPECT_TRUE(Has(run.journal, "GotoPanel.Description TextEdit \"Vendor list\"")) << run.journal;
    EXPECT_TRUE(Has(run.journal, "GotoList ListBox 4x2 cur=3,1")) << run.journal;
    EXPECT_TRUE(Has(run.journal, "open Properties1 \"Business Function Properties\"")) << run.journal;
}

// A character typed in the Go To list starts the search in the field in use with that character
// whole, a non-ASCII one too.
TEST_F(DesktopShell, ACharacterTypedInTheGoToListReachesTheSearchFieldWhole) {
    RunResult run = Desktop(kSignOn + "node Win1.Tree \" Go To \"\nclick Win1.GotoList 2 1\n"
                                      "key Win1.GotoList 1 \"\u0436\"\ndump Win1\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.journal, "GotoPanel.Description TextEdit \"\u0436\"")) << run.journal;
}

TEST_F(DesktopShell, AnOverLongIniLineIsToldAndTheDesktopStarts) {
    std::string text = Read(Ini());
    text.replace(text.find("Name=Financials"), 15, "Name=\"" + std::string(260, 'F') + "\"");
    ASSERT_TRUE(os::WriteWholeFile(Ini(), text));
    RunResult run = Desktop(kSignOn + kExit);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.journal, "longer than 254 characters")) << run.journal;
    EXPECT_TRUE(Has(run.journal, "open Win1 \"HALCYON Desktop - DEMO\"")) << run.journal;
}

// Enter in the Go To code opens the document entry window; what is typed there stays there.
TEST_F(DesktopShell, KeysTypedInTheDocumentEntryWindowStayOutOfTheGoToCode) {
    RunResult run = Desktop(kSignOn + "node Win1.Tree \"Invoicing\"\ntype Win1.Code \"INV\"\nenter Win1.Code\n"
                                "type Win1.DocPart2 \"AP\"\ntype Win1.DocPart3 \"00000001\"\ntype Win1.Message \"Q\"\n"
                                "press Win1.OK\ndump Win1\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.journal, "GotoPanel.Code TextEdit \"INV\"")) << run.journal;
    EXPECT_FALSE(Has(run.journal, "INVQ")) << run.journal;
}

// A printed BMP file: its size and how many different colours its pixels hold.
struct Printed {
    int width = 0, height = 0;
    size_t colours = 0;
};

Printed ReadPrinted(const std::string& path) {
    Printed p;
    std::string bytes = Read(path);
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return p;
    auto le = [&](size_t at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                static_cast<unsigned char>(bytes[at + 2]) << 16 | static_cast<unsigned char>(bytes[at + 3]) << 24);
    };
    p.width = le(18);
    p.height = le(22);
    size_t row = static_cast<size_t>((p.width * 3 + 3) & ~3);
    std::set<std::string> colours;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            size_t at = 54 + y * row + x * 3;
            if (at + 3 <= bytes.size()) colours.insert(bytes.substr(at, 3));
        }
    p.colours = colours.size();
    return p;
}

// Print screen prints the main window as drawn, and print screen of window the active child window
// (the navigator) whole: text, frames and the tree's selection, not a blank page.
TEST_F(DesktopShell, PrintScreenPrintsTheWindowsAsDrawn) {
    ASSERT_TRUE(os::MakeDirectories(os::JoinPath(dir_, "print")));
    RunResult run = Desktop(kSignOn + "choose Win1 3014\nchoose Win1 3008\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Has(run.journal, "dibapi print \"HALCYON Desktop - DEMO\" 800x600 option 1 direct")) << run.journal;
    EXPECT_TRUE(Has(run.journal, "dibapi print \"Navigator\" 599x400 option 1 dialog")) << run.journal;
    Printed whole = ReadPrinted(os::JoinPath(dir_, "print/print1.bmp"));
    Printed window = ReadPrinted(os::JoinPath(dir_, "print/print2.bmp"));
    EXPECT_EQ(whole.width, 800);
    EXPECT_EQ(window.height, 400);
    EXPECT_GT(whole.colours, 8u);
    EXPECT_GT(window.colours, 8u);
}

TEST_F(DesktopShell, HelpOptionPrintsTheUsageAndStartsNothing) {
    RunResult run = Desktop("", {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Has(run.output, "usage: hldesk")) << run.output;
    EXPECT_TRUE(Has(run.output, "HL_KIT_SCRIPT")) << run.output;
    EXPECT_EQ(run.journal, "");
}

}  // namespace

// Picking Go To in the navigator, by the script's road and by a click, leaves it the only node
// selected: the activity shown at start (Business Areas) is no longer marked.
TEST_F(DesktopShell, TheNavigatorKeepsOneNodeSelected) {
    AppendToIni(std::string(kUserOptions) + "LastSelectedActObj=1\n");
    RunResult run = Desktop(kSignOn + "dump Win1\nnode Win1.Tree \" Go To \"\ndump Win1\n"
                                      "node Win1.Tree \" Bookmarks \"\ndump Win1\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        at = run.journal.find("TreePanel.Tree TreeView", at);
        ASSERT_NE(at, std::string::npos) << run.journal;
        size_t end = run.journal.find('\n', at);
        EXPECT_TRUE(Has(run.journal.substr(at, end - at), "selected=1")) << run.journal.substr(at, end - at);
        at = end;
    }
}

// A person's clicks at the pixels where the desktop draws its toolbar's "Options" and "To-do
// list", the To Do List's "Close" and "Vendors" in the navigator's detail list (800 by 600, as
// its picture shows them) reach those and nothing beside them: a double click on "Vendors" opens
// the business function and never reaches the tree beside it.
TEST_F(DesktopShell, APersonsClicksReachWhatIsDrawnWhereTheyLand) {
    RunResult run = Desktop(kSignOn + "hit Win1 342 42\npress Win1.Cancel\nhit Win1 260 42\nhit Win1 207 356\n"
                                      "hit Win1 262 94\nhit Win1 262 94 1 0 2\nnote clicked\n" + kExit);
    ASSERT_EQ(run.status, 0) << run.output;
    const char* const steps[] = {"person toolbar Win1.Panel.#1 4", "open Win1 \"Options\"",
                                 "person toolbar Win1.Panel.#1 3", "open Win1 \"To Do List\"",
                                 "person click Win1.Close", "close Win1 \"To Do List\"",
                                 "person click Win1.BFuncPanel \"Vendors\"", "person dclick Win1.BFuncPanel \"Vendors\"",
                                 "open Win1 \"Vendor Maintenance\"", "> note clicked"};
    size_t at = 0;
    for (const char* step : steps) {
        at = run.journal.find(step, at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << run.journal;
    }
    EXPECT_FALSE(Has(run.journal, "Document Entry")) << run.journal;
    EXPECT_FALSE(Has(run.journal, "person click Win1.Date")) << run.journal;
    EXPECT_FALSE(Has(run.journal, "click Win1.Tree")) << run.journal;
}
