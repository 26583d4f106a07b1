// The audit report: its head, one line per orphan, the totals, and the report window. Each step
// opens the file, writes its lines and closes it; the head replaces an earlier report.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "annex/annexdesk/audit.h"
#include "annex/annexdesk/console_bits.h"
#include "platform/kit/kit.h"
#include "utilbox/parse.h"

namespace {

using console_bits::S_Find;
using console_bits::S_Format;

// Zero means that no time is fixed, and the report's head then takes the clock's time.
std::atomic<time_t> g_fixedTime{0};

// Writes the text to the file opened with the mode; false when it cannot be opened or written.
bool S_Write(const char* path, const char* mode, const std::string& text) {
    if (!path) return false;
    FILE* file = std::fopen(path, mode);
    if (!file) return false;
    // Closing comes before the result is judged, so a failed write still releases the file, and
    // buffered text that cannot be flushed at the close also gives false. Empty text succeeds once
    // the file opens.
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

// The percentage field of a totals row: filler so that it ends in the same column, then the value.
std::string S_Percentage(double orphans, double count) {
    // A count of zero shows 0.00% instead of dividing by zero, even if orphans is not zero.
    double percent = count == 0 ? 0 : orphans * 100 / count;
    // The width 3 in the format never pads, since even 0.00 has four characters, so the filler
    // does the aligning: 5.00 gets two blanks, 12.50 one and 100.00 none, six characters each
    // before the percent sign.
    const char* filler = percent < 10 ? "  " : percent < 100 ? " " : "";
    return filler + S_Format("%3.2f%%\n", percent);
}

// The widths follow the ruled lines of the totals table: 14 + 11 ends the first number at column
// 25, 3 + 9 the second at 37, and six blanks plus the seven of the percentage reach column 50,
// where the rules end. Counts come as doubles and print without decimals.
std::string S_Row(const char* label, double count, double orphans) {
    return S_Format("%-14s% 11.0f   % 9.0f      ", label, count, orphans) + S_Percentage(orphans, count);
}

}  // namespace

namespace annexdesk {
// Affects only heads written afterwards; passing 0 goes back to the clock.
void SetAuditReportTime(time_t when) { g_fixedTime = when; }
}  // namespace annexdesk

int AUDIT_WriteReportHeader(void*, const char* path) {
    time_t now = g_fixedTime.load() ? g_fixedTime.load() : std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char date[100] = "";
    std::strftime(date, sizeof date, "%B %d, %Y %I:%M:%S %p", &local);
    size_t length = std::strlen(date);
    std::string text = "       HALCYON Object Attachments Audit Report\n";
    // Pads the date so that it ends at column 41: a date of 28 characters gets 13 blanks. The
    // comparison keeps the unsigned subtraction from wrapping when a locale's month name makes the
    // date longer.
    text += std::string(length < 41 ? 41 - length : 0, ' ') + date + "\n";
    text += "==========================================================\n\n";
    text += "Orphan ID       Type         Location\n";
    text += "=============   ==========   ========================\n";
    // Mode "w" empties an earlier report while the later steps append, so the head has to be
    // written before the orphans and the totals.
    return S_Write(path, "w", text) ? 1 : 0;
}

// Collects the lines of both orphan lists in memory and appends them in one write. The four
// counters are added to, not set, so the caller starts them at zero and can sum several calls;
// each may be null.
int AUDIT_WriteOrphans(void*, AuditData* data, const char* path, int* storedCount, int* storedOrphans, int* hostCount,
                       int* hostOrphans) {
    if (!path || !data) return 0;
    std::string text;
    for (HlLstElt* e = data->orphanAttachments->head; e; e = e->next) {
        auto* entry = static_cast<AuditEntry*>(e->data);
        const char* id = AUDIT_GetObjectId(entry);
        const char* dbms = AUDIT_GetDbmsId(entry);
        // An orphan whose database id is missing or blank is listed under the general database
        // name.
        const char* location = dbms && !ParseIsStrSpaces(dbms) ? dbms : "Attachments Database";
        text += S_Format("%-13s   %-10s   %-25s\n", id ? id : "", "Attachment", location);
    }
    for (HlLstElt* e = data->orphanLinks->head; e; e = e->next) {
        auto* entry = static_cast<AuditEntry*>(e->data);
        const char* id = AUDIT_GetObjectId(entry);
        text += S_Format("%-13s   %-10s   %-25s\n", id ? id : "", "Link",
                         AUDIT_GetTableInd(entry) == 'X' ? "HALCYON [ATIX]" : "HALCYON [ATSS]");
    }
    // The counters change only after the lines were written, so a failed call leaves the caller's
    // sums as they were.
    if (!S_Write(path, "a", text)) return 0;
    if (storedCount) *storedCount += HlLstGetCount(data->storedAttachments);
    if (storedOrphans) *storedOrphans += HlLstGetCount(data->orphanAttachments);
    if (hostCount) *hostCount += HlLstGetCount(data->hostLinks);
    if (hostOrphans) *hostOrphans += HlLstGetCount(data->orphanLinks);
    return 1;
}

int AUDIT_WriteTotals(void*, const char* path, int storedCount, int storedOrphans, int hostCount, int hostOrphans) {
    std::string text = "\n";
    text += "                      TOTALS                      \n\n";
    text += "               Number of    Number of     Orphan  \n";
    text += "Location      Attachments    Orphans    Percentage\n";
    text += "===========   ===========   =========   ==========\n";
    text += S_Row("Database(s)", storedCount, storedOrphans);
    text += S_Row("HALCYON", hostCount, hostOrphans);
    text += "===========   ===========   =========   ==========\n";
    // The sums are made in double, where two large int counts cannot overflow. The percentage
    // comes from the sums, not from the two rows' percentages: 1 of 10 and 0 of 90 give 1.00%.
    text += S_Row("Total", double(storedCount) + hostCount, double(storedOrphans) + hostOrphans);
    return S_Write(path, "a", text) ? 1 : 0;
}

// Ends the modal run that AUDIT_ShowReport waits in; the default handling goes first and its
// result is returned for every event.
int AUDIT_ReportOkNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS)
        if (void* window = VOBJ_GetWindow(button)) WIN_EndModal(window, 0);
    return result;
}

int AUDIT_ShowReport(void*, const char* path, const char* library, const char* windowName) {
    if (!path || !library || !windowName) return 0;
    // Opened before the window is loaded, so a report that cannot be read brings up no window.
    FILE* file = std::fopen(path, "r");
    if (!file) return 0;
    void* window = WIN_Load(library, windowName);
    if (!window) {
        std::fclose(file);
        return 0;
    }
    void* text = S_Find(window, "ReportMTEd");
    if (void* ok = S_Find(window, "OKPBut")) RES_SetNfy(ok, AUDIT_ReportOkNfy);
    WIN_Init(window);
    // Pieces of at most 99 characters, each ending at a newline when one comes first.
    char piece[100];
    // A longer line arrives in several pieces, and only its last one carries the newline, so
    // inserting them one after another adds no line breaks.
    while (std::fgets(piece, sizeof piece, file))
        if (text) TED_Insert(text, piece);
    if (text) TED_SetCursor(text, 0);
    std::fclose(file);
    const char* title = WIN_GetTitle(window);
    // A null title becomes empty text, as a std::string must not be built from null.
    std::string full = std::string(title ? title : "") + " - [" + path + "]";
    WIN_SetTitle(window, full.c_str());
    WIN_RunModal(window);
    WIN_Close(window);
    return 1;
}
