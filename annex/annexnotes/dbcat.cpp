// The Notes database catalog: the data databases of an application listed in its master
// catalog, and the choice of the first one with room for a file.
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexnotes/internal.h"
#include "platform/kit/kiterr.h"
#include "platform/kit/kitmem.h"
#include "platform/notes/notesapi.h"
#include "utilbox/parse.h"

using annexnotes::Log;

namespace annexnotes {

// The text goes in as an argument of "%s", so a percent sign in a message is printed and not taken
// as a format.
void Log(const char* text) { ErrorLog(0, "ANNEXNOTES", "%s", text); }

// The zero fill matters: a count of 0 with a null list is the empty state, and AddEntry creates
// the list when it finds that null.
DbcatInfo* NewInfo() {
    auto* info = static_cast<DbcatInfo*>(PTR_New(sizeof(DbcatInfo)));
    if (info) std::memset(info, 0, sizeof *info);
    return info;
}

DbcatEntry* NewEntry() {
    auto* entry = static_cast<DbcatEntry*>(PTR_New(sizeof(DbcatEntry)));
    if (entry) std::memset(entry, 0, sizeof *entry);
    return entry;
}

bool AddEntry(DbcatInfo* info, DbcatEntry* entry) {
    if (!info->list) {
        info->list = HlLstCreate();
        if (!info->list) return false;
        // The list takes over its entries: with PTR_Dispose as the destroy function, HlLstDestroy
        // frees what NewEntry allocated.
        HlLstSetDestroyFunc(info->list, PTR_Dispose);
    }
    if (!HlLstAdd(info->list, entry)) return false;
    ++info->count;
    return true;
}

void Discard(DbcatInfo* info) {
    HlLstDestroy(info->list);
    info->list = nullptr;
    // Minus one sets a failed list apart from an empty one, whose count is 0. S_FillListOfDbs then
    // skips further matches and DBCAT_FindFreeDataDB finds no database.
    info->count = -1;
}

}  // namespace annexnotes

namespace {

struct AppVars {
    char server[256];
    char catalog[256];
};

// Reads the catalog's server and name from the application's section.
int S_AssignAppVars(char* cursor, char* name, void* user) {
    auto* vars = static_cast<AppVars*>(user);
    char token[256] = "";
    int kind = ParseGetToken(&cursor, token, sizeof token);
    // Only the first token of a value is read. A word under an unknown name is ignored and an
    // empty value leaves the field as it was, but another kind of token is reported whatever the
    // name.
    if (kind == PARSE_TOKEN_WORD) {
        if (std::strcmp(name, "MasterCatalogServer") == 0) std::snprintf(vars->server, sizeof vars->server, "%s", token);
        else if (std::strcmp(name, "MasterCatalogName") == 0) std::snprintf(vars->catalog, sizeof vars->catalog, "%s", token);
    } else if (kind != PARSE_TOKEN_END) {
        ElogRecord rec;
        ElogEnter(&rec, nullptr, __FILE__, "S_AssignVars", "ATTCHDB", "reading Attachments variables");
        rec.severity = ELOG_FAILURE;
        rec.code = PARSE_GENERAL_FAILURE;
        std::snprintf(rec.text, sizeof rec.text, "Parse Error : Unrecognized varible %s", name);
        ElogReport(&rec);
    }
    return 0;
}

struct SearchContext {
    NtHandle db;
    DbcatInfo* info;
};

// Reads a text item into a field; false when the note lacks it.
bool S_ReadItem(NtHandle note, const char* item, char* field, uint16_t size) {
    if (NSFItemInfo(note, item) != 0) return false;
    NSFItemGetText(note, item, field, size);
    return true;
}

NtStatus S_FillListOfDbs(void* param, const NtSearchMatch* match, const unsigned char*, uint32_t) {
    auto* ctx = static_cast<SearchContext*>(param);
    DbcatInfo* info = ctx->info;
    // The callback returns 0 in every case, so a failure travels in count instead: once it is -1,
    // the remaining matches pass through here unread.
    if (info->count < 0 || !match || !(match->flags & 1)) return 0;
    DbcatEntry* entry = annexnotes::NewEntry();
    const char* failure = nullptr;
    NtHandle note = 0;
    if (!entry) {
        failure = "memory allocation error";
    } else if (NSFNoteOpen(ctx->db, match->noteId, 0, &note) != 0) {
        failure = "error opening a note";
    } else {
        if (!S_ReadItem(note, "DBType", entry->dbType, sizeof entry->dbType)) failure = "DB Type Field Not found in note";
        else if (!S_ReadItem(note, "ServerName", entry->server, sizeof entry->server))
            failure = "Server Name Field Not found in note";
        else if (!S_ReadItem(note, "FileName", entry->fileName, sizeof entry->fileName))
            failure = "File Name Field Not found in note";
        // The note is closed before any failure is handled, so a missing field does not leave it
        // open.
        NSFNoteClose(note);
        char path[512] = "";
        if (!failure && OSPathNetConstruct(nullptr, entry->server, entry->fileName, path) != 0)
            failure = "cannot construct catalog/data path";
        if (!failure) {
            // The copy below takes as many bytes as netPath holds, so the terminator is set at its
            // last position first. This needs netPath to be no larger than the 512 bytes of path.
            path[sizeof entry->netPath - 1] = '\0';
            std::memcpy(entry->netPath, path, sizeof entry->netPath);
        }
    }
    // On success the list owns the entry. On failure it is still ours and not in the list, so
    // disposing of it and then destroying the list does not free it twice.
    if (!failure && !annexnotes::AddEntry(info, entry)) failure = "list creation failed";
    if (failure) {
        Log(failure);
        PTR_Dispose(entry);
        annexnotes::Discard(info);
    }
    return 0;
}

// Null means the catalog could not be opened, searched or closed. A note that fails during the
// search still gives an info, with count -1, so callers must look at count as well.
DbcatInfo* S_GetDatabaseNames(const char* catalogPath) {
    DbcatInfo* info = annexnotes::NewInfo();
    if (!info) {
        Log("memory allocation error");
        return nullptr;
    }
    NtHandle db = 0;
    if (NSFDbOpen(catalogPath, &db) != 0) {
        Log("notes db Open error opening master catalog");
        PTR_Dispose(info);
        return nullptr;
    }
    static const char kFormula[] = "DBType = \"Catalog\"";
    NtHandle formula = 0;
    // The length passed is 18 characters, leaving out the string's terminating null.
    bool ok = NSFFormulaCompile(kFormula, sizeof kFormula - 1, &formula) == 0;
    if (ok) {
        SearchContext ctx{db, info};
        ok = NSFSearch(db, formula, nullptr, 0, 1, nullptr, S_FillListOfDbs, &ctx) == 0;
        OSMemFree(formula);
    }
    // The close stands first in the expression so that it runs even after a failed compile or
    // search.
    ok = NSFDbClose(db) == 0 && ok;
    if (!ok) {
        HlLstDestroy(info->list);
        PTR_Dispose(info);
        return nullptr;
    }
    return info;
}

// The first blank-separated word of the size text, in kilobytes, as bytes.
uint64_t S_FileBytes(const char* sizeText) {
    const char* p = sizeText;
    while (*p == ' ') ++p;
    // Conversion stops at the first character that is no digit: "100 KB" gives 100, then 102400
    // bytes. Text without a leading number gives 0.
    uint64_t kilobytes = std::strtoull(p, nullptr, 10);
    // Above 2^54 - 1 kilobytes the product would wrap to a small size that seems to fit, so the
    // largest value is returned.
    return kilobytes > (UINT64_MAX >> 10) ? UINT64_MAX : kilobytes * 1024;
}

}  // namespace

DbcatInfo* ATTCHDB_InitAppInfo(const char* iniFile, const char* section, int32_t tag) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, __FILE__, "ATTCHDB_InitAppInfo", "ATTCHDB", "Initializing Attachments Application Info");
    AppVars vars{};
    DbcatInfo* info = nullptr;
    int rc = ElogCatch(&rec, [&] {
        ParseAssignVariables(iniFile, section, &vars, S_AssignAppVars, &rec);
        info = DBCAT_CreateListOfDbs(vars.server, vars.catalog);
        return 0;
    });
    if (rc != 0) {
        DBCAT_FreeInfo(&info);
        return nullptr;
    }
    // A catalog that cannot be listed gives a null info with rc still 0, hence the test.
    if (info) info->tag = tag;
    return info;
}

DbcatInfo* DBCAT_CreateListOfDbs(const char* server, const char* catalogName) {
    TryFrame frame("DBCAT");
    char path[512] = "";
    if (!catalogName || !*catalogName || OSPathNetConstruct(nullptr, server ? server : "", catalogName, path) != 0) {
        Log("cannot construct master catalog path");
        return nullptr;
    }
    return S_GetDatabaseNames(path);
}

void DBCAT_FreeInfo(DbcatInfo** info) {
    TryFrame frame("DBCAT");
    if (!info || !*info) return;
    HlLstDestroy((*info)->list);
    PTR_Dispose(*info);
    *info = nullptr;
}

const char* DBCAT_FindFreeDataDB(AttchDbAttachment* attachment, DbcatInfo* info) {
    uint64_t bytes = attachment ? S_FileBytes(attachment->sizeText) : 0;
    // The sum is capped for the same reason as in S_FileBytes. A null attachment counts as 0 bytes
    // and still needs more than 2048.
    uint64_t needed = bytes > UINT64_MAX - 2048 ? UINT64_MAX : bytes + 2048;
    if (info && info->count > 0 && info->list) {
        for (HlLstElt* node = info->list->head; node; node = node->next) {
            auto* entry = static_cast<DbcatEntry*>(node->data);
            NtHandle db = 0;
            // A database that cannot be opened ends the search with null; later ones are not
            // tried.
            if (NSFDbOpen(entry->netPath, &db) != 0) {
                Log("Open error opening database");
                return nullptr;
            }
            uint64_t allocated = 0, freeBytes = 0;
            if (NSFDbSpaceUsage(db, &allocated, &freeBytes) != 0) {
                Log("Error getting space information");
                NSFDbClose(db);
                return nullptr;
            }
            // The free space must exceed the need: "100 KB" needs 104448 bytes, so a database with
            // exactly 104448 free is passed over and one with 104449 is taken.
            bool room = freeBytes > needed;
            // A failed close matters only for the database about to be chosen; a full one is left
            // behind either way.
            if (NSFDbClose(db) != 0 && room) {
                Log("Error closing database");
                return nullptr;
            }
            // The path lies inside the list's entry, so it is valid only until the info is freed.
            if (room) return entry->netPath;
        }
    }
    Log("No space in any database : contact system administrator");
    return nullptr;
}
