// A tree view's in-place label editor: opened on a node (edit state 5), a text edit holding the
// label that takes at most the view's label length when one is set; opening it sends 221 with the
// node as the focus node (a procedure that consumes it refuses the edit); closing it stores the
// text (when accepted) and sends 222 with the node as the focus node. The script's "label" command
// is the user renaming a node in place by typing. The editor is a child of the tree view; for a
// person it is shown over the node's label and takes the focus and the keys.
#include <string>

#include "platform/kit/scriptcmd.h"
#include "platform/kit/tview_input.h"

namespace {

struct TViewLabelState : FamilyState {
    RES_ObjHandle editor = 0;   // while a label is edited; by handle, as it may be destroyed first
    TVIEW_Node* node = nullptr;
    int maxChars = 0;
};

TViewLabelState& S_LabelState(const void* tview, const char* call) {
    return kitcore::State<TViewLabelState>(tview, TVIEW_Class(), call);
}

bool S_NodeHolds(const TVIEW_Node* parent, const TVIEW_Node* node) {
    for (auto& child : parent->children)
        if (child.get() == node || S_NodeHolds(child.get(), node)) return true;
    return false;
}

}  // namespace

void TVIEW_SetLabelMaxChars(void* tview, int maxChars) { S_LabelState(tview, __func__).maxChars = maxChars > 0 ? maxChars : 0; }
int TVIEW_GetLabelMaxChars(const void* tview) { return S_LabelState(tview, __func__).maxChars; }

void* TVIEW_GetLabelEditor(const void* tview) {
    TViewLabelState& s = S_LabelState(tview, __func__);
    return RES_FromObjHandle(s.editor);
}

int TVIEW_BeginLabelEdit(void* tview, TVIEW_Node* node) {
    TViewLabelState& s = S_LabelState(tview, __func__);
    if (!node || node == TVIEW_GetRoot(tview) || s.editor) return 0;
    void* editor = CLASS_NewObject(TED_Class());
    VOBJ_Hide(editor);
    RES_AddChild(tview, editor);
    TED_SetText(editor, TVIEW_GetNodeText(node));
    TED_SetMaxChars(editor, s.maxChars);
    RES_ObjHandle mine = RES_GetObjHandle(editor);
    s.editor = mine;
    s.node = node;
    TVIEW_SetFocusNode(tview, node);
    TVIEW_SetEditState(tview, TVIEW_EDIT_LABEL);
    bool refused = kitcore::NotifyConsumed([&] { RES_Notify(tview, KEV_EDIT_BEGIN); });
    TViewLabelState& after = S_LabelState(tview, __func__);
    if (!refused || after.editor != mine) return after.editor == mine ? 1 : 0;
    after.editor = 0;
    after.node = nullptr;
    if (void* gone = RES_FromObjHandle(mine)) RES_Destroy(gone);
    TVIEW_SetEditState(tview, TVIEW_EDIT_NONE);
    return 0;
}

int TVIEW_EndLabelEdit(void* tview, int accept) {
    TViewLabelState& s = S_LabelState(tview, __func__);
    if (!s.editor) return 0;
    void* editor = RES_FromObjHandle(s.editor);
    TVIEW_Node* node = s.node;
    std::string text = editor ? TED_GetText(editor) : TVIEW_GetNodeText(node);
    s.editor = 0;
    s.node = nullptr;
    if (editor) RES_Destroy(editor);
    TVIEW_SetEditState(tview, TVIEW_EDIT_NONE);
    if (!S_NodeHolds(TVIEW_GetRoot(tview), node)) return 0;    // the node went away meanwhile
    if (accept) TVIEW_SetNodeText(tview, node, text.c_str());
    TVIEW_SetFocusNode(tview, node);
    RES_Notify(tview, KEV_EDIT_END);
    return 1;
}

namespace {

// The person's label editor: Enter keeps the typed label, Escape the old one, and the focus goes
// back to the tree; losing the focus elsewhere keeps the typed label.
int S_PersonEditorNfy(void* editor, int event) {
    void* tview = RES_GetParent(editor);
    bool ours = tview && kitcore::IsLive(tview) && TVIEW_GetLabelEditor(tview) == editor;
    int key = event == KEV_KEY ? EVT_GetKey() : 0;
    if (ours && (key == KEY_CODE_ENTER || key == KEY_CODE_ENTER_PAD || key == KEY_CODE_ESCAPE)) {
        VOBJ_ConsumeKey(editor);
        kitcore::Pin pin;
        TVIEW_EndLabelEdit(tview, key != KEY_CODE_ESCAPE);
        if (kitcore::IsLive(tview)) VOBJ_SetFocus(tview);
        return 1;
    }
    int rc = TED_DefNfy(editor, event);
    if (ours && event == KEV_FOCUS_OUT && kitcore::FocusObject() != editor) TVIEW_EndLabelEdit(tview, 1);
    return rc;
}

}  // namespace

namespace kitcore {

void TviewPersonRename(void* tview, TVIEW_Node* node) {
    if (!TVIEW_BeginLabelEdit(tview, node)) return;
    void* editor = TVIEW_GetLabelEditor(tview);
    if (!editor) return;
    RES_SetNfy(editor, S_PersonEditorNfy);
    TED_SetSel(editor, 0, TED_GetLen(editor));
    VOBJ_Show(editor);
    VOBJ_SetFocus(editor);
}

TVIEW_Node* TviewLabelNode(const void* tview) {
    TViewLabelState& s = S_LabelState(tview, "TVIEW");
    return RES_IsLiveHandle(s.editor) ? s.node : nullptr;
}

}  // namespace kitcore

namespace {

// "label W.T node text": the node's label edited in place, the text typed into the editor.
bool C_Label(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, TVIEW_Class())) return c.Fail(c.words[1] + " is not a tree view");
    if (!c.Need(4)) return c.Fail("label needs a node and a text: " + c.line);
    TVIEW_Node* node = kitcore::NodeByText(TVIEW_GetRoot(k->self), c.words[2]);
    if (!node) return c.Fail("no node " + kitcore::Quote(c.words[2]) + " in " + c.words[1]);
    if (TVIEW_GetLabelEditor(k->self)) return c.Fail(c.words[1] + " is already editing a label");
    if (!TVIEW_BeginLabelEdit(k->self, node)) return c.Fail("the label of " + kitcore::Quote(c.words[2]) + " cannot be edited");
    void* editor = TVIEW_GetLabelEditor(k->self);
    TED_SetText(editor, "");
    TED_Insert(editor, c.words[3].c_str());
    TVIEW_EndLabelEdit(k->self, 1);
    return true;
}

const kitcore::ScriptCommandRegistrar kLabel("label", &C_Label, "label W.T node text");

}  // namespace
