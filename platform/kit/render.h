// Drawing the kit's windows: where each object of a window's tree lies on the screen, and the
// painting of a window (or an alert) with cairo and pango as a person sees it. The window tree
// stays the one model: layouts are computed from it whenever a window is drawn or clicked.
#pragma once

#include "platform/kit/internal.h"

#include <cairo.h>

#include <algorithm>

#include <string>
#include <vector>

namespace kitdraw {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// A line of a text as drawn: its bytes from start up to end (the break not included).
struct TextSpan {
    size_t start = 0, end = 0;
};

struct Placed {
    KitObject* object = nullptr;
    Box box;
};

struct MenuTitle {
    Box box;
    int position = 0;        // the item's position in the menu bar, from 0
};

// Where everything of a window lies, in the window's own pixels (the client area below its menu
// bar and tool bar; no title bar: the toolkit or the picture frame draws that).
struct WindowLayout {
    int width = 0, height = 0;
    Box menuBar;                       // empty without a menu bar
    std::vector<MenuTitle> menuTitles;
    Box toolBar;                       // empty without a tool bar
    std::vector<Box> toolButtons;      // one per toolbar entry, from index 0 (separators empty)
    Box statusBar;                     // the help line, empty without one
    std::vector<Placed> objects;       // parents before their children
    // Containers showing child windows, with the area the windows lie in (positions are from
    // its top left).
    std::vector<std::pair<KitObject*, Box>> windowAreas;
    // What scrolls (a scroll panel whose contents are larger than it, a window larger than the
    // screen): its box, the part of it its contents show in (left of and above its bars) and the
    // contents' size. Parents before their children.
    struct Scroller {
        KitObject* object = nullptr;
        Box box, view;
        int contentW = 0, contentH = 0;
        bool horizontal = false, vertical = false;   // which bars it draws
    };
    std::vector<Scroller> scrollers;
};

// A scroll bar's thumb along a track of the given length: where it starts and how long it is, for
// a value from 0 to max - page; and the value a thumb dragged to start at gives.
struct Thumb {
    int at = 0, length = 0;
};
Thumb ThumbOf(int track, int value, int page, int max);
int ValueAtThumb(int track, int page, int max, int at);
constexpr int kPanelBar = 17;   // a scroll panel's bars
// Scrolls what a scroller shows (a scroll panel, a window larger than the screen) by pixels, kept
// within its contents.
void ScrollBy(KitObject* scroller, int dx, int dy);
// The screen the windows are made for: the display's, else the smallest one the programs are made
// for (1024 by 768). A top-level window is never larger: it takes the screen's size and scrolls.
Box ScreenArea();

// Sizes and rows the renderer and the hit tests share.
constexpr int kMenuBarHeight = 22;
constexpr int kToolBarHeight = 28;
constexpr int kStatusBarHeight = 20;
constexpr int kRowHeight = 20;
constexpr int kTabHeight = 24;
constexpr int kTreeIndent = 16;
constexpr int kTitleHeight = 24;      // the frame a picture draws around a window
// A list's heading row holds its headings' lines one under another: one line is a row's height,
// each further line adds kHeadingLine, up to kHeadingLinesMost lines (the rest is cut).
constexpr int kHeadingLine = 16;
constexpr int kHeadingLinesMost = 4;
constexpr int HeadingHeight(int lines) { return kRowHeight + (std::clamp(lines, 1, kHeadingLinesMost) - 1) * kHeadingLine; }
constexpr int HeadingLines(int height) { return std::clamp((height - kRowHeight) / kHeadingLine + 1, 1, kHeadingLinesMost); }
// The lines of a text (a line break parts two; null or empty is one).
int TextLines(const char* text);

WindowLayout Layout(KitObject* window);
// A window's size as drawn (its own, else the renderer's default 640 by 440), at 0,0: the layout's
// width and height without laying out its contents.
Box WindowSize(const KitObject* window);
// Child windows inside a container (a window panel): the box the container gives them (its client
// area) in the window's pixels, or false when the container is not drawn.
bool ChildWindowArea(KitObject* container, Box* area);
// Cascades (each at its resource's size cut to fit, 24 pixels on from the one before, the active one
// last) or tiles (a grid of equal cells filling the area) the shown child windows of a container;
// each keeps the place it is given.
void ArrangeChildWindows(KitObject* container, bool tile);
// Minimised child windows lie as icons (their caption strip, kIconWidth wide) in rows along the
// bottom of the area, each in its slot: the first slot free when it was minimised. Arranging the
// icons closes the gaps that restored windows left, keeping their order.
constexpr int kIconWidth = 160;
int FreeIconSlot(KitObject* container);
void ArrangeIcons(KitObject* container);
// The boxes of a toolbar's buttons laid out from the strip's top left, one per entry from index 0
// (separators and row breaks empty; a row break starts a row below).
std::vector<Box> ToolButtons(void* toolbar, const Box& strip);
// Where an object is drawn in its top-level window; false when it is not drawn.
bool DrawnBox(KitObject* object, Box* box);
// The deepest object under a point (null when none).
const Placed* HitObject(const WindowLayout& layout, int x, int y);
// The list-box cell (row 0 the headings, column 0 the row labels) under a point; false outside
// the cells.
bool CellAt(KitObject* lbox, const Box& box, int x, int y, int* row, int* col);
// The box of one list-box cell (false when the cell is not shown; a heading is shown above the
// rows whatever row is first).
bool CellBox(KitObject* lbox, const Box& box, int row, int col, Box* cell);
// The rows a list box's box shows below its headings (more rows than that bring a scroll bar).
int ListRowsShown(KitObject* lbox, const Box& box);
// The tree node under a point, or null, and the part hit (of the node, or of a detail view's
// client area).
TVIEW_Node* NodeAt(KitObject* tview, const Box& box, int x, int y, int* part);
// The detail column (from 1) whose heading spans x, 0 when none does; the column whose heading's
// right edge (the divider a person drags to size it) lies within 3 units of x, 0 when none does.
int HeadingColumnAt(KitObject* tview, const Box& box, int x);
int DividerColumnAt(KitObject* tview, const Box& box, int x);
// The box of a shown node's label (to the tree's right edge), false when its row is not drawn;
// the rows of nodes a tree's box shows.
bool NodeLabelBox(KitObject* tview, const Box& box, TVIEW_Node* node, Box* label);
int TreeRowsShown(KitObject* tview, const Box& box);
// A multi-line field's lines as drawn in its box (broken between words to its width) and the
// lines the box shows.
std::vector<TextSpan> FieldLines(KitObject* field, const Box& box);
int FieldRowsShown(const Box& box);
// Scrolls a multi-line field by lines (the wheel), within its text.
void ScrollField(KitObject* field, int lines);
// The place in a one-line field's text (a byte offset at a character's start) nearest to a point's
// x, as the text is drawn in the field's box: where a click puts the caret.
int FieldCaretAt(KitObject* field, const Box& box, int x);
// The notebook tab under a point (from 0), or -1.
int TabAt(KitObject* notebook, const Box& box, int x, int y);
// What lies under a point of a window as drawn. This one hit test serves a person's mouse, the
// click map and the script's clicks; it reads the layout the renderer paints and the families'
// own geometry (cells, nodes, tabs, tool buttons) that painting uses.
struct Hit {
    enum Kind {
        None,         // nothing that takes a click (the window's face, a toolbar's strip)
        MenuTitle,    // a title of the window's menu bar (index: its position)
        ToolButton,   // a button of a toolbar, the window's own or one inside a panel (index)
        FrameClose,   // a child window's close box
        FrameCaption, // a child window's caption (a drag moves it)
        FrameCorner,  // a child window's lower right corner (a drag sizes it)
        FrameIcon,    // a minimised child window (an icon)
        ListScroll,   // a list box's or panel list's scroll bar (index -1 up, 1 down; a panel list's thumb 0)
        PanelScroll,  // a scroll panel's bar (part 0 the vertical one, 1 the horizontal; index -1 back, 1 on, 0 the thumb)
        Cell,         // a list box cell (row 0 the headings, column 0 the row labels)
        Node,         // a tree node (part: expander, icon or label)
        TreeArea,     // a tree view's client area on no node (part)
        Tab,          // a notebook's tab (index)
        Object        // any other widget, or a list's or notebook's area beside its cells or tabs
    };
    Kind kind = None;
    KitObject* object = nullptr;   // the widget: the toolbar, list, tree, notebook, child window
    Box box;                       // where it is drawn
    int index = -1;
    int row = 0, col = 0;          // a cell; a tree's heading or divider: col, the column pressed
    TVIEW_Node* node = nullptr;
    int part = 0;
};
Hit HitAt(KitObject* window, const WindowLayout& layout, int x, int y);
// A panel list's shown vertical scroll bar (null when it has none shown), and where it is drawn
// in the list's box.
void* PanelListBar(KitObject* k);
Box PanelListBarBox(const Box& list);
// The point a click on a hit is made at: the centre of its cell, node row, tab, tool button or
// widget as drawn; false when it is not drawn (a row scrolled away, a node under a closed one).
bool DrawnPoint(KitObject* window, const WindowLayout& layout, const Hit& hit, int* x, int* y);
// The first list row shown (a person's scrolling; 1 unless scrolled).
int& FirstRow(KitObject* object);
void ForgetFirstRow(KitObject* object);
// What drawing kept of an object (its first row shown, a multi-line field's caret), let go as the
// object is destroyed.
void ForgetDrawn(KitObject* object);

// Paints a window's client area (menu bar, tool bar, widgets, help line) at the origin.
void PaintWindow(cairo_t* cr, KitObject* window, const WindowLayout& layout);

// An alert as shown: its kind's name, text and buttons.
struct AlertView {
    std::string kind;                  // "information", "warning", "question", ...
    std::string text;
    std::vector<std::string> labels;
    std::vector<int> answers;
    int defaultAnswer = 0;
    int focused = -1;                  // the button with the keyboard focus, -1 none
    std::string title;                 // its window's title (empty: the kind's, capitalised)
};
// The title of the alert's window.
std::string AlertTitle(const AlertView& alert);
int AlertWidth(const AlertView& alert);
int AlertHeight(const AlertView& alert);
std::vector<Box> AlertButtons(const AlertView& alert);
void PaintAlert(cairo_t* cr, const AlertView& alert);

// The toolkit of the display uses the same fonts: they are not released at exit then.
void SharedWithToolkit();

// A picture of a window with its title bar, or of an alert, written to a PNG file whole (to a
// temporary name, then renamed); false with a reason on failure.
bool WriteWindowPicture(KitObject* window, const std::string& path, std::string* error);
bool WriteAlertPicture(const AlertView& alert, const std::string& path, std::string* error);

}  // namespace kitdraw
