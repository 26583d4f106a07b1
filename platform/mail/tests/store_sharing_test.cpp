// The mail store shared by two processes at once: two senders filing into one mailbox lose
// nothing, and a reader marking messages read never brings back what another process removed.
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

// Runs each function in a child process of its own, both at once; answers the children's exit
// statuses (the function's result), or -1 for a child that crashed or outran its time.
std::vector<int> RunInTwoProcesses(const std::function<int()>& first, const std::function<int()>& second) {
    std::vector<pid_t> children;
    for (const auto* body : {&first, &second}) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(kChildSeconds);
            ::_exit((*body)());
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

}  // namespace
