// Host-dialog scripts over a table of script variables, with a trace that hides secrets.
#include "platform/comm/hostdlg/hostdlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

// Keeps script variables in a table the caller creates, fills, runs scripts with and ends. A run
// reads the script line by line, and each step goes to the trace with secret variables masked by
// Expand and IsSecret. The table belongs to the caller from HostDlgInitialize until
// HostDlgTerminate.
struct HostDlgTable {
    std::map<std::string, std::string> variables;
};

namespace {

// Matches in any letter case and anywhere in the name, so "UserPwd" counts as secret.
bool IsSecret(const std::string& name) {
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("PASS") != std::string::npos || upper.find("PWD") != std::string::npos;
}

// Replaces &VAR& by the variable's value, or by asterisks in the traced form of a secret.
std::string Expand(const HostDlgTable& table, const std::string& text, bool forTrace) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t open = text.find('&', at);
        size_t close = open == std::string::npos ? std::string::npos : text.find('&', open + 1);
        // Without a closing '&' the rest is plain text: "A & B" stays as it is.
        if (close == std::string::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, open - at);
        std::string name = text.substr(open + 1, close - open - 1);
        auto it = table.variables.find(name);
        // An unknown variable becomes empty text. Values are not scanned again, so an '&' inside
        // one stays literal.
        std::string value = it == table.variables.end() ? "" : it->second;
        out += forTrace && IsSecret(name) ? std::string("********") : value;
        at = close + 1;
    }
    return out;
}

void Trace(const std::string& line) {
    const char* path = std::getenv("HL_HOSTDLG_TRACE");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

}  // namespace

extern "C" {

int HostDlgInitialize(HostDlgTable** table) {
    if (!table) return 1;
    *table = new HostDlgTable;
    return 0;
}

int HostDlgAddEntryToTable(HostDlgTable* table, const char* key, const char* value) {
    if (!table || !key) return 1;
    table->variables[key] = value ? value : "";
    return 0;
}

int HostDlgRunScriptOnly(HostDlgTable* table, const char* name, char* message) {
    if (message) *message = '\0';
    if (!table || !name) return 201;
    const char* dir = std::getenv("HL_HOSTDLG_DIR");
    if (!dir) return 200;
    // A file that cannot be opened gives no lines, so the run is traced and ends with 200.
    std::ifstream in(std::string(dir) + "/" + name + ".scr");
    std::string line;
    Trace(std::string("RUN ") + name);
    while (std::getline(in, line)) {
        if (line.rfind("SEND ", 0) == 0) {
            Expand(*table, line.substr(5), false);  // typed into the terminal
            Trace("SEND " + Expand(*table, line.substr(5), true));
        } else if (line.rfind("FAIL ", 0) == 0) {
            Trace("FAIL " + line.substr(5));
            // The caller's buffer needs 81 bytes, 80 characters and the terminator; longer text is
            // cut.
            if (message) std::snprintf(message, 81, "%s", line.substr(5).c_str());
            return 201;
        }
    }
    return 200;
}

int HostDlgTerminate(HostDlgTable** table) {
    if (!table) return 1;
    // Deleting a null table does nothing, and the caller's pointer is nulled below, so a second
    // call is harmless.
    delete *table;
    *table = nullptr;
    return 0;
}

}  // extern "C"
