// The display smoke: each GUI program, on a fresh copy of the demo installation, starts in real
// windows on a virtual X server (one for the whole run, with the window manager HL_SMOKE_WM names,
// or none) with the wall clock. A person signs on through the test's own X client (clicks the user field, clears it,
// types the user, Tab, the password, Enter), opens each menu of the program's main window in turn
// (the titles found on a screenshot of its menu bar, each menu seen as one more window on the
// screen, then Escape), and the program is still running, without a kit error or a sanitizer
// report. Every sign-on panel, main window and alert on the way looks on the screen (the root
// window's pixels) as the kit's own picture of it (HL_KIT_PICTURES), and every menu's drop-down is
// drawn (not black, with its texts). Then a program with a task (RunTask) does its main task as a
// person with keys and clicks only: a change, a save, and a second start that reads it back
// (hldesk: a vendor item's description stored to the host; prefedit: the desktop's printer;
// relayd: the server's name; the dictionary tool: an application registered; annexd: an
// application's time-out; panelforge: a column's header in its page; rulepad: a process's
// description; annexdesk: the host's records archived under an identifier; formsmith: the
// resource library in its settings). Steps that an open piece of work still has to mend are listed
// in kKnown; such a step ends that program's run without failing it, and is waited for only
// briefly. Every wait asks again and again and goes on as soon as its condition holds.
// Skipped when Xvfb is not installed (scripts/install-deps.sh installs it).
#include "platform/kit/tests/xpicture.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(HL_BINARY_DIR) + "/bin";

// A sign-on window the person answers: where its first field lies in the window; with a user,
// it is typed there and the password after a Tab, else the password alone is typed there.
struct Panel {
    const char* window;
    int fieldX, fieldY;
    const char* user;
    const char* password;
};

struct Program {
    const char* name;
    std::vector<std::string> args;       // after the name ("@" starts the build folder)
    std::vector<Panel> signOn;           // the program's own sign-on windows, in order
    const char* main;                    // the main window's name
    std::vector<std::pair<std::string, std::string>> files = {};
    std::string path = "";               // installation folders the program finds along HL_PATH
    std::string folder = "";             // the run folder's subfolder the program starts in
    bool signsOnInside = false;          // the sign-on comes once the main window is open
    bool keyboard = false;               // the sign-on panels answered with the keys alone
};

// Every panel of the sign-on service has its user field in the same place.
const Panel kGateinPanel{"GATEIN_", 180, 72, "DEMO", "demo1234"};

const char* const kNotesId =
    "UserName=CN=Demo User/OU=Claims/O=Acme\n"
    "PasswordSHA256=2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b\n";

const std::vector<Program>& Programs() {
    static const std::vector<Program> programs = {
        {"hldesk", {}, {}, "Win1", {}, "", "", false, true},
        {"rulepad", {}, {}, "Win1"},
        {"annexdesk", {}, {}, "Win1"},
        {"annexd", {}, {{"LoginWin", 190, 52, nullptr, "secret"}}, "Win1", {{"notesdata/user.id", kNotesId}}},
        {"relayd", {}, {}, "Win1"},
        {"prefedit", {"/D", "@/share/prefedit/DESKTOP.DAT"}, {{"WinOne", 40, 18, "DEMO", "demo1234"}}, "WinOne", {},
         "/share/prefedit"},
        {"overseermain", {}, {}, "Shell", {}, "", "overseer", true},
        {"formsmith", {}, {}, "FSMAIN"},
        {"panelforge", {"VEND.DAT"}, {}, "ResEditor"},
    };
    return programs;
}

// Steps still to be mended, as "<program>: <step>", each with its open issue.
struct Known {
    const char* step;
    int issue;
};
const std::vector<Known> kKnown = {
};

int KnownIssue(const std::string& step) {
    for (const Known& known : kKnown)
        if (step == known.step) return known.issue;
    return 0;
}

// How long a step is waited for, in milliseconds: its full time, or a few seconds when it is on
// the known list (it is not expected to come; if it comes, the run goes on as usual).
constexpr int kKnownWait = 3000;
int Patience(const char* program, const std::string& step, int full) {
    return KnownIssue(std::string(program) + ": " + step) ? std::min(full, kKnownWait) : full;
}

std::string Repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

using namespace xscreen;

bool IsDark(uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 360; }

// The middles of the menu titles on a window's menu bar: runs of text columns in the bar's rows,
// a gap wider than a space between words parting two titles.
std::vector<int> MenuTitles(const Screen& s) {
    std::vector<int> middles;
    // No menu bar: the bar's own colour is not above its titles.
    for (int x = 0; x < s.width; ++x) {
        uint32_t c = s.At(x, 1);
        if (std::abs(static_cast<int>((c >> 16) & 0xFF) - 247) > 3 || std::abs(static_cast<int>(c & 0xFF) - 245) > 3)
            return middles;
    }
    int start = -1, last = -100;
    for (int x = 0; x < s.width; ++x) {
        bool text = false;
        for (int y = 4; y < 18 && y < s.height && !text; ++y) text = IsDark(s.At(x, y));
        if (!text) continue;
        if (x - last > 8) {
            if (start >= 0) middles.push_back((start + last) / 2);
            start = x;
        }
        last = x;
    }
    if (start >= 0) middles.push_back((start + last) / 2);
    return middles;
}

pid_t g_xvfb = -1, g_wm = -1;
std::string g_display, g_wmHome, g_unavailable;

// The window manager of the run ("" for none).
std::string WindowManager() {
    const char* wm = std::getenv("HL_SMOKE_WM");
    return wm ? wm : "";
}

// The run of the all-day tests (AllDay, below), which is a CTest entry of its own.
bool AllDayRun() { return std::getenv("HL_SMOKE_ALLDAY") != nullptr; }

class Smoke : public ::testing::TestWithParam<size_t> {
protected:
    static void SetUpTestSuite() {
        if (!OnPath("Xvfb")) g_unavailable = "Xvfb is not installed";
        if (!WindowManager().empty() && !OnPath(WindowManager())) g_unavailable = WindowManager() + " is not installed";
        if (!g_unavailable.empty()) return;
        g_display = StartXvfb(&g_xvfb);
        if (g_display.empty()) return;
        if (WindowManager().empty()) return;
        g_wmHome = os::MakeTempDirectory("smokewm");
        g_wm = StartWindowManager(g_display, WindowManager(), g_wmHome);
    }
    static void TearDownTestSuite() {
        Stop(&g_wm, SIGKILL);
        Stop(&g_xvfb, SIGTERM);
        if (!g_wmHome.empty()) fs::remove_all(g_wmHome);
    }
    void SetUp() override {
        if (!g_unavailable.empty()) GTEST_SKIP() << g_unavailable;
        ASSERT_FALSE(g_display.empty()) << "Xvfb did not start";
        ASSERT_TRUE(WindowManager().empty() || g_wm > 0) << WindowManager() << " did not start";
        dir_ = os::MakeTempDirectory("smoke");
        run_ = dir_ + "/demo";
        fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", run_, fs::copy_options::recursive);
        journal_ = run_ + "/journal.txt";
    }
    void TearDown() override {
        Stop(&app_, SIGKILL);
        if (!dir_.empty() && !HasFailure()) fs::remove_all(dir_);
    }

    void Start(const Program& p) {
        for (const auto& [name, text] : p.files) {
            ASSERT_TRUE(os::MakeDirectories(fs::path(run_ + "/" + name).parent_path().string()));
            ASSERT_TRUE(os::WriteWholeFile(run_ + "/" + name, text));
        }
        std::string path = run_ + ":" + std::string(HL_BINARY_DIR) + "/catalogues";
        if (!p.path.empty()) path += ":" + std::string(HL_BINARY_DIR) + p.path;
        std::vector<std::string> argv = {kBin + "/" + p.name};
        for (const std::string& arg : p.args) argv.push_back(arg[0] == '@' ? std::string(HL_BINARY_DIR) + arg.substr(1) : arg);
        int out = open((dir_ + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        app_ = Spawn(argv, p.folder.empty() ? run_ : run_ + "/" + p.folder,
                     {"DISPLAY=" + g_display, "HL_KIT_DISPLAY=1", "HL_KIT_CLOCK=wall", "HL_KIT_JOURNAL=" + journal_,
                      pictures_ ? "HL_KIT_PICTURES=" + dir_ + "/pictures" : "HL_KIT_PICTURES=",
                      heap_ ? "HL_KIT_JOURNAL_HEAP=1" : "HL_KIT_JOURNAL_HEAP=",
                      "HL_PATH=" + path, "HL_HOSTDB=" + run_ + "/host.db", "HL_DRIVES=" + dir_ + "/drives",
                      "HL_PRINT_DIR=" + dir_ + "/print", "TZ=UTC", "HL_NOTES_DATA=" + run_ + "/notesdata",
                      "TEMP=" + dir_ + "/tmp", "HL_NETPORT_BIND=127.0.0.1", "HL_FRL_HOME=" + dir_ + "/frl",
                      // The toolkit keeps font and theme caches to the end of the process.
                      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1" + asan_},
                     out);
        close(out);
        ASSERT_GT(app_, 0) << "the program did not start";
    }

    // A person's input (xclient::Act's steps); a step the display did not take is told.
    std::string X(const std::string& steps, int seconds = 30) {
        std::string wrong = Act(g_display, steps, seconds);
        if (!wrong.empty()) std::printf("input \"%s\": %s\n", steps.c_str(), wrong.c_str());
        return wrong;
    }
    bool Alive() { return app_ > 0 && waitpid(app_, nullptr, WNOHANG) == 0; }
    // The X window with that title, once it is shown (waited for at most that long).
    std::string WindowTitled(const std::string& title, int milliseconds = 30000) {
        std::string pattern;
        for (char c : title) {
            if (std::string("^$.*+?()[]{}|\\").find(c) != std::string::npos) pattern += '\\';
            pattern += c;
        }
        return FindWindow(g_display, "^" + pattern + "$", milliseconds);
    }
    // The X window of the first window of that name still open, found by its title in the
    // journal (a desktop's child windows may take the same name later; they are drawn inside it).
    std::string Window(const std::string& name, int milliseconds) {
        std::string journal = "\n" + Read(journal_), marker = "\nopen " + name + " \"";
        for (size_t at = journal.find(marker); at != std::string::npos; at = journal.find(marker, at + 1)) {
            size_t start = at + marker.size();
            std::string title = journal.substr(start, journal.find("\"\n", start) - start);
            if (journal.find("\nclose " + name + " \"" + title + "\"\n", start) == std::string::npos)
                return WindowTitled(title, milliseconds);
        }
        return "";
    }
    Screen Shot(const std::string& window) { return WindowShot(g_display, window); }
    // The picture the kit took of a window when it opened (the newest of that name and title; a
    // child window may share the name), or of the newest alert.
    std::string Picture(const std::string& name, const std::string& title) {
        std::string journal = Read(journal_);
        size_t at = name == "alert" ? journal.size() : journal.rfind("open " + name + " \"" + title + "\"\n");
        if (at == std::string::npos) return "";
        std::string marker = "picture " + name + " \"";
        at = name == "alert" ? journal.rfind(marker) : journal.find(marker, at);
        if (at == std::string::npos) return "";
        at += marker.size();
        return dir_ + "/pictures/" + journal.substr(at, journal.find('"', at) - at);
    }
    // The window on the screen looks as the kit's picture of it (not black: the same content).
    void ExpectPictured(const Program& p, const std::string& window, const std::string& name) {
        if (!pictures_) return;
        std::string title = WindowName(g_display, window);
        std::string picture = Picture(name, title);
        if (picture.empty()) {
            ADD_FAILURE() << p.name << ": no picture of " << name << "\n" << Read(journal_);
            return;
        }
        EXPECT_LE(AwaitPicture(g_display, window, picture, dir_ + "/screen.png", 15000), 0.1)
            << p.name << ": " << name << " on the screen is not its picture " << picture;
    }
    std::vector<std::string> VisibleIds() { return Windows(g_display, ".", true); }
    // A drop-down on the screen is drawn: not black, light with dark texts.
    bool Drawn(const std::string& window) {
        Place at = WindowPlace(g_display, window);
        Screen& screen = screen_;
        if (!RootShot(g_display, &screen)) return false;
        if (at.width <= 0 || at.height <= 0 || at.x + at.width > screen.width || at.y + at.height > screen.height) return false;
        long light = 0, dark = 0;
        for (int y = at.y; y < at.y + at.height; ++y)
            for (int x = at.x; x < at.x + at.width; ++x) (IsDark(screen.At(x, y)) ? dark : light)++;
        return light > dark && dark > 20;
    }

    // A step that did not come: a failure, unless the known list names it. Answers false, so a
    // caller ends the run there.
    bool Missed(const Program& p, const std::string& step) {
        std::string what = std::string(p.name) + ": " + step;
        if (int issue = KnownIssue(what)) std::printf("known (issue %d): %s\n", issue, what.c_str());
        else ADD_FAILURE() << what << "\n" << Read(journal_) << Read(dir_ + "/output.txt");
        return false;
    }

    // Answers the sign-on windows as they open until the main window opens: every panel of the
    // sign-on service (GATEIN_...), and the program's own panels in order. Each is answered as a
    // person would: a click into its first field, the typing, Enter.
    bool SignOn(const Program& p) {
        size_t from = 0, own = 0;
        int answers = 0;
        bool mainOpen = false;
        std::string answered;   // the panel answered last, which may stay on the screen a moment
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Patience(p.name, std::string(p.main) + " opens", 60000));
        while (std::chrono::steady_clock::now() < end && Alive()) {
            std::string journal = Read(journal_);
            for (size_t end; (end = journal.find('\n', from)) != std::string::npos; from = end + 1) {
                std::string line = journal.substr(from, end - from);
                if (line.rfind("open ", 0) != 0) continue;
                std::string name = line.substr(5, line.find(' ', 5) - 5);
                bool gatein = name.rfind("GATEIN_", 0) == 0;
                if (!gatein && !(own < p.signOn.size() && name == p.signOn[own].window)) {
                    if (name == p.main && !p.signsOnInside) return true;
                    mainOpen = mainOpen || name == p.main;
                    continue;
                }
                if (++answers > 8) return Missed(p, "the sign-on takes the person's answers");
                const Panel& panel = gatein ? kGateinPanel : p.signOn[own++];
                std::string title = line.substr(line.find('"') + 1);
                title.pop_back();
                std::string window;
                Until([&] { return (window = WindowTitled(title, 1000)) != answered && !window.empty(); },
                      Patience(p.name, name + " is shown", 30000));
                if (window.empty() || window == answered) return Missed(p, name + " is shown");
                answered = window;
                ExpectPictured(p, window, name);
                Answer(window, panel, p.keyboard);
                size_t answered = 0;
                Until([&] {
                    size_t at = Read(journal_).find("\nmodal " + name + " -> ", end);
                    if (at != std::string::npos) answered = at + 1;
                    return answered != 0 || !Alive();
                }, Patience(p.name, "Enter in " + name + " signs on", 10000));
                if (answered == 0) return Missed(p, "Enter in " + name + " signs on");
                journal = Read(journal_);
                end = journal.find('\n', answered) - 1;   // go on after the answer's line
            }
            if (mainOpen && answers > 0 && journal.find("\ngatein signed on") != std::string::npos) return true;
            AcknowledgeInfo(p);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Missed(p, std::string(p.main) + " opens");
    }
    // A message shown on the way in (an "Info" alert: OK is its only answer) read and acknowledged
    // with Enter, as a person would.
    void AcknowledgeInfo(const Program& p) {
        std::string alert = FirstWindow(g_display, "^Info$");
        if (alert.empty()) return;
        std::printf("%s: an info alert acknowledged\n", p.name);
        ExpectPictured(p, alert, "alert");
        X("mousemove --window " + alert + " 20 20 key Return");
        Until([&] { return FirstWindow(g_display, "^Info$") != alert; }, 3000);
    }
    // With the keys alone the panel's first field has the keyboard as the panel opens: Ctrl+A
    // selects what it shows, and the typing replaces it.
    void Answer(const std::string& window, const Panel& panel, bool keyboard) {
        if (keyboard && panel.user) {
            X("key ctrl+a type --delay 5 " + std::string(panel.user) + " key Tab type --delay 5 " + panel.password + " key Return");
            return;
        }
        X("mousemove --window " + window + " " + std::to_string(panel.fieldX) + " " + std::to_string(panel.fieldY) + " click 1");
        if (panel.user) {
            // A panel may show the user it had: a person clears it first.
            X("key --delay 5" + Repeat(" BackSpace", 10));
            X("type --delay 5 " + std::string(panel.user));
            X("key Tab");
        }
        X("type --delay 5 " + std::string(panel.password));
        X("key Return");
    }

    size_t VisibleWindows() { return VisibleIds().size(); }

    // Each menu title clicked until its menu shows (one more window on the screen), then Escape.
    void OpenMenus(const Program& p, const std::string& window) {
        std::vector<int> titles = MenuTitles(Shot(window));
        std::printf("%s: %zu menus\n", p.name, titles.size());
        for (size_t i = 0; i < titles.size(); ++i) {
            bool opened = false;
            for (int attempt = 0; attempt < 3 && !opened && Alive(); ++attempt) {
                std::vector<std::string> shown = VisibleIds();
                size_t before = shown.size();
                X("mousemove --window " + window + " " + std::to_string(titles[i]) + " 10 click 1");
                opened = Until([&] { return VisibleWindows() > before; }, 1000 + attempt * 2000);
                if (opened) {
                    std::string menu;
                    for (const std::string& id : VisibleIds())
                        if (std::find(shown.begin(), shown.end(), id) == shown.end()) menu = id;
                    EXPECT_TRUE(Until([&] { return Drawn(menu); }, 10000))
                        << p.name << ": menu " << i + 1 << " of " << p.main << " is not drawn on the screen";
                }
                X("key Escape");
                Until([&] { return VisibleWindows() <= before; }, 2000);
            }
            if (!opened) Missed(p, "menu " + std::to_string(i + 1) + " of " + p.main + " opens");
        }
    }

    void ExpectClean(const Program& p) {
        std::string journal = Read(journal_), output = Read(dir_ + "/output.txt");
        for (const char* bad : {"\nerror ", "AddressSanitizer", "runtime error"})
            EXPECT_EQ((journal + "\n" + output).find(bad), std::string::npos) << p.name << ": " << bad << "\n" << journal << output;
    }
    void Click(const std::string& window, int x, int y) {
        X("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }
    // The program started again on the same installation, signed on, its main window shown.
    std::string StartAgain(const Program& p) {
        Stop(&app_, SIGKILL);
        journal_ = run_ + "/journal-again.txt";
        Start(p);
        if (HasFatalFailure() || !SignOn(p)) return "";
        std::string window = Window(p.main, 30000);
        if (window.empty()) ADD_FAILURE() << p.name << ": the second start shows no " << p.main << "\n" << Read(journal_);
        else ExpectPictured(p, window, p.main);
        return window;
    }
    // Dark pixels (text) in a box of the kit's picture of the newest window of that name, in the
    // window's own coordinates.
    int PicturedText(const std::string& name, int left, int top, int right, int bottom) {
        std::string journal = Read(journal_), marker = "picture " + name + " \"";
        size_t at = journal.rfind(marker);
        if (at == std::string::npos) return 0;
        at += marker.size();
        Screen picture = ReadPng(dir_ + "/pictures/" + journal.substr(at, journal.find('"', at) - at));
        int dark = 0;
        for (int y = top; y < bottom && y + kPictureTitle < picture.height; ++y)
            for (int x = left; x < right && x + 1 < picture.width; ++x) dark += IsDark(picture.At(x + 1, y + kPictureTitle));
        return dark;
    }

    // A menu of the menu bar dropped by a click on its title, an item chosen by its mnemonic.
    bool MenuItem(const std::string& window, int titleX, const std::string& mnemonic) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            size_t before = VisibleWindows();
            Click(window, titleX, 10);
            if (Until([&] { return VisibleWindows() > before; }, 5000)) {
                X("key " + mnemonic);
                return true;
            }
        }
        return false;
    }

    // Keys, then what they must bring: "+window" one more window on the screen (a menu), a
    // journal line holding the mark (after the last one found), "" nothing to wait for. A step
    // that does not come is Missed.
    bool KeysFind(const Program& p, const std::string& keys, const std::string& mark, const std::string& step) {
        size_t windows = VisibleWindows(), from = Read(journal_).size();
        X(keys);
        bool came = mark.empty() || (mark == "+window" ? Until([&] { return VisibleWindows() > windows; }, 10000)
                                                       : Until([&] { return Read(journal_).find(mark, from) != std::string::npos; },
                                                               Patience(p.name, step, 30000)));
        return came || Missed(p, step);
    }
    // The README's task with the keys alone, from the navigator as the sign-on leaves it: Home
    // to the tree's top, "g" to Go To, Tab to the code field, "vend", Enter opens Vendor Maintenance,
    // "V100", Actions > Read, Window > Close all. A step that does not come ends the road; the
    // windows it left open are closed.
    void KeyboardRoad(const Program& p, const std::string& window) {
        bool done = KeysFind(p, "key Home g Tab type vend", "> key Win1.Code 1 \"d\"", "Home, g and Tab reach the Go To code field") &&
                    KeysFind(p, "key Return", "open Win1 \"Vendor Maintenance\"", "Enter in the code field opens VEND") &&
                    KeysFind(p, "type V100", "> key Win1.VEND_NUM 1 \"0\"", "the vendor's number is typed into VEND") &&
                    KeysFind(p, "key alt+a", "+window", "alt+a drops the Actions menu") &&
                    KeysFind(p, "key r", "> choose Win1 1001", "r chooses Read") &&
                    KeysFind(p, "key alt+w", "+window", "alt+w drops the Window menu") &&
                    KeysFind(p, "key l", "close Win1 \"Vendor Maintenance\"", "l closes all windows");
        if (done) return;
        size_t windows = VisibleWindows();
        X("key Escape Escape alt+w");
        if (Until([&] { return VisibleWindows() > windows; }, 5000)) X("key l");
        X("windowfocus --sync " + window);
    }

    void RunTask(const Program& p, const std::string& window) {
        std::string name = p.name;
        // relayd: the server's name typed over the old one, Server > Save Settings; the settings
        // file holds it, and the second start shows another name than the first.
        if (name == "relayd") {
            int before = PicturedText(p.main, 188, 62, 444, 82);
            Click(window, 315, 72);
            X("key ctrl+a");
            X("type --delay 10 Relay7");
            // "Save Se&ttings": its mnemonic, the menu's only t, chooses it.
            ASSERT_TRUE(MenuItem(window, 33, "t")) << "relayd: the Server menu does not drop down";
            EXPECT_TRUE(Until([&] { return Read(run_ + "/DEMO.INI").find("Relay7") != std::string::npos; }, 30000))
                << "relayd: Save Settings wrote no server name\n" << Read(journal_);
            if (StartAgain(p).empty()) return;
            int after = PicturedText(p.main, 188, 62, 444, 82);
            EXPECT_GT(std::abs(after - before), before / 6) << "relayd: the second start shows the old name " << before << " " << after;
        }
        // prefedit: the desktop's printer typed into its field, "Save all" on the toolbar; the
        // settings file holds it, and the second start shows it in the field.
        if (name == "prefedit") {
            Click(window, 249, 136);
            X("type --delay 10 lp7");
            Click(window, 41, 35);
            EXPECT_TRUE(Until([&] { return Read(run_ + "/DEMO.INI").find("lp7") != std::string::npos; }, 30000))
                << "prefedit: Save all wrote no printer\n" << Read(journal_);
            ASSERT_EQ(PicturedText(p.main, 143, 127, 360, 147), 0) << "the field was not empty at the first start";
            if (StartAgain(p).empty()) return;
            EXPECT_GT(PicturedText(p.main, 143, 127, 360, 147), 10) << "prefedit: the second start shows no printer";
        }
        // hldesk: the vendor items (VITM) of V100 opened from the navigator's Go To panel and read,
        // a description typed into line 2's cell, Actions > Store; the host holds it, and the
        // second start's read shows another text in that cell than the first.
        if (name == "hldesk") {
            KeyboardRoad(p, window);
            auto has = [&](const std::string& line, int times = 1) {
                return Until([&] {
                    std::string journal = Read(journal_);
                    int count = 0;
                    for (size_t at = journal.find(line); at != std::string::npos; at = journal.find(line, at + 1)) ++count;
                    return count >= times;
                }, 30000);
            };
            auto readItems = [&](const std::string& desk) {
                Click(desk, 80, 162);   // the navigator's Go To
                if (!has("Win1.Tree \" Go To \"")) return false;
                X("mousemove --window " + desk + " 335 95 click 1 key ctrl+a type --delay 20 vitm");
                if (!has("> key Win1.Code 1 \"m\"")) return false;
                X("key Return");
                if (!has("open Win1 \"Vendor Items\"")) return false;
                X("mousemove --window " + desk + " 140 119 click 1 type --delay 20 V100");
                if (!has("> key Win1.VEND_NUM 1 \"0\"", 2) || !MenuItem(desk, 80, "r")) return false;
                return has("> choose Win1 1001");
            };
            auto cellText = [&](const std::string& desk) {
                Screen shot = Shot(desk);
                int dark = 0;
                for (int y = 185; y < 200 && y < shot.height; ++y)
                    for (int x = 105; x < 320 && x < shot.width; ++x) dark += IsDark(shot.At(x, y));
                return dark;
            };
            ASSERT_TRUE(readItems(window)) << "hldesk: V100's items are not read\n" << Read(journal_);
            int before = cellText(window);
            Click(window, 150, 192);
            ASSERT_TRUE(has("Win1.Lines_LBOX 2 2")) << Read(journal_);
            X("type --delay 20 'Toner, blue'");
            X("key Return");
            ASSERT_TRUE(MenuItem(window, 80, "s") && has("> choose Win1 1011")) << "hldesk: Store is not chosen\n" << Read(journal_);
            std::string stored;
            Until([&] {
                stored = Output("sqlite3 " + run_ + "/host.db \"SELECT value FROM table_rows WHERE table_name = 'VITM' AND "
                                "field_name = 'DESCR' AND row_no = 2\"");
                return stored == "Toner, blue\n";
            }, 30000);
            EXPECT_EQ(stored, "Toner, blue\n") << "hldesk: the host does not hold the description";
            std::string again = StartAgain(p);
            if (again.empty()) return;
            ASSERT_TRUE(readItems(again)) << "hldesk: V100's items are not read again\n" << Read(journal_);
            int after = 0;
            EXPECT_TRUE(Until([&] { return std::abs((after = cellText(again)) - before) > before / 6; }, 10000))
                << "hldesk: the second start shows the old description " << before << " " << after;
            // The person leaves with the keys: Window > Close all, File > Exit, and Enter (Yes) on a
            // question if one comes.
            if (!KeysFind(p, "key alt+w", "+window", "alt+w drops the Window menu") ||
                !KeysFind(p, "key l", "close Win1 \"Vendor Items\"", "l closes all windows") ||
                !KeysFind(p, "key alt+f", "+window", "alt+f drops the File menu"))
                return;
            X("key x");
            if (!Until([&] { return !Alive(); }, 5000)) X("key Return");   // the question, where one is asked
            EXPECT_TRUE(Until([&] { return !Alive(); }, 30000)) << "hldesk: Exit does not end the desktop\n" << Read(journal_);
            return;
        }
        // overseermain (the dictionary tool): Register Applications, Add, the application's name,
        // path, id and code typed into its window, OK, Close (the list is written); the second
        // start's registration window lists it.
        if (name == "overseermain") {
            auto registration = [&](const std::string& shell) {
                Click(shell, 105, 52);
                return WindowTitled("Application Registration", 30000);
            };
            std::string list = registration(window);
            ASSERT_FALSE(list.empty()) << "overseermain: the registration window does not open\n" << Read(journal_);
            int before = PicturedText("AppReg", 12, 32, 508, 228);
            Click(list, 140, 262);
            std::string edit = WindowTitled("Application", 30000);
            ASSERT_FALSE(edit.empty()) << "overseermain: Add opens no window\n" << Read(journal_);
            ExpectPictured(p, edit, "DictEdit");
            X("type --delay 10 Payroll");
            X("key Tab");
            X("type --delay 10 payroll");
            X("key Tab");
            X("type --delay 10 77");
            X("key Tab");
            X("type --delay 10 PY");
            Click(edit, 50, 192);
            ASSERT_TRUE(Until([&] { return WindowTitled("Application", 500).empty(); }, 30000))
                << "overseermain: OK does not take the application\n" << Read(journal_);
            Click(list, 49, 262);
            // Written means the list file renamed into place: a hidden temporary of the whole-file
            // writer holding the name is not the list yet, nor is the application's own "appl.cfg"
            // that OK wrote; the kill of the second start would leave the list unwritten.
            EXPECT_TRUE(Until([&] { return Read(run_ + "/overseer/applist.cfg").find("Payroll") != std::string::npos; }, 30000))
                << "overseermain: Close wrote no list\n" << Read(journal_);
            std::string again = StartAgain(p);
            if (again.empty()) return;
            ASSERT_FALSE(registration(again).empty()) << Read(journal_);
            // The second start's picture comes as its window is drawn: wait for one that lists the entry.
            int after = 0;
            EXPECT_TRUE(Until([&] { return (after = PicturedText("AppReg", 12, 32, 508, 228)) > before + 10; }, 10000))
                << "overseermain: the second start lists nothing new " << before << " " << after;
        }
        // annexd: Server > Settings, the application's time-out typed, OK, the restart notice
        // read; the settings file holds it, and the second start's settings window shows it.
        if (name == "annexd") {
            auto settings = [&](const std::string& main) {
                // "Settin&gs...": its mnemonic, the menu's only g, chooses it.
                if (!MenuItem(main, 33, "g")) return std::string();
                return WindowTitled("Attachments Server Settings", 30000);
            };
            std::string dialog = settings(window);
            ASSERT_FALSE(dialog.empty()) << "annexd: Settings opens no window\n" << Read(journal_);
            ExpectPictured(p, dialog, "SettingsWin");
            int before = PicturedText("SettingsWin", 162, 117, 217, 136);
            Click(dialog, 189, 126);
            X("key ctrl+a");
            X("type --delay 10 45");
            Click(dialog, 329, 342);
            std::string notice = WindowTitled("Info", 30000);
            ASSERT_FALSE(notice.empty()) << "annexd: OK gives no notice\n" << Read(journal_);
            ExpectPictured(p, notice, "alert");
            X("key Return");
            EXPECT_TRUE(Until([&] {
                return Output("grep -rlE --exclude='journal*' --exclude='.*' 'WinsockTimeout *= *\"?45' " + run_ + " 2>/dev/null").find('/') !=
                       std::string::npos;
            }, 30000)) << "annexd: OK wrote no time-out\n" << Read(journal_);
            std::string again = StartAgain(p);
            if (again.empty()) return;
            ASSERT_FALSE(settings(again).empty()) << Read(journal_);
            Until([&] { return !Picture("SettingsWin", "Attachments Server Settings").empty(); }, 10000);
            EXPECT_GT(PicturedText("SettingsWin", 162, 117, 217, 136), before + 5) << "annexd: the second start shows no time-out";
        }
        // panelforge: a column's page opened by a double click on its row, its header typed over
        // in the page, the page's OK, File > Save; the library holds it, and the second start's
        // page shows another header than the first.
        if (name == "panelforge") {
            auto openPage = [&](const std::string& editor) {
                X("mousemove --window " + editor + " 149 62 click --repeat 2 --delay 80 1");
                return WindowTitled("VEND.ItemCol", 30000);
            };
            std::string page = openPage(window);
            ASSERT_FALSE(page.empty()) << "panelforge: the page does not open\n" << Read(journal_);
            ExpectPictured(p, page, "Page");
            int before = PicturedText("Page", 122, 62, 318, 82);
            Click(page, 219, 73);
            X("key ctrl+a");
            X("type --delay 10 Goods");
            ASSERT_TRUE(MenuItem(page, 26, "o")) << "panelforge: the Page menu does not drop down";
            ASSERT_TRUE(Until([&] { return WindowTitled("VEND.ItemCol", 500).empty(); }, 30000))
                << "panelforge: the page's OK does not close it\n" << Read(journal_);
            ASSERT_TRUE(MenuItem(window, 25, "s")) << "panelforge: the File menu does not drop down";
            EXPECT_TRUE(Until([&] { return Read(run_ + "/VEND.DAT").find("Goods") != std::string::npos; }, 30000))
                << "panelforge: File > Save wrote no header\n" << Read(journal_);
            std::string again = StartAgain(p);
            if (again.empty()) return;
            ASSERT_FALSE(openPage(again).empty()) << "panelforge: the page does not open again\n" << Read(journal_);
            Until([&] { return !Picture("Page", "VEND.ItemCol").empty(); }, 10000);
            int after = PicturedText("Page", 122, 62, 318, 82);
            EXPECT_GT(std::abs(after - before), before / 6) << "panelforge: the second start shows the old header " << before << " " << after;
        }
        // rulepad: Rules Definition, the invoice processes retrieved by their work type, "Vendor
        // invoices" chosen in the tree, a description typed, Apply, Save; the host holds it, and the
        // second start's page shows text in the description's field.
        if (name == "rulepad") {
            auto has = [&](const std::string& line) {
                return Until([&] { return Read(journal_).find(line) != std::string::npos; }, 30000);
            };
            auto openProcess = [&](const std::string& desk) {
                Click(desk, 79, 97);   // Workflow Setup's Rules Definition
                if (!has("open RulesDefWin ")) return false;
                Click(desk, 162, 496);
                X("type --delay 10 INV");
                X("key Return");
                if (!has("  Vendor invoices [")) return false;
                Click(desk, 122, 117);
                return has("person click Win1.Tree \"Vendor invoices\"");
            };
            auto description = [&](const std::string& desk) {
                Screen shot = Shot(desk);
                int dark = 0;
                for (int y = 175; y < 192 && y < shot.height; ++y)
                    for (int x = 412; x < 848 && x < shot.width; ++x) dark += IsDark(shot.At(x, y));
                return dark;
            };
            ASSERT_TRUE(openProcess(window)) << "rulepad: the invoice process is not retrieved\n" << Read(journal_);
            int before = description(window);
            Click(window, 630, 183);
            X("type --delay 10 'Daily invoices'");
            Click(window, 536, 512);   // Apply
            Click(window, 205, 588);   // Save
            std::string stored;
            Until([&] {
                stored = Output("sqlite3 " + run_ + "/host.db \"SELECT descp FROM wf_processes WHERE process_id = 'INVOICE'\"");
                return stored == "Daily invoices\n";
            }, 30000);
            EXPECT_EQ(stored, "Daily invoices\n") << "rulepad: the host does not hold the description\n" << Read(journal_);
            std::string again = StartAgain(p);
            if (again.empty()) return;
            ASSERT_TRUE(openProcess(again)) << "rulepad: the invoice process is not retrieved again\n" << Read(journal_);
            int after = 0;
            EXPECT_TRUE(Until([&] { return (after = description(again)) > before + 10; }, 10000))
                << "rulepad: the second start shows no description " << before << " " << after;
        }
        // annexdesk: "Retrieve records from the host" checked, an identifier typed, the Archive
        // panel's Execute, the notice read; the archive file holds the records, and the second
        // start's Browse for archives ("Archive attachments" checked) lists one file more.
        if (name == "annexdesk") {
            auto archives = [&](const std::string& main) {
                Click(main, 30, 106);    // Archive attachments
                Click(main, 265, 129);   // Browse...
                std::string chooser = WindowTitled("Open File", 30000);
                if (chooser.empty()) return -1;
                Until([&] { return !Picture("FileChooser", "Open File").empty(); }, 10000);
                ExpectPictured(p, chooser, "FileChooser");
                int listed = PicturedText("FileChooser", 12, 45, 410, 240);
                Click(chooser, 379, 304);   // Cancel
                Until([&] { return WindowTitled("Open File", 500).empty(); }, 10000);
                Click(main, 30, 106);
                return listed;
            };
            int before = archives(window);
            ASSERT_GE(before, 0) << "annexdesk: Browse opens no file chooser\n" << Read(journal_);
            Click(window, 30, 83);
            Click(window, 160, 128);
            X("type --delay 10 arch7");
            Click(window, 60, 184);
            std::string notice = WindowTitled("Info", 30000);
            ASSERT_FALSE(notice.empty()) << "annexdesk: Execute gives no notice\n" << Read(journal_);
            ExpectPictured(p, notice, "alert");
            X("key Return");
            EXPECT_TRUE(Until([&] { return !Read(run_ + "/ARCH7.ark").empty(); }, 30000))
                << "annexdesk: Execute wrote no archive\n" << Read(journal_);
            std::string again = StartAgain(p);
            if (again.empty()) return;
            int after = archives(again);
            EXPECT_GT(after, before + 10) << "annexdesk: the second start lists no new archive " << before << " " << after;
        }
        // formsmith: Settings..., the resource library typed, Save; the settings file holds it, and
        // the second start's settings window shows it.
        if (name == "formsmith") {
            auto settings = [&](const std::string& main) {
                Click(main, 154, 106);
                return WindowTitled("FORMSMITH Settings", 30000);
            };
            std::string dialog = settings(window);
            ASSERT_FALSE(dialog.empty()) << "formsmith: Settings opens no window\n" << Read(journal_);
            ExpectPictured(p, dialog, "Settings");
            int before = PicturedText("Settings", 300, 44, 540, 64);
            Click(dialog, 400, 53);   // the resource library field, right of its label
            X("type --delay 10 forms7");
            Click(dialog, 410, 164);   // Save
            EXPECT_TRUE(Until([&] { return Read(run_ + "/formsmith.ini").find("forms7") != std::string::npos; }, 30000))
                << "formsmith: Save wrote no resource library\n" << Read(journal_);
            std::string again = StartAgain(p);
            if (again.empty()) return;
            ASSERT_FALSE(settings(again).empty()) << Read(journal_);
            Until([&] { return !Picture("Settings", "FORMSMITH Settings").empty(); }, 10000);
            EXPECT_GT(PicturedText("Settings", 300, 44, 540, 64), before + 10) << "formsmith: the second start shows no library";
        }
        ExpectClean(p);
    }

    std::string dir_, run_, journal_;
    bool pictures_ = true;   // every window pictured (and compared with the screen)
    std::string asan_;       // more sanitizer options for the program
    bool heap_ = false;      // the heap the program holds journaled at each window's close
    pid_t app_ = -1;
    Screen screen_;   // the screen a drop-down was looked for on, kept from one look to the next
};

TEST_P(Smoke, SignsOnOpensEveryMenuAndStaysUp) {
    if (AllDayRun()) GTEST_SKIP() << "the all-day run";
    const Program& p = Programs()[GetParam()];
    Start(p);
    if (HasFatalFailure() || !SignOn(p)) return;
    std::string window = Window(p.main, Patience(p.name, std::string(p.main) + " is shown", 30000));
    if (window.empty()) {
        Missed(p, std::string(p.main) + " is shown");
        return;
    }
    ExpectPictured(p, window, p.main);
    // Its first drawing: the menu bar's titles on the screen (a window without one: three seconds).
    Until([&] { return !MenuTitles(Shot(window)).empty(); }, 3000);
    OpenMenus(p, window);
    EXPECT_TRUE(Alive()) << p.name << " ended\n" << Read(journal_) << Read(dir_ + "/output.txt");
    Screen shot = Shot(window);
    int dark = 0;
    for (uint32_t c : shot.rgb) dark += IsDark(c);
    if (!ManyColours(shot, 8) || dark <= 200) Missed(p, std::string(p.main) + " shows something");
    ExpectClean(p);
    if (HasFailure() || !Alive()) return;
    // The program's main task, as a person does it with keys and clicks: a change and a save; then
    // a second start that reads it back.
    RunTask(p, window);
}

// All day in real windows: a person opens and closes a program's main windows 200 times with the
// keys (the run HL_SMOKE_ALLDAY marks, with no window manager, no pictures and the sanitizer's
// quarantine off, so that freed memory is used again, and no allocation stacks kept, which a
// memory trend does not need). Memory (the heap the program holds, which it journals as each
// window closes: an allocator keeps the pages it freed, so the resident size tells little) after
// cycle 200 is within 1 MB of memory after cycle 20, and the program's CPU time for the last 20
// cycles is within three times that of cycles 21 to 40 (a ratio measured in the one run).
struct Day {
    const char* program;
    std::string setup;   // a person's input placing the focus before the cycles ("--window W": the main window)
    // A cycle: each step's keys, then the journal's next line holding its mark is waited for.
    std::vector<std::pair<std::string, std::string>> steps;
    // The last window the program opens as it starts, waited for (shown with the keyboard) before
    // the setup, as a person waits for a program to settle before going to its main window.
    std::string settled = {};
};

const std::vector<Day>& Days() {
    // A menu dropped with Alt and its title's letter (a person sees it before going on), its item's letter.
    auto menu = [](const char* title, const char* item, const char* opened) {
        return std::vector<std::pair<std::string, std::string>>{{std::string("key alt+") + title, "+window"},
                                                                {std::string("key ") + item, opened}};
    };
    auto then = [](std::vector<std::pair<std::string, std::string>> steps, const char* keys, const char* mark) {
        steps.emplace_back(keys, mark);
        return steps;
    };
    static const std::vector<Day> days = {
        // The README's window: Go To "vend" opens Vendor Maintenance, Close all closes it.
        {"hldesk", "mousemove --window W 80 162 click 1 mousemove --window W 335 95 click 1",
         then({{"key ctrl+a type vend key Return", "open Win1 \"Vendor Maintenance\""}, {"key alt+w", "+window"}}, "key l",
              "close Win1 \"Vendor Maintenance\"")},
        {"rulepad", "windowfocus --sync W", then(menu("h", "a", "open "), "key Return", "close "),
         "open Win1 \"Workflow Setup"},
        {"annexdesk", "", then(menu("h", "a", "open "), "key Return", "close ")},
        {"annexd", "", then(menu("h", "a", "open "), "key Return", "close ")},
        {"relayd", "", then(menu("s", "l", "open Win4 "), "key Return", "close Win4 ")},
        {"prefedit", "", then(menu("h", "a", "open "), "key Return", "close ")},
        // The tool's first button, Register Applications, has the focus; its window's Close is left with Escape.
        {"overseermain", "", {{"key Return", "open AppReg "}, {"key Escape", "close AppReg "}}},
        {"formsmith", "", then(menu("h", "a", "open "), "key Return", "close ")},
        // The first resource chosen, its page opened from the Resource menu and left from the Page menu.
        {"panelforge", "mousemove --window W 149 62 click 1", [&] {
             auto steps = menu("r", "o", "open Page ");
             for (auto& step : menu("p", "c", "close Page ")) steps.push_back(step);
             return steps;
         }()},
    };
    return days;
}

// KNOWN FINDINGS of the all-day run, waiting for work under way: per program, what fails and the
// fault it waits for. A known failure ends that program's run without failing it (it is printed);
// delete the line once the program passes.
struct KnownDay {
    const char* program;
    const char* what;     // "keys": a cycle's key lost; "memory": memory after cycle 200
    const char* reason;
};
const std::vector<KnownDay> kKnownDays = {
};

const KnownDay* KnownDayFinding(const std::string& program, const std::string& what) {
    for (const KnownDay& known : kKnownDays)
        if (program == known.program && what == known.what) return &known;
    return nullptr;
}

// Resident kilobytes and CPU ticks (user and system) of a process.
long ResidentKb(pid_t pid) {
    std::string status = Read("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmRSS:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
}
long CpuTicks(pid_t pid) {
    std::string stat = Read("/proc/" + std::to_string(pid) + "/stat");
    size_t at = stat.rfind(')');
    if (at == std::string::npos) return -1;
    std::istringstream fields(stat.substr(at + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
}

class AllDay : public Smoke {
protected:
    void SetUp() override {
        if (!AllDayRun()) GTEST_SKIP() << "the all-day run is its own CTest entry";
        pictures_ = false;
        heap_ = true;
        asan_ = ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0:malloc_context_size=0";
        Smoke::SetUp();
    }
    // Waits for the journal's next line holding `what` after the last one found, then as a person
    // waits to see it: a window opened shown with the keyboard, one closed gone and the keyboard
    // back in the main window.
    bool Next(const std::string& what, const std::string& main, int patience) {
        std::string line;
        bool found = Until([&] {
            std::string journal = Read(journal_);
            size_t at = journal.find(what, from_);
            if (at == std::string::npos) return false;
            size_t start = journal.rfind('\n', at) + 1, end = journal.find('\n', at);
            if (end == std::string::npos) return false;
            line = journal.substr(start, end - start);
            from_ = end;
            return true;
        }, patience);
        if (!found) return false;
        size_t quote = line.find('"');
        if (line.rfind("open ", 0) == 0 && quote != std::string::npos) {
            std::string title = line.substr(quote + 1, line.rfind('"') - quote - 1), window;
            // A child window is drawn inside its main window, which keeps the keyboard.
            return Until([&] {
                window = WindowTitled(title, 0);
                return HasKeyboard(g_display, window.empty() ? main : window);
            }, 10000);
        }
        if (line.rfind("close ", 0) == 0) return Until([&] { return HasKeyboard(g_display, main); }, 10000);
        return true;
    }
    // The heap the program held (in KB) as the window closed that the last step waited for.
    long HeapKb() {
        long kb = -1;
        Until([&] {
            std::string journal = Read(journal_);
            size_t at = journal.rfind("\nheap ");
            if (at == std::string::npos || at < from_) return false;
            kb = std::atol(journal.c_str() + at + 6) / 1024;
            return true;
        }, 10000);
        return kb;
    }
    size_t from_ = 0;
};

TEST_P(AllDay, OpensAndClosesItsWindows200Times) {
    const Day& day = Days()[GetParam()];
    const Program* found = nullptr;
    for (const Program& p : Programs())
        if (std::string(p.name) == day.program) found = &p;
    ASSERT_NE(found, nullptr);
    const Program& p = *found;
    Start(p);
    if (HasFatalFailure() || !SignOn(p)) return;
    std::string window = Window(p.main, 30000);
    ASSERT_FALSE(window.empty()) << p.name << ": no " << p.main << "\n" << Read(journal_);
    auto withWindow = [&](const std::string& steps) {   // the word "W" names the main window
        std::istringstream words(steps);
        std::string all;
        for (std::string word; words >> word;) all += (all.empty() ? "" : " ") + (word == "W" ? window : word);
        return all;
    };
    from_ = 0;
    if (!day.settled.empty())
        ASSERT_TRUE(Next(day.settled, window, 30000)) << p.name << ": no " << day.settled << "\n" << Read(journal_);
    if (!day.setup.empty()) X(withWindow(day.setup));
    // A person waits to see the main window active (the sign-on panel gone) before typing into it;
    // a program whose start leaves the keyboard elsewhere is found by its first cycle.
    Until([&] { return HasKeyboard(g_display, window); }, 15000);
    from_ = Read(journal_).size();
    // A step known to fail is waited for only briefly (if it comes, the run goes on as usual).
    int patience = KnownDayFinding(p.name, "keys") ? kKnownWait : 30000;
    long memory20 = 0, resident20 = 0, ticks20 = 0, ticks40 = 0, ticks180 = 0;
    for (int cycle = 1; cycle <= 200; ++cycle) {
        for (const auto& [keys, mark] : day.steps) {
            size_t before = mark == "+window" ? VisibleWindows() : 0;
            X(keys);
            bool came = mark == "+window" ? Until([&] { return VisibleWindows() > before; }, 10000) : Next(mark, window, patience);
            if (came) continue;
            if (const KnownDay* known = KnownDayFinding(p.name, "keys")) {
                std::printf("known: %s: cycle %d: %s gives no %s (%s)\n", p.name, cycle, keys.c_str(), mark.c_str(), known->reason);
                return;
            }
            FAIL() << p.name << ": cycle " << cycle << ": " << keys << " gives no " << mark << " (or not the keyboard)\n" << Read(journal_);
        }
        if (cycle == 20) memory20 = HeapKb(), resident20 = ResidentKb(app_), ticks20 = CpuTicks(app_);
        if (cycle == 40) ticks40 = CpuTicks(app_);
        if (cycle == 180) ticks180 = CpuTicks(app_);
    }
    long memory200 = HeapKb(), ticks200 = CpuTicks(app_);
    std::printf("%s: heap %ld KB after cycle 20, %ld KB after cycle 200 (resident %ld KB, %ld KB); CPU ticks cycles "
                "21-40 %ld, 181-200 %ld; the program's CPU %ld ticks in all\n",
                p.name, memory20, memory200, resident20, ResidentKb(app_), ticks40 - ticks20, ticks200 - ticks180, ticks200);
    ASSERT_TRUE(memory20 >= 0 && memory200 >= 0) << p.name << " journals no heap at a window's close\n" << Read(journal_);
    if (const KnownDay* known = KnownDayFinding(p.name, "memory"); known && memory200 - memory20 > 1024)
        std::printf("known: %s: memory grows %ld KB (%s)\n", p.name, memory200 - memory20, known->reason);
    else
        EXPECT_LE(memory200 - memory20, 1024) << p.name << " keeps memory per window";
    // Every cycle done: a known lost key was not met; known memory growth only when it grew.
    for (const KnownDay& known : kKnownDays)
        if (p.name == std::string(known.program) && (std::string(known.what) == "keys" || memory200 - memory20 <= 1024))
            std::printf("known finding no longer met: %s %s (%s)\n", known.program, known.what, known.reason);
    // The resident size too: what the display's windows keep outside the heap (toolkit objects,
    // pictures, fonts) grows it. The run's allocator keeps no quarantine, so freed memory is used
    // again as in a user's build and the size after cycle 20 is the day's working size.
    long resident200 = ResidentKb(app_);
    EXPECT_LE(resident200 - resident20, 1024) << p.name << " keeps resident memory per window";
    EXPECT_LE(ticks200 - ticks180, 3 * std::max(1L, ticks40 - ticks20)) << p.name << "'s cycles grow slower";
    EXPECT_TRUE(Alive());
    ExpectClean(p);
}

INSTANTIATE_TEST_SUITE_P(Programs, AllDay, ::testing::Range<size_t>(0, Days().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Days()[info.param].program); });

INSTANTIATE_TEST_SUITE_P(Programs, Smoke, ::testing::Range<size_t>(0, Programs().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Programs()[info.param].name); });

}  // namespace
