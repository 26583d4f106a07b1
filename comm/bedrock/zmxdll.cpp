// The reference-counted run-time library loader, over the operating-system seam.
#include "comm/bedrock/zmxdll.h"

#include <cstdio>

#include "platform/os/os.h"

// The code recorded as the system's error when a library cannot be found or loaded.
static constexpr uint32_t kModuleNotFound = 126;

ZMXDLLClass::ZMXDLLClass() : mhDLL(nullptr), mulLoadCount(0) {}

// Each successful loadDLL must be paired with an unloadDLL by the owner before the object goes.
ZMXDLLClass::~ZMXDLLClass() = default;

// A failed load leaves the handle and the count as they were. Use one object for one library,
// because only the latest handle is kept and unloadDLL frees that one.
uint32_t ZMXDLLClass::loadDLL(const char* name, ZMXErrorStruct* errorStruct) {
    void* handle = name ? os::LoadLibrary(name) : nullptr;
    if (!handle) {
        char text[300];
        // The name is cut at 255 characters; with the 38 fixed ones and the terminator that makes
        // 294 bytes, which fit in 300.
        std::snprintf(text, sizeof text, "There was an error loading the DLL! (%.255s)", name ? name : "");
        SetPrimaryError(errorStruct, 2700, text);
        SetSecondaryError(errorStruct, kModuleNotFound, text);
        return 2700;
    }
    mhDLL = handle;
    ++mulLoadCount;
    return 0;
}

uint32_t ZMXDLLClass::unloadDLL() {
    if (!mhDLL || mulLoadCount == 0) return 0;
    --mulLoadCount;
    os::FreeLibrary(mhDLL);
    // After two loads the first unload keeps the handle; the second clears it, and loadProcAddr
    // answers 2702 again.
    if (mulLoadCount == 0) mhDLL = nullptr;
    return 0;
}

uint32_t ZMXDLLClass::loadProcAddr(void** out, const char* entry, ZMXErrorStruct* errorStruct) {
    if (!mhDLL) return SetPrimaryError(errorStruct, 2702, "The proc cannot be loaded until the DLL is loaded!");
    void* address = os::GetProcAddress(mhDLL, entry);
    // An unknown entry sets the caller's pointer to null, whereas the 2702 return above leaves it
    // untouched.
    if (out) *out = address;
    if (!address) {
        char text[300];
        std::snprintf(text, sizeof text, "Error loading proc '%.255s'.", entry ? entry : "");
        SetPrimaryError(errorStruct, 2701, "There was an error loading the proc address!");
        SetSecondaryError(errorStruct, 0, text);
        return 2701;
    }
    return 0;
}

uint32_t ZMXDLLClass::getRefCount() { return mulLoadCount; }
