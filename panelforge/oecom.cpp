// The small functions every attribute page shares: owned texts, deep copies of arrays of texts and
// of resources, resource lists by class and module, and the parts of full resource names.
#include "panelforge/panelforge.h"

#include <cstring>

namespace {

// Builds and replaces the text and resource lists that attribute pages hold through a pointer to
// their own variable, the holder. The list functions finish a new array first and only then
// dispose of the old one and store the new. Lists of resources are kept as full names, gathered by
// walking one class or all resources, and a name is split at its dots. A null holder makes the
// functions do nothing.
void S_AppendText(DynArray* array, const char* text) {
    ARR_Set(array, ARR_Append(array, sizeof(void*)), VSTR_NewFromStr(text));
}

// Appends the full name of each resource of the class. One whose full name cannot be had is left
// out.
void S_Walk(CLASS_Rec* cls, DynArray* out) {
    char full[257];
    for (void* o = RES_FirstOfClass(cls); o; o = RES_NextOfClass(o, cls))
        if (RES_GetFullName(o, full, sizeof full)) S_AppendText(out, full);
}

}  // namespace

// The old text is disposed of before the new one is duplicated, so text must not point into the
// text the holder owns. A null text leaves the holder null.
void OECOM_SetToNewStr(char** holder, const char* text) {
    if (!holder) return;
    PTR_Dispose(*holder);
    *holder = text ? STR_Dup(text, -1) : nullptr;
}

void OECOM_DeepKillVStrArray(DynArray** holder) {
    if (!holder || !*holder) return;
    VSTR_ArrayDispose(*holder);
    *holder = nullptr;
}

// The copy is complete before the old array goes, so source may be the holder's own array. Null
// items stay null to keep positions equal, and a null source gives an empty array.
void OECOM_DeepCopyVStrArray(DynArray** holder, const DynArray* source) {
    if (!holder) return;
    TryFrame frame("OECom");
    try {
        DynArray* copy = ARR_New();
        for (int i = 0; source && i < ARR_Count(source); ++i) {
            auto* item = static_cast<VStr*>(ARR_Get(source, i));
            ARR_Set(copy, ARR_Append(copy, sizeof(void*)), item ? VSTR_NewCopy(item) : nullptr);
        }
        OECOM_DeepKillVStrArray(holder);
        *holder = copy;
    } catch (const os::NonLocalJump& jump) {
        // A jump that is not for this frame is thrown on unchanged; one that is gets passed
        // outward by ERR_Propagate.
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Propagate();
    }
}

// Finds each resource again by its full name. One that has no name or is not found leaves a null
// entry, so the indexes still match those of source.
void OECOM_DeepCopyResArray(DynArray** holder, const DynArray* source) {
    if (!holder) return;
    DynArray* copy = ARR_New();
    char full[257];
    for (int i = 0; source && i < ARR_Count(source); ++i) {
        void* item = ARR_Get(source, i);
        void* again = item && RES_GetFullName(item, full, sizeof full) ? RES_FindByFullName(full) : nullptr;
        ARR_Set(copy, ARR_Append(copy, sizeof(void*)), again);
    }
    if (*holder) ARR_Dispose(*holder);
    *holder = copy;
}

void OECOM_DeepKillResArray(DynArray** holder) {
    if (!holder || !*holder) return;
    for (int i = 0; i < ARR_Count(*holder); ++i)
        if (void* item = ARR_Get(*holder, i)) RES_Release(item);
    ARR_Dispose(*holder);
    *holder = nullptr;
}

// A null class list admits every resource. Otherwise the resource's own class must be in the list;
// a base class there does not count.
int OECOM_IsResInDisplayClasses(const void* resource, const DynArray* classes) {
    if (!classes) return 1;
    CLASS_Rec* cls = RES_GetClass(resource);
    for (int i = 0; i < ARR_Count(classes); ++i)
        if (ARR_Get(classes, i) == cls) return 1;
    return 0;
}

// Goes through the classes from last to first, so for the list A, B the names of B come first.
// Unlike the test above, a null list gives no names here.
void OECOM_RetrieveAllResInDisplayClasses(const DynArray* classes, DynArray** holder) {
    if (!holder) return;
    DynArray* out = ARR_New();
    for (int i = classes ? ARR_Count(classes) - 1 : -1; i >= 0; --i) S_Walk(static_cast<CLASS_Rec*>(ARR_Get(classes, i)), out);
    OECOM_DeepKillVStrArray(holder);
    *holder = out;
}

// Module names are compared without regard to case, and a null module gives an empty list. A
// single class is walked directly; otherwise all resources are walked and filtered.
void OECOM_RetrieveResInModule(const DynArray* classes, const char* module, DynArray** holder) {
    if (!holder) return;
    DynArray* out = ARR_New();
    char full[257];
    auto keep = [&](void* o) {
        const char* m = RES_GetModule(o);
        if (module && m && STR_CompareNoCase(m, module) == 0 && RES_GetFullName(o, full, sizeof full)) S_AppendText(out, full);
    };
    if (classes && ARR_Count(classes) == 1) {
        auto* cls = static_cast<CLASS_Rec*>(ARR_Get(classes, 0));
        for (void* o = RES_FirstOfClass(cls); o; o = RES_NextOfClass(o, cls)) keep(o);
    } else {
        for (void* o = RES_First(); o; o = RES_Next(o))
            if (OECOM_IsResInDisplayClasses(o, classes)) keep(o);
    }
    OECOM_DeepKillVStrArray(holder);
    *holder = out;
}

// Takes the part before the first dot: "main.panel.ok" gives "main". Without a dot it returns 0
// and the holder keeps its text.
int OECOM_GetModuleName(const char* fullName, char** holder) {
    const char* dot = fullName ? std::strchr(fullName, '.') : nullptr;
    if (!dot || !holder) return 0;
    PTR_Dispose(*holder);
    *holder = STR_Dup(fullName, static_cast<int>(dot - fullName));
    return 1;
}

// Takes the part after the last dot: "main.panel.ok" gives "ok".
int OECOM_GetResName(const char* fullName, char** holder) {
    const char* dot = fullName ? std::strrchr(fullName, '.') : nullptr;
    if (!dot || !holder) return 0;
    PTR_Dispose(*holder);
    *holder = STR_Dup(dot + 1, -1);
    return 1;
}

// Null and the empty text count as blank too.
int OECOM_IsStrSpaces(const char* text) {
    for (const char* p = text; p && *p; ++p)
        if (*p != ' ' && *p != '\t') return 0;
    return 1;
}
