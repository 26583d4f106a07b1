// The Notes data directory: servers are folders, databases are SQLite files holding notes, each
// note a set of named text items and named file attachments. This is the storage that the Notes
// library stand-ins (NSFSTORE and later the Notes API) share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace notes {

// ---- The data directory ------------------------------------------------------------------------

// The root of the Notes data: set by SetDataRoot, else $HL_NOTES_DATA, else "notesdata" in the
// current directory. The local server's data directory is <root>/local; server S has
// <root>/servers/<S with every character outside [A-Za-z0-9 =._-], and a leading dot, as %XX>.
std::string DataRoot();
void SetDataRoot(std::string_view root);

// The data directory of a server ("" is the local one). Empty when the name cannot be one.
std::string ServerDirectory(std::string_view server);

// Names of the servers that have a data directory, sorted; the local server is not among them.
std::vector<std::string> ListServers();

// The file of a database: a path relative to the server's data directory, folders separated by
// "\" or "/". Empty when a component is unsafe (empty, "..", a drive prefix) or the server is.
std::string DatabaseFile(std::string_view server, std::string_view relativePath);

// Entry names (folders and files) of a folder relative to a server's data directory, without the
// companion files and folders a database keeps beside itself and without databases still being
// built; nullopt when the folder does not exist or its name is unsafe.
std::optional<std::vector<std::string>> ListFolder(std::string_view server, std::string_view relativePath);

// ---- Databases ---------------------------------------------------------------------------------

enum class Result {
    Ok,
    NotFound,       // no such database, note or attachment
    NotDatabase,    // the file exists but is no Notes database
    Exists,         // a database of that name exists already
    FileRead,       // a file on disk could not be read
    FileWrite,      // a file on disk could not be written
    StoreFailed,    // the database refused a read or a write
};

using Items = std::vector<std::pair<std::string, std::string>>;

// Hears of an extraction: the attachment's size before any byte is written (done 0), then the
// bytes written so far after each block. Answering false stops the extraction (FileWrite).
using ExtractProgress = std::function<bool(int64_t size, int64_t done)>;

// A database is one SQLite file (write-ahead log; every commit is durable when it returns). An
// attachment of at least kOwnFileBytes is kept in a file of its own in the folder "<file>-att"
// beside it, written and made durable before the transaction that names it commits, so its bytes
// are written once; smaller ones are stored in numbered chunks inside the database.
constexpr int64_t kOwnFileBytes = 1 << 20;

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database.
    static Result Open(const std::string& file, std::unique_ptr<Database>& out);
    // Creates a new, empty database with a title (the folders on the way are created), whole or not
    // at all: nothing is left under the name when it fails or the process is stopped midway.
    static Result Create(const std::string& file, std::string_view title, std::unique_ptr<Database>& out);

    std::string Title();

    // A new note holding the items; its id in *noteId (ids are positive and never reused).
    Result CreateNote(const Items& items, int32_t* noteId);
    bool NoteExists(int32_t noteId);
    // Deletes the note with its items and attachments (a transaction of its own outside Begin).
    Result DeleteNote(int32_t noteId);
    // Ids of the notes whose "Form" item has this value, in creation order.
    std::vector<int32_t> NoteIds(std::string_view form);
    std::optional<std::string> GetItem(int32_t noteId, std::string_view name);
    Items GetItems(int32_t noteId);

    // Attaches the file at diskPath under the name. Outside a transaction (Begin) the call is a
    // transaction of its own.
    Result AttachFile(int32_t noteId, std::string_view name, const std::string& diskPath);
    // The same for a file the caller holds open: read from its start through the descriptor, which
    // stays open (no name is looked up, so nothing can put another file in its place).
    Result AttachFd(int32_t noteId, std::string_view name, int fd);
    // The same for a file the caller hands over and never changes again: a large one lying on the
    // database's file system becomes the stored attachment itself (linked beside the database, not
    // copied).
    Result AttachHandedFd(int32_t noteId, std::string_view name, int fd);
    // Writes the named attachment (the first one when name is empty) to diskPath, replacing the
    // file's content; diskPath is never followed when it is a symbolic link.
    Result ExtractFile(int32_t noteId, std::string_view name, const std::string& diskPath);
    // The same into a file the caller holds open for writing: its content is replaced from its start.
    // An extraction reads one consistent state of the database, and fails rather than write fewer
    // bytes than the attachment's size.
    Result ExtractFileToFd(int32_t noteId, std::string_view name, int fd, const ExtractProgress& progress = {});
    // The note's first attachment when it is kept in a file of its own: that file opened for reading
    // in *fd, and its size. An attachment kept inside the database gives *fd = -1 (extract it).
    // The file is never written again, and stays whole for the descriptor when the note goes.
    Result OpenOwnAttachment(int32_t noteId, int* fd, int64_t* size);
    // The same for the attachment at this place in AttachmentNames' order, so attachments that
    // share a name are told apart.
    Result ExtractFileAt(int32_t noteId, size_t index, const std::string& diskPath);
    std::vector<std::string> AttachmentNames(int32_t noteId);
    // Bytes of all attachments of the database.
    int64_t AttachmentBytes();

    // Copies a note with its items and attachments into another database; new id in *newId. The
    // target's part is a transaction of its own unless the target is in one.
    Result CopyNoteTo(int32_t noteId, Database& target, int32_t* newId);

    // A write transaction: the calls between Begin and Commit take effect together or, after
    // Rollback (or when the database is closed first), not at all. Writers of one database
    // wait for each other. Commit returns once the change is on disk.
    Result Begin();
    Result Commit();
    void Rollback();

private:
    explicit Database(sqlite3* db, std::string file);
    // Makes a complete new database in the empty file at path, synced and closed.
    static Result Build(const std::string& path, std::string_view title);
    Result Exec(const char* sql);
    // Runs the work inside the open transaction, else inside one of its own.
    Result InTransaction(const std::function<Result()>& work);
    Result AttachFdNow(int32_t noteId, std::string_view name, int fd, bool handedOver);
    Result DeleteNoteNow(int32_t noteId);
    Result CopyNoteNow(int32_t noteId, Database& target, int32_t* newId);
    // The attachment (the first of the note by the query) written to an open file.
    Result ExtractWith(const char* sql, int32_t noteId, std::string_view name, int64_t index, int fd,
                       const ExtractProgress& progress);
    // The attachment's body kept in a new file of its own, made durable; named in the database.
    Result StoreOwnFile(int64_t attachment, int in, int64_t size, bool handedOver = false);
    // The folder of the attachments kept in files of their own, and one such file opened.
    std::string OwnFileFolder() const;
    int OpenOwnFile(const std::string& name) const;
    // Removes files of the folder the database does not name (left by a crash); once per process.
    void RemoveUnnamedFiles();
    void RemoveFiles(std::vector<std::string>& names);

    sqlite3* db_;
    std::string file_;
    std::unique_lock<std::mutex> writer_;   // held from Begin to Commit or Rollback
    std::vector<std::string> created_;      // own files written in the open transaction
    std::vector<std::string> dropped_;      // own files to remove once the transaction commits
};

}  // namespace notes
