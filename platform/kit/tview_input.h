// A tree view's own handling of a person's keys and mouse: the defaults that TVIEW_DefNfy runs on
// a key (106) and on a press (104) that carries a position, and the in-place rename a click on
// the selected node's label starts.
#pragma once

#include "platform/kit/kit.h"

namespace kitcore {

// The tree's default of a key: Up, Down, Home, End, Page Up and Page Down move the selection
// among the shown nodes; Left closes an open node or goes to its parent; Right opens a closed
// node or goes to its first child. True when the key was one of these (it is consumed).
bool TviewKey(void* tview);
// The tree's default of a press at the event's position (VOBJ_GetMousePos in the tree's
// coordinates): the node and part under it become the hit, and the click follows as 216 on a
// node or 234 in the client area, with 226 after it for a double click. A press whose deliverer
// named the hit (SetTviewHit) is left to it.
void TviewPress(void* tview);
// The node and part under the mouse's position become the tree's hit (TVIEW_GetHit,
// TVIEW_GetHitPart): set with the position, so the tree's procedure knows them at the press.
void TviewHitAtMouse(void* tview);
// The tree's default of a release (105): a drag a person's press started (DND_BeginDrag) is
// dropped on what is drawn under the pointer: 133, then 134 unless refused.
void TviewRelease(void* tview);
// The hit of a mouse event set without a click to follow from the tree (SetTviewHit marks the
// press as delivered: the one that names the hit, the script's click or a person's press through
// the display, sends the click 216 or 234 itself and the tree's default of the press stays out).
void SetTviewHitAt(void* tview, TVIEW_Node* node, int part);
void TviewDelivered(void* tview);
// A left click on a node with Ctrl or Shift in a tree that keeps several nodes selected
// (selection mode 2): Ctrl toggles the node, Shift selects the shown nodes from the last plain or
// Ctrl click to it. True when it did so; any other click only moves the range's start.
bool TviewSelectByModifiers(void* tview, TVIEW_Node* node, unsigned mods);
// The script's click names its node, not a point: a drag it starts waits for the script's drop.
void TviewScriptPress(void* tview);
// Whether the click on the node (216) being handled is a person's single left click on the label
// of a node that was selected when the pointer came to it (a press that brought a point, not the
// script's click): the kit's default starts the in-place rename then.
bool TviewRenameClick(void* tview, TVIEW_Node* node);
// The person's rename click: the label editor opens on the node once the double-click time has
// passed with no further press on the tree.
void TviewRenameLater(void* tview, TVIEW_Node* node);
// Opens the label editor on the node for a person: shown over the node's label and focused, so
// the keys typed go to it; Enter keeps the new label, Escape the old, and the editor losing the
// focus keeps what was typed.
void TviewPersonRename(void* tview, TVIEW_Node* node);
// A left press on the heading of the column (from 1) of a detail view: 150 with the column.
void PressTreeHeading(void* tview, int col);
// The node whose label editor is open, else null.
TVIEW_Node* TviewLabelNode(const void* tview);

}  // namespace kitcore
