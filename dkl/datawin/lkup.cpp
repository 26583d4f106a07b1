// Host code lookups through the reference-data service: the data inferred from a chosen code,
// a code's description, and one field of a table for a key. Keys are built from the window's
// fields; a blank key field may take its default from the host, and two-digit years are widened.
#include "dkl/datawin/lkup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "utilbox/elog.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "platform/os/utf8.h"

namespace {

using dkl_bits::InfoAlert;

// Looks up host data by filling a lookup handle with a table name, a key and the wanted return
// fields, executing it and reading the fields back by position. Each lookup runs inside S_Guarded,
// which opens the handle, passes it to a body and closes it afterwards. Window lookups build their
// key field by field, and a blank key field can itself start a second, nested lookup for its
// default. Results go back to the window by notification, to the user as a message, or to the
// caller as an allocated string. Nonzero return codes are turned into messages in one place, and
// the caller decides whether they end the lookup.
constexpr int kMaxInferred = 9;
constexpr const char* kDazaze = "DAZAZE";

// Texts for the status-bar warnings when the desktop's message module does not have them.
const char* S_DefaultWarning(int n) {
    // The case numbers are the positions used in the "Warnings" list, so both must be kept in
    // step; a number without a case gives an empty text.
    switch (n) {
        case 2: return "Find Code is not set up for this field";
        case 3: return "Describe code is not set up for this field";
        case 4: return "Code details are not set up for this field";
        case 5: return "Fill in the key fields before describing the code";
        case 6: return "Document text is not set up for this document";
        case 7: return "The code has no description";
        case 8: return "The reference-data lookup gave an unknown answer";
        case 9: return "The host gave an unknown answer for this code table";
        case 13: return "Type a code in the field first";
        default: return "";
    }
}


// Selects the wording in S_ShowReturnCode: Inferred and Default add a phrase saying what was being
// done, while Plain adds none and reports an unknown code with warning text 8.
enum class Variant { Inferred, Plain, Default };

// The message for a nonzero return code of the lookup service. False for a code it does not know.
bool S_ShowReturnCode(int code, const char* field, Variant variant) {
    const char* second = variant == Variant::Inferred ? "while performing inferred field lookup."
                         : variant == Variant::Default ? "while getting default key."
                                                       : "";
    char text[512];
    if (code == 3 || code == 4) {
        std::snprintf(text, sizeof text, code == 3 ? "ERROR: Could not find %s in the CLNA table %s"
                                                   : "ERROR: Could not find %s in the COLM table %s",
                      field, second);
    } else if (code == 6) {
        if (variant == Variant::Default)
            std::snprintf(text, sizeof text, "%s %s", "Requested record not found", second);
        else
            std::snprintf(text, sizeof text, "%s", "Requested record not found");
    } else {
        if (variant == Variant::Plain) {
            const char* w = RES_GetListString("msgs", "Warnings", 8);
            InfoAlert(w && *w ? w : S_DefaultWarning(8));
        } else {
            InfoAlert(std::string("Unrecognized Error code returned by ") + kDazaze);
        }
        // False tells the inferred and default lookups to raise a full failure; the plain lookups
        // ignore the result and just end after the message.
        return false;
    }
    InfoAlert(text);
    return true;
}

// The name of return field n for a message: trailing blanks stripped, or "field".
std::string S_ReturnName(DBTIHANDLE lookup, int n, ElogRecord* rec) {
    char name[36] = "";
    if (DbtiGetNthReturnFieldName(lookup, n, name, rec) != 0) return "field";
    // The last byte is forced to zero before strlen runs, in case the returned name fills the
    // whole buffer.
    name[sizeof name - 1] = '\0';
    ParseStripTrailingSpaces(name, static_cast<int>(std::strlen(name)));
    return name;
}

QUORSESSION S_Session(void* window) { return CWIN_AppGetQUORSession(window, CWIN_GetLogicalAppName(window)); }

// Runs one guarded lookup: `body` gets the open handle and the record. A failure of the
// transaction interface turns the wait state off, shows the record's text and fails silently;
// the lookup is closed on every path.
template <typename Body>
void S_Guarded(void* window, const char* function, const char* doing, Body body) {
    DBTIHANDLE lookup = nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "lkup", function, "dkl", doing);
    TryFrame frame("lkup");
    try {
        bool failed = false;
        ElogCatch(&rec, [&] {
            // The handle is opened inside the guarded part, so a failed open is reported like a
            // failed lookup. A body may return early, because the close follows after it.
            DbtiOpenDatabaseLookup(&lookup, S_Session(window), &rec);
            body(lookup, &rec);
            return 0;
        }, [&] { failed = true; });
        if (failed) {
            // S_Execute turns the wait state on and a failing DbtiExecute skips the line that
            // turns it off, so it is cleared here before the message is shown.
            WMGR_SetWaitState(window, 0);
            InfoAlert(rec.text);
            ERR_FailSilent();
        }
        if (lookup) DbtiCloseDatabaseLookup(&lookup);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WMGR_SetWaitState(window, 0);
        if (lookup) DbtiCloseDatabaseLookup(&lookup);
        ERR_Propagate();
    }
}

void S_Execute(void* window, DBTIHANDLE lookup, ElogRecord* rec) {
    WMGR_SetWaitState(window, 1);
    DbtiExecute(lookup, rec);
    WMGR_SetWaitState(window, 0);
}

// The default value of `field` in `table` for `key`, or a silent failure after the message.
std::string S_RetrieveDefaultFromHost(const char* table, const std::string& key, const char* field, void* window) {
    // This may run inside another lookup's body while that lookup's key is being built. It opens a
    // handle of its own, so the outer lookup's table name is not disturbed, and a failure here is
    // propagated outward and ends the outer lookup as well.
    std::string value;
    S_Guarded(window, "S_RetrieveDefaultFromHost", "default field value from host", [&](DBTIHANDLE l, ElogRecord* rec) {
        char keyBuffer[257] = "";
        // The key is limited to 256 bytes plus the terminator, the same limit that LKUP_BuildKey
        // applies.
        os::Utf8CopyTo(keyBuffer, sizeof keyBuffer, key);
        DbtiSetLookupTableName(l, table, rec);
        DbtiSetLookupKey(l, keyBuffer, rec);
        DbtiSetNthReturnFieldName(l, 0, field, rec);
        S_Execute(window, l, rec);
        char buffer[260] = "";
        int code = DbtiGetNthReturnFieldValue(l, 0, buffer, rec);
        if (code == 0) {
            value = buffer;
            return;
        }
        // Both outcomes end the lookup, since no key can be built without the default: a known
        // code fails silently after its message, an unknown one raises ERR_CODE_FAIL.
        bool known = S_ShowReturnCode(code, S_ReturnName(l, 0, rec).c_str(), Variant::Default);
        if (!known) ERR_Fail(ERR_CODE_FAIL);
        ERR_FailSilent();
    });
    return value;
}

// Today's date as a key: the year (two digits under no century), month and day.
std::string S_Today(void* window) {
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    int year = local.tm_year + 1900;
    char text[48];
    // For 5 March 2024 this gives "240305" when the application uses no century and "20240305"
    // otherwise; the tm fields count years from 1900 and months from 0.
    if (CWIN_AppGetNoCent(window, CWIN_GetLogicalAppName(window)) != 0)
        std::snprintf(text, sizeof text, "%02d%02d%02d", year % 100, local.tm_mon + 1, local.tm_mday);
    else
        std::snprintf(text, sizeof text, "%d%02d%02d", year, local.tm_mon + 1, local.tm_mday);
    return text;
}

std::string S_FetchNamed(void* window, const char* component, const char* field) {
    // A temporary specification lets a field be fetched by name alone. It must live until the
    // fetch is done, and the value sits in the record, so it can still be returned after the
    // specification is destroyed.
    void* spec = FLDSP_Create();
    FLDSP_SetComponentName(spec, component);
    FLDSP_SetFieldName(spec, field);
    FieldValueRec rec {spec, ""};
    LKUP_FetchField(window, rec);
    RES_Destroy(spec);
    return rec.value;
}

}  // namespace

std::string LKUP_WindowModule(void* window) {
    if (!window) return std::string();
    if (TWIN_IsTWin(window)) {
        GTIVIEW view = TWIN_GetTableView(window);
        const char* name = view ? GtiGetTableName(view) : nullptr;
        return name ? name : "";
    }
    if (FWIN_IsFWin(window)) {
        FFTIVIEW view = FWIN_GetFFView(window);
        const char* name = view ? FftiGetTableName(view) : nullptr;
        return name ? name : "";
    }
    if (DWIN_IsDWin(window) && DWIN_GetDoc(window)) {
        const char* key = DWIN_GetDocKey(window);
        if (!key) return std::string();
        // The key's parts end in zeros, so strnlen stops at the end of the type within at most 5
        // bytes. With a blank type the text from the key's start is used, up to its first zero or
        // 45 bytes.
        std::string type(key + 17, strnlen(key + 17, 5));
        return ParseIsStrSpaces(type.c_str()) ? std::string(key, strnlen(key, 45)) : type;
    }
    return std::string();
}

void LKUP_FetchField(void* window, FieldValueRec& rec) {
    // If no handler answers the notification the value stays empty, which callers treat as a blank
    // field. The last byte is set to zero afterwards so that a handler filling the whole array
    // still leaves a terminated string.
    rec.value[0] = '\0';
    FieldValueMsg msg {&rec, 1};
    RES_NotifyData(window, 10001, &msg);
    rec.value[FIELD_VALUE_SIZE - 1] = '\0';
}

void LKUP_Warn(int n) {
    const char* text = RES_GetListString("msgs", "Warnings", n);
    STBAR_HighLightMsg();
    STBAR_SetMessage1(text && *text ? text : S_DefaultWarning(n));
}

void LKUP_ApplyDefaultKey(void* window, FieldValueRec& rec) {
    const char* field = FLDSP_GetFieldName(rec.fieldSpec);
    // A blank value may be replaced by a default, but only for fields named in the module's
    // DEFAULTKEYNAMELIST. Entries 0 and 1 are the host table and field that supply the default, 2
    // and 3 the fields that may receive it, and 4 to 6 the fields joined into the date used as the
    // host key.
    if (ParseIsStrSpaces(rec.value)) {
        std::string module = LKUP_WindowModule(window);
        if (module.empty() || !field || !CWIN_ResLoad(window, nullptr, module.c_str(), "DEFAULTKEYNAMELIST")) return;
        std::string pos[4];
        for (int i = 0; i < 4; ++i) {
            const char* s = CWIN_StrLoadNthStr(window, nullptr, module.c_str(), "DEFAULTKEYNAMELIST", i);
            pos[i] = s ? s : "";
        }
        if (STR_CompareNoCase(field, pos[2].c_str()) != 0 && STR_CompareNoCase(field, pos[3].c_str()) != 0) return;
        const char* component = FLDSP_GetComponentName(rec.fieldSpec);
        // The window's own field from entry 3 is tried first, so the host is asked only when that
        // is blank too.
        std::string value = S_FetchNamed(window, component, pos[3].c_str());
        if (ParseIsStrSpaces(value.c_str())) {
            std::string date;
            for (int i = 4; i <= 6; ++i) {
                const char* name = CWIN_StrLoadNthStr(window, nullptr, module.c_str(), "DEFAULTKEYNAMELIST", i);
                std::string part = name ? S_FetchNamed(window, component, name) : std::string();
                if (ParseIsStrSpaces(part.c_str())) {
                    // A partly filled date is useless as a key, so one blank or unnamed part
                    // discards the parts already joined and today's date is used instead.
                    date.clear();
                    break;
                }
                date += part;
            }
            if (date.empty()) date = S_Today(window);
            value = S_RetrieveDefaultFromHost(pos[0].c_str(), date, pos[1].c_str(), window);
        }
        std::snprintf(rec.value, FIELD_VALUE_SIZE, "%s", value.c_str());
        return;
    }
    // Only a value found in the window gets here, as defaults return above. For field type 2 in an
    // application that keeps the century, 0 to 20 become 2000 to 2020 and 21 to 99 become 1921 to
    // 1999: "07" gives 2007 and "21" gives 1921. A value such as 1999 stays as it is.
    long year = 0;
    if (FLDSP_GetFieldType(rec.fieldSpec) == 2 && CWIN_AppGetNoCent(window, CWIN_GetLogicalAppName(window)) == 0 &&
        STR_ScanLong(rec.value, &year) == 1 && year >= 0 && year < 100)
        std::snprintf(rec.value, FIELD_VALUE_SIZE, "%d", static_cast<int>(year <= 20 ? 2000 + year : 1900 + year));
}

void LKUP_InferredDataLookup(void* lookup, void* window) {
    if (!lookup || !window) return;
    const char* table = LKUPR_GetLookupTableName(lookup);
    int keys = LKUPR_GetNumLookupKyBldFldSps(lookup);
    int from = LKUPR_GetNumInferFromFldNames(lookup);
    int to = LKUPR_GetNumInferToFldSps(lookup);
    // Source names and target fields are paired by index, so unequal counts make the setup
    // unusable; this and the other incomplete setups end without a message.
    if (!table || !*table || keys < 1 || from < 1 || to < 1 || from != to) return;
    S_Guarded(window, "LKUP_InferredDataLookup", "inferring data using DAZAZE", [&](DBTIHANDLE l, ElogRecord* rec) {
        DbtiSetLookupTableName(l, table, rec);
        auto key = LKUP_BuildKey(window, keys, [&](int i) { return LKUPR_GetNthLookupKyBldFldSp(lookup, i); });
        // Nothing has been executed yet, so a blank key costs no host request and leaves the
        // target fields unchanged.
        if (!key || ParseIsStrSpaces(key->c_str())) return;
        DbtiSetLookupKey(l, key->c_str(), rec);
        // Pairs beyond the ninth are ignored, both when requesting and when reading back.
        int m = from < kMaxInferred ? from : kMaxInferred;
        for (int i = 0; i < m; ++i) DbtiSetNthReturnFieldName(l, i, LKUPR_GetNthInferFromFldName(lookup, i), rec);
        S_Execute(window, l, rec);
        for (int i = 0; i < m; ++i) {
            FieldValueRec value {LKUPR_GetNthInferToFldSp(lookup, i), ""};
            int code = DbtiGetNthReturnFieldValue(l, i, value.value, rec);
            if (code == 0) {
                FieldValueMsg msg {&value, 1};
                RES_NotifyData(window, 10000, &msg);
            } else if (!S_ShowReturnCode(code, S_ReturnName(l, i, rec).c_str(), Variant::Inferred)) {
                ERR_Fail(ERR_CODE_FAIL);
            }
        }
    });
}

void LKUP_ReferenceCodeLookup(void* lookup, void* window) {
    void* focus = WMGR_GetFocusField();
    // The blank test applies only when the focus is on a text field; with any other focus the
    // lookup goes ahead using the key fields alone.
    if (focus && CLASS_IsSubclass(RES_GetClass(focus), TED_Class()) && ParseIsStrSpaces(TED_GetText(focus))) {
        LKUP_Warn(13);
        return;
    }
    const char* table = lookup ? LKUPR_GetLookupTableName(lookup) : nullptr;
    const char* field = lookup ? LKUPR_GetLookupFldName(lookup) : nullptr;
    int keys = lookup ? LKUPR_GetNumLookupKyBldFldSps(lookup) : 0;
    if (!table || !*table || keys < 1 || !field || !*field) {
        LKUP_Warn(3);
        return;
    }
    S_Guarded(window, "LKUP_ReferenceCodeLookup", "looking up a field value using DAZAZE", [&](DBTIHANDLE l, ElogRecord* rec) {
        DbtiSetLookupTableName(l, table, rec);
        auto key = LKUP_BuildKey(window, keys, [&](int i) { return LKUPR_GetNthLookupKyBldFldSp(lookup, i); });
        // No key comes back only when the first of several key fields is still blank after the
        // default rules. A single blank key field does not stop here and is sent to the host as it
        // is.
        if (!key) {
            LKUP_Warn(5);
            return;
        }
        DbtiSetLookupKey(l, key->c_str(), rec);
        DbtiSetNthReturnFieldName(l, 0, field, rec);
        S_Execute(window, l, rec);
        char value[260] = "";
        int code = DbtiGetNthReturnFieldValue(l, 0, value, rec);
        if (code != 0) {
            S_ShowReturnCode(code, S_ReturnName(l, 0, rec).c_str(), Variant::Plain);
        } else if (ParseIsStrSpaces(value)) {
            LKUP_Warn(7);
        } else {
            // The description is stripped of its trailing blanks for display; a wholly blank one
            // was already turned into warning 7 above.
            ParseStripTrailingSpaces(value, static_cast<int>(std::strlen(value)));
            InfoAlert(value);
        }
    });
}

// Uses the key exactly as given, without the default-key and year rules. The result is null after
// a nonzero return code, for a blank value or when memory runs out; a failure of the transaction
// interface is propagated instead of returning.
char* LKUP_GetFieldValueGivenKey(const char* field, const char* table, const char* key, void* window) {
    char* result = nullptr;
    S_Guarded(window, "LKUP_GetFieldValueGivenKey", "looking up a field value using DAZAZE", [&](DBTIHANDLE l, ElogRecord* rec) {
        DbtiSetLookupTableName(l, table, rec);
        DbtiSetLookupKey(l, key, rec);
        DbtiSetNthReturnFieldName(l, 0, field, rec);
        S_Execute(window, l, rec);
        char value[260] = "";
        int code = DbtiGetNthReturnFieldValue(l, 0, value, rec);
        if (code != 0) {
            S_ShowReturnCode(code, S_ReturnName(l, 0, rec).c_str(), Variant::Plain);
        } else if (ParseIsStrSpaces(value)) {
            LKUP_Warn(7);
        } else {
            // The caller owns this block and releases it with free. It holds at most 34 bytes of
            // the value plus the terminator, and trailing blanks are not stripped here.
            result = static_cast<char*>(std::calloc(35, 1));
            if (result) os::Utf8CopyTo(result, 35, value);
        }
    });
    return result;
}
