// Documents (Dti): the 45-byte document key and its kinds, documents loaded from and stored to
// the host with their components, lines, fields and messages, and the document requests.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/rlx/internal.h"

using rlx::Arg, rlx::CheckFails, rlx::CheckFieldWidth, rlx::CopyOut, rlx::DocKeyId, rlx::DocKeyParts, rlx::Fail,
      rlx::FillDocKey, rlx::ForgetHandle, rlx::Guarded, rlx::HandleKind, rlx::HostDb, rlx::HostMessageText,
      rlx::LiveSession, rlx::Message, rlx::ScriptedResult, rlx::Statement, rlx::TrimRight, rlx::Upper,
      rlx::WriteTransaction;

// Holds documents in memory as a tree of registered handles, in which a document owns components
// and a component owns lines, and moves that tree to and from the host's SQL tables. One record
// type serves all three kinds, and its kind decides which members count. A document is created
// from a checked key, opened to fill in its components, edited in memory through the field and
// line calls, and written back whole when a request with a storing effect runs. Edits set change
// marks that a committed store clears on the document. The public functions run their bodies
// inside Guarded, with a fallback value for failures.
struct DtiItemRec {
    enum class Kind { Document, Component, Line } kind = Kind::Document;
    // These two are plain back pointers. Freeing follows the component and line lists instead, so
    // a document that points to itself is not freed twice.
    DtiItemRec* doc = nullptr;    // the owning document (itself for a document)
    DtiItemRec* comp = nullptr;   // the owning component of a line
    std::vector<Message> messages;
    // Keyed by field name. A defined field that was never set has no entry here and is read as
    // empty text.
    std::map<std::string, std::string> values;   // component or line fields
    // Document:
    QuorSessionRec* session = nullptr;
    char key[RLX_DOCKEY_SIZE] = {};
    // The type is held in upper case and is the value used to look up components, field
    // definitions and request checks.
    std::string docType, status;
    // 'R' refuses edits to the document, its components and its lines, and also a request whose
    // effect is "store".
    char access = 'W';
    // Becomes 'C' when the content is edited and returns to a blank once a store has committed.
    char change = ' ';
    // 1 is a new document not stored yet, 0 one that was loaded or stored, and 2 one that was not
    // found or whose request was refused.
    int ezStatus = 1;
    bool inWorkflow = false;
    // Owned by the document. Opening fills the list in the host's position order, while
    // DtiAddComponent appends at the end.
    std::vector<DtiItemRec*> components;
    int request = 0;                // the request DtiExecute runs
    char attachments = ' ';
    // Component:
    std::string name;
    std::vector<DtiItemRec*> lines;
    // Line:
    char lineStatus = ' ';
    std::string fieldName;          // the answer of DtiGetNthLineFieldName, kept with the line
    long long lineNumber = 0;       // the host's number of a stored line; 0 until stored
};

namespace rlx {

namespace {
// Each part starts where the one before it ends: 10 + 7 = 17, and the last, 40 + 5, reaches the
// full 45 bytes. One byte of each width is kept for the terminating null, so the 13-byte part
// holds at most 12 characters.
const int kPartOffset[7] = {0, 5, 10, 17, 22, 27, 40};
const int kPartWidth[7] = {5, 5, 7, 5, 5, 13, 5};
}  // namespace

// Returns seven parts even for a null key, so callers can index the result from 0 to 6 without
// checking its size.
std::vector<std::string> DocKeyParts(const char* key) {
    std::vector<std::string> parts(7);
    if (!key) return parts;
    for (int i = 0; i < 7; ++i) {
        const char* p = key + kPartOffset[i];
        // The length search stops one byte short of the part's width, so a part that lacks its
        // null does not run on into the next one.
        parts[i] = TrimRight(std::string(p, strnlen(p, static_cast<size_t>(kPartWidth[i] - 1))));
    }
    return parts;
}

// Builds the text under which the host stores a document. Empty parts keep their bars so that
// positions survive: type PV with number 00000001 and nothing else gives "|||PV||00000001|".
// S_Neighbour splits such a text back into parts.
std::string DocKeyId(const std::vector<std::string>& parts) {
    std::string id;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) id += "|";
        id += TrimRight(parts[i]);
    }
    return id;
}

// The buffer must have the full key size. Clearing it first supplies the terminators, because the
// copy writes none, and it also removes leftovers of an earlier key. Text too long for its part is
// cut: five characters in a 5-byte part lose the last one.
void FillDocKey(char* key, const std::vector<std::string>& parts) {
    std::memset(key, 0, RLX_DOCKEY_SIZE);
    for (int i = 0; i < 7 && i < static_cast<int>(parts.size()); ++i)
        parts[i].copy(key + kPartOffset[i], std::min<size_t>(parts[i].size(), kPartWidth[i] - 1));
}

}  // namespace rlx

namespace {

using Kind = DtiItemRec::Kind;

// Looks at all 45 bytes, including those behind a part's terminator, so the caller must pass a
// full-size buffer. Nulls are accepted because they separate the parts.
bool S_Printable(const char* key) {
    for (int i = 0; i < RLX_DOCKEY_SIZE; ++i) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        if (c != 0 && (c < 32 || c > 126)) return false;
    }
    return true;
}

// Sorts a key by which parts are filled: 5 is a document within a batch, 1 a document alone, 2 a
// batch, 3 a new document, 4 an incomplete batch key and 0 none of these. A document with type and
// number but only one batch part matches no case and gives 0. The seventh part is not looked at.
int S_KeyKind(const std::vector<std::string>& p) {
    bool batch = !p[0].empty() && !p[1].empty() && !p[2].empty();
    bool anyBatch = !p[0].empty() || !p[1].empty() || !p[2].empty();
    bool doc = !p[3].empty() && !p[5].empty();
    bool anyDoc = !p[3].empty() || !p[4].empty() || !p[5].empty();
    if (doc && batch) return 5;
    if (doc && !anyBatch) return 1;
    if (batch && !anyDoc) return 2;
    if (!anyBatch && !p[3].empty()) return 3;   // a document type without a number: a new document
    if (!p[0].empty() && !anyDoc) return 4;     // a batch type without its parts
    return 0;
}

// Handles from callers pass through here before their members are read. Documents, components and
// lines are registered under the same handle kind, so S_Doc, S_Comp and S_DocLine must test the
// item's own kind as well.
DtiItemRec* S_Item(DtiItemRec* item) { return Live(item, HandleKind::Document, "document item"); }

DtiItemRec* S_Doc(DtiItemRec* item) {
    DtiItemRec* d = S_Item(item);
    if (d->kind != Kind::Document) Fail("the item is not a document");
    return d;
}

DtiItemRec* S_Comp(DtiItemRec* item) {
    DtiItemRec* c = S_Item(item);
    if (c->kind != Kind::Component) Fail("the item is not a document component");
    return c;
}

void S_Register(DtiItemRec* item) { RegisterHandle(item, HandleKind::Document); }

// Frees the children first and forgets each handle before its memory goes, so handles to
// components and lines end with their document. The item is not taken out of its parent's list; a
// caller that frees a single line must do that beforehand.
void S_FreeItem(DtiItemRec* item) {
    for (DtiItemRec* c : item->components) S_FreeItem(c);
    for (DtiItemRec* l : item->lines) S_FreeItem(l);
    ForgetHandle(item);
    delete item;
}

// The component's own comp pointer stays null. S_RequireDocField relies on that to tell whether to
// name the item itself or its owner.
DtiItemRec* S_NewComponent(DtiItemRec* doc, const std::string& name) {
    auto* c = new DtiItemRec;
    c->kind = Kind::Component;
    c->doc = doc;
    c->name = name;
    S_Register(c);
    doc->components.push_back(c);
    return c;
}

// A position past the end is clamped and appends. No change mark is set here because loading uses
// this too; callers that edit set the marks themselves.
DtiItemRec* S_NewLine(DtiItemRec* comp, size_t at) {
    auto* l = new DtiItemRec;
    l->kind = Kind::Line;
    l->doc = comp->doc;
    l->comp = comp;
    S_Register(l);
    comp->lines.insert(comp->lines.begin() + static_cast<long>(std::min(at, comp->lines.size())), l);
    return l;
}

// A key without a document type is typed by its batch type, so a pure batch key with "bc" in its
// first part yields "BC". The key itself keeps the caller's letter case.
std::string S_TypeOfKey(const std::vector<std::string>& parts) { return Upper(parts[3].empty() ? parts[0] : parts[3]); }

// An empty result means that the host does not know the type, which is how S_NewDocument
// recognises a bad one.
std::vector<std::string> S_TypeComponents(const std::string& docType) {
    Statement st(HostDb(), "SELECT component FROM document_components WHERE doc_type = ? ORDER BY position");
    st.Bind(1, docType);
    std::vector<std::string> names;
    while (st.Step()) names.push_back(st.Text(0));
    return names;
}

// The definition of a field of the item: its length, or 0 when the host has no such field.
int S_DocFieldLength(const DtiItemRec* item, const std::string& field) {
    // A document has no fields of its own; they belong to its components and lines.
    if (item->kind == Kind::Document) return 0;
    // A line's fields are defined under the name of its component, and the level letter separates
    // them from the component's own.
    const DtiItemRec* comp = item->kind == Kind::Line ? item->comp : item;
    Statement st(HostDb(),
                 "SELECT length FROM document_fields WHERE doc_type = ? AND component = ? AND field_name = ? AND level = ?");
    st.Bind(1, item->doc->docType).Bind(2, comp->name).Bind(3, field).Bind(4, std::string(item->kind == Kind::Line ? "L" : "C"));
    return st.Step() ? static_cast<int>(st.Int(0)) : 0;
}

// Turns the length 0 of an undefined field into a failure. The returned length is the width that
// DtiSetField checks new text against.
int S_RequireDocField(const DtiItemRec* item, const char* field) {
    int length = S_DocFieldLength(item, Arg(field));
    if (length == 0)
        Fail("field " + Arg(field) + " does not exist in " +
             (item->kind == Kind::Document ? std::string("a document") : "component " + (item->comp ? item->comp->name : item->name)));
    return length;
}

// Replaces the messages left by an earlier step; an empty code just clears them. With a code
// given, the list holds one message afterwards, so callers may patch its text through back().
void S_SetMessages(DtiItemRec* doc, const std::string& code) {
    doc->messages.clear();
    if (!code.empty()) doc->messages.push_back({code, HostMessageText(code)});
}

// A new document of a batch has the batch's three parts and a type, and no number yet.
DtiItemRec* S_NewDocument(QuorSessionRec* session, const char* key, bool newInBatch = false) {
    if (!key || !S_Printable(key)) Fail("the document key is not valid");
    auto parts = DocKeyParts(key);
    // S_KeyKind gives 0 for a full batch with a document type but no number, because elsewhere
    // such a key is incomplete. The flag lets DtiCreateNewBatchDocument through with exactly that
    // form.
    bool batchNew = newInBatch && !parts[0].empty() && !parts[1].empty() && !parts[2].empty() && !parts[3].empty();
    if (S_KeyKind(parts) == 0 && !batchNew) Fail("the document key is not valid");
    std::string type = S_TypeOfKey(parts);
    // The key and type are checked before anything is allocated, so a refused key leaves no record
    // or handle behind.
    if (S_TypeComponents(type).empty()) Fail("document type " + type + " is not known to the host");
    auto* doc = new DtiItemRec;
    // With the self pointer, code can reach the access mode and change mark through item->doc
    // whatever kind the item is.
    doc->doc = doc;
    doc->session = session;
    // The key is rebuilt from its trimmed parts, so trailing blanks and bytes behind a terminator
    // do not reach the stored key.
    FillDocKey(doc->key, parts);
    doc->docType = type;
    S_Register(doc);
    return doc;
}

// Gives the new document one empty component for each that its type defines. Nothing is written to
// the host, and a missing number stays missing until the first store.
void S_LoadNew(DtiItemRec* doc) {
    for (const std::string& name : S_TypeComponents(doc->docType)) S_NewComponent(doc, name);
    doc->status.clear();
    doc->access = 'W';
    doc->ezStatus = 1;
}

// Fills the tree from the host's tables. When the host has no such key it returns false before
// changing the document, and the caller reports it.
bool S_LoadExisting(DtiItemRec* doc) {
    std::string id = DocKeyId(DocKeyParts(doc->key));
    Statement st(HostDb(), "SELECT status_text, access_mode, in_workflow FROM documents WHERE doc_key = ?");
    st.Bind(1, id);
    if (!st.Step()) return false;
    doc->status = st.Text(0);
    // A document stored without an access mode is treated as writable.
    doc->access = st.Text(1).empty() ? 'W' : st.Text(1)[0];
    doc->inWorkflow = st.Int(2) != 0;
    // The components come from the type's definition and not from the stored rows, so one without
    // stored data is still present, only empty.
    for (const std::string& name : S_TypeComponents(doc->docType)) {
        DtiItemRec* comp = S_NewComponent(doc, name);
        Statement lines(HostDb(), "SELECT line_no FROM document_lines WHERE doc_key = ? AND component = ? ORDER BY line_no");
        lines.Bind(1, id).Bind(2, name);
        std::vector<long long> numbers;
        while (lines.Step()) numbers.push_back(lines.Int(0));
        for (long long n : numbers) {
            // Inserting at the current size appends, which keeps the lines in the order of their
            // stored numbers.
            DtiItemRec* line = S_NewLine(comp, comp->lines.size());
            line->lineNumber = n;
            Statement vals(HostDb(), "SELECT field_name, value FROM document_values WHERE doc_key = ? AND component = ? AND line_no = ?");
            vals.Bind(1, id).Bind(2, name).Bind(3, n);
            while (vals.Step()) line->values[vals.Text(0)] = vals.Text(1);
        }
        // Line number 0 marks a component's own fields. S_StoreDocument numbers real lines from 1,
        // so the two do not collide.
        Statement own(HostDb(), "SELECT field_name, value FROM document_values WHERE doc_key = ? AND component = ? AND line_no = 0");
        own.Bind(1, id).Bind(2, name);
        while (own.Step()) comp->values[own.Text(0)] = own.Text(1);
    }
    doc->ezStatus = 0;
    return true;
}

// A new document gets its number from the host when it is first stored.
void S_AssignNumber(DtiItemRec* doc) {
    auto parts = DocKeyParts(doc->key);
    // A document that has its number keeps it, so storing it again updates the same rows.
    if (!parts[5].empty()) return;
    // The count plus one is only a first guess. With three documents of the type stored it tries
    // 00000004, and if that key is taken it goes on to 00000005. This must run inside the caller's
    // write transaction, or the number could be taken before it is used.
    Statement st(HostDb(), "SELECT COUNT(*) + 1 FROM documents WHERE doc_type = ?");
    st.Bind(1, doc->docType);
    st.Step();
    char number[16];
    for (long long n = st.Int(0);; ++n) {
        // The leading zeros make text order agree with number order for numbers of up to eight
        // digits, and S_Neighbour compares keys as text.
        std::snprintf(number, sizeof number, "%08lld", n);
        parts[5] = number;
        Statement taken(HostDb(), "SELECT 1 FROM documents WHERE doc_key = ?");
        // The whole key is tested, not just the number, so the same number can occur in two
        // different batches.
        taken.Bind(1, DocKeyId(parts));
        if (!taken.Step()) break;
    }
    FillDocKey(doc->key, parts);
}

// The suspense file's entry of a stored document follows the document: its key parts, status and
// every map field that a component of the document holds. A host without a suspense map keeps none.
void S_SyncSuspense(const DtiItemRec* doc, const std::string& id) {
    std::vector<std::pair<std::string, int>> map;   // field and key part (0: not a key part)
    {
        Statement st(HostDb(), "SELECT field_name, key_part FROM suspense_map ORDER BY offset");
        while (st.Step()) map.emplace_back(st.Text(0), static_cast<int>(st.Int(1)));
    }
    if (map.empty()) return;
    auto parts = DocKeyParts(doc->key);
    // The batch key is empty only when all three parts are. A partly filled batch keeps its bars,
    // as in "A|B|".
    std::string batch = parts[0].empty() && parts[1].empty() && parts[2].empty() ? std::string()
                                                                                 : parts[0] + "|" + parts[1] + "|" + parts[2];
    // 0 stands for no entry yet, in which case one is added below.
    long long entry = 0;
    {
        Statement find(HostDb(), "SELECT entry_no FROM suspense WHERE doc_key = ?");
        find.Bind(1, id);
        if (find.Step()) entry = find.Int(0);
    }
    // The batch key and organization columns are written when the entry is first added; later
    // stores leave them as they are. The organization is the first one among the components that
    // is not blank after trimming.
    if (entry == 0) {
        std::string organization;
        for (const DtiItemRec* comp : doc->components)
            if (auto it = comp->values.find("ORGANIZATION"); it != comp->values.end() && organization.empty())
                organization = TrimRight(it->second);
        Statement add(HostDb(), "INSERT INTO suspense(doc_key, batch_key, organization) VALUES(?, ?, ?)");
        add.Bind(1, id).Bind(2, batch).Bind(3, organization);
        add.Run();
        // The row id has to be read before the values are put, because their inserts would replace
        // the last row id.
        entry = sqlite3_last_insert_rowid(HostDb());
    }
    // An existing value of the same entry and field is overwritten, so storing a document again
    // does not pile up rows.
    auto put = [&](const std::string& field, const std::string& value) {
        Statement st(HostDb(),
                     "INSERT INTO suspense_values(entry_no, field_name, value) VALUES(?, ?, ?) "
                     "ON CONFLICT(entry_no, field_name) DO UPDATE SET value = excluded.value");
        st.Bind(1, entry).Bind(2, field).Bind(3, value);
        st.Run();
    };
    for (const auto& [field, keyPart] : map) {
        // Key parts count from 1 in the map, so key part 4 is parts[3], the document type. An
        // empty part is skipped and leaves the value already in the entry.
        if (keyPart >= 1 && keyPart <= 6) {
            if (!parts[static_cast<size_t>(keyPart - 1)].empty()) put(field, parts[static_cast<size_t>(keyPart - 1)]);
            continue;
        }
        // The status belongs to the document, so it is handled before the search through the
        // components.
        if (field == "STATUS") {
            put(field, doc->status);
            continue;
        }
        // The first component that holds the field supplies it, even when its value is empty. If
        // none holds it, the entry keeps its earlier value.
        for (const DtiItemRec* comp : doc->components)
            if (auto it = comp->values.find(field); it != comp->values.end()) {
                put(field, it->second);
                break;
            }
    }
}

// Stores the document whole in one write transaction: a new document's number is taken inside it,
// so two programs storing at once never get the same number.
void S_StoreDocument(DtiItemRec* doc) {
    // S_AssignNumber writes the new number straight into the document's key, so the old key is
    // kept here for the case that the store fails.
    char oldKey[RLX_DOCKEY_SIZE];
    std::memcpy(oldKey, doc->key, RLX_DOCKEY_SIZE);
    try {
        WriteTransaction write;
        S_AssignNumber(doc);
        std::string id = DocKeyId(DocKeyParts(doc->key));
        // A key that is already stored gets its status, access mode and workflow mark updated
        // instead of a second row.
        Statement head(HostDb(),
                       "INSERT INTO documents(doc_key, doc_type, status_text, access_mode, in_workflow) VALUES(?, ?, ?, ?, ?) "
                       "ON CONFLICT(doc_key) DO UPDATE SET status_text = excluded.status_text, "
                       "access_mode = excluded.access_mode, in_workflow = excluded.in_workflow");
        head.Bind(1, id).Bind(2, doc->docType).Bind(3, doc->status).Bind(4, std::string(1, doc->access))
            .Bind(5, static_cast<long long>(doc->inWorkflow));
        head.Run();
        // Lines and values are deleted and written anew from memory. That is how lines removed
        // since the last store disappear from the host.
        Statement clearLines(HostDb(), "DELETE FROM document_lines WHERE doc_key = ?");
        clearLines.Bind(1, id);
        clearLines.Run();
        Statement clearValues(HostDb(), "DELETE FROM document_values WHERE doc_key = ?");
        clearValues.Bind(1, id);
        clearValues.Run();
        auto putValue = [&](const std::string& comp, long long lineNo, const std::string& field, const std::string& value) {
            Statement put(HostDb(), "INSERT INTO document_values(doc_key, component, line_no, field_name, value) VALUES(?, ?, ?, ?, ?)");
            put.Bind(1, id).Bind(2, comp).Bind(3, lineNo).Bind(4, field).Bind(5, value);
            put.Run();
        };
        for (DtiItemRec* comp : doc->components) {
            for (const auto& [field, value] : comp->values) putValue(comp->name, 0, field, value);
            long long n = 0;
            for (DtiItemRec* line : comp->lines) {
                ++n;
                Statement putLine(HostDb(), "INSERT INTO document_lines(doc_key, component, line_no) VALUES(?, ?, ?)");
                putLine.Bind(1, id).Bind(2, comp->name).Bind(3, n);
                putLine.Run();
                for (const auto& [field, value] : line->values) putValue(comp->name, n, field, value);
                line->lineNumber = n;
            }
        }
        // Done before the commit, so the document and its suspense entry are stored together or
        // not at all.
        S_SyncSuspense(doc, id);
        write.Commit();
    } catch (...) {
        std::memcpy(doc->key, oldKey, RLX_DOCKEY_SIZE);   // a number taken in a rolled-back store is not the document's
        throw;
    }
    // Reached only after the commit; after a failed store the document still counts as changed.
    doc->change = ' ';
    doc->ezStatus = 0;
}

// The neighbouring stored document of the same type, or null when there is none.
DtiItemRec* S_Neighbour(DtiItemRec* doc, bool next) {
    // Neighbours are ordered by the whole key text, in which the batch parts come first and the
    // number later. Without batch parts, "|||PV||00000002|" is followed by "|||PV||00000003|".
    std::string id = DocKeyId(DocKeyParts(doc->key));
    Statement st(HostDb(), next ? "SELECT doc_key FROM documents WHERE doc_type = ? AND doc_key > ? ORDER BY doc_key LIMIT 1"
                                : "SELECT doc_key FROM documents WHERE doc_type = ? AND doc_key < ? ORDER BY doc_key DESC LIMIT 1");
    st.Bind(1, doc->docType).Bind(2, id);
    if (!st.Step()) return nullptr;
    std::string found = st.Text(0);
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits on the bars and keeps empty pieces. "|||PV||00000001|" gives six pieces in the loop,
    // and the text after the last bar, here empty, is the seventh.
    for (size_t bar; (bar = found.find('|', start)) != std::string::npos; start = bar + 1) parts.push_back(found.substr(start, bar - start));
    parts.push_back(found.substr(start));
    // FillDocKey places pieces by position, so the list is brought to exactly seven.
    parts.resize(7);
    char key[RLX_DOCKEY_SIZE];
    FillDocKey(key, parts);
    DtiItemRec* other = S_NewDocument(doc->session, key);
    S_LoadExisting(other);
    return other;
}

// Copies components, lines and their values but not the status, access mode or messages, which
// start at their defaults. The number is cleared so that the first store gives the copy its own
// and does not overwrite the source.
DtiItemRec* S_Copy(DtiItemRec* doc) {
    auto parts = DocKeyParts(doc->key);
    parts[5].clear();
    char key[RLX_DOCKEY_SIZE];
    FillDocKey(key, parts);
    DtiItemRec* copy = S_NewDocument(doc->session, key);
    for (DtiItemRec* comp : doc->components) {
        DtiItemRec* c = S_NewComponent(copy, comp->name);
        c->values = comp->values;
        for (DtiItemRec* line : comp->lines) S_NewLine(c, c->lines.size())->values = line->values;
    }
    copy->change = 'C';
    copy->ezStatus = 1;
    return copy;
}

void S_CheckStatusChar(char status, const char* allowed) {
    // strchr also finds the terminating null, so a zero status would pass without the separate
    // test.
    if (!std::strchr(allowed, status) || status == 0) Fail(std::string("status must be one of \"") + allowed + "\"");
}

// The request's checks: a failed check leaves its message on the line it found (line checks) or
// on the document; the document is then refused (EZ status 2). True when refused.
bool S_RequestRefused(DtiItemRec* d, int request) {
    // Level 'C' tests the component's own values, and any other level tests its lines one by one.
    // The condition is judged by CheckFails together with the code table.
    struct Check {
        std::string component, field;
        char level, condition;
        std::string codeTable, code;
    };
    std::vector<Check> checks;
    {
        Statement st(HostDb(),
                     "SELECT component, field_name, level, condition, code_table, message_code FROM document_request_checks "
                     "WHERE request = ? AND doc_type = ? ORDER BY seq");
        st.Bind(1, static_cast<long long>(request)).Bind(2, d->docType);
        while (st.Step()) checks.push_back({st.Text(0), st.Text(1), st.Text(2)[0], st.Text(3)[0], st.Text(4), st.Text(5)});
    }
    // A request without checks returns before the clearing below, so messages already on the
    // document and its lines stay.
    if (checks.empty()) return false;
    // Old messages go first, so that what remains describes this run alone.
    for (DtiItemRec* comp : d->components)
        for (DtiItemRec* line : comp->lines) line->messages.clear();
    d->messages.clear();
    bool refused = false;
    for (const Check& c : checks)
        for (DtiItemRec* comp : d->components) {
            // A check on a component that the document does not have is passed over and refuses
            // nothing.
            if (comp->name != c.component) continue;
            if (c.level == 'C') {
                if (!CheckFails(c.condition, c.codeTable, comp->values[c.field])) continue;
                d->messages.push_back({c.code, HostMessageText(c.code)});
                refused = true;
                continue;
            }
            // The loop does not stop at the first failure. One check can leave its message on
            // several lines, so the caller sees all of them at once.
            for (DtiItemRec* line : comp->lines)
                if (CheckFails(c.condition, c.codeTable, line->values[c.field])) {
                    line->messages.push_back({c.code, HostMessageText(c.code)});
                    refused = true;
                }
        }
    if (refused) d->ezStatus = 2;
    return refused;
}

// Runs a document request as the host's document_requests table says; `newDoc` receives the
// document that a next, previous or copy request makes (those are refused without it).
void S_RunRequest(DtiItemRec* d, DtiItemRec** newDoc, int request) {
    LiveSession(d->session);
    std::string effect, status, access, message;
    {   // the read is finished before the store writes
        Statement st(HostDb(), "SELECT effect, status_text, access_mode, message_code FROM document_requests WHERE request = ?");
        st.Bind(1, static_cast<long long>(request));
        if (!st.Step()) Fail("request " + std::to_string(request) + " is not known to the host");
        effect = st.Text(0);
        // NULL in the table means keep the document's current status or access mode. An empty
        // status text is different: it clears the status.
        status = st.IsNull(1) ? d->status : st.Text(1);
        access = st.IsNull(2) ? std::string(1, d->access) : st.Text(2);
        message = st.IsNull(3) ? std::string() : st.Text(3);
    }
    // The checks come before any effect, including next, previous and copy. A refusal is no
    // failure here: the function returns normally, and the caller learns of it from EZ status 2
    // and the messages.
    if (S_RequestRefused(d, request)) return;
    if (effect == "store" || effect == "status") {
        // A read-only document refuses "store" but accepts "status", so a request can still move
        // its status or change its access mode.
        if (d->access == 'R' && effect == "store") Fail("the document is read-only");
        // The new status and access hold only once the host has stored them.
        std::string oldStatus = d->status;
        char oldAccess = d->access;
        d->status = status;
        d->access = access.empty() ? 'W' : access[0];
        try {
            S_StoreDocument(d);
        } catch (...) {
            d->status = oldStatus;
            d->access = oldAccess;
            throw;
        }
        // Set after the store has committed, because it wipes the earlier messages.
        S_SetMessages(d, message);
    } else if (effect == "next" || effect == "previous" || effect == "copy") {
        // Tested before a document is made, since without a place to return it nobody could close
        // it.
        if (!newDoc) Fail("request " + std::to_string(request) + " needs a place for the new document");
        DtiItemRec* made = effect == "copy" ? S_Copy(d) : S_Neighbour(d, effect == "next");
        if (!made) {   // nothing to load: a document in error that carries the host's message
            made = S_NewDocument(d->session, d->key);
            made->ezStatus = 2;
            S_SetMessages(made, message.empty() ? "DOC0405" : message);
            if (made->messages.back().text.empty()) made->messages.back().text = "NO MORE DOCUMENTS";
        }
        *newDoc = made;
    } else {
        // An effect not named above sets the message and nothing else; the status and access mode
        // read from the table are not applied.
        S_SetMessages(d, message);
    }
}

DtiItemRec* S_DocLine(DtiItemRec* item) {
    DtiItemRec* l = S_Item(item);
    if (l->kind != Kind::Line) Fail("the item is not a document line");
    return l;
}

// The access mode is read from the owning document, so making the document read-only locks its
// components and lines too.
void S_Writable(const DtiItemRec* item) {
    if (item->doc->access == 'R') Fail("the document is read-only");
}

// The fields of a component at one level ('L' line, 'C' component), in the host's order.
std::vector<std::pair<std::string, int>> S_LevelFields(const DtiItemRec* comp, const char* level) {
    // The order is part of the contract: DtiSetLineData cuts fixed-width text by it, and
    // DtiGetNthLineFieldName counts by it.
    Statement st(HostDb(),
                 "SELECT field_name, length FROM document_fields WHERE doc_type = ? AND component = ? AND level = ? "
                 "ORDER BY rowid");
    st.Bind(1, comp->doc->docType).Bind(2, comp->name).Bind(3, std::string(level));
    std::vector<std::pair<std::string, int>> fields;
    while (st.Step()) fields.emplace_back(st.Text(0), static_cast<int>(st.Int(1)));
    return fields;
}

// The line-level fields of a line's component, in the host's order.
std::vector<std::pair<std::string, int>> S_LineFields(const DtiItemRec* line) { return S_LevelFields(line->comp, "L"); }

// A header component (one without line-level fields, such as DOCH) is its own one line: its
// line 0 is the component, and fixed-width data given to it fills its component-level fields.
bool S_IsHeaderComponent(const DtiItemRec* comp) { return S_LevelFields(comp, "L").empty(); }

// Finds the position beside a given line and inserts there. Both the new line and the document are
// marked changed.
DtiItemRec* S_InsertBeside(DtiItemRec* comp, DtiItemRec* line, bool after) {
    DtiItemRec* c = S_Comp(comp);
    S_Writable(c);
    size_t at = after ? 0 : c->lines.size();   // after no line: first; before no line: last
    if (line) {
        DtiItemRec* l = S_DocLine(line);
        auto it = std::find(c->lines.begin(), c->lines.end(), l);
        // The line must be one of this component's own; a line of another component has no
        // position here.
        if (it == c->lines.end()) Fail("the line does not belong to component " + c->name);
        // For a line at index 2, inserting before it uses position 2 and moves it down, while
        // inserting after it uses 3.
        at = static_cast<size_t>(it - c->lines.begin()) + (after ? 1 : 0);
    }
    DtiItemRec* made = S_NewLine(c, at);
    made->lineStatus = 'C';
    c->doc->change = 'C';
    return made;
}

// Opens a document made by DtiCreateDocument: a stored one (existing) or a new one of its type.
int S_Open(DtiItemRec* d, int existing) {
    LiveSession(d->session);
    // Loading appends components, so opening twice would double them. A document that was not
    // found has none and may be opened again.
    if (!d->components.empty()) Fail("the document is already open");
    if (!existing) {
        S_LoadNew(d);
        return 0;
    }
    if (!S_LoadExisting(d)) {
        // Not found is an answer and not a failure: it shows as return value 1, EZ status 2 and a
        // message on the document.
        d->ezStatus = 2;
        S_SetMessages(d, "DOC0404");
        // When the host's tables have no text for the code, the message still gets a readable one.
        if (d->messages.back().text.empty()) d->messages.back().text = "DOCUMENT NOT FOUND";
        return 1;
    }
    return 0;
}

}  // namespace

// Returns the kind from S_KeyKind, 1 to 5, or 0 for a key that is null, unprintable or of no known
// form. The host is not asked whether the document exists.
int DtiVerifyDocKey(const char* key) {
    return Guarded("DtiVerifyDocKey", nullptr, 0, [&] {
        if (!key || !S_Printable(key)) return 0;
        return S_KeyKind(DocKeyParts(key));
    });
}

// Reads a key of up to 4 characters and, from byte 5, a second part of up to 29. The two are
// joined into a work unit name, so "AB01" and "XYZ" look up "AB01XYZ". Returns 5 when the host has
// that work unit, 1 when it has not, and 0 when the first part is missing.
int DtiVerifyTranKey(const char* tranKey) {
    return Guarded("DtiVerifyTranKey", nullptr, 0, [&] {
        if (!tranKey) return 0;
        std::string first = TrimRight(std::string(tranKey, strnlen(tranKey, 4)));
        const char* second = tranKey + 5;
        std::string rest = TrimRight(std::string(second, strnlen(second, 29)));
        if (first.empty()) return 0;
        Statement st(HostDb(), "SELECT 1 FROM work_units WHERE work_unit = ?");
        st.Bind(1, first + rest);
        return st.Step() ? 5 : 1;
    });
}

// Makes just the record with its checked key; there are no components until DtiOpenDocument is
// called. The caller must end the handle with DtiCloseDocument or DtiDestroyDocument.
DTIDOC DtiCreateDocument(QUORSESSION session, const char* key) {
    return Guarded("DtiCreateDocument", nullptr, static_cast<DTIDOC>(nullptr),
                   [&] { return S_NewDocument(LiveSession(session), key); });
}

int DtiOpenDocument(DTIDOC doc, int existing) {
    return Guarded("DtiOpenDocument", nullptr, 1, [&] { return S_Open(S_Doc(doc), existing); });
}

// Frees the document with its components and lines and sets the caller's handle to null. Nothing
// is stored, so edits made since the last store are lost.
int DtiCloseDocument(DTIDOC* doc, ElogRecord* rec) {
    return Guarded("DtiCloseDocument", rec, 1, [&] {
        if (!doc) Fail("DtiCloseDocument: no document");
        S_FreeItem(S_Doc(*doc));
        *doc = nullptr;
        return 0;
    });
}

int DtiDestroyDocument(DTIDOC* doc) {
    return Guarded("DtiDestroyDocument", nullptr, 1, [&] {
        if (!doc) Fail("DtiDestroyDocument: no document");
        S_FreeItem(S_Doc(*doc));
        *doc = nullptr;
        return 0;
    });
}

// The mode and the session argument are checked, but the request itself runs the same for both
// modes and with the document's own session. A result of 0 also covers a refused request, so
// callers have to look at the EZ status.
int DtiExecuteAction(DTIDOC doc, DTIDOC* newDoc, char mode, int request, QUORSESSION session, ElogRecord* rec) {
    return Guarded("DtiExecuteAction", rec, 1, [&] {
        DtiItemRec* d = S_Doc(doc);
        LiveSession(session);
        if (mode != 'A' && mode != 'K') Fail("the request mode must be 'A' or 'K'");
        S_RunRequest(d, newDoc, request);
        // Asked after the request has run, so a scripted result replaces the return value but not
        // what the request did.
        if (auto scripted = ScriptedResult("DtiExecuteAction")) return *scripted;
        return 0;
    });
}

// Sets the mark in memory; it reaches the host with the document's next store.
int DtiWorkflowDocument(DTIDOC* doc, ElogRecord* rec) {
    return Guarded("DtiWorkflowDocument", rec, 1, [&] {
        if (!doc) Fail("DtiWorkflowDocument: no document");
        S_Doc(*doc)->inWorkflow = true;
        return 0;
    });
}

int DtiCopyMessages(DTIDOC to, DTIDOC from, ElogRecord* rec) {
    return Guarded("DtiCopyMessages", rec, 1, [&] {
        DtiItemRec* target = S_Doc(to);
        DtiItemRec* source = S_Doc(from);
        // Appends to the messages already there. Those on the source's lines are not included.
        target->messages.insert(target->messages.end(), source->messages.begin(), source->messages.end());
        return 0;
    });
}

// The pointer leads into the document and ends with it. The text behind it changes when the first
// store assigns a number. On failure the caller gets an all-empty key and not null.
const char* DtiGetDocumentKey(DTIDOC doc) {
    static const char kNoKey[RLX_DOCKEY_SIZE] = {};
    return Guarded("DtiGetDocumentKey", nullptr, static_cast<const char*>(kNoKey), [&] {
        return static_cast<const char*>(S_Doc(doc)->key);
    });
}

QUORSESSION DtiGetQUORSession(DTIDOC doc) {
    return Guarded("DtiGetQUORSession", nullptr, static_cast<QUORSESSION>(nullptr), [&] { return S_Doc(doc)->session; });
}

int DtiGetEZStatus(DTIDOC doc) {
    // The fallback 2 is also the status of a refused document, so a failed call does not look like
    // a stored one.
    return Guarded("DtiGetEZStatus", nullptr, 2, [&] { return S_Doc(doc)->ezStatus; });
}

char DtiGetAccessMode(DTIDOC doc) {
    // On failure the answer is read-only, which keeps a caller from going on to edit.
    return Guarded("DtiGetAccessMode", nullptr, 'R', [&] { return S_Doc(doc)->access; });
}

char DtiGetDocumentChangeStatus(DTIDOC doc) {
    return Guarded("DtiGetDocumentChangeStatus", nullptr, ' ', [&] { return S_Doc(doc)->change; });
}

int DtiSetDocumentChangeStatus(DTIDOC doc, char status) {
    return Guarded("DtiSetDocumentChangeStatus", nullptr, 1, [&] {
        DtiItemRec* d = S_Doc(doc);
        S_CheckStatusChar(status, " C");
        d->change = status;
        return 0;
    });
}

// Points into the document's own text, so a request that changes the status can make the pointer
// invalid. Callers that need it longer must copy it.
const char* DtiGetStatusText(DTIDOC doc) {
    return Guarded("DtiGetStatusText", nullptr, static_cast<const char*>(""), [&] { return S_Doc(doc)->status.c_str(); });
}

// Names are compared exactly, letter case included. The component still belongs to the document
// and ends with it.
int DtiGetComponent(DTIDOC doc, DTICOMP* comp, const char* name, ElogRecord* rec) {
    return Guarded("DtiGetComponent", rec, 1, [&] {
        DtiItemRec* d = S_Doc(doc);
        if (!comp) Fail("DtiGetComponent: no place for the component");
        for (DtiItemRec* c : d->components)
            if (c->name == Arg(name)) {
                *comp = c;
                return 0;
            }
        Fail("component " + Arg(name) + " does not exist in the document");
    });
}

// Returns the component if the document already has it, so asking twice adds no second one. Adding
// one to a document that is not open yet makes a later DtiOpenDocument fail, because that call
// requires an empty component list.
int DtiAddComponent(DTIDOC doc, DTICOMP* comp, const char* name, ElogRecord* rec) {
    return Guarded("DtiAddComponent", rec, 1, [&] {
        DtiItemRec* d = S_Doc(doc);
        if (!comp) Fail("DtiAddComponent: no place for the component");
        for (DtiItemRec* c : d->components)
            if (c->name == Arg(name)) {
                *comp = c;
                return 0;
            }
        auto known = S_TypeComponents(d->docType);
        if (std::find(known.begin(), known.end(), Arg(name)) == known.end())
            Fail("component " + Arg(name) + " does not belong to document type " + d->docType);
        *comp = S_NewComponent(d, Arg(name));
        return 0;
    });
}

int DtiGetNthComponent(DTIDOC doc, DTICOMP* comp, int n, ElogRecord* rec) {
    return Guarded("DtiGetNthComponent", rec, 1, [&] {
        DtiItemRec* d = S_Doc(doc);
        if (!comp) Fail("DtiGetNthComponent: no place for the component");
        if (n < 0 || n >= static_cast<int>(d->components.size())) Fail("component " + std::to_string(n) + " does not exist");
        *comp = d->components[n];
        return 0;
    });
}

short DtiGetNumComponents(DTIDOC doc) {
    return Guarded("DtiGetNumComponents", nullptr, static_cast<short>(0),
                   [&] { return static_cast<short>(S_Doc(doc)->components.size()); });
}

const char* DtiGetComponentId(DTICOMP comp) {
    return Guarded("DtiGetComponentId", nullptr, static_cast<const char*>(""), [&] { return S_Comp(comp)->name.c_str(); });
}

int DtiGetNumLines(DTICOMP comp) {
    return Guarded("DtiGetNumLines", nullptr, 0, [&] { return static_cast<int>(S_Comp(comp)->lines.size()); });
}

int DtiGetNthLine(DTICOMP comp, DTILINE* line, int n, ElogRecord* rec) {
    return Guarded("DtiGetNthLine", rec, 1, [&] {
        DtiItemRec* c = S_Comp(comp);
        if (!line) Fail("DtiGetNthLine: no place for the line");
        if (n == 0 && c->lines.empty() && S_IsHeaderComponent(c)) {
            *line = c;
            return 0;
        }
        if (n < 0 || n >= static_cast<int>(c->lines.size()))
            Fail("line " + std::to_string(n) + " does not exist in component " + c->name);
        *line = c->lines[n];
        return 0;
    });
}

int DtiInsertNthLine(DTICOMP comp, DTILINE* line, int n, ElogRecord* rec) {
    return Guarded("DtiInsertNthLine", rec, 1, [&] {
        DtiItemRec* c = S_Comp(comp);
        if (!line) Fail("DtiInsertNthLine: no place for the line");
        if (c->doc->access == 'R') Fail("the document is read-only");
        // The position may equal the number of lines, which appends: with three lines, 3 is
        // allowed and 4 is not.
        if (n < 0 || n > static_cast<int>(c->lines.size()))
            Fail("a line cannot be inserted at " + std::to_string(n) + " in component " + c->name);
        *line = S_NewLine(c, static_cast<size_t>(n));
        c->doc->change = 'C';
        return 0;
    });
}

int DtiDeleteLine(DTILINE* line, ElogRecord* rec) {
    return Guarded("DtiDeleteLine", rec, 1, [&] {
        if (!line) Fail("DtiDeleteLine: no line");
        DtiItemRec* l = S_Item(*line);
        if (l->kind != Kind::Line) Fail("the item is not a document line");
        if (l->doc->access == 'R') Fail("the document is read-only");
        auto& lines = l->comp->lines;
        // The line must leave its component's list before it is freed, or the list would keep a
        // dangling pointer. The lines behind it move down by one index.
        lines.erase(std::remove(lines.begin(), lines.end(), l), lines.end());
        l->doc->change = 'C';
        S_FreeItem(l);
        *line = nullptr;
        return 0;
    });
}

// An unknown field is a failure, but a known one without a value gives empty text. The buffer must
// have room for RLX_FIELD_BUFFER_SIZE bytes.
int DtiGetField(DTIITEM item, const char* field, char* buffer, ElogRecord* rec) {
    return Guarded("DtiGetField", rec, 1, [&] {
        DtiItemRec* it = S_Item(item);
        S_RequireDocField(it, field);
        if (!buffer) Fail("DtiGetField: no buffer");
        auto found = it->values.find(Arg(field));
        CopyOut(buffer, RLX_FIELD_BUFFER_SIZE, found == it->values.end() ? std::string() : found->second);
        return 0;
    });
}

// Field name, width and access mode are all checked before the value is set, so a refused call
// leaves the item unchanged. The document is marked changed even when the text is the same, and
// the status of a line stays as it was.
int DtiSetField(DTIITEM item, const char* field, const char* text, ElogRecord* rec) {
    return Guarded("DtiSetField", rec, 1, [&] {
        DtiItemRec* it = S_Item(item);
        int length = S_RequireDocField(it, field);
        std::string value = Arg(text);
        CheckFieldWidth(Arg(field), length, value);
        if (it->doc->access == 'R') Fail("the document is read-only");
        it->values[Arg(field)] = value;
        it->doc->change = 'C';
        return 0;
    });
}

// Gives 0 for an unknown field and for a document item, without raising a failure.
int DtiGetFieldLen(DTIITEM item, const char* field) {
    return Guarded("DtiGetFieldLen", nullptr, 0, [&] { return S_DocFieldLength(S_Item(item), Arg(field)); });
}

short DtiGetNumMessages(DTIITEM item) {
    return Guarded("DtiGetNumMessages", nullptr, static_cast<short>(0),
                   [&] { return static_cast<short>(S_Item(item)->messages.size()); });
}

int DtiGetNthMessageCode(DTIITEM item, int n, char* code) {
    return Guarded("DtiGetNthMessageCode", nullptr, 1, [&] {
        DtiItemRec* it = S_Item(item);
        // A null buffer is reported in the same way as a message number out of range.
        if (n < 0 || n >= static_cast<int>(it->messages.size()) || !code) Fail("message " + std::to_string(n) + " does not exist");
        CopyOut(code, RLX_MESSAGE_CODE_SIZE, it->messages[n].code);
        return 0;
    });
}

int DtiGetNthMessageText(DTIITEM item, int n, char* text) {
    return Guarded("DtiGetNthMessageText", nullptr, 1, [&] {
        DtiItemRec* it = S_Item(item);
        if (n < 0 || n >= static_cast<int>(it->messages.size()) || !text) Fail("message " + std::to_string(n) + " does not exist");
        CopyOut(text, RLX_MESSAGE_TEXT_SIZE, it->messages[n].text);
        return 0;
    });
}

// ---- Document handles, requests and line operations ---------------------------------------------

DTIDOC DtiCreateDocHandle(QUORSESSION session, const char* key) {
    return Guarded("DtiCreateDocHandle", nullptr, static_cast<DTIDOC>(nullptr),
                   [&] { return S_NewDocument(LiveSession(session), key); });
}

int DtiOpenDocumentForRead(DTIDOC doc, int existing) {
    return Guarded("DtiOpenDocumentForRead", nullptr, 1, [&] {
        DtiItemRec* d = S_Doc(doc);
        int result = S_Open(d, existing);
        // Must follow S_Open, because loading sets the access mode itself and would overwrite an
        // earlier 'R'.
        d->access = 'R';
        return result;
    });
}

// Makes a further document in the batch of the current one and opens it at once, so the caller
// must not open it again.
DTIDOC DtiCreateNewBatchDocument(DTIDOC current, QUORSESSION session, const char* key) {
    return Guarded("DtiCreateNewBatchDocument", nullptr, static_cast<DTIDOC>(nullptr), [&] {
        DtiItemRec* d = S_Doc(current);
        if (!key) Fail("the document key is not valid");
        auto batch = DocKeyParts(d->key);
        auto parts = DocKeyParts(key);
        // Whatever batch parts the caller's key has are replaced by the current document's; type,
        // number and the remaining parts come from the caller.
        for (int i = 0; i < 3; ++i) parts[static_cast<size_t>(i)] = batch[static_cast<size_t>(i)];
        char newKey[RLX_DOCKEY_SIZE];
        FillDocKey(newKey, parts);   // without a number the host numbers it when it is first stored
        DtiItemRec* made = S_NewDocument(LiveSession(session), newKey, true);
        S_LoadNew(made);
        return made;
    });
}

int DtiCopyDocument(DTIDOC source, DTIDOC* newDoc, const char* key, ElogRecord* rec) {
    return Guarded("DtiCopyDocument", rec, 1, [&] {
        DtiItemRec* d = S_Doc(source);
        if (!newDoc) Fail("DtiCopyDocument: no place for the new document");
        if (!key || DtiVerifyDocKey(key) == 0) Fail("the target document key is not valid");
        // Creating the target first lets S_NewDocument work out its type from the key. When the
        // types agree, this record becomes the copy.
        DtiItemRec* probe = S_NewDocument(d->session, key);
        if (probe->docType != d->docType) {
            S_FreeItem(probe);
            Fail("a document of type " + d->docType + " cannot be copied to type " + probe->docType);
        }
        for (DtiItemRec* comp : d->components) {
            DtiItemRec* c = S_NewComponent(probe, comp->name);
            c->values = comp->values;
            for (DtiItemRec* line : comp->lines) {
                DtiItemRec* l = S_NewLine(c, c->lines.size());
                l->values = line->values;
                l->lineStatus = 'C';
            }
        }
        // The copy exists only in memory and counts as new until a request stores it.
        probe->change = 'C';
        probe->ezStatus = 1;
        *newDoc = probe;
        return 0;
    });
}

int DtiSetRequest(DTIDOC doc, int request) {
    return Guarded("DtiSetRequest", nullptr, 1, [&] {
        // Only remembers the number. 0 means that no request is set, which DtiExecute refuses.
        S_Doc(doc)->request = request;
        return 0;
    });
}

int DtiGetRequest(DTIDOC doc) {
    return Guarded("DtiGetRequest", nullptr, 0, [&] { return S_Doc(doc)->request; });
}

int DtiSetAttachments(DTIDOC doc, char flag) {
    return Guarded("DtiSetAttachments", nullptr, 1, [&] {
        S_CheckStatusChar(flag, " A");
        S_Doc(doc)->attachments = flag;
        return 0;
    });
}

// Runs the remembered request and answers with the EZ status, so a refusal by the checks comes
// back as 2, the same as a failure.
int DtiExecute(DTIDOC doc, ElogRecord* rec) {
    return Guarded("DtiExecute", rec, 2, [&] {
        DtiItemRec* d = S_Doc(doc);
        if (d->request == 0) Fail("no request was set for the document");
        // No place for a new document is passed, so next, previous and copy requests fail here;
        // those need DtiExecuteAction.
        S_RunRequest(d, nullptr, d->request);
        if (auto scripted = ScriptedResult("DtiExecute")) return *scripted;
        return d->ezStatus;
    });
}

// Marks an existing line and its document as changed without touching any value.
int DtiChangeNthLine(DTICOMP comp, int n, ElogRecord* rec) {
    return Guarded("DtiChangeNthLine", rec, 1, [&] {
        DtiItemRec* c = S_Comp(comp);
        if (n < 0 || n >= static_cast<int>(c->lines.size()))
            Fail("line " + std::to_string(n) + " does not exist in component " + c->name);
        S_Writable(c);
        c->lines[static_cast<size_t>(n)]->lineStatus = 'C';
        c->doc->change = 'C';
        return 0;
    });
}

int DtiInsertAfterLine(DTICOMP comp, DTILINE* newLine, DTILINE line, ElogRecord* rec) {
    return Guarded("DtiInsertAfterLine", rec, 1, [&] {
        if (!newLine) Fail("DtiInsertAfterLine: no place for the line");
        *newLine = S_InsertBeside(comp, line, true);
        return 0;
    });
}

int DtiInsertBeforeLine(DTICOMP comp, DTILINE* newLine, DTILINE line, ElogRecord* rec) {
    return Guarded("DtiInsertBeforeLine", rec, 1, [&] {
        if (!newLine) Fail("DtiInsertBeforeLine: no place for the line");
        *newLine = S_InsertBeside(comp, line, false);
        return 0;
    });
}

int DtiCopyLine(DTILINE from, DTILINE to, ElogRecord* rec) {
    return Guarded("DtiCopyLine", rec, 1, [&] {
        DtiItemRec* source = S_DocLine(from);
        DtiItemRec* target = S_DocLine(to);
        S_Writable(target);
        // Type and component name must match, not the document, so a line can be copied from one
        // document to another of the same type.
        if (source->doc->docType != target->doc->docType || source->comp->name != target->comp->name)
            Fail("lines of different components cannot be copied");
        // The whole set of values is replaced, so fields the source line does not have are dropped
        // from the target.
        target->values = source->values;
        target->lineStatus = 'C';
        target->doc->change = 'C';
        return 0;
    });
}

int DtiSetLineSec1Sec2(DTILINE line, ElogRecord* rec) {
    return Guarded("DtiSetLineSec1Sec2", rec, 1, [&] {
        DtiItemRec* l = S_DocLine(line);
        S_Writable(l);
        // The line's security fields take the document's own values of the same names.
        for (const char* field : {"SEC1", "SEC2"}) {
            // A component whose lines lack one of the two fields is no failure; that field is
            // skipped.
            if (S_DocFieldLength(l, field) == 0) continue;
            // The first component that holds the field decides. If none does, the line keeps the
            // value it had.
            for (const DtiItemRec* comp : l->doc->components)
                if (auto it = comp->values.find(field); it != comp->values.end()) {
                    l->values[field] = it->second;
                    break;
                }
        }
        l->lineStatus = 'C';
        l->doc->change = 'C';
        return 0;
    });
}

char DtiGetLineStatus(DTILINE line) {
    return Guarded("DtiGetLineStatus", nullptr, ' ', [&] { return S_DocLine(line)->lineStatus; });
}

// Changes the line alone; the document's change mark is left as it is.
int DtiSetLineStatus(DTILINE line, char status) {
    return Guarded("DtiSetLineStatus", nullptr, 1, [&] {
        S_CheckStatusChar(status, " CT");
        S_DocLine(line)->lineStatus = status;
        return 0;
    });
}

int DtiGetDOCDLineNum(DTILINE line, char* buffer) {
    return Guarded("DtiGetDOCDLineNum", nullptr, 1, [&] {
        DtiItemRec* l = S_DocLine(line);
        if (!buffer) Fail("DtiGetDOCDLineNum: no buffer");
        char number[16];
        // The remainder keeps the number within eight digits and thus within the 9-byte buffer:
        // 123456789 becomes 23456789. A line not stored yet gives 00000000.
        std::snprintf(number, sizeof number, "%08lld", l->lineNumber % 100000000);
        CopyOut(buffer, 9, number);
        return 0;
    });
}

int DtiGetNumLineFields(DTILINE line, ElogRecord* rec) {
    return Guarded("DtiGetNumLineFields", rec, 0, [&] { return static_cast<int>(S_LineFields(S_DocLine(line)).size()); });
}

const char* DtiGetNthLineFieldName(DTILINE line, int n, ElogRecord* rec) {
    return Guarded("DtiGetNthLineFieldName", rec, static_cast<const char*>(nullptr), [&]() -> const char* {
        DtiItemRec* l = S_DocLine(line);
        auto fields = S_LineFields(l);
        if (n < 0 || n >= static_cast<int>(fields.size()))
            Fail("line field " + std::to_string(n) + " does not exist in component " + l->comp->name);
        // The field list is gone when the call returns, so the name is kept on the line. The
        // returned pointer is valid until the next such call for the same line or until the line
        // is freed.
        l->fieldName = fields[static_cast<size_t>(n)].first;
        return l->fieldName.c_str();
    });
}

namespace {
// Whether a cut of the text at byte `at` falls inside a character (before one of its later bytes).
bool S_CutsACharacter(const std::string& text, size_t at) {
    // In UTF-8 the later bytes of a character have the form 10xxxxxx. "é" is the bytes C3 A9, so a
    // cut at 1 meets A9, which masks to 80, and is reported. The start and end of the text are not
    // inside a character.
    return at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}
}  // namespace

int DtiSetLineData(DTILINE line, const char* data, ElogRecord* rec) {
    return Guarded("DtiSetLineData", rec, 1, [&] {
        DtiItemRec* l = S_Item(line);
        // A header component stands for its own single line and is accepted here; other components
        // are refused.
        if (l->kind == Kind::Component && !S_IsHeaderComponent(l)) Fail("the item is not a document line");
        if (l->kind != Kind::Component) l = S_DocLine(line);
        S_Writable(l);
        std::string text = Arg(data);
        size_t at = 0;
        // The fields lie back to back in the host's order: with widths 4 and 10, the first takes
        // bytes 0 to 3 and the second bytes 4 to 13. Text behind the last field is ignored.
        for (const auto& [field, length] : l->kind == Kind::Component ? S_LevelFields(l, "C") : S_LineFields(l)) {
            // The fields are so many bytes wide: one that begins or ends inside a character is
            // damage, and the whole line is refused rather than a lone byte stored.
            if (S_CutsACharacter(text, at) || S_CutsACharacter(text, at + static_cast<size_t>(length)))
                Fail("the line's field " + field + " begins or ends inside a character");
            // When the data ends early, the remaining fields are set to empty text and do not keep
            // their old values.
            std::string value = at < text.size() ? text.substr(at, static_cast<size_t>(length)) : std::string();
            l->values[field] = TrimRight(value);
            at += static_cast<size_t>(length);
        }
        l->lineStatus = 'C';
        l->doc->change = 'C';
        return 0;
    });
}
