// A tree view's in-place label editor: opened on a node (edit state 5), a text edit holding the
// label that takes at most the view's label length when one is set; opening it sends 221 with the
// node as the focus node (a procedure that consumes it refuses the edit); closing it stores the
// text (when accepted) and sends 222 with the node as the focus node. The script's "label" command
// is the user renaming a node in place by typing.
#include <string>

#include "platform/kit/scriptcmd.h"

namespace {

struct TViewLabelState : FamilyState {
    void* editor = nullptr;
    TVIEW_Node* node = nullptr;
    int maxChars = 0;
};

TViewLabelState& S_Label(const void* tview, const char* call) {
    return kitcore::State<TViewLabelState>(tview, TVIEW_Class(), call);
}

TVIEW_Node* S_Find(TVIEW_Node* node, const std::string& text) {
    for (auto& child : node->children) {
        if (child->text == text) return child.get();
        if (TVIEW_Node* inner = S_Find(child.get(), text)) return inner;
    }
    return nullptr;
}

bool S_Holds(const TVIEW_Node* parent, const TVIEW_Node* node) {
    for (auto& child : parent->children)
        if (child.get() == node || S_Holds(child.get(), node)) return true;
    return false;
}

}  // namespace

void TVIEW_SetLabelMaxChars(void* tview, int maxChars) { S_Label(tview, __func__).maxChars = maxChars > 0 ? maxChars : 0; }
int TVIEW_GetLabelMaxChars(const void* tview) { return S_Label(tview, __func__).maxChars; }

void* TVIEW_GetLabelEditor(const void* tview) {
    TViewLabelState& s = S_Label(tview, __func__);
    return s.editor && kitcore::IsLive(s.editor) ? s.editor : nullptr;
}

int TVIEW_BeginLabelEdit(void* tview, TVIEW_Node* node) {
    TViewLabelState& s = S_Label(tview, __func__);
    if (!node || node == TVIEW_GetRoot(tview) || s.editor) return 0;
    void* editor = CLASS_NewObject(TED_Class());
    VOBJ_Hide(editor);
    TED_SetText(editor, TVIEW_GetNodeText(node));
    TED_SetMaxChars(editor, s.maxChars);
    s.editor = editor;
    s.node = node;
    TVIEW_SetFocusNode(tview, node);
    TVIEW_SetEditState(tview, TVIEW_EDIT_LABEL);
    bool refused = kitcore::NotifyConsumed([&] { RES_Notify(tview, KEV_EDIT_BEGIN); });
    TViewLabelState& after = S_Label(tview, __func__);
    if (!refused || after.editor != editor) return after.editor == editor ? 1 : 0;
    after.editor = nullptr;
    after.node = nullptr;
    if (kitcore::IsLive(editor)) RES_Destroy(editor);
    TVIEW_SetEditState(tview, TVIEW_EDIT_NONE);
    return 0;
}

int TVIEW_EndLabelEdit(void* tview, int accept) {
    TViewLabelState& s = S_Label(tview, __func__);
    if (!s.editor) return 0;
    void* editor = s.editor;
    TVIEW_Node* node = s.node;
    std::string text = kitcore::IsLive(editor) ? TED_GetText(editor) : TVIEW_GetNodeText(node);
    s.editor = nullptr;
    s.node = nullptr;
    if (kitcore::IsLive(editor)) RES_Destroy(editor);
    TVIEW_SetEditState(tview, TVIEW_EDIT_NONE);
    if (!S_Holds(TVIEW_GetRoot(tview), node)) return 0;    // the node went away meanwhile
    if (accept) TVIEW_SetNodeText(tview, node, text.c_str());
    TVIEW_SetFocusNode(tview, node);
    RES_Notify(tview, KEV_EDIT_END);
    return 1;
}

namespace {

// "label W.T node text": the node's label edited in place, the text typed into the editor.
bool C_Label(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, TVIEW_Class())) return c.Fail(c.words[1] + " is not a tree view");
    if (!c.Need(4)) return c.Fail("label needs a node and a text: " + c.line);
    TVIEW_Node* node = S_Find(TVIEW_GetRoot(k->self), c.words[2]);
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
