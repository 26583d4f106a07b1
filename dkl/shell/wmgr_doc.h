// The modal key windows of documents: document entry (open, create or list a batch), re-entry of
// an open document window's key, the copy target and the document information window.
#pragma once

#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"

// The window opened (a document window or a document listing), or null (cancelled or failed).
void* WMGR_OpenDocumentEntryWin(const char* title, const char* key, int mode, int allModes, int checkFlag, void* window,
                                const char* logicalName);
// 1 when the window ended with a nonzero result.
int WMGR_OpenDocumentInfoWin(const char* logicalName, const char* title, const char* key);
// Fills the combo box with the entries of the desktop's window list of that type letter whose
// module suffix is the application's (all old items deleted first).
void WMGR_PopulateCBox(char type, const char* logicalName, void* cbox);
// Replaces the document of an open document window by a new one typed by the user.
void WMGR_ReEnterDocument(void* docWin);

namespace wmgr {

// The key's fields read from the entry window's widgets, as the OK handlers build it; false
// when the combo box has no selection (the key then stays all zero).
bool BuildKey(void* window, char* key, bool batchFirst);
// Shows the document's messages (or those of line 0 of component 0) in the message field.
void ShowDocMessages(void* messageField, DTIDOC doc);
// The leading-blank check of the document number (field 4).
void StripNumber(void* window);
// A new document in its document window (loaded under the main window for the application,
// keyed, marked pending when asked, labelled, shown); null when it cannot be loaded. *made
// gets the window as soon as it exists.
void* ShowNewDocument(void* mainWin, const char* app, DTIDOC doc, const char* key, int pending, void** made);
// The procedures of a modal key window: its window (the key events to the bound handling), its
// Cancel button (ends the window with 0) and its key fields (keys and the clipboard events to
// the bound text edit's handling).
int KeyWindowNfy(void* window, int event);
int CancelNfy(void* button, int event);
int KeyFieldNfy(void* field, int event);
// Sets the window's key-window procedures (type box, OK, Cancel, key fields, "ViewPanel").
void SetKeyProcs(void* window, NfyProc ok, NfyProc cancel);
// Shows a key in the key fields and selects its type.
void ShowKey(void* window, const char* key);
// The code-5 batch tried alone; the document (its lines marked changed) when the batch exists.
DTIDOC TryBatch(void* window, const char* key);
// The application a key window works for (kept until forgotten).
void SetApp(void* window, const char* app);
void ForgetApp(void* window);
void* ViewPanel(void* window);
// Loads a resource library of that name when it is not loaded yet.
void EnsureModule(const char* module);
// Marks the first "DOCD" line of a document.
void MarkFirstLine(DTIDOC doc);
// The key windows' sub-objects by position.
enum KeyPart {
    kTypeBox = 0, kBatchPart2 = 1, kBatchPart3 = 2, kDocPart2 = 3, kDocPart3 = 4, kCheck = 5, kModes = 6, kOk = 7,
    kCancel = 8, kMessage = 9, kKeyTail = 10,
};
void* Part(void* window, int position);

}  // namespace wmgr
