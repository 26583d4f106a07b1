// Message catalogues: finding "<module>msg.txt" along HL_PATH, reading the line at a byte offset,
// and completing a catalogue line with arguments without trusting it as a printf format.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "utilbox/elog.h"
#include "utilbox/internal.h"

namespace {

// The line at the file's position with its line end, as far as a catalogue line may run.
bool S_ReadCatalogueLine(FILE* file, std::string& line) {
    for (int c; line.size() < 4096 && (c = fgetc(file)) != EOF;) {
        line += static_cast<char>(c);
        if (c == '\n') break;
    }
    return !line.empty();
}

}  // namespace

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
    std::string line;
    if (offset >= 0 && fseek(file.get(), offset, SEEK_SET) == 0 && S_ReadCatalogueLine(file.get(), line))
        os::Utf8CopyTo(buffer, 80, line);  // a longer line ends on a whole character
    return 0;
}

namespace {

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

// A text argument with the directive's width and precision counted in characters.
std::string S_ConvertText(const Directive& d, std::string_view text) {
    const char* p = d.spec.c_str() + 1;
    bool left = false;
    for (; *p && strchr("-+ #0", *p); ++p) left = left || *p == '-';
    size_t width = strtoul(p, nullptr, 10);
    const char* dot = strchr(p, '.');
    size_t precision = dot ? strtoul(dot + 1, nullptr, 10) : 300;
    std::string cut = os::Utf8Cut(text, precision < 300 ? precision : 300);
    return left ? os::Utf8PadRight(cut, width) : os::Utf8PadLeft(cut, width);
}

std::string S_Convert(const Directive& d, const ElogArg* arg) {
    if (d.conversion == 's' || (arg && arg->isText))
        return S_ConvertText(d, arg ? (arg->isText ? std::string(arg->text ? arg->text : "") : std::to_string(arg->number)) : std::string());
    char piece[512];
    snprintf(piece, sizeof piece, (d.spec + "ll" + d.conversion).c_str(), arg ? arg->number : 0LL);
    return piece;
}

}  // namespace

char* ElogFormat(char* out, size_t outSize, const char* format, std::initializer_list<ElogArg> args) {
    if (!out || outSize == 0) return out;
    std::string o;
    const ElogArg* next = args.begin();
    for (const char* p = format ? format : ""; *p;) {
        if (*p != '%') {
            o += *p++;
            continue;
        }
        if (p[1] == '%') {
            o += '%';
            p += 2;
            continue;
        }
        Directive d;
        if (!S_ParseDirective(p, d)) {
            o += *p++;  // not a directive this formatter honours: copied as it stands
            continue;
        }
        const ElogArg* arg = next != args.end() ? next++ : nullptr;
        o += S_Convert(d, arg);
        p += d.length;
    }
    os::Utf8CopyTo(out, outSize, o);  // a longer message ends on a whole character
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
