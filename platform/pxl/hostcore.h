// The attachments host's request handling, apart from its sockets: a store of files by object
// id (and by identifier, field 3), a check of every request header byte for byte, and one
// session per connection that assembles uploads and serves downloads in blocks.
//
// Function codes: 1, 2 answer 0000; 4, 15 store the file sent in blocks (field 1 of the last
// reply: its new object id; a non-blank field 3 also names it); 9, 10, 11 store likewise and
// answer the last block with the stored bytes as data; 18 (purge) likewise, but answers each id
// of the exchange file "DDDDDDDD" once its file is deleted, or "E0000017" when there is none; 5, 12, 13, 19 return the file of field 1
// (or, when field 1 is blank or "00000000", of field 3) in blocks of the requested size; 7
// deletes the file of field 1, 16 that of field 3; 14 answers 0000 with the object id of field 3
// in field 1, or 0100 when there is none; 17 answers 0000 and ends the session.
// Return codes: 0007 a malformed header, 0015 a bad token, 0017 nothing to delete, 0019 nothing to
// return, 0001 an unknown function code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace pxlhost {

struct Options {
    std::map<std::string, std::string> users;   // user id -> password; empty: tokens not checked
    std::map<int, int> forced;                   // function code -> return code answered instead
    bool refuseTerminate = false;                // answer code 17 with 0003
    std::set<int> dataOn;                        // file-send codes whose every reply also carries data
    std::map<int, int> errorAnswer;              // code 9, 10 or 11 -> place (from 1) of the id whose
                                                 // answer is "E0000010", in the first such file only
    std::string journal;                         // file that gets every request header; empty: none
};

class Store {
public:
    std::string Put(std::string bytes, const std::string& identifier);
    bool Get(const std::string& key, std::shared_ptr<const std::string>* bytes);
    bool Remove(const std::string& key);
    std::string IdOf(const std::string& identifier);
    // True the first time it is asked for the code, false after: one error answer per host run.
    bool TakeErrorAnswer(int code);

private:
    std::set<int> errorAnswered_;
    std::mutex lock_;
    std::map<std::string, std::shared_ptr<const std::string>> files_;
    std::map<std::string, std::string> identifiers_;
    uint32_t next_ = 1;
};

class Session {
public:
    Session(const Options& options, Store& store) : options_(options), store_(store) {}
    // The reply to one request message (any bytes).
    std::string Handle(std::string_view request);
    bool Ended() const { return ended_; }

private:
    std::string Check(std::string_view request);
    std::string Upload(std::string_view request, int code, std::string& data);
    std::string Download(std::string_view request);
    std::string PurgeAnswer(const std::string& ids);
    void Journal(std::string_view request, const std::string& verdict);

    const Options& options_;
    Store& store_;
    std::string upload_;
    uint64_t uploadSize_ = 0;
    bool uploading_ = false;
    std::shared_ptr<const std::string> download_;
    uint64_t downloadAt_ = 0;
    bool ended_ = false;
};

}  // namespace pxlhost
