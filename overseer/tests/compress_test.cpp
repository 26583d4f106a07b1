// Transfer compression: the worked vectors, escapes, clamping of malformed counts, and round trips
// of every fixture table and of random blocks through the encoder and the block decoder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "overseer/compress.h"

using namespace overseer;

namespace {

// Decodes a stream of blocks into records of length L.
std::vector<std::string> DecodeAll(const std::vector<std::string>& blocks, size_t L) {
    BlockDecoder decoder(L);
    std::vector<std::string> records;
    for (const std::string& block : blocks) {
        decoder.Reset(block);
        std::string record;
        for (;;) {
            auto r = decoder.DecodeRecord(record);
            EXPECT_NE(r, BlockDecoder::Malformed);
            if (r != BlockDecoder::Complete) break;
            records.push_back(record);
        }
    }
    return records;
}

// Encodes records as the host does: against the previous record (zeros first), blocks of at most
// 4000 characters.
std::vector<std::string> EncodeAll(const std::vector<std::string>& records, size_t L) {
    std::vector<std::string> blocks(1);
    std::string previous(L, '\0');
    for (const std::string& r : records) {
        std::string piece = RunEncode(DiffEncode(r, previous));
        if (blocks.back().size() + piece.size() > 4000) blocks.emplace_back();
        blocks.back() += piece;
        previous = r;
    }
    return blocks;
}

std::string S(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

TEST(Compress, WorkedVectors) {
    EXPECT_EQ(DiffEncode("ABCDEFGH", "ABCDEFGX"), S({'A', 0x0E, '6', 'H'}));
    EXPECT_EQ(RunEncode(std::string(12, ' ')), S({0x0F, ' ', '1', '2'}));
    EXPECT_EQ(RunEncode("   "), "   ");
    EXPECT_EQ(RunEncode("XXXXX"), S({0x0C, 'X', '5'}));
    EXPECT_EQ(RunEncode(S({'a', 0x0C, 'b'})), S({'a', 0x0C, 0x0C, 'b'}));
    EXPECT_EQ(DiffEncode(S({0x0E, 'a', 'b', 'c'}), "zzzz"), S({0x0E, 0x0E, 'a', 'b', 'c'}));
    // Long copies use two digits.
    std::string prev(30, 'q'), rec = "A" + std::string(28, 'q') + "Z";
    EXPECT_EQ(DiffEncode(rec, prev), S({'A', 0x0B, '2', '8', 'Z'}));
}

TEST(Compress, DecoderHandlesLiteralEscapesAndTheZeroStart) {
    BlockDecoder d(3);
    std::string block = S({0x0C, 0x0C, 'b', 'c'});   // a literal 0x0C
    d.Reset(block);
    std::string out;
    ASSERT_EQ(d.DecodeRecord(out), BlockDecoder::Complete);
    EXPECT_EQ(out, S({0x0C, 'b', 'c'}));

    // A copy at the start of a download copies the zero characters of the first previous record.
    BlockDecoder z(4);
    std::string copyAtStart = S({'A', 0x0E, '3'});
    z.Reset(copyAtStart);
    ASSERT_EQ(z.DecodeRecord(out), BlockDecoder::Complete);
    EXPECT_EQ(out, S({'A', 0, 0, 0}));
}

TEST(Compress, PartialRecordAtTheEndIsDropped) {
    BlockDecoder d(5);
    d.Reset("ABCDEFG");
    std::string out;
    EXPECT_EQ(d.DecodeRecord(out), BlockDecoder::Complete);
    EXPECT_EQ(out, "ABCDE");
    EXPECT_EQ(d.DecodeRecord(out), BlockDecoder::EndOfBlock);
    EXPECT_EQ(d.Previous(), "ABCDE");
}

TEST(Compress, MalformedCountsAreRefusedAndCopiesClamped) {
    std::string out;
    const std::string badCopy = S({'A', 0x0E, 'x', 'y'}), badRun = S({0x0C, 'A', '?'}), longCopy = S({'A', 0x0B, '9', '9'});
    BlockDecoder a(4);
    a.Reset(badCopy);
    EXPECT_EQ(a.DecodeRecord(out), BlockDecoder::Malformed);
    BlockDecoder b(4);
    b.Reset(badRun);
    EXPECT_EQ(b.DecodeRecord(out), BlockDecoder::Malformed);
    BlockDecoder c(4);   // a copy of 99 into a record of 4 stays inside the record
    c.Reset(longCopy);
    EXPECT_EQ(c.DecodeRecord(out), BlockDecoder::Complete);
    EXPECT_EQ(out.size(), 4u);
}

TEST(Compress, EveryFixtureTableRoundTrips) {
    int tables = 0;
    for (auto& entry : std::filesystem::directory_iterator(HL_TEST_DATA "/dict")) {
        if (entry.path().extension() != ".tab") continue;
        std::ifstream in(entry.path());
        std::string line;
        std::getline(in, line);
        size_t L = std::stoul(line);
        std::vector<std::string> records;
        while (std::getline(in, line)) {
            line.resize(L, ' ');
            records.push_back(line);
        }
        EXPECT_EQ(DecodeAll(EncodeAll(records, L), L), records) << entry.path();
        ++tables;
    }
    EXPECT_EQ(tables, 4);
}

TEST(Compress, RandomBlocksRoundTrip) {
    std::mt19937 rng(20261216);
    // Bytes are drawn mostly from a small alphabet (so copies and runs occur) with the escapes.
    const std::string alphabet = S({' ', 'A', 'B', '0', '9', 0x0B, 0x0C, 0x0E, 0x0F, 0x7F, 0xFF});
    for (int block = 0; block < 10000; ++block) {
        size_t L = 1 + rng() % 120;
        size_t n = 1 + rng() % 12;
        std::vector<std::string> records;
        std::string previous(L, ' ');
        for (size_t k = 0; k < n; ++k) {
            std::string r = previous;
            size_t changes = rng() % (L + 1);
            for (size_t c = 0; c < changes; ++c) r[rng() % L] = alphabet[rng() % alphabet.size()];
            if (rng() % 8 == 0) r.assign(L, alphabet[rng() % alphabet.size()]);
            records.push_back(r);
            previous = r;
        }
        ASSERT_EQ(DecodeAll(EncodeAll(records, L), L), records) << "block " << block;
    }
}

}  // namespace
