// NETPORT: the socket helpers of the attachments server over POSIX sockets (IPv4, blocking).
// Sockets are plain descriptors; results follow the helpers' own convention (-1 for failure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {

// One listening server. The layout is fixed: the server code and NETPORT both address it by
// these offsets (port 0, socket 4, application name 8, time-out 20; 24 bytes).
struct ListenRec {
    uint16_t port;          // port to listen on; 0 asks for a free port, written back on start
    uint8_t fill[2];
    int32_t socket;         // listening socket, written by NETPORT_StartServer
    char appName[12];       // logical application served
    int32_t timeoutMs;      // receive and send time-out of every accepted socket; <= 0: none
};
static_assert(sizeof(ListenRec) == 24);
static_assert(offsetof(ListenRec, socket) == 4);
static_assert(offsetof(ListenRec, appName) == 8);
static_assert(offsetof(ListenRec, timeoutMs) == 20);

// Starts the socket layer; 0 when the version asked for (major 1 or 2) is offered.
int NETPORT_WSAStartup(int major, int minor);
void NETPORT_WSACleanup(void);

// The text (at most 255 characters) and the number of the calling thread's last socket error.
void WSERR_GetWSAError(char* text, int* code);

// Writes the machine's IPv4 address in dotted form (at most 15 characters and a NUL).
void NETPORT_GetLocalIP(char* buffer);

// Opens a socket listening on rec->port and stores it in rec->socket. 0 on success.
int NETPORT_StartServer(ListenRec* rec);

// Waits for the next connection on rec's listening socket. Returns the accepted socket, with
// the client's dotted address in clientAddress (32 bytes), or -1 once the listening socket was
// closed with NETPORT_CloseSocket or the wait failed. On -1 the listening socket is released.
int NETPORT_WaitForConnection(ListenRec* rec, char* clientAddress);

// Receives exactly length bytes. Returns length, or -1 on error, time-out or end of stream. On
// an accepted socket the time-out bounds the whole call, however the peer spreads its bytes.
int NETPORT_ReceiveBuffer(int socket, void* buffer, int length);

// Sends all length bytes. Returns length, or -1 on failure (a vanished peer never raises SIGPIPE)
// or when the whole call took longer than the accepted socket's time-out.
int NETPORT_SendBuffer(int socket, const void* buffer, int length);

// Closes a socket. A listening socket that a thread waits on is shut down here (which wakes the
// wait) and released by that wait, so its descriptor number is not reused under the waiter.
void NETPORT_CloseSocket(int socket);

// Makes every pending and later receive or send on a connected socket fail, without releasing
// the descriptor: for a thread that must end another thread's connection it does not own.
void NETPORT_ShutdownSocket(int socket);

}  // extern "C"

namespace netport {

// Address the listening sockets bind to: the HL_NETPORT_BIND setting, else every interface.
// Tests set "127.0.0.1" so that nothing listens beyond the loopback interface.
void SetBindAddress(const char* dottedAddress);

// What the helpers were asked, for assertions: while recording is on, every NETPORT_SendBuffer
// and NETPORT_ReceiveBuffer call appends its direction ('S' or 'R') and length, in call order.
struct Transfer {
    char direction;
    int length;
};
void RecordTransfers(bool on);
std::vector<Transfer> RecordedTransfers();

// For an event loop that waits on many sockets at once, without a thread per socket.

// Accepts a waiting connection without blocking. Returns the accepted socket, set up as
// NETPORT_WaitForConnection sets it up (time-outs, the client's address), or -1 with *error:
// EAGAIN when none is waiting; EMFILE, ENFILE, ENOBUFS or ENOMEM when the process is short of
// descriptors or memory for now; ECANCELED when the listening socket was closed with
// NETPORT_CloseSocket or can accept no more, in which case it has been released here.
int AcceptPending(ListenRec* rec, char* clientAddress, int* error);

// Receives what the socket holds of a buffer of length bytes without waiting: *received counts
// the bytes already there and is advanced. 1 once the buffer is full (recorded as one receive of
// length bytes), 0 when the socket has nothing more for now, -1 on error or end of stream.
int ReceivePart(int socket, void* buffer, int length, int* received);

// Sends the whole buffer when the socket takes it at once: for a short reply on a connection whose
// send buffer is empty. Returns length, or -1 when it could not be sent whole without waiting.
int SendWithoutWaiting(int socket, const void* buffer, int length);

// Raises the process's limit of open descriptors as far as its hard limit allows; the new limit.
long RaiseDescriptorLimit();

}  // namespace netport
