// The update program without a terminal shows its dialog as a kit window from the installation's
// resources: the relocation question is a kit alert answered by the interaction script, and by a
// person's click on a display (a virtual X server, skipped when Xvfb is missing); the
// window is pictured while the run works, and a question nobody could see is not taken for No.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ferrule/tests/ferrule_fixture.h"
#include "platform/kit/kitevt.h"
#include "platform/kit/tests/xscreen.h"

namespace {

namespace fs = std::filesystem;
using ferruletest::FerruleRelocation;

class FerruleWindow : public FerruleRelocation {
protected:
    void SetUp() override {
        FerruleRelocation::SetUp();
        // No terminal road and no display: the window is seen by the script and the pictures.
        for (const char* name : {"HL_APPFRAME_HEADLESS", "HL_KIT_SCRIPT", "HL_KIT_DISPLAY", "DISPLAY", "WAYLAND_DISPLAY"})
            unsetenv(name);
        pictures_ = root_ + "/pictures";
        setenv("HL_KIT_PICTURES", pictures_.c_str(), 1);
        setenv("HL_KIT_JOURNAL", (root_ + "/journal.txt").c_str(), 1);
    }

    // Runs ferrule with its standard output and error in files (no terminal), the kit script
    // holding `script` when it is not empty.
    int RunWindowed(const std::string& script, const std::string& application = "MAIN") {
        if (!script.empty()) {
            Put(root_ + "/script.txt", script);
            setenv("HL_KIT_SCRIPT", (root_ + "/script.txt").c_str(), 1);
        }
        return os::StartProcess({"/bin/sh", "-c", "exec \"$0\" \"$3\" >\"$1\" 2>\"$2\"",
                                 std::string(HL_BINARY_DIR) + "/bin/ferrule", root_ + "/out.txt", root_ + "/err.txt",
                                 application},
                                true, cwd_);
    }

    std::string Journal() { return Read(root_ + "/journal.txt"); }
    bool IsPicture(const std::string& path) { return Read(path).rfind("\x89PNG", 0) == 0; }

    std::string pictures_;
};

TEST_F(FerruleWindow, TheMoveQuestionIsAKitAlertAndTheWindowShowsTheRun) {
    const std::string mid = root_ + "/verifying.png", last = root_ + "/starting.png";
    ASSERT_EQ(RunWindowed("answer yes\n"
                          "busy when Update.Status \"Verifying\" snap Update " + mid + "\n"
                          "busy when Update.Status \"Starting Moved\" snap Update " + last + "\n"
                          "busy layout Update\n"),
              0)
        << Read(root_ + "/err.txt");
    EXPECT_FALSE(AppRecord().empty());
    EXPECT_EQ(Stored(), "HL_RHOME=" + moved_ + "\n");
    EXPECT_EQ(Read(local_ + "/BIN/NEW_TREE.DAT"), "new tree");

    const std::string journal = Journal();
    EXPECT_NE(journal.find("open Update \"HALCYON Ferrule\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("alert custom \"Your administrator has changed the directory"), std::string::npos) << journal;
    // The program's boxes carry its own title, never the kit's "Question" or "Info".
    EXPECT_NE(journal.find("-> Yes (yes) titled \"HALCYON Ferrule\"\n"), std::string::npos) << journal;
    EXPECT_NE(journal.find("alert custom \"Registry was updated successfully.\" -> OK (ok) (default) titled "
                           "\"HALCYON Ferrule\"\n"),
              std::string::npos)
        << journal;
    EXPECT_NE(journal.find("layout FERRULE.Update: clean"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    EXPECT_NE(journal.find("close Update \"HALCYON Ferrule\""), std::string::npos) << journal;
    EXPECT_TRUE(IsPicture(mid));
    EXPECT_TRUE(IsPicture(last));
    bool alertPictured = false;
    for (const auto& entry : fs::directory_iterator(pictures_))
        alertPictured = alertPictured || entry.path().filename().string().find("alert-open") != std::string::npos;
    EXPECT_TRUE(alertPictured);
    // The terminal's lines are not where the question went.
    EXPECT_EQ(Read(root_ + "/out.txt").find("Your administrator"), std::string::npos);
}

// A long path of wide characters is fitted to the status line as it is drawn: the file name at
// its end stays in view.
TEST_F(FerruleWindow, TheStatusLineKeepsAWidePathsFileNameInView) {
    std::string name;
    for (int i = 0; i < 6; ++i) name += "\xe8\xb5\x84\xe6\x96\x99\xe5\xa4\xb9\xe4\xb8\xad\xe6\x96\x87";   // 资料夹中文
    name += "\xe6\x9c\xab.DAT";   // 末.DAT
    Put(moved_ + "/BIN/" + name, "wide");
    ASSERT_EQ(RunWindowed("answer yes\nbusy when Update.Status \"\xe6\x9c\xab.DAT\" dump Update\n"), 0)
        << Read(root_ + "/err.txt");
    const std::string journal = Journal();
    const std::string mark = "Update.Status Label \"";
    size_t at = journal.find(mark);
    ASSERT_NE(at, std::string::npos) << journal;
    at += mark.size();
    const std::string shown = journal.substr(at, journal.find("\"", at) - at);
    EXPECT_NE(shown.find("\xe6\x9c\xab.DAT"), std::string::npos) << shown;
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    EXPECT_LE(FONT_DrawnTextWidth(shown.c_str()), 480 - 8) << shown;   // the line's width in the resource
}

// A No from the script keeps the old tree; with the window seen only by the picture folder (no
// display, no script) the question is not asked and not taken for No.
TEST_F(FerruleWindow, ANoKeepsTheOldTreeAndAnUnseenQuestionIsNotAnswered) {
    const struct {
        const char* script;
        const char* logged;
        const char* journaled;
    } cases[] = {
        {"answer no\n", "Registry update was cancelled by the user.", "-> No (no) titled \"HALCYON Ferrule\"\n"},
        {"", "the question could not be asked (no terminal or display)", "open Update"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        fs::remove(root_ + "/journal.txt");
        fs::remove(root_ + "/app.txt");
        unsetenv("HL_KIT_SCRIPT");
        ASSERT_EQ(RunWindowed(c.script), 0);
        EXPECT_FALSE(AppRecord().empty());
        EXPECT_FALSE(fs::exists(root_ + "/frl/registry.txt"));
        EXPECT_EQ(Read(local_ + "/BIN/OLD_TREE.DAT"), "old tree");
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        EXPECT_NE(Journal().find(c.journaled), std::string::npos) << Journal();
    }
    EXPECT_EQ(Journal().find("alert"), std::string::npos) << Journal();
    EXPECT_NE(Read(root_ + "/err.txt").find("a question could not be asked"), std::string::npos);
}

// A person without a mouse accepts the move from the question's keys: Tab takes the focus from
// No (the default) to Yes and Space presses it; the report's OK takes Enter.
TEST_F(FerruleWindow, TheMoveQuestionTakesAPersonsKeys) {
    ASSERT_EQ(RunWindowed("keys alert {Tab} {Space}\nkeys alert {Enter}\n"), 0) << Read(root_ + "/err.txt");
    EXPECT_EQ(Stored(), "HL_RHOME=" + moved_ + "\n");
    const std::string journal = Journal();
    EXPECT_NE(journal.find("-> Yes (yes) titled \"HALCYON Ferrule\"\n"), std::string::npos) << journal;
    EXPECT_NE(journal.find("\"Registry was updated successfully.\" -> OK (ok) titled \"HALCYON Ferrule\"\n"),
              std::string::npos)
        << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
}

// A box the program gives no title of its own carries the program's title.
TEST_F(FerruleWindow, ABoxWithoutATitleOfItsOwnCarriesTheProgramsTitle) {
    ASSERT_EQ(RunWindowed("answer no\n", "NOSUCHAPP"), 0) << Read(root_ + "/err.txt");
    const std::string journal = Journal();
    EXPECT_NE(journal.find("alert custom \"Application not started. NOSUCHAPP not found.\" -> OK (ok) (default) titled "
                           "\"ferrule\"\n"),
              std::string::npos)
        << journal;
}

// ferrule started on a virtual X server of its own (no terminal, no window manager) up to its
// move question, which every display test answers in its own way; the set-up skips where Xvfb
// is missing. The end checks that the report's OK takes Enter and the move is followed.
class FerruleDisplay : public FerruleWindow {
protected:
    void SetUp() override {
        FerruleWindow::SetUp();
        if (!xscreen::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        display_ = xscreen::StartXvfb(&server_);
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        pid_ = StartOnTheDisplay();
        ASSERT_GT(pid_, 0);
        question_ = MessageBox("");
        ASSERT_FALSE(question_.empty()) << "no message box titled \"HALCYON Ferrule\" came";
    }

    void TearDown() override {
        xscreen::Stop(&pid_, SIGKILL);  // a run a failed test left waiting
        xscreen::Stop(&server_, SIGTERM);
        FerruleWindow::TearDown();
    }

    // A person's input on the screen (xclient::Act's steps); a step the display did not take fails the test.
    void Input(const std::string& steps) const { EXPECT_EQ(xscreen::Act(display_, steps, 60), "") << steps; }
    xscreen::Place Place(const std::string& window) const { return xscreen::WindowPlace(display_, window); }

    // The report that follows the answer, pressed by Enter, and the run's end.
    void FinishWithTheReport() {
        const std::string report = MessageBox(question_);
        ASSERT_FALSE(report.empty()) << "no report titled \"HALCYON Ferrule\" came";
        Input("windowfocus --sync " + report + " key Return");
        int status = 0;
        ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
        pid_ = -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(root_ + "/err.txt");
        EXPECT_EQ(Stored(), "HL_RHOME=" + moved_ + "\n");
        EXPECT_FALSE(AppRecord().empty());
        const std::string journal = Journal();
        EXPECT_NE(journal.find("display open"), std::string::npos) << journal;
        EXPECT_NE(journal.find("-> Yes (yes) titled \"HALCYON Ferrule\"\n"), std::string::npos) << journal;
        EXPECT_NE(journal.find("\"Registry was updated successfully.\" -> OK (ok) titled \"HALCYON Ferrule\"\n"),
                  std::string::npos)
            << journal;
    }

    std::string question_;

private:
    int StartOnTheDisplay() {
        setenv("DISPLAY", display_.c_str(), 1);
        unsetenv("HL_KIT_PICTURES");
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string suiteAsan = asan ? asan : "";
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the toolkit keeps its caches to the end
        const int pid = os::StartProcess({"/bin/sh", "-c", "exec \"$0\" MAIN >\"$1\" 2>\"$2\"",
                                          std::string(HL_BINARY_DIR) + "/bin/ferrule", root_ + "/out.txt",
                                          root_ + "/err.txt"},
                                         false, cwd_);
        if (asan) setenv("ASAN_OPTIONS", suiteAsan.c_str(), 1);
        else unsetenv("ASAN_OPTIONS");
        unsetenv("DISPLAY");
        return pid;
    }

    // A message box of the program once it is on the screen: a window with the program's title
    // ("HALCYON Ferrule", as its progress window has) kept above the progress window, other than
    // `besides`; "" when none came within a minute.
    std::string MessageBox(const std::string& besides) const {
        std::string found;
        xscreen::Until([&] {
            for (const std::string& id : xscreen::Windows(display_, "^HALCYON Ferrule$"))
                if (found.empty() && id != besides && xclient::TransientFor(display_, xscreen::WindowId(id)) != 0) found = id;
            return !found.empty();
        }, 60000);
        return found;
    }

    std::string display_;
    pid_t server_ = -1, pid_ = -1;
};

// With a display present (and no terminal) the window and its question open there by themselves,
// and the person's click on Yes follows the move.
TEST_F(FerruleDisplay, APersonOnTheDisplayAnswersTheMoveQuestion) {
    // Yes is the first of the two buttons at the lower right (No, the default, is last).
    const xscreen::Place at = Place(question_);
    const int width = at.width, height = at.height;
    Input("mousemove --window " + question_ + " " + std::to_string(width - 151) + " " + std::to_string(height - 28) +
         " click 1");
    FinishWithTheReport();
}

// The same question answered from the keyboard: Left takes the focus from No (the default) to
// Yes, and Enter presses the focused button.
TEST_F(FerruleDisplay, APersonOnTheDisplayAnswersTheMoveQuestionByKeys) {
    Input("windowfocus --sync " + question_ + " key Left key Return");
    FinishWithTheReport();
}

}  // namespace
