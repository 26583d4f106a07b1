// The archive run: every attachment of "<identifier>.ark" is copied (or moved) into the archive
// databases, what arrived is logged in "<identifier>.log", what failed in "<identifier>.err", and
// the log is stored in every archive database for a later restore. Each copy stores, in its own
// transaction, an entry naming the run and its list line: a run killed midway leaves the list
// whole, and the next run of the identifier takes the copies already made instead of copying again.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "annex/annexd/archs.h"
#include "annex/annexd/archs_internal.h"
#include "platform/os/os.h"

namespace {

struct FileCloser {
    FILE* file = nullptr;
    ~FileCloser() { Close(); }
    bool Close() {
        bool ok = true;
        if (file) ok = std::fclose(file) == 0;
        file = nullptr;
        return ok;
    }
};

// The base name of a path without directory and extension.
std::string Identifier(const std::string& path) {
    std::string base = os::BaseName(path);
    size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

constexpr const char* kArchiveRun = "ARCHIVE";

// Copies one list line's attachment, or takes the copy a killed run made of it, and writes its
// record to the log or the error file.
void ArchiveLine(const std::string& line, long sizeHint, AttachmentDbList* dbs, const char* identifier,
                 const archs::CopiedLines& copied, FILE* log, FILE* err) {
    ArchiveRecord* record = ARCH_ParseOneRecFromFile(line.c_str());
    if (!record) {
        ErrorLog(ARCHS_NOT_PARSED, "ARCH", "Error in reading attachment data of %s.ark", identifier);
        return;
    }
    auto done = copied.find(line);
    if (done != copied.end()) {
        // Copied before the kill: a source note still there goes now (note ids are never reused).
        std::string db = archs::Text(record, archs::kDatabase), id = archs::Text(record, archs::kObjectId);
        if (archs::Text(record, archs::kRetired) == "M") {
            int rc = NSFSTORE_DeleteAttchtGivenPath(db.c_str(), id.c_str());
            if (rc != 0 && rc != NSF_ERR_NOTE_NOT_FOUND)
                ErrorLog(ARCHS_DELETE_FAILED, "ARCHS", "Error occurred while deleting attachment (note %s of %s)",
                         id.c_str(), db.c_str());
        }
        archs::NameCopy(record, done->second.netPath, done->second.noteId);
    } else if (archs::CopyForRun(record, sizeHint, dbs, kArchiveRun, identifier, line) != 0) {
        archs::SetText(record, archs::kStatus, "Could not copy");
        ARCH_WriteToFile(err, record);
        ARCH_FreeRecord(record);
        std::fflush(err);
        return;
    }
    if (ARCH_WriteToFile(log, record) != 0 || std::fflush(log) != 0) {
        archs::SetText(record, archs::kStatus, "Could not write");
        ARCH_WriteToFile(err, record);
        ErrorLog(ARCHS_WRITE_FAILED, "ARCHS", "Error in writing to log file %s.log", identifier);
    }
    std::fflush(err);
    ARCH_FreeRecord(record);
}

}  // namespace

int S_AddLogToDBs(ArchiveLogInfo* log, AttachmentDbList* archiveDbs, ElogRecord* caller) {
    ElogRecord rec;
    archs::Enter(&rec, caller, "S_AddLogToDBs", "Adding the log to all the databases.");
    return ElogCatch(&rec, [&] {
        if (!log) return archs::Fail(&rec, ARCHS_INVALID, "Invalid log structure received");
        if (!archiveDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid list of archive databases received");
        for (HlLstElt* node = archiveDbs->entries ? archiveDbs->entries->head : nullptr; node; node = node->next) {
            if (NSFSTORE_AddLogToDB(log, static_cast<AttachmentDbEntry*>(node->data)) != 0)
                return archs::Fail(&rec, ARCHS_LOG_NOT_ADDED, "Error in adding log to database");
        }
        return 0;
    });
}

int S_CreateAndAddLogInfoToDB(const char* logPath, AttachmentDbList* archiveDbs, ElogRecord* caller) {
    ElogRecord rec;
    archs::Enter(&rec, caller, "S_CreateAndAddLogInfoToDB", "Adding log information to the archive DBs");
    ArchiveLogInfo* info = nullptr;
    auto release = [&] {
        if (info) HlLstDestroy(info->dbNames);
        std::free(info);
        info = nullptr;
    };
    int rc = ElogCatch(
        &rec,
        [&] {
            if (!logPath) return archs::Fail(&rec, ARCHS_INVALID, "Invalid Log File name received");
            if (!archiveDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid list of archive databases received");
            std::string id = Identifier(logPath);
            if (id.empty() || id.size() >= sizeof info->identifier)
                return archs::Fail(&rec, ARCHS_INVALID, "Error while retrieving identifier from log file name");
            info = static_cast<ArchiveLogInfo*>(std::calloc(1, sizeof(ArchiveLogInfo)));
            if (!info) return archs::Fail(&rec, ARCHS_NO_MEMORY, "Failure during memory allocation");
            if (std::strlen(logPath) >= sizeof info->logPath)
                return archs::Fail(&rec, ARCHS_INVALID, "Invalid Log File name received");
            std::snprintf(info->identifier, sizeof info->identifier, "%s", id.c_str());
            std::snprintf(info->logPath, sizeof info->logPath, "%s", logPath);
            info->dbNames = HlLstCreate();
            if (!info->dbNames) return archs::Fail(&rec, ARCHS_NO_MEMORY, "Failure during memory allocation");
            HlLstSetDestroyFunc(info->dbNames, std::free);
            for (HlLstElt* node = archiveDbs->entries ? archiveDbs->entries->head : nullptr; node; node = node->next) {
                char* name = static_cast<char*>(std::calloc(1, 257));
                if (!name) return archs::Fail(&rec, ARCHS_NO_MEMORY, "Error while allocating memory");
                std::snprintf(name, 257, "%s", static_cast<AttachmentDbEntry*>(node->data)->fileName);
                HlLstAdd(info->dbNames, name);
            }
            if (S_AddLogToDBs(info, archiveDbs, &rec) != 0)
                return archs::Fail(&rec, ARCHS_LOG_NOT_ADDED, "Error in adding log to database");
            return 0;
        },
        release);
    release();
    return rc;
}

int ARCHS_ArchiveToDB(const char* identifier, AttachmentDbList* archiveDbs) {
    ElogRecord rec;
    archs::Enter(&rec, nullptr, "ARCHS_ArchiveToDB", "Archiving attachments");
    FileCloser ark, log, err;
    std::string arkName, logName, errName, text;
    auto fail = [&](int code, const std::string& message) {
        text = message;
        return archs::Fail(&rec, code, text.c_str());
    };
    int rc = ElogCatch(
        &rec,
        [&] {
            if (!archiveDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid archive DBs received");
            if (!archs::ValidIdentifier(identifier)) return archs::Fail(&rec, ARCHS_INVALID, "Invalid identifier received");
            arkName = std::string(identifier) + ".ark";
            logName = std::string(identifier) + ".log";
            errName = std::string(identifier) + ".err";
            // The error file is the run's lock, taken before the list is read: a run that starts
            // after this one finished reads the list this one left.
            err.file = archs::LockRunFile(errName);
            if (!err.file) return fail(ARCHS_NO_FILE_WRITE, "Error in creating error file " + errName);
            // Read where it will be replaced: a list found elsewhere would outlive the run.
            ark.file = os::OpenFile(arkName, "r");
            if (!ark.file) return fail(ARCHS_NO_FILE_READ, "Cannot open file " + arkName + " for reading");
            long size = ARCH_CalcFileSize(ark.file);
            if (size <= 0) return fail(ARCHS_EMPTY, "Archive file " + arkName + " is empty");
            log.file = os::OpenFile(logName, "w");
            if (!log.file) return fail(ARCHS_NO_FILE_WRITE, "Error in creating log file " + logName);
            archs::CopiedLines copied = archs::RunCopies(kArchiveRun, identifier, archiveDbs);
            std::set<std::string> lines;   // and the entries of earlier runs, done with now
            for (const auto& entry : copied) lines.insert(entry.first);
            std::string line;
            while (archs::ReadLine(ark.file, line)) {
                ArchiveLine(line, size, archiveDbs, identifier, copied, log.file, err.file);
                lines.insert(line);
            }
            ark.Close();
            if (!archs::Sync(log.file) || !log.Close() || !archs::Sync(err.file))
                return fail(ARCHS_WRITE_FAILED, "Error in writing to log file " + logName + " or error file " + errName);
            char dir[4096];
            if (!getcwd(dir, sizeof dir)) return archs::Fail(&rec, ARCHS_NO_PATH, "Complete log file path not retrieved");
            std::string logPath = std::string(dir) + "/" + logName;
            if (S_CreateAndAddLogInfoToDB(logPath.c_str(), archiveDbs, &rec) != 0)
                return fail(ARCHS_LOG_NOT_ADDED, "Error in creating and adding log " + logName + " to DBs");
            // The list now keeps only what failed; then the copies' entries are no longer needed.
            int renamed = ARCH_DeleteArchFileAndRenameTempFile(arkName.c_str(), errName.c_str());
            os::RemoveFile(logName);
            if (renamed != 0 && renamed != ARCH_RENAMED)
                ErrorLog(ARCHS_NO_PATH, "ARCH", "Error file %s could not be renamed to %s", errName.c_str(), arkName.c_str());
            else
                archs::ForgetRunCopies(kArchiveRun, identifier, archiveDbs, lines);
            return 0;
        },
        [&] {
            // What this run wrote stays: the list is whole, and the next run takes the copies made.
            // Files of ours that hold nothing go (only while this run holds the lock).
            log.Close();
            if (err.file && os::FileSize(logName) == 0) os::RemoveFile(logName);
            if (err.file) archs::RemoveHeld(err.file, errName, true);
        });
    err.Close();   // the lock goes last
    return rc == 0 ? 0 : ARCHS_RUN_FAILED;
}
