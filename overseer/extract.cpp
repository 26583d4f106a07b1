// The extract upload: an extract file goes to the host; when the host rejects records, its error
// records come back in place of the extract, become a text file of lines and are shown in the
// file viewer. Also the question alerts the upload asks with.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "overseer/extract.h"
#include "overseer/pci.h"
#include "overseer/tool.h"
#include "overseer/tool_bits.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

using tool_bits::ShowProgress;

// The error file is a run of records of this length with no line ends between them.
constexpr size_t kErrorRecordLength = 45;
// Limits of the viewer: further lines are dropped and longer lines are cut.
constexpr size_t kMaxViewerLines = 10000;
constexpr size_t kMaxViewerLineLength = 1499;

// Releases the alert after the answer, so the caller hands over a newly made one and must not use
// it again.
int S_AskAlert(ALRTW_Alert* alert, const char* text) {
    int answer = ALRTW_Process(alert, text);
    ALRTW_Release(alert);
    return answer;
}

void* g_viewer = nullptr;

int S_ViewerButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    WIN_EndModal(g_viewer, 0);
    return 1;
}

int S_ViewerListNfy(void* list, int event) {
    if (event == KEV_CELL_DRAW) {
        LBOX_Cell cell{};
        LBOX_GetEventCell(list, &cell);
        LBOX_DrawText(list, LBOX_GetText(list, cell.row, cell.col));
        return 1;
    }
    return LBOX_DefNfy(list, event);
}

}  // namespace

int Question_YesNoCancel(const char* text) {
    int answer = S_AskAlert(ALRTW_DefAskAlrtW(text), text);
    // Any answer other than yes or no counts as cancel.
    return answer == ALRTW_YES ? 1 : answer == ALRTW_NO ? 0 : -1;
}

int Question_YesNo(const char* text) {
    // Here any answer other than yes counts as no, so closing the question never starts the action
    // asked about.
    return S_AskAlert(ALRTW_DefQuestionAlrtW(text), text) == ALRTW_YES ? 1 : 0;
}

// Cuts the file into 45-byte records, puts a newline after each and adds one empty line at the
// end. A file of 100 bytes gives two lines, from 0 and 45, and its last 10 bytes are dropped.
// Convert a file only once: its lines are then 46 bytes long, and a second run would cut them in
// the wrong places.
int ErrorFile_ToLines(const char* path) {
    // A work file "qdtemp.err" an earlier converter left beside the error file goes first.
    std::string dir = os::DirName(os::ResolvePath(path));
    os::RemoveFile(os::JoinPath(dir, "qdtemp.err"));
    std::string errors;
    if (!os::ReadWholeFile(path, errors)) return 1;
    std::string lines;
    for (size_t at = 0; at + kErrorRecordLength <= errors.size(); at += kErrorRecordLength)
        lines += errors.substr(at, kErrorRecordLength) + "\n";
    lines += "\n";
    // The lines replace the records in one step: a kill leaves the one or the other, never neither.
    return os::WriteWholeFile(path, lines) ? 0 : 1;
}

// Runs the viewer modally over the lines of a text file. An error file must go through
// ErrorFile_ToLines first, or its records would show as one long line.
void ViewFile_Show(const char* path, const char* title) {
    g_viewer = WIN_Load("ViewFile", "ViewFile");
    if (!g_viewer) return;
    RES_SetNfy(g_viewer, WIN_DefNfy);
    RES_SetNfy(RES_GetChild(g_viewer, 0), S_ViewerButtonNfy);
    void* list = RES_GetChild(g_viewer, 1);
    RES_SetNfy(list, S_ViewerListNfy);
    WIN_Init(g_viewer);
    WIN_SetTitle(g_viewer, title);
    std::vector<std::string> lines;
    os::ReadLines(path, lines);
    if (lines.size() > kMaxViewerLines) lines.resize(kMaxViewerLines);
    LBOX_Reset(list);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The limit counts bytes, so Utf8Cut is used to shorten the line without splitting a
        // character.
        if (lines[i].size() > kMaxViewerLineLength) lines[i] = os::Utf8Cut(lines[i], kMaxViewerLineLength);
        LBOX_SetText(list, static_cast<int>(i) + 1, 1, lines[i].c_str());
    }
    WIN_RunModal(g_viewer);
    WIN_Close(g_viewer);
    g_viewer = nullptr;
}

// Returns 1 only when an error was raised, and shows its text. Records rejected by the host are
// handled inside with a question, and the result is still 0.
int Upload_Run(QdSession* session, const char* path) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, __FILE__, "CC_PerformUpload", "QDCOMTI", "uploading extract");
    GuiEffec_SetBusy(1);
    Shell_ShowProgress("Starting Upload");
    PciTransaction* pci = nullptr;
    int r = ElogCatch(&rec, [&] {
        int opened = PciOpenPciTransaction(&pci, session, Overseer_Destination().c_str(), "    ", g_compression,
                                           ShowProgress, &rec);
        if (opened) return ElogRaiseMsg(&rec, ELOG_FAILURE, opened, {});
        int result = PciUpload(pci, path, &rec);
        if (result == static_cast<int>(QDCOM_UPLOAD_ERRORS)) {
            // The busy state ends before the question, because the person has to answer it and may
            // then use the viewer.
            GuiEffec_SetBusy(0);
            if (Question_YesNo("Upload errors are detected. Do you want to view the error file?") == 1) {
                // Only a path containing ".UPL", in capitals, is converted and shown; for other
                // names message 31 appears and the file is left as it is.
                if (!std::strstr(path, ".UPL")) {
                    Alrt_ShowMessage(31);
                } else {
                    ErrorFile_ToLines(path);
                    ViewFile_Show(path, "Upload error file");
                }
            }
        } else {
            Shell_ShowProgress("Upload successful");
            Alrt_ShowMessage(34);
        }
        PciClosePciTransaction(&pci);
        GuiEffec_SetBusy(0);
        return 0;
    }, [&] {
        GuiEffec_SetBusy(1);
        PciClosePciTransaction(&pci);
    });
    if (r != 0) {
        // The cleanup lambda turned the busy state on for the close, so it is turned off before
        // the alert waits for the person.
        GuiEffec_SetBusy(0);
        Alrt_ShowText(rec.text);
        return 1;
    }
    return 0;
}

int CC_PerformUpload(const char* directoryOrFile, int flag) {
    std::string path = directoryOrFile;
    // A nonzero flag means the argument is a directory and the extract is its "EPIT.UPL"; with 0
    // the argument is the file itself.
    if (flag) path += "\\EPIT.UPL";
    QUORSESSION quor = Overseer_QuorSession();
    QdSession session;
    session.messaging = RlxGetMessagingHandle(quor);
    session.applId = RlxGetApplicationId(quor);
    session.userId = RlxGetQuorUserId(quor);
    session.password = RlxGetQuorPassword(quor);
    return Upload_Run(&session, path.c_str());
}
