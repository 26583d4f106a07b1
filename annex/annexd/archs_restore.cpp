// The restore run: the logs of the identifier's archive runs are extracted from the archive
// databases, every attachment they list is copied into a working database, and "<identifier>.rst" lists where each
// one now lives for the host update. Each copy stores, in its own transaction, an entry naming the
// restore and its log line: a restore killed midway is carried on by the next one without copying
// an attachment twice.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "annex/annexd/archs.h"
#include "annex/annexd/archs_internal.h"
#include "platform/os/os.h"

namespace {

std::string BaseWithoutExtension(const std::string& path) {
    std::string base = os::BaseName(path);
    size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

constexpr const char* kRestoreRun = "RESTORE";

// Copies one log line's attachment, or takes the copy a killed restore made of it; the restored
// record is appended to the list, a failed one goes to the error file.
void RestoreLine(const std::string& line, AttachmentDbList* dbs, const std::string& identifier,
                 const archs::CopiedLines& copied, HlLst* restored, FILE* err) {
    ArchiveRecord* record = ARCH_ParseOneRecFromFile(line.c_str());
    if (!record) {
        ErrorLog(ARCHS_NOT_PARSED, "ARCH", "Error during reading attachment data of %s.log", identifier.c_str());
        return;
    }
    auto done = copied.find(line);
    if (done != copied.end()) {
        archs::NameCopy(record, done->second.netPath, done->second.noteId);
        HlLstAdd(restored, record);
        return;
    }
    if (archs::CopyForRun(record, 0, dbs, kRestoreRun, identifier.c_str(), line) == 0) {
        HlLstAdd(restored, record);
        return;
    }
    archs::SetText(record, archs::kStatus, "Could not copy");
    ARCH_WriteToFile(err, record);
    std::fflush(err);
    ARCH_FreeRecord(record);
}

// The logs a restore of the identifier takes, by archive database: those no restore brought back
// yet, so an identifier used again after its restore brings back only the new runs; when every
// log was restored already, all of them (the identifier is restored again).
struct LogsOfDb {
    std::string netPath;
    std::vector<int32_t> ids;
};

std::vector<LogsOfDb> S_LogsToRestore(const char* identifier, AttachmentDbList* archiveDbs) {
    constexpr int kMaxLogs = 1024;
    std::vector<LogsOfDb> fresh, all;
    std::vector<int32_t> ids(kMaxLogs), restored(kMaxLogs);
    for (HlLstElt* node = archiveDbs->entries ? archiveDbs->entries->head : nullptr; node; node = node->next) {
        auto* entry = static_cast<AttachmentDbEntry*>(node->data);
        int count = NSFSTORE_RetrieveLogIdsFromDB(identifier, entry->netPath, ids.data(), kMaxLogs);
        if (count <= 0) continue;
        int marked = NSFSTORE_RetrieveRestoredLogIds(identifier, entry->netPath, restored.data(), kMaxLogs);
        std::set<int32_t> done(restored.begin(), restored.begin() + std::max(marked, 0));
        LogsOfDb every{entry->netPath, {ids.begin(), ids.begin() + count}}, pending{entry->netPath, {}};
        for (int32_t id : every.ids)
            if (!done.count(id)) pending.ids.push_back(id);
        all.push_back(every);
        if (!pending.ids.empty()) fresh.push_back(pending);
    }
    return fresh.empty() ? all : fresh;
}

// The lines of the logs, each line once and in the order found: an archive finished in a second
// run stored a log per run (and each run one in every archive database), and the restore must
// bring back the attachments of all of them.
// Each stored log is fetched into a temporary of this process beside the log file (named and
// locked as the whole-file writer's, so one a kill left goes at a later start).
bool S_CollectLogLines(const std::vector<LogsOfDb>& logs, const std::string& logFile, std::vector<std::string>& lines) {
    std::set<std::string> seen;
    bool found = false;
    for (const LogsOfDb& db : logs) {
        for (int32_t noteId : db.ids) {
            std::string id = std::to_string(noteId), part;
            FILE* held = os::OpenTemporaryFor(logFile, &part);
            if (!held) continue;
            int fetched = NSFSTORE_RetrieveAttchtGivenPath(db.netPath.c_str(), id.c_str(), part.c_str());
            std::vector<std::string> logLines;
            if (fetched == 0) os::ReadLines(part, logLines);
            std::fclose(held);
            os::RemoveFile(part);
            if (fetched != 0) continue;
            found = true;
            for (const std::string& line : logLines)
                if (!line.empty() && seen.insert(line).second) lines.push_back(line);
        }
    }
    return found;
}

// After the restore: its logs are marked as brought back in their databases.
void S_MarkRestored(const char* identifier, const std::vector<LogsOfDb>& logs) {
    for (const LogsOfDb& db : logs)
        if (NSFSTORE_MarkLogsRestored(identifier, db.netPath.c_str(), db.ids.data(), static_cast<int>(db.ids.size())) != 0)
            archs::Log(ARCHS_NO_LOG, "ARCH", "Error in marking the restored log");
}

}  // namespace

namespace {

// S_RetrieveLogInfo that also tells which logs it took.
char* S_RetrieveLogs(const char* identifier, AttachmentDbList* archiveDbs, ElogRecord* caller, std::vector<LogsOfDb>* used) {
    ElogRecord rec;
    archs::Enter(&rec, caller, "S_RetrieveLogInfo", "Retrieving log information from archive.");
    char* fileName = nullptr;
    ElogCatch(&rec, [&] {
        if (!identifier) return archs::Fail(&rec, ARCHS_INVALID, "Invalid identifier received");
        if (!archiveDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid list of archive databases received");
        if (std::strlen(identifier) >= sizeof ArchiveLogInfo{}.identifier)
            return archs::Fail(&rec, ARCHS_INVALID, "Invalid identifier received");
        std::string name = std::string(identifier) + ".log";
        std::vector<std::string> lines;
        std::vector<LogsOfDb> logs = S_LogsToRestore(identifier, archiveDbs);
        if (used) *used = logs;
        if (!S_CollectLogLines(logs, name, lines))
            return archs::Fail(&rec, ARCHS_NO_LOG, "Error in retrieving log information");
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        if (!os::WriteWholeFile(name, text)) return archs::Fail(&rec, ARCHS_NO_LOG, "Error in retrieving log information");
        fileName = strdup(name.c_str());
        if (!fileName) return archs::Fail(&rec, ARCHS_NO_MEMORY, "Error during memory allocation");
        return 0;
    });
    return fileName;
}

}  // namespace

char* S_RetrieveLogInfo(const char* identifier, AttachmentDbList* archiveDbs, ElogRecord* caller) {
    return S_RetrieveLogs(identifier, archiveDbs, caller, nullptr);
}

namespace {

// S_CopyAttchtToWorkingDB with the error file already opened and locked by the caller; the log's
// lines go to `lines`.
HlLst* S_CopyBack(const char* logFile, FILE* err, AttachmentDbList* workingDbs, ElogRecord* caller,
                  std::set<std::string>& lines) {
    ElogRecord rec;
    archs::Enter(&rec, caller, "S_CopyAttchtToWorkingDB", "Copying attachments to working databases during restore");
    FILE* log = nullptr;
    HlLst* restored = nullptr;
    std::string text;
    int rc = ElogCatch(
        &rec,
        [&] {
            if (!logFile) return archs::Fail(&rec, ARCHS_INVALID, "Invalid log file name received");
            if (!workingDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid working database list received");
            // Read where it is rewritten afterwards (the extracted log is in the working directory).
            log = os::OpenFile(logFile, "r");
            text = std::string("Error in locating file ") + logFile;
            if (!log) return archs::Fail(&rec, ARCHS_NO_FILE, text.c_str());
            restored = HlLstCreate();
            if (!restored) return archs::Fail(&rec, ARCHS_NO_MEMORY, "Error during list creation");
            HlLstSetDestroyFunc(restored, ARCH_RecordDestroyFunc);
            std::string identifier = BaseWithoutExtension(logFile), errName = identifier + ".err";
            archs::CopiedLines copied = archs::RunCopies(kRestoreRun, identifier.c_str(), workingDbs);
            for (const auto& entry : copied) lines.insert(entry.first);   // done with once the run ends
            std::string line;
            while (archs::ReadLine(log, line)) {
                RestoreLine(line, workingDbs, identifier, copied, restored, err);
                lines.insert(line);
            }
            std::fclose(log);
            log = nullptr;
            text = "Error in writing to error file " + errName;
            if (!archs::Sync(err)) return archs::Fail(&rec, ARCHS_WRITE_FAILED, text.c_str());
            int renamed = ARCH_DeleteArchFileAndRenameTempFile(logFile, errName.c_str());
            if (renamed != 0 && renamed != ARCH_RENAMED)
                ErrorLog(ARCHS_NO_PATH, "ARCH", "Error in renaming temp file %s to %s", errName.c_str(), logFile);
            return 0;
        },
        [&] {
            if (log) std::fclose(log);
            log = nullptr;
            HlLstDestroy(restored);
            restored = nullptr;
        });
    if (rc != 0 && restored) {
        HlLstDestroy(restored);
        restored = nullptr;
    }
    return restored;
}

// The restore's lock, its error file "<identifier>.err"; removed when a failed run left it empty.
struct RunLock {
    std::string name;
    FILE* file = nullptr;
    explicit RunLock(std::string errName) : name(std::move(errName)), file(archs::LockRunFile(name)) {}
    ~RunLock() {
        if (!file) return;
        archs::RemoveHeld(file, name, true);
        std::fclose(file);
    }
};

}  // namespace

HlLst* S_CopyAttchtToWorkingDB(const char* logFile, AttachmentDbList* workingDbs, ElogRecord* caller) {
    std::set<std::string> lines;
    if (!logFile) return S_CopyBack(logFile, nullptr, workingDbs, caller, lines);
    RunLock lock(BaseWithoutExtension(logFile) + ".err");
    if (!lock.file) {
        ElogRecord rec;
        archs::Enter(&rec, caller, "S_CopyAttchtToWorkingDB", "Copying attachments to working databases during restore");
        std::string text = "Error in creating error file " + lock.name;
        ElogCatch(&rec, [&] { return archs::Fail(&rec, ARCHS_NO_FILE_WRITE, text.c_str()); });
        return nullptr;
    }
    return S_CopyBack(logFile, lock.file, workingDbs, caller, lines);
}

char* ARCHS_RestoreToDB(const char* identifier, AttachmentDbList* workingDbs, AttachmentDbList* archiveDbs) {
    ElogRecord rec;
    archs::Enter(&rec, nullptr, "ARCHS_RestoreToDB", "Restoring attachments to working databases");
    char* logName = nullptr;
    char* restoreName = nullptr;
    HlLst* restored = nullptr;
    std::vector<LogsOfDb> logs;
    std::unique_ptr<RunLock> lock;
    std::string text;
    int rc = ElogCatch(
        &rec,
        [&] {
            if (!archs::ValidIdentifier(identifier)) return archs::Fail(&rec, ARCHS_INVALID, "Invalid identifier");
            if (!workingDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid list of working databases");
            if (!archiveDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid list of archive databases");
            // The error file is the restore's lock, held from before the log is extracted to the end.
            lock = std::make_unique<RunLock>(std::string(identifier) + ".err");
            text = "Error in creating error file " + lock->name;
            if (!lock->file) return archs::Fail(&rec, ARCHS_NO_FILE_WRITE, text.c_str());
            logName = S_RetrieveLogs(identifier, archiveDbs, &rec, &logs);
            if (!logName) return archs::Fail(&rec, ARCHS_NO_LOG, "Error in retrieving log");
            std::set<std::string> lines;
            restored = S_CopyBack(logName, lock->file, workingDbs, &rec, lines);
            std::free(logName);
            logName = nullptr;
            if (!restored) return archs::Fail(&rec, ARCHS_NOT_PARSED, "Invalid record data");
            restoreName = ARCH_CreateRestoreFile(identifier, restored, &rec);
            HlLstDestroy(restored);
            restored = nullptr;
            text = std::string("Restore file ") + identifier + ".rst not created.";
            if (!restoreName) return archs::Fail(&rec, ARCHS_NO_FILE_WRITE, text.c_str());
            S_MarkRestored(identifier, logs);
            // The restore file names every copy now; their entries are no longer needed.
            archs::ForgetRunCopies(kRestoreRun, identifier, workingDbs, lines);
            return 0;
        },
        [&] {
            std::free(logName);
            std::free(restoreName);
            HlLstDestroy(restored);
            logName = restoreName = nullptr;
            restored = nullptr;
        });
    lock.reset();
    return rc == 0 ? restoreName : nullptr;
}
