// The archive code's error entries, list walking and whole-file writes (arch_internal.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "annex/annexdesk/arch_internal.h"
#include "platform/os/os.h"

namespace arch {

namespace {

// Cuts blanks and line ends from the tail but only blanks from the front, so "  ab \r\n" becomes
// "ab" and a text of nothing but blanks becomes empty.
std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// Falls back to the literal both when the catalogue line cannot be read and when the formatted
// line trims to nothing, so an entry does not lose its text.
std::string MessageText(int code, const std::string& literal) {
    char line[256] = "";
    if (ElogRetrieveMsg(code, line, kModule) != 0) return literal;
    char text[256];
    ElogFormat(text, sizeof text, Trim(line).c_str(), {literal});
    std::string result = Trim(text);
    return result.empty() ? literal : result;
}

}  // namespace

void Enter(ElogRecord* rec, ElogRecord* caller, const char* function, const char* doing) {
    ElogEnter(rec, caller, kSource, function, kModule, doing);
}

int Fail(ElogRecord* rec, int code, const std::string& text) {
    return ElogRaise(rec, ELOG_FAILURE, code, MessageText(code, text).c_str());
}

// Works on a copy, so the operation's own record keeps its severity, code and text. The copy is
// reported but not raised, which lets the caller carry on.
void Warn(ElogRecord* rec, int code, const std::string& text) {
    ElogRecord warning = *rec;
    warning.severity = ELOG_WARNING;
    warning.code = code;
    std::snprintf(warning.text, sizeof warning.text, "%s", MessageText(code, text).c_str());
    ElogReport(&warning);
}

// The text is passed as an argument to "%s", so a percent sign in a file name is printed and not
// read as a format.
void Log(int code, const std::string& text) { ErrorLog(code, kModule, "%s", text.c_str()); }

// Null items keep their place in the result, so callers must test each one. A null list gives an
// empty vector.
std::vector<void*> Items(HlLst* list) {
    std::vector<void*> items;
    if (!list) return items;
    for (HlLstElt* node = list->head; node; node = node->next) items.push_back(node->data);
    return items;
}

std::string RecordLine(ArchiveRecord* record) {
    std::string line;
    for (int k = 0; k < ARCH_FIELD_COUNT; ++k) {
        if (k) line += ARCH_SEPARATOR;
        const char* value = *ARCH_Field(record, k);
        line += '"';
        line += value ? value : "";
        line += '"';
    }
    line += '\n';
    return line;
}

// The buffer holds at least capacity + 1 bytes: 12 characters with capacity 260 get 261 bytes, 300
// characters get 301. The zero fill supplies the ending NUL.
char* Dup(const std::string& text, size_t capacity) {
    size_t size = (text.size() > capacity ? text.size() : capacity) + 1;
    char* copy = static_cast<char*>(std::calloc(size, 1));
    if (copy) std::memcpy(copy, text.data(), text.size());
    return copy;
}

std::string WorkDir() {
    char buffer[4096];
    if (!getcwd(buffer, sizeof buffer)) return std::string();
    return buffer;
}

bool WriteWhole(const std::string& path, const std::string& bytes, bool exclusive) {
    std::string target = os::ResolvePath(path);
    std::string temp;
    FILE* file = os::OpenTemporaryFor(target, &temp);
    if (!file) return false;
    int fd = dup(fileno(file));   // the temporary stays locked until this is closed
    std::fclose(file);
    if (fd < 0) {
        unlink(temp.c_str());
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is repeated from the same offset, and a short write moves the
        // offset on by what was taken.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // The call stands left of && here and in the next two lines, so it runs even after an earlier
    // failure and the descriptor gets closed.
    ok = fchmod(fd, 0644) == 0 && ok;
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok) ok = exclusive ? link(temp.c_str(), target.c_str()) == 0 : rename(temp.c_str(), target.c_str()) == 0;
    // After a successful link the temporary name is a second name for the same file and must go.
    // After a successful rename it no longer exists.
    if (exclusive || !ok) unlink(temp.c_str());
    return ok;
}

bool Readable(const std::string& path) {
    FILE* file = os::OpenFile(path, "r");
    if (!file) return false;
    std::fclose(file);
    return true;
}

// Takes over the open file and closes it on every path, so callers must not close it again.
HlLst* ReadRecords(FILE* file, bool (*onBad)()) {
    HlLst* list = HlLstCreate();
    if (!list) {
        std::fclose(file);
        return nullptr;
    }
    HlLstSetDestroyFunc(list, ARCH_RecordDestroyFunc);
    char* line = nullptr;
    size_t capacity = 0;
    bool ok = true;
    // Lines of any length are read whole, so a long record never becomes two.
    while (ok && getline(&line, &capacity, file) >= 0) {
        ArchiveRecord* record = ARCH_ParseOneRecFromFile(line);
        if (!record) {
            ok = onBad();
            continue;
        }
        // A record the list did not accept is not covered by its destroy function, so it is freed
        // here.
        if (!HlLstAdd(list, record)) {
            ARCH_FreeRecord(record);
            ok = false;
        }
    }
    std::free(line);
    std::fclose(file);
    if (!ok) return HlLstDestroy(list);
    return list;
}

}  // namespace arch
