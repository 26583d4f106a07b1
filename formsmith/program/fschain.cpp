// The stage conversion chain: files of one stage (1 copybook, 2 detail, 3 map, 4 ASD, 5 resource
// script) carried to a later stage in the run's working directory "<selector dir>$UTLTMP$", with the
// progress window counting steps (rescaled when detail files yield more maps than there were
// details), the results copied to the caller's directories, and the follow-on build after it.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "formsmith/errlog.h"
#include "formsmith/program/dtl2map.h"
#include "formsmith/program/fsprogram.h"
#include "formsmith/program/map2asd.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitfile.h"
#include "platform/os/os.h"

namespace {

constexpr const char* kTrace = "FORMSMITHERR.LOG";

// Steps done and total of the one chain that runs at a time.
struct Progress {
    int done = 0;
    int total = 0;
    RES_ObjHandle window = 0;   // the progress window; the user may close it meanwhile
} g_progress;

void S_EmptyDirectory(const std::string& dir) {
    FP_List* files = FP_FindFiles((dir + "/*.*").c_str());
    std::string path;
    while (FP_Pop(files, &path)) os::RemoveFile(path);
    FP_FreeList(files);
}

// Claims this run's working directory and empties what an earlier run left in it; its path.
std::string S_PrepareWorkDir(const std::string& base) {
    std::string dir = FS_ClaimWorkDir(base);
    S_EmptyDirectory(dir);
    return dir;
}

FP_List* S_Matching(const std::string& dir, const char* pattern) {
    return FP_FindFiles((dir + "/" + pattern).c_str());
}

// Copies every match of the pattern in dir into destination, one progress step per file.
// Copies the work folder's files of the pattern into the destination; the number not copied,
// each named in the error log.
int S_CopyMatching(const std::string& dir, const char* pattern, const char* destination) {
    FP_List* files = S_Matching(dir, pattern);
    std::string path;
    int failed = 0;
    while (FP_Pop(files, &path)) {
        if (FP_CopyFileToDir(path.c_str(), destination) != 0) {
            UTIL_ErrorLog("a", 1, "ABLD", "%s could not be copied to %s", FP_BaseName(path).c_str(), destination);
            ++failed;
        }
        ABLD_ProgressStep();
    }
    FP_FreeList(files);
    return failed;
}

bool S_Given(const char* text) { return text && *text; }

}  // namespace

void ABLD_ProgressStep() {
    int percent = g_progress.total > 0 ? g_progress.done * 100 / g_progress.total : 0;
    ++g_progress.done;
    PRG_Update(RES_FromObjHandle(g_progress.window), percent);
}

int ABLD_DetailStage(FP_List* files, const char* workDir) {
    int errors = 0;
    std::string path;
    while (FP_Pop(files, &path)) {
        FILE* trace = std::fopen(kTrace, "a");
        errors += DTL2MAP_Convert(trace, path.c_str(), workDir);
        if (trace) std::fclose(trace);
        ABLD_ProgressStep();
    }
    return errors;
}

int ABLD_MapStage(FP_List* files, const char* workDir, int first, int lines) {
    int errors = 0;
    std::string path;
    while (FP_Pop(files, &path)) {
        FILE* trace = std::fopen(kTrace, "a");
        errors += MAP2ASD_Convert(trace, path.c_str(), workDir, first, lines, 0);
        if (trace) std::fclose(trace);
        ABLD_ProgressStep();
    }
    return errors;
}

int ABLD_StepsPerFile(int start, int target, bool mapDir) {
    int steps = target - start;
    if (start == 4) ++steps;
    if (target == 5) --steps;
    if (mapDir) ++steps;
    if (target == 2 || target == 3) ++steps;
    return steps;
}

FromToResult FromTo(FP_List* files, int start, int target, const char* mapDir, const char* dest, int first,
                    int lines) {
    FromToResult result;
    // An empty destination or map directory is one not given: nothing is copied for it.
    if (!S_Given(mapDir)) mapDir = nullptr;
    if (!S_Given(dest)) dest = nullptr;
    os::RemoveFile(kTrace);
    result.workDir = S_PrepareWorkDir(FSELW_GetCurDir());
    const char* work = result.workDir.c_str();

    int steps = ABLD_StepsPerFile(start, target, mapDir != nullptr);
    g_progress.done = 0;
    g_progress.total = steps * FP_Count(files);
    g_progress.window = RES_GetObjHandle(PRG_Open());
    PRG_Update(RES_FromObjHandle(g_progress.window), 0);

    if (start == 4) {
        std::string path;
        while (FP_Pop(files, &path)) {
            FP_CopyFileToDir(path.c_str(), work);
            ABLD_ProgressStep();
        }
        result.asdReady = 1;
    } else {
        FP_List* list = files;
        FP_List* owned = nullptr;  // the lists this run made itself
        while (start != target) {
            if (start == 1) {
                start = 2;
            } else if (start == 2) {
                result.errorCount += ABLD_DetailStage(list, work);
                FP_Release(list);
                FP_FreeList(owned);
                list = owned = S_Matching(result.workDir, "*.map");
                int now = FP_Count(list);
                if (g_progress.total > 0) {
                    g_progress.done = static_cast<int>(static_cast<long long>(g_progress.done) * steps * now /
                                                       g_progress.total);
                }
                g_progress.total = steps * now;
                start = 3;
            } else if (start == 3) {
                result.errorCount += ABLD_MapStage(list, work, first, lines);
                FP_Release(list);
                FP_FreeList(owned);
                list = owned = S_Matching(result.workDir, "*.asd");
                start = 4;
                result.asdReady = 1;
            } else if (start == 4) {
                result.asdReady = 1;
                start = 5;
            } else {
                FP_Info("ERROR: invalid parameter passed to FromTo function");
                break;
            }
        }
        FP_Release(list);
        FP_FreeList(owned);
    }
    // A file that could not be copied is one of the run's errors: the run does not say it completed.
    if (mapDir) result.errorCount += S_CopyMatching(result.workDir, "*.map", mapDir);
    if (!result.asdReady) {
        if (dest && (target == 2 || target == 3))
            result.errorCount += S_CopyMatching(result.workDir, target == 2 ? "*.dtl" : "*.map", dest);
        S_EmptyDirectory(result.workDir);
    }
    if (void* window = RES_FromObjHandle(g_progress.window)) WIN_Close(window);
    g_progress.window = 0;
    if (dest && target == 4) result.asdDest = dest;
    if (dest && target == 5) result.rcDest = dest;
    return result;
}

void ABLD_CompleteRun(const FromToResult& result, bool table, const std::string& startText) {
    if (result.errorCount != 0) {
        char text[100];
        std::snprintf(text, sizeof text, "There were %d errors.  Check error log", result.errorCount);
        FP_Info(text);
    } else if (!result.asdReady) {
        FP_Info("Successfully completed");
    }
    if (!result.asdReady) return;
    if (table) {
        FS_OpenRcBuildWindow(result.workDir.c_str(), result.asdDest.empty() ? nullptr : result.asdDest.c_str(),
                             result.rcDest.empty() ? nullptr : result.rcDest.c_str());
    } else {
        std::string code = DRCB_DocCodeFromName(FP_BaseName(startText).c_str());
        DRCB_OpenWindow(code.c_str());
    }
}
