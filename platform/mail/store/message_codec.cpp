// The bytes of one stored message: a first line "HLMAILMSG 1", then fields written as
// "<name> <length>\n<bytes>\n", so any subject, body or attachment survives unchanged.
#include "platform/mail/store/mailstore.h"

#include <cstdlib>
#include <string_view>

namespace mailstore {

// Turns a Message into the bytes of its file and back. EncodeMessage appends each part through
// S_Field, and DecodeMessage walks the bytes with S_NextField, which moves a shared position past
// one field per call. Values need no escaping, because the reader takes exactly the stated number
// of bytes. Decoding is strict: a bad length, an unknown name or a missing closing newline refuses
// the whole message.
static const char kMagic[] = "HLMAILMSG 1\n";

static void S_Field(std::string& out, std::string_view name, std::string_view value) {
    out.append(name);
    out += ' ';
    out += std::to_string(value.size());
    out += '\n';
    out.append(value);
    out += '\n';
}

std::string EncodeMessage(const Message& m) {
    std::string out = kMagic;
    S_Field(out, "sender-name", m.senderName);
    S_Field(out, "sender-address", m.senderAddress);
    for (const auto& r : m.recipients) S_Field(out, "to", r);
    S_Field(out, "subject", m.subject);
    // Left out when there is no body, so decoding keeps hasBody false; an empty body is written
    // with length 0 and stays distinct from none.
    if (m.hasBody) S_Field(out, "body", m.body);
    S_Field(out, "date", m.dateReceived);
    S_Field(out, "unread", m.unread ? "1" : "0");
    if (m.priority >= 0) S_Field(out, "priority", std::to_string(m.priority));
    // The name goes first because the decoder adds an attachment on attach-name and puts
    // attach-data into the latest one.
    for (const auto& a : m.attachments) {
        S_Field(out, "attach-name", a.fileName);
        S_Field(out, "attach-data", a.bytes);
    }
    return out;
}

// Reads one field at pos; false when the bytes are not a well-formed field.
static bool S_NextField(const std::string& in, size_t& pos, std::string& name, std::string& value) {
    size_t blank = in.find(' ', pos);
    size_t eol = in.find('\n', pos);
    if (blank == std::string::npos || eol == std::string::npos || blank > eol) return false;
    name = in.substr(pos, blank - pos);
    std::string lengthText = in.substr(blank + 1, eol - blank - 1);
    // Digits only, since strtoull itself would accept a sign or leading spaces.
    if (lengthText.empty() || lengthText.size() > 12 || lengthText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    size_t length = std::strtoull(lengthText.c_str(), nullptr, 10);
    size_t start = eol + 1;
    // The order keeps the subtraction from wrapping: length must fit in what is left before it is
    // subtracted. A field claiming 999 bytes with 2 left fails the first test.
    if (length > in.size() - start || in.size() - start - length < 1 || in[start + length] != '\n') return false;
    value = in.substr(start, length);
    pos = start + length + 1;
    return true;
}

bool DecodeMessage(const std::string& in, Message& out) {
    if (in.compare(0, sizeof kMagic - 1, kMagic) != 0) return false;
    Message m;
    size_t pos = sizeof kMagic - 1;
    std::string name, value;
    while (pos < in.size()) {
        if (!S_NextField(in, pos, name, value)) return false;
        if (name == "sender-name") m.senderName = value;
        else if (name == "sender-address") m.senderAddress = value;
        else if (name == "to") m.recipients.push_back(value);
        else if (name == "subject") m.subject = value;
        else if (name == "body") m.hasBody = true, m.body = value;
        else if (name == "date") m.dateReceived = value;
        else if (name == "unread") m.unread = value == "1";
        else if (name == "priority" && !value.empty() && value.size() < 6 &&
                 value.find_first_not_of("0123456789") == std::string::npos)
            m.priority = std::atoi(value.c_str());
        else if (name == "attach-name") m.attachments.push_back({value, {}});
        else if (name == "attach-data" && !m.attachments.empty()) m.attachments.back().bytes = value;
        else return false;
    }
    // Assigned only here, so a refused message leaves the caller's object as it was.
    out = std::move(m);
    return true;
}

}  // namespace mailstore
