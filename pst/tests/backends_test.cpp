// The three mail libraries played by the driver through one scenario (send, list, read, mark,
// delete), each loaded by its name, all three loaded in one process at the same time.
#include "platform/mail/store/mailstore.h"
#include "platform/notes/notesapi.h"
#include "platform/os/os.h"
#include "pst/driver/driver.h"
#include "tests/support/other_user.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

namespace {

// Plays the three mail libraries through the driver and checks what it prints. The fixture builds
// one temporary tree with a store per mail system, the Notes settings and a working directory, and
// points the environment at it before a library is loaded. Tests then load libraries in this
// process or start the pstdrive program, which inherits that environment and directory. Teardown
// looks for passwords in the log and for Notes handles left open, then restores the directory and
// search path and removes the tree.
class Backends : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("pstall");
        ASSERT_FALSE(dir_.empty());
        std::string store = os::JoinPath(dir_, "store"), tmp = os::JoinPath(dir_, "tmp");
        std::string client = os::JoinPath(dir_, "client"), settings = os::JoinPath(dir_, "settings");
        work_ = os::JoinPath(dir_, "work");
        for (const auto& d : {tmp, client, settings, work_}) ASSERT_TRUE(os::MakeDirectories(d));
        const char* tmpdir = std::getenv("TMPDIR");
        const char* path = std::getenv("PATH");
        oldTmp_ = tmpdir ? tmpdir : "";
        oldPath_ = path ? path : "";
        setenv("HL_MAPI_STORE", store.c_str(), 1);
        setenv("HL_VIM_STORE", (store + "-vim").c_str(), 1);
        // PSTVIM reports this name whoever logs on, so its expected user is bob even after alice's
        // logon.
        setenv("HL_VIM_USER", "bob", 1);
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv("HL_NOTES_DATA", os::JoinPath(dir_, "notesdata").c_str(), 1);
        // S_MergeAndStart looks for the user's .nts file along HL_PATH, so the settings folder has
        // to be on it.
        setenv("HL_PATH", (settings + ";" + HL_BINARY_DIR "/lib").c_str(), 1);
        // PSTNOTES searches PATH for notes.ini; the client folder goes in front so that the test's
        // own file is met first.
        setenv("PATH", (client + ":" + oldPath_).c_str(), 1);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        // PSTNOTES creates its merged settings file in the current directory and TearDown reads
        // ERROR.LOG from work_, so the move comes before any logon.
        ASSERT_EQ(chdir(work_.c_str()), 0);

        for (const auto& root : {store, store + "-vim"}) {   // one store per mail system
            mailstore::Store s(root);
            ASSERT_TRUE(s.AddUser("alice", "Alice Archer", "pw-alice-7"));
            ASSERT_TRUE(s.AddUser("bob", "Bob Baker", "pw-bob-9"));
        }
        // Only the server stands here. The mail file comes from the user's .nts file, and
        // S_OpenUsersMailFile fails unless the merge brings both settings together.
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(client, "notes.ini"), "[Notes]\nMailServer=Hub\n"));
        // PST_GetUserID cuts KeyFilename at its first dot, so alice.id makes the library report
        // alice.
        for (const char* user : {"alice", "bob"})
            ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(settings, std::string(user) + ".nts"),
                                           std::string("[Notes]\nKeyFilename=") + user + ".id\nMailFile=mail\\" + user + ".nsf\n"));
        ASSERT_TRUE(NtStandInCreateId("alice.id", "Alice Archer", "pw-alice-7"));
        ASSERT_TRUE(NtStandInCreateId("bob.id", "Bob Baker", "pw-bob-9"));
        ASSERT_TRUE(NtStandInAddPerson("Hub", "Alice Archer", "alice", "mail\\alice.nsf"));
        ASSERT_TRUE(NtStandInAddPerson("Hub", "Bob Baker", "bob", "mail\\bob.nsf"));
        // The length is given because the content starts with a zero byte, which would otherwise
        // end the string at once: two bytes, a space and eight letters make 11.
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(work_, "one.bin"), std::string("\x00\x01 attached", 11)));
    }

    void TearDown() override {
        std::string log;
        os::ReadWholeFile(os::JoinPath(work_, "ERROR.LOG"), log);
        EXPECT_EQ(log.find("pw-alice-7"), std::string::npos);
        EXPECT_EQ(log.find("pw-bob-9"), std::string::npos);
        EXPECT_EQ(NtStandInOpenHandles(), 0);
        // TearDown also runs after a SetUp that stopped early, when oldCwd_ may still be empty.
        // The process leaves work_ before the tree is removed.
        if (!oldCwd_.empty()) {
            EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
        }
        setenv("TMPDIR", oldTmp_.c_str(), 1);
        setenv("PATH", oldPath_.c_str(), 1);
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    std::string dir_, work_, oldCwd_, oldTmp_, oldPath_;
};

// A newline at the end of the text adds no empty last element, so expected lists hold just the
// printed lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(Backends, OneScenarioPassesForEveryLibraryInOneProcess) {
    const std::vector<std::string> scenario = {
        "logon alice pw-alice-7",
        "send to=bob subject=\"first task\" worker=W1 workername=\"Jo Bloggs\" app=APP priority=2 "
        "text=\"Please approve.\" attach=one.bin",
        "send to=bob subject=\"second task\" worker=W2 app=APP priority=0",
        "logoff",
        "logon bob pw-bob-9",
        "list",
        "text 1",
        "attachment 1 0 got.bin",
        "status 1",
        "read 1",
        "status 1",
        "delete 2",
        "list",
        "logoff",
    };
    // Where the libraries differ by design: which fields they trim, whose name GetUserID gives,
    // what they do with the reserved slots.
    struct Expected {
        // Tells whether the two reserved slots keep their contents across loading. PSTNOTES's
        // PST_InitFunctions sets both to null, hence its "changed".
        std::string reserved, alice, bob, worker1, worker2, workerName1, workerName2;
    };
    // PSTVIM's fields come back padded to the buffer size less the terminator: "W1" plus 6 spaces
    // is 8, "Jo Bloggs" plus 21 is 30. The map iterates in key order, so PSTNOTES comes before
    // PSTVIM.
    std::map<std::string, Expected> libraries = {
        {"PSTMAPI.DLL", {"kept", "alice", "bob", "W1", "W2", "Jo Bloggs", ""}},
        {"PSTVIM.DLL", {"kept", "bob", "bob", "W1      ", "W2      ", "Jo Bloggs" + std::string(21, ' '), std::string(30, ' ')}},
        {"PSTNOTES.DLL", {"changed", "alice", "bob", "W1", "W2", "Jo Bloggs", ""}},
    };
    // Drivers and streams are held by pointer, so they keep their addresses while the vectors
    // grow.
    std::vector<std::unique_ptr<pstdrive::Driver>> drivers;
    std::vector<std::unique_ptr<std::ostringstream>> outputs;
    for (const auto& [name, e] : libraries) {
        outputs.push_back(std::make_unique<std::ostringstream>());
        drivers.push_back(std::make_unique<pstdrive::Driver>(*outputs.back()));
        ASSERT_TRUE(drivers.back()->Load(name)) << name << " " << os::LastLibraryError();
    }
    // Every library runs with the other two loaded; each keeps its own functions.
    EXPECT_NE(drivers[0]->Table().Init, drivers[1]->Table().Init);
    EXPECT_NE(drivers[1]->Table().Init, drivers[2]->Table().Init);
    // The index pairs each map entry with its driver and stream, which works because both loops
    // walk the same unchanged map in the same order.
    size_t i = 0;
    for (const auto& [name, e] : libraries) {
        ASSERT_TRUE(drivers[i]->RunScenario(scenario)) << name;
        std::string message1 = "subject=\"first task\" sender=\"Alice Archer\" worker=\"" + e.worker1 + "\" workername=\"" +
                               e.workerName1 + "\" app=\"APP        \" priority=2";
        std::string message2 = "subject=\"second task\" sender=\"Alice Archer\" worker=\"" + e.worker2 + "\" workername=\"" +
                               e.workerName2 + "\" app=\"APP        \" priority=0";
        // One line for the load, one for each of the 14 commands and one for each listed message,
        // 18 in all. The second list shows message 1 as read and no longer has message 2.
        std::vector<std::string> expected = {
            "load 0 reserved=" + e.reserved,
            "logon 0 user=" + e.alice,
            "send 0",
            "send 0",
            "logoff 0",
            "logon 0 user=" + e.bob,
            "list 0 count=2",
            "message 1 " + message1 + " unread=1 attachments=1",
            "message 2 " + message2 + " unread=1 attachments=0",
            "text 0 \"Please approve.\"",
            "attachment 0",
            "status 0 unread=1",
            "read 0",
            "status 0 unread=0",
            "delete 0",
            "list 0 count=1",
            "message 1 " + message1 + " unread=0 attachments=1",
            "logoff 0",
        };
        EXPECT_EQ(Lines(outputs[i]->str()), expected) << name;
        std::string got;
        ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(work_, "got.bin"), got)) << name;
        EXPECT_EQ(got, std::string("\x00\x01 attached", 11)) << name;
        // Removed so that the next library has to write its own copy; a leftover file would let a
        // failed attachment read pass.
        ASSERT_TRUE(os::RemoveFile(os::JoinPath(work_, "got.bin")));
        ++i;
    }
}

// Here each library gets a fresh pstdrive process, so loading and logon are also checked without
// the other two present.
TEST_F(Backends, ProgramLoadsEachLibraryByItsName) {
    std::string scenario = os::JoinPath(work_, "round.txt");
    ASSERT_TRUE(os::WriteWholeFile(scenario, "logon alice pw-alice-7\nsend to=bob subject=hello app=APP\nlogoff\n"));
    struct Case { const char* library; const char* reserved; const char* user; } cases[] = {
        {"PSTMAPI.DLL", "kept", "alice"}, {"PSTVIM.DLL", "kept", "bob"}, {"PSTNOTES.DLL", "changed", "alice"},
    };
    for (const auto& c : cases) {
        // Error output is dropped, since the comparison below expects standard output to match
        // exactly.
        std::string command = std::string(HL_BINARY_DIR "/bin/pstdrive ") + c.library + " '" + scenario + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char chunk[512];
        while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
        int status = pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.library;
        EXPECT_EQ(output, std::string("load 0 reserved=") + c.reserved + "\nlogon 0 user=" + c.user + "\nsend 0\nlogoff 0\n")
            << c.library;
    }
}

// The text between `name="` and the next `" ` of a driver's message line.
std::string Field(const std::string& line, const std::string& name) {
    // The leading space makes the name match a whole field: a search for "name" cannot hit the end
    // of "workername". The 3 added below covers that space, the equals sign and the opening quote.
    size_t at = line.find(" " + name + "=\"");
    if (at == std::string::npos) return "<none>";
    at += name.size() + 3;
    // A quote ends the value only when a space follows, so this suits fields that have another one
    // after them, as subject and workername do.
    size_t end = line.find("\" ", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The workflow subject's fixed columns are cut on whole graphemes by every library: a letter
// keeps its accent, a flag its pair, a joined emoji its parts, and a CJK text whole characters;
// the reader gets the same text from each.
TEST_F(Backends, SubjectsAndWorkerNamesAreCutOnWholeGraphemes) {
    // In UTF-8 bytes: e with its accent takes 3, u 2, han 3, the flag 8 as two halves of 4, and
    // the family 18 as three people and two joiners.
    const std::string e = "e\xcc\x81", u = "\xc3\xbc", han = "\xe4\xb8\xad", flag = "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7";
    const std::string family = "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7";
    auto times = [](const std::string& text, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += text;
        return out;
    };
    // A subject holds 44 bytes. After 43 letters a plain byte cut would keep the e without its
    // accent; after 40 it would keep half the flag; after 37 one person and a joiner. Fourteen han
    // characters take 42 bytes, and a fifteenth would need 45.
    struct Case {
        std::string subject, expected;
    } cases[] = {
        {std::string(43, 'B') + e, std::string(43, 'B')},
        {std::string(40, 'C') + flag, std::string(40, 'C')},
        {std::string(37, 'A') + family, std::string(37, 'A')},
        {times(han, 20), times(han, 14)},
    };
    // The limit is 30 bytes: 3 + 14 * 2 = 31 is one too many, so the last u goes whole and 29
    // remain.
    const std::string workerName = e + times(u, 14), keptName = e + times(u, 13);
    for (const char* library : {"PSTMAPI.DLL", "PSTVIM.DLL", "PSTNOTES.DLL"}) {
        std::vector<std::string> scenario = {"logon alice pw-alice-7"};
        for (const Case& c : cases)
            scenario.push_back("send to=bob subject=\"" + c.subject + "\" worker=W1 workername=\"" + workerName +
                               "\" app=APP priority=1");
        scenario.insert(scenario.end(), {"logoff", "logon bob pw-bob-9", "list", "logoff"});
        std::ostringstream out;
        pstdrive::Driver driver(out);
        ASSERT_TRUE(driver.Load(library)) << library;
        ASSERT_TRUE(driver.RunScenario(scenario)) << library;
        std::vector<std::string> messages;
        for (const std::string& line : Lines(out.str()))
            if (line.rfind("message ", 0) == 0) messages.push_back(line);
        // Stops here on a wrong count, because the loop below uses the message index to pick the
        // case.
        ASSERT_EQ(messages.size(), std::size(cases)) << library << "\n" << out.str();
        for (size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(Field(messages[i], "subject"), cases[i].expected) << library << " " << i;
            std::string name = Field(messages[i], "workername");
            // Takes off PSTVIM's padding so one expected value serves all libraries. A name of
            // spaces alone becomes empty, as npos + 1 wraps to 0.
            name.erase(name.find_last_not_of(' ') + 1);
            EXPECT_EQ(name, keptName) << library << " " << i;
        }
    }
}

// Users who share a mail store folder (one group, the store group-writable) send to one another:
// alice (uid 1001) made the store and sends first; carol, of the same group, sends next into a
// mailbox whose files alice's send made; bob reads both. The store's files keep their owners.
TEST_F(Backends, UsersWhoShareAStoreSendToEachOther) {
    if (std::string why = other_user::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    std::string store = std::getenv("HL_MAPI_STORE");
    // Carol is added before the ownership change below, so that it covers her files too.
    ASSERT_TRUE(mailstore::Store(store).AddUser("carol", "Carol Clark", "pw-carol-3"));
    ASSERT_TRUE(other_user::OpenToAll(dir_));
    // The setgid bit on the folders makes new files take group 1500 whichever user creates them.
    // The working and temporary folders are opened to all users, with the sticky bit keeping them
    // from removing each other's files.
    ASSERT_EQ(std::system(("chown -R 1001:1500 '" + store + "' && chmod -R g+w '" + store +
                           "' && find '" + store + "' -type d -exec chmod g+s {} + && chmod 1777 '" + work_ + "' '" +
                           os::JoinPath(dir_, "tmp") + "'").c_str()), 0);
    // Runs the program as the given user in group 1500 and returns both output streams together,
    // so an error message also breaks the exact comparisons.
    auto run = [&](unsigned uid, const std::string& lines) {
        static int n = 0;
        std::string scenario = os::JoinPath(work_, "shared" + std::to_string(++n) + ".txt");
        // The test's own user writes the scenario; mode 0644 then lets the other user read it
        // whatever the umask.
        EXPECT_TRUE(os::WriteWholeFile(scenario, lines));
        ::chmod(scenario.c_str(), 0644);
        std::string command = other_user::Command(uid, 1500, {HL_BINARY_DIR "/bin/pstdrive", "PSTMAPI.DLL", scenario});
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        std::string output;
        char chunk[512];
        while (pipe && fread(chunk, 1, 1, pipe) == 1) output += chunk[0];
        if (pipe) pclose(pipe);
        return output;
    };
    EXPECT_EQ(run(1001, "logon alice pw-alice-7\nsend to=bob subject=\"from alice\" app=APP\nlogoff\n"),
              "load 0 reserved=kept\nlogon 0 user=alice\nsend 0\nlogoff 0\n");
    EXPECT_EQ(run(1002, "logon carol pw-carol-3\nsend to=bob subject=\"from carol\" app=APP\nlogoff\n"),
              "load 0 reserved=kept\nlogon 0 user=carol\nsend 0\nlogoff 0\n");
    std::string read = run(1003, "logon bob pw-bob-9\nlist\nlogoff\n");
    EXPECT_NE(read.find("list 0 count=2"), std::string::npos) << read;
    EXPECT_NE(read.find("subject=\"from alice\""), std::string::npos) << read;
    EXPECT_NE(read.find("subject=\"from carol\""), std::string::npos) << read;
    std::string log;
    os::ReadWholeFile(os::JoinPath(work_, "ERROR.LOG"), log);
    EXPECT_EQ(log.find("MAPISendMail"), std::string::npos) << log;
    const std::string box = os::JoinPath(store, "mailboxes/bob");
    // An empty mailbox would let the loop below pass without checking a file.
    ASSERT_FALSE(os::ListDirectory(box).empty());
    for (const std::string& name : os::ListDirectory(box)) {
        struct stat st {};
        ASSERT_EQ(::stat(os::JoinPath(box, name).c_str(), &st), 0);
        // A file that fell out of group 1500 would no longer be open to the other members through
        // its group permissions.
        EXPECT_EQ(st.st_gid, 1500u) << name;
        EXPECT_EQ(name.find(".safe"), std::string::npos) << name;
    }
}

}  // namespace
