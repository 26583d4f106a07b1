// Notes of the Notes client stand-in: composing a message (header items, body, name lists,
// attachments), saving it (a message saved in "mail.box" is routed at once), opening, reading,
// deleting notes, writing a body to a text file and extracting attachments.
#include "platform/notes/notesapi_internal.h"

#include "platform/os/os.h"
#include "platform/os/utf8.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace notesapi;

namespace notesapi {

// Composes, saves, routes and reads notes. A new message is an OpenNote in memory: items, name
// lists and body are copied into it, while attachments stay paths until NSFNoteUpdate writes
// everything in one transaction. In "mail.box" the update goes on to S_Route, which finds each
// recipient in the address book and has S_DeliverCopy write into that person's mail file. An
// opened note holds a copy of its items, but its attachments are read through the database handle,
// which must still be open. Lists are kept as text: note ids with commas, names with line breaks.
std::vector<NtNoteId> S_Ids(const std::string& list) {
    std::vector<NtNoteId> ids;
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = list.find(',', start);
        std::string part = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Empty parts are dropped: "12,,7" gives 12 and 7, and an empty text gives no ids.
        if (!part.empty()) ids.push_back(static_cast<NtNoteId>(std::strtoul(part.c_str(), nullptr, 10)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

// The reverse of S_Ids, keeping the order: 12 and 7 become "12,7".
std::string S_IdText(const std::vector<NtNoteId>& ids) {
    std::string text;
    for (NtNoteId id : ids) {
        if (!text.empty()) text += ',';
        text += std::to_string(id);
    }
    return text;
}

// Titles are compared with case, and the first folder that fits is taken.
int32_t S_Folder(notes::Database& db, const std::string& title, bool create) {
    for (int32_t id : db.NoteIds(kFolderForm))
        if (db.GetItem(id, "$Title").value_or("") == title) return id;
    if (!create) return 0;
    int32_t id = 0;
    db.CreateNote({{"Form", kFolderForm}, {"$Title", title}, {"$Members", ""}}, &id);
    return id;
}

// Adds a note to a folder: the folder note is written again with the longer member list.
static void S_AddToFolder(notes::Database& db, const std::string& title, int32_t noteId) {
    int32_t folder = S_Folder(db, title, true);
    // The members must be read before the folder note is deleted below. Its replacement may have
    // another id, so an id from S_Folder should not be kept across this call.
    std::vector<NtNoteId> members = S_Ids(db.GetItem(folder, "$Members").value_or(""));
    members.push_back(static_cast<NtNoteId>(noteId));
    db.DeleteNote(folder);
    db.CreateNote({{"Form", kFolderForm}, {"$Title", title}, {"$Members", S_IdText(members)}}, nullptr);
}

// Reads the whole book on each call, so people added meanwhile are found. A book that cannot be
// opened looks like an empty one.
std::vector<notes::Items> S_People(const std::string& server) {
    std::vector<notes::Items> people;
    std::unique_ptr<notes::Database> book;
    if (notes::Database::Open(notes::DatabaseFile(server, "names.nsf"), book) != notes::Result::Ok) return people;
    for (int32_t id : book->NoteIds(kPersonForm)) people.push_back(book->GetItems(id));
    return people;
}

// An absent item and an empty one both give an empty text.
static std::string S_ItemOf(const notes::Items& items, const char* name) {
    for (const auto& [n, v] : items)
        if (n == name) return v;
    return {};
}

// Empty parts are left out, so a blank line in "Recipients" is not taken for a person.
static std::vector<std::string> S_Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t at = text.find(sep, start);
        std::string part = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!part.empty()) parts.push_back(part);
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// One recipient's copy: the stamped note, its attachments and its place in "$Inbox", in one
// transaction of the mail file, so another process routing to it meanwhile cannot interleave.
// A test can make the copy of an attachment fail through NtStandInInject("RouteAttachment", ...).
static notes::Result S_DeliverCopy(State& st, notes::Database& mailFile, const notes::Items& stamped,
                                   const Attachments& files) {
    if (mailFile.Begin() != notes::Result::Ok) return notes::Result::StoreFailed;
    int32_t final = 0;
    notes::Result r = mailFile.CreateNote(stamped, &final);
    for (const auto& [name, path] : files) {
        // Once a step has failed, the rest of the loop does nothing. S_Injected is asked only
        // while all is well, so attachments skipped after a failure do not use up the injection's
        // count.
        if (r == notes::Result::Ok && S_Injected(st, "RouteAttachment")) r = notes::Result::FileRead;
        if (r == notes::Result::Ok) r = mailFile.AttachFile(final, name, path);
    }
    if (r != notes::Result::Ok) {
        // Takes back the note together with the attachments already added, so no partial copy
        // remains in the mail file.
        mailFile.Rollback();
        return r;
    }
    // Done before the commit, so the note and its place in the folder are stored together.
    S_AddToFolder(mailFile, "$Inbox", final);
    return mailFile.Commit();
}

bool S_Route(State& st, const std::string& server, notes::Database& mailBox, int32_t noteId, const Attachments& files) {
    notes::Items items = mailBox.GetItems(noteId);
    std::vector<std::string> recipients = S_Split(S_ItemOf(items, "Recipients"), '\n');
    // The sender is the client's user, whatever the From item says.
    std::string user;
    {
        // Only the name in the ID file is needed here, not its password. If it cannot be read,
        // user stays empty and the copies carry an empty From.
        std::string keyFile;
        std::vector<std::string> lines;
        if (S_Setting(st, "KeyFilename", keyFile) && os::IsSafeName(keyFile, 255) &&
            os::ReadLines(os::JoinPath(os::JoinPath(notes::DataRoot(), "ids"), keyFile), lines) && !lines.empty())
            user = lines[0];
    }
    std::string now = S_Now();
    // Without recipients nothing counts as delivered, so the note stays in the box; the result is
    // still true, since no copy failed.
    bool allDelivered = !recipients.empty();
    bool copiesWritten = true;
    for (const auto& name : recipients) {
        const notes::Items* person = nullptr;
        // person points into this list, so the list must live as long as the pointer is used.
        std::vector<notes::Items> people = S_People(server);
        for (const auto& p : people)
            if (::strcasecmp(S_ItemOf(p, "FullName").c_str(), name.c_str()) == 0 ||
                ::strcasecmp(S_ItemOf(p, "ShortName").c_str(), name.c_str()) == 0)
                person = &p;
        std::unique_ptr<notes::Database> mailFile;
        if (!person || notes::Database::Open(notes::DatabaseFile(server, S_ItemOf(*person, "MailFile")), mailFile) !=
                           notes::Result::Ok) {
            // An unknown recipient or a mail file that does not open keeps the note in the box,
            // but does not make the sender's save fail.
            allDelivered = false;
            continue;
        }
        notes::Items stamped;
        // The three items are taken out and added anew, so each is there once with the value set
        // here. All others, "Recipients" included, are copied as they are.
        for (const auto& item : items)
            if (item.first != "From" && item.first != "DeliveredDate" && item.first != "PostedDate")
                stamped.push_back(item);
        stamped.emplace_back("From", user);
        stamped.emplace_back("PostedDate", now);
        stamped.emplace_back("DeliveredDate", now);
        if (S_DeliverCopy(st, *mailFile, stamped, files) != notes::Result::Ok) {
            // The loop goes on, so one failed copy does not keep the message from the remaining
            // recipients.
            allDelivered = false;
            copiesWritten = false;
        }
    }
    // With one recipient served and a second unknown, the first has the copy, the note stays in
    // the box and the result is true.
    if (allDelivered) mailBox.DeleteNote(noteId);
    return copiesWritten;
}

// A new message's item, replacing an earlier one of that name.
static void S_SetItem(OpenNote& note, const std::string& name, const std::string& value) {
    // The value is changed in place, so the item keeps its position and the name stays unique.
    for (auto& item : note.items)
        if (item.first == name) {
            item.second = value;
            return;
        }
    note.items.emplace_back(name, value);
}

}  // namespace notesapi

extern "C" {

NtStatus NtCreateMessage(NtHandle db, NtHandle* note) {
    NT_ENTER("NtCreateMessage", "");
    if (!S_Get<OpenDatabase>(st, db) || !note) return NT_BAD_HANDLE;
    OpenNote n;
    // The handle is kept, not a pointer: if the database is closed meanwhile, the later lookup
    // fails cleanly instead of reaching a destroyed object.
    n.db = db;
    n.items = {{"Form", "Memo"}, {"ComposedDate", S_Now()}};
    *note = S_Add(st, std::move(n));
    return 0;
}

NtStatus NtAddHeaderText(NtHandle note, uint16_t item, const char* text, uint16_t length) {
    // Stops at length or at an earlier end mark, so the text needs no end mark within length.
    std::string value = text ? std::string(text, strnlen(text, length)) : "";
    NT_ENTER("NtAddHeaderText", std::to_string(item) + " " + value);
    OpenNote* n = S_Get<OpenNote>(st, note);
    if (!n || !text || (item != NT_HEADER_FROM && item != NT_HEADER_SUBJECT)) return NT_BAD_HANDLE;
    // A From given here is kept in the saved note, but S_Route replaces it in the delivered
    // copies.
    S_SetItem(*n, item == NT_HEADER_FROM ? "From" : "Subject", value);
    return 0;
}

NtStatus NSFItemSetText(NtHandle note, const char* item, const char* text, uint16_t length) {
    std::string value = text ? std::string(text, strnlen(text, length)) : "";
    NT_ENTER("NSFItemSetText", std::string(item ? item : "") + " " + value);
    OpenNote* n = S_Get<OpenNote>(st, note);
    if (!n || !item || !text) return NT_BAD_HANDLE;
    // Also changes an opened note, though only in memory: NSFNoteUpdate does not write notes that
    // have an id.
    S_SetItem(*n, item, value);
    return 0;
}

NtStatus NtBodyCreate(NtHandle* body) {
    NT_ENTER("NtBodyCreate", "");
    if (!body) return NT_BAD_HANDLE;
    *body = S_Add(st, Body{});
    return 0;
}

NtStatus NtBodyAppendLine(NtHandle body, const char* text, uint16_t length) {
    NT_ENTER("NtBodyAppendLine", std::to_string(length));
    Body* b = S_Get<Body>(st, body);
    if (!b || !text) return NT_BAD_HANDLE;
    // The break goes between lines, not after the last: "a" and "b" give "a\nb".
    if (!b->text.empty()) b->text += "\n";
    b->text.append(text, strnlen(text, length));
    return 0;
}

NtStatus NtBodyAddToMessage(NtHandle note, NtHandle body) {
    NT_ENTER("NtBodyAddToMessage", "");
    OpenNote* n = S_Get<OpenNote>(st, note);
    Body* b = S_Get<Body>(st, body);
    if (!n || !b) return NT_BAD_HANDLE;
    S_SetItem(*n, "Body", b->text);
    // On success the body is used up and its handle is gone, so the caller must not free it again.
    // After an error it still belongs to the caller.
    S_Remove(st, body);
    return 0;
}

NtStatus NtNameListAllocate(NtHandle* list) {
    NT_ENTER("NtNameListAllocate", "");
    if (!list) return NT_BAD_HANDLE;
    *list = S_Add(st, NameList{});
    return 0;
}

NtStatus NtNameListAdd(NtHandle list, const char* name, uint16_t length) {
    std::string value = name ? std::string(name, strnlen(name, length)) : "";
    NT_ENTER("NtNameListAdd", value);
    NameList* l = S_Get<NameList>(st, list);
    if (!l || !name) return NT_BAD_HANDLE;
    // A name list keeps one name per line, so a line break cannot be part of a name.
    if (value.find_first_of("\r\n") != std::string::npos) return NT_BAD_HANDLE;
    l->names.push_back(value);
    return 0;
}

// Replaces the whole item with the list's names, one per line; S_Route splits them again. Unlike a
// body, the list is not used up: it can serve for both SendTo and Recipients, and the caller has
// to free it.
static NtStatus S_AddList(State& st, NtHandle note, NtHandle list, const char* item) {
    OpenNote* n = S_Get<OpenNote>(st, note);
    NameList* l = S_Get<NameList>(st, list);
    if (!n || !l) return NT_BAD_HANDLE;
    std::string joined;
    for (const auto& name : l->names) joined += (joined.empty() ? "" : "\n") + name;
    S_SetItem(*n, item, joined);
    return 0;
}

NtStatus NtAddSendTo(NtHandle note, NtHandle list) {
    NT_ENTER("NtAddSendTo", "");
    return S_AddList(st, note, list, "SendTo");
}

// Delivery follows this item alone; SendTo is stored with the message but brings it to nobody.
NtStatus NtAddRecipients(NtHandle note, NtHandle list) {
    NT_ENTER("NtAddRecipients", "");
    return S_AddList(st, note, list, "Recipients");
}

NtStatus NSFNoteAttachFile(NtHandle note, const char* item, const char* path, const char* name) {
    NT_ENTER("NSFNoteAttachFile", std::string(item ? item : "") + " " + (path ? path : "") + " " + (name ? name : ""));
    OpenNote* n = S_Get<OpenNote>(st, note);
    if (!n || !item || !path || !name || std::strcmp(item, "$FILE") != 0) return NT_BAD_HANDLE;
    // Only the file's presence is checked here. Its content is read on saving, and again for each
    // delivered copy, so the file must stay in place until NSFNoteUpdate returns.
    if (!os::FileExists(path) || os::IsDirectory(path)) return NT_FILE_NOT_FOUND;
    n->files.emplace_back(name, os::ResolvePath(path));
    return 0;
}

NtStatus NSFNoteUpdate(NtHandle note, uint16_t flags) {
    NT_ENTER("NSFNoteUpdate", std::to_string(flags));
    OpenNote* n = S_Get<OpenNote>(st, note);
    OpenDatabase* d = n ? S_Get<OpenDatabase>(st, n->db) : nullptr;
    if (!n || !d) return NT_BAD_HANDLE;
    // This also makes a second update of a saved message a success without effect, so it is not
    // sent twice.
    if (n->id != 0) return 0;   // opened notes are read only here
    if (d->db->Begin() != notes::Result::Ok) return NT_FILE_WRITE;
    int32_t id = 0;
    bool ok = d->db->CreateNote(n->items, &id) == notes::Result::Ok;
    // After the first failure the remaining files are skipped, and the rollback below removes the
    // note as well.
    for (const auto& [name, path] : n->files)
        ok = ok && d->db->AttachFile(id, name, path) == notes::Result::Ok;
    if (!ok) {
        d->db->Rollback();
        return NT_FILE_WRITE;
    }
    if (d->db->Commit() != notes::Result::Ok) return NT_FILE_WRITE;
    // Set before routing: if S_Route then reports a failure, the message is already saved, and
    // calling the update again does not repeat the delivery.
    n->id = static_cast<NtNoteId>(id);
    // Must follow the commit, since S_Route reads the stored note and may delete it from the box.
    // The file name is compared without regard to case.
    if (::strcasecmp(d->file.c_str(), "mail.box") == 0 && !S_Route(st, d->server, *d->db, id, n->files))
        return NT_FILE_WRITE;
    return 0;
}

NtStatus NSFNoteClose(NtHandle note) {
    NT_ENTER("NSFNoteClose", "");
    if (!S_Get<OpenNote>(st, note)) return NT_BAD_HANDLE;
    // A message that was never saved is lost with its handle.
    S_Remove(st, note);
    return 0;
}

NtStatus NSFNoteOpen(NtHandle db, NtNoteId id, uint16_t flags, NtHandle* note) {
    NT_ENTER("NSFNoteOpen", std::to_string(id) + " " + std::to_string(flags));
    OpenDatabase* d = S_Get<OpenDatabase>(st, db);
    if (!d || !note) return NT_BAD_HANDLE;
    if (!d->db->NoteExists(static_cast<int32_t>(id))) return NT_NOTE_NOT_FOUND;
    OpenNote n;
    n.db = db;
    n.id = id;
    // The items are copied now, so later changes in the database do not show in this handle.
    n.items = d->db->GetItems(static_cast<int32_t>(id));
    *note = S_Add(st, std::move(n));
    return 0;
}

NtStatus NSFNoteDelete(NtHandle db, NtNoteId id, uint16_t flags) {
    NT_ENTER("NSFNoteDelete", std::to_string(id) + " " + std::to_string(flags));
    OpenDatabase* d = S_Get<OpenDatabase>(st, db);
    if (!d) return NT_BAD_HANDLE;
    // Handles already open on the note keep their copied items.
    return d->db->DeleteNote(static_cast<int32_t>(id)) == notes::Result::Ok ? 0 : NT_NOTE_NOT_FOUND;
}

NtStatus NSFItemInfo(NtHandle note, const char* item, uint32_t* blockId) {
    NT_ENTER("NSFItemInfo", item ? item : "");
    OpenNote* n = S_Get<OpenNote>(st, note);
    if (!n || !item) return NT_BAD_HANDLE;
    // Attachments are not among the note's items, so "$FILE" is answered from the store, which
    // needs the database handle to be open still.
    if (std::strcmp(item, "$FILE") == 0) {
        OpenDatabase* d = S_Get<OpenDatabase>(st, n->db);
        if (!d || d->db->AttachmentNames(static_cast<int32_t>(n->id)).empty()) return NT_ITEM_NOT_FOUND;
        if (blockId) *blockId = 0;
        return 0;
    }
    for (const auto& i : n->items)
        if (i.first == item) return 0;
    return NT_ITEM_NOT_FOUND;
}

// Returns the length and not a status, so no injected status is asked for. 0 can mean an empty or
// an absent item; NSFItemInfo tells the two apart.
uint16_t NSFItemGetText(NtHandle note, const char* item, char* buffer, uint16_t size) {
    notesapi::State& st = notesapi::S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "NSFItemGetText", item ? item : "");
    OpenNote* n = S_Get<OpenNote>(st, note);
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    if (!n || !item) return 0;
    for (const auto& i : n->items)
        if (i.first == item) {
            return static_cast<uint16_t>(os::Utf8CopyTo(buffer, size, i.second));
        }
    return 0;
}

NtStatus NtBodyToFile(NtHandle note, const char* item, const char* path, uint16_t lineLength, const char* delimiter,
                      uint16_t convertTabs) {
    NT_ENTER("NtBodyToFile", std::string(item ? item : "") + " " + (path ? path : "") + " " + std::to_string(lineLength) +
                                 " [" + (delimiter ? delimiter : "") + "] " + std::to_string(convertTabs));
    OpenNote* n = S_Get<OpenNote>(st, note);
    if (!n || !item || !path || !delimiter) return NT_BAD_HANDLE;
    const std::string* body = nullptr;
    for (const auto& i : n->items)
        if (i.first == item) body = &i.second;
    if (!body) return NT_ITEM_NOT_FOUND;
    // Paragraph ends become the delimiter; tabs become blanks when asked.
    std::string text;
    for (size_t i = 0; i < body->size(); ++i) {
        char c = (*body)[i];
        // The "\r" of a "\r\n" pair is skipped, so the pair yields one delimiter. With delimiter
        // "|" and convertTabs set, "a\r\nb\tc" becomes "a|b c".
        if (c == '\r' && i + 1 < body->size() && (*body)[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r') text += delimiter;
        else if (c == '\t' && convertTabs) text += ' ';
        else text += c;
    }
    return os::WriteWholeFile(path, text) ? 0 : NT_FILE_WRITE;
}

NtStatus NtFindAttachment(NtHandle note, uint16_t index, uint32_t* attachment) {
    NT_ENTER("NtFindAttachment", std::to_string(index));
    OpenNote* n = S_Get<OpenNote>(st, note);
    OpenDatabase* d = n ? S_Get<OpenDatabase>(st, n->db) : nullptr;
    if (!n || !d || !attachment) return NT_BAD_HANDLE;
    // Counted from 0: with two attachments, 0 and 1 are found and 2 ends the caller's loop. The
    // number handed back is the index itself, and NtExtractAttachment takes it as such.
    if (index >= d->db->AttachmentNames(static_cast<int32_t>(n->id)).size()) return NT_NO_SUCH_ATTACHMENT;
    *attachment = index;
    return 0;
}

NtStatus NtExtractAttachment(NtHandle note, uint32_t attachment, const char* path) {
    NT_ENTER("NtExtractAttachment", std::to_string(attachment) + " " + (path ? path : ""));
    OpenNote* n = S_Get<OpenNote>(st, note);
    OpenDatabase* d = n ? S_Get<OpenDatabase>(st, n->db) : nullptr;
    if (!n || !d || !path) return NT_BAD_HANDLE;
    auto names = d->db->AttachmentNames(static_cast<int32_t>(n->id));
    // Checked again, because the number comes from the caller and the note's attachments may have
    // changed since NtFindAttachment.
    if (attachment >= names.size()) return NT_NO_SUCH_ATTACHMENT;
    // Attachments of one name are told apart by their place among the note's attachments.
    return d->db->ExtractFileAt(static_cast<int32_t>(n->id), attachment, os::ResolvePath(path)) == notes::Result::Ok
               ? 0
               : NT_FILE_WRITE;
}

NtStatus NtTimeToLocal(const NtTimeDate* time, NtLocalTime* local) {
    NT_ENTER("NtTimeToLocal", "");
    if (!time || !local) return NT_BAD_HANDLE;
    // Undoes the packing of S_ParseTime: 20240305 gives 2024, then 202403 % 100 = 3, then 5;
    // 140709 gives 14, 7 and 9. Nothing is checked for range, so a date of 0 gives year, month and
    // day 0.
    local->year = static_cast<int>(time->date / 10000);
    local->month = static_cast<int>(time->date / 100 % 100);
    local->day = static_cast<int>(time->date % 100);
    local->hour = static_cast<int>(time->time / 10000);
    local->minute = static_cast<int>(time->time / 100 % 100);
    local->second = static_cast<int>(time->time % 100);
    return 0;
}

}  // extern "C"
