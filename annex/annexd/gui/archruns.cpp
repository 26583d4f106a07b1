// The runs behind the archive panels' execute buttons. Archive: the host stage writes the archive
// list "<ID>.ark" and has the host delete its rows, the Notes stage moves the listed attachments
// into the databases under "Archive To". Restore: the Notes stage brings a run back from
// "Restore From" into "Restore To" and writes "<ID>.rst", the host stage registers the unknown
// databases and gives the host the restored rows. Purge: the host stage writes "<ID>.prg" and
// has the host delete its index rows, the Notes stage deletes the listed attachments. Every
// outcome is shown to the user; the list files lie in the current directory.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexd/archive_sections.h"
#include "annex/annexd/archs.h"
#include "annex/annexd/gui/archgui.h"
#include "annex/annexd/gui/atmain.h"
#include "annex/annexd/restore_host.h"
#include "annex/annexdesk/archwfti.h"
#include "dkl/shell/dkl.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "utilbox/parse.h"
#include "wkres/wkres.h"

namespace {

constexpr const char* kNoSession = "Could not initialize the QUOR Session.";
constexpr const char* kNoIdentifier = "Please enter an identifier.";
constexpr const char* kSpaces = "An identifier cannot have intervening spaces.";
constexpr const char* kNoBox = "To execute at least one of the buttons needs to be checked.";
constexpr const char* kNoRecords = "No records were retrieved from the host.";
constexpr const char* kOverwriteSpaced = "%s\nFile already exists.\nWould you like to overwrite it ?";
constexpr const char* kOverwriteFile = "%s\nFile already exists.\nWould you like to overwrite it?";

// One panel's controls, found by name in the execute button's window.
struct Panel {
    void* window = nullptr;
    void* view = nullptr;
    void* status = nullptr;
    void* identifier = nullptr;
    bool first = false;    // the host stage's box
    bool second = false;   // the Notes stage's box
};

Panel S_Panel(void* button, const char* view, const char* status, const char* identifier, const char* first,
              const char* second) {
    Panel p;
    p.window = VOBJ_GetWindow(button);
    p.view = annexd::Find(p.window, view);
    p.status = annexd::Find(p.window, status);
    p.identifier = annexd::Find(p.window, identifier);
    void* a = annexd::Find(p.window, first);
    void* b = annexd::Find(p.window, second);
    p.first = a && BUT_IsOn(a);
    p.second = b && BUT_IsOn(b);
    return p;
}

void S_PanelStatus(const Panel& p, const char* text) {
    if (p.status) TED_SetText(p.status, text);
}

std::string S_WithPath(const char* format, const std::string& path) {
    std::string out = format;
    size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, path);
    return out;
}

// The identifier field's text checked and written back trimmed and upper-cased; empty when the
// run stops (the status line says why).
std::string S_Identifier(const Panel& p) {
    std::string text = p.identifier ? annexd::Text(p.identifier) : "";
    std::string buffer = text;
    int check = CheckIdentifier(buffer.data());
    buffer.resize(std::strlen(buffer.c_str()));
    if (check == -1) {
        S_PanelStatus(p, kNoIdentifier);
        return "";
    }
    if (check == 0) {
        S_PanelStatus(p, kSpaces);
        return "";
    }
    if (p.identifier && buffer != text) annexd::SetText(p.identifier, buffer);
    return buffer;
}

// The current directory, a slash and the file name; empty when the directory cannot be read.
std::string S_ListPath(const std::string& identifier, const char* extension) {
    char dir[4096];
    if (!::getcwd(dir, sizeof dir)) return "";
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    return path + identifier + extension;
}

// An existing list file may be replaced only after the question; true when the run may go on.
bool S_AgreesToReplace(const std::string& path, const char* question) {
    return !os::FileExists(path) || annexd::Ask(S_WithPath(question, path));
}

// As S_AgreesToReplace, the file removed at once when the user agrees.
bool S_MayReplace(const std::string& path, const char* question) {
    if (!S_AgreesToReplace(path, question)) return false;
    os::RemoveFile(path);
    return true;
}

void S_FreeDbList(AttachmentDbList* list) { ArchiveDbListFree(list); }

// The host stage shared by the archive and purge runs: the fetched records written to the list
// file. The file name (free with std::free), or null after the alert. The list of an earlier run
// goes only when there are records to take its place: it may name rows the host has already
// deleted (a delete of unknown outcome), which no later fetch brings back.
char* S_HostStage(HlLst* records, const std::string& identifier, const char* extension, const char* noFile,
                  const std::string& earlierList) {
    if (!records || HlLstGetCount(records) == 0) {
        annexd::Inform(kNoRecords);
        return nullptr;
    }
    os::RemoveFile(earlierList);
    char* file = ARCH_CreateArchiveFile(identifier.c_str(), extension, records);
    if (!file) {
        annexd::Inform(noFile);
        return nullptr;
    }
    return file;
}

// The start every run shares: status cleared, identifier checked, list path formed, a stage box
// required. False when the run stops here (the status line or an alert says why).
bool S_Begin(const Panel& p, QUORSESSION session, const char* extension, std::string& identifier, std::string& path) {
    if (!session) annexd::Inform(kNoSession);
    identifier = S_Identifier(p);
    if (identifier.empty()) return false;
    path = S_ListPath(identifier, extension);
    if (path.empty()) return false;
    if (!p.first && !p.second) {
        S_PanelStatus(p, kNoBox);
        return false;
    }
    return true;
}

// What tells the archive run from the purge run before their Notes stages.
struct ListRun {
    const char* extension;
    HlLst* (*fetch)(QUORSESSION, HlLst*);
    const char* noFile;
    ArchwftiDelete (*tellHost)(QUORSESSION);   // the host deletes the rows of the list
    const char* noDatabases;
    const char* noHostDelete;       // with the list file's path
    const char* hostDeleteUnknown;  // with the list file's path
};

// The archive and purge runs up to their Notes stage: the host stage when its box is checked,
// else the list file must exist; then the checked databases. `listFile` is the list file the
// Notes stage reads. Null when the run stops here (after the alert).
AttachmentDbList* S_ListStage(const Panel& p, QUORSESSION session, const ListRun& run, const std::string& identifier,
                              const std::string& path, std::string& listFile) {
    listFile = path;
    if (p.first) {
        if (!S_AgreesToReplace(path, p.second ? kOverwriteFile : kOverwriteSpaced)) return nullptr;
        HlLst* records = run.fetch(session, CurrentAppDbEntries(p.window));
        char* file = S_HostStage(records, identifier, run.extension, run.noFile, path);
        HlLstDestroy(records);
        if (!file) return nullptr;
        listFile = file;
        std::free(file);
        // Rows the host still holds must keep their attachments: without the host's deletion the
        // Notes stage does not run, and the list stays for a run that retrieves them again.
        // A delete of unknown outcome stops the run as well: the list is all that names the rows
        // should the host have deleted them.
        ArchwftiDelete deleted = run.tellHost(session);
        if (deleted != ArchwftiDelete::Deleted) {
            annexd::Inform(S_WithPath(deleted == ArchwftiDelete::Unknown ? run.hostDeleteUnknown : run.noHostDelete, listFile));
            return nullptr;
        }
        if (!p.second) {
            annexd::Inform("The attachment information has been stored in " + listFile);
            return nullptr;
        }
    } else if (!os::FileExists(path)) {
        annexd::Inform(S_WithPath("%s\nFile does not exist.", path));
        return nullptr;
    }
    AttachmentDbList* databases = ArchiveTreeBuildDbList(p.view, ArchiveTreeRoot(p.view));
    if (!databases || databases->count == 0) {
        S_FreeDbList(databases);
        annexd::Inform(run.noDatabases);
        return nullptr;
    }
    return databases;
}

const ListRun kArchiveRun{".ark", S_GetAttchtsForArchival, "Error occurred while creating an archive file.",
                          ARCHWFTI_DeleteMarkedForArchival,
                          "Please select the databases for attachments to be archived in.",
                          "The HALCYON Server could not delete the marked records, so nothing was archived.\nTheir "
                          "list is kept in %s; please run the archive again.",
                          "The HALCYON Server failed while deleting the marked records: it is not known whether they "
                          "were deleted, so nothing was archived.\nTheir list is kept in %s. Once the server works, run "
                          "the archive again; should it retrieve no records, archive from this list with \"Retrieve "
                          "records\" unchecked."};
const ListRun kPurgeRun{".prg", S_GetAttchtsForPurge, "Error occurred while creating a purge file.",
                        ARCHWFTI_DeleteMarkedForPurge,
                        "Please select the databases from which the attachments are to be purged.",
                        "The HALCYON Server could not delete the marked records, so nothing was purged.\nTheir list "
                        "is kept in %s; please run the purge again.",
                        "The HALCYON Server failed while deleting the marked records: it is not known whether they "
                        "were deleted, so nothing was purged.\nTheir list is kept in %s. Once the server works, run "
                        "the purge again; should it retrieve no records, purge from this list with \"Retrieve "
                        "records\" unchecked."};

// The section nodes of the Restore tree: its first and last child.
TVIEW_Node* S_RestoreSection(void* view, int relation) {
    TVIEW_Node* root = ArchiveTreeRoot(view);
    return root ? TVIEW_GetRelative(view, root, relation, 0) : nullptr;
}

// The restored records of a run given to the host: unknown databases registered, local records
// dropped, ids refreshed, rows sent. 0 done; else which step failed (1 register, 2 all local,
// 3 send).
int S_UpdateHost(HlLst* records, QUORSESSION session) {
    if (RestoreUpdateHostDbList(records) != 1) return 1;
    RestoreDropLocalRecords(records);
    if (HlLstGetCount(records) == 0) return 2;
    RestoreRefreshDbIds(records);
    if (!session) return 3;
    // The sender destroys the list it was given when it fails after starting: it gets its own
    // list of the same records, which stay ours.
    HlLst* shallow = HlLstCreate();
    for (HlLstElt* node = records->head; shallow && node; node = node->next) HlLstAdd(shallow, node->data);
    if (!shallow) return 3;
    int sent = ARCHWFTI_SendAttchtsForRestore(shallow, session);
    if (sent) HlLstDestroy(shallow);
    return sent ? 0 : 3;
}

}  // namespace

int CheckIdentifier(char* text) {
    if (!text || ParseIsStrSpaces(text)) return -1;
    size_t end = std::strlen(text);
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    text[end] = '\0';
    size_t start = 0;
    while (text[start] && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    if (start) std::memmove(text, text + start, end - start + 1);
    for (char* c = text; *c; ++c) {
        if (std::isspace(static_cast<unsigned char>(*c))) {
            annexd::Inform("Please reenter the identifier without intervening spaces.");
            return 0;
        }
    }
    // The archive log's record, the host's field and the run's file names take the identifier whole
    // in 8 bytes: a longer one is refused here, before any stage runs.
    std::string identifier = os::Utf8Upper(text);
    if (!os::Utf8Fits(identifier, 8, 8)) {
        annexd::Inform("The identifier can be at most 8 characters long (fewer when they are not plain letters and digits).");
        return 0;
    }
    std::memcpy(text, identifier.c_str(), identifier.size() + 1);
    return 1;
}

// ---- Archive ------------------------------------------------------------------------------------

void ArchiveRun(void* button) {
    Panel p = S_Panel(button, "ArchTView", "StatusBar", "ArchIdentifier", "ArchRetrieveRecords", "ArchArchive");
    S_PanelStatus(p, "");
    QUORSESSION session = CurrentAppSession();
    std::string identifier, path, archiveFile;
    if (!S_Begin(p, session, kArchiveRun.extension, identifier, path)) return;
    AttachmentDbList* databases = S_ListStage(p, session, kArchiveRun, identifier, path, archiveFile);
    if (!databases) return;
    annexd::Wait(p.window, 1);
    int result = ARCHS_ArchiveToDB(identifier.c_str(), databases);
    annexd::Wait(p.window, 0);
    if (result == 0 && os::FileExists(archiveFile))
        annexd::Inform(S_WithPath("Some records could not be archived.\nInformation on them can be retrieved from\nFile : %s", path));
    else if (result == 0)
        annexd::Inform("Archiving completed. Please check the error log for errors. ");
    else if (result == ARCHS_EMPTY)
        annexd::Inform(S_WithPath("%s\nFile is empty.", archiveFile));
    else
        annexd::Inform("Error occurred while archiving attachments. Please check the error log for errors.");
    S_FreeDbList(databases);
}

// ---- Restore ------------------------------------------------------------------------------------

void RestoreRun(void* button) {
    Panel p = S_Panel(button, "RestoreTView", "RestoreStatusBar", "RestoreIdentifier", "RestUpdateRecords", "Restore");
    QUORSESSION session = CurrentAppSession();
    S_PanelStatus(p, "");
    std::string identifier, path;
    if (!S_Begin(p, session, ".rst", identifier, path)) return;

    if (!p.second) {   // host stage only
        if (!os::FileExists(path))
            return annexd::Inform(S_WithPath("%s\nFile does not exist.\nPlease verify the file path and name.", path));
        HlLst* records = ARCH_CreateRestoreList(identifier.c_str());
        if (!records) return annexd::Inform("No attachment information was retrieved.");
        if (HlLstGetCount(records) == 0) {
            HlLstDestroy(records);
            return annexd::Inform("No records were read from the file");
        }
        switch (S_UpdateHost(records, session)) {
        case 1: annexd::Inform("Error occurred while updating host database list"); break;
        case 2: annexd::Inform("Attachments restored to local databases cannot be updated."); break;
        case 3: annexd::Inform("Error occurred while updating host attachment list"); break;
        default:
            os::RemoveFile(path);
            annexd::Inform("Attachment information has been updated. Please check the error log for any errors.");
        }
        HlLstDestroy(records);
        return;
    }

    if (!S_MayReplace(path, kOverwriteSpaced)) return;
    AttachmentDbList* from = ArchiveTreeBuildDbList(p.view, S_RestoreSection(p.view, TVIEW_FIRST_CHILD));
    AttachmentDbList* to = ArchiveTreeBuildDbList(p.view, S_RestoreSection(p.view, TVIEW_LAST_CHILD));
    if (!from || !to || from->count == 0 || to->count == 0) {
        S_FreeDbList(from);
        S_FreeDbList(to);
        return annexd::Inform("Please select the databases for restoring attachments.");
    }
    annexd::Wait(p.window, 1);
    char* file = ARCHS_RestoreToDB(identifier.c_str(), to, from);
    annexd::Wait(p.window, 0);
    S_FreeDbList(from);
    S_FreeDbList(to);
    if (!p.first) {
        if (!file) annexd::Inform("Error occurred while restoring attachments to working databases");
        else annexd::Inform(std::string("The attachments have been restored. The information has been stored in ") + file);
        std::free(file);
        return;
    }
    if (!file) return annexd::Inform("Error while restoring attachments to working databases");
    HlLst* records = ARCH_CreateRestoreList(identifier.c_str());
    if (!records) {
        annexd::Inform("Null data received");
    } else if (HlLstGetCount(records) == 0) {
        annexd::Inform("No records were read from the file");
    } else if (S_UpdateHost(records, session) != 0) {
        annexd::Inform("Attachments have been restored but could not be updated.");
    } else {
        os::RemoveFile(file);
        annexd::Inform("Attachments have been restored and updated. Please check the error log for any errors.");
    }
    HlLstDestroy(records);
    std::free(file);
}

int RestoreFindDbId(ArchiveRecord* record) {
    void* mainWindow = WMGR_GetMainWin();
    return mainWindow ? RestoreFindDbIdIn(record, CurrentAppDbEntries(mainWindow)) : 0;
}

int RestoreUpdateHostDbList(HlLst* records) {
    void* mainWindow = WMGR_GetMainWin();
    return RestoreUpdateHostDbListIn(records, mainWindow ? CurrentAppDbEntries(mainWindow) : nullptr, CurrentAppSession());
}

void RestoreRefreshDbIds(HlLst* records) {
    void* mainWindow = WMGR_GetMainWin();
    if (!mainWindow) return;
    void* box = annexd::Find(mainWindow, "AppName");
    // The refresh shows the first application; the run's application is shown again afterwards.
    int shown = box && CBOX_HasSel(box) ? CBOX_GetSelIndex(box) : -1;
    ATMAIN_RefreshDBCatalog(mainWindow, box);
    if (box && shown >= 0) {
        CBOX_GoToIndex(box, shown);
        CBOX_SelectCur(box);
    }
    RestoreSetDbIds(records, CurrentAppDbEntries(mainWindow));
}

// ---- Purge --------------------------------------------------------------------------------------

void PurgeRun(void* button) {
    Panel p = S_Panel(button, "PurgeTView", "PurgeStatusBar", "PurgeFile", "PurgeRetrieve", "Purge");
    S_PanelStatus(p, "");
    QUORSESSION session = CurrentAppSession();
    std::string identifier, path, purgeFile;
    if (!S_Begin(p, session, kPurgeRun.extension, identifier, path)) return;
    AttachmentDbList* databases = S_ListStage(p, session, kPurgeRun, identifier, path, purgeFile);
    if (!databases) return;
    annexd::Wait(p.window, 1);
    int result = ARCHS_PurgeNotesAttchts(identifier.c_str(), databases);
    annexd::Wait(p.window, 0);
    const char* some = p.first ? "Some records could not be purged.\nInformation on them can be retrieved from\nFile : %s"
                               : "Some records could not be purged.\nInformation on them can be retrieved in\nFile : %s";
    if (result == 0 && os::FileExists(purgeFile)) annexd::Inform(S_WithPath(some, path));
    else if (result == 0) annexd::Inform("Purging completed successfully.");
    else if (result == ARCHS_EMPTY) annexd::Inform(S_WithPath("%s\nFile is empty.", path));
    else annexd::Inform("Error occurred while purging open attachments.");
    S_FreeDbList(databases);
}
