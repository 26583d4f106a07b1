// Failure reporting shared by the mail libraries: the name of a failed mail-system call from the
// library's function-name file, the reporter's record written with the caller's chain, and the
// guard that turns a failure raised inside an operation into the operation's status code.
#pragma once

#include "utilbox/elog.h"

#include <new>
#include <string>

namespace pst {

// The texts that make a reporter one library's own.
struct ReporterTexts {
    const char* nameFile;       // function-name file found along HL_PATH
    const char* placeholder;    // call name when the file cannot be found
    const char* source;         // source module of the reporter's record
    const char* module;         // module label of the records
    const char* action;         // what the reporter's record says it was doing
    const char* explanation;    // its text once the failure is recorded
    bool newlineToBlank;        // the line's newline becomes a blank (else it is kept)
};

// Line callNumber (from 1) of the function-name file. found is false when the file cannot be
// found; a missing line gives the placeholder too.
std::string FunctionName(const ReporterTexts& texts, int callNumber, bool& found);

// Writes the reporter's record (the call name as function, the given severity and the mail
// system's status as code, the explanation as text) with the caller's chain. A FAILURE then
// jumps to the nearest catch point of the chain; a WARNING, or a chain without catch point,
// returns the status.
int ReportCallRecord(const ReporterTexts& texts, const std::string& callName, int severity, int status,
                     ElogRecord* caller);

// Runs an operation's body with rec as its catch point. A failure raised to rec gives
// onFailure(mail-system status); running out of memory gives 2; anything else thrown gives 11.
// Nothing thrown leaves: the operations are entry points of outside callers.
template <class Body, class OnFailure>
int Guard(ElogRecord* rec, Body&& body, OnFailure&& onFailure) noexcept {
    rec->catchPoint = 1;
    try {
        int result = body();
        rec->catchPoint = 0;
        return result;
    } catch (const os::NonLocalJump& jump) {
        rec->catchPoint = 0;
        return onFailure(jump.Code());
    } catch (const std::bad_alloc&) {
        rec->catchPoint = 0;
        return 2;
    } catch (...) {
        rec->catchPoint = 0;
        return 11;
    }
}

}  // namespace pst
