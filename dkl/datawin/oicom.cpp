// The common utilities: strings, names, dates and times, arrays, resources, files and document
// keys. "Blank" is the space character alone.
#include "dkl/datawin/oicom.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"

namespace {

// Gives its callers text, date, array, resource and key helpers that share a few conventions. A
// function taking a slot builds the new value first and then lets S_Replace free the old one, so a
// slot must hold null or a kit block on entry. Dates and times are read by fixed positions through
// S_DigitsField, and S_Hour24 brings both clock styles to one scale before comparing. The array
// copies empty their target with the matching kill function and then refill it, while document
// keys are compared through the flat text S_KeyText makes of them.
char* S_NewStr(const std::string& text) { return STR_Dup(text.c_str(), -1); }

// The old text dies here, so the value must be complete before the call, even when it was derived
// from that same text.
void S_Replace(char** slot, char* value) {
    if (!slot) return;
    PTR_Dispose(*slot);
    *slot = value;
}

// The number the leading digits of text[offset...offset+n) form; 0 without digits.
int S_DigitsField(const char* text, int offset, int n) {
    int value = 0;
    int length = static_cast<int>(std::strlen(text));
    // Stops at the first character that is no digit, so "7/04" read at 0 for 2 gives 7. The length
    // test keeps an offset beyond a short text from reading past its end.
    for (int i = offset; i < offset + n && i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

int S_Compare(int a, int b) { return a > b ? 1 : a < b ? -1 : 0; }

// The AM/PM marker is read at positions 9 and 10, so a time under 11 characters is taken as
// already on the 24-hour clock. "01:30:00 pm" gives 13 and "12:05:00 AM" gives 0.
int S_Hour24(const char* time) {
    int hour = S_DigitsField(time, 0, 2);
    std::string marker = std::strlen(time) >= 11 ? std::string(time + 9, 2) : "";
    for (char& c : marker) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (marker == "PM" && hour != 12) hour += 12;
    if (marker == "AM" && hour == 12) hour = 0;
    return hour;
}

bool S_Blank(const char* text) { return OICOM_IsStrSpaces(text) == 1; }

// Joins the seven parts of a 45-byte key. Each part is followed by one byte that is skipped (0+4,
// then 5), and strnlen ends a part at its terminator or its full size.
std::string S_KeyText(const char* key) {
    static const int offsets[7] = {0, 5, 10, 17, 22, 27, 40};
    static const int sizes[7] = {4, 4, 6, 4, 4, 12, 4};
    std::string parts[7];
    for (int i = 0; i < 7; ++i) parts[i] = std::string(key + offsets[i], strnlen(key + offsets[i], sizes[i]));
    // With a blank third part the first two no longer count: keys that differ only there yield the
    // same text.
    if (S_Blank(parts[2].c_str())) parts[0] = parts[1] = "    ";
    std::string text;
    for (const std::string& p : parts) text += p;
    return text;
}

}  // namespace

// ---- Strings -----------------------------------------------------------------------------------

int OICOM_IsStrSpaces(const char* text) {
    // Null and the empty text both count as blank.
    if (!text) return 1;
    for (const char* p = text; *p; ++p)
        if (*p != ' ') return 0;
    return 1;
}

// Works in place and needs a non-null text. The end never moves below the start, so a text of
// spaces alone becomes empty.
void OICOM_TrimStr(char* text) {
    size_t start = 0, length = std::strlen(text);
    while (start < length && text[start] == ' ') ++start;
    while (length > start && text[length - 1] == ' ') --length;
    // The ranges overlap when leading spaces are dropped, which memmove allows and memcpy does
    // not.
    std::memmove(text, text + start, length - start);
    text[length - start] = '\0';
}

void OICOM_StripSpaces(char* text) {
    // A text of spaces alone is left as it is, where OICOM_TrimStr would empty it.
    if (!text || OICOM_IsStrSpaces(text)) return;
    OICOM_TrimStr(text);
}

// Trims the ends and reduces each inner run of spaces to one: "a   b" becomes "a b".
void OICOM_StripAllSpaces(char* text) {
    if (!text || OICOM_IsStrSpaces(text)) return;
    OICOM_TrimStr(text);
    char* out = text;
    for (const char* p = text; *p; ++p)
        if (*p != ' ' || (out > text && out[-1] != ' ')) *out++ = *p;
    *out = '\0';
}

// The result is collected apart from the source, so the source may be the slot's own text. A null
// source clears the slot.
void OICOM_StripCommas(const char* source, char** slot) {
    if (!source) {
        S_Replace(slot, nullptr);
        return;
    }
    std::string text;
    for (const char* p = source; *p; ++p)
        if (*p != ',') text += *p;
    S_Replace(slot, S_NewStr(text));
}

void OICOM_SetToNewStr(char** slot, const char* text) { S_Replace(slot, text ? S_NewStr(text) : nullptr); }

// Takes what precedes the first dot, while OICOM_GetResName takes what follows the last: "A.B.C"
// gives "A" and "C". Without a dot the slot becomes null and the result is 0.
int OICOM_GetModuleName(const char* fullName, char** slot) {
    const char* dot = fullName ? std::strchr(fullName, '.') : nullptr;
    S_Replace(slot, dot ? S_NewStr(std::string(fullName, dot - fullName)) : nullptr);
    return dot ? 1 : 0;
}

int OICOM_GetResName(const char* fullName, char** slot) {
    const char* dot = fullName ? std::strrchr(fullName, '.') : nullptr;
    S_Replace(slot, dot ? S_NewStr(dot + 1) : nullptr);
    return dot ? 1 : 0;
}

// ---- Dates and times ---------------------------------------------------------------------------

int OICOM_CompareDates(const char* date1, const char* date2, const char* time1, const char* time2) {
    // Year, then month, then day: the text is laid out as mm/dd/yyyy, so "12/31/1999" sorts before
    // "01/01/2000".
    if (int c = S_Compare(S_DigitsField(date1, 6, 4), S_DigitsField(date2, 6, 4))) return c;
    if (int c = S_Compare(S_DigitsField(date1, 0, 2), S_DigitsField(date2, 0, 2))) return c;
    if (int c = S_Compare(S_DigitsField(date1, 3, 2), S_DigitsField(date2, 3, 2))) return c;
    // On equal dates a single missing time makes the two equal.
    if (!time1 || !time2) return 0;
    if (int c = S_Compare(S_Hour24(time1), S_Hour24(time2))) return c;
    if (int c = S_Compare(S_DigitsField(time1, 3, 2), S_DigitsField(time2, 3, 2))) return c;
    return S_Compare(S_DigitsField(time1, 6, 2), S_DigitsField(time2, 6, 2));
}

int OICOM_CheckLeapYear(int year) {
    if (year % 4 != 0) return 0;
    // A year below 100 needs only to divide by four, so 96 passes here.
    if (year < 100) return 1;
    if (year < 1000) return 0;
    if (year % 1000 == 0 || year % 400 == 0 || year % 100 != 0) return 1;
    return 0;
}

int OICOM_CheckDate(int day, int month, int year) {
    if (month < 1 || month > 12) return 0;
    static const int days[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day > days[month]) return 0;
    // The table grants February 29 days, so only the 29th needs the year: it fails in 2023 and
    // passes in 2024.
    if (month == 2 && day == 29 && year != 0 && !OICOM_CheckLeapYear(year)) return 0;
    return 1;
}

// Expects digits alone as month, day and year: "02292024" is 29 February 2024. Five characters is
// the least that leaves a digit for the year.
int OICOM_CheckValidDateStr(const char* text) {
    if (!text || S_Blank(text)) return 0;
    size_t length = std::strlen(text);
    if (length < 5 || length > 11) return 0;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9') return 0;
    return OICOM_CheckDate(S_DigitsField(text, 2, 2), S_DigitsField(text, 0, 2), std::atoi(text + 4));
}

// Turns "h:m:s", "h:m", ":m" or "h:" into one decimal quantity: "1:30" is 1.5 in hours, 90 in
// minutes and 5400 in seconds. The slot keeps its text when the input or the unit does not fit.
void OICOM_ConvertTime(char** slot, char unit) {
    if (!slot || !*slot) return;
    std::string text = *slot;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t colon = text.find(':', start);
        std::string part = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // Empty pieces are dropped, so ":30" and "30:" both leave one value; the colon's place
        // later tells minutes from hours.
        if (!part.empty()) parts.push_back(part);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (parts.size() > 3) return;
    std::vector<unsigned long> values;
    for (const std::string& p : parts) {
        double v = 0;
        if (!STR_ScanValue(p.c_str(), &v)) return;
        // Negative values become 0 before the unsigned cast, and fractions are cut off.
        values.push_back(static_cast<unsigned long>(v < 0 ? 0 : v));
    }
    double h = 0, m = 0, s = 0;
    if (values.size() == 3) {
        h = values[0], m = values[1], s = values[2];
    } else if (values.size() == 2) {
        h = values[0], m = values[1];
    } else if (values.size() == 1 && text.front() == ':') {
        m = values[0];
    } else if (values.size() == 1 && text.back() == ':') {
        h = values[0];
    } else {
        // A lone number without a colon ends here, as its unit is not known.
        return;
    }
    double quantity;
    switch (unit) {
    case 'H': case 'h': quantity = h + m / 60 + s / 3600; break;
    case 'M': case 'm': quantity = h * 60 + m + s / 60; break;
    case 'S': case 's': quantity = h * 3600 + m * 60 + s; break;
    default: return;
    }
    char buffer[256];
    STR_FromDouble(buffer, quantity, 6);
    S_Replace(slot, S_NewStr(buffer));
}

// ---- Arrays ------------------------------------------------------------------------------------

void OICOM_DeepKillArray(DynArray** slot) {
    // Items go first, since the array's storage holds the only pointers used to reach them.
    if (!slot || !*slot) return;
    for (int i = 0; i < ARR_Count(*slot); ++i) PTR_Dispose(ARR_Get(*slot, i));
    ARR_DisposeItems(*slot);
    ARR_Dispose(*slot);
    *slot = nullptr;
}

void OICOM_DeepCopyArray(DynArray** target, const DynArray* source, int mode) {
    // The target is destroyed before the source is read, so the two must not be the same array.
    OICOM_DeepKillArray(target);
    *target = ARR_New();
    for (int i = 0; i < ARR_Count(source); ++i) {
        const void* item = ARR_Get(source, i);
        // Modes other than 1 copy no text but still append null, so count and positions match the
        // source.
        void* copy = item && mode == 1 ? STR_Dup(static_cast<const char*>(item), -1) : nullptr;
        int index = ARR_Append(*target, sizeof(void*));
        ARR_Items(*target)[index] = copy;
    }
}

void OICOM_ArrayDeleteIndex(DynArray* array, int position) {
    if (!array || position < 0 || position >= ARR_Count(array)) return;
    PTR_Dispose(ARR_Get(array, position));
    ARR_Delete(array, position);
}

void OICOM_DeepKillVStrArray(DynArray** slot) {
    if (!slot) return;
    // The items are VStr objects, which need this disposal instead of the PTR_Dispose used for
    // plain strings.
    if (*slot) VSTR_ArrayDispose(*slot);
    *slot = nullptr;
}

void OICOM_DeepCopyVStrArray(DynArray** target, const DynArray* source) {
    OICOM_DeepKillVStrArray(target);
    *target = source ? VSTR_ArrayCopy(source) : ARR_New();
}

void OICOM_DeepCopyResArray(DynArray** target, const DynArray* source) {
    OICOM_DeepKillResArray(target);
    *target = ARR_New();
    for (int i = 0; i < ARR_Count(source); ++i) {
        const void* item = ARR_Get(source, i);
        void* found = nullptr;
        if (item) {
            char name[257];
            // Each resource is looked up again by its full name; one that is not found stays in
            // the array as null.
            found = RES_FindByFullName(RES_GetFullName(item, name, sizeof name));
        }
        int index = ARR_Append(*target, sizeof(void*));
        ARR_Items(*target)[index] = found;
    }
}

void OICOM_DeepKillResArray(DynArray** slot) {
    if (!slot || !*slot) return;
    for (int i = 0; i < ARR_Count(*slot); ++i)
        if (void* r = ARR_Get(*slot, i)) RES_Release(r);
    ARR_DisposeItems(*slot);
    ARR_Dispose(*slot);
    *slot = nullptr;
}

// ---- Resources and windows ---------------------------------------------------------------------

int OICOM_IsResInDisplayClasses(const void* resource, const DynArray* classes) {
    // No class list means no filter. With a list the class must match exactly; a subclass does not
    // count.
    if (!classes) return 1;
    CLASS_Rec* cls = RES_GetClass(resource);
    for (int i = 0; i < ARR_Count(classes); ++i)
        if (ARR_Get(classes, i) == cls) return 1;
    return 0;
}

void* OICOM_GetNamedWin(void*, CLASS_Rec* cls, const char* module) {
    void* panel = WMGR_GetMainPanel();
    if (!panel || !module) return nullptr;
    for (int i = 1; i <= WIN_GetChildCount(panel); ++i) {
        void* w = WIN_GetChild(panel, i);
        if (!w || RES_GetClass(w) != cls) continue;
        char name[256];
        std::string full = RES_GetFullName(w, name, sizeof name);
        // Module names are compared without regard to case, and a name without a dot is compared
        // whole.
        if (STR_CompareNoCase(full.substr(0, full.find('.')).c_str(), module) == 0) return w;
    }
    return nullptr;
}

void* OICOM_SearchForParentWgt(void* widget, CLASS_Rec* cls) {
    if (!widget || !cls) return nullptr;
    void* window = VOBJ_GetWindow(widget);
    // Starts above the widget and stops at its window, so neither of them is returned.
    for (void* p = RES_GetParent(widget); p && p != window; p = RES_GetParent(p))
        if (CLASS_IsSubclass(RES_GetClass(p), cls)) return p;
    return nullptr;
}

// The path buffer must hold 256 bytes. It is rewritten for each directory tried, so after a 0 it
// may hold the last failed candidate.
int OICOM_GetFile(const char* file, const char* directories, char* path) {
    if (!directories || !file) return 0;
    // Only the first 255 characters of the directory list are searched.
    std::string list(directories, strnlen(directories, 255));
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        FNAME_Build(path, 256, dir.c_str(), file);
        if (FMGR_Exists(path) && FMGR_IsFile(path)) return 1;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return 0;
}

// Tells equal from different and gives no order: 0 for equal, 1 for different, -1 when a key is
// null.
int OICOM_CompareDocKey(const char* key1, const char* key2) {
    if (!key1 || !key2) return -1;
    return S_KeyText(key1) == S_KeyText(key2) ? 0 : 1;
}
