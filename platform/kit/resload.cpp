// Loaded resource modules and the instantiation of their resources: windows with their widget
// trees, menus, string lists, key lists, colours, pictures and objects of registered classes
// whose attribute tables say which member each attribute fills.
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/kit/lbox_reswidths.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// One loaded library with the shared instances made from it. The kept table maps a lower-case
// resource name to the single object RES_Get hands out. An instance made by RES_Load is never
// entered there, so unloading the module leaves it alone.
struct S_Module {
    std::string name;
    std::string path;
    kitres::Library library;
    std::map<std::string, void*> kept;   // by lower-case resource name
};

// Modules sit behind unique_ptr so that an S_Module pointer, or a node pointer into its library,
// survives growth of the vector. That matters because a plain lookup can append a stock module
// while a caller further up still holds such a pointer.
std::vector<std::unique_ptr<S_Module>> g_modules;
std::set<std::string> g_building;        // full names being instantiated (cycle guard)

int S_AddModule(const std::string& name, const std::string& path, kitres::Library&& library);

// Names compare without case. A miss is not passive: a stock module is registered on the spot and
// returned from the back of the list, so even a query such as RES_IsModuleLoaded can add an entry
// to g_modules. Null comes back for a null name or one that is neither loaded nor stock.
S_Module* S_FindModule(const char* module) {
    if (!module) return nullptr;
    for (auto& m : g_modules)
        if (kitcore::EqualNoCase(m->name, module)) return m.get();
    // The kit's own modules are there without being loaded.
    kitres::Library stock;
    if (kitcore::StockModule(module, &stock)) {
        S_AddModule(stock.module, "", std::move(stock));
        return g_modules.back().get();
    }
    return nullptr;
}

// The first node with a matching name wins, compared without case. The result points into the
// module's own library and dies with it. A null module is accepted, so callers pass the result of
// S_FindModule straight in.
const kitres::Node* S_ModuleResource(S_Module* m, const char* name) {
    if (!m || !name) return nullptr;
    for (const kitres::Node& node : m->library.resources)
        if (kitcore::EqualNoCase(node.name, name)) return &node;
    return nullptr;
}

// Splits "module.name" at its first point.
bool S_SplitFullName(const char* fullName, std::string& module, std::string& name) {
    if (!fullName) return false;
    const char* dot = std::strchr(fullName, '.');
    // Both halves must be non-empty: ".main" and "app." are refused, while "app.main.title" gives
    // "app" and "main.title", since later points stay in the name.
    if (!dot || dot == fullName || !dot[1]) return false;
    module.assign(fullName, static_cast<size_t>(dot - fullName));
    name = dot + 1;
    return true;
}

// ---- Attribute tables of registered classes ---------------------------------------------------

void S_FillMember(void* object, const CLASS_Attr& attr, const kitres::Value& value) {
    // The member is reached only by its byte offset and is read and written with memcpy, so the
    // table's type must match the real member's size: two bytes for the 16-bit kinds, four for
    // INT32 and a pointer for the rest.
    char* member = static_cast<char*>(object) + attr.offset;
    switch (attr.type) {
        case CLASS_ATTR_INT16: {
            // A number is used directly and other values are parsed from their text, where text
            // without leading digits gives 0. The cast keeps the low 16 bits, so 70000 is stored
            // as 4464.
            int16_t v = static_cast<int16_t>(value.kind == kitres::Value::Number ? value.number : std::atol(value.AsText().c_str()));
            std::memcpy(member, &v, sizeof v);
            break;
        }
        case CLASS_ATTR_FLAGS16: {
            unsigned long flags = 0;
            if (value.kind == kitres::Value::Number)
                flags = static_cast<unsigned long>(value.number);
            else
                STR_ScanFlags(value.AsText().c_str(), &flags);
            uint16_t v = static_cast<uint16_t>(flags);
            std::memcpy(member, &v, sizeof v);
            break;
        }
        case CLASS_ATTR_INT32: {
            int32_t v = static_cast<int32_t>(value.kind == kitres::Value::Number ? value.number : std::atol(value.AsText().c_str()));
            std::memcpy(member, &v, sizeof v);
            break;
        }
        case CLASS_ATTR_STRING: {
            char* old = nullptr;
            // The bytes already in the member are taken for a pointer and disposed of before the
            // new copy goes in. The object must therefore not arrive here with uninitialised
            // memory at this offset; the two list cases below rely on the same rule.
            std::memcpy(&old, member, sizeof old);
            PTR_Dispose(old);
            char* copy = STR_Dup(value.AsText().c_str(), -1);
            std::memcpy(member, &copy, sizeof copy);
            break;
        }
        case CLASS_ATTR_STRLIST: {
            DynArray* old = nullptr;
            std::memcpy(&old, member, sizeof old);
            VSTR_ArrayDispose(old);
            DynArray* list = ARR_New();
            // A value that is not a list becomes a list of one string, so code reading the member
            // finds an array either way.
            auto add = [&](const kitres::Value& v) { ARR_Set(list, ARR_Append(list, 4), VSTR_NewFromStr(v.AsText().c_str())); };
            if (value.kind == kitres::Value::List)
                for (const auto& item : value.items) add(item);
            else
                add(value);
            std::memcpy(member, &list, sizeof list);
            break;
        }
        case CLASS_ATTR_RESLIST: {
            DynArray* old = nullptr;
            std::memcpy(&old, member, sizeof old);
            ARR_Dispose(old);
            DynArray* list = ARR_New();
            auto add = [&](const kitres::Value& v) {
                // Entries are the shared instances from RES_Get, not private copies, and looking
                // one up may build it now. That nested building is how two resources can come to
                // refer to each other, which S_Instantiate stops. An unresolved name is reported
                // and still takes a slot holding null, so later entries keep their positions.
                void* target = RES_FindByFullName(v.AsText().c_str());
                if (!target) STR_Printf("Resource \"%s\" not found\n", v.AsText().c_str());
                ARR_Set(list, ARR_Append(list, 4), target);
            };
            if (value.kind == kitres::Value::List)
                for (const auto& item : value.items) add(item);
            else
                add(value);
            std::memcpy(member, &list, sizeof list);
            break;
        }
        default: break;
    }
}

// The search runs from the object's own class towards its bases and stops at the first match, so a
// derived class's entry hides a base entry of the same name. A name found in no table is ignored
// here without a message, because S_ApplyNodeAttrs has already offered it to ApplyAttr.
void S_FillClassAttrs(void* object, const std::string& name, const kitres::Value& value) {
    for (CLASS_Rec* cls = RES_GetClass(object); cls; cls = cls->base) {
        for (int i = 0; cls->attrs && i < cls->attrCount; ++i) {
            const CLASS_Attr& attr = cls->attrs[i];
            if (attr.name && kitcore::EqualNoCase(attr.name, name)) {
                S_FillMember(object, attr, value);
                return;
            }
        }
    }
}

// ---- Building objects -------------------------------------------------------------------------

void* S_BuildMenu(const kitres::Node& node, const std::string& module);

// A list box's "headings" fill its heading row (row 0) from the first column on.
void S_FillHeadings(void* object, const kitres::Value& value) {
    if (value.kind != kitres::Value::List || !kitcore::IsA(object, LBOX_Class())) return;
    // Item i goes to column i + 1, so three headings fill columns 1 to 3. Items beyond
    // LBOX_MAX_COLS are dropped.
    for (size_t i = 0; i < value.items.size() && i < LBOX_MAX_COLS; ++i)
        LBOX_SetText(object, 0, static_cast<int>(i) + 1, value.items[i].AsText().c_str());
}

// Each attribute is delivered twice: as text to ApplyAttr, then as a typed value to the class
// tables, which need the number or list form. Attributes are applied in the order of the node,
// except for the column widths.
void S_ApplyNodeAttrs(void* object, const kitres::Node& node) {
    for (const auto& [name, value] : node.attrs) {
        kitcore::ApplyAttr(object, name, value.AsText());
        S_FillClassAttrs(object, name, value);
        if (kitcore::EqualNoCase(name, "headings")) S_FillHeadings(object, value);
        if (kitcore::EqualNoCase(name, "items") && value.kind == kitres::Value::List) {
            KitObject* k = kitcore::K(object);
            k->items.clear();
            // Ids count from 1 in list order, so "Red" and "Blue" get 1 and 2. The old items are
            // cleared first, and the cursor moves to the first entry only when there is one.
            int id = 1;
            for (const auto& item : value.items) k->items.push_back({item.AsText(), id++, 0});
            if (!k->items.empty()) k->itemCursor = 0;
        }
    }
    // After the size and the headings, whatever their order in the resource.
    if (const kitres::Value* widths = node.Attr("widths")) kitcore::ApplyResourceColWidths(object, *widths);
}

// Builds a widget tree below parent. False when a class is unknown.
bool S_BuildChildren(void* parent, const kitres::Node& node, const std::string& module) {
    // The tree is built depth first in node order. On an unknown class the children made so far
    // stay attached to the parent, so the outermost caller has to destroy the root, as
    // S_Instantiate and RES_Instantiate do.
    for (const kitres::Node& childNode : node.children) {
        CLASS_Rec* cls = CLASS_Find(childNode.kind.c_str());
        if (!cls) {
            STR_Printf("Unknown class \"%s\" in resource %s.%s\n", childNode.kind.c_str(), module.c_str(),
                       node.name.c_str());
            return false;
        }
        void* child = kitcore::NewObject(cls, 0);
        KitObject* k = kitcore::K(child);
        k->name = childNode.name;
        k->module = module;
        // The child is named and joined to its parent before its attributes are applied, so code
        // that handles an attribute already sees it in its place in the tree.
        RES_AddChild(parent, child);
        S_ApplyNodeAttrs(child, childNode);
        // True means the children of this node have been dealt with in another form, so the
        // ordinary recursion must not build them a second time.
        if (kitcore::BuildLaterChildren(child, childNode)) continue;
        if (!S_BuildChildren(child, childNode, module)) return false;
    }
    return true;
}

// Turns child nodes into menu entries in order. A separator takes only its kind and keeps the
// defaults for the rest, and any attributes on its node are ignored.
void S_BuildMenuItems(void* menu, const kitres::Node& node, const std::string& module) {
    KitObject* k = kitcore::K(menu);
    for (const kitres::Node& itemNode : node.children) {
        KitMenuItem item;
        if (itemNode.kind == "separator") {
            item.kind = MENU_ITEM_SEPARATOR;
        } else {
            // An id may be written as a number or as text: with a zero number the text is parsed,
            // so "120" in quotes still gives 120, and a real 0 comes out as 0 by either route.
            if (const auto* v = itemNode.Attr("id")) item.id = static_cast<int>(v->number ? v->number : std::atol(v->AsText().c_str()));
            if (const auto* v = itemNode.Attr("text")) item.text = v->AsText();
            if (const auto* v = itemNode.Attr("data")) item.data = static_cast<intptr_t>(v->number);
            if (const auto* v = itemNode.Attr("check")) item.kind = v->number ? MENU_ITEM_CHECK : MENU_ITEM_PLAIN;
            if (const auto* v = itemNode.Attr("checked")) item.checked = v->number != 0;
            if (const auto* v = itemNode.Attr("disabled")) item.enabled = v->number == 0;
            if (!itemNode.children.empty()) {
                void* sub = S_BuildMenu(itemNode, module);
                // The submenu is linked twice: as a child object of this menu, which puts it in
                // the object tree, and as the entry's subMenu. It is built from the same node as
                // the entry, so it carries the entry's name and attributes too.
                RES_AddChild(menu, sub);
                item.subMenu = sub;
            }
        }
        k->menuItems.push_back(item);
    }
}

// Sets the name and module itself, because MENU_Load and nested submenus come here without passing
// through the end of S_Instantiate.
void* S_BuildMenu(const kitres::Node& node, const std::string& module) {
    void* menu = kitcore::NewObject(MENU_Class(), 0);
    KitObject* k = kitcore::K(menu);
    k->name = node.name;
    k->module = module;
    for (const auto& [name, value] : node.attrs) k->attrs[name] = value.AsText();
    S_BuildMenuItems(menu, node, module);
    return menu;
}

void* S_BuildKeys(const kitres::Node& node) {
    void* list = KEY_NewList();
    for (const kitres::Node& keyNode : node.children) {
        KEY_Desc* key = KEY_NewKey();
        if (const auto* v = keyNode.Attr("code")) key->code = static_cast<int>(v->number);
        if (const auto* v = keyNode.Attr("mods")) key->modifiers = static_cast<unsigned>(v->number);
        if (const auto* v = keyNode.Attr("char")) {
            std::string text = v->AsText();
            // A number is the character code itself, while text gives its first byte: "A" is 65
            // and empty text is 0. The unsigned cast keeps bytes above 127 from turning negative.
            key->character = v->kind == kitres::Value::Number ? static_cast<int>(v->number)
                                                              : (text.empty() ? 0 : static_cast<unsigned char>(text[0]));
        }
        if (const auto* v = keyNode.Attr("flag")) key->flag = static_cast<int>(v->number);
        // As with submenus, each key goes in twice: as a child of the list in the object tree and
        // as an entry of the key list.
        RES_AddChild(list, key);
        KEY_Append(list, key);
    }
    return list;
}

// A new instance of a resource node; null when it cannot be built.
void* S_Instantiate(const kitres::Node& node, const std::string& module, size_t instanceBytes) {
    std::string full = kitcore::Lower(module + "." + node.name);
    // If list attributes make app.a name app.b and app.b name app.a, the inner request for app.a
    // arrives before RES_Get has stored the outer one. It is found here and gives null, instead of
    // recursing without end.
    if (g_building.count(full)) {
        STR_Printf("Resource %s.%s refers to itself\n", module.c_str(), node.name.c_str());
        return nullptr;
    }
    g_building.insert(full);
    // Removes the name on every return below, including the failures. It is created only after the
    // insert, so the refusal above does not erase the entry that belongs to the outer call.
    struct Done {
        std::string key;
        ~Done() { g_building.erase(key); }
    } done{full};

    void* object = nullptr;
    if (node.kind == "window" || node.kind == "object") {
        // Without a class name the node is built as a plain window. A named class must be
        // registered before the resource is loaded, or the instantiation fails with a message.
        CLASS_Rec* cls = node.cls.empty() ? WIN_Class() : CLASS_Find(node.cls.c_str());
        if (!cls) {
            STR_Printf("Unknown class \"%s\" of resource %s.%s\n", node.cls.c_str(), module.c_str(), node.name.c_str());
            return nullptr;
        }
        if (node.kind == "window" && !CLASS_IsSubclass(cls, WIN_Class())) {
            STR_Printf("Resource %s.%s is not a window class\n", module.c_str(), node.name.c_str());
            return nullptr;
        }
        object = kitcore::NewObject(cls, instanceBytes);
        KitObject* k = kitcore::K(object);
        k->name = node.name;
        k->module = module;
        S_ApplyNodeAttrs(object, node);
        if (!S_BuildChildren(object, node, module)) {
            // Destroying the root here disposes of a half-built tree, which S_BuildChildren leaves
            // attached.
            RES_Destroy(object);
            return nullptr;
        }
    } else if (node.kind == "menu") {
        object = S_BuildMenu(node, module);
    } else if (node.kind == "strings") {
        object = kitcore::NewObject(STRL_Class(), 0);
        KitObject* k = kitcore::K(object);
        // Entries of a string list all get id 0, unlike the numbered entries that an "items"
        // attribute gives a widget.
        if (const auto* items = node.Attr("items"))
            for (const auto& item : items->items) k->items.push_back({item.AsText(), 0, 0});
    } else if (node.kind == "keys") {
        object = S_BuildKeys(node);
    } else if (node.kind == "colour") {
        object = kitcore::NewObject(CLR_Class(), 0);
        // The colour is set only from exactly three components; with any other count the new
        // object keeps its initial value.
        if (const auto* rgb = node.Attr("rgb"); rgb && rgb->items.size() == 3)
            kitcore::K(object)->rgb = {static_cast<uint16_t>(rgb->items[0].number), static_cast<uint16_t>(rgb->items[1].number),
                                       static_cast<uint16_t>(rgb->items[2].number)};
    } else if (node.kind == "picture") {
        object = kitcore::NewObject(PICT_Class(), 0);
        if (const auto* file = node.Attr("file")) kitcore::K(object)->text = file->AsText();
        // The kit's drawing of the picture (a tree node's): "database", "server", else a folder.
        if (const auto* shape = node.Attr("shape")) kitcore::K(object)->attrs["shape"] = shape->AsText();
    } else if (node.kind == "string") {
        // A text is found by RES_Load as well: a plain object that holds it.
        object = kitcore::NewObject(RES_Class(), 0);
        if (const auto* text = node.Attr("text")) {
            kitcore::K(object)->text = text->AsText();
            kitcore::K(object)->attrs["text"] = text->AsText();
        }
    } else if (!(object = kitcore::InstantiateLater(node, module))) {
        return nullptr;
    }
    KitObject* k = kitcore::K(object);
    k->name = node.name;
    k->module = module;
    return object;
}

bool S_LoadLibraryFile(const std::string& path, kitres::Library& library) {
    std::string bytes;
    if (!os::ReadWholeFile(path, bytes)) {
        STR_Printf("Cannot read resource library %s\n", path.c_str());
        return false;
    }
    std::string error;
    if (!kitres::ReadLibrary(bytes, library, error)) {
        STR_Printf("Bad resource library %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

std::string S_FindLibrary(const char* file) {
    // As named first (a bare name is looked for in the working directory), then along the path.
    if (os::FileExists(file)) return file;
    std::vector<std::string> path = os::SearchPath("HL_PATH");
    path.push_back(os::LibraryDirectory());
    return os::FindFile(file, path);
}

// Callers look the name up first, since nothing here refuses a duplicate. The result is the
// constant 1, which they pass on as success.
int S_AddModule(const std::string& name, const std::string& path, kitres::Library&& library) {
    auto m = std::make_unique<S_Module>();
    // The name has to be copied before the library is moved: S_FindModule passes a reference to
    // the module field inside that same library, and the move may empty it.
    m->name = name;
    m->path = path;
    m->library = std::move(library);
    kitcore::NoteModuleLoaded(m->name, m->library);
    g_modules.push_back(std::move(m));
    return 1;
}

}  // namespace

int RES_LoadModule(const char* module, const char* file) {
    if (!module || !*module || !file || !*file) return 0;
    // A module already loaded counts as success and the file is not looked at, even if it differs.
    // The new module is registered under the caller's name, not the one written in the library.
    if (S_FindModule(module)) return 1;
    std::string path = S_FindLibrary(file);
    if (path.empty()) {
        STR_Printf("Resource library %s not found\n", file);
        return 0;
    }
    kitres::Library library;
    if (!S_LoadLibraryFile(path, library)) return 0;
    return S_AddModule(module, path, std::move(library));
}

int RES_LoadFile(const char* path) {
    if (!path || !*path) return 0;
    std::string resolved = os::FindFile(path);
    if (resolved.empty()) {
        STR_Printf("Resource library %s not found\n", path);
        return 0;
    }
    kitres::Library library;
    if (!S_LoadLibraryFile(resolved, library)) return 0;
    // The module name is known only once the file has been read, so the duplicate check comes
    // after parsing. If that name is already loaded, the new copy is dropped and the old one stays
    // with its kept objects.
    if (S_FindModule(library.module.c_str())) return 1;
    std::string name = library.module;
    return S_AddModule(name, resolved, std::move(library));
}

int RES_IsModuleLoaded(const char* module) { return S_FindModule(module) ? 1 : 0; }

// Only kept instances are destroyed. Afterwards the nodes are gone, and with them the text
// pointers handed out by RES_GetString and RES_GetListString.
void RES_UnloadModule(const char* module) {
    S_Module* m = S_FindModule(module);
    if (!m) return;
    std::map<std::string, void*> kept;
    // The table is emptied into a local one first, so that a ForgetKept call during destruction
    // cannot erase from the map being walked.
    kept.swap(m->kept);
    for (auto& [name, object] : kept)
        if (kitcore::IsLive(object)) kitcore::K(object)->kept = false;
    for (auto& [name, object] : kept)
        if (kitcore::IsLive(object)) RES_Destroy(object);
    // The module leaves the list last: its name is still needed for this call, and lookups during
    // the destruction above can still find it.
    kitcore::NoteModuleUnloaded(m->name);
    for (auto it = g_modules.begin(); it != g_modules.end(); ++it)
        if (it->get() == m) {
            g_modules.erase(it);
            break;
        }
}

// Answers from the node alone and builds nothing, which lets S_Walk filter by class before it
// instantiates. Without a class, being present is enough.
int RES_Exists(const char* module, const char* name, CLASS_Rec* cls) {
    const kitres::Node* node = S_ModuleResource(S_FindModule(module), name);
    if (!node) return 0;
    if (!cls) return 1;
    CLASS_Rec* own = nullptr;
    if (node->kind == "window")
        own = node->cls.empty() ? WIN_Class() : CLASS_Find(node->cls.c_str());
    else if (node->kind == "object")
        own = CLASS_Find(node->cls.c_str());
    else if (node->kind == "menu")
        own = MENU_Class();
    else if (node->kind == "strings")
        own = STRL_Class();
    else if (node->kind == "keys")
        own = KEY_Class();
    else if (node->kind == "colour")
        own = CLR_Class();
    else if (node->kind == "picture")
        own = PICT_Class();
    else if (node->kind == "string")
        own = RES_Class();
    else
        own = kitcore::LaterKindClass(node->kind);
    return CLASS_IsSubclass(own, cls);
}

// Each call gives a separate object built from the node, so changes made to another instance do
// not show in it.
void* RES_Load(const char* module, const char* name) {
    S_Module* m = S_FindModule(module);
    const kitres::Node* node = S_ModuleResource(m, name);
    return node ? S_Instantiate(*node, m->name, 0) : nullptr;
}

void* RES_LoadCopy(const char* module, const char* name) { return RES_Load(module, name); }

void* RES_Get(const char* module, const char* name) {
    S_Module* m = S_FindModule(module);
    const kitres::Node* node = S_ModuleResource(m, name);
    if (!node) return nullptr;
    std::string key = kitcore::Lower(node->name);
    auto found = m->kept.find(key);
    // The stored object is returned without a test for life, so an object that ends some other way
    // has to be taken out of the table through ForgetKept.
    if (found != m->kept.end()) return found->second;
    void* object = S_Instantiate(*node, m->name, 0);
    if (!object) return nullptr;
    kitcore::K(object)->kept = true;
    // Stored only after building succeeds, so a failed resource is tried again at the next call.
    // The key comes from the node's name in lower case, and requests that differ in case share one
    // object.
    m->kept[key] = object;
    return object;
}

// Gives the shared instance, whereas RES_LoadByFullName below makes a new one with each call.
void* RES_FindByFullName(const char* fullName) {
    std::string module, name;
    if (!S_SplitFullName(fullName, module, name)) return nullptr;
    return RES_Get(module.c_str(), name.c_str());
}

void* RES_LoadByFullName(const char* fullName) {
    std::string module, name;
    if (!S_SplitFullName(fullName, module, name)) return nullptr;
    return RES_Load(module.c_str(), name.c_str());
}

// Reads the library and creates no object. The pointer belongs to the node: the caller must not
// free it, and it ends when the module is unloaded or a write-back replaces the value.
const char* RES_GetString(const char* module, const char* name) {
    const kitres::Node* node = S_ModuleResource(S_FindModule(module), name);
    if (!node || node->kind != "string") return nullptr;
    const kitres::Value* text = node->Attr("text");
    return text ? text->text.c_str() : nullptr;
}

const char* RES_LoadString(const char* module, const char* name) { return RES_GetString(module, name); }

const char* RES_GetListString(const char* module, const char* list, int n) {
    const kitres::Node* node = S_ModuleResource(S_FindModule(module), list);
    if (!node || node->kind != "strings") return nullptr;
    const kitres::Value* items = node->Attr("items");
    // Positions count from 0, so a list of three accepts 0 to 2. An entry that is itself a list
    // has no single text and also gives null.
    if (!items || n < 0 || n >= static_cast<int>(items->items.size())) return nullptr;
    const kitres::Value& item = items->items[static_cast<size_t>(n)];
    return item.kind == kitres::Value::List ? nullptr : item.text.c_str();
}

// Zero stands for an empty list as well as for a missing one or a resource of another kind.
int RES_GetListCount(const char* module, const char* list) {
    const kitres::Node* node = S_ModuleResource(S_FindModule(module), list);
    if (!node || node->kind != "strings") return 0;
    const kitres::Value* items = node->Attr("items");
    return items ? static_cast<int>(items->items.size()) : 0;
}

void* WIN_Load(const char* module, const char* name) { return WIN_LoadSized(module, name, 0); }

void* WIN_LoadSized(const char* module, const char* name, size_t instanceBytes) {
    S_Module* m = S_FindModule(module);
    const kitres::Node* node = S_ModuleResource(m, name);
    if (!node || node->kind != "window") return nullptr;
    return S_Instantiate(*node, m->name, instanceBytes);
}

void* MENU_Load(const char* module, const char* name) {
    S_Module* m = S_FindModule(module);
    const kitres::Node* node = S_ModuleResource(m, name);
    if (!node || node->kind != "menu") return nullptr;
    return S_BuildMenu(*node, m->name);
}

void* MENU_CreateFromRes(const char* module, const char* name) { return MENU_Load(module, name); }

namespace {

void S_SetAttr(kitres::Node& node, const std::string& name, const std::string& text) {
    for (auto& [attrName, value] : node.attrs)
        if (kitcore::EqualNoCase(attrName, name)) {
            if (value.AsText() == text) return;   // unchanged: symbols and lists keep their kind
            // A number stays a number when the new text is one.
            char* end = nullptr;
            long long n = std::strtoll(text.c_str(), &end, 10);
            // With a stored number 7, "12" updates the number to 12, while "12px" stops the parse
            // early and turns the value into text.
            if (value.kind == kitres::Value::Number && !text.empty() && end && !*end) {
                value.number = n;
            } else {
                // Resetting the whole value first clears its old kind and list items, which would
                // otherwise remain beside the new text.
                value = kitres::Value{};
                value.text = text;
            }
            return;
        }
    kitres::Value value;
    value.text = text;
    node.attrs.emplace_back(name, value);
}

// Writes what a program changed on a kept instance back into its node: the title or text, and
// the attributes set with RES_SetAttr that the node declares; children by name, recursively.
void S_WriteBack(kitres::Node& node, KitObject* k) {
    if (!k || k->destroyed) return;
    // The object has a single text, so whichever of these three names the node declares receives
    // it. They are left out of the attribute loop below, so that a copy in the attribute table
    // cannot overwrite the current text.
    for (const char* textAttr : {"title", "text", "label"})
        if (node.Attr(textAttr)) S_SetAttr(node, textAttr, k->text);
    if (CLASS_IsSubclass(k->cls, WIN_Class()) && !node.Attr("title") && !k->text.empty()) S_SetAttr(node, "title", k->text);
    for (const auto& [name, text] : k->attrs)
        if (node.Attr(name) && !kitcore::EqualNoCase(name, "title") && !kitcore::EqualNoCase(name, "text") &&
            !kitcore::EqualNoCase(name, "label"))
            S_SetAttr(node, name, text);
    kitcore::WriteEditedObject(node, k->self);
    for (kitres::Node& child : node.children) {
        if (child.name.empty()) continue;
        // The first child object with the node's name is taken. Nodes without a name cannot be
        // matched and stay as they were, and child objects that have no node are not added.
        for (KitObject* c : k->children)
            if (kitcore::EqualNoCase(c->name, child.name)) {
                S_WriteBack(child, c);
                break;
            }
    }
}

}  // namespace

namespace kitcore {

void WriteBackKept(const char* module) {
    S_Module* m = S_FindModule(module);
    if (!m) return;
    for (kitres::Node& node : m->library.resources) {
        auto kept = m->kept.find(kitcore::Lower(node.name));
        // Only instances from RES_Get can be written back. Edits to an object made by RES_Load
        // have no entry here and do not reach the library.
        if (kept != m->kept.end() && kitcore::IsLive(kept->second)) S_WriteBack(node, kitcore::K(kept->second));
    }
}

}  // namespace kitcore

int RES_SaveModule(const char* module, const char* file) {
    S_Module* m = S_FindModule(module);
    if (!m || !file) return 0;
    // The kept objects are folded into the library in memory before it is serialised. That change
    // stays even when writing the file fails, and later instances are built from it.
    kitcore::WriteBackKept(module);
    return os::WriteWholeFile(file, kitres::WriteLibrary(m->library)) ? 1 : 0;
}

// ---- Walks over the loaded resources, copies ----------------------------------------------------

namespace {

// The module and the top-level resource an object was made from, and the names from that
// resource down to the object.
bool S_ResourceOrigin(const void* object, S_Module** module, std::vector<std::string>* path) {
    KitObject* k = kitcore::K(object);
    if (!kitcore::IsLive(object)) return false;
    std::vector<std::string> names;
    KitObject* top = k;
    for (; top; top = top->parent) {
        names.insert(names.begin(), top->name);
        // Children carry their root's module, so the climb passes them and stops where the parent
        // is missing or belongs to another module. A button "ok" in the group "box" of the window
        // "main" gives the path main, box, ok.
        if (!top->module.empty() && (!top->parent || top->parent->module != top->module)) break;
    }
    if (!top || top->module.empty()) return false;
    *module = S_FindModule(top->module.c_str());
    *path = names;
    return *module != nullptr;
}

// Visits modules in load order and resources in library order, returning shared instances, so a
// walk builds what it visits. A resource that cannot be built is skipped.
void* S_Walk(const void* after, CLASS_Rec* cls) {
    S_Module* afterModule = nullptr;
    std::vector<std::string> afterPath;
    bool started = after == nullptr;
    // A walk continues only from a top-level object, whose path has one name. An object nested
    // inside a resource ends it with null.
    if (after && (!S_ResourceOrigin(after, &afterModule, &afterPath) || afterPath.size() != 1)) return nullptr;
    for (auto& m : g_modules)
        for (const kitres::Node& node : m->library.resources) {
            if (!started) {
                started = m.get() == afterModule && kitcore::EqualNoCase(node.name, afterPath.front());
                // The starting resource itself is passed over, and the next node is the first
                // candidate. If it is no longer in the library, the walk never starts and gives
                // null.
                continue;
            }
            if (cls && !RES_Exists(m->name.c_str(), node.name.c_str(), cls)) continue;
            if (void* object = RES_Get(m->name.c_str(), node.name.c_str())) return object;
        }
    return nullptr;
}

}  // namespace

void* RES_First() { return S_Walk(nullptr, nullptr); }
void* RES_Next(const void* object) { return object ? S_Walk(object, nullptr) : nullptr; }
void* RES_FirstOfClass(CLASS_Rec* cls) { return cls ? S_Walk(nullptr, cls) : nullptr; }
void* RES_NextOfClass(const void* object, CLASS_Rec* cls) { return object && cls ? S_Walk(object, cls) : nullptr; }

// The object serves only to find its node. The copy is built from the resource, so changes made to
// the object at run time are not carried over unless they have been written back.
void* RES_Instantiate(const void* object, int /*flag*/) {
    S_Module* m = nullptr;
    std::vector<std::string> path;
    if (!S_ResourceOrigin(object, &m, &path)) return nullptr;
    const kitres::Node* node = S_ModuleResource(m, path.front().c_str());
    // The first name has already chosen the top-level node, so the descent starts with the second.
    // A name without a matching child ends it with null.
    for (size_t i = 1; node && i < path.size(); ++i) {
        const kitres::Node* next = nullptr;
        for (const kitres::Node& child : node->children)
            if (!child.name.empty() && kitcore::EqualNoCase(child.name, path[i])) next = &child;
        node = next;
    }
    if (!node) return nullptr;
    if (path.size() == 1) return S_Instantiate(*node, m->name, 0);
    // An object inside a resource: made with its subtree, outside any window.
    CLASS_Rec* cls = CLASS_Find(node->kind.c_str());
    if (!cls) return nullptr;
    void* copy = kitcore::NewObject(cls, 0);
    KitObject* k = kitcore::K(copy);
    k->name = node->name;
    k->module = m->name;
    S_ApplyNodeAttrs(copy, *node);
    // A toolbar's entries are its buttons, not child objects: the copy gets them as the original did.
    if (!kitcore::BuildLaterChildren(copy, *node) && !S_BuildChildren(copy, *node, m->name)) {
        RES_Destroy(copy);
        return nullptr;
    }
    return copy;
}

// Gives a new instance like RES_Load and makes no entry in the kept table, so it is not the object
// RES_Get returns.
void* RES_LoadKept(const char* module, const char* name) { return RES_Load(module, name); }

// Returns a duplicate that belongs to the caller, so it outlives the module, unlike the pointer
// from RES_GetListString.
char* RES_LoadListString(const char* module, const char* list, int n) {
    const char* text = RES_GetListString(module, list, n);
    return text ? STR_Dup(text, -1) : nullptr;
}

namespace kitcore {

void ResetResources() {
    while (!g_modules.empty()) {
        // The name is copied because unloading frees the module that holds it. Each pass removes
        // one module, the latest first, until the list is empty.
        std::string name = g_modules.back()->name;
        RES_UnloadModule(name.c_str());
    }
    g_building.clear();
}

// Gives direct access to the loaded library, valid until the module is unloaded. Stock modules
// report an empty path, and the path is left untouched when the module is not found.
kitres::Library* ModuleLibrary(const char* module, std::string* path) {
    S_Module* m = S_FindModule(module);
    if (!m) return nullptr;
    if (path) *path = m->path;
    return &m->library;
}

void DropKept(const char* module, const char* name) {
    S_Module* m = S_FindModule(module);
    if (!m || !name) return;
    auto kept = m->kept.find(kitcore::Lower(name));
    if (kept == m->kept.end()) return;
    void* object = kept->second;
    // The entry goes before the object does, so a lookup during the destruction cannot return a
    // dying object. The next RES_Get builds a fresh one from the node.
    m->kept.erase(kept);
    if (kitcore::IsLive(object)) {
        kitcore::K(object)->kept = false;
        RES_Destroy(object);
    }
}

// Drops the table entry without destroying anything, and compares addresses only, so the object's
// contents are not touched.
void ForgetKept(void* object) {
    for (auto& m : g_modules)
        for (auto it = m->kept.begin(); it != m->kept.end(); ++it)
            if (it->second == object) {
                m->kept.erase(it);
                return;
            }
}

// Counterpart of S_FillMember for the members that hold a pointer. A new pointer type needs a
// matching dispose call in both places.
void FreeAttrMembers(void* object) {
    for (CLASS_Rec* cls = RES_GetClass(object); cls; cls = cls->base) {
        for (int i = 0; cls->attrs && i < cls->attrCount; ++i) {
            const CLASS_Attr& attr = cls->attrs[i];
            char* member = static_cast<char*>(object) + attr.offset;
            void* value = nullptr;
            if (attr.type != CLASS_ATTR_STRING && attr.type != CLASS_ATTR_STRLIST && attr.type != CLASS_ATTR_RESLIST)
                continue;
            std::memcpy(&value, member, sizeof value);
            if (attr.type == CLASS_ATTR_STRING) PTR_Dispose(value);
            if (attr.type == CLASS_ATTR_STRLIST) VSTR_ArrayDispose(static_cast<DynArray*>(value));
            if (attr.type == CLASS_ATTR_RESLIST) ARR_Dispose(static_cast<DynArray*>(value));
            value = nullptr;
            // Null is written back so that a second call, or a base class entry for the same
            // offset, does not meet the pointer already disposed of.
            std::memcpy(member, &value, sizeof value);
        }
    }
}

}  // namespace kitcore
