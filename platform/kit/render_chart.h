// The chart's painter: the values a chart last showed (taken at CHART_Redraw) drawn by its type and
// style, with its label, category labels and series legend, inside the chart's box.
#pragma once

#include "platform/kit/render.h"

#include <string>
#include <vector>

namespace kitcore {
// What a chart shows: rows are series, columns categories (values row after row).
struct ChartShown {
    int type = 1, style = 0, rows = 0, cols = 0;
    std::vector<double> values;
    std::string label;
    std::vector<std::string> rowLabels, colLabels;
};
// The chart's state as of its last CHART_Redraw (nothing before it).
ChartShown ChartShownOf(const void* chart);
}  // namespace kitcore

namespace kitdraw {
void PaintChart(cairo_t* cr, KitObject* chart, const Box& box);
}  // namespace kitdraw
