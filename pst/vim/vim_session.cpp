// PSTVIM's session: the function table, opening and closing the VIM session, the default user
// name, and the failure and warning reporters every operation uses.
#include "pst/vim/pstvim.h"
#include "pst/vim/vim_internal.h"

#include "pst/common/pstreport.h"
#include "pst/common/psttext.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

using namespace pstvim;

namespace pstvim {

// Opens and closes VIM sessions, reads the default user name and turns failed VIM calls into log
// lines and error records. S_VimFailure and S_VimWarning share S_LogCall for the call's name and
// texts, then write a record chained to the one their caller entered. PST_Init and PST_GetUserID
// run their VIM calls inside pst::Guard, whose second function supplies the result after a
// failure; in PST_Init it also undoes the start and lets MapStatus translate the code. A warning
// does not stop the operation. The handle that PST_Init hands out stays valid until PST_Terminate
// clears it.
int MapStatus(int code, std::initializer_list<std::pair<int, int>> table) {
    for (const auto& [from, to] : table)
        if (code == from) return to;
    // A code without a pair falls back to PST_FAILURE, so a table lists just the codes with a
    // result of their own. With PST_Init's table 8 gives 2, while 5 gives PST_FAILURE.
    return PST_FAILURE;
}

// S_LogCall looks up the call's name through this table for warnings too, so its file name and
// fallback name serve both reporters.
static const pst::ReporterTexts kFailureTexts = {
    "PSTVIM.TXT", " <Function Name not Available> ", kSource, kModule,
    "Making a VIM call", "See error code explanation above", false,
};
// S_VimWarning takes only the action and the explanation from here; the name was already found
// through kFailureTexts.
static const pst::ReporterTexts kWarningTexts = {
    "PSTVIM.TXT", " <Function Name not Available> ", kSource, kModule,
    "Making a VIM call", "See warning explanation above", false,
};

// Steps 1 to 3 of both reporters: the call's name, VIM's texts and the error-log line.
static std::string S_LogCall(VimSession session, VimStatus status, int callNumber) {
    bool found = false;
    std::string name = pst::FunctionName(kFailureTexts, callNumber, found);
    // A missing name does not stop the report: this extra line is logged under code 0, and
    // whatever FunctionName returned is used as the name.
    if (!found)
        ErrorLog(0, kModule, "Unable to find %s in %s. VIM function names will not be available for error reporting",
                 "PSTVIM.TXT", "HL_PATH");
    char text[256] = "", extended[256] = "";
    // Asking for the texts is itself a VIM call that can fail. Its status is kept in a variable of
    // its own, so the status being reported is not lost.
    VimStatus textStatus = VIMStatusText(session, status, sizeof text, text, sizeof extended, extended);
    if (StandardCode(textStatus) != 0) {
        const char* fallback = "< error text not available >";
        if (StandardCode(textStatus) == 16)
            fallback = "Unable to retrieve error text because the VIM implementation used does not support error text";
        else if (StandardCode(textStatus) == 10)
            fallback = "Unable to retrieve error text because the VIM session handle is not initialized or has "
                       "become corrupted";
        std::snprintf(text, sizeof text, "%s", fallback);
        // The fallback explains the missing text once; the extended code is still logged below,
        // with no text after it.
        extended[0] = '\0';
    }
    int standard = StandardCode(status);
    // The extended code sits above the low 16 bits of the status: 0x00050008 >> 16 gives 5.
    int extendedCode = static_cast<int>(status >> 16);
    // Each %31s is given an empty string and so prints 31 blanks, which indents the two code lines
    // under the call's name.
    ErrorLog(standard, kModule,
             "%s returned an error\n%31sStandard error code = %d, %s\n%31sExtended error code = %d, %s\n\n",
             name.c_str(), "", standard, text, "", extendedCode, extended);
    return name;
}

// Logs the call first, then files a failure record under the standard code alone; the extended
// code appears only in the log line. The callers here do not test the result, and the code after
// them is written for a call that succeeded.
int S_VimFailure(VimSession session, VimStatus status, int callNumber, ElogRecord* caller) {
    std::string name = S_LogCall(session, status, callNumber);
    return pst::ReportCallRecord(kFailureTexts, name, ELOG_FAILURE, StandardCode(status), caller);
}

// Builds its record by hand with ELOG_WARNING and returns what ElogReport gives. PST_Terminate
// passes that on as its own result when VIMTerminate fails; the other callers here ignore it and
// carry on.
int S_VimWarning(VimSession session, VimStatus status, int callNumber, ElogRecord* caller) {
    std::string name = S_LogCall(session, status, callNumber);
    ElogRecord rec;
    ElogEnter(&rec, caller, kSource, name.c_str(), kModule, kWarningTexts.action);
    rec.severity = ELOG_WARNING;
    rec.code = StandardCode(status);
    std::snprintf(rec.text, sizeof rec.text, "%s", kWarningTexts.explanation);
    return ElogReport(&rec);
}

// For conditions found without a VIM status: S_LogCall is not involved, so no VIM text is fetched,
// and the caller's own text describes the action.
void S_WriteRecord(ElogRecord* caller, const char* function, int severity, int code, const char* text) {
    ElogRecord rec;
    ElogEnter(&rec, caller, kSource, function, kModule, text);
    rec.severity = severity;
    rec.code = code;
    ElogReport(&rec);
}

// A name that holds a backslash counts as a path and comes back unchanged. Any other name gets the
// current directory in front, with a separator added only if one is lacking. When getcwd fails, as
// for a directory longer than kDirectoryMax, "a.txt" becomes ".\a.txt".
std::string S_FilePath(const char* name) {
    if (std::strchr(name, '\\')) return name;
    char directory[kDirectoryMax + 1];
    std::string path = ::getcwd(directory, sizeof directory) ? directory : ".\\";
    if (path.back() != '\\') path += '\\';
    return path + name;
}

// Frees with delete, so the record must have been made with new; null is harmless.
void S_DeleteRecord(PstVimMessage* message) {
    delete message;
}

}  // namespace pstvim

extern "C" {

// The caller owns the table and must pass a real one, since the slots are written without a test.
// A new operation needs its slot filled here, or callers find whatever the memory held before.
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
    table->GetWorker = S_GetWorker;
    table->GetWorkerName = S_GetWorkerName;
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
    table->GetHLMessages = S_GetHLMessages;
    table->VerifyRecipient = PST_VerifyRecipient;
    table->GetApplication = S_GetApplication;
    table->DestroyMsgListElement = S_DestroyMsgListElement;
    return PST_SUCCESS;
}

// Reads VIM's default session information once; false (after a warning) when it cannot.
static bool S_ReadDefaults(bool& read, char* pathSpec, char* name, ElogRecord* rec) {
    // PST_Init shares one flag and one pair of buffers between path and name, so a second request
    // costs no VIM call. After a failure the flag stays false, and the next request asks VIM
    // again.
    if (read) return true;
    // The sizes 256 and 1024 repeat those of PST_Init's buffers. The pointers carry no size, so
    // both places must change together.
    VimStatus status = VIMGetDefaultSessionInfo(256, pathSpec, 1024, name);
    if (StandardCode(status) != 0) {
        S_VimWarning(nullptr, status, kCallDefaultSessionInfo, rec);
        pathSpec[0] = name[0] = '\0';
        return false;
    }
    read = true;
    return true;
}

// A two-byte capability flag; clear (after a warning) when the query fails.
static bool S_Flag(uint32_t capability, ElogRecord* rec) {
    uint16_t flag = 0;
    VimStatus status = VIMQueryCapability(capability, sizeof flag, &flag);
    if (StandardCode(status) != 0) {
        S_VimWarning(nullptr, status, kCallQueryCapability, rec);
        // A query that fails counts as a capability that is absent, so PST_Init goes on without
        // that parameter.
        return false;
    }
    return flag != 0;
}

// The third parameter is accepted but not used. The handle is set to null before any VIM call and
// filled only after the session is open, so a failed start leaves a null that PST_Terminate
// accepts.
int PST_Init(PstHandle* sessionRef, const char* postOffice, const char*, const char* mailUserName,
             const char* password) {
    if (!sessionRef) return PST_BAD_ARGUMENT;
    *sessionRef = nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_Init", kModule, "Starting a VIM session");
    VimSession session = nullptr;
    return pst::Guard(
        &rec,
        [&] {
            VimStatus status = VIMInitialize();
            if (StandardCode(status) != 0) S_VimFailure(nullptr, status, kCallInitialize, &rec);
            char defaultPath[256] = "", defaultName[1024] = "";
            bool read = false;
            const char* pathSpec = nullptr;
            const char* name = nullptr;
            // Without this capability pathSpec stays null, even if the caller named a post office.
            // With it, the caller's value wins, and VIM's default steps in only when that value is
            // null or empty and the default is not.
            if (S_Flag(VIM_CAP_PATH_DEFAULT, &rec)) {
                pathSpec = postOffice;
                if ((!postOffice || !*postOffice) && S_ReadDefaults(read, defaultPath, defaultName, &rec) &&
                    defaultPath[0])
                    pathSpec = defaultPath;
            }
            // The same choice for the user name; the defaults may already have been read for the
            // path.
            if (S_Flag(VIM_CAP_NAME_DEFAULT, &rec)) {
                name = mailUserName;
                if ((!mailUserName || !*mailUserName) && S_ReadDefaults(read, defaultPath, defaultName, &rec) &&
                    defaultName[0])
                    name = defaultName;
            }
            // This value stays in use when the version query fails, which is only a warning.
            uint32_t version = 100;
            status = VIMQueryCapability(VIM_CAP_VERSION, sizeof version, &version);
            if (StandardCode(status) != 0) S_VimWarning(nullptr, status, kCallQueryCapability, &rec);
            status = VIMOpenSession(pathSpec, name, password, version, 16, &session);
            if (StandardCode(status) != 0) S_VimFailure(nullptr, status, kCallOpenSession, &rec);
            *sessionRef = session;
            return PST_SUCCESS;
        },
        [&](int code) {
            // The session is closed before VIM is terminated, and only if opening got as far as
            // setting a handle.
            if (session) VIMCloseSession(session);
            VIMTerminate();
            return MapStatus(code, {{3, 9}, {8, 2}, {11, 10}, {23, 10}});
        });
}

int PST_Terminate(PstHandle* sessionRef) {
    if (!sessionRef) return PST_BAD_ARGUMENT;
    auto session = static_cast<VimSession>(*sessionRef);
    // A null handle is a success, and the handle is cleared below, so a second call does nothing.
    if (!session) return PST_SUCCESS;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_Terminate", kModule, "Ending a VIM session");
    int result = PST_SUCCESS;
    VimStatus status = VIMCloseSession(session);
    // A session that fails to close is only warned about: VIMTerminate must still run, and its
    // failure alone changes the result.
    if (StandardCode(status) != 0) S_VimWarning(session, status, kCallCloseSession, &rec);
    *sessionRef = nullptr;
    status = VIMTerminate();
    if (StandardCode(status) != 0) result = S_VimWarning(nullptr, status, kCallTerminate, &rec);
    return result;
}

// The session handle is ignored: the name is VIM's default, whatever session is open. The buffer
// must have room for PST_USER_ID_SIZE characters, as longer names are cut to that size less one.
int PST_GetUserID(PstHandle*, char* buffer) {
    if (!buffer) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetUserID", kModule, "Reading the default VIM name");
    return pst::Guard(
        &rec,
        [&] {
            char pathSpec[256] = "", name[1024] = "";
            VimStatus status = VIMGetDefaultSessionInfo(sizeof pathSpec, pathSpec, sizeof name, name);
            if (StandardCode(status) != 0) S_VimFailure(nullptr, status, kCallDefaultSessionInfo, &rec);
            pst::CopyCut(buffer, name, PST_USER_ID_SIZE - 1);
            return PST_SUCCESS;
        },
        [](int) { return PST_FAILURE; });
}

}  // extern "C"
