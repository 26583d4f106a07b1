// The settings editor's binding layer: the client records of settings windows, panels and pages,
// the widget name descriptors, and the procedures that bind kit widgets to the settings record.
#pragma once

#include <cstdint>

#include "platform/kit/kit.h"
#include "prefkit/ir.h"

struct _ProfileRec;

// Binding events sent to settings windows and forwarded to their widgets.
enum {
    PK_EV_LOAD = 10000,       // data: int* copy selector (1 working, 2 loaded)
    PK_EV_STORE = 10001,      // data: as load
    PK_EV_INIT = 10002,
    PK_EV_LINK = 10003,
    PK_EV_REBUILD = 10004,    // data: the window's IR
    PK_EV_CLEAR = 10005,
    PK_EV_COMPARE = 10006,
    PK_EV_MANDATORY = 10007,  // data: char** message holder
    PK_EV_RELOAD = 10008,
    PK_EV_HIDE_LINK = 10009,
};

// Field types and qualifiers of a data widget's name.
enum { GENOI_TYPE_S = 100, GENOI_TYPE_N = 101, GENOI_TYPE_YN = 102, GENOI_TYPE_OZ = 103, GENOI_TYPE_AT = 104 };
enum { GENOI_QUAL_MAN = 101, GENOI_QUAL_CON = 102, GENOI_QUAL_MULT = 103, GENOI_QUAL_WIN = 104 };
enum { GENOI_LINK_NONE = 0, GENOI_LINK_PANEL = 100, GENOI_LINK_WINDOW = 101 };
// Panel kinds.
enum { IPANL_RADIO_LINKED = 100, IPANL_BUTTON_LINKED = 101, IPANL_RADIO_GROUP = 102, IPANL_PLAIN = 103 };

struct AliasRec {
    char name[40];
    char value[256];
};

struct FieldDescRec {
    char* store;
    char* section;
    char* variable;
    int type;
    int qualifier;
    int quoted;
};

struct ActionDescRec {
    int action;
    char* argument;
};

struct LinkDescRec {
    char* value;
    int linkKind;
    char* target;
};

struct WindowClientData {
    void* mainWindow;
    IR* ini;
    IR* profileIR;
    _ProfileRec* profile;
    DynArray* aliases;   // AliasRec*
    char* section;
    int qdFlag;
    char filePath[IR_PATH_MAX];
    int borrowedProfile;   // 1 while the profile belongs to the caller (the security window)
    int securityWindow;    // 1 in the security window, whose caller ends its modal run and frees it
};

// The short form carried by notebook pages (fields 1 to 7 of WindowClientData).
struct PageClientData {
    void* mainWindow;
    IR* ini;
    IR* profileIR;
    _ProfileRec* profile;
    DynArray* aliases;
    char* section;
    int qdFlag;
};

struct PanelClientData {
    FieldDescRec* field;
    int kind;
};

// ---- Names, descriptors and aliases -------------------------------------------------------------
DynArray* GENOI_SplitName(void* mainWindow, const char* name, char separator);
int GENOI_FreeTokens(DynArray* tokens);
FieldDescRec* GENOI_ParseFieldName(DynArray* tokens, void* widget);
void GENOI_FreeFieldDesc(FieldDescRec** desc);
ActionDescRec* GENOI_ParseActionName(DynArray* tokens);
void GENOI_FreeActionDesc(ActionDescRec** desc);
LinkDescRec* GENOI_ParseLinkName(DynArray* tokens);
void GENOI_FreeLinkDesc(LinkDescRec** desc);
int GENOI_QuoteValue(const char* text, char** result);
DynArray* GENOI_LoadAlias();
char* GENOI_LookupAlias(void* mainWindow, const char* token);
int GENOI_FreeAliasList(DynArray* aliases);
int GENOI_ResourceExists(const char* module, const char* name);
void* GENOI_FindChild(void* container, const char* name);
int GENOI_IsBoundToggle(void* object);

// ---- Class procedures and forwarding ------------------------------------------------------------
void INFY_InstallNfyProcs();
void INFY_RestoreNfyProcs();
void INFY_InstallInterfaceNfyProcs();
void INFY_InstallDialogNfyProcs();
int IWIN_DefNfy(void* window, int event);
int IWIN_DialogWinNfy(void* window, int event);
int IPANL_DefNfy(void* panel, int event);
int ISPNL_DefNfy(void* panel, int event);
void IPANL_SetKind(void* panel, int kind);
int NotifySubObjects(void* object, int event);
int NotifyChildWindows(void* window, int event);
WindowClientData* NewWindowClientData(void* window, WindowClientData* owner, const char* section);
void FreeWindowClientData(void* window);
void SetWindowFilePath(void* window, const char* path);
// The client data of the window holding the object, and of the main settings window.
WindowClientData* PK_WindowData(void* object);
WindowClientData* PK_MainData(void* object);
// Opens "WinOne" of the module as a settings window over the owner's records (not yet shown);
// null when the module has no such window.
void* PK_OpenSettingsWindow(const char* module, const char* name, WindowClientData* owner, const char* section);

// ---- Text editors ---------------------------------------------------------------------------------
int ITED_DefNfy(void* ted, int event);
int ITED_PlainNfy(void* ted, int event);
void ITED_Bind(void* ted);
void ITED_Unbind(void* ted);
void ITED_PutIRIntoTEd(void* ted, DynArray* sections);
void ITED_PutTEdIntoIR(void* ted, DynArray* sections, int writeMode);
int ITED_IsChanged(void* ted);
void ITED_CheckMandatory(void* ted, char** message);

// ---- Buttons ----------------------------------------------------------------------------------------
int ITBUT_DefNfy(void* button, int event);
int ITBUT_DialogNfy(void* button, int event);
void ITBUT_PerformAction(void* button);

// ---- Choice boxes -----------------------------------------------------------------------------------
int ICBOX_DefNfy(void* box, int event);
int ICBOX_PassNfy(void* box, int event);
int ICBOX_DialogNfy(void* box, int event);
void ICBOX_SelectValue(void* box, const char* value);
void ICBOX_FollowChoice(void* box);
int ICBOX_Differs(void* box);

// ---- Dialog and list helpers -------------------------------------------------------------------
int GENOI_StorePages(void* window, int copy);
int GENOI_SendLoad(void* object, int copy);
int GENOI_CheckMandatory(void* window);
int GENOI_AskSaveINI(void* window, const char* question);
int GENOI_ChooseFile(const char* title, const char* pattern, char* path);
int GENOI_ChooseSaveFile(const char* title, const char* pattern, char* path);
int GENOI_AskYesNoCancel(void* window, const char* text);
int GENOI_AskOkCancel(void* window, const char* text);
void GENOI_ShowInfo(void* window, const char* text);
int GENOI_RunSubWindow(WindowClientData* owner, const char* module, const char* section, char* title);
DynArray* GENOI_RunDialog(const char* module, const char* window, WindowClientData* owner);
DynArray* GENOI_CollectValues(void* container);
DynArray* GENOI_SplitList(const char* text, const char* delimiters);
void GENOI_RemoveListItem(char** list, const char* item);
int GENOI_ListContains(const char* list, const char* item, const char* delimiters);
void GENOI_SetWaitCursor(int flag);

// ---- Notebook pages and the application-details window ---------------------------------------
void INBOOK_ParseSectionName(const char* label, char* output);
PageClientData* INBOOK_SetClientData(void* window, void* page, PageClientData* templ, const char* section);
void INBOOK_FreeClientData(void* page);
int INBOOK_InitClientData(void* notebook, void* window);
void NotifyPagesInWindow(void* window, void* data, int event);
int NotifyChildrenInPage(void* page, void* data, int event);
void INBOOK_LoadTree(void* object, void* window, void* data);
void RevertWindowInformation(void* window);
void* InitWinTwo(void* opener, const char* application);
intptr_t ShowWinTwo(void* window);
int INBOOK_NoteBookNfy(void* notebook, int event);

// ---- Interface window --------------------------------------------------------------------------
extern int DesktopListChanged;
void* INTER_OpenWindow(void* window, const char* module);
int INTER_MainWinNfy(void* window, int event);
int INTER_LBoxDefNfy(void* lbox, int event);
int INTER_TButDefNfy(void* button, int event);
int INTER_PanelNfy(void* panel, int event);
int INTER_AssistTextNfy(void* ted, int event);
void INTER_NotifyFollowing(void* window, int event, void* subObject);
void INTER_NotifyPreceding(void* window, int event, void* subObject);

// ---- Library entry and command line --------------------------------------------------------------
extern char* SETUP_OptArg;
extern int SETUP_OptInd;
int SETUP_LibInit();
// Scans "/" options ("//" ends them); non-option words are moved behind the options.
int SETUP_GetOpt(int argc, char** argv, const char* optstring);
void SETUP_ResetGetOpt();   // a fresh scan (tests and hosts that scan twice)
// Options "D:I:LAX"; loads the resource library; the record of the INI file named by /I (empty
// without one); null after a kit failure.
IR* SETUP_ParseCommandLine(int argc, char** argv, int* flag);
// The path of the INI file the last SETUP_ParseCommandLine was given with /I ("" without one),
// so that a host can tell a file it could not read from no file at all.
const char* SETUP_CommandLineIniFile();
int SETUP_RLibLoadInit(const char* resourceFile);

// ---- Base and user settings files --------------------------------------------------------------
// Finds or creates the user and base files, merges them (the user HL edits the base file itself)
// and sends 10004 with the edited file's record to the main window. 1 done, 0 failed, 2 the user
// declined to go on with a read-only user file.
int SETUP_InitINIData(const char* baseName, void* mainWindow);
// Splits the edited merged file back into the user file. 1 done, 0 failed.
int SETUP_SaveINIData(const char* baseName, void* mainWindow);
// Writes the merged file without the lines it shares with the base file (lines the user file also
// holds stay). 0 when written, else the answer of the alert that said why not.
int UnMergeINIfiles(const char* baseFile, const char* mergedFile, const char* userFile, const char* outputFile);
int SETUP_UnMergeFromBase(const char* baseFile, const char* sourceFile, const char* outputFile);

// ---- Main settings window ---------------------------------------------------------------------
void* SETUP_MainWinLoadInit(void* unused, const char* section, const char* module, int qdFlag);
int SETUP_LoadAndShowProfile(void* window);
int SETUP_MainWinNfy(void* window, int event);
int S_MainWinNfy(void* window, int event);
void SETUP_FreeMainClientData(void* window);
void SETUP_DisplaySecurityWin(const char* iniPath, _ProfileRec* profile, const char* section, const char* module);
int SETUP_InitToolbar(void* window);
int SETUP_STBAR_SetMsg(void* window, const char* text);
int SETUP_EnableMenuItem(void* window, int id, int flag);
void GENOI_WinSetTitle(void* window, const char* title, const char* iniPath, const char* profilePath);

// ---- Profile loading and sign-on ------------------------------------------------------------------
int GENOI_Signon(void* mainWindow);
int GENOI_SignonButtonNfy(void* button, int event);
int GENOI_SignonFieldNfy(void* ted, int event);
// 0 opened or created (or one was open already); -1 to -8 failures.
int GENOI_LoadProfile(void* window);
int GENOI_AskText(const char* prompt, char* answer, const char* title, int masked, int maxLength);
int GENOI_AskButtonNfy(void* button, int event);
// The default profile's password: the site setting HL_DEFAULT_PROFILE_PASSWORD (no built-in value);
// null when it is not configured.
const char* GENOI_DefaultProfilePassword();

// ---- Host session and password changes ----------------------------------------------------------
typedef struct RlxInterfaceRec* RLXHANDLE;
typedef struct QuorSessionRec* QUORSESSION;
typedef struct FetiRec* FETIHANDLE;
int GENOI_OpenCommSession(void* widget, const char* application, RLXHANDLE* handle, QUORSESSION* session);
int GENOI_CloseCommSession(RLXHANDLE* handle, QUORSESSION* session);
int GENOI_ChangeFrontEndPassword(void* widget, const char* application, void* unused, QUORSESSION session);
int GENOI_InterpretFEResponse(int code, FETIHANDLE fe, void* widget);
void ITBUT_ChangeFrontEndPassword(void* button);
void ITBUT_ChangeServerPassword(void* button);
void ITBUT_ChangeDesktopPassword(void* button);
void ITBUT_ChangeEmailPassword(void* button);
int ITBUT_WriteServerSections(void* button, const char* path);
int IMBAR_ChangeProfilePassword(void* window);
// Saves the profile, asking to retry while its file cannot be written; the toolkit's result.
int PK_SaveProfileWithRetry(_ProfileRec* prof);

// ---- Application entries ------------------------------------------------------------------------
void ITBUT_NewApp(void* button);
void ITBUT_EditApp(void* button);
void ITBUT_CopyApp(void* button);
void ITBUT_AttachApp(void* button);
void ITBUT_RemoveApp(void* button);
void ITBUT_PerformAddNewAppII(void* lbox);

// ---- Menu commands ------------------------------------------------------------------------------------
int IMBAR_Command(void* window, int command);
int IMBAR_RunCommand(void* window, int command);
int IMBAR_CloseProfile(void* window);
int IMBAR_CloseButtonNfy(void* button, int event);
void IMBAR_ShowTextHelp(void* window, const char* path);
void IMBAR_About(void* window);
