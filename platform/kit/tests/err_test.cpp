// Error frames: a failure raised deep in a notify procedure unwinds to the nearest frame, frames
// nest and propagate outward, recovery re-arms a frame, and jumps aimed elsewhere pass through.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Resetting on both sides matters because a failed ASSERT leaves a test before its own
// RES_Destroy; TearDown still runs then and the next test starts from a reset kit.
struct KitErr : ::testing::Test {
    void SetUp() override { kit::Reset(); }
    void TearDown() override { kit::Reset(); }
};

// A notify procedure receives just the object and the event, so the test hands over its trace
// through this pointer. It must be set before the press and is valid only while that test's vector
// lives.
std::vector<std::string>* g_trace = nullptr;

int FailingProc(void* object, int event) {
    if (event == 150) {
        auto held = std::make_unique<std::string>(1000, 'x');   // must be freed by the unwinding
        g_trace->push_back("before");
        // The failure leaves as a C++ exception, os::NonLocalJump, which is why destructors run on
        // the way out. The return below is not reached for event 150.
        ERR_FailSilent();
    }
    return BUT_DefNfy(object, event);
}

TEST_F(KitErr, FailSilentInNotifyUnwindsToNearestFrame) {
    std::vector<std::string> trace;
    g_trace = &trace;
    void* button = CLASS_NewObject(BUT_ClassB());
    RES_SetNfy(button, FailingProc);
    RES_Init(button);

    TryFrame outer("outer");
    bool innerCaught = false;
    {
        TryFrame inner("inner");
        try {
            BUT_Press(button);
            trace.push_back("after");   // never reached
        } catch (const os::NonLocalJump& jump) {
            // Ask with the jump first: this tells whether it is aimed at this frame. The second
            // form, with a code, then tests what the frame caught.
            ASSERT_TRUE(ERR_Catched(&inner, jump));
            innerCaught = ERR_Catched(&inner, ERR_CODE_FAIL) == 1;
        }
    }
    EXPECT_TRUE(innerCaught);
    EXPECT_EQ(trace, std::vector<std::string>{"before"});
    EXPECT_EQ(*ERR_Master(), &outer);   // the inner frame left the chain, the outer one is intact
    RES_Destroy(button);
}

TEST_F(KitErr, PropagateReachesTheNextFrameWithCodeAndMessage) {
    TryFrame outer("outer");
    int code = 0;
    std::string message;
    try {
        // The inner frame lives inside the outer try, so it is already destroyed when the
        // propagated jump reaches the outer handler. Code and message must therefore have been
        // carried over to the outer frame.
        TryFrame inner("inner");
        try {
            ERR_Fatal("Could not find \"%s\" panel for Status Bar\n", "STATUSBAR");
        } catch (const os::NonLocalJump& jump) {
            if (!ERR_Catched(&inner, jump)) throw;
            ERR_Propagate();
        }
    } catch (const os::NonLocalJump& jump) {
        ASSERT_TRUE(ERR_Catched(&outer, jump));
        code = outer.code;
        message = outer.message;
    }
    EXPECT_EQ(code, ERR_CODE_FATAL);
    EXPECT_EQ(message, "Could not find \"STATUSBAR\" panel for Status Bar\n");
    EXPECT_NE(kit::DiagnosticText().find("STATUSBAR"), std::string::npos);
}

TEST_F(KitErr, RecoverReArmsTheFrameForTheWorkAfterIt) {
    TryFrame frame("clbox");
    try {
        ERR_FailSilent();
    } catch (const os::NonLocalJump& jump) {
        ASSERT_TRUE(ERR_Catched(&frame, jump));
        // Catching took the frame off the chain, so until ERR_Recover puts it back a new failure
        // would not land here.
        EXPECT_NE(*ERR_Master(), &frame);
        ERR_Recover(&frame);
    }
    EXPECT_EQ(*ERR_Master(), &frame);
    // Recovery also clears what was caught: even ERR_CODE_ANY no longer matches.
    EXPECT_EQ(ERR_Catched(&frame, ERR_CODE_ANY), 0);
    // A second failure lands in the same frame again.
    bool caughtAgain = false;
    try {
        ERR_FailSilent();
    } catch (const os::NonLocalJump& jump) {
        caughtAgain = ERR_Catched(&frame, jump);
    }
    EXPECT_TRUE(caughtAgain);
}

TEST_F(KitErr, JumpAimedAtAnotherCatchPointPassesThrough) {
    int otherCatchPoint = 0;
    TryFrame frame("between");
    bool passed = false;
    try {
        try {
            // A jump is matched by the address of its target, so any distinct local serves as a
            // foreign catch point. The plain rethrow below keeps that address and the code 7.
            throw os::NonLocalJump(&otherCatchPoint, 7);
        } catch (const os::NonLocalJump& jump) {
            if (!ERR_Catched(&frame, jump)) throw;
        }
    } catch (const os::NonLocalJump& jump) {
        passed = jump.IsFor(&otherCatchPoint) && jump.Code() == 7;
    }
    EXPECT_TRUE(passed);
    EXPECT_FALSE(frame.caught);
    EXPECT_EQ(*ERR_Master(), &frame);
}

TEST_F(KitErr, ErrorInAPostedEventIsJournaledAndTheLoopGoesOn) {
    void* a = CLASS_NewObject(BUT_ClassB());
    void* b = CLASS_NewObject(BUT_ClassB());
    static int reached = 0;
    // The lambdas must be captureless to become notify procedures, hence the static counter. It
    // outlives the test, so a repeated run needs it set back to zero.
    reached = 0;
    RES_SetNfy(a, [](void*, int event) -> int {
        if (event == 10001) ERR_Fatal("broken %d", 1);
        return 0;
    });
    RES_SetNfy(b, [](void*, int event) -> int {
        if (event == 10001) ++reached;
        return 0;
    });
    // The failing event is posted first. No TryFrame is open here, so b counts its event only if
    // the event loop itself absorbs a's error and carries on.
    WIN_PostNfy(a, 10001);
    WIN_PostNfy(b, 10001);
    EVT_Flush();
    EXPECT_EQ(reached, 1);
    ASSERT_FALSE(kit::Journal().empty());
    EXPECT_EQ(kit::Journal().back(), "error in event: code 2 \"broken 1\"");
    RES_Destroy(a);
    RES_Destroy(b);
}

}  // namespace
