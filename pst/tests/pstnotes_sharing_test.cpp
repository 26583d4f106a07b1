// PSTNOTES beside other processes in one current directory: readers never see each other's
// message bodies, and another process's logon does not change who a running session sends as.
// Attachments of one name, a temporary folder that cannot be used, a failed attachment copy and
// a recipient name holding a line break are routed as the sender meant.
#include "notes_fixture.h"

#include "platform/notes/notesdb.h"
#include "utilbox/hllst.h"

#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using NotesSharing = NotesWorld;

// Seconds before the alarm ends a child. With SIGALRM's default action the child dies by signal,
// which WaitChild reports as -1, so a hung child fails its test instead of blocking the run.
constexpr int kChildSeconds = 240;

// Runs body in a child process (bounded by an alarm); its exit status, or -1 when it crashed or
// outran its time.
pid_t StartChild(const std::function<int()>& body) {
    pid_t pid = ::fork();
    // The child leaves through _exit so that it neither returns into the test runner nor flushes
    // stdio buffers copied from the parent. The exit status keeps the low 8 bits of what body
    // returns.
    if (pid == 0) {
        ::alarm(kChildSeconds);
        ::_exit(body());
    }
    return pid;
}

// A failed fork arrives here as a negative pid and gives -1 too, so callers need no check of their
// own after StartChild.
int WaitChild(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The handle is taken by value because the getter wants a pointer to one, and the caller's copy
// stays as it was. A failed call yields a marker text that no expected body equals.
std::string TextOf(int (*getter)(PstHandle*, char*), PstHandle m) {
    char buffer[PST_TEXT_SIZE] = "?";
    if (getter(&m, buffer) != 0) return "<failed>";
    return buffer;
}

// The items of the notes in bob's mail file that came through the router, in order.
std::vector<notes::Items> BobsDeliveredNotes() {
    std::vector<notes::Items> found;
    std::unique_ptr<notes::Database> db;
    // A mail file that does not open gives the same empty list as one without Memo notes.
    if (notes::Database::Open(notes::DatabaseFile("Hub", "mail\\bob.nsf"), db) != notes::Result::Ok) return found;
    for (int32_t id : db->NoteIds("Memo")) found.push_back(db->GetItems(id));
    return found;
}

std::string ItemOf(const notes::Items& items, const std::string& name) {
    // The first item of that name wins; a missing one gives a marker that differs from an empty
    // value.
    for (const auto& [n, v] : items)
        if (n == name) return v;
    return "<none>";
}

// Sends one message per call on a session it does not own: the caller logs on before and
// terminates after. The function table is held by reference and must outlive the object.
class Sender {
public:
    Sender(const PstFunctionTable& t, PstHandle session) : t_(t), session_(session) {}
    int Send(const std::string& subject, const std::string& text, const std::vector<std::string>& to,
             const std::function<void(PstHandle&)>& attach = nullptr) {
        PstHandle m = nullptr;
        if (t_.CreateMessage(&session_, &m) != 0) return -1;
        t_.SetSubject(&m, subject.c_str(), nullptr, nullptr, nullptr);
        t_.SetText(&m, text.c_str());
        // The attach callback gets the live message after its text is set and before recipients
        // are added. Send reports just the creation and send results, so a callback has to check
        // its own calls.
        if (attach) attach(m);
        for (const auto& r : to) t_.AddRecipient(&m, r.c_str());
        // The status is saved first so that the message is freed after a failed send as well.
        int status = t_.SendMessage(&m);
        t_.FreeMessage(&m);
        return status;
    }

private:
    const PstFunctionTable& t_;
    PstHandle session_;
};

TEST_F(NotesSharing, TwoReadersInOneDirectoryEachGetTheirOwnBodies) {
    PstHandle alice = Logon("alice", "pw-alice-7");
    Sender sender(t_, alice);
    // Subject and body share a number, S3 with T3, so a reader can tell from the subject alone
    // which body belongs to a message.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(sender.Send("S" + std::to_string(i), "T" + std::to_string(i), {"bob"}), 0);
    ASSERT_EQ(t_.Terminate(&alice), 0);

    PstHandle bob = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&bob, &inbox, nullptr), 0);
    HlLst* list = HlLstCreate();
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list), 0);
    std::vector<PstHandle> items;
    for (void* i = HlLstGetFirst(list); i; i = HlLstGetNext(list)) items.push_back(i);
    ASSERT_EQ(items.size(), 10u);
    // Runs in the children on handles opened by the parent, which fork copies along with the rest
    // of memory. For subject S7, substr(1) gives 7, so the body must be T7; anything else, a
    // failed read included, counts as wrong.
    auto reader = [&] {
        int wrong = 0;
        for (int round = 0; round < 15; ++round)
            for (PstHandle m : items) {
                std::string subject = TextOf(t_.GetSubject, m);
                if (TextOf(t_.GetText, m) != "T" + subject.substr(1)) ++wrong;
            }
        // An exit status holds 8 bits, so 256 would read as 0, a success. With 15 rounds over 10
        // messages the count reaches 150 at most, and the cap matters once those numbers are
        // raised.
        return wrong > 255 ? 255 : wrong;
    };
    // Both children are started before either is waited for, so that their reads overlap.
    pid_t first = StartChild(reader), second = StartChild(reader);
    EXPECT_EQ(WaitChild(first), 0);
    EXPECT_EQ(WaitChild(second), 0);
    // A body file another reader has in this folder at this moment is left alone.
    std::string others = os::JoinPath(work_, "tempbody");
    ASSERT_TRUE(os::WriteWholeFile(others, "the other reader's body"));
    EXPECT_EQ(TextOf(t_.GetText, items[3]), "T" + TextOf(t_.GetSubject, items[3]).substr(1));
    std::string kept;
    EXPECT_TRUE(os::ReadWholeFile(others, kept));
    EXPECT_EQ(kept, "the other reader's body");
    os::RemoveFile(others);
    // The elements are released one by one before the list that holds them, and the inbox is
    // closed before its session ends.
    for (PstHandle m : items) t_.DestroyMsgListElement(m);
    HlLstDestroy(list);
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    EXPECT_EQ(t_.Terminate(&bob), 0);
}

TEST_F(NotesSharing, AnotherProcessLogonDoesNotChangeWhoARunningSessionSendsAs) {
    PstHandle alice = Logon("alice", "pw-alice-7");
    // Another process logs on as bob in the same folder and keeps its session.
    pid_t other = StartChild([&] {
        PstHandle bob = nullptr;
        // The child exits without Terminate, so no logoff tidies up after it. The status of Init
        // becomes the exit status, and the parent waits for it so that bob's logon has finished
        // before alice sends.
        return t_.Init(&bob, "", "bob", "bob", "pw-bob-9");
    });
    ASSERT_EQ(WaitChild(other), 0);
    Sender sender(t_, alice);
    EXPECT_EQ(sender.Send("while bob is on", "x", {"bob"}), 0);
    // The other process's settings file is gone, ours is not touched.
    for (const std::string& name : os::ListDirectory(work_))
        if (name.find("$hlnotes") != std::string::npos) ASSERT_TRUE(os::RemoveFile(os::JoinPath(work_, name)));
    EXPECT_EQ(sender.Send("after bob left", "x", {"bob"}), 0);
    auto notes = BobsDeliveredNotes();
    ASSERT_EQ(notes.size(), 2u);
    // Both messages are checked by the sender recorded in the delivered note, not by what alice's
    // session says of itself.
    for (const auto& note : notes) EXPECT_EQ(ItemOf(note, "From"), "Alice Archer") << ItemOf(note, "Subject");
    EXPECT_EQ(t_.Terminate(&alice), 0);
}

// Logons in several processes at once in one folder each start as their own user: none fails,
// none runs on another user's ID, and none leaves a settings file behind.
TEST_F(NotesSharing, LogonsAtOnceInOneFolderEachStartAsTheirOwnUser) {
    auto logons = [&](const char* user, const char* password) {
        int wrong = 0;
        for (int round = 0; round < 12; ++round) {
            PstHandle session = nullptr;
            char id[PST_USER_ID_SIZE] = "";
            // The order of the tests matters: the user ID is asked for only after Init has
            // succeeded. One bad round counts once, so the result is at most 12 and fits an exit
            // status.
            if (t_.Init(&session, "", user, user, password) != 0 || t_.GetUserID(&session, id) != 0 ||
                std::string(id) != user)
                ++wrong;
            if (session) t_.Terminate(&session);
        }
        return wrong;
    };
    std::vector<pid_t> children;
    // Two processes per user make four in total, so logons of the same user compete as well as
    // those of different users.
    for (int i = 0; i < 2; ++i) {
        children.push_back(StartChild([&] { return logons("alice", "pw-alice-7"); }));
        children.push_back(StartChild([&] { return logons("bob", "pw-bob-9"); }));
    }
    // The folder is listed after the last child has ended, since a logon still under way could
    // have its settings file there.
    for (pid_t child : children) EXPECT_EQ(WaitChild(child), 0);
    for (const std::string& name : os::ListDirectory(work_)) EXPECT_EQ(name.find("$hlnotes"), std::string::npos) << name;
}

TEST_F(NotesSharing, TwoSendingProcessesKeepOneWholeInboxFolder) {
    constexpr int kEach = 25;
    // Each process works in a subfolder of its own, which leaves bob's mail file as the shared
    // ground. The return values 1, 2 and 3 tell a folder problem, a failed logon and a failed send
    // apart.
    auto sendFrom = [&](const std::string& folder) {
        std::string dir = os::JoinPath(work_, folder);
        if (!os::MakeDirectories(dir) || chdir(dir.c_str()) != 0) return 1;
        PstHandle alice = nullptr;
        if (t_.Init(&alice, "", "alice", "alice", "pw-alice-7") != 0) return 2;
        Sender sender(t_, alice);
        int failed = 0;
        for (int i = 0; i < kEach; ++i)
            if (sender.Send(folder + std::to_string(i), "x", {"bob"}) != 0) ++failed;
        t_.Terminate(&alice);
        return failed ? 3 : 0;
    };
    pid_t first = StartChild([&] { return sendFrom("p1"); }), second = StartChild([&] { return sendFrom("p2"); });
    EXPECT_EQ(WaitChild(first), 0);
    EXPECT_EQ(WaitChild(second), 0);
    std::system(("rm -rf '" + os::JoinPath(work_, "p1") + "' '" + os::JoinPath(work_, "p2") + "'").c_str());
    EXPECT_EQ(BobsDeliveredNotes().size(), 2u * kEach);
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Open(notes::DatabaseFile("Hub", "mail\\bob.nsf"), db), notes::Result::Ok);
    auto folders = db->NoteIds("$Folder");
    ASSERT_EQ(folders.size(), 1u) << "the $Inbox folder note was written over by both processes";
    std::string members = db->GetItem(folders[0], "$Members").value_or("");
    // Members are separated by commas, so 50 entries hold 49 commas and the 1 makes up the
    // difference. A lost update by either process would give a smaller number.
    EXPECT_EQ(static_cast<size_t>(std::count(members.begin(), members.end(), ',')) + 1, 2u * kEach);
}

TEST_F(NotesSharing, AttachmentsOfOneNameKeepTheirOwnBytes) {
    std::string d1 = os::JoinPath(work_, "d1"), d2 = os::JoinPath(work_, "d2");
    ASSERT_TRUE(os::MakeDirectories(d1) && os::MakeDirectories(d2));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(d1, "a.bin"), "FIRST"));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(d2, "a.bin"), "SECOND"));
    PstHandle alice = Logon("alice", "pw-alice-7");
    Sender sender(t_, alice);
    EXPECT_EQ(sender.Send("two of a name", "x", {"bob"}, [&](PstHandle& m) {
        // The same relative name is attached from two folders, so the current directory decides
        // which file is meant. An ASSERT here leaves the lambda only, and Send then carries on
        // with the message.
        ASSERT_EQ(chdir(d1.c_str()), 0);
        EXPECT_EQ(t_.SetAttachment(&m, "a.bin"), 0);
        ASSERT_EQ(chdir(d2.c_str()), 0);
        EXPECT_EQ(t_.SetAttachment(&m, "a.bin"), 0);
        ASSERT_EQ(chdir(work_.c_str()), 0);
    }), 0);
    ASSERT_EQ(t_.Terminate(&alice), 0);
    // The source files are gone before bob reads, so the bytes compared below must come from the
    // delivered message.
    std::system(("rm -rf '" + d1 + "' '" + d2 + "'").c_str());

    PstHandle bob = Logon("bob", "pw-bob-9");
    PstHandle inbox = nullptr;
    ASSERT_EQ(t_.OpenInbox(&bob, &inbox, nullptr), 0);
    HlLst* list = HlLstCreate();
    ASSERT_EQ(t_.GetHLMessages(&inbox, &list), 0);
    PstHandle m = HlLstGetFirst(list);
    ASSERT_NE(m, nullptr);
    // Index 0 is the attachment set first. The relative target names land in the current
    // directory, which the callback set back to work_ before the send.
    EXPECT_EQ(t_.GetAttachment(&m, "got0.bin", 0), 0);
    EXPECT_EQ(t_.GetAttachment(&m, "got1.bin", 1), 0);
    std::string first, second;
    os::ReadWholeFile(os::JoinPath(work_, "got0.bin"), first);
    os::ReadWholeFile(os::JoinPath(work_, "got1.bin"), second);
    EXPECT_EQ(first, "FIRST");
    EXPECT_EQ(second, "SECOND");
    t_.DestroyMsgListElement(m);
    HlLstDestroy(list);
    EXPECT_EQ(t_.CloseInbox(&inbox), 0);
    EXPECT_EQ(t_.Terminate(&bob), 0);
}

TEST_F(NotesSharing, RoutingNeverWritesIntoTheCallersFolderAndAFailedCopyFailsTheSend) {
    // This file is a marker in the caller's folder: its content must survive routing, which is
    // given no usable temporary folder below.
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(work_, "attachment"), "PRECIOUS"));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(work_, "p.bin"), "PAYLOAD"));
    const char* tmp = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards tmp
    // serves just to tell whether the variable was set.
    std::string oldTmp = tmp ? tmp : "";
    setenv("TMPDIR", os::JoinPath(dir_, "missing").c_str(), 1);
    PstHandle alice = Logon("alice", "pw-alice-7");
    Sender sender(t_, alice);
    auto attach = [&](PstHandle& m) { EXPECT_EQ(t_.SetAttachment(&m, "p.bin"), 0); };
    EXPECT_EQ(sender.Send("with-payload", "x", {"bob"}, attach), 0);
    std::string kept;
    EXPECT_TRUE(os::ReadWholeFile(os::JoinPath(work_, "attachment"), kept));
    EXPECT_EQ(kept, "PRECIOUS");

    // The copy of the attachment for the recipient fails: the send fails and bob gets nothing
    // half made; the message stays in the mail box.
    NtStandInInject("RouteAttachment", 0x0104, 1);
    EXPECT_EQ(sender.Send("copy-fails", "x", {"bob"}, attach), 14);
    EXPECT_EQ(t_.Terminate(&alice), 0);
    // The environment is restored ahead of the ASSERT checks that follow, because a failing one
    // returns at once and would leave later tests with the missing folder.
    if (tmp) setenv("TMPDIR", oldTmp.c_str(), 1);
    else unsetenv("TMPDIR");
    os::RemoveFile(os::JoinPath(work_, "attachment"));

    auto notes = BobsDeliveredNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(ItemOf(notes[0], "Subject").find("with-payload") != std::string::npos);
    std::unique_ptr<notes::Database> db;
    ASSERT_EQ(notes::Database::Open(notes::DatabaseFile("Hub", "mail\\bob.nsf"), db), notes::Result::Ok);
    auto ids = db->NoteIds("Memo");
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_EQ(db->AttachmentNames(ids[0]), (std::vector<std::string>{"p.bin"}));
    std::string out = os::JoinPath(dir_, "extracted");
    ASSERT_EQ(db->ExtractFile(ids[0], "p.bin", out), notes::Result::Ok);
    std::string bytes;
    os::ReadWholeFile(out, bytes);
    EXPECT_EQ(bytes, "PAYLOAD");
    std::unique_ptr<notes::Database> box;
    ASSERT_EQ(notes::Database::Open(notes::DatabaseFile("Hub", "mail.box"), box), notes::Result::Ok);
    // One Memo left in the router's box is the failed message; the delivered one no longer lies
    // there.
    EXPECT_EQ(box->NoteIds("Memo").size(), 1u);
}

TEST_F(NotesSharing, ARecipientNameWithALineBreakNeverReachesTwoPeople) {
    // Carol is a real person with a mail file, so both halves of the broken name could be
    // delivered if it were split at the line break.
    ASSERT_TRUE(NtStandInCreateId("carol.id", "Carol Cole", "pw-carol-1"));
    ASSERT_TRUE(NtStandInAddPerson("Hub", "Carol Cole", "carol", "mail\\carol.nsf"));
    PstHandle alice = Logon("alice", "pw-alice-7");
    Sender sender(t_, alice);
    EXPECT_NE(sender.Send("split me", "x", {"bob\ncarol"}), 0);
    EXPECT_EQ(t_.Terminate(&alice), 0);
    EXPECT_TRUE(BobsDeliveredNotes().empty());
    std::unique_ptr<notes::Database> db;
    // Carol's file is opened with an ASSERT, so the empty result below comes from a file that did
    // open.
    ASSERT_EQ(notes::Database::Open(notes::DatabaseFile("Hub", "mail\\carol.nsf"), db), notes::Result::Ok);
    EXPECT_TRUE(db->NoteIds("Memo").empty());
}

}  // namespace
