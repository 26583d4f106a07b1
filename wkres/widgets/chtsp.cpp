// The chart specification ChtSp: attribute table, the grid part read at creation (which grid rows
// and columns feed the chart), the binding to a window's grid or element widgets, and accessors.
#include "wkres/widgets/chtsp.h"
#include "wkres/internal.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "utilbox/elog.h"

namespace {

// Describes where a chart gets its data and resolves that description in two steps. At the create
// event the row and column lists are parsed into number arrays; at event 100 the names are looked
// up in the window passed with the event. A source name that is not blank selects a single grid,
// otherwise each chart cell has its own widget. The parsed arrays and the widget list belong to
// the specification and are released at the destroy event. Setters change just the stored member,
// so derived data is not refreshed until the matching event runs.
const CLASS_Attr kChtSpAttrs[] = {
    {"DefaultWin", CLASS_ATTR_INT16, offsetof(ChtSpRec, defaultWin)},
    {"WinName", CLASS_ATTR_STRING, offsetof(ChtSpRec, winName)},
    {"ChartLabel", CLASS_ATTR_STRING, offsetof(ChtSpRec, chartLabel)},
    {"Type", CLASS_ATTR_INT16, offsetof(ChtSpRec, type)},
    {"Style", CLASS_ATTR_INT16, offsetof(ChtSpRec, style)},
    {"Source", CLASS_ATTR_STRING, offsetof(ChtSpRec, source)},
    {"ChartRows", CLASS_ATTR_INT16, offsetof(ChtSpRec, chartRows)},
    {"ChartCols", CLASS_ATTR_INT16, offsetof(ChtSpRec, chartCols)},
    {"ChartRowLabelChoice", CLASS_ATTR_INT16, offsetof(ChtSpRec, rowLabelChoice)},
    {"ChartColLabelChoice", CLASS_ATTR_INT16, offsetof(ChtSpRec, colLabelChoice)},
    {"ChartRowLabelPrefix", CLASS_ATTR_STRING, offsetof(ChtSpRec, rowLabelPrefix)},
    {"ChartColLabelPrefix", CLASS_ATTR_STRING, offsetof(ChtSpRec, colLabelPrefix)},
    {"ChartRowLabels", CLASS_ATTR_STRLIST, offsetof(ChtSpRec, rowLabels)},
    {"ChartColLabels", CLASS_ATTR_STRLIST, offsetof(ChtSpRec, colLabels)},
    {"LBoxDataFlags", CLASS_ATTR_FLAGS16, offsetof(ChtSpRec, lboxDataFlags)},
    {"EltSource", CLASS_ATTR_STRLIST, offsetof(ChtSpRec, eltSource)},
    {"LBoxRows", CLASS_ATTR_STRING, offsetof(ChtSpRec, lboxRows)},
    {"LBoxCols", CLASS_ATTR_STRING, offsetof(ChtSpRec, lboxCols)},
};
// The 18 is the number of rows in the table above and must grow with it. The base class is filled
// in by CHTSP_Install.
CLASS_Rec g_chtSpClass = {"ChtSp", nullptr, sizeof(ChtSpRec), 0, kChtSpAttrs, 18, nullptr, nullptr, nullptr};

// A plain cast without a class check: each function here expects a ChtSp object and must not be
// given null.
ChtSpRec* AsChtSp(void* spec) { return static_cast<ChtSpRec*>(spec); }

// Null, an empty text and a text of spaces are all blank; other white space, such as a tab, is
// not.
bool S_Blank(const char* text) {
    if (!text) return true;
    for (; *text; ++text)
        if (*text != ' ') return false;
    return true;
}

// Null stands for a missing list as well as for an index outside it, so callers need no check of
// their own.
const char* S_Nth(DynArray* list, int n) {
    if (!list || n < 0 || n >= ARR_Count(list)) return nullptr;
    return VSTR_GetStr(static_cast<VStr*>(ARR_Get(list, n)));
}

// A deep copy of a string list inside a kit error frame: a failed copy leaves *out unchanged.
void S_Retrieve(DynArray* from, DynArray** out) {
    TryFrame frame("CHTSP");
    try {
        // Held in a local until it is complete, so the caller's pointer is assigned only after
        // success. A null list gives a null copy.
        DynArray* copy = from ? VSTR_ArrayCopy(from) : nullptr;
        *out = copy;
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame is thrown on untouched; one caught by this frame is
        // passed on through the kit's own propagation.
        if (!ERR_Catched(&frame, jump)) throw;
        ERR_Propagate();
    }
}

// Replaces an owned list with a copy of the given one. Copying comes first, so a failed copy keeps
// the old list, and passing the member's own list is fine.
void S_Fill(DynArray*& member, DynArray* list) {
    DynArray* copy = nullptr;
    S_Retrieve(list, &copy);
    VSTR_ArrayDispose(member);
    member = copy;
}

// The first `count` numbers of a comma list; a piece that is no whole number gives -1, places the
// list does not reach stay 0 and numbers beyond the count have no place.
int16_t* S_ParseNumbers(const char* text, int count) {
    // Callers pass a count above 0 and own the result, which is to be released with PTR_Dispose.
    auto* out = static_cast<int16_t*>(PTR_New(sizeof(int16_t) * count));
    std::memset(out, 0, sizeof(int16_t) * count);
    std::string list = text ? text : "";
    size_t start = 0;
    // With count 4, "2, x,5" gives 2, -1, 5, 0: the spaces are trimmed, "x" is no number and the
    // fourth place is never reached. A trailing comma counts as one more empty piece, so "1," with
    // count 3 gives 1, -1, 0. An empty text skips the loop and leaves zeros.
    for (int i = 0; i < count && start <= list.size() && !list.empty(); ++i) {
        size_t comma = list.find(',', start);
        std::string piece = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t b = piece.find_first_not_of(' '), e = piece.find_last_not_of(' ');
        piece = b == std::string::npos ? "" : piece.substr(b, e - b + 1);
        char* end = nullptr;
        long value = std::strtol(piece.c_str(), &end, 10);
        // The whole piece must be used up, so "1 2" and "3a" give -1. The range test makes 40000
        // give -1 too, rather than wrap around in 16 bits.
        bool whole = !piece.empty() && end && *end == '\0' && value >= INT16_MIN && value <= INT16_MAX;
        out[i] = whole ? static_cast<int16_t>(value) : -1;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Works out how many grid rows and columns feed the chart and parses their numbers. It does
// nothing for element widgets, which have no grid.
void S_SetUpGridPart(void* spec) {
    ChtSpRec* s = AsChtSp(spec);
    if (S_Blank(s->source)) return;
    int mapping = CHTSP_GetRowColMapping(spec), part = CHTSP_GetPredefinedLBoxPart(spec);
    // Without a known mapping and part, the row and column counts keep the values they already
    // have.
    if ((mapping == 1 || mapping == 2) && part >= 1 && part <= 3) {
        // Mapping 1 crosses the axes: grid rows come from the chart's columns and grid columns
        // from its rows. With 3 chart rows and 4 chart columns that is 4 grid rows and 3 grid
        // columns; mapping 2 gives 3 and 4.
        int16_t rowsFrom = mapping == 1 ? s->chartCols : s->chartRows;
        int16_t colsFrom = mapping == 1 ? s->chartRows : s->chartCols;
        // A count of 0 means that axis has no number list: part 2 drops the rows, part 1 the
        // columns, and part 3 keeps both.
        s->numLBoxRows = part == 2 ? 0 : rowsFrom;
        s->numLBoxCols = part == 1 ? 0 : colsFrom;
    }
    // Old arrays are released before new ones replace them. Each array has exactly as many entries
    // as its count, and is null when the count is not positive.
    PTR_Dispose(s->lboxRowsArr);
    PTR_Dispose(s->lboxColsArr);
    s->lboxRowsArr = s->numLBoxRows > 0 ? S_ParseNumbers(s->lboxRows, s->numLBoxRows) : nullptr;
    s->lboxColsArr = s->numLBoxCols > 0 ? S_ParseNumbers(s->lboxCols, s->numLBoxCols) : nullptr;
}

std::string S_WinName(void* window) {
    // Starts empty so that the log message has a valid text even if no name is filled in.
    char name[256] = "";
    RES_GetFullName(window, name, sizeof name);
    return name;
}

// Looks up the widgets behind the names and may be run again for another window, since results of
// the previous binding are dropped first.
void S_Bind(void* spec, void* window) {
    ChtSpRec* s = AsChtSp(spec);
    // Releases the list of pointers only; the widgets in it are not destroyed.
    if (s->eltSourcePtrs) ARR_Dispose(s->eltSourcePtrs);
    s->eltSourcePtrs = nullptr;
    if (CHTSP_IsLBoxSource(spec)) {
        // A null window is handled like a missing listbox: the pointer becomes null and a line is
        // logged.
        s->sourcePtr = window ? WMGR_WinGetNamedWgt(window, s->source) : nullptr;
        if (!s->sourcePtr)
            ErrorLog(0, "CHTSP", "No listbox of name %s in window %s", s->source, S_WinName(window).c_str());
        return;
    }
    s->sourcePtr = nullptr;
    // A row or column count that is not positive gives no cells. Two 16-bit counts multiplied as
    // int cannot overflow.
    int count = s->chartRows > 0 && s->chartCols > 0 ? s->chartRows * s->chartCols : 0;
    // The requested size is kept at 1 or more even when there are no cells, so an empty list still
    // exists afterwards.
    DynArray* widgets = ARR_NewSized(count > 0 ? count : 1);
    for (int i = 0; i < count; ++i) {
        const char* name = S_Nth(s->eltSource, i);
        void* widget = name && window ? WMGR_WinGetNamedWgt(window, name) : nullptr;
        if (!widget)
            ErrorLog(0, "CHTSP", "No widget of name %s in window %s", name ? name : "", S_WinName(window).c_str());
        // A widget that was not found is still added, as null, so position i in this list keeps
        // matching name i in EltSource. For 2 rows and 3 columns the list has 6 entries whatever
        // was found.
        ARR_Set(widgets, ARR_Append(widgets, sizeof(void*)), widget);
    }
    s->eltSourcePtrs = widgets;
}

}  // namespace

int CHTSP_Install() {
    if (!g_chtSpClass.base) g_chtSpClass.base = RES_Class();
    // Looks the class up by name and returns early if it is already registered, so calling this
    // repeatedly does no harm.
    if (CLASS_Find(g_chtSpClass.name) == &g_chtSpClass) return 1;
    CLASS_SetDefNfy(&g_chtSpClass, CHTSP_DefNfy);
    return CLASS_Register(&g_chtSpClass);
}
CLASS_Rec* CHTSP_Class() { return &g_chtSpClass; }
void* CHTSP_Create() { return CLASS_NewObject(&g_chtSpClass); }
int CHTSP_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }

// Ties the specification's derived data to its life: built at creation, bound at event 100,
// released at destruction. Other events go straight to RES_DefNfy.
int CHTSP_DefNfy(void* spec, int event) {
    if (event == KEV_CREATE) {
        // The base handling comes first and its result is what the caller gets; the grid part is
        // then worked out from the attributes.
        int result = RES_DefNfy(spec, event);
        S_SetUpGridPart(spec);
        return result;
    }
    if (event == 100) {
        // The notification data is the window itself, and S_Bind copes with null.
        S_Bind(spec, RES_GetNfyData(spec));
        return 1;
    }
    if (event == KEV_DESTROY) {
        ChtSpRec* s = AsChtSp(spec);
        PTR_Dispose(s->lboxRowsArr);
        PTR_Dispose(s->lboxColsArr);
        // Nulled because the base handling still runs on this object afterwards and must not meet
        // released pointers.
        s->lboxRowsArr = s->lboxColsArr = nullptr;
        if (s->eltSourcePtrs) ARR_Dispose(s->eltSourcePtrs);
        s->eltSourcePtrs = nullptr;
    }
    return RES_DefNfy(spec, event);
}

int CHTSP_IsDefaultWin(void* spec) { return AsChtSp(spec)->defaultWin; }
// Numeric setters like this one narrow the value to 16 bits. Setters return the specification so
// that calls can be chained.
void* CHTSP_SetDefaultWinFlag(void* spec, int value) { AsChtSp(spec)->defaultWin = static_cast<int16_t>(value); return spec; }
const char* CHTSP_GetWinName(void* spec) { return AsChtSp(spec)->winName; }
void* CHTSP_SetWinName(void* spec, const char* value) { wkres::SetKitCopy(AsChtSp(spec)->winName, value); return spec; }
const char* CHTSP_GetChartLabel(void* spec) { return AsChtSp(spec)->chartLabel; }
void* CHTSP_SetChartLabel(void* spec, const char* value) { wkres::SetKitCopy(AsChtSp(spec)->chartLabel, value); return spec; }
int CHTSP_GetChartType(void* spec) { return AsChtSp(spec)->type; }
void* CHTSP_SetChartType(void* spec, int value) { AsChtSp(spec)->type = static_cast<int16_t>(value); return spec; }
int CHTSP_GetChartStyle(void* spec) { return AsChtSp(spec)->style; }
void* CHTSP_SetChartStyle(void* spec, int value) { AsChtSp(spec)->style = static_cast<int16_t>(value); return spec; }
const char* CHTSP_GetSource(void* spec) { return AsChtSp(spec)->source; }
void* CHTSP_SetSource(void* spec, const char* value) { wkres::SetKitCopy(AsChtSp(spec)->source, value); return spec; }
// Decides between the two kinds of source: a name that is not blank means a grid, anything else
// means element widgets.
int CHTSP_IsLBoxSource(void* spec) { return S_Blank(AsChtSp(spec)->source) ? 0 : 1; }
int CHTSP_GetChartRows(void* spec) { return AsChtSp(spec)->chartRows; }
// Takes effect on the number of cells at the next binding, but the grid counts worked out at
// creation are not recalculated.
void* CHTSP_SetChartRows(void* spec, int value) { AsChtSp(spec)->chartRows = static_cast<int16_t>(value); return spec; }
int CHTSP_GetChartCols(void* spec) { return AsChtSp(spec)->chartCols; }
void* CHTSP_SetChartCols(void* spec, int value) { AsChtSp(spec)->chartCols = static_cast<int16_t>(value); return spec; }
int CHTSP_GetChartRowLabelChoice(void* spec) { return AsChtSp(spec)->rowLabelChoice; }
void* CHTSP_SetChartRowLabelChoice(void* spec, int value) { AsChtSp(spec)->rowLabelChoice = static_cast<int16_t>(value); return spec; }
int CHTSP_GetChartColLabelChoice(void* spec) { return AsChtSp(spec)->colLabelChoice; }
void* CHTSP_SetChartColLabelChoice(void* spec, int value) { AsChtSp(spec)->colLabelChoice = static_cast<int16_t>(value); return spec; }
const char* CHTSP_GetChartRowLabelPrefix(void* spec) { return AsChtSp(spec)->rowLabelPrefix; }
void* CHTSP_SetChartRowLabelPrefix(void* spec, const char* value) { wkres::SetKitCopy(AsChtSp(spec)->rowLabelPrefix, value); return spec; }
const char* CHTSP_GetChartColLabelPrefix(void* spec) { return AsChtSp(spec)->colLabelPrefix; }
void* CHTSP_SetChartColLabelPrefix(void* spec, const char* value) { wkres::SetKitCopy(AsChtSp(spec)->colLabelPrefix, value); return spec; }
DynArray* CHTSP_GetChartRowLabels(void* spec) { return AsChtSp(spec)->rowLabels; }
// Stores the pointer itself, without a copy and without disposing the list held before.
// CHTSP_FillChartRowLabels is the variant that copies and disposes.
void* CHTSP_SetChartRowLabels(void* spec, DynArray* value) { AsChtSp(spec)->rowLabels = value; return spec; }
// Hands out a separate copy, so the caller's changes do not reach the specification and the copy
// is the caller's to dispose.
void CHTSP_RetrieveChartRowLabels(void* spec, DynArray** list) { S_Retrieve(AsChtSp(spec)->rowLabels, list); }
void CHTSP_FillChartRowLabels(void* spec, DynArray* list) { S_Fill(AsChtSp(spec)->rowLabels, list); }
int CHTSP_GetNumChartRowLabels(void* spec) { return ARR_Count(AsChtSp(spec)->rowLabels); }
const char* CHTSP_GetChartRowLabel(void* spec, int n) { return S_Nth(AsChtSp(spec)->rowLabels, n); }
DynArray* CHTSP_GetChartColLabels(void* spec) { return AsChtSp(spec)->colLabels; }
// Ownership is as for the row labels: the pointer is stored as given and the previous list is not
// released.
void* CHTSP_SetChartColLabels(void* spec, DynArray* value) { AsChtSp(spec)->colLabels = value; return spec; }
void CHTSP_RetrieveChartColLabels(void* spec, DynArray** list) { S_Retrieve(AsChtSp(spec)->colLabels, list); }
void CHTSP_FillChartColLabels(void* spec, DynArray* list) { S_Fill(AsChtSp(spec)->colLabels, list); }
int CHTSP_GetNumChartColLabels(void* spec) { return ARR_Count(AsChtSp(spec)->colLabels); }
const char* CHTSP_GetChartColLabel(void* spec, int n) { return S_Nth(AsChtSp(spec)->colLabels, n); }
// The mapping lives in the lowest four bits. Values other than 1 and 2 read as 0, meaning no
// mapping.
int CHTSP_GetRowColMapping(void* spec) {
    int value = AsChtSp(spec)->lboxDataFlags & 0x0F;
    return value == 1 || value == 2 ? value : 0;
}
void* CHTSP_SetRowColMapping(void* spec, int value) {
    // Replaces the lowest four bits and keeps the rest: flags 0x31 with value 2 become 0x32.
    // Higher bits of the value are cut off.
    AsChtSp(spec)->lboxDataFlags = static_cast<uint16_t>((AsChtSp(spec)->lboxDataFlags & ~0x0Fu) | (value & 0x0F));
    return spec;
}
// The part lives in bits 4 to 7, so flags 0x32 give 3. Values outside 1 to 3 read as 0.
int CHTSP_GetPredefinedLBoxPart(void* spec) {
    int value = (AsChtSp(spec)->lboxDataFlags >> 4) & 0x0F;
    return value >= 1 && value <= 3 ? value : 0;
}
void* CHTSP_SetPredefinedLBoxPart(void* spec, int value) {
    // Leaves the mapping and the upper byte alone: flags 0x32 with value 1 become 0x12.
    AsChtSp(spec)->lboxDataFlags = static_cast<uint16_t>((AsChtSp(spec)->lboxDataFlags & ~0xF0u) | ((value & 0x0F) << 4));
    return spec;
}
DynArray* CHTSP_GetEltSource(void* spec) { return AsChtSp(spec)->eltSource; }
// Stores the list as given; names are read from it at the next binding, one per chart cell in list
// order.
void* CHTSP_SetEltSource(void* spec, DynArray* value) { AsChtSp(spec)->eltSource = value; return spec; }
void CHTSP_RetrieveEltSource(void* spec, DynArray** list) { S_Retrieve(AsChtSp(spec)->eltSource, list); }
void CHTSP_FillEltSource(void* spec, DynArray* list) { S_Fill(AsChtSp(spec)->eltSource, list); }
const char* CHTSP_GetEltSourceIndex(void* spec, int n) { return S_Nth(AsChtSp(spec)->eltSource, n); }
const char* CHTSP_GetLBoxRows(void* spec) { return AsChtSp(spec)->lboxRows; }
// Changes the text only. The number array parsed from the earlier text stays in use, because
// parsing happens at creation.
void* CHTSP_SetLBoxRows(void* spec, const char* value) { wkres::SetKitCopy(AsChtSp(spec)->lboxRows, value); return spec; }
const char* CHTSP_GetLBoxCols(void* spec) { return AsChtSp(spec)->lboxCols; }
void* CHTSP_SetLBoxCols(void* spec, const char* value) { wkres::SetKitCopy(AsChtSp(spec)->lboxCols, value); return spec; }
void* CHTSP_GetWinPtr(void* spec) { return AsChtSp(spec)->winPtr; }
// Kept purely for callers: binding at event 100 does not set or read this pointer.
void* CHTSP_SetWinPtr(void* spec, void* value) { AsChtSp(spec)->winPtr = value; return spec; }
void* CHTSP_GetSourcePtr(void* spec) { return AsChtSp(spec)->sourcePtr; }
void* CHTSP_SetSourcePtr(void* spec, void* value) { AsChtSp(spec)->sourcePtr = value; return spec; }
DynArray* CHTSP_GetEltSourcePtrs(void* spec) { return AsChtSp(spec)->eltSourcePtrs; }
// The list passes into the specification's care, since the next binding or the destroy event
// disposes it. The list held before is not released here.
void* CHTSP_SetEltSourcePtrs(void* spec, DynArray* value) { AsChtSp(spec)->eltSourcePtrs = value; return spec; }
// Null can mean an index out of range, no binding yet, or a widget that was not found when
// binding.
void* CHTSP_GetEltSourcePtrIndex(void* spec, int n) {
    DynArray* list = AsChtSp(spec)->eltSourcePtrs;
    if (!list || n < 0 || n >= ARR_Count(list)) return nullptr;
    return ARR_Get(list, n);
}
int CHTSP_GetNumLBoxRows(void* spec) { return AsChtSp(spec)->numLBoxRows; }
// Keep this in step with the row array: the count is what tells a reader how many entries the
// array has, and changing it does not resize the array.
void* CHTSP_SetNumLBoxRows(void* spec, int value) { AsChtSp(spec)->numLBoxRows = static_cast<int16_t>(value); return spec; }
int CHTSP_GetNumLBoxCols(void* spec) { return AsChtSp(spec)->numLBoxCols; }
void* CHTSP_SetNumLBoxCols(void* spec, int value) { AsChtSp(spec)->numLBoxCols = static_cast<int16_t>(value); return spec; }
int16_t* CHTSP_GetLBoxRowsArr(void* spec) { return AsChtSp(spec)->lboxRowsArr; }
// The destroy event releases this array with PTR_Dispose, so it has to come from the kit's
// allocator. The previous array is not released here.
void* CHTSP_SetLBoxRowsArr(void* spec, int16_t* value) { AsChtSp(spec)->lboxRowsArr = value; return spec; }
int16_t* CHTSP_GetLBoxColsArr(void* spec) { return AsChtSp(spec)->lboxColsArr; }
// The same ownership rule holds as for the row array, with the length given by the grid column
// count.
void* CHTSP_SetLBoxColsArr(void* spec, int16_t* value) { AsChtSp(spec)->lboxColsArr = value; return spec; }
