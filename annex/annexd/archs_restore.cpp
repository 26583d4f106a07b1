// The restore run: the logs of the identifier's archive runs are extracted from the archive
// databases, every attachment they list is copied into a working database, and "<identifier>.rst" lists where each
// one now lives for the host update.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Copies one log line's attachment; the restored record is appended to the list, a failed one
// goes to the error file.
void RestoreLine(const std::string& line, AttachmentDbList* dbs, HlLst* restored, FILE* err) {
    ArchiveRecord* record = ARCH_ParseOneRecFromFile(line.c_str());
    if (!record) {
        archs::Log(ARCHS_NOT_PARSED, "ARCH", "Error during reading attachment data");
        return;
    }
    if (S_CopyAttachmentToNewDB(record, 0, dbs) == 0) {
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
bool S_CollectLogLines(const std::vector<LogsOfDb>& logs, const std::string& part, std::vector<std::string>& lines) {
    std::set<std::string> seen;
    bool found = false;
    for (const LogsOfDb& db : logs) {
        for (int32_t noteId : db.ids) {
            std::string id = std::to_string(noteId);
            if (NSFSTORE_RetrieveAttchtGivenPath(db.netPath.c_str(), id.c_str(), part.c_str()) != 0) continue;
            found = true;
            std::vector<std::string> logLines;
            os::ReadLines(part, logLines);
            os::RemoveFile(part);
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
        if (!S_CollectLogLines(logs, name + ".part", lines))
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

HlLst* S_CopyAttchtToWorkingDB(const char* logFile, AttachmentDbList* workingDbs, ElogRecord* caller) {
    ElogRecord rec;
    archs::Enter(&rec, caller, "S_CopyAttchtToWorkingDB", "Copying attachments to working databases during restore");
    FILE* log = nullptr;
    FILE* err = nullptr;
    HlLst* restored = nullptr;
    auto closeFiles = [&] {
        if (log) std::fclose(log);
        if (err) std::fclose(err);
        log = err = nullptr;
    };
    int rc = ElogCatch(
        &rec,
        [&] {
            if (!logFile) return archs::Fail(&rec, ARCHS_INVALID, "Invalid log file name received");
            if (!workingDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid working database list received");
            // Read where it is rewritten afterwards (the extracted log is in the working directory).
            log = os::OpenFile(logFile, "r");
            if (!log) return archs::Fail(&rec, ARCHS_NO_FILE, "Error in locating file");
            restored = HlLstCreate();
            if (!restored) return archs::Fail(&rec, ARCHS_NO_MEMORY, "Error during list creation");
            HlLstSetDestroyFunc(restored, ARCH_RecordDestroyFunc);
            std::string errName = BaseWithoutExtension(logFile) + ".err";
            err = ARCH_CreateFile(errName.c_str());
            if (!err) return archs::Fail(&rec, ARCHS_NO_FILE_WRITE, "Error in creating error file");
            std::string line;
            while (archs::ReadLine(log, line)) RestoreLine(line, workingDbs, restored, err);
            closeFiles();
            int renamed = ARCH_DeleteArchFileAndRenameTempFile(logFile, errName.c_str());
            if (renamed != 0 && renamed != ARCH_RENAMED) archs::Log(ARCHS_NO_PATH, "ARCH", "Error in renaming temp file");
            return 0;
        },
        [&] {
            closeFiles();
            HlLstDestroy(restored);
            restored = nullptr;
        });
    if (rc != 0 && restored) {
        HlLstDestroy(restored);
        restored = nullptr;
    }
    return restored;
}

char* ARCHS_RestoreToDB(const char* identifier, AttachmentDbList* workingDbs, AttachmentDbList* archiveDbs) {
    ElogRecord rec;
    archs::Enter(&rec, nullptr, "ARCHS_RestoreToDB", "Restoring attachments to working databases");
    char* logName = nullptr;
    char* restoreName = nullptr;
    HlLst* restored = nullptr;
    std::vector<LogsOfDb> logs;
    int rc = ElogCatch(
        &rec,
        [&] {
            if (!archs::ValidIdentifier(identifier)) return archs::Fail(&rec, ARCHS_INVALID, "Invalid identifier");
            if (!workingDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid list of working databases");
            if (!archiveDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid list of archive databases");
            logName = S_RetrieveLogs(identifier, archiveDbs, &rec, &logs);
            if (!logName) return archs::Fail(&rec, ARCHS_NO_LOG, "Error in retrieving log");
            restored = S_CopyAttchtToWorkingDB(logName, workingDbs, &rec);
            std::free(logName);
            logName = nullptr;
            if (!restored) return archs::Fail(&rec, ARCHS_NOT_PARSED, "Invalid record data");
            restoreName = ARCH_CreateRestoreFile(identifier, restored, &rec);
            HlLstDestroy(restored);
            restored = nullptr;
            if (!restoreName) return archs::Fail(&rec, ARCHS_NO_FILE_WRITE, "Restore file not created.");
            S_MarkRestored(identifier, logs);
            return 0;
        },
        [&] {
            std::free(logName);
            std::free(restoreName);
            HlLstDestroy(restored);
            logName = restoreName = nullptr;
            restored = nullptr;
        });
    return rc == 0 ? restoreName : nullptr;
}
