// The chart painter: bars, stacks and pie slices drawn where the values put them, background
// where none, nothing outside the chart's box, and nothing before the chart's first redraw.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char* kChartScript = R"(
module CHARTPICS
window Charts {
    title = "Chart" width = 400 height = 240
    Chart Sales { x = 0 y = 0 width = 300 height = 200 }
}
)";

constexpr int kTitle = 24;   // the picture's title bar above the window

struct ChartRender : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("kitchart");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kChartScript, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(dir_ + "/CHARTPICS.dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile((dir_ + "/CHARTPICS.dat").c_str()), 1);
        window_ = WIN_Load("CHARTPICS", "Charts");
        ASSERT_NE(window_, nullptr);
        WIN_Show(window_);
        chart_ = kit::Find("Charts.Sales");
        ASSERT_NE(chart_, nullptr);
    }
    void TearDown() override {
        kit::Reset();
        std::filesystem::remove_all(dir_);
    }
    // Sets rows x 3 values, a type and a style, redraws and takes a picture.
    void Show(int rows, const double* values, int type, int style) {
        CHART_SetNRows(chart_, rows);
        CHART_SetNCols(chart_, 3);
        CHART_Data data{values, 0, sizeof(double), 0, 7};
        CHART_SetData(chart_, &data);
        CHART_Format format{static_cast<int16_t>(type), static_cast<int16_t>(style), 0, 0};
        CHART_SetFormat(chart_, &format);
        CHART_Redraw(chart_);
        Snap();
    }
    void Snap() {
        std::string path = dir_ + "/chart.png";
        ASSERT_TRUE(kit::RunCommand("snap Charts " + path));
        cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(s);
        width_ = cairo_image_surface_get_width(s);
        stride_ = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        pixels_.assign(data, data + static_cast<size_t>(stride_ * cairo_image_surface_get_height(s)));
        cairo_surface_destroy(s);
    }
    // The colour at a point of the window (0xRRGGBB).
    uint32_t At(int x, int y) const {
        uint32_t c = 0;
        std::memcpy(&c, pixels_.data() + static_cast<size_t>((y + kTitle) * stride_ + x * 4), 4);
        return c & 0xFFFFFFu;
    }
    std::string dir_;
    void* window_ = nullptr;
    void* chart_ = nullptr;
    int width_ = 0, stride_ = 0;
    std::vector<unsigned char> pixels_;
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFirst = 0x3366CC;    // the first series' colour
constexpr uint32_t kSecond = 0xD95419;   // the second's

// Bars of 1, 2 and 4 side by side: the plot runs from y 12 (4) to 176 (0), categories 80 wide from
// x 48. The first bar fills its bottom quarter only; the third reaches the top.
TEST_F(ChartRender, VerticalBarsStandWhereTheirValuesPutThem) {
    const double values[] = {1, 2, 4};
    Show(1, values, 1, 0);
    EXPECT_EQ(At(88, 160), kFirst);
    EXPECT_EQ(At(88, 100), kWhite);   // above the first bar
    EXPECT_EQ(At(248, 20), kFirst);
    EXPECT_EQ(At(250, 190), kWhite);  // below the axis
    EXPECT_NE(At(350, 100), kWhite);  // the window beside the chart is not painted
    EXPECT_NE(At(350, 100), kFirst);
}

// Two series stacked: the second series sits on top of the first in each category.
TEST_F(ChartRender, CumulativeBarsStackTheSeries) {
    const double values[] = {1, 1, 1, 1, 1, 1};
    Show(2, values, 1, 1);
    EXPECT_EQ(At(88, 150), kFirst);    // 0..1 of 0..2: the lower half
    EXPECT_EQ(At(88, 40), kSecond);    // 1..2: the upper half
    const double relative[] = {1, 3, 1, 3, 1, 3};
    Show(2, relative, 1, 2);           // each category to 100: the first series a quarter
    EXPECT_EQ(At(88, 160), kFirst);
    EXPECT_EQ(At(88, 100), kSecond);
}

// A pie of three equal slices: its centre is drawn, its corners are background; negative values
// in bars stay inside the box.
TEST_F(ChartRender, PieAndNegativeBarsStayInsideTheBox) {
    const double values[] = {1, 1, 1};
    Show(1, values, 0, 2);
    EXPECT_EQ(At(150 + 20, 100 - 20), kFirst);   // the first slice starts at the top, clockwise
    EXPECT_EQ(At(10, 190), kWhite);
    const double negative[] = {-1e300, 5, 1e300};
    Show(1, negative, 2, 0);
    EXPECT_NE(At(350, 100), kFirst);
    EXPECT_NE(At(150, 210), kFirst);
}

// A line chart with labelled series draws its points and lines only: nothing runs from the legend
// to the first point.
TEST_F(ChartRender, LinesStartAtTheirFirstPoint) {
    CHART_SetRowLabel(chart_, 1, "First");
    CHART_SetRowLabel(chart_, 2, "Second");
    const double values[] = {1, 1, 1, 2, 2, 2};
    Show(2, values, 4, 0);
    for (int x = 120; x < 190; ++x) EXPECT_NE(At(x, 20), kSecond) << x;   // between the top series' start and the legend
}

// An area over one category is a band across the plot: 0..1 of 0..2 in the first colour, 1..2 in
// the second.
TEST_F(ChartRender, AnAreaOfOneCategoryIsABand) {
    CHART_SetNRows(chart_, 2);
    CHART_SetNCols(chart_, 1);
    const double values[] = {1, 1};
    CHART_Data data{values, 0, sizeof(double), 0, 7};
    CHART_SetData(chart_, &data);
    CHART_Format format{3, 1, 0, 0};
    CHART_SetFormat(chart_, &format);
    CHART_Redraw(chart_);
    Snap();
    EXPECT_EQ(At(150, 150), kFirst);
    EXPECT_EQ(At(150, 40), kSecond);
}

// Until the chart is redrawn with data, its area is blank.
TEST_F(ChartRender, ANewChartIsBlank) {
    Snap();
    EXPECT_EQ(At(88, 160), kWhite);
    EXPECT_EQ(At(248, 20), kWhite);
}

}  // namespace
