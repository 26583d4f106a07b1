// PSTVIM through its function table against the VIM stand-in: session and defaults, sending, the
// inbox in batches and one at a time, received messages, status mappings and the error log.
#include "vim_fixture.h"

#include "utilbox/hllst.h"

#include <functional>
#include <vector>

namespace {

using Vim = VimWorld;

// Holds the retrieved messages and releases them through the PSTVIM table. Tests that end the
// session themselves destroy the list first and set it to null, since the destructor runs only
// after their last line.
struct MessageList {
    explicit MessageList(const PstFunctionTable& t) : list(HlLstCreate()) {
        // Set before the destroy function is registered, because Destroy has no other way to reach
        // the table. Being static, it is shared by lists that are alive together, such as list and
        // fresh further down.
        s_destroy = t.DestroyMsgListElement;
        HlLstSetDestroyFunc(list, Destroy);
    }
    ~MessageList() { HlLstDestroy(list); }
    // The vector copies the handles and not the messages. A call made after new retrievals gives a
    // longer vector, while an earlier copy keeps its old length.
    std::vector<PstHandle> Items() {
        std::vector<PstHandle> items;
        for (void* i = HlLstGetFirst(list); i; i = HlLstGetNext(list)) items.push_back(i);
        return items;
    }
    static void Destroy(void* item) { s_destroy(item); }
    static inline PstDestroyElementFn s_destroy = nullptr;
    HlLst* list;
};

// Fails the test when the getter reports an error, then still returns the buffer. A getter that
// wrote nothing leaves the "?", so the comparison in the caller fails as well.
std::string Text(int (*getter)(PstHandle*, char*), PstHandle m) {
    char buffer[PST_TEXT_SIZE] = "?";
    EXPECT_EQ(getter(&m, buffer), 0);
    return buffer;
}

bool Has(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

TEST_F(Vim, TableKeepsReservedSlotsAndOnlyTheNamedOperationsAreExported) {
    PstFunctionTable t{};
    auto marker = +[]() { return 42; };
    // PSTVIM must leave both reserved slots as the caller set them, whereas PSTNOTES clears them.
    // A non-null marker tells "left alone" apart from "set to null".
    t.reserved0 = t.reserved1 = marker;
    void* library = os::LoadLibrary("PSTVIM.DLL");
    auto init = reinterpret_cast<PstInitFunctionsFn>(os::GetProcAddress(library, "PST_InitFunctions"));
    ASSERT_EQ(init(&t), 0);
    EXPECT_EQ(t.reserved0, marker);
    EXPECT_EQ(t.reserved1, marker);
    // Slots 2 to 34 are read as plain pointers, so one that was left unset is reported by its
    // number.
    void* const* slots = reinterpret_cast<void* const*>(&t);
    for (int slot = 2; slot < 35; ++slot) EXPECT_NE(slots[slot], nullptr) << slot;
    // PST_GetWorker is on this list, although PSTNOTES does export it; the two libraries differ in
    // the names they offer.
    for (const char* internal : {"PST_GetWorker", "PST_GetWorkerName", "PST_GetHLMessages", "PST_GetApplication",
                                 "PST_DestroyMsgListElement"})
        EXPECT_EQ(os::GetProcAddress(library, internal), nullptr) << internal;
    // The exported function and the table slot are the same one here, unlike SetMessageAsRead in
    // PSTNOTES.
    EXPECT_EQ(os::GetProcAddress(library, "PST_SendMessage"), reinterpret_cast<void*>(t.SendMessage));
}

TEST_F(Vim, InitTakesVimDefaultsOnlyWhereTheCapabilitySaysSo) {
    // A flag of 1 makes Init pass the path or the name when it opens the session, and 0 makes it
    // leave that out. In the third case "alice" is therefore not passed on, the session opens for
    // the default user bob, and bob's password is the right one.
    struct Case { uint32_t pathFlag, nameFlag; const char* name; const char* password; int expected; std::string opened; } cases[] = {
        {1, 1, nullptr, "pw-bob-9", 0, "path=" + root_ + " name=bob "},
        {1, 1, "alice", "pw-alice-7", 0, " name=alice "},
        {1, 0, "alice", "pw-bob-9", 0, " name= version=100 charset=16 noname"},   // no name: the default bob
        {0, 0, nullptr, nullptr, 10, "nopath noname"},                            // bob needs his password
        {1, 1, "alice", "wrong", 10, " name=alice "},
    };
    for (const auto& c : cases) {
        capability_(VIM_CAP_PATH_DEFAULT, c.pathFlag);
        capability_(VIM_CAP_NAME_DEFAULT, c.nameFlag);
        std::string before = callLog_();
        // Starts as a non-null value that is no real handle, so the null expected after a refusal
        // must have been written by Init.
        PstHandle session = reinterpret_cast<PstHandle>(1);
        EXPECT_EQ(t_.Init(&session, nullptr, "ignored", c.name, c.password), c.expected) << c.opened;
        std::string calls = std::string(callLog_()).substr(before.size());
        EXPECT_TRUE(Has(calls, c.opened)) << calls;
        if (c.expected == 0) {
            EXPECT_NE(session, nullptr);
            EXPECT_EQ(t_.Terminate(&session), 0);
        } else {
            EXPECT_EQ(session, nullptr);
            // VIM was already started when the opening of the session failed, so Init has to end
            // it again before it returns.
            EXPECT_TRUE(Has(calls, "VIMTerminate")) << calls;
        }
    }
    // A VIM that needs nothing: carol, the default user, has no password.
    setenv("HL_VIM_USER", "carol", 1);
    capability_(VIM_CAP_PATH_DEFAULT, 0);
    capability_(VIM_CAP_NAME_DEFAULT, 0);
    PstHandle session = nullptr;
    EXPECT_EQ(t_.Init(&session, nullptr, nullptr, nullptr, nullptr), 0);
    char user[PST_USER_ID_SIZE];
    // Init was given no name, so "carol" can only come from the session that was opened.
    EXPECT_EQ(t_.GetUserID(&session, user), 0);
    EXPECT_STREQ(user, "carol");
    EXPECT_EQ(t_.Terminate(&session), 0);
    // A null pointer, not a pointer to a null handle.
    EXPECT_EQ(t_.Terminate(nullptr), PST_BAD_ARGUMENT);
}

TEST_F(Vim, InitMapsVimStatusesAndLogsThemWithVimTexts) {
    // The low 16 bits hold the standard code and the high 16 the extended one: 23 | (7 << 16) is
    // 458775, and the log shows the 7 as the extended code. The result 10 comes from the 23.
    struct Case { const char* call; uint32_t status; int expected; const char* logged; } cases[] = {
        {"VIMOpenSession", 3, 9, "PstVIM(3):VIMOpenSession\n returned an error\n"},
        {"VIMOpenSession", 8, 2, "Standard error code = 8, Out of memory\n"},
        {"VIMOpenSession", 23 | (7u << 16), 10, "Extended error code = 7, Extended status of the mail store\n\n"},
        {"VIMInitialize", 40, 11, "PstVIM(40):VIMInitialize\n returned an error"},
    };
    for (const auto& c : cases) {
        // Set before Init, as the failing calls are made inside it. No session results, so there
        // is none to end.
        inject_(c.call, c.status, 1);
        PstHandle session = nullptr;
        EXPECT_EQ(t_.Init(&session, nullptr, "bob", "bob", "pw-bob-9"), c.expected) << c.call << c.status;
        EXPECT_TRUE(Has(ErrorLogText(), c.logged)) << c.logged << "\n" << ErrorLogText();
    }
    // The log keeps the entries of all four cases, so the full layout of the first two can be
    // checked after the loop. Follow-on lines are indented by 31 blanks.
    std::string log = ErrorLogText();
    EXPECT_TRUE(Has(log, "returned an error\n" + std::string(31, ' ') + "Standard error code = 3, A parameter is missing or not valid\n" +
                             std::string(31, ' ') + "Extended error code = 0, \n\n"));
    EXPECT_TRUE(Has(log, "   FAILURE: VIMOpenSession\n in PstVIM returned 8,\n            See error code explanation above\n"));
    EXPECT_TRUE(Has(log, "      while PST_Init in PstVIM Starting a VIM session\n"));

    // Without its name file the reporter names no call; a failed status text has its own words.
    setenv("HL_PATH", work_.c_str(), 1);
    // Two failures are set up together: the opening fails with 11, and the request for the text of
    // that status fails in its turn. The entry must still be written and Init must still return
    // the mapped 10.
    inject_("VIMStatusText", 16, 1);
    inject_("VIMOpenSession", 11, 1);
    PstHandle session = nullptr;
    EXPECT_EQ(t_.Init(&session, nullptr, "bob", "bob", "pw-bob-9"), 10);
    log = ErrorLogText();
    EXPECT_TRUE(Has(log, "PstVIM(0):Unable to find PSTVIM.TXT in HL_PATH. VIM function names will not be available for error reporting."));
    EXPECT_TRUE(Has(log, "PstVIM(11): <Function Name not Available>  returned an error\n" + std::string(31, ' ') +
                             "Standard error code = 11, Unable to retrieve error text because the VIM implementation used does not support error text\n"));
}

TEST_F(Vim, SendingBuildsTheSubjectAndThePriorityHeader) {
    std::string attachment = os::JoinPath(work_, "report.txt");
    ASSERT_TRUE(os::WriteWholeFile(attachment, "report bytes"));
    clock_("2026/03/04 15:06");
    PstHandle session = Logon("alice", "pw-alice-7");
    // VIM's scale runs the other way: 2 becomes 0, 0 becomes 2, and 1 stays 1. Priority 5 is out
    // of range and is sent as 1, in the subject too, where PSTNOTES writes "05".
    // "APPLICATION-LONG" is cut to its 11-character column and the 60 x to 44.
    struct Case { int priority; std::string user; const char* worker; const char* app; std::string subject; uint16_t vim; } cases[] = {
        {2, "two words", "W1", "APP", "HLMAIL:*02W1******" + std::string(30, '*') + "APP********two*words", 0},
        {0, "", "W2", "APPLICATION-LONG", "HLMAIL:*00W2******" + std::string(30, '*') + "APPLICATION", 2},
        {5, std::string(60, 'x'), nullptr, nullptr, "HLMAIL:*01" + std::string(49, '*') + std::string(44, 'x'), 1},
    };
    for (const auto& c : cases) {
        std::string before = callLog_();
        PstHandle m = nullptr;
        ASSERT_EQ(t_.CreateMessage(&session, &m), 0);
        EXPECT_EQ(t_.SetSubject(&m, c.user.c_str(), c.worker, nullptr, c.app), 0);
        EXPECT_EQ(t_.SetPriority(&m, c.priority), 0);
        // The claimed sender must have no effect; the delivered message is checked for "Alice
        // Archer" at the end.
        EXPECT_EQ(t_.SetSender(&m, "claimed sender"), 0);
        EXPECT_EQ(t_.SetText(&m, "Body text"), 0);
        EXPECT_EQ(t_.SetAttachment(&m, "report.txt"), 0);
        EXPECT_EQ(t_.AddRecipient(&m, "Bob Baker"), 0);
        EXPECT_EQ(t_.SendMessage(&m), 0);
        // SendMessage releases the message and clears the handle, so no FreeMessage follows as it
        // does with PSTNOTES.
        EXPECT_EQ(m, nullptr);
        std::string calls = std::string(callLog_()).substr(before.size());
        EXPECT_TRUE(Has(calls, "VIMSetMessageHeader 91 " + std::to_string(c.subject.size()) + " " + c.subject + "\n")) << calls;
        EXPECT_TRUE(Has(calls, "VIMSetMessageHeader 71 2 " + std::to_string(c.vim) + "\n")) << calls;
        // The bare name given to SetAttachment stays the title, while the path is completed with
        // the working directory.
        EXPECT_TRUE(Has(calls, "VIMSetMessageItem 6 - 55 report.txt " + work_ + "\\report.txt\n")) << calls;
        EXPECT_TRUE(Has(calls, "VIMSetMessageItem 62 VIM_UNWRAPPED_TEXT 0 Note  size=9\n")) << calls;
        EXPECT_TRUE(Has(calls, "VIMSetMessageRecipient 97 26 1 Bob Baker\n")) << calls;
        EXPECT_TRUE(Has(calls, "VIMSetMessageHeader 81 2 0\n")) << calls;
    }
    // A name holding "\" is the path as given; a missing file and an unknown recipient are mapped.
    PstHandle m = nullptr;
    ASSERT_EQ(t_.CreateMessage(&session, &m), 0);
    EXPECT_EQ(t_.SetAttachment(&m, (work_ + "\\report.txt").c_str()), 0);
    EXPECT_TRUE(Has(callLog_(), "55 " + work_ + "\\report.txt " + work_ + "\\report.txt\n"));
    EXPECT_EQ(t_.SetAttachment(&m, "missing.txt"), 15);
    // An unknown name is refused when it is added, so the message still has no recipient when it
    // is sent.
    EXPECT_EQ(t_.AddRecipient(&m, "nobody"), 13);
    EXPECT_EQ(t_.SendMessage(&m), 13);   // no recipient; the message is released all the same
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(t_.CreateMessage(&session, nullptr), PST_BAD_ARGUMENT);
    // A pointer to a null handle is answered with PST_NO_SESSION, but a missing place for the
    // result with PST_BAD_ARGUMENT.
    PstHandle none = nullptr;
    EXPECT_EQ(t_.CreateMessage(&none, &m), PST_NO_SESSION);
    ASSERT_EQ(t_.CreateMessage(&session, &m), 0);
    EXPECT_EQ(t_.FreeMessage(&m), 0);
    EXPECT_EQ(m, nullptr);

    HlLst* names = HlLstCreate();
    HlLstSetDestroyFunc(names, std::free);
    // The name comes back unchanged with no lookup, so a returned name does not show that the
    // recipient exists; AddRecipient is what refuses an unknown one.
    EXPECT_EQ(t_.VerifyRecipient(&session, "anyone at all", names), 0);
    EXPECT_STREQ(static_cast<char*>(HlLstGetFirst(names)), "anyone at all");
    EXPECT_EQ(t_.VerifyRecipient(&none, "x", names), PST_BAD_ARGUMENT);
    HlLstDestroy(names);
    EXPECT_EQ(t_.Terminate(&session), 0);

    // What bob receives: the stamped sender, VIM's priority and the parts of the subject.
    mailstore::Store store(root_);
    auto ids = store.MessageIds("bob");
    // Three from the loop. The message with the unknown recipient and the freed one left nothing
    // in the store.
    ASSERT_EQ(ids.size(), 3u);
    mailstore::Message got;
    ASSERT_TRUE(store.Read("bob", ids[0], got));
    EXPECT_EQ(got.senderName, "Alice Archer");
    EXPECT_EQ(got.priority, 0);
    EXPECT_EQ(got.body, "Body text");
    ASSERT_EQ(got.attachments.size(), 1u);
    EXPECT_EQ(got.attachments[0].bytes, "report bytes");
}

TEST_F(Vim, ListReadsWorkflowMessagesAndKeepsItsPlace) {
    // Five minutes past midnight must become hour 12, minute 5, half 1. The second attachment has
    // 3000 bytes, so that its content comes back whole and not just a first piece.
    Deliver("bob", Workflow("first*task"), "2026/01/02 00:05", 0, "Line one\r\nLine two",
            {{"a.bin", "AAA"}, {"b.bin", std::string(3000, 'b')}});
    Deliver("bob", "Lunch?");
    Deliver("bob", Workflow(""), "2026/01/02", 2);                  // exactly 59 characters, no time
    Deliver("bob", Workflow("").substr(0, 58));                      // too short
    // Keeps the full length but changes the eighth character of the prefix, so length alone cannot
    // admit a message.
    Deliver("bob", "HLMAIL:x" + Workflow("not ours").substr(8));     // not the prefix
    PstHandle session = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&session, &inbox, "Inbox"), 0);
    MessageList list(t_);
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
    auto items = list.Items();
    ASSERT_EQ(items.size(), 2u);
    // The logged subject has 58 characters: 18 up to the end of the worker, 30 for the name and 10
    // of the application's 11.
    EXPECT_TRUE(Has(ErrorLogText(), "PstVIM(8):'HLMAIL: 01W1      " + std::string(30, ' ') +
                                        "APP       ' is an invalid subject format; message ignored.")) << ErrorLogText();
    PstHandle m = items[0];
    EXPECT_EQ(Text(t_.GetSubject, m), "first task");
    EXPECT_EQ(Text(t_.GetSender, m), "Alice Archer");
    // The columns come back with their padding here, 8, 30 and 11 characters wide, where PSTNOTES
    // trims the first two.
    EXPECT_EQ(Text(t_.GetWorker, m), "W1      ");
    EXPECT_EQ(Text(t_.GetWorkerName, m), std::string(30, ' '));
    EXPECT_EQ(Text(t_.GetApplication, m), "APP        ");
    EXPECT_EQ(Text(t_.GetSubject, items[1]), "<No subject>");
    int priority = -1, unread = -1, count = -1;
    EXPECT_EQ(t_.GetPriority(&m, &priority), 0);
    // The message was delivered with VIM priority 0, which reads back as 2, the reverse of the
    // mapping used for sending.
    EXPECT_EQ(priority, 2);
    EXPECT_EQ(t_.GetPriority(&items[1], &priority), 0);
    EXPECT_EQ(priority, 0);

    PstDateTime d{0, 0, 0, 7, 8, 9, 3};
    EXPECT_EQ(t_.GetDateTime(&m, &d), 0);
    EXPECT_EQ(d.year, 26);
    EXPECT_EQ(d.hour, 12);
    EXPECT_EQ(d.minute, 5);
    EXPECT_EQ(d.half, 1);
    // The time fields start with odd values to show what a date without a time does: hour and
    // minute keep their 7 and 8, while half is set to 0. A caller must look at half before it uses
    // the time.
    PstDateTime noTime{0, 0, 0, 7, 8, 9, 3};
    EXPECT_EQ(t_.GetDateTime(&items[1], &noTime), 0);
    EXPECT_EQ(noTime.day, 2);
    EXPECT_EQ(noTime.hour, 7);
    EXPECT_EQ(noTime.minute, 8);
    EXPECT_EQ(noTime.half, 0);

    // The carriage return becomes a blank and the line feed stays, so the length of the text does
    // not change.
    EXPECT_EQ(Text(t_.GetText, m), "Line one \nLine two");
    EXPECT_EQ(Text(t_.GetText, items[1]), "");
    EXPECT_EQ(t_.GetNumAttachments(&m, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(t_.GetAttachment(&m, "out.bin", 1), 0);
    std::string bytes;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(work_, "out.bin"), bytes));
    EXPECT_EQ(bytes, std::string(3000, 'b'));
    // Two attachments have the indexes 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(t_.GetAttachment(&m, "out.bin", 2), 7);
    EXPECT_TRUE(Has(ErrorLogText(), "   FAILURE: PST_GetAttachment in PstVIM returned 7,\n            Message had no attachment\n"));

    EXPECT_EQ(t_.GetReadStatus(&m, &unread), 0);
    EXPECT_EQ(unread, 1);
    EXPECT_EQ(t_.SetMessageAsRead(&m), 0);
    EXPECT_EQ(t_.GetReadStatus(&m, &unread), 0);
    EXPECT_EQ(unread, 0);

    // Nothing new: a non-empty list gets nothing and 4; a new message is the only one added.
    EXPECT_EQ(t_.GetHLMessages(&inbox, &list.list), PST_NO_MESSAGE);
    EXPECT_EQ(list.Items().size(), 2u);
    Deliver("bob", Workflow("later"));
    EXPECT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
    // The list is extended and not rebuilt, so the handles in items and m remain valid.
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_EQ(Text(t_.GetSubject, list.Items()[2]), "later");

    EXPECT_EQ(t_.DeleteMessage(&m), 0);
    EXPECT_EQ(t_.DeleteMessage(&m), 14);   // gone already
    MessageList fresh(t_);
    // An empty list makes the retrieval start over from the beginning, although the inbox had been
    // read to its end. Of the three workflow messages one was deleted, which leaves two.
    ASSERT_EQ(t_.GetHLMessages(&inbox, &fresh.list), 0);
    ASSERT_EQ(fresh.Items().size(), 2u);
    int isUnread = -1;
    EXPECT_EQ(t_.GetReadStatus(&fresh.Items()[0], &isUnread), 0);
    EXPECT_EQ(isUnread, 1);
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    EXPECT_EQ(inbox, nullptr);
    // Both lists hold messages of this session and are released before Terminate; the nulls keep
    // the destructors from releasing them again.
    HlLstDestroy(fresh.list);
    fresh.list = nullptr;
    HlLstDestroy(list.list);
    list.list = nullptr;
    EXPECT_EQ(t_.Terminate(&session), 0);
}

// A sender's name longer than the message's sender field keeps whole characters.
TEST_F(Vim, ALongSenderNameIsCutBetweenCharacters) {
    mailstore::Message m;
    m.senderName = "A";   // then two-byte letters, so the field's 254 bytes end inside one
    // Each of these letters takes two bytes in UTF-8, so the name has 1 + 2 * 200 = 401 bytes.
    for (int i = 0; i < 200; ++i) m.senderName += "\u00DC";
    m.senderAddress = "alice";
    m.recipients = {"bob"};
    m.subject = Workflow("wide sender");
    m.dateReceived = "2026/01/02 09:15";
    ASSERT_TRUE(mailstore::Store(root_).Deliver("bob", m));
    PstHandle session = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&session, &inbox, "Inbox"), 0);
    MessageList list(t_);
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
    auto items = list.Items();
    ASSERT_EQ(items.size(), 1u);
    // 253 bytes are the "A" and 126 whole letters, 1 + 2 * 126. The 254th byte would be the first
    // half of the next letter.
    EXPECT_EQ(Text(t_.GetSender, items[0]), m.senderName.substr(0, 253));
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    HlLstDestroy(list.list);
    list.list = nullptr;
    EXPECT_EQ(t_.Terminate(&session), 0);
}

TEST_F(Vim, DatesFromVimWords) {
    // Years come back with two digits, so 2026 gives 26 and 1999 gives 99. Noon is hour 12 in half
    // 2, and 23:59 is hour 11 in half 2. A message without a date is still listed, but its date is
    // refused with PST_NO_DATE.
    struct Case { const char* date; int status; int year, month, day, hour, half; bool warned; } cases[] = {
        {"2026/11/30 23:59", 0, 26, 11, 30, 11, 2, false},
        {"1999/01/01 12:00", 0, 99, 1, 1, 12, 2, false},
        {"", PST_NO_DATE, 0, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) Deliver("bob", Workflow(c.date), c.date);
    PstHandle session = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&session, &inbox, "Inbox"), 0);
    MessageList list(t_);
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
    auto items = list.Items();
    ASSERT_EQ(items.size(), 3u);
    // Pairs messages with cases by index, which relies on the list keeping the order of delivery.
    for (size_t i = 0; i < 3; ++i) {
        const auto& c = cases[i];
        PstDateTime d{};
        EXPECT_EQ(t_.GetDateTime(&items[i], &d), c.status) << c.date;
        // The fields of d mean nothing after a failure, so they are not compared.
        if (c.status) continue;
        EXPECT_EQ(d.year, c.year);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(d.hour, c.hour);
        EXPECT_EQ(d.half, c.half);
    }
    HlLstDestroy(list.list);
    list.list = nullptr;
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    EXPECT_EQ(t_.Terminate(&session), 0);
}

TEST_F(Vim, OneAtATimeReadsTheLongSubjectFormAndFindsItsPlaceAgain) {
    // Builds the long form: the 8-character prefix, the sender in a field of 254, and the user's
    // subject from offset 262. The sender is read from this field, hence "Ann" and not the name
    // known to the mail system.
    auto longForm = [](const std::string& sender, const std::string& user) {
        std::string s = "HLMAIL:*" + sender;
        s.resize(262, ' ');
        return s + user;
    };
    // GetHLMessages accepts this form, but the one-at-a-time calls do not: GetFirstMessage logs a
    // warning and moves on to the next message.
    Deliver("bob", Workflow("short form"));
    std::string a = Deliver("bob", longForm("Ann", "long one"));
    std::string b = Deliver("bob", longForm("Ben", "long two"));
    std::string c = Deliver("bob", longForm("Cat", "long three"));
    PstHandle session = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr, m = nullptr;
    ASSERT_EQ(t_.OpenInbox(&session, &inbox, "Inbox"), 0);
    ASSERT_EQ(t_.GetFirstMessage(&inbox, &m), 0);
    EXPECT_EQ(Text(t_.GetSubject, m), "long one");
    EXPECT_EQ(Text(t_.GetSender, m), "Ann");
    EXPECT_TRUE(Has(ErrorLogText(), "   WARNING: S_RetrieveMessage in PstVIM returned 8,\n            unexpected subject format - message skipped\n"));
    // A message fetched singly belongs to the caller, and no list releases it. GetNextMessage
    // overwrites the handle, so it has to be released first.
    t_.DestroyMsgListElement(m);
    ASSERT_EQ(t_.GetNextMessage(&inbox, &m), 0);
    EXPECT_EQ(Text(t_.GetSender, m), "Ben");
    t_.DestroyMsgListElement(m);
    ASSERT_EQ(t_.GetNextMessage(&inbox, &m), 0);
    t_.DestroyMsgListElement(m);
    EXPECT_EQ(t_.GetNextMessage(&inbox, &m), PST_NO_MESSAGE);
    // At the end the handle is cleared, so the pointer to the message released just before does
    // not survive.
    EXPECT_EQ(m, nullptr);

    // Another program removes messages before the last one returned and a new one arrives.
    mailstore::Store store(root_);
    // Four messages had been read when one before the place and the last one returned disappear.
    // The inbox then holds the short one, Ben and Dan, so a place kept as the number 4 would lie
    // past Dan.
    ASSERT_TRUE(store.Remove("bob", a));
    ASSERT_TRUE(store.Remove("bob", c));
    Deliver("bob", longForm("Dan", "long four"));
    ASSERT_EQ(t_.GetNextMessage(&inbox, &m), 0);
    EXPECT_EQ(Text(t_.GetSender, m), "Dan");
    t_.DestroyMsgListElement(m);
    EXPECT_EQ(t_.GetNextMessage(&inbox, &m), PST_NO_MESSAGE);

    // New mail is counted after the inbox position, or over the whole inbox without an inbox.
    int flag = -1, count = -1;
    Deliver("bob", Workflow("fresh"));
    EXPECT_EQ(t_.NewMail(&session, &inbox, "Inbox", &flag, &count), 0);
    EXPECT_EQ(flag, 1);
    // The short form counts as new mail, even though GetNextMessage would skip it.
    EXPECT_EQ(count, 1);
    PstHandle noInbox = nullptr;
    EXPECT_EQ(t_.NewMail(&session, &noInbox, "Inbox", &flag, &count), 0);
    // Without an inbox there is no position to count from, so the short form, Ben, Dan and the
    // fresh one all count.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    EXPECT_EQ(t_.Terminate(&session), 0);
}

TEST_F(Vim, NewMailCountsWhatArrivedAfterTheInboxPositionAlsoAfterRemovals) {
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(Deliver("bob", Workflow("m" + std::to_string(i))));
    PstHandle session = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&session, &inbox, "Inbox"), 0);
    MessageList list(t_);
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);   // the position is after the fourth
    mailstore::Store store(root_);
    ASSERT_TRUE(store.Remove("bob", ids[0]));
    ASSERT_TRUE(store.Remove("bob", ids[1]));
    int flag = -1, count = -1;
    // The inbox shrank from four messages to two, below the position, and that must come out as no
    // new mail and not as a negative number.
    EXPECT_EQ(t_.NewMail(&session, &inbox, "Inbox", &flag, &count), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(count, 0);
    for (int i = 0; i < 3; ++i) Deliver("bob", Workflow("new"));
    EXPECT_EQ(t_.NewMail(&session, &inbox, "Inbox", &flag, &count), 0);
    EXPECT_EQ(flag, 1);
    // Five messages are there now. Subtracting the old position of 4 would report 1 instead of the
    // 3 that arrived.
    EXPECT_EQ(count, 3);   // removing older mail does not hide what arrived since
    HlLstDestroy(list.list);
    list.list = nullptr;
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    EXPECT_EQ(t_.Terminate(&session), 0);
}

TEST_F(Vim, DeletingAsItReadsKeepsThePlaceOfEveryLaterMessage) {
    auto longForm = [](const std::string& user) {
        std::string s = "HLMAIL:*Ann";
        s.resize(262, ' ');
        return s + user;
    };
    for (int i = 1; i <= 5; ++i) Deliver("bob", longForm("long-" + std::to_string(i)));
    PstHandle session = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr, m = nullptr;
    ASSERT_EQ(t_.OpenInbox(&session, &inbox, "Inbox"), 0);
    std::vector<std::string> got;
    int status = t_.GetFirstMessage(&inbox, &m);
    while (status == 0) {
        got.push_back(Text(t_.GetSubject, m));
        // Deleting moves the later messages forward: once long-1 is gone, long-2 stands first, and
        // a place that merely counted one message read would go on to long-3. The message itself
        // is still released separately afterwards.
        EXPECT_EQ(t_.DeleteMessage(&m), 0);
        t_.DestroyMsgListElement(m);
        status = t_.GetNextMessage(&inbox, &m);
    }
    EXPECT_EQ(status, PST_NO_MESSAGE);
    EXPECT_EQ(got, (std::vector<std::string>{"long-1", "long-2", "long-3", "long-4", "long-5"}));
    EXPECT_TRUE(mailstore::Store(root_).MessageIds("bob").empty());
    EXPECT_FALSE(Has(ErrorLogText(), "beyond the end")) << ErrorLogText();

    // A kept list sees mail that arrived after one of its messages was deleted.
    Deliver("bob", Workflow("old-1"));
    Deliver("bob", Workflow("old-2"));
    MessageList list(t_);
    // The inbox has already been read to its end, but the list is empty, so both messages are
    // taken.
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
    ASSERT_EQ(list.Items().size(), 2u);
    PstHandle first = list.Items()[0];
    EXPECT_EQ(t_.DeleteMessage(&first), 0);
    Deliver("bob", Workflow("arrived-later"));
    int flag = -1, count = -1;
    EXPECT_EQ(t_.NewMail(&session, &inbox, "Inbox", &flag, &count), 0);
    EXPECT_EQ(flag, 1);
    // The inbox holds two messages, just as many as when the list was read, so comparing totals
    // would find nothing new.
    EXPECT_EQ(count, 1);
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
    // The deleted message keeps its entry in the list, as deletion affects the mailbox alone; the
    // new one is added as the third.
    ASSERT_EQ(list.Items().size(), 3u);
    EXPECT_EQ(Text(t_.GetSubject, list.Items()[2]), "arrived-later");
    HlLstDestroy(list.list);
    list.list = nullptr;
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    EXPECT_EQ(t_.Terminate(&session), 0);
}

TEST_F(Vim, FailuresOfInboxCallsAreMappedAndReleaseWhatWasOpened) {
    Deliver("bob", Workflow("one"), "2026/01/02 09:15", 1, "body");
    PstHandle session = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    // A refusal of the first attempt, made without a name, must lead to a second attempt with the
    // caller's name and not to an error.
    inject_("VIMOpenMessageContainer", 16, 1);
    ASSERT_EQ(t_.OpenInbox(&session, &inbox, "Inbox"), 0);   // asked again with the name
    EXPECT_TRUE(Has(callLog_(), "VIMOpenMessageContainer (none)\nVIMOpenMessageContainer Inbox\n"));
    MessageList list(t_);
    inject_("VIMEnumerateMessages", 8, 1);
    // Status 8 gives 11 in this call, although the same status maps to 2 when it comes from
    // VIMGetMessageItem below. The list is still empty, so the next call retrieves the message
    // normally.
    EXPECT_EQ(t_.GetHLMessages(&inbox, &list.list), 11);
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
    PstHandle m = list.Items().at(0);
    // The operations share m, session and inbox by reference and run in this order. Each has to
    // leave them usable for the next, so the failed delete must keep the message and the closing
    // of the inbox comes last.
    struct Case { const char* call; uint32_t status; int expected; std::function<int()> op; } cases[] = {
        {"VIMOpenMessage", 27, 14, [&] { char b[PST_TEXT_SIZE]; return t_.GetText(&m, b); }},
        {"VIMGetMessageItem", 8, 2, [&] { char b[PST_TEXT_SIZE]; return t_.GetText(&m, b); }},
        {"VIMEnumerateMessageItems", 10, 9, [&] { int n; return t_.GetNumAttachments(&m, &n); }},
        {"VIMMarkMessageAsRead", 5, 9, [&] { return t_.SetMessageAsRead(&m); }},
        {"VIMRemoveMessage", 8, 2, [&] { return t_.DeleteMessage(&m); }},
        {"VIMEnumerateMessages", 24, 14, [&] { int f, n; return t_.NewMail(&session, &inbox, "Inbox", &f, &n); }},
        {"VIMOpenMessageContainer", 16, 3, [&] {
             // The loop sets up one refusal, which the second attempt would get past; this adds
             // another so that both attempts fail and 3 is returned.
             inject_("VIMOpenMessageContainer", 16, 1);   // refused without a name and with one
             PstHandle i = nullptr;
             int status = t_.OpenInbox(&session, &i, "x");
             if (i) t_.CloseInbox(&i);
             return status;
         }},
        {"VIMCloseMessageContainer", 10, 9, [&] { return t_.CloseInbox(&inbox); }},
    };
    for (const auto& c : cases) {
        inject_(c.call, c.status, 1);
        EXPECT_EQ(c.op(), c.expected) << c.call;
    }
    int unread = -1;
    EXPECT_EQ(t_.GetReadStatus(&m, &unread), 0);
    EXPECT_EQ(unread, 1);   // the failed mark left it unread
    HlLstDestroy(list.list);
    list.list = nullptr;
    // The close that failed in the last case left the handle set, so it can be repeated, and this
    // time it succeeds.
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    EXPECT_EQ(t_.Terminate(&session), 0);
}

}  // namespace
