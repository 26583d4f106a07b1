// The reference-counted run-time library loader.
#pragma once

#include <cstdint>

#include "platform/comm/zmxerror.h"

class ZMXDLLClass {
public:
    ZMXDLLClass();
    virtual ~ZMXDLLClass();  // does not unload
    // Loads the library by the suite's name ("WSOCK32.DLL"); 0, or 2700 with the error recorded.
    virtual uint32_t loadDLL(const char* name, ZMXErrorStruct* errorStruct);
    virtual uint32_t unloadDLL();
    // 0, 2701 (no such entry) or 2702 (no library loaded).
    virtual uint32_t loadProcAddr(void** out, const char* entry, ZMXErrorStruct* errorStruct);
    virtual uint32_t getRefCount();

private:
    void* mhDLL;
    uint32_t mulLoadCount;
};
