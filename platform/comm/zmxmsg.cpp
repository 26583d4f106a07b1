// The message library's message class and its network form.
#include "platform/comm/zmxmsg.h"

#include <cstring>
#include <new>

// Keeps a message as one byte vector, header and data together, so the stored form is already what
// goes on the wire and the getters read straight from it. The vector sits behind a shared pointer,
// whose use count tells whether someone else holds the bytes; methods that change the message then
// switch to another buffer. Outgoing data enters through setMsgData, received bytes through
// setNetworkMessage or ZMXTakeNetworkMessage, which first compare word 0 with the real length.
static void S_PutWord(unsigned char* at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

static uint32_t S_GetWord(const unsigned char* at) {
    // Widening before the shift matters: a byte of 0x80 or more would otherwise be shifted into
    // the sign bit of an int. The bytes 00 00 00 19 give 25 on any host.
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}

ZMXMessage::ZMXMessage(ZMXErrorStruct* errorStruct)
    : ZMXErrorClass(errorStruct), mNetwork(std::make_shared<std::vector<unsigned char>>(kZMXMsgHeaderSize)) {
    writeHeader();
}

ZMXMessage::~ZMXMessage() = default;

// Only on a network form the message has to itself (a fresh one).
void ZMXMessage::writeHeader() {
    std::vector<unsigned char>& network = *mNetwork;
    // The length comes from the vector, so it must have its final size by now. Words 1 and 3,
    // flags and check value, are left alone.
    S_PutWord(network.data(), static_cast<uint32_t>(network.size()));
    S_PutWord(network.data() + 8, kZMXMsgFormat);
    S_PutWord(network.data() + 16, 0);
}

std::vector<unsigned char>& ZMXMessage::own() {
    // May throw bad_alloc, which the caller has to catch; the shared form is untouched in that
    // case.
    if (mNetwork.use_count() > 1) mNetwork = std::make_shared<std::vector<unsigned char>>(*mNetwork);
    return *mNetwork;
}

uint32_t ZMXMessage::setMsgData(const void* data, uint32_t length, uint32_t flags) {
    if (!data) length = 0;
    // Word 0 holds 32 bits, so data and header together must fit: at most 4294967275 bytes of
    // data.
    if (length > 0xFFFFFFFFu - kZMXMsgHeaderSize) return setPrimaryError(1, "Memory Allocation Error!");
    try {
        // The new buffer is filled before it replaces the old one, so a failed allocation leaves
        // the message as it was, and data may point into the present message.
        auto network = std::make_shared<std::vector<unsigned char>>(kZMXMsgHeaderSize + size_t{length});
        // Copying the old header carries the check value over; flags, length and format are
        // written afterwards.
        std::memcpy(network->data(), mNetwork->data(), kZMXMsgHeaderSize);
        if (length) std::memcpy(network->data() + kZMXMsgHeaderSize, data, length);
        mNetwork = std::move(network);
    } catch (const std::bad_alloc&) {
        return setPrimaryError(1, "Memory Allocation Error!");
    }
    S_PutWord(mNetwork->data() + 4, flags);
    writeHeader();
    return 0;
}

uint32_t ZMXMessage::getMsgData(const void** out) {
    // The pointer leads into the message's own buffer and is good only until the message changes
    // or goes away.
    if (out) *out = mNetwork->data() + kZMXMsgHeaderSize;
    return 0;
}

uint32_t ZMXMessage::getMsgDataSize(uint32_t* out) {
    // Cannot wrap below 0, as every stored form has at least the 20 header bytes.
    if (out) *out = static_cast<uint32_t>(mNetwork->size()) - kZMXMsgHeaderSize;
    return 0;
}

uint32_t ZMXMessage::getMessageSize(uint32_t* out) {
    if (out) *out = static_cast<uint32_t>(mNetwork->size());
    return 0;
}

uint32_t ZMXMessage::getMsgFlags(uint32_t* out) {
    if (out) *out = S_GetWord(mNetwork->data() + 4);
    return 0;
}

uint32_t ZMXMessage::getNetworkMessage(const void** out) {
    if (out) *out = mNetwork->data();
    return 0;
}

uint32_t ZMXMessage::getCheckVal(uint32_t* out) {
    if (out) *out = S_GetWord(mNetwork->data() + 12);
    return 0;
}

uint32_t ZMXMessage::setNetworkMessage(const void* buffer, uint32_t length) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    // The length test must precede S_GetWord, which reads four bytes. A 25-byte buffer passes only
    // if it begins 00 00 00 19.
    if (!bytes || length < kZMXMsgHeaderSize || S_GetWord(bytes) != length)
        return setPrimaryError(kZMXMsgInvalid, "Invalid network message!");
    try {
        // A form still shared keeps its bytes for its holder: this one gets a fresh buffer.
        if (mNetwork.use_count() > 1) mNetwork = std::make_shared<std::vector<unsigned char>>(bytes, bytes + length);
        else mNetwork->assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return setPrimaryError(1, "Memory Allocation Error!");
    }
    return 0;
}

uint32_t ZMXMessage::setHeaderStruct(const void* bytes, ZMXMsgHdr* out) {
    if (!bytes || !out) return setPrimaryError(kZMXMsgInvalid, "Invalid network message!");
    // No length is passed in, so the caller must supply 20 readable bytes.
    std::memcpy(out->ulWord, bytes, kZMXMsgHeaderSize);
    return 0;
}

uint32_t ZMXMessage::translateHeaderStruct(ZMXMsgHdr* header) {
    if (!header) return setPrimaryError(kZMXMsgInvalid, "Invalid network message!");
    for (uint32_t& word : header->ulWord) {
        unsigned char raw[4];
        // The word still holds wire bytes in memory order; rereading them one by one gives the
        // host value. Call it once per header, since a second pass on a little-endian host would
        // swap the words back.
        std::memcpy(raw, &word, 4);
        word = S_GetWord(raw);
    }
    return 0;
}

uint32_t ZMXMessage::setCheckVal(uint32_t value) {
    try {
        S_PutWord(own().data() + 12, value);
    } catch (const std::bad_alloc&) {
        return setPrimaryError(1, "Memory Allocation Error!");
    }
    return 0;
}

uint32_t SetMsgChkVal(ZMXMessage* message, uint32_t value) { return message ? message->setCheckVal(value) : 0; }

uint32_t ZMXTakeNetworkMessage(ZMXMessage* message, std::vector<unsigned char>& network) {
    if (!message) return kZMXMsgInvalid;
    if (network.size() < kZMXMsgHeaderSize || network.size() > 0xFFFFFFFFu ||
        S_GetWord(network.data()) != network.size())
        return message->setPrimaryError(kZMXMsgInvalid, "Invalid network message!");
    try {
        // A shared vector must not take part in the swap below, or its holder would see the bytes
        // change.
        if (message->mNetwork.use_count() > 1) message->mNetwork = std::make_shared<std::vector<unsigned char>>();
    } catch (const std::bad_alloc&) {
        return message->setPrimaryError(1, "Memory Allocation Error!");
    }
    // The swap hands the message's former bytes to network, which are then dropped, leaving it
    // empty. On the failures above, network keeps its contents.
    message->mNetwork->swap(network);
    network.clear();
    network.shrink_to_fit();
    return 0;
}

std::shared_ptr<const std::vector<unsigned char>> ZMXShareNetworkMessage(ZMXMessage* message) {
    if (!message) return nullptr;
    // Holding this pointer raises the use count, which is what makes later changes go to another
    // buffer.
    return message->mNetwork;
}
