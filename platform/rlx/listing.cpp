// Listings: document listings over the suspense file (Susti) and transaction listings over a host
// table (Sti). A request is the 58-character header (request type, code, seek limit, rows) with a
// start key after it; an execute fills one page of records with their fields, flags and
// messages, the saved key and the return flags (2 no more entries, 4 seek limit reached).
// A transaction module is a host table: its line fields in order are the map (the first
// StiGetNumKeysInMap of them the key, the rest the selection), its rows the transactions.
// Request codes that ask the host to act on listed entries are refused with a global message.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/rlx/internal.h"
#include "platform/rlx/listing_actions.h"

using rlx::Arg, rlx::CheckFieldBytes, rlx::CopyOut, rlx::DocKeyId, rlx::DocKeyParts, rlx::Fail, rlx::FieldDef,
      rlx::FillDocKey, rlx::ForgetHandle, rlx::Guarded, rlx::HandleKind, rlx::HostDb, rlx::ListingActionResult,
      rlx::LiveSession, rlx::Message, rlx::RunSuspenseAction, rlx::ScriptedResult, rlx::Statement,
      rlx::SuspenseFieldLength, rlx::SuspenseRecordSize, rlx::TableExists, rlx::TableFields, rlx::Trim,
      rlx::TrimRight, rlx::Upper;

// Runs paged listings for two call families over one view type. A public call enters Guarded,
// checks its handle, and S_Execute parses the request, collects candidates from the suspense file
// or a host table, and turns the first page of them into registered records inside the view. The
// saved key, return flags and find filter left by one execute steer the next-page codes, so those
// follow an earlier page unless the request carries its own key. Record handles last until a later
// listing execute replaces the page or the view is freed; an action request refreshes the same
// records in place.
struct ListingRecordRec {
    ListingRecordsRec* owner = nullptr;
    // Position in the owner's vector, set as the page is filled; SustiGetNextRec finds the
    // neighbour through it, so records must not be reordered or erased singly.
    size_t index = 0;
    long long id = 0;   // the host's entry or row number
    std::string key;   // suspense: the document key's parts joined by "|"; transactions: the row key
    // Values as the host table holds them, not trimmed. The getters look names up with operator[],
    // so a field without a value reads as empty text.
    std::map<std::string, std::string> fields;
    std::vector<Message> messages;
    // The caller's own marks on the record; a fresh page starts them at 0, while an action that
    // reloads the record leaves them alone.
    int flags = 0;
};

// One page of results, embedded in its view rather than allocated, so its handle stays the same
// from one execute to the next and dies with the view.
struct ListingRecordsRec {
    // Held through unique_ptr so that a record's address, which is the handle the caller keeps,
    // does not move when the vector grows.
    std::vector<std::unique_ptr<ListingRecordRec>> records;
    std::vector<Message> global;
    int returnFlags = 0;
    int saveFlags = 0;   // the return flags of the page before the last execute
    const std::vector<FieldDef>* tranMap = nullptr;   // a transaction listing's map; null for the suspense file
    // Key of the page's last entry in the fixed document-key form; codes 04 and 19 continue after
    // it when the request brings no key.
    char saveDocKey[RLX_DOCKEY_SIZE] = {};
    // The same last key as text: joined by "|" for the suspense file, blank-padded elements for a
    // transaction listing, where code 04 compares row keys with it.
    std::string saveKey;
};

// Everything one listing handle owns. It must stay at its allocated address, because
// records.tranMap points at the map member and the address of records is itself a registered
// handle.
struct ListingViewRec {
    bool suspense = true;
    QuorSessionRec* session = nullptr;
    std::string module;
    // Checked when it is stored by the Sub2 create call and run by the Sub2 open call; empty means
    // there is nothing to open.
    std::string request;
    std::string selection;   // the held document selection
    bool hasSelection = false;
    // History of request texts; page is the index of the current one, or -1 while the history is
    // empty.
    std::vector<std::string> pages;
    int page = -1;
    bool batch = false;
    int numSelections = 0;
    // Upper-case organisation that restricts suspense listings; empty lists the entries of all
    // organisations.
    std::string organization;
    // An entry passes when it satisfies one whole record of these; an empty vector lets every
    // entry pass. Kept between executes so that codes 04 and 19 page through the same find.
    std::vector<std::map<std::string, std::string>> filter;   // selection records of the last find
    std::vector<FieldDef> map;   // transaction module: its line fields in order
    // Splits the map: elements before this index build the row key and its order, the others are
    // selection elements. A suspense view has an empty map, so readers also check the map's size.
    int numKeys = 1;             // transaction module: how many map elements form the key
    std::string nthName;         // the answer of StiGetNthFieldName
    ListingRecordsRec records;
};

namespace {

constexpr size_t kHeaderLength = 58;
constexpr int kDefaultListingRows = 20;
constexpr size_t kMaxRequest = 64 * 1024;
// Widths used for key parts the suspense map does not describe; together they make a key of 34
// characters.
const int kDefaultKeyWidths[6] = {4, 4, 6, 4, 4, 12};

ListingViewRec* S_Listing(ListingViewRec* view) { return Live(view, HandleKind::Listing, "listing view"); }
ListingRecordsRec* S_Records(ListingRecordsRec* r) { return Live(r, HandleKind::ListingRecords, "listing records"); }
ListingRecordRec* S_Record(ListingRecordRec* r) { return Live(r, HandleKind::ListingRecord, "listing record"); }

// The handles are withdrawn before the records are destroyed, since a handle still registered
// would point at freed memory. Saved keys and return flags stay, because the next page needs them.
void S_DropRecords(ListingRecordsRec* records) {
    for (auto& r : records->records) ForgetHandle(r.get());
    records->records.clear();
    records->global.clear();
}

// Builds a view for a module name of 1 to 8 bytes, counted after trailing blanks are cut and the
// name is put in upper case. A transaction module must also be a known host table; a suspense
// module's name is not looked up.
ListingViewRec* S_NewListing(QuorSessionRec* session, const char* module, bool suspense) {
    std::string name = Upper(TrimRight(Arg(module)));
    if (name.empty() || name.size() > 8) Fail("listing module \"" + name + "\" is not valid");
    if (!suspense && !TableExists(name)) Fail("transaction-listing module " + name + " is not known to the host");
    auto* view = new ListingViewRec;
    if (!suspense) {
        // Only line fields enter the map, in table order, so header fields of the table can be
        // neither key nor selection elements.
        for (const FieldDef& f : TableFields(name))
            if (f.part == 'L') view->map.push_back(f);
        view->records.tranMap = &view->map;
    }
    view->suspense = suspense;
    view->session = session;
    view->module = name;
    RegisterHandle(view, HandleKind::Listing);
    // The embedded record set gets a handle of its own, which S_FreeView has to withdraw
    // separately from the view's.
    RegisterHandle(&view->records, HandleKind::ListingRecords);
    return view;
}

// Works from the inside out: records, then the record set, then the view. The delete comes last
// because the first two live inside the view's memory.
void S_FreeView(ListingViewRec* view) {
    S_DropRecords(&view->records);
    ForgetHandle(&view->records);
    ForgetHandle(view);
    delete view;
}

// The widths of the six key parts as the suspense map gives them.
std::vector<int> S_KeyWidths() {
    // Starts from the defaults and overwrites only the parts the map defines, so the result has
    // six widths even with an empty map. Key part 1 goes to index 0.
    std::vector<int> widths(kDefaultKeyWidths, kDefaultKeyWidths + 6);
    Statement st(HostDb(), "SELECT key_part, length FROM suspense_map WHERE key_part BETWEEN 1 AND 6");
    while (st.Step()) widths[static_cast<size_t>(st.Int(0) - 1)] = static_cast<int>(st.Int(1));
    return widths;
}

// Characters one printed key takes in a request, 34 with the default widths; the slicing in
// S_SuspenseCandidates and S_Act depends on it matching S_KeyFromRequest.
int S_KeyLength() {
    int total = 0;
    for (int w : S_KeyWidths()) total += w;
    return total;
}

// The six key parts printed through the key format, back into a "|"-joined key (no tail part).
std::string S_KeyFromRequest(const std::string& text) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (int w : S_KeyWidths()) {
        // Text that ends early leaves the remaining parts empty instead of failing. With default
        // widths, part 1 is characters 0 to 3, part 2 is 4 to 7 and part 3 is 8 to 13.
        parts.push_back(at < text.size() ? TrimRight(text.substr(at, static_cast<size_t>(w))) : std::string());
        at += static_cast<size_t>(w);
    }
    return DocKeyId(parts);
}

// The header fields in parsed form. The 34 characters from position 20 are not kept here;
// S_Execute cuts them from the request itself.
struct RequestHeader {
    bool keyFlag = false;
    char type = ' ';
    std::string code;
    long long seekLimit = 0;
    int count = 0;
    int rows = kDefaultListingRows;
    std::string rest;   // what follows the header
};

// Reads the fixed positions of the header: 0 key flag, 1 type, 2-3 code, 6-17 seek limit, 18-19
// selection count, 54-57 rows. The length check comes first so that none of the substr calls can
// start past the end.
RequestHeader S_ParseHeader(const char* request) {
    std::string text = Arg(request);
    if (text.size() < kHeaderLength) Fail("the listing request is shorter than its 58-character header");
    if (text.size() > kMaxRequest) Fail("the listing request is too long");
    RequestHeader h;
    h.keyFlag = text[0] == 'Y';
    h.type = text[1];
    h.code = TrimRight(text.substr(2, 2));
    // A blank or non-numeric field reads as 0, which S_Execute takes as no seek limit; the count
    // likewise reads as no selections.
    h.seekLimit = std::atoll(text.substr(6, 12).c_str());
    h.count = std::atoi(text.substr(18, 2).c_str());
    int rows = std::atoi(text.substr(54, 4).c_str());
    // Blank, zero and negative row counts fall back to 20, so a page has room for at least one
    // record.
    h.rows = rows > 0 ? rows : kDefaultListingRows;
    h.rest = text.substr(kHeaderLength);
    return h;
}

// Candidate entries of the suspense file for a request, in key order.
bool S_IsFind(const RequestHeader& h) { return (h.type == '1' || h.type == '2') && h.code != "04" && h.code != "19"; }

// The selection records a find request carries after its header, as their non-blank fields.
std::vector<std::map<std::string, std::string>> S_Selections(const RequestHeader& h) {
    std::vector<std::map<std::string, std::string>> selections;
    size_t size = static_cast<size_t>(SuspenseRecordSize());
    for (int i = 0; i < h.count && size > 0; ++i) {
        // Records lie back to back: with a size of 100, record 2 starts at offset 200. The start
        // is capped at the text's length because substr throws beyond it; a missing record then
        // reads as empty.
        std::string record = h.rest.substr(std::min(h.rest.size(), i * size), size);
        std::map<std::string, std::string> fields;
        Statement st(HostDb(), "SELECT field_name, offset, length FROM suspense_map");
        while (st.Step()) {
            size_t offset = static_cast<size_t>(st.Int(1));
            std::string value = offset < record.size() ? TrimRight(record.substr(offset, static_cast<size_t>(st.Int(2)))) : "";
            // Blank fields are no condition, so only filled ones are stored, and a record that is
            // blank throughout is dropped below. A find with nothing but blank records therefore
            // ends with an empty filter and lists everything.
            if (!value.empty()) fields[st.Text(0)] = value;
        }
        if (!fields.empty()) selections.push_back(std::move(fields));
    }
    return selections;
}

// Selections are alternatives, while the fields inside one must all match. Selections {A=1, B=2}
// and {A=3} accept an entry with A=3 whatever its B is. Both sides are compared without trailing
// blanks.
bool S_MatchesFilter(const ListingViewRec* v, long long entry) {
    if (v->filter.empty()) return true;
    std::map<std::string, std::string> values;
    Statement st(HostDb(), "SELECT field_name, value FROM suspense_values WHERE entry_no = ?");
    st.Bind(1, entry);
    while (st.Step()) values[st.Text(0)] = TrimRight(st.Text(1));
    for (const auto& selection : v->filter) {
        bool all = true;
        // A field the entry lacks is read as empty and cannot match, since the stored selection
        // values are never blank.
        for (const auto& [field, value] : selection)
            if (values[field] != value) all = false;
        if (all) return true;
    }
    return false;
}

// At most limit candidates (0: all): a page reads what it shows, wherever it lies in the file.
std::vector<std::pair<long long, std::string>> S_SuspenseCandidates(ListingViewRec* v, const RequestHeader& h, size_t limit) {
    // A find replaces the held filter, any other starting request clears it, and 04 and 19 leave
    // it untouched; without that a next page would show entries the find had excluded.
    if (S_IsFind(h)) {
        v->filter = S_Selections(h);
    } else if (h.code != "04" && h.code != "19") {
        v->filter.clear();
    }
    // In a find the start key stands behind the selection records, so these are skipped first;
    // otherwise the key follows the header directly.
    std::string keyText = S_IsFind(h) ? h.rest.substr(std::min(h.rest.size(), static_cast<size_t>(h.count) *
                                                                                   static_cast<size_t>(SuspenseRecordSize())))
                                      : h.rest;
    std::string start;
    bool after = false, exact = false;
    std::string batch;
    if (h.code == "04" || h.code == "19") {
        // After the key the request ends with (the page's saved key), so that a page's request
        // replayed later lists the same entries; without one, after the view's saved key.
        size_t keyLength = static_cast<size_t>(S_KeyLength());
        // A request key has six parts and no tail. The added "|\x7f" sorts behind tails of
        // ordinary characters, so A|B|C|D|E|F|1 counts as already shown after the key A|B|C|D|E|F.
        // The view's saved key has all seven parts and needs no such ending.
        start = h.keyFlag && h.rest.size() >= keyLength ? S_KeyFromRequest(h.rest.substr(h.rest.size() - keyLength)) + "|\x7f"
                                                         : DocKeyId(DocKeyParts(v->records.saveDocKey));
        after = true;
    } else if (h.keyFlag && (h.code == "02" || h.code == "03" || h.code == "17" || h.code == "18")) {
        // Codes 02 and 17 start at the key and run on; 03 and 18 also stop at the first entry that
        // does not begin with it.
        start = S_KeyFromRequest(keyText);
        exact = h.code == "03" || h.code == "18";
    }
    if (h.code == "17" || h.code == "18" || h.code == "19") {
        std::string key = h.keyFlag ? S_KeyFromRequest(keyText) : DocKeyId(DocKeyParts(v->records.saveDocKey));
        // Cuts the key before its third bar, so its first three parts name the batch: A|B|C|D|E|F
        // gives A|B|C. The query then keeps to that batch.
        batch = key.substr(0, key.find('|', key.find('|', key.find('|') + 1) + 1));
        // Code 17 lists the batch from its first entry, so the key serves only to name the batch
        // and no longer as a starting point.
        if (h.code == "17") start.clear();
    }
    // An empty organisation or batch switches its condition off, which is why each is bound twice.
    // The order by key and entry number is what the early break and the page limit below rely on.
    Statement st(HostDb(),
                 "SELECT entry_no, doc_key FROM suspense WHERE doc_key >= ? AND (? = '' OR organization = ?) "
                 "AND (? = '' OR batch_key = ?) ORDER BY doc_key, entry_no");
    st.Bind(1, start).Bind(2, v->organization).Bind(3, v->organization).Bind(4, batch).Bind(5, batch);
    std::vector<std::pair<long long, std::string>> found;
    // The limit counts accepted entries, not rows read, so entries dropped by the filter do not
    // shorten a page.
    while (st.Step() && (limit == 0 || found.size() < limit)) {
        std::string key = st.Text(1);
        std::string compared = key.substr(0, start.size());
        // The query returns keys from the start key on; a continuation must also leave out the
        // start key itself, or the last entry would appear again on the next page.
        if (!start.empty() && after && key <= start) continue;
        // Keys come in order, so the first one without the wanted beginning ends the run and the
        // rest need not be read.
        if (!start.empty() && exact && compared != start) break;
        if (!S_MatchesFilter(v, st.Int(0))) continue;
        found.emplace_back(st.Int(0), key);
    }
    return found;
}

// The key of a transaction: its key elements' values, each as wide as the element.
std::string S_TranKey(const ListingViewRec* v, const std::map<std::string, std::string>& fields) {
    std::string key;
    for (int i = 0; i < v->numKeys && i < static_cast<int>(v->map.size()); ++i) {
        const FieldDef& f = v->map[static_cast<size_t>(i)];
        auto it = fields.find(f.name);
        std::string value = it == fields.end() ? std::string() : it->second;
        // Also cuts a value longer than its element, so that one long value cannot shift the
        // elements after it.
        value.resize(static_cast<size_t>(f.length), ' ');
        key += value;
    }
    return TrimRight(key);
}

int S_TranKeyLength(const ListingViewRec* v) {
    int total = 0;
    for (int i = 0; i < v->numKeys && i < static_cast<int>(v->map.size()); ++i) total += v->map[static_cast<size_t>(i)].length;
    return total;
}

// Each selection element counts one character more than its width, for its "Y" mark: widths 4 and
// 6 make 5 + 7 = 12.
int S_TranSelLength(const ListingViewRec* v) {
    int total = 0;
    for (size_t i = static_cast<size_t>(std::max(v->numKeys, 0)); i < v->map.size(); ++i) total += v->map[i].length + 1;
    return total;
}

// The selection part of a request: per selection element its value and "Y" when given.
std::map<std::string, std::string> S_TranSelection(const ListingViewRec* v, const std::string& part) {
    std::map<std::string, std::string> wanted;
    size_t at = 0;
    for (size_t i = static_cast<size_t>(std::max(v->numKeys, 0)); i < v->map.size(); ++i) {
        const FieldDef& f = v->map[i];
        std::string value = at < part.size() ? part.substr(at, static_cast<size_t>(f.length)) : std::string();
        at += static_cast<size_t>(f.length);
        // A part that ends early reads as not given, so short requests add no conditions instead
        // of failing.
        char given = at < part.size() ? part[at] : 'N';
        at += 1;
        // The mark decides, not the value: a blank value marked "Y" is kept and matches only rows
        // where the field is blank or absent.
        if (given == 'Y') wanted[f.name] = TrimRight(value);
    }
    return wanted;
}

// Finds all rows of the module that fit the request, sorted by key. Unlike the suspense search it
// has no limit and reads the whole table; S_Execute cuts the result to a page. The order of the
// tests matters: codes 04 and 23 are handled before type 2 is considered.
std::vector<std::pair<long long, std::string>> S_TableCandidates(ListingViewRec* v, const RequestHeader& h,
                                                                 const std::string& headerKey) {
    size_t keyLength = static_cast<size_t>(S_TranKeyLength(v));
    size_t selLength = static_cast<size_t>(S_TranSelLength(v));
    const std::string& rest = h.rest;
    std::string start;
    bool after = false, exact = false;
    std::map<std::string, std::string> wanted;
    auto part = [&](size_t at, size_t length) { return at < rest.size() ? rest.substr(at, length) : std::string(); };
    if (h.code == "04") {
        // A key in the header lets a page's request be repeated on its own; without one the
        // listing goes on after the last row shown.
        start = headerKey.empty() ? v->records.saveKey : headerKey;
        after = true;
        // On a next page the selection is measured from the end of the request. When the header
        // holds a key, the request also ends with one, so the selection lies before it: with
        // lengths 12 and 8 it starts 20 characters from the end.
        if (h.type == '1' && rest.size() >= selLength + (headerKey.empty() ? 0 : keyLength))
            wanted = S_TranSelection(v, part(rest.size() - selLength - (headerKey.empty() ? 0 : keyLength), selLength));
    } else if (h.code == "23") {
        // The leaf request: the transaction type (4 characters, maybe followed by a blank) and its system id.
        std::string type = TrimRight(part(0, 4));
        // The id begins at position 5 when a blank separates it from the type, and at 4 when it
        // follows directly.
        size_t at = rest.size() > 4 && rest[4] == ' ' ? 5 : 4;
        int idLength = 12;
        // The id is as wide as its map element; 12 holds only for a map without that element.
        for (const FieldDef& f : v->map)
            if (f.name == "XKM_TRANS_SYSTEM_ID") idLength = f.length;
        wanted["XKM_TRANS_TYPE"] = type;
        wanted["XKM_TRANS_SYSTEM_ID"] = Trim(part(at, static_cast<size_t>(idLength)));
    } else if (h.type == '2') {
        // A type 2 request has its selection directly after the header and no start key, so the
        // rows are limited by the selection alone.
        wanted = S_TranSelection(v, part(0, selLength));
    } else if (h.code == "02" || h.code == "03") {
        start = TrimRight(part(0, keyLength));
        exact = h.code == "03";
        if (h.type == '1') wanted = S_TranSelection(v, part(keyLength, selLength));
    }
    std::map<long long, std::map<std::string, std::string>> rows;
    Statement st(HostDb(), "SELECT row_no, field_name, value FROM table_rows WHERE table_name = ? ORDER BY row_no");
    st.Bind(1, v->module);
    while (st.Step()) rows[st.Int(0)][st.Text(1)] = st.Text(2);
    std::vector<std::pair<long long, std::string>> found;
    for (const auto& [rowNo, fields] : rows) {
        std::string key = S_TranKey(v, fields);
        // With start B and keys A, B and C, code 02 keeps B and C, code 03 keeps B, and code 04
        // keeps C. Code 03 compares the whole key here, whereas the suspense search compares only
        // its beginning.
        if (!start.empty() && (after ? key <= start : (exact ? key != start : key < start))) continue;
        bool all = true;
        for (const auto& [field, value] : wanted) {
            auto it = fields.find(field);
            // A field the row lacks counts as blank, so it satisfies a condition for a blank
            // value.
            if (TrimRight(it == fields.end() ? std::string() : it->second) != value) all = false;
        }
        if (all) found.emplace_back(rowNo, key);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return found;
}

// Listing codes that page through entries; any other code asks the host to act on the entries.
bool S_IsListingCode(const ListingViewRec* v, const std::string& code) {
    static const char* const kSuspense[] = {"01", "02", "03", "04", "17", "18", "19"};
    static const char* const kTransactions[] = {"01", "02", "03", "04", "23"};
    if (v->suspense) return std::find(std::begin(kSuspense), std::end(kSuspense), code) != std::end(kSuspense);
    return std::find(std::begin(kTransactions), std::end(kTransactions), code) != std::end(kTransactions);
}

// Adds to what the record already holds, so a reload must clear fields and messages first, as
// S_Act does. Only suspense entries have messages.
void S_LoadRecord(const ListingViewRec* v, ListingRecordRec* r, long long id) {
    if (v->suspense) {
        Statement f(HostDb(), "SELECT field_name, value FROM suspense_values WHERE entry_no = ?");
        f.Bind(1, id);
        while (f.Step()) r->fields[f.Text(0)] = f.Text(1);
        // The left join keeps a message whose code has no text in host_messages; it then appears
        // with its code and an empty text.
        Statement m(HostDb(),
                    "SELECT s.message_code, COALESCE(h.message_text, '') FROM suspense_messages s "
                    "LEFT JOIN host_messages h ON h.message_code = s.message_code WHERE s.entry_no = ? ORDER BY s.seq");
        m.Bind(1, id);
        while (m.Step()) r->messages.push_back({m.Text(0), m.Text(1)});
    } else {
        Statement f(HostDb(), "SELECT field_name, value FROM table_rows WHERE table_name = ? AND row_no = ?");
        f.Bind(1, v->module).Bind(2, id);
        while (f.Step()) r->fields[f.Text(0)] = f.Text(1);
    }
}

// A request that asks the host to act on the listed entries: the entries' keys follow the header
// (each printed through the key format; with the process dates when the code sends dates). The
// page keeps its entries and shows what the host holds for them afterwards.
int S_Act(ListingViewRec* v, const RequestHeader& h) {
    ListingRecordsRec& out = v->records;
    if (!v->suspense || h.type != '3') {
        // The refusal is an ordinary result, not a failure: the caller gets a status and one
        // global message, and the page's records stay as they were.
        out.global = {{"LST0099", "ACTION " + h.code + " IS NOT AVAILABLE ON THIS HOST; NOTHING WAS CHANGED"}};
        return LISTING_ACTION_REFUSED;
    }
    size_t keyLength = static_cast<size_t>(S_KeyLength());
    // Code 13 puts 8 more characters behind each key. With a 34-character key the second one
    // starts at 42 instead of 34; only the keys are cut out and passed on.
    size_t stride = keyLength + (h.code == "13" ? 8 : 0);
    std::vector<std::string> keys;
    // Stops when no complete key is left, so a trailing fragment is ignored rather than read as a
    // key.
    for (size_t at = 0; at + keyLength <= h.rest.size(); at += stride) keys.push_back(S_KeyFromRequest(h.rest.substr(at, keyLength)));
    ListingActionResult result = RunSuspenseAction(h.code, keys);
    out.global = result.messages;
    // Messages are taken over in either case, but after a non-zero status the records are not read
    // again.
    if (result.status != 0) return result.status;
    // Reloads each record in place, so handles the caller holds stay valid. Edits made with
    // SustiSetRecordField are overwritten, and the records shown stay even if the action changed
    // what a new listing would find.
    for (auto& r : out.records) {
        r->fields.clear();
        r->messages.clear();
        S_LoadRecord(v, r.get(), r->id);
    }
    return 0;
}

// Central step of both families. Returns 0 for a filled page, LISTING_NOTHING_MATCHED for an empty
// one, or an action's status; a failure leaves by exception to Guarded.
int S_Execute(ListingViewRec* v, const char* request) {
    LiveSession(v->session);
    RequestHeader h = S_ParseHeader(request);
    ListingRecordsRec& out = v->records;
    // Actions branch off before the page is dropped, because they work on the records now shown
    // and leave the return flags and saved keys alone.
    if (!S_IsListingCode(v, h.code)) return S_Act(v, h);
    std::string headerKey = Trim(Arg(request).substr(20, 34));
    // One more than a page (or than the seek limit) tells whether more entries follow.
    size_t limit = static_cast<size_t>(std::max<long long>(h.rows, h.seekLimit)) + 1;
    auto found = v->suspense ? S_SuspenseCandidates(v, h, limit) : S_TableCandidates(v, h, headerKey);
    // Dropped only after the search has succeeded, so a search that fails leaves the old records
    // and their handles usable.
    S_DropRecords(&out);
    // Must come before the reset, or the previous page's flags would be lost to SustiGetSaveFlags.
    out.saveFlags = out.returnFlags;
    out.returnFlags = 0;
    // The seek limit caps the entries found, not the page. A limit of 50 with 20 rows still shows
    // 20 and leaves more to come; a limit of 10 with 20 rows shows 10 and sets both flags.
    if (h.seekLimit > 0 && static_cast<long long>(found.size()) > h.seekLimit) {
        found.resize(static_cast<size_t>(h.seekLimit));
        out.returnFlags |= LISTING_FLAG_SEEK_LIMIT;
    }
    // Returns before the saved keys are updated, so they still name the last entry of the earlier
    // page.
    if (found.empty()) {
        out.returnFlags |= LISTING_FLAG_NO_MORE;
        return LISTING_NOTHING_MATCHED;
    }
    if (static_cast<int>(found.size()) <= h.rows) out.returnFlags |= LISTING_FLAG_NO_MORE;
    found.resize(std::min(found.size(), static_cast<size_t>(h.rows)));
    for (const auto& [id, key] : found) {
        auto r = std::make_unique<ListingRecordRec>();
        r->owner = &out;
        // Taken before the record is appended, which makes it equal to the record's position in
        // the vector.
        r->index = out.records.size();
        r->key = key;
        r->id = id;
        S_LoadRecord(v, r.get(), id);
        RegisterHandle(r.get(), HandleKind::ListingRecord);
        out.records.push_back(std::move(r));
    }
    const std::string& last = out.records.back()->key;
    if (v->suspense) {
        std::vector<std::string> parts;
        size_t start = 0;
        // Splits at the bars; the text after the last bar is added below. Resizing to seven parts
        // fills a shorter key with empty ones, as FillDocKey takes the parts of a full document
        // key.
        for (size_t bar; (bar = last.find('|', start)) != std::string::npos; start = bar + 1) parts.push_back(last.substr(start, bar - start));
        parts.push_back(last.substr(start));
        parts.resize(7);
        FillDocKey(out.saveDocKey, parts);
    }
    out.saveKey = last;
    return 0;
}

// Moves through the saved requests by step: -1, 0 or 1. At either end it returns null and stays
// where it is. The text belongs to the view, and saving or disposing of requests can invalidate
// it.
const char* S_Page(ListingViewRec* v, int step) {
    int next = v->page + step;
    if (next < 0 || next >= static_cast<int>(v->pages.size())) return nullptr;
    v->page = next;
    return v->pages[static_cast<size_t>(next)].c_str();
}

void S_SaveTranStr(ListingViewRec* v, const char* request) {
    std::string text = Arg(request);
    if (text.size() > kMaxRequest) Fail("the listing request is too long");
    // Saving after going back discards the requests ahead, as a browser history does: with three
    // saved and the first current, a new one becomes the second and last.
    if (v->page + 1 < static_cast<int>(v->pages.size())) v->pages.resize(static_cast<size_t>(v->page + 1));
    v->pages.push_back(text);
    v->page = static_cast<int>(v->pages.size()) - 1;
}

// Messages count from 0. The data name is matched exactly, in upper case; another name or a number
// out of range fails the call.
std::string S_Message(const std::vector<Message>& messages, const char* name, int n) {
    if (n < 0 || n >= static_cast<int>(messages.size())) Fail("message " + std::to_string(n) + " does not exist");
    std::string which = Arg(name);
    if (which == "MESSTEXT") return messages[static_cast<size_t>(n)].text;
    if (which == "MESSCODE") return messages[static_cast<size_t>(n)].code;
    Fail("message data " + which + " is not known");
}

// Returns the field's length, 0 when the suspense map lacks it; callers that need no offset pass
// null.
int S_MapField(const char* field, int* offset) { return SuspenseFieldLength(Arg(field), offset); }

}  // namespace

// ---- Suspense-file views ------------------------------------------------------------------

SUSTIVIEW SustiCreateTableViewSub1(QUORSESSION session, const char* module, int, char*, ElogRecord* rec) {
    return Guarded("SustiCreateTableViewSub1", rec, static_cast<SUSTIVIEW>(nullptr),
                   [&] { return S_NewListing(LiveSession(session), module, true); });
}

int SustiOpenTableViewSub1(SUSTIVIEW view, QUORSESSION session, ElogRecord* rec) {
    return Guarded("SustiOpenTableViewSub1", rec, 1, [&] {
        // Only attaches the view to a session; no request runs until the second step or an
        // execute.
        S_Listing(view)->session = LiveSession(session);
        return 0;
    });
}

int SustiCreateTableViewSub2(SUSTIVIEW view, const char* request, ElogRecord* rec) {
    return Guarded("SustiCreateTableViewSub2", rec, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        // Called for its checks alone, so a malformed request fails here and the one stored
        // earlier remains.
        S_ParseHeader(request);
        v->request = Arg(request);
        return 0;
    });
}

int SustiOpenTableViewSub2(SUSTIVIEW view, QUORSESSION session, ElogRecord* rec) {
    return Guarded("SustiOpenTableViewSub2", rec, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        v->session = LiveSession(session);
        if (v->request.empty()) Fail("the listing has no request");
        int status = S_Execute(v, v->request.c_str());
        // Opening a listing that matches nothing counts as success; the caller sees it in the
        // record count and the return flags. SustiExecute passes the same status on.
        return status == LISTING_NOTHING_MATCHED ? 0 : status;
    });
}

int SustiOpenTableView(SUSTIVIEW view, QUORSESSION session, ElogRecord* rec) {
    // The inner call is guarded too: the host lock is recursive, both names are logged, and a
    // failure passed to the caller's catch point travels through the outer guard unchanged.
    return Guarded("SustiOpenTableView", rec, 1, [&] { return SustiOpenTableViewSub2(view, session, rec); });
}

int SustiFreeTableView(SUSTIVIEW* view, ElogRecord* rec) {
    return Guarded("SustiFreeTableView", rec, 1, [&] {
        if (!view) Fail("SustiFreeTableView: no view");
        // Frees the page as well, so record handles and the record-set handle obtained from this
        // view end here. The caller's variable is then cleared.
        S_FreeView(S_Listing(*view));
        *view = nullptr;
        return 0;
    });
}

int SustiAllocDocSelStr(SUSTIVIEW view, const char* request, const char*, ElogRecord* rec) {
    return Guarded("SustiAllocDocSelStr", rec, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        // Checks the header before anything is replaced, so a bad request leaves the selection
        // held so far.
        S_ParseHeader(request);
        v->selection = Arg(request);
        v->hasSelection = true;
        return 0;
    });
}

const char* SustiGetDocSelStr(SUSTIVIEW view) {
    return Guarded("SustiGetDocSelStr", nullptr, static_cast<const char*>(nullptr), [&]() -> const char* {
        ListingViewRec* v = S_Listing(view);
        // Points into the view: the text lasts until the selection is replaced or freed, or the
        // view is freed. Null means that none is held.
        return v->hasSelection ? v->selection.c_str() : nullptr;
    });
}

int SustiFreeDocSelStr(SUSTIVIEW view) {
    return Guarded("SustiFreeDocSelStr", nullptr, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        v->selection.clear();
        v->hasSelection = false;
        return 0;
    });
}

int SustiSaveTranStr(SUSTIVIEW view, const char* request) {
    return Guarded("SustiSaveTranStr", nullptr, 1, [&] {
        S_SaveTranStr(S_Listing(view), request);
        return 0;
    });
}

const char* SustiGetPrevSelection(SUSTIVIEW view) {
    return Guarded("SustiGetPrevSelection", nullptr, static_cast<const char*>(nullptr), [&] { return S_Page(S_Listing(view), -1); });
}

const char* SustiGetNextSelection(SUSTIVIEW view) {
    return Guarded("SustiGetNextSelection", nullptr, static_cast<const char*>(nullptr), [&] { return S_Page(S_Listing(view), 1); });
}

const char* SustiGetCurSelection(SUSTIVIEW view) {
    return Guarded("SustiGetCurSelection", nullptr, static_cast<const char*>(nullptr), [&] { return S_Page(S_Listing(view), 0); });
}

int SustiDisposeSelections(SUSTIVIEW view) {
    return Guarded("SustiDisposeSelections", nullptr, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        // Ends the life of texts returned by the page getters; page goes back to -1 to match the
        // empty history.
        v->pages.clear();
        v->page = -1;
        return 0;
    });
}

int SustiSetBatchListing(SUSTIVIEW view, int batched) {
    return Guarded("SustiSetBatchListing", nullptr, 1, [&] {
        S_Listing(view)->batch = batched != 0;
        return 0;
    });
}

int SustiIsBatchListing(SUSTIVIEW view) {
    return Guarded("SustiIsBatchListing", nullptr, 0, [&] { return S_Listing(view)->batch ? 1 : 0; });
}

int SustiSetNumSelections(SUSTIVIEW view, int count) {
    return Guarded("SustiSetNumSelections", nullptr, 1, [&] {
        // The upper bound fits the header, whose count field has two characters.
        if (count < 0 || count > 99) Fail("a listing holds 0 to 99 selections");
        S_Listing(view)->numSelections = count;
        return 0;
    });
}

int SustiGetNumSelections(SUSTIVIEW view) {
    return Guarded("SustiGetNumSelections", nullptr, 0, [&] { return S_Listing(view)->numSelections; });
}

int SustiSetSec2(SUSTIVIEW view, const char* organization) {
    return Guarded("SustiSetSec2", nullptr, 1, [&] {
        // Blanks are cut before the length is checked, so a padded field is accepted. A blank
        // organisation lifts the restriction, and a change takes effect with the next execute.
        std::string org = TrimRight(Arg(organization));
        if (org.size() > 4) Fail("the organisation has at most 4 characters");
        S_Listing(view)->organization = Upper(org);
        return 0;
    });
}

int SustiExecute(SUSTIVIEW view, const char* request, ElogRecord* rec) {
    return Guarded("SustiExecute", rec, 1, [&] {
        int status = S_Execute(S_Listing(view), request);
        // A scripted result replaces only the status. The execute has run by then, so the page,
        // flags and saved keys are those of the real request.
        if (auto scripted = ScriptedResult("SustiExecute")) status = *scripted;
        return status;
    });
}

// Uses the view only for its session; the page is not touched. Returns 1 when the document cannot
// be opened, SUSTI_DOCUMENT_RETURNED for command 37, and 2 for commands 48 and 49.
int SustiExecuteSuspense(SUSTIVIEW view, const char* key, int command, DTIDOC* doc, ElogRecord* rec) {
    return Guarded("SustiExecuteSuspense", rec, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        LiveSession(v->session);
        if (!doc) Fail("SustiExecuteSuspense: no place for the document");
        if (command != 37 && command != 48 && command != 49) Fail("document command " + std::to_string(command) + " is not known");
        DTIDOC d = DtiCreateDocument(v->session, key);
        if (!d) Fail("the document key is not valid");
        int found = DtiOpenDocument(d, 1);
        *doc = d;
        if (found != 0) return 1;
        return command == 37 ? static_cast<int>(SUSTI_DOCUMENT_RETURNED) : 2;
    });
}

SUSTIHANDLE SustiGetSustiHandle(SUSTIVIEW view) {
    // The handle is the address of the set inside the view, so it may be fetched once and used
    // across executes until the view is freed.
    return Guarded("SustiGetSustiHandle", nullptr, static_cast<SUSTIHANDLE>(nullptr), [&] { return &S_Listing(view)->records; });
}

int SustiGetNumRecs(SUSTIHANDLE records) {
    return Guarded("SustiGetNumRecs", nullptr, 0, [&] { return static_cast<int>(S_Records(records)->records.size()); });
}

SUSTIREC SustiGetFirstRec(SUSTIHANDLE records) {
    return Guarded("SustiGetFirstRec", nullptr, static_cast<SUSTIREC>(nullptr), [&]() -> SUSTIREC {
        ListingRecordsRec* r = S_Records(records);
        // Null stands for an empty page as well as for a failed call without a catch point.
        return r->records.empty() ? nullptr : r->records.front().get();
    });
}

SUSTIREC SustiGetSelectionRec(SUSTIHANDLE records) { return SustiGetFirstRec(records); }

SUSTIREC SustiGetNextRec(SUSTIREC record) {
    return Guarded("SustiGetNextRec", nullptr, static_cast<SUSTIREC>(nullptr), [&]() -> SUSTIREC {
        ListingRecordRec* r = S_Record(record);
        size_t next = r->index + 1;
        // Goes through the owner's vector by index and gives null after the last record, which
        // ends a caller's loop.
        return next < r->owner->records.size() ? r->owner->records[next].get() : nullptr;
    });
}

int SustiSetRecordFlags(SUSTIREC record, int flags) {
    return Guarded("SustiSetRecordFlags", nullptr, 1, [&] {
        S_Record(record)->flags = flags;
        return 0;
    });
}

int SustiGetRecordFlags(SUSTIREC record) {
    return Guarded("SustiGetRecordFlags", nullptr, 0, [&] { return S_Record(record)->flags; });
}

int SustiGetRecordField(SUSTIREC record, const char* field, char* buffer, ElogRecord* rec) {
    return Guarded("SustiGetRecordField", rec, 1, [&] {
        ListingRecordRec* r = S_Record(record);
        int length = S_MapField(field, nullptr);
        if (length == 0) Fail("field " + Arg(field) + " is not in the suspense map");
        if (!buffer) Fail("SustiGetRecordField: no buffer");
        // The caller's buffer needs the field's map length plus one byte for the terminator: 11
        // bytes for a field of 10.
        CopyOut(buffer, static_cast<size_t>(length) + 1, r->fields[Arg(field)]);
        return 0;
    });
}

int SustiSetRecordField(SUSTIREC record, const char* field, const char* text, ElogRecord* rec) {
    return Guarded("SustiSetRecordField", rec, 1, [&] {
        ListingRecordRec* r = S_Record(record);
        int length = S_MapField(field, nullptr);
        if (length == 0) Fail("field " + Arg(field) + " is not in the suspense map");
        std::string value = Arg(text);
        // Measured in bytes, because suspense records are of fixed width. The new value stays in
        // this page's copy and is not written to the host.
        CheckFieldBytes(Arg(field), length, value);
        r->fields[Arg(field)] = value;
        return 0;
    });
}

int SustiGetReturnFlags(SUSTIHANDLE records) {
    return Guarded("SustiGetReturnFlags", nullptr, 0, [&] { return S_Records(records)->returnFlags; });
}

int SustiSetReturnFlags(SUSTIHANDLE records, int flags) {
    return Guarded("SustiSetReturnFlags", nullptr, 1, [&] {
        // The value set here is also what the next listing execute moves to saveFlags.
        S_Records(records)->returnFlags = flags;
        return 0;
    });
}

const char* SustiGetSaveDocKey(SUSTIHANDLE records) {
    // Serves as the answer of a failed call, so the caller gets a readable key buffer instead of
    // null.
    static const char kNoKey[RLX_DOCKEY_SIZE] = {};
    return Guarded("SustiGetSaveDocKey", nullptr, static_cast<const char*>(kNoKey),
                   [&] { return static_cast<const char*>(S_Records(records)->saveDocKey); });
}

int SustiGetGlobalErrorCount(SUSTIHANDLE records) {
    return Guarded("SustiGetGlobalErrorCount", nullptr, 0, [&] { return static_cast<int>(S_Records(records)->global.size()); });
}

int SustiGetTotalErrorCount(SUSTIHANDLE records) {
    return Guarded("SustiGetTotalErrorCount", nullptr, 0, [&] {
        ListingRecordsRec* r = S_Records(records);
        // One global message and two records with 2 and 3 messages give 6.
        size_t total = r->global.size();
        for (const auto& one : r->records) total += one->messages.size();
        return static_cast<int>(total);
    });
}

int SustiGetGlobalMessageData(SUSTIHANDLE records, const char* name, char* buffer, int n, ElogRecord* rec) {
    return Guarded("SustiGetGlobalMessageData", rec, 1, [&] {
        std::string value = S_Message(S_Records(records)->global, name, n);
        if (!buffer) Fail("SustiGetGlobalMessageData: no buffer");
        // The buffer must have RLX_MESSAGE_TEXT_SIZE bytes even when only the short message code
        // is asked for.
        CopyOut(buffer, RLX_MESSAGE_TEXT_SIZE, value);
        return 0;
    });
}

int SustiGetRecErrorCount(SUSTIREC record) {
    return Guarded("SustiGetRecErrorCount", nullptr, 0, [&] { return static_cast<int>(S_Record(record)->messages.size()); });
}

int SustiSetRecErrorCount(SUSTIREC record, int count) {
    return Guarded("SustiSetRecErrorCount", nullptr, 1, [&] {
        ListingRecordRec* r = S_Record(record);
        // Raising the count would make resize add messages without code or text. Lowering it drops
        // messages from the end, and the total count falls with it.
        if (count < 0 || count > static_cast<int>(r->messages.size())) Fail("the error count can only be lowered");
        r->messages.resize(static_cast<size_t>(count));
        return 0;
    });
}

int SustiGetRecMessageData(SUSTIREC record, const char* name, char* buffer, int n, ElogRecord* rec) {
    return Guarded("SustiGetRecMessageData", rec, 1, [&] {
        std::string value = S_Message(S_Record(record)->messages, name, n);
        if (!buffer) Fail("SustiGetRecMessageData: no buffer");
        CopyOut(buffer, RLX_MESSAGE_TEXT_SIZE, value);
        return 0;
    });
}

int SustiGetDocKeyFormatStr(SUSTIVIEW view, char* buffer, ElogRecord* rec) {
    return Guarded("SustiGetDocKeyFormatStr", rec, 1, [&] {
        // Checks the handle only; the format comes from the suspense map and is the same for every
        // view.
        S_Listing(view);
        if (!buffer) Fail("SustiGetDocKeyFormatStr: no buffer");
        std::string format;
        // Minimum and maximum width are equal, so printf pads and cuts each part to its exact
        // columns, which S_KeyFromRequest relies on. The default widths give
        // %-4.4s%-4.4s%-6.6s%-4.4s%-4.4s%-12.12s, 38 characters of the 64 available.
        for (int w : S_KeyWidths()) format += "%-" + std::to_string(w) + "." + std::to_string(w) + "s";
        CopyOut(buffer, 64, format);
        return 0;
    });
}

int SustiGetMapDocKeyLen(SUSTIVIEW view) {
    return Guarded("SustiGetMapDocKeyLen", nullptr, 0, [&] {
        S_Listing(view);
        return S_KeyLength();
    });
}

int SustiGetMapDocSelLen(SUSTIVIEW view) {
    return Guarded("SustiGetMapDocSelLen", nullptr, 0, [&] {
        S_Listing(view);
        // Size of one selection record; a find request carries as many of them after its header as
        // its count field says.
        return SuspenseRecordSize();
    });
}

int SustiGetFieldLen(SUSTIVIEW view, const char* field) {
    return Guarded("SustiGetFieldLen", nullptr, 0, [&] {
        S_Listing(view);
        return S_MapField(field, nullptr);
    });
}

int SustiGetFieldOffset(SUSTIVIEW view, const char* field, int* offset) {
    return Guarded("SustiGetFieldOffset", nullptr, 1, [&] {
        S_Listing(view);
        // An unknown field is reported by the result 1, without failing the call or raising
        // through a record.
        return S_MapField(field, offset) > 0 ? 0 : 1;
    });
}

// ---- Transaction views ------------------------------------------------------------------------

STIVIEW StiCreateTableViewSub1(QUORSESSION session, const char* module, int, char*, ElogRecord* rec) {
    return Guarded("StiCreateTableViewSub1", rec, static_cast<STIVIEW>(nullptr),
                   [&] { return S_NewListing(LiveSession(session), module, false); });
}

int StiOpenTableViewSub1(STIVIEW view, QUORSESSION session, ElogRecord* rec) {
    return Guarded("StiOpenTableViewSub1", rec, 1, [&] {
        S_Listing(view)->session = LiveSession(session);
        return 0;
    });
}

int StiCreateTableViewSub2(STIVIEW view, const char* request, ElogRecord* rec) {
    return Guarded("StiCreateTableViewSub2", rec, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        S_ParseHeader(request);
        v->request = Arg(request);
        return 0;
    });
}

int StiOpenTableViewSub2(STIVIEW view, QUORSESSION session, ElogRecord* rec) {
    return Guarded("StiOpenTableViewSub2", rec, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        v->session = LiveSession(session);
        if (v->request.empty()) Fail("the listing has no request");
        int status = S_Execute(v, v->request.c_str());
        // As in the suspense family, an open that matches no row reports success.
        return status == LISTING_NOTHING_MATCHED ? 0 : status;
    });
}

int StiOpenTableView(STIVIEW view, QUORSESSION session, ElogRecord* rec) {
    return Guarded("StiOpenTableView", rec, 1, [&] { return StiOpenTableViewSub2(view, session, rec); });
}

int StiFreeTableView(STIVIEW* view, ElogRecord* rec) {
    return Guarded("StiFreeTableView", rec, 1, [&] {
        if (!view) Fail("StiFreeTableView: no view");
        S_FreeView(S_Listing(*view));
        *view = nullptr;
        return 0;
    });
}

int StiExecute(STIVIEW view, const char* request, ElogRecord* rec) {
    return Guarded("StiExecute", rec, 1, [&] {
        int status = S_Execute(S_Listing(view), request);
        if (auto scripted = ScriptedResult("StiExecute")) status = *scripted;
        return status;
    });
}

// These forwards work because both families share the view and record types. Guarded sits in the
// function called, so the call log shows the Susti name.
int StiSaveTranStr(STIVIEW view, const char* request) { return SustiSaveTranStr(view, request); }
const char* StiGetPrevSelection(STIVIEW view) { return SustiGetPrevSelection(view); }
const char* StiGetNextSelection(STIVIEW view) { return SustiGetNextSelection(view); }
const char* StiGetCurSelection(STIVIEW view) { return SustiGetCurSelection(view); }
int StiDisposeSelections(STIVIEW view) { return SustiDisposeSelections(view); }
const char* StiGetTranSelStr(STIVIEW view) { return SustiGetDocSelStr(view); }
STIHANDLE StiGetStiHandle(STIVIEW view) { return SustiGetSustiHandle(view); }
STIREC StiGetFirstRec(STIHANDLE records) { return SustiGetFirstRec(records); }
STIREC StiGetNextRec(STIREC record) { return SustiGetNextRec(record); }
int StiSetRecordFlags(STIREC record, int flags) { return SustiSetRecordFlags(record, flags); }
int StiGetReturnFlags(STIHANDLE records) { return SustiGetReturnFlags(records); }
int StiGetTotalErrorCount(STIHANDLE records) { return SustiGetTotalErrorCount(records); }
int StiGetGlobalErrorCount(STIHANDLE records) { return SustiGetGlobalErrorCount(records); }
int StiGetGlobalMessageData(STIHANDLE records, const char* name, char* buffer, int n, ElogRecord* rec) {
    return SustiGetGlobalMessageData(records, name, buffer, n, rec);
}
STIREC StiGetSelectionRec(STIHANDLE records) { return SustiGetSelectionRec(records); }
int StiGetRecErrorCount(STIREC record) { return SustiGetRecErrorCount(record); }
int StiGetRecMessageData(STIREC record, const char* name, char* buffer, int n, ElogRecord* rec) {
    return SustiGetRecMessageData(record, name, buffer, n, rec);
}

const char* StiGetSaveTranKey(STIHANDLE records) {
    return Guarded("StiGetSaveTranKey", nullptr, static_cast<const char*>(""),
                   [&] { return S_Records(records)->saveKey.c_str(); });
}

int StiSetReturnFlags(STIHANDLE records, int flags) { return SustiSetReturnFlags(records, flags); }
int StiGetNumRecs(STIHANDLE records) { return SustiGetNumRecs(records); }
int StiGetRecordField(STIREC record, const char* field, char* buffer, ElogRecord* rec) {
    return Guarded("StiGetRecordField", rec, 1, [&] {
        ListingRecordRec* r = S_Record(record);
        // A record of a suspense listing has no transaction map, so its field widths come from the
        // suspense map instead.
        if (!r->owner->tranMap) return SustiGetRecordField(record, field, buffer, rec);
        for (const FieldDef& f : *r->owner->tranMap)
            if (f.name == Arg(field)) {
                if (!buffer) Fail("StiGetRecordField: no buffer");
                // The map element gives the width, so the buffer needs that many bytes plus one; a
                // mapped field the row lacks comes back empty.
                CopyOut(buffer, static_cast<size_t>(f.length) + 1, r->fields[f.name]);
                return 0;
            }
        Fail("field " + Arg(field) + " is not in the map of the transaction listing");
    });
}

int StiSetNumKeysInMap(STIVIEW view, int count) {
    return Guarded("StiSetNumKeysInMap", nullptr, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        if (count < 0 || count > static_cast<int>(v->map.size()))
            Fail("the map of " + v->module + " has " + std::to_string(v->map.size()) + " elements");
        // Set this before asking for formats or lengths and before building a request, since key,
        // selection and sort order all follow from it. With 5 elements and a count of 2, the last
        // 3 are selection; a key saved under another count has a different layout.
        v->numKeys = count;
        return 0;
    });
}

int StiGetNumKeysInMap(STIVIEW view) {
    return Guarded("StiGetNumKeysInMap", nullptr, 0, [&] {
        ListingViewRec* v = S_Listing(view);
        // The count starts at 1 even when the map is empty, so it is capped to report 0 keys in
        // that case.
        return std::min(v->numKeys, static_cast<int>(v->map.size()));
    });
}

int StiGetNumMapElts(STIVIEW view) {
    return Guarded("StiGetNumMapElts", nullptr, 0, [&] { return static_cast<int>(S_Listing(view)->map.size()); });
}

const char* StiGetNthFieldName(STIVIEW view, int index, ElogRecord* rec) {
    return Guarded("StiGetNthFieldName", rec, static_cast<const char*>(nullptr), [&] {
        ListingViewRec* v = S_Listing(view);
        if (index < 0 || index >= static_cast<int>(v->map.size()))
            Fail("map element " + std::to_string(index) + " does not exist in " + v->module);
        // Kept in the view so that the returned pointer outlives the call; the next call on the
        // same view overwrites it.
        v->nthName = v->map[static_cast<size_t>(index)].name;
        return v->nthName.c_str();
    });
}

namespace {
// A width of 8 gives %-8.8s: left-aligned, padded and cut to exactly 8 characters.
std::string S_Conversion(int width) { return "%-" + std::to_string(width) + "." + std::to_string(width) + "s"; }
// Size the caller's buffer must have for either transaction format; a format of 512 characters is
// already refused because the terminator needs a place.
constexpr size_t kFormatBuffer = 512;
}  // namespace

int StiGetSendRecvTranKeyFormatStr(STIVIEW view, char* buffer, ElogRecord* rec) {
    return Guarded("StiGetSendRecvTranKeyFormatStr", rec, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        if (!buffer) Fail("StiGetSendRecvTranKeyFormatStr: no buffer");
        std::string format;
        // Joins the key conversions with commas: widths 4 and 8 give %-4.4s,%-8.8s. The commas are
        // not counted in the length from StiGetMapSendRecvTranKeyLen.
        for (int i = 0; i < v->numKeys && i < static_cast<int>(v->map.size()); ++i)
            format += (format.empty() ? "" : ",") + S_Conversion(v->map[static_cast<size_t>(i)].length);
        if (format.size() >= kFormatBuffer) Fail("the key format of " + v->module + " is too long");
        CopyOut(buffer, kFormatBuffer, format);
        return 0;
    });
}

int StiGetSendRecvTranSelFormatStr(STIVIEW view, char* buffer, ElogRecord* rec) {
    return Guarded("StiGetSendRecvTranSelFormatStr", rec, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        if (!buffer) Fail("StiGetSendRecvTranSelFormatStr: no buffer");
        std::string format;
        // Two conversions per selection element, the value and its one-character mark: a width of
        // 4 gives %-4.4s,%1.1s. S_TranSelection reads the same pairs back by width.
        for (size_t i = static_cast<size_t>(std::max(v->numKeys, 0)); i < v->map.size(); ++i)
            format += (format.empty() ? "" : ",") + S_Conversion(v->map[i].length) + ",%1.1s";
        if (format.size() >= kFormatBuffer) Fail("the selection format of " + v->module + " is too long");
        CopyOut(buffer, kFormatBuffer, format);
        return 0;
    });
}

int StiGetMapSendRecvTranKeyLen(STIVIEW view, int* length, ElogRecord* rec) {
    return Guarded("StiGetMapSendRecvTranKeyLen", rec, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        if (!length) Fail("StiGetMapSendRecvTranKeyLen: no place for the length");
        *length = S_TranKeyLength(v);
        return 0;
    });
}

int StiGetMapSendRecvTranSelLen(STIVIEW view, int* length, ElogRecord* rec) {
    return Guarded("StiGetMapSendRecvTranSelLen", rec, 1, [&] {
        ListingViewRec* v = S_Listing(view);
        if (!length) Fail("StiGetMapSendRecvTranSelLen: no place for the length");
        *length = S_TranSelLength(v);
        return 0;
    });
}

int StiAllocTranSelStr(STIVIEW view, const char* request, const char* startKey, ElogRecord* rec) {
    // Shares the held selection with the suspense call, which checks the request's header and
    // takes no account of the start key.
    return Guarded("StiAllocTranSelStr", rec, 1, [&] { return SustiAllocDocSelStr(view, request, startKey, rec); });
}

int StiFreeTranSelStr(STIVIEW view) { return SustiFreeDocSelStr(view); }

int SustiGetSaveFlags(SUSTIHANDLE records) {
    // Flags of the page before the current one; an execute that found nothing shifts them too,
    // while an action request does not.
    return Guarded("SustiGetSaveFlags", nullptr, 0, [&] { return S_Records(records)->saveFlags; });
}
