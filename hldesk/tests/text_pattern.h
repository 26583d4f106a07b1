// Text helpers of the desktop's process tests: literal and pattern replacement and pattern
// captures, on the C library's extended regular expressions (the standard library's regex costs
// more to compile than the tests that use it).
#pragma once

#include <regex.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace hldesk_test {

// `text` with every `from` replaced by `to`.
inline std::string ReplaceText(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Calls `each` with the match groups (whole match first) of every match of the extended regular
// expression `pattern` in `text`, left to right; `.` does not cross a line end.
template <typename Each>
void ForEachMatch(const std::string& text, const char* pattern, Each each) {
    regex_t re;
    if (regcomp(&re, pattern, REG_EXTENDED | REG_NEWLINE) != 0) throw std::runtime_error(pattern);
    regmatch_t groups[4];
    for (size_t at = 0; at <= text.size();) {
        const char* from = text.c_str() + at;
        if (regexec(&re, from, 4, groups, at > 0 ? REG_NOTBOL : 0) != 0) break;
        std::vector<std::string> found;
        for (const regmatch_t& g : groups)
            found.push_back(g.rm_so < 0 ? std::string() : std::string(from + g.rm_so, g.rm_eo - g.rm_so));
        each(at + groups[0].rm_so, static_cast<size_t>(groups[0].rm_eo - groups[0].rm_so), found);
        at += groups[0].rm_eo > groups[0].rm_so ? groups[0].rm_eo : groups[0].rm_so + 1;
    }
    regfree(&re);
}

// `text` with every match of `pattern` replaced by what `replace` makes of its groups.
template <typename Replace>
std::string ReplaceMatches(const std::string& text, const char* pattern, Replace replace) {
    std::string out;
    size_t done = 0;
    ForEachMatch(text, pattern, [&](size_t at, size_t length, const std::vector<std::string>& groups) {
        out += text.substr(done, at - done) + replace(groups);
        done = at + length;
    });
    return out + text.substr(done);
}

}  // namespace hldesk_test
