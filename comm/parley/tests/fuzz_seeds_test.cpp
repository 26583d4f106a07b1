// The receive fuzz target run over its seed cases in the ordinary test build, so the target is
// built and exercised in every run, not only in fuzzing builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string Header(uint32_t length, uint32_t word4 = 0) {
    uint32_t words[5] = {length, 0, 1, 0, word4};
    std::string out;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((w >> shift) & 0xFF);
    return out;
}

TEST(FrameReaderFuzzTarget, RunsOverItsSeeds) {
    const std::string seeds[] = {
        "",
        Header(25) + "hello",
        Header(25) + "hello" + Header(20) + Header(21) + "x",
        Header(25) + "hel",                        // the data cut short
        Header(60).substr(0, 7),                   // the header cut short
        Header(5) + std::string(10, 'd'),          // a length below the header's own
        Header(0xFFFFFFF0u) + "d",                 // beyond the session's limit
        "TCPIPCICSERR 08 " + std::string(42, 'm'), // the listener's error reply
    };
    for (const auto& seed : seeds)
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(seed.data()), seed.size()), 0);
}

}  // namespace
