// Editing loaded resource modules: objects marked as edited write their class attributes (and the
// attributes a page set explicitly) back into their nodes when the module is saved; objects become
// nodes for adding and replacing resources; resources are renamed and deleted; a module is saved
// to its own file whole or not at all.
#include "platform/kit/internal.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <cstring>

namespace {

// The marks made by REDIT_MarkEdited and S_SetEdited, read back by WriteEditedObject. Because the
// map key is only an address, the name kept here is a second check that the object found there is
// still the one that was marked.
struct S_Edit {
    std::string name;                                       // the object's name when marked
    std::vector<std::pair<std::string, kitres::Value>> attrs; // set explicitly, in order
};
// Keyed by object address. Single entries are not erased when an object goes away; ResetEditor
// empties the whole map, so every reader has to test the object before using its entry.
std::map<const void*, S_Edit> g_edited;

kitres::Value S_TextValue(const std::string& text) {
    kitres::Value v;
    v.text = text;
    return v;
}

kitres::Value S_NumberValue(int64_t n) {
    kitres::Value v;
    v.kind = kitres::Value::Number;
    v.number = n;
    return v;
}

// Replaces in place, matching without case, so the attribute keeps its position and its first
// spelling: putting "title" on a node that has "Title" changes the value and leaves the name
// "Title". An unknown name goes to the end.
void S_Put(kitres::Node& node, const std::string& name, const kitres::Value& value) {
    for (auto& [attrName, old] : node.attrs)
        if (kitcore::EqualNoCase(attrName, name)) {
            old = value;
            return;
        }
    node.attrs.emplace_back(name, value);
}

// Returns straight after the erase, since the iterator is no longer valid then.
void S_Remove(kitres::Node& node, const std::string& name) {
    for (auto it = node.attrs.begin(); it != node.attrs.end(); ++it)
        if (kitcore::EqualNoCase(it->first, name)) {
            node.attrs.erase(it);
            return;
        }
}

// The value of one class member as the library holds it; false when the member is empty.
bool S_MemberValue(const void* object, const CLASS_Attr& attr, kitres::Value& out) {
    // The class table gives each member as a byte offset from the start of the object; memcpy
    // reads it without assuming anything about alignment.
    const char* member = static_cast<const char*>(object) + attr.offset;
    switch (attr.type) {
        case CLASS_ATTR_INT16: {
            int16_t v;
            std::memcpy(&v, member, sizeof v);
            out = S_NumberValue(v);
            return true;
        }
        // Read unsigned so the top bit stays a flag: 0x8000 gives 32768 here, where the INT16 case
        // would give -32768.
        case CLASS_ATTR_FLAGS16: {
            uint16_t v;
            std::memcpy(&v, member, sizeof v);
            out = S_NumberValue(v);
            return true;
        }
        case CLASS_ATTR_INT32: {
            int32_t v;
            std::memcpy(&v, member, sizeof v);
            out = S_NumberValue(v);
            return true;
        }
        case CLASS_ATTR_STRING: {
            const char* text = nullptr;
            std::memcpy(&text, member, sizeof text);
            if (!text) return false;
            out = S_TextValue(text);
            return true;
        }
        case CLASS_ATTR_STRLIST:
        case CLASS_ATTR_RESLIST: {
            DynArray* list = nullptr;
            std::memcpy(&list, member, sizeof list);
            // A null list counts as empty and makes S_WriteMembers remove the attribute, while a
            // list with no entries is still written, as an empty list.
            if (!list) return false;
            out = kitres::Value{};
            out.kind = kitres::Value::List;
            for (int i = 0; i < ARR_Count(list); ++i) {
                void* item = ARR_Get(list, i);
                std::string text;
                if (attr.type == CLASS_ATTR_STRLIST) {
                    const char* s = item ? VSTR_GetStr(static_cast<VStr*>(item)) : nullptr;
                    text = s ? s : "";
                } else if (item) {
                    char full[257] = "";
                    RES_GetFullName(item, full, sizeof full);
                    text = full;
                }
                // A null entry is pushed as empty text, so the later items keep their positions.
                out.items.push_back(S_TextValue(text));
            }
            return true;
        }
        // A new attribute type needs its own case above: false is taken as an empty member, and
        // S_WriteMembers then removes that attribute from the node.
        default: return false;
    }
}

// Every attribute of the class tables of the object, base classes first.
void S_WriteMembers(kitres::Node& node, const void* object) {
    std::vector<CLASS_Rec*> chain;
    // Inserting at the front puts the root class first. When a base and a derived class both list
    // a name, the derived one is handled last and decides the result.
    for (CLASS_Rec* cls = RES_GetClass(object); cls; cls = cls->base) chain.insert(chain.begin(), cls);
    for (CLASS_Rec* cls : chain)
        for (int i = 0; cls->attrs && i < cls->attrCount; ++i) {
            const CLASS_Attr& attr = cls->attrs[i];
            if (!attr.name) continue;
            kitres::Value value;
            if (!S_MemberValue(object, attr, value)) {
                S_Remove(node, attr.name);
                continue;
            }
            // An unchanged value keeps the kind the script gave it (a symbol stays a symbol).
            const kitres::Value* old = node.Attr(attr.name);
            if (old && old->AsText() == value.AsText()) continue;
            S_Put(node, attr.name, value);
        }
}

bool S_IsClassAttr(CLASS_Rec* cls, const std::string& name) {
    for (; cls; cls = cls->base)
        for (int i = 0; cls->attrs && i < cls->attrCount; ++i)
            if (cls->attrs[i].name && kitcore::EqualNoCase(cls->attrs[i].name, name)) return true;
    return false;
}

// A node made from an object: kit attributes as the resource gave them, the title or text, the
// choice items, the class attributes and the children in order.
kitres::Node S_ObjectToNode(KitObject* k, bool top) {
    kitres::Node node;
    bool window = CLASS_IsSubclass(k->cls, WIN_Class());
    node.name = k->name;
    // A whole resource keeps its class in cls beside a general kind; a child carries its class
    // name in kind and leaves cls unset.
    if (top) {
        node.kind = window ? "window" : "object";
        node.cls = CLASS_GetName(k->cls);
    } else {
        node.kind = CLASS_GetName(k->cls);
    }
    // Class attributes are skipped because S_WriteMembers takes their present values from the
    // object, and "items" because it is rebuilt from k->items below.
    for (const auto& [name, text] : k->attrs)
        if (!kitcore::EqualNoCase(name, "items") && !S_IsClassAttr(k->cls, name)) S_Put(node, name, S_TextValue(text));
    if (!k->text.empty()) S_Put(node, window ? "title" : (node.Attr("label") ? "label" : "text"), S_TextValue(k->text));
    if (!k->items.empty()) {
        kitres::Value items;
        items.kind = kitres::Value::List;
        for (const auto& item : k->items) items.items.push_back(S_TextValue(item.text));
        S_Put(node, "items", items);
    }
    // Runs after the kit attributes and the text, so a class attribute of the same name wins over
    // them.
    S_WriteMembers(node, k->self);
    for (KitObject* child : k->children)
        if (!child->destroyed) node.children.push_back(S_ObjectToNode(child, false));
    return node;
}

// Splits at the first dot only: "M.Win.List" gives "M" and "Win.List". Null, "Win", ".Win" and
// "M." are refused and leave both outputs untouched.
bool S_Split(const char* fullName, std::string& module, std::string& name) {
    const char* dot = fullName ? std::strchr(fullName, '.') : nullptr;
    if (!dot || dot == fullName || !dot[1]) return false;
    module.assign(fullName, static_cast<size_t>(dot - fullName));
    name = dot + 1;
    return true;
}

// Searches whole resources, not their children. A null library finds nothing, so callers can pass
// on a failed lookup untested. The pointer goes into the vector and does not outlast an insertion
// or erasure there; index is set only on a match.
kitres::Node* S_FindResource(kitres::Library* library, const std::string& name, size_t* index = nullptr) {
    for (size_t i = 0; library && i < library->resources.size(); ++i)
        if (kitcore::EqualNoCase(library->resources[i].name, name)) {
            if (index) *index = i;
            return &library->resources[i];
        }
    return nullptr;
}

// Refusing the dot keeps a full name splittable by S_Split. The cast matters because isalnum is
// undefined for negative char values.
bool S_ValidName(const char* name) {
    if (!name || !*name) return false;
    for (const char* p = name; *p; ++p)
        if (!(std::isalnum(static_cast<unsigned char>(*p)) || *p == '_')) return false;
    return true;
}

}  // namespace

namespace kitcore {

void WriteEditedObject(kitres::Node& node, void* object) {
    auto it = g_edited.find(object);
    // Liveness is tested before the name, since K(object)->name may only be read from a live
    // object.
    if (it == g_edited.end() || !IsLive(object) || !EqualNoCase(K(object)->name, it->second.name)) return;
    S_WriteMembers(node, object);
    // Choice items edited on a page.
    KitObject* k = K(object);
    // An emptied choice list is written too when the node already has "items"; otherwise the old
    // choices would stay in the node.
    if (!k->items.empty() || node.Attr("items")) {
        kitres::Value items;
        items.kind = kitres::Value::List;
        for (const auto& item : k->items) items.items.push_back(S_TextValue(item.text));
        S_Put(node, "items", items);
    }
    // Explicitly set values go last so that they override what the members and items gave.
    for (const auto& [name, value] : it->second.attrs) S_Put(node, name, value);
}

void ResetPages();

void ResetEditor() {
    g_edited.clear();
    ResetPages();
}

}  // namespace kitcore

void REDIT_MarkEdited(void* object) {
    if (!kitcore::IsLive(object)) return;
    // Marking again refreshes the name but keeps the attributes already set.
    g_edited[object].name = kitcore::K(object)->name;
}

namespace {

void S_SetEdited(void* object, const char* attr, const kitres::Value& value) {
    if (!kitcore::IsLive(object) || !attr) return;
    // Marking first creates the entry that the next line uses and brings its name up to date.
    REDIT_MarkEdited(object);
    auto& attrs = g_edited[object].attrs;
    for (auto& [name, old] : attrs)
        if (kitcore::EqualNoCase(name, attr)) {
            old = value;
            return;
        }
    attrs.emplace_back(attr, value);
}

}  // namespace

void REDIT_SetEditedAttr(void* object, const char* attr, const char* text) {
    // Null text is stored as an empty value; it does not remove the attribute.
    S_SetEdited(object, attr, S_TextValue(text ? text : ""));
}

void REDIT_SetEditedNumber(void* object, const char* attr, int64_t number) {
    S_SetEdited(object, attr, S_NumberValue(number));
}

int REDIT_AddResource(const char* module, const char* name, void* object) {
    kitres::Library* library = kitcore::ModuleLibrary(module, nullptr);
    if (!library || !kitcore::IsLive(object) || !S_ValidName(name)) {
        STR_Printf("Cannot add resource %s.%s\n", module ? module : "", name ? name : "");
        return 0;
    }
    if (S_FindResource(library, name)) {
        STR_Printf("Resource %s.%s exists already\n", module, name);
        return 0;
    }
    // The node is a snapshot: later changes to the object do not reach it. The given name replaces
    // the object's own.
    kitres::Node node = S_ObjectToNode(kitcore::K(object), true);
    node.name = name;
    library->resources.push_back(std::move(node));
    return 1;
}

int REDIT_ReplaceResource(const char* fullName, void* object) {
    std::string module, name;
    // A name that does not split leaves library null, so the single test of old below covers a bad
    // name, an unknown module and a missing resource.
    kitres::Library* library = S_Split(fullName, module, name) ? kitcore::ModuleLibrary(module.c_str(), nullptr) : nullptr;
    kitres::Node* old = S_FindResource(library, name);
    if (!old || !kitcore::IsLive(object)) {
        STR_Printf("Cannot replace resource %s\n", fullName ? fullName : "");
        return 0;
    }
    kitres::Node node = S_ObjectToNode(kitcore::K(object), true);
    // The resource keeps its name as the library spells it, whatever the source object is called.
    node.name = old->name;
    *old = std::move(node);
    // The module's own instance stays in use when it is the object written; any other is made anew.
    if (RES_Get(module.c_str(), name.c_str()) != object) kitcore::DropKept(module.c_str(), name.c_str());
    return 1;
}

int REDIT_RenameResource(const char* fullName, const char* newName) {
    std::string module, name;
    kitres::Library* library = S_Split(fullName, module, name) ? kitcore::ModuleLibrary(module.c_str(), nullptr) : nullptr;
    kitres::Node* node = S_FindResource(library, name);
    // A match on the node itself is allowed, so a change of case alone, "win" to "Win", goes
    // through.
    if (!node || !S_ValidName(newName) || (S_FindResource(library, newName) != node && S_FindResource(library, newName))) {
        STR_Printf("Cannot rename resource %s to %s\n", fullName ? fullName : "", newName ? newName : "");
        return 0;
    }
    // Dropped under the old name, before the node changes. The node pointer is used afterwards, so
    // this call must not add or remove library resources.
    kitcore::DropKept(module.c_str(), name.c_str());
    node->name = newName;
    return 1;
}

int REDIT_DeleteResource(const char* fullName) {
    std::string module, name;
    kitres::Library* library = S_Split(fullName, module, name) ? kitcore::ModuleLibrary(module.c_str(), nullptr) : nullptr;
    // Meaningful only after S_FindResource succeeds, as 0 is also a valid position.
    size_t index = 0;
    if (!S_FindResource(library, name, &index)) {
        STR_Printf("Cannot delete resource %s\n", fullName ? fullName : "");
        return 0;
    }
    kitcore::DropKept(module.c_str(), name.c_str());
    library->resources.erase(library->resources.begin() + static_cast<long>(index));
    return 1;
}

int REDIT_SaveModule(const char* module) {
    std::string path;
    // A module without a file path cannot be saved and gives 0.
    if (!kitcore::ModuleLibrary(module, &path) || path.empty()) return 0;
    // kitredit::Save reads errno after a result other than 1, so work added after this call must
    // not disturb it.
    return RES_SaveModule(module, path.c_str());
}
