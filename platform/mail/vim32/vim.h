// The VIM stand-in's interface (libvim32.so): sessions over the local mail store, capabilities and
// default session information, outgoing messages with headers, recipients and items, the user's
// inbox as a message container, opened received messages, and status texts. The numbers in the
// comments are the calls' ordinals, which the mail library also uses as its call numbers.
#pragma once

#include <cstdint>

extern "C" {

typedef uint32_t VimStatus;  // low 16 bits: the standard code (0 success); high 16: extended code
typedef struct VimSessionRec* VimSession;
typedef struct VimMessageRec* VimMessage;
typedef struct VimContainerRec* VimContainer;

// Standard codes the stand-in answers.
enum {
    VIM_OK = 0,
    VIM_POSITION_GONE = 1,        // an enumeration position lies beyond the end of the container
    VIM_BAD_PARAMETER = 3,
    VIM_FILE_OPEN = 4,            // an attachment file cannot be opened
    VIM_BAD_REFERENCE = 5,        // no message with that reference
    VIM_BUFFER_TOO_SMALL = 6,
    VIM_NO_MEMORY = 8,
    VIM_BAD_HANDLE = 10,          // a session, message or container handle that is not open
    VIM_PASSWORD_REFUSED = 11,
    VIM_BAD_RECIPIENT = 15,
    VIM_NOT_SUPPORTED = 16,       // also: a container that needs a name
    VIM_NO_ITEM = 22,
    VIM_NAME_REQUIRED = 23,
    VIM_STORE_FAILURE = 24,       // the mail store cannot be read or written
    VIM_MESSAGE_GONE = 27,
};

// Values of the calls.
enum {
    VIM_CAP_NAME_DEFAULT = 54,    // 2 bytes: a session without a name takes the default name
    VIM_CAP_PATH_DEFAULT = 69,    // 2 bytes: a session without a path spec takes the default one
    VIM_CAP_VERSION = 106,        // 4 bytes
    VIM_SEL_DATE = 19,            // 12 bytes: VimDateTime
    VIM_SEL_SENDER = 35,          // text
    VIM_SEL_PRIORITY = 71,        // 2 bytes: 0 high, 1 normal, 2 low
    VIM_SEL_REFERENCE = 76,       // 8 bytes: VimReference
    VIM_SEL_RECEIPT = 81,         // 2 bytes
    VIM_SEL_SUBJECT = 91,         // text
    VIM_SEL_UNREAD = 103,         // 2 bytes
    VIM_CLASS_ATTACHMENT = 6,
    VIM_CLASS_NOTE = 62,
    VIM_RECIPIENT_TO = 97,
    VIM_ADDRESS_ENTITY = 26,
    VIM_LOCAL_ZONE = 45,
};

struct VimPosition {
    uint32_t word[2];             // zero: the beginning of the container
};

struct VimReference {
    uint32_t low;
    uint32_t high;
};

// Date: year in bits 16-31, month 8-15, day 0-7. Time: hour 24-31, minute 16-23, second 8-15.
// -1 for none.
struct VimDateTime {
    int32_t zone;
    int32_t date;
    int32_t time;
};

// One attribute asked of an enumeration: values holds one value of size bytes per message.
struct VimAttributeDesc {
    uint32_t selector;
    uint32_t size;
    void* values;
};

// Data passed with or read from an item: either size bytes at data, or a file at path.
struct VimBufferDesc {
    uint32_t size;
    void* data;
    uint32_t reserved;
    const char* path;
};

struct VimRecipient {
    uint32_t type;
    uint32_t prepared;            // filled by VIMPrepareRecipient
    char address[256];
    char name[1028];
    char extra[1024];
};

// One item of an opened message, as VIMEnumerateMessageItems returns it.
struct VimItem {
    uint32_t itemClass;
    uint32_t size;                // bytes of the item's data
    uint32_t index;               // the item's place in the message
    char name[256];
};

VimStatus VIMInitialize(void);                                                                  // 1
VimStatus VIMQueryCapability(uint32_t capability, uint32_t size, void* value);                  // 2
VimStatus VIMGetDefaultSessionInfo(uint32_t pathSize, char* pathSpec, uint32_t nameSize, char* name);  // 3
VimStatus VIMOpenSession(const char* pathSpec, const char* name, const char* password, uint32_t version,
                         uint32_t charset, VimSession* session);                                // 4
VimStatus VIMPrepareRecipient(VimSession session, uint32_t* prepared);                          // 5
VimStatus VIMCloseSession(VimSession session);                                                  // 6
VimStatus VIMTerminate(void);                                                                   // 7
VimStatus VIMStatusText(VimSession session, VimStatus status, uint32_t textSize, char* text, uint32_t extendedSize,
                        char* extendedText);                                                    // 8
VimStatus VIMCreateMessage(VimSession session, const char* type, VimMessage* message);          // 9
VimStatus VIMSetMessageHeader(VimMessage message, uint32_t selector, uint32_t size, const void* value);  // 11
VimStatus VIMSetMessageRecipient(VimMessage message, uint32_t recipientClass, const VimRecipient* recipient);  // 12
VimStatus VIMSetMessageItem(VimMessage message, uint32_t itemClass, const char* itemType, uint32_t flags,
                            const char* itemName, const VimBufferDesc* buffer);                 // 13
VimStatus VIMSendMessage(VimMessage message, void* callback, uint32_t flags);                   // 14
VimStatus VIMCloseMessage(VimMessage message);                                                  // 15
VimStatus VIMOpenMessageContainer(VimSession session, const char* name, VimContainer* container);  // 16
VimStatus VIMEnumerateMessages(VimContainer container, VimPosition* position, int32_t direction,
                               uint32_t attributeCount, const VimAttributeDesc* attributes, uint32_t* count,
                               uint32_t filter, uint32_t reserved, uint32_t newOnly, uint16_t* more);  // 17
VimStatus VIMRemoveMessage(VimContainer container, VimReference reference);                     // 19
VimStatus VIMCloseMessageContainer(VimContainer container);                                     // 24
VimStatus VIMOpenMessage(VimContainer container, VimReference reference, uint32_t flags, VimMessage* message);  // 25
VimStatus VIMMarkMessageAsRead(VimContainer container, VimReference reference);                 // 26
VimStatus VIMEnumerateMessageItems(VimMessage message, VimPosition* position, int32_t direction, uint32_t* count,
                                   VimItem* items, uint32_t nameSize, const uint32_t* itemClass,
                                   uint16_t* more);                                             // 29
VimStatus VIMGetMessageItem(VimMessage message, const VimItem* item, const char* itemType, uint32_t flags,
                            VimBufferDesc* buffer);                                             // 30

// ---- Control calls of the stand-in (tests and scenarios only) ---------------------------------
// The store is the folder named by the path spec, else by $HL_VIM_STORE. The default name is
// $HL_VIM_USER unless VimStandInSetDefaultName set one.

// Makes the count-th next call (1: the very next) of the named call answer status.
void VimStandInInject(const char* call, VimStatus status, int count);
// Sets the answer to a capability query (54 and 69 start set, 106 starts at 100).
void VimStandInSetCapability(uint32_t capability, uint32_t value);
// The default name (null: back to $HL_VIM_USER).
void VimStandInSetDefaultName(const char* name);
// Date and time stamped on sent mail ("YYYY/MM/DD HH:MM"; null: the local time).
void VimStandInSetClock(const char* dateReceived);
// The calls made since the last reset, one line each: call and the values it was given (never a
// password).
const char* VimStandInCallLog(void);
// Sessions, messages and containers still open.
int VimStandInOpenHandles(void);
// Forgets injections, the call log, capabilities, the default name and the clock.
void VimStandInReset(void);

}  // extern "C"
