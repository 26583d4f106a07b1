// The mail driver plays the workflow library against PSTMAPI: the whole send, list, read, mark
// and delete round between two users, in process and through the pstdrive program.
#include "mail_fixture.h"

#include "pst/driver/driver.h"

#include <cstdio>
#include <sstream>

namespace {

using Driver = MailWorld;

// Splits at newlines. The newline that ends the last line adds no empty entry, and an empty text
// gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Both runs share one driver and one stream, so a single comparison covers alice's sends and bob's
// reading. Bob's box takes five messages, three sent and two delivered directly, and the one
// deletion leaves the four counted at the end.
TEST_F(Driver, TwoUsersExchangeWorkflowMail) {
    // The explicit length 9 keeps the leading zero byte, which would otherwise end the literal at
    // once and leave an empty string. Both files go to work_, the current directory, so the
    // scenario can name them without a path.
    std::string bytes1("\x00\x10\x20 first", 9), bytes2(5000, 'z');
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(work_, "one.bin"), bytes1));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(work_, "two.bin"), bytes2));
    // 57 characters long; the listing gives back the first 44, which end in "forty".
    std::string longSubject = "A user subject that runs well past the forty-four columns";
    std::ostringstream out;
    pstdrive::Driver driver(out);
    ASSERT_TRUE(driver.Load("PSTMAPI.DLL"));
    ASSERT_TRUE(driver.RunScenario({
        "logon alice pw-alice-7",
        "send to=bob subject=\"first task\" worker=W1 workername=\"Jo Bloggs\" app=APP priority=2 "
        "text=\"Please approve.\" attach=one.bin,two.bin",
        "send to=bob subject=\"second task\" worker=W2 app=APP priority=0",
        "send to=bob subject=\"" + longSubject + "\" worker=W3 app=APP",
        "logoff",
    }));
    // Mail from other clients: an ordinary message and a workflow subject cut short.
    Deliver("bob", "Lunch on Friday?");
    // 24 characters, against the 59 columns that come before the user subject: newmail counts it,
    // while list skips and logs it.
    Deliver("bob", "HLMAIL:*01W4******broken");
    // Text and attachments are fetched before the first status, which still says unread; the mark
    // changes with the read command. Attachment index 2 lies past the two files and answers 9, yet
    // RunScenario returns true, so a refused operation does not fail the scenario.
    ASSERT_TRUE(driver.RunScenario({
        "logon bob pw-bob-9",
        "newmail",
        "list",
        "text 1",
        "text 2",
        "attachment 1 0 got1.bin",
        "attachment 1 1 got2.bin",
        "attachment 1 2 got3.bin",
        "status 1",
        "read 1",
        "status 1",
        "newmail",
        "delete 2",
        "list",
        "logoff",
    }));
    // Message numbers follow the latest list: once message 2 is deleted, the long subject moves
    // from 3 to 2. The application keeps its 11 columns, so APP is followed by eight blanks.
    std::vector<std::string> expected = {
        "load 0 reserved=kept",
        "logon 0 user=alice",
        "send 0",
        "send 0",
        "send 0",
        "logoff 0",
        "logon 0 user=bob",
        "newmail 0 flag=1 count=4",  // counting looks at the prefix only
        "list 0 count=3",
        "message 1 subject=\"first task\" sender=\"Alice Archer\" worker=\"W1\" workername=\"Jo Bloggs\" app=\"APP        \" priority=2 unread=1 attachments=2",
        "message 2 subject=\"second task\" sender=\"Alice Archer\" worker=\"W2\" workername=\"\" app=\"APP        \" priority=0 unread=1 attachments=0",
        "message 3 subject=\"" + longSubject.substr(0, 44) + "\" sender=\"Alice Archer\" worker=\"W3\" workername=\"\" app=\"APP        \" priority=0 unread=1 attachments=0",
        "text 0 \"Please approve.\"",
        "text 0 \"\"",
        "attachment 0",
        "attachment 0",
        "attachment 9",
        "status 0 unread=1",
        "read 0",
        "status 0 unread=0",
        "newmail 0 flag=0 count=0",
        "delete 0",
        "list 0 count=2",
        "message 1 subject=\"first task\" sender=\"Alice Archer\" worker=\"W1\" workername=\"Jo Bloggs\" app=\"APP        \" priority=2 unread=0 attachments=2",
        "message 2 subject=\"" + longSubject.substr(0, 44) + "\" sender=\"Alice Archer\" worker=\"W3\" workername=\"\" app=\"APP        \" priority=0 unread=1 attachments=0",
        "logoff 0",
    };
    EXPECT_EQ(Lines(out.str()), expected);
    std::string got1, got2;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(work_, "got1.bin"), got1));
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(work_, "got2.bin"), got2));
    EXPECT_EQ(got1, bytes1);
    EXPECT_EQ(got2, bytes2);
    // Asterisks of the received subject appear as blanks in the log: the six after W4 become six
    // blanks.
    EXPECT_NE(ErrorLogText().find("PSTMAPI(1):\"HLMAIL: 01W4      broken\" is an invalid subject format; message skipped."),
              std::string::npos);
    // The store holds what the mail system saw: the ordinary message and the short one remain.
    EXPECT_EQ(mailstore::Store(root_).MessageIds("bob").size(), 4u);
}

// The child process inherits HL_MAPI_STORE, HL_PATH and the current directory set by the fixture,
// so it works on this test's store.
TEST_F(Driver, ProgramRunsAScenarioFile) {
    std::string scenario = os::JoinPath(work_, "round.txt");
    ASSERT_TRUE(os::WriteWholeFile(scenario,
                                   "# a short round\n"
                                   "logon alice pw-alice-7\n"
                                   "send to=bob subject=hello app=APP\n"
                                   "logon bob wrong-password\n"
                                   "logon bob pw-bob-9\n"
                                   "list\n"));
    // A refused logon prints its status 21 and the run goes on to the next line, ending with exit
    // code 0. A library that cannot be loaded gives 2 and nothing on standard output.
    struct Case { std::string args; int exitCode; std::string output; } cases[] = {
        {"PSTMAPI.DLL '" + scenario + "'", 0,
         "load 0 reserved=kept\nlogon 0 user=alice\nsend 0\nlogon 21\nlogon 0 user=bob\nlist 0 count=1\n"
         "message 1 subject=\"hello\" sender=\"Alice Archer\" worker=\"\" workername=\"\" app=\"APP        \" "
         "priority=0 unread=1 attachments=0\n"},
        {"NOSUCH.DLL '" + scenario + "'", 2, ""},
    };
    for (const auto& c : cases) {
        std::string command = std::string(HL_BINARY_DIR "/bin/pstdrive ") + c.args + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char chunk[512];
        while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
        // pclose returns a wait status, from which WEXITSTATUS takes the program's own exit code.
        int status = pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.args;
        EXPECT_EQ(output, c.output) << c.args;
    }
    // The logon is the one that worked above, so exit code 1 comes from the unknown command and
    // stays distinct from 2 for the library.
    ASSERT_TRUE(os::WriteWholeFile(scenario, "logon alice pw-alice-7\nfly away\n"));
    int status = std::system((std::string(HL_BINARY_DIR "/bin/pstdrive PSTMAPI.DLL '") + scenario + "' >/dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
