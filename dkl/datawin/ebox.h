// The error box: the desktop's window listing the host messages of the window the user works in,
// and the per-window message store (EBoxContent) behind it. Row 0 of a content holds the column
// headings; rows 1 to n the messages in retrieval order.
#pragma once

#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"

struct EBoxRowContent {
    VStr* reference;   // where the message belongs ("D03-D0015", "01-V0003", ...)
    VStr* text;        // the text shown
    VStr* code;        // the host message code
};
typedef DynArray EBoxContent;   // of EBoxRowContent*

// Results of the replacement lookup and of storing one row.
enum {
    EBOX_MSG_HOST_TEXT = 1,   // no replacement: the host's text is used
    EBOX_MSG_REPLACED = 2,    // the "EBoxMsgs" text is used
    EBOX_MSG_DROPPED = 3,     // the replacement is "CANCEL": no row
    EBOX_MSG_NO_LINE = 4,     // table views: the message line is not on this page
};

void* EBOX_Load(void* owner);
void* EBOX_LoadInit(void* owner);
EBoxContent* EBOX_CreateContent();
void EBOX_DestroyContent(void* content);   // an EBoxContent
EBoxRowContent* EBOX_AddRowContent(EBoxContent* content, int row, const char* reference, const char* text,
                                   const char* code);
void EBOX_DeleteRowContent(EBoxContent* content, int row);
int EBOX_WinNfy(void* window, int event);
int EBOX_LBoxNfy(void* lbox, int event);
void EBOX_CellDraw(void* lbox);
void EBOX_SetSourceWin(void* window, int activated);
int EBOX_GetModifiedMessageText(void* window, const char* code, char* text);
void EBOX_RetrieveMessages(void* eboxWin, void* window);
int EBOX_RetrieveTableMessages(void* window);
int EBOX_RetrieveDocMessages(void* window);
void EBOX_RetrieveSustiDocMessages(void* eboxWin, void* window, DTIDOC doc);
void EBOX_RetrieveSustiTableMessages(void* eboxWin, void* window);
int EBOX_RetrieveWftiMessages(void* window, WFTIINSTANCE handle);
const char* EBOX_GetNthMessage(EBoxContent* content, int row);

// The fillers over a view, for the window classes and listings that hold the view themselves:
// each writes the window's content and returns the number of rows written (no trim, no refresh).
int EBOX_FillFromTableView(void* window, GTIVIEW view);
int EBOX_FillFromDocument(void* window, DTIDOC doc);
int EBOX_FillFromFFView(void* window, FFTIVIEW view);
int EBOX_FillFromListing(void* window, SUSTIVIEW view, char recordLetter);
// The same over a transaction listing's view, through its own calls, under "T<k>-".
int EBOX_FillFromTranListing(void* window, STIVIEW view);
// Trims the content of the window to n + 1 rows, tells the box and the status bar.
void EBOX_Refresh(void* eboxWin, void* window, int n);
