// The transaction interface RLX: sessions with the host, table views (Gti), documents with
// components and lines (Dti), free-form views (Ffti), the front end (Feti), workflow rows (Wfti),
// document and transaction listings (Susti, Sti), reference-data lookups (Dbti) and document-text
// lookups (Tti). Every handle is opaque and owned by RLX.
//
// A call that takes an ElogRecord* as its last argument follows the record protocol: when it
// fails it copies its message into the text of the nearest catch point of that record's chain and
// jumps there (os::NonLocalJump, as the error-record family does). With no record, or no catch
// point in the chain, it returns its failure result instead (nonzero, or a null handle).
#pragma once

#include "utilbox/elog.h"
#include "utilbox/prof.h"

typedef struct RlxInterfaceRec* RLXHANDLE;
typedef struct QuorSessionRec* QUORSESSION;
typedef struct GtiViewRec* GTIVIEW;
typedef struct DtiItemRec* DTIITEM;   // a document, one of its components or one of their lines
typedef DTIITEM DTIDOC;
typedef DTIITEM DTICOMP;
typedef DTIITEM DTILINE;
typedef struct FftiViewRec* FFTIVIEW;
typedef struct FetiRec* FETIHANDLE;
typedef struct WftiInstanceRec* WFTIINSTANCE;
typedef struct WftiRowsRec* WFTIROWS;
typedef struct ListingViewRec* SUSTIVIEW;        // a document listing over the suspense file
typedef struct ListingViewRec* STIVIEW;          // a transaction listing over a host table
typedef struct ListingRecordsRec* SUSTIHANDLE;   // the records of a listing's current page
typedef struct ListingRecordsRec* STIHANDLE;
typedef struct ListingRecordRec* SUSTIREC;       // one record of that page
typedef struct ListingRecordRec* STIREC;
typedef struct SelectionTranRec* SUSTISELTRAN;     // selection records of a document selection
typedef struct DbtiRec* DBTIHANDLE;
typedef struct TtiRec* TTIHANDLE;
typedef const struct GtiActionMapRec* GTIACTIONMAP;

enum {
    RLX_DOCKEY_SIZE = 45,             // the fixed-width document key (seven NUL-ended parts)
    RLX_FIELD_BUFFER_SIZE = 256,      // header fields, line fields and data fields: 255 + NUL
    RLX_MESSAGE_CODE_SIZE = 16,       // buffers for message codes
    RLX_MESSAGE_TEXT_SIZE = 256,      // buffers for message texts
    RLX_LAST_COMM_NEVER_IDLE = 2147483647,
    FFTI_MAX_LINES = 999,             // a free-form text keeps at most this many lines
    FFTI_LINE_WIDTH = 80,
    FFTI_STREAM_BUFFER_SIZE = FFTI_MAX_LINES * (FFTI_LINE_WIDTH + 1) + 1,
    GTI_RESULT_NEW_VIEW = 72,         // GtiExecute: a new view is in the result variable
    GTI_RESULT_VIEW_SHOWN = 110,      // GtiExecute: the result variable holds a view already shown
    LISTING_NOTHING_MATCHED = 2172,   // SustiExecute / StiExecute
    LISTING_FLAG_NO_MORE = 2,         // return flag: no more entries follow the page
    LISTING_FLAG_SEEK_LIMIT = 4,      // return flag: the host stopped at the seek limit
    SUSTI_DOCUMENT_RETURNED = 3,      // SustiExecuteSuspense: the document variable holds one
    LISTING_ACTION_REFUSED = 8,       // SustiExecute: the host refused a listing action (see its messages)
    RLX_WF_KEY2_SIZE = 4,             // WftiGetWFData: key 2 is read as at most 4 bytes
};

// ---- Sessions -------------------------------------------------------------------------------

int RlxInitialize(RLXHANDLE* handle, _ProfileRec* profile, ElogRecord* rec);
int RlxTerminate(RLXHANDLE* handle, ElogRecord* rec);
// Opens the QUOR session named by an RLXSession section; 0 on success. Writes [ZEPH_ERROR]
// "ErrorCode" ("00" success; "01" wrong password, "02" unknown user, "03" password expired, "08"
// new password refused: these invite a retry; "04" locked, "05" not allowed) and "ErrorMsg"
// ("NMSG" when the host has no message) into the profile.
int RlxOpenQUORSession(RLXHANDLE handle, QUORSESSION* session, const char* rlxSession, ElogRecord* rec);
int RlxCloseQUORSession(RLXHANDLE handle, QUORSESSION* session, ElogRecord* rec);
int RlxSetLastCommTime(QUORSESSION session, long seconds);
long RlxGetLastCommTime(QUORSESSION session);
// Sends a dummy transaction on the session (the host records it in host_calls) and stamps the
// session's last communication time.
int RlxSendDummyTran(RLXHANDLE handle, QUORSESSION* session, ElogRecord* rec);
// The clock of the communication times, in seconds: the system clock unless the program sets
// its own (null: the system clock again).
void RlxSetClock(long (*now)());
long RlxGetClock();
int RlxSetUserId(QUORSESSION session, const char* userId);
int RlxSetPassword(QUORSESSION session, const char* password);
const char* RlxGetDocTextProgName(QUORSESSION session);

// What the dictionary tool's transfer layer reads of a QUOR session (session_accessors.cpp):
// its LNQ messaging handle, made on first use for the endpoint of the session section's "LnqHost"
// (else HL_LNQ_HOST) and released with RlxReleaseMessagingHandle; its application identifier (the
// session section's "ApplicationId", else the session's name); the QUOR user id set by
// RlxSetUserId; and the QUOR password, which the session knows only from a front-end logon (the
// last four characters of the front-end user id; four blanks otherwise). Null or empty for a
// session that is not open.
typedef struct LnqMessagingRec* LNQHANDLE;
LNQHANDLE RlxGetMessagingHandle(QUORSESSION session);
void RlxReleaseMessagingHandle(QUORSESSION session);
const char* RlxGetApplicationId(QUORSESSION session);
const char* RlxGetQuorUserId(QUORSESSION session);
const char* RlxGetQuorPassword(QUORSESSION session);

// ---- Table views ----------------------------------------------------------------------------

extern const GTIACTIONMAP TableDefActionMap;
extern const GTIACTIONMAP SCWinDefActionMap;

GTIVIEW GtiCreateTableView(QUORSESSION session, const char* table, int lineCount, const char* keyText,
                           int action, ElogRecord* rec);
int GtiOpenTableView(GTIVIEW view, QUORSESSION session, ElogRecord* rec);
int GtiCloseTableView(GTIVIEW* view, ElogRecord* rec);
int GtiFreeTableView(GTIVIEW view);
const char* GtiGetTableName(GTIVIEW view);
QUORSESSION GtiGetQUORSession(GTIVIEW view);
int GtiSetActionMap(GTIVIEW view, GTIACTIONMAP map);
int GtiIsValidAction(GTIVIEW view, int action);   // 1 when the view's action map accepts it
int GtiSetActionRequest(GTIVIEW view, int action);
int GtiGetActionRequest(GTIVIEW view);
int GtiSetNthField(GTIVIEW view, int n, const char* text, ElogRecord* rec);
int GtiSetCursorPos(GTIVIEW view, int position, ElogRecord* rec);
int GtiExecute(GTIVIEW view, GTIVIEW target, GTIVIEW* result, ElogRecord* rec);
int GtiJump(GTIVIEW source, GTIVIEW target, GTIVIEW* result, ElogRecord* rec);
int GtiGetHeaderField(GTIVIEW view, const char* field, char* buffer, ElogRecord* rec);
int GtiSetHeaderField(GTIVIEW view, const char* field, const char* text, ElogRecord* rec);
int GtiGetLineField(GTIVIEW view, const char* field, int line, char* buffer, ElogRecord* rec);
int GtiSetLineField(GTIVIEW view, const char* field, int line, const char* text, ElogRecord* rec);
int GtiGetFieldLen(GTIVIEW view, const char* field);
char GtiGetLineSelectStatus(GTIVIEW view, int index);
int GtiSetLineSelectStatus(GTIVIEW view, int index, char status);
char GtiGetLineChangeStatus(GTIVIEW view, int index);
int GtiSetLineChangeStatus(GTIVIEW view, int index, char status);
int GtiGetNumSelectedLines(GTIVIEW view);
int GtiGetNumErrors(GTIVIEW view, int* count);
// Binds a grid to the view: the view keeps `rows` lines (padding with blank lines, or dropping
// untouched padding past them) and notes the grid's first field.
int GtiInitTableView(GTIVIEW view, int rows, const char* firstField, ElogRecord* rec);
// The field walk: header fields first, then line fields, in the host's order; indexes from 0.
int GtiGetNumFields(GTIVIEW view);
const char* GtiGetNthFieldName(GTIVIEW view, int index, ElogRecord* rec);
// The value of field `index`: a header field's value, or a line field's value on line 1.
int GtiGetNthField(GTIVIEW view, int index, char* buffer, ElogRecord* rec);
// 1 for a field the user cannot type into: the table's key fields and every header field of a
// table without key fields; 0 otherwise (and for unknown fields).
int GtiIsFieldProtected(GTIVIEW view, const char* field);
// The view's header as a data text of "NAME=value" lines (key fields first, then the header
// fields that hold a value); a new text the caller frees with free(); null on failure.
char* GtiExtractTableData(GTIVIEW view, ElogRecord* rec);
// Puts a data text back: header fields of the view named in it take their values (unknown names
// are skipped, over-long values refused).
int GtiPopulateTableData(GTIVIEW view, const char* data, ElogRecord* rec);

// ---- Documents ------------------------------------------------------------------------------

int DtiVerifyDocKey(const char* key);
int DtiVerifyTranKey(const char* tranKey);
DTIDOC DtiCreateDocument(QUORSESSION session, const char* key);
int DtiOpenDocument(DTIDOC doc, int existing);
int DtiCloseDocument(DTIDOC* doc, ElogRecord* rec);
int DtiDestroyDocument(DTIDOC* doc);
int DtiExecuteAction(DTIDOC doc, DTIDOC* newDoc, char mode, int request, QUORSESSION session, ElogRecord* rec);
int DtiWorkflowDocument(DTIDOC* doc, ElogRecord* rec);
// Copies the messages of `from` (a document the host refused) into `to` (the document shown).
int DtiCopyMessages(DTIDOC to, DTIDOC from, ElogRecord* rec);
const char* DtiGetDocumentKey(DTIDOC doc);
QUORSESSION DtiGetQUORSession(DTIDOC doc);
int DtiGetEZStatus(DTIDOC doc);
char DtiGetAccessMode(DTIDOC doc);
char DtiGetDocumentChangeStatus(DTIDOC doc);
int DtiSetDocumentChangeStatus(DTIDOC doc, char status);
const char* DtiGetStatusText(DTIDOC doc);
int DtiGetComponent(DTIDOC doc, DTICOMP* comp, const char* name, ElogRecord* rec);
int DtiAddComponent(DTIDOC doc, DTICOMP* comp, const char* name, ElogRecord* rec);
int DtiGetNthComponent(DTIDOC doc, DTICOMP* comp, int n, ElogRecord* rec);
short DtiGetNumComponents(DTIDOC doc);
const char* DtiGetComponentId(DTICOMP comp);
int DtiGetNumLines(DTICOMP comp);
int DtiGetNthLine(DTICOMP comp, DTILINE* line, int n, ElogRecord* rec);
int DtiInsertNthLine(DTICOMP comp, DTILINE* line, int n, ElogRecord* rec);
int DtiDeleteLine(DTILINE* line, ElogRecord* rec);
int DtiGetField(DTIITEM item, const char* field, char* buffer, ElogRecord* rec);
int DtiSetField(DTIITEM item, const char* field, const char* text, ElogRecord* rec);
int DtiGetFieldLen(DTIITEM item, const char* field);
short DtiGetNumMessages(DTIITEM item);
int DtiGetNthMessageCode(DTIITEM item, int n, char* code);
int DtiGetNthMessageText(DTIITEM item, int n, char* text);

// A document handle for a key, as DtiCreateDocument makes it (open it with DtiOpenDocument).
DTIDOC DtiCreateDocHandle(QUORSESSION session, const char* key);
// Opens like DtiOpenDocument; the document is then read-only (access mode 'R').
int DtiOpenDocumentForRead(DTIDOC doc, int existing);
// A new, open document of the key's type in the batch of `current` (its three batch parts).
DTIDOC DtiCreateNewBatchDocument(DTIDOC current, QUORSESSION session, const char* key);
// A changed, unstored copy of `source` under `key` (same document type) into *newDoc.
int DtiCopyDocument(DTIDOC source, DTIDOC* newDoc, const char* key, ElogRecord* rec);
// The request and attachments flag (' ' or 'A') DtiExecute sends; DtiExecute answers the
// document's EZ status afterwards (above 1: the host refused it, see the messages).
int DtiSetRequest(DTIDOC doc, int request);
int DtiGetRequest(DTIDOC doc);
int DtiSetAttachments(DTIDOC doc, char flag);
int DtiExecute(DTIDOC doc, ElogRecord* rec);
// Line operations. A null `line` inserts after nothing (first) or before nothing (last).
int DtiChangeNthLine(DTICOMP comp, int n, ElogRecord* rec);
int DtiInsertAfterLine(DTICOMP comp, DTILINE* newLine, DTILINE line, ElogRecord* rec);
int DtiInsertBeforeLine(DTICOMP comp, DTILINE* newLine, DTILINE line, ElogRecord* rec);
int DtiCopyLine(DTILINE from, DTILINE to, ElogRecord* rec);
int DtiSetLineSec1Sec2(DTILINE line, ElogRecord* rec);   // SEC1/SEC2 from the document's own values
char DtiGetLineStatus(DTILINE line);                    // ' ', 'C' or 'T'
int DtiSetLineStatus(DTILINE line, char status);
int DtiGetDOCDLineNum(DTILINE line, char* buffer);      // 8 digits into 9 bytes; "00000000" unstored
int DtiGetNumLineFields(DTILINE line, ElogRecord* rec);
const char* DtiGetNthLineFieldName(DTILINE line, int n, ElogRecord* rec);
// Fills the line's fields from fixed-width data, each field as wide as its length, in order.
int DtiSetLineData(DTILINE line, const char* data, ElogRecord* rec);

// ---- Free-form views ------------------------------------------------------------------------

FFTIVIEW FftiCreateInstance(QUORSESSION session, const char* table, ElogRecord* rec);
int FftiTerminateInstance(FFTIVIEW* view);
const char* FftiGetTableName(FFTIVIEW view);
int FftiSetAction(FFTIVIEW view, int action, ElogRecord* rec);
// 0; 666 when the text had more than 999 lines (the rest is dropped); -1 without a free-form program.
int FftiExecute(FFTIVIEW view, ElogRecord* rec);
int FftisClearScreen(FFTIVIEW view, ElogRecord* rec);
int FftiGetHeaderDataField(FFTIVIEW view, const char* field, char* buffer, ElogRecord* rec);
int FftiSetHeaderDataField(FFTIVIEW view, const char* field, const char* text, ElogRecord* rec);
// The text as lines ended by "\n", into a buffer of FFTI_STREAM_BUFFER_SIZE bytes.
int FftiGetFFDataStream(FFTIVIEW view, char* buffer, ElogRecord* rec);
int FftiSetFFDataStream(FFTIVIEW view, const char* text, ElogRecord* rec);
short FftiGetNumMessages(FFTIVIEW view);
int FftiGetNthMessageCode(FFTIVIEW view, int n, char* code);
int FftiGetNthMessageText(FFTIVIEW view, int n, char* text);
// Header fields by number (from 1, the host's order of the table's header fields).
int FftiSetNthHeaderDataField(FFTIVIEW view, int n, const char* text, ElogRecord* rec);
int FftiGetNthHeaderDataField(FFTIVIEW view, int n, char* buffer, ElogRecord* rec);
// Puts a table view's data text (GtiExtractTableData) into the header fields of the same names.
int FftiPopulateFFormData(FFTIVIEW view, const char* data, ElogRecord* rec);

// ---- Front end ------------------------------------------------------------------------------

int FetiOpenFrontendInterface(FETIHANDLE* fe, QUORSESSION session, ElogRecord* rec);
int FetiCloseFrontendInterface(FETIHANDLE* fe);
int FetiSetRequest(FETIHANDLE fe, const char* request, ElogRecord* rec);   // "01", "02", "03"
int FetiExecute(FETIHANDLE fe, int* status, ElogRecord* rec);
int FetiSetUserid(FETIHANDLE fe, const char* userId, ElogRecord* rec);
int FetiSetPassword(FETIHANDLE fe, const char* password, ElogRecord* rec);
int FetiSetNewPassword(FETIHANDLE fe, const char* password, ElogRecord* rec);
const char* FetiGetUserid(FETIHANDLE fe);
int FetiSetLoginStatus(FETIHANDLE fe, const char* status, ElogRecord* rec);

// ---- Workflow -------------------------------------------------------------------------------

WFTIINSTANCE WftiCreateInstance(QUORSESSION session, ElogRecord* rec);
int WftiTerminateInstance(WFTIINSTANCE* instance);
QUORSESSION WftiGetQUORSession(WFTIINSTANCE instance);
int WftiOpenFunctionSpecificTran(WFTIINSTANCE instance, const char* transaction, ElogRecord* rec);
int WftiSetHeaderField(WFTIINSTANCE instance, const char* field, const char* text, ElogRecord* rec);
int WftiCreateInfo(WFTIINSTANCE instance, const char* component, int records, ElogRecord* rec);
WFTIROWS WftiGetWFInfoStruct(WFTIINSTANCE instance);
// One field of row `row` (from 0); values read are blank-padded to the field's length.
int WftiGetMiscField(WFTIROWS rows, const char* field, char* buffer, int unused, int row, int selector, ElogRecord* rec);
int WftiSetMiscField(WFTIROWS rows, const char* field, const char* text, int unused, int row, int selector, ElogRecord* rec);
// Action "1" reads the first page of the rows of the data code and keys (rows: the most wanted, 0
// the host's default), "2" the next page of the last read; "3" replaces the rows by the first
// `rows` records made with WftiCreateInfo, or, without records sent, reads the rows that the
// records' non-blank fields select. The header's "WFTI_SUB_FUNC_CD" picks the function where the
// host defines functions for the data code. A "3" that sends no rows under a sub-function the host
// has no function for (deletes of marked rows) is refused with a message.
// Key 2 is a 4-byte key, since callers pass a short text or the address of a 32-bit integer.
int WftiGetWFData(WFTIINSTANCE instance, int dataCode, int rows, const char* action, const char* key1, const void* key2,
                  ElogRecord* rec);
int WftiGetNumRecs(WFTIINSTANCE instance, ElogRecord* rec);
int WftiIsMoreData(WFTIINSTANCE instance, ElogRecord* rec);
short WftiGetNumMessages(WFTIINSTANCE instance, ElogRecord* rec);
int WftiGetNthMessageCode(WFTIINSTANCE instance, int n, char* code, ElogRecord* rec);
int WftiGetNthMessageText(WFTIINSTANCE instance, int n, char* text, ElogRecord* rec);
// 0 when the work unit is in workflow; its category (at most 4 characters) goes into a 5-byte buffer.
int WftiGetWorkUnitWorkCategory(QUORSESSION session, const char* workUnit, char* category, ElogRecord* rec);

// ---- Document listings over the suspense file -------------------------------------------------

SUSTIVIEW SustiCreateTableViewSub1(QUORSESSION session, const char* module, int unused, char* request, ElogRecord* rec);
int SustiOpenTableViewSub1(SUSTIVIEW view, QUORSESSION session, ElogRecord* rec);
int SustiCreateTableViewSub2(SUSTIVIEW view, const char* request, ElogRecord* rec);
int SustiOpenTableViewSub2(SUSTIVIEW view, QUORSESSION session, ElogRecord* rec);
int SustiOpenTableView(SUSTIVIEW view, QUORSESSION session, ElogRecord* rec);
int SustiFreeTableView(SUSTIVIEW* view, ElogRecord* rec);
int SustiAllocDocSelStr(SUSTIVIEW view, const char* request, const char* startKey, ElogRecord* rec);
const char* SustiGetDocSelStr(SUSTIVIEW view);
int SustiFreeDocSelStr(SUSTIVIEW view);
int SustiSaveTranStr(SUSTIVIEW view, const char* request);
const char* SustiGetPrevSelection(SUSTIVIEW view);
const char* SustiGetNextSelection(SUSTIVIEW view);
const char* SustiGetCurSelection(SUSTIVIEW view);
int SustiDisposeSelections(SUSTIVIEW view);
int SustiSetBatchListing(SUSTIVIEW view, int batched);
int SustiIsBatchListing(SUSTIVIEW view);
int SustiSetNumSelections(SUSTIVIEW view, int count);
int SustiGetNumSelections(SUSTIVIEW view);
int SustiSetSec2(SUSTIVIEW view, const char* organization);
int SustiExecute(SUSTIVIEW view, const char* request, ElogRecord* rec);
int SustiExecuteSuspense(SUSTIVIEW view, const char* key, int command, DTIDOC* doc, ElogRecord* rec);
SUSTIHANDLE SustiGetSustiHandle(SUSTIVIEW view);
int SustiGetNumRecs(SUSTIHANDLE records);
SUSTIREC SustiGetFirstRec(SUSTIHANDLE records);
SUSTIREC SustiGetSelectionRec(SUSTIHANDLE records);
SUSTIREC SustiGetNextRec(SUSTIREC record);
int SustiSetRecordFlags(SUSTIREC record, int flags);
int SustiGetRecordFlags(SUSTIREC record);
int SustiGetRecordField(SUSTIREC record, const char* field, char* buffer, ElogRecord* rec);
int SustiSetRecordField(SUSTIREC record, const char* field, const char* text, ElogRecord* rec);
int SustiGetReturnFlags(SUSTIHANDLE records);
int SustiSetReturnFlags(SUSTIHANDLE records, int flags);
// Bit 2 of the return flags as the last page that reached the end left it, kept across executes.
int SustiGetSaveFlags(SUSTIHANDLE records);
const char* SustiGetSaveDocKey(SUSTIHANDLE records);
int SustiGetTotalErrorCount(SUSTIHANDLE records);
int SustiGetGlobalErrorCount(SUSTIHANDLE records);
int SustiGetGlobalMessageData(SUSTIHANDLE records, const char* name, char* buffer, int n, ElogRecord* rec);
int SustiGetRecErrorCount(SUSTIREC record);
int SustiSetRecErrorCount(SUSTIREC record, int count);
int SustiGetRecMessageData(SUSTIREC record, const char* name, char* buffer, int n, ElogRecord* rec);
// The key format: six "%-N.Ns" conversions, widths from the map. Buffer of 64 bytes; 0 when given.
int SustiGetDocKeyFormatStr(SUSTIVIEW view, char* buffer, ElogRecord* rec);
int SustiGetMapDocKeyLen(SUSTIVIEW view);
int SustiGetMapDocSelLen(SUSTIVIEW view);
int SustiGetFieldLen(SUSTIVIEW view, const char* field);
int SustiGetFieldOffset(SUSTIVIEW view, const char* field, int* offset);   // 0 when the map has it

// Selection transactions: records laid out by the suspense map (fields at their offsets, blank
// padded) that a find request carries after its header; an entry matches a record when every
// non-blank field of the record equals the entry's field.
int SustiOpenSelectionTran(QUORSESSION session, SUSTISELTRAN* tran, const char* module, const char* name, int capacity,
                           ElogRecord* rec);
int SustiReallocTran(QUORSESSION session, SUSTISELTRAN* tran, int capacity, ElogRecord* rec);
int SustiCloseSelectionTran(QUORSESSION session, SUSTISELTRAN* tran);
int SustiSetSelectionField(SUSTISELTRAN tran, const char* field, const char* value, int index, ElogRecord* rec);
int SustiClearTranBuffer(SUSTISELTRAN tran);
int SustiGetSelRecSize(SUSTISELTRAN tran);
// The records as one block of capacity x record size characters and a NUL; the caller frees it
// with free(). Null on failure.
char* SustiCopySelTranToBuffer(SUSTISELTRAN tran);

// ---- Transaction listings over a host table -----------------------------------------------------

STIVIEW StiCreateTableViewSub1(QUORSESSION session, const char* module, int unused, char* request, ElogRecord* rec);
int StiOpenTableViewSub1(STIVIEW view, QUORSESSION session, ElogRecord* rec);
int StiCreateTableViewSub2(STIVIEW view, const char* request, ElogRecord* rec);
int StiOpenTableViewSub2(STIVIEW view, QUORSESSION session, ElogRecord* rec);
int StiOpenTableView(STIVIEW view, QUORSESSION session, ElogRecord* rec);
int StiFreeTableView(STIVIEW* view, ElogRecord* rec);
int StiExecute(STIVIEW view, const char* request, ElogRecord* rec);
int StiSaveTranStr(STIVIEW view, const char* request);
const char* StiGetPrevSelection(STIVIEW view);
const char* StiGetNextSelection(STIVIEW view);
const char* StiGetCurSelection(STIVIEW view);
int StiDisposeSelections(STIVIEW view);
const char* StiGetTranSelStr(STIVIEW view);
STIHANDLE StiGetStiHandle(STIVIEW view);
STIREC StiGetFirstRec(STIHANDLE records);
STIREC StiGetNextRec(STIREC record);
int StiSetRecordFlags(STIREC record, int flags);
int StiGetReturnFlags(STIHANDLE records);
const char* StiGetSaveTranKey(STIHANDLE records);
int StiSetReturnFlags(STIHANDLE records, int flags);
int StiGetNumRecs(STIHANDLE records);
int StiGetRecordField(STIREC record, const char* field, char* buffer, ElogRecord* rec);
// The messages of a transaction listing's page, as the document listing's: the total, the
// page's global messages, the selection record, and each record's messages ("MESSTEXT",
// "MESSCODE" read into buffers of RLX_MESSAGE_TEXT_SIZE).
int StiGetTotalErrorCount(STIHANDLE records);
int StiGetGlobalErrorCount(STIHANDLE records);
int StiGetGlobalMessageData(STIHANDLE records, const char* name, char* buffer, int n, ElogRecord* rec);
STIREC StiGetSelectionRec(STIHANDLE records);
int StiGetRecErrorCount(STIREC record);
int StiGetRecMessageData(STIREC record, const char* name, char* buffer, int n, ElogRecord* rec);
// The map: the module's line fields in the host's order; the first StiGetNumKeysInMap of them
// form the transaction key, the others the selection.
int StiSetNumKeysInMap(STIVIEW view, int count);
int StiGetNumKeysInMap(STIVIEW view);
int StiGetNumMapElts(STIVIEW view);
const char* StiGetNthFieldName(STIVIEW view, int index, ElogRecord* rec);
// Key format: one "%-N.Ns" per key element joined by ","; selection format: per selection
// element "%-N.Ns,%1.1s" (the value, then "Y" when given). Buffers of 512 bytes; 0 when read.
int StiGetSendRecvTranKeyFormatStr(STIVIEW view, char* buffer, ElogRecord* rec);
int StiGetSendRecvTranSelFormatStr(STIVIEW view, char* buffer, ElogRecord* rec);
// Every caller passes the address of the length, so the lengths come back through it (0 when read).
int StiGetMapSendRecvTranKeyLen(STIVIEW view, int* length, ElogRecord* rec);
int StiGetMapSendRecvTranSelLen(STIVIEW view, int* length, ElogRecord* rec);
// The held transaction selection (a find request and its start key), as SustiAllocDocSelStr.
int StiAllocTranSelStr(STIVIEW view, const char* request, const char* startKey, ElogRecord* rec);
int StiFreeTranSelStr(STIVIEW view);

// ---- Reference-data lookups -----------------------------------------------------------------

int DbtiOpenDatabaseLookup(DBTIHANDLE* lookup, QUORSESSION session, ElogRecord* rec);
int DbtiSetLookupTableName(DBTIHANDLE lookup, const char* table, ElogRecord* rec);
int DbtiSetLookupKey(DBTIHANDLE lookup, const char* key, ElogRecord* rec);
int DbtiSetNthReturnFieldName(DBTIHANDLE lookup, int n, const char* field, ElogRecord* rec);
int DbtiExecute(DBTIHANDLE lookup, ElogRecord* rec);
// 0 the value is in the buffer (260 bytes); 3 the table is unknown ("not found in CLNA table");
// 4 the field is unknown ("not found in COLM table"); 6 no record has the key.
int DbtiGetNthReturnFieldValue(DBTIHANDLE lookup, int n, char* buffer, ElogRecord* rec);
int DbtiGetNthReturnFieldName(DBTIHANDLE lookup, int n, char* buffer, ElogRecord* rec);   // 36 bytes
int DbtiCloseDatabaseLookup(DBTIHANDLE* lookup);

// ---- Document-text lookups ------------------------------------------------------------------

int TtiOpenTextLookup(TTIHANDLE* lookup, QUORSESSION session, ElogRecord* rec);
int TtiSetField(TTIHANDLE lookup, const char* field, const char* value, ElogRecord* rec);
int TtiExecute(TTIHANDLE lookup, const char* program, ElogRecord* rec);   // 0 when the document has text
int TtiCloseTextLookup(TTIHANDLE* lookup);

// The workflow-rules model: processes, stages and rules as a tree of nodes (rlx_wfrules.h).
#include "platform/rlx/rlx_wfrules.h"
