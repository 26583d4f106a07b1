// The list-box family's own record: cells with a value word and a text from row 0 (headings)
// and column 0 (row labels), the current, focus, event and anchor cells, cell attributes,
// options and the cell editor.
#pragma once

#include "platform/kit/family.h"
#include "platform/kit/kit.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct LboxCell {
    intptr_t value = 0;
    bool hasValue = false;
    std::string text;
    bool hasText = false;
    bool selected = false;
    void* rowColour = nullptr;                  // in column 0's cell: the row's text colour
};

struct LboxAttrRange {
    int firstRow, firstCol, lastRow, lastCol;   // all 0: every cell
    unsigned mask;
    LBOX_CellAttr attr;
    intptr_t id = 0;                            // handle of LBOX_NewCellAttr, 0 for the others
};

struct LboxState : FamilyState {
    int rows = 0;
    int cols = 0;
    // [row][col], both from 0: a list with no cell yet still has its corner cell (0, 0)
    std::vector<std::vector<LboxCell>> cells = std::vector<std::vector<LboxCell>>(1, std::vector<LboxCell>(1));
    std::vector<int> colWidths = std::vector<int>(1, 0);   // [col], from 0
    int curRow = 0, curCol = 0;
    int focusRow = 0, focusCol = 0;
    int eventRow = 0, eventCol = 0;
    int anchorRow = 0, anchorCol = 0;
    std::vector<LboxAttrRange> attrs;
    intptr_t lastAttrId = 0;
    std::map<int, int> options;
    RES_ObjHandle editor = 0;   // LBOX_SetEditor's object, by handle (its owner may destroy it)
    bool editorShared = false;
    bool editorOpen = false;
    bool committing = false;                    // inside the 222 of LBOX_CommitEdit
    int editRow = 0, editCol = 0;
    std::string editText;
    bool editSelected = false;                  // the kit's own editor holds its text all selected
    int invalidations = 0;                      // LBOX_InvalCur / LBOX_Update / LBOX_InvertCur
};

namespace kitcore {
LboxState& Lbox(const void* lbox, const char* call);
}
