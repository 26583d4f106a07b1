// Copybooks into detail files through the outside converter inkwellw: one start per copybook
// (argument vector, not waited for), the outcome judged from the last line of its "error.log".
#include <strings.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "formsmith/program/fsprogram.h"
#include "platform/kit/kitevt.h"
#include "platform/os/os.h"

namespace {

// This exact text stands for a selection held in a list. fsmain.cpp has the same literal, and the
// two must change together, or the text would be searched for as a file pattern.
constexpr const char* kMultiple = "- Mutiple Files Selected -";
constexpr const char* kLog = "error.log";
constexpr int kLogWaits = 10;
// Counts reads, not waits: 30 reads have 29 one-second pauses between them.
constexpr int kLogReads = 30;

// The converter along PATH, else in the current directory; empty when neither has it.
std::string S_FindConverter() {
    // An empty PATH entry yields the bare name "inkwellw", which is looked up in the current
    // directory.
    for (const std::string& dir : os::SearchPath("PATH")) {
        std::string path = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + "inkwellw";
        if (os::FileExists(path)) return path;
    }
    return os::FileExists("inkwellw") ? "./inkwellw" : "";
}

enum class Outcome { Done, Failed, Unknown };

// Unknown covers a log that can't be read, is empty or ends in some other line. The caller takes
// it as not finished yet and reads again.
Outcome S_ReadOutcome() {
    std::vector<std::string> lines;
    if (!os::ReadLines(kLog, lines) || lines.empty()) return Outcome::Unknown;
    const std::string& last = lines.back();
    // Compares the first 12 characters without regard to case, so text after "INKWELL Done" does
    // not matter.
    if (strncasecmp(last.c_str(), "INKWELL Done", 12) == 0) return Outcome::Done;
    if (strncasecmp(last.c_str(), "INKWELL Failed", 14) == 0) return Outcome::Failed;
    return Outcome::Unknown;
}

// With outDir "out" and a copybook named ORDER.CPY the result is "out/ORDER.dtl"; a closing slash
// or backslash already there is kept.
std::string S_DetailPath(const char* outDir, const std::string& copybook) {
    std::string dir = outDir ? outDir : "";
    if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
    return dir + FP_BaseNameNoExt(copybook) + ".dtl";
}

// Ends a failed run: the pointer back, the alert, everything released.
FP_List* S_Fail(void* object, const char* text, FP_List* copybooks, FP_List* result) {
    FS_SetBusy(object, 0);
    FP_Info(text);
    FP_FreeList(copybooks);
    FP_FreeList(result);
    // Null tells S_Build that the alert has been shown, so it stops without a second one.
    return nullptr;
}

}  // namespace

// Lasts at least a second even if EVT_Wait returns early: after 300 ms there, the remaining 700 ms
// are slept without handling events.
void FS_WaitSecond() {
    auto start = std::chrono::steady_clock::now();
    EVT_Wait(1000);
    auto left = std::chrono::milliseconds(1000) - (std::chrono::steady_clock::now() - start);
    if (left > std::chrono::milliseconds(0)) std::this_thread::sleep_for(left);
}

// The caller owns the returned list and must free it. The selection is emptied once the converter
// has been found; without a converter it stays as it was.
FP_List* ABLD_ConvertCopybooks(FP_List* selection, const char* text, const char* actionFile, const char* outDir,
                               void* object, bool table) {
    std::string converter = S_FindConverter();
    if (converter.empty()) {
        FP_Info("INKWELLW.exe not found in PATH");
        return nullptr;
    }
    FS_SetBusy(object, 1);
    auto* result = new FP_List;
    auto* copybooks = new FP_List;
    std::string pattern = text ? text : "";
    if (pattern == kMultiple) {
        // The selection moves into the run's own list (in the same order).
        copybooks->first = selection->first;
        copybooks->count = selection->count;
        // The nodes now belong to the new list; left in both, they would be freed twice.
        selection->first = nullptr;
        selection->count = 0;
    } else {
        FP_Release(selection);
        FP_FreeList(copybooks);
        copybooks = FP_FindFiles(pattern.c_str());
    }
    if (FP_Count(copybooks) == 0) {
        std::string alert = "No files matching " + pattern + " were found";
        return S_Fail(object, alert.c_str(), copybooks, result);
    }
    std::string copybook;
    while (FP_Pop(copybooks, &copybook)) {
        // A log left by the previous copybook would otherwise be read as the outcome of this one.
        os::RemoveFile(kLog);
        // Null texts are passed as empty arguments, so the later ones keep their positions.
        os::StartProcess({converter, copybook, actionFile ? actionFile : "", table ? "TAB" : "DOC", "02000",
                          outDir ? outDir : ""},
                         false);
        int waits = 0;
        while (!os::FileExists(kLog) && waits < kLogWaits) {
            FS_WaitSecond();
            ++waits;
        }
        if (!os::FileExists(kLog)) {
            return S_Fail(object, "Crt to Dtl file conversion failed. Unable to create error.log for termpress program",
                          copybooks, result);
        }
        // A Failed line ends the whole run, and the remaining copybooks are not started. A log
        // still undecided at the 30th read ends only the waiting.
        for (int reads = 1;; ++reads) {
            Outcome outcome = S_ReadOutcome();
            if (outcome == Outcome::Failed) {
                return S_Fail(object, "Crt to DTL file conversion failed. Check error.log for details", copybooks,
                              result);
            }
            if (outcome == Outcome::Done || reads >= kLogReads) break;
            FS_WaitSecond();
        }
        FP_Add(result, S_DetailPath(outDir, copybook).c_str());
        FS_WaitSecond();
    }
    FP_FreeList(copybooks);
    FS_SetBusy(object, 0);
    return result;
}
