// The mail store shared by processes at once: two senders filing into one mailbox lose nothing,
// a reader marking messages read never brings back what another process removed, and processes
// adding users at once each keep theirs.
#include "platform/mail/store/mailstore.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace {

constexpr int kChildSeconds = 60;

// Runs each function in a child process of its own, all at once; answers the children's exit
// statuses (the function's result), or -1 for a child that crashed or outran its time.
std::vector<int> RunInProcesses(const std::vector<std::function<int()>>& bodies) {
    std::vector<pid_t> children;
    for (const auto& body : bodies) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(kChildSeconds);
            ::_exit(body());
        }
        children.push_back(pid);
    }
    std::vector<int> results;
    for (pid_t pid : children) {
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
            results.push_back(-1);
            continue;
        }
        results.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return results;
}

std::vector<int> RunInTwoProcesses(const std::function<int()>& first, const std::function<int()>& second) {
    return RunInProcesses({first, second});
}

class StoreSharingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("mailshare");
        ASSERT_FALSE(dir_.empty());
        root_ = os::JoinPath(dir_, "store");
        mailstore::Store store(root_);
        ASSERT_TRUE(store.AddUser("alice", "Alice Archer", "secret-a"));
        ASSERT_TRUE(store.AddUser("bob", "Bob Baker", "secret-b"));
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Files `count` messages to bob; answers the number the store refused (at most 255).
    int Send(const std::string& tag, int count) const {
        mailstore::Store store(root_);
        int refused = 0;
        for (int i = 0; i < count; ++i) {
            mailstore::Message m;
            m.senderAddress = "alice";
            m.subject = tag + std::to_string(i);
            if (!store.Deliver("bob", m)) ++refused;
        }
        return refused > 255 ? 255 : refused;
    }

    std::string dir_, root_;
};

TEST_F(StoreSharingTest, TwoSendersAtOnceLoseNoMessage) {
    constexpr int kEach = 150;
    auto results = RunInTwoProcesses([&] { return Send("A", kEach); }, [&] { return Send("B", kEach); });
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
    mailstore::Store store(root_);
    auto ids = store.MessageIds("bob");
    ASSERT_EQ(ids.size(), 2u * kEach);
    std::set<std::string> subjects;
    for (const auto& id : ids) {
        mailstore::Message m;
        ASSERT_TRUE(store.Read("bob", id, m));
        subjects.insert(m.subject);
    }
    EXPECT_EQ(subjects.size(), 2u * kEach);
    EXPECT_TRUE(subjects.count("A0") && subjects.count("B149"));
}

TEST_F(StoreSharingTest, MarkingReadNeverBringsBackARemovedMessage) {
    ASSERT_EQ(Send("M", 200), 0);
    mailstore::Store store(root_);
    auto ids = store.MessageIds("bob");
    ASSERT_EQ(ids.size(), 200u);
    auto markRead = [&] {
        for (const auto& id : ids) mailstore::Store(root_).SetUnread("bob", id, false);
        return 0;
    };
    auto removeAll = [&] {
        int failed = 0;
        for (const auto& id : ids)
            if (!mailstore::Store(root_).Remove("bob", id)) ++failed;
        return failed > 255 ? 255 : failed;
    };
    auto results = RunInTwoProcesses(markRead, removeAll);
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
    EXPECT_TRUE(store.MessageIds("bob").empty()) << store.MessageIds("bob").size() << " messages came back";
    // Marking read what is gone fails and writes nothing.
    EXPECT_FALSE(store.SetUnread("bob", ids.front(), false));
    EXPECT_TRUE(store.MessageIds("bob").empty());
}

TEST_F(StoreSharingTest, ProcessesAddingUsersAtOnceEachKeepTheirs) {
    constexpr int kProcesses = 4, kEach = 15;
    std::vector<std::function<int()>> adders;
    for (int p = 0; p < kProcesses; ++p)
        adders.push_back([this, p] {
            int failed = 0;
            for (int i = 0; i < kEach; ++i) {
                const std::string id = "u" + std::to_string(p) + "x" + std::to_string(i);
                if (!mailstore::Store(root_).AddUser(id, "User " + id, "pw")) ++failed;
            }
            return failed;
        });
    EXPECT_EQ(RunInProcesses(adders), std::vector<int>(kProcesses, 0));
    mailstore::Store store(root_);
    std::set<std::string> ids;
    for (const auto& entry : store.AddressBook()) ids.insert(entry.userId);
    EXPECT_EQ(ids.size(), 2u + kProcesses * kEach) << "users were lost";
    EXPECT_TRUE(store.CheckPassword("u3x14", "pw"));
    EXPECT_TRUE(store.CheckPassword("alice", "secret-a"));
}

}  // namespace
