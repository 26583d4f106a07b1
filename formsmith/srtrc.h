// The resource-script generator: expands a template into a resource script for one screen build
// model in two passes, with section markers, repeat blocks and the replace-parameter families.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formsmith/atk.h"
#include "formsmith/mdl.h"

constexpr int kGridRows = 200;
constexpr int kGridRowHeight = 20;
constexpr int kGridWidth = 600;

// What a placement put in the scroll panel, kept to check that nothing lies on anything else.
struct GridBox {
    std::string name;
    long long x, y, width, height;
};

struct LayoutGrid {
    int extent[kGridRows];
    bool occupied[kGridRows];
    long long bottom;  // the lowest edge of what was placed, which may reach past the last row
    std::vector<GridBox> boxes;
};

enum : uint32_t {
    kSrtrcTextAreas = 1,     // labels are separate text areas beside their text edits
    kSrtrcPositioning = 16,  // controls are laid out on the grid
};

enum SrtrcSection : int { kSectionTable = 10, kSectionHeader = 20, kSectionLine = 30 };

// The generation state, one per process.
struct SrtrcState {
    bool firstPass = false;
    int section = 0;
    int tableIndex = 0;
    int controlIndex = 0;
    int receiveIndex = 0;
    int buttonCount = 0;
    int buttonBaseX = 0;
    int labelX = 0;
    int widestLabel = 0;
    int recvWidth = 0;
    int recvHeight = 0;
    int recvY = 0;
    bool labeledMode = true;
    bool positioning = false;
    int errorCount = 0;
    LayoutGrid grid{};
    std::string* output = nullptr;  // where SRTRC_Put writes; null when nothing may be written
};

SrtrcState& SRTRC_State();

// Generates model's resource script into outdir; returns the number of errors.
int SRTRC_Generate(AtkRecord* atk, BuildModel* model, uint32_t flags, const char* outdir);

// Output of the current pass.
void SRTRC_Put(const char* text);
void SRTRC_PutChar(char c);
void SRTRC_PutNumber(long long number);

// An error of the generator: counted, and logged under "SRTRC" with the new error count.
void SRTRC_CountError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// An error of the generator that is counted but logged under "SRTRC" with the number 1.
void SRTRC_CountFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Label text in title case (up to its first "{").
std::string SRTRC_TitleCase(std::string text);
bool SRTRC_IsSmallWord(const std::string& text, size_t at);

// Parameter families: each writes the replacement of name or passes it to its fallback. v is the
// 0-based value number of the radio-button and combo-item families.
using SrtrcFamily = void (*)(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceTable(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceControl(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceLabeledControl(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceCheck(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceRadioGroup(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceRadioButton(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceCombo(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceComboItem(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceRecvField(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceRecvButton(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceLine(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceColumnLook(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceColumnSpec(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceColumnDetail(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceColumnList(AtkRecord* atk, BuildModel* m, const char* name, int v);
void SRTRC_ReplaceComplexFields(AtkRecord* atk, BuildModel* m, const char* name, int v);

// The list's row count as the kit holds it (32,767 rows, 1,048,576 cells): a larger count is
// written as the most the list holds, with a counted warning, so the built list keeps its rows.
int SRTRC_ListRows(const BuildModel* m);

// Positioning grid and sizes.
void SRTRC_ResetGrid();
int SRTRC_PlaceControl(BuildModel* m, int n);
int SRTRC_PlaceLabel(BuildModel* m, int n, long long fieldWidth);  // on a row with room for its field too
int SRTRC_PlaceListPanel(BuildModel* m);
void SRTRC_NoteBottom(long long y);  // something drawn down to y: the panel reaches at least there
int SRTRC_ControlRow(const BuildModel* m, int n);
int SRTRC_ListPanelRow(const BuildModel* m);
// A control's width as a row holds it (a row's room, less the gaps); the warned form counts a
// warning for the control called field when it was cut.
long long SRTRC_FitRow(long long width);
long long SRTRC_FitRowWarned(const std::string& field, long long width);
// The window's size: what the layout needs, at most the smallest screen the programs are made for
// (its title bar left out).
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768 - 24;
int SRTRC_WindowHeight(const BuildModel* m);
int SRTRC_WindowWidth(const BuildModel* m);
// Counts a warning naming each placed item that lies beyond what a window of that size shows (its
// panel scrolls to it); answers how many.
int SRTRC_WarnBeyondWindow(int width, int height);
int SRTRC_PanelHeight();
int SRTRC_PanelWidth();
// Two placed items that lie on one another, "A and B", or "" when none do.
std::string SRTRC_OverlapOf();
int SRTRC_RecvWinWidth(AtkRecord* atk, const BuildModel* m);  // also sets label X, button base X, widest label
int SRTRC_RecvWinHeight(AtkRecord* atk, const BuildModel* m);

// Shared helpers of the families.
const char* SRTRC_Text(const char* text);  // "" for none
std::string SRTRC_FileNamePart(const char* path);
std::string SRTRC_FontName(motbkit::Font font);
int SRTRC_Int(long long v);  // clamps into the 32-bit range
