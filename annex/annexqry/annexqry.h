// ANNEXQRY: attachment transactions against the attachments host through a protocol module
// loaded at run time. One connection per handle; each transaction is a function code with its
// fields: a plain exchange, a file sent in blocks or a file received in blocks.
//
//   h = AnnexQryInitialize(profile, "APP_ATT_CONNECTION", "APP", err);
//   AnnexQrySetFieldData(h, 0, "PROGRAM", err);           // once, before the first transaction
//   AnnexQryInitTran(h, nullptr, nullptr, err);          // per transaction
//   AnnexQrySetFunctionCode(h, 4, err);
//   AnnexQrySetFieldData(h, 4, "/path/of/file", err);
//   rc = AnnexQryGetData(h, err);
//   AnnexQryGetFieldData(h, 2, returnCode, err);
//   AnnexQryTerminate(h, err);                            // sends code 17, unloads the module
//
// Every function takes the caller's error record (may be null) last and fails through the
// record chain (utilbox/elog.h) with the module names "annexqry" and "annexqrysub".
#pragma once

#include "annex/annexqry/pxl.h"
#include "annex/annexqry/wire.h"
#include "utilbox/elog.h"
#include "utilbox/prof.h"

struct AnnexQryHandleRec {
    AnnexQryTransaction* tran;
    PxlModule* module;
};
typedef AnnexQryHandleRec* AnnexQryHandle;

// Failure codes.
enum AnnexQryCode {
    ANNEXQRY_NO_MEMORY = 50,
    ANNEXQRY_LOAD_FAILED = 51,
    ANNEXQRY_NO_ENTRY = 52,
    ANNEXQRY_NO_PROTOCOL_MODULE = 53,
    ANNEXQRY_BAD_FUNCTION = 54,
    ANNEXQRY_NOT_INITIALIZED = 55,
    ANNEXQRY_BAD_FIELD = 56,
    ANNEXQRY_FILE_ERROR = 58,
    ANNEXQRY_SEND_FAILED = 60,
    ANNEXQRY_RECEIVE_FAILED = 61,
    ANNEXQRY_REPLY_HAD_DATA = 62,
    ANNEXQRY_NO_CREDENTIALS = 63,
};

AnnexQryHandle AnnexQryInitialize(_ProfileRec* profile, const char* iniSection, const char* application,
                                  ElogRecord* err);
void AnnexQryInitTran(AnnexQryHandle handle, _ProfileRec* profile, const char* application, ElogRecord* err);
void AnnexQrySetFunctionCode(AnnexQryHandle handle, int code, ElogRecord* err);
void AnnexQrySetFieldData(AnnexQryHandle handle, int index, const char* text, ElogRecord* err);
int AnnexQryGetData(AnnexQryHandle handle, ElogRecord* err);
void AnnexQryGetFieldData(AnnexQryHandle handle, int index, char* buffer, ElogRecord* err);
void AnnexQryTerminate(AnnexQryHandle handle, ElogRecord* err);
