// What the RLX families share inside the library: the records behind the opaque handles, the
// guard every call runs in (call log, failure injection, the record protocol) and small helpers.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rlx/host.h"
#include "platform/rlx/rlx.h"

struct RlxInterfaceRec {
    _ProfileRec* profile = nullptr;
    std::vector<QuorSessionRec*> sessions;
};

struct QuorSessionRec {
    RlxInterfaceRec* owner = nullptr;
    std::string rlxSession;
    std::string hostUser;           // the user the host signed on
    std::string sessionUserId;      // set by RlxSetUserId (front-end or STAB credentials)
    bool sessionPasswordSet = false;
    long lastCommTime = 0;
    int dummyTransactions = 0;
    std::string docTextProgram;     // kept for RlxGetDocTextProgName's answer
    bool frontendLoggedOn = false;  // the front end knows the user (logon status "Y")
    std::string frontendUser;
};

namespace rlx {

struct Message {
    std::string code, text;
};

struct FieldDef {
    std::string name;
    char part = 'H';   // 'H' header, 'L' line
    int length = 0;
};

// Fails the current call with a message (caught by Guarded).
[[noreturn]] void Fail(const std::string& message);

// Field widths of the host's text fields count characters (UTF-8 code points). A value is refused
// when it has more characters than the field, or more bytes than a client's field buffer holds
// (RLX_FIELD_BUFFER_SIZE - 1).
size_t CharCount(std::string_view text);
void CheckFieldWidth(const std::string& field, int length, const std::string& value);
// Fixed-width records (the suspense records) hold bytes: a value longer than its field's bytes.
void CheckFieldBytes(const std::string& field, int length, const std::string& value);

// Hands a failure to the caller's record: the nearest catch point of the chain gets the text and
// a jump is thrown there. Returns normally when the chain holds no catch point.
void RaiseThroughRecord(ElogRecord* rec, const std::string& message);

// Runs one RLX call: takes the host lock, logs the call, applies an injected failure, and turns
// any failure into the record protocol with failValue as the result when nothing catches it.
template <class R, class Body>
R Guarded(const char* name, ElogRecord* rec, R failValue, Body&& body) {
    std::string message;
    {
        std::lock_guard<std::recursive_mutex> lock(HostMutex());
        try {
            EnterCall(name);
            return body();
        } catch (const HostError& e) {
            message = e.what();
        } catch (const os::NonLocalJump&) {
            throw;   // a nested call already handed its failure to the caller's catch point
        } catch (const std::bad_alloc&) {
            message = std::string(name) + ": out of memory";
        } catch (const std::exception& e) {
            message = std::string(name) + ": " + e.what();
        }
    }
    RaiseThroughRecord(rec, message);
    return failValue;
}

// Checks a handle given by a caller; fails with "<call>: invalid or closed <what>".
template <class T>
T* Live(T* handle, HandleKind kind, const char* what) {
    if (!handle || !IsLiveHandle(handle, kind)) Fail(std::string("invalid or closed ") + what);
    return handle;
}
// A session that is still open, for calls that reach the host.
QuorSessionRec* LiveSession(QuorSessionRec* session);

// A text argument: null reads as empty.
inline std::string Arg(const char* text) { return text ? std::string(text) : std::string(); }

// The field definitions of a host table, in position order; empty when the table is unknown.
std::vector<FieldDef> TableFields(const std::string& table);
bool TableExists(const std::string& table);
std::string TableKind(const std::string& table);

// Document keys: the seven parts of a 45-byte key, and a key built from parts.
std::vector<std::string> DocKeyParts(const char* key);
std::string DocKeyId(const std::vector<std::string>& parts);   // parts joined by "|", trimmed
void FillDocKey(char* key, const std::vector<std::string>& parts);

// Profile values (empty when absent) and the INI file's server section of an RLXSession.
std::string ProfileValue(_ProfileRec* profile, const char* section, const char* variable);
bool HasProfileValue(_ProfileRec* profile, const char* section, const char* variable);
void SetProfileValue(_ProfileRec* profile, const char* section, const char* variable, const std::string& value);
std::string ServerSectionOf(_ProfileRec* profile, const std::string& rlxSession);
std::string IniValue(const std::string& iniFile, const std::string& section, const std::string& variable);

long NowSeconds();

// A value a check refuses: blank ('B'), or not a key of the code table ('U').
bool CheckFails(char condition, const std::string& codeTable, const std::string& value);

// The data text of a view's header fields ("NAME=value" lines) and back.
std::string EncodeDataText(const std::vector<std::pair<std::string, std::string>>& fields);
std::vector<std::pair<std::string, std::string>> DecodeDataText(const std::string& text);

// The header fields that form a table's row key (host_tables.key_fields, names split on blanks
// or commas); empty for a table whose rows are chosen by the key text alone.
std::vector<std::string> TableKeyFields(const std::string& table);

// The suspense map: a field's offset and length (length 0 when the map lacks it) and the size
// of one selection record.
int SuspenseFieldLength(const std::string& field, int* offset);
int SuspenseRecordSize();

// The workflow-rules model kept beside a workflow instance (wfti_rules.cpp) and what it sets on
// the instance (wfti.cpp): the instance's session, its reply rows, more-data flag and messages.
void DropRulesModel(WftiInstanceRec* inst);
QuorSessionRec* WftiSessionOf(WftiInstanceRec* inst);
// The workflow instance when its handle is live; fails the call otherwise.
WftiInstanceRec* LiveWorkflow(WftiInstanceRec* inst);
void SetWftiReply(WftiInstanceRec* inst, const std::vector<std::map<std::string, std::string>>& rows, bool more,
                  const std::vector<Message>& messages);

}  // namespace rlx
