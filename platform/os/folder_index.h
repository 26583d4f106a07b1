// The caseless lookup's index of folder listings: one listing per folder, read once and then kept
// current from the kernel's change notices, so looking up many new names in one folder does not
// read the folder again for each of them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace os {

class FolderIndex {
public:
    // The one index of the process.
    static FolderIndex& Shared();

    // The entry of dir whose name equals name without regard to (ASCII) letter case; empty when
    // there is none or the folder cannot be read. *isFolder, when given, tells whether dir is a
    // folder at all.
    std::string FindCaseless(const std::string& dir, const std::string& name, bool* isFolder = nullptr);

    // Number of full folder listings read so far (each lookup that could not use the index).
    size_t Listings();

private:
    struct Folder {
        dev_t device = 0;
        ino_t inode = 0;
        std::unordered_multimap<std::string, std::string> names;  // lower-case name -> name
    };

    bool Usable();
    void Drain();
    void DropAll();
    void DropFolder(int watch);
    Folder* Indexed(const std::string& dir, dev_t device, ino_t inode);
    std::string Scan(const std::string& dir, const std::string& name, Folder* into);

    std::mutex lock_;
    bool started_ = false;  // notices asked for (again in a forked child, which starts its own)
    int notices_ = -1;  // the change-notice descriptor; -1 when notices are not available
    std::unordered_map<int, Folder> folders_;   // by watch
    std::unordered_map<std::string, int> watches_;  // folder path -> watch
    std::unordered_set<std::string> firstLooks_;    // folders read once before notices were asked for
    size_t listings_ = 0;
};

}  // namespace os
