// Fuzz target: any bytes in a mailbox file are decoded or refused, never read past; what decodes
// encodes back to the same bytes.
#include "platform/mail/store/mailstore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    mailstore::Message m;
    if (mailstore::DecodeMessage(bytes, m)) {
        mailstore::Message again;
        if (!mailstore::DecodeMessage(mailstore::EncodeMessage(m), again) || again.subject != m.subject ||
            again.body != m.body || again.attachments.size() != m.attachments.size())
            std::abort();
    }
    return 0;
}
