// PSTMAPI through its function table against the Simple MAPI stand-in: session, sending, the
// inbox, received messages, and every status code and log line of the library.
#include "mail_fixture.h"

#include "utilbox/hllst.h"

#include <functional>
#include <vector>

namespace {

using Pst = MailWorld;

// Releases a caller list of received messages through slot 34.
struct MessageList {
    // The list's destroy callback receives the item and no context, so the table's function is
    // kept in a static member that all lists share. The newest list sets it for the others too,
    // which is fine as long as the tables come from the same library.
    explicit MessageList(const PstFunctionTable& t) : list(HlLstCreate()) { s_destroy = t.DestroyMsgListElement; HlLstSetDestroyFunc(list, Destroy); }
    // Several tests end the session before their list goes out of scope, so releasing an element
    // must work without a live session. It also has to happen before TearDown counts the
    // outstanding MAPI buffers, which the scope of the test body ensures.
    ~MessageList() { HlLstDestroy(list); }
    // Copies the handles in list order but leaves ownership with the list: they are valid while
    // the MessageList lives and must not be released one by one. The walk uses the list's own
    // cursor, so it should not be mixed with another walk of the same list.
    std::vector<PstHandle> Items() {
        std::vector<PstHandle> items;
        for (void* i = HlLstGetFirst(list); i; i = HlLstGetNext(list)) items.push_back(i);
        return items;
    }
    static void Destroy(void* item) { s_destroy(item); }
    static inline PstDestroyElementFn s_destroy = nullptr;
    HlLst* list;
};

// Takes the handle by value and passes the address of that copy, because the table's functions
// expect a pointer to the handle.
std::string Subject(const PstFunctionTable& t, PstHandle m) {
    char buffer[PST_USER_SUBJECT_SIZE];
    EXPECT_EQ(t.GetSubject(&m, buffer), 0);
    return buffer;
}

// Two promises are checked: PST_InitFunctions leaves the two reserved slots as the caller set
// them, and the 33 slots after them hold the same addresses as the exported names.
TEST_F(Pst, TableIsFilledAndEveryOperationIsExported) {
    PstFunctionTable t{};
    // The unary plus turns the lambda into a plain function pointer, which can be stored in a
    // reserved slot and compared afterwards.
    auto marker = +[]() { return 42; };
    t.reserved0 = marker;
    t.reserved1 = marker;
    void* library = os::LoadLibrary("PSTMAPI.DLL");
    auto init = reinterpret_cast<PstInitFunctionsFn>(os::GetProcAddress(library, "PST_InitFunctions"));
    ASSERT_EQ(init(&t), 0);
    EXPECT_EQ(t.reserved0, marker);
    EXPECT_EQ(t.reserved1, marker);
    // Views the table as an array of 35 pointers, so the slot order itself is tested and not just
    // the member names. This relies on the table holding function pointers and nothing else.
    void* const* slots = reinterpret_cast<void* const*>(&t);
    for (int slot = 2; slot < 35; ++slot) EXPECT_NE(slots[slot], nullptr) << slot;
    // Listed in slot order, starting at slot 2: names[0] belongs to slot 2 and names[32],
    // PST_DestroyMsgListElement, to slot 34. A new operation needs its name at the matching place.
    const char* names[] = {"PST_Init", "PST_Terminate", "PST_CreateMessage", "PST_SetSubject", "PST_SetSender",
                           "PST_SetPriority", "PST_SetText", "PST_SetAttachment", "PST_AddRecipient", "PST_SendMessage",
                           "PST_OpenInbox", "PST_GetFirstMessage", "PST_GetNextMessage", "PST_GetSubject", "PST_GetText",
                           "PST_GetSender", "PST_GetWorker", "PST_GetWorkerName", "PST_GetPriority", "PST_GetAttachment",
                           "PST_GetNumAttachments", "PST_CloseInbox", "PST_FreeMessage", "PST_NewMail",
                           "PST_GetDateTime", "PST_GetReadStatus", "PST_DeleteMessage", "PST_SetMessageAsRead",
                           "PST_GetUserID", "PST_GetHLMessages", "PST_VerifyRecipient", "PST_GetApplication",
                           "PST_DestroyMsgListElement"};
    for (int slot = 2; slot < 35; ++slot)
        EXPECT_EQ(os::GetProcAddress(library, names[slot - 2]), slots[slot]) << names[slot - 2];
}

// A missing user id or an empty user name gives 10. Of the MAPI codes, 3 becomes 21, 5 becomes 2,
// and 2, 7 and 8 become the general 11.
TEST_F(Pst, InitAnswersTheOutcomeOfTheLogon) {
    struct Case { const char* userId; const char* user; const char* password; uint32_t injected; int expected; const char* logged; } cases[] = {
        {nullptr, "alice", "pw-alice-7", 0, 10, "PSTMAPI(10):User name information not found."},
        {"alice", "", "pw-alice-7", 0, 10, "PSTMAPI(10):User name information not found."},
        {"alice", "alice", "pw-bob-9", 0, 21,
         "PstMAPI(3):MAPILogon  returned an error:\n \tError code = 3, Login failed. Check your UserID/Password. No session handle was returned."},
        {"alice", "alice", "pw-alice-7", MAPI_E_FAILURE, 11, "Error code = 2, One or more unspecified MAPI errors occurred."},
        {"alice", "alice", "pw-alice-7", MAPI_E_INSUFFICIENT_MEMORY, 2, "Error code = 5, There was insufficient memory to proceed."},
        {"alice", "alice", "pw-alice-7", MAPI_E_TOO_MANY_SESSIONS, 11, "Error code = 8, The user had too many MAPI sessions"},
        {"alice", "alice", "pw-alice-7", 7, 11, "Error code = 7,  < No error message for this error > "},
        {"alice", "alice", "pw-alice-7", 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        if (c.injected) inject_("MAPILogon", c.injected, 1);
        // A non-null start value shows that Init itself clears the handle when the logon fails.
        PstHandle session = reinterpret_cast<PstHandle>(1);
        EXPECT_EQ(t_.Init(&session, "PO", c.userId, c.user, c.password), c.expected) << c.user << " " << c.injected;
        if (c.logged) {
            EXPECT_NE(ErrorLogText().find(c.logged), std::string::npos) << c.logged;
        }
        if (c.expected == 0) {
            char user[PST_USER_ID_SIZE];
            EXPECT_EQ(t_.GetUserID(&session, user), 0);
            EXPECT_STREQ(user, "alice");
            EXPECT_EQ(t_.Terminate(&session), 0);
        }
        // Null after a refused logon is Init's doing, after a successful one Terminate's. For
        // status 10 the handle is left unchecked.
        if (c.expected != 10) {
            EXPECT_EQ(session, nullptr);
        }
    }
    // A failed logon writes two entries: the explanation of the code, checked in the loop, and
    // this line naming the function and its return value.
    EXPECT_NE(ErrorLogText().find("FAILURE: MAPILogon  in PstMAPI returned 3,\n            See error code explanation above.\n"),
              std::string::npos);
    // Ending a session that never began succeeds, so callers can call Terminate after a failed
    // Init without testing the handle first.
    PstHandle none = nullptr;
    EXPECT_EQ(t_.Terminate(&none), 0);
    EXPECT_EQ(t_.Terminate(nullptr), 0);
}

// ERROR.LOG and relative attachment names depend on the current directory, so a logon that moves
// it must not be noticed by the caller. Both a refused and an accepted logon are tried, since each
// leaves Init by a different path.
TEST_F(Pst, InitPutsTheCurrentDirectoryBack) {
    char before[4096], after[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    // Any folder other than work_ would serve; tmp_ already exists and differs from the current
    // directory.
    logonDir_(tmp_.c_str());
    for (const char* password : {"wrong", "pw-alice-7"}) {
        PstHandle session = nullptr;
        t_.Init(&session, "", "alice", "alice", password);
        ASSERT_NE(getcwd(after, sizeof after), nullptr);
        EXPECT_STREQ(after, before) << password;
        t_.Terminate(&session);
    }
}

TEST_F(Pst, InitFailsWhenSimpleMapiCannotBeBound) {
    std::string empty = os::JoinPath(dir_, "nolibs");
    ASSERT_TRUE(os::MakeDirectories(empty));
    // The first folder holds no library at all. Both folders must give the general failure and a
    // cleared handle.
    for (const std::string& libdir : {empty, std::string(HL_BINARY_DIR "/tests/mapi32-partial")}) {
        setenv("HL_LIBDIR", libdir.c_str(), 1);
        PstHandle session = reinterpret_cast<PstHandle>(1);
        EXPECT_EQ(t_.Init(&session, "", "alice", "alice", "pw-alice-7"), PST_FAILURE) << libdir;
        EXPECT_EQ(session, nullptr);
    }
    // The variable belongs to the whole process and TearDown does not restore it, so leaving it
    // set would make later tests in the same run look for their libraries in the wrong folder.
    unsetenv("HL_LIBDIR");
}

// The subject carries the workflow fields in fixed columns: 10 for the prefix and digits, 8 for
// the worker, 30 for the worker name and 11 for the application, 59 in all, followed by the user
// subject.
TEST_F(Pst, SentSubjectTakesTheWorkflowColumns) {
    PstHandle session = Logon("alice", "pw-alice-7");
    PstHandle m = nullptr;
    ASSERT_EQ(t_.CreateMessage(&session, &m), 0);
    EXPECT_EQ(t_.SetSubject(&m, "hello world", "AB", nullptr, "APP"), 0);
    // Priorities run from 0 to 2. The value 7 is accepted with status 0, and the digits in the
    // sent subject then read 01.
    EXPECT_EQ(t_.SetPriority(&m, 7), 0);
    EXPECT_EQ(t_.SetSender(&m, "Someone Else"), 0);
    EXPECT_EQ(t_.AddRecipient(&m, "bob"), 0);
    EXPECT_EQ(t_.SendMessage(&m), 0);
    EXPECT_EQ(t_.FreeMessage(&m), 0);
    EXPECT_EQ(m, nullptr);
    // Asterisks stand for blanks, both as padding and inside the user subject: AB gets six, the
    // null worker name becomes 30, APP gets eight, and "hello world" is sent as "hello*world".
    std::string expected = "HLMAIL:*01AB******" + std::string(30, '*') + "APP********hello*world";
    // The closing newline in the search text proves that nothing follows the user subject in the
    // logged call.
    EXPECT_NE(std::string(callLog_()).find("MAPISendMail 0x0 " + expected + "\n"), std::string::npos) << callLog_();
    t_.Terminate(&session);
    EXPECT_EQ(session, nullptr);
}

TEST_F(Pst, RefusedSendsGiveTheirStatusAndDeliverNothing) {
    PstHandle session = Logon("alice", "pw-alice-7");
    // The MAPI codes 11, 14 and 23 all come back as status 11; that the first pair is equal is a
    // coincidence of two separate numberings. A message without recipients gets 17 and writes no
    // checked log line.
    struct Case { const char* to; const char* attach; uint32_t injected; int expected; const char* logged; } cases[] = {
        {nullptr, nullptr, 0, 17, nullptr},
        {"bob", "missing.txt", 0, 11, "MAPISendMail  returned an error:\n \tError code = 11, The specified attachment was not found. No message was sent."},
        {"zed", nullptr, 0, 11, "Error code = 14, A recipient did not appear in the MAPI address list. No message was sent."},
        {"bob", nullptr, MAPI_E_NETWORK_FAILURE, 11, "Error code = 23, A network failure has occurred."},
    };
    for (const auto& c : cases) {
        if (c.injected) inject_("MAPISendMail", c.injected, 1);
        PstHandle m = nullptr;
        ASSERT_EQ(t_.CreateMessage(&session, &m), 0);
        t_.SetSubject(&m, "s", nullptr, nullptr, nullptr);
        if (c.to) t_.AddRecipient(&m, c.to);
        if (c.attach) {
            // Naming a file that does not exist succeeds here, because the file is looked for when
            // the message is sent.
            EXPECT_EQ(t_.SetAttachment(&m, c.attach), 0);
        }
        EXPECT_EQ(t_.SendMessage(&m), c.expected);
        if (c.logged) {
            EXPECT_NE(ErrorLogText().find(c.logged), std::string::npos) << c.logged;
        }
        t_.FreeMessage(&m);
    }
    std::string calls = callLog_();
    size_t sends = 0;
    // Searching on from at + 1 steps past the match just counted, so each logged call counts once.
    for (size_t at = calls.find("MAPISendMail"); at != std::string::npos; at = calls.find("MAPISendMail", at + 1)) ++sends;
    EXPECT_EQ(sends, 3u);  // the message without recipients never reached MAPI
    EXPECT_TRUE(mailstore::Store(root_).MessageIds("bob").empty());
    PstHandle none = nullptr, m = nullptr;
    // A pointer to a null session gives PST_NO_SESSION, whereas a null pointer in its place gives
    // PST_BAD_ARGUMENT, as the next test shows.
    EXPECT_EQ(t_.CreateMessage(&none, &m), PST_NO_SESSION);
    t_.Terminate(&session);
}

// Covers both forms of a missing argument: a null pointer, and a pointer to a handle that is
// itself null.
TEST_F(Pst, NullArgumentsGiveBadArgument) {
    PstHandle session = Logon("alice", "pw-alice-7");
    PstHandle none = nullptr;
    char buffer[PST_TEXT_SIZE];
    int value = 0;
    PstDateTime date{};
    HlLst* list = HlLstCreate();
    // The lambdas capture by reference and run in the loop below. "none" is input for most of them
    // and output for some, so it must stay null throughout: a call that stored a handle there
    // would change what the later ones test.
    std::vector<std::function<int()>> calls = {
        [&] { return t_.Init(nullptr, "", "alice", "alice", "pw-alice-7"); },
        [&] { return t_.CreateMessage(nullptr, &none); },
        [&] { return t_.CreateMessage(&session, nullptr); },
        [&] { return t_.SetSubject(&none, "s", nullptr, nullptr, nullptr); },
        [&] { return t_.SetSender(&none, "s"); },
        [&] { return t_.SetPriority(nullptr, 1); },
        [&] { return t_.SetText(&none, "t"); },
        [&] { return t_.SetAttachment(&none, "f"); },
        [&] { return t_.AddRecipient(&none, "bob"); },
        [&] { return t_.SendMessage(&none); },
        [&] { return t_.FreeMessage(&none); },
        [&] { return t_.OpenInbox(&none, &none, "Inbox"); },
        [&] { return t_.OpenInbox(&session, nullptr, "Inbox"); },
        [&] { return t_.GetFirstMessage(&none, &none); },
        [&] { return t_.GetNextMessage(nullptr, &none); },
        [&] { return t_.GetHLMessages(&none, &list); },
        [&] { return t_.NewMail(&session, &none, "Inbox", &value, &value); },
        [&] { return t_.CloseInbox(&none); },
        [&] { return t_.GetSubject(&none, buffer); },
        [&] { return t_.GetText(&none, buffer); },
        [&] { return t_.GetSender(&none, buffer); },
        [&] { return t_.GetWorker(&none, buffer); },
        [&] { return t_.GetWorkerName(&none, buffer); },
        [&] { return t_.GetApplication(&none, buffer); },
        [&] { return t_.GetPriority(&none, &value); },
        [&] { return t_.GetReadStatus(&none, &value); },
        [&] { return t_.GetDateTime(&none, &date); },
        [&] { return t_.GetNumAttachments(&none, &value); },
        [&] { return t_.GetAttachment(&none, "x", 0); },
        [&] { return t_.DeleteMessage(&none); },
        [&] { return t_.SetMessageAsRead(&none); },
        [&] { return t_.GetUserID(&none, buffer); },
        [&] { return t_.GetUserID(&session, nullptr); },
        [&] { return t_.VerifyRecipient(&session, nullptr, list); },
        [&] { return t_.VerifyRecipient(&session, "bob", nullptr); },
    };
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), PST_BAD_ARGUMENT) << "call " << i;
    // With a live message the handle check passes, so these calls reach the checks of the
    // remaining arguments. The message has no attachments, so index 0 is already out of range.
    PstHandle m = nullptr;
    ASSERT_EQ(t_.CreateMessage(&session, &m), 0);
    EXPECT_EQ(t_.SetSubject(&m, nullptr, "w", nullptr, nullptr), PST_BAD_ARGUMENT);
    EXPECT_EQ(t_.SetText(&m, nullptr), PST_BAD_ARGUMENT);
    EXPECT_EQ(t_.GetAttachment(&m, "x", 0), PST_BAD_ARGUMENT);
    t_.FreeMessage(&m);
    // Releasing a null list element succeeds, unlike FreeMessage on a null message above, so a
    // caller can release the result of a walk that has reached its end.
    EXPECT_EQ(t_.DestroyMsgListElement(nullptr), 0);
    HlLstDestroy(list);
    t_.Terminate(&session);
}

TEST_F(Pst, MissingNameFileIsLoggedWithThePlaceholder) {
    // PSTMAPI is already loaded by SetUp, so the changed path affects just the search for
    // PSTMAPI.TXT. The next SetUp sets HL_PATH again.
    setenv("HL_PATH", "/nonexistent", 1);
    PstHandle session = nullptr;
    // The missing name file does not alter the result: the wrong password still decides the
    // status, and the log shows a placeholder where the function name would stand.
    EXPECT_EQ(t_.Init(&session, "", "alice", "alice", "wrong"), PST_LOGON_REFUSED);
    std::string log = ErrorLogText();
    EXPECT_NE(log.find("PstMAPI(0):Unable to find PSTMAPI.TXT in HL_PATH. MAPI function names will not be available for error reporting.\n"),
              std::string::npos) << log;
    EXPECT_NE(log.find("PstMAPI(3):<function name not available> returned an error:"), std::string::npos) << log;
}

// An empty box and a box without workflow mail differ in GetHLMessages alone: PST_NO_MESSAGE for
// the first, 0 with an empty list for the second. GetFirstMessage answers 0 with a null handle for
// both, so callers must test the handle as well as the status.
TEST_F(Pst, EmptyAndOrdinaryInboxesHoldNoWorkflowMail) {
    PstHandle session = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr, m = reinterpret_cast<PstHandle>(1);
    ASSERT_EQ(t_.OpenInbox(&session, &inbox, "ignored"), 0);
    // The inbox stays open over both rounds, so the second one also shows that mail delivered
    // after OpenInbox is seen.
    for (bool ordinary : {false, true}) {
        if (ordinary) {
            Deliver("bob", "Lunch on Friday?");
            // 81 characters, long enough for the 59 columns, and it starts with "HLMAIL:". The x
            // where a workflow subject has an asterisk makes it ordinary mail.
            Deliver("bob", "HLMAIL:x not workflow" + std::string(60, 'x'));
        }
        MessageList list(t_);
        EXPECT_EQ(t_.GetHLMessages(&inbox, &list.list), ordinary ? 0 : PST_NO_MESSAGE);
        EXPECT_EQ(HlLstGetCount(list.list), 0);
        EXPECT_EQ(t_.GetFirstMessage(&inbox, &m), 0);
        EXPECT_EQ(m, nullptr);
        int flag = -1, count = -1;
        EXPECT_EQ(t_.NewMail(&session, &inbox, "ignored", &flag, &count), 0);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    EXPECT_EQ(inbox, nullptr);
    t_.Terminate(&session);
}

// The two ways of reading treat a malformed subject differently: GetHLMessages logs it and leaves
// it out, while GetNextMessage reports it with a status of its own.
TEST_F(Pst, ShortWorkflowSubjectIsLoggedAndSkipped) {
    Deliver("bob", Workflow("one"));
    // Workflow("") is 18 + 30 + 11 = 59 characters, so cutting it to 58 takes one asterisk from
    // the application's padding. This and the full 59 below test both sides of the limit.
    std::string shortSubject = Workflow("").substr(0, 58);
    Deliver("bob", shortSubject);
    Deliver("bob", Workflow(""));  // exactly 59 columns
    PstHandle session = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&session, &inbox, "Inbox"), 0);
    {
        MessageList list(t_);
        ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
        auto items = list.Items();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(Subject(t_, items[0]), "one");
        // An empty user subject is valid and reads back as this fixed text, not as an empty
        // string.
        EXPECT_EQ(Subject(t_, items[1]), "<No subject>");
    }
    // The log shows the subject with blanks for asterisks; after the cut, APP keeps seven of its
    // eight.
    std::string shown = "HLMAIL: 01W1      " + std::string(30, ' ') + "APP       ";
    EXPECT_NE(ErrorLogText().find("PSTMAPI(1):\"" + shown + "\" is an invalid subject format; message skipped..\n"),
              std::string::npos) << ErrorLogText();
    PstHandle m = nullptr;
    ASSERT_EQ(t_.GetFirstMessage(&inbox, &m), 0);
    EXPECT_EQ(Subject(t_, m), "one");
    // Messages from GetFirstMessage and GetNextMessage belong to the caller, who has to release
    // each one; those in a list go with the list.
    t_.DestroyMsgListElement(m);
    // PST_NOT_WORKFLOW does not end the walk: the position has moved past the bad message and the
    // next call returns the third one. The end shows as status 0 with a null handle.
    EXPECT_EQ(t_.GetNextMessage(&inbox, &m), PST_NOT_WORKFLOW);
    EXPECT_EQ(m, nullptr);
    ASSERT_EQ(t_.GetNextMessage(&inbox, &m), 0);
    EXPECT_EQ(Subject(t_, m), "<No subject>");
    t_.DestroyMsgListElement(m);
    EXPECT_EQ(t_.GetNextMessage(&inbox, &m), 0);
    EXPECT_EQ(m, nullptr);
    t_.CloseInbox(&inbox);
    t_.Terminate(&session);
}

// Each row gives what the store holds, then what the library should make of it.
TEST_F(Pst, ReceivedFieldsTextDatesAndSenders) {
    std::string long3000(3000, 'x');
    // Hours go to a twelve-hour clock with a half: 00:05 becomes 12:05 in half 1, 12:30 stays in
    // half 2 and 18:00 becomes 6:00 in half 2. An empty date gives status 5. Outer white space is
    // trimmed from sender and text, a carriage return becomes a blank, and a blank sender reads
    // "workflow".
    struct Case { const char* date; const char* sender; const char* body; const char* text; int status; PstDateTime when; const char* shownSender; } cases[] = {
        {"2026/01/02 00:05", "Alice Archer  ", "", "", 0, {2026, 1, 2, 12, 5, 0, 1}, "Alice Archer"},
        {"2026/12/31 12:30", "   ", nullptr, "", 0, {2026, 12, 31, 12, 30, 0, 2}, "workflow"},
        {"1999/07/04 18:00", "\n Bob", "\n  line\r\nnext  ", "line \nnext", 0, {1999, 7, 4, 6, 0, 0, 2}, "Bob"},
        {"", "Alice", long3000.c_str(), nullptr, 5, {}, "Alice"},
    };
    // Messages are delivered in table order and listed in the same order, which is why items[i]
    // can be checked against cases[i] below.
    for (const auto& c : cases) Deliver("bob", Workflow("s"), c.date, c.sender, c.body);
    PstHandle session = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&session, &inbox, "Inbox"), 0);
    MessageList list(t_);
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
    auto items = list.Items();
    ASSERT_EQ(items.size(), 4u);
    for (size_t i = 0; i < items.size(); ++i) {
        const Case& c = cases[i];
        PstDateTime d{};
        EXPECT_EQ(t_.GetDateTime(&items[i], &d), c.status) << i;
        if (c.status == 0) {
            // Comparing the fields as vectors makes a failure print the whole date instead of a
            // single number.
            EXPECT_EQ(std::vector<int>({d.year, d.month, d.day, d.hour, d.minute, d.second, d.half}),
                      std::vector<int>({c.when.year, c.when.month, c.when.day, c.when.hour, c.when.minute, c.when.second, c.when.half}))
                << c.date;
        }
        char text[PST_TEXT_SIZE];
        EXPECT_EQ(t_.GetText(&items[i], text), 0);
        // A null text in the table marks the long body: of its 3,000 characters the caller
        // receives 2,048, and the call still returns 0.
        EXPECT_EQ(std::string(text), c.text ? std::string(c.text) : std::string(2048, 'x')) << i;
        // The worker and worker name lose their padding on reading, so a name of 30 asterisks
        // comes back empty.
        char sender[PST_SENDER_SIZE], worker[PST_WORKER_SIZE], workerName[PST_WORKER_NAME_SIZE], app[PST_APPLICATION_SIZE];
        EXPECT_EQ(t_.GetSender(&items[i], sender), 0);
        EXPECT_STREQ(sender, c.shownSender);
        t_.GetWorker(&items[i], worker);
        t_.GetWorkerName(&items[i], workerName);
        t_.GetApplication(&items[i], app);
        EXPECT_STREQ(worker, "W1");
        EXPECT_STREQ(workerName, "");
        EXPECT_STREQ(app, "APP        ");  // the application keeps its blanks
    }
    // The same text was read successfully a moment ago, so this failure shows that GetText asks
    // MAPI again at each call. Lack of memory gives the general failure here, not the 2 that Init,
    // NewMail and DeleteMessage return.
    inject_("MAPIReadMail", MAPI_E_INSUFFICIENT_MEMORY, 1);
    char text[PST_TEXT_SIZE];
    EXPECT_EQ(t_.GetText(&items[0], text), PST_FAILURE);
    t_.CloseInbox(&inbox);
    t_.Terminate(&session);
}

TEST_F(Pst, AttachmentsAreCopiedOutAndTheirTemporaryFilesRemoved) {
    // The explicit length 12 keeps the zero byte at the front, and 70,000 bytes is more than a
    // 16-bit length can hold.
    std::string bytes1("\x00\x01\xfe\xff payload", 12), bytes2(70000, '\x7f');
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(work_, "one.bin"), bytes1));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(work_, "two.dat"), bytes2));
    PstHandle a = Logon("alice", "pw-alice-7");
    PstHandle m = nullptr;
    ASSERT_EQ(t_.CreateMessage(&a, &m), 0);
    t_.SetSubject(&m, "files", nullptr, nullptr, nullptr);
    EXPECT_EQ(t_.SetAttachment(&m, "one.bin"), 0);
    EXPECT_EQ(t_.SetAttachment(&m, "two.dat"), 0);
    // The recipient is given by display name here, where other tests use the user id.
    t_.AddRecipient(&m, "Bob Baker");
    ASSERT_EQ(t_.SendMessage(&m), 0);
    t_.FreeMessage(&m);
    t_.Terminate(&a);

    PstHandle b = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&b, &inbox, "Inbox"), 0);
    ASSERT_EQ(t_.GetFirstMessage(&inbox, &m), 0);
    ASSERT_NE(m, nullptr);
    int count = 0;
    EXPECT_EQ(t_.GetNumAttachments(&m, &count), 0);
    EXPECT_EQ(count, 2);
    // With two attachments the valid indexes are 0 and 1; one past the end and -1 are both
    // refused.
    EXPECT_EQ(t_.GetAttachment(&m, "x.bin", 2), PST_BAD_ARGUMENT);
    EXPECT_EQ(t_.GetAttachment(&m, "x.bin", -1), PST_BAD_ARGUMENT);
    ASSERT_EQ(t_.GetAttachment(&m, "copy1.bin", 0), 0);
    ASSERT_EQ(t_.GetAttachment(&m, "copy2.dat", 1), 0);
    std::string got1, got2;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(work_, "copy1.bin"), got1));
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(work_, "copy2.dat"), got2));
    EXPECT_EQ(got1, bytes1);
    EXPECT_EQ(got2, bytes2);
    // TMPDIR points to tmp_, so an empty folder shows that MAPI's copies are gone as soon as
    // GetAttachment returns, without waiting for the message to be released.
    EXPECT_TRUE(os::ListDirectory(tmp_).empty());
    // A destination that cannot be written: 16, and MAPI's copies still go.
    EXPECT_EQ(t_.GetAttachment(&m, "no-such-dir\\copy.bin", 0), PST_FILE_ERROR);
    EXPECT_TRUE(os::ListDirectory(tmp_).empty());
    // Here MAPI itself fails to write its copy, which gives the general failure; PST_FILE_ERROR
    // above was for the caller's destination.
    inject_("MAPIReadMail", MAPI_E_ATTACHMENT_WRITE_FAILURE, 1);
    EXPECT_EQ(t_.GetAttachment(&m, "copy1.bin", 0), PST_FAILURE);
    EXPECT_NE(ErrorLogText().find("MAPIReadMail  returned an error:\n \tError code = 13, An attachment could not be written to a temporary file. Check directory permissions."),
              std::string::npos);
    t_.DestroyMsgListElement(m);
    t_.CloseInbox(&inbox);
    t_.Terminate(&b);
}

TEST_F(Pst, ReadMarksNewMailAndDeletion) {
    Deliver("bob", Workflow("first"));
    Deliver("bob", Workflow("second"));
    PstHandle b = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&b, &inbox, "Inbox"), 0);
    int flag = -1, count = -1, unread = -1;
    // Before any listing, both delivered messages count as new.
    EXPECT_EQ(t_.NewMail(&b, &inbox, "Inbox", &flag, &count), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(count, 2);
    {
        MessageList list(t_);
        ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
        auto items = list.Items();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(t_.GetReadStatus(&items[0], &unread), 0);
        EXPECT_EQ(unread, 1);
        // The mark goes to the store and not just to this handle: the fresh listing at the end
        // still finds the message read.
        EXPECT_EQ(t_.SetMessageAsRead(&items[0]), 0);
        EXPECT_EQ(t_.GetReadStatus(&items[0], &unread), 0);
        EXPECT_EQ(unread, 0);
        // The list was read to its end: only mail that arrives later is new.
        EXPECT_EQ(t_.NewMail(&b, &inbox, "Inbox", &flag, &count), 0);
        EXPECT_EQ(flag, 0);
        // Two messages arrive, but the count below is 1 because the ordinary one is left out.
        Deliver("bob", Workflow("third"));
        Deliver("bob", "ordinary");
        EXPECT_EQ(t_.NewMail(&b, &inbox, "Inbox", &flag, &count), 0);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(t_.DeleteMessage(&items[1]), 0);
        // The handle outlives the deletion and still belongs to the list. MAPI's code 17 for the
        // vanished message is what becomes PST_BAD_ARGUMENT.
        EXPECT_EQ(t_.DeleteMessage(&items[1]), PST_BAD_ARGUMENT);  // already gone
        EXPECT_NE(ErrorLogText().find("MAPIDeleteMail  returned an error:\n \tError code = 17, An invalid message identifier was passed. "),
                  std::string::npos);
        // Invalid session maps to 9, the same status as an invalid message. None of these failures
        // removes anything, so "first" must still be in the final listing.
        struct Case { uint32_t injected; int expected; } cases[] = {{MAPI_E_INSUFFICIENT_MEMORY, 2}, {MAPI_E_INVALID_SESSION, 9}, {MAPI_E_NETWORK_FAILURE, 11}};
        for (const auto& c : cases) {
            inject_("MAPIDeleteMail", c.injected, 1);
            EXPECT_EQ(t_.DeleteMessage(&items[0]), c.expected) << c.injected;
        }
    }
    // The earlier list does not follow changes to the box, so a new one is needed to see the
    // deletion and the arrival.
    MessageList again(t_);
    ASSERT_EQ(t_.GetHLMessages(&inbox, &again.list), 0);
    auto items = again.Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(Subject(t_, items[0]), "first");
    EXPECT_EQ(Subject(t_, items[1]), "third");
    t_.GetReadStatus(&items[0], &unread);
    EXPECT_EQ(unread, 0);
    t_.GetReadStatus(&items[1], &unread);
    EXPECT_EQ(unread, 1);
    t_.CloseInbox(&inbox);
    t_.Terminate(&b);
}

TEST_F(Pst, FailedSearchesAndReadsGiveTheirCodes) {
    Deliver("bob", Workflow("one"));
    PstHandle b = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr, m = nullptr;
    ASSERT_EQ(t_.OpenInbox(&b, &inbox, "Inbox"), 0);
    struct Case { uint32_t injected; int expected; } newMail[] = {{MAPI_E_INSUFFICIENT_MEMORY, 2}, {MAPI_E_INVALID_MESSAGE, 9}, {MAPI_E_FAILURE, 11}};
    for (const auto& c : newMail) {
        // NewMail reads messages as well as searching for them, so a failed read reaches its
        // caller. The -1 start values prove that flag and count are set to 0 even then.
        inject_("MAPIReadMail", c.injected, 1);
        int flag = -1, count = -1;
        EXPECT_EQ(t_.NewMail(&b, &inbox, "Inbox", &flag, &count), c.expected) << c.injected;
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(count, 0);
    }
    inject_("MAPIFindNext", MAPI_E_NETWORK_FAILURE, 1);
    MessageList list(t_);
    EXPECT_EQ(t_.GetHLMessages(&inbox, &list.list), PST_FAILURE);
    // An injection with count 1 is used up by the call before, so it has to be set again for each
    // operation.
    inject_("MAPIFindNext", MAPI_E_NETWORK_FAILURE, 1);
    EXPECT_EQ(t_.GetFirstMessage(&inbox, &m), PST_FAILURE);
    EXPECT_EQ(m, nullptr);
    // This time the search succeeds and reading the found message fails, which gives the same
    // status as a failed search.
    inject_("MAPIReadMail", MAPI_E_FAILURE, 1);
    EXPECT_EQ(t_.GetFirstMessage(&inbox, &m), PST_FAILURE);
    // The refused call leaves one buffer outstanding, so TearDown must be told to expect it, or
    // its count would fail the test.
    inject_("MAPIFreeBuffer", MAPI_E_FAILURE, 1);  // only a warning
    buffersKeptByDesign_ = 1;
    ASSERT_EQ(t_.GetFirstMessage(&inbox, &m), 0);
    ASSERT_NE(m, nullptr);
    // Marking a message as read goes through MAPIReadMail, so an injected read failure makes it
    // fail.
    inject_("MAPIReadMail", MAPI_E_FAILURE, 1);
    EXPECT_EQ(t_.SetMessageAsRead(&m), PST_FAILURE);
    t_.DestroyMsgListElement(m);
    EXPECT_NE(ErrorLogText().find("WARNING: MAPIFindNext  in PstMAPI returned 23,"), std::string::npos);
    t_.CloseInbox(&inbox);
    t_.Terminate(&b);
}

// Unknown and ambiguous names also return 0, so a caller learns the outcome from the list: it
// grows when the name was resolved.
TEST_F(Pst, VerifyRecipientAddsOnlyResolvedNames) {
    // Two users with the same display name make "Carol" ambiguous.
    ASSERT_TRUE(mailstore::Store(root_).AddUser("carol1", "Carol", "x"));
    ASSERT_TRUE(mailstore::Store(root_).AddUser("carol2", "Carol", "x"));
    PstHandle a = Logon("alice", "pw-alice-7");
    HlLst* names = HlLstCreate();
    // The entries are strings released with free, so the library has to allocate them to match.
    HlLstSetDestroyFunc(names, std::free);
    EXPECT_EQ(t_.VerifyRecipient(&a, "bob", names), 0);
    EXPECT_EQ(t_.VerifyRecipient(&a, "zed", names), 0);    // unknown
    EXPECT_EQ(t_.VerifyRecipient(&a, "Carol", names), 0);  // ambiguous
    inject_("MAPIResolveName", MAPI_E_NETWORK_FAILURE, 1);
    EXPECT_EQ(t_.VerifyRecipient(&a, "bob", names), PST_FAILURE);
    // One entry from four calls, holding the display name that "bob" resolved to and not the text
    // passed in.
    ASSERT_EQ(HlLstGetCount(names), 1);
    EXPECT_STREQ(static_cast<char*>(HlLstGetFirst(names)), "Bob Baker");
    HlLstDestroy(names);
    t_.Terminate(&a);
}

TEST_F(Pst, StatusTextsAndWarningsReachTheErrorLog) {
    PstHandle a = Logon("alice", "pw-alice-7");
    // The log adds its own full stop after the text, hence the doubled ones and the ". ." after
    // code 17. Codes 7 and 27 have no text and get the substitute.
    struct Case { uint32_t status; const char* text; } cases[] = {
        {MAPI_USER_ABORT, "Error code = 1, The MAPI operation was canceled..\n"},
        {MAPI_E_INVALID_MESSAGE, "Error code = 17, An invalid message identifier was passed. .\n"},
        {MAPI_E_AMBIGUOUS_RECIPIENT, "Error code = 21, The recipient requested has not been or could not be resolved to a unique address list entry..\n"},
        {MAPI_E_NOT_SUPPORTED, "Error code = 26, This MAPI operation is not supported by this installation of MAPI..\n"},
        {7, "Error code = 7,  < No error message for this error > .\n"},
        {27, "Error code = 27,  < No error message for this error > .\n"},
    };
    for (const auto& c : cases) {
        inject_("MAPISendMail", c.status, 1);
        PstHandle m = nullptr;
        ASSERT_EQ(t_.CreateMessage(&a, &m), 0);
        t_.SetSubject(&m, "s", nullptr, nullptr, nullptr);
        t_.AddRecipient(&m, "bob");
        EXPECT_EQ(t_.SendMessage(&m), PST_FAILURE);
        t_.FreeMessage(&m);
        // The status appears twice in an entry, in the parentheses after PstMAPI and again as the
        // error code, and both must match.
        EXPECT_NE(ErrorLogText().find(std::string("PstMAPI(") + std::to_string(c.status) +
                                      "):MAPISendMail  returned an error:\n \t" + c.text),
                  std::string::npos) << c.status;
    }
    // A path that would have to be cut is refused rather than shortened.
    PstHandle m = nullptr;
    ASSERT_EQ(t_.CreateMessage(&a, &m), 0);
    // The length is checked when the attachment is set, unlike the existence of the file, which
    // matters at sending.
    EXPECT_EQ(t_.SetAttachment(&m, std::string(300, 'f').c_str()), PST_FILE_ERROR);
    t_.FreeMessage(&m);
    // A refused logoff is only a warning: the session still ends.
    inject_("MAPILogoff", MAPI_E_INVALID_SESSION, 1);
    EXPECT_EQ(t_.Terminate(&a), 0);
    EXPECT_EQ(a, nullptr);
    EXPECT_NE(ErrorLogText().find("WARNING: MAPILogoff  in PstMAPI returned 19,\n            See error code explanation above.\n"),
              std::string::npos);
}

}  // namespace
