// User profiles in memory: creation, the owned texts and flags, and the ordered variable triples.
#include "utilbox/prof.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "utilbox/internal.h"

namespace {

// Keeps a profile as one heap record that owns its texts and a list of section, variable and value
// triples. Setters store copies, while getters hand out pointers to the stored texts, which stay
// valid only until that text is replaced or removed or the profile is destroyed. Lookups and walks
// share the list's single cursor, so a lookup or an added variable between two "next" calls
// changes where the walk goes on. ProfCreateProfile must come first and ProfDestroyProfile last; a
// null profile is refused with PROF_NO_PROFILE or a null pointer.
void S_FreeVar(void* item) {
    ProfVar* var = static_cast<ProfVar*>(item);
    if (!var) return;
    free(var->section);
    free(var->variable);
    free(var->value);
    free(var);
}

// Null becomes an empty text, so a finished triple never holds a null field and a null result can
// only mean that memory is short.
char* S_Dup(const char* text) {
    return strdup(text ? text : "");
}

ProfVar* S_NewVar(const char* section, const char* variable, const char* value) {
    ProfVar* var = static_cast<ProfVar*>(calloc(1, sizeof(ProfVar)));
    if (!var) return nullptr;
    var->section = S_Dup(section);
    var->variable = S_Dup(variable);
    var->value = S_Dup(value);
    // calloc left the fields null, so S_FreeVar can release a triple of which only some texts were
    // copied.
    if (!var->section || !var->variable || !var->value) {
        S_FreeVar(var);
        return nullptr;
    }
    return var;
}

// Null equals empty text here, matching S_Dup: a triple added with a null section is found again
// by null or by "".
bool S_Same(const char* a, const char* b) {
    return strcmp(a ? a : "", b ? b : "") == 0;
}

// The first triple with this section and variable; the list's cursor stops on it.
ProfVar* S_Find(_ProfileRec* prof, const char* section, const char* variable) {
    for (void* item = HlLstGetFirst(prof->variables); item; item = HlLstGetNext(prof->variables)) {
        ProfVar* var = static_cast<ProfVar*>(item);
        if (S_Same(var->section, section) && S_Same(var->variable, variable)) return var;
    }
    return nullptr;
}

// Replaces an owned text by a copy; false (old text kept) when memory is short.
bool S_Replace(char** field, const char* text) {
    // The copy is made before the old text is freed, so text may point into the very field being
    // replaced. Callers must have ruled out null.
    char* copy = strdup(text);
    if (!copy) return false;
    free(*field);
    *field = copy;
    return true;
}

// A null place means the caller does not want that text.
void S_Hand(char** place, char* text) {
    if (place) *place = text;
}

}  // namespace

// The handle is cleared first, so after a failure it holds null rather than a stale pointer. A new
// profile has null texts and zero flags from calloc.
int ProfCreateProfile(_ProfileRec** handle) {
    if (!handle) return PROF_NO_PROFILE;
    *handle = nullptr;
    _ProfileRec* prof = static_cast<_ProfileRec*>(calloc(1, sizeof(_ProfileRec)));
    if (!prof) return PROF_NO_MEMORY;
    prof->variables = HlLstCreate();
    prof->error = static_cast<ProfErrorRec*>(calloc(1, sizeof(ProfErrorRec)));
    if (!prof->variables || !prof->error) {
        HlLstDestroy(prof->variables);
        free(prof->error);
        free(prof);
        return PROF_NO_MEMORY;
    }
    // Set before any triple can be stored, so that the list knows how to release the items it
    // owns.
    HlLstSetDestroyFunc(prof->variables, S_FreeVar);
    *handle = prof;
    return PROF_DONE;
}

// Clearing the handle makes a second call through it answer PROF_NO_PROFILE; other copies of the
// pointer are dead after this.
int ProfDestroyProfile(_ProfileRec** handle) {
    if (!handle || !*handle) return PROF_NO_PROFILE;
    _ProfileRec* prof = *handle;
    free(prof->iniFile);
    free(prof->profileFile);
    free(prof->userId);
    if (prof->password) memset(prof->password, 0, strlen(prof->password));
    free(prof->password);
    HlLstDestroy(prof->variables);
    free(prof->error);
    free(prof);
    *handle = nullptr;
    return PROF_DONE;
}

// A null name is refused and the old one stays.
int ProfSetINIFile(_ProfileRec* prof, const char* name) {
    if (!prof) return PROF_NO_PROFILE;
    if (!name) return PROF_NO_INI_FILE;
    return S_Replace(&prof->iniFile, name) ? PROF_DONE : PROF_NO_MEMORY;
}

// Returns the profile's own text, null until one is set; the caller must not free it.
char* ProfGetINIFile(_ProfileRec* prof) {
    return prof ? prof->iniFile : nullptr;
}

int ProfSetProfileFile(_ProfileRec* prof, const char* path) {
    if (!prof) return PROF_NO_PROFILE;
    if (!path) return PROF_NO_PROFILE_FILE;
    return S_Replace(&prof->profileFile, path) ? PROF_DONE : PROF_NO_MEMORY;
}

char* ProfGetProfileFile(_ProfileRec* prof) {
    return prof ? prof->profileFile : nullptr;
}

// Any value but 0 or 1 is refused and leaves the old flag in place.
int ProfSetEncryptEnable(_ProfileRec* prof, int flag) {
    if (!prof) return PROF_NO_PROFILE;
    if (flag != 0 && flag != 1) return PROF_BAD_ENCRYPT_FLAG;
    prof->encrypt = flag;
    return PROF_DONE;
}

int ProfGetEncryptEnable(_ProfileRec* prof, int* flag) {
    if (!prof) return PROF_NO_PROFILE;
    if (flag) *flag = prof->encrypt;
    return PROF_DONE;
}

// At most 8 bytes, not counting the terminator: an empty id is accepted, while one of 9 bytes is
// refused and the old id stays.
int ProfSetUserId(_ProfileRec* prof, const char* userId) {
    if (!prof) return PROF_NO_PROFILE;
    if (!userId || strlen(userId) > 8) return PROF_BAD_USER_ID;
    return S_Replace(&prof->userId, userId) ? PROF_DONE : PROF_NO_MEMORY;
}

char* ProfGetUserId(_ProfileRec* prof) {
    return prof ? prof->userId : nullptr;
}

// Same limit as the user id: up to 8 bytes, with the old password kept on refusal.
int ProfSetPassword(_ProfileRec* prof, const char* password) {
    if (!prof) return PROF_NO_PROFILE;
    if (!password || strlen(password) > 8) return PROF_BAD_PASSWORD;
    return S_Replace(&prof->password, password) ? PROF_DONE : PROF_NO_MEMORY;
}

char* ProfGetPassword(_ProfileRec* prof) {
    return prof ? prof->password : nullptr;
}

int ProfSetErrorMsg(_ProfileRec* prof, const char* message) {
    if (!prof || !prof->error) return PROF_NO_PROFILE;
    utilbox::CopyText(prof->error->message, sizeof prof->error->message, message);
    return PROF_DONE;
}

// Points at the buffer inside the profile, so the next ProfSetErrorMsg changes the text a caller
// is still holding.
char* ProfGetErrorMsg(_ProfileRec* prof) {
    return (prof && prof->error) ? prof->error->message : nullptr;
}

int ProfSetSaveCode(_ProfileRec* prof, int code) {
    if (!prof) return PROF_NO_PROFILE;
    prof->saveCode = code;
    return PROF_DONE;
}

// The stored code and PROF_NO_PROFILE for a null profile come back through the same int, so check
// the profile first if the two must be told apart.
int ProfGetSaveCode(_ProfileRec* prof) {
    return prof ? prof->saveCode : PROF_NO_PROFILE;
}

// On PROF_NOT_FOUND the caller's value pointer is left untouched.
int ProfGetVarValue(_ProfileRec* prof, const char* section, const char* variable, char** value) {
    if (!prof) return PROF_NO_PROFILE;
    ProfVar* var = S_Find(prof, section, variable);
    if (!var) return PROF_NOT_FOUND;
    S_Hand(value, var->value);
    return PROF_DONE;
}

// Changes an existing triple only and never adds one; a null value is stored as empty text.
int ProfSetVarValue(_ProfileRec* prof, const char* section, const char* variable, const char* value) {
    if (!prof) return PROF_NO_PROFILE;
    ProfVar* var = S_Find(prof, section, variable);
    if (!var) return PROF_NOT_FOUND;
    return S_Replace(&var->value, value ? value : "") ? PROF_DONE : PROF_NO_MEMORY;
}

// Does not look for an existing triple with the same names; lookups would go on finding whichever
// comes first. Use ProfUpdateVar to avoid a duplicate.
int ProfAddVar(_ProfileRec* prof, const char* section, const char* variable, const char* value) {
    if (!prof) return PROF_NO_PROFILE;
    ProfVar* var = S_NewVar(section, variable, value);
    if (!var) return PROF_NO_MEMORY;
    // After the first triple of the section, the first triple of another section is where the new
    // one goes; at the end of the list it is appended.
    bool seen = false;
    HlLstElt* before = nullptr;
    // With sections A, A, B in the list, a new A goes before B, and a new C, never seen, leaves
    // before null and goes to the end. This grouping is what ProfGetNextSectVar relies on.
    for (HlLstElt* node = HlLstGetFirstElt(prof->variables); node; node = HlLstGetNextElt(prof->variables)) {
        bool same = S_Same(static_cast<ProfVar*>(node->data)->section, section);
        if (same) seen = true;
        else if (seen) {
            before = node;
            break;
        }
    }
    if (!HlLstInsertAtPos(prof->variables, before, var)) {
        S_FreeVar(var);
        return PROF_NO_MEMORY;
    }
    return PROF_DONE;
}

// Adds only when the triple is missing; other failures, such as short memory, are passed on.
int ProfUpdateVar(_ProfileRec* prof, const char* section, const char* variable, const char* value) {
    int result = ProfSetVarValue(prof, section, variable, value);
    return result == PROF_NOT_FOUND ? ProfAddVar(prof, section, variable, value) : result;
}

// Unlike ProfAddVar it does not search for the section's group: the place is left to HlLstInsert
// and the list's current position.
int ProfInsertVar(_ProfileRec* prof, const char* section, const char* variable, const char* value) {
    if (!prof) return PROF_NO_PROFILE;
    ProfVar* var = S_NewVar(section, variable, value);
    if (!var) return PROF_NO_MEMORY;
    if (!HlLstInsert(prof->variables, var)) {
        S_FreeVar(var);
        return PROF_NO_MEMORY;
    }
    return PROF_DONE;
}

int ProfRemoveVar(_ProfileRec* prof, const char* section, const char* variable) {
    if (!prof) return PROF_NO_PROFILE;
    // The search is more than a test: it leaves the cursor on the triple, and that is the one
    // HlLstRemove takes out.
    if (!S_Find(prof, section, variable)) return PROF_NOT_FOUND;
    HlLstRemove(prof->variables);
    return PROF_DONE;
}

// A null triple means the walk is over; the caller's pointers are then left as they were.
static int S_HandVar(ProfVar* var, char** section, char** variable, char** value) {
    if (!var) return PROF_NOT_FOUND;
    S_Hand(section, var->section);
    S_Hand(variable, var->variable);
    S_Hand(value, var->value);
    return PROF_DONE;
}

int ProfGetFirstVar(_ProfileRec* prof, char** section, char** variable, char** value) {
    if (!prof) return PROF_NO_PROFILE;
    return S_HandVar(static_cast<ProfVar*>(HlLstGetFirst(prof->variables)), section, variable, value);
}

int ProfGetNextVar(_ProfileRec* prof, char** section, char** variable, char** value) {
    if (!prof) return PROF_NO_PROFILE;
    return S_HandVar(static_cast<ProfVar*>(HlLstGetNext(prof->variables)), section, variable, value);
}

// Starts from the head of the list and leaves the cursor on the match, ready for
// ProfGetNextSectVar.
int ProfGetFirstSectVar(_ProfileRec* prof, const char* section, char** variable, char** value) {
    if (!prof) return PROF_NO_PROFILE;
    for (void* item = HlLstGetFirst(prof->variables); item; item = HlLstGetNext(prof->variables)) {
        ProfVar* var = static_cast<ProfVar*>(item);
        if (S_Same(var->section, section)) return S_HandVar(var, nullptr, variable, value);
    }
    return PROF_NOT_FOUND;
}

int ProfGetNextSectVar(_ProfileRec* prof, const char* section, char** variable, char** value) {
    if (!prof) return PROF_NO_PROFILE;
    ProfVar* var = static_cast<ProfVar*>(HlLstGetNext(prof->variables));
    // Looks at the very next triple only, so the walk ends at the first one of another section. By
    // then the cursor has already moved onto that triple.
    if (!var || !S_Same(var->section, section)) return PROF_NOT_FOUND;
    return S_HandVar(var, nullptr, variable, value);
}

int ProfCloneDesktopUidPwd(_ProfileRec* prof, const char* sectionA, const char* userIdA, const char* passwordA,
                           const char* sectionB, const char* userIdB, const char* passwordB) {
    if (!prof) return PROF_NO_PROFILE;
    // Stores one value under two variable names of a section. A null section or value skips the
    // pair, whereas an empty value is written.
    auto setPair = [&](const char* section, const char* value, const char* first, const char* second) {
        if (!section || !value) return;
        ProfUpdateVar(prof, section, first, value);
        ProfUpdateVar(prof, section, second, value);
    };
    setPair(sectionA, userIdA, "FEUID", "STABUID");
    setPair(sectionA, passwordA, "FEPWD", "STABPWD");
    setPair(sectionB, userIdB, "SERVERUID", "NVUID");
    setPair(sectionB, passwordB, "SERVERPWD", "NVPWD");
    return PROF_DONE;
}

int ProfResetDesktopUidPwd(_ProfileRec* prof, const char* section, const char* userIdVar, const char* passwordVar) {
    if (!prof) return PROF_NO_PROFILE;
    char* found = nullptr;
    // Without the user id variable nothing is changed, the password included, and the answer is
    // still PROF_DONE.
    if (ProfGetVarValue(prof, section, userIdVar, &found) != PROF_DONE) return PROF_DONE;
    std::string userId = found;  // copied: the update below may replace the text it points at
    ProfUpdateVar(prof, "DESKTOP", "USERID", userId.c_str());
    ProfSetUserId(prof, userId.c_str());
    // A section without the password variable leaves the desktop password as it was.
    if (ProfGetVarValue(prof, section, passwordVar, &found) == PROF_DONE) {
        // Copied for the same reason: with section "DESKTOP" and variable "PASSWORD" the update
        // frees the text found points at, and ProfSetPassword still needs it.
        std::string password = found;
        ProfUpdateVar(prof, "DESKTOP", "PASSWORD", password.c_str());
        ProfSetPassword(prof, password.c_str());
    }
    return PROF_DONE;
}
