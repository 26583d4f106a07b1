// The Build button's conversion steps as far as this program has them: detail files pass
// through (the copybook converter is not built yet), then each detail file becomes field maps
// and each map an ASD definition in the working directory "<selector dir>$UTLTMP$", with the
// progress window updated after every file and step. Trace lines go to "FORMSMITHERR.LOG".
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formsmith/program/dtl2map.h"
#include "formsmith/program/fsprogram.h"
#include "formsmith/program/map2asd.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitfile.h"
#include "platform/os/os.h"

namespace {

bool S_IsDetailFile(const std::string& path) {
    return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".dtl") == 0;
}

std::vector<std::string> S_Paths(FP_List* list) {
    std::vector<std::string> paths;
    for (FP_Element* e = list->first; e; e = e->next) paths.push_back(e->path);
    return paths;
}

}  // namespace

FP_List* FS_CopybookToDetail(FP_List* selection, const char* file, const char*, const char*, void*, bool) {
    std::vector<std::string> paths = S_Paths(selection);
    // With no selection the file field is taken as a pattern ("*.DTL").
    if (paths.empty() && file && *file) {
        FP_List* found = FP_FindFiles(file);
        paths = S_Paths(found);
        FP_FreeList(found);
    }
    auto* details = new FP_List;
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        if (!S_IsDetailFile(*it)) {
            FP_FreeList(details);
            FP_Info("not built yet: copybook conversion");
            return nullptr;
        }
        FP_Add(details, it->c_str());
    }
    return details;
}

FromToResult FS_DetailToAsd(FP_List* details) {
    FromToResult result;
    result.workDir = std::string(FSELW_GetCurDir()) + "$UTLTMP$";
    mkdir(result.workDir.c_str(), 0777);
    if (!os::IsDirectory(result.workDir)) {
        FP_Info("ERROR: invalid parameter passed to FromTo function");
        result.errors = 1;
        return result;
    }
    FILE* trace = std::fopen("FORMSMITHERR.LOG", "a");
    void* progress = PRG_Open();
    std::vector<std::string> paths = S_Paths(details);
    int steps = static_cast<int>(paths.size()) + 1, done = 0;
    PRG_Update(progress, 0);
    for (const std::string& path : paths) {
        if (DTL2MAP_Convert(trace, path.c_str(), result.workDir.c_str()) != 0) ++result.errors;
        PRG_Update(progress, ++done * 100 / steps);
    }
    FP_List* maps = FP_FindFiles((result.workDir + "/*.map").c_str());
    std::string map;
    while (FP_Pop(maps, &map)) {
        result.errors += MAP2ASD_Convert(trace, map.c_str(), result.workDir.c_str(), -1, -1, 0);
    }
    FP_FreeList(maps);
    PRG_Update(progress, 100);
    if (progress) WIN_Close(progress);
    if (trace) std::fclose(trace);
    FP_List* asds = FP_FindFiles((result.workDir + "/*.ASD").c_str());
    result.built = FP_Count(asds) > 0;
    FP_FreeList(asds);
    return result;
}
