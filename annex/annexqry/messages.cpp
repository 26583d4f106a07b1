// Failure texts of the data-access library: the module's catalogue line for the code completed
// with the literal text, and the raise and warning that carry them.
#include <cstdio>
#include <cstring>

#include "annex/annexqry/internal.h"

namespace annexqry {

namespace {

// Codes that the library's catalogues describe; host codes are the host's and keep the literal.
bool IsCatalogued(int code) { return code >= ANNEXQRY_NO_MEMORY && code <= ANNEXQRY_NO_CREDENTIALS; }

std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

}  // namespace

std::string MessageText(const ElogRecord* rec, int code, const std::string& literal) {
    if (!rec || !IsCatalogued(code)) return literal;
    // Error records keep 9 characters of a module name; the catalogue is named by the whole name.
    const char* module = std::strncmp(rec->module, kSubModule, 9) == 0 ? kSubModule : rec->module;
    char line[256] = "";
    if (ElogRetrieveMsg(code, line, module) != 0) return literal;
    char text[256];
    ElogFormat(text, sizeof text, Trim(line).c_str(), {literal});
    std::string result = Trim(text);
    return result.empty() ? literal : result;
}

int Fail(ElogRecord* rec, int code, const std::string& literal, int line) {
    std::string text = MessageText(rec, code, literal);
    return ElogRaise(rec, ELOG_FAILURE, code, text.c_str(), line);
}

void Warn(ElogRecord* rec, int code, const std::string& literal, int line) {
    std::string text = MessageText(rec, code, literal);
    ElogRecord warning = *rec;
    warning.line = line;
    warning.severity = ELOG_WARNING;
    warning.code = code;
    std::snprintf(warning.text, sizeof warning.text, "%s", text.c_str());
    ElogReport(&warning);
}

}  // namespace annexqry
