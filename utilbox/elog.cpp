// Error records: the catch chain, the error-log block of ElogReport, free-form ErrorLog entries
// and the process-wide filter.
#include "utilbox/elog.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

#include "platform/os/os.h"
#include "utilbox/internal.h"

using utilbox::CopyText;

namespace {
// Turns failures into entries of the error log and into jumps to whichever function on the call
// chain catches them. A record is filled at function entry, overwritten with the failure when
// something goes wrong, reported, and then used as the start of a search outward for a catch
// point. Reporting comes before the jump, since the jump changes the text of the record it lands
// on. Both kinds of log entry pass a pair of process-wide thresholds, which one mutex guards.
std::mutex g_filterLock;
int g_severityThreshold = 0;
int g_codeThreshold = 0;

// Copies both thresholds under one lock, so a report can't pair a new severity threshold with an
// old code threshold. The lock is released before any formatting or file work starts.
void S_Thresholds(int& severity, int& code) {
    std::lock_guard<std::mutex> hold(g_filterLock);
    severity = g_severityThreshold;
    code = g_codeThreshold;
}

const char* S_SeverityName(int severity) {
    switch (severity) {
    case ELOG_SUCCESS: return "SUCCESS";
    case ELOG_WARNING: return "WARNING";
    case ELOG_FAILURE: return "FAILURE";
    case ELOG_FATAL: return "FATAL ERROR";
    default: return "UNKNOWN";
    }
}

// printf into a std::string of any length.
std::string S_Format(const char* format, va_list args) {
    // The first vsnprintf only measures and uses up its argument list, so it gets a copy and args
    // stays fresh for the second. For "%d" with 42, n is 2: the buffer takes 3 bytes for the
    // terminator and is then cut back to 2.
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Covers an empty result as well as a formatting error, which vsnprintf reports as a negative
    // number.
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string S_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string S_Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = S_Format(format, args);
    va_end(args);
    return out;
}
}  // namespace

namespace utilbox {
bool AppendErrorLog(const std::string& bytes) { return AppendBoundedLog("ERROR.LOG", bytes, "", nullptr); }
}  // namespace utilbox

int ElogReport(ElogRecord* rec) {
    if (!rec) return 0;
    int severityThreshold, codeThreshold;
    S_Thresholds(severityThreshold, codeThreshold);
    // Falling short of either threshold drops the record: with thresholds 2 and 100, severity 3
    // with code 50 is not written.
    if (rec->severity < severityThreshold || rec->code < codeThreshold) return 0;
    std::string date = utilbox::DateLine();
    // The precisions here and below are one less than the record's field sizes, so printing stays
    // within each field.
    std::string block = S_Printf(" in %.255s, line %d\n", rec->source, rec->line);
    std::string where = block;
    block += S_Printf("   %s: %.31s in %.11s returned %d,\n", S_SeverityName(rec->severity), rec->function,
                      rec->module, rec->code);
    block += S_Printf("            %.255s\n", rec->text);
    // A chain is a list of stack records; the bound only guards against a record linked to itself.
    int depth = 0;
    // Starts at the link, as the record itself is already in the block. Outer records normally
    // still hold their entry text, which is why it reads on after "while".
    for (ElogRecord* outer = rec->link; outer && depth < 1000; outer = outer->link, ++depth)
        block += S_Printf("      while %.31s in %.11s %.255s\n", outer->function, outer->module, outer->text);
    // Captures the location by value because the note may be asked for after this call has
    // returned. The date is taken when the note is built, not now.
    auto note = [where](long repeats) {
        return "\n" + utilbox::DateLine() + where + S_Printf("   the last message repeated %ld times\n", repeats);
    };
    // The block serves as key without the date, so the same failure at a later time still counts
    // as a repeat.
    return utilbox::AppendBoundedLog("ERROR.LOG", "\n" + date + block, block, note) ? 0 : 8;
}

int ErrorLog(int level, const char* source, const char* format, ...) {
    int severityThreshold, codeThreshold;
    S_Thresholds(severityThreshold, codeThreshold);
    if (level < codeThreshold) return 0;
    // Source "parse", level 3 and message "bad" give " parse(3):bad." on the line after the date.
    std::string who = S_Printf(" %s(%d):", source ? source : "", level);
    std::string entry = who;
    if (format) {
        va_list args;
        va_start(args, format);
        entry += S_Format(format, args);
        va_end(args);
    }
    entry += ".\n";
    auto note = [who](long repeats) {
        return utilbox::DateLine() + who + S_Printf("the last message repeated %ld times.\n", repeats);
    };
    return utilbox::AppendBoundedLog("ERROR.LOG", utilbox::DateLine() + entry, entry, note) ? 0 : 8;
}

int ElogPurgeErrorLog() {
    // Without this, an entry equal to the last one before the purge would only be counted and
    // would be absent from the emptied log.
    utilbox::ForgetLogFolds("ERROR.LOG");
    utilbox::FilePtr log(os::OpenFile("ERROR.LOG", "w"));
    return log ? 0 : 8;
}

int ElogSetGlobalFilterLevel(ElogRecord* rec) {
    if (!rec) return 0;
    std::lock_guard<std::mutex> hold(g_filterLock);
    g_severityThreshold = rec->severity;
    g_codeThreshold = rec->code;
    return 0;
}

void ElogEnter(ElogRecord* rec, ElogRecord* caller, const char* source, const char* function, const char* module,
               const char* doing, int line) {
    // Also clears catchPoint, severity and code, so a record catches nothing until ElogCatch marks
    // it.
    memset(rec, 0, sizeof *rec);
    rec->link = caller;
    CopyText(rec->source, sizeof rec->source, source);
    CopyText(rec->function, sizeof rec->function, function);
    CopyText(rec->module, 10, module);  // module labels have at most 9 characters
    rec->line = line;
    CopyText(rec->text, sizeof rec->text, doing);
}

ElogRecord* ElogFindCatchPoint(ElogRecord* rec) {
    int depth = 0;
    for (; rec && depth < 1000; rec = rec->link, ++depth)
        if (rec->catchPoint) return rec;
    return nullptr;
}

// Hands the text to the catch point and jumps there.
[[noreturn]] static void S_JumpTo(ElogRecord* target, const ElogRecord* from, int code) {
    // Only the text moves to the target; its line, severity and code stay as they were, and the
    // code travels in the jump. When a function catches its own failure the text is already in
    // place.
    if (target != from) CopyText(target->text, sizeof target->text, from->text);
    throw os::NonLocalJump(target, code);
}

static void S_SetFailure(ElogRecord* rec, int severity, int code, const char* text, int line) {
    rec->line = line;
    rec->severity = severity;
    rec->code = code;
    CopyText(rec->text, sizeof rec->text, text);
}

int ElogRaise(ElogRecord* rec, int severity, int code, const char* text, int line) {
    S_SetFailure(rec, severity, code, text, line);
    // Must precede the jump, which overwrites the target's text and unwinds the stack that holds
    // the inner records.
    ElogReport(rec);
    ElogRecord* target = ElogFindCatchPoint(rec);
    if (!target) return code;
    S_JumpTo(target, rec, code);
}

// The catalogue message of the record's module, without its line end, completed with args.
static void S_CatalogueText(const ElogRecord* rec, int code, std::initializer_list<ElogArg> args, char* out,
                            size_t size) {
    char format[256];
    ElogRetrieveMsg(code, format, rec->module);
    // The report adds its own line end. Without one in the format, strcspn gives the full length
    // and this rewrites the terminator.
    format[strcspn(format, "\r\n")] = '\0';
    ElogFormat(out, size, format, args);
}

int ElogRaiseMsg(ElogRecord* rec, int severity, int code, std::initializer_list<ElogArg> args,
                 int line) {
    char text[256];
    S_CatalogueText(rec, code, args, text, sizeof text);
    // The line is handed on explicitly, since ElogRaise's default would record this line instead
    // of the caller's.
    return ElogRaise(rec, severity, code, text, line);
}

int ElogReportMsg(ElogRecord* rec, int severity, int code, std::initializer_list<ElogArg> args,
                  int line) {
    char text[256];
    S_CatalogueText(rec, code, args, text, sizeof text);
    S_SetFailure(rec, severity, code, text, line);
    ElogReport(rec);
    return code;
}

int ElogPassOn(ElogRecord* rec, int code) {
    rec->catchPoint = 0;
    // Searching from the link keeps the failure from returning to the record that just caught it.
    // If C fails with 176 below catching B and A, C jumps to B, B passes it on to A, and A, with
    // no catch point further out, returns 176.
    ElogRecord* target = ElogFindCatchPoint(rec->link);
    if (!target) return code;
    S_JumpTo(target, rec, code);
}
