// The reader of a fixed-width document file: a first line holding two skipped header parts, the
// document key's six parts and the header line, then one line per detail line (a skipped prefix
// and the line's data). Every line is checked before anything is made of the file.
#pragma once

#include <string>
#include <vector>

enum {
    FFDOC_HEAD1_SIZE = 12,
    FFDOC_HEAD2_SIZE = 2,
    FFDOC_KEY_SIZE = 34,
    FFDOC_LINE_SIZE = 1750,
    FFDOC_PREFIX_SIZE = 36,
    FFDOC_FIRST_LINE_SIZE = FFDOC_HEAD1_SIZE + FFDOC_HEAD2_SIZE + FFDOC_KEY_SIZE + FFDOC_LINE_SIZE,
    FFDOC_DETAIL_LINE_SIZE = FFDOC_PREFIX_SIZE + FFDOC_LINE_SIZE,
};

struct FfdocFile {
    std::string key;                    // the 45-byte document key (seven zero-ended parts)
    std::string docType;                // the key's document type, trailing blanks removed
    std::string header;                 // the header line's 1750 characters
    std::vector<std::string> details;   // each detail line's 1750 characters
};

// Reads the file's bytes. Lines end with "\n" (a "\r" before it is dropped); a file without line
// ends is read as one stream of fixed-size records. Answers true with `out` filled, or false with
// one report line per faulty line ("Line N: ..."): a line too short, too long, or holding bytes
// that are not text (control characters or malformed UTF-8). A stream that ends after a detail
// line's prefix has no further line.
bool FFDOC_ReadFile(const std::string& bytes, FfdocFile& out, std::vector<std::string>& faults);
