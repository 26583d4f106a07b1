// The Notes client stand-in's shared state, start and end with a settings file, settings read
// and written in that file, network paths, status texts, the user of the ID file (with its
// password given through the password store's add-in), and freeing handles.
#include "platform/crypt/pbkdf2.h"
#include "platform/notes/notesapi_internal.h"

#include "platform/os/os.h"
#include "platform/os/utf8.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace notesapi {

// Keeps the one process-wide State and the helpers that the entry points share: recording calls,
// answering injected statuses, the handle table and the settings. NtStartWithSettings loads the
// settings and sets running; before that and after NotesTerm, S_Setting finds nothing. Opening a
// mail database goes from the settings to the ID file, then to the add-in's password and its hash,
// and only then to S_OpenDatabase, which adds the handle. The helpers do not lock: the entries
// that touch State hold st.lock around them. That mutex is not recursive, so one locking entry
// must not call another.
State& S_State() {
    static State state;
    return state;
}

// One line per call: ("OSMemFree", "") adds "OSMemFree", and a non-empty text follows the name
// after a blank.
void S_Record(State& st, const char* call, const std::string& what) {
    if (!st.keepLog) return;
    st.callLog += call;
    if (!what.empty()) st.callLog += " " + what;
    st.callLog += '\n';
}

// Counts down the injections for this call and answers the one that reaches zero. With a count of
// 3, two matching calls leave 2 and then 1 and pass on; the third gets the status and the entry is
// gone. Entries for other calls are not counted down, because the name is compared first. 0 means
// that nothing is due.
NtStatus S_Injected(State& st, const char* call) {
    for (auto it = st.injections.begin(); it != st.injections.end(); ++it) {
        if (std::get<0>(*it) != call || --std::get<2>(*it) > 0) continue;
        NtStatus status = std::get<1>(*it);
        st.injections.erase(it);
        return status;
    }
    return 0;
}

// Numbers count up from 1 and a removed one is not put back, so 0 can stand for "no handle". The
// object sits behind its own pointer, so what S_Get returned stays valid while other handles come
// and go.
NtHandle S_Add(State& st, Object object) {
    NtHandle h = st.next++;
    st.handles[h] = std::make_unique<Object>(std::move(object));
    return h;
}

// Destroys the object whatever its kind, and with it any pointer S_Get gave out for it. An unknown
// or already removed handle gives false.
bool S_Remove(State& st, NtHandle h) {
    return st.handles.erase(h) > 0;
}

// Lines "name=value" of the settings, in any section; the first one counts. The settings are
// those the client started with: another process rewriting or removing the file does not change
// a running client's user or mail file.
bool S_Setting(const State& st, const std::string& name, std::string& value) {
    if (!st.running) return false;
    for (const auto& line : st.settings) {
        size_t eq = line.find('=');
        // Lines without "=", such as section headings, are passed over.
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        while (!key.empty() && key.front() == ' ') key.erase(0, 1);
        if (::strcasecmp(key.c_str(), name.c_str()) != 0) continue;
        // Only the first "=" divides the line, so a value may contain more of them. "KeyFilename =
        // a.id" yields "a.id", since blanks on both sides are trimmed; value is left alone when no
        // line matches.
        value = line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        return true;
    }
    return false;
}

bool S_IsTimeItem(const std::string& name) {
    return name == "PostedDate" || name == "DeliveredDate" || name == "ComposedDate";
}

// Packs the digits into two decimal numbers: "2024/03/05 14:07:09" becomes date 20240305 and time
// 140709, which NtTimeToLocal takes apart again. Fields that cannot be read stay 0, so an empty
// text gives 0 and 0.
NtTimeDate S_ParseTime(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    return NtTimeDate{static_cast<uint32_t>(y * 10000 + mo * 100 + d), static_cast<uint32_t>(h * 10000 + mi * 100 + s)};
}

// Local time in the layout S_ParseTime reads, or an empty text if the conversion fails. The fields
// have fixed widths, so comparing such texts compares the times.
std::string S_Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    char text[32] = "";
    if (localtime_r(&t, &tm)) std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &tm);
    return text;
}

static std::string S_Hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The salt goes in as the text stored in the ID file, not decoded from hex. The 20000 and the 32
// bytes (64 hex digits) are part of what existing ID files hold: with other values their passwords
// would no longer match.
static std::string S_Hash(const std::string& password, const std::string& salt) {
    unsigned char hash[32];
    if (!crypto::Pbkdf2Sha256(password, salt, 20000, hash, sizeof hash))
        return {};
    std::string hex = S_Hex(hash, sizeof hash);
    OPENSSL_cleanse(hash, sizeof hash);
    return hex;
}

// The ID file named by the KeyFilename setting: user name, salt and hash (empty: no password).
static bool S_ReadId(const State& st, std::string& user, std::string& salt, std::string& hash) {
    std::string keyFile;
    if (!S_Setting(st, "KeyFilename", keyFile) || !os::IsSafeName(keyFile, 255)) return false;
    std::vector<std::string> lines;
    // Three lines are required even without a password; NtStandInCreateId then leaves the second
    // and third empty.
    if (!os::ReadLines(os::JoinPath(os::JoinPath(notes::DataRoot(), "ids"), keyFile), lines) || lines.size() < 3)
        return false;
    user = lines[0];
    salt = lines[1];
    hash = lines[2];
    return true;
}

// The password the add-in takes from the password store, when the add-in is enabled.
static std::string S_AddInPassword(const State& st) {
    std::string addins;
    if (!S_Setting(st, "EXTMGR_ADDINS", addins)) return {};
    bool listed = false;
    size_t start = 0;
    // Parts must equal "pwd.dll" exactly, with no blanks or capitals. In "a.dll,pwd.dll" the first
    // comma is at 5, so the second part starts at 6 and runs to the end.
    while (start <= addins.size()) {
        size_t comma = addins.find(',', start);
        if (addins.substr(start, comma == std::string::npos ? std::string::npos : comma - start) == "pwd.dll") listed = true;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (!listed) return {};
    void* store = os::LoadLibrary("PASSKEEP.DLL");
    // A library that does not load and one without GetPwd both end in a null pointer, and so in an
    // empty password.
    auto get = store ? reinterpret_cast<int (*)(char*, int)>(os::GetProcAddress(store, "GetPwd")) : nullptr;
    if (!get) return {};
    char buffer[258] = "";
    // GetPwd reports success with 0; any other result counts as no password.
    std::string password = get(buffer, sizeof buffer) == 0 ? buffer : "";
    OPENSSL_cleanse(buffer, sizeof buffer);
    return password;
}

// The client may use the user's ID: it has no password, or the add-in supplies the right one.
static bool S_IdUnlocked(const State& st) {
    std::string user, salt, hash;
    if (!S_ReadId(st, user, salt, hash)) return false;
    // An empty hash means the ID has no password, so the add-in is not asked.
    if (hash.empty()) return true;
    std::string password = S_AddInPassword(st);
    std::string given = S_Hash(password, salt);
    OPENSSL_cleanse(password.data(), password.size());
    // The sizes are compared first because CRYPTO_memcmp reads hash.size() bytes from both sides.
    // This also turns down the empty text S_Hash gives when it fails. The comparison takes the
    // same time wherever the texts differ.
    return given.size() == hash.size() && CRYPTO_memcmp(given.data(), hash.data(), hash.size()) == 0;
}

// "server!!file" into its parts; a path without "!!" is a local database.
static void S_SplitNetPath(const std::string& path, std::string& server, std::string& file) {
    size_t bang = path.find("!!");
    // "srv!!mail/a.nsf" gives "srv" and "mail/a.nsf"; the 2 skips the marker itself.
    server = bang == std::string::npos ? "" : path.substr(0, bang);
    file = bang == std::string::npos ? path : path.substr(bang + 2);
}

// The caller must hold the lock. Server and file stay with the handle because NSFNoteUpdate uses
// them to recognise "mail.box" and to route within that server.
NtStatus S_OpenDatabase(State& st, const char* netPath, NtHandle* out) {
    if (!st.running) return NT_NOT_STARTED;
    if (!netPath || !out) return NT_BAD_HANDLE;
    *out = 0;
    OpenDatabase d;
    S_SplitNetPath(netPath, d.server, d.file);
    std::string file = notes::DatabaseFile(d.server, d.file);
    // Whatever keeps the database from opening is reported as a missing file. On success the
    // handle owns the database, and removing the handle destroys it.
    if (file.empty() || notes::Database::Open(file, d.db) != notes::Result::Ok) return NT_FILE_NOT_FOUND;
    *out = S_Add(st, std::move(d));
    return 0;
}

}  // namespace notesapi

using namespace notesapi;

extern "C" {

NtStatus NtStartWithSettings(const char* settingsPath) {
    NT_ENTER("NtStartWithSettings", settingsPath ? settingsPath : "");
    std::vector<std::string> lines;
    // Failures return before the state changes, so a client that is already running keeps its
    // settings.
    if (!settingsPath || !os::FileExists(settingsPath) || !os::ReadLines(settingsPath, lines)) return NT_FILE_NOT_FOUND;
    st.settingsPath = os::ResolvePath(settingsPath);
    st.settings = std::move(lines);
    st.running = true;
    return 0;
}

// Handles, injections and the call log outlive the stop. OSMemFree and NSFDbClose do not ask
// whether the client runs, so handles can still be given back afterwards.
NtStatus NotesTerm(void) {
    NT_ENTER("NotesTerm", "");
    st.running = false;
    st.settings.clear();
    return 0;
}

// Answers 1 or 0 rather than a status, so it does not use NT_ENTER: an injected status would read
// as "found".
int NtGetSetting(const char* name, char* buffer, uint16_t size) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "NtGetSetting", name ? name : "");
    std::string value;
    if (!name || !buffer || size == 0 || !S_Setting(st, name, value)) {
        if (buffer && size) buffer[0] = '\0';
        return 0;
    }
    os::Utf8CopyTo(buffer, size, value);
    return 1;
}

NtStatus NtSetSetting(const char* name, const char* value) {
    NT_ENTER("NtSetSetting", std::string(name ? name : "") + "=" + (value ? value : ""));
    if (!st.running) return NT_NOT_STARTED;
    if (!name || !value) return NT_BAD_HANDLE;
    // The client's own change goes into its settings and into the file as the file now stands.
    std::vector<std::string> lines;
    // The file is read again so that lines other processes wrote since the start are kept. If it
    // cannot be read, the settings in memory stay unchanged too.
    if (!os::ReadLines(st.settingsPath, lines)) return NT_FILE_NOT_FOUND;
    // Changes the first line with this key, the one S_Setting would find, and leaves later
    // duplicates alone. "Name = x" set to y becomes "Name=y"; a missing key is appended.
    auto setIn = [&](std::vector<std::string>& target) {
        bool replaced = false;
        for (auto& line : target) {
            size_t eq = line.find('=');
            std::string key = eq == std::string::npos ? "" : line.substr(0, eq);
            while (!key.empty() && key.back() == ' ') key.pop_back();
            if (!replaced && ::strcasecmp(key.c_str(), name) == 0) {
                line = std::string(name) + "=" + value;
                replaced = true;
            }
        }
        if (!replaced) target.push_back(std::string(name) + "=" + value);
    };
    setIn(lines);
    setIn(st.settings);
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    // The running client already has the new value here, so NT_FILE_WRITE speaks of the file only.
    return os::WriteWholeFile(st.settingsPath, text) ? 0 : NT_FILE_WRITE;
}

NtStatus OSPathNetConstruct(const char* port, const char* server, const char* file, char* out) {
    NT_ENTER("OSPathNetConstruct", std::string(server ? server : "") + " " + (file ? file : ""));
    if (!file || !out) return NT_BAD_HANDLE;
    // "srv" and "a.nsf" give "srv!!a.nsf"; a port "p" in front makes it "p!!!srv!!a.nsf".
    std::string path = server && *server ? std::string(server) + "!!" + file : file;
    if (port && *port) path = std::string(port) + "!!!" + path;
    // out must hold 256 bytes: 255 characters and the end mark. A longer path is refused, not cut,
    // since a cut path could name another file.
    if (path.size() > 255) return NT_FILE_NOT_FOUND;
    std::snprintf(out, 256, "%s", path.c_str());
    return 0;
}

uint16_t NtStatusText(NtStatus status, char* buffer, uint16_t size) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "NtStatusText", std::to_string(status));
    if (!buffer || size == 0) return 0;
    const char* text = "Unknown Notes status";
    // Only the low 14 bits choose the text; flags above them do not matter.
    switch (status & 0x3FFF) {
        case NT_NOT_STARTED: text = "The Notes client has not been started"; break;
        case NT_FILE_NOT_FOUND: text = "File does not exist"; break;
        case NT_FILE_WRITE: text = "The file could not be written"; break;
        case NT_NO_MEMORY: text = "Insufficient memory"; break;
        case NT_BAD_HANDLE: text = "Invalid handle or argument"; break;
        case NT_ITEM_NOT_FOUND: text = "Note item not found"; break;
        case NT_NOTE_NOT_FOUND: text = "Note not found"; break;
        case NT_NO_UNREAD_LIST: text = "The user has no unread list in this database"; break;
        case NT_FORMULA_ERROR: text = "The formula cannot be compiled"; break;
        case NT_NAME_NOT_FOUND: text = "The name was not found in the address book"; break;
        case NT_NO_SUCH_ATTACHMENT: text = "The note has no such attachment"; break;
        case NT_PASSWORD_REFUSED: text = "Wrong password"; break;
        default: break;
    }
    // A long text is cut to fit, and the length returned is that of the cut text: size 5 turns
    // "Note not found" into "Note" and returns 4.
    std::snprintf(buffer, size, "%s", text);
    return static_cast<uint16_t>(std::strlen(buffer));
}

NtStatus NtUserName(char* buffer, uint16_t size) {
    NT_ENTER("NtUserName", "");
    if (!st.running) return NT_NOT_STARTED;
    std::string user, salt, hash;
    if (!buffer || size == 0) return NT_BAD_HANDLE;
    if (!S_ReadId(st, user, salt, hash)) return NT_FILE_NOT_FOUND;
    os::Utf8CopyTo(buffer, size, user);
    return 0;
}

// Frees a handle of any kind, unlike NSFDbClose and NSFNoteClose, which check the kind first.
NtStatus OSMemFree(NtHandle handle) {
    NT_ENTER("OSMemFree", "");
    return S_Remove(st, handle) ? 0 : NT_BAD_HANDLE;
}

NtStatus NtOpenMailDatabase(const char* netPath, NtHandle* db) {
    NT_ENTER("NtOpenMailDatabase", netPath ? netPath : "");
    // Cleared before the checks, so a refused password does not leave an old handle behind. An
    // injected status returns earlier and leaves *db as it was.
    if (db) *db = 0;
    if (!st.running) return NT_NOT_STARTED;
    // This check is what sets the entry apart from NSFDbOpen. An ID file that cannot be read is
    // answered the same way as a wrong password.
    if (!S_IdUnlocked(st)) return NT_PASSWORD_REFUSED;
    return S_OpenDatabase(st, netPath, db);
}

NtStatus NSFDbOpen(const char* netPath, NtHandle* db) {
    NT_ENTER("NSFDbOpen", netPath ? netPath : "");
    return S_OpenDatabase(st, netPath, db);
}

NtStatus NSFDbClose(NtHandle db) {
    NT_ENTER("NSFDbClose", "");
    // Notes opened from this database stay in the table, but their stored handle no longer
    // resolves, so saving them then gives NT_BAD_HANDLE.
    if (!S_Get<OpenDatabase>(st, db)) return NT_BAD_HANDLE;
    S_Remove(st, db);
    return 0;
}

int NtStandInCreateId(const char* idFile, const char* userName, const char* password) {
    if (!idFile || !userName || !os::IsSafeName(idFile, 255)) return 0;
    std::string salt, hash;
    // Without a password, salt and hash stay empty, which S_IdUnlocked takes as an open ID.
    if (password && *password) {
        unsigned char bytes[16];
        if (RAND_bytes(bytes, sizeof bytes) != 1) return 0;
        salt = S_Hex(bytes, sizeof bytes);
        hash = S_Hash(password, salt);
    }
    std::string dir = os::JoinPath(notes::DataRoot(), "ids");
    return os::MakeDirectories(dir) &&
           os::WriteWholeFile(os::JoinPath(dir, idFile), std::string(userName) + "\n" + salt + "\n" + hash + "\n");
}

// The count says which matching call fails: 1 is the next one, 3 the third from now, and anything
// below 1 counts as 1. Only code that asks S_Injected reacts, so a name such as "NtLock" has no
// effect.
void NtStandInInject(const char* call, NtStatus status, int count) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    if (call) st.injections.emplace_back(call, status, count < 1 ? 1 : count);
}

const char* NtStandInCallLog(void) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    st.keepLog = true;
    // The pointer leads into the log itself; copy the text before the next recorded call or reset
    // changes it.
    return st.callLog.c_str();
}

int NtStandInOpenHandles(void) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    return static_cast<int>(st.handles.size());
}

// Running state, settings and open handles are left as they are.
void NtStandInReset(void) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    st.injections.clear();
    st.callLog.clear();
    st.keepLog = true;
}

}  // extern "C"
