// PSTNOTES through its function table against the Notes client stand-in: the settings merge on
// real files, the session, sending through the mail box, the formula search, unread lists,
// received messages, the status mapping and the error log.
#include <sys/stat.h>

#include "notes_fixture.h"

#include "platform/notes/notesdb.h"
#include "pst/notes/notes_internal.h"
#include "utilbox/hllst.h"

#include <functional>
#include <vector>

namespace {

using Notes = NotesWorld;

// Owns a list of message handles and releases them through the table under test. A test that
// destroys the list early sets the member to null, because the destructor runs HlLstDestroy on
// whatever it holds then.
struct MessageList {
    explicit MessageList(const PstFunctionTable& t) : list(HlLstCreate()) {
        // The pointer is set before Destroy is registered, because Destroy calls straight through
        // it. It is static, so the table passed to the latest constructor serves all lists alive
        // in this program.
        s_destroy = t.DestroyMsgListElement;
        HlLstSetDestroyFunc(list, Destroy);
    }
    ~MessageList() { HlLstDestroy(list); }
    // Walks the list from its start with the list's own cursor, so a walk must not be nested in
    // another one over the same list. The handles stay owned by the list and dangle once it is
    // destroyed.
    std::vector<PstHandle> Items() {
        std::vector<PstHandle> items;
        for (void* i = HlLstGetFirst(list); i; i = HlLstGetNext(list)) items.push_back(i);
        return items;
    }
    static void Destroy(void* item) { s_destroy(item); }
    static inline PstDestroyElementFn s_destroy = nullptr;
    HlLst* list;
};

// The getter's status is dropped. The buffer starts as "?", so a getter that writes nothing yields
// "?", which differs from a genuinely empty text. The handle is a copy, so the caller's own one
// cannot change.
std::string Text(int (*getter)(PstHandle*, char*), PstHandle m) {
    char buffer[PST_TEXT_SIZE] = "?";
    getter(&m, buffer);
    return buffer;
}

bool Has(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// The result of ReadWholeFile is dropped, so a caller notices a failed read only by the text that
// comes back.
std::string Read(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
}

TEST_F(Notes, TableClearsReservedSlotsAndOnlyTheNamedOperationsAreExported) {
    PstFunctionTable t{};
    // The unary plus turns the lambda into a plain function pointer. Starting the reserved slots
    // as non-null proves that PST_InitFunctions wrote the nulls checked below.
    auto marker = +[]() { return 42; };
    t.reserved0 = t.reserved1 = marker;
    auto init = reinterpret_cast<PstInitFunctionsFn>(os::GetProcAddress(library_, "PST_InitFunctions"));
    ASSERT_EQ(init(&t), 0);
    EXPECT_EQ(t.reserved0, nullptr);
    EXPECT_EQ(t.reserved1, nullptr);
    // Reads the table as an array of pointers, which relies on its slots being function pointers
    // of the same size as void*. The loop covers slots 2 to 34; the reserved ones are null here
    // and must stay out of it.
    void* const* slots = reinterpret_cast<void* const*>(&t);
    for (int slot = 2; slot < 35; ++slot) EXPECT_NE(slots[slot], nullptr) << slot;
    // These names must not resolve in the library, even though the table hands out some of them,
    // such as GetHLMessages. StatusMapping reaches PST_MapNotesStatus by a direct call instead.
    for (const char* internal : {"PST_GetHLMessages", "PST_GetApplication", "PST_DestroyMsgListElement",
                                 "PST_MapNotesStatus", "PST_NotesFailure"})
        EXPECT_EQ(os::GetProcAddress(library_, internal), nullptr) << internal;
    EXPECT_NE(os::GetProcAddress(library_, "PST_GetWorker"), nullptr);
    // The table's slot 29 takes the message only; the exported function also takes the inbox.
    EXPECT_NE(os::GetProcAddress(library_, "PST_SetMessageAsRead"), reinterpret_cast<void*>(t.SetMessageAsRead));
}

TEST_F(Notes, StatusMapping) {
    // The top two bits must not matter: 0xC000 maps to 0 like a plain 0, and 0x4000 | 0x1908 gives
    // the same 10 as 0x1908. Codes that share a high byte can still differ: 0x0103 gives 14,
    // 0x0107 gives 2 and 0x0101 gives 19.
    struct Case { NtStatus status; int expected; } cases[] = {
        {0, 0}, {0xC000, 0}, {0x0103, 14}, {0x8106, 14}, {0x0107, 2}, {0x0101, 19}, {0x0239, 16}, {0x0222, 11},
        {0x0307, 22}, {0x0301, 11}, {0x0414, 16}, {0x0402, 21}, {0x080C, 23}, {0x0801, 11}, {0x0905, 18},
        {0x2001, 18}, {0x0A10, 24}, {0x1101, 25}, {0x1702, 21}, {0x1908, 10}, {0x4000 | 0x1908, 10}, {0x1901, 21},
        {0x0501, 11}, {0x1, 11},
    };
    for (const auto& c : cases) EXPECT_EQ(pstnotes::PST_MapNotesStatus(c.status), c.expected) << std::hex << c.status;
}

TEST_F(Notes, InitMergesTheSettingsOnRealFilesAndEnablesThePasswordAddIn) {
    std::string bobOverride = os::JoinPath(settings_, "bob.nts");
    PstHandle session = Logon("bob", "pw-bob-9");
    // The merged settings are the logon's own, named as this process's temporaries, owner only.
    std::string merged;
    // A merged file is named by this prefix with the process id, then six more characters. The id
    // keeps the search off files that another process left in the same directory.
    const std::string own = ".$hlnotes.ini.tmp" + std::to_string(::getpid()) + "-";
    for (const std::string& name : os::ListDirectory(work_))
        if (name.rfind(own, 0) == 0) merged = os::JoinPath(work_, name);
    // Also stops the test when the loop found no file, since the name is then too short to match.
    ASSERT_EQ(os::BaseName(merged).size(), own.size() + 6) << merged;
    struct stat info {};
    ASSERT_EQ(::stat(merged.c_str(), &info), 0);
    // The mask 077 picks the permission bits of group and others; one set bit would let another
    // account at the merged settings.
    EXPECT_EQ(info.st_mode & 077, 0u);
    std::string text = Read(merged);
    EXPECT_TRUE(Has(text, "MailServer=Hub")) << text;
    EXPECT_TRUE(Has(text, "KeyFilename=bob.id")) << text;     // the user's file overrides notes.ini
    EXPECT_FALSE(Has(text, "KeyFilename=nobody.id")) << text;
    EXPECT_TRUE(Has(text, "EXTMGR_ADDINS=abc,pwd.dll")) << text;
    // The add-in is written back to the user's own file too, in the form with blanks around "=",
    // whereas the merged file has none. That is what lets the second logon below find it already
    // listed.
    EXPECT_TRUE(Has(Read(bobOverride), "EXTMGR_ADDINS = abc,pwd.dll"));
    std::string log = ErrorLogText();
    EXPECT_TRUE(Has(log, "PSTNOTES(1):ParseMergeINIFiles " + os::JoinPath(client_, "notes.ini") + " " + bobOverride));
    EXPECT_TRUE(Has(log, "PSTNOTES(1):Vars " + bobOverride + " Notes EXTMGR_ADDINS abc,pwd.dll."));
    EXPECT_EQ(PassKeepStandInCount(), 1);
    // An exact listing, so a temporary file left beside the users' files fails here. The
    // parentheses keep the commas of the braces from splitting the macro's arguments.
    EXPECT_EQ(os::ListDirectory(settings_), (std::vector<std::string>{"alice.nts", "bob.nts"}));
    char user[PST_USER_ID_SIZE];
    EXPECT_EQ(t_.GetUserID(&session, user), 0);
    EXPECT_STREQ(user, "bob");
    // Terminate clears the caller's handle and removes the merged file, which has to exist up to
    // this point.
    EXPECT_EQ(t_.Terminate(&session), 0);
    EXPECT_EQ(session, nullptr);
    EXPECT_FALSE(os::FileExists(merged));
    EXPECT_EQ(t_.GetUserID(nullptr, user), 0);
    EXPECT_STREQ(user, " ");

    // Already listed: nothing is restarted; the second logon starts the client once.
    std::string before = NtStandInCallLog();
    session = Logon("bob", "pw-bob-9");
    // The call log only grows, so cutting off its earlier length leaves just the calls of this
    // logon.
    std::string calls = std::string(NtStandInCallLog()).substr(before.size());
    EXPECT_FALSE(Has(calls, "NotesTerm")) << calls;
    EXPECT_EQ(t_.Terminate(&session), 0);

    // A user without an override file: one is made for the merge and removed again. Its
    // settings name no mail file, so the mail file check fails with 11.
    ASSERT_TRUE(NtStandInCreateId("nobody.id", "Nobody", ""));
    session = nullptr;
    // The temporary file takes its name from the third argument, cut to eight characters:
    // "carol-long-id" becomes "carol-lo". The fourth argument, "carol", plays no part in it.
    EXPECT_EQ(t_.Init(&session, "", "carol-long-id", "carol", "pw"), 11);
    EXPECT_TRUE(Has(ErrorLogText(), os::JoinPath(work_, ".carol-lo.nts.tmp" + std::to_string(::getpid()) + "-")));
    // The override made for the merge must be gone as soon as Init returns, before Terminate runs.
    for (const std::string& name : os::ListDirectory(work_)) EXPECT_EQ(name.find("carol-lo"), std::string::npos) << name;
    EXPECT_TRUE(Has(ErrorLogText(), "PSTNOTES(11):Opening user's Notes mail file."));
    // Init failed with 11, yet the handle still goes through Terminate, which returns 0.
    EXPECT_EQ(t_.Terminate(&session), 0);
}

TEST_F(Notes, InitRefusesMissingCredentialsAndAWrongPassword) {
    // With ref false, Init gets a null pointer instead of the address of a handle. The user name
    // "../x" contains a path, and Init has to stop with 9 at the step that would build a file name
    // from it.
    struct Case { bool ref; const char* user; const char* password; int expected; const char* logged; } cases[] = {
        {true, "bob", "", 10, "PSTNOTES(10):NULL username or password, or password/username was too short."},
        {true, nullptr, "pw-bob-9", 10, "NULL username or password"},
        {false, "bob", "pw-bob-9", 1, "PSTNOTES(1):NULL PSTInfo pointer - session not initialized."},
        {true, "bob", "pw-alice-7", 26, "PSTNOTES(26):Opening user's Notes mail file."},
        {true, "../x", "pw", 9, "PSTNOTES(9):Creating temporary $user.nts file."},
    };
    for (const auto& c : cases) {
        PstHandle session = nullptr;
        EXPECT_EQ(t_.Init(c.ref ? &session : nullptr, "", c.user, c.user, c.password), c.expected) << c.logged;
        EXPECT_TRUE(Has(ErrorLogText(), c.logged)) << c.logged << "\n" << ErrorLogText();
        // A refused Init may or may not leave a session behind, so the handle decides whether
        // there is one to end.
        if (session) t_.Terminate(&session);
    }
    // 6408 is 0x1908, which StatusMapping takes to 10. Init still returns 26 for the wrong
    // password, because the opening of the mail file reports a result of its own.
    EXPECT_TRUE(Has(ErrorLogText(), "PSTNote(6408):NtOpenMailDatabase returned an error code 6408: Wrong password\n."));
    // Without notes.ini on PATH the client cannot start.
    setenv("PATH", "/nonexistent", 1);
    // PATH stays changed from here on, so this case has to come last in the test.
    PstHandle session = nullptr;
    EXPECT_EQ(t_.Init(&session, "", "bob", "bob", "pw-bob-9"), 1);
    t_.Terminate(&session);
}

TEST_F(Notes, SendListReadMarkAndDelete) {
    // The length is given because the content is binary: two control bytes, a blank and "one" make
    // 6. The same bytes are expected back from GetAttachment.
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(work_, "one.bin"), std::string("\x01\x02 one", 6)));
    PstHandle alice = Logon("alice", "pw-alice-7");
    // Builds and sends one message and returns the status of SendMessage. It claims a false sender
    // on purpose; bob must see "Alice Archer" all the same.
    auto send = [&](const std::string& subject, int priority, const std::vector<const char*>& to, const char* text,
                    const char* attach = nullptr) {
        PstHandle m = nullptr;
        EXPECT_EQ(t_.CreateMessage(&alice, &m), 0);
        EXPECT_EQ(t_.SetSubject(&m, subject.c_str(), "W1", "Jo Bloggs", "APP"), 0);
        EXPECT_EQ(t_.SetSender(&m, "Somebody Else"), 0);
        EXPECT_EQ(t_.SetPriority(&m, priority), 0);
        EXPECT_EQ(t_.SetText(&m, text), 0);
        if (attach) {
            EXPECT_EQ(t_.SetAttachment(&m, attach), 0);
        }
        for (const char* r : to) EXPECT_EQ(t_.AddRecipient(&m, r), 0);
        int status = t_.SendMessage(&m);
        // SendMessage leaves the message with the caller here, after a failed send too, so it is
        // freed in both cases.
        EXPECT_EQ(t_.FreeMessage(&m), 0);
        EXPECT_EQ(m, nullptr);
        return status;
    };
    std::string before = NtStandInCallLog();
    std::string longSubject(60, 's');
    EXPECT_EQ(send("two words", 5, {"Bob Baker"}, "Please\tapprove.", "one.bin"), 0);
    std::string calls = std::string(NtStandInCallLog()).substr(before.size());
    // The columns are the 8-character prefix, 2 for the priority, 8 for the worker, 30 for the
    // worker's name and 11 for the application, 59 in all, then the user's subject. Blanks travel
    // as "*", and short values are filled up with it.
    EXPECT_TRUE(Has(calls, "NtAddHeaderText 3 HLMAIL:*05W1******Jo*Bloggs*********************APP********two*words\n"))
        << calls;
    // Importance is the priority plus one. Priority 5 is out of range and counts as 1 here, giving
    // 2, while the subject still carries "05". Bob therefore reads back priority 1.
    EXPECT_TRUE(Has(calls, "NSFItemSetText Importance 2\n"));
    EXPECT_TRUE(Has(calls, "NSFNoteAttachFile $FILE " + work_ + "\\one.bin one.bin\n")) << calls;
    EXPECT_EQ(send(longSubject, 2, {"bob:,alice"}, "Long one"), 0);   // cut to 44; body unharmed
    // Without a recipient the send is refused, and bob's count of two below shows that nothing was
    // delivered for it.
    EXPECT_EQ(send("nobody", 1, {}, "x"), PST_NO_RECIPIENT);
    EXPECT_TRUE(Has(ErrorLogText(), "Mail message has no recipients"));
    EXPECT_EQ(t_.Terminate(&alice), 0);

    PstHandle bob = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&bob, &inbox, "ignored"), 0);
    int flag = -1, count = -1;
    EXPECT_EQ(t_.NewMail(&bob, &inbox, nullptr, &flag, &count), PST_BAD_ARGUMENT);   // nothing retrieved yet
    MessageList list(t_);
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
    auto items = list.Items();
    ASSERT_EQ(items.size(), 2u);
    PstHandle m = items[0];
    EXPECT_EQ(Text(t_.GetSubject, m), "two words");
    EXPECT_EQ(Text(t_.GetSender, m), "Alice Archer");          // the mail system's sender
    EXPECT_EQ(Text(t_.GetWorker, m), "W1");
    EXPECT_EQ(Text(t_.GetWorkerName, m), "Jo Bloggs");
    // The application keeps its padding to 11 characters, whereas the worker and the worker's name
    // come back trimmed.
    EXPECT_EQ(Text(t_.GetApplication, m), "APP        ");
    EXPECT_EQ(Text(t_.GetSubject, items[1]), longSubject.substr(0, 44));
    EXPECT_EQ(Text(t_.GetText, items[1]), "Long one");
    // The tab in the sent text arrives as a blank.
    EXPECT_EQ(Text(t_.GetText, m), "Please approve.");
    int priority = -1, unread = -1, attachments = -1;
    EXPECT_EQ(t_.GetPriority(&m, &priority), 0);
    EXPECT_EQ(priority, 1);
    EXPECT_EQ(t_.GetPriority(&items[1], &priority), 0);
    EXPECT_EQ(priority, 2);
    EXPECT_EQ(t_.GetNumAttachments(&m, &attachments), 0);
    EXPECT_EQ(attachments, 1);
    EXPECT_EQ(t_.GetAttachment(&m, "got.bin", 0), 0);
    EXPECT_EQ(Read(os::JoinPath(work_, "got.bin")), std::string("\x01\x02 one", 6));
    // The index starts at 0, so 1 is past the single attachment. That gives the same 7 as a
    // message with no attachment at all.
    EXPECT_EQ(t_.GetAttachment(&m, "got.bin", 1), 7);
    EXPECT_EQ(t_.GetAttachment(&items[1], "got.bin", 0), 7);
    PstDateTime d{};
    EXPECT_EQ(t_.GetDateTime(&m, &d), 0);
    EXPECT_GE(d.year, 2024);
    EXPECT_TRUE(d.half == 1 || d.half == 2);

    EXPECT_EQ(t_.GetReadStatus(&m, &unread), 0);
    EXPECT_EQ(unread, 1);
    EXPECT_EQ(t_.SetMessageAsRead(&m), 0);                      // through the table: message only
    EXPECT_EQ(t_.GetReadStatus(&m, &unread), 0);
    EXPECT_EQ(unread, 0);
    EXPECT_EQ(t_.NewMail(&bob, &inbox, nullptr, &flag, &count), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(count, 0);

    // New mail arrives: counted until the next retrieval; the read state survives retrieval.
    PstHandle alice2 = nullptr;
    PstHandle out = nullptr;
    t_.CloseInbox(&inbox);
    // Destroying the list releases its messages, so m and items dangle until items is filled
    // again. The new list needs its destroy function set again, as that belongs to the list and
    // not to MessageList.
    HlLstDestroy(list.list);
    list.list = HlLstCreate();
    HlLstSetDestroyFunc(list.list, MessageList::Destroy);
    EXPECT_EQ(t_.Terminate(&bob), 0);
    alice2 = Logon("alice", "pw-alice-7");
    ASSERT_EQ(t_.CreateMessage(&alice2, &out), 0);
    t_.SetSubject(&out, "third", nullptr, nullptr, nullptr);
    t_.AddRecipient(&out, "bob");
    EXPECT_EQ(t_.SendMessage(&out), 0);
    t_.FreeMessage(&out);
    EXPECT_EQ(t_.Terminate(&alice2), 0);
    bob = Logon("bob", "pw-bob-9");
    ASSERT_EQ(t_.OpenInbox(&bob, &inbox, nullptr), 0);
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
    items = list.Items();
    ASSERT_EQ(items.size(), 3u);
    // The mark was set in bob's earlier session, so this shows it is kept with the mail and not in
    // the session.
    EXPECT_EQ(t_.GetReadStatus(&items[0], &unread), 0);
    EXPECT_EQ(unread, 0);
    EXPECT_EQ(Text(t_.GetWorker, items[2]), "");
    EXPECT_EQ(t_.DeleteMessage(&items[0]), 0);
    // The second delete meets status 546, which is 0x0222 and maps to 11.
    EXPECT_EQ(t_.DeleteMessage(&items[0]), 11);
    EXPECT_TRUE(Has(ErrorLogText(), "PSTNote(546):NSFNoteDelete returned an error code 546: Note not found\n."));
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    EXPECT_EQ(inbox, nullptr);
    EXPECT_EQ(t_.GetFirstMessage(&inbox, &out), 11);
    // The messages are released while bob's session is still open; the null then keeps the
    // destructor from destroying the same list twice.
    HlLstDestroy(list.list);
    list.list = nullptr;
    EXPECT_EQ(t_.Terminate(&bob), 0);
}

TEST_F(Notes, SentSubjectKeepsItsColumnsAndFailuresCloseEverything) {
    PstHandle alice = Logon("alice", "pw-alice-7");
    // With no worker, name or application, 8 + 30 + 11 = 49 "*" keep the user's subject at offset
    // 59. Priorities -1 and 100 fall back to "01", but 5 stays "05". A subject of 60 characters is
    // cut to 44.
    struct Case { int priority; std::string user; std::string sent; } cases[] = {
        {5, "x", "HLMAIL:*05" + std::string(49, '*') + "x"},
        {-1, "x", "HLMAIL:*01" + std::string(49, '*') + "x"},
        {100, "x", "HLMAIL:*01" + std::string(49, '*') + "x"},
        {0, std::string(60, 'u'), "HLMAIL:*00" + std::string(49, '*') + std::string(44, 'u')},
    };
    for (const auto& c : cases) {
        PstHandle m = nullptr;
        ASSERT_EQ(t_.CreateMessage(&alice, &m), 0);
        // The body is set before the subject so that an overlong subject running into it would
        // show. "body stays" has 10 characters, the length expected in the call log below.
        EXPECT_EQ(t_.SetText(&m, "body stays"), 0);
        EXPECT_EQ(t_.SetSubject(&m, c.user.c_str(), nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(t_.SetPriority(&m, c.priority), 0);
        EXPECT_EQ(t_.AddRecipient(&m, "bob"), 0);
        std::string before = NtStandInCallLog();
        EXPECT_EQ(t_.SendMessage(&m), 0);
        std::string calls = std::string(NtStandInCallLog()).substr(before.size());
        EXPECT_TRUE(Has(calls, "NtAddHeaderText 3 " + c.sent + "\n")) << calls;
        EXPECT_TRUE(Has(calls, "NtBodyAppendLine 10\n")) << calls;   // the body is whole
        t_.FreeMessage(&m);
    }
    // A failing call half way ends the send with its mapped status; nothing stays open.
    struct Failure { const char* call; NtStatus status; int expected; } failures[] = {
        {"NSFItemSetText", 0x0107, 2},
        {"NtAddRecipients", 0x0402, 21},
        {"NSFNoteUpdate", 0x0104, 14},
        {"NSFDbOpen", 0x0103, 26},
    };
    for (const auto& f : failures) {
        // Injected before CreateMessage, which must still succeed, so the failure has to surface
        // in SendMessage.
        NtStandInInject(f.call, f.status, 1);
        PstHandle m = nullptr;
        ASSERT_EQ(t_.CreateMessage(&alice, &m), 0);
        t_.SetSubject(&m, "s", nullptr, nullptr, nullptr);
        t_.AddRecipient(&m, "bob");
        EXPECT_EQ(t_.SendMessage(&m), f.expected) << f.call;
        // Checked before FreeMessage, so the send itself must have closed what it opened on its
        // way out.
        EXPECT_EQ(NtStandInOpenHandles(), 0) << f.call;
        t_.FreeMessage(&m);
    }
    EXPECT_TRUE(Has(ErrorLogText(), "PSTNote(263):NSFItemSetText returned an error code 263: Insufficient memory\n."));
    EXPECT_EQ(t_.Terminate(&alice), 0);
}

// Files a note straight into bob's mail file, as other mail would arrive.
void FileNote(const notes::Items& items) {
    std::unique_ptr<notes::Database> db;
    // A failed ASSERT leaves just this helper, and the calling test goes on without the note.
    ASSERT_EQ(notes::Database::Open(notes::DatabaseFile("Hub", "mail\\bob.nsf"), db), notes::Result::Ok);
    notes::Items all = {{"Form", "Memo"}};
    all.insert(all.end(), items.begin(), items.end());
    ASSERT_EQ(db->CreateNote(all, nullptr), notes::Result::Ok);
}

TEST_F(Notes, RetrievalKeepsWorkflowMailOnlyAndNewMailCountsWhatArrivedSince) {
    // The worker column holds "W9", a tab and six "*", nine characters where eight belong. The
    // worker must still read "W9" and the subject "late one".
    std::string valid = "HLMAIL:*01W9\t******" + std::string(30, '*') + "APP********late*one";
    // The two dates differ so that the test can tell which is used: delivery at 13:30 gives hour
    // 1, minute 30 and half 2, while the posted time would give ten past twelve.
    FileNote({{"Subject", valid}, {"Importance", "3"}, {"PostedDate", "2026/02/03 00:10:20"},
              {"DeliveredDate", "2026/02/03 13:30:40"}});
    FileNote({{"Subject", "HLMAIL:*01" + std::string(40, '*')}, {"DeliveredDate", "2026/02/03 10:00:00"}});   // 50
    // Its subject is long enough and has the prefix; the absent DeliveredDate is what marks it as
    // not received.
    FileNote({{"Subject", "HLMAIL:*01draft" + std::string(60, '*')}, {"PostedDate", "2026/02/03 10:00:00"}});  // sent copy
    FileNote({{"Subject", "Lunch?"}, {"DeliveredDate", "2026/02/03 10:00:00"}});
    PstHandle bob = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&bob, &inbox, nullptr), 0);
    MessageList list(t_);
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list.list), 0);
    auto items = list.Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Text(t_.GetSubject, items[0]), "late one");
    EXPECT_EQ(Text(t_.GetWorker, items[0]), "W9");
    int priority = -1;
    EXPECT_EQ(t_.GetPriority(&items[0], &priority), 0);
    EXPECT_EQ(priority, 2);
    PstDateTime d{};
    EXPECT_EQ(t_.GetDateTime(&items[0], &d), 0);   // the last time stamp of the summary
    EXPECT_EQ(d.day, 3);
    EXPECT_EQ(d.hour, 1);
    EXPECT_EQ(d.minute, 30);
    EXPECT_EQ(d.half, 2);
    // The "*" fillers appear as blanks in the log. The subject has 50 characters, fewer than the
    // 59 that the fixed columns need.
    EXPECT_TRUE(Has(ErrorLogText(), "PSTNOTES(1):'HLMAIL: 01" + std::string(40, ' ') +
                                        "' is an invalid subject format; message ignored."));
    int flag = -1, count = -1;
    EXPECT_EQ(t_.NewMail(&bob, &inbox, nullptr, &flag, &count), 0);
    EXPECT_EQ(count, 0);
    FileNote({{"Subject", valid}, {"DeliveredDate", "2026/02/04 09:00:00"}});
    // Arrives along with a valid one but lacks the prefix, so the count below must be 1 and not 2.
    FileNote({{"Subject", "Not workflow"}, {"DeliveredDate", "2026/02/04 09:00:00"}});
    EXPECT_EQ(t_.NewMail(&bob, &inbox, nullptr, &flag, &count), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(count, 1);
    HlLstDestroy(list.list);
    list.list = nullptr;
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    EXPECT_EQ(t_.Terminate(&bob), 0);
}

TEST_F(Notes, VerifyRecipientLooksNamesUpInTheAddressBook) {
    PstHandle session = Logon("alice", "pw-alice-7");
    // An address with "@" is trimmed and handed back as it is. Other names are matched without
    // regard to case and come back as the full name. An unknown name is no error: the status is 0
    // and the list stays empty.
    struct Case { const char* name; std::vector<std::string> resolved; } cases[] = {
        {"  someone@example.org ", {"someone@example.org"}},
        {"bob", {"Bob Baker"}},
        {"BOB BAKER", {"Bob Baker"}},
        {"nobody", {}},
    };
    for (const auto& c : cases) {
        HlLst* names = HlLstCreate();
        // The entries are C strings from malloc, so the list has to release them with free.
        HlLstSetDestroyFunc(names, std::free);
        EXPECT_EQ(t_.VerifyRecipient(&session, c.name, names), 0) << c.name;
        std::vector<std::string> got;
        for (void* item = HlLstGetFirst(names); item; item = HlLstGetNext(names)) got.push_back(static_cast<char*>(item));
        EXPECT_EQ(got, c.resolved) << c.name;
        HlLstDestroy(names);
    }
    EXPECT_EQ(t_.VerifyRecipient(&session, nullptr, nullptr), PST_BAD_ARGUMENT);
    EXPECT_TRUE(Has(ErrorLogText(), "Verifying recipient - NULL parameters"));
    EXPECT_EQ(t_.Terminate(&session), 0);
}

TEST_F(Notes, FormulaCompileRefusesNestingDeepEnoughToExhaustTheStack) {
    // Fifty levels must compile, and 60000 must come back as an error instead of overflowing the
    // stack. The longest formula has 60000 + 11 characters, which still fits the 16-bit length of
    // the call.
    struct Case { std::string formula; NtStatus expected; } cases[] = {
        {std::string(50, '(') + "Subject=\"x\"" + std::string(50, ')'), 0},
        {std::string(50, '!') + "Subject=\"x\"", 0},
        {std::string(60000, '('), NT_FORMULA_ERROR},
        {std::string(60000, '!') + "Subject=\"x\"", NT_FORMULA_ERROR},
    };
    for (const auto& c : cases) {
        NtHandle formula = 0;
        EXPECT_EQ(NSFFormulaCompile(c.formula.c_str(), static_cast<uint16_t>(c.formula.size()), &formula), c.expected)
            << c.formula.size();
        if (formula) OSMemFree(formula);
    }
}

}  // namespace
