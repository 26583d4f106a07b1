// Error records and their catch chain, the error log "ERROR.LOG" and the message catalogues.
//
// Every guarded function keeps an ElogRecord on its stack, linked to its caller's record (the
// caller passes it as the function's last argument, possibly null). The chain runs from callee to
// caller. A record can be a catch point: its function then catches the failures aimed at it.
//
// How a guarded function uses the chain:
//
//   int ParseThing(const char* file, ElogRecord* caller) {
//       ElogRecord rec;
//       ElogEnter(&rec, caller, "parse", "ParseThing", "UTILBOX", "doing the thing");
//       FileCloser f;                                      // released by RAII on every path
//       return ElogCatch(&rec, [&] {                       // rec is a catch point from here on
//           ...
//           if (failed) return ElogRaiseMsg(&rec, ELOG_FAILURE, 176, {file});
//           return 0;
//       });
//   }
//
// Raising (ElogRaise, ElogRaiseMsg): the failing function's record gets the failing line,
// severity, code and message text; ElogReport writes it with its chain to the error log; then
// the chain is walked from the record itself outward to the first record that is a catch point.
// That record receives the text and an os::NonLocalJump aimed at it is thrown with the code.
// When no record of the chain is a catch point nothing is thrown and the raise returns the code,
// so the failing function carries on (usually by returning that code).
//
// Catching (ElogCatch): runs the body with the record marked as a catch point. A jump aimed at
// the record ends the body; the optional tidy step runs, then ElogPassOn hands the record's text
// and the code to the next catch point further out (throwing again), or returns the code when
// there is none. Jumps aimed at any other catch point pass through untouched. So a failure is
// reported once, in the failing function, and the outermost catcher ends with the innermost
// message in its text and the innermost code as its result.
//
// Jumps are C++ exceptions: never let one leave a C entry point that an outside program calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "platform/os/failure.h"

enum ElogSeverity {
    ELOG_SUCCESS = 0,
    ELOG_WARNING = 1,
    ELOG_FAILURE = 2,
    ELOG_FATAL = 3,
};

struct ElogRecord {
    ElogRecord* link;       // the caller's record, null at the head of a chain
    int32_t catchPoint;     // nonzero while the owning function catches jumps aimed at this record
    char source[256];       // source file of the function (at most 255 characters)
    char function[32];      // the function's name (at most 31)
    char module[12];        // module label such as "UTILBOX" (at most 9)
    int32_t line;           // line of the function start; of the failing statement after a failure
    int32_t severity;       // ElogSeverity
    int32_t code;           // 0 at entry; the failure code (usually the catalogue offset)
    char text[256];         // what the function is doing; after a failure, the failure's message
};

// ---- Error log and catalogues -----------------------------------------------------------------

// Writes the record and its chain to "ERROR.LOG" unless its severity is below the severity
// threshold or its code below the code threshold. 0 when written or filtered out, 8 when the log
// cannot be opened. The block is
//   "\n" date-line " in <source>, line <line>\n"
//   "   <SEVERITY>: <function> in <module> returned <code>,\n"
//   "            <text>\n"
// and for every record further out "      while <function> in <module> <text>\n".
int ElogReport(ElogRecord* rec);

// Appends "<date-line> <source>(<level>):" then the formatted message and ".\n" when the level is
// at least the code threshold. 0, or 8 when the log cannot be opened.
int ErrorLog(int level, const char* source, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Fills buffer (at least 80 bytes) with the catalogue line at the byte offset of the catalogue
// "<module>msg.txt" found along HL_PATH, else with "<module> message #<offset> not found".
// 0 when the catalogue was read; 2 when it cannot be found or opened (a line goes to the error
// log); 8 when, in that case, the error log cannot be opened either.
int ElogRetrieveMsg(long offset, char* buffer, const char* module);

// Empties the error log (creates it when missing). 0, or 8 when it cannot be written.
int ElogPurgeErrorLog();

// Takes the severity threshold from rec->severity and the code threshold from rec->code. 0.
int ElogSetGlobalFilterLevel(ElogRecord* rec);

// One argument of a catalogue message: a text or a whole number.
struct ElogArg {
    ElogArg(const char* text) : text(text ? text : ""), number(0), isText(true) {}
    ElogArg(const std::string& text) : text(text.c_str()), number(0), isText(true) {}
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    ElogArg(T value) : text(""), number(static_cast<long long>(value)), isText(false) {}
    const char* text;
    long long number;
    bool isText;
};

// Completes a message format taken from a catalogue with the given arguments, into out (at most
// outSize - 1 bytes, ending on a whole character, always terminated). Catalogue lines come from files, so only "%%" and
// the conversions s, d, i, ld, u, x (with flags, width and precision) are honoured, each taking
// the next argument; a missing argument reads as an empty text and any other directive is copied
// as it stands. Returns out.
char* ElogFormat(char* out, size_t outSize, const char* format, std::initializer_list<ElogArg> args);

// A newly allocated, zero-filled 256-byte text holding the catalogue line at the offset completed
// with the arguments (as ElogFormat does). The caller frees it with free(). Null when memory is short.
char* ElogCreateMsg(long offset, const char* module, std::initializer_list<ElogArg> args);
template <class... Args>
char* ElogCreateMsg(long offset, const char* module, const Args&... args) {
    return ElogCreateMsg(offset, module, std::initializer_list<ElogArg>{ElogArg(args)...});
}

// ---- The catch chain --------------------------------------------------------------------------

// Fills a record at function entry: link = caller, no catch point, source, function, module, the
// calling line, severity 0, code 0 and the text saying what the function is doing.
void ElogEnter(ElogRecord* rec, ElogRecord* caller, const char* source, const char* function,
               const char* module, const char* doing,
               int line = __builtin_LINE());

// Fails with the given text: sets line, severity, code and text, reports, then jumps to the
// nearest catch point of the chain (from rec itself outward). Returns code only when the chain
// holds no catch point.
int ElogRaise(ElogRecord* rec, int severity, int code, const char* text,
              int line = __builtin_LINE());

// Fails with catalogue message `code` of the record's module completed with the arguments.
int ElogRaiseMsg(ElogRecord* rec, int severity, int code, std::initializer_list<ElogArg> args,
                 int line = __builtin_LINE());

// Like ElogRaiseMsg but reports only: sets line, severity, code and text and writes the record
// with its chain; never jumps. Returns code.
int ElogReportMsg(ElogRecord* rec, int severity, int code, std::initializer_list<ElogArg> args,
                  int line = __builtin_LINE());

// From a catch branch: clears rec's catch point, then hands rec's text and the code to the first
// catch point further out (throws) or returns the code when there is none.
int ElogPassOn(ElogRecord* rec, int code);

// The record of the nearest catch point from rec outward, or null.
ElogRecord* ElogFindCatchPoint(ElogRecord* rec);

// Runs body (returning int) with rec as a catch point. A jump aimed at rec runs tidy and ends in
// ElogPassOn; other jumps pass through. The catch point is cleared on every way out.
template <class Body, class Tidy>
int ElogCatch(ElogRecord* rec, Body&& body, Tidy&& tidy) {
    rec->catchPoint = 1;
    try {
        int result = body();
        rec->catchPoint = 0;
        return result;
    } catch (const os::NonLocalJump& jump) {
        rec->catchPoint = 0;
        if (!jump.IsFor(rec)) throw;
        tidy();
        return ElogPassOn(rec, jump.Code());
    } catch (...) {
        rec->catchPoint = 0;
        throw;
    }
}

template <class Body>
int ElogCatch(ElogRecord* rec, Body&& body) {
    return ElogCatch(rec, static_cast<Body&&>(body), [] {});
}
