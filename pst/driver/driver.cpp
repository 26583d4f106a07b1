// The mail driver's commands. Each prints one line "<command> <status> ..." (and, for messages,
// one line per message), so a scenario's output can be compared as text.
#include "pst/driver/driver.h"

#include "platform/os/os.h"

#include <cstdlib>
#include <map>
#include <ostream>

namespace pstdrive {

// The marker put into the reserved slots, to show that the library leaves them alone.
static int S_ReservedMarker() {
    return -1;
}

// The list's item destroy function hands each message to slot 34 of the library whose list is
// being destroyed (several drivers, each with its own library, may live in one process).
static thread_local PstDestroyElementFn s_destroyElement = nullptr;
static void S_DestroyListedMessage(void* item) {
    // Runs inside HlLstDestroy, so the pointer has to be set on the same thread before the list is
    // destroyed.
    if (s_destroyElement) s_destroyElement(item);
}

struct Driver::Args {
    std::vector<std::string> words;          // positional words after the command
    std::map<std::string, std::string> keys; // key=value words
    // Null means the key was not given, while "worker=" gives an empty string. The pointer refers
    // to the map's own string and is good only while the Args lives unchanged.
    const char* Key(const std::string& key) const {
        auto it = keys.find(key);
        return it == keys.end() ? nullptr : it->second.c_str();
    }
};

// A quote switches quoting on or off and is itself dropped, so it may stand in the middle of a
// word: subject="two words" becomes the single word subject=two words. A quote left open runs to
// the end of the line.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Set even if no character follows, so "" yields an empty word instead of nothing.
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

// Empty parts are dropped: "a,,b," gives a and b, and an empty text gives no parts.
static std::vector<std::string> S_SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty()) parts.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

Driver::~Driver() {
    Close();
}

bool Driver::Load(const std::string& libraryName) {
    void* library = os::LoadLibrary(libraryName);
    if (!library) return false;
    auto init = reinterpret_cast<PstInitFunctionsFn>(os::GetProcAddress(library, "PST_InitFunctions"));
    if (!init) return false;
    // The marks go in before the library fills the table, so that comparing the two slots
    // afterwards shows whether it wrote to them.
    table_.reserved0 = S_ReservedMarker;
    table_.reserved1 = S_ReservedMarker;
    if (init(&table_) != PST_SUCCESS) return false;
    out_ << "load 0 reserved=" << (table_.reserved0 == S_ReservedMarker && table_.reserved1 == S_ReservedMarker ? "kept" : "changed")
         << "\n";
    return true;
}

// Releases both groups of messages the driver holds: those owned through the list and the single
// one from "first" or "next".
void Driver::ReleaseMessages() {
    if (list_) {
        // Set again before each destruction, because another driver on this thread may have left
        // its own library's function here.
        s_destroyElement = table_.DestroyMsgListElement;
        list_ = HlLstDestroy(list_);  // slot 34 releases every listed message
    }
    // These are copies of the handles the list just released, so they are dropped without a second
    // release.
    listed_.clear();
    if (current_) table_.DestroyMsgListElement(current_);
    current_ = nullptr;
}

void Driver::Close() {
    // An empty Init slot means no library has filled the table, so there is nothing to call.
    if (!table_.Init) return;
    // Works from the inside out: messages first, then the inbox, then the session they were
    // obtained through.
    ReleaseMessages();
    if (inbox_) table_.CloseInbox(&inbox_);
    if (session_) table_.Terminate(&session_);
    // Cleared handles let Close run again, as happens when the destructor follows a "logoff".
    inbox_ = session_ = nullptr;
}

bool Driver::RunScenario(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        if (!Run(line)) return false;
    return true;
}

// The return value tells only whether the line could be understood. A mail operation that fails
// prints its status and still returns true, so a scenario can go on past it.
bool Driver::Run(const std::string& line) {
    std::vector<std::string> words = SplitWords(line);
    // Blank lines and lines starting with "#" count as run, even before a library is loaded.
    if (words.empty() || words[0][0] == '#') return true;
    if (!table_.Init) return false;
    Args a;
    for (size_t i = 1; i < words.size(); ++i) {
        // Splits at the first "=", so text=a=b gives the key text and the value a=b. A word
        // holding "=" is not counted as positional, and a repeated key keeps its last value.
        size_t eq = words[i].find('=');
        if (eq == std::string::npos) a.words.push_back(words[i]);
        else a.keys[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
    const std::string& command = words[0];
    if (command == "logon") return Logon(a);
    if (command == "logoff") {
        Close();
        out_ << "logoff 0\n";
        return true;
    }
    if (command == "send") return Send(a);
    if (command == "list") return List();
    if (command == "first" || command == "next") return Retrieve(command == "first");
    if (command == "newmail") return NewMail();
    if (command == "verify") return Verify(a);
    if (command == "text" || command == "attachment" || command == "read" || command == "status" ||
        command == "delete" || command == "date")
        return ForMessage(a, command);
    return false;
}

bool Driver::Logon(const Args& a) {
    if (a.words.empty()) return false;
    // A new logon ends the previous session first, since session_ and inbox_ hold one handle each.
    Close();
    const char* password = a.words.size() > 1 ? a.words[1].c_str() : "";
    int status = table_.Init(&session_, "", a.words[0].c_str(), a.words[0].c_str(), password);
    out_ << "logon " << status;
    if (status == PST_SUCCESS) {
        char user[PST_USER_ID_SIZE];
        // The user buffer is filled and printed only after a successful logon.
        table_.GetUserID(&session_, user);
        out_ << " user=" << user;
    }
    out_ << "\n";
    return true;
}

bool Driver::Send(const Args& a) {
    PstHandle message = nullptr;
    int status = table_.CreateMessage(&session_, &message);
    // Keeps the first failure. The library call is evaluated as the argument, so later calls are
    // still made, but their results no longer replace the status.
    auto step = [&](int result) {
        if (status == PST_SUCCESS) status = result;
    };
    if (status == PST_SUCCESS) {
        const char* subject = a.Key("subject");
        // Absent worker, workername and app keys are passed as null, whereas an absent subject is
        // passed as empty text.
        step(table_.SetSubject(&message, subject ? subject : "", a.Key("worker"), a.Key("workername"), a.Key("app")));
        if (a.Key("sender")) step(table_.SetSender(&message, a.Key("sender")));
        if (a.Key("priority")) step(table_.SetPriority(&message, std::atoi(a.Key("priority"))));
        if (a.Key("text")) step(table_.SetText(&message, a.Key("text")));
        for (const auto& file : S_SplitCommas(a.Key("attach") ? a.Key("attach") : ""))
            step(table_.SetAttachment(&message, file.c_str()));
        for (const auto& to : S_SplitCommas(a.Key("to") ? a.Key("to") : "")) step(table_.AddRecipient(&message, to.c_str()));
        step(table_.SendMessage(&message));
    }
    // The message is freed whether or not the sending succeeded.
    if (message) table_.FreeMessage(&message);
    out_ << "send " << status << "\n";
    return true;
}

bool Driver::EnsureInbox() {
    // Opens the inbox at the first command that needs it; later commands reuse the handle until
    // Close. A failed opening is tried again by the next such command.
    return inbox_ || table_.OpenInbox(&session_, &inbox_, "Inbox") == PST_SUCCESS;
}

bool Driver::List() {
    // This also drops the message of the last "first" or "next", so number 0 refers to nothing
    // until one of them runs again.
    ReleaseMessages();
    int status = EnsureInbox() ? PST_SUCCESS : PST_FAILURE;
    if (status == PST_SUCCESS) {
        list_ = HlLstCreate();
        // From here the list owns its messages, and destroying it releases them through the
        // library.
        HlLstSetDestroyFunc(list_, S_DestroyListedMessage);
        status = table_.GetHLMessages(&inbox_, &list_);
        // Copies the handles so that messages can be reached by number; ownership stays with the
        // list.
        for (void* item = HlLstGetFirst(list_); item; item = HlLstGetNext(list_)) listed_.push_back(item);
    }
    out_ << "list " << status << " count=" << listed_.size() << "\n";
    for (size_t i = 0; i < listed_.size(); ++i) PrintMessage("message " + std::to_string(i + 1), listed_[i]);
    return true;
}

bool Driver::Retrieve(bool first) {
    // Only the single current message is replaced; the numbered messages of the last "list" stay
    // usable.
    if (current_) table_.DestroyMsgListElement(current_);
    current_ = nullptr;
    int status = EnsureInbox() ? PST_SUCCESS : PST_FAILURE;
    if (status == PST_SUCCESS) status = first ? table_.GetFirstMessage(&inbox_, &current_) : table_.GetNextMessage(&inbox_, &current_);
    out_ << (first ? "first " : "next ") << status << (current_ ? "" : " none") << "\n";
    if (current_) PrintMessage("message 0", current_);
    return true;
}

bool Driver::NewMail() {
    // If the inbox cannot be opened the library is not asked, and the line shows flag=-1 count=-1.
    int flag = -1, count = -1;
    int status = EnsureInbox() ? table_.NewMail(&session_, &inbox_, "Inbox", &flag, &count) : PST_FAILURE;
    out_ << "newmail " << status << " flag=" << flag << " count=" << count << "\n";
    return true;
}

bool Driver::Verify(const Args& a) {
    if (a.words.empty()) return false;
    HlLst* names = HlLstCreate();
    // The list releases its names with std::free when it is destroyed below.
    HlLstSetDestroyFunc(names, std::free);
    int status = table_.VerifyRecipient(&session_, a.words[0].c_str(), names);
    out_ << "verify " << status;
    for (void* item = HlLstGetFirst(names); item; item = HlLstGetNext(names)) out_ << " name=\"" << static_cast<char*>(item) << "\"";
    out_ << "\n";
    HlLstDestroy(names);
    return true;
}

// Gives the address of the driver's own handle, so a change the library makes through it is kept.
// With three messages listed, 3 gives listed_[2] and 4 gives null. The address holds until the
// next "list" or logoff empties the vector.
PstHandle* Driver::MessageRef(int number) {
    if (number == 0) return current_ ? &current_ : nullptr;
    if (number < 1 || static_cast<size_t>(number) > listed_.size()) return nullptr;
    return &listed_[number - 1];
}

bool Driver::ForMessage(const Args& a, const std::string& command) {
    if (a.words.empty()) return false;
    // A word that does not start with a number reads as 0 and so means the current message.
    PstHandle* ref = MessageRef(std::atoi(a.words[0].c_str()));
    PstHandle none = nullptr;
    if (!ref) ref = &none;  // the library answers a null handle itself
    out_ << command << " ";
    if (command == "text") {
        char text[PST_TEXT_SIZE] = "";
        int status = table_.GetText(ref, text);
        out_ << status << " \"" << text << "\"\n";
    } else if (command == "attachment") {
        // The words are message number, attachment number and file name, in that order.
        if (a.words.size() < 3) return false;
        out_ << table_.GetAttachment(ref, a.words[2].c_str(), std::atoi(a.words[1].c_str())) << "\n";
    } else if (command == "read") {
        out_ << table_.SetMessageAsRead(ref) << "\n";
    } else if (command == "status") {
        int unread = -1;
        int status = table_.GetReadStatus(ref, &unread);
        out_ << status << " unread=" << unread << "\n";
    } else if (command == "delete") {
        out_ << table_.DeleteMessage(ref) << "\n";
    } else {
        // Run passes on only six commands, so "date" is what remains here. The zeroed struct gives
        // defined values to print if the call fills nothing in.
        PstDateTime d{};
        int status = table_.GetDateTime(ref, &d);
        out_ << status << " " << d.year << "/" << d.month << "/" << d.day << " " << d.hour << ":" << d.minute << ":" << d.second
             << " half=" << d.half << "\n";
    }
    return true;
}

// The handle comes by value, so the getters are given the address of a local copy and the driver's
// stored handle cannot change here.
void Driver::PrintMessage(const std::string& label, PstHandle message) {
    char subject[PST_USER_SUBJECT_SIZE], sender[PST_SENDER_SIZE], worker[PST_WORKER_SIZE],
        workerName[PST_WORKER_NAME_SIZE], application[PST_APPLICATION_SIZE];
    // A -1 in the output means the getter left the value as it was.
    int priority = -1, unread = -1, attachments = -1;
    table_.GetSubject(&message, subject);
    table_.GetSender(&message, sender);
    table_.GetWorker(&message, worker);
    table_.GetWorkerName(&message, workerName);
    table_.GetApplication(&message, application);
    table_.GetPriority(&message, &priority);
    table_.GetReadStatus(&message, &unread);
    table_.GetNumAttachments(&message, &attachments);
    out_ << label << " subject=\"" << subject << "\" sender=\"" << sender << "\" worker=\"" << worker
         << "\" workername=\"" << workerName << "\" app=\"" << application << "\" priority=" << priority
         << " unread=" << unread << " attachments=" << attachments << "\n";
}

}  // namespace pstdrive
