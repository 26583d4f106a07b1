// The mail store and the Simple MAPI stand-in: credentials, the address book, message files, and
// the MAPI calls as the mail library makes them.
#include "platform/mail/mapi32/simplemapi.h"
#include "platform/mail/store/mailstore.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

class MailStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // An optional tells an unset TMPDIR from an empty one, so TearDown can restore either
        // state. It is saved before the variable is changed below.
        oldTmp_ = tmp ? std::optional<std::string>(tmp) : std::nullopt;
        dir_ = os::MakeTempDirectory("mailstore");
        ASSERT_FALSE(dir_.empty());
        root_ = os::JoinPath(dir_, "store");
        tmp_ = os::JoinPath(dir_, "tmp");
        ASSERT_TRUE(os::MakeDirectories(tmp_));
        setenv("HL_MAPI_STORE", root_.c_str(), 1);
        // Temporary files now go to a folder of this test's own, which lets a test check that none
        // is left behind. This comes after MakeTempDirectory, so dir_ itself is made under the
        // original setting.
        setenv("TMPDIR", tmp_.c_str(), 1);
        mailstore::Store store(root_);
        ASSERT_TRUE(store.AddUser("alice", "Alice Archer", "secret-a"));
        ASSERT_TRUE(store.AddUser("bob", "Bob Baker", "secret-b"));
        MapiStandInReset();
    }
    void TearDown() override {
        // The next test of this program must not be left a temporary folder that is gone.
        if (oldTmp_) setenv("TMPDIR", oldTmp_->c_str(), 1);
        else unsetenv("TMPDIR");
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    LHANDLE Logon(const char* user, const char* password) {
        LHANDLE session = 0;
        // EXPECT and not ASSERT, because a googletest ASSERT returns without a value and cannot be
        // used in a function that returns one. After a failed logon the test therefore runs on
        // with whatever handle is in session, 0 if the call did not set it.
        EXPECT_EQ(MAPILogon(0, user, password, MAPI_NEW_SESSION, 0, &session), SUCCESS_SUCCESS);
        return session;
    }

    std::string dir_, root_, tmp_;
    std::optional<std::string> oldTmp_;
};

TEST_F(MailStoreTest, PasswordsAreKeptOnlyAsSaltedHashes) {
    mailstore::Store store(root_);
    std::string users;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(root_, "users"), users));
    EXPECT_EQ(users.find("secret-a"), std::string::npos);
    EXPECT_TRUE(store.CheckPassword("alice", "secret-a"));
    EXPECT_FALSE(store.CheckPassword("alice", "secret-b"));
    EXPECT_FALSE(store.CheckPassword("nobody", "secret-a"));
    // The same password twice gives two different hashes.
    ASSERT_TRUE(store.AddUser("carol", "Carol", "secret-a"));
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(root_, "users"), users));
    // Picks the user's line out of the raw users file and returns its last tab-separated column,
    // leading tab included. It reads the users string by reference, so the file must be read again
    // after carol is added, or her line would not be found.
    auto hashOf = [&](const std::string& user) {
        size_t at = users.find(user + "\t");
        std::string line = users.substr(at, users.find('\n', at) - at);
        return line.substr(line.rfind('\t'));
    };
    EXPECT_NE(hashOf("alice"), hashOf("carol"));
    // A user id becomes a file name in the store, so one that would climb out of the directory has
    // to be refused.
    EXPECT_FALSE(store.AddUser("../evil", "Evil", "x"));
}

TEST_F(MailStoreTest, ResolvesNamesFromTheAddressBook) {
    mailstore::Store store(root_);
    // The display name bob now collides with the user id bob, which is what makes that name
    // ambiguous in the table.
    ASSERT_TRUE(store.AddUser("bobby", "bob", "x"));
    struct Case { const char* name; mailstore::Resolution expected; const char* user; } cases[] = {
        {"ALICE", mailstore::Resolution::kUnique, "alice"},
        {"alice archer", mailstore::Resolution::kUnique, "alice"},
        {"bob", mailstore::Resolution::kAmbiguous, ""},  // user id of one, display name of another
        {"zed", mailstore::Resolution::kUnknown, ""},
    };
    for (const auto& c : cases) {
        mailstore::AddressEntry e;
        EXPECT_EQ(store.Resolve(c.name, e), c.expected) << c.name;
        // The other rows hold only an empty placeholder for the user, so the entry is compared
        // just for a unique match.
        if (c.expected == mailstore::Resolution::kUnique) {
            EXPECT_EQ(e.userId, c.user);
        }
    }
}

TEST_F(MailStoreTest, MessageFilesKeepEveryByteAndRefuseDamage) {
    mailstore::Message m;
    m.senderName = "A";
    m.recipients = {"bob", "carol"};
    m.subject = "line\none";
    m.hasBody = true;
    // The length is given because the text holds a zero byte; built from the literal alone, the
    // string would stop after its first character.
    m.body = std::string("a\0b\n", 4);
    m.attachments = {{"x.bin", std::string("\x00\xff\n\n", 4)}};
    std::string bytes = mailstore::EncodeMessage(m);
    mailstore::Message back;
    ASSERT_TRUE(mailstore::DecodeMessage(bytes, back));
    EXPECT_EQ(back.body, m.body);
    EXPECT_EQ(back.subject, m.subject);
    EXPECT_EQ(back.recipients, m.recipients);
    ASSERT_EQ(back.attachments.size(), 1u);
    EXPECT_EQ(back.attachments[0].bytes, m.attachments[0].bytes);
    // Four kinds of damage. Cutting 3 bytes leaves 2 of the 4 attachment bytes; "junk" lacks the
    // first line; the third claims 999 bytes where 2 remain. The last is a well-formed field with
    // an unknown name. The first 12 bytes kept in the last two are exactly the format's first
    // line.
    for (std::string damaged : {bytes.substr(0, bytes.size() - 3), std::string("junk"),
                                bytes.substr(0, 12) + "subject 999\nx\n", bytes.substr(0, 12) + "bogus 1\nx\n"})
        EXPECT_FALSE(mailstore::DecodeMessage(damaged, back));
}

TEST_F(MailStoreTest, LogonChecksTheStoredCredentials) {
    struct Case { const char* user; const char* password; const char* store; MapiStatus expected; } cases[] = {
        {"alice", "secret-a", nullptr, SUCCESS_SUCCESS},
        {"Alice Archer", "secret-a", nullptr, SUCCESS_SUCCESS},
        {"alice", "secret-b", nullptr, MAPI_E_LOGIN_FAILURE},
        {"alice", nullptr, nullptr, MAPI_E_LOGIN_FAILURE},
        {"nobody", "secret-a", nullptr, MAPI_E_LOGIN_FAILURE},
        {"alice", "secret-a", "/nonexistent/store", MAPI_E_FAILURE},
    };
    for (const auto& c : cases) {
        // Set for each row, before the logon, so one row can point at a store that does not exist.
        // That row expects MAPI_E_FAILURE and not a login failure, which keeps a broken store
        // apart from a wrong password.
        setenv("HL_MAPI_STORE", c.store ? c.store : root_.c_str(), 1);
        LHANDLE session = 0;
        EXPECT_EQ(MAPILogon(0, c.user, c.password, MAPI_NEW_SESSION, 0, &session), c.expected) << c.user;
        if (session) {
            EXPECT_EQ(MAPILogoff(session, 0, 0, 0), SUCCESS_SUCCESS);
        }
    }
    // Both passwords used here contain "secret", so this one search shows that neither the
    // accepted nor the refused logons put a password in the call log.
    EXPECT_EQ(std::string(MapiStandInCallLog()).find("secret"), std::string::npos);
    EXPECT_EQ(MAPILogoff(12345, 0, 0, 0), MAPI_E_INVALID_SESSION);
}

TEST_F(MailStoreTest, SentMailIsFoundReadMarkedAndDeleted) {
    std::string file = os::JoinPath(dir_, "report.bin");
    ASSERT_TRUE(os::WriteWholeFile(file, std::string("\x01\x02\x00\x03", 4)));
    LHANDLE a = Logon("alice", "secret-a");
    // A fixed clock lets the received date be compared exactly further down.
    MapiStandInSetClock("2026/03/04 18:00");
    // Only the display name is given and the address is null, so the send has to find bob through
    // the address book.
    MapiRecipDesc to{0, MAPI_TO, const_cast<char*>("Bob Baker"), nullptr, 0, nullptr};
    // With a null file name the attachment's name must come from the path, hence "report.bin"
    // below without its directory.
    MapiFileDesc f{0, 0, 0xFFFFFFFFu, file.data(), nullptr, nullptr};
    MapiMessage out{};
    out.subject = const_cast<char*>("hello");
    out.noteText = const_cast<char*>("body text");
    out.recipCount = 1;
    out.recips = &to;
    out.fileCount = 1;
    out.files = &f;
    ASSERT_EQ(MAPISendMail(a, 0, &out, 0, 0), SUCCESS_SUCCESS);

    LHANDLE b = Logon("bob", "secret-b");
    char id[MAPI_LONG_MSGID_BUFFER] = "";
    ASSERT_EQ(MAPIFindNext(b, 0, nullptr, "", 0x4100, 0, id), SUCCESS_SUCCESS);
    MapiMessage* envelope = nullptr;
    // With these flags the read gives the envelope alone: no body text, and attachment names
    // without a path. It must also leave the message unread.
    ASSERT_EQ(MAPIReadMail(b, 0, id, 0x8C0, 0, &envelope), SUCCESS_SUCCESS);
    EXPECT_STREQ(envelope->subject, "hello");
    EXPECT_EQ(envelope->noteText, nullptr);
    EXPECT_STREQ(envelope->dateReceived, "2026/03/04 18:00");
    EXPECT_STREQ(envelope->originator->name, "Alice Archer");
    EXPECT_EQ(envelope->flags & MAPI_UNREAD, MAPI_UNREAD);
    ASSERT_EQ(envelope->fileCount, 1u);
    EXPECT_STREQ(envelope->files[0].fileName, "report.bin");
    EXPECT_EQ(envelope->files[0].pathName, nullptr);

    MapiMessage* full = nullptr;
    ASSERT_EQ(MAPIReadMail(b, 0, id, MAPI_PEEK, 0, &full), SUCCESS_SUCCESS);
    EXPECT_STREQ(full->noteText, "body text");
    std::string bytes;
    ASSERT_TRUE(os::ReadWholeFile(full->files[0].pathName, bytes));
    EXPECT_EQ(bytes, std::string("\x01\x02\x00\x03", 4));
    // The caller owns the extracted file and removes it by its path; freeing the buffer first
    // would take that path away. The check at the end that tmp_ is empty depends on this.
    EXPECT_TRUE(os::RemoveFile(full->files[0].pathName));
    // One buffer for envelope and one for full. Strings and arrays inside a message are not
    // counted separately.
    EXPECT_EQ(MapiStandInOutstandingBuffers(), 2);
    EXPECT_EQ(MAPIFreeBuffer(envelope), SUCCESS_SUCCESS);
    EXPECT_EQ(MAPIFreeBuffer(full), SUCCESS_SUCCESS);
    EXPECT_EQ(MAPIFreeBuffer(full), MAPI_E_FAILURE);  // already given back

    // 0x840 is 0x8C0 without the 0x80 bit, the peek flag. The read after it uses 0x8C0 again, to
    // look at the flags without changing them.
    ASSERT_EQ(MAPIReadMail(b, 0, id, 0x840, 0, &envelope), SUCCESS_SUCCESS);  // without peek: marks read
    EXPECT_EQ(MAPIFreeBuffer(envelope), SUCCESS_SUCCESS);
    ASSERT_EQ(MAPIReadMail(b, 0, id, 0x8C0, 0, &envelope), SUCCESS_SUCCESS);
    EXPECT_EQ(envelope->flags & MAPI_UNREAD, 0u);
    EXPECT_EQ(MAPIFreeBuffer(envelope), SUCCESS_SUCCESS);

    char next[MAPI_LONG_MSGID_BUFFER];
    // The search goes on after the given id, so the only message is not found twice.
    EXPECT_EQ(MAPIFindNext(b, 0, nullptr, id, 0x4100, 0, next), MAPI_E_NO_MESSAGES);
    EXPECT_EQ(MAPIDeleteMail(b, 0, id, 0, 0), SUCCESS_SUCCESS);
    EXPECT_EQ(MAPIDeleteMail(b, 0, id, 0, 0), MAPI_E_INVALID_MESSAGE);
    EXPECT_EQ(MAPIFindNext(b, 0, nullptr, "", 0x4100, 0, next), MAPI_E_NO_MESSAGES);
    EXPECT_EQ(MapiStandInOutstandingBuffers(), 0);
    EXPECT_TRUE(os::ListDirectory(tmp_).empty());
    MAPILogoff(a, 0, 0, 0);
    MAPILogoff(b, 0, 0, 0);
}

TEST_F(MailStoreTest, RefusedSendsDeliverNothing) {
    LHANDLE a = Logon("alice", "secret-a");
    std::string missing = os::JoinPath(dir_, "missing.txt");
    MapiFileDesc f{0, 0, 0xFFFFFFFFu, missing.data(), nullptr, nullptr};
    // Each row spoils one thing in a send that would otherwise work: the name, the recipient
    // class, the recipient count or the attached file.
    struct Case { const char* to; uint32_t recipClass; bool attach; uint32_t count; MapiStatus expected; } cases[] = {
        {"zed", MAPI_TO, false, 1, MAPI_E_UNKNOWN_RECIPIENT},
        {"bob", 7, false, 1, MAPI_E_BAD_RECIPTYPE},
        {"bob", MAPI_TO, false, 0, MAPI_E_INVALID_RECIPS},
        {"bob", MAPI_TO, true, 1, MAPI_E_ATTACHMENT_NOT_FOUND},
    };
    for (const auto& c : cases) {
        MapiRecipDesc to{0, c.recipClass, const_cast<char*>(c.to), nullptr, 0, nullptr};
        MapiMessage m{};
        m.subject = const_cast<char*>("s");
        m.recipCount = c.count;
        m.recips = &to;
        m.fileCount = c.attach ? 1 : 0;
        m.files = c.attach ? &f : nullptr;
        EXPECT_EQ(MAPISendMail(a, 0, &m, 0, 0), c.expected) << c.to;
    }
    // Looked at once after all rows, so a copy filed by any of the refused sends would show here.
    EXPECT_TRUE(mailstore::Store(root_).MessageIds("bob").empty());
    MAPILogoff(a, 0, 0, 0);
}

TEST_F(MailStoreTest, AFailedDeliveryTellsWhoGotTheMessage) {
    mailstore::Store store(root_);
    ASSERT_TRUE(store.AddUser("carol", "Carol Cole", "secret-c"));
    std::string carolBox = os::JoinPath(os::JoinPath(root_, "mailboxes"), "carol");
    LHANDLE a = Logon("alice", "secret-a");
    // Sends the same message to bob and then carol each time, so the two outcomes below differ
    // only by the state of carol's mailbox.
    auto send = [&] {
        MapiRecipDesc to[2] = {{0, MAPI_TO, const_cast<char*>("bob"), nullptr, 0, nullptr},
                               {0, MAPI_TO, const_cast<char*>("carol"), nullptr, 0, nullptr}};
        MapiMessage m{};
        m.subject = const_cast<char*>("both");
        m.recipCount = 2;
        m.recips = to;
        return MAPISendMail(a, 0, &m, 0, 0);
    };
    // A mailbox that cannot be made stops the send before anyone has a copy.
    ASSERT_TRUE(os::MakeDirectories(os::DirName(carolBox)));
    ASSERT_TRUE(os::WriteWholeFile(carolBox, "not a folder"));
    EXPECT_EQ(send(), MAPI_E_FAILURE);
    EXPECT_TRUE(store.MessageIds("bob").empty());
    EXPECT_TRUE(store.MessageIds("alice").empty());

    // A copy that fails after another went: the sender gets a report naming both sides.
    ASSERT_TRUE(os::RemoveFile(carolBox));
    // The mailbox is now a real directory and passes the check made before delivery, but a
    // directory stands where the counter file belongs. The failure thus comes only when carol's
    // copy is filed, after bob has his.
    ASSERT_TRUE(os::MakeDirectories(os::JoinPath(carolBox, "next")));   // its id counter cannot be written
    EXPECT_EQ(send(), MAPI_E_FAILURE);
    EXPECT_EQ(store.MessageIds("bob").size(), 1u);
    auto reports = store.MessageIds("alice");
    ASSERT_EQ(reports.size(), 1u);
    mailstore::Message report;
    ASSERT_TRUE(store.Read("alice", reports[0], report));
    EXPECT_EQ(report.subject, "Undeliverable: both");
    // The line break right after bob shows that the delivered list ends there and does not name
    // carol.
    EXPECT_NE(report.body.find("Delivered to: bob\r\n"), std::string::npos) << report.body;
    EXPECT_NE(report.body.find("Not delivered to: carol"), std::string::npos) << report.body;
    MAPILogoff(a, 0, 0, 0);

    // A user named twice gets one copy.
    mailstore::Message m;
    m.senderAddress = "alice";
    m.subject = "twice";
    EXPECT_TRUE(store.DeliverToAll({"bob", "alice", "bob"}, m));
    // One copy from the partly failed send plus one from this delivery; filing the repeated name
    // again would give 3.
    EXPECT_EQ(store.MessageIds("bob").size(), 2u);
}

TEST_F(MailStoreTest, InjectedStatusesAnswerTheChosenCall) {
    LHANDLE a = Logon("alice", "secret-a");
    // The 2 picks the second MAPIFindNext from here. The calls before and after it give the real
    // answer for alice's empty mailbox.
    MapiStandInInject("MAPIFindNext", MAPI_E_NETWORK_FAILURE, 2);
    char id[MAPI_LONG_MSGID_BUFFER];
    EXPECT_EQ(MAPIFindNext(a, 0, nullptr, "", 0x4100, 0, id), MAPI_E_NO_MESSAGES);
    EXPECT_EQ(MAPIFindNext(a, 0, nullptr, "", 0x4100, 0, id), MAPI_E_NETWORK_FAILURE);
    EXPECT_EQ(MAPIFindNext(a, 0, nullptr, "", 0x4100, 0, id), MAPI_E_NO_MESSAGES);
    MapiRecipDesc* recip = nullptr;
    ASSERT_EQ(MAPIResolveName(a, 0, "alice archer", 0, 0, &recip), SUCCESS_SUCCESS);
    EXPECT_STREQ(recip->name, "Alice Archer");
    EXPECT_EQ(MAPIFreeBuffer(recip), SUCCESS_SUCCESS);
    EXPECT_NE(std::string(MapiStandInCallLog()).find("MAPIFindNext 0x4100 \n"), std::string::npos);
    MAPILogoff(a, 0, 0, 0);
}

// A buffer one test keeps on purpose is not counted against the next test in the same process.
TEST_F(MailStoreTest, ResetForgetsBuffersNotGivenBack) {
    LHANDLE a = Logon("alice", "secret-a");
    MapiRecipDesc* recip = nullptr;
    ASSERT_EQ(MAPIResolveName(a, 0, "alice archer", 0, 0, &recip), SUCCESS_SUCCESS);
    // Shows that the buffer was counted at all, so the 0 below is the work of the reset.
    EXPECT_EQ(MapiStandInOutstandingBuffers(), 1);
    MapiStandInReset();
    EXPECT_EQ(MapiStandInOutstandingBuffers(), 0);
    MAPILogoff(a, 0, 0, 0);
}

}  // namespace
