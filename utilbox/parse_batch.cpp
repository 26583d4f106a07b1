// One replacement for many settings: while a batch is open on a thread, the parse calls read and
// rewrite that file's text in memory, and Commit writes it whole once. A save of many keys then
// leaves the file with all of them or none, whatever fails or stops the process. The folder's lock
// is held only to read the file at the start and to write it at Commit, never while the program
// works (or waits for a person) in between; a file another writer changed meanwhile gets this
// batch's changed values put into its new text, so neither writer's values are lost.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/os.h"
#include "utilbox/internal.h"
#include "utilbox/parse.h"

struct ParseBatchState {
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;                 // the file as found, for the final write
    std::string text;                 // the file's text with every change so far
    std::string base;                 // the file's text as the batch read it
    std::string real;                 // the file's own name (links followed)
    std::deque<std::string> reads;    // snapshots handed out as memory streams, kept until the end
    bool unreadable = false;          // the file could not be read: every call on it fails
};

namespace {

thread_local ParseBatchState* t_batch = nullptr;

std::string S_RealName(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    std::string name = real ? real : path;
    std::free(real);
    return name;
}

// The batch's file, also once another writer replaced it by a new file of the same name.
bool S_InBatch(const std::string& path) {
    struct stat st;
    if (!t_batch || ::stat(path.c_str(), &st) != 0) return false;
    return (st.st_dev == t_batch->device && st.st_ino == t_batch->inode) || S_RealName(path) == t_batch->real;
}

bool S_ReadBatchText(FILE* f, std::string& out) {
    out.clear();
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    return !std::ferror(f);
}

// Replaces the file's content (through a link, to its target) in one whole write.
bool S_WriteBatchText(const std::string& path, const std::string& content) {
    return os::WriteWholeFile(S_RealName(path), content);
}

// The "name = value" lines of an INI text by section and name (the value as written, blanks
// around it dropped); the sections in order of appearance.
struct IniValues {
    std::map<std::pair<std::string, std::string>, std::string> values;
    std::vector<std::string> sections;
};

std::string S_Trimmed(const std::string& text) {
    size_t from = text.find_first_not_of(" \t\r\n"), to = text.find_last_not_of(" \t\r\n");
    return from == std::string::npos ? std::string() : text.substr(from, to - from + 1);
}

IniValues S_ReadValues(const std::string& text) {
    IniValues out;
    std::string section;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = S_Trimmed(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[' && line.find(']') != std::string::npos) {
            section = S_Trimmed(line.substr(1, line.find(']') - 1));
            out.sections.push_back(section);
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos || section.empty()) continue;
        out.values.emplace(std::make_pair(section, S_Trimmed(line.substr(0, equals))), S_Trimmed(line.substr(equals + 1)));
    }
    return out;
}

// The current text with the values this batch changed (from its base to its text) put in, as
// the parse calls put them, into a batch of the same file over the current text.
bool S_MergeInto(ParseBatchState& batch, const std::string& current, std::string& merged) {
    IniValues before = S_ReadValues(batch.base), after = S_ReadValues(batch.text);
    ParseBatchState replay;
    replay.device = batch.device;
    replay.inode = batch.inode;
    replay.path = batch.path;
    replay.real = batch.real;
    replay.text = current;
    t_batch = &replay;
    bool ok = true;
    for (const std::string& section : after.sections) {
        bool newSection = true;
        for (const std::string& old : before.sections) newSection = newSection && old != section;
        bool present = false;
        for (const std::string& now : S_ReadValues(replay.text).sections) present = present || now == section;
        if (newSection && !present) ok = ParseCreateSection(batch.path.c_str(), section.c_str(), nullptr) == 0 && ok;
    }
    for (const auto& [place, value] : after.values) {
        auto old = before.values.find(place);
        if (old == before.values.end() || old->second != value)
            ok = ParseWriteValueNoFail(batch.path.c_str(), place.first.c_str(), place.second.c_str(), value.c_str(), nullptr) == 0 && ok;
    }
    for (const auto& [place, value] : before.values)
        if (!after.values.count(place)) {
            int removed = ParseRemoveVar(batch.path.c_str(), place.first.c_str(), place.second.c_str(), nullptr);
            ok = (removed == 0 || removed == PARSE_VAR_NOT_FOUND || removed == PARSE_SECTION_NOT_FOUND) && ok;
        }
    t_batch = nullptr;
    merged = replay.text;
    return ok;
}

}  // namespace

namespace utilbox {

bool OpenBatched(const std::string& path, FILE** out) {
    if (!S_InBatch(path)) return false;
    *out = nullptr;
    if (t_batch->unreadable) {
        errno = EIO;
        return true;
    }
    t_batch->reads.push_back(t_batch->text);
    std::string& snapshot = t_batch->reads.back();
    *out = ::fmemopen(snapshot.data(), snapshot.size(), "r");
    return true;
}

std::string RewriteFailureText() {
    int error = errno;
    std::string why = os::WriteRefusalText(error);
    if (why.empty() && error != 0) why = std::strerror(error);
    return why.empty() ? "rewriting the file failed" : "rewriting the file failed: " + why;
}

bool ReplaceFileText(const std::string& path, const std::string& content) {
    if (!S_InBatch(path)) return S_WriteBatchText(path, content);
    if (t_batch->unreadable) return false;
    t_batch->text = content;
    return true;
}

}  // namespace utilbox

ParseFileBatch::ParseFileBatch(const char* file) {
    if (t_batch) return;   // an enclosing batch already gathers this thread's rewrites
    std::string path = utilbox::FindAlongPath(utilbox::ParseFileName(file));
    if (path.empty()) return;
    auto batch = std::make_unique<ParseBatchState>();
    utilbox::FilePtr read(utilbox::OpenForRewrite(path, "rb"));   // the folder's lock, for the read alone
    struct stat st;
    if (!read || ::fstat(fileno(read.get()), &st) != 0) {
        failed_ = true;
        return;
    }
    // A file that cannot be read is never written from what little was read of it.
    batch->unreadable = !S_ReadBatchText(read.get(), batch->text);
    read.reset();
    batch->base = batch->text;
    batch->device = st.st_dev;
    batch->inode = st.st_ino;
    batch->path = path;
    batch->real = S_RealName(path);
    batch_ = batch.release();
    t_batch = batch_;
}

ParseFileBatch::~ParseFileBatch() {
    if (!batch_) return;
    t_batch = nullptr;
    delete batch_;
}

bool ParseFileBatch::Commit() {
    if (!batch_) return !failed_;
    t_batch = nullptr;
    std::unique_ptr<ParseBatchState> batch(batch_);
    batch_ = nullptr;
    if (batch->unreadable) return false;
    // The folder's lock from the read of the file as it now is to its write.
    utilbox::FilePtr file(utilbox::OpenForRewrite(batch->path, "rb"));
    std::string current;
    if (!file || !S_ReadBatchText(file.get(), current)) return false;
    std::string text = batch->text;
    if (current != batch->base && !S_MergeInto(*batch, current, text)) return false;
    return S_WriteBatchText(batch->path, text);
}
