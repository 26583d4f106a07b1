// The demo host: demo/host.sql builds a consistent host that the demo users can sign on to.
#include "platform/rlx/tests/host_fixture.h"

#include <cstdlib>

#include "platform/os/os.h"

// Builds the demo host anew for each test, in its own temporary directory, and checks it from
// three sides: the links between its tables, the sign-on and grants of its users, and the profiles
// made for those users. SetUp points the host layer at the new database file before it runs
// demo/host.sql, since the script goes to the path set last. TearDown closes the database, so the
// next test starts with its own file.
class RlxDemoHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("rlx-demo");
        ASSERT_FALSE(dir_.empty());
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        std::string sql;
        ASSERT_TRUE(os::ReadWholeFile(std::string(RLX_DEMO_DIR) + "/host.sql", sql));
        rlx::RunHostScript(sql);
    }
    void TearDown() override { rlx::CloseHostDb(); }
    // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value.
    long long Count(const char* sql) {
        rlx::Statement st(rlx::HostDb(), sql);
        EXPECT_TRUE(st.Step());
        return st.Int(0);
    }
    std::string dir_;
};

// Each query counts rows whose partner row is missing, so a sound host gives 0 for each of them.
TEST_F(RlxDemoHostTest, DemoHostIsConsistent) {
    const char* orphans[] = {
        "SELECT COUNT(*) FROM table_actions a WHERE target_table IS NOT NULL "
        "AND NOT EXISTS (SELECT 1 FROM host_tables t WHERE t.table_name = a.target_table)",
        "SELECT COUNT(*) FROM table_rows r WHERE NOT EXISTS "
        "(SELECT 1 FROM table_fields f WHERE f.table_name = r.table_name AND f.field_name = r.field_name AND f.part = 'L')",
        "SELECT COUNT(*) FROM documents d WHERE NOT EXISTS (SELECT 1 FROM document_components c WHERE c.doc_type = d.doc_type)",
        "SELECT COUNT(*) FROM document_values v JOIN documents d ON d.doc_key = v.doc_key WHERE NOT EXISTS "
        "(SELECT 1 FROM document_fields f WHERE f.doc_type = d.doc_type AND f.component = v.component "
        "AND f.field_name = v.field_name AND f.level = CASE WHEN v.line_no = 0 THEN 'C' ELSE 'L' END)",
        "SELECT COUNT(*) FROM suspense s WHERE NOT EXISTS (SELECT 1 FROM documents d WHERE d.doc_key = s.doc_key)",
        "SELECT COUNT(*) FROM suspense_values v WHERE NOT EXISTS (SELECT 1 FROM suspense_map m WHERE m.field_name = v.field_name)",
        "SELECT COUNT(*) FROM workflow_rows r WHERE NOT EXISTS (SELECT 1 FROM workflow_fields f WHERE f.field_name = r.field_name)",
        "SELECT COUNT(*) FROM (SELECT message_code FROM table_action_messages UNION SELECT message_code FROM suspense_messages "
        "UNION SELECT message_code FROM document_requests WHERE message_code IS NOT NULL) m "
        "WHERE NOT EXISTS (SELECT 1 FROM host_messages h WHERE h.message_code = m.message_code)",
    };
    // EXPECT lets the loop go on after a broken link, and the printed SQL shows which one it was.
    for (const char* sql : orphans) EXPECT_EQ(Count(sql), 0) << sql;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM users"), 3);
}

TEST_F(RlxDemoHostTest, DemoUsersSignOnWithTheirGrants) {
    struct Case {
        const char* user;
        const char* password;
        bool ok;
    } cases[] = {{"DEMO", "demo1234", true}, {"CLERK", "clerk123", true}, {"DEMO", "wrong", false}};
    // Two truth values are compared, so a refusal of any kind satisfies the "wrong" case.
    for (const Case& c : cases)
        EXPECT_EQ(rlx::CheckUserPassword(c.user, c.password) == rlx::SignonCheck::Ok, c.ok) << c.user;
    EXPECT_EQ(rlx::HostApplications("DEMO").size(), 2u);
    EXPECT_EQ(rlx::HostApplications("CLERK").size(), 1u);
}

// Has the hlhostdb tool write the demo profiles into the test directory, then loads DEMO's with
// the same password the host accepts.
TEST_F(RlxDemoHostTest, DemoProfilesOpenWithTheAccountPasswords) {
    std::string tool = std::string(HL_BINARY_DIR) + "/bin/hlhostdb";
    ASSERT_EQ(os::StartProcess({tool, "--profiles", std::string(RLX_DEMO_DIR) + "/user/demo-accounts.txt", dir_}, true), 0);
    const char* old = std::getenv("HL_PATH");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set at all.
    std::string oldPath = old ? old : "";
    setenv("HL_PATH", dir_.c_str(), 1);
    _ProfileRec* profile = nullptr;
    ASSERT_EQ(ProfCreateProfile(&profile), PROF_DONE);
    // User id, password and encryption are set before the load, which depends on them.
    ProfSetUserId(profile, "DEMO");
    ProfSetPassword(profile, "demo1234");
    ProfSetEncryptEnable(profile, 1);
    EXPECT_EQ(ProfLoadProfileFile(profile), PROF_DONE);
    char* value = nullptr;
    ASSERT_EQ(ProfGetVarValue(profile, "DESKTOP", "USERID", &value), PROF_DONE);
    EXPECT_STREQ(value, "DEMO");
    EXPECT_EQ(rlx::CheckUserPassword("DEMO", "demo1234"), rlx::SignonCheck::Ok);   // the host agrees
    ProfDestroyProfile(&profile);
    // The environment belongs to the whole process, so later tests must find it as it was: the old
    // value again, or no variable if there was none.
    if (old)
        setenv("HL_PATH", oldPath.c_str(), 1);
    else
        unsetenv("HL_PATH");
}
