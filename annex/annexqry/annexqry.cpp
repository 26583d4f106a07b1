// The data-access interface: connections, the transaction context, credentials and the day
// token, and the dispatch of a function code to an exchange or a file transfer.
#include <openssl/crypto.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "annex/annexqry/internal.h"
#include "utilbox/parse.h"

using namespace annexqry;

namespace {

// The kind selects the routine in AnnexQryGetData: Plain runs one SendReceive without data, Send
// runs InsertAttachment, Receive runs GetAttachment, and Invalid is refused before anything is
// sent.
enum class Kind { Invalid, Plain, Send, Receive };

struct CodeRule {
    Kind kind;
    const char* marker;   // null: unchanged
    bool replyData;
};

// The function-code table.
CodeRule S_Rule(int code) {
    // Codes that share a kind can still differ in marker or reply data: 14 is handled like 1
    // except that its reply carries data. Code 0, which AnnexQryInitTran stores, and 99, the
    // substitute for codes out of range, both fall to the default and are refused.
    switch (code) {
    case 1: case 2: case 7: case 16: return {Kind::Plain, "B", false};
    case 14: return {Kind::Plain, "B", true};
    case 17: return {Kind::Plain, nullptr, false};
    case 4: case 15: return {Kind::Send, nullptr, false};
    case 9: case 10: case 11: case 18: return {Kind::Send, nullptr, true};
    case 5: case 12: case 13: case 19: return {Kind::Receive, "B", false};
    default: return {Kind::Invalid, nullptr, false};
    }
}

// A profile value of the application's section, or null.
const char* S_ProfileValue(_ProfileRec* profile, const char* section, const char* name) {
    char* value = nullptr;
    if (!section || ProfGetVarValue(profile, section, name, &value) != PROF_DONE) return nullptr;
    return value;
}

bool S_IsBlank(const char* text) { return !text || text[std::strspn(text, " ")] == '\0'; }

// Wipes a secret held in a std::string before it is freed.
void S_Wipe(std::string& secret) {
    // Clearing a string only resets its length and leaves the characters in memory.
    // OPENSSL_cleanse overwrites them in a way the optimiser does not remove.
    if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

int S_GetUserID(_ProfileRec* profile, const char* application, std::string* userId, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_GetUserID", kModule, "Getting the user ID for attachments transactions");
    return ElogCatch(&rec, [&] {
        // A "STABUID" is taken on its own: a user id built with the password appended would carry
        // password characters in the clear in every header.
        const char* value = S_ProfileValue(profile, application, "FEUID");
        if (!value) value = S_ProfileValue(profile, application, "STABUID");
        if (!value) value = S_ProfileValue(profile, application, "SERVERUID");
        if (!value) value = ProfGetUserId(profile);
        if (!value) return Fail(&rec, ANNEXQRY_NO_CREDENTIALS, "Error - no user ID found");
        userId->assign(value);
        return 0;
    });
}

int S_GetPassword(_ProfileRec* profile, const char* application, std::string* password, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_GetPassword", kModule,
              "Getting the user's password for attachments transactions");
    return ElogCatch(&rec, [&] {
        const char* value = S_ProfileValue(profile, application, "FEPWD");
        if (S_IsBlank(value)) value = S_ProfileValue(profile, application, "SERVERPWD");
        if (S_IsBlank(value)) value = ProfGetPassword(profile);
        // Blank settings were skipped above, but a blank password from the profile itself is
        // accepted; only null is an error.
        if (!value) return Fail(&rec, ANNEXQRY_NO_CREDENTIALS, "Error - no password found");
        password->assign(value);
        return 0;
    });
}

int S_GetToken(AnnexQryTransaction* tran, _ProfileRec* profile, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_GetToken", kModule, "Getting the token for attachments transactions");
    // Declared outside both functions below, so that the failure path can wipe the password too.
    std::string password;
    return ElogCatch(
        &rec,
        [&] {
            S_GetPassword(profile, tran->application, &password, &rec);
            // The token is derived from the user ID and the local date as well, so tran->userId
            // must be set beforehand. It is not renewed until AnnexQryInitTran next runs with a
            // profile.
            std::string token = annexwire::DayToken(password, tran->userId, annexwire::LocalDate());
            S_Wipe(password);
            // Exactly 20 characters are copied without a length check, so DayToken must return at
            // least that many.
            std::memcpy(tran->token, token.data(), 20);
            tran->token[20] = '\0';
            return 0;
        },
        [&] { S_Wipe(password); });
}

// Callers ignore the result and use the handle in the next statement, so they depend on Fail
// leaving the enclosing ElogCatch body and not returning.
int S_CheckHandle(AnnexQryHandle handle, ElogRecord* rec, bool needModule) {
    if (!handle || !handle->tran || (needModule && !handle->module))
        return Fail(rec, ANNEXQRY_NOT_INITIALIZED, "ANNEXQRY not correctly initialized");
    return 0;
}

// Copes with a handle that was only partly built. It does not end or unload the module, so callers
// must do that first, while the module record still exists.
void S_Free(AnnexQryHandle handle) {
    if (!handle) return;
    if (handle->tran) OPENSSL_cleanse(handle->tran, sizeof *handle->tran);
    delete handle->tran;
    delete handle->module;
    delete handle;
}

// The "ProtocolModule" value: 1 to 7 letters or digits, since it becomes a library's name.
bool S_IsModuleName(const char* value) {
    size_t n = std::strlen(value);
    if (n == 0 || n > 7) return false;
    // Letters and digits alone keep path separators and dots out of the library name. The cast is
    // needed because isalnum is undefined for negative char values.
    for (size_t i = 0; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(value[i]))) return false;
    return true;
}

}  // namespace

AnnexQryHandle AnnexQryInitialize(_ProfileRec* profile, const char* iniSection, const char* application,
                                  ElogRecord* err) {
    ElogRecord rec;
    ElogEnter(&rec, err, __FILE__, "AnnexQryInitialize", kModule, "Initializing attachments communications");
    AnnexQryHandle handle = nullptr;
    int rc = ElogCatch(
        &rec,
        [&] {
            // Each allocation is tried only if the one before it succeeded, so a single test
            // covers all three and the failure path frees whatever exists.
            handle = new (std::nothrow) AnnexQryHandleRec{nullptr, nullptr};
            if (handle) handle->tran = new (std::nothrow) AnnexQryTransaction{};
            if (handle && handle->tran) handle->module = new (std::nothrow) PxlModule{};
            if (!handle || !handle->tran || !handle->module)
                return Fail(&rec, ANNEXQRY_NO_MEMORY, "Memory allocation error");
            AnnexQryInitTran(handle, profile, application, &rec);
            char value[256] = "";
            // Without a profile there is no settings file, so a null profile makes initialisation
            // fail here.
            const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
            if (!ini || ParseGetVarValue(ini, iniSection ? iniSection : "", "ProtocolModule", value, &rec) != 0 ||
                !S_IsModuleName(value))
                return Fail(&rec, ANNEXQRY_NO_PROTOCOL_MODULE, "ProtocolModule variable not found in INI file");
            annexwire::SetText(handle->module->name, sizeof handle->module->name, value);
            // Loading must come first, since it supplies the function pointers that the next line
            // calls.
            LoadProtocolModule(handle->module, &rec);
            handle->module->pxlInitialize(&handle->module->context, profile, iniSection, &rec);
            return 0;
        },
        [&] {
            if (handle && handle->module) {
                // Only a module that has set up a context is terminated, and that happens before
                // unloading, while its code is still in memory.
                if (handle->module->context && handle->module->pxlTerminate)
                    handle->module->pxlTerminate(&handle->module->context, nullptr);
                UnloadProtocolModule(handle->module);
            }
            S_Free(handle);
            handle = nullptr;
        });
    return rc == 0 ? handle : nullptr;
}

void AnnexQryInitTran(AnnexQryHandle handle, _ProfileRec* profile, const char* application, ElogRecord* err) {
    ElogRecord rec;
    ElogEnter(&rec, err, __FILE__, "AnnexQryInitTran", kModule, "Initializing the attachments transaction fields");
    ElogCatch(&rec, [&] {
        S_CheckHandle(handle, &rec, false);
        AnnexQryTransaction* t = handle->tran;
        // A null application keeps the name stored earlier, which the credential lookups below use
        // as their section.
        if (application) annexwire::SetText(t->application, sizeof t->application, application);
        // A null profile leaves the user ID and token as they are; AnnexQryTerminate relies on
        // this for its closing transaction.
        if (profile) {
            t->program[0] = '\0';
            std::string userId;
            S_GetUserID(profile, t->application, &userId, &rec);
            // Stored before S_GetToken is called, because the token is computed from this field.
            annexwire::SetText(t->userId, sizeof t->userId, userId);
            S_GetToken(t, profile, &rec);
        }
        // Lengths and continuation from an earlier transaction must not reach the next one. The
        // code "00" is not valid either, so a function code has to be set before AnnexQryGetData.
        t->totalLength[0] = t->fileSize[0] = t->blockSize[0] = t->continuation[0] = t->field3[0] = '\0';
        annexwire::SetText(t->functionCode, sizeof t->functionCode, "00");
        annexwire::SetText(t->returnCode, sizeof t->returnCode, "0000");
        return 0;
    });
}

void AnnexQrySetFunctionCode(AnnexQryHandle handle, int code, ElogRecord* err) {
    ElogRecord rec;
    ElogEnter(&rec, err, __FILE__, "AnnexQrySetFunctionCode", kModule, "Setting the attachments function code");
    ElogCatch(&rec, [&] {
        S_CheckHandle(handle, &rec, false);
        // A code that does not fit two digits is stored as 99, which no transaction answers to.
        unsigned twoDigits = code >= 0 && code <= 99 ? static_cast<unsigned>(code) : 99u;
        // The leading zero keeps the field at two characters: 5 becomes "05", which
        // AnnexQryGetData turns back into 5.
        std::snprintf(handle->tran->functionCode, sizeof handle->tran->functionCode, "%02u", twoDigits);
        return 0;
    });
}

namespace {

// The context field of an index and its width.
char* S_Field(AnnexQryTransaction* t, int index, size_t* width) {
    // The widths leave out the terminating null, so callers pass width + 1 and each field needs
    // that much space. The user ID and token have no index and cannot be reached this way.
    switch (index) {
    case 0: *width = 8; return t->program;
    case 1: *width = 8; return t->field1;
    case 2: *width = 4; return t->returnCode;
    case 3: *width = 9; return t->field3;
    case 4: *width = 256; return t->path;
    default: return nullptr;
    }
}

}  // namespace

void AnnexQrySetFieldData(AnnexQryHandle handle, int index, const char* text, ElogRecord* err) {
    ElogRecord rec;
    ElogEnter(&rec, err, __FILE__, "AnnexQrySetFieldData", kModule, "Setting a field in the attachments data structure");
    ElogCatch(&rec, [&] {
        S_CheckHandle(handle, &rec, false);
        size_t width = 0;
        char* field = S_Field(handle->tran, index, &width);
        if (!field) return Fail(&rec, ANNEXQRY_BAD_FIELD, "Invalid attachments buffer field");
        // Null text empties the field.
        annexwire::SetText(field, width + 1, text ? text : "");
        return 0;
    });
}

void AnnexQryGetFieldData(AnnexQryHandle handle, int index, char* buffer, ElogRecord* err) {
    ElogRecord rec;
    ElogEnter(&rec, err, __FILE__, "AnnexQryGetFieldData", kModule,
              "Getting a field from the attachments data structure");
    ElogCatch(&rec, [&] {
        S_CheckHandle(handle, &rec, false);
        size_t width = 0;
        char* field = S_Field(handle->tran, index, &width);
        if (!field) return Fail(&rec, ANNEXQRY_BAD_FIELD, "Invalid attachments buffer field");
        // The caller's buffer must hold the field's width plus one, up to 257 bytes for index 4,
        // as its size is not passed in.
        if (buffer) annexwire::SetText(buffer, width + 1, field);
        return 0;
    });
}

int AnnexQryGetData(AnnexQryHandle handle, ElogRecord* err) {
    ElogRecord rec;
    ElogEnter(&rec, err, __FILE__, "AnnexQryGetData", kModule, "Executing an attachments transaction");
    return ElogCatch(&rec, [&] {
        S_CheckHandle(handle, &rec, true);
        AnnexQryTransaction* t = handle->tran;
        uint64_t number = 0;
        // Text that is no number, or one of 100 or more, becomes -1 and is refused by S_Rule.
        int code = annexwire::FieldNumber(t->functionCode, &number) && number < 100 ? static_cast<int>(number) : -1;
        // Cleared before the code is checked, so a refused call does not keep the setting of the
        // transaction before it.
        t->replyData = 0;
        CodeRule rule = S_Rule(code);
        if (rule.kind == Kind::Invalid) return Fail(&rec, ANNEXQRY_BAD_FUNCTION, "Invalid attachments function specified");
        // Without a marker in the rule, the one left by an earlier transaction or set by the
        // caller stays in force.
        if (rule.marker) annexwire::SetText(t->blockMarker, sizeof t->blockMarker, rule.marker);
        t->replyData = rule.replyData ? 1 : 0;
        switch (rule.kind) {
        case Kind::Plain: SendReceive(handle, {}, nullptr, &rec); break;
        case Kind::Send: InsertAttachment(handle, &rec); break;
        case Kind::Receive: GetAttachment(handle, &rec); break;
        case Kind::Invalid: break;
        }
        return 0;
    });
}

// The handle is freed whatever the outcome, so the caller must not use it afterwards.
void AnnexQryTerminate(AnnexQryHandle handle, ElogRecord* err) {
    ElogRecord rec;
    ElogEnter(&rec, err, __FILE__, "AnnexQryTerminate", kModule, "Terminating attachments communications");
    // The clean-up runs whether the closing transaction succeeded or failed; a failure is passed
    // on to the caller's chain afterwards.
    auto cleanUp = [&] {
        if (!handle) return;
        // The user ID and token are wiped before the module is called, so they are gone even if
        // its termination fails. The pointer is then cleared, because S_Free below would delete it
        // a second time.
        if (handle->tran) OPENSSL_cleanse(handle->tran, sizeof *handle->tran);
        delete handle->tran;
        handle->tran = nullptr;
        if (handle->module) {
            if (handle->module->context && handle->module->pxlTerminate) {
                // A separate record without a caller keeps a failure while terminating the module
                // out of the caller's chain.
                ElogRecord own;
                ElogEnter(&own, nullptr, __FILE__, "AnnexQryTerminate", kModule, "Terminating attachments communications");
                handle->module->pxlTerminate(&handle->module->context, &own);
            }
            UnloadProtocolModule(handle->module);
        }
        S_Free(handle);
        // Makes a second run harmless, since this function is called from the normal path and is
        // also the failure handler.
        handle = nullptr;
    };
    ElogCatch(
        &rec,
        [&] {
            // A handle without a module fails here and skips the closing transaction, but is still
            // cleaned up.
            S_CheckHandle(handle, &rec, true);
            // Resetting comes first because it puts "00" into the function code; the other order
            // would lose the 17.
            AnnexQryInitTran(handle, nullptr, nullptr, &rec);
            AnnexQrySetFunctionCode(handle, 17, &rec);
            AnnexQryGetData(handle, &rec);
            cleanUp();
            return 0;
        },
        cleanUp);
}
