// The application object, the modal dialog with its controls, and the drawing of a dialog on the
// terminal.
#include "platform/appframe/appframe.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/os/os.h"

namespace appframe {

namespace {

// Not derived from std::exception, so a handler for that type lets it pass; a catch (...) between
// the throw and RunApplication would swallow the exit.
struct ProcessExit {
    int code;
};

std::string g_programTitle = "Application";

// The one-line drawing on a terminal: at most one line every 50 ms; a line held back is drawn by
// FlushDisplay, which also ends the line.
struct TerminalLine {
    std::string pending;
    bool shown = false;
    std::chrono::steady_clock::time_point last;
};
TerminalLine g_line;

void S_DrawLine(const std::string& line) {
    // Print before clearing: FlushDisplay passes g_line.pending itself as the line, so clearing
    // first would draw an empty one.
    std::printf("\r\033[K%s", line.c_str());
    std::fflush(stdout);
    g_line.shown = true;
    g_line.pending.clear();
    g_line.last = std::chrono::steady_clock::now();
}

bool S_Headless() {
    const char* headless = std::getenv("HL_APPFRAME_HEADLESS");
    return headless && *headless;
}

std::string S_Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The backslash is doubled so that a literal "\t" in the text stays distinct from an
        // escaped tab.
        if (c == '\\') out += "\\\\";
        else if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

int S_TerminalWidth() {
    struct winsize size {};
    // A failed query or a reported width of 20 columns or less falls back to 80, so callers can
    // subtract from the result without reaching zero.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
    return 80;
}

}  // namespace

void FlushDisplay() {
    if (!g_line.pending.empty()) S_DrawLine(g_line.pending);
    // Clearing shown afterwards makes a repeated call harmless: with nothing new drawn, no blank
    // line is added.
    if (g_line.shown) std::fputc('\n', stdout);
    g_line.shown = false;
    std::fflush(stdout);
}

void RecordLine(std::string_view kind, std::string_view a, std::string_view b, std::string_view c,
                std::string_view d, std::string_view e) {
    const char* path = std::getenv("HL_APPFRAME_RECORD");
    if (!path || !*path) return;
    FILE* f = os::OpenFile(path, "a");
    if (!f) return;
    std::string line(kind);
    // An empty field still adds its tab, so fields after it keep their column; only the trailing
    // tabs are then cut. Escaped fields hold no raw tab, so the cut cannot eat into their text.
    for (std::string_view field : {a, b, c, d, e}) line += "\t" + S_Escape(field);
    while (!line.empty() && line.back() == '\t') line.pop_back();
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

const std::string& ProgramTitle() { return g_programTitle; }

void ExitProcess(int code) { throw ProcessExit{code}; }

int RunApplication(Application& app, std::string_view programPath) {
    std::string title = os::BaseName(programPath);
    // Set before InitInstance so that message boxes shown during start-up already carry the title.
    if (!title.empty()) g_programTitle = title;
    int code = 0;
    try {
        // The returned bool is not looked at; the code stays 0 unless an ExitProcess arrives.
        app.InitInstance();
    } catch (const ProcessExit& exit) {
        code = exit.code;
    }
    FlushDisplay();
    return code;
}

void ProgressBar::SetRange(int low, int high) {
    low_ = low;
    // Keeps the span at least 1, which UpdateWindow divides by: SetRange(5, 5) gives 5 to 6.
    high_ = high > low ? high : low + 1;
    position_ = low_;
}

void ProgressBar::StepIt() {
    position_ += step_;
    // The overshoot is carried over: with 0 to 100 and step 10, a step from 100 reaches 110 and
    // lands on 10, not 0.
    if (position_ > high_) position_ = low_ + (position_ - high_);
}

void ProgressBar::SetPos(int position) {
    position_ = position < low_ ? low_ : position > high_ ? high_ : position;
}

int Dialog::DoModal() {
    OnInitDialog();
    OnPaint();  // the first paint, when the dialog is visible
    // Skipped when OnPaint leaves through ExitProcess; RunApplication then flushes instead.
    FlushDisplay();
    return ended_ ? endCode_ : 0;
}

void Dialog::SetStatusText(std::string_view text) {
    status_ = text;
    RecordLine("STATUS", status_);
}

bool Dialog::ShowBitmapFile(std::string_view path) {
    std::string bytes;
    FILE* f = os::OpenFile(path, "rb");
    if (!f) return false;
    char magic[2] = {};
    // Only the two-byte signature is checked, and a shorter file fails. On failure bitmap_ keeps
    // the earlier picture and nothing is recorded.
    const bool isBitmap = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'B' && magic[1] == 'M';
    std::fclose(f);
    if (!isBitmap) return false;
    bitmap_ = path;
    RecordLine("BITMAP", bitmap_);
    return true;
}

void Dialog::ShowBuiltinBitmap(std::string_view name) {
    bitmap_ = name;
    RecordLine("BITMAP", bitmap_);
}

void Dialog::UpdateWindow() {
    if (S_Headless()) return;
    if (isatty(STDOUT_FILENO)) {
        // One line: the bar, then as much of the status text as fits.
        const int width = S_TerminalWidth();
        const int barWidth = 30;
        const int span = progress_.High() - progress_.Low();
        // Multiplying before dividing keeps the integer result useful: position 100 of 0 to 400
        // gives 100 * 30 / 400 = 7 marks and 23 dots.
        const int filled = span > 0 ? (progress_.Pos() - progress_.Low()) * barWidth / span : 0;
        std::string line = "[" + std::string(size_t(filled), '#') + std::string(size_t(barWidth - filled), '.') + "] ";
        line += status_;
        // The last column stays free so the cursor does not wrap, since the carriage return in
        // S_DrawLine only goes back to the start of the current row.
        if (int(line.size()) > width - 1) line.resize(size_t(width - 1));
        // A held line replaces the one held before it, so only the newest is drawn later.
        if (std::chrono::steady_clock::now() - g_line.last >= std::chrono::milliseconds(50)) S_DrawLine(line);
        else g_line.pending = line;
    } else if (status_ != drawnStatus_) {
        // Without a terminal, a status is printed only when it changes, so progress steps alone
        // add no output.
        std::printf("%s\n", status_.c_str());
        drawnStatus_ = status_;
    }
}

}  // namespace appframe
