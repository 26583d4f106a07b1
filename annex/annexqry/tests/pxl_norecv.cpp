// A protocol module that lacks its receive entry, for the load failure of the data-access library.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) int PxlInitialize(uintptr_t* context, void*, const char*, void*) {
    if (context) *context = 1;
    return 0;
}
__attribute__((visibility("default"))) int PxlSend(uintptr_t, const char*, uint32_t, void*) { return 0; }
__attribute__((visibility("default"))) int PxlTerminate(uintptr_t* context, void*) {
    if (context) *context = 0;
    return 0;
}
}
