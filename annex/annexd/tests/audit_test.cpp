// The Notes attachment audit run from the main window's panel over a real Notes data directory
// and a scripted host: note ids come back in store order (not in text order), host ids are
// zero-padded and arrive over two pages, so only true orphans may go; a database whose host rows
// cannot be read keeps every attachment; the report is compared with an expected file under a
// fixed clock. Also the panel's rules (Execute state, report name) and the comparison itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "annex/annexd/gui/atadt.h"
#include "annex/annexd/gui/atmain.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/notes/notesdb.h"
#include "platform/nsfstore/nsfstore.h"
#include "platform/os/os.h"
#include "wkres/wkres.h"

namespace {

namespace fs = std::filesystem;

// ---- A scripted host: ATSV rows per database id (two pages), deletions recorded ------------------

struct Row {
    // The id is kept as text just as the host would send it, zero-padded or malformed, so the
    // tests can exercise matching by value.
    std::string objectId, dbmsId, otherKey, kind;
};

// All callbacks share this one object. H_CreateInfo, H_SetMisc and H_SetHeader build up a request
// in it, H_GetWFData carries the request out, and H_NumRecs, H_GetMisc and H_More then describe
// the page that the last read left behind.
struct FakeHost {
    std::map<std::string, std::vector<Row>> rows;   // by DBMS_ID
    std::string unreadable;                         // a DBMS_ID whose read fails
    std::vector<std::string> deletions;             // "<sub-function> <component> <fields>"
    // The request being built.
    std::string component, subFunction;
    // A sorted map, so a recorded deletion lists its fields by name, whatever order they were set
    // in.
    std::map<std::string, std::string> fields;
    std::vector<Row> page;
    // Index of the first row of the following page within the database's full row list. It
    // outlives a request, because a continued read picks up from here.
    size_t next = 0;
    bool more = false;
};
FakeHost g_host;
// Only its address matters: it serves as a non-null handle for both the session and the instance.
int g_instance = 0;

void* H_Session(void*, const char*) { return &g_instance; }
void* H_CreateInstance(void*, ElogRecord*) { return &g_instance; }
int H_CreateInfo(void*, const char* component, int, ElogRecord*) {
    g_host.component = component;
    // Dropping the previous request's fields keeps an old key, such as a SUSPENSE_ID, out of the
    // next recorded deletion. The sub-function is not reset here, so it holds until the next
    // header call.
    g_host.fields.clear();
    return 0;
}
void* H_Info(void*) { return &g_host; }
int H_SetMisc(void*, const char* field, const char* text, int, int, int, ElogRecord*) {
    g_host.fields[field] = text;
    return 0;
}
int H_GetMisc(void*, const char* field, char* buffer, int, int row, int, ElogRecord*) {
    // The row number counts within the current page, not within the whole database. at() throws on
    // a row past the page instead of reading stray memory.
    const Row& r = g_host.page.at(row);
    std::string f = field;
    // Any field other than the three named ones is answered with the row's kind.
    std::string value = f == "OBJECT_ID" ? r.objectId : f == "DBMS_ID" ? r.dbmsId : f == "ATSV_OTHER_KEY" ? r.otherKey : r.kind;
    value.resize(f == "OBJECT_ID" ? 8 : value.size(), ' ');   // values come blank-padded
    std::snprintf(buffer, 256, "%s", value.c_str());
    return 0;
}
int H_SetHeader(void*, const char* field, const char* text, ElogRecord*) {
    // Other header fields are accepted but not kept, since only the sub-function decides what
    // H_GetWFData does.
    if (std::string(field) == "WFTI_SUB_FUNC_CD") g_host.subFunction = text;
    return 0;
}
int H_GetWFData(void*, int dataCode, int, const char* action, const char*, const void*, ElogRecord*) {
    if (dataCode != 27) return 1;
    // Sub-function 13 is the read; any other one that gets this far is recorded as a deletion.
    if (g_host.subFunction == "13") {
        std::string db = g_host.fields["DBMS_ID"];
        // Fails before the page is touched, which is how a test makes one database unreadable
        // while the others still answer.
        if (db == g_host.unreadable) return 1;
        // A database without scripted rows gets an empty entry here, so its read succeeds with
        // zero rows. That is a different case from a failed read.
        const std::vector<Row>& all = g_host.rows[db];
        // Action "3" starts again at the first row; any other action continues after the last
        // page.
        if (std::string(action) == "3") g_host.next = 0;
        // The 13 rows of DB01 come as pages of 3, 3, 3, 3 and 1, and H_More turns to 0 on the
        // fifth. A caller that stopped after one page would take most notes for orphans.
        size_t end = std::min(all.size(), g_host.next + 3);   // pages of three rows
        g_host.page.assign(all.begin() + static_cast<long>(g_host.next), all.begin() + static_cast<long>(end));
        g_host.next = end;
        g_host.more = end < all.size();
        return 0;
    }
    std::string line = g_host.subFunction + " " + g_host.component;
    for (const auto& [k, v] : g_host.fields) line += " " + k + "=" + v;
    // The deletion is only noted: the row stays in the script, so a second run in the same test
    // would be given it again.
    g_host.deletions.push_back(line);
    return 0;
}
int H_NumRecs(void*, ElogRecord*) { return static_cast<int>(g_host.page.size()); }
int H_More(void*, ElogRecord*) { return g_host.more ? 1 : 0; }
int H_Terminate(void*) { return 0; }

// The initializer is positional, so the order here must follow the members of AuditHost.
const AuditHost kFakeHost = {H_Session, H_CreateInstance, H_CreateInfo, H_Info,  H_SetMisc, H_GetMisc,
                             H_SetHeader, H_GetWFData,    H_NumRecs,    H_More,  H_Terminate};

// ---- Fixture: the main window with its audit panel over two databases of 12 and 3 notes ---------

AttachmentDbEntry Entry(const char* id, const char* file) {
    AttachmentDbEntry e{};
    std::snprintf(e.dbmsId, sizeof e.dbmsId, "%s", id);
    std::snprintf(e.fileName, sizeof e.fileName, "%s", file);
    NSFSTORE_WriteNetPath(&e);
    return e;
}

// Each test gets a fresh directory, databases and window. TearDown also runs after a failed
// assertion in SetUp, which is why it tests win before destroying it.
struct AuditPanel : ::testing::Test {
    std::string dir, oldDir;
    void* win = nullptr;
    AppAttachmentInfo info{};

    void SetUp() override {
        dir = os::MakeTempDirectory("annexd_audit");
        oldDir = fs::current_path().string();
        // The tests open the report by its bare name, so the current directory has to be the
        // temporary one.
        os::SetCurrentDirectory(dir);
        // With the zone set to UTC, the times in the report match the expected file on a machine
        // in any zone.
        setenv("TZ", "UTC", 1);
        tzset();
        annexd::SetFixedNow(1797465590);   // December 16, 2026 11:59:50 PM UTC
        kit::Reset();
        g_host = FakeHost{};
        annexd::SetAuditHost(&kFakeHost);
        std::string data = os::JoinPath(dir, "notesdata");
        setenv("HL_NOTES_DATA", data.c_str(), 1);
        notes::SetDataRoot(data);
        for (const char* file : {"apps\\db1.nsf", "apps\\db2.nsf"}) {
            std::unique_ptr<notes::Database> db;
            ASSERT_EQ(notes::Database::Create(notes::DatabaseFile("", file), "Claims", db), notes::Result::Ok);
        }
        ASSERT_EQ(NSFSTORE_Init("tester"), 1);
        ASSERT_NE(NSFSTORE_InitThread(), 0);
        info.dbList = ATDBCOM_NewDbList();
        AttachmentDbEntry one = Entry("DB01", "apps\\db1.nsf"), two = Entry("DB02", "apps\\db2.nsf");
        ATDBCOM_AddDbEntry(info.dbList, &one);
        Store(one, 12);
        // DB02 has to come second, because NoteIds finds the databases by their position in this
        // list.
        ATDBCOM_AddDbEntry(info.dbList, &two);
        Store(two, 3);

        ASSERT_TRUE(RES_LoadModule("annexd", "annexd.dat"));
        CWIN_Install();
        win = WIN_Load("annexd", "Win1");
        ASSERT_NE(win, nullptr);
        NOTESAUDIT_SetProcs(win);
        WIN_Init(win);
        NOTESAUDIT_Init(win);
        void* box = annexd::Find(win, "AppName");
        // The item holds the address of info, not its contents, so a test that changes info.dbList
        // later changes what the next run sees.
        CBOX_AppendItem(box, "CLAIMS", 0, reinterpret_cast<intptr_t>(&info));
        CBOX_GoToIndex(box, 0);
        CBOX_SelectCur(box);
    }

    void TearDown() override {
        if (win) RES_Destroy(win);
        kit::Reset();
        ATDBCOM_FreeDbList(info.dbList);
        annexd::SetAuditHost(nullptr);
        annexd::SetFixedNow(0);
        NSFSTORE_TermThread();
        NSFSTORE_Terminate();
        notes::SetDataRoot("");
        unsetenv("HL_NOTES_DATA");
        // Moves out before the directory is deleted, so the next test does not start in one that
        // no longer exists.
        os::SetCurrentDirectory(oldDir);
        // Taking an error code keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Stores n attachments in the entry's database (note ids 1..n).
    void Store(const AttachmentDbEntry& entry, int n) {
        // A list with a single entry leaves the store no other database to choose, so all n notes
        // land in the one intended.
        AttachmentDbList* only = ATDBCOM_NewDbList();
        ATDBCOM_AddDbEntry(only, &entry);
        std::string file = os::JoinPath(dir, "payload.txt");
        ASSERT_TRUE(os::WriteWholeFile(file, "attachment"));
        for (int i = 0; i < n; ++i) {
            NsfAttachmentRecord r{};
            // File names count from 0 and note ids from 1: a0.txt is note 1 and a10.txt is note
            // 11.
            std::snprintf(r.fileName, sizeof r.fileName, "a%d.txt", i);
            std::snprintf(r.filePath, sizeof r.filePath, "%s", file.c_str());
            ASSERT_EQ(NSFSTORE_AddAttachment(&r, only), 0);
        }
        ATDBCOM_FreeDbList(only);
    }

    std::vector<std::string> NoteIds(int index) {
        // Index 0 is DB01; any other value gives DB02.
        auto* entry = static_cast<AttachmentDbEntry*>(index == 0 ? info.dbList->entries->head->data
                                                                 : info.dbList->entries->head->next->data);
        std::vector<std::string> ids;
        HlLst* list = NSFSTORE_GetListOfNoteIDs(entry, info.dbList);
        // A null list yields no ids, so a failed listing shows up as a mismatch in the caller's
        // expectation.
        for (HlLstElt* e = list ? list->head : nullptr; e; e = e->next) ids.push_back(static_cast<char*>(e->data));
        if (list) HlLstDestroy(list);
        return ids;
    }

    void Check(const char* name, bool on) {
        void* b = annexd::Find(win, name);
        // A press flips the button, so it is pressed only when its state differs from the wanted
        // one. Calling this twice with the same value is harmless.
        if (BUT_IsOn(b) != (on ? 1 : 0)) BUT_Press(b);
    }
    bool ExecuteEnabled() { return VOBJ_IsEnabled(annexd::Find(win, "AuditExecute")) != 0; }
    std::string Status() { return annexd::Text(annexd::Find(win, "AuditStatusBar")); }
};

// DB01 holds notes 1..12; the host knows 1..10 and 12 (zero-padded, over pages of three), an
// index row for 99 and a suspense row for 98: note 11 and rows 98 and 99 are the orphans.
void HostRowsForDb01() {
    std::vector<Row>& rows = g_host.rows["DB01"];
    // Eleven ids, deliberately out of order and without 11. Id 12 arrives on the first page and id
    // 6 on the fourth, so a match has to look across all pages.
    for (int id : {12, 3, 1, 10, 2, 9, 4, 8, 5, 7, 6}) {
        char padded[16];
        std::snprintf(padded, sizeof padded, "%08d", id);
        rows.push_back({padded, "DB01", "SUSP" + std::to_string(id), "A"});
    }
    // For a row of kind X the key is split after four characters: TBL1KEY-99 becomes table TBL1
    // and key KEY-99 in the expected deletion.
    rows.push_back({"00000099", "DB01", "TBL1KEY-99", "X"});
    rows.push_back({"00000098", "DB01", "SUSP98", "A"});
}

TEST_F(AuditPanel, DeletesOnlyTrueOrphansKeepsAnUnreadableDatabaseAndWritesTheReport) {
    HostRowsForDb01();
    g_host.unreadable = "DB02";
    Check("AuditReport", true);
    Check("AuditVerify", true);
    annexd::SetText(annexd::Find(win, "AuditIdentifier"), "audit");
    S_UpdateAuditExecute(win);
    ASSERT_TRUE(ExecuteEnabled());
    BUT_Press(annexd::Find(win, "AuditExecute"));

    // Numeric order: sorted as text, 10 and 12 would come before 2.
    std::vector<std::string> kept = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "12"};
    EXPECT_EQ(NoteIds(0), kept);
    EXPECT_EQ(NoteIds(1), (std::vector<std::string>{"1", "2", "3"})) << "host rows unread: nothing deleted";
    // Row 99 was scripted before row 98, yet 98 is deleted first, because orphans come out ordered
    // by value. The kind picks the request: A goes to ATSS_1 with the suspense id, X to ATIX_1
    // with the table and key.
    EXPECT_EQ(g_host.deletions,
              (std::vector<std::string>{"05 ATSS_1 DBMS_ID=DB01 OBJECT_ID=00000098 SUSPENSE_ID=SUSP98",
                                        "12 ATIX_1 DBMS_ID=DB01 OBJECT_ID=00000099 TABLE_ID=TBL1 TABLE_KEY=KEY-99"}));
    // The completed name is written back to the field, so the user sees which file was written.
    EXPECT_EQ(annexd::Text(annexd::Find(win, "AuditIdentifier")), "audit.ADT");
    EXPECT_EQ(Status(), "Host rows not read, nothing deleted: DB02");
    std::string report, expected;
    ASSERT_TRUE(os::ReadWholeFile("audit.ADT", report));
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_TEST_DATA) + "/audit_expected.ADT", expected));
    EXPECT_EQ(report, expected);
    bool shown = false;
    // Only the start of the journal line is compared, so whatever follows the title may vary.
    for (const std::string& line : kit::Journal()) shown |= line.rfind("open ReportWin \"Audit Report - [audit.ADT]\"", 0) == 0;
    EXPECT_TRUE(shown);
}

TEST_F(AuditPanel, ExecuteFollowsTheOptionsAndTheFileName) {
    struct Case {
        bool report, verify;
        const char* name;
        bool enabled;
        const char* status;
    } cases[] = {
        {true, false, "audit", true, ""},
        {true, true, "   ", false, "Please enter a valid audit report filename before proceeding."},
        {false, true, "", true, ""},
        {false, false, "audit", false, ""},
    };
    // The controls keep their state between cases, so each case sets all three. The third expects
    // an empty status right after the second left a message, which shows that an update also
    // clears an old one.
    for (const Case& c : cases) {
        Check("AuditReport", c.report);
        Check("AuditVerify", c.verify);
        annexd::SetText(annexd::Find(win, "AuditIdentifier"), c.name);
        S_UpdateAuditExecute(win);
        EXPECT_EQ(ExecuteEnabled(), c.enabled) << c.report << c.verify << "'" << c.name << "'";
        EXPECT_EQ(Status(), c.status);
    }
    struct Name {
        const char* typed;
        const char* file;
    } names[] = {{"audit", "audit.ADT"}, {"audit.adt", "audit.adt.ADT"}, {"x.ADT", "x.ADT"}, {"a.ADT.b  ", "a.ADT.b.ADT"}};
    // Trailing blanks are cut first, then .ADT is added unless the name already ends in it with
    // that exact case. So audit.adt gains a second ending, and an .ADT in the middle of a name
    // does not count.
    for (const Name& n : names) {
        annexd::SetText(annexd::Find(win, "AuditIdentifier"), n.typed);
        EXPECT_EQ(S_GetAuditFileName(win), n.file);
    }
}

TEST_F(AuditPanel, VerifyAloneDeletesWithoutAReportAndNoCatalogStopsTheRun) {
    HostRowsForDb01();
    // All three notes of DB02 have a host row, so note 11 of DB01 is the only one that may go: 12
    // becomes 11, and 3 stays 3.
    g_host.rows["DB02"] = {{"00000001", "DB02", "S1", "A"}, {"00000002", "DB02", "S2", "A"}, {"00000003", "DB02", "S3", "A"}};
    Check("AuditVerify", true);
    BUT_Press(annexd::Find(win, "AuditExecute"));
    EXPECT_EQ(NoteIds(0).size(), 11u);
    EXPECT_EQ(NoteIds(1).size(), 3u);
    for (const std::string& line : kit::Journal()) EXPECT_EQ(line.find("ReportWin"), std::string::npos) << line;

    AttachmentDbList* saved = info.dbList;
    info.dbList = nullptr;
    // Emptied so that the alert found below can only come from the second run.
    kit::ClearJournal();
    BUT_Press(annexd::Find(win, "AuditExecute"));
    // Put back before the checks, because TearDown frees the list through info.
    info.dbList = saved;
    bool alert = false;
    for (const std::string& line : kit::Journal())
        alert |= line.find("The audit process cannot continue because the database catalog is not present.") != std::string::npos;
    EXPECT_TRUE(alert);
}

// A host id that is not a number: the database's orphans cannot be matched safely, so none is
// deleted, and the status line and the report say so.
TEST_F(AuditPanel, IdsThatAreNotNumbersKeepTheOrphansAndSaySo) {
    HostRowsForDb01();
    // Index 4 is the row of note 2, so notes 2 and 11 both lack a host row now. All 12 notes must
    // survive, as must host rows 98 and 99.
    g_host.rows["DB01"][4].objectId = "0000X005";
    g_host.rows["DB02"] = {{"00000001", "DB02", "S1", "A"}, {"00000002", "DB02", "S2", "A"}, {"00000003", "DB02", "S3", "A"}};
    Check("AuditReport", true);
    Check("AuditVerify", true);
    annexd::SetText(annexd::Find(win, "AuditIdentifier"), "ids");
    S_UpdateAuditExecute(win);
    BUT_Press(annexd::Find(win, "AuditExecute"));
    EXPECT_EQ(NoteIds(0).size(), 12u) << "nothing of DB01 is deleted";
    EXPECT_TRUE(g_host.deletions.empty());
    EXPECT_EQ(Status(), "Ids not numbers, nothing deleted: DB01");
    std::string report;
    ASSERT_TRUE(os::ReadWholeFile("ids.ADT", report));
    EXPECT_NE(report.find("Database DB01: its ids are not all numbers; no orphan of it was deleted."), std::string::npos)
        << report;
}

// The comparison itself: ids matched by value whatever their order or padding; duplicates of a
// matched host id all match; a non-decimal id marks the database as not comparable.
TEST(AuditCompare, MatchesByValueInAnyOrder) {
    AuditSession* s = ATADT_CreateAuditSession(nullptr);
    auto add = [](HlLst* list, const char* id) {
        AuditItem* item = ATADT_NewAuditItem();
        ATADT_SetItemId(item, id);
        HlLstAdd(list, item);
    };
    for (const char* id : {"4", "10", "2", "1"}) add(s->stored, id);
    // Value 2 appears twice, once padded with zeros and once with a trailing blank, and 10 has
    // seven digits instead of eight.
    for (const char* id : {"00000005", "00000002", "3", "0000010", "2 "}) add(s->hostRows, id);
    ATADT_CompareAuditLists(s);
    auto ids = [](HlLst* list) {
        std::vector<std::string> out;
        for (HlLstElt* e = list->head; e; e = e->next) out.push_back(ATADT_GetItemId(static_cast<AuditItem*>(e->data)));
        return out;
    };
    EXPECT_EQ(ids(s->storedOrphans), (std::vector<std::string>{"1", "4"}));
    // By value 3 precedes 5; a text sort would put 00000005 first.
    EXPECT_EQ(ids(s->hostOrphans), (std::vector<std::string>{"3", "00000005"}));
    // Each stored item is followed by the host items of equal value. Together the three lists hold
    // 2 + 2 + 5 = 9 items, so none of the four stored and five host ids is lost or counted twice.
    EXPECT_EQ(ids(s->matches), (std::vector<std::string>{"2", "00000002", "2 ", "10", "0000010"}));
    EXPECT_EQ(ATADT_IdsComparable(s), 1);
    add(s->hostRows, "ABC");
    // No second comparison is run: the answer changes as soon as the list holds such an id.
    EXPECT_EQ(ATADT_IdsComparable(s), 0);
    ATADT_DestroyAuditSession(nullptr, s);
}

}  // namespace
