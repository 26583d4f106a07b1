// The function-name lookup and the reporter's record of the mail libraries.
#include "pst/common/pstreport.h"

#include "platform/os/os.h"

#include <cstring>

namespace pst {

// Each mail library supplies a ReporterTexts, which decides the file, labels and wording used
// here. FunctionName turns a call number into a line of the name file, and its result is meant to
// be passed as callName to ReportCallRecord, which chains a record to the caller's. A usable
// number finds its line by skipping callNumber - 1 newlines, so 3 starts just after the second
// one.
std::string FunctionName(const ReporterTexts& texts, int callNumber, bool& found) {
    std::string path = os::FindFile(texts.nameFile, os::SearchPath("HL_PATH"));
    std::string bytes;
    found = !path.empty() && os::ReadWholeFile(path, bytes);
    if (!found || callNumber < 1) return texts.placeholder;
    size_t start = 0;
    for (int line = 1; line < callNumber; ++line) {
        size_t eol = bytes.find('\n', start);
        if (eol == std::string::npos) return texts.placeholder;
        start = eol + 1;
    }
    if (start >= bytes.size()) return texts.placeholder;
    size_t eol = bytes.find('\n', start);
    std::string name = bytes.substr(start, eol == std::string::npos ? std::string::npos : eol - start);
    if (!name.empty() && name.back() == '\r') name.pop_back();
    // A last line without a newline gets nothing appended.
    if (eol != std::string::npos) name += texts.newlineToBlank ? ' ' : '\n';
    return name;
}

int ReportCallRecord(const ReporterTexts& texts, const std::string& callName, int severity, int status,
                     ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, texts.source, callName.c_str(), texts.module, texts.action);
    if (severity == ELOG_WARNING) {
        rec.severity = ELOG_WARNING;
        rec.code = status;
        std::snprintf(rec.text, sizeof rec.text, "%s", texts.explanation);
        ElogReport(&rec);
        return status;
    }
    // Control may not come back from here: Guard catches the jump.
    return ElogRaise(&rec, severity, status, texts.explanation);
}

}  // namespace pst
