// Error frames: the chain of TryFrames, raising to the innermost frame, catch branches,
// recovery and propagation, all on os::NonLocalJump.
#include "platform/kit/internal.h"

#include <cstdarg>
#include <cstdio>

namespace {

thread_local TryFrame* g_innermost = nullptr;

// The error being handled (per thread, like the chain).
thread_local int g_code = ERR_CODE_NONE;
thread_local std::string g_message;

void S_UnlinkFrame(TryFrame* frame) {
    if (!frame->linked) return;
    // Frames nest with the C++ stack, so the frame is the innermost one whenever it is unlinked;
    // the walk only guards against a frame left behind by a caller's mistake.
    TryFrame** cell = &g_innermost;
    while (*cell && *cell != frame) cell = &(*cell)->outer;
    if (*cell) *cell = frame->outer;
    frame->linked = false;
}

[[noreturn]] void S_Raise(int code, std::string message) {
    g_code = code;
    g_message = std::move(message);
    throw os::NonLocalJump(g_innermost, code);
}

}  // namespace

TryFrame::TryFrame(const char* src)
    : source(src ? src : ""), outer(g_innermost), linked(true), caught(false), code(ERR_CODE_NONE) {
    g_innermost = this;
}

TryFrame::~TryFrame() { S_UnlinkFrame(this); }

TryFrame** ERR_Master() { return &g_innermost; }

int ERR_Init() { return 1; }

bool ERR_Catched(TryFrame* frame, const os::NonLocalJump& jump) {
    if (!frame || !jump.IsFor(frame)) return false;
    S_UnlinkFrame(frame);
    frame->caught = true;
    frame->code = jump.Code();
    frame->message = g_message;
    return true;
}

int ERR_Catched(TryFrame* frame, int code) {
    if (!frame || !frame->caught) return 0;
    return (code == ERR_CODE_ANY || code == frame->code) ? 1 : 0;
}

void ERR_Recover(TryFrame* frame) {
    if (!frame) return;
    frame->caught = false;
    frame->code = ERR_CODE_NONE;
    frame->message.clear();
    if (!frame->linked) {
        frame->outer = g_innermost;
        g_innermost = frame;
        frame->linked = true;
    }
    g_code = ERR_CODE_NONE;
    g_message.clear();
}

void ERR_Propagate() {
    int code = g_code == ERR_CODE_NONE ? ERR_CODE_FAIL : g_code;
    S_Raise(code, g_message);
}

void ERR_FailSilent() { S_Raise(ERR_CODE_FAIL, std::string()); }

void ERR_Fail(int code) { S_Raise(code == ERR_CODE_NONE ? ERR_CODE_FAIL : code, std::string()); }

void ERR_Fatal(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    buffer[0] = '\0';
    if (format) std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    STR_Printf("%s", buffer);
    S_Raise(ERR_CODE_FATAL, buffer);
}

void ERR_Warn(const char* module, int n) {
    const char* text = RES_GetListString(module, "Warnings", n);
    std::string shown = text ? text
                             : "Warning " + std::to_string(n) + " of module " + (module ? module : "");
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(shown.c_str());
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}

int ERR_GetCode() { return g_code; }

namespace kitcore {

void Raise(int code, const std::string& message) {
    STR_Printf("%s", message.c_str());
    S_Raise(code, message);
}

}  // namespace kitcore

const char* ERR_GetMessage() { return g_message.c_str(); }
