// The host emulator behind the transaction interface: one SQLite host database, its schema, the
// users' salted password hashes, the call log and the failure-injection hook. GATEIN, ROUTEVIEW,
// the demo builder and the tests use this C++ interface; the suite itself reaches the host only
// through the RLX names of rlx.h.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rlx {

// A host failure: its text becomes the message that the failing RLX call hands to the caller.
class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

// ---- The host database ---------------------------------------------------------------------

// Names the host database file for every later call. Empty: $HL_HOSTDB, else "host.db" found
// along HL_PATH.
void SetHostDatabasePath(const std::string& path);
std::string HostDatabasePath();

// One bound statement. Values always go through Bind, never into the SQL text.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, long long number);
    Statement& Bind(int index, const std::vector<unsigned char>& blob);
    bool Step();               // true while a row is ready
    void Run();                // steps to the end
    std::string Text(int column) const;
    long long Int(int column) const;
    bool IsNull(int column) const;
    std::vector<unsigned char> Blob(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The open host database (opened on first use, schema created when missing). Throws HostError
// when the file cannot be opened.
sqlite3* HostDb();
// Closes the database; the next HostDb() opens the file named then.
void CloseHostDb();
// Runs a script of SQL statements written by us (schema, fixtures); never outside input.
void RunHostScript(const std::string& sql);
// The schema of the host database as SQL text.
const char* HostSchemaSql();

// A write transaction: BEGIN IMMEDIATE when none is open (so the write lock is taken at once and
// another program's writer is waited for), a savepoint inside one already open. Rolled back unless
// Commit() was called. Reads that a write depends on are finished before it begins. The outer
// commit is on disk when Commit() returns (the write-ahead log is synced); a commit that fails
// throws and is never found in the database later, even after a stop, unless the disk fails
// again while the refusal is written: the error then says it is not known whether it was saved.
class WriteTransaction {
public:
    WriteTransaction();
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void Commit();

private:
    bool outer_ = false;
    bool done_ = false;
};

// The lock every RLX call and every host access holds.
std::recursive_mutex& HostMutex();

// ---- Users --------------------------------------------------------------------------------------

// Stores (or replaces) a user with the password kept only as a salted PBKDF2 hash.
void SetUserPassword(const std::string& userId, const std::string& password);
// The PBKDF2 iteration count for passwords stored from now on (default 100000); tests lower it
// to stay fast. Each user keeps the count it was stored with.
void SetPasswordHashIterations(int iterations);
// Salt, hash and iteration count of a password as SQL values for a fixture's users row:
// "X'<salt>', X'<hash>', <iterations>".
std::string HashPasswordForFixture(const std::string& password);

enum class SignonCheck { Ok, UnknownUser, WrongPassword, Locked, Expired };
// Checks a user id and password against the host (user ids compared in capitals). A wrong
// password counts a failed logon; the fifth in a row locks the user.
SignonCheck CheckUserPassword(const std::string& userId, const std::string& password);
// Days until the user's password expires (99 when it does not).
int PasswordExpiresInDays(const std::string& userId);

// A logical application as the host knows it.
struct HostApplication {
    std::string logicalName, name, rlxSession, helpTable, extErrorTable;
    bool frontend = false;
};
std::vector<HostApplication> HostApplications(const std::string& userId);
std::string HostMessageText(const std::string& code);

// ---- Call log and failure injection -------------------------------------------------------

// Every RLX call appends its name here (oldest first), once a test has cleared or read the log:
// a program that never asks keeps no log.
std::vector<std::string> CallLog();
void ClearCallLog();

// The next `times` calls named `call` fail with `message` through the caller's record.
void InjectFailure(const std::string& call, const std::string& message, int times = 1);
// The next `times` calls named `call` answer `result` (a status or result code) instead of what
// the host would answer; for calls that answer a status.
void ScriptResult(const std::string& call, int result, int times = 1);
// Drops every injected failure and scripted result.
void ClearInjections();

// Used by the RLX calls themselves: logs the call, throws HostError for an injected failure.
void EnterCall(const char* call);
std::optional<int> ScriptedResult(const char* call);

// ---- Live handles -------------------------------------------------------------------------

// Every handle RLX gives out is registered with its kind until it is closed, so that a stale or
// foreign handle is refused instead of being followed.
enum class HandleKind { Interface, Session, TableView, Document, Component, Line, FreeForm, Frontend,
                        Workflow, WorkflowRows, Listing, ListingRecords, ListingRecord, SelectionTran, DbLookup,
                        TextLookup, WorkflowNode };
void RegisterHandle(const void* handle, HandleKind kind);
void ForgetHandle(const void* handle);
bool IsLiveHandle(const void* handle, HandleKind kind);

// Copies text into a caller's buffer of `size` bytes, terminated: the longest prefix of whole
// characters that fits in size - 1 bytes.
void CopyOut(char* buffer, size_t size, std::string_view text);
// Upper-cases ASCII letters.
std::string Upper(std::string_view text);
// Removes trailing blanks.
std::string TrimRight(std::string_view text);
// Removes leading and trailing blanks.
std::string Trim(std::string_view text);

}  // namespace rlx
