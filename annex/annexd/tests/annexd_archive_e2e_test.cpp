// The server program's archive panels run as a process on a copy of the demo installation (host
// database, DEMO user INI file and profile) and a Notes data directory holding the attachments the
// demo host's rows name, driven by an interaction script: a new archive database made from a
// sample lands in the Archive tree; archive with both stages, restore with both stages and
// purge with both stages work through the host and the Notes databases; Save replaces only its
// section of "hl_archv.ini".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/notes/notesdb.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"

namespace {

const std::string kDemo = std::string(HL_BINARY_DIR) + "/demo-image";
const std::string kProgram = std::string(HL_BINARY_DIR) + "/bin/annexd";

// sha256("secret"): the Notes ID file's password.
constexpr const char* kArchiveNotesId =
    "UserName=CN=Clerk One/OU=Claims/O=Acme\n"
    "PasswordSHA256=2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b\n";

const std::string kPanel =
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n";
// The desktop sign-on, FIN (opened at start) through its host session's and its own panel, then
// the Notes password.
const std::string kSignOn =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n" +
    kPanel + kPanel + "type LoginWin.Password \"secret\"\npress LoginWin.OK\n";

// The other panels' sections; the Archive panel's Save must leave them as they are.
const std::string kIni =
    "[RESTOREFROM_DATABASES]\nSERVER_0 = Local\nSERVER_0_DB0 = archive\\arch1.nsf\n\n"
    "[RESTORETO_DATABASES]\nSERVER_0 = WORKSRV\nSERVER_0_DB0 = apps\\restored.nsf\n\n"
    "[PURGE_DATABASES]\nSERVER_0 = Local\nSERVER_0_DB0 = apps\\claims2.nsf\n";

class ArchivePanels : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("annexd-archive-e2e");
        ASSERT_FALSE(dir_.empty());
        notes_ = os::JoinPath(dir_, "notesdata");
        for (const char* file : {"host.db", "DEMO.INI", "DEMO.PRO"}) {
            std::string bytes;
            ASSERT_TRUE(os::ReadWholeFile(kDemo + "/" + file, bytes)) << file << ": build target demo_host first";
            ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, file), bytes));
        }
        // The demo's attachment to archive is moved ("M"); two purge rows name notes that are gone.
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        rlx::RunHostScript(
            "UPDATE workflow_rows SET value = 'M' WHERE data_code = '27 ATSS' AND row_no = 1 "
            "AND field_name = 'RETIRED_FLAG';\n" +
            PurgeRow(2, "00000007") + PurgeRow(3, "00000008"));
        rlx::SetPasswordHashIterations(1000);   // the same password, cheaper to check
        rlx::SetUserPassword("DEMO", "demo1234");
        rlx::CloseHostDb();
        notes::SetDataRoot(notes_);
        MakeDatabase("", "apps\\claims1.nsf", {"scan.pdf", "memo.txt"});
        MakeDatabase("", "apps\\claims2.nsf", {"one.txt", "two.txt", "w9.pdf"});
        MakeDatabase("WORKSRV", "apps\\restored.nsf", {});
        notes::SetDataRoot("");
        os::MakeDirectories(os::JoinPath(notes_, "local/archive"));
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(notes_, "user.id"), kArchiveNotesId));
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "hl_archv.ini"), kIni));
    }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure()) std::filesystem::remove_all(dir_, ignored);
        else std::printf("kept %s\n", dir_.c_str());
    }

    static std::string PurgeRow(int row, const std::string& noteId) {
        std::string r = std::to_string(row);
        auto field = [&](const char* name, const std::string& value) {
            return "('27 ATIX', 'SUSF', '', " + r + ", 5, '" + name + "', '" + value + "')";
        };
        return "INSERT INTO workflow_rows VALUES " + field("TABLE_ID", "VEND") + ", " + field("TABLE_KEY", "V10" + r) + ", " +
               field("DBMS_ID", "DB02") + ", " + field("OBJECT_ID", noteId) + ", " + field("OBJECT_NAME", "gone.pdf") + ", " +
               field("RETIRED_FLAG", "P") + ", " + field("ATTACHMENT_DT", "2019-01-15") + ", " +
               field("ATTACHMENT_DESC", "Gone") + ", " + field("ATTACHMENT_SIZE", "1") + ", " +
               field("WORK_CATEGORY", "APPR") + ";\n";
    }

    // The demo's second attachment marked for archiving too, an empty archive database, and the
    // archive list naming it (followed by `moreIni`).
    void MarkSecondForArchive(const std::string& moreIni) {
        MarkForArchive(2);
        ASSERT_NO_FATAL_FAILURE(MakeArchiveDatabase(moreIni));
    }
    void MarkForArchive(int row) {
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        rlx::RunHostScript("UPDATE workflow_rows SET value = 'M' WHERE data_code = '27 ATSS' AND row_no = " +
                           std::to_string(row) + " AND field_name = 'RETIRED_FLAG';");
        rlx::CloseHostDb();
    }
    // An empty archive database and the archive list naming it (followed by `moreIni`).
    void MakeArchiveDatabase(const std::string& moreIni) {
        notes::SetDataRoot(notes_);
        MakeDatabase("", "archive\\arch1.nsf", {});
        notes::SetDataRoot("");
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "hl_archv.ini"),
                                       "[ARCHIVE_DATABASES]\nSERVER_0 = Local\nSERVER_0_DB0 = archive\\arch1.nsf\n" + moreIni));
    }

    // A database whose notes 1, 2, ... hold the files, in order.
    void MakeDatabase(const std::string& server, const std::string& file, const std::vector<std::string>& names) {
        std::unique_ptr<notes::Database> db;
        ASSERT_EQ(notes::Database::Create(notes::DatabaseFile(server, file), "Claims", db), notes::Result::Ok);
        for (const std::string& name : names) {
            std::string disk = os::JoinPath(dir_, name);
            ASSERT_TRUE(os::WriteWholeFile(disk, "bytes of " + name));
            int32_t id = 0;
            ASSERT_EQ(db->CreateNote({{"Form", "Attachment"}, {"FileName", name}, {"FileSize", "10"}}, &id), notes::Result::Ok);
            ASSERT_EQ(db->AttachFile(id, name, disk), notes::Result::Ok);
        }
    }

    bool NoteIn(const std::string& server, const std::string& file, int32_t id) {
        notes::SetDataRoot(notes_);
        std::unique_ptr<notes::Database> db;
        bool found = notes::Database::Open(notes::DatabaseFile(server, file), db) == notes::Result::Ok && db->NoteExists(id);
        notes::SetDataRoot("");
        return found;
    }
    // The file names of the attachment notes of a database.
    // The texts of the archive logs a database holds, one after the other.
    std::string Logs(const std::string& server, const std::string& file) {
        notes::SetDataRoot(notes_);
        std::unique_ptr<notes::Database> db;
        std::string text;
        const std::string part = os::JoinPath(dir_, "log.part");
        if (notes::Database::Open(notes::DatabaseFile(server, file), db) == notes::Result::Ok)
            for (int32_t id : db->NoteIds("ArchiveLog")) {
                std::string one;
                if (db->ExtractFile(id, "", part) == notes::Result::Ok && os::ReadWholeFile(part, one)) text += one;
                os::RemoveFile(part);
            }
        notes::SetDataRoot("");
        return text;
    }

    std::vector<std::string> Files(const std::string& server, const std::string& file) {
        notes::SetDataRoot(notes_);
        std::unique_ptr<notes::Database> db;
        std::vector<std::string> names;
        if (notes::Database::Open(notes::DatabaseFile(server, file), db) == notes::Result::Ok)
            for (int32_t id : db->NoteIds("Attachment")) names.push_back(db->GetItem(id, "FileName").value_or("?"));
        notes::SetDataRoot("");
        return names;
    }

    std::string Read(const std::string& name) const {
        std::string text;
        os::ReadWholeFile(os::JoinPath(dir_, name), text);
        return text;
    }
    std::vector<std::string> Alerts() const {
        std::vector<std::string> lines, out;
        os::ReadLines(os::JoinPath(dir_, "journal.txt"), lines);
        for (const auto& line : lines)
            if (line.rfind("alert ", 0) == 0) out.push_back(line);
        return out;
    }
    // Host rows of a function key, as (row, field=value) texts.
    std::vector<std::string> HostRows(const std::string& key, const std::string& field) {
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        std::vector<std::string> values;
        {
            rlx::Statement query(rlx::HostDb(), "SELECT value FROM workflow_rows WHERE data_code = ? AND field_name = ? ORDER BY row_no");
            query.Bind(1, key).Bind(2, field);
            while (query.Step()) values.push_back(query.Text(0));
        }
        rlx::CloseHostDb();
        return values;
    }

    int Run(const std::string& script) {
        std::string scriptFile = os::JoinPath(dir_, "script.txt");
        os::WriteWholeFile(scriptFile, script);
        os::RemoveFile(os::JoinPath(dir_, "journal.txt"));
        std::string path = dir_ + ":" + HL_BINARY_DIR + "/catalogues";
        setenv("HL_PATH", path.c_str(), 1);
        setenv("HL_HOSTDB", os::JoinPath(dir_, "host.db").c_str(), 1);
        setenv("HL_KIT_SCRIPT", scriptFile.c_str(), 1);
        setenv("HL_KIT_JOURNAL", os::JoinPath(dir_, "journal.txt").c_str(), 1);
        setenv("HL_NOTES_DATA", notes_.c_str(), 1);
        setenv("HL_NETPORT_BIND", "127.0.0.1", 1);
        setenv("HL_NETPORT_LOCAL_IP", "127.0.0.1", 1);
        setenv("TEMP", dir_.c_str(), 1);
        if (!fault_.empty()) setenv("HL_NSFSTORE_FAULT", fault_.c_str(), 1);
        int status = os::StartProcess({kProgram}, true, dir_);
        for (const char* name : {"HL_PATH", "HL_HOSTDB", "HL_KIT_SCRIPT", "HL_KIT_JOURNAL", "HL_NOTES_DATA",
                                 "HL_NETPORT_BIND", "HL_NETPORT_LOCAL_IP", "TEMP", "HL_NSFSTORE_FAULT"})
            unsetenv(name);
        return status;
    }

    std::string dir_, notes_, fault_;
};

// The text after "> <command>" up to the next command in the journal, for the n-th such command.
std::string After(const std::string& journal, const std::string& command, int n = 1) {
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = journal.find("> " + command + "\n", at ? at + 1 : 0);
        if (at == std::string::npos) return "";
    }
    size_t start = at + command.size() + 3;
    size_t end = journal.find("\n> ", start - 1);
    return journal.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
}

// A widget's dump line (by its last name) in a dump.
std::string Line(const std::string& dump, const std::string& name) {
    size_t at = dump.find("." + name + " ");
    return at == std::string::npos ? "missing" : dump.substr(at + 1, dump.find('\n', at) - at - 1);
}

TEST_F(ArchivePanels, NewArchiveDatabaseThenArchiveRestoreAndPurgeThroughBothStages) {
    const std::string script = kSignOn +
        // A new archive database from the sample claims1, added to "Archive To".
        "rclick Win1.ArchivePanel.ArchTView \"Archive To\"\npopup 109\n"
        "press CreateNewDBWin.SampleBrowse\n"                   // select mode: the sample picked
        "dclick SelectDBWin.DBTView \"apps\"\ndclick SelectDBWin.DBTView \"claims1.nsf\"\n"
        "press CreateNewDBWin.NewBrowse\n"                      // the folder window
        "click SelectFolderWin.CopyDBTview \"archive\"\npress SelectFolderWin.SelectCopyDB\n"
        "dump CreateNewDBWin\n"
        "type CreateNewDBWin.NewFileName \"archive\\\\arch1.nsf\"\n"
        "type CreateNewDBWin.NewTitle \"Archive 1\"\n"
        "press CreateNewDBWin.CreateDB\nanswer yes\n"
        "draw Win1.ArchivePanel.ArchTView\n"
        // Archive with both stages.
        "type Win1.ArchivePanel.ArchIdentifier \" arch1 \"\n"
        "press Win1.ArchivePanel.ArchRetrieveRecords\npress Win1.ArchivePanel.ArchArchive\n"
        "press Win1.ArchivePanel.ArchExecute\n"
        // Restore with both stages into a database of a server the catalog does not know.
        "press Win1.RestorePanel.RestoreLoad\n"
        "type Win1.RestorePanel.RestoreIdentifier \"arch1\"\n"
        "press Win1.RestorePanel.RestUpdateRecords\npress Win1.RestorePanel.Restore\n"
        "press Win1.RestorePanel.RestExecute\n"
        // Purge with both stages: one deletion works, two fail.
        "press Win1.PurgePanel.PurgeLoad\n"
        "type Win1.PurgePanel.PurgeFile \"prg1\"\n"
        "press Win1.PurgePanel.PurgeRetrieve\npress Win1.PurgePanel.Purge\n"
        "press Win1.PurgePanel.PurgeExecute\n"
        // The Archive tree saved into its own section.
        "press Win1.ArchivePanel.ArchSave\nanswer ok\n"
        "dump Win1\n"
        "close Win1\n";
    ASSERT_EQ(Run(script), 0) << Read("journal.txt");
    std::string journal = Read("journal.txt");
    std::vector<std::string> alerts = Alerts();
    // New database: the sample and folder picked in their windows, created, added under "Local".
    std::string picked = After(journal, "dump CreateNewDBWin");
    EXPECT_EQ(Line(picked, "SampleFileName"), "SampleFileName TextEdit \"apps\\\\claims1.nsf\"") << journal;
    EXPECT_EQ(Line(picked, "SampleTitle"), "SampleTitle TextEdit \"Claims\"");
    EXPECT_EQ(Line(picked, "NewFileName"), "NewFileName TextEdit \"archive\\\\newfile.nsf\"");
    EXPECT_EQ(Line(picked, "NewTitle"), "NewTitle TextEdit \"New Database\"");
    EXPECT_NE(journal.find("alert question \"The database has been created. Would you like to add it to the database list?\" -> yes"),
              std::string::npos) << journal;
    EXPECT_NE(journal.find("draw Win1.ArchivePanel.ArchTView   \"Local\"\ndraw Win1.ArchivePanel.ArchTView     \"archive\\\\arch1.nsf\""),
              std::string::npos) << journal;
    // Archive: the list written, the host's row deleted, the attachment moved; the list gone.
    EXPECT_NE(journal.find("alert info \"Archiving completed. Please check the error log for errors. \""), std::string::npos)
        << journal;
    EXPECT_FALSE(NoteIn("", "apps\\claims1.nsf", 1));
    EXPECT_TRUE(NoteIn("", "apps\\claims1.nsf", 2));
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "ARCH1.ark")));
    // Restore: back into the working database, which the host now knows; the rows restored.
    EXPECT_NE(journal.find("alert info \"Attachments have been restored and updated. Please check the error log for any errors.\""),
              std::string::npos) << journal;
    EXPECT_EQ(Files("WORKSRV", "apps\\restored.nsf"), std::vector<std::string>{"scan.pdf"});
    // The new database keeps its file name's letters (file names are case-sensitive here).
    EXPECT_EQ(HostRows("27 DBCT", "FILE_NAME"), (std::vector<std::string>{"apps\\claims1.nsf", "apps\\claims2.nsf", "apps\\restored.nsf"}));
    EXPECT_EQ(HostRows("27 DBCT", "SERVER_NAME"), (std::vector<std::string>{"", "", "WORKSRV"}));
    std::vector<std::string> names = HostRows("27 ATSS", "OBJECT_NAME");
    EXPECT_NE(std::find(names.begin(), names.end(), "scan.pdf"), names.end()) << ::testing::PrintToString(names);
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "ARCH1.rst")));
    // Purge: note 3 gone, the two failed records left in the purge file.
    EXPECT_FALSE(NoteIn("", "apps\\claims2.nsf", 3));
    std::string purge = Read("PRG1.prg");
    EXPECT_NE(purge.find("00000007"), std::string::npos) << purge;
    EXPECT_NE(purge.find("00000008"), std::string::npos) << purge;
    EXPECT_EQ(purge.find("00000003"), std::string::npos) << purge;
    size_t fails = 0;
    for (size_t at = purge.find("PURGFAIL"); at != std::string::npos; at = purge.find("PURGFAIL", at + 1)) ++fails;
    EXPECT_EQ(fails, 2u) << purge;
    EXPECT_NE(journal.find("alert info \"Some records could not be purged.\\nInformation on them can be retrieved from\\nFile : " +
                           dir_ + "/PRG1.prg\""),
              std::string::npos) << journal;
    // Save: its section appended, the other sections kept byte for byte.
    std::string ini = Read("hl_archv.ini");
    EXPECT_EQ(ini.rfind(kIni, 0), 0u) << ini;
    EXPECT_NE(ini.find("[ARCHIVE_DATABASES]\nSERVER_0 = Local\nSERVER_0_DB0 = archive\\arch1.nsf\n"), std::string::npos) << ini;
    EXPECT_NE(journal.find("Archive databases saved successfully."), std::string::npos) << journal;
}

// What no later stage could take is refused before anything is written or run: a list whose
// database path would not fit a line of the settings file (nothing saved, the path named), and
// identifiers of more than 8 characters or of more than the 8 bytes of the archive log's record.
TEST_F(ArchivePanels, AListOrIdentifierTooLongForALaterStageIsRefusedAtOnce) {
    std::string zh;
    for (int i = 0; i < 60; ++i) zh += "\xd0\x96";   // Ж
    notes::SetDataRoot(notes_);
    MakeDatabase("", "archive\\" + zh + "\\" + zh + ".nsf", {});
    notes::SetDataRoot("");
    const std::string script = kSignOn +
        "rclick Win1.PurgePanel.PurgeTView \"Purge From\"\npopup 111\n"
        "dclick SelectDBWin.DBTView \"Local\"\n"
        "dclick SelectDBWin.DBTView \"archive\"\ndclick SelectDBWin.DBTView \"" + zh + "\"\n"
        "dclick SelectDBWin.DBTView \"" + zh + ".nsf\"\npress SelectDBWin.SelectDone\n"
        "draw Win1.PurgePanel.PurgeTView\n"
        "press Win1.PurgePanel.PurgeSave\ndump Win1\n"
        "press Win1.ArchivePanel.ArchRetrieveRecords\n"
        "type Win1.ArchivePanel.ArchIdentifier \"\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\xd0\x96\"\n"
        "press Win1.ArchivePanel.ArchExecute\n"
        "type Win1.ArchivePanel.ArchIdentifier \"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\"\n"
        "press Win1.ArchivePanel.ArchExecute\n"
        "close Win1\n";
    ASSERT_EQ(Run(script), 0) << Read("journal.txt");
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find(zh + ".nsf"), std::string::npos) << "the database was added\n" << journal;
    EXPECT_NE(Line(After(journal, "dump Win1"), "PurgeStatusBar").find("Too long to be saved: archive\\\\" + zh),   // the journal doubles "\\"
              std::string::npos) << journal;
    EXPECT_EQ(journal.find("Purge databases saved successfully."), std::string::npos) << journal;
    EXPECT_EQ(Read("hl_archv.ini").find(zh), std::string::npos) << Read("hl_archv.ini");
    size_t refused = 0;
    for (const std::string& alert : Alerts())
        if (alert.find("The identifier can be at most 8 characters long") != std::string::npos) ++refused;
    EXPECT_EQ(refused, 2u) << journal;
    EXPECT_EQ(journal.find("Error occurred while archiving"), std::string::npos) << journal;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_NE(entry.path().extension(), ".ark") << entry.path();
}

// The execute buttons' rule, the pop-up menu's greyed items, the select window adding a database
// once, removal after the question, the identifier checks, the overwrite question, and Loads that
// find nothing.
TEST_F(ArchivePanels, PanelRulesMenusSelectWindowAndRefusals) {
    const std::string purgeSection = "[PURGE_DATABASES]\nSERVER_0 = Local\nSERVER_0_DB0 = apps\\claims2.nsf\n";
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "hl_archv.ini"),
                                   "[RESTORETO_DATABASES]\nSERVER_0 = WORKSRV\nSERVER_0_DB0 = apps\\restored.nsf\n" + purgeSection));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "KEEP.ark"), "old\n"));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "EMPTY.prg"), ""));
    // Signed on after a refused application password: the desktop offers its save-profile window.
    const std::string signOn =
        "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n"
        "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"wrongpw\"\n"
        "press GATEIN_SECTION_SIGNON.OK\n"
        "type GATEIN_SERVER_SIGNON_1.USERID \"DEMO\"\ntype GATEIN_SERVER_SIGNON_1.PASSWORD \"demo1234\"\n"
        "press GATEIN_SERVER_SIGNON_1.OK\n" +
        kPanel + kPanel + "press Win3.PBut1\ntype LoginWin.Password \"secret\"\npress LoginWin.OK\n";
    const std::string script = signOn +
        "dump Win1\n"
        "press Win1.PurgePanel.PurgeRetrieve\ndump Win1\n"
        "press Win1.PurgePanel.Purge\npress Win1.PurgePanel.PurgeRetrieve\ndump Win1\n"
        "press Win1.PurgePanel.Purge\ndump Win1\n"
        // Pop-up menus: none on the root "Restore"; Remove greyed on a section; New greyed in Purge.
        "rclick Win1.RestorePanel.RestoreTView \"Restore\"\n"
        "rclick Win1.RestorePanel.RestoreTView \"Restore From\"\npopup 110\n"
        "rclick Win1.PurgePanel.PurgeTView \"Purge From\"\npopup 109\n"
        // Add mode: open Local and its folder, pick a database twice, then Done.
        "rclick Win1.ArchivePanel.ArchTView \"Archive To\"\npopup 111\n"
        "label SelectDBWin.DBTView \"Local\" \"XYZ\"\n"
        "dclick SelectDBWin.DBTView \"Local\"\n"
        "dclick SelectDBWin.DBTView \"apps\"\n"
        "click SelectDBWin.DBTView \"claims2.nsf\"\ndump SelectDBWin\n"
        "dclick SelectDBWin.DBTView \"claims2.nsf\"\n"
        "dclick SelectDBWin.DBTView \"claims2.nsf\"\n"
        "press SelectDBWin.SelectDone\n"
        // Labels stay as the trees made them: their nodes are found by label.
        "label Win1.ArchivePanel.ArchTView \"Local\" \"XYZ\"\n"
        "label Win1.PurgePanel.PurgeTView \"Purge From\" \"ZZZ\"\n"
        "draw Win1.ArchivePanel.ArchTView\n"
        // Removal: No keeps it, Yes removes the database with its server.
        "rclick Win1.ArchivePanel.ArchTView \"apps\\\\claims2.nsf\"\npopup 110\nanswer no\n"
        "rclick Win1.ArchivePanel.ArchTView \"apps\\\\claims2.nsf\"\npopup 110\nanswer yes\n"
        "draw Win1.ArchivePanel.ArchTView\n"
        // Identifiers: blank, with a blank inside; an existing list file kept after No.
        "press Win1.ArchivePanel.ArchRetrieveRecords\n"
        "type Win1.ArchivePanel.ArchIdentifier \"   \"\npress Win1.ArchivePanel.ArchExecute\ndump Win1\n"
        "type Win1.ArchivePanel.ArchIdentifier \"a b\"\npress Win1.ArchivePanel.ArchExecute\ndump Win1\n"
        "type Win1.ArchivePanel.ArchIdentifier \"keep\"\npress Win1.ArchivePanel.ArchExecute\nanswer no\n"
        // Loads that find nothing leave the trees; a restore without "Restore To" databases runs nothing.
        "press Win1.ArchivePanel.ArchLoad\ndump Win1\n"
        "press Win1.RestorePanel.RestoreLoad\ndump Win1\n"
        "type Win1.RestorePanel.RestoreIdentifier \"keep\"\npress Win1.RestorePanel.Restore\n"
        "press Win1.RestorePanel.RestExecute\n"
        // Purge: an empty purge file is left as it is; No to the overwrite question asks the host nothing.
        "press Win1.PurgePanel.PurgeLoad\ntype Win1.PurgePanel.PurgeFile \"empty\"\n"
        "press Win1.PurgePanel.Purge\npress Win1.PurgePanel.PurgeExecute\n"
        "press Win1.PurgePanel.Purge\npress Win1.PurgePanel.PurgeRetrieve\npress Win1.PurgePanel.PurgeExecute\nanswer no\n"
        // Saving the Restore tree with both sections empty writes both headers alone.
        "press Win1.RestorePanel.RestoreSave\nanswer ok\ndump Win1\n"
        "close Win1\n";
    ASSERT_EQ(Run(script), 0) << Read("journal.txt");
    std::string journal = Read("journal.txt");
    EXPECT_EQ(journal.find("Save Profile Window Resource Not Found"), std::string::npos) << journal;
    EXPECT_NE(journal.find("modal Win3 -> 0"), std::string::npos) << journal;
    // Execute buttons: grey at start, enabled by one box, kept by the other, grey with neither.
    for (const char* button : {"ArchExecute", "RestExecute", "PurgeExecute"})
        EXPECT_NE(Line(After(journal, "dump Win1", 1), button).find("\" disabled"), std::string::npos) << button;
    EXPECT_EQ(Line(After(journal, "dump Win1", 2), "PurgeExecute"), "PurgeExecute Button \"Exec&ute\"");
    EXPECT_EQ(Line(After(journal, "dump Win1", 3), "PurgeExecute"), "PurgeExecute Button \"Exec&ute\"");
    EXPECT_EQ(Line(After(journal, "dump Win1", 4), "PurgeExecute"), "PurgeExecute Button \"Exec&ute\" disabled");
    EXPECT_EQ(After(journal, "rclick Win1.RestorePanel.RestoreTView \"Restore\""), "");
    EXPECT_EQ(After(journal, "popup 110"), "popup ArchivePopupMenu -> 0\n");
    EXPECT_EQ(After(journal, "popup 109"), "popup ArchivePopupMenu -> 0\n");
    // No tree lets its labels be edited.
    int refused = 0;
    for (size_t at = 0; (at = journal.find("cannot be edited", at)) != std::string::npos; ++at) ++refused;
    EXPECT_EQ(refused, 3) << journal;
    // Select window: Add enabled on a database; the database added once under its server.
    EXPECT_NE(After(journal, "dump SelectDBWin").find("SelectDBWin.SelectAdd Button \"Add\"\n"), std::string::npos) << journal;
    EXPECT_EQ(After(journal, "draw Win1.ArchivePanel.ArchTView", 1),
              "draw Win1.ArchivePanel.ArchTView \"Archive To\"\ndraw Win1.ArchivePanel.ArchTView   \"Local\"\n"
              "draw Win1.ArchivePanel.ArchTView     \"apps\\\\claims2.nsf\"\n");
    EXPECT_NE(journal.find("alert question \"Are you sure you want to remove the database ? \" -> no"), std::string::npos);
    EXPECT_EQ(After(journal, "draw Win1.ArchivePanel.ArchTView", 2), "draw Win1.ArchivePanel.ArchTView \"Archive To\"\n");
    // Identifiers and the kept list file.
    EXPECT_EQ(Line(After(journal, "dump Win1", 5), "StatusBar"), "StatusBar TextEdit \"Please enter an identifier.\" readonly");
    EXPECT_EQ(Line(After(journal, "dump Win1", 6), "StatusBar"), "StatusBar TextEdit \"An identifier cannot have intervening spaces.\" readonly");
    EXPECT_NE(journal.find("alert info \"Please reenter the identifier without intervening spaces.\""), std::string::npos);
    EXPECT_NE(journal.find("alert question \"" + dir_ + "/KEEP.ark\\nFile already exists.\\nWould you like to overwrite it ?\" -> no"),
              std::string::npos) << journal;
    EXPECT_EQ(Read("KEEP.ark"), "old\n");
    // Loads that find nothing.
    EXPECT_EQ(Line(After(journal, "dump Win1", 7), "StatusBar"),
              "StatusBar TextEdit \"The INI file does not contain any information on Archive databases.\" readonly");
    EXPECT_EQ(Line(After(journal, "dump Win1", 8), "RestoreStatusBar"),
              "RestoreStatusBar TextEdit \"Restore From Section in INI file found to be empty\" readonly");
    EXPECT_NE(journal.find("alert info \"Please select the databases for restoring attachments.\""), std::string::npos);
    EXPECT_EQ(Line(After(journal, "dump Win1", 9), "RestoreStatusBar"),
              "RestoreStatusBar TextEdit \"Restore databases saved successfully.\" readonly");
    EXPECT_EQ(Read("hl_archv.ini"), purgeSection + "\n[RESTOREFROM_DATABASES]\n\n[RESTORETO_DATABASES]\n");
    EXPECT_NE(journal.find("alert info \"" + dir_ + "/EMPTY.prg\\nFile is empty.\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("alert question \"" + dir_ + "/EMPTY.prg\\nFile already exists.\\nWould you like to overwrite it ?\" -> no"),
              std::string::npos) << journal;
    EXPECT_TRUE(os::FileExists(os::JoinPath(dir_, "EMPTY.prg")));
    EXPECT_EQ(HostRows("27 ATIX", "OBJECT_ID").size(), 3u);
}

// A host stage run again after the host deleted its rows finds nothing: the list of the first run,
// which the user agreed to replace, stays, as it is all that names the records still to archive
// or purge.
TEST_F(ArchivePanels, AnEarlierListStaysWhenTheHostStageFindsNothing) {
    const std::string script = kSignOn +
        "type Win1.ArchivePanel.ArchIdentifier \"twice\"\npress Win1.ArchivePanel.ArchRetrieveRecords\n"
        "press Win1.ArchivePanel.ArchExecute\npress Win1.ArchivePanel.ArchExecute\nanswer yes\n"
        "type Win1.PurgePanel.PurgeFile \"twice\"\npress Win1.PurgePanel.PurgeRetrieve\n"
        "press Win1.PurgePanel.PurgeExecute\npress Win1.PurgePanel.PurgeExecute\nanswer yes\n"
        "close Win1\n";
    ASSERT_EQ(Run(script), 0) << Read("journal.txt");
    std::string journal = Read("journal.txt");
    for (const char* list : {"TWICE.ark", "TWICE.prg"}) {
        SCOPED_TRACE(list);
        EXPECT_NE(journal.find("The attachment information has been stored in " + std::string(list)), std::string::npos)
            << journal;
        EXPECT_NE(journal.find(std::string(list) + "\\nFile already exists.\\nWould you like to overwrite it ?\" -> yes"),
                  std::string::npos) << journal;
        EXPECT_NE(Read(list).find("\n"), std::string::npos) << "the first run's records are kept\n" << journal;
    }
    size_t none = 0;
    for (const std::string& alert : Alerts()) none += alert.find("No records were retrieved from the host.") != std::string::npos;
    EXPECT_EQ(none, 2u) << journal;
}

// Two attachments to move, the second copy failing (injected): the first is archived, the second
// stays in its database and in the archive list for a later run; nothing is lost.
// A server or folder opened by its expander or by Right shows its children at once: the select
// window's "Local" and "apps", the folder window's "archive". From the keyboard: Shift+F10 opens
// the archive tree's pop-up menu, and in the select window a database reached with the arrows
// enables Add and Enter adds it.
TEST_F(ArchivePanels, ExpandersAndRightLoadTheNodesTheyOpen) {
    ASSERT_TRUE(os::MakeDirectories(os::JoinPath(notes_, "local/archive/2027")));
    const std::string script = kSignOn +
        "click Win1.ArchivePanel.ArchTView \"Archive To\"\nkeys Win1 {Shift+F10}\npopup 111\n"
        "click SelectDBWin.DBTView \"Local\" expander\n"
        "click SelectDBWin.DBTView \"apps\"\nkey SelectDBWin.DBTView 24\n"
        "draw SelectDBWin.DBTView\n"
        "keys SelectDBWin {Right}\ndump SelectDBWin\nkeys SelectDBWin {Enter}\n"
        "press SelectDBWin.SelectDone\n"
        "draw Win1.ArchivePanel.ArchTView\n"
        "rclick Win1.ArchivePanel.ArchTView \"Archive To\"\npopup 109\n"
        "press CreateNewDBWin.NewBrowse\n"
        "click SelectFolderWin.CopyDBTview \"archive\" expander\n"
        "draw SelectFolderWin.CopyDBTview\n"
        "click SelectFolderWin.CopyDBTview \"2027\"\npress SelectFolderWin.SelectCopyDB\n"
        "dump CreateNewDBWin\npress CreateNewDBWin.CancelDB\n"
        "close Win1\n";
    ASSERT_EQ(Run(script), 0) << Read("journal.txt");
    std::string journal = Read("journal.txt");
    std::string databases = After(journal, "draw SelectDBWin.DBTView");
    for (const char* shown : {"\"apps\"", "\"archive\"", "\"claims1.nsf\"", "\"claims2.nsf\""})
        EXPECT_NE(databases.find(shown), std::string::npos) << shown << "\n" << journal;
    EXPECT_EQ(databases.find("Dummy"), std::string::npos) << journal;
    EXPECT_EQ(Line(After(journal, "dump SelectDBWin"), "SelectAdd"), "SelectAdd Button \"Add\"") << journal;
    EXPECT_EQ(After(journal, "draw Win1.ArchivePanel.ArchTView"),
              "draw Win1.ArchivePanel.ArchTView \"Archive To\"\ndraw Win1.ArchivePanel.ArchTView   \"Local\"\n"
              "draw Win1.ArchivePanel.ArchTView     \"apps\\\\claims1.nsf\"\n") << journal;
    std::string folders = After(journal, "draw SelectFolderWin.CopyDBTview");
    EXPECT_NE(folders.find("\"2027\""), std::string::npos) << journal;
    EXPECT_EQ(folders.find("Dummy"), std::string::npos) << journal;
    EXPECT_EQ(Line(After(journal, "dump CreateNewDBWin"), "NewFileName"), "NewFileName TextEdit \"archive\\\\2027\\\\newfile.nsf\"")
        << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
}

// A listing that fails leaves its placeholder; choosing it picks nothing and the window stays open
// for another choice.
TEST_F(ArchivePanels, APlaceholderChosenPicksNothingAndTheWindowStays) {
    fault_ = "GetDBsInDirectory:5:1";   // the folder window's first listing works, the rest fail
    const std::string script = kSignOn +
        "rclick Win1.ArchivePanel.ArchTView \"Archive To\"\npopup 109\n"
        "dump CreateNewDBWin\n"
        "press CreateNewDBWin.NewBrowse\n"
        "click SelectFolderWin.CopyDBTview \"archive\" expander\n"
        "click SelectFolderWin.CopyDBTview \"Dummy\"\npress SelectFolderWin.SelectCopyDB\n"
        "dump SelectFolderWin\npress SelectFolderWin.CancelCopyDB\n"
        "press CreateNewDBWin.SampleBrowse\n"
        "click SelectDBWin.DBTView \"Dummy\"\npress SelectDBWin.Select\n"
        "dump SelectDBWin\npress SelectDBWin.Cancel\n"
        "dump CreateNewDBWin\npress CreateNewDBWin.CancelDB\n"
        "close Win1\n";
    ASSERT_EQ(Run(script), 0) << Read("journal.txt");
    std::string journal = Read("journal.txt");
    std::vector<std::string> alerts = Alerts();
    EXPECT_NE(std::find(alerts.begin(), alerts.end(), "alert info \"No folder selected.\" -> ok (default)"), alerts.end()) << journal;
    EXPECT_NE(std::find(alerts.begin(), alerts.end(), "alert info \"No database selected.\" -> ok (default)"), alerts.end()) << journal;
    EXPECT_NE(After(journal, "dump SelectFolderWin").find("SelectFolderWin.CopyDBTview"), std::string::npos) << journal;
    EXPECT_NE(After(journal, "dump SelectDBWin").find("SelectDBWin.DBTView"), std::string::npos) << journal;
    // Nothing was set in the new database window.
    for (const char* field : {"SampleFileName", "NewFileName"})
        EXPECT_EQ(Line(After(journal, "dump CreateNewDBWin", 2), field), Line(After(journal, "dump CreateNewDBWin", 1), field))
            << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
}

TEST_F(ArchivePanels, ACopyFailingMidWayLosesNoAttachment) {
    ASSERT_NO_FATAL_FAILURE(MarkSecondForArchive(""));
    fault_ = "CopyAttachmentToNewDB:10:1";
    ASSERT_EQ(Run(kSignOn + "press Win1.ArchivePanel.ArchLoad\n"
                            "type Win1.ArchivePanel.ArchIdentifier \"arch2\"\n"
                            "press Win1.ArchivePanel.ArchRetrieveRecords\npress Win1.ArchivePanel.ArchArchive\n"
                            "press Win1.ArchivePanel.ArchExecute\nclose Win1\n"),
              0) << Read("journal.txt");
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find("alert info \"Some records could not be archived.\\nInformation on them can be retrieved from\\nFile : " +
                           dir_ + "/ARCH2.ark\""),
              std::string::npos) << journal;
    EXPECT_EQ(Files("", "archive\\arch1.nsf"), std::vector<std::string>{"scan.pdf"});
    EXPECT_EQ(Files("", "apps\\claims1.nsf"), std::vector<std::string>{"memo.txt"});
    std::string left = Read("ARCH2.ark");
    EXPECT_NE(left.find("memo.txt"), std::string::npos) << left;
    EXPECT_EQ(left.find("scan.pdf"), std::string::npos) << left;
    // The host's rows of both went once the archive list was written (the demo's unmarked row stays).
    EXPECT_EQ(HostRows("27 ATSS", "OBJECT_NAME"), std::vector<std::string>{"draft.txt"});
}

}  // namespace

namespace {

// An archive finished in a second run (the first one's copy failed half-way) stored a log per
// run; the restore of the identifier brings back the attachments of both runs.
TEST_F(ArchivePanels, AnArchiveFinishedInTwoRunsRestoresBoth) {
    ASSERT_NO_FATAL_FAILURE(MarkSecondForArchive("\n" + kIni));
    const std::string archive = "press Win1.ArchivePanel.ArchLoad\ntype Win1.ArchivePanel.ArchIdentifier \"two\"\n";
    fault_ = "CopyAttachmentToNewDB:10:1";
    ASSERT_EQ(Run(kSignOn + archive + "press Win1.ArchivePanel.ArchRetrieveRecords\npress Win1.ArchivePanel.ArchArchive\n"
                  "press Win1.ArchivePanel.ArchExecute\nclose Win1\n"), 0) << Read("journal.txt");
    ASSERT_EQ(Files("", "archive\\arch1.nsf"), std::vector<std::string>{"scan.pdf"});
    fault_.clear();
    ASSERT_EQ(Run(kSignOn + archive + "press Win1.ArchivePanel.ArchArchive\npress Win1.ArchivePanel.ArchExecute\n"
                  "press Win1.RestorePanel.RestoreLoad\ntype Win1.RestorePanel.RestoreIdentifier \"two\"\n"
                  "press Win1.RestorePanel.Restore\npress Win1.RestorePanel.RestUpdateRecords\n"
                  "press Win1.RestorePanel.RestExecute\nclose Win1\n"), 0) << Read("journal.txt");
    EXPECT_EQ(Files("", "archive\\arch1.nsf"), (std::vector<std::string>{"scan.pdf", "memo.txt"}));
    std::vector<std::string> restored = Files("WORKSRV", "apps\\restored.nsf");
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ(restored, (std::vector<std::string>{"memo.txt", "scan.pdf"})) << Read("journal.txt");
    std::vector<std::string> rows = HostRows("27 ATSS", "OBJECT_NAME");
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"draft.txt", "memo.txt", "scan.pdf"}));
    // The record copied in the second run carries no failure of the first.
    const std::string logs = Logs("", "archive\\arch1.nsf");
    EXPECT_NE(logs.find("memo.txt"), std::string::npos) << logs;
    EXPECT_EQ(logs.find("Could not copy"), std::string::npos) << logs;
}

// An archive run killed between a copy and the deletion of its source, then a restore killed
// between two copies: each is run again and completes, and every attachment ends in one place,
// named by the stored log and then by the restored rows.
TEST_F(ArchivePanels, AnArchiveAndARestoreKilledMidwayAreCarriedOnByTheirReruns) {
    ASSERT_NO_FATAL_FAILURE(MarkSecondForArchive("\n" + kIni));
    const std::string archive = "press Win1.ArchivePanel.ArchLoad\ntype Win1.ArchivePanel.ArchIdentifier \"k1\"\n";
    const std::string restore = "press Win1.RestorePanel.RestoreLoad\ntype Win1.RestorePanel.RestoreIdentifier \"k1\"\n"
                                "press Win1.RestorePanel.Restore\n";
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    fault_ = "DeleteAttchtGivenPath:kill:1";   // the second copy is made, its source not yet deleted
    Run(kSignOn + archive + "press Win1.ArchivePanel.ArchRetrieveRecords\npress Win1.ArchivePanel.ArchArchive\n"
        "press Win1.ArchivePanel.ArchExecute\nclose Win1\n");
    ASSERT_TRUE(os::FileExists(os::JoinPath(dir_, "K1.err"))) << Read("journal.txt");
    fault_.clear();
    ASSERT_EQ(Run(kSignOn + archive + "press Win1.ArchivePanel.ArchArchive\npress Win1.ArchivePanel.ArchExecute\nclose Win1\n"),
              0) << Read("journal.txt");
    EXPECT_NE(Read("journal.txt").find("alert info \"Archiving completed."), std::string::npos) << Read("journal.txt");
    EXPECT_EQ(sorted(Files("", "archive\\arch1.nsf")), (std::vector<std::string>{"memo.txt", "scan.pdf"}));
    EXPECT_EQ(Files("", "apps\\claims1.nsf"), std::vector<std::string>{});
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "K1.ark"))) << Read("K1.ark");

    fault_ = "CopyAttachmentToNewDB:kill:1";   // one attachment restored, then the kill
    Run(kSignOn + restore + "press Win1.RestorePanel.RestExecute\nclose Win1\n");
    ASSERT_EQ(Files("WORKSRV", "apps\\restored.nsf").size(), 1u) << Read("journal.txt");
    fault_.clear();
    ASSERT_EQ(Run(kSignOn + restore + "press Win1.RestorePanel.RestUpdateRecords\npress Win1.RestorePanel.RestExecute\n"
                  "close Win1\n"), 0) << Read("journal.txt");
    EXPECT_EQ(sorted(Files("WORKSRV", "apps\\restored.nsf")), (std::vector<std::string>{"memo.txt", "scan.pdf"}))
        << Read("journal.txt");
    EXPECT_EQ(sorted(HostRows("27 ATSS", "OBJECT_NAME")), (std::vector<std::string>{"draft.txt", "memo.txt", "scan.pdf"}));
}

// An identifier used again after its restore: the second restore brings back the new run's
// attachment alone, not the first run's again. The restored database the host did not know gets
// an id in its catalog, and the restored rows name it.
TEST_F(ArchivePanels, AnIdentifierUsedAgainAfterItsRestoreRestoresOnlyTheNewRun) {
    ASSERT_NO_FATAL_FAILURE(MakeArchiveDatabase("\n" + kIni));
    const std::string both = kSignOn +
        "press Win1.ArchivePanel.ArchLoad\ntype Win1.ArchivePanel.ArchIdentifier \"again\"\n"
        "press Win1.ArchivePanel.ArchRetrieveRecords\npress Win1.ArchivePanel.ArchArchive\n"
        "press Win1.ArchivePanel.ArchExecute\n"
        "press Win1.RestorePanel.RestoreLoad\ntype Win1.RestorePanel.RestoreIdentifier \"again\"\n"
        "press Win1.RestorePanel.Restore\npress Win1.RestorePanel.RestUpdateRecords\n"
        "press Win1.RestorePanel.RestExecute\nclose Win1\n";
    ASSERT_EQ(Run(both), 0) << Read("journal.txt");
    ASSERT_EQ(Files("WORKSRV", "apps\\restored.nsf"), std::vector<std::string>{"scan.pdf"}) << Read("journal.txt");
    MarkForArchive(2);
    ASSERT_EQ(Run(both), 0) << Read("journal.txt");
    EXPECT_EQ(Files("", "archive\\arch1.nsf"), (std::vector<std::string>{"scan.pdf", "memo.txt"}));
    EXPECT_EQ(Files("WORKSRV", "apps\\restored.nsf"), (std::vector<std::string>{"scan.pdf", "memo.txt"})) << Read("journal.txt");
    const std::vector<std::string> ids = HostRows("27 DBCT", "DBMS_ID");
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_NE(ids[2], "");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ids[2]), 1);
    const std::vector<std::string> names = HostRows("27 ATSS", "OBJECT_NAME"), dbs = HostRows("27 ATSS", "DBMS_ID");
    ASSERT_EQ(names.size(), dbs.size());
    int restored = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (dbs[i] == ids[2]) ++restored;
    EXPECT_EQ(restored, 2) << ::testing::PrintToString(names) << ::testing::PrintToString(dbs);
}

}  // namespace
