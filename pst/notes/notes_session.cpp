// PSTNOTES's session: the function table, Init with the per-user settings merge, the password
// add-in and the mail file check, Terminate, the user id, the status mapping and the failure
// reporter.
#include "pst/notes/notes_internal.h"
#include "pst/notes/pstnotes.h"

#include "platform/mail/passkeep/passkeep.h"
#include "platform/os/os.h"
#include "pst/common/pstreport.h"
#include "pst/common/psttext.h"
#include "utilbox/parse.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace pstnotes;

namespace pstnotes {

static const pst::ReporterTexts kTexts = {
    "pstnotes.txt", " <Function Name not Available> ", kSource, kModule, "making a Notes call", "", true,
};

NtStatus PST_NotesFailure(NtStatus status, int callNumber, ElogRecord* caller) {
    bool found = false;
    std::string name = pst::FunctionName(kTexts, callNumber, found);
    if (found && !name.empty() && name.back() == ' ') name.pop_back();
    if (!found)
        ErrorLog(0, "PSTNOTES", "Unable to find %s in %s. NOTES function names will not be available for error reporting",
                 "pstnotes.txt", "HL_PATH");
    ElogRecord rec;   // the reporter's own record; PSTNOTES does not write the chain
    ElogEnter(&rec, caller, kSource, name.c_str(), kModule, kTexts.action);
    if (status != 0) {
        char text[256] = "";
        NtStatusText(static_cast<NtStatus>(status & 0x3FFF), text, sizeof text);
        ErrorLog(status, kModule, "%s returned an error code %d: %s\n", name.c_str(), static_cast<int>(status), text);
    }
    return status;
}

int S_Check(NtStatus status, int callNumber, ElogRecord* caller) {
    if (status == 0) return 0;
    PST_NotesFailure(status, callNumber, caller);
    int mapped = PST_MapNotesStatus(status);
    return mapped ? mapped : PST_FAILURE;
}

int S_ErrorRecord(ElogRecord* caller, const char* function, int code, const char* words) {
    // The catalogue of "PSTNote" is not shipped, so the record carries the words themselves.
    ElogRecord rec;
    ElogEnter(&rec, caller, kSource, function, kModule, words);
    rec.severity = ELOG_FAILURE;
    rec.code = code;
    ElogReport(&rec);
    return code;
}

int S_OpenMailFile(const char* path, NtHandle& db, ElogRecord* rec) {
    db = 0;
    NtStatus status = NtOpenMailDatabase(path, &db);
    if (status) {
        PST_NotesFailure(status, kCallOpenByNetPath, rec);
        db = 0;
    }
    return db ? 0 : kNoHandle;
}

void S_TrimStr(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    size_t lead = 0;
    while (text[lead] == ' ') ++lead;
    if (lead) std::memmove(text, text + lead, n - lead + 1);
}

std::string S_FullPath(const char* file) {
    if (std::strchr(file, '\\')) return file;
    char directory[kDirectoryMax + 1];
    if (!::getcwd(directory, sizeof directory)) return std::string(".\\") + file;
    std::string path = directory;
    if (path.back() != '\\') path += '\\';
    return path + file;
}

// A file removed when the holder goes, unless released.
struct RemoveOnExit {
    std::string path;
    ~RemoveOnExit() {
        if (!path.empty()) os::RemoveFile(path);
    }
};

// The settings file this process started Notes with; empty when none. Each logon merges into a
// file of its own, so a logon in another process never changes the file a client starts from.
static std::string& S_OwnSettingsFile() {
    static std::string path;
    return path;
}

static void S_RemoveOwnSettingsFile() {
    std::string& path = S_OwnSettingsFile();
    if (!path.empty()) os::RemoveFile(path);
    path.clear();
}

// A new empty file of this process in dir, named after name as the whole-file writer names its
// temporaries (".<name>.tmp<pid>-" and six characters), so that one a killed process left goes at a
// later start in that folder. Empty when it cannot be made.
static std::string S_PrivateFile(const std::string& dir, const std::string& name) {
    std::string path = os::TemporaryTemplate(os::JoinPath(dir, name));
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return {};
    ::close(fd);
    return path;
}

// Merges notes.ini with the user's override file into a settings file of this process
// (named after "$hlnotes.ini" in the current directory) and starts Notes with it,
// enabling the password add-in. 0, or the status Init returns.
static int S_MergeAndStart(const char* userId) {
    std::string overrideName = std::string(userId, strnlen(userId, 8)) + ".nts";
    if (!os::IsSafeName(overrideName, 12)) return PST_BAD_ARGUMENT;
    std::string notesIni = os::FindFile("notes.ini", os::SearchPath("PATH"));
    std::string overridePath = os::FindFile(overrideName, os::SearchPath("HL_PATH"));
    char directory[4096];
    if (!::getcwd(directory, sizeof directory)) return PST_FAILURE;
    std::string cwd = directory;
    if (notesIni.empty()) return 1;
    S_RemoveOwnSettingsFile();
    RemoveOnExit created;
    if (overridePath.empty()) {
        // An empty override of this logon's own, so two logons of one user never share it.
        overridePath = S_PrivateFile(cwd, overrideName);
        if (overridePath.empty()) return PST_FAILURE;
        created.path = overridePath;
        ParseCreateSection(overridePath.c_str(), "Notes", nullptr);
    }
    std::string merged = S_PrivateFile(cwd, "$hlnotes.ini");
    if (merged.empty()) return PST_FAILURE;
    S_OwnSettingsFile() = merged;
    ErrorLog(1, "PSTNOTES", "ParseMergeINIFiles %s %s %s", notesIni.c_str(), overridePath.c_str(), merged.c_str());
    if (ParseMergeINIFiles(notesIni.c_str(), overridePath.c_str(), merged.c_str(), nullptr) != 0) return PST_FAILURE;
    if (NtStatus s = NtStartWithSettings(merged.c_str())) return PST_MapNotesStatus(s);

    char value[256] = "";
    std::string addins;
    if (NtGetSetting("EXTMGR_ADDINS", value, sizeof value)) {
        std::string current = value;
        bool listed = false;
        size_t start = 0;
        while (start <= current.size()) {
            size_t comma = current.find(',', start);
            if (current.substr(start, comma == std::string::npos ? std::string::npos : comma - start) == "pwd.dll")
                listed = true;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (listed) return 0;
        addins = current + (current.size() > 1 ? "," : "") + "pwd.dll";
    } else {
        addins = "pwd.dll";
    }
    NtSetSetting("EXTMGR_ADDINS", addins.c_str());
    ErrorLog(1, "PSTNOTES", "Vars %s %s %s %s", overridePath.c_str(), "Notes", "EXTMGR_ADDINS", addins.c_str());
    ParseSetVarValue(overridePath.c_str(), "Notes", "EXTMGR_ADDINS", addins.c_str(), nullptr);
    NotesTerm();
    if (NtStartWithSettings(merged.c_str()) != 0) return 1;
    return 0;
}

// Checks that the user's mail file opens, handing the password to the password store first.
static int S_OpenUsersMailFile(PstNotesSession& session, ElogRecord* rec) {
    session.sendMode = 0;
    char server[256] = "", file[256] = "";
    if (!NtGetSetting("MailServer", server, sizeof server) || !NtGetSetting("MailFile", file, sizeof file))
        return PST_FAILURE;
    std::snprintf(session.mailServer, sizeof session.mailServer, "%s", server);
    char path[256] = "";
    if (NtStatus s = OSPathNetConstruct(nullptr, server, file, path)) return PST_MapNotesStatus(s);
    std::snprintf(session.mailPath, sizeof session.mailPath, "%s", path);
    int stored = SetPwd(session.password, static_cast<int>(std::strlen(session.password)));
    DbCloser db;
    S_OpenMailFile(session.mailPath, db.db, rec);
    if (stored != 0) return PST_MapNotesStatus(static_cast<NtStatus>(stored));
    return db.db ? 0 : kNoHandle;
}

}  // namespace pstnotes

namespace pstnotes {
int S_SetMessageAsReadSlot(PstHandle* message);
int S_GetHLMessages(PstHandle* inbox, HlLst** list);
int S_GetApplication(PstHandle* message, char* buffer);
int S_DestroyMsgListElement(PstHandle message);
}  // namespace pstnotes

extern "C" {

int PST_InitFunctions(PstFunctionTable* table) {
    table->reserved0 = nullptr;
    table->reserved1 = nullptr;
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
    table->SetMessageAsRead = S_SetMessageAsReadSlot;   // the table passes the message only
    table->GetUserID = PST_GetUserID;
    table->GetHLMessages = S_GetHLMessages;
    table->VerifyRecipient = PST_VerifyRecipient;
    table->GetApplication = S_GetApplication;
    table->DestroyMsgListElement = S_DestroyMsgListElement;
    return PST_SUCCESS;
}

int PST_Init(PstHandle* sessionRef, const char*, const char* userId, const char* mailUserName, const char* password) {
    auto* session = new (std::nothrow) PstNotesSession;
    if (!session) return PST_NO_MEMORY;
    if (!userId || !mailUserName || !password || !*mailUserName || !*password) {
        delete session;
        ErrorLog(10, "PSTNOTES", "NULL username or password, or password/username was too short");
        return PST_BAD_USER;
    }
    if (!sessionRef) {
        delete session;
        ErrorLog(1, "PSTNOTES", "NULL PSTInfo pointer - session not initialized");
        return 1;
    }
    *sessionRef = session;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_Init", kModule, "Starting a Notes session");
    try {
        if (int r = S_MergeAndStart(userId)) {
            ErrorLog(r, "PSTNOTES", "Creating temporary $user.nts file");
            return r;
        }
        std::snprintf(session->password, sizeof session->password, "%s", password);
        pst::CopyCut(session->mailUserName, mailUserName, sizeof session->mailUserName - 1);
        if (int r = S_OpenUsersMailFile(*session, &rec)) {
            ErrorLog(r, "PSTNOTES", "Opening user's Notes mail file");
            return r;
        }
        return PST_SUCCESS;
    } catch (const std::bad_alloc&) {
        return PST_NO_MEMORY;
    } catch (...) {
        return PST_FAILURE;
    }
}

int PST_Terminate(PstHandle* sessionRef) {
    auto* session = S_Deref<PstNotesSession>(sessionRef);
    NotesTerm();
    S_RemoveOwnSettingsFile();
    if (!session) return PST_BAD_ARGUMENT;
    OPENSSL_cleanse(session->password, sizeof session->password);
    delete session;
    *sessionRef = nullptr;
    return PST_SUCCESS;
}

int PST_GetUserID(PstHandle*, char* buffer) {
    if (!buffer) return PST_BAD_ARGUMENT;
    char key[256] = "";
    if (!NtGetSetting("KeyFilename", key, sizeof key)) {
        std::snprintf(buffer, PST_USER_ID_SIZE, " ");
        return PST_SUCCESS;
    }
    if (char* dot = std::strchr(key, '.')) *dot = '\0';
    pst::CopyCut(buffer, key, PST_USER_ID_SIZE - 1);
    return PST_SUCCESS;
}

}  // extern "C"
