// Two programs on one host database: each stores 1,000 new documents at the same time. Every store
// must succeed (no "database is locked"), every document gets its own number, and the document
// listing shows all of them. The test runs this test program twice more as the two programs.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "platform/rlx/tests/host_fixture.h"

namespace {

constexpr int kStoresPerProgram = 1000;
const char* const kWorkerDir = "HL_RLX_STORE_WORKER_DIR";

std::string ListingHeader(const char* type, const char* code, int rows) {
    char header[64];
    std::snprintf(header, sizeof header, "%1s%1s%-2s%1s%1s%-12s%-2s%34s%04d", "", type, code, "", "", "000000000000",
                  "00", "", rows);
    return header;
}

}  // namespace

// One of the two programs: signs on to the host database of the folder and stores documents.
TEST(RlxStoreWorker, StoresDocuments) {
    const char* dir = std::getenv(kWorkerDir);
    if (!dir) GTEST_SKIP() << "run by RlxTwoProgramsTest only";
    rlx::SetHostDatabasePath(os::JoinPath(dir, "host.db"));
    _ProfileRec* profile = nullptr;
    ASSERT_EQ(ProfCreateProfile(&profile), PROF_DONE);
    ProfSetINIFile(profile, os::JoinPath(dir, "ALICE.INI").c_str());
    ProfUpdateVar(profile, "FINSRV", "SERVERUID", "ALICE");
    ProfUpdateVar(profile, "FINSRV", "SERVERPWD", "secret1");
    RLXHANDLE rlx = nullptr;
    ASSERT_EQ(RlxInitialize(&rlx, profile, nullptr), 0);
    QUORSESSION session = nullptr;
    ASSERT_EQ(RlxOpenQUORSession(rlx, &session, "FINSESS", nullptr), 0);
    std::string key = MakeDocKey("", "", "", "INV", "AG", "");
    int failed = 0;
    std::string firstFailure;
    for (int i = 0; i < kStoresPerProgram; ++i) {
        DTIDOC doc = DtiCreateDocument(session, key.c_str());
        DTICOMP head = nullptr;
        CatchingRecord caller;
        int result = caller.Run([&](ElogRecord* r) {
            if (!doc || DtiOpenDocument(doc, 0) != 0) throw std::runtime_error("no document");
            DtiGetComponent(doc, &head, "DOCH", r);
            DtiSetField(head, "VENDOR", "V100", r);
            if (DtiExecuteAction(doc, nullptr, 'A', 59, session, r) != 0) throw std::runtime_error("store refused");
        });
        if (result != 0) {
            if (firstFailure.empty()) firstFailure = caller.rec.text;
            ++failed;
        }
        if (doc) DtiCloseDocument(&doc, nullptr);
    }
    EXPECT_EQ(failed, 0) << firstFailure;
    RlxCloseQUORSession(rlx, &session, nullptr);
    RlxTerminate(&rlx, nullptr);
    ProfDestroyProfile(&profile);
    rlx::CloseHostDb();
}

TEST_F(RlxHostTest, TwoProgramsStoreIntoOneHostAtOnce) {
    rlx::CloseHostDb();   // the programs start on a database that no one holds open
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    setenv(kWorkerDir, dir_.c_str(), 1);
    std::vector<int> pids;
    for (int i = 0; i < 2; ++i) {
        int pid = os::StartProcess({self, "--gtest_filter=RlxStoreWorker.StoresDocuments"}, false);
        ASSERT_GT(pid, 0);
        pids.push_back(pid);
    }
    unsetenv(kWorkerDir);
    for (int pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a program failed: status " << status;
    }

    QUORSESSION session = OpenSession();
    ASSERT_NE(session, nullptr);
    SUSTIVIEW view = SustiCreateTableViewSub1(session, "SUSF", 0, nullptr, nullptr);
    ASSERT_EQ(SustiExecute(view, ListingHeader("4", "01", 9999).c_str(), nullptr), 0);
    int listed = SustiGetNumRecs(SustiGetSustiHandle(view));
    SustiFreeTableView(&view, nullptr);
    int stored = 0;
    {
        rlx::Statement st(rlx::HostDb(), "SELECT COUNT(*) FROM documents WHERE doc_type = 'INV'");
        st.Step();
        stored = static_cast<int>(st.Int(0));
    }
    EXPECT_EQ(stored, 2 + 2 * kStoresPerProgram);   // the fixture's two and every store, none overwritten
    // Every document is listed (the fixture's third entry had no document until the first store
    // was numbered 00000003).
    EXPECT_EQ(listed, stored);
}
