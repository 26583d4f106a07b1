// Charts: rows x columns of numbers with labels, type, style and format, drawn into the journal.
#include "platform/kit/family.h"
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/kit/render_chart.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The setters only record values here; CHART_Redraw reads the numbers and keeps them in shown,
// from which ChartShownOf answers. Changes to the data therefore stay unseen until the next
// redraw.
struct S_Chart : FamilyState {
    int rows = 0;
    int cols = 0;
    // Copied from the caller with its pointer, not the numbers, so the caller's block must stay
    // alive for as long as redraws may read it.
    CHART_Data data{nullptr, 0, 0, 0, 0};
    std::string label;
    // Labels are keyed from 1, while the values are indexed from 0. A label beyond the current
    // size is stored but not shown.
    std::map<int, std::string> colLabels;
    std::map<int, std::string> rowLabels;
    CHART_Format format{0, 0, 0, 0};
    // Becomes 1 once a type has been set or changed through the format; nothing here turns it back
    // to 0.
    int mode = 0;
    std::vector<double> shown;   // the values as read by the last redraw
};

S_Chart& S_ChartState(const void* chart, const char* call) { return kitcore::State<S_Chart>(chart, CHART_Class(), call); }

// %g keeps six significant digits, so 1234567 is journaled as 1.23457e+06, while shown keeps the
// full value.
std::string S_NumberText(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

CLASS_Rec* CHART_Class() {
    static CLASS_Rec rec = kitcore::MakeKitClass("Chart", VOBJ_Class(), CHART_DefNfy);
    // A static initialiser runs once, so the class is registered on the first call only.
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

int CHART_DefNfy(void* chart, int event) { return VOBJ_DefNfy(chart, event); }

// Negative sizes become 0. The values of the last redraw are left alone, and ChartShownOf compares
// their number with the new size.
void CHART_SetNRows(void* chart, int rows) { S_ChartState(chart, "CHART_SetNRows").rows = rows < 0 ? 0 : rows; }

void CHART_SetNCols(void* chart, int cols) { S_ChartState(chart, "CHART_SetNCols").cols = cols < 0 ? 0 : cols; }

void CHART_SetData(void* chart, const CHART_Data* data) {
    S_Chart& s = S_ChartState(chart, "CHART_SetData");
    if (!data) {
        s.data = {nullptr, 0, 0, 0, 0};
        return;
    }
    // CHART_Redraw reads the block as doubles, so another element size is journaled as an error
    // and the earlier data stays. The size is not checked when there are no values.
    if (data->values && data->elementSize != sizeof(double)) {
        kit::JournalLine("error chart " + std::string(RES_GetName(chart)) + ": element size " +
                         std::to_string(data->elementSize) + " is not supported");
        return;
    }
    s.data = *data;
}

void CHART_SetLabel(void* chart, const char* label) { S_ChartState(chart, "CHART_SetLabel").label = label ? label : ""; }

// The pointer refers to the stored string, so it holds only until the label is next set.
const char* CHART_GetLabel(const void* chart) { return S_ChartState(chart, "CHART_GetLabel").label.c_str(); }

void CHART_SetColLabel(void* chart, int col, const char* label) {
    S_ChartState(chart, "CHART_SetColLabel").colLabels[col] = label ? label : "";
}

const char* CHART_GetColLabel(const void* chart, int col) {
    S_Chart& s = S_ChartState(chart, "CHART_GetColLabel");
    auto found = s.colLabels.find(col);
    return found == s.colLabels.end() ? "" : found->second.c_str();
}

void CHART_SetRowLabel(void* chart, int row, const char* label) {
    // A null label is stored as empty text, which still counts as an entry and makes CHART_Redraw
    // write the row labels.
    S_ChartState(chart, "CHART_SetRowLabel").rowLabels[row] = label ? label : "";
}

const char* CHART_GetRowLabel(const void* chart, int row) {
    S_Chart& s = S_ChartState(chart, "CHART_GetRowLabel");
    // Looking up with find adds no entry for a missing row; operator[] would, and rowLabels would
    // no longer be empty for CHART_Redraw.
    auto found = s.rowLabels.find(row);
    return found == s.rowLabels.end() ? "" : found->second.c_str();
}

void CHART_SetType(void* chart, int type) {
    S_Chart& s = S_ChartState(chart, "CHART_SetType");
    s.format.type = static_cast<int16_t>(type);
    // Set even when the type is the same as before, whereas CHART_SetFormat sets it only for a
    // different type.
    s.mode = 1;
}

void CHART_SetStyle(void* chart, int style) { S_ChartState(chart, "CHART_SetStyle").format.style = static_cast<int16_t>(style); }

int CHART_GetMode(const void* chart) { return S_ChartState(chart, "CHART_GetMode").mode; }

void CHART_SetFormat(void* chart, const CHART_Format* format) {
    S_Chart& s = S_ChartState(chart, "CHART_SetFormat");
    if (!format) return;
    // The comparison needs the old type, so it comes before the copy.
    if (format->type != s.format.type) s.mode = 1;
    s.format = *format;
}

void CHART_GetFormat(const void* chart, CHART_Format* format) {
    S_Chart& s = S_ChartState(chart, "CHART_GetFormat");
    if (format) *format = s.format;
}

// Reads the data block as it is now and journals what the chart shows.
void CHART_Redraw(void* chart) {
    S_Chart& s = S_ChartState(chart, "CHART_Redraw");
    std::string line = "chart " + std::string(*RES_GetName(chart) ? RES_GetName(chart) : "?") + " " +
                       kitcore::Quote(s.label) + " type " + std::to_string(s.format.type) + " style " +
                       std::to_string(s.format.style) + " " + std::to_string(s.rows) + "x" + std::to_string(s.cols);
    // Cleared even when there is no data, so values of an earlier redraw do not linger.
    s.shown.clear();
    if (s.data.values) {
        const double* values = static_cast<const double*>(s.data.values);
        for (int r = 0; r < s.rows; ++r) {
            line += " [";
            for (int c = 0; c < s.cols; ++c) {
                if (c) line += ',';
                double v = 0;
                // Values lie row by row without gaps: with 3 columns, row 1 and column 2 (from 0)
                // is element 5.
                std::memcpy(&v, values + static_cast<size_t>(r) * static_cast<size_t>(s.cols) + static_cast<size_t>(c), sizeof v);
                line += S_NumberText(v);
                s.shown.push_back(v);
            }
            line += "]";
        }
    }
    if (!s.rowLabels.empty()) {
        line += " rows";
        // Every row gets an entry once any row has a label; rows without one are written as empty
        // text.
        for (int r = 1; r <= s.rows; ++r) line += std::string(r == 1 ? " " : ",") + kitcore::Quote(CHART_GetRowLabel(chart, r));
    }
    kit::JournalLine(line);
}

kitcore::ChartShown kitcore::ChartShownOf(const void* chart) {
    S_Chart& s = S_ChartState(chart, "ChartShownOf");
    ChartShown out;
    out.type = s.format.type;
    out.style = s.format.style;
    out.label = s.label;
    // The size may have changed since the last redraw, or there was no data. After a 2x3 redraw
    // shown has 6 values; with the columns then set to 4, 8 are expected, so only type, style and
    // label are returned. This keeps values in step with rows and cols for the reader.
    if (s.shown.size() != static_cast<size_t>(s.rows) * static_cast<size_t>(s.cols)) return out;
    out.rows = s.rows;
    out.cols = s.cols;
    out.values = s.shown;
    for (int r = 1; r <= s.rows; ++r) out.rowLabels.push_back(CHART_GetRowLabel(chart, r));
    for (int c = 1; c <= s.cols; ++c) out.colLabels.push_back(CHART_GetColLabel(chart, c));
    return out;
}
