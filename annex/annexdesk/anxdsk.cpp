// The console's client module over ANNEXQRY: connection set-up and end, the transactions with
// their function codes and fields, and the host's error texts.
#include "annex/annexdesk/anxdsk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <strings.h>
#include <utility>

#include "platform/kit/kitmem.h"
#include "utilbox/parse.h"

namespace {

// Turns the console's operations into ANNEXQRY transactions on the handle of one AnnexConnection.
// ANXDSK_AnnexQryInit must come first, as it stores the handle that the transaction functions
// require; ANXDSK_Terminate ends and clears it. Each transaction function opens an error record
// under the caller's, checks its arguments and goes through S_Transact, directly or once per work
// file through S_WalkFiles. Failures end in S_Fail, and what lasts between calls is kept in the
// connection, not in this module.
constexpr const char* kModule = "ANXDSK";
constexpr const char* kNoId = "00000000";

// Each status is also the key of its catalogue line in S_Fail, so a number can change only
// together with the catalogue.
enum { kFailed = 1, kNoProgram = 2, kNotInitialized = 3, kBadParameter = 5 };

// Drops blanks and line ends at the back but only blanks at the front. Text made up of blanks
// gives an empty string, which S_Fail takes as no message.
std::string S_Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The module's catalogue line for the status completed with the text (the text alone when the
// catalogue cannot be read), reported and raised through the chain; 1 when nothing catches it.
int S_Fail(ElogRecord* rec, int status, const char* text) {
    char line[256] = "";
    std::string message = text;
    // The catalogue line serves as a format that receives the text. If it comes out blank, the
    // text itself remains the message, so the reason is not lost.
    if (ElogRetrieveMsg(status, line, kModule) == 0) {
        char formatted[256];
        ElogFormat(formatted, sizeof formatted, S_Trim(line).c_str(), {text});
        if (!S_Trim(formatted).empty()) message = S_Trim(formatted);
    }
    // With a catch point in the chain, control does not come back here, so callers cannot count on
    // code after S_Fail being run.
    ElogRaise(rec, ELOG_FAILURE, status, message.c_str());
    return 1;
}

// One transaction: the function code, the fields in order, the request and its answer.
int S_Transact(AnnexConnection* connection, int code, std::initializer_list<std::pair<int, const char*>> fields,
               ElogRecord* caller) {
    // The transaction is started before its code and fields are set, and the request comes last.
    // Field 0, the program name, is not set here: ANXDSK_AnnexQryInit sets it on the handle.
    AnnexQryInitTran(connection->handle, nullptr, nullptr, caller);
    AnnexQrySetFunctionCode(connection->handle, code, caller);
    for (const auto& [index, value] : fields) AnnexQrySetFieldData(connection->handle, index, value, caller);
    return AnnexQryGetData(connection->handle, caller);
}

// One transaction per work file, in list order, stopping at the first failure.
int S_WalkFiles(AnnexConnection* connection, ElogRecord* rec, ElogRecord* caller, int (*codeOf)(const char*),
                const char* failure) {
    // Nothing is undone on failure: if the second of three files fails, the first stays processed
    // and the third is never sent. An empty list answers 0 without a transaction; callers must
    // rule out a null list.
    for (HlLstElt* node = connection->workFiles->head; node; node = node->next) {
        const char* path = static_cast<const char*>(node->data);
        // Checked before codeOf is called, since S_ArchiveCode takes the length of the path.
        if (!path) return S_Fail(rec, kBadParameter, "Parameter passed is invalid.");
        if (S_Transact(connection, codeOf(path), {{4, path}}, caller) != 0) return S_Fail(rec, kFailed, failure);
    }
    return 0;
}

// The code is picked per file, so one walk can mix both: "a.CPY" gets the copy code 9, "a.txt" the
// move code 10. The length test keeps path + n - 4 from pointing before the start of a short name
// such as "cpy".
int S_ArchiveCode(const char* path) {
    size_t n = std::strlen(path);
    return n >= 4 && strcasecmp(path + n - 4, ".cpy") == 0 ? ANXDSK_ARCHIVE_COPY : ANXDSK_ARCHIVE_MOVE;
}
int S_RestoreCode(const char*) { return ANXDSK_RESTORE; }
int S_PurgeCode(const char*) { return ANXDSK_PURGE; }

bool S_HasFiles(const AnnexConnection* connection) {
    return connection->workFiles && HlLstGetCount(connection->workFiles) > 0;
}

}  // namespace

int ANXDSK_AnnexQryInit(AnnexConnection* connection, _ProfileRec* profile, const char* logicalName) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "anxdsk", "ANXDSK_AnnexQryInit", kModule, "Initializing ANXDSK");
    // The record has no parent, so the chain ends here: a failure raised inside the lambda ends up
    // in result instead of reaching the caller.
    int result = ElogCatch(&rec, [&] {
        if (!connection || !profile || !logicalName) return S_Fail(&rec, kBadParameter, "Parameter passed is invalid.");
        // "ANNEXDESK" gives the section "ANNEXDESK_ATT_CONNECTION".
        std::string section = std::string(logicalName) + "_ATT_CONNECTION";
        char program[256] = "";
        const char* ini = ProfGetINIFile(profile);
        // The answer 204 is taken as a missing program name. The lookup comes before
        // AnnexQryInitialize, so no handle has been made yet at that point.
        if (ParseGetVarValue(ini ? ini : "", section.c_str(), "AttachmentsProgram", program, nullptr) == 204)
            return S_Fail(&rec, kNoProgram, "Could not find the program name in the INI file.");
        AnnexQryHandle handle = AnnexQryInitialize(profile, section.c_str(), logicalName, &rec);
        if (!handle) return S_Fail(&rec, kNotInitialized, "Connection not initialized.");
        // Stored before the fields are set: if setting one fails, the clean-up below can find the
        // handle only through the connection.
        connection->handle = handle;
        AnnexQrySetFieldData(handle, 0, program, &rec);
        AnnexQrySetFieldData(handle, 1, kNoId, &rec);
        return 0;
    });
    // A null connection is itself one of the failures that lead here, hence the test. The caller
    // must pass the handle as null, because a failure before it is stored would end whatever
    // handle was there.
    if (result != 0 && connection && connection->handle) {
        // A connection whose set-up failed half way is ended, never used.
        AnnexQryTerminate(connection->handle, nullptr);
        connection->handle = nullptr;
    }
    return result == 0 ? 0 : 1;
}

// A null handle answers 0 at once, so a second call does nothing.
int ANXDSK_Terminate(AnnexConnection* connection) {
    if (!connection || !connection->handle) return 0;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "anxdsk", "ANXDSK_Terminate", kModule, "Terminating ANXDSK");
    // The catch keeps a failure while ending from reaching the caller, and its result is dropped,
    // so the handle is cleared in either case.
    ElogCatch(&rec, [&] {
        AnnexQryTerminate(connection->handle, &rec);
        return 0;
    });
    connection->handle = nullptr;
    return 0;
}

// With no catch here, failures go up the caller's chain. Unlike restoring and purging, archiving
// accepts an empty list: nothing is sent and the answer is 0.
int ANXDSK_ArchiveAttachments(AnnexConnection* connection, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "anxdsk", "ANXDSK_ArchiveAttachments", kModule, "Archiving attachments.");
    if (!connection || !connection->handle || !connection->workFiles)
        return S_Fail(&rec, kBadParameter, "Parameter passed is invalid.");
    return S_WalkFiles(connection, &rec, caller, S_ArchiveCode, "Error while archiving records.");
}

int ANXDSK_RestoreAttachments(AnnexConnection* connection, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "anxdsk", "ANXDSK_RestoreAttachments", kModule, "Restoring attachments.");
    if (!connection || !connection->workFiles || !connection->handle || !S_HasFiles(connection))
        return S_Fail(&rec, kBadParameter, "Parameter passed is invalid.");
    return S_WalkFiles(connection, &rec, caller, S_RestoreCode, "Error while restoring records.");
}

int ANXDSK_PurgeAttachments(AnnexConnection* connection, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "anxdsk", "ANXDSK_PurgeAttachments", kModule, "Purging attachments.");
    if (!connection || !connection->handle || !S_HasFiles(connection))
        return S_Fail(&rec, kBadParameter, "Parameter passed is invalid.");
    return S_WalkFiles(connection, &rec, caller, S_PurgeCode, "Error occurred while processing.");
}

int ANXDSK_ArchiveATSSFile(AnnexConnection* connection, const char* identifier, const char* path, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "anxdsk", "ANXDSK_ArchiveATSSFile", kModule, "Archiving ATSS file");
    if (!connection || !connection->handle || !identifier || !path)
        return S_Fail(&rec, kBadParameter, "Parameter passed is invalid.");
    if (S_Transact(connection, ANXDSK_ARCHIVE_ATSS_FILE, {{3, identifier}, {4, path}}, caller) != 0)
        return S_Fail(&rec, kFailed, "Error while archiving ATSS file.");
    return 0;
}

// objectId may be null, so the argument check leaves it out; field 1 then carries kNoId.
int ANXDSK_GetATSSFile(AnnexConnection* connection, const char* identifier, const char* objectId, const char* path,
                       ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "anxdsk", "ANXDSK_GetATSSFile", kModule, "Get ATSS file");
    if (!connection || !connection->handle || !identifier || !path)
        return S_Fail(&rec, kBadParameter, "Parameter passed is invalid.");
    if (S_Transact(connection, ANXDSK_GET_ATSS_FILE, {{3, identifier}, {1, objectId ? objectId : kNoId}, {4, path}},
                   caller) != 0)
        return S_Fail(&rec, kFailed, "Error while fetching the ATSS file.");
    return 0;
}

// objectId is input first and output afterwards, so it must hold a terminated string on entry.
// Answer 100 also returns 0, so the return value does not tell a missing file from a found one.
int ANXDSK_GetATSSFileId(AnnexConnection* connection, const char* identifier, char* objectId, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "anxdsk", "ANXDSK_GetATSSFileId", kModule, "Get ATSS file");
    if (!connection || !connection->handle || !identifier || !objectId)
        return S_Fail(&rec, kBadParameter, "Parameter passed is invalid.");
    int answer = S_Transact(connection, ANXDSK_GET_ATSS_FILE_ID, {{3, identifier}, {1, objectId}}, caller);
    // 100: the host holds no ATSS file for the identifier; its reply still carries field 1.
    if (answer != 0 && answer != 100) return S_Fail(&rec, kFailed, "Error occurred while processing.");
    AnnexQryGetFieldData(connection->handle, 1, objectId, caller);
    // Eight characters and this NUL fill the nine bytes the caller must provide.
    objectId[8] = '\0';
    return 0;
}

int ANXDSK_DeleteATSSFile(AnnexConnection* connection, const char* identifier, const char* objectId,
                          ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "anxdsk", "ANXDSK_DeleteATSSFile", kModule, "Deleting ATSS file");
    if (!connection || !connection->handle || !identifier)
        return S_Fail(&rec, kBadParameter, "Parameter passed is invalid.");
    if (S_Transact(connection, ANXDSK_DELETE_ATSS_FILE, {{3, identifier}, {1, objectId ? objectId : kNoId}}, caller) != 0)
        return S_Fail(&rec, kFailed, "Error while deleting the ATSS file.");
    return 0;
}

// Field 1 is sent although the caller gives no id, so the request does not depend on one that an
// earlier call set on this handle.
int ANXDSK_QueryArchiveIds(AnnexConnection* connection, const char* path, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "anxdsk", "ANXDSK_QueryArchiveIds", kModule, "Querying the archive identifiers.");
    if (!connection || !connection->handle || !path) return S_Fail(&rec, kBadParameter, "Parameter passed is invalid.");
    if (S_Transact(connection, ANXDSK_QUERY_ARCHIVE_IDS, {{1, kNoId}, {4, path}}, caller) != 0)
        return S_Fail(&rec, kFailed, "Error occurred while processing.");
    return 0;
}

int ANXDSK_QueryAttachmentIds(AnnexConnection* connection, const char* path, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, "anxdsk", "ANXDSK_QueryAttachmentIds", kModule, "getting attachment IDs.");
    if (!connection || !connection->handle || !path) return S_Fail(&rec, kBadParameter, "Parameter passed is invalid.");
    if (S_Transact(connection, ANXDSK_QUERY_ATTACHMENT_IDS, {{1, kNoId}, {3, kNoId}, {4, path}}, caller) != 0)
        return S_Fail(&rec, kFailed, "Error occurred while processing.");
    return 0;
}

char* S_GetHostErrorText(const char* status) {
    // The position is the host's return code, so both bind texts, 8 and 9, must stay. Slot 0 only
    // keeps the numbering and is never read.
    static const char* const kTexts[] = {
        nullptr,
        "< Host error: Invalid function code >",
        "< Host error: Database logon failure >",
        "< Host error: Database logoff failure >",
        "< Host error: Memory error >",
        "< Host error: Database commit error >",
        "< Host error: Open cursor error >",
        "< Host error: Parse failure >",
        "< Host error: Bind failure >",
        "< Host error: Bind failure >",
        "< Host error: Execute failure >",
        "< Host error: Close cursor failure >",
        "< Host error: Out def failure >",
        "< Host error: Fetch failure >",
        "< Host error: Card failure >",
        "< Host error: Invalid token string passed >",
        "< Host error: New ID failure >",
        "< Host error: Delete failure >",
        "< Host error: Get Length failure >",
        "< Host error: Get Attachment failure >",
        "< Host error: Insert failure >",
        "< Host error: Getting more rows failure >",
    };
    // The first character is skipped whatever it is: "E13" gives 13 and the fetch failure, "E100"
    // the text for nothing fetched. A null status gives -1 and "E" alone gives 0; both end as
    // undetermined.
    long number = status && status[0] ? std::strtol(status + 1, nullptr, 10) : -1;
    const char* text = "< Host error: Undetermined failure >";
    // The upper bound must follow the table, or a text added at its end is never chosen.
    if (number >= 1 && number <= 21) text = kTexts[number];
    else if (number == 100) text = "< Host error: Fetch nothing >";
    else if (number == 1000) text = "< Host error: Rollback failure >";
    char* block = static_cast<char*>(PTR_New(100));
    if (block) std::snprintf(block, 100, "%s", text);
    return block;
}
