// Document storage calls of the Notes client stand-in, as an attachment store uses them:
// starting the client without a settings file, plain documents, their note ids, extracting an
// attached file by its item's block id, and a database's space usage against its quota.
#include "platform/notes/notesapi_internal.h"

#include <cstring>

#include "platform/os/os.h"

using namespace notesapi;

namespace {

constexpr char kQuotaForm[] = "$Quota";

// The quota note of a database: its id, or 0.
int32_t S_QuotaNote(notes::Database& db) {
    std::vector<int32_t> ids = db.NoteIds(kQuotaForm);
    return ids.empty() ? 0 : ids.back();
}

}  // namespace

extern "C" {

NtStatus NotesInitExtended(int argc, char** argv) {
    NT_ENTER("NotesInitExtended", std::to_string(argc));
    (void)argv;
    st.running = true;
    return 0;
}

NtStatus NSFNoteCreate(NtHandle db, NtHandle* note) {
    NT_ENTER("NSFNoteCreate", "");
    if (!S_Get<OpenDatabase>(st, db) || !note) return NT_BAD_HANDLE;
    OpenNote n;
    n.db = db;
    *note = S_Add(st, std::move(n));
    return 0;
}

NtStatus NSFNoteGetInfo(NtHandle note, uint16_t selector, void* value) {
    NT_ENTER("NSFNoteGetInfo", std::to_string(selector));
    OpenNote* n = S_Get<OpenNote>(st, note);
    if (!n || !value || selector != NT_NOTE_ID) return NT_BAD_HANDLE;
    *static_cast<NtNoteId*>(value) = n->id;
    return 0;
}

NtStatus NSFNoteExtractFile(NtHandle note, uint32_t blockId, const char* path, const void* decryptionKey) {
    NT_ENTER("NSFNoteExtractFile", std::to_string(blockId) + " " + (path ? path : ""));
    OpenNote* n = S_Get<OpenNote>(st, note);
    OpenDatabase* d = n ? S_Get<OpenDatabase>(st, n->db) : nullptr;
    if (!n || !d || !path || decryptionKey) return NT_BAD_HANDLE;
    auto names = d->db->AttachmentNames(static_cast<int32_t>(n->id));
    if (blockId >= names.size()) return NT_NO_SUCH_ATTACHMENT;
    return d->db->ExtractFile(static_cast<int32_t>(n->id), names[blockId], os::ResolvePath(path)) == notes::Result::Ok
               ? 0
               : NT_FILE_WRITE;
}

NtStatus NSFDbSpaceUsage(NtHandle db, uint64_t* allocated, uint64_t* freeBytes) {
    NT_ENTER("NSFDbSpaceUsage", "");
    OpenDatabase* d = S_Get<OpenDatabase>(st, db);
    if (!d || !allocated || !freeBytes) return NT_BAD_HANDLE;
    int64_t used = d->db->AttachmentBytes();
    *allocated = used > 0 ? static_cast<uint64_t>(used) : 0;
    int64_t quota = -1;
    if (int32_t id = S_QuotaNote(*d->db)) quota = std::atoll(d->db->GetItem(id, "Bytes").value_or("-1").c_str());
    if (quota < 0) {
        long long disk = os::FreeDiskSpace(notes::DatabaseFile(d->server, d->file));
        *freeBytes = disk > 0 ? static_cast<uint64_t>(disk) : 0;
    } else {
        *freeBytes = quota > used ? static_cast<uint64_t>(quota - used) : 0;
    }
    return 0;
}

int NtStandInSetQuota(const char* netPath, long long bytes) {
    if (!netPath) return 0;
    std::string path = netPath;
    size_t bang = path.find("!!");
    std::string server = bang == std::string::npos ? "" : path.substr(0, bang);
    std::string file = bang == std::string::npos ? path : path.substr(bang + 2);
    std::string dbFile = notes::DatabaseFile(server, file);
    std::unique_ptr<notes::Database> db;
    if (dbFile.empty() || notes::Database::Open(dbFile, db) != notes::Result::Ok) return 0;
    if (db->Begin() != notes::Result::Ok) return 0;
    if (int32_t old = S_QuotaNote(*db)) db->DeleteNote(old);
    int32_t id = 0;
    bool ok = db->CreateNote({{"Form", kQuotaForm}, {"Bytes", std::to_string(bytes)}}, &id) == notes::Result::Ok;
    if (!ok) {
        db->Rollback();
        return 0;
    }
    return db->Commit() == notes::Result::Ok ? 1 : 0;
}

}  // extern "C"
