// Document and transaction listings: the two listing windows over the host's suspense file and
// transaction views, their actions and paging, the request texts they send, the selection windows
// with their saved selections, and the print dialog.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/kithandle.h"

#include "platform/rlx/rlx.h"

struct DynArray;

// ---- Exported entries --------------------------------------------------------------------------

void* SUSF_OpenSuspenseFileWin(const char* module, const char* appName, void* owner, const char* key,
                               SUSTISELTRAN selTran, int numSelections, const char* startKey, int useSeekLimit,
                               int detail);
int SUSF_SetSeekLimitMessage(void* window);
char* SUSF_GetInquiryLineKey(void* window, char* key);
int SUSF_GetDocumentKey(void* window, char* key);
int SUSF_OpenNewFileWindow(void* window);
void SUSF_OpenOpenFileWindow(void* window);
int SUSF_GetOpenDocDocKey(char* key, void* panel);
int SUSF_MenuAction(void* window, int id, const char* itemText);
int SUSF_IsValidSusfAction(int id);
void SUSF_ShowWorkUnitStatus(const char* key, void* window);
int SUSF_IsListingWin(void* window);

// A transaction selection item: a field's name, its value and whether the search uses it.
struct TranSelItem {
    char name[35];
    char* value;
    int32_t include;
};

void* TLIST_OpenTransactionListWin(const char* module, const char* appName, void* owner, DynArray* items,
                                   const char* key, int useSeekLimit);
void* TLIST_LeafToTransactionListWin(const char* module, const char* appName, void* owner);
void* TLIST_LeafToOpenTransactionListWin(void* listing, void* owner, const char* appName, const char* module,
                                         int useSeekLimit);
int TLIST_MenuAction(void* window, int id, const char* itemText);
char* TLIST_GetTranSuspense(const char* type, const char* appName);
int TLIST_GetTranTypeAndKey(void* window, char* systemId, char* type);
int TLIST_IsListingWin(void* window);

void* DOC_OpenDocSelWin(const char* appName);
void* DPREF_OpenDocSelPrefSetup(const char* appName);
void* DPREF_OpenDocSelPref(const char* appName);
char* DPREF_SelectPrefFile(const char* current, const char* title, int load);
void* TRSEL_OpenTranSelWin(const char* appName, const char* category);
void EBOX_RetrieveStiMessages(void* eboxWin, void* window);

namespace listing {

// ---- Request texts ------------------------------------------------------------------------------

constexpr int kHeaderLength = 58;
constexpr int kDocKeySize = 45;
constexpr int kPartOffset[7] = {0, 5, 10, 17, 22, 27, 40};
constexpr int kPartWidth[7] = {4, 4, 6, 4, 4, 12, 4};

// The 58-character header of a document-listing request.
std::string SusfHeader(bool keyFlag, const char* type, const char* code, bool option1, bool option2, long long seekLimit,
                       int count, int rows);
// The 58-character header of a transaction-listing request.
std::string TranHeader(bool keyFlag, const char* type, const char* code, char option1, bool option2,
                       const std::string& seek12, int rows);

std::string KeyPart(const char* key, int part);   // part 0..6, at most its width, up to its NUL
bool IsDocKeyBlank(const char* key);
// Loads a listing's resource module ("<module>.DAT") when no subsystem list has loaded it.
void EnsureModule(const char* module);
void SetKeyPart(char* key, int part, const std::string& text);
// The six key parts printed through a key format of six "%-w.ws" conversions.
std::string PrintKey(const char* format, const char* key);
std::string Digits(long long value, int width);

// Request type and code that open a document listing; true for a batched listing.
bool RequestCodes(const char* key, const char* startKey, bool haveSelection, std::string& type, std::string& code);

// ---- Listing windows ---------------------------------------------------------------------------

struct KeyEntry {
    std::string name;
    void* ted = nullptr;
    int column = -1;
    std::string value;
    bool given = false;
};

// What a listing window keeps while it is open.
struct ListingState {
    bool tran = false;
    SUSTIVIEW view = nullptr;   // a transaction listing's STIVIEW is the same handle type
    std::string module, app;
    char typeLetter = 0;
    int refreshNeeded = 0;
    RES_ObjHandle sourceLBox = 0;   // the list the listing was opened from, if any
    int sourceRow = 0;
    void* quitClient = nullptr;
    bool haveRect = false;
    int16_t lboxRect[4] = {};   // the list box's rectangle when the window was created
    int16_t margins[2] = {};    // main panel's right and bottom beyond the list box's
    std::vector<KeyEntry> keys, sels;   // transaction listing: the map's key and selection fields
};

ListingState* State(void* window);   // null when the window is no listing
void* WindowOf(void* object);        // the listing window an object lies in
void* MainPanel(void* window);
void* ListBox(void* window);
void* InquiryLine(void* window);
void* NamedObject(void* parent, const char* name);   // a direct or deeper child by name

int RowsPerPage(void* lbox);
void SetRefillState(void* window);
void ClearDocSelection(void* window);
void RerunSelection(void* window);
int ConfirmDateLoss(void* lbox);
void MarkRowWindows(void* lbox, int row);
void CloseRowWindows(void* lbox);
void ResetErrorCounts(void* lbox);
void ResetRecordFlags(void* lbox);
void RestoreReturnFlags(SUSTIHANDLE handle, int status, int mode);
int CountSelectedValidKeys(void* lbox);
void GetRowDocKey(void* lbox, SUSTIREC record, char* key);
SUSTIREC RowRecord(void* lbox, int row);
int GetCellFromRecord(void* lbox, int row, int col, std::string& text);
int PutCellInRecord(void* lbox, int row, int col, const std::string& text);
std::string KeyColumnName(void* lbox, int n);
void ShowHighlighted(const char* text);
void Info(const char* text);
// The Document Listing grid's keys (event 106 while it has the focus), and the check of a
// character typed into its cell editor whose column holds length characters.
int ListFocusKeyProc(void* lbox);
// After a click on a cell (215): every row with a selected cell is selected whole; the clicked
// row follows its clicked cell (a Ctrl click on a selected row unselects it).
void SelectWholeRows(void* lbox);
// The navigation keys of a listing (event 106, no cell being edited) move the current row and
// select it as a click does: Up, Down, Page Up, Page Down (ten rows), Home and End select the row
// alone, with Shift the rows from the anchor; with Ctrl Up and Down move only the current row and
// Ctrl+Space toggles it. True (consumed) when the key was one of these.
bool SelectRowsByKey(void* lbox);
int CellEditorEndKey(void* editor, int length);
char* CreateDocSelStr(void* window);
std::string AppendKeyList(void* lbox, bool dates);
std::string AppendSaveDocKey(void* lbox);
std::string CreateSusfTranStr(void* lbox, const char* type, const char* code, int rows, int count, const char* key,
                              const char* secondKey);
std::string CreateFindDocumentStr(const char* code, bool option2, bool option1, SUSTISELTRAN selTran, int count,
                                  const char* startKey, void* lbox);
std::string CreateActionTranStr(void* lbox, int id, const char* key, bool dates);
std::string CreateValidationStr(SUSTISELTRAN selTran, int count);
const char* ActionCode(int id);

// The print dialog: 1 when the user pressed OK.
int PrintSusfList(void* window);

// The choices window of the selection window's icon buttons: loaded once per selection window.
void* LoadChoicesWin();
void CloseChoicesWin(void* window);
void RunChoices(void* choicesWin, void* button, const char* app);

// ---- Listing window steps -----------------------------------------------------------------------

// The window's open step: the default one, then a quit client on the main window that closes the
// listing when the desktop quits, and the toolbar's action procedure.
int OpenListingWin(void* window, ListingState* st);
// After the default activate step: a listing with a view becomes the last active window and the
// message box's source; false when it has no view.
bool ActivateListingWin(void* window, ListingState* st);
// The quit client taken off the main window again.
void DetachQuitClient(void* window, ListingState* st);
// The window's last close step: the default one, its state dropped, no longer the message source.
int CloseListingWin(void* window, int event);
// The window initialised with Clear Selection disabled, on the owner's session for the
// application and the window's own; false (the window closed, the owner's wait state ended)
// without either.
bool StartListingWin(void* window, void* owner, const char* appName, QUORSESSION& session, QUORSESSION& own);
// The widths of the conversions of a key format ("%-4.4s%-4.4s..."); the format is read, never
// used as a format.
std::vector<int> KeyFormatWidths(const char* format);
// Shows the listing window and asks whether its changed process dates may be lost; 1 when the
// user goes on.
int ConfirmProcessDateLoss(void* window);

// ---- Saved selections --------------------------------------------------------------------------

using Entries = std::vector<std::pair<std::string, std::string>>;
// The preference file of the desktop (its chosen file, else "<user>.wfl"), found along HL_PATH
// when it is not where it is named.
std::string PrefFile();
// Reads a section; false when the file or the section is missing.
bool ReadPrefSection(const std::string& path, const std::string& section, Entries& out);
// Replaces a section whole (other sections stay), under a lock and through a temporary file.
bool WritePrefSection(const std::string& path, const std::string& section, const Entries& entries);
// Replaces several sections in one rewrite of the file: all of them are kept, or none.
bool WritePrefSections(const std::string& path, const std::vector<std::pair<std::string, Entries>>& sections);

}  // namespace listing

// The Go To request of a listing or selection entry (letters L, P, Q, R, S): the window opened
// and shown; 0 when none came up.
struct GotoItem;
int GOTO_OpenListingReq(const GotoItem* item, int leaf, void* mainWin);
