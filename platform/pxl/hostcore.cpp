// The attachments host's sessions: header checks, the store, uploads and downloads in blocks.
#include "platform/pxl/hostcore.h"

#include <algorithm>
#include <cstdio>

#include "annex/annexqry/wire.h"
#include "platform/os/os.h"

namespace pxlhost {

namespace {

using annexwire::Field;
using annexwire::FieldNumber;

// Answers attachments requests one at a time against an in-memory store of files. Session::Handle
// checks the header, journals the request, checks the token when users are configured, applies
// forced answers and then dispatches by function code: sends go to Upload, receives to Download,
// the rest mostly to the store. Upload and Download keep their progress in the session between
// calls, so the blocks of a file must arrive in order on one session. Sessions on different
// threads can share a Store, whose methods take its lock.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

std::string Digits(const char* format, unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A field of the exact width holding only digits.
bool AllDigits(std::string_view field, size_t width) {
    if (field.size() != width) return false;
    for (char c : field)
        if (c < '0' || c > '9') return false;
    return true;
}

// The reply: the request's header with the given fields replaced, and the data.
struct Reply {
    AnnexQryTransaction t{};
    std::string data;
    std::string Build() {
        annexwire::SetText(t.totalLength, sizeof t.totalLength, Digits("%08llu", annexwire::kHeaderSize + data.size()));
        return annexwire::Pack(t, data);
    }
};

bool IsSendCode(int code) { return code == 4 || code == 15 || code == 9 || code == 10 || code == 11 || code == 18; }
bool IsReceiveCode(int code) { return code == 5 || code == 12 || code == 13 || code == 19; }

}  // namespace

std::string Store::Put(std::string bytes, const std::string& identifier) {
    std::lock_guard<std::mutex> guard(lock_);
    std::string id = Digits("%08llu", next_++);
    files_[id] = std::make_shared<const std::string>(std::move(bytes));
    // A repeated identifier is pointed at the newest file; the earlier one stays stored under its
    // own id.
    if (!identifier.empty()) identifiers_[identifier] = id;
    return id;
}

// Tries the key as an id first and as an identifier second. The shared pointer keeps the bytes
// alive for a download in progress when another session removes the file.
bool Store::Get(const std::string& key, std::shared_ptr<const std::string>* bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = files_.find(key);
    if (it == files_.end()) {
        auto named = identifiers_.find(key);
        if (named == identifiers_.end()) return false;
        it = files_.find(named->second);
        if (it == files_.end()) return false;
    }
    *bytes = it->second;
    return true;
}

bool Store::Remove(const std::string& key) {
    std::lock_guard<std::mutex> guard(lock_);
    if (files_.erase(key)) return true;
    auto named = identifiers_.find(key);
    if (named == identifiers_.end()) return false;
    bool removed = files_.erase(named->second) > 0;
    identifiers_.erase(named);
    return removed;
}

std::string Store::IdOf(const std::string& identifier) {
    std::lock_guard<std::mutex> guard(lock_);
    auto named = identifiers_.find(identifier);
    return named == identifiers_.end() ? std::string() : named->second;
}

// Checks the header byte for byte; the reason it is malformed, or empty.
std::string Session::Check(std::string_view request) {
    if (request.size() < annexwire::kHeaderSize) return "short message";
    if (Field(request, annexwire::kTotalLength) != Digits("%08llu", request.size())) return "total length";
    if (!AllDigits(Field(request, annexwire::kFunctionCode), 2)) return "function code";
    if (Field(request, annexwire::kReturnCode) != "0000") return "return code";
    uint64_t code = 0;
    FieldNumber(Field(request, annexwire::kFunctionCode), &code);
    std::string_view marker = Field(request, annexwire::kBlockMarker);
    if (IsSendCode(static_cast<int>(code))) {
        size_t data = request.size() - annexwire::kHeaderSize;
        if (!AllDigits(Field(request, annexwire::kFileSize), 12)) return "file size";
        // The block size must match the data that came with this message, while the file size is
        // the total over all blocks.
        if (Field(request, annexwire::kBlockSize) != Digits("%06llu", data)) return "block size";
        std::string_view c = Field(request, annexwire::kContinuation);
        // Continuation and marker must agree: 00 with B for a file in one block, 01 with F for the
        // first of several, 02 with a blank for a middle one, 99 with L for the last.
        bool paired = (c == "00" && marker == "B") || (c == "01" && marker == "F") || (c == "02" && marker == " ") ||
                      (c == "99" && marker == "L");
        if (!paired) return "block position";
        if (data > annexwire::kMaxBlock) return "block too large";
    } else if (request.size() != annexwire::kHeaderSize) {
        return "data in a request without a file";
    }
    if (IsReceiveCode(static_cast<int>(code))) {
        if (marker != "B" || !AllDigits(Field(request, annexwire::kBlockSize), 6)) return "block request";
    }
    return {};
}

void Session::Journal(std::string_view request, const std::string& verdict) {
    if (options_.journal.empty()) return;
    // One lock for all sessions, as each connection runs on its own thread and may append to the
    // same file.
    static std::mutex journalLock;
    std::lock_guard<std::mutex> guard(journalLock);
    FILE* f = os::OpenFile(options_.journal, "ab");
    if (!f) return;
    std::string_view header = request.substr(0, std::min(request.size(), annexwire::kHeaderSize));
    // The header is a view without a terminating zero, so its length is passed as the precision.
    std::fprintf(f, "%s|%zu|%.*s\n", verdict.empty() ? "OK" : verdict.c_str(),
                 request.size() > annexwire::kHeaderSize ? request.size() - annexwire::kHeaderSize : size_t{0},
                 static_cast<int>(header.size()), header.data());
    std::fclose(f);
}

std::string Session::Handle(std::string_view request) {
    Reply reply;
    // A request too short for a header is read as blanks, so that the reply still has a full
    // header to carry 0007.
    annexwire::Unpack(request.size() >= annexwire::kHeaderSize ? request : std::string(annexwire::kHeaderSize, ' '),
                      reply.t);
    std::string problem = Check(request);
    Journal(request, problem);
    auto answer = [&](const char* rc) {
        annexwire::SetText(reply.t.returnCode, sizeof reply.t.returnCode, rc);
        return reply.Build();
    };
    if (!problem.empty()) {
        uploading_ = false;
        upload_.clear();
        return answer("0007");
    }
    if (!options_.users.empty()) {
        auto user = options_.users.find(Trimmed(Field(request, annexwire::kUserId)));
        if (user == options_.users.end() ||
            annexwire::DayToken(user->second, user->first, annexwire::LocalDate()) != Field(request, annexwire::kToken))
            return answer("0015");
    }
    uint64_t number = 0;
    FieldNumber(Field(request, annexwire::kFunctionCode), &number);
    int code = static_cast<int>(number);
    // Forced codes are answered before anything is uploaded, downloaded or removed, so a running
    // transfer stays as it was; 17 still ends the session.
    if (auto forced = options_.forced.find(code); forced != options_.forced.end()) {
        if (code == 17) ended_ = true;
        return answer(Digits("%04llu", static_cast<unsigned long long>(forced->second)).c_str());
    }
    std::string field1 = Trimmed(Field(request, annexwire::kField1));
    std::string field3 = Trimmed(Field(request, annexwire::kField3));
    if (IsSendCode(code)) {
        std::string rc = Upload(request, code, reply.data);
        // Upload leaves data empty for a block that is not the last, and otherwise starts it with
        // the new id, which moves to field1. HOSTDATA is added after that, so it is not taken for
        // an id.
        if (rc == "0000" && !reply.data.empty()) {
            annexwire::SetText(reply.t.field1, sizeof reply.t.field1, reply.data.substr(0, 8));
            reply.data.erase(0, 8);
        }
        if (options_.dataOn.count(code)) reply.data += "HOSTDATA";
        return answer(rc.c_str());
    }
    if (IsReceiveCode(code)) {
        std::string result = Download(request);
        if (result.size() < 4) return answer("0019");
        return result;
    }
    switch (code) {
    case 1: case 2: return answer("0000");
    case 7: return answer(store_.Remove(field1) ? "0000" : "0017");
    case 16: return answer(store_.Remove(field3) ? "0000" : "0017");
    case 14: {
        std::string id = store_.IdOf(field3);
        if (id.empty()) return answer("0100");
        annexwire::SetText(reply.t.field1, sizeof reply.t.field1, id);
        return answer("0000");
    }
    case 17:
        ended_ = true;
        return answer(options_.refuseTerminate ? "0003" : "0000");
    default: return answer("0001");
    }
}

// Adds a block to the upload; on the last block stores the file. Puts the new id, followed by
// the stored bytes for the codes that answer with data, into data.
std::string Session::Upload(std::string_view request, int code, std::string& data) {
    std::string_view c = Field(request, annexwire::kContinuation);
    uint64_t size = 0;
    FieldNumber(Field(request, annexwire::kFileSize), &size);
    // 00 and 01 start a file and drop what an unfinished upload left. Any other block must
    // continue a running upload and repeat the same file size.
    if (c == "00" || c == "01") {
        upload_.clear();
        uploadSize_ = size;
        uploading_ = true;
    } else if (!uploading_ || size != uploadSize_) {
        uploading_ = false;
        return "0007";
    }
    upload_.append(request.substr(annexwire::kHeaderSize));
    // Example: a file of 100 bytes in blocks of 60 and 40 holds 60 after 01, then reaches 100 at
    // 99 and is stored. With a second block of 50 the sum of 110 is over the size and is refused
    // here.
    if (upload_.size() > uploadSize_) {
        uploading_ = false;
        return "0007";
    }
    if (c == "01" || c == "02") return "0000";
    uploading_ = false;
    if (upload_.size() != uploadSize_) return "0007";
    bool echo = code == 9 || code == 10 || code == 11;
    // Made before the upload is moved into the store; for code 18 this already deletes the listed
    // files.
    std::string stored = echo ? upload_ : code == 18 ? PurgeAnswer(upload_) : std::string();
    if (auto error = options_.errorAnswer.find(code); echo && error != options_.errorAnswer.end()) {
        // The ids start after 4 bytes and take 8 each: a setting of 2 gives 4 + 1 * 8 = 12, so
        // bytes 12 to 19 are replaced. Settings below 1 count as 1.
        size_t at = 4 + static_cast<size_t>(std::max(error->second - 1, 0)) * 8;
        // The length is tested first, so a file that is too short does not use up the one error
        // answer of its code.
        if (at + 8 <= stored.size() && store_.TakeErrorAnswer(code)) stored.replace(at, 8, "E0000010");
    }
    std::string id = store_.Put(std::move(upload_), Trimmed(Field(request, annexwire::kField3)));
    upload_.clear();
    data = id + stored;
    return "0000";
}

bool Store::TakeErrorAnswer(int code) {
    std::lock_guard<std::mutex> guard(lock_);
    // insert reports true just the first time a code is added, so one upload at most gets the
    // error, even when several sessions ask at once.
    return errorAnswered_.insert(code).second;
}

// A purge exchange file answered in place: each 8-character object id becomes "DDDDDDDD" when
// its file was there and is now deleted, else the error answer "E0000017" (nothing to delete).
std::string Session::PurgeAnswer(const std::string& ids) {
    std::string answer = ids;
    // In a file of 20 bytes the ids stand at 4 and 12; a remainder shorter than 8 stays as it is.
    // Files are deleted along the way, so an id listed twice finds its file already gone.
    for (size_t at = 4; at + 8 <= answer.size(); at += 8)
        answer.replace(at, 8, store_.Remove(Trimmed(std::string_view(ids).substr(at, 8))) ? "DDDDDDDD" : "E0000017");
    return answer;
}

// The next block of the file being returned, as a whole reply; empty when there is no file.
std::string Session::Download(std::string_view request) {
    if (Field(request, annexwire::kContinuation) == "01" || !download_) {
        std::string field1 = Trimmed(Field(request, annexwire::kField1));
        std::string key = field1.empty() || field1 == "00000000" ? Trimmed(Field(request, annexwire::kField3)) : field1;
        download_.reset();
        if (key.empty() || !store_.Get(key, &download_)) return {};
        downloadAt_ = 0;
    }
    uint64_t block = annexwire::kMaxBlock;
    FieldNumber(Field(request, annexwire::kBlockSize), &block);
    if (block == 0 || block > annexwire::kMaxBlock) block = annexwire::kMaxBlock;
    const std::string& bytes = *download_;
    // downloadAt_ never passes the file's size, so the subtraction cannot wrap. With 100 bytes and
    // a block size of 40, the replies carry 40, 40 and 20 bytes, and the third is the last. An
    // empty file gives one reply without data, marked 99.
    uint64_t n = std::min<uint64_t>(block, bytes.size() - downloadAt_);
    Reply reply;
    annexwire::Unpack(request, reply.t);
    reply.data.assign(bytes, downloadAt_, n);
    downloadAt_ += n;
    bool last = downloadAt_ >= bytes.size();
    // Requests carry back the continuation of the reply before, so only "01" from the client
    // starts a file anew and every block before the last is answered "02".
    annexwire::SetText(reply.t.continuation, sizeof reply.t.continuation, last ? "99" : "02");
    annexwire::SetText(reply.t.fileSize, sizeof reply.t.fileSize, Digits("%012llu", bytes.size()));
    annexwire::SetText(reply.t.blockSize, sizeof reply.t.blockSize, Digits("%06llu", n));
    annexwire::SetText(reply.t.returnCode, sizeof reply.t.returnCode, "0000");
    // Released only now, because `bytes` refers to the string it holds. The next receive request
    // then looks a file up again.
    if (last) download_.reset();
    return reply.Build();
}

}  // namespace pxlhost
