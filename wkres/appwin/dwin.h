// The document window class DWIN: one document (or batch ticket) of the transaction interface in
// a window of the document type's resource module, its key, labels, document requests, the
// questions before unsaved changes are lost, and the user's default field values per type.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rlx/rlx.h"
#include "wkres/wkres.h"

enum { DOCKEY_SIZE = 45 };

// The fixed-width document key: seven texts, each padded and ended by a NUL byte.
struct DocKey {
    char BatchType[5];
    char BatchPart2[5];
    char BatchPart3[7];
    char DocType[5];
    char DocPart2[5];
    char DocPart3[13];
    char KeyTail[5];
};
static_assert(sizeof(DocKey) == DOCKEY_SIZE, "a document key is 45 bytes");

// Makes the window title and sets the status bar's second message; the title is a new kit string.
typedef VStr* (*DWIN_LabelFormat)(void* window);

struct DWinRec {
    CWinRec cwin;
    int32_t fullName;
    DTIDOC doc;              // owned by the window
    char* key;               // DOCKEY_SIZE bytes
    int32_t pending;
    int32_t batch;
    DWIN_LabelFormat labelFormat;
    void* focusPnlst;
    int32_t comment;
    DynArray* actions;       // blocks of 17 bytes, the first "OPEN"
    void* attachArray;
    char* importFile;        // the file the document was imported from, deleted once stored
};

int DWIN_Install();
int DWIN_LoadInit();
CLASS_Rec* DWIN_Class();
void* DWIN_Create();
int DWIN_DefNfy(void* window, int event);
// 1 for a DWIN or a window of a class derived from it.
int DWIN_IsDWin(const void* window);

DTIDOC DWIN_GetDoc(void* window);
void* DWIN_SetDoc(void* window, DTIDOC doc);
int DWIN_GetDocPending(void* window);
void* DWIN_SetDocPending(void* window, int flag);
int DWIN_GetIsBatch(void* window);
void* DWIN_SetIsBatch(void* window, int flag);
char* DWIN_GetDocKey(void* window);
void* DWIN_SetDocKey(void* window, const char* key);
int DWIN_GetDocFullName(void* window);
void* DWIN_SetDocFullName(void* window, int name);
DWIN_LabelFormat DWIN_GetDocLabelFormat(void* window);
void* DWIN_SetDocLabelFormat(void* window, DWIN_LabelFormat format);
void* DWIN_GetFocusPnlst(void* window);
void* DWIN_SetFocusPnlst(void* window, void* list);
int DWIN_GetDocComment(void* window);
void* DWIN_SetDocComment(void* window, int comment);
void* DWIN_GetAttachArray(void* window);
void* DWIN_SetAttachArray(void* window, void* array);
// The file the window's document was imported from: it is deleted once the host has stored the
// document, and kept while the document exists only in the window.
void DWIN_SetImportFile(void* window, const char* path);

// A new window for the document (loaded, not initialised or shown), or null.
void* DWIN_LoadDoc(DTIDOC doc, void* parent, const char* logicalName, int mdiStyle);
void DWIN_PutLabelOnDocWin(void* window, DTIDOC doc);
void DWIN_ExecuteDTIRequest(void* window, int menuId, char mode, int noClose);
int DWIN_ConfirmLoadNextDoc(void* window);
int DWIN_ConfirmCloseUnsavedDoc(void* window);
int DWIN_IsValidDocAction(void* window, int menuId);
const char* DWIN_GetLastDocAction(void* window);
void* DWIN_GetNamedDWin(void* ignored, const char* name);
// A new 256-byte text (PTR_Dispose) of the key's parts.
char* DWIN_GetDocKeyString(const char* key);
// The title "Batch: ... Document: ..." of a key.
std::string DWIN_KeyTitle(const char* key);

// The copy of a document that the copy window makes (null when none was made).
DTIDOC WMGR_CopyDocument(const char* title, const char* key, int flag, DTIDOC doc, const char* targetKey,
                         const char* module, const char* logicalName);

// The document views' calls into the panel lists (built with the panel list).
int PNLST_RemoveFirstNewLine(void* list);
int PNLST_GotoLineNumber(void* list, int line);
