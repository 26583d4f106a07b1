// Fuzz target: any bytes as a toolbar file go through the reader; it answers 0 or 1, builds at
// most the toolbar the file describes, and every failure goes through the kit's error path.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "wkres/appwin/hltbr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static void* window = [] {
        HLTBR_RegisterClass();
        void* w = WIN_Create("Fuzz");
        WIN_Init(w);
        return w;
    }();
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size ? size : 1, "rb");
    if (!file) return 0;
    void* toolbar = nullptr;
    TryFrame frame("fuzz");
    try {
        int result = TBAPI_LoadFromFlatFile(file, window, &toolbar);
        if (result != 0 && result != 1) abort();
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
    }
    fclose(file);
    kit::ClearJournal();   // the alerts of refused files are journaled; keep memory flat over many runs
    if (toolbar) {
        HLTBR_Terminate(window, toolbar);
        RES_Destroy(toolbar);
    }
    return 0;
}
