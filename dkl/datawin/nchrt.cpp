// The chart widget's procedure: binding to a chart specification (counts, labels, type), and
// refreshing its numbers from the grid the specification names or from its text fields.
#include <cstdio>
#include <cstring>

#include "dkl/datawin/chwin.h"
#include "dkl/shell/dkl.h"
#include "dkl/datawin/oicom.h"
#include "dkl/datawin/push.h"
#include "utilbox/elog.h"
#include "wkres/widgets/chtsp.h"

namespace {

constexpr int kFieldText = 260;   // a field value and its terminator

// Gives null for a null chart and for a chart whose client slot is empty, as it is after
// KEV_DESTROY. S_ReadFields, S_TakeData and S_FetchGridData use the result unchecked, because
// S_Refresh has tested both the record and its specification before it calls them.
ChartRec* S_ChartOf(void* chart) { return chart ? static_cast<ChartRec*>(RES_GetClient(chart)) : nullptr; }

// Only the space character counts as blank, so a text holding a tab is not blank. Null and the
// empty text are.
bool S_ChartBlank(const char* text) {
    if (!text) return true;
    for (; *text; ++text)
        if (*text != ' ') return false;
    return true;
}

// Testing each side keeps two negative counts from making a positive product: -2 by -3 gives 0,
// not 6.
int S_Count(int rows, int cols) { return rows > 0 && cols > 0 ? rows * cols : 0; }

// A new zero-filled block of n doubles (at least one, so that it is never null).
double* S_NewBlock(int n) {
    size_t size = sizeof(double) * static_cast<size_t>(n > 0 ? n : 1);
    auto* block = static_cast<double*>(PTR_New(size));
    std::memset(block, 0, size);
    return block;
}

// Points the chart at the record's present block. It has to follow S_ReplaceBlock, which disposes
// of the block handed over before.
void S_HandOver(void* chart) {
    ChartRec* r = S_ChartOf(chart);
    CHART_Data data{r ? r->data : nullptr, 0, sizeof(double), 0, 7};
    CHART_SetData(chart, &data);
}

// The record owns its block, so the old one is disposed of here, unless the same block is being
// stored again.
void S_ReplaceBlock(ChartRec* r, double* block) {
    if (r->data != block) PTR_Dispose(r->data);
    r->data = block;
}

// ---- Binding -----------------------------------------------------------------------------------

// Labels -3 (prefix and number) and -2 (the ChtSp resource's list) of one side of the chart.
template <typename Set, typename Nth>
void S_SetLabels(void* chart, int choice, int count, const char* prefix, int listed, Set set, Nth nth) {
    // Other choices set nothing here. A choice of 0 or more names a row or column of the grid, and
    // those labels arrive later through S_SetTakenLabels.
    if (choice == -3) {
        for (int i = 1; i <= count; ++i) {
            char label[300];
            std::snprintf(label, sizeof label, "%s %d", prefix ? prefix : "", i);
            set(chart, i, label);
        }
    } else if (choice == -2) {
        // The shorter count decides: with 5 rows and 3 listed labels, only rows 1 to 3 are
        // labelled. Chart positions start at 1 and the resource's list at 0, hence i - 1.
        int n = count < listed ? count : listed;
        for (int i = 1; i <= n; ++i) set(chart, i, nth(i - 1));
    }
}

void S_SetLabelsAndType(void* chart, void* spec) {
    const char* label = CHTSP_GetChartLabel(spec);
    // A blank label in the specification leaves the chart's present label alone.
    if (!S_ChartBlank(label)) CHART_SetLabel(chart, label);
    int rows = CHTSP_GetChartRows(spec), cols = CHTSP_GetChartCols(spec);
    S_SetLabels(chart, CHTSP_GetChartRowLabelChoice(spec), rows, CHTSP_GetChartRowLabelPrefix(spec),
                CHTSP_GetNumChartRowLabels(spec), CHART_SetRowLabel,
                [&](int n) { return CHTSP_GetChartRowLabel(spec, n); });
    S_SetLabels(chart, CHTSP_GetChartColLabelChoice(spec), cols, CHTSP_GetChartColLabelPrefix(spec),
                CHTSP_GetNumChartColLabels(spec), CHART_SetColLabel,
                [&](int n) { return CHTSP_GetChartColLabel(spec, n); });
    // Type 0 in the specification stands for no choice. The chart then gets type 1 with style 0,
    // and the specification's style is not read.
    if (CHTSP_GetChartType(spec) != 0) {
        CHART_SetType(chart, CHTSP_GetChartType(spec));
        CHART_SetStyle(chart, CHTSP_GetChartStyle(spec));
    } else {
        CHART_SetType(chart, 1);
        CHART_SetStyle(chart, 0);
    }
    // Runs last because it reads the type and style back from the chart and corrects them as a
    // pair.
    NCHRT_FixChartFormat(chart);
}

// Event 10036: the record {specification, 1} becomes {chart, 0}.
void S_Bind(void* chart) {
    auto* msg = static_cast<ChartSpecMsg*>(RES_GetNfyData(chart));
    ChartRec* r = S_ChartOf(chart);
    // Leaving early keeps the message as {specification, 1}, so the sender can tell that nothing
    // was bound.
    if (!msg || !msg->spec || !r) return;
    void* spec = msg->spec;
    r->spec = spec;
    int rows = CHTSP_GetChartRows(spec), cols = CHTSP_GetChartCols(spec);
    CHART_SetNRows(chart, rows);
    CHART_SetNCols(chart, cols);
    // A chart fed by fields starts with zeros, for example 12 of them for 3 rows by 4 columns. A
    // chart fed by a grid gets its block in S_TakeData instead.
    if (!CHTSP_IsLBoxSource(spec)) {
        S_ReplaceBlock(r, S_NewBlock(S_Count(rows, cols)));
        S_HandOver(chart);
    }
    S_SetLabelsAndType(chart, spec);
    msg->spec = chart;
    msg->count = 0;
}

// ---- Field data --------------------------------------------------------------------------------

// The number a field shows: commas and surrounding blanks dropped, hours:minutes[:seconds] made
// hours; 0.0 when the field is missing, blank or no number.
double S_FieldValue(void* widget) {
    if (!widget) return 0.0;
    char buffer[kFieldText] = "";
    RES_NotifyData(widget, 10037, buffer);
    // Ends the text inside the buffer even if the widget filled all 260 bytes.
    buffer[kFieldText - 1] = '\0';
    char* text = nullptr;
    OICOM_StripCommas(buffer, &text);
    if (!text) return 0.0;
    OICOM_StripSpaces(text);
    // Receives the address of the pointer, so from here on the code reads, and finally disposes
    // of, whatever text points to after the call.
    OICOM_ConvertTime(&text, 'H');
    double value = 0.0;
    // Resetting the value here means a failed conversion cannot leave a partial result behind.
    if (S_ChartBlank(text) || !STR_ToDouble(text, &value)) value = 0.0;
    PTR_Dispose(text);
    return value;
}

int S_FieldCount(void* spec) {
    DynArray* widgets = spec ? CHTSP_GetEltSourcePtrs(spec) : nullptr;
    return widgets ? ARR_Count(widgets) : 0;
}

void S_ReadFields(void* chart) {
    ChartRec* r = S_ChartOf(chart);
    int n = S_FieldCount(r->spec);
    int room = S_Count(CHTSP_GetChartRows(r->spec), CHTSP_GetChartCols(r->spec));
    // The room is what the specification's rows and columns give. With 2 by 3 there is room for 6
    // fields, and up to 6 reuse the block. With 8 fields a block of 8 is made, at each refresh,
    // since the room stays 6.
    if (!r->data || room < n) {
        S_ReplaceBlock(r, S_NewBlock(n));
        S_HandOver(chart);
    }
    for (int i = 0; i < n; ++i) r->data[i] = S_FieldValue(CHTSP_GetEltSourcePtrIndex(r->spec, i));
}

// ---- Grid data ---------------------------------------------------------------------------------

// The label record the specification asks for, or false when it asks for none.
bool S_LabelRequest(void* spec, int mapping, ChartRequestLabels& labels) {
    int rowChoice = CHTSP_GetChartRowLabelChoice(spec), colChoice = CHTSP_GetChartColLabelChoice(spec);
    if (rowChoice < 0 && colChoice < 0) return false;
    labels = ChartRequestLabels{0, -1, -1, 0, 0, nullptr, nullptr};
    // Mapping 1 charts the grid's columns as rows: a row label comes from a grid row.
    int forGridRows = mapping == 1 ? colChoice : rowChoice;   // a grid column labelling grid rows
    // Example: with mapping 1, row choice 0 and column choice -2, forGridRows is -2 and
    // forGridCols is 0. So kind becomes 2, labelRow 0, and labelCol stays -1.
    int forGridCols = mapping == 1 ? rowChoice : colChoice;   // a grid row labelling grid columns
    if (forGridRows >= 0) {
        labels.kind |= 1;
        labels.labelCol = static_cast<int16_t>(forGridRows);
    }
    if (forGridCols >= 0) {
        labels.kind |= 2;
        labels.labelRow = static_cast<int16_t>(forGridCols);
    }
    return true;
}

void S_SetTakenLabels(void* chart, int choice, int count, const char** texts,
                      void (*set)(void*, int, const char*)) {
    // A negative choice returns at once, so labels that S_SetLabels made at binding time are not
    // overwritten. A null text likewise leaves the label at its position.
    if (choice < 0 || !texts) return;
    for (int i = 0; i < count; ++i)
        if (texts[i]) set(chart, i + 1, texts[i]);
}

void S_TakeData(void* chart, ChartLBoxRequest& request) {
    ChartRec* r = S_ChartOf(chart);
    void* spec = r->spec;
    ChartRequestPart& part = request.part;
    // The block passes from the request to the record. Clearing part.values afterwards is
    // essential, or S_FreeRequest would dispose of the block the chart is about to use.
    S_ReplaceBlock(r, static_cast<double*>(part.values));
    r->gridValues = S_Count(part.rowCount, part.colCount);
    part.values = nullptr;
    bool byColumns = part.mapping == 1;
    // Under mapping 1 the sides are exchanged: 10 grid rows by 3 grid columns become 3 chart rows
    // by 10 chart columns. The label arrays and their counts below must be exchanged in the same
    // way.
    CHART_SetNRows(chart, byColumns ? part.colCount : part.rowCount);
    CHART_SetNCols(chart, byColumns ? part.rowCount : part.colCount);
    ChartRequestLabels* labels = request.labels;
    if (!labels) return;
    const char** rowTexts = byColumns ? labels->colLabels : labels->rowLabels;
    const char** colTexts = byColumns ? labels->rowLabels : labels->colLabels;
    int rowCount = byColumns ? labels->colLabelCount : labels->rowLabelCount;
    int colCount = byColumns ? labels->rowLabelCount : labels->colLabelCount;
    S_SetTakenLabels(chart, CHTSP_GetChartRowLabelChoice(spec), rowCount, rowTexts, CHART_SetRowLabel);
    S_SetTakenLabels(chart, CHTSP_GetChartColLabelChoice(spec), colCount, colTexts, CHART_SetColLabel);
}

void S_FreeRequest(ChartLBoxRequest& request) {
    // For kind 2 the request went out with no row array, so one found here came with the answer.
    // For kinds 1 and 3 the array was obtained from the specification and must not be disposed of.
    if (request.part.kind == 2) PTR_Dispose(request.part.rows);
    PTR_Dispose(request.part.values);
    if (request.labels) {
        PTR_Dispose(request.labels->rowLabels);
        PTR_Dispose(request.labels->colLabels);
    }
}

// Asks the grid for the chart's numbers; false (the chart unchanged) when it cannot give them.
bool S_FetchGridData(void* chart) {
    ChartRec* r = S_ChartOf(chart);
    void* spec = r->spec;
    void* grid = CHTSP_GetSourcePtr(spec);
    if (!grid) return false;
    int kind = CHTSP_GetPredefinedLBoxPart(spec), mapping = CHTSP_GetRowColMapping(spec);
    // Kinds outside 1 to 3 and mappings other than 1 and 2 are refused before anything is sent.
    if (kind < 1 || kind > 3 || (mapping != 1 && mapping != 2)) return false;
    ChartRequestLabels labels{};
    ChartLBoxRequest request{};
    request.part.kind = kind;
    request.part.mapping = mapping;
    request.part.rowCount = static_cast<int16_t>(CHTSP_GetNumLBoxRows(spec));
    request.part.colCount = static_cast<int16_t>(CHTSP_GetNumLBoxCols(spec));
    request.part.rows = kind == 2 ? nullptr : CHTSP_GetLBoxRowsArr(spec);
    request.part.cols = kind == 1 ? nullptr : CHTSP_GetLBoxColsArr(spec);
    request.part.valueKind = 3;
    request.labels = S_LabelRequest(spec, mapping, labels) ? &labels : nullptr;
    // Set before the event goes out, so a grid that does not answer leaves it pending and is
    // treated as a failure below.
    request.status = CHART_PENDING;
    RES_NotifyData(grid, 10037, &request);
    bool ok = true;
    switch (request.status) {
    case CHART_DONE_MISSING:
        ErrorLog(0, "NCHRT", "Some non-fatal problems in getting data from list box");
        [[fallthrough]];
    case CHART_DONE:
        S_TakeData(chart, request);
        break;
    case CHART_PENDING:
    case CHART_FAILED:
        ErrorLog(0, "NCHRT", "Failure in getting data from list box");
        ok = false;
        break;
    default:
        break;   // an answer of no known kind keeps the data there is
    }
    // Runs for each outcome. After S_TakeData the values pointer is already null, so only what was
    // not taken over is released.
    S_FreeRequest(request);
    return ok;
}

// Events 10001 and 10038.
void S_Refresh(void* chart) {
    ChartRec* r = S_ChartOf(chart);
    if (!r || !r->spec) return;
    STBAR_SetMessage1(" ");
    if (CHTSP_IsLBoxSource(r->spec)) {
        if (!S_FetchGridData(chart)) return;
        S_HandOver(chart);
        CHART_Redraw(chart);
        return;
    }
    S_ReadFields(chart);
    // Checked after S_ReadFields because it looks at the values just read. In mode 0 a negative
    // value moves the chart to type 1, style 0.
    if (NCHRT_NegDataExist(chart) && CHART_GetMode(chart) == 0) {
        CHART_SetType(chart, 1);
        CHART_SetStyle(chart, 0);
    } else {
        CHART_Redraw(chart);
    }
}

}  // namespace

int NCHRT_DefNfy(void* chart, int event) {
    switch (event) {
    case KEV_CREATE: {
        int result = CHART_DefNfy(chart, event);
        auto* r = static_cast<ChartRec*>(PTR_New(sizeof(ChartRec)));
        *r = ChartRec{nullptr, nullptr, 0};
        RES_SetClient(chart, r);
        return result;
    }
    // The chart lets go of the block before it is disposed of, and the client slot is cleared
    // before the kit's own destroy step, so S_ChartOf gives null from then on.
    case KEV_DESTROY:
        if (ChartRec* r = S_ChartOf(chart)) {
            CHART_SetData(chart, nullptr);
            PTR_Dispose(r->data);
            PTR_Dispose(r);
            RES_SetClient(chart, nullptr);
        }
        return CHART_DefNfy(chart, event);
    case 10036:
        S_Bind(chart);
        return 1;
    case 10001:
    case 10038:
        S_Refresh(chart);
        return 1;
    default:
        return CHART_DefNfy(chart, event);
    }
}

void NCHRT_FixChartFormat(void* chart) {
    CHART_Format format{};
    CHART_GetFormat(chart, &format);
    if (format.type == 0 && format.style == 0) format.style = 2;
    if ((format.type == 5 || format.type == 7) && format.style != 0) format.style = 0;
    // Uses the style as corrected above, so the order matters. Type 0 with style 0 becomes style 2
    // and scale 100; type 5 with style 2 becomes style 0 and scale 0; type 4 gets 100 whatever its
    // style.
    format.scale = static_cast<int16_t>(format.style != 0 || format.type == 4 || format.type == 6 ? 100 : 0);
    CHART_SetFormat(chart, &format);
}

int NCHRT_NegDataExist(void* chart) {
    ChartRec* r = S_ChartOf(chart);
    if (!r || !r->spec || !r->data) return 0;
    // For a grid the count is the one stored by the last S_TakeData, since the specification's own
    // counts may differ from what the grid returned.
    int n = CHTSP_IsLBoxSource(r->spec) ? r->gridValues : S_FieldCount(r->spec);
    // Written as "not at least zero", so a value that is not a number counts as negative too.
    for (int i = 0; i < n; ++i)
        if (!(r->data[i] >= 0)) return 1;
    return 0;
}
