// The purge of Notes attachments: every attachment of "<identifier>.prg" is deleted from the
// database its record names; deletions that fail stay in the purge file with status "PURGFAIL".
#include <cstdio>
#include <string>

#include "annex/annexd/archs.h"
#include "annex/annexd/archs_internal.h"
#include "platform/os/os.h"

namespace {

void PurgeLine(const std::string& line, FILE* err) {
    ArchiveRecord* record = ARCH_ParseOneRecFromFile(line.c_str());
    if (!record) {
        archs::Log(ARCHS_NOT_PARSED, "ARCH", "Error in reading attachment data ");
        return;
    }
    std::string db = archs::Text(record, archs::kDatabase), id = archs::Text(record, archs::kObjectId);
    if (NSFSTORE_DeleteAttchtGivenPath(db.c_str(), id.c_str()) != 0) {
        archs::SetText(record, archs::kStatus, "PURGFAIL");
        ARCH_WriteToFile(err, record);
        std::fflush(err);
        archs::Log(ARCHS_COPY_FAILED, "ARCHS", "Error in purging attachment");
    }
    ARCH_FreeRecord(record);
}

}  // namespace

int ARCHS_PurgeNotesAttchts(const char* identifier, AttachmentDbList* databases) {
    ElogRecord rec;
    archs::Enter(&rec, nullptr, "ARCHS_PurgeNotesAttchts", "Purging open table attachments");
    FILE* prg = nullptr;
    FILE* err = nullptr;
    std::string errName;
    return ElogCatch(
        &rec,
        [&] {
            if (!databases) return archs::Fail(&rec, ARCHS_INVALID, "Invalid archive DBs received");
            if (!archs::ValidIdentifier(identifier)) return archs::Fail(&rec, ARCHS_INVALID, "Invalid identifier received");
            std::string prgName = std::string(identifier) + ".prg";
            // Read where it is replaced afterwards, so no purge list elsewhere outlives the run.
            prg = os::OpenFile(prgName, "r");
            if (!prg) return archs::Fail(&rec, ARCHS_NO_FILE_READ, "Cannot open file for reading");
            if (ARCH_CalcFileSize(prg) <= 0) return archs::Fail(&rec, ARCHS_EMPTY, "Purge file is empty");
            std::string name = std::string(identifier) + ".err";
            err = ARCH_CreateFile(name.c_str());
            if (!err) return archs::Fail(&rec, ARCHS_NO_FILE_WRITE, "Error in creating error file");
            errName = name;
            std::string line;
            while (archs::ReadLine(prg, line)) PurgeLine(line, err);
            std::fclose(prg);
            prg = nullptr;
            bool written = std::fclose(err) == 0;
            err = nullptr;
            if (!written) {
                // The failures could not all be kept: the purge file stays whole for another run.
                os::RemoveFile(errName);
                return archs::Fail(&rec, ARCHS_WRITE_FAILED, "Error in writing to error file");
            }
            int renamed = ARCH_DeleteArchFileAndRenameTempFile(prgName.c_str(), errName.c_str());
            if (renamed != 0 && renamed != ARCH_RENAMED) archs::Log(ARCHS_NO_PATH, "ARCH", "Error file could not be renamed");
            return 0;
        },
        [&] {
            if (prg) std::fclose(prg);
            if (err) {
                std::fclose(err);
                os::RemoveFile(errName);
            }
            prg = err = nullptr;
        });
}
