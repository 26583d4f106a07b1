// The Archive, Restore and Purge panels' Execute buttons: the checks before a flow, its two
// steps in the panel's order, the questions, alerts, status texts and message-log entries.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <string>

#include "annex/annexdesk/arch_internal.h"
#include "annex/annexdesk/archc.h"
#include "annex/annexdesk/archwfti.h"
#include "annex/annexdesk/console.h"
#include "annex/annexdesk/console_bits.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "utilbox/mslog.h"

namespace {

using console_bits::S_Alert;
using console_bits::S_Find;
using console_bits::S_Format;
using console_bits::S_On;

// Runs the Archive, Restore and Purge flows behind the three Execute buttons. S_ExecuteNfy gets
// the host session and the database connection that the checked steps need, then calls the panel's
// flow, which validates the field and runs one step or both. The two steps of a flow meet in a
// list file on disk: one writes it and the other reads it, so either can be run alone later.
// Archive and Purge go from host to file to database, Restore from database to file to host. A
// second step runs only after the first returned 0.
constexpr const char* kNoButton = "At least one of the buttons needs to be checked.";

// Runs the question and releases it, so an alert must not be used again after it was passed in.
int S_Ask(ALRTW_Alert* alert) {
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return answer;
}

void S_Status(void* window, const char* text) {
    if (void* status = S_Find(window, "Status_Bar")) TED_SetText(status, text);
}

// The current text of "AppName": the source of every message-log entry.
std::string S_Source() {
    void* box = S_Find(WMGR_GetMainWin(), "AppName");
    // Without a box or a selection the source is an empty text, and the entry is still logged.
    const char* text = box && CBOX_HasSel(box) ? CBOX_GetCurText(box) : nullptr;
    return text ? text : "";
}
// The text goes in as an argument of "%s", so a percent sign in a path or a host message is not
// read as a format.
void S_Log(int level, const std::string& text) { MSLogMessage(level, S_Source().c_str(), "%s", text.c_str()); }

void S_Wait(bool on) {
    // Each call with true needs a matching call with false before an alert is shown or the flow
    // returns.
    WMGR_SetWaitState(nullptr, on ? 1 : 0);
    // Events are flushed only when the wait begins, before the long call that follows blocks the
    // event loop.
    if (on) EVT_Flush();
}

// Logs every failed record by its object id and the host's text for its status.
void S_LogFailures(const char* flow, HlLst* failed) {
    // A null list counts as empty and logs nothing.
    for (HlLstElt* node = failed ? failed->head : nullptr; node; node = node->next) {
        auto* record = static_cast<ArchiveRecord*>(node->data);
        // The host text is owned here and may be null; the entry is then written with an empty
        // reason.
        char* text = S_GetHostErrorText(record->status);
        S_Log(MS_WARN, S_Format("%s : Failed for Id - %s due to %s ", flow, record->OBJECT_ID, text ? text : ""));
        if (text) PTR_Dispose(text);
    }
}

// The destroy function ties the records to the list, so callers release both with one
// HlLstDestroy. Returns null when the list cannot be created.
HlLst* S_FailureList() {
    HlLst* list = HlLstCreate();
    if (list) HlLstSetDestroyFunc(list, ARCH_RecordDestroyFunc);
    return list;
}

// The overwrite question for an existing list: true when the flow may go on. The list is replaced
// only once the host gives records to take its place: it may name rows the host has already
// deleted (a delete of unknown outcome), which no later retrieve brings back.
bool S_MayOverwrite(const std::string& path, bool blankBeforeMark = true) {
    // Without an existing file there is nothing to lose, and no question is asked.
    if (!os::FileExists(path)) return true;
    const char* format = blankBeforeMark ? "%s\nFile already exists.\nWould you like to overwrite it ?"
                                         : "%s\nFile already exists.\nWould you like to overwrite it?";
    return S_Ask(ALRTW_DefQuestionAlrtW(S_Format(format, path.c_str()).c_str())) == ALRTW_YES;
}

// The checked identifier (or, with `path`, the purge path, its case kept) of a panel's field;
// empty after the status text.
std::string S_Identifier(void* window, const char* field, bool path = false) {
    S_Status(window, "");
    void* ted = S_Find(window, field);
    const char* current = ted ? TED_GetText(ted) : nullptr;
    std::string text = current ? current : "";
    // The check works in place on the buffer. A 3-character entry gets 9 bytes and a 20-character
    // one 21, so there are always at least 8 characters and a terminator.
    text.resize(std::max<size_t>(text.size(), 8) + 1, '\0');   // room for the upper-case form
    int check = S_CheckIdentifier(text.data(), !path);
    // Cuts the padding off again at the first null, so that the length matches the text and
    // empty() works for the callers.
    text.resize(std::char_traits<char>::length(text.c_str()));
    if (check == -1) S_Status(window, "Please enter an identifier.");
    else if (check == 0) S_Status(window, "An identifier cannot have intervening spaces.");
    // Any result but 1 becomes an empty string, which the three flows take as the signal to stop.
    return check == 1 ? text : std::string();
}

// The working directory's path of the identifier's file, or "" when it cannot be read.
std::string S_LocalPath(const std::string& identifier, const char* extension) {
    std::string dir = arch::WorkDir();
    if (dir.empty()) return dir;
    // A slash is added only when missing: "/work" and "/work/" both lead to "/work/JOB1.ark" for
    // the identifier JOB1 and the extension ".ark".
    if (dir.back() != '/') dir += '/';
    return dir + identifier + extension;
}

}  // namespace

// Tells the user, and the log, a host stage whose deletion of the marked records did not happen
// for sure: refused, or of unknown outcome (the list file is kept for the next run either way).
// run is "archive" or "purge", done its past ("archived"), tag the log's ("Archive").
void S_TellDeleteNotDone(ArchwftiDelete deleted, const char* run, const char* done, const char* tag, const char* file) {
    // An unknown outcome gets longer advice, since the next retrieve may find nothing: the kept
    // file can then be the only list of those records, and the user is told how to go on from it.
    if (deleted == ArchwftiDelete::Unknown) {
        S_Alert(S_Format("The HALCYON Server failed while deleting the marked records: it is not known whether they "
                         "were deleted, so nothing was %s.\nTheir list is kept in %s. Once the server works, run "
                         "the %s again; should it retrieve no records, %s from this list with \"Retrieve "
                         "records from the host\" unchecked.", done, file, run, run));
        // Both outcomes are logged as errors with the file's name, so that the list can be found
        // later. A completed deletion passes through without a message.
        S_Log(MS_ERROR, S_Format("%s : File created %s; it is not known whether the marked records were deleted.", tag, file));
    } else if (deleted == ArchwftiDelete::Refused) {
        S_Alert(S_Format("The HALCYON Server could not delete the marked records, so nothing was %s.\nTheir list "
                         "is kept in %s; please run the %s again.", done, file, run));
        S_Log(MS_ERROR, S_Format("%s : File created %s; the marked records were not deleted.", tag, file));
    }
}

// Fetches the records marked for archiving, writes them to the list file, and only then has the
// host delete them. That order matters: a failure before the file exists must leave the records on
// the host. Returns 0 when all three steps succeeded; every other result stops the combined flow
// before the database step.
int S_RetrieveForArchive(void* box, QUORSESSION session, const char* identifier, int quiet) {
    // The comma shows the alert first and then returns 383.
    if (!box) return S_Alert("Bad parameters received."), 383;
    if (!session) return S_Alert("QUOR Session not initialized."), 383;
    if (!identifier) return 383;
    HlLst* list = S_GetAttchtsForArchival(session, nullptr);
    // A missing list and an empty one are treated alike, but only the latter has to be destroyed.
    if (!list || HlLstGetCount(list) == 0) {
        if (list) HlLstDestroy(list);
        S_Alert("No records were retrieved from the HALCYON Server.");
        S_Log(MS_INFO, "Archive : No records retrieved from the HALCYON Server.");
        return 323;
    }
    S_Log(MS_INFO, S_Format("Archive : %d records retrieved from HALCYON Server.", HlLstGetCount(list)));
    // Removed only now, after the host has given records, so an empty retrieve leaves the earlier
    // list untouched.
    os::RemoveFile(std::string(identifier) + ".ark");   // the earlier list the user agreed to replace
    char* name = ARCH_CreateArchiveFile(identifier, ".ark", list);
    // Returning here skips the deletion on the host, so the records can be retrieved again.
    if (!name) {
        HlLstDestroy(list);
        S_Alert("Error occurred while creating archive file.\nMarked records will not be deleted from ATSS.");
        return 62;
    }
    // Rows the host still holds must keep their attachments: without the host's deletion the
    // archive does not go on, and the list stays for a run that retrieves them again.
    ArchwftiDelete deleted = ARCHWFTI_DeleteMarkedForArchival(session);
    S_TellDeleteNotDone(deleted, "archive", "archived", "Archive", name);
    // The file is kept on purpose; only the name and the list in memory are released.
    if (deleted != ArchwftiDelete::Deleted) {
        std::free(name);
        HlLstDestroy(list);
        return ARCH_DELETE_FAILED;
    }
    // The combined flow passes quiet as 1 to skip this alert and go straight on; the log entry is
    // written in both cases.
    if (!quiet) S_Alert(std::string("Attachment information is stored in ") + name);
    S_Log(MS_INFO, S_Format("Archive : File created %s.", name));
    // The name comes from ARCH_CreateArchiveFile as plain C memory and is released with free,
    // unlike the kit strings that go to PTR_Dispose.
    std::free(name);
    HlLstDestroy(list);
    return 0;
}

// Sends the list file's records to the attachments database and reports the outcome. The failed
// list is owned here and is destroyed on each way out.
void S_ArchiveFromFile(const char* identifier, AnnexConnection* connection) {
    HlLst* failed = S_FailureList();
    if (!failed) return S_Alert("Memory allocation failure.");
    int archived = 0, total = 0;
    S_Wait(true);
    // The 0 asks for an identifier that is not yet in use; ARCHC_ATSS_EXISTS comes back when it
    // is.
    int code = ARCHC_SecondPhaseArchive(identifier, 0, &archived, &total, failed, connection);
    S_Wait(false);
    if (code == ARCHC_ATSS_EXISTS) {
        int answer = S_Ask(ALRTW_DefAskAlrtW("This identifier already exists.\nWould you like to use the same identifier "
                                             "for this session of archiving too?"));
        // Any answer but yes ends the flow quietly, with the list file left for a later run.
        if (answer != ALRTW_YES) return (void)HlLstDestroy(failed);
        S_Wait(true);
        // The second try passes 1 to accept the existing identifier, and its code replaces the
        // first one for the branches below.
        code = ARCHC_SecondPhaseArchive(identifier, 1, &archived, &total, failed, connection);
        S_Wait(false);
    }
    if (code == 0) {
        S_Log(MS_INFO, S_Format("Archive : %d records archived.", archived));
        S_Alert("Archiving completed successfully");
    } else if (code == ARCHC_BAD_RECORDS) {
        // With 8 records in total, 8 failures give the first text and 3 failures give the second.
        const char* lead = HlLstGetCount(failed) == total ? "Records could not be archived." : "Some records could not be archived.";
        S_Alert(S_Format("%s\nRecord information is stored in %s.ark.\nPlease check the Attachments Console log for errors.",
                         lead, identifier));
        S_Log(MS_WARN, S_Format("Archive : %d out of %d records retrieved were archived.", archived, total));
        // The summary comes first in the log, then one entry for each failed record.
        S_LogFailures("Archive", failed);
    } else if (code == ARCH_WRITE_FAILED) {
        S_Alert("No records were archived.\nPlease verify that correct data has been retrieved from the host.");
        S_Log(MS_WARN, "Archive : No records archived.");
    } else if (code == ARCHC_NOTHING_TO_ARCHIVE) {
        S_Log(MS_WARN, "Archive : ATSS records retrieved do not have the correct status.");
        S_Alert(S_Format("No records were found marked for archiving in the file %s.ark.", identifier));
    } else if (code == ARCHC_NO_RECORDS) {
        S_Alert("No records were archived.\nFile is empty.");
    } else if (code != ARCHC_ATSS_EXISTS) {
        // Records the attachments database may already hold are kept in the recovery file: say where.
        std::string recovery = std::string(identifier) + ".log";
        std::string text = "Error occurred while trying to archive the file\nin the Object Attachments database.";
        // The recovery file is mentioned only when it exists, so the user is not sent to look for
        // a missing one.
        if (os::FileExists(recovery)) text += "\nThe records sent are kept in " + recovery + ".";
        S_Alert(text.c_str());
        S_Log(MS_WARN, "Archive : File containing record data not archived.");
    }
    HlLstDestroy(failed);
}

void S_ExecuteArchive(void* button, QUORSESSION session, AnnexConnection* connection) {
    void* w = VOBJ_GetWindow(button);
    std::string identifier = S_Identifier(w, "ArchIdentifier");
    // S_Identifier has already put the reason in the status bar, so the flow just ends.
    if (identifier.empty()) return;
    std::string path = S_LocalPath(identifier, ".ark");
    if (path.empty()) return;
    bool retrieve = S_On(w, "Retrieve"), archive = S_On(w, "ArchiveAttachments");
    void* box = S_Find(w, "AppName");
    if (retrieve && !archive) {
        if (S_MayOverwrite(path)) S_RetrieveForArchive(box, session, identifier.c_str(), 0);
    } else if (archive && !retrieve) {
        // The archive step alone depends on a list from an earlier retrieve.
        if (!os::FileExists(path)) return S_Alert(S_Format("%s\nFile does not exist.", path.c_str()));
        S_ArchiveFromFile(identifier.c_str(), connection);
    } else if (retrieve && archive) {
        // The overwrite question comes before any host call, so a refusal changes nothing on
        // either side.
        if (!S_MayOverwrite(path, false)) return;
        // The database step needs both a written file and a confirmed deletion on the host, which
        // is what 0 stands for.
        if (S_RetrieveForArchive(box, session, identifier.c_str(), 1) != 0) return;
        S_ArchiveFromFile(identifier.c_str(), connection);
    } else {
        S_Status(w, kNoButton);
    }
}

// Fetches the identifier's attachments from the database into a ".rst" file. The result is 0 when
// the caller may go on; otherwise it carries an error code or the user's answer, so callers
// compare it with 0 only.
int S_RestoreToFile(const char* identifier, AnnexConnection* connection) {
    if (!WMGR_GetMainWin()) return 383;
    HlLst* failed = S_FailureList();
    if (!failed) return 660;
    int restored = 0, total = 0;
    S_Wait(true);
    int code = ARCHC_RestoreOracleAttchts(identifier, &restored, &total, failed, connection);
    S_Wait(false);
    // Starts as the routine's code; the branches that ask a question replace it with the answer.
    int answer = code;
    if (code == 0) {
        S_Log(MS_INFO, S_Format("Restore : %d records restored.", restored));
    } else if (code == ARCHC_NO_RECORDS) {
        answer = S_Ask(ALRTW_DefAskAlrtW(
            "The restore file is empty.\nWould you like to delete it from the Object Attachments database ? "));
        // The identifier is deleted from the database only on a clear yes.
        if (answer == ALRTW_YES) ARCH_DeleteArchiveIdentifier(identifier, connection);
        S_LogFailures("Restore", failed);
    } else if (code == ARCH_NO_FILE_WRITE) {
        S_Alert("Restore file containing the restored record information could not be created.");
    } else if (code == ARCHC_ATSS_EXISTS) {
        // The code that means a duplicate in the archive flow is reported here as an identifier
        // that is not in the database.
        S_Alert("The restore identifier does not exist in the Object Attachments database.");
    } else if (code == ARCHC_BAD_RECORDS || code == ARCHC_SOME_NOT_RESTORED) {
        // Compares failures with the total to tell a complete failure from a partial one: 5 of 5
        // offers no update, 2 of 5 leads to the question.
        bool allFailed = HlLstGetCount(failed) == total;
        if (allFailed) {
            S_Alert("Records were not restored.\nPlease check the Attachments Console log for errors.");
            S_Log(MS_WARN, "Restore : No records restored.");
        } else {
            answer = S_Ask(ALRTW_DefAskAlrtW("Some records were not restored.\nUse the same identifier to restore them at "
                                             "a later date.\nWould you like to update those which got restored ?"));
            S_Log(MS_WARN, S_Format("Restore : %d out of %d records were restored.", restored, total));
        }
        S_LogFailures("Restore", failed);
        // With 2 of 5 records failed and a yes, the result becomes 0 and the caller goes on with
        // the 3 restored ones. When all failed, the original code is returned so that the caller
        // stops.
        if (HlLstGetCount(failed) > 0 && !allFailed && answer == ALRTW_YES) answer = 0;
        else if (allFailed) answer = code;
    } else {
        S_Alert("Error occurred while restoring attachments");
    }
    HlLstDestroy(failed);
    return answer;
}

namespace {

// Sends the restore file's records to the host; the file is deleted once they are there.
void S_UpdateFromFile(const std::string& identifier, const std::string& path, QUORSESSION session, const char* success,
                      const char* successLog, const std::string& noData) {
    // The list is built from the file and not from memory, so this step works the same after a
    // fresh restore and in a later run.
    HlLst* list = ARCH_CreateRestoreList(identifier.c_str());
    if (!list || HlLstGetCount(list) == 0) {
        if (list) HlLstDestroy(list);
        S_Alert(noData);
        S_Log(MS_INFO, "Restore : Update failed as no data read from file.");
        return;
    }
    // Taken before the send, while the list is certain to exist; the log entry below needs it.
    int count = HlLstGetCount(list);
    // On failure the restore file stays on disk, so the update can be repeated from it.
    if (!ARCHWFTI_SendAttchtsForRestore(list, session)) {
        // The update routine has freed the list itself.
        S_Alert("Error occurred while updating HALCYON Server.");
        S_Log(MS_INFO, "Restore : No records updated to the HALCYON Server.");
        return;
    }
    S_Alert(success);
    // successLog must contain exactly one %d, which receives the count.
    S_Log(MS_INFO, S_Format(successLog, count));
    // Removed only after the host has accepted the records; deleting it earlier would lose the
    // only list of what to update.
    os::RemoveFile(path);
    HlLstDestroy(list);
}

}  // namespace

void S_ExecuteRestore(void* button, QUORSESSION session, AnnexConnection* connection) {
    void* w = VOBJ_GetWindow(button);
    std::string identifier = S_Identifier(w, "Restore_Identifier");
    if (identifier.empty()) return;
    std::string path = S_LocalPath(identifier, ".rst");
    if (path.empty()) return;
    bool restore = S_On(w, "Restore_Attchts"), update = S_On(w, "Update");
    if (update && !restore) {
        // An update alone depends on the file that an earlier restore wrote.
        if (!os::FileExists(path))
            return S_Alert(S_Format("%s\nFile does not exist.\nPlease verify the file path and name.", path.c_str()));
        S_UpdateFromFile(identifier, path, session, "Attachment information has been updated on HALCYON Server.",
                         "Restore : %d records updated on the HALCYON Server.",
                         S_Format("%s\nFile does not contain any attachment information.", path.c_str()));
    } else if (restore && !update) {
        // The restore runs only if overwriting is allowed, and messages about its failure have
        // already been shown inside it.
        if (!S_MayOverwrite(path) || S_RestoreToFile(identifier.c_str(), connection) != 0) return;
        std::string name = identifier + ".rst";
        S_Alert(S_Format("Attachments have been restored and information saved in %s.", name.c_str()));
        S_Log(MS_INFO, S_Format("Restore : File created %s.", name.c_str()));
    } else if (restore && update) {
        // The update follows only a restore that returned 0, which includes a partial one the user
        // agreed to continue with.
        if (!S_MayOverwrite(path) || S_RestoreToFile(identifier.c_str(), connection) != 0) return;
        S_UpdateFromFile(identifier, path, session, "Attachments have been restored and updated on the HALCYON Server.",
                         "Restore : %d records restored and updated on the HALCYON Server.",
                         S_Format("%s\nFile does not contain any attachment data.", path.c_str()));
    } else {
        S_Status(w, kNoButton);
    }
}

// Works in the same order as S_RetrieveForArchive: retrieve, write the file, then delete on the
// host. Here the path is the caller's and may lie outside the working directory. Returns 0 only
// when the deletion is confirmed.
int S_RetrieveForPurge(void* box, QUORSESSION session, const char* path, int quiet) {
    if (!box) return S_Alert("Bad parameters received."), 383;
    if (!session) return S_Alert("QUOR Session not initialized."), 383;
    if (!path) return 383;
    HlLst* list = S_GetAttchtsForPurge(session, nullptr);
    if (!list || HlLstGetCount(list) == 0) {
        if (list) HlLstDestroy(list);
        S_Alert("No records were retrieved from the HALCYON Server.");
        S_Log(MS_INFO, "Purge : No records retrieved from the HALCYON Server.");
        return 323;
    }
    S_Log(MS_INFO, S_Format("%d records retrieved for purging from HALCYON Server.", HlLstGetCount(list)));
    // A nonzero result returns before the deletion, so the marked records stay on the host.
    if (ARCH_CreatePurgeFile(path, list, nullptr) != 0) {
        HlLstDestroy(list);
        S_Alert("Purge file could not be created. Try purging again later.\nMarked ATIX records will not be deleted.");
        S_Log(MS_INFO, S_Format("Purge : File %s not created.", path));
        return 62;
    }
    ArchwftiDelete deleted = ARCHWFTI_DeleteMarkedForPurge(session);
    S_TellDeleteNotDone(deleted, "purge", "purged", "Purge", path);
    // As in the archive flow, an unconfirmed deletion keeps the file but stops the purge of the
    // database.
    if (deleted != ArchwftiDelete::Deleted) {
        HlLstDestroy(list);
        return ARCH_DELETE_FAILED;
    }
    if (!quiet) S_Alert(std::string("Attachment information is stored in ") + path);
    S_Log(MS_INFO, S_Format("Purge : File created %s.", path));
    HlLstDestroy(list);
    return 0;
}

// Purges the attachments named in the file from the database, and reports by the code together
// with the number of collected failures.
void S_PurgeFromFile(const char* path, AnnexConnection* connection) {
    HlLst* failed = S_FailureList();
    if (!failed) return S_Alert("Memory allocation failure.");
    int total = 0;
    S_Wait(true);
    int code = ARCHC_PurgeAttchts(connection, &total, path, failed);
    S_Wait(false);
    // Read before the list is destroyed, as both the branch choice and the log entry use it.
    int failures = HlLstGetCount(failed);
    // This branch needs at least one collected record; the same code with an empty list falls
    // through to the general message at the end.
    if (code == ARCHC_BAD_RECORDS && failures > 0) {
        S_Alert(S_Format("Some records were not purged.\nRecord informations is stored in %s.\nPlease check the "
                         "Attachments Console log for further information on errors.", path));
        S_Log(MS_WARN, S_Format("Purge : %d out of %d records were not purged.", failures, total));
        S_LogFailures("Purge", failed);
    } else if (code == ARCH_NOT_PARSED) {
        S_Alert("No records were retrieved for purging from the file.");
        S_Log(MS_WARN, "Purge : No records purged.");
    } else if (code == 0) {
        S_Alert("Purge completed successfully.");
        S_Log(MS_INFO, S_Format("Purge : %d records purged.", total));
    } else {
        S_Alert("All the attachments could not be purged.");
        S_Log(MS_INFO, "Purge : Not all records purged.");
    }
    HlLstDestroy(failed);
}

void S_ExecutePurge(void* button, QUORSESSION session, AnnexConnection* connection) {
    void* w = VOBJ_GetWindow(button);
    // The last argument marks the field as a path, so its case is kept.
    std::string typed = S_Identifier(w, "Purge_File", true);
    if (typed.empty()) return;
    std::string path = typed;
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    // The dot must come after the last slash to start an extension. "/data/v1.2/list" has its only
    // dot in a directory, so ".prg" is added; in "/data/list.prg" the path stays as typed.
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (!hasExtension) path += ".prg";
    else if (strcasecmp(path.c_str() + dot, ".prg") != 0) S_Alert("Purge files must have an extension of PRG.");
    bool retrieve = S_On(w, "Purge_Retrieve"), purge = S_On(w, "PurgeAttachments");
    void* box = S_Find(w, "AppName");
    if (retrieve && !purge) {
        if (S_MayOverwrite(path)) S_RetrieveForPurge(box, session, path.c_str(), 0);
    } else if (purge && !retrieve) {
        // The file is looked for under the completed path, so typing "list" finds "list.prg".
        if (!os::FileExists(path))
            return S_Alert(S_Format("%s\nFile does not exist.\nPlease verify the file path and name.", path.c_str()));
        S_PurgeFromFile(path.c_str(), connection);
    } else if (retrieve && purge) {
        // The conditions are evaluated left to right, so the host is not contacted when the user
        // declines to overwrite.
        if (!S_MayOverwrite(path) || S_RetrieveForPurge(box, session, path.c_str(), 1) != 0) return;
        S_PurgeFromFile(path.c_str(), connection);
    } else {
        S_Status(w, kNoButton);
    }
}

// The press of a panel's Execute button: the session and connection checks in the panel's order.
int S_ExecuteNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    void* w = VOBJ_GetWindow(button);
    std::string name = RES_GetName(button);
    // Describes one panel: its Execute button, the check buttons of its host and database steps,
    // which of the two is checked first, and the flow to call.
    struct Steps {
        const char* execute;
        const char* host;
        const char* annex;
        bool annexFirst;
        void (*flow)(void*, QUORSESSION, AnnexConnection*);
    } const steps[] = {{"Archive_Execute", "Retrieve", "ArchiveAttachments", false, S_ExecuteArchive},
                       {"Restore_Execute", "Update", "Restore_Attchts", true, S_ExecuteRestore},
                       {"Purge_Execute", "Purge_Retrieve", "PurgeAttachments", false, S_ExecutePurge}};
    for (const Steps& s : steps) {
        // The three names differ, so at most one entry runs for a press.
        if (name != s.execute) continue;
        if (name != "Archive_Execute") S_Status(w, "");
        // Only the steps that are on are prepared. With neither on, no session is opened and the
        // flow itself reports the missing choice after it has accepted the field.
        bool host = S_On(w, s.host), annex = S_On(w, s.annex);
        QUORSESSION session = nullptr;
        AnnexConnection* connection = nullptr;
        // Shows the alert through S_CheckAnnexConnection when there is no usable connection, and
        // sets connection only on success.
        auto checkAnnex = [&] {
            if (!S_CheckAnnexConnection(w)) return false;
            connection = S_CurrentConnection(w);
            return true;
        };
        // May connect the application to the host as a side effect, so it is called only when the
        // host step is on.
        auto getSession = [&] { return (session = S_GetAppSession(w)) != nullptr; };
        // Restore reads the database first, so a missing connection stops it before a host session
        // is opened; the other panels check the host first.
        if (s.annexFirst && annex && !checkAnnex()) return result;
        if (host && !getSession()) return result;
        if (!s.annexFirst && annex && !checkAnnex()) return result;
        // A step that is off leaves its argument null, so a flow must use session and connection
        // only under the matching check button.
        s.flow(button, session, connection);
    }
    return result;
}
