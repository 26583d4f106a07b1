// The wait that keeps the thread's messages flowing, the library loader and the semaphores.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "comm/bedrock/zmxdll.h"
#include "comm/bedrock/zmxos.h"
#include "comm/bedrock/zmxsem.h"
#include "platform/comm/threadmsg.h"

namespace {

TEST(Sleep, RunsPostedCallsWhileItWaits) {
    std::atomic<int> ran = 0;
    threadmsg::Queue* mine = threadmsg::CurrentQueue();
    threadmsg::Post(mine, [&] { ++ran; });
    ZMXSleep(0);  // returns at once without touching the queue
    EXPECT_EQ(ran, 0);
    // The second call is posted only once the wait has run the first, so it lands inside the wait
    // however slowly the threads are scheduled; the wait is long enough for a loaded machine.
    std::thread poster([&] {
        while (ran == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        threadmsg::Post(mine, [&] { ++ran; });
    });
    auto start = std::chrono::steady_clock::now();
    ZMXSleep(400);
    poster.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(ran, 2);
}

TEST(Loader, CountsLoadsAndReportsMissingLibrariesAndEntries) {
    ZMXErrorStruct error{};
    ZMXDLLClass dll;
    void* entry = nullptr;
    EXPECT_EQ(dll.loadProcAddr(&entry, "socket", &error), 2702u);
    EXPECT_STREQ(error.szPrimaryMsg, "The proc cannot be loaded until the DLL is loaded!");
    EXPECT_EQ(dll.loadDLL("NOSUCHLIB.DLL", &error), 2700u);
    EXPECT_STREQ(error.szPrimaryMsg, "There was an error loading the DLL! (NOSUCHLIB.DLL)");
    ASSERT_EQ(dll.loadDLL("WSOCK32.DLL", &error), 0u);
    ASSERT_EQ(dll.loadDLL("WSOCK32.DLL", &error), 0u);
    EXPECT_EQ(dll.getRefCount(), 2u);
    EXPECT_EQ(dll.loadProcAddr(&entry, "WSAStartup", &error), 0u);
    EXPECT_NE(entry, nullptr);
    EXPECT_EQ(dll.loadProcAddr(&entry, "NoSuchEntry", &error), 2701u);
    EXPECT_STREQ(error.szSecondaryMsg, "Error loading proc 'NoSuchEntry'.");
    dll.unloadDLL();
    dll.unloadDLL();
    EXPECT_EQ(dll.getRefCount(), 0u);
    EXPECT_EQ(dll.loadProcAddr(&entry, "socket", &error), 2702u);
}

TEST(Semaphores, EveryOperationAnswers2) {
    ZMXMutexSemaphore mutex;
    ZMXEventSemaphore event;
    uint32_t count = 0;
    for (uint32_t rc : {mutex.create(), mutex.create("n"), mutex.release(), mutex.request(1), mutex.close(),
                        event.create(), event.post(), event.wait(1), event.reset(), event.getPostCount(&count),
                        event.close(), ZMXCopyFile(), ZMXGetThreadID(), ZMXGetProcessID(), ZMXIsFileHandleAvailable()})
        EXPECT_EQ(rc, 2u);
}

}  // namespace
