// The fixed-width document file reader: splits the file into its lines, checks each one's width
// and characters, and cuts the first line into its key and header line.
#include "dkl/datawin/ffdoc_reader.h"

#include <cstring>

#include "platform/rlx/rlx.h"

namespace {

// Bounds the alert built from the faults: a file with 25 bad lines reports the first 20 and is
// still refused.
constexpr size_t kMaxFaults = 20;

// Length of the valid UTF-8 sequence at `at`, or 0 when the bytes there are not text.
size_t S_TextCharLength(const std::string& s, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = byte(at);
    // Control characters, tab included, are refused. This also keeps zero bytes out of lines that
    // are later passed on as C strings.
    if (c < 0x20 || c == 0x7F) return 0;
    if (c < 0x80) return 1;
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // A sequence cut off by the end of the line is refused here, before the loop below reads its
    // remaining bytes.
    if (n == 0 || at + n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // E0 followed by 80 to 9F would encode a value below U+0800, which fits in two bytes.
    if (n == 3 && c == 0xE0 && byte(at + 1) < 0xA0) return 0;    // overlong
    // ED A0 80 would be U+D800, the first surrogate.
    if (n == 3 && c == 0xED && byte(at + 1) >= 0xA0) return 0;   // surrogates
    if (n == 4 && c == 0xF0 && byte(at + 1) < 0x90) return 0;    // overlong
    // F4 90 80 80 would be U+110000, one past the last code point.
    if (n == 4 && c == 0xF4 && byte(at + 1) >= 0x90) return 0;   // beyond the code range
    return n;
}

bool S_IsText(const std::string& line) {
    for (size_t at = 0; at < line.size();) {
        size_t n = S_TextCharLength(line, at);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

// The file's lines: split at line ends, or cut into records when it has none.
std::vector<std::string> S_SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    if (bytes.find('\n') == std::string::npos) {
        if (bytes.empty()) return lines;
        size_t first = std::min(bytes.size(), static_cast<size_t>(FFDOC_FIRST_LINE_SIZE));
        lines.push_back(bytes.substr(0, first));
        for (size_t at = first; at < bytes.size(); at += FFDOC_DETAIL_LINE_SIZE) {
            std::string record = bytes.substr(at, FFDOC_DETAIL_LINE_SIZE);
            // A tail of exactly one prefix with no data behind it is dropped. A tail of any other
            // short length stays in the list and fails the width check.
            if (record.size() == FFDOC_PREFIX_SIZE && at + record.size() == bytes.size()) break;
            lines.push_back(record);
        }
        return lines;
    }
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        // Only one carriage return before the line end is removed, so both line end styles give
        // the same width.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        // A line end at the very end of the file adds no extra line, but an empty line in between
        // is kept and reported as too short.
        at = end + 1;
    }
    return lines;
}

// Answers an empty string for a good line. Width is measured in bytes, so a two-byte character
// takes two places, and it is checked first: a line gets one fault at most.
std::string S_Fault(size_t lineNo, const std::string& line, size_t width) {
    std::string where = "Line " + std::to_string(lineNo) + ": ";
    if (line.size() < width)
        return where + "the line is too short (" + std::to_string(line.size()) + " of " + std::to_string(width) +
               " bytes)";
    if (line.size() > width)
        return where + "the line is too long (" + std::to_string(line.size()) + " of " + std::to_string(width) +
               " bytes)";
    if (!S_IsText(line)) return where + "the line holds characters that are not text";
    return std::string();
}

// The key field's six parts (4, 4, 6, 4, 4, 12) into a document key; the seventh part is blank.
std::string S_DocKey(const std::string& field) {
    static const size_t widths[] = {4, 4, 6, 4, 4, 12};
    static const size_t offsets[] = {0, 5, 10, 17, 22, 27};
    // The key starts as zero bytes and the offsets leave one between parts, at 4, 9, 16, 21, 26
    // and 39, so each part ends as its own C string.
    std::string key(RLX_DOCKEY_SIZE, '\0');
    size_t from = 0;
    for (size_t i = 0; i < 6; ++i) {
        key.replace(offsets[i], widths[i], field.substr(from, widths[i]));
        from += widths[i];
    }
    key.replace(40, 4, "    ");
    return key;
}

}  // namespace

bool FFDOC_ReadFile(const std::string& bytes, FfdocFile& out, std::vector<std::string>& faults) {
    out = FfdocFile();
    faults.clear();
    std::vector<std::string> lines = S_SplitLines(bytes);
    if (lines.empty()) {
        faults.push_back("Line 1: the file is empty");
        return false;
    }
    for (size_t i = 0; i < lines.size() && faults.size() < kMaxFaults; ++i) {
        std::string fault = S_Fault(i + 1, lines[i], i == 0 ? FFDOC_FIRST_LINE_SIZE : FFDOC_DETAIL_LINE_SIZE);
        if (!fault.empty()) faults.push_back(fault);
    }
    // Past this point every line has its exact width, so the cuts below stay within the lines. On
    // a fault, out stays empty.
    if (!faults.empty()) return false;
    const std::string& first = lines[0];
    out.key = S_DocKey(first.substr(FFDOC_HEAD1_SIZE + FFDOC_HEAD2_SIZE, FFDOC_KEY_SIZE));
    // The fourth part starts at offset 17 and ends at the zero byte at 21; its padding blanks are
    // then removed.
    out.docType = std::string(out.key.c_str() + 17);
    while (!out.docType.empty() && out.docType.back() == ' ') out.docType.pop_back();
    // The header line is the last FFDOC_LINE_SIZE bytes of the first line.
    out.header = first.substr(FFDOC_FIRST_LINE_SIZE - FFDOC_LINE_SIZE);
    out.details.reserve(lines.size() - 1);
    for (size_t i = 1; i < lines.size(); ++i) out.details.push_back(lines[i].substr(FFDOC_PREFIX_SIZE));
    return true;
}
