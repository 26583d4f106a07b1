// What the kit keeps of an object across events (the capture, the object under the pointer, a
// drag's source, a window's last focus, the widget a press went to)
// names it by handle: once the object is gone, a new object made at its very address (the
// kit's reuse of freed addresses, on for these tests) is not taken for it.
#include "platform/kit/kit.h"
#include "platform/kit/kithandle.h"
#include "platform/kit/kittest.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* kKeptScript = R"(
module KEPT
window Kept {
    title = "Kept" width = 300 height = 160
    Button Go { text = "Go" x = 10 y = 10 width = 80 height = 26 }
    TextEdit Name { x = 100 y = 10 width = 150 height = 24 }
    TextEdit Code { x = 100 y = 50 width = 150 height = 24 }
}
window Other {
    title = "Other" width = 200 height = 100
    Button Stay { text = "Stay" x = 10 y = 10 width = 80 height = 26 }
}
)";

std::vector<std::string> g_keptEvents;

int KeptRecordProc(void* o, int event) {
    if (event == KEV_PRESS || event == KEV_VALUE_ENTERED || event == KEV_MOUSE_UP || event == 103)
        g_keptEvents.push_back(std::string(RES_GetName(o)) + " " + std::to_string(event));
    if (CLASS_IsSubclass(RES_GetClass(o), BUT_ClassB())) return BUT_DefNfy(o, event);
    return TED_DefNfy(o, event);
}

struct KitKept : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        kit::ReuseAddresses(true);
        dir_ = os::MakeTempDirectory("kitkept");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kKeptScript, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(dir_ + "/KEPT.dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile((dir_ + "/KEPT.dat").c_str()), 1);
        g_keptEvents.clear();
    }
    void TearDown() override {
        kit::Reset();
        std::filesystem::remove_all(dir_);
    }
    static void* Open() {
        void* window = WIN_Load("KEPT", "Kept");
        WIN_Show(window);
        for (const char* name : {"Kept.Go", "Kept.Name", "Kept.Code"}) RES_SetNfy(kit::Find(name), KeptRecordProc);
        return window;
    }
    // The window closed and opened again: every object of it is made at the address the gone
    // one had (the test's premise: otherwise a kept address could not be mistaken).
    static void* Reopen(void* window) {
        void* go = kit::Find("Kept.Go");
        WIN_Close(window);
        void* again = Open();
        EXPECT_EQ(again, window);
        EXPECT_EQ(kit::Find("Kept.Go"), go);
        return again;
    }
    std::string dir_;
};

TEST_F(KitKept, AGoneObjectsAddressServesANewOneWhichOnlyTheHandleTellsApart) {
    void* window = Open();
    void* go = kit::Find("Kept.Go");
    RES_ObjHandle handle = RES_GetObjHandle(go);
    Reopen(window);
    EXPECT_EQ(RES_IsLive(go), 1);   // some object is there: the address alone cannot tell
    EXPECT_EQ(RES_FromObjHandle(handle), nullptr);
    EXPECT_NE(RES_GetObjHandle(go), handle);
}

// Each thing the kit keeps, kept of the first window's button, read once the window was closed
// and opened again with its button at the same address.
TEST_F(KitKept, WhatTheKitKeepsOfAGoneObjectIsNotTheNewOneAtItsAddress) {
    struct Case {
        const char* what;
        std::function<void(void*)> keep;
        std::function<void*()> kept;
    };
    const Case cases[] = {
        {"capture", [](void* o) { MSW_SetCapture(o); }, [] { return MSW_GetCapture(); }},
        {"object under the pointer", [](void* o) { EVT_SetMousePos(o, 2, 2); }, [] { return MOUSE_GetObject(); }},
        {"drag source", [](void* o) { DND_BeginDrag(o, "rows", nullptr); },
         [] { return DND_GetDrag() ? DND_GetDrag()->source : nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* window = Open();
        c.keep(kit::Find("Kept.Go"));
        window = Reopen(window);
        EXPECT_EQ(c.kept(), nullptr);
        DND_CancelDrag();
        WIN_Close(window);
    }
}

// The pointer left a widget that is gone: the new widget at its address hears no "pointer
// leaves" it never had the pointer for.
TEST_F(KitKept, ThePointerLeavingAGoneWidgetTellsNoNewOne) {
    void* window = Open();
    void* other = WIN_Load("KEPT", "Other");
    WIN_Show(other);
    ASSERT_TRUE(kit::RunCommand("point Kept.Go"));
    // Go goes while the pointer is over it, and a button is made at its address.
    void* go = kit::Find("Kept.Go");
    CLASS_Rec* cls = RES_GetClass(go);
    RES_Destroy(go);
    void* stranger = CLASS_NewObject(cls);
    ASSERT_EQ(stranger, go);
    RES_SetName(stranger, "Stranger");
    RES_AddChild(window, stranger);
    RES_SetNfy(stranger, KeptRecordProc);
    RES_Init(stranger);
    g_keptEvents.clear();
    ASSERT_TRUE(kit::RunCommand("point Other.Stay"));
    EXPECT_EQ(g_keptEvents, std::vector<std::string>{});
}

// A window made active again gives the focus back to the field that had it, not to a new field
// made at that field's address after it went.
TEST_F(KitKept, AWindowsRememberedFocusIsNotANewFieldAtTheGoneOnesAddress) {
    void* window = Open();
    void* name = kit::Find("Kept.Name");
    VOBJ_SetFocus(name);
    void* other = WIN_Load("KEPT", "Other");
    WIN_Show(other);   // the first window is left: its focus, Name, is remembered
    // Name goes and a field of the same kind is made at its address in the same window.
    CLASS_Rec* cls = RES_GetClass(name);
    RES_Destroy(name);
    void* stranger = CLASS_NewObject(cls);
    ASSERT_EQ(stranger, name);
    RES_SetName(stranger, "Stranger");
    VOBJ_SetBounds(stranger, 100, 100, 150, 24);   // below the others: not the first tab stop either
    RES_AddChild(window, stranger);
    RES_Init(stranger);
    WIN_Show(window);
    ASSERT_TRUE(kit::RunCommand("keys Kept x"));
    EXPECT_NE(VOBJ_GetFocus(), stranger);
}

// A press whose window closed and opened again before the release: the new button at the pressed
// one's address is not pressed by a release it never had the press of.
TEST_F(KitKept, AReleaseAfterThePressedWindowWasReplacedPressesNothing) {
    void* window = Open();
    KitObject* k = kitcore::K(window);
    kitdraw::WindowLayout layout = kitdraw::Layout(k);
    kitdraw::Hit hit;
    hit.kind = kitdraw::Hit::Object;
    hit.object = kitcore::K(kit::Find("Kept.Go"));
    for (const kitdraw::Placed& p : layout.objects)
        if (p.object == hit.object) hit.box = p.box;
    int x = -1, y = -1;
    ASSERT_TRUE(kitdraw::DrawnPoint(k, layout, hit, &x, &y));
    kitcore::PersonMouse(k, kitcore::MouseKind::Press, 1, x, y, 0, 1);
    window = Reopen(window);
    g_keptEvents.clear();
    kitcore::PersonMouse(kitcore::K(window), kitcore::MouseKind::Release, 1, x, y, 0, 1);
    EXPECT_EQ(g_keptEvents, std::vector<std::string>{});
}

}  // namespace
