// Message catalogues: finding "<module>msg.txt" along HL_PATH, reading the line at a byte offset,
// and completing a catalogue line with arguments without trusting it as a printf format.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/os.h"
#include "utilbox/elog.h"
#include "utilbox/internal.h"

int ElogRetrieveMsg(long offset, char* buffer, const char* module) {
    if (!buffer) return 2;
    if (!module) module = "";
    snprintf(buffer, 80, "%.12s message #%ld not found", module, offset);
    std::string fileName = std::string(module, strnlen(module, 12)) + "msg" + ".txt";
    std::string path;
    if (os::IsSafeName(fileName)) path = utilbox::FindAlongPath(fileName);
    if (path.empty()) {
        std::string line = "\nERROR : File " + fileName + " could not be located in the Env Var HL_PATH\n";
        return utilbox::AppendErrorLog(line) ? 2 : 8;
    }
    utilbox::FilePtr file(utilbox::OpenRegularFile(path, "rb"));
    if (!file) {
        std::string line = "\nERROR : Could not open File - " + path + "\n";
        return utilbox::AppendErrorLog(line) ? 2 : 8;
    }
    char line[80];
    if (offset >= 0 && fseek(file.get(), offset, SEEK_SET) == 0 && fgets(line, sizeof line, file.get()))
        memcpy(buffer, line, strlen(line) + 1);
    return 0;
}

namespace {

// Appends to a bounded output.
struct Output {
    char* out;
    size_t size;
    size_t used = 0;
    void Put(const char* text, size_t n) {
        for (size_t i = 0; i < n && used + 1 < size; ++i) out[used++] = text[i];
    }
    void Put(const std::string& text) { Put(text.data(), text.size()); }
};

// One directive "%[flags][width][.precision][length]conversion" that the formatter honours.
struct Directive {
    std::string spec;    // the directive without its conversion letter and length modifiers
    char conversion = 0;
    size_t length = 0;   // characters of the directive in the format
};

bool S_ParseDirective(const char* p, Directive& d) {
    const char* start = p;  // at "%"
    ++p;
    std::string spec = "%";
    while (*p && strchr("-+ #0", *p)) spec += *p++;
    for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; ++i) spec += *p++;
    if (*p == '.') {
        spec += *p++;
        for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; ++i) spec += *p++;
    }
    while (*p == 'l' || *p == 'h') ++p;
    if (!*p || !strchr("sdiux", *p)) return false;
    d.spec = spec;
    d.conversion = *p;
    d.length = static_cast<size_t>(p - start) + 1;
    return true;
}

std::string S_Convert(const Directive& d, const ElogArg* arg) {
    char piece[512];
    std::string spec = d.spec;
    if (d.conversion == 's' || (arg && arg->isText)) {
        std::string text = arg ? (arg->isText ? std::string(arg->text) : std::to_string(arg->number)) : std::string();
        snprintf(piece, sizeof piece, (spec + "s").c_str(), text.substr(0, 300).c_str());
    } else {
        snprintf(piece, sizeof piece, (spec + "ll" + d.conversion).c_str(), arg ? arg->number : 0LL);
    }
    return piece;
}

}  // namespace

char* ElogFormat(char* out, size_t outSize, const char* format, std::initializer_list<ElogArg> args) {
    if (!out || outSize == 0) return out;
    Output o {out, outSize};
    const ElogArg* next = args.begin();
    for (const char* p = format ? format : ""; *p;) {
        if (*p != '%') {
            o.Put(p++, 1);
            continue;
        }
        if (p[1] == '%') {
            o.Put("%", 1);
            p += 2;
            continue;
        }
        Directive d;
        if (!S_ParseDirective(p, d)) {
            o.Put(p++, 1);  // not a directive this formatter honours: copied as it stands
            continue;
        }
        const ElogArg* arg = next != args.end() ? next++ : nullptr;
        o.Put(S_Convert(d, arg));
        p += d.length;
    }
    out[o.used] = '\0';
    return out;
}

char* ElogCreateMsg(long offset, const char* module, std::initializer_list<ElogArg> args) {
    char* text = static_cast<char*>(calloc(1, 256));
    if (!text) return nullptr;
    char format[80];
    ElogRetrieveMsg(offset, format, module);
    ElogFormat(text, 256, format, args);
    return text;
}
