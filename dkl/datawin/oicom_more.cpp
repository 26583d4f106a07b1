// Common utilities that reach into the desktop: fitting a text, resource enumeration, window code
// names, program-launch reports, the three-button alert and the open-document lookup.
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/oicom.h"
#include "platform/rlx/rlx.h"
#include "utilbox/elog.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"
#include "platform/os/utf8.h"

namespace {

// Builds lists of resources, fits texts to a width and answers questions about windows by walking
// what the kit has loaded. The name lists come from one routine that filters by class and module
// and stores full names as VStr items, so OICOM_DeepKillVStrArray is what frees them. Text is
// fitted by measuring ever shorter beginnings in a hidden editor that lives for a single call. The
// open-document search walks the open windows and relies on OICOM_CompareDocKey for what counts as
// the same key.
void S_AppendName(DynArray* names, const void* resource) {
    char full[257];
    RES_GetFullName(resource, full, sizeof full);
    int index = ARR_Append(names, sizeof(void*));
    ARR_Items(names)[index] = VSTR_NewFromStr(full);
}

// A name without a dot has the empty module.
std::string S_ModuleOf(const void* resource) {
    char full[257];
    std::string name = RES_GetFullName(resource, full, sizeof full);
    size_t dot = name.find('.');
    return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

// Frees the caller's old list and always leaves a new array, which is empty when nothing matches.
void S_Retrieve(const DynArray* classes, const char* module, DynArray** names) {
    OICOM_DeepKillVStrArray(names);
    *names = ARR_New();
    // A null module accepts every resource; otherwise the module must match exactly, case
    // included.
    auto wanted = [&](const void* r) { return !module || S_ModuleOf(r) == module; };
    // A single class can be walked by its own chain; with other counts every resource is visited
    // and tested against the list.
    if (ARR_Count(classes) == 1) {
        auto* cls = static_cast<CLASS_Rec*>(ARR_Get(classes, 0));
        if (module && RES_Exists(module, "  ", nullptr)) RES_Release(RES_Load(module, "  "));
        for (void* r = RES_FirstOfClass(cls); r; r = RES_NextOfClass(r, cls))
            if (wanted(r)) S_AppendName(*names, r);
        return;
    }
    for (void* r = RES_First(); r; r = RES_Next(r))
        if (OICOM_IsResInDisplayClasses(r, classes) && wanted(r)) S_AppendName(*names, r);
}

}  // namespace

namespace {

// Measures the first n characters of the text in the editor.
int S_Measure(void* editor, const std::string& text, int n) {
    return TED_MeasureText(editor, text.substr(0, static_cast<size_t>(n)).c_str());
}

// The text fitted to the width, measured in the editor: " " and the whole text when it fits,
// else " " and what fits less one character, followed by "...".
std::string S_Fit(void* editor, const std::string& text, int width) {
    int n = static_cast<int>(text.size());
    // When the whole is too wide, n falls until the beginning is narrower than the width. It may
    // reach -1, where the loop's first test stops it before another measurement.
    int whole = S_Measure(editor, text, n);
    if (width <= 0) return " ";
    std::string result = " " + text;
    // The text has to be strictly narrower than the width; an exact match is shortened.
    if (whole < width) return result;
    while (n >= 0 && S_Measure(editor, text, n) >= width) --n;
    // The count applies to the result with its leading space. If 5 characters of "ABCDEFGH" fit, 4
    // are kept and the outcome is " ABC..."; if one or none fits, only "..." is left.
    size_t at = n - 1 > 0 ? static_cast<size_t>(n - 1) : 0;
    return result.substr(0, at) + "...";
}

}  // namespace

char* OICOM_TruncateString(const char* text, int width, void* font) {
    if (!text) return nullptr;
    // An editor of its own, destroyed at the end: the kit's shared scratch editor must not be
    // destroyed here (its address could be taken by another object before the kit made a new one).
    void* editor = CLASS_NewObject(TED_Class());
    // Without an editor nothing can be measured, so the caller gets a plain copy with neither the
    // leading space nor the dots.
    if (!editor) return STR_Dup(text, -1);
    VOBJ_Hide(editor);
    TryFrame frame("OICom");
    try {
        // The font must be set before S_Fit measures, or the widths would belong to another font.
        if (font) VOBJ_SetFont(editor, font);
        TED_SetMaxChars(editor, static_cast<int>(std::strlen(text)));
        VOBJ_Hide(editor);
        if (void* main = WMGR_GetMainWin()) PANEL_AddObject(main, editor);
        if (!RES_IsInitialized(editor)) RES_Init(editor);
        TED_SetText(editor, text);
        std::string fitted = S_Fit(editor, text, width);
        // The fitted text is a string of its own, so the editor can go before the copy is made.
        RES_Release(editor);
        return STR_Dup(fitted.c_str(), -1);
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame is thrown on. For this frame's own, the editor is
        // released first and the error then passes to the caller.
        if (!ERR_Catched(&frame, jump)) throw;
        RES_Release(editor);
        ERR_Propagate();
    }
}

void OICOM_RetrieveAllResInDisplayClasses(const DynArray* classes, DynArray** names) {
    S_Retrieve(classes, nullptr, names);
}

void OICOM_RetrieveResInModule(const DynArray* classes, const char* module, DynArray** names) {
    // Null becomes the empty module, because S_Retrieve would take null as every module.
    S_Retrieve(classes, module ? module : "", names);
}

// Collects the resources themselves, not their names, beginning with the one called "0" plus the
// module: "0SALES" for "SALES". If that one is missing the slot stays null, unlike the empty array
// S_Retrieve leaves.
void OICOM_RetrieveResInModGivenFirst(CLASS_Rec* cls, const char* module, DynArray** resources) {
    OICOM_DeepKillResArray(resources);
    std::string marker = std::string("0") + (module ? module : "");
    void* first = module && RES_Exists(module, marker.c_str(), nullptr) ? RES_Load(module, marker.c_str()) : nullptr;
    if (!first) return;
    *resources = ARR_New();
    int index = ARR_Append(*resources, sizeof(void*));
    ARR_Items(*resources)[index] = first;
    // Ends at the first resource of another module, so it finds only those that follow the first
    // one without a gap in the class order.
    for (void* r = RES_NextOfClass(first, cls); r && S_ModuleOf(r) == module; r = RES_NextOfClass(r, cls)) {
        index = ARR_Append(*resources, sizeof(void*));
        ARR_Items(*resources)[index] = r;
    }
}

char* OICOM_GetCodeName(const char* code, const char* logicalName, char type) {
    if (!code || !*code || !logicalName || !*logicalName) {
        ErrorLog(1, "OICOM_GetCodeName", "Invalid code or logical application name");
        return nullptr;
    }
    DynArray* list = nullptr;
    CWIN_GetWinListByType(type, &list);
    const char* suffix = CWIN_AppGetModuleSuffix(WMGR_GetMainWin(), logicalName);
    if (!suffix || !*suffix) {
        ErrorLog(1, "OICOM_GetCodeName", "Could not get module suffix for '%s'", logicalName);
        return nullptr;
    }
    // An entry reads as one suffix character, the name, then the code in braces. With suffix "A"
    // and code "12", "ANorth{12}" gives "North". Only the suffix's first character is compared.
    for (int i = 0; i < ARR_Count(list); ++i) {
        std::string entry(static_cast<const char*>(ARR_Get(list, i)));
        entry = os::Utf8Cut(entry, 255);
        // The closing brace is sought from the opening one on, so an earlier stray one is ignored.
        size_t open = entry.find('{'), close = entry.find('}', open == std::string::npos ? 0 : open);
        if (entry.empty() || open == std::string::npos || close == std::string::npos) continue;
        if (entry[0] == suffix[0] && entry.substr(open + 1, close - open - 1) == code)
            return STR_Dup(entry.substr(1, open - 1).c_str(), -1);
    }
    return nullptr;
}

void OICOM_HandleWinExecReturnCode(int code, const char* commandLine) {
    int low = code & 0xFFFF;
    // WinExec reports success with values above 31; smaller ones are error numbers, and only the
    // low 16 bits carry them.
    if (low >= 32) {
        STR_Printf("WinExec successful: (%d) %s.\n", low, commandLine ? commandLine : "");
        return;
    }
    std::string text = std::string("Error launching \"") + (commandLine ? commandLine : "") + "\": (" +
                       std::to_string(low) + ") " + std::strerror(low);
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text.c_str());
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    STR_Printf("%s\n", text.c_str());
}

int OICOM_CustomAlertWin(intptr_t word1, intptr_t word2, int code1, int code2, int code3, const char* label1,
                         const char* label2, const char* label3, const char* text) {
    ALRTW_Spec spec{};
    spec.one = 1;
    spec.last = 1;
    // Answers must differ to tell the buttons apart, though the second and third may both be 0:
    // codes 5, 0, 0 pass, while 5, 5, 0 fall back to a single OK button. The result is then
    // ALRTW_OK and none of the caller's codes.
    if (code1 == code2 || code1 == code3 || (code2 == code3 && code2 != 0)) {
        spec.answers[0] = ALRTW_OK;
        spec.labels[0] = "OK";
        spec.defaultAnswer = ALRTW_OK;
    } else {
        spec.callerWords[0] = word1;
        spec.callerWords[1] = word2;
        spec.answers[0] = code1;
        spec.answers[1] = code2;
        spec.answers[2] = code3;
        const char* labels[3] = {label1, label2, label3};
        // An empty label is treated like a missing one.
        for (int i = 0; i < 3; ++i) spec.labels[i] = labels[i] && *labels[i] ? labels[i] : nullptr;
        spec.defaultAnswer = code1;
    }
    ALRTW_Alert* alert = ALRTW_CreateAlrtW(ALRTW_ASK, text);
    ALRTW_SetOrigin(alert, 90, 210);
    ALRTW_SetSpec(alert, &spec);
    int answer = ALRTW_Process(alert, text);
    ALRTW_Release(alert);
    EVT_Flush();
    return answer;
}

void* OICOM_IsDocumentOpen(const char* docKey) {
    DynArray* windows = NMBAR_BuildOWArray(WMGR_GetMainWin());
    if (!windows) ERR_FailSilent();
    void* found = nullptr;
    for (int i = 0; i < ARR_Count(windows) && !found; ++i) {
        void* w = ARR_Get(windows, i);
        // Windows of classes derived from the document window count too; others have no document
        // to ask for.
        if (!w || !CLASS_IsSubclass(RES_GetClass(w), DWIN_Class())) continue;
        DTIDOC doc = DWIN_GetDoc(w);
        // A null docKey compares as -1 and so matches no window. Keys whose third part is blank
        // match without regard to their first two.
        if (doc && OICOM_CompareDocKey(DtiGetDocumentKey(doc), docKey) == 0) found = w;
    }
    // Only the array is disposed; the windows in it stay open, and the one found is returned.
    ARR_Dispose(windows);
    return found;
}
