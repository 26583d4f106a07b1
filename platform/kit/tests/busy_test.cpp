// Busy lines of the interaction script: taken by a program's polls during a long operation, one
// at a time, when their condition holds; the rest of the script waits for the loops.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

int g_cancel = 0;
int g_stoppedAt = 0;
void* g_progress = nullptr;

// A long operation of ten steps: the progress field shows the step, then pending events are
// served the way long loops serve them; a press of Cancel ends it after that step.
int StartNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    for (int step = 1; step <= 10 && !g_cancel; ++step) {
        TED_SetText(g_progress, ("step " + std::to_string(step)).c_str());
        EVT_Flush();
        while (EVT_IsPending() == 1) EVT_DispatchOne();
        g_stoppedAt = step;
    }
    kit::JournalLine("note stopped at " + std::to_string(g_stoppedAt));
    return 1;
}

int CancelNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    g_cancel = 1;
    return 1;
}

struct KitBusy : ::testing::Test {
    void* window = nullptr;
    void* secret = nullptr;
    void SetUp() override {
        kit::Reset();
        g_cancel = g_stoppedAt = 0;
        window = WIN_Create("Work");
        RES_SetName(window, "Work");
        g_progress = Child(TED_Class(), "Progress", nullptr);
        Child(BUT_ClassB(), "Start", StartNfy);
        Child(BUT_ClassB(), "Cancel", CancelNfy);
        secret = Child(TED_Class(), "Password", nullptr);
        RES_SetAttr(secret, "secret", "1");
        WIN_Show(window);
    }
    void TearDown() override { kit::Reset(); }

    void* Child(CLASS_Rec* cls, const char* name, NfyProc proc) {
        void* object = CLASS_NewObject(cls);
        RES_SetName(object, name);
        if (proc) RES_SetNfy(object, proc);
        RES_AddChild(window, object);
        return object;
    }
    // The journal lines that start with one of the prefixes, in order.
    static std::vector<std::string> Lines(std::initializer_list<const char*> prefixes) {
        std::vector<std::string> out;
        for (const std::string& line : kit::Journal())
            for (const char* prefix : prefixes)
                if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
};

TEST_F(KitBusy, APollTakesTheBusyLineOnceItsConditionHoldsAndTheRestWaits) {
    kit::SetScript(
        "press Work.Start\n"
        "busy when Work.Progress \"step 4\" press Work.Cancel\n"
        "note after the operation\n");
    kit::RunScript();
    EXPECT_EQ(g_stoppedAt, 4);
    EXPECT_EQ(Lines({"> ", "note"}), (std::vector<std::string>{
                                         "> press Work.Start",
                                         "> busy when Work.Progress \"step 4\" press Work.Cancel",
                                         "> press Work.Cancel",
                                         "note stopped at 4",
                                         "> note after the operation",
                                         "note after the operation",
                                     }));
}

TEST_F(KitBusy, EachDispatchTakesOneBusyLineAndFlushTakesNone) {
    kit::SetScript("busy note one\nbusy note two\nnote three\n");
    EVT_Flush();
    EXPECT_TRUE(Lines({"note"}).empty());
    ASSERT_EQ(EVT_IsPending(), 1);
    ASSERT_EQ(EVT_DispatchOne(), 1);
    EXPECT_EQ(Lines({"note"}), std::vector<std::string>{"note one"});
    EVT_Yield();
    EXPECT_EQ(Lines({"note"}), (std::vector<std::string>{"note one", "note two"}));
    EXPECT_EQ(EVT_IsPending(), 0);   // a plain line is the loops' own
    EXPECT_EQ(EVT_DispatchOne(), 0);
    kit::RunScript();
    EXPECT_EQ(Lines({"note"}).back(), "note three");
}

TEST_F(KitBusy, ABusyLineNoPollTookIsAnErrorAndDoesNotRun) {
    // The condition never holds during the operation, so the loop reaches the line afterwards.
    kit::SetScript(
        "press Work.Start\n"
        "busy when Work.Progress \"step 11\" press Work.Cancel\n"
        "busy when Work.Progress\n"
        "busy\n");
    kit::RunScript();
    EXPECT_EQ(g_stoppedAt, 10);
    EXPECT_EQ(g_cancel, 0);
    EXPECT_EQ(Lines({"error"}), (std::vector<std::string>{
                                    "error not taken while the program was busy: busy when Work.Progress \"step 11\" "
                                    "press Work.Cancel",
                                    "error busy needs a command: busy when Work.Progress",
                                    "error busy needs a command: busy",
                                }));
}

TEST_F(KitBusy, TextTypedByABusyLineIntoASecretFieldIsMasked) {
    kit::SetScript("press Work.Start\nbusy when Work.Progress \"step 2\" type Work.Password \"hunter22\"\n");
    kit::RunScript();
    EXPECT_STREQ(TED_GetText(secret), "hunter22");
    for (const std::string& line : kit::Journal()) EXPECT_EQ(line.find("hunter22"), std::string::npos) << line;
    EXPECT_EQ(Lines({"> busy"}), std::vector<std::string>{
                                     "> busy when Work.Progress \"step 2\" type Work.Password \"********\""});
}

}  // namespace
