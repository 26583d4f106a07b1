// Transfer compression of table blocks: each record is coded as its difference to the previous
// record (copy counts where both agree) and the result is run-length coded. Counts are ASCII
// digits; the four escape bytes are doubled when they stand for themselves.
#pragma once

#include <string>
#include <string_view>

namespace overseer {

constexpr char kCopyShort = 0x0E;   // copy 3 to 9 characters: one digit follows
constexpr char kCopyLong = 0x0B;    // copy 10 to 99 characters: two digits follow
constexpr char kRunShort = 0x0C;    // repeat a character 4 to 9 times: character, one digit
constexpr char kRunLong = 0x0F;     // repeat a character 10 to 99 times: character, two digits

// Difference-codes record r against the previous record p (both of length L = r.size()).
std::string DiffEncode(std::string_view r, std::string_view p);

// Run-length codes a text.
std::string RunEncode(std::string_view t);

// What a download keeps between blocks: the reader over the current block and the previous
// record. The previous record starts as all zero characters.
class BlockDecoder {
public:
    explicit BlockDecoder(size_t recordLength);

    // Starts a new block of `limit` characters (DATA_LEN). The decoder reads the caller's block in
    // place: it must stay alive while records are decoded from it.
    void Reset(std::string_view block);

    // Next character of the run-length-decoded stream; 0 at the end of the block.
    char Next();

    enum Result { Complete = 0, EndOfBlock = 1, Malformed = 2 };
    // Decodes one record into out (L characters) and makes it the previous record. EndOfBlock
    // when the block ended first (the partial record is dropped); Malformed when a count is not
    // made of digits.
    Result DecodeRecord(std::string& out);

    const std::string& Previous() const { return previous_; }

private:
    bool ReadCount(char escape, int& count);

    std::string_view block_;
    long position_ = -1;
    bool inRun_ = false;
    int runCount_ = 0;
    char runChar_ = 0;
    bool malformed_ = false;
    bool endOfBlock_ = false;
    std::string previous_;
};

}  // namespace overseer
