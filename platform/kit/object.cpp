// Objects: creation with the class's procedure of the moment, names, parents and children,
// client slot and notification-data word, synchronous re-entrant notifications, and destruction
// whose memory is freed only once no notification is running.
#include "platform/kit/family.h"
#include "platform/kit/internal.h"
#include "platform/kit/kithandle.h"
#include "platform/kit/later.h"
#include "platform/kit/render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace {

// The handle table: a slot per object, taken again once its object's memory is freed. A slot's
// generation moves on when its object is destroyed, so a handle taken earlier never names the
// object that has the slot (or the address) later.
struct Slot {
    KitObject* object = nullptr;
    uint32_t generation = 1;
};
std::vector<Slot> g_slots;
std::vector<uint32_t> g_freeSlots;

// The objects not yet destroyed, in creation order, and the windows and menus among them: walks
// touch only what exists now.
std::list<KitObject*> g_live, g_windows, g_menus;
std::unordered_map<const void*, KitObject*> g_blocks;   // instance block -> record, until freed
std::unordered_set<const KitObject*> g_records;          // the records of those blocks
std::vector<KitObject*> g_graveyard;                    // destroyed, freed once nothing runs
int g_depth = 0;

// A modal run whose window was closed while the run was under way (by a person's close box or
// Escape, or by the program): what was destroyed during the run stays in memory after the run
// returns, so that the program's own close of the dialog (and its last looks at it) reach the
// destroyed record rather than a freed block or a new object made at its address. The hold ends
// at the program's close of the window, when the notification the run was called in returns, or,
// for a run called outside any notification, when the program is back in its main loop.
struct ModalHold {
    const void* window;
    int depth;   // the notification depth the run was called at
    std::vector<KitObject*> records;
};
std::vector<ModalHold> g_holds;
std::map<std::pair<std::string, int>, RES_ScriptProc> g_scriptProcs;

// Address reuse on demand (kit::ReuseAddresses, HL_KIT_REUSE_ADDRESSES=1): a freed object's block
// and record serve the next object of its class and size at once, as a busy allocator may, so
// that a holder which still checks a kept address is caught taking the new object for the old one.
// Kept per class and taken first freed first, so that a window closed and opened again gets back
// the addresses it had.
int g_reuse = -1;   // -1: the environment not read yet
std::map<std::pair<const CLASS_Rec*, size_t>, std::deque<std::pair<void*, void*>>> g_spares;   // block, record

bool S_Reusing() {
    if (g_reuse < 0) {
        const char* on = std::getenv("HL_KIT_REUSE_ADDRESSES");
        g_reuse = on && *on && std::strcmp(on, "0") != 0 ? 1 : 0;
    }
    return g_reuse == 1;
}

void S_DropSpares() {
    for (auto& [kind, spares] : g_spares)
        for (auto& [block, record] : spares) {
            std::free(block);
            ::operator delete(record);
        }
    g_spares.clear();
}

// A zeroed block and a fresh record for a new object of the class.
std::pair<void*, KitObject*> S_NewStorage(const CLASS_Rec* cls, size_t size) {
    if (S_Reusing()) {
        auto found = g_spares.find({cls, size});
        if (found != g_spares.end() && !found->second.empty()) {
            auto [block, record] = found->second.front();
            found->second.pop_front();
            std::memset(block, 0, size);
            return {block, new (record) KitObject()};
        }
    }
    void* block = std::calloc(1, size);
    return {block, block ? new KitObject() : nullptr};
}

void S_UnlinkObject(KitObject* k) {
    if (!k->parent) return;
    auto& siblings = k->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), k), siblings.end());
    k->parent = nullptr;
}

std::list<KitObject*>* S_KindList(const KitObject* k) {
    if (CLASS_IsSubclass(k->cls, WIN_Class())) return &g_windows;
    if (CLASS_IsSubclass(k->cls, MENU_Class())) return &g_menus;
    return nullptr;
}

void S_Register(KitObject* k) {
    if (g_freeSlots.empty()) {
        k->slot = static_cast<uint32_t>(g_slots.size());
        g_slots.emplace_back();
    } else {
        k->slot = g_freeSlots.back();
        g_freeSlots.pop_back();
    }
    g_slots[k->slot].object = k;
    k->liveAt = g_live.insert(g_live.end(), k);
    if (auto* kind = S_KindList(k)) k->kindAt = kind->insert(kind->end(), k);
    g_blocks.emplace(k->self, k);
    g_records.insert(k);
}

// A destroyed object leaves the live lists and its handles die; its record and block stay until
// no notification runs.
void S_Retire(KitObject* k) {
    g_live.erase(k->liveAt);
    if (auto* kind = S_KindList(k)) kind->erase(k->kindAt);
    ++g_slots[k->slot].generation;
}

void S_FreeObject(KitObject* k) {
    g_blocks.erase(k->self);
    g_records.erase(k);
    g_slots[k->slot].object = nullptr;
    g_freeSlots.push_back(k->slot);
    if (S_Reusing()) {
        std::pair<const CLASS_Rec*, size_t> kind{k->cls, k->size};
        void* block = k->self;
        k->~KitObject();
        g_spares[kind].push_back({block, k});
        return;
    }
    std::free(k->self);
    delete k;
}

}  // namespace

namespace kitcore {

KitObject* K(const void* object) {
    if (!object) return nullptr;
    return static_cast<const RES_Part*>(object)->kit;
}

void* NewObject(CLASS_Rec* cls, size_t instanceBytes) {
    if (!cls) ERR_Fatal("object of a missing class\n");
    if (CLASS_Find(cls->name) != cls) CLASS_Register(cls);
    size_t size = cls->instanceSize;
    for (CLASS_Rec* c = cls; !size && c; c = c->base) size = c->instanceSize;
    size = std::max({size, instanceBytes, sizeof(RES_Part)});
    auto [block, k] = S_NewStorage(cls, size);
    if (!block) ERR_Fail(ERR_CODE_MEMORY);
    k->self = block;
    k->size = size;
    k->cls = cls;
    k->proc = CLASS_GetDefNfy(cls);
    Part(block)->kit = k;
    S_Register(k);
    return block;
}

int NotifyDepth() { return g_depth; }

Pin::Pin() { ++g_depth; }

Pin::~Pin() {
    --g_depth;
    CollectGarbage();
}

bool IsLive(const void* object) {
    if (!object) return false;
    auto found = g_blocks.find(object);
    return found != g_blocks.end() && !found->second->destroyed;
}

// Gives the records of the holds the test picks back to the graveyard.
template <typename Pick>
void S_EndHolds(Pick pick) {
    for (auto it = g_holds.begin(); it != g_holds.end();) {
        if (!pick(*it)) {
            ++it;
            continue;
        }
        g_graveyard.insert(g_graveyard.end(), it->records.begin(), it->records.end());
        it = g_holds.erase(it);
    }
}

void HoldClosedModal(const void* window, int callerDepth) {
    g_holds.push_back({window, callerDepth, {}});
    g_holds.back().records.swap(g_graveyard);
}

bool EndModalHold(const void* window) {
    if (g_holds.empty()) return false;
    size_t before = g_holds.size();
    S_EndHolds([&](const ModalHold& hold) { return hold.window == window; });
    if (g_holds.size() == before) return false;
    CollectGarbage();
    return true;
}

void EndModalHolds(int fromDepth) {
    if (g_holds.empty()) return;
    S_EndHolds([&](const ModalHold& hold) { return hold.depth >= fromDepth; });
    CollectGarbage();
}

void CollectGarbage() {
    if (!g_holds.empty()) S_EndHolds([](const ModalHold& hold) { return hold.depth > g_depth; });
    if (g_depth > 0 || g_graveyard.empty()) return;
    std::vector<KitObject*> dead;
    dead.swap(g_graveyard);
    for (KitObject* k : dead) S_FreeObject(k);
}

void CollectBetweenModalTurns() {
    if (g_depth != 1 || g_graveyard.empty()) return;
    std::vector<KitObject*> dead;
    dead.swap(g_graveyard);
    for (KitObject* k : dead) S_FreeObject(k);
}

std::vector<KitObject*> LiveObjects() { return {g_live.begin(), g_live.end()}; }

std::vector<KitObject*> LiveWindows() { return {g_windows.begin(), g_windows.end()}; }

bool IsLiveRecord(const KitObject* k) { return k && g_records.count(k) && !k->destroyed; }

RES_ObjHandle HandleOf(const KitObject* k) {
    if (!IsLiveRecord(k)) return 0;
    return (static_cast<RES_ObjHandle>(g_slots[k->slot].generation) << 32) | (k->slot + 1u);
}

KitObject* FromHandle(RES_ObjHandle handle) {
    uint64_t slot = (handle & 0xffffffffu) - 1;   // 0 (no handle) wraps out of range
    if (slot >= g_slots.size()) return nullptr;
    const Slot& s = g_slots[slot];
    if (!s.object || s.generation != static_cast<uint32_t>(handle >> 32) || s.object->destroyed) return nullptr;
    return s.object;
}

void ReuseAddresses(int on) {
    if (on < 0 || !on) S_DropSpares();
    g_reuse = on;
}

size_t LiveCount() { return g_live.size(); }

size_t HeldCount() { return g_blocks.size(); }

KitObject* CheckClass(const void* object, CLASS_Rec* cls, const char* call) {
    if (!object || !g_blocks.count(object))
        Raise(ERR_CODE_CLASS, std::string(call) + ": not an object of the kit");
    KitObject* k = K(object);
    if (!CLASS_IsSubclass(k->cls, cls)) RaiseWrongClass(call, cls);
    return k;
}

void RaiseWrongClass(const char* call, CLASS_Rec* cls) {
    Raise(ERR_CODE_CLASS, std::string(call) + ": object is not a " + (cls && cls->name ? cls->name : "?"));
}

std::vector<std::unique_ptr<FamilyState>>& FamilySlots(KitObject* k) { return k->families; }

bool IsA(const void* object, CLASS_Rec* cls) {
    KitObject* k = K(object);
    return k && CLASS_IsSubclass(k->cls, cls);
}

void CreateChildren(void* object) {
    Pin pin;
    KitObject* k = K(object);
    if (!k) return;
    std::vector<KitObject*> children = k->children;
    for (KitObject* child : children)
        if (!child->initialized && !child->destroyed && child->parent == k) RES_Init(child->self);
}

void DestroyChildren(void* object) {
    Pin pin;
    KitObject* k = K(object);
    if (!k) return;
    std::vector<KitObject*> children = k->children;
    for (KitObject* child : children)
        if (!child->destroyed && child->parent == k) RES_Destroy(child->self);
}

}  // namespace kitcore

using kitcore::K;

CLASS_Rec* RES_GetClass(const void* object) {
    KitObject* k = K(object);
    return k ? k->cls : nullptr;
}

const char* RES_GetName(const void* object) {
    KitObject* k = K(object);
    return k ? k->name.c_str() : "";
}

void RES_SetName(void* object, const char* name) {
    if (KitObject* k = K(object)) k->name = name ? name : "";
}

char* RES_GetFullName(const void* object, char* buffer, int size) {
    if (!buffer || size <= 0) return buffer;
    KitObject* k = K(object);
    std::string full = k ? (k->module.empty() ? k->name : k->module + "." + k->name) : "";
    STR_NCopy(buffer, full.c_str(), size - 1);
    return buffer;
}

const char* RES_GetModule(const void* object) {
    KitObject* k = K(object);
    return k ? k->module.c_str() : "";
}

void* RES_GetParent(const void* object) {
    KitObject* k = K(object);
    return k && k->parent ? k->parent->self : nullptr;
}

int RES_GetChildCount(const void* object) {
    KitObject* k = K(object);
    return k ? static_cast<int>(k->children.size()) : 0;
}

void* RES_GetChild(const void* object, int index) {
    KitObject* k = K(object);
    if (!k || index < 0 || index >= static_cast<int>(k->children.size())) return nullptr;
    return k->children[static_cast<size_t>(index)]->self;
}

void RES_AddChild(void* parent, void* child) {
    KitObject* p = K(parent);
    KitObject* c = K(child);
    if (!p || !c || p == c) return;
    for (KitObject* up = p; up; up = up->parent)
        if (up == c) return;   // a cycle would never be destroyed
    S_UnlinkObject(c);
    c->parent = p;
    p->children.push_back(c);
}

int RES_IsLive(const void* object) { return kitcore::IsLive(object) ? 1 : 0; }

RES_ObjHandle RES_GetObjHandle(const void* object) {
    return kitcore::IsLive(object) ? kitcore::HandleOf(K(object)) : 0;
}

void* RES_FromObjHandle(RES_ObjHandle handle) {
    KitObject* k = kitcore::FromHandle(handle);
    return k ? k->self : nullptr;
}

int RES_IsLiveHandle(RES_ObjHandle handle) { return RES_FromObjHandle(handle) ? 1 : 0; }

void* RES_GetClient(const void* object) {
    return object ? static_cast<const RES_Part*>(object)->client : nullptr;
}

void RES_SetClient(void* object, void* client) {
    if (object) kitcore::Part(object)->client = client;
}

void* RES_GetNfyData(const void* object) {
    return object ? static_cast<const RES_Part*>(object)->nfyData : nullptr;
}

int RES_IsInitialized(const void* object) {
    KitObject* k = K(object);
    return k && k->initialized ? 1 : 0;
}

const char* RES_GetAttr(const void* object, const char* name) {
    KitObject* k = K(object);
    if (!k || !name) return "";
    for (const auto& [key, value] : k->attrs)
        if (kitcore::EqualNoCase(key, name)) return value.c_str();
    return "";
}

void RES_SetAttr(void* object, const char* name, const char* value) {
    if (KitObject* k = K(object); k && name) k->attrs[name] = value ? value : "";
}

void RES_SetNfy(void* object, NfyProc proc) {
    if (KitObject* k = K(object)) k->proc = proc;
}

NfyProc RES_GetNfy(const void* object) {
    KitObject* k = K(object);
    return k ? k->proc : nullptr;
}

int RES_Notify(void* object, int event) { return RES_NotifyData(object, event, nullptr); }

int RES_NotifyData(void* object, int event, void* data) {
    KitObject* k = K(object);
    if (!k || k->destroyed) return 0;
    RES_Part* part = kitcore::Part(object);
    void* previous = part->nfyData;
    part->nfyData = data;
    ++g_depth;
    struct Restore {
        RES_Part* part;
        void* previous;
        ~Restore() {
            part->nfyData = previous;
            --g_depth;
            kitcore::CollectGarbage();
        }
    } restore{part, previous};
    NfyProc proc = k->proc ? k->proc : CLASS_GetDefNfy(k->cls);
    if (NfyProc handler = kitcore::FindWindowHandler(object, event)) proc = handler;
    return proc(object, event);
}

int RES_DefNfy(void* object, int event) {
    KitObject* k = K(object);
    if (!k) return 0;
    if (event == KEV_CREATE) {
        k->initialized = true;
        kitcore::CreateChildren(object);
        return 1;
    }
    if (event == KEV_DESTROY) {
        kitcore::DestroyChildren(object);
        return 1;
    }
    return 0;
}

namespace kitcore {

void ResetScriptHandlers() { g_scriptProcs.clear(); }

}  // namespace kitcore

void RES_SetScript(const char* objectName, int event, RES_ScriptProc proc) {
    std::pair<std::string, int> key{objectName ? objectName : "", event};
    if (proc)
        g_scriptProcs[key] = proc;
    else
        g_scriptProcs.erase(key);
}

int RES_RunScript(void* object, int event) {
    KitObject* k = K(object);
    if (!k) return 0;
    auto found = g_scriptProcs.find({k->name, event});
    if (found == g_scriptProcs.end()) return kitcore::RunResourceScript(object, event);
    return found->second(object, event) ? 1 : 0;
}

void RES_Init(void* object) {
    kitcore::Pin pin;
    KitObject* k = K(object);
    if (!k || k->initialized || k->destroyed) return;
    RES_Notify(object, KEV_CREATE);
    // A procedure that kept event 0 to itself still leaves a created object with created children,
    // so that every object that is destroyed later was created first.
    if (!k->destroyed) {
        k->initialized = true;
        kitcore::CreateChildren(object);
    }
}

void RES_Destroy(void* object) {
    if (kitcore::EndModalHold(object)) return;   // a dialog closed during its run, destroyed then
    KitObject* k = K(object);
    if (!k || k->destroyed || k->dying) return;
    k->dying = true;   // guards against a second destroy from inside event 1
    if (k->initialized) RES_Notify(object, KEV_DESTROY);
    kitcore::DestroyChildren(object);
    kitcore::DestroyScrollBars(object);
    kitcore::DestroyDetailList(object);
    if (k->ownedMenuBar) RES_Destroy(k->ownedMenuBar);
    k->ownedMenuBar = nullptr;
    k->menuBar = nullptr;
    if (CLASS_IsSubclass(k->cls, MENU_Class()))
        for (KitObject* window : g_windows)
            if (window->menuBar == object) window->menuBar = nullptr;
    // Menus that outlive their window tell no window of their choices until shown on another.
    if (CLASS_IsSubclass(k->cls, WIN_Class()))
        for (KitObject* menu : g_menus)
            if (menu->ownerWindow == object) menu->ownerWindow = nullptr;
    if (k->controlMenu) RES_Destroy(k->controlMenu);
    k->controlMenu = nullptr;
    kitcore::KillTimersFor(object);
    kitcore::DropQueuedFor(object);
    kitcore::DropPostsFor(object);
    kitdraw::ForgetDrawn(k);
    if (kitcore::FocusObject() == object) kitcore::FocusObject() = nullptr;
    kitcore::ForgetWindow(k);
    if (k->kept) kitcore::ForgetKept(object);
    kitcore::FreeAttrMembers(object);
    ARR_Dispose(k->keys);
    k->keys = nullptr;
    if (CLASS_IsSubclass(k->cls, KEYD_Class())) kitcore::ForgetKey(object);
    S_UnlinkObject(k);
    k->destroyed = true;
    S_Retire(k);
    g_graveyard.push_back(k);
    kitcore::CollectGarbage();
}

void RES_Release(void* object) {
    KitObject* k = K(object);
    if (!k || k->kept) return;
    RES_Destroy(object);
}
