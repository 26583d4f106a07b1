// The purge of Notes attachments: every attachment of "<identifier>.prg" is deleted from the
// database its record names; deletions that fail stay in the purge file with status "PURGFAIL".
// Each deletion stores, in its own transaction, an entry naming the purge and its line: a purge
// killed midway is carried on by the next one, which counts those lines as purged.
#include <cstdio>
#include <set>
#include <string>

#include "annex/annexd/archs.h"
#include "annex/annexd/archs_internal.h"
#include "platform/os/os.h"

namespace {

constexpr const char* kPurgeRun = "PURGE";

void PurgeLine(const std::string& line, const char* identifier, const archs::CopiedLines& purged, FILE* err) {
    if (purged.count(line)) return;   // deleted by a killed run of the identifier
    ArchiveRecord* record = ARCH_ParseOneRecFromFile(line.c_str());
    if (!record) {
        ErrorLog(ARCHS_NOT_PARSED, "ARCH", "Error in reading attachment data of %s.prg", identifier);
        return;
    }
    std::string db = archs::Text(record, archs::kDatabase), id = archs::Text(record, archs::kObjectId);
    if (NSFSTORE_DeleteAttchtForRun(db.c_str(), id.c_str(), kPurgeRun, identifier, line.c_str()) != 0) {
        archs::SetText(record, archs::kStatus, "PURGFAIL");
        ARCH_WriteToFile(err, record);
        std::fflush(err);
        ErrorLog(ARCHS_COPY_FAILED, "ARCHS", "Error in purging attachment %s (note %s of %s)",
                 archs::Text(record, archs::kObjectName).c_str(), id.c_str(), db.c_str());
    }
    ARCH_FreeRecord(record);
}

}  // namespace

int ARCHS_PurgeNotesAttchts(const char* identifier, AttachmentDbList* databases) {
    ElogRecord rec;
    archs::Enter(&rec, nullptr, "ARCHS_PurgeNotesAttchts", "Purging open table attachments");
    FILE* prg = nullptr;
    FILE* err = nullptr;
    std::string errName, text;
    auto fail = [&](int code, const std::string& message) {
        text = message;
        return archs::Fail(&rec, code, text.c_str());
    };
    int rc = ElogCatch(
        &rec,
        [&] {
            if (!databases) return archs::Fail(&rec, ARCHS_INVALID, "Invalid archive DBs received");
            if (!archs::ValidIdentifier(identifier)) return archs::Fail(&rec, ARCHS_INVALID, "Invalid identifier received");
            std::string prgName = std::string(identifier) + ".prg";
            errName = std::string(identifier) + ".err";
            // The error file is the run's lock, taken before the purge list is read.
            err = archs::LockRunFile(errName);
            if (!err) return fail(ARCHS_NO_FILE_WRITE, "Error in creating error file " + errName);
            // Read where it is replaced afterwards, so no purge list elsewhere outlives the run.
            prg = os::OpenFile(prgName, "r");
            if (!prg) return fail(ARCHS_NO_FILE_READ, "Cannot open file " + prgName + " for reading");
            if (ARCH_CalcFileSize(prg) <= 0) return fail(ARCHS_EMPTY, "Purge file " + prgName + " is empty");
            archs::CopiedLines purged = archs::RunCopies(kPurgeRun, identifier, databases);
            std::set<std::string> lines;   // and the entries of earlier runs, done with now
            for (const auto& entry : purged) lines.insert(entry.first);
            std::string line;
            while (archs::ReadLine(prg, line)) {
                PurgeLine(line, identifier, purged, err);
                lines.insert(line);
            }
            std::fclose(prg);
            prg = nullptr;
            // The failures could not all be kept: the purge file stays whole for another run.
            if (!archs::Sync(err)) return fail(ARCHS_WRITE_FAILED, "Error in writing to error file " + errName);
            int renamed = ARCH_DeleteArchFileAndRenameTempFile(prgName.c_str(), errName.c_str());
            if (renamed != 0 && renamed != ARCH_RENAMED)
                ErrorLog(ARCHS_NO_PATH, "ARCH", "Error file %s could not be renamed to %s", errName.c_str(), prgName.c_str());
            else
                archs::ForgetRunCopies(kPurgeRun, identifier, databases, lines);
            return 0;
        },
        [&] {
            if (prg) std::fclose(prg);
            prg = nullptr;
            // The purge list stays whole for a later run, which tries every line again.
            if (err) archs::RemoveHeld(err, errName, false);
        });
    if (err) std::fclose(err);   // the lock goes last
    return rc;
}
