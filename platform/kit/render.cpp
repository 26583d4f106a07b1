// Painting a window of the kit's tree with cairo and pango: frames, panels, labels, fields with
// caret and selection, buttons, check and radio buttons, choice boxes, list boxes and grids with
// headings and selection, tree views, notebooks, menu bars, tool bars, help lines and scroll
// bars. Cells and nodes show what the program's drawing procedure draws for them.
#include "platform/kit/draw.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"
#include "platform/kit/render_chart.h"
#include "platform/kit/tview_detail.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <strings.h>

using kitcore::IsA;
using kitcore::K;

namespace kitdraw {

namespace {

struct Rgb {
    double r, g, b;
};

constexpr Rgb kFace{0.93, 0.93, 0.92};
constexpr Rgb kField{1, 1, 1};
constexpr Rgb kTextColour{0.1, 0.1, 0.1};
constexpr Rgb kGrey{0.55, 0.55, 0.55};
constexpr Rgb kBorder{0.62, 0.62, 0.6};
constexpr Rgb kSelectColour{0.21, 0.46, 0.84};
constexpr Rgb kHeading{0.86, 0.86, 0.85};
constexpr Rgb kTitle{0.24, 0.35, 0.55};

void S_Colour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

bool g_toolkit = false;   // a toolkit shares the fonts: it releases them itself

// Whether the process runs threads besides this one (a server's workers may still draw text while
// it ends).
bool S_OtherThreadsRun() {
    std::error_code error;
    auto tasks = std::filesystem::directory_iterator("/proc/self/task", error);
    if (error) return true;
    return std::distance(tasks, std::filesystem::directory_iterator()) > 1;
}

// The font caches are released when the program ends, so a leak check sees only the program's
// own blocks. Never under another thread's feet: the caches assert that nobody holds a font.
void S_ReleaseFonts() {
    if (g_toolkit || S_OtherThreadsRun()) return;
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

PangoLayout* S_NewLayout(cairo_t* cr) {
    static bool registered = (std::atexit(S_ReleaseFonts), true);
    (void)registered;
    return pango_cairo_create_layout(cr);
}

bool S_Rgb(void* colour, Rgb* out) {
    KitObject* c = colour && kitcore::IsLive(colour) ? K(colour) : nullptr;
    if (!c || !IsA(colour, CLR_Class())) return false;
    *out = Rgb{c->rgb.red / 255.0, c->rgb.green / 255.0, c->rgb.blue / 255.0};
    return true;
}

void S_Fill(cairo_t* cr, const Box& b, const Rgb& c) {
    S_Colour(cr, c);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_fill(cr);
}

void S_Outline(cairo_t* cr, const Box& b, const Rgb& c) {
    S_Colour(cr, c);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, b.x + 0.5, b.y + 0.5, b.w - 1, b.h - 1);
    cairo_stroke(cr);
}

// A caption as drawn: each "&" that marks a mnemonic letter left out ("&&" draws one "&"); the
// marked letter's byte offset in what is drawn goes to *marked (-1 when none).
std::string S_Plain(const std::string& text, int* marked = nullptr) {
    std::string out;
    if (marked) *marked = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (marked && *marked < 0 && i + 1 < text.size()) {
            *marked = static_cast<int>(out.size());
        }
    }
    return out;
}

// The face text is drawn in: the kit's proportional one, or a fixed-width one while a text field
// with the attribute `fixed` (a report whose columns line up) is painted.
bool g_fixedFace = false;

const char* S_Face(bool bold) {
    if (g_fixedFace) return bold ? "Monospace Bold 9" : "Monospace 9";
    return bold ? "Sans Bold 9" : "Sans 9";
}

// Whether a laid-out text's first line reads right to left (its first strong letter's direction).
bool S_RightToLeft(PangoLayout* layout) {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    return line && line->resolved_dir == PANGO_DIRECTION_RTL;
}

// Draws one line of text in a box: align 0 left, 1 centre, 2 right; clipped to the box. The
// character at byte `underline` (a mnemonic's letter) is underlined.
void S_DrawText(cairo_t* cr, const Box& b, const std::string& text, const Rgb& c, int align = 0, bool bold = false,
                int underline = -1) {
    if (text.empty() || b.w <= 0 || b.h <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    cairo_clip(cr);
    PangoLayout* layout = S_NewLayout(cr);
    PangoFontDescription* font = pango_font_description_from_string(S_Face(bold));
    pango_layout_set_font_description(layout, font);
    std::string line = text.substr(0, text.find('\n'));
    pango_layout_set_text(layout, line.c_str(), -1);
    if (underline >= 0 && static_cast<size_t>(underline) < line.size()) {
        PangoAttrList* attrs = pango_attr_list_new();
        PangoAttribute* under = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        under->start_index = static_cast<guint>(underline);
        under->end_index = static_cast<guint>(os::Utf8NextGrapheme(line, static_cast<size_t>(underline)));
        pango_attr_list_insert(attrs, under);
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // A left-aligned text whose first strong letter is right-to-left and that is wider than the box
    // shows its start: the box cuts it on the left, where it ends.
    if (align == 0 && w > b.w - 8 && S_RightToLeft(layout)) align = 2;
    int x = align == 1 ? b.x + (b.w - w) / 2 : align == 2 ? b.x + b.w - w - 4 : b.x + 4;
    S_Colour(cr, c);
    cairo_move_to(cr, x, b.y + (b.h - h) / 2);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_restore(cr);
}

// A caption (a button's, a label's, a group box's, a menu title's) with its mnemonic letter
// underlined.
void S_DrawCaption(cairo_t* cr, const Box& b, const std::string& caption, const Rgb& c, int align = 0) {
    int marked = -1;
    std::string text = S_Plain(caption, &marked);
    S_DrawText(cr, b, text, c, align, false, marked);
}

int S_TextPixels(cairo_t* cr, const std::string& text) {
    PangoLayout* layout = S_NewLayout(cr);
    PangoFontDescription* font = pango_font_description_from_string(S_Face(false));
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, text.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    pango_font_description_free(font);
    g_object_unref(layout);
    return w;
}

}  // namespace
}  // namespace kitdraw

int FONT_DrawnTextWidth(const char* text) {
    if (!text || !*text) return 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    int width = kitdraw::S_TextPixels(cr, text);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return width;
}

namespace kitdraw {
namespace {

// A text's lines broken where pango breaks them to fit the width (between words, else between
// graphemes of a word wider than the width; never between a letter and its marks), as byte ranges
// of the text without the blanks a line broke at; a line break ends a line.
std::vector<TextSpan> S_WrapSpans(cairo_t* cr, const std::string& text, int width) {
    std::vector<TextSpan> lines;
    PangoLayout* layout = S_NewLayout(cr);
    PangoFontDescription* font = pango_font_description_from_string(S_Face(false));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_width(layout, std::max(1, width) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    size_t from = 0;
    while (from <= text.size()) {
        size_t to = std::min(text.find('\n', from), text.size());
        std::string paragraph = text.substr(from, to - from);
        pango_layout_set_text(layout, paragraph.c_str(), static_cast<int>(paragraph.size()));
        for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
            const auto* line = static_cast<const PangoLayoutLine*>(l->data);
            size_t start = static_cast<size_t>(line->start_index), end = start + static_cast<size_t>(line->length);
            while (end > start && paragraph[end - 1] == ' ' && l->next) --end;   // the blank the line broke at
            lines.push_back({from + start, from + end});
        }
        from = to + 1;
    }
    g_object_unref(layout);
    return lines;
}

// A multi-line field's lines as drawn in its box: broken to the width left of its scroll bar
// when they do not all fit.
constexpr int kFieldLine = 15;
int S_FieldRows(const Box& box) { return std::max(1, (box.h - 6) / kFieldLine); }

std::vector<TextSpan> S_FieldSpans(cairo_t* cr, const std::string& text, const Box& box) {
    std::vector<TextSpan> lines = S_WrapSpans(cr, text, box.w - 10);
    if (static_cast<int>(lines.size()) > S_FieldRows(box)) lines = S_WrapSpans(cr, text, box.w - 10 - 17);
    return lines;
}

int S_LineOf(const std::vector<TextSpan>& lines, size_t offset) {
    for (size_t i = lines.size(); i-- > 0;)
        if (lines[i].start <= offset) return static_cast<int>(i);
    return 0;
}

std::map<KitObject*, int> g_fieldCaret;   // the caret of each multi-line field when last drawn
std::map<KitObject*, int> g_fieldScroll;  // how far each one-line field's text is scrolled, in pixels

// A one-line field's text as laid out: the text shown (a secret field's one star per grapheme),
// its pango layout in the field's face, and where the layout's left edge is drawn so that the
// caret stays in view (the text scrolled sideways when it is wider than the field).
struct OneLine {
    std::string shown;
    std::vector<size_t> starts;   // a secret field's grapheme starts in the field's text
    PangoLayout* layout = nullptr;
    int left = 0;                 // the layout's x in the cairo context
    int width = 0;
    OneLine() = default;
    OneLine(const OneLine&) = delete;
    OneLine& operator=(const OneLine&) = delete;
    ~OneLine() {
        if (layout) g_object_unref(layout);
    }
    // A byte position of the field's text as a byte index of what is shown.
    int Shown(size_t at) const {
        if (starts.empty()) return static_cast<int>(std::min(at, shown.size()));
        return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
    }
};

bool S_Secret(const KitObject* k) {
    auto it = k->attrs.find("secret");
    return it != k->attrs.end() && it->second != "0" && !it->second.empty();
}

int S_CaretPixel(const OneLine& line, size_t at) {
    PangoRectangle strong;
    pango_layout_get_cursor_pos(line.layout, line.Shown(at), &strong, nullptr);
    return strong.x / PANGO_SCALE;
}

// Lays out a one-line field's text in `inner` (its box less its frame): a text that fits is drawn
// from the left, or from the right when its first strong letter is right-to-left, so a reader sees
// its start; a wider one is scrolled so that the caret (of a focused field) stays in view.
void S_LayOutLine(cairo_t* cr, KitObject* k, const Box& inner, const std::string& text, bool caret, OneLine* line) {
    std::string first = text.substr(0, text.find('\n'));
    if (S_Secret(k)) {
        for (size_t at = 0; at < first.size(); at = os::Utf8NextGrapheme(first, at)) line->starts.push_back(at);
        line->starts.push_back(first.size());
        line->shown.assign(line->starts.size() - 1, '*');
    } else {
        line->shown = first;
    }
    line->layout = S_NewLayout(cr);
    PangoFontDescription* font = pango_font_description_from_string(S_Face(false));
    pango_layout_set_font_description(line->layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(line->layout, line->shown.c_str(), -1);
    int h = 0;
    pango_layout_get_pixel_size(line->layout, &line->width, &h);
    int room = std::max(1, inner.w - 8);
    bool rtl = S_RightToLeft(line->layout);
    int& scroll = g_fieldScroll[k];
    if (line->width <= room) {
        scroll = rtl ? line->width - room : 0;
    } else {
        if (!caret) scroll = rtl ? line->width - room : 0;
        scroll = std::clamp(scroll, 0, line->width - room);
        if (caret) {
            int x = S_CaretPixel(*line, std::min<size_t>(static_cast<size_t>(std::max(0, TED_GetCursor(k->self))), first.size()));
            if (x < scroll) scroll = x;
            else if (x > scroll + room - 1) scroll = x - room + 1;
        }
    }
    line->left = inner.x + 4 - scroll;
}


void S_Bevel(cairo_t* cr, const Box& b, bool pressed) {
    S_Fill(cr, b, pressed ? Rgb{0.8, 0.8, 0.79} : Rgb{0.97, 0.97, 0.96});
    S_Outline(cr, b, kBorder);
}

bool S_Focused(KitObject* k) { return kitcore::FocusObject() == k->self; }

std::string S_Unquote(const std::string& item) {
    std::string out;
    for (size_t i = 1; i + 1 < item.size(); ++i) {
        if (item[i] == '\\' && i + 2 < item.size()) {
            ++i;
            out += item[i] == 'n' ? '\n' : item[i];
            continue;
        }
        out += item[i];
    }
    return out;
}

// What a procedure drew for a cell or node: its texts (joined) and the last colour it chose. A
// text's lines stay apart only where they are drawn one under another (a heading); elsewhere they
// stand side by side on the cell's one line.
std::string S_DrawnText(void* object, int row, int col, TVIEW_Node* node, Rgb* colour, bool* coloured, bool lines = false) {
    std::string text;
    for (const std::string& item : kitcore::DrawItems(object, row, col, node)) {
        if (!item.empty() && item.front() == '"') {
            text += (text.empty() ? "" : " ") + S_Unquote(item);
        } else if (item.rfind("colour(", 0) == 0) {
            int r = 0, g = 0, b = 0;
            if (std::sscanf(item.c_str(), "colour(%d,%d,%d)", &r, &g, &b) == 3) {
                *colour = Rgb{r / 255.0, g / 255.0, b / 255.0};
                *coloured = true;
            }
        }
    }
    if (!lines) std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// A heading's lines, one under another from the top of its row: as many as the row holds.
void S_HeadingText(cairo_t* cr, const Box& cell, const std::string& text) {
    std::vector<std::string> lines;
    for (size_t from = 0;; from = text.find('\n', from) + 1) {
        lines.push_back(text.substr(from, text.find('\n', from) - from));
        if (text.find('\n', from) == std::string::npos) break;
    }
    if (lines.size() == 1) {
        S_DrawText(cr, cell, text, kTextColour, 0, true);
        return;
    }
    int shown = std::min(static_cast<int>(lines.size()), HeadingLines(cell.h));
    int top = cell.y + (cell.h - shown * kHeadingLine) / 2;
    for (int i = 0; i < shown; ++i)
        S_DrawText(cr, Box{cell.x, top + i * kHeadingLine, cell.w, kHeadingLine}, lines[static_cast<size_t>(i)], kTextColour, 0, true);
}

struct Grid {
    bool headings = false;
    int headingH = 0;   // the heading row's height (0 without headings)
    int firstCol = 1;
    std::vector<std::pair<int, int>> cols;   // column, x offset
    std::vector<int> widths;
    int firstRow = 1;
    int rowsShown = 0;
};

Grid S_Grid(KitObject* k, const Box& box) {
    Grid g;
    void* o = k->self;
    g.headings = kitcore::LboxRowHasContent(o, 0);
    g.firstCol = kitcore::LboxColHasContent(o, 0) ? 0 : 1;
    int x = 0;
    for (int c = g.firstCol; c <= LBOX_GetNCols(o) && x < box.w; ++c) {
        int w = c == 0 ? 60 : LBOX_GetDrawnColWidth(o, c);
        if (LBOX_GetNCols(o) == 1 || (c == LBOX_GetNCols(o) && x + w < box.w - 18)) w = std::max(w, box.w - 18 - x);
        g.cols.emplace_back(c, x);
        g.widths.push_back(w);
        x += w;
    }
    if (g.headings) {
        int lines = 1;
        for (const auto& [c, x] : g.cols) lines = std::max(lines, TextLines(LBOX_GetText(o, 0, c)));
        g.headingH = HeadingHeight(lines);
    }
    g.firstRow = std::min(FirstRow(k), std::max(1, LBOX_GetNRows(o)));
    int space = box.h - 2 - g.headingH;
    g.rowsShown = std::max(0, space / kRowHeight);
    return g;
}

void S_ScrollBar(cairo_t* cr, const Box& b, int first, int shown, int total) {
    Box bar{b.x + b.w - 17, b.y + 1, 16, b.h - 2};
    S_Fill(cr, bar, Rgb{0.9, 0.9, 0.89});
    if (total <= 0) return;
    int thumbH = std::max(16, bar.h * std::min(shown, total) / total);
    int thumbY = bar.y + (bar.h - thumbH) * (first - 1) / std::max(1, total - shown);
    S_Fill(cr, Box{bar.x + 3, std::min(thumbY, bar.y + bar.h - thumbH), 10, thumbH}, Rgb{0.68, 0.68, 0.66});
}

// A scroller's bars: the track, and the thumb as large as the part shown, where it is scrolled to.
void S_PanelBars(cairo_t* cr, const WindowLayout::Scroller& sc) {
    const Rgb track{0.9, 0.9, 0.89}, thumb{0.68, 0.68, 0.66};
    if (sc.vertical) {
        Box bar{sc.view.x + sc.view.w, sc.box.y, kPanelBar, sc.view.h};
        S_Fill(cr, bar, track);
        Thumb t = ThumbOf(bar.h, sc.object->scrollY, sc.view.h, sc.contentH);
        S_Fill(cr, Box{bar.x + 3, bar.y + t.at, kPanelBar - 6, t.length}, thumb);
    }
    if (sc.horizontal) {
        Box bar{sc.box.x, sc.view.y + sc.view.h, sc.view.w, kPanelBar};
        S_Fill(cr, bar, track);
        Thumb t = ThumbOf(bar.w, sc.object->scrollX, sc.view.w, sc.contentW);
        S_Fill(cr, Box{bar.x + t.at, bar.y + 3, t.length, kPanelBar - 6}, thumb);
    }
    if (sc.vertical && sc.horizontal) S_Fill(cr, Box{sc.view.x + sc.view.w, sc.view.y + sc.view.h, kPanelBar, kPanelBar}, track);
}

// An open cell editor over its cell: the text being typed, with the editor's selection and caret
// while the list has the focus.
void S_PaintCellEditor(cairo_t* cr, KitObject* k, const Box& box) {
    void* o = k->self;
    if (!LBOX_IsEditorOpen(o)) return;
    int row = 0, col = 0;
    LBOX_GetEditCell(o, &row, &col);
    Box cell;
    if (!CellBox(k, box, row, col, &cell)) return;
    S_Fill(cr, cell, Rgb{1, 1, 0.85});
    S_Colour(cr, kSelectColour);
    cairo_rectangle(cr, cell.x + 0.5, cell.y + 0.5, cell.w - 1, cell.h - 1);
    cairo_stroke(cr);
    std::string text = LBOX_GetEditText(o);
    int start = 0, end = 0, cursor = static_cast<int>(text.size());
    void* editor = LBOX_GetEditor(o);
    if (editor && kitcore::IsLive(editor) && IsA(editor, TED_Class())) {
        TED_GetSel(editor, &start, &end);
        cursor = TED_GetCursor(editor);
    }
    const bool focused = S_Focused(k) || (editor && kitcore::FocusObject() == editor);
    cairo_save(cr);
    cairo_rectangle(cr, cell.x, cell.y, cell.w, cell.h);
    cairo_clip(cr);
    if (focused && end > start && start >= 0 && static_cast<size_t>(end) <= text.size()) {
        int x0 = S_TextPixels(cr, text.substr(0, static_cast<size_t>(start)));
        int x1 = S_TextPixels(cr, text.substr(0, static_cast<size_t>(end)));
        S_Fill(cr, Box{cell.x + 4 + x0, cell.y + 3, x1 - x0, cell.h - 6}, Rgb{0.7, 0.8, 0.95});
    }
    S_DrawText(cr, cell, text, kTextColour);
    if (focused) {
        cursor = std::clamp(cursor, 0, static_cast<int>(text.size()));
        S_Colour(cr, kTextColour);
        cairo_rectangle(cr, cell.x + 4 + S_TextPixels(cr, text.substr(0, static_cast<size_t>(cursor))), cell.y + 3, 1, cell.h - 6);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void S_PaintList(cairo_t* cr, KitObject* k, const Box& box) {
    void* o = k->self;
    // Drawing passes through the event cell; the program's own is kept.
    LBOX_Cell eventCell{};
    LBOX_GetEventCell(o, &eventCell);
    struct Restore {
        void* lbox;
        LBOX_Cell cell;
        ~Restore() {
            if (kitcore::IsLive(lbox)) kitcore::SetLboxEventCell(lbox, cell.row, cell.col);
        }
    } restore{o, eventCell};
    S_Fill(cr, box, kField);
    Grid g = S_Grid(k, box);
    cairo_save(cr);
    cairo_rectangle(cr, box.x + 1, box.y + 1, box.w - 2, box.h - 2);
    cairo_clip(cr);
    int y = box.y + 1;
    if (g.headings) {
        for (size_t i = 0; i < g.cols.size(); ++i) {
            Box cell{box.x + 1 + g.cols[i].second, y, g.widths[i], g.headingH};
            Rgb colour = kTextColour;
            bool coloured = false;
            std::string text = S_DrawnText(o, 0, g.cols[i].first, nullptr, &colour, &coloured, true);
            S_Bevel(cr, cell, false);
            S_HeadingText(cr, cell, text);
        }
        y += g.headingH;
    }
    int rows = LBOX_GetNRows(o);
    LBOX_Cell cur = LBOX_GetCur(o);
    for (int r = g.firstRow; r <= rows && r < g.firstRow + g.rowsShown && kitcore::IsLive(o); ++r) {
        for (size_t i = 0; i < g.cols.size() && kitcore::IsLive(o); ++i) {
            int c = g.cols[i].first;
            Box cell{box.x + 1 + g.cols[i].second, y, g.widths[i], kRowHeight};
            bool selected = LBOX_IsSelected(o, r, c) != 0;
            // The cell's own colours (the program's ranges of cell attributes) under what its
            // procedure draws; the selection over them.
            LBOX_CellAttr attr{};
            LBOX_GetCellAttr(o, r, c, &attr);
            Rgb back = kField;
            bool backed = S_Rgb(attr.bg, &back);
            Rgb colour = kTextColour;
            S_Rgb(attr.fg, &colour);
            if (selected) colour = Rgb{1, 1, 1};
            bool coloured = false;
            std::string text = S_DrawnText(o, r, c, nullptr, &colour, &coloured);
            if (c == 0) S_Bevel(cr, cell, false);
            if (backed && !selected) S_Fill(cr, cell, back);
            if (selected) S_Fill(cr, cell, kSelectColour);
            if (selected && coloured) colour = Rgb{1, 1, 1};
            S_DrawText(cr, cell, text, colour);
            S_Colour(cr, Rgb{0.9, 0.9, 0.9});
            cairo_rectangle(cr, cell.x + 0.5, cell.y + 0.5, cell.w - 1, cell.h - 1);
            cairo_stroke(cr);
            if (S_Focused(k) && cur.row == r && cur.col == c) {
                S_Colour(cr, kTextColour);
                double dash = 1;
                cairo_set_dash(cr, &dash, 1, 0);
                cairo_rectangle(cr, cell.x + 1.5, cell.y + 1.5, cell.w - 3, cell.h - 3);
                cairo_stroke(cr);
                cairo_set_dash(cr, nullptr, 0, 0);
            }
        }
        y += kRowHeight;
    }
    S_PaintCellEditor(cr, k, box);
    cairo_restore(cr);
    if (rows > g.rowsShown) S_ScrollBar(cr, box, g.firstRow, g.rowsShown, rows);
    S_Outline(cr, box, S_Focused(k) ? kSelectColour : kBorder);
}

// Where a tree view's rows lie: in tree mode the shown nodes indented by depth; in the detail
// mode a heading row of the columns, then the root's children one per row.
struct TreeGeom {
    bool detail = false;
    std::vector<std::pair<TVIEW_Node*, int>> rows;   // node, depth
    std::vector<int> colX, colW;                     // detail columns, x from the box's inner left
    int headingH = 0;                                // the detail mode's heading row
    int top = 0;                                     // y of the first row
    int first = 1, shown = 0;
};

TreeGeom S_TreeGeom(KitObject* k, const Box& box) {
    TreeGeom g;
    void* o = k->self;
    g.detail = TVIEW_GetViewMode(o) == TVIEW_MODE_DETAIL;
    if (g.detail) {
        TVIEW_Node* root = TVIEW_GetRoot(o);
        for (int i = 0; i < TVIEW_GetChildCount(root); ++i) g.rows.emplace_back(TVIEW_GetRelative(o, root, TVIEW_CHILD, i), 0);
        for (int c = 1, x = 0; c <= std::max(1, TVIEW_GetColCount(o)); ++c) {
            g.colX.push_back(x);
            g.colW.push_back(std::max(0, TVIEW_GetColWidth(o, c)));
            x += g.colW.back();
            g.headingH = std::max(g.headingH, HeadingHeight(TextLines(TVIEW_GetColHeader(o, c))));
        }
    } else {
        kitcore::ExpandedNodes(o, TVIEW_GetRoot(o), 0, g.rows);
    }
    g.top = box.y + 1 + g.headingH;
    g.first = std::min(FirstRow(k), std::max(1, static_cast<int>(g.rows.size())));
    g.shown = std::max(0, (box.y + box.h - 1 - g.top) / kRowHeight);
    return g;
}

bool S_HasIcon(const TVIEW_Node* node) { return node->icon || node->openIcon; }

// The shape a node's picture names (its resource's `shape`): a database, a server, else a folder.
std::string S_IconShape(const TVIEW_Node* node, bool open) {
    void* picture = open && node->openIcon ? node->openIcon : node->icon ? node->icon : node->openIcon;
    if (!picture || !kitcore::IsLive(picture)) return "";
    auto found = K(picture)->attrs.find("shape");
    return found == K(picture)->attrs.end() ? "" : found->second;
}

// A database: a small cylinder.
void S_DatabaseIcon(cairo_t* cr, int x, int y) {
    const Rgb side{0.55, 0.7, 0.88}, top{0.78, 0.87, 0.97}, edge{0.2, 0.33, 0.55};
    S_Fill(cr, Box{x + 1, y + 5, 11, 9}, side);
    for (double cy : {14.0, 5.0}) {
        cairo_save(cr);
        cairo_translate(cr, x + 6.5, y + cy);
        cairo_scale(cr, 5.5, 2.0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979);
        cairo_restore(cr);
        S_Colour(cr, cy < 10 ? top : side);
        cairo_fill_preserve(cr);
        S_Colour(cr, edge);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    S_Fill(cr, Box{x + 1, y + 5, 1, 9}, edge);
    S_Fill(cr, Box{x + 11, y + 5, 1, 9}, edge);
}

// A server: a small tower with two drive slots.
void S_ServerIcon(cairo_t* cr, int x, int y) {
    S_Fill(cr, Box{x + 2, y + 3, 9, 13}, Rgb{0.8, 0.8, 0.78});
    S_Outline(cr, Box{x + 2, y + 3, 9, 13}, Rgb{0.35, 0.35, 0.35});
    S_Fill(cr, Box{x + 4, y + 6, 5, 1}, Rgb{0.35, 0.35, 0.35});
    S_Fill(cr, Box{x + 4, y + 9, 5, 1}, Rgb{0.35, 0.35, 0.35});
    S_Fill(cr, Box{x + 8, y + 13, 2, 1}, Rgb{0.1, 0.6, 0.2});
}

// A node's icon: its picture's shape, a folder (open when the node is expanded) by default.
void S_NodeIcon(cairo_t* cr, int x, int y, bool open, const TVIEW_Node* node) {
    std::string shape = S_IconShape(node, open);
    if (shape == "database") return S_DatabaseIcon(cr, x, y);
    if (shape == "server") return S_ServerIcon(cr, x, y);
    S_Fill(cr, Box{x, y + 4, 5, 3}, Rgb{0.85, 0.66, 0.2});
    S_Fill(cr, Box{x, y + 6, 13, 9}, open ? Rgb{0.98, 0.85, 0.45} : Rgb{0.93, 0.76, 0.33});
    S_Outline(cr, Box{x, y + 6, 13, 9}, Rgb{0.7, 0.52, 0.15});
}

void S_PaintTreeRows(cairo_t* cr, KitObject* k, const Box& box, const TreeGeom& g) {
    void* o = k->self;
    int y = g.top;
    for (int i = g.first - 1; i < static_cast<int>(g.rows.size()) && i < g.first - 1 + g.shown && kitcore::IsLive(o); ++i) {
        TVIEW_Node* node = g.rows[static_cast<size_t>(i)].first;
        int x = box.x + 4 + g.rows[static_cast<size_t>(i)].second * kTreeIndent;
        if (TVIEW_GetRelative(o, node, TVIEW_FIRST_CHILD, 0)) {
            S_Colour(cr, kGrey);
            if (TVIEW_IsExpanded(node)) {
                cairo_move_to(cr, x + 2, y + 8);
                cairo_line_to(cr, x + 10, y + 8);
                cairo_line_to(cr, x + 6, y + 13);
            } else {
                cairo_move_to(cr, x + 4, y + 5);
                cairo_line_to(cr, x + 9, y + 10);
                cairo_line_to(cr, x + 4, y + 15);
            }
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        int labelX = x + 14;
        if (S_HasIcon(node)) {
            S_NodeIcon(cr, labelX + 1, y, TVIEW_IsExpanded(node), node);
            labelX += 16;
        }
        Rgb colour = kTextColour;
        bool coloured = false;
        std::string text = S_DrawnText(o, 0, 0, node, &colour, &coloured);
        if (!kitcore::IsLive(o)) break;
        Box label{labelX, y, std::max(0, S_TextPixels(cr, text) + 10), kRowHeight};
        if (TVIEW_IsSelected(node)) {
            S_Fill(cr, label, kSelectColour);
            colour = Rgb{1, 1, 1};
        }
        S_DrawText(cr, Box{label.x, label.y, box.x + box.w - label.x, label.h}, text, colour);
        y += kRowHeight;
    }
}

// The detail mode: the columns' headings, then each row's column texts; a row is drawn selected
// when its node or the detail list's row is.
void S_PaintDetailRows(cairo_t* cr, KitObject* k, const Box& box, const TreeGeom& g) {
    void* o = k->self;
    int left = box.x + 1;
    for (size_t c = 0; c < g.colX.size(); ++c) {
        Box cell{left + g.colX[c], box.y + 1, g.colW[c], g.headingH};
        const char* heading = TVIEW_GetColHeader(o, static_cast<int>(c) + 1);
        S_Bevel(cr, cell, false);
        S_HeadingText(cr, cell, heading ? heading : "");
    }
    int end = left + g.colX.back() + g.colW.back();
    if (end < box.x + box.w - 1) S_Bevel(cr, Box{end, box.y + 1, box.x + box.w - 1 - end, g.headingH}, false);
    void* list = kitcore::DetailListIfMade(o);
    int y = g.top;
    for (int i = g.first - 1; i < static_cast<int>(g.rows.size()) && i < g.first - 1 + g.shown; ++i) {
        TVIEW_Node* node = g.rows[static_cast<size_t>(i)].first;
        bool selected = TVIEW_IsSelected(node) || (list && LBOX_IsSelected(list, i + 1, 1));
        if (selected) S_Fill(cr, Box{left, y, end - left, kRowHeight}, kSelectColour);
        Rgb colour = selected ? Rgb{1, 1, 1} : kTextColour;
        for (size_t c = 0; c < g.colX.size(); ++c) {
            Box cell{left + g.colX[c], y, g.colW[c], kRowHeight};
            if (c == 0 && S_HasIcon(node)) {
                S_NodeIcon(cr, cell.x + 3, y, false, node);
                cell.x += 18;
                cell.w -= 18;
            }
            S_DrawText(cr, cell, TVIEW_GetNodeColText(node, static_cast<int>(c) + 1), colour);
        }
        y += kRowHeight;
    }
}

void S_PaintTree(cairo_t* cr, KitObject* k, const Box& box) {
    S_Fill(cr, box, kField);
    TreeGeom g = S_TreeGeom(k, box);
    cairo_save(cr);
    cairo_rectangle(cr, box.x + 1, box.y + 1, box.w - 2, box.h - 2);
    cairo_clip(cr);
    if (g.detail) S_PaintDetailRows(cr, k, box, g);
    else S_PaintTreeRows(cr, k, box, g);
    cairo_restore(cr);
    int rows = static_cast<int>(g.rows.size());
    if (rows > g.shown) S_ScrollBar(cr, box, g.first, g.shown, rows);
    S_Outline(cr, box, S_Focused(k) ? kSelectColour : kBorder);
}

// A multi-line field: its lines from the first one scrolled to, with the selection and, when
// focused, the caret; a scroll bar when they do not all fit. When the caret moved since the field
// was last drawn, the least scrolling brings its line into view.
void S_PaintLines(cairo_t* cr, KitObject* k, const Box& box, const std::string& text, const Rgb& fore) {
    void* o = k->self;
    std::vector<TextSpan> lines = S_FieldSpans(cr, text, box);
    int rows = S_FieldRows(box), total = static_cast<int>(lines.size());
    int cursor = std::clamp(TED_GetCursor(o), 0, static_cast<int>(text.size()));
    int& first = FirstRow(k);
    auto seen = g_fieldCaret.find(k);
    if (seen == g_fieldCaret.end() || seen->second != cursor) {
        int line = S_LineOf(lines, static_cast<size_t>(cursor)) + 1;
        if (line < first) first = line;
        else if (line >= first + rows) first = line - rows + 1;
        g_fieldCaret[k] = cursor;
    }
    first = std::clamp(first, 1, std::max(1, total - rows + 1));
    bool bar = total > rows;
    Box inner{box.x + 1, box.y + 1, box.w - 2 - (bar ? 17 : 0), box.h - 2};
    int selStart = 0, selEnd = 0;
    TED_GetSel(o, &selStart, &selEnd);
    cairo_save(cr);
    cairo_rectangle(cr, inner.x, inner.y, inner.w, inner.h);
    cairo_clip(cr);
    for (int n = first - 1, y = inner.y + 2; n < total && n < first - 1 + rows; ++n, y += kFieldLine) {
        const TextSpan& line = lines[static_cast<size_t>(n)];
        std::string shown = text.substr(line.start, line.end - line.start);
        size_t a = std::clamp<size_t>(static_cast<size_t>(std::max(selStart, 0)), line.start, line.end);
        size_t b = std::clamp<size_t>(static_cast<size_t>(std::max(selEnd, 0)), line.start, line.end);
        if (selEnd > selStart && b > a) {
            int x0 = S_TextPixels(cr, text.substr(line.start, a - line.start));
            int x1 = S_TextPixels(cr, text.substr(line.start, b - line.start));
            S_Fill(cr, Box{inner.x + 4 + x0, y, x1 - x0, kFieldLine}, Rgb{0.7, 0.8, 0.95});
        }
        S_DrawText(cr, Box{inner.x, y, inner.w, kFieldLine}, shown, fore);
        bool caretHere = static_cast<size_t>(cursor) >= line.start && static_cast<size_t>(cursor) <= line.end &&
                         S_LineOf(lines, static_cast<size_t>(cursor)) == n;
        if (S_Focused(k) && caretHere) {
            int x = inner.x + 4 + S_TextPixels(cr, text.substr(line.start, static_cast<size_t>(cursor) - line.start));
            S_Fill(cr, Box{x, y + 1, 1, kFieldLine - 2}, kTextColour);
        }
    }
    cairo_restore(cr);
    if (bar) S_ScrollBar(cr, box, first, rows, total);
    S_Outline(cr, box, S_Focused(k) ? kSelectColour : kBorder);
}

bool S_FixedFace(const KitObject* k) {
    auto found = k->attrs.find("fixed");
    return found != k->attrs.end() && !found->second.empty() && found->second != "0";
}

void S_PaintFieldIn(cairo_t* cr, KitObject* k, const Box& box);

void S_PaintField(cairo_t* cr, KitObject* k, const Box& box) {
    g_fixedFace = S_FixedFace(k);
    S_PaintFieldIn(cr, k, box);
    g_fixedFace = false;
}

void S_PaintFieldIn(cairo_t* cr, KitObject* k, const Box& box) {
    void* o = k->self;
    bool secret = false;
    if (auto it = k->attrs.find("secret"); it != k->attrs.end()) secret = it->second != "0" && !it->second.empty();
    std::string raw = IsA(o, CBOX_Class()) ? std::string(CBOX_GetText(o)) : std::string(TED_GetText(o));
    std::string text = raw;
    if (secret) text = std::string(os::Utf8GraphemeCount(raw), '*');
    Rgb back = kField;
    S_Rgb(k->bg, &back);
    if (!k->enabled || !k->editable) back = kFace;
    S_Fill(cr, box, back);
    if (IsA(o, TED_MTEdClass())) {
        Rgb fore = k->enabled ? kTextColour : kGrey;
        S_Rgb(k->fg, &fore);
        S_PaintLines(cr, k, box, text, fore);
        return;
    }
    const bool choice = IsA(o, CBOX_Class());
    Box inner{box.x + 1, box.y + 1, box.w - (choice ? 22 : 2), box.h - 2};
    const bool caret = S_Focused(k) && !choice;
    OneLine line;
    S_LayOutLine(cr, k, inner, raw, caret, &line);
    int h = 0, unused = 0;
    pango_layout_get_pixel_size(line.layout, &unused, &h);
    cairo_save(cr);
    cairo_rectangle(cr, inner.x + 1, inner.y, std::max(0, inner.w - 2), inner.h);
    cairo_clip(cr);
    // The selection shows while the field has the focus, as a desktop shows it: a field whose
    // program selected its shown value keeps it for the person's next visit. Mixed-direction text
    // may show it in pieces.
    int start = 0, end = 0;
    if (caret) TED_GetSel(o, &start, &end);
    if (end > start && start >= 0) {
        int* ranges = nullptr;
        int count = 0;
        int a = line.Shown(static_cast<size_t>(start)), b = line.Shown(static_cast<size_t>(end));
        pango_layout_line_get_x_ranges(pango_layout_get_line_readonly(line.layout, 0), a, b, &ranges, &count);
        for (int i = 0; i < count; ++i) {
            int x0 = ranges[2 * i] / PANGO_SCALE, x1 = ranges[2 * i + 1] / PANGO_SCALE;
            S_Fill(cr, Box{line.left + x0, inner.y + 2, x1 - x0, inner.h - 4}, Rgb{0.7, 0.8, 0.95});
        }
        g_free(ranges);
    }
    Rgb fore = k->enabled ? kTextColour : kGrey;
    S_Rgb(k->fg, &fore);
    S_Colour(cr, fore);
    cairo_move_to(cr, line.left, inner.y + (inner.h - h) / 2);
    pango_cairo_show_layout(cr, line.layout);
    if (caret) {
        int x = line.left + S_CaretPixel(line, static_cast<size_t>(std::clamp(TED_GetCursor(o), 0, static_cast<int>(raw.size()))));
        S_Colour(cr, kTextColour);
        cairo_rectangle(cr, x, inner.y + 3, 1, inner.h - 6);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    if (choice) {
        Box drop{box.x + box.w - 21, box.y + 1, 20, box.h - 2};
        S_Bevel(cr, drop, false);
        S_Colour(cr, kTextColour);
        cairo_move_to(cr, drop.x + 6, drop.y + drop.h / 2 - 2);
        cairo_line_to(cr, drop.x + 14, drop.y + drop.h / 2 - 2);
        cairo_line_to(cr, drop.x + 10, drop.y + drop.h / 2 + 3);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    S_Outline(cr, box, S_Focused(k) ? kSelectColour : kBorder);
}

void S_PaintButton(cairo_t* cr, KitObject* k, const Box& box) {
    void* o = k->self;
    Rgb fore = k->enabled ? kTextColour : kGrey;
    std::string text = BUT_GetText(o);   // drawn with its mnemonic letter underlined
    int kind = BUT_GetKind(o);
    if (kind == 0) {
        if (!k->editable) fore = kGrey;   // a push button that cannot be pressed looks it
        S_Bevel(cr, box, false);
        if (IsA(o, BUT_ClassD())) {
            S_Outline(cr, Box{box.x - 1, box.y - 1, box.w + 2, box.h + 2}, kTextColour);
        }
        if (S_Focused(k)) S_Outline(cr, Box{box.x + 2, box.y + 2, box.w - 4, box.h - 4}, kSelectColour);
        S_DrawCaption(cr, box, text, fore, 1);
        return;
    }
    int size = 13;
    double cx = box.x + 3, cy = box.y + (box.h - size) / 2.0;
    S_Colour(cr, kField);
    cairo_new_path(cr);
    if (kind == 2) cairo_arc(cr, cx + size / 2.0, cy + size / 2.0, size / 2.0, 0, 2 * M_PI);
    else cairo_rectangle(cr, cx, cy, size, size);
    cairo_fill_preserve(cr);
    S_Colour(cr, kBorder);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (BUT_IsOn(o)) {
        S_Colour(cr, kSelectColour);
        cairo_new_path(cr);
        if (kind == 2) {
            cairo_arc(cr, cx + size / 2.0, cy + size / 2.0, 3.5, 0, 2 * M_PI);
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, 2);
            cairo_move_to(cr, cx + 3, cy + 7);
            cairo_line_to(cr, cx + 6, cy + 10);
            cairo_line_to(cr, cx + 11, cy + 3);
            cairo_stroke(cr);
        }
    }
    S_DrawCaption(cr, Box{box.x + size + 4, box.y, box.w - size - 4, box.h}, text, fore);
    if (S_Focused(k)) S_Outline(cr, Box{box.x + size + 4, box.y + 1, box.w - size - 4, box.h - 2}, kSelectColour);
}

// A picture whose name is a PNG file found along HL_PATH is painted from it, scaled into its
// box. False when there is no such file to paint.
bool S_PaintPictureFile(cairo_t* cr, const std::string& name, const Box& box) {
    if (name.size() < 5 || strcasecmp(name.c_str() + name.size() - 4, ".png") != 0 || box.w <= 0 || box.h <= 0)
        return false;
    std::string path = os::FindFile(name, os::SearchPath("HL_PATH"));
    if (path.empty()) return false;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    struct Release {
        cairo_surface_t* s;
        ~Release() { cairo_surface_destroy(s); }
    } release{image};
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return false;
    int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    if (w <= 0 || h <= 0) return false;
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_clip(cr);
    cairo_translate(cr, box.x, box.y);
    cairo_scale(cr, static_cast<double>(box.w) / w, static_cast<double>(box.h) / h);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

void S_PaintNotebook(cairo_t* cr, KitObject* k, const Box& box) {
    void* o = k->self;
    S_Fill(cr, box, kFace);
    int count = NBOOK_GetPageCount(o);
    int current = NBOOK_GetCurPage(o);
    int x = box.x + 2;
    for (int i = 0; i < count; ++i) {
        void* page = NBOOK_GetPage(o, i);
        std::string title = page ? S_Plain(K(page)->text) : "";
        if (title.empty()) title = page ? RES_GetName(page) : "";
        int w = std::max(60, S_TextPixels(cr, title) + 20);
        Box tab{x, box.y + (i == current ? 0 : 3), w, kTabHeight - (i == current ? 0 : 3)};
        S_Fill(cr, tab, i == current ? Rgb{0.98, 0.98, 0.97} : kHeading);
        S_Outline(cr, tab, kBorder);
        S_DrawText(cr, tab, title, kTextColour, 1, i == current);
        x += w + 1;
    }
    S_Outline(cr, Box{box.x, box.y + kTabHeight - 1, box.w, box.h - kTabHeight + 1}, kBorder);
}

void S_PaintTools(cairo_t* cr, void* toolbar, const Box& strip, const std::vector<Box>& buttons);

void S_PaintObject(cairo_t* cr, KitObject* k, const Box& box, bool top) {
    void* o = k->self;
    if (box.w <= 0 || box.h <= 0) return;
    if (IsA(o, WIN_Class())) {
        Rgb back = kFace;
        S_Rgb(k->bg, &back);
        S_Fill(cr, box, back);
        if (!top) {   // a child window's caption with its close box, and the corner that sizes it
            Box caption{box.x, box.y, box.w - kRowHeight, kRowHeight};
            S_Fill(cr, Box{box.x, box.y, box.w, kRowHeight}, kTitle);
            S_DrawText(cr, caption, k->text, Rgb{1, 1, 1}, 0, true);
            S_Colour(cr, Rgb{1, 1, 1});
            cairo_set_line_width(cr, 1.5);
            double cx = box.x + box.w - kRowHeight / 2.0, cy = box.y + kRowHeight / 2.0;
            cairo_move_to(cr, cx - 4, cy - 4);
            cairo_line_to(cr, cx + 4, cy + 4);
            cairo_move_to(cr, cx + 4, cy - 4);
            cairo_line_to(cr, cx - 4, cy + 4);
            cairo_stroke(cr);
            S_Colour(cr, kBorder);
            cairo_set_line_width(cr, 1);
            for (int d = 4; d <= 10; d += 3) {
                cairo_move_to(cr, box.x + box.w - d, box.y + box.h - 1);
                cairo_line_to(cr, box.x + box.w - 1, box.y + box.h - d);
            }
            cairo_stroke(cr);
            S_Outline(cr, box, kBorder);
        }
    } else if (IsA(o, TBAR_Class())) {
        cairo_rectangle(cr, box.x, box.y, box.w, box.h);
        cairo_clip(cr);
        S_PaintTools(cr, o, box, ToolButtons(o, box));
    } else if (IsA(o, LBOX_Class())) {
        S_PaintList(cr, k, box);
    } else if (IsA(o, TVIEW_Class())) {
        S_PaintTree(cr, k, box);
    } else if (IsA(o, TED_Class()) || IsA(o, CBOX_Class())) {
        S_PaintField(cr, k, box);
    } else if (IsA(o, BUT_ClassB())) {
        S_PaintButton(cr, k, box);
    } else if (IsA(o, LABEL_Class())) {
        Rgb fore = k->enabled ? kTextColour : kGrey;
        S_Rgb(k->fg, &fore);
        S_DrawCaption(cr, box, k->text, fore);
    } else if (IsA(o, CHART_Class())) {
        PaintChart(cr, k, box);
    } else if (IsA(o, NBOOK_Class())) {
        S_PaintNotebook(cr, k, box);
    } else if (IsA(o, PANEL_Class())) {
        Rgb back;
        if (S_Rgb(k->bg, &back)) S_Fill(cr, box, back);
        bool page = k->parent && IsA(k->parent->self, NBOOK_Class());
        if (!k->text.empty() && !page) {   // a group box: its frame and title
            S_Outline(cr, Box{box.x, box.y + 7, box.w, box.h - 7}, kBorder);
            S_Fill(cr, Box{box.x + 8, box.y, S_TextPixels(cr, k->text) + 8, 14}, kFace);
            S_DrawCaption(cr, Box{box.x + 8, box.y, box.w - 16, 14}, k->text, kTextColour);
        }
    } else if (IsA(o, PICT_Class()) || IsA(o, IMG_Class())) {
        bool painted = S_PaintPictureFile(cr, k->text, box);
        S_Outline(cr, box, kBorder);
        if (!painted) S_DrawText(cr, box, k->text, kGrey, 1);
    } else {
        S_Outline(cr, box, kBorder);
        S_DrawText(cr, box, k->text, kTextColour);
    }
}

void S_PaintMenuBar(cairo_t* cr, KitObject* window, const WindowLayout& layout) {
    if (layout.menuBar.w <= 0) return;
    S_Fill(cr, layout.menuBar, Rgb{0.97, 0.97, 0.96});
    for (const MenuTitle& title : layout.menuTitles) {
        const char* text = MENU_GetItemTextAt(window->menuBar, title.position);
        S_DrawCaption(cr, title.box, text ? text : "", kTextColour, 1);
    }
    S_Colour(cr, kBorder);
    cairo_rectangle(cr, 0, layout.menuBar.h - 1, layout.menuBar.w, 1);
    cairo_fill(cr);
}

// A toolbar's strip and its buttons (disabled ones greyed); the toolbar's cursor is kept.
void S_PaintTools(cairo_t* cr, void* toolbar, const Box& strip, const std::vector<Box>& buttons) {
    S_Fill(cr, strip, kFace);
    int cursor = TBAR_GetCurIndex(toolbar);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Box& b = buttons[i];
        if (b.w <= 0) continue;
        TBAR_ButInfo info{};
        std::string text;
        bool enabled = true;
        if (TBAR_GoTo(toolbar, static_cast<int>(i)) && TBAR_GetButInfo(toolbar, &info)) {
            text = info.textA && *info.textA ? info.textA : (info.label ? info.label : "");
            enabled = TBAR_IsButtonEnabled(toolbar) != 0;
        }
        S_Bevel(cr, b, false);
        S_DrawText(cr, b, S_Plain(text), enabled ? kTextColour : kGrey, 1);
        if (S_Focused(K(toolbar)) && static_cast<int>(i) == kitcore::ToolbarKeyIndex(toolbar))
            S_Outline(cr, Box{b.x + 2, b.y + 2, b.w - 4, b.h - 4}, kSelectColour);
    }
    TBAR_GoTo(toolbar, cursor);
}

void S_PaintToolBar(cairo_t* cr, KitObject* window, const WindowLayout& layout) {
    if (layout.toolBar.w <= 0) return;
    S_PaintTools(cr, kitcore::ToolBarOf(window), layout.toolBar, layout.toolButtons);
}

}  // namespace

void SharedWithToolkit() { g_toolkit = true; }

int TextLines(const char* text) {
    return text ? 1 + static_cast<int>(std::count(text, text + std::strlen(text), '\n')) : 1;
}

int ListRowsShown(KitObject* lbox, const Box& box) { return S_Grid(lbox, box).rowsShown; }

bool CellAt(KitObject* lbox, const Box& box, int x, int y, int* row, int* col) {
    Grid g = S_Grid(lbox, box);
    int top = box.y + 1 + g.headingH;
    if (g.headings && y >= box.y + 1 && y < top) *row = 0;
    else if (y >= top) *row = g.firstRow + (y - top) / kRowHeight;
    else return false;
    if (*row > LBOX_GetNRows(lbox->self)) return false;
    for (size_t i = 0; i < g.cols.size(); ++i)
        if (x >= box.x + 1 + g.cols[i].second && x < box.x + 1 + g.cols[i].second + g.widths[i]) {
            *col = g.cols[i].first;
            return true;
        }
    return false;
}

bool CellBox(KitObject* lbox, const Box& box, int row, int col, Box* cell) {
    Grid g = S_Grid(lbox, box);
    int top = box.y + 1 + g.headingH;
    bool heading = row == 0 && g.headings;
    if (!heading && (row < g.firstRow || row >= g.firstRow + g.rowsShown)) return false;
    for (size_t i = 0; i < g.cols.size(); ++i)
        if (g.cols[i].first == col) {
            *cell = heading ? Box{box.x + 1 + g.cols[i].second, box.y + 1, g.widths[i], g.headingH}
                            : Box{box.x + 1 + g.cols[i].second, top + (row - g.firstRow) * kRowHeight, g.widths[i], kRowHeight};
            return true;
        }
    return false;
}

TVIEW_Node* NodeAt(KitObject* tview, const Box& box, int x, int y, int* part) {
    TreeGeom g = S_TreeGeom(tview, box);
    int inner = x - box.x - 1;
    int end = g.detail ? g.colX.back() + g.colW.back() : box.w;
    if (g.detail && y >= box.y + 1 && y < g.top) {
        *part = TVIEW_HIT_HEADING;
        for (size_t c = 0; c < g.colX.size(); ++c)
            if (std::abs(inner - (g.colX[c] + g.colW[c])) <= 3) *part = TVIEW_HIT_DIVIDER;
        if (*part == TVIEW_HIT_HEADING && inner > end) *part = TVIEW_HIT_BEYOND;
        return nullptr;
    }
    int index = g.first - 1 + (y - g.top) / kRowHeight;
    *part = TVIEW_HIT_CLIENT;
    if (y < g.top || index < 0 || index >= static_cast<int>(g.rows.size()) || index >= g.first - 1 + g.shown) return nullptr;
    if (g.detail && inner >= end) {
        *part = TVIEW_HIT_BEYOND;
        return nullptr;
    }
    TVIEW_Node* node = g.rows[static_cast<size_t>(index)].first;
    int nodeX = g.detail ? 0 : 3 + g.rows[static_cast<size_t>(index)].second * kTreeIndent;
    int iconX = g.detail ? 3 : nodeX + 14;
    *part = TVIEW_HIT_LABEL;
    if (!g.detail && inner >= nodeX && inner < nodeX + 14 && TVIEW_GetChildCount(node) > 0) *part = TVIEW_HIT_EXPANDER;
    else if (S_HasIcon(node) && inner >= iconX && inner < iconX + 16) *part = TVIEW_HIT_ICON;
    return node;
}

int HeadingColumnAt(KitObject* tview, const Box& box, int x) {
    TreeGeom g = S_TreeGeom(tview, box);
    int inner = x - box.x - 1;
    for (size_t c = 0; g.detail && c < g.colX.size(); ++c)
        if (inner >= g.colX[c] && inner < g.colX[c] + g.colW[c]) return static_cast<int>(c) + 1;
    return 0;
}

int DividerColumnAt(KitObject* tview, const Box& box, int x) {
    TreeGeom g = S_TreeGeom(tview, box);
    int inner = x - box.x - 1;
    // The last divider within reach wins: a column sized to nothing can still be widened.
    int found = 0;
    for (size_t c = 0; g.detail && c < g.colX.size(); ++c)
        if (std::abs(inner - (g.colX[c] + g.colW[c])) <= 3) found = static_cast<int>(c) + 1;
    return found;
}

bool NodeLabelBox(KitObject* tview, const Box& box, TVIEW_Node* node, Box* label) {
    TreeGeom g = S_TreeGeom(tview, box);
    int index = -1;
    for (size_t i = 0; i < g.rows.size(); ++i)
        if (g.rows[i].first == node) index = static_cast<int>(i);
    if (index < g.first - 1 || index >= g.first - 1 + g.shown) return false;
    int x = g.detail ? box.x + 1 : box.x + 4 + g.rows[static_cast<size_t>(index)].second * kTreeIndent + 14;
    if (S_HasIcon(node)) x += g.detail ? 18 : 16;
    int right = box.x + box.w - 2 - (static_cast<int>(g.rows.size()) > g.shown ? 17 : 0);   // left of a scroll bar
    if (g.detail) right = std::min(right, box.x + 1 + g.colW.front());   // a detail row's label: its first column
    *label = Box{x, g.top + (index - (g.first - 1)) * kRowHeight, std::max(20, right - x), kRowHeight};
    return true;
}

int TreeRowsShown(KitObject* tview, const Box& box) { return S_TreeGeom(tview, box).shown; }

std::vector<TextSpan> FieldLines(KitObject* field, const Box& box) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    g_fixedFace = S_FixedFace(field);   // lines broken as they are painted
    std::vector<TextSpan> lines = S_FieldSpans(cr, TED_GetText(field->self), box);
    g_fixedFace = false;
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return lines;
}

int FieldRowsShown(const Box& box) { return S_FieldRows(box); }

int FieldCaretAt(KitObject* field, const Box& box, int x) {
    void* o = field->self;
    std::string text = TED_GetText(o);
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    g_fixedFace = S_FixedFace(field);
    int at = 0;
    {
        // Laid out as S_PaintFieldIn draws it; pango answers the grapheme nearest the point.
        OneLine line;
        S_LayOutLine(cr, field, Box{box.x + 1, box.y + 1, box.w - 2, box.h - 2}, text, S_Focused(field), &line);
        int index = 0, trailing = 0;
        pango_layout_xy_to_index(line.layout, (x - line.left) * PANGO_SCALE, 0, &index, &trailing);
        if (trailing > 0) index = static_cast<int>(os::Utf8NextGrapheme(line.shown, static_cast<size_t>(index)));
        if (!line.starts.empty()) at = static_cast<int>(line.starts[std::min<size_t>(static_cast<size_t>(index), line.starts.size() - 1)]);
        else at = static_cast<int>(os::Utf8Boundary(text, static_cast<size_t>(index)));
    }
    g_fixedFace = false;
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return at;
}

int TabAt(KitObject* notebook, const Box& box, int x, int y) {
    if (y < box.y || y >= box.y + kTabHeight) return -1;
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    int found = -1;
    int left = box.x + 2;
    for (int i = 0; i < NBOOK_GetPageCount(notebook->self); ++i) {
        void* page = NBOOK_GetPage(notebook->self, i);
        std::string title = page ? S_Plain(K(page)->text) : "";
        if (title.empty()) title = page ? RES_GetName(page) : "";
        int w = std::max(60, S_TextPixels(cr, title) + 20);
        if (x >= left && x < left + w) found = i;
        left += w + 1;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return found;
}

void PaintWindow(cairo_t* cr, KitObject* window, const WindowLayout& layout) {
    kitcore::Pin pin;
    cairo_save(cr);
    S_Fill(cr, Box{0, 0, layout.width, layout.height}, kFace);
    // What lies inside a child window is cut at its frame.
    std::map<KitObject*, Box> frames;
    for (const Placed& p : layout.objects)
        if (p.object != window && IsA(p.object->self, WIN_Class())) frames[p.object] = p.box;
    // And what a scroll panel holds, at the part of it that shows its contents.
    std::map<KitObject*, Box> views;
    for (const WindowLayout::Scroller& sc : layout.scrollers) views[sc.object] = sc.view;
    auto clipToFrames = [&](KitObject* k) {
        for (KitObject* up = k->parent; up; up = up->parent) {
            if (auto frame = frames.find(up); frame != frames.end()) {
                cairo_rectangle(cr, frame->second.x, frame->second.y, frame->second.w, frame->second.h);
                cairo_clip(cr);
            }
            if (auto view = views.find(up); view != views.end()) {
                cairo_rectangle(cr, view->second.x, view->second.y, view->second.w, view->second.h);
                cairo_clip(cr);
            }
        }
    };
    for (const Placed& p : layout.objects) {
        if (!kitcore::IsLive(p.object->self)) continue;
        cairo_save(cr);
        clipToFrames(p.object);
        S_PaintObject(cr, p.object, p.box, p.object == window);
        cairo_restore(cr);
    }
    // A panel list's scroll bar lies over its rows (value, page and max in the list's units).
    for (const Placed& p : layout.objects) {
        void* bar = kitcore::IsLive(p.object->self) ? PanelListBar(p.object) : nullptr;
        if (!bar) continue;
        cairo_save(cr);
        clipToFrames(p.object);
        S_ScrollBar(cr, p.box, SBAR_GetValue(bar) + 1, SBAR_GetPage(bar), SBAR_GetMax(bar));
        cairo_restore(cr);
    }
    for (const WindowLayout::Scroller& sc : layout.scrollers) {
        if (!kitcore::IsLive(sc.object->self)) continue;
        cairo_save(cr);
        clipToFrames(sc.object);
        if (sc.object != window) {   // a panel's own box holds its bars
            cairo_rectangle(cr, sc.box.x, sc.box.y, sc.box.w, sc.box.h);
            cairo_clip(cr);
        }
        S_PanelBars(cr, sc);
        cairo_restore(cr);
    }
    S_PaintMenuBar(cr, window, layout);
    S_PaintToolBar(cr, window, layout);
    if (layout.statusBar.w > 0) {
        S_Fill(cr, layout.statusBar, kHeading);
        S_DrawText(cr, layout.statusBar, WIN_GetHelpLine(window->self), kTextColour);
    }
    cairo_restore(cr);
}

std::string AlertTitle(const AlertView& alert) {
    if (!alert.title.empty()) return alert.title;
    std::string title = alert.kind;
    if (!title.empty()) title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
}

int AlertWidth(const AlertView& alert) {
    int longest = 0;
    size_t start = 0;
    while (start <= alert.text.size()) {
        size_t end = alert.text.find('\n', start);
        if (end == std::string::npos) end = alert.text.size();
        longest = std::max(longest, static_cast<int>(end - start));
        start = end + 1;
    }
    return std::clamp(longest * 7 + 90, 300, 640);
}

int AlertHeight(const AlertView& alert) {
    int lines = 1 + static_cast<int>(std::count(alert.text.begin(), alert.text.end(), '\n'));
    return std::max(120, 60 + lines * 18 + 44);
}

std::vector<Box> AlertButtons(const AlertView& alert) {
    std::vector<Box> out;
    int w = AlertWidth(alert), h = AlertHeight(alert);
    int x = w - 12 - static_cast<int>(alert.labels.size()) * 90;
    for (size_t i = 0; i < alert.labels.size(); ++i) out.push_back(Box{x + static_cast<int>(i) * 90, h - 40, 84, 28});
    return out;
}

void PaintAlert(cairo_t* cr, const AlertView& alert) {
    int w = AlertWidth(alert), h = AlertHeight(alert);
    S_Fill(cr, Box{0, 0, w, h}, kFace);
    // The kind's mark: a round sign with "i", "!" or "?".
    bool warning = alert.kind == "warning" || alert.kind == "caution";
    S_Colour(cr, warning ? Rgb{0.85, 0.55, 0.1} : kSelectColour);
    cairo_arc(cr, 32, 36, 16, 0, 2 * M_PI);
    cairo_fill(cr);
    std::string mark = warning ? "!" : (alert.kind == "question" || alert.kind == "ask") ? "?" : "i";
    S_DrawText(cr, Box{16, 20, 32, 32}, mark, Rgb{1, 1, 1}, 1, true);
    PangoLayout* layout = S_NewLayout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 9");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, (w - 80) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, alert.text.c_str(), -1);
    S_Colour(cr, kTextColour);
    cairo_move_to(cr, 62, 24);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
    std::vector<Box> buttons = AlertButtons(alert);
    for (size_t i = 0; i < buttons.size(); ++i) {
        S_Bevel(cr, buttons[i], false);
        if (alert.answers[i] == alert.defaultAnswer)
            S_Outline(cr, Box{buttons[i].x - 1, buttons[i].y - 1, buttons[i].w + 2, buttons[i].h + 2}, kTextColour);
        if (static_cast<int>(i) == alert.focused)
            S_Outline(cr, Box{buttons[i].x + 2, buttons[i].y + 2, buttons[i].w - 4, buttons[i].h - 4}, kSelectColour);
        S_DrawText(cr, buttons[i], S_Plain(alert.labels[i]), kTextColour, 1);
    }
}

namespace {

bool S_WritePng(cairo_surface_t* surface, const std::string& path, std::string* error) {
    // Drawn into a temporary of this process beside the picture (held, so one a kill left goes at
    // a later start), which then takes the picture's name.
    std::string temporary;
    FILE* held = os::OpenTemporaryFor(path, &temporary);
    if (!held) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    cairo_status_t status = cairo_surface_write_to_png(surface, temporary.c_str());
    std::fclose(held);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::remove(temporary.c_str());
        if (error) *error = std::string("cannot write ") + path + ": " + cairo_status_to_string(status);
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

void S_TitleBar(cairo_t* cr, int width, const std::string& title) {
    S_Fill(cr, Box{0, 0, width, kTitleHeight}, kTitle);
    S_DrawText(cr, Box{8, 0, width - 40, kTitleHeight}, title, Rgb{1, 1, 1}, 0, true);
    S_Colour(cr, Rgb{1, 1, 1});
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, width - 20, 8);
    cairo_line_to(cr, width - 12, 16);
    cairo_move_to(cr, width - 12, 8);
    cairo_line_to(cr, width - 20, 16);
    cairo_stroke(cr);
}

}  // namespace

bool WriteWindowPicture(KitObject* window, const std::string& path, std::string* error) {
    WindowLayout layout = Layout(window);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width + 2, layout.height + kTitleHeight + 1);
    cairo_t* cr = cairo_create(surface);
    S_TitleBar(cr, layout.width + 2, window->text);
    cairo_translate(cr, 1, kTitleHeight);
    PaintWindow(cr, window, layout);
    cairo_identity_matrix(cr);
    S_Outline(cr, Box{0, 0, layout.width + 2, layout.height + kTitleHeight + 1}, kTitle);
    cairo_destroy(cr);
    bool ok = S_WritePng(surface, path, error);
    cairo_surface_destroy(surface);
    return ok;
}

bool WriteAlertPicture(const AlertView& alert, const std::string& path, std::string* error) {
    int w = AlertWidth(alert), h = AlertHeight(alert);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w + 2, h + kTitleHeight + 1);
    cairo_t* cr = cairo_create(surface);
    S_TitleBar(cr, w + 2, AlertTitle(alert));
    cairo_translate(cr, 1, kTitleHeight);
    PaintAlert(cr, alert);
    cairo_destroy(cr);
    bool ok = S_WritePng(surface, path, error);
    cairo_surface_destroy(surface);
    return ok;
}

void ForgetDrawn(KitObject* object) {
    ForgetFirstRow(object);
    g_fieldCaret.erase(object);
    g_fieldScroll.erase(object);
}

}  // namespace kitdraw
