// PSTMAPI's session: the function table, logon and logoff, and the session's user name.
#include "pst/mapi/mapi_internal.h"
#include "pst/mapi/pstmapi.h"

#include "pst/common/pstreport.h"
#include "pst/common/psttext.h"

#include <unistd.h>

#include <cstring>

using pstmapi::Mapi, pstmapi::MapiEntries, pstmapi::PstMapiSession, pstmapi::S_CurrentDirectory, pstmapi::S_Deref,
      pstmapi::S_LoadMapi, pstmapi::kCallLogoff, pstmapi::kCallLogon, pstmapi::kDirectoryMax, pstmapi::kModule,
      pstmapi::kSource;

namespace pstmapi {

// Puts the working directory in out, or returns false and leaves out as it was. maxChars counts
// without the terminator: at 256, a path of 256 characters passes and one of 257 does not. getcwd
// itself fails once the path and its terminator no longer fit the 4096 bytes, so a larger maxChars
// gains nothing beyond 4095.
bool S_CurrentDirectory(std::string& out, size_t maxChars) {
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer) || std::strlen(buffer) > maxChars) return false;
    out = buffer;
    return true;
}

// Adds a backslash only where dir does not already end in one: "C:\MAIL" and "A.TXT" give
// "C:\MAIL\A.TXT", 13 characters. An empty dir gives a backslash and the name. out is filled even
// when the result is too long, so callers must go by the return value.
bool S_JoinWithBackslash(const std::string& dir, const char* name, std::string& out) {
    out = dir;
    if (out.empty() || out.back() != '\\') out += '\\';
    out += name;
    return out.size() <= kPathMax;
}

}  // namespace pstmapi

extern "C" {

// Fills the caller's table with this module's entry points, which lets a host call them without
// linking to each by name. The table is written without a test, so the caller must supply one. A
// new operation needs its own line here to be reachable through the table.
int PST_InitFunctions(PstFunctionTable* table) {
    table->Init = PST_Init;
    table->Terminate = PST_Terminate;
    table->CreateMessage = PST_CreateMessage;
    table->SetSubject = PST_SetSubject;
    table->SetSender = PST_SetSender;
    table->SetPriority = PST_SetPriority;
    table->SetText = PST_SetText;
    table->SetAttachment = PST_SetAttachment;
    table->AddRecipient = PST_AddRecipient;
    table->SendMessage = PST_SendMessage;
    table->OpenInbox = PST_OpenInbox;
    table->GetFirstMessage = PST_GetFirstMessage;
    table->GetNextMessage = PST_GetNextMessage;
    table->GetSubject = PST_GetSubject;
    table->GetText = PST_GetText;
    table->GetSender = PST_GetSender;
    table->GetWorker = PST_GetWorker;
    table->GetWorkerName = PST_GetWorkerName;
    table->GetPriority = PST_GetPriority;
    table->GetAttachment = PST_GetAttachment;
    table->GetNumAttachments = PST_GetNumAttachments;
    table->CloseInbox = PST_CloseInbox;
    table->FreeMessage = PST_FreeMessage;
    table->NewMail = PST_NewMail;
    table->GetDateTime = PST_GetDateTime;
    table->GetReadStatus = PST_GetReadStatus;
    table->DeleteMessage = PST_DeleteMessage;
    table->SetMessageAsRead = PST_SetMessageAsRead;
    table->GetUserID = PST_GetUserID;
    table->GetHLMessages = PST_GetHLMessages;
    table->VerifyRecipient = PST_VerifyRecipient;
    table->GetApplication = PST_GetApplication;
    table->DestroyMsgListElement = PST_DestroyMsgListElement;
    return PST_SUCCESS;
}

// Logs on through Simple MAPI and hands the caller a new session. A refused argument returns
// before *sessionRef is touched; after those tests it is null until the logon has succeeded. The
// password is passed on untested.
int PST_Init(PstHandle* sessionRef, const char*, const char* userId, const char* mailUserName, const char* password) {
    if (!sessionRef) return PST_BAD_ARGUMENT;
    if (!userId || !mailUserName || !*mailUserName) {
        ErrorLog(10, "PSTMAPI", "User name information not found.");
        return PST_BAD_USER;
    }
    *sessionRef = nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_Init", kModule, "Starting a MAPI session");
    auto session = std::make_unique<PstMapiSession>();
    // Declared outside both functions so that the second one can see a logon that had already
    // succeeded and end it.
    LHANDLE handle = 0;
    return pst::Guard(
        &rec,
        [&] {
            if (!S_LoadMapi()) return PST_FAILURE;
            MapiEntries mapi = Mapi();
            std::string directory;
            // Read before the logon, since afterwards it may be too late to learn where the
            // process was. When it cannot be read, the chdir below is skipped.
            bool haveDirectory = S_CurrentDirectory(directory, kDirectoryMax);
            uint32_t status = mapi.Logon(0, mailUserName, password, MAPI_NEW_SESSION, 0, &handle);
            // Simple MAPI may change the current directory; put it back whatever the outcome.
            if (haveDirectory && ::chdir(directory.c_str()) != 0) { /* nothing more can be done */ }
            if (status != SUCCESS_SUCCESS) S_MapiFailure(status, kCallLogon, &rec);
            session->mapiSession = handle;
            session->mailUserName = mailUserName;
            *sessionRef = session.release();
            return PST_SUCCESS;
        },
        [&](int status) {
            // A handle that is not 0 means the logon went through but a later step did not;
            // without this logoff the MAPI session would stay open with nobody holding it.
            if (handle != 0) Mapi().Logoff(handle, 0, 0, 0);
            switch (status) {
                case MAPI_E_LOGIN_FAILURE: return PST_LOGON_REFUSED;
                case MAPI_E_INSUFFICIENT_MEMORY: return PST_NO_MEMORY;
                default: return PST_FAILURE;
            }
        });
}

// Ends the MAPI session and frees the record. A handle that is already null counts as success, so
// a second call does no harm.
int PST_Terminate(PstHandle* sessionRef) {
    auto* session = S_Deref<PstMapiSession>(sessionRef);
    if (!session) return PST_SUCCESS;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_Terminate", kModule, "Ending a MAPI session");
    if (session->mapiSession != 0) {
        uint32_t status = Mapi().Logoff(session->mapiSession, 0, 0, 0);
        // A failed logoff is only logged: the record is still deleted and the handle cleared, so
        // the caller is never left with a half-ended session.
        if (status != SUCCESS_SUCCESS) S_MapiWarning(status, kCallLogoff, &rec);
    }
    delete session;
    *sessionRef = nullptr;
    return PST_SUCCESS;
}

// Copies the mail user name kept by PST_Init; MAPI is not asked again. The buffer must hold
// PST_USER_ID_SIZE bytes, the last for the terminator, and a longer name is cut.
int PST_GetUserID(PstHandle* sessionRef, char* buffer) {
    auto* session = S_Deref<PstMapiSession>(sessionRef);
    if (!session || !buffer) return PST_BAD_ARGUMENT;
    pst::CopyCut(buffer, session->mailUserName, PST_USER_ID_SIZE - 1);
    return PST_SUCCESS;
}

}  // extern "C"
