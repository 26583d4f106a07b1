// The hierarchy editor's file commands: importing business functions from another Business
// Function file into an area, and saving the tree under another name.
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "dkl/hierarchy/bfimport.h"
#include "dkl/hierarchy/bhedit.h"
#include "dkl/hierarchy/bhdet.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/hierarchy/hier_bits.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/hlnav.h"
#include "utilbox/prof.h"
#include "wkres/wkres_access.h"

namespace {

using hier_bits::PrivateData;


// The area an import lands in: the selected area, or the selected business function's.
BAreaInfo* S_TargetArea(void* view, TVIEW_Node* node) {
    NodePrivateData* data = PrivateData(view, node);
    if (data && data->type == BHWGT_NODE_FUNCTION) data = PrivateData(view, TVIEW_GetRelative(view, node, TVIEW_PARENT, 0));
    return data && data->type == BHWGT_NODE_AREA ? static_cast<BAreaInfo*>(data->data) : nullptr;
}

// Node data of a chosen business function (taken over) under the area, numbered as a new one.
NodePrivateData* S_ImportedData(BARec* area, BFRec* function) {
    BHIR_SetBABFCount(area, static_cast<int16_t>(BHIR_GetBABFCount(area) + 1));
    char section[64];
    snprintf(section, sizeof section, "BF%d.%s", BHIR_GetBABFCount(area), BHIR_GetBASectionName(area) ? BHIR_GetBASectionName(area) : "");
    BHIR_SetBFSectionName(function, section);
    BHIR_SetBFState(function, BHIR_STATE_CREATED);
    function->parent = area;
    BFuncInfo* info = BHWGT_NewBFInfo();
    info->function = function;
    info->instances = ARR_New();
    NodePrivateData* data = BHWGT_NewPrivateData();
    data->type = BHWGT_NODE_FUNCTION;
    data->data = info;
    return data;
}

std::string S_DefaultName() {
    char* user = nullptr;
    _ProfileRec* profile = CWIN_GetProfile(WMGR_GetMainWin());
    if (profile && ProfGetVarValue(profile, "DESKTOP", "USERID", &user) == PROF_DONE && user && *user)
        return std::string(user) + ".BF";
    return "HL.BF";
}

// The file chooser in the directory the main window keeps; the directory ended in is kept again
// and the program's own restored. Empty when cancelled.
std::string S_ChooseSaveName(const std::string& proposed) {
    void* mainWin = WMGR_GetMainWin();
    char cwd[4096] = "";
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    const char* dir = CWIN_GetFileSelectDir(mainWin);
    if (dir && *dir && chdir(dir) != 0) { /* the chooser starts where it can */ }
    FSELW_TypeList* types = FSELW_InitTypeList();
    FSELW_AddType(types, "BF Files (*.bf)", "*.bf");
    char path[1024] = "";
    int chosen = FSELW_SelectFile("Save Business Functions As:", proposed.c_str(), types, path, sizeof path);
    FSELW_DisposeTypeList(types);
    if (chosen) CWIN_SetFileSelectDir(mainWin, FSELW_GetCurDir());
    if (*cwd && chdir(cwd) != 0) { /* stays where the chooser left it */ }
    return chosen ? path : "";
}

int S_Ask(ALRTW_Alert* alert) {
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return answer;
}

}  // namespace

int BHEDT_ImportBFuncs(void* view, TVIEW_Node* node) {
    BAreaInfo* area = S_TargetArea(view, node);
    BFCommonData* common = BHNAV_GetCommonData();
    if (!area || !common) return 0;
    DynArray* chosen = BFIMP_Run();
    if (!chosen) return 0;
    MSW_SetWaitCursor(1);
    int pasted = 0;
    for (int i = 0; i < ARR_Count(chosen); ++i) {
        // Each chosen one becomes the paste item and is pasted like a copied business function.
        NodePrivateData* data = S_ImportedData(area->area, static_cast<BFRec*>(ARR_Get(chosen, i)));
        BHEDT_FreeNodeData(BHWGT_GetPasteItem(common));
        BHWGT_SetPasteItem(common, data);
        pasted += BHEDT_PasteNode(view, node);
    }
    if (ARR_Count(chosen) > 0) BHNAV_FillDetailList(view, node);
    ARR_Dispose(chosen);
    MSW_SetWaitCursor(0);
    // The area counts the imported functions at once, as after a paste.
    if (pasted > 0) BHNAV_ShowAreaCount(VOBJ_GetWindow(view));
    return pasted;
}

int BHEDT_SaveAs(HierIR* tree) {
    if (!tree) return 0;
    std::string name = S_ChooseSaveName(S_DefaultName());
    if (name.empty()) return 0;
    // A name that already ends in the extension, in any case ("DEMO.BF" as proposed), keeps it.
    if (name.size() < 3 || strcasecmp(name.c_str() + name.size() - 3, ".bf") != 0) name += ".bf";
    if (access(name.c_str(), F_OK) == 0) {
        if (access(name.c_str(), W_OK) != 0) {
            S_Ask(ALRTW_DefInfoAlrtW("This file exists and is read-only.\nTo save your changes, please use a different filename."));
            return 0;
        }
        if (S_Ask(ALRTW_DefWarningAlrtW("This file already exists.\n\nDo you want to replace the existing file?")) != ALRTW_OK)
            return 0;
    }
    if (BHIR_WriteHierIR(tree, name.c_str())) return 1;
    S_Ask(ALRTW_DefInfoAlrtW(("Business Functions could not be saved to " + name).c_str()));
    return 0;
}
