// Painting a chart: pie, vertical and horizontal bars, area, line and scatter (the XY kinds take
// their x values from the first series), side by side, cumulative (stacked) or relative (stacked
// to 100 per category), with the chart's label on top, the series' legend on the right and the
// category labels along the category axis. Everything stays inside the chart's box.
#include "platform/kit/render_chart.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace kitdraw {

namespace {

enum ChartType { kPie = 0, kVertBar, kHorzBar, kArea, kLine, kXYLine, kScatter, kXYScatter };
enum ChartStyle { kSideBySide = 0, kCumulative, kRelative };

struct Colour {
    double r, g, b;
};

// The series' colours, in turn.
constexpr Colour kSeries[] = {{0.20, 0.40, 0.80}, {0.85, 0.33, 0.10}, {0.20, 0.63, 0.17}, {0.80, 0.65, 0.05},
                              {0.55, 0.25, 0.70}, {0.10, 0.65, 0.70}, {0.85, 0.20, 0.45}, {0.45, 0.45, 0.45}};
constexpr Colour kInk{0.1, 0.1, 0.1};
constexpr Colour kAxis{0.45, 0.45, 0.45};

void S_Set(cairo_t* cr, const Colour& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }
const Colour& S_SeriesColour(int i) { return kSeries[static_cast<size_t>(i) % std::size(kSeries)]; }

// One line of text with its top left (align 1 centres it on x, 2 ends it at x); its width.
int S_ChartLabel(cairo_t* cr, double x, double y, const std::string& text, int align = 0) {
    if (text.empty()) return 0;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 8");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    S_Set(cr, kInk);
    cairo_move_to(cr, align == 1 ? x - w / 2.0 : align == 2 ? x - w : x, y);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    return w;
}

// The values as drawn: cumulative styles add each series onto those before it, relative ones then
// scale every category to 100. at(r, c) is the top of series r, base(r, c) its bottom.
struct Series {
    int rows = 0, cols = 0;
    std::vector<double> top, bottom;
    double at(int r, int c) const { return top[static_cast<size_t>(r * cols + c)]; }
    double base(int r, int c) const { return bottom[static_cast<size_t>(r * cols + c)]; }
};

Series S_Stack(const kitcore::ChartShown& chart, int firstRow, bool stacked, bool relative) {
    Series s;
    s.rows = chart.rows - firstRow;
    s.cols = chart.cols;
    s.top.assign(static_cast<size_t>(s.rows * s.cols), 0);
    s.bottom = s.top;
    for (int c = 0; c < s.cols; ++c) {
        double sum = 0, total = 0;
        for (int r = 0; r < s.rows; ++r) total += std::fabs(chart.values[static_cast<size_t>((r + firstRow) * s.cols + c)]);
        for (int r = 0; r < s.rows; ++r) {
            double v = chart.values[static_cast<size_t>((r + firstRow) * s.cols + c)];
            if (relative) v = total > 0 ? 100 * std::fabs(v) / total : 0;
            size_t i = static_cast<size_t>(r * s.cols + c);
            s.bottom[i] = stacked ? sum : 0;
            s.top[i] = stacked ? sum + v : v;
            if (stacked) sum += v;
        }
    }
    return s;
}

// The value range shown: always holding zero, never empty.
void S_Range(const std::vector<double>& values, double* low, double* high) {
    *low = 0;
    *high = 0;
    for (double v : values) {
        *low = std::min(*low, v);
        *high = std::max(*high, v);
    }
    if (*high - *low < 1e-12) *high = *low + 1;
}

struct Plot {
    double x, y, w, h;   // the plotting area
    double low, high;    // the value range
    double ValueY(double v) const { return y + h - (v - low) / (high - low) * h; }
    double ValueX(double v) const { return x + (v - low) / (high - low) * w; }
};

// One slice per series (their totals over the categories), or per category for a single series;
// negative values take no room.
void S_PaintPie(cairo_t* cr, const kitcore::ChartShown& chart, const Box& area) {
    bool bySeries = chart.rows > 1;
    std::vector<double> slices(static_cast<size_t>(bySeries ? chart.rows : chart.cols), 0);
    for (int r = 0; r < chart.rows; ++r)
        for (int c = 0; c < chart.cols; ++c)
            slices[static_cast<size_t>(bySeries ? r : c)] += std::max(0.0, chart.values[static_cast<size_t>(r * chart.cols + c)]);
    const std::vector<std::string>& labels = bySeries ? chart.rowLabels : chart.colLabels;
    double total = 0;
    for (double v : slices) total += v;
    if (total <= 0) return;
    double radius = std::max(4, std::min(area.w, area.h) / 2 - 18);
    double cx = area.x + area.w / 2.0, cy = area.y + area.h / 2.0, angle = -M_PI / 2;
    for (size_t i = 0; i < slices.size(); ++i) {
        double sweep = 2 * M_PI * slices[i] / total;
        if (sweep <= 0) continue;
        S_Set(cr, S_SeriesColour(static_cast<int>(i)));
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, radius, angle, angle + sweep);
        cairo_close_path(cr);
        cairo_fill(cr);
        double mid = angle + sweep / 2;
        S_ChartLabel(cr, cx + radius * 0.6 * std::cos(mid), cy + radius * 0.6 * std::sin(mid) - 6, labels[i], 1);
        angle += sweep;
    }
}

void S_PaintBars(cairo_t* cr, const kitcore::ChartShown& chart, const Series& s, const Plot& p, bool horizontal, bool stacked) {
    double span = (horizontal ? p.h : p.w) / std::max(1, s.cols);
    double barWidth = stacked ? span * 0.6 : span * 0.8 / std::max(1, s.rows);
    for (int c = 0; c < s.cols; ++c) {
        for (int r = 0; r < s.rows; ++r) {
            double from = (horizontal ? p.y : p.x) + c * span + span * (stacked ? 0.2 : 0.1) + (stacked ? 0 : r * barWidth);
            S_Set(cr, S_SeriesColour(r));
            if (horizontal) {
                double a = p.ValueX(s.base(r, c)), b = p.ValueX(s.at(r, c));
                cairo_rectangle(cr, std::min(a, b), from, std::fabs(b - a), barWidth);
            } else {
                double a = p.ValueY(s.base(r, c)), b = p.ValueY(s.at(r, c));
                cairo_rectangle(cr, from, std::min(a, b), barWidth, std::fabs(b - a));
            }
            cairo_fill(cr);
        }
        double mid = (horizontal ? p.y : p.x) + (c + 0.5) * span;
        const std::string& label = chart.colLabels[static_cast<size_t>(c)];
        if (horizontal) S_ChartLabel(cr, p.x - 4, mid - 6, label, 2);
        else S_ChartLabel(cr, mid, p.y + p.h + 3, label, 1);
    }
}

// Lines, areas and scatter points; xs gives each category's x value (null: evenly spaced).
void S_PaintPoints(cairo_t* cr, const kitcore::ChartShown& chart, const Series& s, const Plot& p, int type,
                   const std::vector<double>* xs) {
    double xLow = 0, xHigh = std::max(1, s.cols - 1);
    if (xs) S_Range(*xs, &xLow, &xHigh);
    auto X = [&](int c) {
        double v = xs ? (*xs)[static_cast<size_t>(c)] : c;
        return p.x + 6 + (v - xLow) / (xHigh - xLow) * (p.w - 12);
    };
    std::vector<int> order(static_cast<size_t>(s.cols));
    for (int c = 0; c < s.cols; ++c) order[static_cast<size_t>(c)] = c;
    if (xs) std::sort(order.begin(), order.end(), [&](int a, int b) { return (*xs)[static_cast<size_t>(a)] < (*xs)[static_cast<size_t>(b)]; });
    for (int r = s.rows - 1; r >= 0; --r) {
        cairo_new_path(cr);   // a label leaves its place as the current point: no line from there
        S_Set(cr, S_SeriesColour(r));
        if (type == kArea && s.cols == 1) {
            // One category: stacked series are bands across the plot; series side by side each
            // take a slot of their own, so a larger one never hides the others.
            bool stacked = false;
            for (int q = 0; q < s.rows; ++q) stacked |= s.base(q, 0) != 0;
            double slot = stacked ? p.w - 12 : (p.w - 12) / std::max(1, s.rows);
            double a = p.ValueY(s.base(r, 0)), b = p.ValueY(s.at(r, 0));
            cairo_rectangle(cr, p.x + 6 + (stacked ? 0 : r * slot), std::min(a, b), slot, std::fabs(b - a));
            cairo_fill(cr);
        } else if (type == kArea) {
            for (size_t i = 0; i < order.size(); ++i) cairo_line_to(cr, X(order[i]), p.ValueY(s.at(r, order[i])));
            for (size_t i = order.size(); i-- > 0;) cairo_line_to(cr, X(order[i]), p.ValueY(s.base(r, order[i])));
            cairo_close_path(cr);
            cairo_fill(cr);
        } else if (type == kLine || type == kXYLine) {
            cairo_set_line_width(cr, 2);
            for (size_t i = 0; i < order.size(); ++i) cairo_line_to(cr, X(order[i]), p.ValueY(s.at(r, order[i])));
            cairo_stroke(cr);
        }
        if (type != kArea)
            for (int c = 0; c < s.cols; ++c) {
                cairo_rectangle(cr, X(c) - 3, p.ValueY(s.at(r, c)) - 3, 6, 6);
                cairo_fill(cr);
            }
    }
    if (!xs)
        for (int c = 0; c < s.cols; ++c) S_ChartLabel(cr, X(c), p.y + p.h + 3, chart.colLabels[static_cast<size_t>(c)], 1);
}

// The series' names down the right side; the width they take.
int S_PaintLegend(cairo_t* cr, const kitcore::ChartShown& chart, int firstRow, const Box& area) {
    int widest = 0;
    for (int r = firstRow; r < chart.rows; ++r) {
        const std::string& name = chart.rowLabels[static_cast<size_t>(r)];
        if (name.empty()) continue;
        int y = area.y + 4 + (r - firstRow) * 16;
        S_Set(cr, S_SeriesColour(r - firstRow));
        cairo_rectangle(cr, area.x + area.w - 90, y + 3, 9, 9);
        cairo_fill(cr);
        widest = std::max(widest, 96);
        S_ChartLabel(cr, area.x + area.w - 78, y, name);
    }
    return widest;
}

void S_PaintAxes(cairo_t* cr, const Plot& p, bool horizontal) {
    S_Set(cr, kAxis);
    cairo_set_line_width(cr, 1);
    if (horizontal) {
        double zero = std::round(p.ValueX(0)) + 0.5;
        cairo_move_to(cr, zero, p.y);
        cairo_line_to(cr, zero, p.y + p.h);
    } else {
        double zero = std::round(p.ValueY(0)) + 0.5;
        cairo_move_to(cr, p.x, zero);
        cairo_line_to(cr, p.x + p.w, zero);
    }
    cairo_stroke(cr);
    char text[32];
    std::snprintf(text, sizeof text, "%g", p.high);
    if (horizontal) S_ChartLabel(cr, p.x + p.w, p.y + p.h + 3, text, 2);
    else S_ChartLabel(cr, p.x - 4, p.y - 6, text, 2);
}

}  // namespace

void PaintChart(cairo_t* cr, KitObject* k, const Box& box) {
    kitcore::ChartShown chart = kitcore::ChartShownOf(k->self);
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    Box area{box.x + 4, box.y + 4, box.w - 8, box.h - 8};
    if (!chart.label.empty()) {
        S_ChartLabel(cr, box.x + box.w / 2.0, area.y, chart.label, 1);
        area.y += 18;
        area.h -= 18;
    }
    bool xy = chart.type == kXYLine || chart.type == kXYScatter;
    int firstRow = xy && chart.rows > 1 ? 1 : 0;
    if (chart.rows > firstRow && chart.cols > 0) {
        if (chart.type == kPie) {
            S_PaintPie(cr, chart, area);
        } else {
            area.w -= S_PaintLegend(cr, chart, firstRow, area);
            bool relative = chart.style == kRelative && !xy, stacked = (chart.style == kCumulative || relative) && !xy;
            Series s = S_Stack(chart, firstRow, stacked, relative);
            std::vector<double> ends = s.top;
            ends.insert(ends.end(), s.bottom.begin(), s.bottom.end());
            Plot p{area.x + 44.0, area.y + 8.0, area.w - 52.0, area.h - 28.0, 0, 0};
            S_Range(ends, &p.low, &p.high);
            bool horizontal = chart.type == kHorzBar;
            if (chart.type == kVertBar || horizontal) {
                if (horizontal) p = Plot{area.x + 70.0, area.y + 4.0, area.w - 78.0, area.h - 22.0, p.low, p.high};
                S_PaintBars(cr, chart, s, p, horizontal, stacked);
            } else {
                std::vector<double> xs(chart.values.begin(), chart.values.begin() + chart.cols);
                S_PaintPoints(cr, chart, s, p, chart.type, firstRow ? &xs : nullptr);
            }
            S_PaintAxes(cr, p, horizontal);
        }
    }
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 0.62, 0.62, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, box.x + 0.5, box.y + 0.5, box.w - 1, box.h - 1);
    cairo_stroke(cr);
}

}  // namespace kitdraw
