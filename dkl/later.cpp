// Temporary definitions of the desktop services that later work builds: each fails through the
// kit's error frame with "not built yet: <name>", so no caller takes it for success.
#include "dkl/dkl.h"
#include "wkres/later.h"
#include "dkl/bind.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

int CLBOX_InitModule() { S_NotBuilt("CLBOX_InitModule"); }
int PNLST_InitModule() { S_NotBuilt("PNLST_InitModule"); }
void* CNCTM_Create() { S_NotBuilt("CNCTM_Create"); }
void CNCTM_AddItem(void*, const char*, const char*, int) { S_NotBuilt("CNCTM_AddItem"); }
void CNCTM_Terminate(void*) { S_NotBuilt("CNCTM_Terminate"); }
void CNCTM_AttachConnectMenu(void*, void*, int) { S_NotBuilt("CNCTM_AttachConnectMenu"); }
void CNCTM_DetachConnectMenu(void*, int) { S_NotBuilt("CNCTM_DetachConnectMenu"); }
void CHELP_TerminateHelpWinWgt(void*) { S_NotBuilt("CHELP_TerminateHelpWinWgt"); }
void LKUP_DestroyFindCodeTBar() { S_NotBuilt("LKUP_DestroyFindCodeTBar"); }
void* BHWGT_GetBFTBar() { S_NotBuilt("BHWGT_GetBFTBar"); }
const char* BHWGT_GetBFuncLabelStrFromInfo(void*, void*) { S_NotBuilt("BHWGT_GetBFuncLabelStrFromInfo"); }
void CMPLX_DestroyEditHead(void*) { S_NotBuilt("CMPLX_DestroyEditHead"); }
int BHWGT_IsBFuncWinInTBar(void*, void*) { S_NotBuilt("BHWGT_IsBFuncWinInTBar"); }
void BHWGT_SetIgnoreHideFlagInTBar(void*, int) { S_NotBuilt("BHWGT_SetIgnoreHideFlagInTBar"); }
void BFTBR_CalculateBFToolbarMaxBut(void*) { S_NotBuilt("BFTBR_CalculateBFToolbarMaxBut"); }
void BHNAV_ShowHideBFuncTBar(void*) { S_NotBuilt("BHNAV_ShowHideBFuncTBar"); }
void BHNAV_InitActObj() { S_NotBuilt("BHNAV_InitActObj"); }
void BHNAV_TerminateActObj() { S_NotBuilt("BHNAV_TerminateActObj"); }
void BHNAV_OpenActObj(void*, void*, void*) { S_NotBuilt("BHNAV_OpenActObj"); }
void HLBM_NAV_InitCommonData() { S_NotBuilt("HLBM_NAV_InitCommonData"); }
void HLBM_NAV_TerminateCommonData() { S_NotBuilt("HLBM_NAV_TerminateCommonData"); }
void HLBM_NAV_Init(void*, void*, void*) { S_NotBuilt("HLBM_NAV_Init"); }
SUSTIVIEW SUSF_GetSustiView(void*) { S_NotBuilt("SUSF_GetSustiView"); }
STIVIEW TLIST_GetStiView(void*) { S_NotBuilt("TLIST_GetStiView"); }
// Window classes of the application windows library that later work builds.
CLASS_Rec* DWIN_Class() { S_NotBuilt("DWIN_Class"); }
CLASS_Rec* FWIN_Class() { S_NotBuilt("FWIN_Class"); }
DTIDOC DWIN_GetDoc(void*) { S_NotBuilt("DWIN_GetDoc"); }
FFTIVIEW FWIN_GetFFView(void*) { S_NotBuilt("FWIN_GetFFView"); }
int DWIN_DefNfy(void*, int) { S_NotBuilt("DWIN_DefNfy"); }
// Data-bound widget classes and field specifications of the application windows library.
CLASS_Rec* CTED_Class() { S_NotBuilt("CTED_Class"); }
int CTED_DefNfy(void*, int) { S_NotBuilt("CTED_DefNfy"); }
int CTED_TableLineDefNfy(void*, int) { S_NotBuilt("CTED_TableLineDefNfy"); }
int CCBOX_DefNfy(void*, int) { S_NotBuilt("CCBOX_DefNfy"); }
const char* FLDSP_GetFieldName(void*) { S_NotBuilt("FLDSP_GetFieldName"); }
const char* FLDSP_GetComponentName(void*) { S_NotBuilt("FLDSP_GetComponentName"); }
int HLNBK_TableDefNfy(void*, int) { S_NotBuilt("HLNBK_TableDefNfy"); }
int HLNBK_DocDefNfy(void*, int) { S_NotBuilt("HLNBK_DocDefNfy"); }
int CHELP_MatchHelpKey(void*) { S_NotBuilt("CHELP_MatchHelpKey"); }
void CHELP_QueryFieldHelp(void*) { S_NotBuilt("CHELP_QueryFieldHelp"); }
void LKUP_ShowDocText(void*) { S_NotBuilt("LKUP_ShowDocText"); }
