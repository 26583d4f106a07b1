// The small application framework the update program is built on: an application object, a
// modal dialog that gets one first paint, a progress bar, a status line, a picture control and
// message boxes. A dialog is drawn on the terminal: a one-line progress bar when standard output
// is a terminal, plain lines otherwise.
//
// Settings from the environment, for scripted and headless runs:
//   HL_APPFRAME_HEADLESS  when set (non-empty), nothing is drawn.
//   HL_APPFRAME_RECORD    a file to which every status text, progress position, bitmap and
//                         message box is appended, one line each (see RecordLine).
//   HL_APPFRAME_ANSWERS   comma list of answers (YES, NO, OK) handed to message boxes in order.
//                         Without an answer, a terminal is asked; with none, a Yes/No box answers
//                         kAnswerNotAsked and says so on the standard error.
#pragma once

#include <string>
#include <string_view>

namespace appframe {

enum class Buttons { Ok, YesNo };
enum class Icon { None, Stop, Question, Information, Exclamation };
// kAnswerNotAsked: a Yes/No box that could not be put to anyone (no scripted answer, no
// terminal); the caller must not take it for the user's No.
enum Answer { kAnswerNotAsked = 0, kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7 };

// Shows a message box and returns the answer. An empty title uses the program's title.
int MessageBox(std::string_view text, std::string_view title = {}, Buttons buttons = Buttons::Ok,
               Icon icon = Icon::None);

// The program's default title (the base name of the program, set by RunApplication).
const std::string& ProgramTitle();

// Ends the process from anywhere inside a running application with an exit code: unwinds to
// RunApplication, which returns the code.
[[noreturn]] void ExitProcess(int code);

class Application {
public:
    virtual ~Application() = default;
    // Start-up of the instance; false lets the framework end the program.
    virtual bool InitInstance() = 0;
    void EnableControlContainer() { containers_ = true; }
    void Enable3dControls() { threeD_ = true; }

private:
    bool containers_ = false;
    bool threeD_ = false;
};

// Runs the application: InitInstance, then the exit code (0 when the start-up returned false).
// An ExitProcess anywhere inside gives its code.
int RunApplication(Application& app, std::string_view programPath);

class ProgressBar {
public:
    void SetRange(int low, int high);
    void SetStep(int step) { step_ = step; }
    // Advances one step; past the end the bar starts over from the beginning.
    void StepIt();
    void SetPos(int position);
    int Pos() const { return position_; }
    int Low() const { return low_; }
    int High() const { return high_; }
    void SetFocus() {}

private:
    int low_ = 0, high_ = 100, step_ = 10, position_ = 0;
};

class Dialog {
public:
    // Size in dialog units; the dialog has no caption and is centred.
    Dialog(int width, int height) : width_(width), height_(height) {}
    virtual ~Dialog() = default;

    // Runs the dialog: initialisation, then the first paint. Returns the code given to EndDialog
    // (or 0 when the paint ends without one).
    int DoModal();
    void EndDialog(int code) { ended_ = true, endCode_ = code; }

    // Draws the dialog on the terminal now (status line and progress bar).
    void UpdateWindow();
    bool IsIconic() const { return false; }
    void SetIcon(int icon) { icon_ = icon; }
    int Icon() const { return icon_; }

    void SetStatusText(std::string_view text);
    const std::string& StatusText() const { return status_; }
    ProgressBar& Progress() { return progress_; }
    // Shows a bitmap file in the picture control; false when it cannot be loaded as a bitmap.
    bool ShowBitmapFile(std::string_view path);
    // Shows the program's built-in bitmap.
    void ShowBuiltinBitmap(std::string_view name);
    const std::string& Bitmap() const { return bitmap_; }

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnPaint() {}

private:
    int width_, height_;
    int icon_ = 0;
    bool ended_ = false;
    int endCode_ = 0;
    std::string status_;
    std::string bitmap_;
    std::string drawnStatus_;
    ProgressBar progress_;
};

// Draws what the terminal line still owes and ends it (before other output, and at the end).
void FlushDisplay();

// Appends one line to the record file when $HL_APPFRAME_RECORD is set: the fields are joined
// by tabs, with backslash, tab and line ends written as \\, \t and \n.
void RecordLine(std::string_view kind, std::string_view a, std::string_view b = {}, std::string_view c = {},
                std::string_view d = {}, std::string_view e = {});

}  // namespace appframe
