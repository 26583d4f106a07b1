// The application windows library (libwkres.so): the desktop record, logical applications, the
// application window class CWin, resource lookup by module suffix, the desktop accessors and the
// sign-on steps of start-up. DKL (dkl/shell/dkl.h) holds the desktop services that these call back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"
#include "platform/routeview/routeview.h"
#include "utilbox/hllst.h"
#include "utilbox/prof.h"

struct LogicalAppRec;
struct TBarInfo;
struct UserOptions;
struct CwinAttDBInfo;

// Program types of the five programs that build a desktop.
enum {
    CWIN_TYPE_MAIN = 0,
    CWIN_TYPE_WFMAIN = 1,
    CWIN_TYPE_RELAYD = 2,
    CWIN_TYPE_ANNEXD = 3,
    CWIN_TYPE_ANNEXDESK = 4,
};

// The process-wide desktop session state; reached through the CWIN_ accessors only.
struct DesktopRec {
    _ProfileRec* profile;
    HlLst* applications;                 // of LogicalAppRec*
    RES_ObjHandle lastActiveWin;         // by handle: it may close before another takes its place
    void* mainWin;
    RES_ObjHandle eboxWin;
    RES_ObjHandle gotoWin;
    RLXHANDLE rlx;
    int32_t mdiStyle;
    void* autoTabKeyList;
    KEY_Desc* autoTabKey;
    void* helpKeyList;
    RES_ObjHandle focusField;            // a field (or window) may go on its own: by handle
    RES_ObjHandle quorHelpWinWgt;
    void* dynEd;
    char* subSystems;
    int32_t autoTabInProgress;
    int32_t locked;
    int8_t globalScriptMode;
    int8_t localScriptMode;
    TBarInfo* tbarInfo;
    void* connectMenu;
    RES_ObjHandle mainWinMBar;
    RES_ObjHandle menuActionWin;
    char singleMenuBar[2];
    char firstDocLineSelected[2];
    char defaultToolBarOpen[2];
    char autoTabbingOn[2];
    char* defaultToolBarName;
    char* applicationHelpFile;
    char* helpOnHelpFile;
    char* helpFileExtension;
    char* gotoDatabaseFile;
    char* defaultDocSelFile;
    DynArray* documentList;
    DynArray* tableList;
    uint16_t gotoOptionFlags;
    char showSelectionInView[2];
    RES_ObjHandle todoListWin;
    char* defaultWin;
    void* wfGlobalInfo;
    UserOptions* userOptions;
    void* findCodeInfo;
    void* cmplxHead;
    RES_ObjHandle scratchPadWin;
    RES_ObjHandle dataSelectTed;
    DynArray* navigators;
    void* commonNavigatorData;
    int32_t programType;
    int32_t navWinMinimize;
    int32_t toolTipFlag;
    char* fileSelectDir;
    DynArray* freeFormList;
};

// One logical application of the desktop.
struct LogicalAppRec {
    char* completeName;
    char* logicalName;
    char* moduleSuffix;
    char* customModuleSuffix;
    char* customCodeType;
    char* subSystems;
    char* helpTable;
    char* extendedErrorTable;
    char* singleRecText;
    char openOnInit[2];
    char frontendSecEnabled[2];
    char trustedServerAuthentication[2];
    char rlxSession[256];
    QUORSESSION quorSession;
    void* defNfyProcs;
    void* gotoCustomFunc;
    int (*mbarCustomFunc)(void* mainWin, int16_t menuId, void* data);
    int32_t appTimeoutSeconds;
    int32_t browseLimit;
    int32_t noCentury;
    ROUTEVIEWAPPINFO wfInfo;
    ATTCHHANDLE attInfo;
    char appTimeoutFlag[2];
    char attachmentsWarning[2];
    CwinAttDBInfo* attDbInfo;            // the host's attachment database catalog, read on demand
    bool ownsSubSystems;                 // the record allocated subSystems (a setter may not have)
    bool sectionRead;                    // its INI section was read (start-up, reload)
};

// An application window: the kit's window part, then the program fields.
struct CWinRec {
    WIN_Part kit;
    void* quitNfierClient;
    DynArray* notifier;
    DynArray* dataNotifier;
    DesktopRec* desktop;
    int (*tbarButActionProc)(void* window, int id, void* data);
    void* eboxContent;
    int32_t quitStatus;
    LogicalAppRec* app;
    void* bfuncInfo;
    void* bfuncInstanceInfo;
    int32_t notifierFlag;
    int32_t registerWithNfier;
    char* homeFieldName;
};

// ---- Library start ----------------------------------------------------------------------------
int WKRES_Init();
int WKRES_LoadInit();
int CWIN_LoadInit();

// ---- Desktop start-up and exit ----------------------------------------------------------------
void* CWIN_DesktopInitialize(_ProfileRec* profile, const char* section, const char* appName);
void CWIN_DesktopExit(void* mainWin);
int CwinDesktopAssignVariables(char* valueCursor, char* name, void* user);

// ---- Application window class -----------------------------------------------------------------
int CWIN_Install();
CLASS_Rec* CWIN_Class();
void* CWIN_Create();
int CWIN_IsCWin(const void* window);     // a CWin or derived
int CWIN_DefNfy(void* window, int event);
int CWIN_MainWinDefNfy(void* window, int event);
int S_MainPanelNfy(void* panel, int event);
int CWIN_TBarCaptureNfy(void* window, int event);
int CWIN_PropagateToAllChildWins(void* window, int code, void* data);
void CWIN_PartialPropToChildWins(void* window, int code, void* data);
void CWIN_NFIER_Broadcast(DynArray* notifier, void* data);
void CWIN_BroadcastToAll(void* window);
int CWIN_RefreshNotifier(void* window);
void CWIN_AutoTab(void* window);
int CWIN_GetGlobalScriptMode();
void CWIN_SetGlobalScriptMode(int mode);
int CWIN_GetLocalScriptMode();
void CWIN_SetLocalScriptMode(int mode);
void CWIN_ResetLocalScriptMode();
void CWIN_UpdateDynED(void* window, unsigned events);
void CWIN_SetFocusField(void* field, void* mainWin);
void* CWIN_GetFocusField(void* mainWin);
// Clears the desktop's focus field when it is the object or lies inside it: called before a part
// of a live window (a document line's row panel) is destroyed.
void CWIN_ForgetFocusFieldIn(void* object, void* mainWin);
const char* CWIN_GetBFuncLabel(void* window);
int CWIN_IsInvalidCaptureMenuId(int menuId);
void CWIN_SetHomeFieldName(void* window, const char* name);
char* CWIN_GetHomeFieldName(void* window);
void CWIN_DisplayHomeAttribute(void* window);
int S_ConfirmExit(void* window);
void S_SaveDesktopSettings(void* mainWin);
const char* S_ProgramDisplayName(int programType, bool forExit);

// ---- Logical applications ---------------------------------------------------------------------
void S_CreateAppRecords(HlLst* list, const char* text);
LogicalAppRec* S_FindApp(void* window, const char* logicalName);
// Frees the record with its texts, catalog information, attachment service and workflow information.
void S_FreeAppRec(LogicalAppRec* app);
int CwinAppAssignVariables(char* valueCursor, char* name, void* user);
void S_SetAppDefaults(LogicalAppRec* app);
int CWIN_AppIsOpenOnInit(void* window, const char* name);
int CWIN_AppIsFrontEndSecurity(void* window, const char* name);
int CWIN_AppIsConnected(void* window, const char* name);
QUORSESSION CWIN_AppSetQUORSession(void* window, const char* name, QUORSESSION session);
QUORSESSION CWIN_AppGetQUORSession(void* window, const char* name);
int32_t CWIN_AppSetSeekLimit(void* window, const char* name, int32_t limit);
int32_t CWIN_AppGetSeekLimit(void* window, const char* name);
int32_t CWIN_AppGetNoCent(void* window, const char* name);
void* CWIN_AppSetDefNfyProcs(void* window, const char* name, void* procs);
void* CWIN_AppGetDefNfyProcs(void* window, const char* name);
char* CWIN_AppSetSubSystems(void* window, const char* name, char* subSystems);
char* CWIN_AppGetSubSystems(void* window, const char* name);
char* CWIN_AppSetName(void* window, const char* name, const char* newName);
char* CWIN_AppGetName(void* window, const char* name);
char* CWIN_AppSetHelpTable(void* window, const char* name, char* table);
char* CWIN_AppGetHelpTable(void* window, const char* name);
char* CWIN_AppSetExtErrTable(void* window, const char* name, char* table);
char* CWIN_AppGetExtErrTable(void* window, const char* name);
char* CWIN_AppSetSingleRecText(void* window, const char* name, char* text);
char* CWIN_AppGetSingleRecText(void* window, const char* name);
void* CWIN_AppSetGotoCustomFunc(void* window, const char* name, void* func);
void* CWIN_AppGetGotoCustomFunc(void* window, const char* name);
typedef int (*CWIN_MBarCustomFunc)(void* mainWin, int16_t menuId, void* data);
CWIN_MBarCustomFunc CWIN_AppSetMBarCustomFunc(void* window, const char* name, CWIN_MBarCustomFunc func);
CWIN_MBarCustomFunc CWIN_AppGetMBarCustomFunc(void* window, const char* name);
char* CWIN_AppGetModuleSuffix(void* window, const char* name);
char* CWIN_AppGetCusModSuffix(void* window, const char* name);
ATTCHHANDLE CWIN_AppSetAttInfo(void* window, const char* name, ATTCHHANDLE handle);
ATTCHHANDLE CWIN_AppGetAttInfo(void* window, const char* name);
ROUTEVIEWAPPINFO CWIN_AppSetWFInfo(void* window, const char* name, ROUTEVIEWAPPINFO info);
ROUTEVIEWAPPINFO CWIN_AppGetWFInfo(void* window, const char* name);
int CWIN_GetAttchWarnEnabled(void* window, const char* name);
int CWIN_SetAttchWarnEnabled(void* window, const char* name, int flag);
int CWIN_IsVKTOn(const char* name);
int CWIN_IsQUORSessionInit(const char* name);
char* CWIN_GetRlxSessionName(const char* name);
HlLst* CWIN_GetListOfApp(void* window);
char* CWIN_GetGivenLogicalAppName(LogicalAppRec* app);
char* CWIN_GetLogicalAppName(void* window);
char* CWIN_GetCompleteLogicalAppName(const char* logicalName, void* window);
char* CWIN_GetLogicalAppNameGivenCompleteName(const char* completeName, void* window);
void CWIN_ProvideLogicalAppNameList(void* window, HlLst* list);
void CWIN_SetCustomCode(void* window, const char* type, void* gotoFunc, CWIN_MBarCustomFunc mbarFunc, void* procs);
void CWIN_CallAllMBarCustomFunc(int menuId, void* data);
int CWIN_AppCloseOpenWindows(void* window, const char* name, int force);
int CWIN_PromptSaveAllChangedDocs(void* window);
void CWIN_CreateDocumentList();
void CWIN_CreateTableList();
void CWIN_CreateFreeFormList();
int CWIN_GetWinListByType(char type, DynArray** result);

// ---- Resource lookup by module suffix ---------------------------------------------------------
int CWIN_ResExists(void* window, const char* name, const char* module, const char* resource, CLASS_Rec* cls);
const char* CWIN_StrLoad(void* window, const char* name, const char* module, const char* resource);
void* CWIN_ResLoad(void* window, const char* name, const char* module, const char* resource);
const char* CWIN_StrLoadNthStr(void* window, const char* name, const char* module, const char* list, int n);
void* CWIN_ResLoadInit(void* window, const char* name, const char* module, const char* resource);
void* CWIN_CWinLoad(void* window, const char* name, const char* module, const char* winName);
void* CWIN_WinLoad(void* window, const char* name, const char* module, const char* winName);

// ---- Sign-on --------------------------------------------------------------------------------
int S_SignonRetry(_ProfileRec* profile, DesktopRec* desktop);
int S_FirstAppCredentials(_ProfileRec* profile, LogicalAppRec* app, DesktopRec* desktop, const char* iniSection);
void S_AppCredentials(_ProfileRec* profile, LogicalAppRec* app, DesktopRec* desktop, const char* iniSection);
int S_TrustedDesktopSignon(_ProfileRec* profile);
void S_ReloadApplications(DesktopRec* desktop);
void S_PromptSaveProfile(_ProfileRec* profile, DesktopRec* desktop);
int S_SaveProfileBtnNfy(void* button, int event);
// The application's server section ("INISection" of its "CommunicationSession"), "" when none.
std::string S_AppServerSection(const char* iniFile, const LogicalAppRec* app);

// ---- Front-end sign-on ------------------------------------------------------------------------
enum {
    FEND_LOGGED_ON = 1,
    FEND_REFUSED = 2,
    FEND_REENTER = 3,
    FEND_SERVER_FAILURE = 4,
    FEND_MUST_CHANGE = 5,
    FEND_LOCKED = 6,
    FEND_NEWPWD_REJECTED = 7,
    FEND_EXPIRES_SOON = 8,
    FEND_RETRY_PASSWORD = 30,
};
int S_InitFrontend(LogicalAppRec* app, FETIHANDLE fe, _ProfileRec* profile, ElogRecord* rec);
int S_FrontendLogon(FETIHANDLE fe, _ProfileRec* profile, LogicalAppRec* app, ElogRecord* rec);
void S_InterpretFendResponse(int status, int* kind, _ProfileRec* profile, ElogRecord* rec);
int S_ChangeFrontEndPassword(_ProfileRec* profile, LogicalAppRec* app, RLXHANDLE rlx, FETIHANDLE fe, ElogRecord* rec);
// The front-end phase of a connection: 0 logged on, otherwise the connection's failure result
// (1 failed, 2 cancelled); the profile's error message says why.
int S_FrontendPhase(_ProfileRec* profile, LogicalAppRec* app, int programType, int panels, ElogRecord* rec);

// The desktop accessors.
#include "wkres/wkres_access.h"
