// Tests of the small application framework: the progress bar, scripted message boxes, the record
// of what a dialog showed, and ending the process from inside a dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/appframe/appframe.h"
#include "platform/os/os.h"

namespace {

// Gives each test its own directory and record file. The environment belongs to the whole process,
// so SetUp sets or clears the three variables again every time.
class AppFrame : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("appframe-test");
        record_ = dir_ + "/record.txt";
        setenv("HL_APPFRAME_HEADLESS", "1", 1);
        setenv("HL_APPFRAME_RECORD", record_.c_str(), 1);
        // Drops a script left by an earlier test or by the caller's shell.
        unsetenv("HL_APPFRAME_ANSWERS");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Record() {
        std::string text;
        os::ReadWholeFile(record_, text);
        return text;
    }
    std::string dir_, record_;
};

TEST_F(AppFrame, ProgressBarStartsOverPastTheEnd) {
    appframe::ProgressBar bar;
    bar.SetRange(0, 400);
    bar.SetStep(1);
    // The end position is still inside the range: 400 steps stop at 400, and the next one goes to
    // 401 and wraps to 1.
    for (int i = 0; i < 400; ++i) bar.StepIt();
    EXPECT_EQ(bar.Pos(), 400);
    bar.StepIt();
    EXPECT_EQ(bar.Pos(), 1);
    bar.SetPos(900);
    EXPECT_EQ(bar.Pos(), 400);
}

TEST_F(AppFrame, MessageBoxesTakeScriptedAnswersAndAreRecorded) {
    // Mixed case shows that words match regardless of case. The position in the script lasts for
    // the process, so words consumed by an earlier test would shift these answers.
    setenv("HL_APPFRAME_ANSWERS", "yes,NO", 1);
    EXPECT_EQ(appframe::MessageBox("first\tline\nsecond", "T", appframe::Buttons::Ok, appframe::Icon::Stop),
              appframe::kAnswerOk);  // an OK box takes no scripted answer
    EXPECT_EQ(appframe::MessageBox("q1", "T", appframe::Buttons::YesNo, appframe::Icon::Question), appframe::kAnswerYes);
    EXPECT_EQ(appframe::MessageBox("q2", "T", appframe::Buttons::YesNo), appframe::kAnswerNo);
    // The script used up and no terminal: nobody was asked, which is not the user's No.
    EXPECT_EQ(appframe::MessageBox("q3", "T", appframe::Buttons::YesNo), appframe::kAnswerNotAsked);
    // The tab and line end inside the text must come out escaped, or one box would spread over
    // several fields and lines.
    EXPECT_EQ(Record(),
              "MESSAGEBOX\tT\tSTOP\tOK\tfirst\\tline\\nsecond\tOK\n"
              "MESSAGEBOX\tT\tQUESTION\tYESNO\tq1\tYES\n"
              "MESSAGEBOX\tT\tNONE\tYESNO\tq2\tNO\n"
              "MESSAGEBOX\tT\tNONE\tYESNO\tq3\tNOT ASKED\n");
}

class ProbeDialog : public appframe::Dialog {
public:
    ProbeDialog() : appframe::Dialog(335, 262) {}
    std::string bitmap;

protected:
    bool OnInitDialog() override {
        ShowBuiltinBitmap("builtin:probe");
        // False does not stop DoModal, which goes on to the paint.
        return false;
    }
    void OnPaint() override {
        SetStatusText("Verifying x");
        // Saved before ExitProcess, as nothing after that call runs; path must be set before the
        // dialog is started.
        bitmap = ShowBitmapFile(path) ? Bitmap() : "";
        appframe::ExitProcess(7);
    }

public:
    std::string path;
};

class ProbeApp : public appframe::Application {
public:
    explicit ProbeApp(ProbeDialog& dialog) : dialog_(dialog) {}
    bool InitInstance() override {
        dialog_.DoModal();
        // Not reached with this dialog, because the exception from OnPaint passes through DoModal
        // and this method.
        return false;
    }

private:
    // Held by reference, so the dialog must outlive the application object.
    ProbeDialog& dialog_;
};

TEST_F(AppFrame, ADialogEndsTheProcessFromItsFirstPaint) {
    ProbeDialog dialog;
    dialog.path = dir_ + "/SPLASH.BMP";
    // The leading "BM" is all that ShowBitmapFile looks at; the rest can be arbitrary.
    ASSERT_TRUE(os::WriteWholeFile(dialog.path, "BM-bitmap-bytes"));
    ProbeApp app(dialog);
    // The 7 thrown in OnPaint is caught in RunApplication, which has already taken "probe" from
    // the path as the title.
    EXPECT_EQ(appframe::RunApplication(app, "/opt/bin/probe"), 7);
    EXPECT_EQ(dialog.bitmap, dialog.path);
    EXPECT_EQ(appframe::ProgramTitle(), "probe");
    // The order proves that initialisation comes before the paint.
    EXPECT_EQ(Record(), "BITMAP\tbuiltin:probe\nSTATUS\tVerifying x\nBITMAP\t" + dialog.path + "\n");

    // The same path now lacks the signature, so the load fails, yet the paint still goes on to
    // exit with 7.
    ASSERT_TRUE(os::WriteWholeFile(dialog.path, "not a bitmap"));
    EXPECT_EQ(appframe::RunApplication(app, "/opt/bin/probe"), 7);
    EXPECT_EQ(dialog.bitmap, "");
}

}  // namespace
