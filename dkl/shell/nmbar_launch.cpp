// Program launcher, printing and print screen of the menu bar.
#include "dkl/shell/nmbar_launch.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/shell/nmbar.h"
#include "dkl/datawin/oicom.h"
#include "dkl/shell/dkl_bits.h"
#include "platform/dibapi/dibapi.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "utilbox/elog.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

using dkl_bits::InfoAlert;

constexpr const char* kLaunchFile = "LAUNCH.INI";
constexpr const char* kInvalid = "action is invalid on active window";
// The read buffer is one byte larger, 80, so fgets has room for 79 characters and the terminating
// zero.
constexpr size_t kLineMax = 79;
// A line of 79 characters less its key and the one character after it: 79 - 2 = 77 bytes of
// command.
constexpr size_t kCommandMax = 77;
constexpr size_t kManualMax = 127;
constexpr int kShowNormal = 5;
constexpr int kShowMinimised = 6;
// Goes only into the journal line of a restored window; WIN_Restore itself takes no mode.
constexpr int kRestore = 9;
// The fax form filler of the demonstration and its data file.
constexpr const char* kFaxFile = "\\hl\\formflow\\demo\\warrant.fil";
constexpr const char* kFaxCommand = "\\hl\\formflow\\dffill.exe \\hl\\formflow\\demo\\fax.fap";
constexpr const char* kDefaultWarrant = "MW00000000036";

void S_Highlight(const char* text) {
    STBAR_SetMessage1(text);
    STBAR_HighLightMsg();
}


// Hands the start's code, 33 for a started program or 1 to 31 for a failure, to the reporter
// together with the command line. The launchers below all start their programs through here.
void S_StartReported(const std::string& command, int showMode) {
    OICOM_HandleWinExecReturnCode(NMBAR_StartProgram(command, showMode), command.c_str());
}

// ---- Programs --------------------------------------------------------------------------------

void S_ApplicationCommand(void* w, const void* data) {
    // A menu item without data has no command line to run, so the wait state is not touched
    // either.
    if (!data) return;
    WMGR_SetWaitState(w, 1);
    S_StartReported(static_cast<const char*>(data), kShowNormal);
    WMGR_SetWaitState(w, 0);
}

// Runs the command that LAUNCH.INI holds under the key. The file is looked for in the current
// directory first and then in the directories of HL_PATH. A missing file or program is shown in
// the status bar and logged, an unreadable file is only logged, and a key without a command ends
// silently.
void S_LaunchFileProgram(char key) {
    std::vector<std::string> dirs{"."};
    for (const std::string& dir : os::SearchPath("HL_PATH")) dirs.push_back(dir);
    std::string file = os::FindFile(kLaunchFile, dirs);
    if (file.empty()) {
        S_Highlight(kInvalid);
        ErrorLog(0, "NMBAR", "Could not find Application file %s in path %s", kLaunchFile, "HL_PATH");
        return;
    }
    // Opened here only to tell an unreadable file from a key without a line: NMBAR_LaunchCommand
    // returns an empty string for both.
    FILE* probe = os::OpenFile(file, "r");
    if (!probe) {
        ErrorLog(0, "NMBAR", "Could not open %s file in path %s", kLaunchFile, "HL_PATH");
        return;
    }
    std::fclose(probe);
    std::string command = NMBAR_LaunchCommand(file, key);
    if (command.empty()) return;
    std::vector<std::string> words = NMBAR_CommandWords(command);
    // Tested before the start, so that a missing program gives the status bar message and a log
    // entry instead of a start code. The words are used only for this test; NMBAR_StartProgram
    // splits the command again.
    if (words.empty() || !os::FileExists(os::ResolvePath(words[0]))) {
        S_Highlight(kInvalid);
        ErrorLog(0, "NMBAR", "Could not find Application file %s.", command.c_str());
        return;
    }
    S_StartReported(command, kShowNormal);
}

// Restores another program's top-level window of that title; false when there is none.
bool S_RestoreWindowTitled(const char* title) {
    // Windows are counted from 1, so the last index is the count itself. The title must match
    // exactly, case included, and a window without a title is passed over.
    for (int i = 1; i <= WIN_GetCount(); ++i) {
        void* w = WIN_GetNth(i);
        const char* t = WIN_GetTitle(w);
        if (t && std::strcmp(t, title) == 0) {
            WIN_Restore(w);
            kit::JournalLine("show \"" + std::string(title) + "\" " + std::to_string(kRestore));
            return true;
        }
    }
    return false;
}

// The item's data is a command line, optionally followed by a dollar sign and the module and name
// of a notice window. "view.exe a.ix$MOD.Win1" runs "view.exe a.ix" and shows window "Win1" of
// module "MOD" during the start. Without a dollar sign the whole text is the command.
void S_ManualViewer(const void* data) {
    if (!data) return;
    std::string text(static_cast<const char*>(data));
    // The cut to 127 bytes comes before the split, so the limit covers command, module and window
    // name together.
    text = os::Utf8Cut(text, std::string::npos, kManualMax);
    std::string command = text, module, window;
    size_t dollar = text.find('$');
    if (dollar != std::string::npos) {
        command = text.substr(0, dollar);
        std::string rest = text.substr(dollar + 1);
        size_t dot = rest.find('.');
        if (dot != std::string::npos) {
            module = rest.substr(0, dot);
            window = rest.substr(dot + 1);
        }
    }
    // Both names are needed. With a dollar sign but no dot after it, the command still loses its
    // tail, but no notice is shown and no viewer window is restored.
    bool named = !module.empty() && !window.empty();
    void* notice = named ? WIN_Load(module.c_str(), window.c_str()) : nullptr;
    // The notice is shown and events are flushed before the start, because the code below closes
    // it again as soon as the start returns.
    if (notice) {
        WIN_Init(notice);
        WIN_Show(notice);
        EVT_Flush();
    }
    S_StartReported(command, kShowMinimised);
    if (named) {
        if (notice) WIN_Close(notice);
        EVT_Flush();
        // The viewer was started minimised, so its window is brought up here, even when the notice
        // could not be loaded. The title with the open document is tried first, then the bare one;
        // if neither is found nothing happens.
        if (!S_RestoreWindowTitled("FrameReader - [master.ix]")) S_RestoreWindowTitled("FrameReader");
    }
}

// Writes the selected warrant number to the form filler's data file and then starts the form
// filler. It works only from a table window over WREC, compared without regard to case; for
// another window the view or table stays null and the message is shown.
void S_FaxWarrant(void* w) {
    GTIVIEW view = w && RES_GetClass(w) == TWIN_Class() ? TWIN_GetTableView(w) : nullptr;
    const char* table = view ? GtiGetTableName(view) : nullptr;
    if (!table || strcasecmp(table, "WREC") != 0) {
        S_Highlight("Faxing not available from this window");
        return;
    }
    std::string warrant = kDefaultWarrant;
    for (int row = 1; row <= 14; ++row) {
        // Rows count from 1 for GtiGetLineField but from 0 for GtiGetLineSelectStatus, so row 1
        // asks for status 0 and row 14 for status 13. The first row with the status wins; when
        // none has it, the default number stays.
        if (GtiGetLineSelectStatus(view, row - 1) != 83) continue;
        char value[256] = "";
        GtiGetLineField(view, "WARRANT_NUMBER", row, value, nullptr);
        warrant = value;
        break;
    }
    // The number is written in double quotes and ended by CR LF. The file must be there before the
    // form filler starts, so a failed write ends the command.
    if (!os::WriteWholeFile(os::ResolvePath(kFaxFile), "\"" + warrant + "\"\r\n")) {
        S_Highlight("Unable to create fax file");
        return;
    }
    S_StartReported(kFaxCommand, kShowNormal);
}

// Opens the demonstration's image window when the last active window of w's main window shows
// table TAX and its employee number equals the first line of TAXNUM.INI. All other cases end in
// the same alert.
void S_TaxImageInfo(void* w) {
    void* main = CWIN_GetMainWin(w);
    void* last = main ? CWIN_GetLastActiveWin(main) : nullptr;
    GTIVIEW view = last && RES_GetClass(last) == TWIN_Class() ? TWIN_GetTableView(last) : nullptr;
    const char* table = view ? GtiGetTableName(view) : nullptr;
    if (!table || strcasecmp(table, "TAX") != 0) {
        InfoAlert("Image Info Not Available");
        return;
    }
    std::string id;
    // The number is spread over three header fields, joined in this order: "123", "45" and "6789 "
    // give "123456789" after the trim below.
    for (const char* field : {"TRANS_EMPLOYEE_ID1", "TRANS_EMPLOYEE_ID2", "TRANS_EMPLOYEE_ID3"}) {
        char value[256] = "";
        GtiGetHeaderField(view, field, value, nullptr);
        id += value;
    }
    // For an id of blanks only, find_last_not_of returns npos; npos + 1 wraps to 0, and the whole
    // string is erased.
    id.erase(id.find_last_not_of(' ') + 1);
    std::vector<std::string> lines;
    if (!os::ReadLines("TAXNUM.INI", lines) || lines.empty() || strcasecmp(lines[0].c_str(), id.c_str()) != 0) {
        InfoAlert("Image Info Not Available");
        return;
    }
    IMDEMO_OpenDemoTaxWin(main);
}

// ---- Printing --------------------------------------------------------------------------------

void S_PrintStatus(PRN_Job*, int status) {
    if (status == 1 || status == 3) WMGR_SetWaitState(nullptr, 1);
    if (status == 2) WMGR_SetWaitState(nullptr, 0);
}

// Returns the first active window in the list of open windows, or main when none is active. Only
// the list is disposed of here; the window returned must outlive it.
void* S_ActiveOpenWindow(void* main) {
    DynArray* windows = NMBAR_BuildOWArray(main);
    void* found = nullptr;
    for (int i = 0; i < ARR_Count(windows) && !found; ++i)
        if (WIN_IsActive(ARR_Get(windows, i))) found = ARR_Get(windows, i);
    ARR_Dispose(windows);
    return found ? found : main;
}

// The id picks both window and route. 3002 prints the main window and 3003 the active open window,
// each through a print job built here; 3005 prints the main window and 3006 the last active window
// of w, each through PRN_PrintWindow. Where no such window is found, the main window is printed.
void S_PrintWindow(void* w, int id) {
    void* main = WMGR_GetMainWin();
    void* v = main;
    if (id == 3003) v = S_ActiveOpenWindow(main);
    if (id == 3006) {
        void* last = w ? CWIN_GetLastActiveWin(w) : nullptr;
        v = last ? last : main;
    }
    if (id == 3002 || id == 3003) EVT_Flush();
    VOBJ_Rect area{};
    WIN_GetPrintArea(v, &area);
    if (id == 3005 || id == 3006) {
        STBAR_SetMessage1("PRINT OPTION BEING EXECUTED ....");
        PRN_PrintWindow(v, &area);
        void* last = CWIN_GetLastActiveWin(v);
        STBAR_SetSourceWin(last ? last : main);
        return;
    }
    // Declared outside the try block so that the handler can end and dispose of it; it is still
    // null when PRN_NewJob itself fails.
    PRN_Job* job = nullptr;
    TryFrame frame("nmbar");
    try {
        job = PRN_NewJob(WIN_GetTitle(v));
        PRN_SetJobArea(job, &area);
        PRN_SetStatusProc(job, S_PrintStatus);
        PRN_Start(job);
        PRN_Run(job);
        PRN_End(job);
        PRN_DisposeJob(job);
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame is thrown on unchanged. One that belongs to this frame is
        // passed on by ERR_Propagate after the job is released, so the caller still learns of the
        // error.
        if (!ERR_Catched(&frame, jump)) throw;
        if (job) {
            PRN_End(job);
            PRN_DisposeJob(job);
        }
        ERR_Propagate();
    }
}

// A null object counts as height 0, so a window without a toolbar or status bar needs no special
// case in the rectangle sums below.
int S_Height(void* object) {
    if (!object) return 0;
    VOBJ_Rect r{};
    VOBJ_GetRect(object, &r);
    return r.bottom - r.top;
}

// Copies a part of the screen to a bitmap, turns it into a DIB and prints that. 3007 and 3014 take
// the whole main window, 3014 through PrintDIBNoDlg; 3008 takes the active child, or the whole
// main window when there is no child or it is minimised.
void S_PrintScreen(int id) {
    void* main = WMGR_GetMainWin();
    if (!main) return;
    EVT_Flush();
    void* v = main;
    WkScrRect rect{};
    if (id == 3008) {
        void* panel = WMGR_GetMainPanel();
        void* child = panel ? WPNL_GetActive(panel) : nullptr;
        if (child && !WIN_IsMinimized(child)) {
            v = child;
            rect = NMBAR_ChildWindowRect(child, main);
        } else {
            rect = NMBAR_WholeWindowRect(main);
        }
    } else {
        rect = NMBAR_WholeWindowRect(main);
    }
    WMGR_SetWaitState(nullptr, 1);
    EVT_Flush();
    // The print title follows the window pictured: the child's for 3008 when a child was taken,
    // else the main window's. A null title becomes an empty string, since std::string must not be
    // built from null.
    std::string title = WIN_GetTitle(v) ? WIN_GetTitle(v) : "";
    HBITMAP bitmap = CopyScreenToBitmap(&rect);
    HPALETTE palette = bitmap ? GetSystemPalette() : nullptr;
    if (HDIB dib = BitmapToDIB(bitmap, palette)) {
        void* owner = MSW_GetWindowHandle(main);
        int result = id == 3014 ? PrintDIBNoDlg(dib, 1, 0, 0, title.c_str(), owner)
                                : PrintDIB(dib, 1, 0, 0, title.c_str(), owner);
        if (result != 0 && result != 6) DIBError(result);
        DestroyDIB(dib);
    }
    // Bitmap and palette are released separately from the DIB, and also when no DIB was made. The
    // wait state is likewise reset on both paths.
    if (bitmap) DeleteObject(bitmap);
    if (palette) DeleteObject(palette);
    WMGR_SetWaitState(nullptr, 0);
}

// The window's screen rectangle: its frame (in its parent's coordinates) mapped to the screen.
VOBJ_Rect S_Mapped(void* window) {
    VOBJ_Rect r{};
    WIN_GetFrameRect(window, &r);
    WIN_MapRect(RES_GetParent(window), nullptr, &r);
    return r;
}

}  // namespace

// Splits a command line, joining leading words until they name a file. "C:\My Apps\v.exe a" splits
// into three words; if "C:\My" is no file but "C:\My Apps\v.exe" is, the result is that path and
// "a". Runs grow by one word, so the shortest that names a file wins. If none does, the plain
// words are returned.
std::vector<std::string> NMBAR_CommandWords(const std::string& commandLine) {
    std::vector<std::string> words = os::SplitCommandLine(commandLine);
    if (words.empty() || os::FileExists(os::ResolvePath(words[0]))) return words;
    // A program whose path holds blanks: the longest run of leading words that names a file.
    std::string path = words[0];
    for (size_t n = 1; n < words.size(); ++n) {
        path += " " + words[n];
        if (!os::FileExists(os::ResolvePath(path))) continue;
        std::vector<std::string> joined{path};
        // Word n is already part of the path, so the arguments begin at n + 1.
        joined.insert(joined.end(), words.begin() + static_cast<std::ptrdiff_t>(n) + 1, words.end());
        return joined;
    }
    return words;
}

// Returns 33 for a started program, above the limit of 32 by which callers know success. The
// journal line is written before the start is tried, so failed starts are recorded too.
int NMBAR_StartProgram(const std::string& commandLine, int showMode) {
    std::vector<std::string> argv = NMBAR_CommandWords(commandLine);
    kit::JournalLine("exec \"" + commandLine + "\" show " + std::to_string(showMode));
    if (argv.empty()) return 2;  // no program named
    int pid = os::StartProcess(argv, false);
    if (pid > 0) return 33;
    int reason = errno;
    // Only an errno from 1 to 31 is returned as it is, because a larger one would read as success:
    // 13 stays 13, while 40 or 0 becomes 2.
    return reason > 0 && reason < 32 ? reason : 2;
}

// Each line is a key character, one separator that is not checked, and the command: with key '1',
// "1=EDIT.EXE A.TXT" gives "EDIT.EXE A.TXT". The first line with the key ends the search, even if
// its command is empty.
std::string NMBAR_LaunchCommand(const std::string& launchFile, char key) {
    FILE* file = os::OpenFile(launchFile, "r");
    if (!file) return "";
    char line[kLineMax + 1];
    std::string command;
    while (std::fgets(line, sizeof line, file)) {
        if (line[0] != key) continue;
        // The length test keeps line + 2 inside the string: a line of the key alone, or the key
        // and a newline, gives an empty command.
        std::string text = std::strlen(line) > 2 ? line + 2 : "";
        // The newline goes first, because in a CR LF ending the carriage return is last only after
        // that.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
        command = os::Utf8Cut(text, std::string::npos, kCommandMax);
        break;
    }
    std::fclose(file);
    return command;
}

// Widens the mapped rectangle by the border b on the left, right and bottom, and by the toolbar
// height at the top. With a frame 800 wide, mapped to 100..892 by 50..650, and a toolbar of 30, b
// is 4 and the result is 96..896 by 20..654. When both widths agree, b is 0.
WkScrRect NMBAR_WholeWindowRect(void* window) {
    VOBJ_Rect f{};
    WIN_GetFrameRect(window, &f);
    VOBJ_Rect s = S_Mapped(window);
    int fWidth = f.right - f.left, sWidth = s.right - s.left, sHeight = s.bottom - s.top;
    int b = (fWidth - sWidth) / 2;
    int x = s.left - b, width = sWidth + 2 * b;
    int t = S_Height(WIN_GetToolBar(window));
    int y = s.top - t, height = sHeight + b + t;
    return WkScrRect{x, y, x + width, y + height};
}

WkScrRect NMBAR_ChildWindowRect(void* child, void* mainWin) {
    VOBJ_Rect sm = S_Mapped(mainWin);
    int tm = S_Height(WIN_GetToolBar(mainWin));
    VOBJ_Rect fc{};
    WIN_GetFrameRect(child, &fc);
    VOBJ_Rect sc = S_Mapped(child);
    int fcWidth = fc.right - fc.left, scWidth = sc.right - sc.left, scHeight = sc.bottom - sc.top;
    // With a main window at left 100 and a child frame from 20 to 420, left is 20 + 100 + 1 = 121
    // and right is 121 + 400 - 1 = 520.
    int left = fc.left + sm.left + 1;
    int right = left + fcWidth - 1;
    // The desktop's toolbars stand in the window panel, and its child windows are placed from the
    // top of the panel's window area below them: no toolbar height comes off the child's top.
    int bc = (fcWidth - scWidth) / 2;
    int bottom = sc.top + sm.top + scHeight + tm - bc;
    int top = bottom - scHeight + bc;
    // Clips to the main window. Right and bottom were worked out from the unclipped edges, so
    // moving left or top in does not shift them. With the main window's bottom at 650 and a status
    // bar of 20, bottom is at most 630.
    left = std::max(left, sm.left);
    top = std::max(top, sm.top);
    right = std::min(right, sm.right);
    bottom = std::min(bottom, sm.bottom - S_Height(PANEL_FindObject(mainWin, "STATUSBAR")));
    return WkScrRect{left, top, right, bottom};
}

// Sends each id to its handler. The data is used only by the application items and the manual
// viewer, and w is not used by the launch file, printer setup or print screen commands. An id that
// matches no branch, such as 3009, does nothing.
void NMBAR_RunLaunchCommand(void* w, int id, const void* data) {
    // For the launch file, ids 3010, 3011 and 3012 become the keys '1', '2' and '3'.
    if (id >= 1712 && id <= 1727) S_ApplicationCommand(w, data);
    else if (id >= 3010 && id <= 3012) S_LaunchFileProgram(static_cast<char>('1' + id - 3010));
    else if (id == 1542) S_ManualViewer(data);
    else if (id == 1544) S_FaxWarrant(w);
    else if (id == 3013) S_TaxImageInfo(w);
    else if (id == 3002 || id == 3003 || id == 3005 || id == 3006) S_PrintWindow(w, id);
    else if (id == 3004) PRN_Setup(0);
    else if (id == 3007 || id == 3008 || id == 3014) S_PrintScreen(id);
}
