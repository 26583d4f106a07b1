// Replace parameters of the line section (the list panel) and of the five column repeat blocks:
// drawing contexts, column specifications, their details, the column list and complex fields.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "formsmith/errlog.h"
#include "formsmith/motb.h"
#include "formsmith/srtrc.h"

namespace {

bool S_Is(const char* name, const char* expected) { return std::strcmp(name, expected) == 0; }

long long H(motbkit::Font f) { return ATK_FontHeight(f); }

// The largest number of heading lines over the columns (0 without columns).
long long S_Lines(const BuildModel* m) {
    int lines = 0;
    for (int i = 1; i <= MDL_ColumnCount(m); ++i) lines = std::max(lines, MDL_HeadingLineCount(m, i));
    return lines;
}

long long S_RowHeight(AtkRecord* atk) {
    return std::max({H(ATK_GetDefFont(atk)), H(ATK_GetDataFont(atk)), H(ATK_GetKeyFont(atk)),
                     H(ATK_GetLboxFont(atk)), H(ATK_GetLboxHead(atk))});
}

long long S_ListHeight(AtkRecord* atk, const BuildModel* m) {
    return std::min(S_Lines(m) * H(ATK_GetLboxHead(atk)) + S_RowHeight(atk) * MDL_GetRows(m) + 20, 380LL);
}

void S_PutHex6(long long v) {
    char text[32];
    std::snprintf(text, sizeof text, "%#.6llx", static_cast<unsigned long long>(v));
    SRTRC_Put(text);
}

// The width a heading line needs: its measure in the heading font, and at least as much as data
// of as many characters takes (8 pixels each, since headings are drawn in a bold face wider than
// the measure), with the margins a cell draws its text within. So a narrow column under a long
// heading shows the heading whole.
long long S_HeadingLineWidth(AtkRecord* atk, const std::string& line) {
    long long chars = 0;
    for (unsigned char c : line) chars += (c & 0xC0) != 0x80;   // characters, not bytes
    long long measured = ATK_TextWidth(line.c_str(), ATK_GetLboxHead(atk));
    return std::max(measured, chars * 8) + 8;
}

// The field a column shows: a complex column's first name, else its first field.
const char* S_ColumnField(const BuildModel* m, int col) {
    return MDL_GetColumnKind(m, col) == 1 ? MDL_GetColumnName(m, col) : MDL_GetColumnField(m, col);
}

// Names that the column detail and the column list both know; false for any other name.
bool S_CommonColumn(const BuildModel* m, int col, const char* name) {
    if (S_Is(name, "REP_WIDTH")) SRTRC_PutNumber(MDL_GetColumnWidth(m, col));
    else if (S_Is(name, "REP_FIELD")) SRTRC_Put(S_ColumnField(m, col));
    else if (S_Is(name, "REP_MASK")) SRTRC_Put(OPT_MaskWord(MDL_GetColumnMask(m, col)));
    else if (S_Is(name, "REP_COMPLEX")) SRTRC_Put(MDL_GetColumnKind(m, col) == 1 ? "Y" : "N");
    else if (S_Is(name, "REP_EDIT")) SRTRC_Put("NONE");
    else if (S_Is(name, "REP_COL_DLMTR")) SRTRC_Put(MDL_ColumnDelimiter());
    else return false;
    return true;
}

}  // namespace

int SRTRC_ListRows(const BuildModel* m) {
    constexpr long long kMostRows = 32767, kMostCells = 1LL << 20;
    long long cols = std::max(1, MDL_ColumnCount(m)), rows = MDL_GetRows(m);
    long long most = std::min(kMostRows, kMostCells / cols);
    if (rows <= most) return static_cast<int>(rows);
    motbkit::Trace("WARNING - ROWS %lld is more than a list of %lld columns holds: %lld written.\n", rows, cols, most);
    UTIL_ErrorLog("a", 1, "SRTRC", "WARNING - ROWS %lld is more than a list of %lld columns holds: %lld written", rows,
                  cols, most);
    MOTB_IncrWarnCount();
    return static_cast<int>(most);
}

void SRTRC_ReplaceLine(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    SrtrcState& st = SRTRC_State();
    bool controls = MDL_ControlCount(m) != 0;
    if (S_Is(name, "REP_WGTHEIGHT")) {
        long long h = S_ListHeight(atk, m);
        MDL_SetPosY(m, 0, SRTRC_Int(h));
        SRTRC_PutNumber(h);
    } else if (S_Is(name, "REP_WGTWIDTH")) {
        MDL_SetPosX(m, 0, 25);
        SRTRC_PutNumber(MDL_GetPosX(m, 0));
    } else if (S_Is(name, "REP_ROWHEIGHT")) {
        SRTRC_PutNumber(S_RowHeight(atk));
    } else if (S_Is(name, "REP_HEADERHEIGHT")) {
        long long lines = S_Lines(m);
        SRTRC_PutNumber(lines * H(ATK_GetLboxHead(atk)) + (lines == 1 ? 1 : 0));
    } else if (S_Is(name, "REP_XCOORD")) {
        SRTRC_PutNumber(SRTRC_PlaceListPanel(m));
        // The layout height is capped below the drawn one: the panel holds the list as drawn.
        SRTRC_NoteBottom(SRTRC_ListPanelRow(m) + S_ListHeight(atk, m));
    } else if (S_Is(name, "REP_YCOORD")) {
        SRTRC_PutNumber(SRTRC_ListPanelRow(m));
    } else if (S_Is(name, "REP_FONT")) {
        SRTRC_Put(SRTRC_FontName(ATK_GetLboxFont(atk)).c_str());
    } else if (S_Is(name, "REP_INDEXCOUNT") && controls) {
        SRTRC_PutNumber(st.controlIndex++);
    } else if (S_Is(name, "REP_PANEL")) {
        if (controls) SRTRC_Put(".HDRSPanel");
    } else {
        SRTRC_ReplaceTable(atk, m, name, v);
    }
}

void SRTRC_ReplaceColumnLook(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    int col = MDL_GetCurColumn(m);
    bool key = MDL_GetColumnKey(m, col) == 1;
    if (S_Is(name, "REP_FONT")) {
        SRTRC_Put(SRTRC_FontName(ATK_GetLboxFont(atk)).c_str());
    } else if (S_Is(name, "REP_FGCOLR")) {
        SRTRC_Put(key ? "KeyData" : "LBoxFg");
    } else if (S_Is(name, "REP_BGCOLR")) {
        SRTRC_Put(key ? "DataBg" : "LBoxBg");
    } else if (S_Is(name, "REP_CURRCOL")) {
        SRTRC_PutNumber(col);
    } else if (S_Is(name, "REP_JUSTIF")) {
        switch (MDL_GetColumnJust(m, col)) {
        case 2: SRTRC_Put("54"); break;
        case 3: SRTRC_Put("12"); break;
        case 4: SRTRC_Put("41"); break;
        default: SRTRC_CountError("Unrecognized Justification"); break;
        }
    } else {
        SRTRC_ReplaceTable(atk, m, name, v);
    }
}

void SRTRC_ReplaceColumnSpec(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    int col = MDL_GetCurColumn(m);
    if (S_Is(name, "REP_CURRCOL")) {
        S_PutHex6(col);
    } else if (S_Is(name, "REP_WIDTH")) {
        long long w = static_cast<long long>(MDL_GetColumnWidth(m, col)) * 8 + 8;
        for (int i = 1; i <= MDL_HeadingLineCount(m, col); ++i)
            w = std::max(w, S_HeadingLineWidth(atk, MDL_HeadingLine(m, col, i)));
        MDL_SetPosX(m, 0, SRTRC_Int(w));
        S_PutHex6(w);
    } else if (S_Is(name, "REP_ITEMSEP")) {
        // The widths written as one list, as the column list writes its headings.
        if (col > 1) SRTRC_Put(", ");
    } else {
        SRTRC_ReplaceTable(atk, m, name, v);
    }
}

void SRTRC_ReplaceColumnDetail(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    int col = MDL_GetCurColumn(m);
    if (S_CommonColumn(m, col, name)) return;
    if (S_Is(name, "REP_KEY")) {
        SRTRC_Put(std::strcmp(OPT_YesNoWord(MDL_GetColumnKey(m, col)), "Y") == 0 ? "1" : "0");
    } else if (S_Is(name, "REP_PROTECT")) {
        SRTRC_Put(std::strcmp(OPT_YesNoWord(MDL_GetColumnProtect(m, col)), "Y") == 0 ? "1" : "0");
    } else if (S_Is(name, "REP_HEADER")) {
        SRTRC_Put(MDL_GetColumnHeading(m, col));
    } else if (S_Is(name, "REP_COLSP")) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%04d", "Colsp", col);
        SRTRC_Put(text);
    } else if (S_Is(name, "REP_CMPLX")) {
        if (MDL_GetColumnKind(m, col) == 1) {
            for (int i = 0; i < MDL_GetColumnFieldCount(m, col); ++i) {
                SRTRC_Put("TERMPRESSFields: \"");
                SRTRC_Put(MDL_GetColumnFieldAt(m, col, i));
                SRTRC_Put("\"\n        ");
            }
        } else {
            SRTRC_Put("TERMPRESSFields: \"");
            SRTRC_Put(MDL_GetColumnField(m, col));
            SRTRC_Put("\"\n");
        }
    } else {
        SRTRC_ReplaceTable(atk, m, name, v);
    }
}

void SRTRC_ReplaceColumnList(AtkRecord*, BuildModel* m, const char* name, int) {
    int col = MDL_GetCurColumn(m);
    if (S_CommonColumn(m, col, name)) return;
    if (S_Is(name, "REP_JUST")) {
        SRTRC_Put(OPT_JustWord(MDL_GetColumnJust(m, col)));
    } else if (S_Is(name, "REP_KEY")) {
        SRTRC_Put(MDL_GetColumnKey(m, col) == 1 ? "Y" : "N");
    } else if (S_Is(name, "REP_PROTECT")) {
        SRTRC_Put(MDL_GetColumnProtect(m, col) == 1 ? "Y" : "N");
    } else if (S_Is(name, "REP_HEADER")) {
        // Each "_" parts two lines of the heading; the text is written as the script reads it back.
        std::string heading;
        for (const char* p = SRTRC_Text(MDL_GetColumnHeading(m, col)); *p; ++p)
            heading += *p == '_' ? std::string("\\n") : std::string(1, *p);
        SRTRC_Put(heading.c_str());
    } else if (S_Is(name, "REP_ITEMSEP")) {
        // The columns written as one list: a comma before each column but the first.
        if (col > 1) SRTRC_Put(", ");
    } else {
        SRTRC_CountError("Unrecognized Replace Parameter in ColList : %s", name);
    }
}

void SRTRC_ReplaceComplexFields(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    int col = MDL_GetCurColumn(m);
    if (S_Is(name, "REP_COLXNAME")) {
        SRTRC_Put(MDL_GetColumnName(m, col));
    } else if (S_Is(name, "REP_COLXFIELDS")) {
        for (int i = 0; i < MDL_GetColumnFieldCount(m, col); ++i) {
            SRTRC_Put("        Text: \"");
            SRTRC_Put(MDL_GetColumnFieldAt(m, col, i));
            SRTRC_Put("\"\n");
        }
    } else {
        SRTRC_ReplaceTable(atk, m, name, v);
    }
}
