// The shell of the update program: the application object, the progress dialog with its status
// line and bar, the binding of FRL, the command line, local directories, the splash bitmap and the
// end of a run.
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "ferrule/face.h"
#include "ferrule/update.h"
#include "platform/frl/frl.h"
#include "platform/os/os.h"

namespace ferrule {

namespace {

// The process's own argument vector, as main got it.
std::vector<std::string> g_arguments;

// Dialog size in dialog units, and the built-in splash bitmap.
constexpr int kDialogWidth = 335;
constexpr int kDialogHeight = 262;
constexpr const char* kBuiltinSplash = "builtin:ferrule-splash";

}  // namespace

void SetCommandLine(int argc, char** argv) {
    g_arguments.assign(argv, argv + (argc > 0 ? argc : 0));
}

FrlEntries& Frl() {
    static FrlEntries entries;
    return entries;
}

void*& FrlLibrary() {
    static void* library = nullptr;
    return library;
}

bool UpdateApp::InitInstance() {
    EnableControlContainer();
    Enable3dControls();
    UpdateDialog dialog;
    dialog.DoModal();
    return false;  // a run ends the process from inside the dialog
}

UpdateDialog::UpdateDialog() : appframe::Dialog(kDialogWidth, kDialogHeight) {}

UpdateDialog::~UpdateDialog() {
    face::Close();  // also when a run ends before EndRun
    if (run_.log) std::fclose(run_.log);
}

void UpdateDialog::Log(const char* format, ...) {
    if (!run_.log) return;
    FinishQueuedFiles();  // the lines of the files queued before come first
    va_list args;
    va_start(args, format);
    std::vfprintf(run_.log, format, args);
    va_end(args);
}

int ShowMessage(std::string_view text, std::string_view title, appframe::Buttons buttons, appframe::Icon icon) {
    if (face::IsOpen()) return face::Ask(text, title, buttons, icon);
    return appframe::MessageBox(text, title, buttons, icon);
}

void UpdateDialog::Redraw(bool now) {
    UpdateWindow();
    face::Show(*this, now);
}

bool UpdateDialog::OnInitDialog() {
    face::Open();
    ShowBuiltinBitmap(kBuiltinSplash);
    Redraw(true);
    SetIcon(run_.icon);
    Progress().SetFocus();
    if (FrlLibrary()) return false;

    void* library = os::LoadLibrary("FRL.DLL");
    if (!library) {
        ShowMessage("Unable to load Ferrule DLL.\n Program terminating");
        appframe::ExitProcess(1);
    }
    FrlEntries bound;
    const char* names[] = {"FRL_IsRemoteFileNewer", "FRL_OpenCacheLogFile", "FRL_ReadRegistryEntries",
                           "FRL_CopyFileFromNetwork", "FRL_UpdateRegistryEntry", "FRL_ReadRegistryEntry"};
    void* found[6] = {};
    for (int i = 0; i < 6; ++i) {
        found[i] = os::GetProcAddress(library, names[i]);
        if (!found[i]) {
            ShowMessage("Incorrect FRL.DLL version.\nA required function could not be loaded.",
                                 "HALCYON Ferrule", appframe::Buttons::Ok, appframe::Icon::Exclamation);
            os::FreeLibrary(library);
            appframe::ExitProcess(0);
        }
    }
    bound.IsRemoteFileNewer = reinterpret_cast<decltype(bound.IsRemoteFileNewer)>(found[0]);
    bound.OpenCacheLogFile = reinterpret_cast<decltype(bound.OpenCacheLogFile)>(found[1]);
    bound.ReadRegistryEntries = reinterpret_cast<decltype(bound.ReadRegistryEntries)>(found[2]);
    bound.CopyFileFromNetwork = reinterpret_cast<decltype(bound.CopyFileFromNetwork)>(found[3]);
    bound.UpdateRegistryEntry = reinterpret_cast<decltype(bound.UpdateRegistryEntry)>(found[4]);
    bound.ReadRegistryEntry = reinterpret_cast<decltype(bound.ReadRegistryEntry)>(found[5]);
    FrlLibrary() = library;
    Frl() = bound;
    Progress().SetFocus();
    return false;
}

void UpdateDialog::OnPaint() {
    Redraw(true);
    if (run_.preparationPending == 1) {
        run_.preparationPending = 0;
        RunPreparation();
    }
    if (run_.synchronisationPending == 1) {
        run_.synchronisationPending = 0;
        RunSynchronisation();
    }
}

void UpdateDialog::SetStatusText(std::string_view text) {
    run_.statusText = text;
    Dialog::SetStatusText(run_.statusText);
    Redraw(false);
}

void UpdateDialog::StartProgress() {
    Progress().SetRange(0, kProgressEnd);
    Progress().SetStep(1);
}

void UpdateDialog::StepProgress() {
    Progress().StepIt();
    face::Show(*this, false);
}

void UpdateDialog::FinishProgress() {
    Progress().SetPos(kProgressEnd);
    appframe::RecordLine("PROGRESS", std::to_string(Progress().Pos()));
    Redraw(true);
}

int UpdateDialog::EnsureLocalDirectory(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return 0;  // there as spelled
    // There under another spelling (letter case aside), or there but no folder.
    const std::string resolved = os::ResolvePath(path);
    if (!path.empty() && ::stat(resolved.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return 0;
        Log("%s exists as a file.\n", path.c_str());
        return -1;
    }
    // The free space of the file system that will hold the directory: that of its nearest
    // existing ancestor, since missing parents are made with it.
    std::string parent = os::DirName(resolved);
    while (!parent.empty() && parent != "/" && !os::IsDirectory(parent)) parent = os::DirName(parent);
    if (parent.empty()) parent = ".";
    const long long available = os::FreeDiskSpace(parent);
    if (available < 0) {
        const int error = errno;
        Log("Winerror #%d: (%s) occured while obtaining disk info.\n", error, std::strerror(error));
        return -2;
    }
    if (available == 0) {
        char text[128];
        std::snprintf(text, sizeof text, "Out of disk space.\nOnly %d bytes are available.", 0);
        ShowMessage(text);
        Log("%s\n", text);
        return -3;
    }
    errno = 0;
    // The usual case, a folder whose parent is there, takes one mkdir.
    if (parent == os::DirName(resolved) && ::mkdir(resolved.c_str(), 0777) == 0) return 0;
    if (!os::MakeDirectories(path)) {
        const int number = errno ? errno : EIO;
        Log("Winerror #%d creating %s: %s\n", number, path.c_str(), std::strerror(number));
        return -4;
    }
    return 0;
}

bool UpdateDialog::ShowSplashBitmap(const std::string& fileName) {
    if (fileName.empty() || strcasecmp(fileName.c_str(), "BMP_NOT_DEFINED") == 0) return false;
    std::string path;
    if (!run_.localHome.empty()) {
        const std::string inLib = os::JoinPath(os::JoinPath(run_.localHome, "LIB"), fileName);
        if (os::FileExists(inLib)) path = inLib;
    }
    if (path.empty()) {
        const std::vector<std::string> searchPath = os::SearchPath("VE_VEVO");
        if (!searchPath.empty()) path = os::FindFile(fileName, searchPath);
    }
    if (path.empty()) return false;
    return ShowBitmapFile(path);
}

void UpdateDialog::ParseCommandLine() {
    // The words come from the argument vector itself, so a program path or an argument holding
    // a blank stays one word.
    const std::vector<std::string>& words = g_arguments;
    if (!words.empty()) {
        std::string word = words[0];
        word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
        run_.ownPath = word;
        run_.hasOwnPath = true;
    }
    if (words.size() > 1) {
        std::string word = words[1];
        const size_t exe = word.find(".EXE");
        if (exe != std::string::npos) word.erase(exe);
        run_.applicationName = word;
        run_.hasApplicationName = true;
        run_.extraArgumentList.assign(words.begin() + 2, words.end());
        for (const std::string& argument : run_.extraArgumentList) {
            if (!run_.extraArguments.empty()) run_.extraArguments += ' ';
            run_.extraArguments += argument;
        }
        run_.hasExtraArguments = !run_.extraArgumentList.empty();
    }
    // The program's own directory goes first on PATH (":" separates PATH entries here).
    const std::string ownDirectory = os::DirName(run_.ownPath);
    if (!ownDirectory.empty()) {
        const char* old = std::getenv("PATH");
        setenv("PATH", (ownDirectory + ":" + (old ? old : "")).c_str(), 1);
    }
    run_.remoteHomePreset = std::getenv("HL_RHOME") ? 1 : 0;
}

void UpdateDialog::EndRun() {
    EndFileHelpers();
    run_.ownPath.clear();
    run_.applicationName.clear();
    run_.extraArguments.clear();
    run_.extraArgumentList.clear();
    run_.hasOwnPath = run_.hasApplicationName = run_.hasExtraArguments = false;
    run_.localHome.clear();
    run_.remoteHome.clear();
    run_.title.clear();
    run_.settingsPath.clear();
    run_.statusText.clear();
    if (run_.log) {
        char text[128];
        const time_t now = std::time(nullptr);
        struct tm local {};
        localtime_r(&now, &local);
        if (std::strftime(text, sizeof text, "\nTIDEMARK: End log: %A, %B %d %Y at %I:%M:%S %p.", &local) == 0)
            text[0] = '\0';
        std::fprintf(run_.log, "%s\n", text);
        std::fclose(run_.log);
        run_.log = nullptr;
    }
    if (FrlLibrary()) {
        os::FreeLibrary(FrlLibrary());
        FrlLibrary() = nullptr;
        Frl() = FrlEntries{};
    }
    face::Close();
}

}  // namespace ferrule
