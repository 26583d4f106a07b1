// Error frames of the GUI kit: a TryFrame is a catch point on the kit's frame chain; the ERR_
// calls raise to the innermost frame, open a catch branch, recover or pass the error outward.
// Raising throws os::NonLocalJump aimed at the innermost frame, the same mechanism as the
// suite's error records, so each catcher takes only the jumps aimed at itself.
#pragma once

#include "platform/os/failure.h"

#include <string>

// Error codes the kit raises with.
enum {
    ERR_CODE_NONE = 0,
    ERR_CODE_FAIL = 1,      // ERR_FailSilent, ERR_Fail: no message of the kit's own
    ERR_CODE_FATAL = 2,     // ERR_Fatal: with a message
    ERR_CODE_RANGE = 3,     // an array position or child index out of range
    ERR_CODE_MEMORY = 4,    // a block could not be allocated
    ERR_CODE_CLASS = 5,     // a kit call given an object of another class
    ERR_CODE_ANY = -1,      // for ERR_Catched: every code
};

// One catch point. Constructing it links it as the innermost frame of the chain; destroying it
// unlinks it. The usual shape:
//
//     TryFrame frame("wmgr");
//     try {
//         ...guarded work...
//     } catch (const os::NonLocalJump& jump) {
//         if (!ERR_Catched(&frame, jump)) throw;     // aimed elsewhere: pass it on
//         ...clean up...
//         ERR_Propagate();                           // or ERR_Recover(&frame) and go on
//     }
struct TryFrame {
    explicit TryFrame(const char* source = "");
    ~TryFrame();
    TryFrame(const TryFrame&) = delete;
    TryFrame& operator=(const TryFrame&) = delete;

    const char* source;     // module label of the frame ("wmgr", a class's registered name)
    TryFrame* outer;        // next frame outward on the chain
    bool linked;            // on the chain (false inside its catch branch)
    bool caught;            // an error was caught by this frame
    int code;               // code of the caught error
    std::string message;    // message of the caught error ("" for a silent one)
};

// The chain-head cell: the innermost frame of the calling thread's chain.
TryFrame** ERR_Master();

// Prepares the frames (nothing to set up here); 1.
int ERR_Init();

// Opens the catch branch of a frame: true when the jump is aimed at this frame (it is then
// unlinked, so errors raised while handling go outward, and the error is kept as the current
// one); false for a jump aimed at another catch point, which the caller rethrows.
bool ERR_Catched(TryFrame* frame, const os::NonLocalJump& jump);
// After the catch: nonzero when the frame caught an error with this code (ERR_CODE_ANY: any).
int ERR_Catched(TryFrame* frame, int code);

// Re-arms a frame that handled its error: the error is cleared and the frame is linked again as
// the innermost frame, so the work after the try block runs under it.
void ERR_Recover(TryFrame* frame);

// Passes the current error on to the innermost linked frame (the frame that caught it has been
// unlinked). Never returns.
[[noreturn]] void ERR_Propagate();

// Raises a silent error (the caller showed its own message). Never returns.
[[noreturn]] void ERR_FailSilent();
[[noreturn]] void ERR_Fail(int code);

// Raises an error with a message built like printf; the message goes to the diagnostic output
// (STR_Printf) and to the journal. Never returns.
[[noreturn]] void ERR_Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows warning n of a message module: the n-th text of its string list "Warnings", in an
// information alert. Does not raise.
void ERR_Warn(const char* module, int n);

// The error being handled: its code and message (valid from ERR_Catched to the next raise).
int ERR_GetCode();
const char* ERR_GetMessage();
