// The message-log trims each poll performs: by size (drop about the oldest quarter, on a line
// boundary) or by age (keep the lines from the oldest kept day on). The kept tail replaces the log
// in one whole-file write, so a trim that fails or is stopped leaves the log as it was; a failed
// trim is logged and tried again at the next poll.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "relay/relay.h"
#include "relay/relay_internal.h"
#include "utilbox/mslog.h"

namespace {

constexpr size_t kBlock = 4096;

struct FileCloser {
    FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

FILE* S_OpenLog() {
    const char* name = MSGetLogFile();
    if (!name || !*name) return nullptr;
    return os::OpenFile(name, "r+b");
}

long long S_Length(FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    return std::ftell(f);
}

// Replaces the log by its bytes from `from` to its end (lines logged since its length was taken
// included); false when it could not be read or written, which is then logged.
bool S_KeepTail(FILE* f, long long from) {
    std::string tail;
    bool read = std::fseek(f, from, SEEK_SET) == 0;
    char buffer[kBlock];
    for (size_t got; read && (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) tail.append(buffer, got);
    read = read && !std::ferror(f);
    const char* name = MSGetLogFile();
    if (read && name && os::WriteWholeFile(name, tail)) return true;
    MSLogMessage(MS_ERROR, nullptr, "The message log could not be trimmed; it is tried again at the next poll.");
    return false;
}

}  // namespace

std::string relay::LogDateText(const std::tm& day) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d %04d", kMonths[(day.tm_mon % 12 + 12) % 12], day.tm_mday,
                  day.tm_year + 1900);
    return text;
}

bool relay::LogDateTexts(int days, std::time_t now, std::vector<std::string>* texts) {
    if (days < 0) days = 0;
    if (days > 365) days = 365;
    std::tm base{};
    if (!localtime_r(&now, &base)) return false;
    texts->clear();
    for (int back = days; back >= 0; --back) {   // oldest first
        std::tm day = base;
        day.tm_mday -= back;
        day.tm_isdst = -1;
        if (std::mktime(&day) == static_cast<std::time_t>(-1)) return false;
        texts->push_back(LogDateText(day));
    }
    return true;
}

void RELAY_TrimLogBySize(int megabytes) {
    if (megabytes <= 0) return;
    FileCloser file{S_OpenLog()};
    if (!file.f) return;
    long long limit = static_cast<long long>(megabytes) * 1048576LL;
    long long length = S_Length(file.f);
    if (length < limit) return;
    if (std::fseek(file.f, length / 4, SEEK_SET) != 0) return;
    int c;
    while ((c = std::fgetc(file.f)) != EOF && c != '\n') {
    }
    if (c == EOF) return;
    long long cut = std::ftell(file.f);
    if (cut <= 0 || !S_KeepTail(file.f, cut)) return;
    std::fclose(file.f);
    file.f = nullptr;
    MSLogMessage(MS_WARN, nullptr, "Logfile limit exceeded. File was trimmed to %d bytes", static_cast<int>(length - cut));
}

void RELAY_TrimLogByAge(int days) {
    std::vector<std::string> dates;
    if (!relay::LogDateTexts(days, std::time(nullptr), &dates)) {
        MSLogMessage(MS_ERROR, nullptr, "mktime failed during logfile trimming ");
        return;
    }
    FileCloser file{S_OpenLog()};
    if (!file.f) return;
    long long length = S_Length(file.f);
    if (length <= 0 || std::fseek(file.f, 0, SEEK_SET) != 0) return;
    long long cut = -1;
    char block[kBlock + 1];
    for (long long offset = 0; offset < length && cut < 0;) {
        size_t got = std::fread(block, 1, kBlock, file.f);
        if (got == 0) break;
        std::string_view text(block, got);
        for (const std::string& date : dates) {
            size_t at = text.find(date);
            if (at != std::string_view::npos && at + date.size() < got && text[at + date.size()] == '|') {
                cut = offset + static_cast<long long>(at);
                break;
            }
        }
        offset += static_cast<long long>(got);
    }
    if (cut <= 0 || !S_KeepTail(file.f, cut)) return;
    std::fclose(file.f);
    file.f = nullptr;
    if (days < 0) days = 0;
    MSLogMessage(MS_WARN, nullptr, "Logfile was trimmed of entries older than %d day(s)", days);
}
