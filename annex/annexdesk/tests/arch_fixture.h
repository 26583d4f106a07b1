// A temporary working directory for the archive tests, with HL_PATH on the message catalogues,
// and small helpers to build record lists.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "annex/annexdesk/arch.h"
#include "platform/os/os.h"

namespace annexdesk_test {

struct WorkDir : ::testing::Test {
    std::string dir, oldDir;
    void SetUp() override {
        oldDir = std::filesystem::current_path().string();
        dir = os::MakeTempDirectory("annexarc");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
        setenv("HL_PATH", (std::string(HL_BINARY_DIR) + "/catalogues").c_str(), 1);
    }
    void TearDown() override {
        arch::SetDateForTests(-1, 0, 0);
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    static std::string Read(const std::string& name) {
        std::string text;
        os::ReadWholeFile(name, text);
        return text;
    }
};

// A record with the eleven values given (missing ones empty).
inline ArchiveRecord* Record(const std::vector<std::string>& values) {
    ArchiveRecord* record = ARCH_NewRecord();
    for (size_t k = 0; k < values.size() && k < ARCH_FIELD_COUNT; ++k) ARCH_SetField(record, static_cast<int>(k), values[k].c_str());
    return record;
}

// A list that owns its records.
inline HlLst* List(const std::vector<ArchiveRecord*>& records) {
    HlLst* list = HlLstCreate();
    HlLstSetDestroyFunc(list, ARCH_RecordDestroyFunc);
    for (ArchiveRecord* record : records) HlLstAdd(list, record);
    return list;
}

inline std::vector<ArchiveRecord*> Records(HlLst* list) {
    std::vector<ArchiveRecord*> out;
    for (HlLstElt* node = list ? list->head : nullptr; node; node = node->next)
        out.push_back(static_cast<ArchiveRecord*>(node->data));
    return out;
}

inline std::vector<std::string> Values(ArchiveRecord* record) {
    std::vector<std::string> values;
    for (int k = 0; k < ARCH_FIELD_COUNT; ++k) values.push_back(*ARCH_Field(record, k));
    return values;
}

}  // namespace annexdesk_test
