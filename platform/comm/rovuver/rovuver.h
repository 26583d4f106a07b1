// The socket monitor program ROVUVER and the window calls that reach it. The monitor runs as a
// thread of the calling process (a window of its own would be in another process, which could
// not call the pipes' callbacks): it is "started" by WinExec, found by its window title, watches
// the sockets handed to it with epoll and fires the timers set on its window, and for each socket
// event or timer tick calls the pipes library's dispatcher "ZMXSocketEvent" (socket, event code),
// resolved by name in the process. Event codes: 1 data can be read, 2 the connection can be
// written (once, when it is established), 6 the connection was closed, 7 a timer tick.
#pragma once

#include <cstdint>

namespace rovuver {

using Window = void*;

constexpr const char* kMonitorTitle = "ZEPH Socket Monitor v1.0";
constexpr const char* kMonitorProgram = "ROVUVER.EXE";
constexpr uint32_t kWmClose = 0x0010;

enum : uint32_t { EVENT_READ = 1, EVENT_WRITE = 2, EVENT_CLOSE = 6, EVENT_TIMER = 7 };

// The window whose title is exactly title, or null.
Window FindWindow(const char* title);
// Starts the program named by the command line's first word. Above 31 means started; 2 "file not
// found" for any program but the monitor.
uint32_t WinExec(const char* commandLine, uint32_t showMode);
// A timer on the window: every period milliseconds the monitor ticks for id. Returns id, or 0
// when the window does not exist or id is 0.
uintptr_t SetTimer(Window window, uintptr_t id, uint32_t period);
bool KillTimer(Window window, uintptr_t id);
// WM_CLOSE ends the monitor; other messages are ignored. Returns 0.
intptr_t SendMessage(Window window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Behind WSAAsyncSelect: hands the socket to the window's monitor (message and events nonzero)
// or takes it back (both 0), with its timer. 0, or a WinSock error (10022 no such window, 10038
// not a socket).
int SelectSocket(Window window, int socket, uint32_t message, long events);

// For tests: how often the program was started, the period of a timer (0 when none), and a
// result that the next starts answer instead of starting (0: start normally).
uint32_t StartCount();
uint32_t TimerPeriod(Window window, uintptr_t id);
void SetStartResult(uint32_t result);

}  // namespace rovuver
