// Object lifetime: a closed window leaves its parent's list and its memory is freed (once no
// notification runs), so an open-and-close that repeats all day leaves nothing behind; a handle of
// a destroyed object answers null even once its slot and its address serve new objects.
#include "platform/kit/internal.h"
#include "platform/kit/kit.h"
#include "platform/kit/kithandle.h"
#include "platform/kit/kitjournal.h"
#include "platform/kit/kittest.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

struct KitLifetime : ::testing::Test {
    void SetUp() override { kit::Reset(); }
    void TearDown() override { kit::Reset(); }

    static void* Make(CLASS_Rec* cls, const char* name, void* parent) {
        void* object = CLASS_NewObject(cls);
        RES_SetName(object, name);
        if (parent) RES_AddChild(parent, object);
        return object;
    }

    // A child window of the panel with a few widgets, created and shown.
    static void* OpenChild(void* panel) {
        void* window = Make(WIN_Class(), "Child", panel);
        void* fields = Make(PANEL_Class(), "Fields", window);
        Make(TED_Class(), "Name", fields);
        Make(LBOX_Class(), "Lines", fields);
        Make(BUT_ClassB(), "OK", window);
        WIN_SetTitle(window, "Items");
        WIN_Init(window);
        WIN_Show(window);
        return window;
    }
};

TEST_F(KitLifetime, ClosedWindowsLeaveTheirParentAndAreFreed) {
    void* main = Make(WIN_Class(), "Main", nullptr);
    void* panel = Make(WPNL_Class(), "Panel", main);
    WIN_Init(main);
    WIN_Show(main);
    const size_t live = kitcore::LiveCount(), held = kitcore::HeldCount();
    for (int cycle = 0; cycle < 50; ++cycle) {
        void* child = OpenChild(panel);
        ASSERT_EQ(RES_GetChildCount(panel), 1);
        ASSERT_EQ(WIN_GetChildCount(main), 1);
        EXPECT_GT(kitcore::LiveCount(), live);
        ASSERT_EQ(WIN_Close(child), 1);
        // Nothing of the closed window is left: not in the panel, not among the objects, not in memory.
        ASSERT_EQ(RES_GetChildCount(panel), 0);
        ASSERT_EQ(WIN_GetChildCount(main), 0);
        ASSERT_EQ(kitcore::LiveCount(), live) << "cycle " << cycle;
        ASSERT_EQ(kitcore::HeldCount(), held) << "cycle " << cycle;
    }
    EXPECT_EQ(kitcore::LiveWindows().size(), 1u);
}

// A window closed from inside a notification stays in memory until the outermost notification
// returns (the kit's own calls may still look at it), but is dead at once.
int CloseSiblingProc(void* button, int event) {
    if (event == KEV_PRESS) {
        void* window = PANEL_FindObject(VOBJ_GetWindow(button), "Child");
        RES_ObjHandle handle = RES_GetObjHandle(window);
        const size_t held = kitcore::HeldCount();
        WIN_Close(window);
        EXPECT_FALSE(RES_IsLive(window));
        EXPECT_FALSE(RES_IsLiveHandle(handle));
        EXPECT_EQ(kitcore::HeldCount(), held);   // still held while this notification runs
    }
    return BUT_DefNfy(button, event);
}

TEST_F(KitLifetime, AnObjectDestroyedDuringANotificationIsFreedWhenItEnds) {
    void* main = Make(WIN_Class(), "Main", nullptr);
    void* panel = Make(WPNL_Class(), "Panel", main);
    void* button = Make(BUT_ClassB(), "Close", main);
    RES_SetNfy(button, CloseSiblingProc);
    WIN_Init(main);
    const size_t held = kitcore::HeldCount();
    OpenChild(panel);
    ASSERT_GT(kitcore::HeldCount(), held);
    ASSERT_TRUE(kit::Press("Main.Close"));
    EXPECT_EQ(RES_GetChildCount(panel), 0);
    EXPECT_EQ(kitcore::HeldCount(), held);
}

// A modal dialog the person closes (its close box, Escape) while its run is under way, run where
// no notification holds the kit's memory: the program's own close after the run must not reach a
// freed record, nor a new window made at its address (reuse on), and nothing of the dialog stays
// once the program closed it or went back to its loop.
void* LifetimeOpenDialog() {
    void* dialog = KitLifetime::Make(WIN_Class(), "Dialog", nullptr);
    KitLifetime::Make(TED_Class(), "Name", dialog);
    KitLifetime::Make(BUT_ClassD(), "OK", dialog);
    WIN_SetTitle(dialog, "Dialog");
    WIN_Init(dialog);
    return dialog;
}

TEST_F(KitLifetime, AModalDialogAPersonClosedIsFreedOnlyByTheProgramsCloseOrItsLoop) {
    kit::ReuseAddresses(true);
    for (const char* personClose : {"close Dialog", "keys Dialog {Escape}"}) {
        SCOPED_TRACE(personClose);
        const size_t live = kitcore::LiveCount(), held = kitcore::HeldCount();
        // The program closes the dialog after its run; meanwhile it opened another window.
        void* dialog = LifetimeOpenDialog();
        kit::SetScript(personClose);
        EXPECT_EQ(WIN_RunModal(dialog), 0);
        EXPECT_FALSE(RES_IsLive(dialog));
        void* other = KitLifetime::Make(WIN_Class(), "Other", nullptr);
        WIN_Init(other);
        WIN_Show(other);
        EXPECT_NE(other, dialog) << "the closed dialog's address served a new window before its program closed it";
        WIN_Close(dialog);
        EXPECT_TRUE(RES_IsLive(other));
        EXPECT_EQ(kit::Find("Other"), other);
        WIN_Close(other);
        EXPECT_EQ(kitcore::LiveCount(), live);
        EXPECT_EQ(kitcore::HeldCount(), held);

        // The program does not close it: it goes once the program is back in its loop.
        dialog = LifetimeOpenDialog();
        kit::SetScript(personClose);
        EXPECT_EQ(WIN_RunModal(dialog), 0);
        EVT_MainLoop();
        EXPECT_EQ(kitcore::LiveCount(), live);
        EXPECT_EQ(kitcore::HeldCount(), held);
    }
}

// Run from a button's press, the dialog the handler leaves unclosed goes as the press returns.
int LifetimeRunDialogProc(void* button, int event) {
    if (event == KEV_PRESS) {
        kit::SetScript("close Dialog");
        WIN_RunModal(LifetimeOpenDialog());
    }
    return BUT_DefNfy(button, event);
}

TEST_F(KitLifetime, AModalDialogClosedInItsRunFromANotificationGoesWhenTheNotificationReturns) {
    kit::ReuseAddresses(true);
    void* main = Make(WIN_Class(), "Main", nullptr);
    RES_SetNfy(Make(BUT_ClassB(), "Open", main), LifetimeRunDialogProc);
    WIN_Init(main);
    WIN_Show(main);
    const size_t live = kitcore::LiveCount(), held = kitcore::HeldCount();
    ASSERT_TRUE(kit::Press("Main.Open"));
    EXPECT_EQ(kitcore::LiveCount(), live);
    EXPECT_EQ(kitcore::HeldCount(), held);
}

TEST_F(KitLifetime, HandlesOfDestroyedObjectsStayDeadWhenSlotsAndAddressesAreTakenAgain) {
    EXPECT_EQ(RES_GetObjHandle(nullptr), 0u);
    EXPECT_EQ(RES_FromObjHandle(0), nullptr);
    EXPECT_EQ(RES_FromObjHandle(~0ull), nullptr);

    std::vector<RES_ObjHandle> old;
    std::set<void*> oldAddresses;
    for (int i = 0; i < 20; ++i) {
        void* window = Make(WIN_Class(), "Gone", nullptr);
        RES_ObjHandle handle = RES_GetObjHandle(window);
        ASSERT_NE(handle, 0u);
        EXPECT_EQ(RES_FromObjHandle(handle), window);
        old.push_back(handle);
        oldAddresses.insert(window);
        RES_Destroy(window);
        EXPECT_EQ(RES_FromObjHandle(handle), nullptr);
    }
    // New objects of the same size take the freed slots (and, as it happens, addresses): the old
    // handles name none of them, while their own handles do.
    bool addressTakenAgain = false;
    for (int i = 0; i < 20; ++i) {
        void* window = Make(WIN_Class(), "New", nullptr);
        addressTakenAgain = addressTakenAgain || oldAddresses.count(window);
        RES_ObjHandle handle = RES_GetObjHandle(window);
        EXPECT_EQ(RES_FromObjHandle(handle), window);
        for (RES_ObjHandle gone : old) ASSERT_EQ(RES_IsLiveHandle(gone), 0);
    }
    if (!addressTakenAgain) GTEST_LOG_(INFO) << "no address was taken again (the allocator kept them apart)";
}

}  // namespace
