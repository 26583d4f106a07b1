// LNQ transaction messaging: named transactions with fixed-width fields in a data area, sent to a
// destination program of the dictionary host and answered in place. The transport is one TCP
// connection per messaging handle to the host named by HL_LNQ_HOST ("host:port", default
// "127.0.0.1:7401") or by the endpoint given when the handle is made.
#pragma once

#include <cstddef>
#include <string>

struct ElogRecord;

typedef struct LnqMessagingRec* LNQHANDLE;
typedef struct LnqTranRec* LNQTRAN;

// Result codes of LnqSendAndRecv.
enum {
    LNQ_OK = 0,
    LNQ_TRANSPORT = 8,       // no connection, or the connection broke or timed out
    LNQ_REFUSED = 16,        // a frame from the host was malformed or too large
    LNQ_HOST_FAILURE = 32,   // the host answered with a failure transaction
    LNQ_SYSTEM_MSG = 68,     // the host answered with a system message ("SM##")
};

// A messaging handle to an endpoint ("host:port"); null endpoint: HL_LNQ_HOST or the default.
LNQHANDLE LnqCreateMessaging(const char* endpoint);
void LnqDestroyMessaging(LNQHANDLE* handle);

// Opens a transaction of a known definition ("PCI", "SM##"); 0, or 1 for an unknown name or
// a missing handle.
int LnqOpenTran(LNQHANDLE handle, LNQTRAN* tran, const char* name, int unused1, int unused2, ElogRecord* rec);
int LnqCloseTran(LNQTRAN* tran);

// Sets the whole data area (cut or blank-padded to the definition's size).
int LnqSetData(LNQTRAN tran, const char* data, size_t length);
// Sets a named field, cut or blank-padded to its width; 0, or 1 for an unknown field.
int LnqSetField(LNQTRAN tran, const char* field, const char* value, size_t length);
int LnqSetField(LNQTRAN tran, const char* field, const char* value);
// Copies a named field (its whole width) into out and ends it with a zero; 0, or 1.
int LnqGetField(LNQTRAN tran, const char* field, char* out, size_t outSize);
// The field's bytes without copying (empty for an unknown field).
std::string LnqFieldText(LNQTRAN tran, const char* field);

int LnqSetDestination(LNQHANDLE handle, const char* destination);
int LnqSetHeaderField(LNQHANDLE handle, const char* name, const char* value, int unused, ElogRecord* rec);

// Sends `send` and overwrites `recv` with the answer. LNQ_OK, LNQ_SYSTEM_MSG (the answer is kept
// for LnqOpenTranWithReceivedData), LNQ_HOST_FAILURE, LNQ_TRANSPORT or LNQ_REFUSED.
int LnqSendAndRecv(LNQHANDLE handle, LNQTRAN send, int unused1, LNQTRAN recv, int unused2, ElogRecord* rec);

// Name of the last transaction received ("" before any).
const char* LnqGetLastTranName(LNQHANDLE handle);
// Opens a transaction holding the last received data under its own definition.
int LnqOpenTranWithReceivedData(LNQHANDLE handle, LNQTRAN* tran, ElogRecord* rec);
// Field n of a transaction by position (0 = first), blanks at the end removed.
int LnqGetNthField(LNQTRAN tran, int n, char* out, size_t outSize);

// Number of transactions sent through the handle (for tests and figures).
long LnqSentCount(LNQHANDLE handle);
