// The host every RLX test runs against: a fresh database in a temporary folder built from
// tests/data/fixture.sql, users with hashed passwords, a user INI file and a profile that names
// the FIN application's server section.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/rlx/host.h"
#include "platform/rlx/rlx.h"

class RlxHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a session for ALICE on "FINSESS"; fails the test when the host refuses.
    QUORSESSION OpenSession();
    // Server credentials the next session open uses.
    void SetServerCredentials(const char* user, const char* password, const char* newPassword = nullptr);
    std::string ProfileValue(const char* section, const char* variable);

    std::string dir_;
    _ProfileRec* profile_ = nullptr;
    RLXHANDLE rlx_ = nullptr;
};

// A record that is a catch point: runs the body inside ElogCatch and returns its result; the
// record's text then holds the message of a failure that reached it.
struct CatchingRecord {
    ElogRecord rec{};
    CatchingRecord();
    template <class Body>
    int Run(Body&& body) {
        return ElogCatch(&rec, [&] {
            body(&rec);
            return 0;
        });
    }
};

// A 45-byte document key from its seven parts.
std::string MakeDocKey(const char* batchType, const char* batch2, const char* batch3, const char* docType,
                       const char* doc2, const char* doc3, const char* tail = "");
