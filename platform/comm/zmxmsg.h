// The message library's message class: a block of data with a 20-byte header in front, which is
// the message's network form. Header words go on the wire in network byte order:
//   word 0  length of the whole network message, header included
//   word 1  the data flags given to setMsgData
//   word 2  format of the header, always 1 (a session partner reads 0 here as "58 more bytes follow")
//   word 3  check value
//   word 4  reserved, 0
// The network form may be shared read-only with a holder (ZMXShareNetworkMessage); the message
// then copies it before it next changes it, so the holder's bytes never change under it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/comm/zmxerror.h"

struct ZMXMsgHdr {
    uint32_t ulWord[5];
};

constexpr uint32_t kZMXMsgHeaderSize = 20;
constexpr uint32_t kZMXMsgFormat = 1;
constexpr uint32_t kZMXMsgInvalid = 4001;  // "Invalid network message!"

class ZMXMessage;
uint32_t SetMsgChkVal(ZMXMessage* message, uint32_t value);
// Takes a received network form held in `network` as setNetworkMessage does, but without copying
// it: the message takes the buffer, and `network` is left empty.
uint32_t ZMXTakeNetworkMessage(ZMXMessage* message, std::vector<unsigned char>& network);
// The message's network form as a buffer shared with the caller, without copying it: the bytes
// stay as they are for as long as the caller holds them, whatever becomes of the message.
std::shared_ptr<const std::vector<unsigned char>> ZMXShareNetworkMessage(ZMXMessage* message);

class ZMXMessage : public ZMXErrorClass {
public:
    explicit ZMXMessage(ZMXErrorStruct* errorStruct = nullptr);
    ~ZMXMessage() override;
    // (null, 0, 0) makes the empty message. 0, or 1 when memory ran out.
    virtual uint32_t setMsgData(const void* data, uint32_t length, uint32_t flags);
    virtual uint32_t getMsgData(const void** out);
    virtual uint32_t getMsgDataSize(uint32_t* out);
    virtual uint32_t getMessageSize(uint32_t* out);          // the network form's length
    virtual uint32_t getMsgFlags(uint32_t* out);
    virtual uint32_t getNetworkMessage(const void** out);    // the network form, header first
    virtual uint32_t getCheckVal(uint32_t* out);
    // Takes a received network form: at least the header, and word 0 equal to the length; else
    // 4001 "Invalid network message!" and the message is unchanged.
    virtual uint32_t setNetworkMessage(const void* buffer, uint32_t length);
    // Copies 20 received bytes into the header record as they stand; translateHeaderStruct then
    // turns its words from network into host order.
    virtual uint32_t setHeaderStruct(const void* bytes, ZMXMsgHdr* out);
    virtual uint32_t translateHeaderStruct(ZMXMsgHdr* header);

private:
    friend uint32_t SetMsgChkVal(ZMXMessage* message, uint32_t value);
    friend uint32_t ZMXTakeNetworkMessage(ZMXMessage* message, std::vector<unsigned char>& network);
    friend std::shared_ptr<const std::vector<unsigned char>> ZMXShareNetworkMessage(ZMXMessage* message);
    uint32_t setCheckVal(uint32_t value);
    void writeHeader();
    // The network form to change in place: a copy of its own first while it is shared.
    std::vector<unsigned char>& own();
    std::shared_ptr<std::vector<unsigned char>> mNetwork;  // header and data; never null
};
