// Transfer compression: the difference stage and the run-length stage, encoder and decoder.
#include "overseer/compress.h"

#include <algorithm>

namespace overseer {
namespace {

// Packs records in two stages and unpacks them again. DiffEncode writes a record as literals and
// copy codes against the previous record, and RunEncode then shortens repeated characters in that
// text. BlockDecoder undoes both in one pass: Next expands the runs one character at a time, and
// DecodeRecord interprets the copy codes in what Next delivers, keeping each complete record as
// the base for the one after it. Character 0 marks the end of a block, so the text itself must not
// contain it.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void PutDiffChar(std::string& out, char c) {
    out += c;
    if (c == kCopyShort || c == kCopyLong) out += c;
}

void PutRunChar(std::string& out, char c) {
    out += c;
    if (c == kRunShort || c == kRunLong) out += c;
}

}  // namespace

std::string DiffEncode(std::string_view r, std::string_view p) {
    std::string out;
    const long L = static_cast<long>(r.size());
    if (L == 0) return out;
    PutDiffChar(out, r[0]);
    long i = 1;
    // With fewer than three characters left no copy code can save anything, so the loop at the end
    // writes them as literals.
    while (i < L - 2) {
        int m = 0;
        while (i + m <= L - 1 && m < 99 && static_cast<size_t>(i + m) < p.size() && r[i + m] == p[i + m]) ++m;
        if (m < 3) {
            PutDiffChar(out, r[i]);
            ++i;
        } else if (m <= 9) {
            // A record of 10 characters equal to the previous one becomes its first character,
            // kCopyShort and '9'.
            out += kCopyShort;
            out += static_cast<char>('0' + m);
            i += m;
        } else {
            out += kCopyLong;
            out += static_cast<char>('0' + m / 10);
            out += static_cast<char>('0' + m % 10);
            i += m;
        }
    }
    for (; i < L; ++i) PutDiffChar(out, r[i]);
    return out;
}

std::string RunEncode(std::string_view t) {
    std::string out;
    const long n = static_cast<long>(t.size());
    long i = 0;
    while (i < n - 1) {
        char c = t[i];
        // Run escapes never join a run: each is doubled by itself, so three in a row become six
        // characters.
        if (c == kRunShort || c == kRunLong) {
            PutRunChar(out, c);
            ++i;
            continue;
        }
        int m = 1;
        while (i + m < n && m < 99 && t[i + m] == c) ++m;
        if (m <= 3) {
            out.append(static_cast<size_t>(m), c);
        } else if (m <= 9) {
            out += kRunShort;
            out += c;
            out += static_cast<char>('0' + m);
        } else {
            // Twelve blanks become kRunLong, a blank, '1' and '2'; a run of 120 is split into 99
            // and 21.
            out += kRunLong;
            out += c;
            out += static_cast<char>('0' + m / 10);
            out += static_cast<char>('0' + m % 10);
        }
        i += m;
    }
    if (i < n) PutRunChar(out, t[i]);
    return out;
}

BlockDecoder::BlockDecoder(size_t recordLength) : previous_(recordLength, '\0') {}

// previous_ is kept, so the first record of a block can copy from the last one of the block
// before. position_ starts at -1 because Next advances before it reads.
void BlockDecoder::Reset(std::string_view block) {
    block_ = block;
    position_ = -1;
    inRun_ = false;
    runCount_ = 0;
}

// A character at a position inside the block, else 0.
static char At(std::string_view block, long pos) {
    return pos >= 0 && static_cast<size_t>(pos) < block.size() ? block[pos] : 0;
}

char BlockDecoder::Next() {
    if (inRun_) {
        if (--runCount_ <= 0) inRun_ = false;
        return runChar_;
    }
    ++position_;
    char q = At(block_, position_);
    if (q == kRunShort || q == kRunLong) {
        if (At(block_, position_ + 1) == q) {
            ++position_;
            return q;
        }
        char x = At(block_, position_ + 1);
        char d1 = At(block_, position_ + 2);
        int count = 0;
        if (q == kRunShort) {
            if (!IsDigit(d1)) { malformed_ = true; return 0; }
            count = d1 - '0';
            position_ += 2;
        } else {
            char d2 = At(block_, position_ + 3);
            if (!IsDigit(d1) || !IsDigit(d2)) { malformed_ = true; return 0; }
            count = (d1 - '0') * 10 + (d2 - '0');
            position_ += 3;
        }
        if (count <= 0) return Next();
        runChar_ = x;
        // One character is returned now and the rest by later calls: a count of 5 leaves runCount_
        // at 4.
        runCount_ = count - 1;
        inRun_ = runCount_ > 0;
        return x;
    }
    return q;
}

bool BlockDecoder::ReadCount(char escape, int& count) {
    // Digits come through Next because the run stage may have packed them too, as when a count of
    // 44 is followed by literal 4s.
    char d1 = Next();
    endOfBlock_ = d1 == 0 && !malformed_;
    if (!IsDigit(d1)) return false;
    count = d1 - '0';
    if (escape == kCopyLong) {
        char d2 = Next();
        endOfBlock_ = d2 == 0 && !malformed_;
        if (!IsDigit(d2)) return false;
        count = count * 10 + (d2 - '0');
    }
    return true;
}

BlockDecoder::Result BlockDecoder::DecodeRecord(std::string& out) {
    const size_t L = previous_.size();
    out.assign(L, '\0');
    size_t i = 0;
    while (i < L) {
        char c = Next();
        if (malformed_) return Malformed;
        if (c == 0) return EndOfBlock;
        if (c == kCopyShort || c == kCopyLong) {
            // A doubled escape stands for itself; otherwise a count follows.
            long save = position_;
            bool run = inRun_;
            int runCount = runCount_;
            char runChar = runChar_;
            char peek = Next();
            if (peek == c) {
                out[i++] = c;
                continue;
            }
            // The peek may have entered a run or met a bad code, so the whole state is put back
            // and ReadCount meets the same input, error included.
            position_ = save;
            inRun_ = run;
            runCount_ = runCount;
            runChar_ = runChar;
            malformed_ = false;
            int count = 0;
            if (!ReadCount(c, count)) return endOfBlock_ ? EndOfBlock : Malformed;
            size_t n = std::min(static_cast<size_t>(count), L - i);   // never past the record
            for (size_t k = 0; k < n; ++k, ++i) out[i] = previous_[i];
            continue;
        }
        out[i++] = c;
    }
    // Only a complete record becomes the new base; after EndOfBlock or Malformed the old one
    // stays, and out may be partly filled.
    previous_ = out;
    return Complete;
}

}  // namespace overseer
