// The restore run: the logs of the identifier's archive runs are extracted from the archive
// databases, every attachment they list is copied into a working database, and "<identifier>.rst" lists where each
// one now lives for the host update.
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

// The log lines of every run of the identifier, from every archive database, each line once and
// in the order found: an archive finished in a second run stored a log per run (and each run one
// in every archive database), and the restore must bring back the attachments of all of them.
bool S_CollectLogLines(const char* identifier, AttachmentDbList* archiveDbs, const std::string& part,
                       std::vector<std::string>& lines) {
    constexpr int kMaxLogs = 1024;
    std::vector<int32_t> ids(kMaxLogs);
    std::set<std::string> seen;
    bool found = false;
    for (HlLstElt* node = archiveDbs->entries ? archiveDbs->entries->head : nullptr; node; node = node->next) {
        auto* entry = static_cast<AttachmentDbEntry*>(node->data);
        int count = NSFSTORE_RetrieveLogIdsFromDB(identifier, entry->netPath, ids.data(), kMaxLogs);
        for (int i = 0; i < count; ++i) {
            std::string id = std::to_string(ids[static_cast<size_t>(i)]);
            if (NSFSTORE_RetrieveAttchtGivenPath(entry->netPath, id.c_str(), part.c_str()) != 0) continue;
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

}  // namespace

char* S_RetrieveLogInfo(const char* identifier, AttachmentDbList* archiveDbs, ElogRecord* caller) {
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
        if (!S_CollectLogLines(identifier, archiveDbs, name + ".part", lines))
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
    int rc = ElogCatch(
        &rec,
        [&] {
            if (!archs::ValidIdentifier(identifier)) return archs::Fail(&rec, ARCHS_INVALID, "Invalid identifier");
            if (!workingDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid list of working databases");
            if (!archiveDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid list of archive databases");
            logName = S_RetrieveLogInfo(identifier, archiveDbs, &rec);
            if (!logName) return archs::Fail(&rec, ARCHS_NO_LOG, "Error in retrieving log");
            restored = S_CopyAttchtToWorkingDB(logName, workingDbs, &rec);
            std::free(logName);
            logName = nullptr;
            if (!restored) return archs::Fail(&rec, ARCHS_NOT_PARSED, "Invalid record data");
            restoreName = ARCH_CreateRestoreFile(identifier, restored, &rec);
            HlLstDestroy(restored);
            restored = nullptr;
            if (!restoreName) return archs::Fail(&rec, ARCHS_NO_FILE_WRITE, "Restore file not created.");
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
