// Retrieval in the Notes client stand-in: selection formulas (conjunctions, negation, brackets,
// @Begins and text comparisons of items), searching a database with summary buffers, folders
// and their collections, the users' unread lists and note-id tables.
#include "platform/notes/notesapi_internal.h"
#include "platform/os/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

using namespace notesapi;

namespace {

// Evaluates a formula over a note's items; false in ok when the formula is not understood.
class FormulaReader {
public:
    FormulaReader(const std::string& text, const notes::Items* items) : t_(text), items_(items) {}
    bool Check() {
        Or();
        Blanks();
        return ok_ && at_ == t_.size();
    }
    bool Evaluate() {
        bool value = Or();
        return ok_ && value;
    }

private:
    void Blanks() {
        while (at_ < t_.size() && t_[at_] == ' ') ++at_;
    }
    bool Take(const char* token) {
        Blanks();
        size_t n = std::strlen(token);
        if (t_.compare(at_, n, token) != 0) return false;
        at_ += n;
        return true;
    }
    std::string Name() {
        Blanks();
        size_t start = at_;
        while (at_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[at_])) || t_[at_] == '$' || t_[at_] == '_'))
            ++at_;
        if (start == at_) ok_ = false;
        return t_.substr(start, at_ - start);
    }
    std::string Quoted() {
        Blanks();
        if (at_ >= t_.size() || t_[at_] != '"') {
            ok_ = false;
            return {};
        }
        size_t end = t_.find('"', at_ + 1);
        if (end == std::string::npos) {
            ok_ = false;
            return {};
        }
        std::string value = t_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        return value;
    }
    std::string Item(const std::string& name) const {
        if (!items_) return {};
        for (const auto& [n, v] : *items_)
            if (n == name) return v;
        return {};
    }
    bool Or() {
        bool value = And();
        while (ok_ && Take("|")) value = And() || value;
        return value;
    }
    bool And() {
        bool value = Unary();
        while (ok_ && Take("&")) value = Unary() && value;
        return value;
    }
    bool Unary() {
        if (!ok_) return false;
        // Nesting is bounded so that a formula of nothing but "(" or "!" fails instead of
        // exhausting the stack.
        if (depth_ >= kMaxDepth) {
            ok_ = false;
            return false;
        }
        if (Take("!")) {
            ++depth_;
            bool value = !Unary();
            --depth_;
            return value;
        }
        if (Take("(")) {
            ++depth_;
            bool value = Or();
            --depth_;
            if (!Take(")")) ok_ = false;
            return value;
        }
        if (Take("@Begins(")) {
            std::string item = Name();
            if (!Take(";")) ok_ = false;
            std::string prefix = Quoted();
            if (!Take(")")) ok_ = false;
            return Item(item).compare(0, prefix.size(), prefix) == 0;
        }
        std::string item = Name();
        bool notEqual = Take("!=");
        if (!notEqual && !Take("=")) ok_ = false;
        std::string value = Quoted();
        return (Item(item) == value) != notEqual;
    }

    static constexpr int kMaxDepth = 200;
    const std::string& t_;
    const notes::Items* items_;
    size_t at_ = 0;
    int depth_ = 0;
    bool ok_ = true;
};

void S_Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void S_Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The summary buffer of a document: its summary items (not the body and the address lists) and
// one "$FILE" item per attachment.
std::string S_Summary(const notes::Items& items, size_t attachments) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : items) {
        if (name == "Body" || name == "SendTo" || name == "Recipients" || name == "Form") continue;
        std::string v;
        if (S_IsTimeItem(name)) {
            NtTimeDate t = S_ParseTime(value);
            S_Put16(v, NT_TYPE_TIME);
            S_Put32(v, t.date);
            S_Put32(v, t.time);
        } else {
            S_Put16(v, NT_TYPE_TEXT);
            v += os::Utf8Cut(value, std::string::npos, 60000);
        }
        out.emplace_back(name, v);
    }
    for (size_t i = 0; i < attachments; ++i) {
        std::string v;
        S_Put16(v, NT_TYPE_FILE);
        out.emplace_back("$FILE", v);
    }
    std::string buffer;
    S_Put16(buffer, static_cast<uint16_t>(out.size()));
    for (const auto& [n, v] : out) {
        S_Put16(buffer, static_cast<uint16_t>(n.size()));
        S_Put16(buffer, static_cast<uint16_t>(v.size()));
    }
    for (const auto& [n, v] : out) buffer += n + v;
    return buffer;
}

// The stored unread list of a user: the note holding it, or 0.
int32_t S_UnreadNote(notes::Database& db, const std::string& user) {
    for (int32_t id : db.NoteIds(kUnreadForm))
        if (db.GetItem(id, "User").value_or("") == user) return id;
    return 0;
}

bool S_IsDocument(notes::Database& db, int32_t id) {
    std::string form = db.GetItem(id, "Form").value_or("");
    return form.empty() || form[0] != '$';
}

}  // namespace

extern "C" {

NtStatus NSFFormulaCompile(const char* text, uint16_t length, NtHandle* formula) {
    std::string source = text ? std::string(text, strnlen(text, length)) : "";
    NT_ENTER("NSFFormulaCompile", source);
    if (!formula) return NT_BAD_HANDLE;
    if (!FormulaReader(source, nullptr).Check()) return NT_FORMULA_ERROR;
    *formula = S_Add(st, Formula{source});
    return 0;
}

NtStatus NSFSearch(NtHandle db, NtHandle formula, const char* view, uint16_t flags, uint16_t noteClass,
                   const NtTimeDate* since, NtSearchCallback callback, void* param) {
    NT_ENTER("NSFSearch", std::string(view ? view : "-") + " " + std::to_string(flags) + " " + std::to_string(noteClass) +
                              (since ? " since" : ""));
    OpenDatabase* d = S_Get<OpenDatabase>(st, db);
    Formula* f = S_Get<Formula>(st, formula);
    if (!d || !f || !callback || noteClass != 1) return NT_BAD_HANDLE;
    // Collect first: the callback may call back into the client.
    struct Found {
        NtNoteId id;
        uint16_t flags;
        std::string summary;
    };
    std::vector<Found> found;
    // Mail documents and plain documents (no form), in the order they were stored.
    std::vector<int32_t> ids = d->db->NoteIds("Memo");
    std::vector<int32_t> plain = d->db->NoteIds("");
    ids.insert(ids.end(), plain.begin(), plain.end());
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids) {
        if (!S_IsDocument(*d->db, id)) continue;
        notes::Items items = d->db->GetItems(id);
        bool match = FormulaReader(f->text, &items).Evaluate();
        found.push_back({static_cast<NtNoteId>(id), static_cast<uint16_t>(match ? 1 : 0),
                         S_Summary(items, d->db->AttachmentNames(id).size())});
    }
    st.lock.unlock();
    NtStatus result = 0;
    for (const auto& f2 : found) {
        NtSearchMatch m{f2.id, f2.flags};
        result = callback(param, &m, reinterpret_cast<const unsigned char*>(f2.summary.data()),
                          static_cast<uint32_t>(f2.summary.size()));
        if (result) break;
    }
    st.lock.lock();
    return result;
}

NtStatus NtFindFolder(NtHandle db, const char* name, NtNoteId* folder) {
    NT_ENTER("NtFindFolder", name ? name : "");
    OpenDatabase* d = S_Get<OpenDatabase>(st, db);
    if (!d || !name || !folder) return NT_BAD_HANDLE;
    int32_t id = S_Folder(*d->db, name, false);
    if (!id) return NT_NOTE_NOT_FOUND;
    *folder = static_cast<NtNoteId>(id);
    return 0;
}

NtStatus NtOpenCollection(NtHandle db, NtNoteId folder, NtHandle* collection) {
    NT_ENTER("NtOpenCollection", std::to_string(folder));
    OpenDatabase* d = S_Get<OpenDatabase>(st, db);
    if (!d || !collection) return NT_BAD_HANDLE;
    if (!d->db->NoteExists(static_cast<int32_t>(folder))) return NT_NOTE_NOT_FOUND;
    *collection = S_Add(st, Collection{0, d->server, d->file, folder});
    return 0;
}

NtStatus NtCloseCollection(NtHandle collection) {
    NT_ENTER("NtCloseCollection", "");
    if (!S_Get<Collection>(st, collection)) return NT_BAD_HANDLE;
    S_Remove(st, collection);
    return 0;
}

NtStatus NtRefreshCollection(NtHandle collection) {
    NT_ENTER("NtRefreshCollection", "");
    return S_Get<Collection>(st, collection) ? 0 : NT_BAD_HANDLE;
}

NtStatus NtGetUnreadList(NtHandle db, const char* user, uint16_t create, NtHandle* table) {
    NT_ENTER("NtGetUnreadList", std::string(user ? user : "") + " " + std::to_string(create));
    OpenDatabase* d = S_Get<OpenDatabase>(st, db);
    if (!d || !user || !table) return NT_BAD_HANDLE;
    IdTable t;
    if (int32_t note = S_UnreadNote(*d->db, user)) {
        for (NtNoteId id : S_Ids(d->db->GetItem(note, "Ids").value_or(""))) t.ids.insert(id);
        t.seen = static_cast<NtNoteId>(std::strtoul(d->db->GetItem(note, "Seen").value_or("0").c_str(), nullptr, 10));
    } else if (!create) {
        return NT_NO_UNREAD_LIST;
    } else if (d->db->CreateNote({{"Form", kUnreadForm}, {"User", user}, {"Ids", ""}, {"Seen", "0"}}, nullptr) !=
               notes::Result::Ok) {
        return NT_FILE_WRITE;   // a created list is kept in the database from then on
    }
    *table = S_Add(st, std::move(t));
    return 0;
}

NtStatus NtUpdateUnreadList(NtHandle db, NtHandle table) {
    NT_ENTER("NtUpdateUnreadList", "");
    OpenDatabase* d = S_Get<OpenDatabase>(st, db);
    IdTable* t = S_Get<IdTable>(st, table);
    if (!d || !t) return NT_BAD_HANDLE;
    // Documents that arrived since the list was last brought up to date are unread; documents
    // that are gone leave the list.
    std::set<NtNoteId> present;
    // Mail documents and plain documents (no form), in the order they were stored.
    std::vector<int32_t> ids = d->db->NoteIds("Memo");
    std::vector<int32_t> plain = d->db->NoteIds("");
    ids.insert(ids.end(), plain.begin(), plain.end());
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids) {
        present.insert(static_cast<NtNoteId>(id));
        if (static_cast<NtNoteId>(id) > t->seen) {
            t->ids.insert(static_cast<NtNoteId>(id));
            t->seen = static_cast<NtNoteId>(id);
        }
    }
    for (auto it = t->ids.begin(); it != t->ids.end();) it = present.count(*it) ? std::next(it) : t->ids.erase(it);
    return 0;
}

NtStatus NtStoreUnreadList(NtHandle db, const char* user, NtHandle original, NtHandle changed) {
    NT_ENTER("NtStoreUnreadList", user ? user : "");
    OpenDatabase* d = S_Get<OpenDatabase>(st, db);
    IdTable* before = S_Get<IdTable>(st, original);
    IdTable* after = S_Get<IdTable>(st, changed);
    if (!d || !user || !before || !after) return NT_BAD_HANDLE;
    // Only what the caller changed against its original is applied to the stored list.
    std::set<NtNoteId> stored;
    NtNoteId seen = after->seen;
    if (int32_t note = S_UnreadNote(*d->db, user)) {
        for (NtNoteId id : S_Ids(d->db->GetItem(note, "Ids").value_or(""))) stored.insert(id);
        seen = std::max<NtNoteId>(seen, static_cast<NtNoteId>(std::strtoul(
                                            d->db->GetItem(note, "Seen").value_or("0").c_str(), nullptr, 10)));
        d->db->DeleteNote(note);
    }
    for (NtNoteId id : before->ids)
        if (!after->ids.count(id)) stored.erase(id);
    for (NtNoteId id : after->ids)
        if (!before->ids.count(id)) stored.insert(id);
    std::vector<NtNoteId> ids(stored.begin(), stored.end());
    return d->db->CreateNote({{"Form", kUnreadForm}, {"User", user}, {"Ids", S_IdText(ids)}, {"Seen", std::to_string(seen)}},
                             nullptr) == notes::Result::Ok
               ? 0
               : NT_FILE_WRITE;
}

NtStatus NtIdTableCopy(NtHandle table, NtHandle* copy) {
    NT_ENTER("NtIdTableCopy", "");
    IdTable* t = S_Get<IdTable>(st, table);
    if (!t || !copy) return NT_BAD_HANDLE;
    IdTable c = *t;
    *copy = S_Add(st, std::move(c));
    return 0;
}

int NtIdTableHas(NtHandle table, NtNoteId id) {
    notesapi::State& st = notesapi::S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    IdTable* t = S_Get<IdTable>(st, table);
    return t && t->ids.count(id) ? 1 : 0;
}

NtStatus NtIdTableDelete(NtHandle table, NtNoteId id) {
    NT_ENTER("NtIdTableDelete", std::to_string(id));
    IdTable* t = S_Get<IdTable>(st, table);
    if (!t) return NT_BAD_HANDLE;
    t->ids.erase(id);
    return 0;
}

int NtIdTableNext(NtHandle table, NtNoteId* id, int first) {
    notesapi::State& st = notesapi::S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    IdTable* t = S_Get<IdTable>(st, table);
    if (!t || !id) return 0;
    auto it = first ? t->ids.begin() : t->ids.upper_bound(*id);
    if (it == t->ids.end()) return 0;
    *id = *it;
    return 1;
}

NtStatus NtIdTableDestroy(NtHandle table) {
    NT_ENTER("NtIdTableDestroy", "");
    if (!S_Get<IdTable>(st, table)) return NT_BAD_HANDLE;
    S_Remove(st, table);
    return 0;
}

}  // extern "C"
