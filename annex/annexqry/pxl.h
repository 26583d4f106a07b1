// The protocol-module interface: the four entry points that the data-access library binds by
// name in a module loaded at run time ("PXL" + the INI value "ProtocolModule" + ".dll"), and
// the module record that a connection keeps. A module raises its failures through the error
// record chain it is given (ElogRaise), so a module is built as C++ against UTILBOX.
#pragma once

#include <cstdint>

#include "utilbox/elog.h"
#include "utilbox/prof.h"

// Results of the entry points.
inline constexpr int PXL_OK = 0;
inline constexpr int PXL_MORE_DATA = 32;   // PxlReceive: the next message needs a larger buffer

extern "C" {
// Fills *context with a nonzero value of the module's own. The result is not used.
typedef int (*PxlInitializeFunc)(uintptr_t* context, _ProfileRec* profile, const char* iniSection,
                                 ElogRecord* err);
// 0 when the whole message was handed to the host.
typedef int (*PxlSendFunc)(uintptr_t context, const char* message, uint32_t length, ElogRecord* err);
// *size is the buffer's capacity on entry. 0: a whole message is in the buffer and *size is its
// length. 32: the next message is larger; *size is the length needed and the message is kept
// for the next call.
typedef int (*PxlReceiveFunc)(uintptr_t context, char* buffer, uint32_t* size, ElogRecord* err);
// Ends the module's context; called only when *context is nonzero. The result is not used.
typedef int (*PxlTerminateFunc)(uintptr_t* context, ElogRecord* err);
}

// The module record of a connection.
struct PxlModule {
    char name[8];                 // the "ProtocolModule" value
    uintptr_t context;            // filled by PxlInitialize; 0 until then
    PxlInitializeFunc pxlInitialize;
    PxlSendFunc pxlSend;
    PxlReceiveFunc pxlReceive;
    PxlTerminateFunc pxlTerminate;
    void* library;                // the loaded module
};
