// Document text: the free text the host keeps for a document. The host's text service is asked
// first whether the document has any; when it has, the text opens in the text table's free-form or
// table window, or, for document types with a "TextTable" window, in a small editor that stores
// the text back as lines of the host's line length.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/lkup.h"
#include "dkl/shell/dkl_bits.h"
#include "wkres/widgets/widgets.h"
#include "utilbox/elog.h"
#include "utilbox/parse.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

using dkl_bits::InfoAlert;

constexpr int kTextLines = 13;
constexpr size_t kTextSize = 2000;   // at most 1999 characters of text
constexpr size_t kKeyLimit = 41;     // the query "%s %s %s%s %s <key>" holds 55 characters
constexpr int kFirstKeyField = 6;    // header data field of the first key-building field

const char* const kTextFields[] = {"TRANS_CODE",     "TRANS_NUMBER_AGENCY",  "TRANS_NUMBER_NUMBER",  "LINE_NUM",
                                   "VENDOR_NUMBER",  "VENDOR_ADDR_IND",      "REF_TRANS_CODE",       "REF_TRANS_NUM_AGENCY",
                                   "REF_TRANS_NUM_NUMBER", "REF_TRANS_COMM_LINE", "COMMODITY_CODE", "TEXT_FLAG",
                                   "PA_NUMBER",      "RETURN_CODE"};
constexpr int kTextFlagEntry = 11;

struct DocTextRec {
    GTIVIEW view = nullptr;
    std::string text;   // kept below kTextSize
};

// The parts of a document key the text services use.
struct KeyParts {
    std::string type, security, number;
};

// A key part without the blanks that pad it.
std::string S_Part(const char* field, size_t size) {
    std::string part(field, strnlen(field, size));
    while (!part.empty() && part.back() == ' ') part.pop_back();
    return part;
}

KeyParts S_KeyParts(const char* docKey) {
    DocKey key {};
    if (docKey) std::memcpy(&key, docKey, sizeof key);
    return {S_Part(key.DocType, sizeof key.DocType), S_Part(key.DocPart2, sizeof key.DocPart2),
            S_Part(key.DocPart3, sizeof key.DocPart3)};
}

std::string S_Format(const char* format, const std::string& value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value.c_str());
    return buffer;
}

// A field of the calling window: its component and name (the entry's first five characters are
// the component, blank-padded).
std::string S_WindowField(void* window, const std::string& component, const std::string& field) {
    void* spec = FLDSP_Create();
    std::string comp = component;
    while (!comp.empty() && comp.back() == ' ') comp.pop_back();
    if (!comp.empty()) FLDSP_SetComponentName(spec, comp.c_str());
    FLDSP_SetFieldName(spec, field.c_str());
    FieldValueRec rec {spec, ""};
    LKUP_FetchField(window, rec);
    RES_Destroy(spec);
    return rec.value;
}

// The value of one "TTIFIELDS" entry.
std::string S_EntryValue(const std::string& entry, const KeyParts& key, void* window, bool* windowField,
                         std::string* fieldName) {
    *windowField = false;
    if (entry == "DocumentKeyType") return key.type;
    if (entry == "DocumentKeySecurity") return key.security;
    if (entry == "DocumentKeyNumber") return key.number;
    if (entry.empty() || ParseIsStrSpaces(entry.c_str())) return std::string();
    *windowField = true;
    *fieldName = entry.size() > 5 ? entry.substr(5) : std::string();
    return S_WindowField(window, entry.substr(0, 5), *fieldName);
}

bool S_IsBlank(const std::string& value) { return value.empty() || value == " "; }

// Asks the host's text service whether the document has text: 1 yes, 0 no. The text flag given
// is only read here; the caller keeps it.
int S_PerformTextLookup(const char* docKey, void* window, const char* textFlag) {
    if (!docKey) return 0;
    const char* app = CWIN_GetLogicalAppName(window);
    QUORSESSION session = CWIN_AppGetQUORSession(window, app);
    const char* program = RlxGetDocTextProgName(session);
    if (!program || !*program) return 0;
    KeyParts key = S_KeyParts(docKey);
    std::string module = WMGR_TranslateModuleName(key.type.c_str());
    int count = 0;
    for (; RES_GetListString(module.c_str(), "TTIFIELDS", count); ++count) {
    }
    if (count < 14) return 0;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "lkup", "S_PerformTextLookup", "dkl", "performing text lookup");
    TTIHANDLE lookup = nullptr;
    int answer = 0;
    bool failed = false;
    ElogCatch(&rec, [&] {
        TtiOpenTextLookup(&lookup, session, &rec);
        for (int i = 0; i < count; ++i) {
            if (i == 14) return 0;   // a fifteenth entry ends the lookup without asking
            std::string entry = RES_GetListString(module.c_str(), "TTIFIELDS", i);
            bool fromWindow = false;
            std::string field;
            std::string value = S_EntryValue(entry, key, window, &fromWindow, &field);
            if (fromWindow && field == "TEXT_FLAG" && S_IsBlank(value) && textFlag) value = textFlag;
            if (i == kTextFlagEntry) {
                if (strcasecmp(value.c_str(), "C") == 0) {
                    answer = 1;
                    return 0;
                }
                if (S_IsBlank(value)) return 0;
            }
            TtiSetField(lookup, kTextFields[i], value.c_str(), &rec);
        }
        WMGR_SetWaitState(window, 1);
        answer = TtiExecute(lookup, program, &rec) == 0 ? 1 : 0;
        WMGR_SetWaitState(window, 0);
        return 0;
    }, [&] { failed = true; });
    if (lookup) TtiCloseTextLookup(&lookup);
    if (failed) {
        WMGR_SetWaitState(window, 0);
        InfoAlert(rec.text);
        ERR_FailSilent();
    }
    return answer;
}

// ---- The "TextTable" editor --------------------------------------------------------------------

NfyProc g_savedTableEditorProc = nullptr;

DocTextRec* S_DocTextOf(void* window) { return static_cast<DocTextRec*>(RES_GetClient(window)); }

// Shows the header field named like the editor, read from the text window's view.
void S_ShowHeaderField(void* editor) {
    void* window = VOBJ_GetWindow(editor);
    DocTextRec* rec = window ? S_DocTextOf(window) : nullptr;
    if (!rec || !rec->view) return;
    char buffer[256] = "";
    GtiGetHeaderField(rec->view, RES_GetName(editor), buffer, nullptr);
    TED_SetText(editor, buffer);
}

int S_TextFieldNfy(void* editor, int event) {
    int result = TED_DefNfy(editor, event);
    if (event != 0) return result;
    STR_Printf("field name =%s\n", RES_GetName(editor));
    S_ShowHeaderField(editor);
    return result;
}

// The window's table text editors made before its record was in place get their fields now.
void S_ShowHeaderFields(void* object) {
    for (int i = 0; i < RES_GetChildCount(object); ++i) {
        void* child = RES_GetChild(object, i);
        if (CLASS_IsSubclass(RES_GetClass(child), TED_TableClass()))
            S_ShowHeaderField(child);
        else
            S_ShowHeaderFields(child);
    }
}

void S_FillDocText(void* window) {
    DocTextRec* rec = S_DocTextOf(window);
    void* editor = RES_GetChild(window, 0);
    if (!rec || !editor) return;
    rec->text.clear();
    size_t length = static_cast<size_t>(std::max(0, GtiGetFieldLen(rec->view, RES_GetName(editor))));
    for (int line = 1; line <= kTextLines; ++line) {
        char buffer[256] = "";
        GtiGetLineField(rec->view, RES_GetName(editor), line, buffer, nullptr);
        std::string piece = buffer;
        size_t chars = os::Utf8Count(piece);   // each line fills the line field's width in characters
        if (chars < length) piece.append(length - chars, ' ');
        rec->text += piece;
    }
    while (!rec->text.empty() && rec->text.back() == ' ') rec->text.pop_back();
    rec->text.resize(os::Utf8Prefix(rec->text, kTextSize - 1));
    TED_SetText(editor, rec->text.c_str());
}

void S_ExecuteOnTable(GTIVIEW view, int action) {
    GtiSetActionRequest(view, action);
    GtiSetNthField(view, 1, GtiGetTableName(view), nullptr);
    GTIVIEW result = view;
    GtiExecute(view, view, &result, nullptr);
}

// Stores the editor's text as lines of the line field's length in characters (each within the
// host's value buffer); text past 13 lines is not kept, and the user is told how much.
void S_SaveDocText(void* window) {
    DocTextRec* rec = S_DocTextOf(window);
    void* editor = RES_GetChild(window, 0);
    if (!rec || !editor) return;
    S_ExecuteOnTable(rec->view, 1014);
    const char* text = TED_GetText(editor);
    rec->text = text ? text : "";
    std::replace(rec->text.begin(), rec->text.end(), '\n', ' ');   // the lines run on: a break typed is a blank
    size_t typed = os::Utf8Count(rec->text);
    rec->text.resize(os::Utf8Prefix(rec->text, kTextSize - 1));
    const char* field = RES_GetName(editor);
    size_t length = static_cast<size_t>(std::max(0, GtiGetFieldLen(rec->view, field)));
    size_t at = 0;
    for (int line = 1; line <= kTextLines; ++line) {
        std::string_view rest = std::string_view(rec->text).substr(at);
        size_t n = os::Utf8Fit(rest, length, RLX_FIELD_BUFFER_SIZE - 1);
        GtiSetLineField(rec->view, field, line, std::string(rest.substr(0, n)).c_str(), nullptr);
        at += n;
    }
    S_ExecuteOnTable(rec->view, 1011);
    size_t stored = os::Utf8Count(std::string_view(rec->text).substr(0, at));
    if (stored < typed)
        InfoAlert("The last " + std::to_string(typed - stored) + " of " + std::to_string(typed) +
                  " characters of the text do not fit its " + std::to_string(kTextLines) + " lines and were not stored.");
}

int S_TextTableButNfy(void* button, int event) {
    if (event != 150) return BUT_DefNfy(button, event);
    void* window = VOBJ_GetWindow(button);
    if (RES_GetChild(window, 2) != button) S_SaveDocText(window);
    WIN_Close(window);
    return 1;
}

int S_TextTableWinNfy(void* window, int event) {
    if (event == 117) {
        RES_Notify(WMGR_GetMainWin(), 10046);
        int result = WIN_DefNfy(window, event);
        STBAR_UnHighLightMsg();
        STBAR_SetMessage1("");
        return result;
    }
    if (event == 171) {
        if (DocTextRec* rec = S_DocTextOf(window)) {
            if (rec->view) GtiCloseTableView(&rec->view, nullptr);
            RES_SetClient(window, nullptr);
            delete rec;
        }
    }
    return WIN_DefNfy(window, event);
}

// The editor window of a document type's "TextTable" over the text's table view; it takes the view.
void S_OpenTextTableWin(GTIVIEW view, const char* docType) {
    g_savedTableEditorProc = CLASS_GetDefNfy(TED_TableClass());
    CLASS_SetDefNfy(TED_TableClass(), S_TextFieldNfy);
    void* window = WIN_Load(docType, "TextTable");
    if (!window) {
        CLASS_SetDefNfy(TED_TableClass(), g_savedTableEditorProc);
        InfoAlert("Unable to open text table.");
        GtiCloseTableView(&view, nullptr);
        return;
    }
    auto* rec = new DocTextRec;
    rec->view = view;
    RES_SetNfy(window, S_TextTableWinNfy);
    for (int i : {1, 2})
        if (void* button = RES_GetChild(window, i)) RES_SetNfy(button, S_TextTableButNfy);
    void* main = WMGR_GetMainWin();
    WMGR_SetParentWin(window, main, CWIN_GetMainPanel(main), 2);
    RES_SetClient(window, rec);
    WIN_Init(window);
    CLASS_SetDefNfy(TED_TableClass(), g_savedTableEditorProc);
    S_ShowHeaderFields(window);
    S_FillDocText(window);
    WIN_Show(window);
}

// ---- The document text window ------------------------------------------------------------------

// The value a key-building field adds to the document-text key.
std::string S_KeyValue(const char* name, const KeyParts& key, void* window, void* spec) {
    std::string field = name ? name : "";
    if (field == "DocumentKey")
        return S_Format("%-2.2s", key.type) + S_Format("%-3.3s", key.security) + S_Format("%-11.11s", key.number);
    if (field == "DocumentKeyType") return S_Format("%-2.2s", key.type);
    if (field == "DocumentKeySecurity") return S_Format("%-3.3s", key.security);
    if (field == "DocumentKeyNumber") return S_Format("%-11.11s", key.number);
    if (field == "FILLER_3") return "   ";
    if (field.rfind("00", 0) == 0) return field;
    FieldValueRec rec {spec, ""};
    LKUP_FetchField(window, rec);
    return rec.value;
}

// The key an open free-form text window shows, rebuilt from its header data fields.
std::string S_ShownKey(FFTIVIEW view, void* lookup, int keys) {
    std::string key;
    for (int i = 0; i < keys; ++i) {
        const char* name = FLDSP_GetFieldName(LKUPR_GetNthLookupKyBldFldSp(lookup, i));
        if (name && std::strcmp(name, "FILLER_3") == 0) {
            key += "   ";
            continue;
        }
        char buffer[256] = "";
        FftiGetNthHeaderDataField(view, kFirstKeyField + i, buffer, nullptr);
        key += buffer;
    }
    return key;
}

// An open document text window showing the key, other than the calling and the new window.
void* S_OpenTextWindow(void* window, void* fresh, void* lookup, int keys, const std::string& key) {
    void* main = CWIN_GetMainWin(window);
    if (!main) return nullptr;
    for (int i = 1; i <= WIN_GetChildCount(main); ++i) {
        void* w = WIN_GetChild(main, i);
        if (!w || w == window || w == fresh || !CLASS_IsSubclass(RES_GetClass(w), FWIN_Class())) continue;
        FFTIVIEW view = FWIN_GetFFView(w);
        if (view && S_ShownKey(view, lookup, keys) == key) return w;
    }
    return nullptr;
}

}  // namespace

void LKUP_ShowDocText(void* widget) {
    void* window = widget ? VOBJ_GetWindow(widget) : nullptr;
    void* panel = widget ? RES_GetParent(widget) : nullptr;
    while (panel && !CLASS_IsSubclass(RES_GetClass(panel), DPANL_Class())) panel = RES_GetParent(panel);
    DTIDOC doc = window ? DWIN_GetDoc(window) : nullptr;
    if (!panel || !doc) return;
    DTICOMP comp = nullptr;
    const char* compName = DPANL_GetCompName(panel);
    if (!compName || DtiGetComponent(doc, &comp, compName, nullptr) != 0 || !comp) return;
    const char* id = DtiGetComponentId(comp);
    const char* docKey = DtiGetDocumentKey(doc);
    if (!id || !docKey) return;
    char name[140];
    std::snprintf(name, sizeof name, "%.122s_TEXT_LKup", id);
    std::string module = WMGR_TranslateModuleName(S_KeyParts(docKey).type.c_str());
    const char* app = CWIN_GetLogicalAppName(window);
    if (!CWIN_ResExists(window, app, module.c_str(), name, nullptr)) return;
    void* lookup = LKUPR_ResLoadInit(window, app, module.c_str(), name);
    if (!lookup) return;
    // The panel's event data is borrowed: the text lookup reads it and never frees it.
    std::string flag;
    if (const char* data = static_cast<const char*>(RES_GetNfyData(panel))) flag = data;
    std::string key(docKey, DOCKEY_SIZE);
    LKUP_ShowDocTextWin(key.data(), lookup, window, flag.empty() ? nullptr : flag.data());
    RES_Destroy(lookup);
}

void LKUP_ShowDocTextWin(const char* docKey, void* lookup, void* window, char* textFlag) {
    const char* table = lookup ? LKUPR_GetLookupTableName(lookup) : nullptr;
    int keys = lookup ? LKUPR_GetNumLookupKyBldFldSps(lookup) : 0;
    if (!table || !*table || keys < 1) {
        LKUP_Warn(6);
        return;
    }
    if (!S_PerformTextLookup(docKey, window, textFlag)) return;
    const char* app = CWIN_GetLogicalAppName(window);
    void* main = CWIN_GetMainWin(window);
    KeyParts parts = S_KeyParts(docKey);
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "lkup", "LKUP_ShowDocTextWin", "dkl", "open a document text window ");
    void* freeWin = nullptr;
    FFTIVIEW ffView = nullptr;
    GTIVIEW view = nullptr;
    void* tableWin = nullptr;
    TryFrame frame("lkup");
    try {
        bool freeForm = CWIN_ResExists(window, app, table, "Win1", FWIN_Class()) != 0;
        if (freeForm) {
            WMGR_SetWaitState(window, 0);
            freeWin = FWIN_Open(table, main, app, nullptr, 0);
            WMGR_SetWaitState(window, 1);
            WMGR_SetWaitState(window, 0);
            if (freeWin) ffView = FWIN_GetFFView(freeWin);
        }
        std::string key;
        for (int i = 0; i < keys; ++i) {
            void* spec = LKUPR_GetNthLookupKyBldFldSp(lookup, i);
            std::string value = S_KeyValue(FLDSP_GetFieldName(spec), parts, window, spec);
            key += value;
            if (ffView) FftiSetNthHeaderDataField(ffView, kFirstKeyField + i, value.c_str(), nullptr);
        }
        if (key.size() > kKeyLimit) {   // longer keys do not fit the host's query: nothing opens
            if (freeWin) WIN_Close(freeWin);
            return;
        }
        char query[56];
        std::snprintf(query, sizeof query, "%%s %%s %%s%%s %%s %s", key.c_str());
        if (void* shown = S_OpenTextWindow(window, freeWin, lookup, keys, key)) {
            if (freeWin) {
                WMGR_SetWaitState(main, 1);
                WIN_Init(freeWin);
                WIN_Close(freeWin);
                WMGR_SetWaitState(main, 0);
            }
            WIN_Restore(shown);
            return;
        }
        bool failed = false;
        WMGR_SetWaitState(window, 1);
        if (CWIN_ResExists(window, app, table, "Win1", FWIN_Class())) {
            if (ffView) {
                FftiSetAction(ffView, 4873, nullptr);
                FftiExecute(ffView, nullptr);
            }
            if (freeWin) {
                WIN_Init(freeWin);
                RES_Notify(freeWin, 10001);
                WIN_Show(freeWin);
            }
        } else {
            ElogCatch(&rec, [&] {
                view = GtiCreateTableView(CWIN_AppGetQUORSession(window, app), table, 0, query, 1045, &rec);
                GtiSetActionMap(view, TableDefActionMap);
                GtiOpenTableView(view, GtiGetQUORSession(view), &rec);
                return 0;
            }, [&] { failed = true; });
            if (failed) {
                WMGR_SetWaitState(window, 0);
                InfoAlert(rec.text);
                ERR_FailSilent();
            }
            if (CWIN_ResExists(window, app, parts.type.c_str(), "TextTable", nullptr)) {
                GTIVIEW taken = view;
                view = nullptr;   // the editor owns it now
                S_OpenTextTableWin(taken, parts.type.c_str());
            } else {
                tableWin = TWIN_Open(view, main, app, 0);
                if (!tableWin) ERR_FailSilent();
                view = nullptr;   // the window closes it
                WIN_Init(tableWin);
                RES_Notify(tableWin, 10001);
                WIN_Show(tableWin);
            }
        }
        WMGR_SetWaitState(window, 0);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WMGR_SetWaitState(window, 0);
        if (view) GtiCloseTableView(&view, nullptr);
        if (tableWin) WIN_Close(tableWin);
        if (freeWin) WIN_Close(freeWin);
        else if (ffView) FftiTerminateInstance(&ffView);
        ERR_Propagate();
    }
}
