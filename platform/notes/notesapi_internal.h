// Shared state of the Notes client stand-in: the running client and its settings file, the table
// of open handles, injections and the call log. Every entry takes the one lock.
#pragma once

#include "platform/notes/notesapi.h"
#include "platform/notes/notesdb.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace notesapi {

// Forms of the notes the stand-in keeps for itself in a mail file.
inline constexpr char kFolderForm[] = "$Folder";
inline constexpr char kUnreadForm[] = "$Unread";
inline constexpr char kPersonForm[] = "Person";

struct OpenDatabase {
    std::string server;
    std::string file;                     // path relative to the server's data directory
    std::unique_ptr<notes::Database> db;
};

// A note being written (a new message) or opened (an existing note).
struct OpenNote {
    NtHandle db = 0;
    NtNoteId id = 0;                      // 0 for a new note
    notes::Items items;
    std::vector<std::pair<std::string, std::string>> files;   // new attachments: name, path
};

struct NameList {
    std::vector<std::string> names;
};

struct Body {
    std::string text;
};

struct IdTable {
    std::set<NtNoteId> ids;
    NtNoteId seen = 0;                    // the highest note id the list has been brought up to
};

struct Formula {
    std::string text;
};

struct Collection {
    NtHandle dbHandleUnused = 0;
    std::string server, file;
    NtNoteId folder = 0;
};

// The matches of a name lookup: per name, per match, item name to values.
struct LookupBuffer {
    struct Match {
        std::map<std::string, std::vector<std::string>> items;
    };
    struct Name {
        std::vector<Match> matches;
    };
    std::vector<Name> names;
};

using Object = std::variant<OpenDatabase, OpenNote, NameList, Body, IdTable, Formula, Collection, LookupBuffer>;

struct State {
    std::mutex lock;
    bool running = false;
    std::string settingsPath;
    std::vector<std::string> settings;   // the file's lines as read at start, with the client's own writes
    std::map<NtHandle, std::unique_ptr<Object>> handles;
    NtHandle next = 1;
    std::vector<std::tuple<std::string, NtStatus, int>> injections;
    std::string callLog;
    bool keepLog = false;   // the call log is kept once a test resets the stand-in or reads the log
};

State& S_State();
void S_Record(State& st, const char* call, const std::string& what);
NtStatus S_Injected(State& st, const char* call);

// Every entry takes the lock, records itself and answers an injected status when one is due.
#define NT_ENTER(call, what)                                   \
    notesapi::State& st = notesapi::S_State();                 \
    std::lock_guard<std::mutex> guard(st.lock);                \
    notesapi::S_Record(st, call, what);                        \
    if (NtStatus injected = notesapi::S_Injected(st, call)) return injected

NtHandle S_Add(State& st, Object object);
template <class T>
T* S_Get(State& st, NtHandle h) {
    auto it = st.handles.find(h);
    return it == st.handles.end() ? nullptr : std::get_if<T>(it->second.get());
}
bool S_Remove(State& st, NtHandle h);

// A setting of the running client, as its settings file held it at start (and as the client
// itself changed it since); false when absent.
bool S_Setting(const State& st, const std::string& name, std::string& value);

// Opens "server!!file" (or a local file name) as a database handle.
NtStatus S_OpenDatabase(State& st, const char* netPath, NtHandle* out);

// The names of items that hold time stamps ("YYYY/MM/DD HH:MM:SS" as text in the store).
bool S_IsTimeItem(const std::string& name);
NtTimeDate S_ParseTime(const std::string& text);
std::string S_Now();

// Delivers a note deposited in a server's "mail.box": a copy into each recipient's mail file
// (with its Inbox folder) and the deposited note removed. Recipients it cannot find stay behind.
// Each delivery is whole or not at all, with the attachments the sender gave (name and file, in
// order). False when a recipient's copy or one of its attachments could not be written; the
// message then stays in "mail.box", as it does for any recipient it could not find.
using Attachments = std::vector<std::pair<std::string, std::string>>;
bool S_Route(State& st, const std::string& server, notes::Database& mailBox, int32_t noteId, const Attachments& files);

// The Person documents of a server's address book.
std::vector<notes::Items> S_People(const std::string& server);

// The folder note of a mail file by title, created when asked for and missing; 0 when none.
int32_t S_Folder(notes::Database& db, const std::string& title, bool create);
std::vector<NtNoteId> S_Ids(const std::string& list);
std::string S_IdText(const std::vector<NtNoteId>& ids);

}  // namespace notesapi
