// The archive panels' rules that need no host: the short form of Notes server names, the
// identifier check, and the tree model (section lists and their nodes without duplicates,
// removal after the question, the order a removal leaves for the next Save, the engines' list).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "annex/annexd/archive_ini.h"
#include "annex/annexd/archive_sections.h"
#include "annex/annexd/gui/archgui.h"
#include "annex/annexd/gui/atmain.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"

namespace {

TEST(ArchiveRules, ShortServerNames) {
    struct { const char* canonical; const char* shortName; } cases[] = {
        {"CN=Arch1/OU=Claims/O=Acme", "Arch1/Claims/Acme"},
        {"CN=Arch1/O=Acme", "Arch1/Acme"},
        {"Arch1", ""},
        {"CN=Arch1/OU=Claims/OU=East/O=Acme", "Arch1/Claims/OU=East/Acme"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[256] = "stale";
        NotesServerShortName(c.canonical, out);
        EXPECT_STREQ(out, c.shortName) << c.canonical;
    }
}

TEST(ArchiveRules, IdentifierCheck) {
    kit::Reset();
    struct { const char* text; int result; const char* after; } cases[] = {
        {"  arch1  ", 1, "ARCH1"}, {"Run7", 1, "RUN7"}, {"", -1, ""}, {"   ", -1, "   "}, {"a b", 0, nullptr},
    };
    for (const auto& c : cases) {
        std::string buffer = c.text;
        EXPECT_EQ(CheckIdentifier(buffer.data()), c.result) << "'" << c.text << "'";
        if (c.after) {
            EXPECT_STREQ(buffer.c_str(), c.after);
        }
    }
    std::vector<std::string> alerts;
    for (const std::string& line : kit::Journal())
        if (line.rfind("alert ", 0) == 0) alerts.push_back(line);
    EXPECT_EQ(alerts, std::vector<std::string>{
                          "alert info \"Please reenter the identifier without intervening spaces.\" -> ok (default)"});
}

// A tree view of the resource library with an "Archive To" section, as the Archive panel has it.
struct ArchiveTree : ::testing::Test {
    void* window = nullptr;
    void* view = nullptr;
    TVIEW_Node* section = nullptr;

    void SetUp() override {
        kit::Reset();
        ASSERT_TRUE(RES_LoadModule("annexd", "annexd.dat"));
        window = WIN_Load("annexd", "SelectDBWin");
        ASSERT_NE(window, nullptr);
        view = annexd::Find(window, "DBTView");
        ASSERT_NE(view, nullptr);
        RES_SetNfy(view, ArchiveTreeNfy);
        WIN_Init(window);
        section = ArchiveTreeSetRoot(view, "Archive To", ARR_New());
        ASSERT_NE(section, nullptr);
    }
    void TearDown() override {
        WIN_Close(window);
        RES_UnloadModule("annexd");
    }

    void Add(const char* server, const char* path) {
        SelectDbContext context{view, section};
        ArchiveTreeAddDatabase(&context, ArchiveDbPairNew(server, path));
    }
    ArchiveServerList* List() { return static_cast<ArchiveServerList*>(ArchiveNodeRecord(ArchiveTreeRoot(view))); }
    // "server:db,db;server:..." of the list, and the same of the nodes.
    std::string ListText() {
        std::string out;
        for (int i = 0; i < ARR_Count(List()); ++i) {
            auto* entry = static_cast<ArchiveServerEntry*>(ARR_Get(List(), i));
            out += std::string(i ? ";" : "") + entry->name + ":";
            for (int j = 0; j < ARR_Count(entry->databases); ++j)
                out += std::string(j ? "," : "") + static_cast<const char*>(ARR_Get(entry->databases, j));
        }
        return out;
    }
    std::string NodeText() {
        std::string out;
        TVIEW_Node* root = ArchiveTreeRoot(view);
        int i = 0;
        for (TVIEW_Node* s = TVIEW_GetRelative(view, root, TVIEW_FIRST_CHILD, 0); s; s = TVIEW_GetRelative(view, s, TVIEW_NEXT, 0)) {
            out += std::string(i++ ? ";" : "") + TVIEW_GetNodeText(s) + ":";
            int j = 0;
            for (TVIEW_Node* d = TVIEW_GetRelative(view, s, TVIEW_FIRST_CHILD, 0); d; d = TVIEW_GetRelative(view, d, TVIEW_NEXT, 0))
                out += std::string(j++ ? "," : "") + TVIEW_GetNodeText(d);
        }
        return out;
    }
    TVIEW_Node* Node(const char* text) {
        TVIEW_Node* root = ArchiveTreeRoot(view);
        for (TVIEW_Node* s = TVIEW_GetRelative(view, root, TVIEW_FIRST_CHILD, 0); s; s = TVIEW_GetRelative(view, s, TVIEW_NEXT, 0)) {
            if (std::string(TVIEW_GetNodeText(s)) == text) return s;
            for (TVIEW_Node* d = TVIEW_GetRelative(view, s, TVIEW_FIRST_CHILD, 0); d; d = TVIEW_GetRelative(view, d, TVIEW_NEXT, 0))
                if (std::string(TVIEW_GetNodeText(d)) == text) return d;
        }
        return nullptr;
    }
};

TEST_F(ArchiveTree, AddingKeepsOneNodeAndOneEntryPerPair) {
    Add("A", "a1.nsf");
    Add("A", "a1.nsf");
    Add("A", "a2.nsf");
    Add("", "local.nsf");
    // A second database of a known server goes first among its nodes and last in its list.
    EXPECT_EQ(ListText(), "A:a1.nsf,a2.nsf;Local:local.nsf");
    EXPECT_EQ(NodeText(), "Local:local.nsf;A:a2.nsf,a1.nsf");
    // The engines' list gives "Local" the empty server name; without a catalog every size is the default.
    AttachmentDbList* dbs = ArchiveTreeBuildDbList(view, ArchiveTreeRoot(view));
    ASSERT_NE(dbs, nullptr);
    ASSERT_EQ(dbs->count, 3);
    std::vector<std::string> servers;
    for (HlLstElt* e = dbs->entries->head; e; e = e->next) {
        auto* entry = static_cast<AttachmentDbEntry*>(e->data);
        servers.push_back(entry->serverName);
        EXPECT_EQ(entry->sizeBytes, kArchiveDefaultDbSize);
    }
    EXPECT_EQ(servers, (std::vector<std::string>{"A", "A", ""}));
    ArchiveDbListFree(dbs);
}

TEST_F(ArchiveTree, RemovalAsksAndMovesTheLastEntryIntoThePlace) {
    Add("A", "a1.nsf");
    Add("B", "b1.nsf");
    Add("B", "b2.nsf");
    Add("C", "c1.nsf");
    kit::SetScript("answer no\nanswer yes\nanswer yes\nanswer yes\n");
    ArchiveTreeRemoveNode(view, Node("A"));          // No: unchanged
    EXPECT_EQ(ListText(), "A:a1.nsf;B:b1.nsf,b2.nsf;C:c1.nsf");
    ArchiveTreeRemoveNode(view, Node("A"));          // the server with its databases
    EXPECT_EQ(ListText(), "C:c1.nsf;B:b1.nsf,b2.nsf");
    ArchiveTreeRemoveNode(view, Node("b1.nsf"));     // one of several databases
    EXPECT_EQ(ListText(), "C:c1.nsf;B:b2.nsf");
    ArchiveTreeRemoveNode(view, Node("c1.nsf"));     // the only database: its server goes too
    EXPECT_EQ(ListText(), "B:b2.nsf");
    EXPECT_EQ(NodeText(), "B:b2.nsf");
    // The next Save writes the list in its new order.
    Add("D", "d1.nsf");
    std::string dir = os::MakeTempDirectory("archgui");
    std::string ini = os::JoinPath(dir, "hl_archv.ini");
    ASSERT_TRUE(os::WriteWholeFile(ini, ""));
    ASSERT_EQ(ArchiveIniWriteSection(ini.c_str(), List(), "ARCHIVE_DATABASES"), 1);
    std::string text;
    os::ReadWholeFile(ini, text);
    EXPECT_NE(text.find("SERVER_0 = B\nSERVER_0_DB0 = b2.nsf\nSERVER_1 = D\nSERVER_1_DB0 = d1.nsf\n"), std::string::npos) << text;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST_F(ArchiveTree, AServerWithoutDatabasesGivesAnEmptyEnginesList) {
    ArchiveServerList* list = ARR_New();
    ArchiveServerEntry* entry = ArchiveServerEntryNew();
    std::snprintf(entry->name, sizeof entry->name, "A");
    ARR_Set(list, ARR_Append(list, sizeof(void*)), entry);
    TVIEW_Node* fresh = ArchiveTreeReplaceSection(view, section, list);
    ASSERT_NE(fresh, nullptr);
    AttachmentDbList* dbs = ArchiveTreeBuildDbList(view, fresh);
    ASSERT_NE(dbs, nullptr);
    EXPECT_EQ(dbs->count, 0);
    ArchiveDbListFree(dbs);
}

}  // namespace
