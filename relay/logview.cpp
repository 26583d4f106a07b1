// The message log viewer: at most one modeless window listing the complete lines of the last
// 10000 bytes of the message log, newest first, reloaded whenever the log changes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/chelp.h"
#include "dkl/datawin/oicom.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "relay/relay.h"
#include "relay/relay_internal.h"
#include "utilbox/mslog.h"

namespace {

constexpr long kTail = 10000;
constexpr size_t kMaxLine = 305;
// Widest texts, in characters, of the fields type, date, time, message, source.
constexpr size_t kWidths[5] = {5, 11, 11, 254, 14};
constexpr const char* kHeadings[5] = {"Type", "Date", "Time", "Message", "Application"};
// Drawn widths in pixels: wide enough for the dates and times and most of a message.
constexpr int kColumnPixels[5] = {60, 96, 96, 500, 100};

void S_AddRow(void* list, int row, const std::vector<std::string>& f) {
    // Columns: type, date, time, message, source (the file holds date, time, type, source, message).
    const std::string* order[5] = {&f[2], &f[0], &f[1], &f[4], &f[3]};
    for (int col = 0; col < 5; ++col) LBOX_SetText(list, row, col + 1, order[col]->c_str());
}

// Splits at "|" into exactly five non-empty fields within their widths in characters.
bool S_Split(const std::string& line, std::vector<std::string>* fields) {
    fields->clear();
    size_t start = 0;
    for (;;) {
        size_t bar = line.find('|', start);
        fields->push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    if (fields->size() != 5) return false;
    static const int fileOrder[5] = {1, 2, 0, 4, 3};   // date, time, type, source, message
    for (int i = 0; i < 5; ++i)
        if ((*fields)[i].empty() || os::Utf8Count((*fields)[i]) > kWidths[fileOrder[i]]) return false;
    return true;
}

int S_ViewerNfy(void* window, int event) {
    RelayServerSettings* s = RELAY_GetSettings(relay::MainWindow());
    void* list = relay::FindWidget(window, "ERROR_LBOX");
    if (event == 171) {
        if (list) RELAY_ClearLogList(list);
        if (s) s->logWindow = nullptr;
    } else if (event == RELAY_LOG_CHANGED) {
        if (list) RELAY_LoadLogList(list);
        return 1;
    }
    return WIN_DefNfy(window, event);
}

int S_ListNfy(void* list, int event) {
    if (event == 0) {
        int rc = LBOX_DefNfy(list, event);
        for (int col = 0; col < 5; ++col) {
            LBOX_SetText(list, 0, col + 1, kHeadings[col]);
            LBOX_SetColWidth(list, col + 1, kColumnPixels[col]);
        }
        RELAY_LoadLogList(list);
        return rc;
    }
    if (event == 212) {
        LBOX_Cell cell{};
        LBOX_GetEventCell(list, &cell);
        const char* text = LBOX_GetText(list, cell.row, cell.col);
        if (!text) return 1;
        int width = LBOX_GetDrawnColWidth(list, cell.col);
        char* shown = OICOM_TruncateString(text, width, nullptr);
        LBOX_DrawText(list, shown ? shown : text);
        if (shown) PTR_Dispose(shown);
        return 1;
    }
    return LBOX_DefNfy(list, event);
}

int S_OkNfy(void* button, int event) {
    if (event != 150) return BUT_DefNfy(button, event);
    WIN_Close(WIN_GetRoot(button));
    return 1;
}

}  // namespace

void RELAY_ClearLogList(void* list) {
    if (list) LBOX_Clear(list);
}

void RELAY_LoadLogList(void* list) {
    RELAY_ClearLogList(list);
    const char* name = MSGetLogFile();
    if (!name || !*name) {
        RELAY_ShowStatus("Unable to located Message Server Log File");
        return;
    }
    FILE* f = os::OpenFile(name, "rb");
    if (!f) {
        RELAY_ShowStatus("Unable to open Logfile; file may be corrupted");
        return;
    }
    std::string buffer;
    long start = 0;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long length = ok ? std::ftell(f) : -1;
    if (ok && length >= 0) {
        start = length > kTail ? length - kTail : 0;
        ok = std::fseek(f, start, SEEK_SET) == 0;
    }
    if (!ok || length < 0) {
        std::fclose(f);
        RELAY_ShowStatus("An error occured while processing logfile; Aborting");
        return;
    }
    buffer.resize(static_cast<size_t>(length - start));
    buffer.resize(std::fread(buffer.data(), 1, buffer.size(), f));
    std::fclose(f);
    // Walk backwards line by line from the end; a first line cut by the read is dropped. Lines end
    // with a line feed, with or without a carriage return before it.
    size_t end = buffer.size();
    if (end > 0 && buffer[end - 1] == '\n') --end;
    int row = 1;
    std::vector<std::string> fields;
    while (end > 0) {
        size_t lf = buffer.rfind('\n', end - 1);
        size_t lineStart = lf == std::string::npos ? 0 : lf + 1;
        if (lf == std::string::npos && start > 0) break;
        std::string line = buffer.substr(lineStart, end - lineStart);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (os::Utf8Count(line) > kMaxLine || !S_Split(line, &fields)) {
            RELAY_ShowStatus("An error occurred while parsing logfile");
            return;
        }
        S_AddRow(list, row++, fields);
        if (lf == std::string::npos) break;
        end = lf;
    }
}

void RELAY_ShowLog(void* window) {
    RELAY_ClearStatus();
    RelayServerSettings* s = RELAY_GetSettings(window);
    if (!s) return;
    if (s->logWindow) {
        RES_Notify(s->logWindow, RELAY_LOG_CHANGED);
        WIN_Show(s->logWindow);
        return;
    }
    void* viewer = WIN_Load("relayd", "Win4");
    if (!viewer) return;
    RES_SetClient(viewer, window);
    RES_SetNfy(viewer, S_ViewerNfy);
    if (void* list = relay::FindWidget(viewer, "ERROR_LBOX")) RES_SetNfy(list, S_ListNfy);
    if (void* ok = relay::FindWidget(viewer, "OK_TBUT")) RES_SetNfy(ok, S_OkNfy);
    s->logWindow = viewer;
    WIN_Init(viewer);
    WIN_Show(viewer);
}

void relay::ShowHelp(void* window) {
    CHELP_QueryContentsHelpFromMBar(window, "RELAYD", "HALCYON Message Server Help");
}
