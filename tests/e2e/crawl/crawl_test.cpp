// The crawl: each GUI program, run as a process on a fresh copy of the demo installation, signs
// on and chooses every command of every menu it ships (the kit's `crawl` verb), opening and
// closing each window a command brings up. A program whose window has no menu bar by design says
// where its commands are instead, and its script walks them. Before its crawl the desktop opens
// every window its demo's Go To database offers, document windows among them. In every window met,
// each text field gets a person's keys (the kit's `typing`) and must edit as the kit's text edit
// does. Pictures are on, so every window is drawn as it opens and its layout checked. A run fails
// on a crash, a sanitizer report, a kit error (a drawing error and a typing mismatch among them),
// a window that closes before it could be drawn, a layout finding, a click-map miss (a click at
// the drawn centre of a widget, tool button or tab that the kit's hit test does not deliver to
// it), or any word that a module, window or resource could not be loaded or was not found; what
// was walked is printed. Every menu bar the desktop shows with a window the walk opens must
// reach Exit, Close all and Help's Contents. A document window's own menu bar is crawled as it is
// opened. Every window met is also worked with the keyboard alone and its fields filled with
// multi-byte text (the kit's `checks`: Tab round, list, tree, choice box and notebook keys,
// Shift+F10, Escape, every notebook page inside the window, mnemonics that neither clash nor miss
// their control); a finding ("keys ..." or "text ...") fails the run. In the windows the crawl
// opens, each button that may open a window is pressed and what it opens is checked too, down to
// two levels, modal dialogs included (the chooser, a dialog's own dialogs). Findings that an open piece of work still has to mend are listed in kKnown,
// kKnownLayout and kKnownKeys, each with the program it belongs to, and windows whose own keys
// differ on purpose in kKeyExceptions; they are the only ones tolerated.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/lnq/tests/dicthost_process.h"
#include "platform/os/os.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(HL_BINARY_DIR) + "/bin";
const std::string kDemo = std::string(HL_BINARY_DIR) + "/demo-image";

const std::string kSignOnDesktop =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n";
const std::string kSignOnApp =
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n";

struct Program {
    const char* name;                    // the program in <build>/bin
    std::vector<std::string> args;       // its command line after the name ("@" starts the build folder)
    std::string script;                  // up to the crawl: sign-on and whatever opens the window
    const char* window;                  // the window whose menu bar is crawled
    const char* skip;                    // menu ids that end the program ("" for none)
    std::string end;                     // after the crawl: leaving the program
    std::vector<std::pair<std::string, std::string>> files = {};   // written into the run folder
    std::string path = "";               // installation folders the program finds along HL_PATH
    std::string folder = "";             // the run folder's subfolder the program starts in
    // A program whose window has no menu bar by design says where its commands are; its script
    // then walks them (after `script`, before `end`) in place of the crawl.
    const char* commands = "";
    std::string walk = "";
    // The demo's dictionary host (dicthost serving the demo's dictionary), started for the run;
    // the demo user's settings name where it listens.
    bool dictionaryHost = false;
};

// The attachments server's Notes ID: the password "secret".
const char* const kNotesId =
    "UserName=CN=Demo User/OU=Claims/O=Acme\n"
    "PasswordSHA256=2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b\n";

// The dictionary tool's buttons, each window they open left through its Cancel or Close. As a
// person does, the walk first downloads the dictionary of the demo's application FIN from the
// demo's dictionary host and builds it; the build names the uncoded ledger tables (Ledger Table
// Names), and the ghost ledgers and effective dates are then those of the built dictionary.
const std::string kOverseerPanel =
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n";
const std::string kOverseerWalk =
    "checks Shell\npress Shell.REGISTER\nchecks AppReg\npress AppReg.ADD\nchecks DictEdit\npress DictEdit.CANCEL\n"
    "press AppReg.EDIT\nchecks DictEdit\npress DictEdit.CANCEL\npress AppReg.READCFG\nfile cancel\npress AppReg.CLOSE\n"
    "press Shell.DOWNLOAD\nchecks Win1\npress Win1.OK\nchecks TableSelect\npress TableSelect.OK\n" + kOverseerPanel +
    kOverseerPanel +
    "press Shell.BUILD\npress Win1.OK\nchecks DictBuild\npress DictBuild.START\nchecks LedgerTableNameWin\n"
    // The demo's uncoded general ledger table (the list's fourth row) coded, so there are ledgers.
    "click LedgerTableNameWin.LIST 4 1\nclick LedgerTableNameWin.CODE\nkeys LedgerTableNameWin {Ctrl+A} gl01\n"
    "press LedgerTableNameWin.ASSIGN\npress LedgerTableNameWin.CLOSE\npress DictBuild.CLOSE\n"
    "press Shell.GHOST\npress Win1.OK\nchecks GhostLedger\npress GhostLedger.CLOSE\n"
    "press Shell.EFFDATE\npress Win1.OK\nchecks EffectiveDate\npress EffectiveDate.CLOSE\n";

// Before its crawl, the rule designer's Rules Definition window on the demo's invoice rules, with a
// rule's actions page shown, checked (its buttons pressed in turn). The checks' keys move the
// rule tree's selection, so the walk then opens the windows of a rule's actions page itself, as a
// person does: Destination from a routing action, Subject and Text (for the subject and for the
// text) from a new message action, each checked and cancelled, the rule then reverted. Then a new
// condition of a work field against a list of constants opens the List of values window, checked,
// and both are cancelled. The window is closed (it asks nothing).
const char* const kRulepadWalk =
    "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
    "node RulesDefWin.Tree \"Entry rule 4\"\npage RulesDefWin.RuleBook 2\nchecks RulesDefWin\n"
    "node RulesDefWin.Tree \"Entry rule 4\"\npage RulesDefWin.RuleBook 2\npress RulesDefWin.WORK_DEST_ID_IBUT\n"
    "checks DestinationWin\npress DestinationWin.Cancel\npress RulesDefWin.NewAction\npick RulesDefWin.RULE_ACTION 0\n"
    "press RulesDefWin.SubjectBut\nchecks SubjectTextWin\npress SubjectTextWin.Cancel\n"
    "press RulesDefWin.TextBut\nchecks SubjectTextWin\npress SubjectTextWin.Cancel\npress RulesDefWin.RuleRevert\n"
    "node RulesDefWin.Tree \"Entry rule 8\"\npage RulesDefWin.RuleBook 1\npress RulesDefWin.NewCondition\n"
    "press CondWin.LeftWork\npick CondWin.LEFT_FIELD 1\npress CondWin.NT\npress CondWin.RightConstant\n"
    "pick CondWin.RIGHT_FIELD 8\nchecks CLISTWIN\npress CLISTWIN.Cancel\nchecks CondWin\npress CondWin.Cancel\n"
    "close RulesDefWin\n";

// Every command of the resource editor on the demo's VEND.DAT: a page of each kind of resource
// there, kept and left, and the module's edits, saved and loaded again; then the resource choosers
// on the demo's invoice and vendor item libraries.
const char* const kPanelforgeWalk =
    "checks ResEditor\nredit open VEND.Win1\nredit ok\nredit open VEND.VEND_REC\nredit cancel\nredit open VEND.ItemCol\nredit ok\n"
    "redit open VEND.Win1.Lines_LBOX\nredit cancel\nredit open VEND.Win1.Header.VEND_NUM\nredit cancel\n"
    "redit add VEND NewSpec FldSp\nredit open VEND.NewSpec\nredit cancel\nredit copy VEND.ItemCol ItemCopy\n"
    "redit rename VEND.ItemCopy ItemCol2\nredit replace VEND.ItemCol2 VEND.PriceCol\nredit delete VEND.ItemCol2\n"
    "redit delete VEND.NewSpec\nredit save VEND\nredit open WKRES.Library\nredit cancel\n"
    // The choosers of the panel list and chart pages list the widgets inside the shipped windows.
    "redit load INV.DAT\nredit load VITM.DAT\n"
    "redit open INV.Win1.Lines\npress Page.AddDetail\nselect ResChooser.List 1 1\npress ResChooser.OK\n"
    "press Page.AddAltView\nselect ResChooser.List 1 1\npress ResChooser.OK\nredit cancel\n"
    "redit open VITM.CHART_PRICES_CHARTSPEC\npress Page.ChooseLBox\nselect ResChooser.List 1 1\n"
    "press ResChooser.OK\nredit cancel\n";

// The desktop's walk before its crawl: every window the demo's Go To database offers, opened from
// the navigator's Go To list as a person opens it (so each is drawn and its layout checked), then
// left as that kind of window is left, its text fields typed into first. A document type opens the document entry window, which opens
// the demo's first document of that type. A kind the walk does not know how to leave is an error.
std::string GoToWalk() {
    // A window opened inside the desktop is the main panel's second window, after the navigator.
    const std::string child = "close Win1.Panel.Win1#2\n";
    // Each window's checks come first (its keys, its fields' text and typing); the menu bar the
    // desktop shows with a window inside it is listed (crawl Win1 menus) for the check that it
    // reaches Exit, Close all and Help.
    const std::string typed = "checks Win1\n", menus = "crawl Win1 menus\n";
    // A document window's own menu bar is crawled too, but for closing the document, all windows or
    // the desktop.
    const std::string documentMenu = "crawl Win1 skip 2039 65407 3001\n";
    const std::map<char, std::string> leave = {
        {'T', typed + menus + child}, {'S', typed + menus + child}, {'L', typed + menus + child}, {'O', typed},
        {'P', "checks DocSelection\nclose DocSelection\n"}, {'Q', "checks DocSelection\nclose DocSelection\n"},
        {'R', "checks TranSel_NoFend\nclose TranSel_NoFend\n"},
        {'D', typed + "type Win1.DocPart2 \"AP\"\ntype Win1.DocPart3 \"00000001\"\npress Win1.OK\n" + typed + menus + documentMenu + child}};
    std::string walk, list, text;
    bool first = true;   // the first list is the one the Go To node itself shows
    os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/desktop/goto.txt", text);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("list ", 0) == 0) {
            list = first ? "" : "node Win1.Tree \"" + line.substr(5) + "\"\n";
            first = false;
        }
        if (line.rfind("item ", 0) != 0) continue;
        std::string code = line.substr(5, line.find('|') - 5);
        char kind = line.back();
        auto way = leave.find(kind);
        walk += "node Win1.Tree \" Go To \"\n" + list + "type Win1.Code \"" + code + "\"\n"
                "enter Win1.Code\n" +
                (way != leave.end() ? way->second : "goto-walk-cannot-leave-kind-" + std::string(1, kind) + "\n");
    }
    return walk;
}

std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

const std::vector<Program>& Programs() {
    static const std::vector<Program> programs = {
        {"hldesk", {}, kSignOnDesktop + Repeat(kSignOnApp, 2) + GoToWalk(), "Win1", "65407", "close Win1\nanswer yes\n"},
        {"rulepad", {}, kSignOnDesktop + Repeat(kSignOnApp, 2) + kRulepadWalk, "Win1", "65407", "close Win1\nanswer yes\n"},
        {"annexdesk", {}, kSignOnDesktop + Repeat(kSignOnApp, 2), "Win1", "201", "close Win1\nanswer yes\n"},
        {"annexd", {}, kSignOnDesktop + Repeat(kSignOnApp, 2) + "type LoginWin.Password \"secret\"\npress LoginWin.OK\n",
         "Win1", "101", "close Win1\nanswer yes\n", {{"notesdata/user.id", kNotesId}}},
        {"relayd", {}, kSignOnDesktop, "Win1", "104", "close Win1\nanswer yes\n"},
        {"prefedit", {"/D", "@/share/prefedit/DESKTOP.DAT"},
         "type WinOne.USERID \"DEMO\"\ntype WinOne.PASSWORD \"demo1234\"\npress WinOne.ACTBUT_OK\n", "WinOne", "16",
         "close WinOne\nanswer no\n", {}, "/share/prefedit"},
        {"overseermain", {}, kSignOnDesktop, "Shell", "", "press Shell.CLOSE\n", {}, "", "overseer",
         "Shell has no menu bar: the tool's commands are its buttons", kOverseerWalk, true},
        {"formsmith", {}, "", "FSMAIN", "102", "choose FSMAIN 102\n"},
        {"panelforge", {"VEND.DAT"}, "", "ResEditor", "", "redit quit\n", {}, "", "",
         "ResEditor's menu commands act on a chosen resource: the walk opens a page of each kind and runs each command", kPanelforgeWalk},
    };
    return programs;
}

// Findings still to be mended, as "<program>: <text in the journal or output>".
const std::vector<std::string> kKnown = {
};

bool Known(const std::string& program, const std::string& line) {
    for (const std::string& known : kKnown) {
        size_t colon = known.find(": ");
        if (known.compare(0, colon, program) == 0 && line.find(known.substr(colon + 2)) != std::string::npos) return true;
    }
    return false;
}

// Layout findings still to be mended, per window and kind of finding: the journal's lines
// "layout <window> <widget>: <kind> ..." of that program and window are tolerated. The issue
// that mends the window is named with it; delete the entry with the mend.
struct KnownLayout {
    const char* program;
    const char* window;   // "<module>.<name>" as the layout lines name it
    const char* kind;     // "outside", "overlaps", "cut", "unlabelled"
    int issue;
};

const std::vector<KnownLayout> kKnownLayout = {
};

// Keyboard and text findings ("keys <window> <control>: <check> ..." and "text <window> <field>:
// ..."), matched by the start of the line. Two tables: findings that other work under way mends
// (the fault it waits for, in words; delete the entry when the crawl prints it as no longer met),
// and exceptions, where the window's own keys are meant to differ (the reason, in words).
struct KnownFinding {
    const char* program;
    const char* window;   // "<module>.<name>" as the finding names it
    const char* check;    // the finding's check: its words after "<control>: "
    const char* reason;   // the fault it waits for, or why the window differs
};

// KNOWN FINDINGS, each with the fault it waits for; delete a line once the crawl prints it as no
// longer met.
const std::vector<KnownFinding> kKnownKeys = {
    {"rulepad", "RLDEF.RulesDefWin", "home does not move the selection",
     "met since the crawl walks the Rules Definition window (nested windows): Home in its rule tree leaves the "
     "selection where it is; the tree's own key handling is still to be mended"},
    {"rulepad", "WFMAIN.Win1", "after a dialog the focus is on",
     "met since the crawl presses the main window's \"...\" (Messages) button: after the application sign-on "
     "panel of File > Connections closes, the focus goes to the window's first control, not back to the Messages "
     "button that had it"},
    {"hldesk", "MAIN.Win1", "after a dialog the focus is on",
     "met since the crawl presses the desktop's \"...\" (Messages) button: after a command's dialog closes, the "
     "focus goes to a field of the window, not back to the Messages button that had it"},
};

// EXCEPTIONS: windows whose own keys differ on purpose, with the reason.
const std::vector<KnownFinding> kKeyExceptions = {
    {"hldesk", "Todo.Win1", "page up",
     "the To Do list's own key table drops Page Up, Page Down and Escape, and its Up and Down wrap round"},
};

const KnownFinding* KnownKeyFinding(const std::string& program, const std::string& line) {
    for (const auto* table : {&kKnownKeys, &kKeyExceptions})
        for (const KnownFinding& known : *table) {
            size_t at = line.find(' ') + 1;   // after "keys " or "text "
            if (program != known.program || line.compare(at, std::strlen(known.window), known.window) != 0) continue;
            at += std::strlen(known.window);
            size_t check = line.find(": ", at);
            if (line[at] == ' ' && check != std::string::npos && line.compare(check + 2, std::strlen(known.check), known.check) == 0)
                return &known;
        }
    return nullptr;
}

bool KeysFinding(const std::string& line) { return line.rfind("keys ", 0) == 0 || line.rfind("text ", 0) == 0; }

// The next name of a layout line from `at`: a quoted text, or the characters up to `stop`.
bool NextName(const std::string& line, size_t& at, char stop, std::string* name) {
    if (at >= line.size()) return false;
    bool quoted = line[at] == '"';
    size_t end = quoted ? line.find('"', at + 1) : line.find(stop, at);
    if (end == std::string::npos) return false;
    *name = quoted ? line.substr(at + 1, end - at - 1) : line.substr(at, end - at);
    at = quoted ? end + 1 : end;
    return true;
}

// The window and kind of a layout finding line ("layout <window> <widget>: <kind> ..."), or false
// for any other line.
bool LayoutFinding(const std::string& line, std::string* window, std::string* kind) {
    if (line.rfind("layout ", 0) != 0) return false;
    size_t at = 7;
    std::string widget;
    if (!NextName(line, at, ' ', window) || line.compare(at, 1, " ") != 0) return false;
    ++at;
    if (!NextName(line, at, ':', &widget) || line.compare(at, 2, ": ") != 0) return false;
    at += 2;
    *kind = line.substr(at, line.find(' ', at) - at);
    return true;
}

const KnownLayout* KnownLayoutFinding(const std::string& program, const std::string& window, const std::string& kind) {
    for (const KnownLayout& known : kKnownLayout)
        if (program == known.program && window == known.window && kind == known.kind) return &known;
    return nullptr;
}

// Windows that closed before they were drawn: a window's "open" line followed by its "close"
// line with no picture of it between.
std::vector<std::string> ClosedAsOpened(const std::string& journal) {
    std::map<std::string, bool> drawn;   // by window name, since its latest "open"
    std::vector<std::string> closed;
    std::istringstream lines(journal);
    auto name = [](const std::string& line, size_t from) { return line.substr(from, line.find(' ', from) - from); };
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("open ", 0) == 0) drawn[name(line, 5)] = false;
        else if (line.rfind("picture ", 0) == 0) drawn[name(line, 8)] = true;
        else if (line.rfind("close ", 0) == 0) {
            auto it = drawn.find(name(line, 6));
            if (it != drawn.end() && !it->second) closed.push_back(line);
            if (it != drawn.end()) drawn.erase(it);
        }
    }
    return closed;
}

// The menu bars listed by `crawl W menus` that lack Exit, Close all or Help's Contents: the first
// line of each such list.
std::vector<std::string> MenuBarsWithoutExitCloseAllOrHelp(const std::string& journal) {
    std::vector<std::string> lacking;
    std::istringstream lines(journal);
    std::string first;
    std::set<std::string> ids;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("crawl menu ", 0) == 0) {
            if (first.empty()) first = line;
            ids.insert(line.substr(11, line.find(' ', 11) - 11));
        } else if (line.rfind("crawl menus ", 0) == 0) {
            if (!ids.count("65407") || !ids.count("3001") || !ids.count("65504")) lacking.push_back(line + " (" + first + ")");
            first.clear();
            ids.clear();
        }
    }
    return lacking;
}

// A module, window or resource that was not found (a missing setting is not one).
bool MissingPiece(const std::string& line) {
    std::string lower = line;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("not found") == std::string::npos) return false;
    for (const char* piece : {"resource", "module", "window", "library"})
        if (lower.find(piece) != std::string::npos) return true;
    return false;
}

std::string Read(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
}

// The demo user's settings with every dictionary host ("LnqHost=") at `endpoint`.
bool PointAtHost(const std::string& ini, const std::string& endpoint) {
    std::string text = Read(ini), out;
    std::istringstream lines(text);
    bool found = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("LnqHost=", 0) == 0) {
            line = "LnqHost=" + endpoint + (line.back() == '\r' ? "\r" : "");
            found = true;
        }
        out += line + "\n";
    }
    return found && os::WriteWholeFile(ini, out);
}

class Crawl : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("crawl");
        ASSERT_FALSE(dir_.empty());
        run_ = os::JoinPath(dir_, "demo");
        fs::copy(kDemo, run_, fs::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(dir_, ignored);
    }
    std::string dir_, run_;
};

TEST_P(Crawl, EveryShippedCommandOpensAndCloses) {
    const Program& p = Programs()[GetParam()];
    std::string script = os::JoinPath(run_, "crawl.txt"), journal = os::JoinPath(run_, "crawl-journal.txt");
    std::string crawl = std::string("crawl ") + p.window + (*p.skip ? std::string(" skip ") + p.skip : "") + "\n";
    if (*p.commands) crawl = p.walk + "note walked " + p.window + "\n";
    ASSERT_TRUE(os::WriteWholeFile(script, p.script + crawl + p.end));
    std::string errors = os::JoinPath(run_, "stderr.txt");
    std::string home = p.folder.empty() ? run_ : os::JoinPath(run_, p.folder);
    std::string path = run_ + ":" + std::string(HL_BINARY_DIR) + "/catalogues";
    if (!p.path.empty()) path += ":" + std::string(HL_BINARY_DIR) + p.path;
    std::vector<std::string> env = {"HL_PATH=" + path,
                                    "HL_HOSTDB=" + os::JoinPath(run_, "host.db"), "HL_KIT_SCRIPT=" + script,
                                    "HL_KIT_JOURNAL=" + journal, "HL_DRIVES=" + os::JoinPath(dir_, "drives"),
                                    "HL_PRINT_DIR=" + os::JoinPath(dir_, "print"), "TZ=UTC",
                                    "HL_NOTES_DATA=" + os::JoinPath(run_, "notesdata"), "TEMP=" + os::JoinPath(dir_, "tmp"),
                                    "HL_NETPORT_BIND=127.0.0.1", "HL_FRL_HOME=" + os::JoinPath(dir_, "frl"),
                                    "HL_KIT_PICTURES=" + os::JoinPath(dir_, "pictures")};
    std::vector<std::string> argv = {kBin + "/" + p.name};
    for (const std::string& arg : p.args) argv.push_back(arg[0] == '@' ? std::string(HL_BINARY_DIR) + arg.substr(1) : arg);
    for (const auto& [name, text] : p.files) {
        ASSERT_TRUE(os::MakeDirectories(fs::path(os::JoinPath(run_, name)).parent_path().string()));
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(run_, name), text));
    }
    std::unique_ptr<DicthostProcess> host;
    if (p.dictionaryHost) {
        host = std::make_unique<DicthostProcess>(kBin + "/dicthost", dir_,
            std::vector<std::string>{"--dir", os::JoinPath(run_, "dictionary"), "--identity", "1234:5678",
                                     "--log", os::JoinPath(dir_, "dicthost.log")});
        ASSERT_GT(host->Port(), 0);
        ASSERT_TRUE(PointAtHost(os::JoinPath(run_, "DEMO.INI"), host->Endpoint()));
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(home.c_str()) != 0) _exit(126);
        FILE* err = freopen(errors.c_str(), "w", stderr);
        (void)err;
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::string walked = Read(journal), output = Read(errors) + Read(os::JoinPath(home, "ERROR.LOG"));
    std::printf("--- %s: what the crawl walked\n", p.name);
    if (*p.commands) std::printf("(%s)\n", p.commands);
    std::istringstream lines(walked);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("crawl ", 0) == 0 || line.rfind("typing ", 0) == 0 || (*p.commands && line.rfind("> ", 0) == 0))
            std::printf("%s\n", line.c_str());
    EXPECT_TRUE(WIFEXITED(status)) << p.name << " ended by signal " << WTERMSIG(status) << "\n" << output;
    // A crawl that could not start is a finding of its own, unless a known one explains it.
    bool excused = false;
    std::istringstream everything(walked + "\n" + output);
    for (std::string line; std::getline(everything, line);) excused = excused || Known(p.name, line);
    if (!excused) {
        EXPECT_NE(walked.find(*p.commands ? "note walked " : "crawl done"), std::string::npos) << walked;
    }
    std::set<const KnownLayout*> seen;
    std::set<const KnownFinding*> seenKeys;
    std::istringstream all(walked + "\n" + output);
    for (std::string line; std::getline(all, line);) {
        // A click map line: a person's click at a widget's drawn centre lands elsewhere.
        bool bad = line.rfind("error ", 0) == 0 || line.rfind("clickmap ", 0) == 0 ||
                   line.find("could not be loaded") != std::string::npos ||
                   MissingPiece(line) || line.find("AddressSanitizer") != std::string::npos ||
                   line.find("runtime error") != std::string::npos;
        if (bad && !Known(p.name, line)) ADD_FAILURE() << p.name << ": " << line;
        if (KeysFinding(line)) {
            if (const KnownFinding* known = KnownKeyFinding(p.name, line)) seenKeys.insert(known);
            else ADD_FAILURE() << p.name << ": " << line;
            continue;
        }
        std::string window, kind;
        if (!LayoutFinding(line, &window, &kind)) continue;
        if (const KnownLayout* known = KnownLayoutFinding(p.name, window, kind)) seen.insert(known);
        else ADD_FAILURE() << p.name << ": " << line;
    }
    // An entry the crawl no longer meets is printed, so the issue that mended it can delete it.
    for (const KnownLayout& known : kKnownLayout)
        if (p.name == std::string(known.program) && !seen.count(&known))
            std::printf("known layout finding no longer met: %s %s (issue %d)\n", known.window, known.kind, known.issue);
    for (const KnownFinding& known : kKnownKeys)
        if (p.name == std::string(known.program) && !seenKeys.count(&known))
            std::printf("known finding no longer met: %s %s (%s)\n", known.window, known.check, known.reason);
    for (const std::string& bar : MenuBarsWithoutExitCloseAllOrHelp(walked))
        ADD_FAILURE() << p.name << ": a menu bar without Exit, Close all or Contents: " << bar;
    for (const std::string& line : ClosedAsOpened(walked))
        ADD_FAILURE() << p.name << ": closed before it was drawn: " << line;
    EXPECT_NE(walked.find("picture "), std::string::npos) << p.name << " drew no window";
}

INSTANTIATE_TEST_SUITE_P(Programs, Crawl, ::testing::Range<size_t>(0, Programs().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Programs()[info.param].name); });

}  // namespace
