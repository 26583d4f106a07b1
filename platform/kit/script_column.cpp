// The interaction script's "column" command: a column's edge in a list box or a tree view set to
// a new width, as a person's drag of a heading divider ends. The list gets the width, then 218
// with the column; a tree view's heading then also gets the press that ends the drag (150 with the
// column, as a heading press). No person's input names a width: the kit's own tests only (a
// person's road is `sweep` over the divider).
#include <string>

#include "platform/kit/scriptcmd.h"

namespace {

// "column W.L col width"
bool C_Column(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    void* o = k->self;
    bool tree = CLASS_IsSubclass(k->cls, TVIEW_Class());
    if (!tree && !CLASS_IsSubclass(k->cls, LBOX_Class())) return c.Fail(c.words[1] + " has no columns");
    if (!c.IsNumber(2) || !c.IsNumber(3) || c.Int(3) < 0) return c.Fail("column needs a column and a width: " + c.line);
    int col = c.Int(2);
    if (col < 1 || (!tree && col > LBOX_GetNCols(o))) return c.Fail("no column " + c.words[2] + " in " + c.words[1]);
    if (tree) TVIEW_SetColWidth(o, col, c.Int(3));
    else LBOX_SetColWidth(o, col, c.Int(3));
    void* data = reinterpret_cast<void*>(static_cast<intptr_t>(col));
    RES_NotifyData(o, KEV_COLUMN_SIZED, data);
    if (tree && !k->destroyed) RES_NotifyData(o, KEV_PRESS, data);
    return true;
}

const kitcore::ScriptCommandRegistrar kColumn("column", &C_Column, "column W.L col width", kitcore::VerbUse::KitTests);

}  // namespace
