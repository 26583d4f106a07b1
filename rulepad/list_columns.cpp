// The column specifications of the rule page's condition and action lists (grid list boxes of the
// resources, one ColSp per column), checked when the Rules Definition window opens.
#include "rulepad/list_columns.h"

#include "platform/kit/kit.h"
#include "rulepad/rldef.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/specs.h"

namespace {

void* S_ColumnSpec(void* lbox, int col) {
    if (!lbox || !CLASS_IsSubclass(RES_GetClass(lbox), CLBOX_Class())) return nullptr;
    return CLBOX_GetColColSp(lbox, col);
}

bool S_ColumnsDefined(void* lbox) {
    if (!lbox) return true;
    for (int col = 1; col <= LBOX_GetNCols(lbox); ++col) {
        void* spec = S_ColumnSpec(lbox, col);
        if (!spec) return false;
        if (!RES_IsInitialized(spec)) RES_Init(spec);
    }
    return true;
}

}  // namespace

int RULE_CheckListColumns(void* window) {
    if (S_ColumnsDefined(RULE_ConditionList(window)) && S_ColumnsDefined(RULE_ActionList(window))) return 1;
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(
        "A ColSp resource must be defined for each column of the suspense file list box before it can be opened");
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return 0;
}

void RULE_FitConditionColumns(void* window) {
    void* lbox = RULE_ConditionList(window);
    if (!lbox) return;
    // Field, Operator, Value, And/Or: 540 pixels, inside the Conditions page's list with room for
    // its scroll bar; the operator and the join as wide as their headings and words need.
    constexpr int kWidths[] = {188, 106, 188, 58};
    for (int col = 1; col <= LBOX_GetNCols(lbox) && col <= 4; ++col) LBOX_SetColWidth(lbox, col, kWidths[col - 1]);
}

const char* RULE_ListColumnField(void* lbox, int col) {
    void* spec = S_ColumnSpec(lbox, col);
    return spec ? COLSP_GetFieldName(spec) : nullptr;
}

int RULE_ListColumnWidth(void* lbox, int col) {
    void* spec = S_ColumnSpec(lbox, col);
    return spec ? COLSP_GetEditWidth(spec) : 0;
}

void RULE_SetListHeaders(void* lbox) {
    for (int col = 1; col <= LBOX_GetNCols(lbox); ++col)
        if (void* spec = S_ColumnSpec(lbox, col))
            if (const char* header = COLSP_GetHeader(spec)) LBOX_SetText(lbox, 0, col, header);
}

int RULE_ListDestroyDefault(void* lbox) {
    if (lbox && CLASS_IsSubclass(RES_GetClass(lbox), CLBOX_Class())) return CLBOX_DefNfy(lbox, KEV_DESTROY);
    return LBOX_DefNfy(lbox, KEV_DESTROY);
}
