// Logical application records: creation from the "Applications" list, lookup by window and
// name, reading an application's INI section, defaults and freeing.
#include <cstdlib>
#include <cstring>
#include <string>

#include "utilbox/elog.h"
#include "utilbox/parse.h"
#include "wkres/appwin/cwinattdb.h"
#include "wkres/internal.h"
#include "wkres/wkres.h"

// Turns the semicolon-separated application list into zeroed records, finds them again by window
// and name, fills them from INI values and frees them. Records start with just a logical name;
// CwinAppAssignVariables then receives a section's variables one at a time and sorts them by token
// kind into text or number fields. S_SetAppDefaults has to run after that, because it treats a
// null text as not set. The ownsSubSystems flag travels with subSystems through all these steps
// and decides whether that string is freed.
void S_CreateAppRecords(HlLst* list, const char* text) {
    if (!list || !text) return;
    std::string copy(text);
    size_t start = 0;
    while (start <= copy.size()) {
        size_t end = copy.find(';', start);
        // The last piece has no semicolon, so it ends at the text's end and start moves past
        // size() to stop the loop. "A;;B;" gives pieces "A", "", "B" and "", and the empty ones
        // make no record. Blanks are not trimmed.
        if (end == std::string::npos) end = copy.size();
        std::string piece = copy.substr(start, end - start);
        if (!piece.empty()) {
            // The zero fill matters: null texts, empty flags and a false ownsSubSystems are what
            // the later steps read as "not set".
            auto* app = static_cast<LogicalAppRec*>(std::calloc(1, sizeof(LogicalAppRec)));
            if (!app) return;
            app->logicalName = wkres::Dup(piece.c_str());
            HlLstAdd(list, app);
        }
        start = end + 1;
    }
}

// A null name means the window's own application; any other name is searched in the desktop's list
// with an exact, case-sensitive comparison. An unknown name is traced and gives nullptr, so
// callers must test the result.
LogicalAppRec* S_FindApp(void* window, const char* logicalName) {
    CWinRec* win = wkres::AsCWin(window);
    if (!win) return nullptr;
    if (!logicalName) return win->app;
    if (!win->desktop || !win->desktop->applications) return nullptr;
    for (HlLstElt* e = HlLstGetFirstElt(win->desktop->applications); e; e = e->next) {
        auto* app = static_cast<LogicalAppRec*>(HlLstGetElementData(e));
        if (app && app->logicalName && std::strcmp(app->logicalName, logicalName) == 0) return app;
    }
    STR_Printf("\nCWIN - Unknown logical application: %s. \n", logicalName);
    return nullptr;
}

// Frees the record and what it owns, but does not unlink it, so the caller has to take care of the
// list element that points to it.
void S_FreeAppRec(LogicalAppRec* app) {
    if (!app) return;
    char** texts[] = {&app->completeName, &app->logicalName, &app->moduleSuffix, &app->customModuleSuffix,
                      &app->customCodeType, &app->helpTable, &app->extendedErrorTable, &app->singleRecText};
    for (char** t : texts) {
        std::free(*t);
        *t = nullptr;
    }
    // A string set through CWIN_AppSetSubSystems belongs to the caller and must not be freed here.
    if (app->ownsSubSystems) std::free(app->subSystems);
    app->subSystems = nullptr;
    S_FreeAttDBInfo(app->attDbInfo);
    app->attDbInfo = nullptr;
    if (app->attInfo) ATTCH_Terminate(app->attInfo);
    if (app->wfInfo) ROUTEVIEW_TerminateAppInfo(app->wfInfo);
    std::free(app);
}

namespace {

// Stores a text key into its field; false for keys that are not text fields.
bool S_StoreAppText(LogicalAppRec* app, const char* key, const char* value) {
    struct { const char* key; char** field; } texts[] = {
        {"Name", &app->completeName},           {"ModuleSuffix", &app->moduleSuffix},
        {"HelpTable", &app->helpTable},         {"ExtendedErrorTable", &app->extendedErrorTable},
        {"CustomCodeType", &app->customCodeType}, {"SingleRecText", &app->singleRecText},
    };
    for (auto& t : texts) {
        if (std::strcmp(key, t.key) != 0) continue;
        std::free(*t.field);
        *t.field = wkres::Dup(value);
        return true;
    }
    if (std::strcmp(key, "Subsystems") == 0) {
        if (app->ownsSubSystems) std::free(app->subSystems);
        app->subSystems = wkres::Dup(value);
        app->ownsSubSystems = true;
        return true;
    }
    if (std::strcmp(key, "CustomModuleSuffix") == 0) {
        // A suffix holding a blank is dropped and any earlier one kept, yet the key still counts
        // as handled.
        if (std::strchr(value, ' ')) return true;
        std::free(app->customModuleSuffix);
        app->customModuleSuffix = wkres::Dup(value);
        return true;
    }
    struct { const char* key; char* field; } flags[] = {
        {"OpenOnInit", app->openOnInit},
        {"FrontendSecEnabled", app->frontendSecEnabled},
        {"TrustedServerAuthentication", app->trustedServerAuthentication},
        {"AppTimeoutFlag", app->appTimeoutFlag},
        {"AttachmentsWarning", app->attachmentsWarning},
    };
    for (auto& f : flags) {
        if (std::strcmp(key, f.key) != 0) continue;
        // Only the first character is kept, so "Yes" is stored as "Y".
        f.field[0] = value[0];
        f.field[1] = '\0';
        return true;
    }
    if (std::strcmp(key, "RLXSession") == 0) {
        std::snprintf(app->rlxSession, sizeof app->rlxSession, "%s", value);
        return true;
    }
    if (std::strcmp(key, "NoCentury") == 0) {
        // Any value not starting with N or n sets the flag, and nothing here clears it again.
        if (value[0] != 'N' && value[0] != 'n') app->noCentury = 1;
        return true;
    }
    return false;
}

// Stores a number key; false for keys that take no number.
bool S_StoreAppNumber(LogicalAppRec* app, const char* key, const char* value) {
    if (std::strcmp(key, "AppTimeoutSeconds") == 0) {
        app->appTimeoutSeconds = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        return true;
    }
    if (std::strcmp(key, "BrowseLimit") == 0) {
        app->browseLimit = static_cast<int32_t>(std::strtol(value, nullptr, 10));
        return true;
    }
    // ServerNfyCheckTime is accepted, so it raises no report, but its value is not stored.
    return std::strcmp(key, "ServerNfyCheckTime") == 0;
}

bool S_IsNumberKey(const char* key) {
    return std::strcmp(key, "AppTimeoutSeconds") == 0 || std::strcmp(key, "BrowseLimit") == 0 ||
           std::strcmp(key, "ServerNfyCheckTime") == 0;
}

}  // namespace

int CwinAppAssignVariables(char* valueCursor, char* name, void* user) {
    auto* app = static_cast<LogicalAppRec*>(user);
    char value[256];
    int kind = ParseGetToken(&valueCursor, value, sizeof value);
    // A variable without a value leaves its field untouched, and S_SetAppDefaults fills it in if
    // it is one of the texts handled there.
    if (kind == PARSE_TOKEN_END) return 0;
    if (kind == PARSE_TOKEN_WORD) {
        if (std::strcmp(name, "BrowseLimit") == 0) {
            wkres::ReportCatalogue("CwinAppAssignVariables", 91, name);
            return 0;
        }
        // A word given for the other number keys is ignored, and so is an unknown text key, since
        // the result is not looked at.
        if (!S_IsNumberKey(name)) S_StoreAppText(app, name, value);
        return 0;
    }
    if (kind == PARSE_TOKEN_NUMBER) {
        // A bare number is never stored in a text field: Name=123 ends in this report.
        if (!S_StoreAppNumber(app, name, value)) wkres::ReportCatalogue("CwinAppAssignVariables", 66, name);
        return 0;
    }
    wkres::ReportCatalogue("CwinAppAssignVariables", 118, name);
    return 0;
}

// Gives unset texts an empty string, so later code can use them without a null test. The six in
// the table are also traced as warnings; the two after the loop are filled silently.
void S_SetAppDefaults(LogicalAppRec* app) {
    if (!app) return;
    struct { const char* key; char** field; } traced[] = {
        {"Name", &app->completeName},         {"ModuleSuffix", &app->moduleSuffix},
        {"Subsystems", &app->subSystems},     {"HelpTable", &app->helpTable},
        {"ExtendedErrorTable", &app->extendedErrorTable}, {"CustomCodeType", &app->customCodeType},
    };
    for (auto& t : traced) {
        if (*t.field) continue;
        *t.field = wkres::Dup("");
        // The empty string is a heap copy, so the record must own it or S_FreeAppRec would leave
        // it behind.
        if (t.field == &app->subSystems) app->ownsSubSystems = true;
        STR_Printf("Warning: %s not set for %s logical application.\n", t.key, app->logicalName);
    }
    if (!app->customModuleSuffix) app->customModuleSuffix = wkres::Dup("");
    if (!app->singleRecText) app->singleRecText = wkres::Dup("");
}
