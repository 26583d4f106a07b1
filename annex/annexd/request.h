// One request on its way through the service (internal): received and admitted by the listener's
// event loop, which also takes an Insert's data and sends a Retrieve's file; the store's work is
// done on a worker thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "annex/annexd/atdbcom.h"
#include "annex/annexd/retrieval.h"
#include "annex/annexd/tempfile.h"

namespace annexd {

struct Request {
    ConnectionRec* connection = nullptr;
    char buffer[kRequestSize] = {};
    int have = 0;                    // bytes of the 360-byte request received so far
    long long code = 0;
    bool answerOnly = false;         // refused by the checks: the final reply alone
    bool dropConnection = false;     // end without the final reply

    // The temporary file of an Insert or a Retrieve. An Insert's data is written to it as it comes,
    // through the loop's receive block.
    std::unique_ptr<TempFile> temp;
    long long size = 0;
    long long received = 0;
    int status = 0;                  // what failed while the data came, or 0
    std::chrono::steady_clock::time_point deadline;   // of the step the connection waits in
    std::unique_ptr<Sender> sender;  // a Retrieve's replies and file, once its extraction began

    std::string Field(int field) const;
    void SetField(int field, const std::string& text);
    void SetStatus(int status);
};

// What comes after a complete request has been admitted.
enum class Admission {
    Serve,         // ready for a worker
    ReceiveData,   // an Insert whose data is still to come
};

// The checks on a complete request that need no store: the application, the code, and for an
// Insert its size and its temporary file; the echo is sent here.
Admission AdmitRequest(Request& r);

// Receives what the socket holds of an Insert's data, without waiting, at most one block per call.
// True once the data phase is over: all data is in the file, or `status` says what failed.
bool ReceiveData(Request& r);

// Ends the data phase for a failure seen outside (a time-out or a vanished client).
void FailData(Request& r, const char* why);

// On a worker: the handler's remaining work and the final reply, then the connection ends.
// (A Retrieve's work is its extraction; the loop sends it.)
void ServeRequest(std::unique_ptr<Request> r);

// Answers a request that needs neither the store nor a wait (a refusal, Get Next Server) on the
// loop, without blocking: what the socket does not take at once is dropped with the connection.
// False for any other request.
bool AnswerAtOnce(Request& r);

// Sends the final reply without blocking (best effort, for the loop's own answers).
void SendFinalAtOnce(Request& r);

// A transfer's line in ANNEXD.LOG ("Retrieve <name> from <server> <file>").
void LogTransfer(Request& r, const char* what, const char* preposition);
// The reply status of a store's result code.
int StoreStatus(int code);
// ERROR.LOG: "Unable to process a request." and the detail (and a path).
void RequestError(const char* detail, const std::string& path = {});

// A time-out of a whole data phase: the connection's step time-out, plus the time the announced
// bytes take at the service's minimum rate.
std::chrono::milliseconds DataPhaseTimeout(int stepTimeoutMs, long long bytes);

}  // namespace annexd
