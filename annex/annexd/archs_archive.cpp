// The archive run: every attachment of "<identifier>.ark" is copied (or moved) into the archive
// databases, what arrived is logged in "<identifier>.log", what failed in "<identifier>.err", and
// the log is stored in every archive database for a later restore.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

bool HasDirectory(const std::string& name) { return name.find_first_of("/\\:") != std::string::npos; }

// Copies one list line's attachment and writes its record to the log or the error file.
void ArchiveLine(const std::string& line, long sizeHint, AttachmentDbList* dbs, FILE* log, FILE* err) {
    ArchiveRecord* record = ARCH_ParseOneRecFromFile(line.c_str());
    if (!record) {
        archs::Log(ARCHS_NOT_PARSED, "ARCH", "Error in reading attachment data ");
        return;
    }
    if (S_CopyAttachmentToNewDB(record, sizeHint, dbs) != 0) {
        archs::SetText(record, archs::kStatus, "Could not copy");
        ARCH_WriteToFile(err, record);
        archs::Log(ARCHS_COPY_FAILED, "ARCHS", "Error in copying attachment");
    } else if (ARCH_WriteToFile(log, record) != 0 || std::fflush(log) != 0) {
        archs::SetText(record, archs::kStatus, "Could not write");
        ARCH_WriteToFile(err, record);
        archs::Log(ARCHS_WRITE_FAILED, "ARCHS", "Error in writing to log file");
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
    std::string arkName, logName, errName;
    int rc = ElogCatch(
        &rec,
        [&] {
            if (!archiveDbs) return archs::Fail(&rec, ARCHS_INVALID, "Invalid archive DBs received");
            if (!archs::ValidIdentifier(identifier)) return archs::Fail(&rec, ARCHS_INVALID, "Invalid identifier received");
            arkName = std::string(identifier) + ".ark";
            // Read where it will be replaced: a list found elsewhere would outlive the run.
            ark.file = os::OpenFile(arkName, "r");
            if (!ark.file) return archs::Fail(&rec, ARCHS_NO_FILE_READ, "Cannot open file for reading");
            long size = ARCH_CalcFileSize(ark.file);
            if (size <= 0) return archs::Fail(&rec, ARCHS_EMPTY, "Archive file is empty");
            logName = std::string(identifier) + ".log";
            log.file = ARCH_CreateFile(logName.c_str());
            if (!log.file) {
                logName.clear();  // not ours: a leftover of an earlier run stays
                return archs::Fail(&rec, ARCHS_NO_FILE_WRITE, "Error in creating log file");
            }
            errName = std::string(identifier) + ".err";
            err.file = ARCH_CreateFile(errName.c_str());
            if (!err.file) {
                errName.clear();
                return archs::Fail(&rec, ARCHS_NO_FILE_WRITE, "Error in creating error file");
            }
            std::string line;
            while (archs::ReadLine(ark.file, line)) ArchiveLine(line, size, archiveDbs, log.file, err.file);
            ark.Close();
            bool written = log.Close();
            written = err.Close() && written;
            if (!written) return archs::Fail(&rec, ARCHS_WRITE_FAILED, "Error in writing to log file");
            std::string logPath = logName;
            if (!HasDirectory(logName)) {
                char dir[4096];
                if (!getcwd(dir, sizeof dir)) return archs::Fail(&rec, ARCHS_NO_PATH, "Complete log file path not retrieved");
                logPath = std::string(dir) + "/" + logName;
            }
            if (S_CreateAndAddLogInfoToDB(logPath.c_str(), archiveDbs, &rec) != 0)
                return archs::Fail(&rec, ARCHS_LOG_NOT_ADDED, "Error in creating and adding log to DBs");
            int renamed = ARCH_DeleteArchFileAndRenameTempFile(arkName.c_str(), errName.c_str());
            if (renamed != 0 && renamed != ARCH_RENAMED)
                archs::Log(ARCHS_NO_PATH, "ARCH", "Error file could not be renamed");
            // The log file, made exclusively, goes last: while it exists no other run of this
            // identifier can start, so none works through a list this run has already done.
            os::RemoveFile(logName);
            return 0;
        },
        [&] {
            // The files this run made are removed only while still open (nothing was archived yet
            // that they would have to account for).
            if (log.file) {
                log.Close();
                os::RemoveFile(logName);
            }
            if (err.file) {
                err.Close();
                os::RemoveFile(errName);
            }
        });
    return rc == 0 ? 0 : ARCHS_RUN_FAILED;
}
