// Temporary definitions of the desktop services that later work builds: each fails through the
// kit's error frame with "not built yet: <name>", so no caller takes it for success.
#include "dkl/dkl.h"
#include "wkres/later.h"
#include "dkl/bind.h"
#include "wkres/dwin.h"
#include "dkl/widgets.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

void CHELP_TerminateHelpWinWgt(void*) { S_NotBuilt("CHELP_TerminateHelpWinWgt"); }
void LKUP_DestroyFindCodeTBar() { S_NotBuilt("LKUP_DestroyFindCodeTBar"); }
void CMPLX_DestroyEditHead(void*) { S_NotBuilt("CMPLX_DestroyEditHead"); }
void BFTBR_CalculateBFToolbarMaxBut(void*) { S_NotBuilt("BFTBR_CalculateBFToolbarMaxBut"); }
void BHNAV_ShowHideBFuncTBar(void*) { S_NotBuilt("BHNAV_ShowHideBFuncTBar"); }
void HLBM_NAV_InitCommonData() { S_NotBuilt("HLBM_NAV_InitCommonData"); }
void HLBM_NAV_TerminateCommonData() { S_NotBuilt("HLBM_NAV_TerminateCommonData"); }
void HLBM_NAV_Init(void*, void*, void*) { S_NotBuilt("HLBM_NAV_Init"); }
SUSTIVIEW SUSF_GetSustiView(void*) { S_NotBuilt("SUSF_GetSustiView"); }
STIVIEW TLIST_GetStiView(void*) { S_NotBuilt("TLIST_GetStiView"); }
// Window classes of the application windows library that later work builds.
// Data-bound widget classes and field specifications of the application windows library.
int HLNBK_TableDefNfy(void*, int) { S_NotBuilt("HLNBK_TableDefNfy"); }
int HLNBK_DocDefNfy(void*, int) { S_NotBuilt("HLNBK_DocDefNfy"); }
int CHELP_MatchHelpKey(void*) { S_NotBuilt("CHELP_MatchHelpKey"); }
void CHELP_QueryFieldHelp(void*) { S_NotBuilt("CHELP_QueryFieldHelp"); }
void LKUP_ShowDocText(void*) { S_NotBuilt("LKUP_ShowDocText"); }
DTIDOC WMGR_CopyDocument(const char*, const char*, int, DTIDOC, const char*, const char*, const char*) {
    S_NotBuilt("WMGR_CopyDocument");
}
DynArray* SPAD_GetSectionVarArray(const char*, const char*) { S_NotBuilt("SPAD_GetSectionVarArray"); }
void SPAD_Win2LoadInit() { S_NotBuilt("SPAD_Win2LoadInit"); }
void SPAD_NameSelectProc(void*, const char*) { S_NotBuilt("SPAD_NameSelectProc"); }
void CMPLX_Cut(void*) { S_NotBuilt("CMPLX_Cut"); }
void CMPLX_Copy(void*) { S_NotBuilt("CMPLX_Copy"); }
void CMPLX_Paste(void*) { S_NotBuilt("CMPLX_Paste"); }
void LKUP_InferredDataLookup(void*, void*) { S_NotBuilt("LKUP_InferredDataLookup"); }
void LKUP_ChooseCode(void*, void*, int) { S_NotBuilt("LKUP_ChooseCode"); }
void LKUP_ReferenceCodeLookup(void*, void*) { S_NotBuilt("LKUP_ReferenceCodeLookup"); }
void LKUP_ShowFieldDetails(void*, void*) { S_NotBuilt("LKUP_ShowFieldDetails"); }
int CMPLX_IsTedSelected(void*) { S_NotBuilt("CMPLX_IsTedSelected"); }
void CMPLX_TedSetSelection(void*, int) { S_NotBuilt("CMPLX_TedSetSelection"); }
int CMPLX_IsWgtVisible(void*) { S_NotBuilt("CMPLX_IsWgtVisible"); }
int CMPLX_IsTedLassoed(void*) { S_NotBuilt("CMPLX_IsTedLassoed"); }
void CMPLX_AppendToEditString(void*, const char*, const char*) { S_NotBuilt("CMPLX_AppendToEditString"); }
void CMPLX_PasteInTedWidget(void*, const char*, const char*) { S_NotBuilt("CMPLX_PasteInTedWidget"); }
void CMPLX_SetMenuEnableFlag(void*, int) { S_NotBuilt("CMPLX_SetMenuEnableFlag"); }
void CMPLX_TedToggleSelection(void*) { S_NotBuilt("CMPLX_TedToggleSelection"); }
void CMPLX_WinSelected(void*, int) { S_NotBuilt("CMPLX_WinSelected"); }
int CMPLX_TrackRect(void*) { S_NotBuilt("CMPLX_TrackRect"); }
