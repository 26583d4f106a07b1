// The address book of the Notes client stand-in: Person documents in "names.nsf" of a server,
// looked up by full or short name, and the lookup buffer read name by name and match by match.
#include "platform/notes/notesapi_internal.h"

#include "platform/os/os.h"
#include "platform/os/utf8.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

using namespace notesapi;

extern "C" {

// Looks a name up in a server's address book and lets the caller walk through the result.
// NtNameLookup copies the wanted items of matching Person documents into a LookupBuffer behind a
// handle; NtLock turns the handle into a pointer, NtNameNext and NtMatchNext step on from it, and
// NtMatchText copies out one value. The stepping functions work on bare pointers without the lock,
// so these hold only until OSMemFree destroys the buffer; NtUnlock merely checks the handle.
// NtStandInAddPerson sets up the book, mail file and "mail.box" that lookup and routing use.
NtStatus NtNameLookup(const char* server, uint16_t flags, const char* nameSpace, const char* name,
                      const char* const* items, uint16_t itemCount, NtHandle* buffer) {
    std::string itemList;
    for (uint16_t i = 0; items && i < itemCount; ++i) itemList += std::string(" ") + (items[i] ? items[i] : "");
    NT_ENTER("NtNameLookup", std::string(server ? server : "") + " " + std::to_string(flags) + " " +
                                 (nameSpace ? nameSpace : "") + " " + (name ? name : "") + itemList);
    if (!st.running) return NT_NOT_STARTED;
    if (!server || !nameSpace || !name || !buffer || (itemCount && !items)) return NT_BAD_HANDLE;
    if (std::strcmp(nameSpace, "$Users") != 0) return NT_NAME_NOT_FOUND;
    if (!os::FileExists(notes::DatabaseFile(server, "names.nsf"))) return NT_FILE_NOT_FOUND;
    LookupBuffer result;
    LookupBuffer::Name entry;
    for (const auto& person : S_People(server)) {
        std::string full, shortName;
        for (const auto& [n, v] : person) {
            if (n == "FullName") full = v;
            if (n == "ShortName") shortName = v;
        }
        // The whole full or short name must match, without regard to case.
        if (::strcasecmp(full.c_str(), name) != 0 && ::strcasecmp(shortName.c_str(), name) != 0) continue;
        LookupBuffer::Match match;
        // Item names are compared with case. An item the person lacks gets no entry, and
        // NtMatchText then returns 0 for it.
        for (uint16_t i = 0; i < itemCount; ++i)
            for (const auto& [n, v] : person)
                if (items[i] && n == items[i]) match.items[n].push_back(v);
        entry.matches.push_back(std::move(match));
    }
    // The name gets its entry even without a match, so an unknown person is a success whose first
    // NtMatchNext returns null.
    result.names.push_back(std::move(entry));
    *buffer = S_Add(st, std::move(result));
    return 0;
}

const void* NtLock(NtHandle buffer) {
    notesapi::State& st = notesapi::S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "NtLock", "");
    // Null for an unknown handle or one of another kind.
    return S_Get<LookupBuffer>(st, buffer);
}

const void* NtNameNext(const void* locked, const void* previous) {
    auto* buffer = static_cast<const LookupBuffer*>(locked);
    if (!buffer || buffer->names.empty()) return nullptr;
    if (!previous) return &buffer->names.front();
    auto* prev = static_cast<const LookupBuffer::Name*>(previous);
    // The position comes from pointer distance, so previous must be an element of this very
    // buffer. With one name, the step from index 0 gives 1, which is past the end, and the walk
    // stops with null.
    size_t next = static_cast<size_t>(prev - buffer->names.data()) + 1;
    return next < buffer->names.size() ? &buffer->names[next] : nullptr;
}

const void* NtMatchNext(const void* name, const void* previous) {
    auto* entry = static_cast<const LookupBuffer::Name*>(name);
    if (!entry || entry->matches.empty()) return nullptr;
    if (!previous) return &entry->matches.front();
    auto* prev = static_cast<const LookupBuffer::Match*>(previous);
    size_t next = static_cast<size_t>(prev - entry->matches.data()) + 1;
    return next < entry->matches.size() ? &entry->matches[next] : nullptr;
}

uint16_t NtMatchText(const void* match, const char* item, uint16_t valueIndex, char* out, uint16_t size) {
    auto* m = static_cast<const LookupBuffer::Match*>(match);
    if (!out || size == 0) return 0;
    // Set first, so a missing match, item or value leaves an empty text.
    out[0] = '\0';
    if (!m || !item) return 0;
    auto it = m->items.find(item);
    if (it == m->items.end() || valueIndex >= it->second.size()) return 0;
    return static_cast<uint16_t>(os::Utf8CopyTo(out, size, it->second[valueIndex]));
}

NtStatus NtUnlock(NtHandle buffer) {
    NT_ENTER("NtUnlock", "");
    return S_Get<LookupBuffer>(st, buffer) ? 0 : NT_BAD_HANDLE;
}

int NtStandInAddPerson(const char* server, const char* fullName, const char* shortName, const char* mailFile) {
    if (!server || !fullName || !shortName || !mailFile) return 0;
    std::string bookFile = notes::DatabaseFile(server, "names.nsf");
    std::string mailPath = notes::DatabaseFile(server, mailFile);
    if (bookFile.empty() || mailPath.empty()) return 0;
    std::unique_ptr<notes::Database> book, mail;
    // An existing book is opened and added to; it is created only when opening fails.
    if (notes::Database::Open(bookFile, book) != notes::Result::Ok &&
        notes::Database::Create(bookFile, "Address book", book) != notes::Result::Ok)
        return 0;
    if (book->CreateNote({{"Form", kPersonForm}, {"FullName", fullName}, {"ShortName", shortName},
                          {"MailServer", server}, {"MailFile", mailFile}, {"MailAddress", ""}},
                         nullptr) != notes::Result::Ok)
        return 0;
    // An existing mail file keeps its notes; a new one gets its "$Inbox" at once.
    if (!os::FileExists(mailPath)) {
        if (notes::Database::Create(mailPath, fullName, mail) != notes::Result::Ok) return 0;
        S_Folder(*mail, "$Inbox", true);
    }
    std::string boxFile = notes::DatabaseFile(server, "mail.box");
    std::unique_ptr<notes::Database> box;
    // NSFNoteUpdate routes what is saved in this file, so the server needs it before anyone can
    // send.
    if (!os::FileExists(boxFile) && notes::Database::Create(boxFile, "Outgoing mail", box) != notes::Result::Ok) return 0;
    return 1;
}

}  // extern "C"
