// The message library stand-in: the network form and its header record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/comm/zmxmsg.h"

namespace {

TEST(Message, NetworkFormRoundTrips) {
    ZMXErrorStruct error{};
    ZMXMessage empty(&error);
    ASSERT_EQ(empty.setMsgData(nullptr, 0, 0), 0u);
    const void* network = nullptr;
    uint32_t size = 0;
    empty.getNetworkMessage(&network);
    empty.getMessageSize(&size);
    ASSERT_EQ(size, 20u);
    ZMXMsgHdr header{};
    empty.setHeaderStruct(network, &header);
    empty.translateHeaderStruct(&header);
    EXPECT_EQ(header.ulWord[0], 20u);
    EXPECT_NE(header.ulWord[2], 0u);  // no listener reply follows a session's own message
    EXPECT_EQ(header.ulWord[4], 0u);

    ZMXMessage sent(&error), received(&error);
    sent.setMsgData("hello", 5, 3);
    SetMsgChkVal(&sent, 77);
    sent.getNetworkMessage(&network);
    sent.getMessageSize(&size);
    ASSERT_EQ(received.setNetworkMessage(network, size), 0u);
    const void* data = nullptr;
    uint32_t length = 0, flags = 0, check = 0;
    received.getMsgData(&data);
    received.getMsgDataSize(&length);
    received.getMsgFlags(&flags);
    received.getCheckVal(&check);
    EXPECT_EQ(std::string(static_cast<const char*>(data), length), "hello");
    EXPECT_EQ(flags, 3u);
    EXPECT_EQ(check, 77u);
    // A form whose length word disagrees with its size is refused and changes nothing.
    EXPECT_EQ(received.setNetworkMessage(network, size - 1), kZMXMsgInvalid);
    EXPECT_EQ(received.setNetworkMessage(network, 10), kZMXMsgInvalid);
    received.getMsgDataSize(&length);
    EXPECT_EQ(length, 5u);

    // Taken without a copy: the same checks, and the buffer goes to the message.
    const auto* bytes = static_cast<const unsigned char*>(network);
    std::vector<unsigned char> buffer(bytes, bytes + size - 1);
    EXPECT_EQ(ZMXTakeNetworkMessage(&received, buffer), kZMXMsgInvalid);
    EXPECT_EQ(buffer.size(), size - 1u);
    buffer.assign(bytes, bytes + size);
    buffer[sizeof(ZMXMsgHdr)] = 'j';
    ASSERT_EQ(ZMXTakeNetworkMessage(&received, buffer), 0u);
    EXPECT_TRUE(buffer.empty());
    received.getMsgData(&data);
    received.getMsgDataSize(&length);
    EXPECT_EQ(std::string(static_cast<const char*>(data), length), "jello");
}

// A shared network form is the message's own buffer (nothing copied), and keeps its bytes whatever
// the message does next: each change copies first, and the change shows in the message only.
TEST(Message, ASharedNetworkFormKeepsItsBytesWhenTheMessageChanges) {
    ZMXMessage donor(nullptr);
    donor.setMsgData("world", 5, 0);
    const void* donorForm = nullptr;
    donor.getNetworkMessage(&donorForm);
    const auto* donorBytes = static_cast<const unsigned char*>(donorForm);
    const std::vector<unsigned char> form(donorBytes, donorBytes + 25);
    const std::vector<std::pair<const char*, std::function<void(ZMXMessage&)>>> changes = {
        {"check value", [](ZMXMessage& m) { SetMsgChkVal(&m, 9); }},
        {"data", [](ZMXMessage& m) { m.setMsgData("other", 5, 1); }},
        {"network form", [&](ZMXMessage& m) { m.setNetworkMessage(form.data(), 25); }},
        {"taken form", [&](ZMXMessage& m) {
             std::vector<unsigned char> taken = form;
             ZMXTakeNetworkMessage(&m, taken);
         }},
    };
    for (const auto& [name, change] : changes) {
        ZMXMessage message(nullptr);
        message.setMsgData("hello", 5, 3);
        const void* network = nullptr;
        message.getNetworkMessage(&network);
        const auto shared = ZMXShareNetworkMessage(&message);
        ASSERT_TRUE(shared);
        EXPECT_EQ(static_cast<const void*>(shared->data()), network) << name << ": the form was copied";
        const std::vector<unsigned char> before = *shared;
        change(message);
        EXPECT_EQ(*shared, before) << name << ": the shared bytes changed";
        const void* now = nullptr;
        message.getNetworkMessage(&now);
        EXPECT_NE(std::memcmp(now, before.data(), before.size()), 0) << name << ": the message did not change";
    }
}

}  // namespace
