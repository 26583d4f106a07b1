// The renderer: pictures of a few fixed windows (a form, lists and a tree, a notebook under a menu
// bar, an alert) compared with the stored ones within a tolerance; the script's "snap"; the
// picture folder's pictures at open, at an alert and at the script's end; and the hit tests a
// person's clicks go through. HL_KIT_UPDATE_PICTURES=1 writes the stored pictures anew.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/render.h"
#include "platform/kit/tview_detail.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* kScript = R"(
module PICS
window Form {
    title = "Sign on" width = 320 height = 170
    Label UserLabel { text = "User ID" x = 10 y = 14 width = 100 }
    TextEdit User { x = 120 y = 12 width = 150 }
    Label PasswordLabel { text = "Password" x = 10 y = 44 width = 100 }
    TextEdit Password { secret = 1 x = 120 y = 42 width = 150 }
    CheckButton Remember { text = "Remember me" x = 10 y = 76 width = 140 checked = 1 }
    RadioButton Here { text = "Here" x = 160 y = 76 width = 70 group = "where" }
    RadioButton There { text = "There" x = 230 y = 76 width = 80 group = "where" }
    DefaultButton OK { text = "OK" x = 120 y = 120 width = 80 height = 26 }
    Button Cancel { text = "Cancel" x = 210 y = 120 width = 80 height = 26 }
}
window Lists {
    title = "Lists" width = 460 height = 240
    TreeView Tree { x = 6 y = 6 width = 150 height = 228 }
    ListBox Grid { x = 164 y = 6 width = 290 height = 228 rows = 3 cols = 2 }
}
window Headed {
    title = "Headed" width = 260 height = 90
    ListBox Lines { x = 6 y = 6 width = 248 height = 78 rows = 2 cols = 2 headings = ("Item", "Qty\nEach") }
}
window Choice {
    title = "Choice" width = 240 height = 80
    Label KindLabel { text = "Kind" x = 10 y = 14 width = 60 }
    ChoiceBox Kind { items = ("Invoice", "Credit note") x = 80 y = 12 width = 150 }
}
picture PicsDatabase { file = "db.bmp" shape = database }
picture PicsFolder { file = "folder.bmp" }
window Report {
    title = "Report" width = 300 height = 100
    MultiTextEdit Plain { x = 6 y = 6 width = 288 height = 40 readonly = 1 }
    MultiTextEdit Fixed { x = 6 y = 52 width = 288 height = 40 readonly = 1 fixed = 1 }
}
menu BookMenu {
    item File { text = "&File" id = 1 item Quit { text = "&Quit" id = 2 } }
    item Help { text = "&Help" id = 3 item About { text = "&About" id = 4 } }
}
window Book {
    title = "Settings" width = 360 height = 200 menubar = BookMenu
    Notebook Pages {
        Panel General { text = "General" Label Hint { text = "Every page of the book" } }
        Panel Colours { text = "Colours" }
    }
}
)";

struct KitRender : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("kitrender");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kScript, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(dir_ + "/PICS.dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile((dir_ + "/PICS.dat").c_str()), 1);
    }
    void TearDown() override {
        kit::Reset();
        unsetenv("HL_KIT_PICTURES");
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
};

Pixels Read(const std::string& path) {
    Pixels out;
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        out.width = cairo_image_surface_get_width(s);
        out.height = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.rgb.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFFu);
    }
    cairo_surface_destroy(s);
    return out;
}

// The share of pixels (0..1) that differ by more than a font's smoothing would: 1 when the sizes
// differ or a picture cannot be read.
double Difference(const Pixels& a, const Pixels& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1;
    size_t differ = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        for (int shift : {0, 8, 16}) {
            int ca = static_cast<int>((a.rgb[i] >> shift) & 0xFF), cb = static_cast<int>((b.rgb[i] >> shift) & 0xFF);
            if (std::abs(ca - cb) > 64) {
                ++differ;
                break;
            }
        }
    return static_cast<double>(differ) / static_cast<double>(a.rgb.size());
}

// Compares a picture with the stored one (or stores it when asked to).
void ExpectLike(const std::string& picture, const std::string& stored) {
    std::string path = std::string(HL_TEST_DATA) + "/pictures/" + stored;
    if (const char* update = std::getenv("HL_KIT_UPDATE_PICTURES"); update && *update == '1') {
        os::MakeDirectories(std::string(HL_TEST_DATA) + "/pictures");
        std::filesystem::copy_file(picture, path, std::filesystem::copy_options::overwrite_existing);
    }
    double difference = Difference(Read(picture), Read(path));
    EXPECT_LT(difference, 0.015) << stored << " differs from " << picture;
}

int DarkPixels(const Pixels& p, int left, int top, int right, int bottom) {
    int dark = 0;
    for (int y = top; y < bottom && y < p.height; ++y)
        for (int x = left; x < right && x < p.width; ++x) {
            uint32_t c = p.rgb[static_cast<size_t>(y * p.width + x)];
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 200) ++dark;
        }
    return dark;
}

void FillLists() {
    void* tree = kit::Find("Lists.Tree");
    TVIEW_Node* areas = TVIEW_InsertNode(tree, nullptr, nullptr, "Areas", nullptr);
    TVIEW_Node* sales = TVIEW_InsertNode(tree, areas, nullptr, "Sales", nullptr);
    TVIEW_InsertNode(tree, areas, sales, "Stock", nullptr);
    TVIEW_InsertNode(tree, nullptr, areas, "Reports", nullptr);
    TVIEW_Expand(tree, areas, 1);
    TVIEW_SelectNode(tree, sales, 1);
    void* grid = kit::Find("Lists.Grid");
    const char* cells[4][2] = {{"Name", "Balance"}, {"Ann", "120.00"}, {"Bob", "-3.50"}, {"Carl", "0.00"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) LBOX_SetText(grid, r, c + 1, cells[r][c]);
    LBOX_SetColWidth(grid, 1, 120);
    LBOX_SelectCell(grid, 2, 1, 1);
    LBOX_SelectCell(grid, 2, 2, 1);
}

TEST_F(KitRender, FixedWindowsLookAsStored) {
    void* form = WIN_Load("PICS", "Form");
    ASSERT_NE(form, nullptr);
    WIN_Show(form);
    ASSERT_TRUE(kit::Type("Form.User", "DEMO"));
    ASSERT_TRUE(kit::Type("Form.Password", "secret"));
    ASSERT_TRUE(kit::RunCommand("snap Form " + dir_ + "/form.png"));
    ExpectLike(dir_ + "/form.png", "form.png");
    // The password is drawn as stars: its field holds no letters of "secret" but one star per
    // character, and the user field shows its text with the caret.
    Pixels shot = Read(dir_ + "/form.png");
    EXPECT_GT(DarkPixels(shot, 122, 24 + 12, 270, 24 + 36), 20);
    EXPECT_GT(DarkPixels(shot, 122, 24 + 42, 270, 24 + 66), 10);

    void* lists = WIN_Load("PICS", "Lists");
    WIN_Show(lists);
    FillLists();
    ASSERT_TRUE(kit::RunCommand("snap Lists " + dir_ + "/lists.png"));
    ExpectLike(dir_ + "/lists.png", "lists.png");

    void* book = WIN_Load("PICS", "Book");
    WIN_Show(book);
    WIN_SetHelpLine(book, "Choose a page");
    ASSERT_TRUE(kit::RunCommand("snap Book " + dir_ + "/book.png"));
    ExpectLike(dir_ + "/book.png", "book.png");

    kitdraw::AlertView alert{"question", "Do you really want to leave?", {"Yes", "No"}, {ALRTW_YES, ALRTW_NO}, ALRTW_YES, -1, ""};
    std::string error;
    ASSERT_TRUE(kitdraw::WriteAlertPicture(alert, dir_ + "/alert.png", &error)) << error;
    ExpectLike(dir_ + "/alert.png", "alert.png");
}

// A choice box is drawn with its chosen text and its drop button, focused or not; it has no text
// selection of its own to ask for.
TEST_F(KitRender, ChoiceBoxesAreDrawn) {
    void* window = WIN_Load("PICS", "Choice");
    ASSERT_NE(window, nullptr);
    WIN_Show(window);
    void* kind = kit::Find("Choice.Kind");
    CBOX_GoToIndex(kind, 1);
    CBOX_SelectCur(kind);
    VOBJ_SetFocus(kind);
    ASSERT_TRUE(kit::RunCommand("snap Choice " + dir_ + "/choice.png"));
    Pixels shot = Read(dir_ + "/choice.png");
    ASSERT_GT(shot.width, 0);
    EXPECT_GT(DarkPixels(shot, 82, 24 + 12, 200, 24 + 34), 10);   // "Credit note"
}

// Headings from the resource are drawn in the list's heading row, as high as a heading's lines:
// "Qty" over "Each", "Item" centred beside them. A person's click on a row as drawn below the
// heading row selects that row (the hit test agrees with the picture), and the heading's second
// line is the heading, not the first row. A tree's detail headings take their lines alike.
TEST_F(KitRender, AHeadingsLinesAreDrawnOneUnderAnotherAndClicksFindTheRowsBelow) {
    void* window = WIN_Load("PICS", "Headed");
    ASSERT_NE(window, nullptr);
    WIN_Show(window);
    void* list = kit::Find("Headed.Lines");
    LBOX_SetText(list, 1, 1, "Ann");
    LBOX_SetText(list, 2, 1, "Bob");
    ASSERT_TRUE(kit::RunCommand("snap Headed " + dir_ + "/headed.png"));
    Pixels shot = Read(dir_ + "/headed.png");
    ASSERT_GT(shot.width, 0);
    const int top = 24 + 7, heading = kitdraw::HeadingHeight(2), half = heading / 2;   // title bar, frame
    const int qty = 8 + LBOX_DEFAULT_COL_WIDTH;
    EXPECT_GT(DarkPixels(shot, qty, top, qty + 40, top + half), 10);              // "Qty"
    EXPECT_GT(DarkPixels(shot, qty, top + half, qty + 40, top + heading), 10);    // "Each" under it
    EXPECT_EQ(DarkPixels(shot, qty + 40, top, 250, top + heading), 0);            // nothing beside
    EXPECT_GT(DarkPixels(shot, 8, top + half - 8, 60, top + half + 8), 10);       // "Item", centred
    // The dark bands of the first column below the heading row: "Ann", then "Bob".
    std::vector<int> bands;
    for (int y = top + heading, from = -1; y < shot.height; ++y) {
        bool dark = DarkPixels(shot, 10, y, 60, y + 1) > 0;
        if (dark && from < 0) from = y;
        if (!dark && from >= 0) bands.push_back((from + y) / 2), from = -1;
    }
    ASSERT_EQ(bands.size(), 2u);
    for (int row : {1, 2}) {
        // The picture's window lies a pixel in and below the title bar.
        ASSERT_TRUE(kit::RunCommand("hit Headed 30 " + std::to_string(bands[static_cast<size_t>(row - 1)] - 24)));
        EXPECT_EQ(LBOX_GetCurRow(list), row);
        EXPECT_TRUE(LBOX_IsSelected(list, row, 1));
    }
    KitObject* lines = kitcore::K(list);
    kitdraw::Box box;
    ASSERT_TRUE(kitdraw::DrawnBox(lines, &box));
    int row = -1, col = -1;
    ASSERT_TRUE(kitdraw::CellAt(lines, box, box.x + 30, box.y + heading - 3, &row, &col));
    EXPECT_EQ(row, 0);
    kitdraw::Box cell;
    ASSERT_TRUE(kitdraw::CellBox(lines, box, 0, 2, &cell));
    EXPECT_EQ(cell.h, heading);

    void* lists = WIN_Load("PICS", "Lists");
    WIN_Show(lists);
    FillLists();
    void* tree = kit::Find("Lists.Tree");
    TVIEW_SetColWidth(tree, 1, 100);
    TVIEW_SetColHeader(tree, 1, STR_Dup("Area\nof sales", -1));
    TVIEW_SetViewMode(tree, TVIEW_MODE_DETAIL);
    ASSERT_TRUE(kitdraw::DrawnBox(kitcore::K(tree), &box));
    int part = -1;
    EXPECT_EQ(kitdraw::NodeAt(kitcore::K(tree), box, box.x + 30, box.y + heading - 3, &part), nullptr);
    EXPECT_EQ(part, TVIEW_HIT_HEADING);
    TVIEW_Node* first = kitdraw::NodeAt(kitcore::K(tree), box, box.x + 30, box.y + heading + 5, &part);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(TVIEW_GetNodeText(first), "Areas");
}

// A list's cell colours are drawn: a column's background, a row's background over it (the later
// range wins), a foreground; a selected cell shows the selection. A colour recoloured after it
// was given is drawn as it is now.
TEST_F(KitRender, CellColoursAreDrawnUnderTheText) {
    void* window = WIN_Load("PICS", "Headed");
    ASSERT_NE(window, nullptr);
    void* list = PANEL_FindObject(window, "Lines");
    ASSERT_NE(list, nullptr);
    void* red = CLR_New(255, 0, 0);
    void* gold = CLR_New(255, 215, 0);
    LBOX_CellAttr column{nullptr, red, nullptr, nullptr};
    LBOX_AddCellAttr(list, 1, 2, 2, 2, LBOX_ATTR_BG, &column);
    LBOX_CellAttr row{nullptr, gold, nullptr, nullptr};
    LBOX_AddCellAttr(list, 2, 1, 2, 2, LBOX_ATTR_BG, &row);
    LBOX_SelectCell(list, 1, 1, 1);
    WIN_Show(window);
    ASSERT_TRUE(kit::RunCommand("snap Headed " + dir_ + "/colours.png"));
    Pixels shot = Read(dir_ + "/colours.png");
    ASSERT_GT(shot.width, 0);
    auto at = [&](int x, int y) { return shot.rgb[static_cast<size_t>(y * shot.width + x)]; };
    int row1 = 24 + 7 + kitdraw::HeadingHeight(2) + 10, row2 = row1 + 20;   // the title bar, the frame, the heading row
    int col1 = 8 + 60, col2 = 8 + LBOX_DEFAULT_COL_WIDTH + 60;
    EXPECT_EQ(at(col2, row1), 0xFF0000u);   // the column's red
    EXPECT_EQ(at(col2, row2), 0xFFD700u);   // the row's gold over it
    EXPECT_EQ(at(col1, row2), 0xFFD700u);
    EXPECT_NE(at(col1, row1), 0xFFFFFFu);   // the selection, not the field's white
    CLR_RGB plum{221, 160, 221};
    CLR_SetRGB(red, &plum);                 // a user's option recolours the shared colour
    ASSERT_TRUE(kit::RunCommand("snap Headed " + dir_ + "/colours.png"));
    shot = Read(dir_ + "/colours.png");
    EXPECT_EQ(at(col2, row1), 0xDDA0DDu);
    RES_Destroy(red);
    RES_Destroy(gold);
}

constexpr int kRenderFieldLine = 15;   // a multi-line field's line, in pixels

// Where a window's own pixels start in its picture: inside the frame, below the title bar.
void RenderFrameOffset(const Pixels& shot, KitObject* window, int* left, int* top) {
    kitdraw::WindowLayout layout = kitdraw::Layout(window);
    *left = (shot.width - layout.width) / 2;
    *top = shot.height - layout.height - *left;
}

// The rightmost dark pixel in a picture's rows top..bottom (exclusive) between left and right; -1
// for none.
int RenderRightmostInk(const Pixels& p, int left, int top, int right, int bottom) {
    int found = -1;
    for (int y = top; y < bottom && y < p.height; ++y)
        for (int x = left; x < right && x < p.width; ++x)
            if (DarkPixels(p, x, y, x + 1, y + 1)) found = std::max(found, x);
    return found;
}

// A text field with `fixed` draws in a fixed-width face: a line of narrow letters ends where a
// line of as many wide ones does, so a report's columns line up; the plain face's do not.
TEST_F(KitRender, AFixedFieldsColumnsLineUp) {
    void* window = WIN_Load("PICS", "Report");
    ASSERT_NE(window, nullptr);
    for (const char* name : {"Plain", "Fixed"}) TED_SetText(PANEL_FindObject(window, name), "iiiiiiiiii\nMMMMMMMMMM");
    WIN_Show(window);
    ASSERT_TRUE(kit::RunCommand("snap Report " + dir_ + "/report.png"));
    Pixels shot = Read(dir_ + "/report.png");
    ASSERT_GT(shot.width, 0);
    int left = 0, top = 0;
    RenderFrameOffset(shot, kitcore::K(window), &left, &top);
    for (const char* name : {"Plain", "Fixed"}) {
        kitdraw::Box box{};
        ASSERT_TRUE(kitdraw::DrawnBox(kitcore::K(PANEL_FindObject(window, name)), &box));
        int y = top + box.y + 3, line = kRenderFieldLine, x0 = left + box.x + 2, x1 = left + box.x + box.w - 2;
        int narrow = RenderRightmostInk(shot, x0, y, x1, y + line);
        int wide = RenderRightmostInk(shot, x0, y + line, x1, y + 2 * line);
        ASSERT_GT(narrow, 0) << name;
        if (std::string(name) == "Fixed")
            EXPECT_NEAR(narrow, wide, 3) << name;
        else
            EXPECT_GT(wide - narrow, 20) << name;
    }
}

// A tree node's picture is drawn as its resource's shape says: a database is no folder.
TEST_F(KitRender, ATreeNodesPictureIsDrawnAsItsShape) {
    void* lists = WIN_Load("PICS", "Lists");
    ASSERT_NE(lists, nullptr);
    void* tree = PANEL_FindObject(lists, "Tree");
    ASSERT_NE(tree, nullptr);
    void* database = RES_Get("PICS", "PicsDatabase");
    void* folder = RES_Get("PICS", "PicsFolder");
    ASSERT_TRUE(database && folder);
    TVIEW_Node* first = TVIEW_InsertNode(tree, nullptr, nullptr, "Claims", nullptr);
    TVIEW_Node* second = TVIEW_InsertNode(tree, nullptr, first, "Mail", nullptr);
    TVIEW_Node* third = TVIEW_InsertNode(tree, nullptr, second, "Ledger", nullptr);
    TVIEW_SetNodeIcon(first, database, database);
    TVIEW_SetNodeIcon(second, folder, folder);
    TVIEW_SetNodeIcon(third, database, database);
    WIN_Show(lists);
    ASSERT_TRUE(kit::RunCommand("snap Lists " + dir_ + "/tree.png"));
    Pixels shot = Read(dir_ + "/tree.png");
    ASSERT_GT(shot.width, 0);
    int left = 0, top = 0;
    RenderFrameOffset(shot, kitcore::K(lists), &left, &top);
    kitdraw::Box box{};
    ASSERT_TRUE(kitdraw::DrawnBox(kitcore::K(tree), &box));
    // Each node's picture: the 16 pixels left of its label.
    auto icon = [&](TVIEW_Node* node) {
        kitdraw::Box label{};
        EXPECT_TRUE(kitdraw::NodeLabelBox(kitcore::K(tree), box, node, &label));
        std::vector<uint32_t> pixels;
        for (int y = top + label.y; y < top + label.y + label.h; ++y)
            for (int x = left + label.x - 16; x < left + label.x; ++x) pixels.push_back(shot.rgb[static_cast<size_t>(y * shot.width + x)]);
        return pixels;
    };
    std::vector<uint32_t> a = icon(first), b = icon(second), c = icon(third);
    EXPECT_EQ(a, c) << "both databases look alike";
    size_t differ = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) differ += a[i] != b[i];
    EXPECT_GT(differ, 40u) << "a database is drawn as the folder is";
}

TEST_F(KitRender, SnapRefusesWhatItCannotDraw) {
    WIN_Show(WIN_Load("PICS", "Form"));
    EXPECT_FALSE(kit::RunCommand("snap Form.User " + dir_ + "/x.png"));    // not a window
    EXPECT_FALSE(kit::RunCommand("snap Nowhere " + dir_ + "/x.png"));
    EXPECT_FALSE(kit::RunCommand("snap Form"));
    // A folder that does not exist: an error, and no file (not even a part) is left behind.
    EXPECT_FALSE(kit::RunCommand("snap Form " + dir_ + "/missing/x.png"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.png"));
}

TEST_F(KitRender, PictureFolderHoldsEveryWindowAtOpenAlertsAndTheScriptsEnd) {
    std::string folder = dir_ + "/pictures";
    setenv("HL_KIT_PICTURES", folder.c_str(), 1);
    kit::SetScript("type Form.User \"ANN\"\nanswer no");
    WIN_Show(WIN_Load("PICS", "Form"));
    kit::RunScript();   // the script runs out after the alert's answer
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW("Leave?");
    EXPECT_EQ(ALRTW_Process(alert, nullptr), ALRTW_NO);
    ALRTW_Release(alert);
    std::string journal;
    for (const std::string& line : kit::Journal()) journal += line + "\n";
    EXPECT_NE(journal.find("picture Form \"001-Form-open.png\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("picture Form \"002-Form-end.png\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("picture alert \"003-alert-open.png\""), std::string::npos) << journal;
    for (const char* file : {"001-Form-open.png", "002-Form-end.png", "003-alert-open.png"})
        EXPECT_GT(Read(folder + "/" + file).width, 0) << file;
    // The end picture shows the typed text; the open one does not.
    Pixels open = Read(folder + "/001-Form-open.png"), end = Read(folder + "/002-Form-end.png");
    EXPECT_EQ(DarkPixels(open, 122, 24 + 12, 270, 24 + 36), 0);
    EXPECT_GT(DarkPixels(end, 122, 24 + 12, 270, 24 + 36), 10);
}

TEST_F(KitRender, ClicksFindTheCellsNodesAndObjectsDrawnThere) {
    void* lists = WIN_Load("PICS", "Lists");
    WIN_Show(lists);
    FillLists();
    KitObject* window = kitcore::K(lists);
    kitdraw::WindowLayout layout = kitdraw::Layout(window);
    const kitdraw::Placed* grid = kitdraw::HitObject(layout, 300, 100);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->object->self, kit::Find("Lists.Grid"));
    int row = -1, col = -1;
    // Headings, then rows of kRowHeight; the first column 120 wide.
    ASSERT_TRUE(kitdraw::CellAt(grid->object, grid->box, grid->box.x + 10, grid->box.y + 5, &row, &col));
    EXPECT_EQ(row, 0);
    ASSERT_TRUE(kitdraw::CellAt(grid->object, grid->box, grid->box.x + 130, grid->box.y + 1 + 2 * kitdraw::kRowHeight + 5,
                                &row, &col));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 2);
    EXPECT_FALSE(kitdraw::CellAt(grid->object, grid->box, grid->box.x + 10, grid->box.y + 200, &row, &col));
    const kitdraw::Placed* tree = kitdraw::HitObject(layout, 20, 20);
    ASSERT_NE(tree, nullptr);
    int part = -1;
    TVIEW_Node* node = kitdraw::NodeAt(tree->object, tree->box, 40, tree->box.y + 1 + kitdraw::kRowHeight + 5, &part);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(TVIEW_GetNodeText(node), "Sales");
    EXPECT_EQ(part, TVIEW_HIT_LABEL);
    EXPECT_EQ(kitdraw::NodeAt(tree->object, tree->box, 20, tree->box.y + 200, &part), nullptr);
    EXPECT_EQ(part, TVIEW_HIT_CLIENT);
    // The parts of a node: the expander of one with children, the icon of one that has one.
    const int firstRow = tree->box.y + 5;
    TVIEW_Node* areas = kitdraw::NodeAt(tree->object, tree->box, tree->box.x + 8, firstRow, &part);
    EXPECT_STREQ(TVIEW_GetNodeText(areas), "Areas");
    EXPECT_EQ(part, TVIEW_HIT_EXPANDER);
    TVIEW_SetNodeIcon(areas, areas, areas);
    kitdraw::NodeAt(tree->object, tree->box, tree->box.x + 24, firstRow, &part);
    EXPECT_EQ(part, TVIEW_HIT_ICON);
    // The detail mode: a heading row over the root's children, one per row; the headings, their
    // dividers and the space right of the last column are parts of the client area.
    void* view = tree->object->self;
    TVIEW_SetColWidth(view, 1, 60);
    TVIEW_SetColWidth(view, 2, 40);
    TVIEW_SetViewMode(view, TVIEW_MODE_DETAIL);
    const int left = tree->box.x + 1;
    struct Case { int x, y; const char* node; int part; };
    for (const Case& c : {Case{left + 30, tree->box.y + 5, nullptr, TVIEW_HIT_HEADING},
                          Case{left + 61, tree->box.y + 5, nullptr, TVIEW_HIT_DIVIDER},
                          Case{left + 110, tree->box.y + 5, nullptr, TVIEW_HIT_BEYOND},
                          Case{left + 30, firstRow + kitdraw::kRowHeight, "Areas", TVIEW_HIT_LABEL},
                          Case{left + 70, firstRow + 2 * kitdraw::kRowHeight, "Reports", TVIEW_HIT_LABEL},
                          Case{left + 110, firstRow + kitdraw::kRowHeight, nullptr, TVIEW_HIT_BEYOND},
                          Case{left + 30, tree->box.y + 200, nullptr, TVIEW_HIT_CLIENT}}) {
        TVIEW_Node* hit = kitdraw::NodeAt(tree->object, tree->box, c.x, c.y, &part);
        EXPECT_STREQ(hit ? TVIEW_GetNodeText(hit) : nullptr, c.node) << c.x << "," << c.y;
        EXPECT_EQ(part, c.part) << c.x << "," << c.y;
    }
    // A person drags the first heading's divider 30 units right: the column follows the pointer,
    // and the release reports the width change (218), then the heading press that ends it (150),
    // each with the column; a drag let go where it began changes nothing.
    static std::vector<std::pair<int, intptr_t>> g_renderSized;
    g_renderSized.clear();
    NfyProc keptNfy = RES_GetNfy(view);
    RES_SetNfy(view, [](void* o, int event) {
        if (event == KEV_COLUMN_SIZED || event == KEV_PRESS)
            g_renderSized.emplace_back(event, reinterpret_cast<intptr_t>(RES_GetNfyData(o)));
        return TVIEW_DefNfy(o, event);
    });
    const std::string headingY = std::to_string(tree->box.y + 5);
    ASSERT_TRUE(kit::RunCommand("sweep Lists " + std::to_string(left + 61) + " " + headingY + " Lists " +
                                std::to_string(left + 91) + " " + headingY));
    EXPECT_EQ(TVIEW_GetColWidth(view, 1), 90);
    EXPECT_EQ(TVIEW_GetColWidth(view, 2), 40);
    using Sized = std::pair<int, intptr_t>;
    EXPECT_EQ(g_renderSized, (std::vector<Sized>{{KEV_COLUMN_SIZED, 1}, {KEV_PRESS, 1}}));
    ASSERT_TRUE(kit::RunCommand("sweep Lists " + std::to_string(left + 91) + " " + headingY + " Lists " +
                                std::to_string(left + 91) + " " + headingY));
    EXPECT_EQ(TVIEW_GetColWidth(view, 1), 90);
    EXPECT_EQ(g_renderSized.size(), 2u);
    RES_SetNfy(view, keptNfy);
    TVIEW_SetViewMode(view, TVIEW_MODE_TREE);
    TVIEW_SetNodeIcon(areas, nullptr, nullptr);
    // Drawing leaves what a program reads alone: the event cell and the journal.
    LBOX_Cell before{};
    LBOX_GetEventCell(kit::Find("Lists.Grid"), &before);
    size_t lines = kit::Journal().size();
    ASSERT_TRUE(kit::RunCommand("snap Lists " + dir_ + "/lists.png"));
    LBOX_Cell after{};
    LBOX_GetEventCell(kit::Find("Lists.Grid"), &after);
    EXPECT_EQ(kit::Journal().size(), lines + 1);   // the command's echo alone
    EXPECT_EQ(after.row, before.row);
    EXPECT_EQ(after.col, before.col);
}

}  // namespace
