// The object model: classes and their procedures, create and destroy around every object's life,
// the client slot and notification-data word, re-entrant notifications, closing, the posted-event
// queue and timers on the virtual clock.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;

std::string Event(void* object, int event) { return std::string(RES_GetName(object)) + ":" + std::to_string(event); }

// A procedure that records every event, keeps a client record from 0 to 1 and passes everything
// on to the kit's default of the object's kind.
int RecordingProc(void* object, int event) {
    g_events.push_back(Event(object, event));
    if (event == KEV_CREATE) RES_SetClient(object, new std::string(RES_GetName(object)));
    if (event == KEV_DESTROY) {
        delete static_cast<std::string*>(RES_GetClient(object));
        RES_SetClient(object, nullptr);
    }
    if (CLASS_IsSubclass(RES_GetClass(object), WIN_Class())) return WIN_DefNfy(object, event);
    return PANEL_DefNfy(object, event);
}

struct KitObjects : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        g_events.clear();
    }
    void TearDown() override { kit::Reset(); }

    void* Make(CLASS_Rec* cls, const char* name, void* parent) {
        void* object = CLASS_NewObject(cls);
        RES_SetName(object, name);
        RES_SetNfy(object, RecordingProc);
        if (parent) RES_AddChild(parent, object);
        return object;
    }
};

TEST_F(KitObjects, CreateAndDestroyReachTheWholeTreeInOrder) {
    void* window = Make(WIN_Class(), "W", nullptr);
    void* panel = Make(PANEL_Class(), "P", window);
    Make(TED_Class(), "T", panel);
    Make(BUT_ClassB(), "B", window);
    WIN_Init(window);
    EXPECT_EQ(g_events, (std::vector<std::string>{"W:0", "P:0", "T:0", "B:0"}));
    EXPECT_NE(RES_GetClient(PANEL_FindObject(window, "T")), nullptr);   // filled on 0
    EXPECT_EQ(RES_GetChild(window, 1), PANEL_FindObject(window, "B"));
    EXPECT_EQ(RES_GetChild(window, 2), nullptr);

    g_events.clear();
    EXPECT_EQ(WIN_Close(window), 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"W:171", "W:193", "W:1", "P:1", "T:1", "B:1"}));
    EXPECT_EQ(WIN_GetCount(), 0);   // client records were freed on 1: AddressSanitizer sees no leak
}

TEST_F(KitObjects, ObjectsTakeTheClassProcedureOfTheirCreationMoment) {
    static CLASS_Rec rec{};
    rec = CLASS_Rec{};
    rec.name = "TestPanel";
    rec.base = PANEL_Class();
    ASSERT_EQ(CLASS_Register(&rec), 1);
    EXPECT_EQ(CLASS_Register(&rec), 1);   // the same record again
    static CLASS_Rec clash{};
    clash = CLASS_Rec{};
    clash.name = "testpanel";
    EXPECT_EQ(CLASS_Register(&clash), 0);  // another record with the name

    void* before = CLASS_NewObject(&rec);
    EXPECT_EQ(RES_GetNfy(before), PANEL_DefNfy);   // inherited from the base
    CLASS_SetDefNfy(&rec, RecordingProc);
    void* after = CLASS_NewObject(&rec);
    EXPECT_EQ(RES_GetNfy(before), PANEL_DefNfy);
    EXPECT_EQ(RES_GetNfy(after), RecordingProc);
    EXPECT_EQ(CLASS_IsSubclass(RES_GetClass(after), PANEL_Class()), 1);
    EXPECT_EQ(CLASS_IsSubclass(PANEL_Class(), &rec), 0);
    EXPECT_EQ(CLASS_Find("TESTPANEL"), &rec);
    RES_Destroy(before);
    RES_Destroy(after);
}

int g_depthSeen = 0;

int ReentrantProc(void* object, int event) {
    if (event == 10000) {
        EXPECT_EQ(RES_GetNfyData(object), reinterpret_cast<void*>(1));
        RES_NotifyData(object, 10001, reinterpret_cast<void*>(2));   // nested on the same object
        EXPECT_EQ(RES_GetNfyData(object), reinterpret_cast<void*>(1));   // restored after it
    }
    if (event == 10001) {
        g_depthSeen = 1;
        EXPECT_EQ(RES_GetNfyData(object), reinterpret_cast<void*>(2));
    }
    return VOBJ_DefNfy(object, event);
}

TEST_F(KitObjects, NotificationsAreSynchronousAndReentrant) {
    void* object = CLASS_NewObject(VOBJ_Class());
    RES_SetNfy(object, ReentrantProc);
    RES_NotifyData(object, 10000, reinterpret_cast<void*>(1));
    EXPECT_EQ(g_depthSeen, 1);
    EXPECT_EQ(RES_GetNfyData(object), nullptr);
    RES_Destroy(object);
}

int SelfClosingProc(void* window, int event) {
    if (event == 10005) {
        EXPECT_EQ(WIN_Close(window), 1);
        // The window's memory stays valid until the notification returns.
        EXPECT_STREQ(RES_GetName(window), "Self");
        return 1;
    }
    return WIN_DefNfy(window, event);
}

int RefusingProc(void* window, int event) {
    if (event == KEV_CLOSING) return 1;   // not passed to WIN_DefNfy: refused
    return WIN_DefNfy(window, event);
}

TEST_F(KitObjects, ClosingCanBeRefusedAndMayHappenInsideTheWindowsOwnEvent) {
    void* refusing = WIN_Create("Stays");
    RES_SetNfy(refusing, RefusingProc);
    WIN_Show(refusing);
    EXPECT_EQ(WIN_Close(refusing), 0);
    EXPECT_EQ(WIN_GetCount(), 1);
    EXPECT_EQ(WIN_IsVisible(refusing), 1);

    void* self = WIN_Create("Goes");
    RES_SetName(self, "Self");
    RES_SetNfy(self, SelfClosingProc);
    WIN_Show(self);
    EXPECT_EQ(WIN_GetCount(), 2);
    RES_Notify(self, 10005);
    EXPECT_EQ(WIN_GetCount(), 1);
    EXPECT_EQ(WIN_GetNth(1), refusing);
}

int DestroyOnCreate(void* object, int event) {
    if (event == KEV_CREATE) RES_Destroy(object);
    return RES_DefNfy(object, event);
}

int CloseWhileModal(void* window, int event) {
    if (event == 10007) WIN_Close(window);
    return WIN_DefNfy(window, event);
}

TEST_F(KitObjects, ObjectsMayVanishInsideTheKitsOwnCalls) {
    void* object = CLASS_NewObject(PANEL_Class());
    void* child = CLASS_NewObject(TED_Class());
    RES_AddChild(object, child);
    RES_SetNfy(object, DestroyOnCreate);
    RES_Init(object);   // destroyed inside its own create event: no use after free
    EXPECT_EQ(kit::Journal().size(), 0u);

    void* dialog = WIN_Create("Modal");
    RES_SetName(dialog, "Modal");
    RES_SetNfy(dialog, CloseWhileModal);
    WIN_PostNfy(dialog, 10007);
    EXPECT_EQ(WIN_RunModal(dialog), 0);   // closing the window ends its modal run
    EXPECT_EQ(WIN_GetCount(), 0);
    EXPECT_EQ(kit::Journal().back(), "modal Modal -> 0");
}

TEST_F(KitObjects, PostedEventsWaitForTheLoopAndDieWithTheirObject) {
    void* a = Make(VOBJ_Class(), "A", nullptr);
    void* b = Make(VOBJ_Class(), "B", nullptr);
    WIN_PostNfy(a, 10005);
    WIN_PostNfyData(b, 10002, reinterpret_cast<void*>(7));
    WIN_PostNfy(a, 10006);
    EXPECT_TRUE(g_events.empty());
    RES_Destroy(b);
    g_events.clear();
    EVT_Flush();
    EXPECT_EQ(g_events, (std::vector<std::string>{"A:10005", "A:10006"}));
    RES_Destroy(a);
}

TEST_F(KitObjects, TimersFireOnlyWhenTheClockIsAdvanced) {
    void* clock = Make(VOBJ_Class(), "Clock", nullptr);
    static int oneShots = 0;
    oneShots = 0;
    VOBJ_SetTimer(clock, 30000);
    EVT_StartTimer([](void*) { ++oneShots; }, nullptr, 1);
    EXPECT_TRUE(g_events.empty());
    kit::AdvanceClock(29999);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(oneShots, 1);
    kit::AdvanceClock(1);
    EXPECT_EQ(g_events, std::vector<std::string>{"Clock:119"});
    kit::AdvanceClock(60000);   // one tick: the timer is armed again by its owner
    EXPECT_EQ(g_events.size(), 1u);
    VOBJ_SetTimer(clock, 10);
    RES_Destroy(clock);        // dies with its object
    kit::AdvanceClock(100);
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_EQ(EVT_GetTime(), 90100);
}

}  // namespace
