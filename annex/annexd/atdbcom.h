// The attachment request service: start and end of the socket and Notes layers, one listener
// thread per started server, one thread per accepted connection, the 360-byte request protocol
// (Insert, Retrieve, Delete, Get Next Server) and its fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "annex/annexd/dblist.h"
#include "annex/annexd/ldbal.h"
#include "platform/netport/netport.h"

// ---- Wire records --------------------------------------------------------------------------------

// The request and every reply: 360 bytes of fixed-width text fields (no separators, no terminator).
constexpr int kRequestSize = 360;
enum AttachmentRequestField {
    ARB_REQUEST_CODE = 0,   // offset 0, width 2
    ARB_STATUS = 1,         // offset 2, width 2
    ARB_APPLICATION = 2,    // offset 4, width 10
    ARB_ATTACHMENT_KEY = 3, // offset 14, width 56
    ARB_FILE_SIZE = 4,      // offset 70, width 10
    ARB_FILE_NAME = 5,      // offset 80, width 256
    ARB_DATABASE_ID = 6,    // offset 336, width 10
    ARB_NOTE_ID = 7,        // offset 346, width 10
    ARB_WORK_CATEGORY = 8,  // offset 356, width 4
};
struct AttachmentRequestBuffer {
    char bytes[kRequestSize];
};

enum AttachmentRequestCode { ARB_INSERT = 1, ARB_RETRIEVE = 2, ARB_DELETE = 3, ARB_GET_NEXT_SERVER = 4 };

// Status codes of field 1; a request that succeeds keeps the status the client sent.
enum AttachmentStatus {
    ATS_WRONG_APPLICATION = 1,
    ATS_BAD_SIZE = 2,             // negative, or larger than the service takes
    ATS_TEMP_NOT_CREATED = 3,
    ATS_FILE_NOT_WRITTEN = 4,     // Insert: temporary file not written; Retrieve: extracted file not opened
    ATS_UNKNOWN_REQUEST = 5,
    ATS_NO_MEMORY = 6,
    ATS_STORE_OTHER = 7,          // the store failed with a code outside 1 to 13
    ATS_RECEIVE_FAILED = 8,
    ATS_SEND_FAILED = 9,
    ATS_STORE_BASE = 10,          // the store's code n (1 to 13) gives 10 + n
};

// The Get Next Server reply: 268 bytes (host 0/256, port 256/10, server count 266/2).
constexpr int kServerEntrySize = 268;
struct AttachmentServerEntry {
    char bytes[kServerEntrySize];
};

// ---- Server and connection records -----------------------------------------------------------------

// Handed to a started server's listener thread, which frees it when the server stops.
struct ListenerArgs {
    ListenRec* listenRec;                 // owned; the server window keeps it while the server runs
    AttachmentDbList* dbList;             // the server's own catalog copy, owned
    AttachmentServerList* serverList;     // the application's list, shared, not owned
};

struct ServerState;

// One accepted connection, handed to its thread, which frees it.
struct ConnectionRec {
    int socket;
    AttachmentDbList* dbList;             // a deep copy for this connection alone
    AttachmentServerList* serverList;     // shared by every connection of the application
    char appName[12];
    uint16_t port;
    char clientAddress[18];
    ServerState* server;                  // the listener's bookkeeping of open connections
    int timeoutMs;                        // the server's time-out of one transfer step; <= 0: none
};

// ---- Interfaces -------------------------------------------------------------------------------------

// 1 when the socket and Notes layers started and "ANNEXD.LOG" was emptied; 0 otherwise.
int ATDBCOM_InitServer(const char* userId);
// Waits (bounded) for connections still being served, then ends both layers.
void ATDBCOM_TermServer(void);
// 1 when the server listens and its listener thread runs (which then owns args); 0 otherwise.
int ATDBCOM_StartServer(ListenerArgs* args);
// Stops a server by closing its listening socket. Its listener drops the connections that have not
// sent their request, lets those serving one finish (for at most stopWaitMs), then ends the rest.
void ATDBCOM_CloseSocket(int socket);
void ATDBCOM_GetLocalIP(char* buffer);
int ATDBCOM_OpenDB(const char* netPath);
void ATDBCOM_FreeListenerArgs(ListenerArgs* args);
void ATDBCOM_FreeConnection(ConnectionRec* connection);

// Field access: 0 done, 1 buffer or text missing, 2 field number outside 0 to 8. GetField copies
// at most the field's width and ends the text there (out holds at least width + 1 bytes).
int ATDBCOM_GetField(int field, const char* buffer, char* out);
int ATDBCOM_SetField(int field, char* buffer, const char* text);

// ---- Service limits (settings of the process) ----------------------------------------------------

namespace annexd {

struct ServiceLimits {
    int maxConnectionsPerServer = 64;          // requests served at once; further ones wait their turn
    int maxWaitingConnections = 1024;          // connections waiting for their request; the oldest goes
    long long maxInsertBytes = 1000000000;     // a larger Insert gets status 2
    int requestTimeoutMs = 5000;               // for the 360-byte request (at most the step time-out)
    long long minTransferBytesPerSecond = 65536;   // file data slower than this on average is dropped
    int termWaitMs = 30000;                    // how long program end waits for connections
    int stopWaitMs = 30000;                    // how long a stop lets received requests finish
    long long logLimitKb = 10240;              // ANNEXD.LOG and ERROR.LOG past this go to "<name>.1"
};
void SetServiceLimits(const ServiceLimits& limits);
ServiceLimits GetServiceLimits();

// ATDBCOM_StartServer that also gives the listening socket and its port, taken before the
// listener runs (which then owns the ListenRec and may free it at once).
int StartServer(ListenerArgs* args, int* port, int* socket);

// Listener and connection threads still running (after ATDBCOM_TermServer: those that outlived
// its wait, which may still use the server lists and catalogs they were given).
int ServiceThreadsRunning();

// Serves one request on an accepted socket as a connection thread does (the caller keeps
// nothing: the record is freed and the socket closed). For tests and the fuzz target.
void ServeConnection(ConnectionRec* connection);

// The width and offset of a request field; false for a field number outside 0 to 8.
bool FieldLayout(int field, int* offset, int* width);

// Reads a number field as the server does: leading blanks, an optional sign, digits; anything
// else ends the number (non-numeric text reads as 0).
long long FieldNumber(const char* buffer, int field);

}  // namespace annexd
