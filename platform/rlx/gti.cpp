// Table views (Gti): a host table's header fields and lines held for one window, the actions run
// against it (new view 72, view already shown 110, refreshed otherwise), stored lines, messages
// read page by page through the line field "ERROR_LINE", and jumps to another table. A table
// whose header names key fields reads and stores its rows by the key typed into the header.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/utf8.h"
#include "platform/rlx/internal.h"

using rlx::Arg, rlx::CheckFails, rlx::CheckFieldWidth, rlx::CopyOut, rlx::DecodeDataText, rlx::EncodeDataText,
      rlx::Fail, rlx::FieldDef, rlx::ForgetHandle, rlx::Guarded, rlx::HandleKind, rlx::HostDb, rlx::HostMessageText,
      rlx::LiveSession, rlx::Message, rlx::ScriptedResult, rlx::Statement, rlx::TableExists, rlx::TableFields,
      rlx::TableKeyFields, rlx::TableKind, rlx::Trim, rlx::TrimRight, rlx::Upper, rlx::WriteTransaction;

struct GtiActionMapRec {
    const char* name;
    int low, high;   // the action codes between low and high are accepted, and 1000
};

namespace {
const GtiActionMapRec kTableDefActionMap{"TableDefActionMap", 1001, 1046};
const GtiActionMapRec kSCWinDefActionMap{"SCWinDefActionMap", 1001, 1046};
}  // namespace

const GTIACTIONMAP TableDefActionMap = &kTableDefActionMap;
const GTIACTIONMAP SCWinDefActionMap = &kSCWinDefActionMap;

// One line of the grid. A field without an entry in the values reads as empty. select is 'S' or
// 'U' and change is 'C' or 'U'; S_LinesToStore decides from these two what is written. S_Load
// rebuilds the lines, so marks and unsaved values end with it.
struct GtiLine {
    std::map<std::string, std::string> values;
    char select = 'U';
    char change = 'U';
    long long rowNo = 0;   // the host row it came from; 0 for a line the user added
};

// The fields describe what the table has, while header and lines hold the values by field name.
// lineCount is both the limit for stored rows read and the number the lines are padded to, where 0
// sets no limit. messageStart is the index of the first message on the shown page and does not
// pass messages.size(), which GtiGetNumErrors needs for its subtraction.
struct GtiViewRec {
    QuorSessionRec* session = nullptr;
    std::string table;
    std::string kind;
    int lineCount = 0;
    std::string keyText;
    int action = 1000;
    GTIACTIONMAP map = nullptr;
    int cursorPos = 0;
    std::map<int, std::string> nthFields;
    std::vector<FieldDef> fields;
    std::vector<std::string> keyFields;   // header fields forming the row key, in key order
    std::string firstField;               // the first field of the grid bound to the view
    std::string nthName;                  // the answer of GtiGetNthFieldName
    std::map<std::string, std::string> header;
    std::vector<GtiLine> lines;
    std::vector<Message> messages;
    size_t messageStart = 0;
};

namespace {

constexpr int kMaxLines = 9999;
constexpr size_t kMaxKeyText = 512;
// Nine places for the prefix (two digits, a dash, five for the code, a blank) and 30 for the text.
constexpr int kErrorLineLength = 39;
const char* const kErrorLine = "ERROR_LINE";

GtiViewRec* S_View(GtiViewRec* view) { return Live(view, HandleKind::TableView, "table view"); }

// A name is matched together with its part, so a line field is not found as a header field. The
// pointer leads into view->fields, and null means there is no such field.
const FieldDef* S_Field(const GtiViewRec* view, const std::string& name, char part) {
    for (const FieldDef& f : view->fields)
        if (f.name == name && f.part == part) return &f;
    return nullptr;
}

const FieldDef& S_RequireField(const GtiViewRec* view, const char* name, char part) {
    const FieldDef* f = S_Field(view, Arg(name), part);
    if (!f)
        Fail("field " + Arg(name) + " is not a " + (part == 'H' ? "header" : "line") + " field of table " + view->table);
    return *f;
}

void S_CheckLength(const FieldDef& field, const std::string& value) {
    CheckFieldWidth(field.name, field.length, value);
}

// Lines count from 1 here. The reference leads into the vector, so it must not be kept across
// S_Load or anything that adds lines.
GtiLine& S_Line(GtiViewRec* view, int line) {
    if (line < 1 || line > static_cast<int>(view->lines.size()))
        Fail("line " + std::to_string(line) + " does not exist in table " + view->table);
    return view->lines[line - 1];
}

// A page has as many messages as the view has lines. The minimum of 1 keeps a view without lines
// able to show a message and to page on.
size_t S_MessagePage(const GtiViewRec* view) { return std::max<size_t>(1, view->lines.size()); }

std::string S_ErrorLine(const GtiViewRec* view, int line) {
    size_t index = view->messageStart + static_cast<size_t>(line - 1);
    if (line < 1 || static_cast<size_t>(line) > S_MessagePage(view) || index >= view->messages.size())
        Fail("no message on line " + std::to_string(line) + " of table " + view->table);
    const Message& m = view->messages[index];
    char prefix[24];   // a line number of up to 11 digits, the code and the blank
    std::snprintf(prefix, sizeof prefix, "%02d-%-5.5s ", line, m.code.c_str());
    return os::Utf8Cut(prefix + os::Utf8Cut(m.text, 30), kErrorLineLength);
}

std::string S_LastWord(const std::string& text) {
    std::string trimmed = TrimRight(text);
    size_t blank = trimmed.find_last_of(' ');
    return blank == std::string::npos ? trimmed : trimmed.substr(blank + 1);
}

// Fills the first line field with the help text, one stored line to each grid line. The topic is
// the last word of the key text in upper case, and lineCount does not limit how many lines come
// in.
void S_LoadHelpLines(GtiViewRec* view) {
    const FieldDef* lineField = nullptr;
    for (const FieldDef& f : view->fields)
        if (f.part == 'L') {
            lineField = &f;
            break;
        }
    if (!lineField) return;
    Statement st(HostDb(), "SELECT text FROM help_texts WHERE help_table = ? AND topic = ? ORDER BY line_no");
    st.Bind(1, view->table).Bind(2, Upper(S_LastWord(view->keyText)));
    while (st.Step()) {
        GtiLine line;
        line.values[lineField->name] = st.Text(0).substr(0, lineField->length);
        view->lines.push_back(std::move(line));
    }
}

bool S_Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The row key the view reads and stores by, and whether it is complete (rows must equal it) or a
// prefix. With key fields: their header values, each but the last padded to its length; a blank
// key field ends the key there as a prefix. Without: the key text given at creation, a prefix.
// A key text may begin with the request template "%s %s %s%s %s" whose places the interface
// fills with the session's own values; the key proper follows it after one blank.
std::string S_KeyProper(const std::string& keyText) {
    static const std::string kTemplate = "%s %s %s%s %s";
    if (keyText.compare(0, kTemplate.size(), kTemplate) != 0) return keyText;
    std::string rest = keyText.substr(kTemplate.size());
    // A template with nothing after it is an empty key; the test is needed because substr(1) on an
    // empty string throws. "%s %s %s%s %s LOGON" gives "LOGON".
    return rest.empty() ? rest : rest.substr(1);
}

std::string S_RowKey(const GtiViewRec* view, bool* complete = nullptr) {
    if (complete) *complete = false;
    if (view->keyFields.empty()) return Trim(S_KeyProper(view->keyText));
    std::string key;
    for (size_t i = 0; i < view->keyFields.size(); ++i) {
        const FieldDef* f = S_Field(view, view->keyFields[i], 'H');
        auto it = view->header.find(view->keyFields[i]);
        std::string value = it == view->header.end() ? std::string() : Trim(it->second);
        // With key fields of lengths 4 and 6, "AB" and "X1" give "AB  X1" and a complete key. "AB"
        // and a blank second field give the prefix "AB"; a blank first field gives an empty key,
        // whatever the second holds.
        if (value.empty()) return TrimRight(key);
        if (i + 1 < view->keyFields.size()) value.resize(static_cast<size_t>(f->length), ' ');
        key += value;
    }
    if (complete) *complete = true;
    return TrimRight(key);
}

// A key text given at creation fills the key fields: one key field takes it whole, several take
// it in pieces as wide as their lengths.
void S_KeyTextToHeader(GtiViewRec* view) {
    std::string keyText = S_KeyProper(view->keyText);
    if (view->keyFields.empty() || S_Blank(keyText)) return;
    // A single field may drop outer blanks, but with several fields the positions count, so the
    // text stays as it is: lengths 4 and 6 split "AB  X1" into "AB" and "X1".
    std::string text = view->keyFields.size() == 1 ? Trim(keyText) : keyText;
    size_t at = 0;
    for (const std::string& name : view->keyFields) {
        const FieldDef* f = S_Field(view, name, 'H');
        size_t width = view->keyFields.size() == 1 ? text.size() : static_cast<size_t>(f->length);
        // Past the end of the text a field gets an empty value, as substr would throw there. The
        // entry then exists, so S_Load does not put a host default in its place.
        std::string piece = at < text.size() ? Trim(text.substr(at, width)) : std::string();
        view->header[name] = piece.substr(0, static_cast<size_t>(f->length));
        at += width;
    }
}

// Turns the stored records, one for each field value, into grid lines. There are three ways to
// read: equality for a complete key, all rows for an unkeyed view without key text, and a range
// for a prefix.
void S_LoadRows(GtiViewRec* view) {
    bool complete = false;
    std::string key = S_RowKey(view, &complete);
    // A keyed table shows nothing before its key is given: no other key's lines stand in for it.
    if (key.empty() && !view->keyFields.empty()) return;
    // A page is read by key through the index on the trimmed key: its cost follows the page's
    // rows, not the size of the table. A partial key reads the range of keys that begin with it.
    const char* sql = complete ? "SELECT row_no, field_name, value FROM table_rows WHERE table_name = ?1 "
                                 "AND rtrim(row_key) = ?2 ORDER BY row_no, field_name"
                      : key.empty() ? "SELECT row_no, field_name, value FROM table_rows WHERE table_name = ?1 "
                                      "ORDER BY row_no, field_name"
                                    : "SELECT row_no, field_name, value FROM table_rows WHERE table_name = ?1 "
                                      "AND rtrim(row_key) >= ?2 AND rtrim(row_key) < ?2 || char(1114111) "
                                      "AND substr(row_key, 1, length(?2)) = ?2 ORDER BY row_no, field_name";
    // For the prefix "AB" the range runs from "AB" to below "AB" followed by the highest code
    // point, which lets the index narrow the search; the substr test then keeps just the keys that
    // begin with the prefix.
    Statement st(HostDb(), sql);
    st.Bind(1, view->table);
    if (complete || !key.empty()) st.Bind(2, key);
    long long current = -1;
    while (st.Step()) {
        if (st.Int(0) != current) {
            // Tested when a new row number begins, so the last line admitted still gets all its
            // fields: with lineCount 2 and rows 5, 8 and 9, reading stops at the first record of
            // row 9.
            if (view->lineCount > 0 && static_cast<int>(view->lines.size()) >= view->lineCount) break;
            current = st.Int(0);
            view->lines.emplace_back();
            view->lines.back().rowNo = current;
        }
        view->lines.back().values[st.Text(1)] = st.Text(2);
    }
}

bool S_IsKeyField(const GtiViewRec* view, const std::string& field) {
    return std::find(view->keyFields.begin(), view->keyFields.end(), field) != view->keyFields.end();
}

// The header fields a store keeps under a row key belong to that key: what the view holds of them
// from an earlier key is dropped, and the values stored under the view's complete row key replace it.
void S_LoadStoredHeader(GtiViewRec* view) {
    if (view->keyFields.empty()) return;
    {
        // Drops each field this table keeps under any of its keys, even when the new key has no
        // value stored for it; otherwise the previous key's value would stay on view. Key fields
        // are spared, as they say which key to read.
        Statement kept(HostDb(), "SELECT DISTINCT field_name FROM table_key_header_values WHERE table_name = ?");
        kept.Bind(1, view->table);
        while (kept.Step())
            if (!S_IsKeyField(view, kept.Text(0))) view->header.erase(kept.Text(0));
    }
    bool complete = false;
    std::string key = S_RowKey(view, &complete);
    // A prefix names no single key, so the dropped fields stay unset and S_Load can fill them with
    // the host defaults.
    if (!complete) return;
    Statement st(HostDb(), "SELECT field_name, value FROM table_key_header_values WHERE table_name = ? AND row_key = ?");
    st.Bind(1, view->table).Bind(2, key);
    while (st.Step())
        if (S_Field(view, st.Text(0), 'H') && !S_IsKeyField(view, st.Text(0))) view->header[st.Text(0)] = st.Text(1);
}

// Reads the view's lines (and the header: the values stored under its key, the host defaults
// where a header field is still unset) again.
void S_Load(GtiViewRec* view) {
    // Must come before the defaults: these fill only fields without an entry, so the values stored
    // under the key take precedence. A field that still holds an empty text counts as set.
    S_LoadStoredHeader(view);
    Statement st(HostDb(), "SELECT field_name, value FROM table_header_values WHERE table_name = ?");
    st.Bind(1, view->table);
    while (st.Step())
        if (S_Field(view, st.Text(0), 'H') && !view->header.count(st.Text(0))) view->header[st.Text(0)] = st.Text(1);
    view->lines.clear();
    // Either way the lines are then padded up to lineCount, so a grid of 10 rows finds 10 lines
    // where the host has 3.
    if (view->kind == "H")
        S_LoadHelpLines(view);
    else
        S_LoadRows(view);
    while (static_cast<int>(view->lines.size()) < view->lineCount) view->lines.emplace_back();
}

// Builds and registers a view without reading its rows; S_Load does that. The arguments are tested
// before anything is allocated, so a refusal leaves no half-made view.
GtiViewRec* S_NewView(QuorSessionRec* session, const std::string& table, int lineCount, const std::string& keyText,
                      int action) {
    if (!TableExists(table)) Fail("table " + table + " is not known to the host");
    if (lineCount < 0 || lineCount > kMaxLines) Fail("a table view cannot hold " + std::to_string(lineCount) + " lines");
    if (keyText.size() > kMaxKeyText) Fail("the key text for table " + table + " is too long");
    auto* view = new GtiViewRec;
    view->session = session;
    view->table = Upper(table);
    view->kind = TableKind(table);
    // Without a line count of the caller's the view has as many lines as the table's screen.
    Statement screen(HostDb(), "SELECT screen_lines FROM host_tables WHERE table_name = ?");
    screen.Bind(1, Upper(table));
    // The host is asked only when the caller gave 0; without a host row the count stays 0, which
    // sets no limit.
    view->lineCount = lineCount == 0 && screen.Step() ? static_cast<int>(screen.Int(0)) : lineCount;
    view->keyText = keyText;
    view->action = action;
    view->fields = TableFields(table);
    // Needs view->fields, filled just above. Names that are not header fields are dropped, which
    // is why S_RowKey and S_KeyTextToHeader can use the pointer from S_Field without a null test.
    for (const std::string& name : TableKeyFields(table))
        if (S_Field(view, name, 'H')) view->keyFields.push_back(name);
    S_KeyTextToHeader(view);
    RegisterHandle(view, HandleKind::TableView);
    return view;
}

// A line that holds nothing but blanks (a padding line never used, or a line the grid blanked)
// is no line: it is never stored.
bool S_IsNoLine(const GtiLine& line) {
    for (const auto& [field, value] : line.values)
        if (!S_Blank(value)) return false;
    return true;
}

// The lines a storing action writes: the selected lines when any line is selected (the grid
// blanks the others), otherwise the changed ones; never a line of blanks.
std::vector<GtiLine*> S_LinesToStore(GtiViewRec* view) {
    bool anySelected = std::any_of(view->lines.begin(), view->lines.end(), [](const GtiLine& l) { return l.select == 'S'; });
    std::vector<GtiLine*> lines;
    for (GtiLine& line : view->lines) {
        bool wanted = anySelected ? line.select == 'S' : line.change == 'C';
        if (wanted && !S_IsNoLine(line)) lines.push_back(&line);
    }
    return lines;
}

// The header fields other than the key, kept under the row key.
void S_StoreHeader(GtiViewRec* view, const std::string& key) {
    for (const auto& [field, value] : view->header) {
        if (!S_Field(view, field, 'H') || S_IsKeyField(view, field)) continue;
        Statement put(HostDb(),
                      "INSERT INTO table_key_header_values(table_name, row_key, field_name, value) VALUES(?, ?, ?, ?) "
                      "ON CONFLICT(table_name, row_key, field_name) DO UPDATE SET value = excluded.value");
        put.Bind(1, view->table).Bind(2, key).Bind(3, field).Bind(4, value);
        put.Run();
    }
}

// Writes the header and the lines of a storing action all together or not at all; new lines go under the row
// key of the header. They are unchanged once stored.
void S_StoreChangedLines(GtiViewRec* view) {
    bool complete = false;
    std::string key = S_RowKey(view, &complete);
    auto lines = S_LinesToStore(view);
    // The lines to be stored are all tested before the transaction opens. A new line needs a
    // complete key, since a mere prefix would file it under a key that a full header does not ask
    // for; a line read from the host already has its row and passes.
    for (GtiLine* line : lines)
        if (line->rowNo == 0 && !view->keyFields.empty() && !complete)
            Fail("the key of table " + view->table + " must be complete before new lines are stored");
    {
        WriteTransaction write;
        if (complete && !view->keyFields.empty()) S_StoreHeader(view, key);
        for (GtiLine* line : lines) {
            long long rowNo = line->rowNo;
            if (rowNo == 0) {
                // Asked anew for each new line, inside the transaction, so it sees the rows just
                // inserted: with 7 as the highest number, two new lines become 8 and 9. An empty
                // table begins at 1.
                Statement next(HostDb(), "SELECT COALESCE(MAX(row_no), 0) + 1 FROM table_rows WHERE table_name = ?");
                next.Bind(1, view->table);
                next.Step();
                rowNo = next.Int(0);
            }
            for (const auto& [field, value] : line->values) {
                // For a field that is already stored just the value is replaced, so its row_key
                // stays the one it was stored under even when the key in the header has changed.
                Statement put(HostDb(),
                              "INSERT INTO table_rows(table_name, row_no, row_key, field_name, value) VALUES(?, ?, ?, ?, ?) "
                              "ON CONFLICT(table_name, row_no, field_name) DO UPDATE SET value = excluded.value");
                put.Bind(1, view->table).Bind(2, rowNo).Bind(3, key).Bind(4, field).Bind(5, value);
                put.Run();
            }
            line->rowNo = rowNo;
        }
        write.Commit();
    }
    for (GtiLine& line : view->lines) line.change = 'U';
}

void S_LoadActionMessages(GtiViewRec* view, int action) {
    view->messages.clear();
    view->messageStart = 0;
    Statement st(HostDb(),
                 "SELECT m.message_code, COALESCE(h.message_text, '') FROM table_action_messages m "
                 "LEFT JOIN host_messages h ON h.message_code = m.message_code "
                 "WHERE m.table_name = ? AND m.action_code = ? ORDER BY m.seq");
    st.Bind(1, view->table).Bind(2, static_cast<long long>(action));
    while (st.Step()) view->messages.push_back({st.Text(0), st.Text(1)});
}

// The action's checks: the messages of every check that fails (header fields, or line fields of
// the lines a store would write). Empty when the action may go on.
std::vector<Message> S_FailedChecks(GtiViewRec* view, int action, bool stores) {
    struct Check {
        std::string field;
        char part, condition;
        std::string codeTable, code;
    };
    std::vector<Check> checks;
    {
        Statement st(HostDb(),
                     "SELECT field_name, part, condition, code_table, message_code FROM table_action_checks "
                     "WHERE table_name = ? AND action_code = ? ORDER BY seq");
        st.Bind(1, view->table).Bind(2, static_cast<long long>(action));
        while (st.Step()) checks.push_back({st.Text(0), st.Text(1)[0], st.Text(2)[0], st.Text(3), st.Text(4)});
    }
    std::vector<Message> failed;
    // The loop goes on after a failure, so the user sees the failures together, in the order of
    // seq. A check on a line field adds one message however many lines fail it, and does nothing
    // for an action that does not store.
    for (const Check& c : checks) {
        bool fails = false;
        if (c.part == 'H') {
            fails = CheckFails(c.condition, c.codeTable, view->header[c.field]);
        } else if (stores) {
            for (GtiLine* line : S_LinesToStore(view))
                if (CheckFails(c.condition, c.codeTable, line->values[c.field])) fails = true;
        }
        if (fails) failed.push_back({c.code, HostMessageText(c.code)});
    }
    return failed;
}

// Opens a view with the host's own screen size and hands over the header values both tables know
// by name. They are set before S_Load because carried key values decide which rows it reads.
GtiViewRec* S_OpenNewView(GtiViewRec* from, const std::string& table) {
    GtiViewRec* view = S_NewView(from->session, table, 0, std::string(), 1000);
    for (const auto& [field, value] : from->header)
        if (S_Field(view, field, 'H')) view->header[field] = value;
    S_Load(view);
    return view;
}

// Without a map any code passes; with one, 1000 passes and so does the range with both its ends:
// 1046 is accepted and 1047 is not.
bool S_MapAccepts(GTIACTIONMAP map, int action) {
    return !map || action == 1000 || (action >= map->low && action <= map->high);
}

}  // namespace

// No rows are read yet: GtiOpenTableView or an executed action does that. The action is kept
// untested, as GtiExecute compares it with the map.
GTIVIEW GtiCreateTableView(QUORSESSION session, const char* table, int lineCount, const char* keyText, int action,
                           ElogRecord* rec) {
    return Guarded("GtiCreateTableView", rec, static_cast<GTIVIEW>(nullptr), [&] {
        return S_NewView(LiveSession(session), Arg(table), lineCount, Arg(keyText), action);
    });
}

int GtiOpenTableView(GTIVIEW view, QUORSESSION session, ElogRecord* rec) {
    return Guarded("GtiOpenTableView", rec, 1, [&] {
        GtiViewRec* v = S_View(view);
        v->session = LiveSession(session);
        S_Load(v);
        return 0;
    });
}

int GtiCloseTableView(GTIVIEW* view, ElogRecord* rec) {
    return Guarded("GtiCloseTableView", rec, 1, [&] {
        if (!view) Fail("GtiCloseTableView: no view");
        GtiViewRec* v = S_View(*view);
        ForgetHandle(v);
        delete v;
        *view = nullptr;
        return 0;
    });
}

// Takes the handle by value, so unlike GtiCloseTableView it cannot clear the caller's variable;
// the caller must stop using it.
int GtiFreeTableView(GTIVIEW view) {
    return Guarded("GtiFreeTableView", nullptr, 1, [&] {
        GtiViewRec* v = S_View(view);
        ForgetHandle(v);
        delete v;
        return 0;
    });
}

const char* GtiGetTableName(GTIVIEW view) {
    return Guarded("GtiGetTableName", nullptr, static_cast<const char*>(""), [&] { return S_View(view)->table.c_str(); });
}

QUORSESSION GtiGetQUORSession(GTIVIEW view) {
    return Guarded("GtiGetQUORSession", nullptr, static_cast<QUORSESSION>(nullptr), [&] { return S_View(view)->session; });
}

int GtiSetActionMap(GTIVIEW view, GTIACTIONMAP map) {
    return Guarded("GtiSetActionMap", nullptr, 1, [&] {
        if (map != TableDefActionMap && map != SCWinDefActionMap) Fail("unknown action map");
        S_View(view)->map = map;
        return 0;
    });
}

int GtiIsValidAction(GTIVIEW view, int action) {
    return Guarded("GtiIsValidAction", nullptr, 0, [&] { return S_MapAccepts(S_View(view)->map, action) ? 1 : 0; });
}

int GtiSetActionRequest(GTIVIEW view, int action) {
    return Guarded("GtiSetActionRequest", nullptr, 1, [&] {
        S_View(view)->action = action;
        return 0;
    });
}

int GtiGetActionRequest(GTIVIEW view) {
    return Guarded("GtiGetActionRequest", nullptr, 0, [&] { return S_View(view)->action; });
}

int GtiSetNthField(GTIVIEW view, int n, const char* text, ElogRecord* rec) {
    return Guarded("GtiSetNthField", rec, 1, [&] {
        GtiViewRec* v = S_View(view);
        std::string value = Arg(text);
        if (n < 1 || n > 99) Fail("request field " + std::to_string(n) + " does not exist");
        if (value.size() > 255) Fail("request field " + std::to_string(n) + " is too long");
        v->nthFields[n] = value;
        return 0;
    });
}

int GtiSetCursorPos(GTIVIEW view, int position, ElogRecord* rec) {
    return Guarded("GtiSetCursorPos", rec, 1, [&] {
        S_View(view)->cursorPos = position;
        return 0;
    });
}

// Runs the view's action in fixed steps: paging, the host's entry for the action, a possible move
// to another table, the checks, the store and then the reading. Each early return leaves the later
// steps undone. Where the view to show may be another one, it comes back through result.
int GtiExecute(GTIVIEW view, GTIVIEW target, GTIVIEW* result, ElogRecord* rec) {
    return Guarded("GtiExecute", rec, 1, [&]() -> int {
        GtiViewRec* v = S_View(view);
        LiveSession(v->session);
        int action = v->action;
        if (!S_MapAccepts(v->map, action))
            Fail("action " + std::to_string(action) + " is not valid for table " + v->table);
        if (action == 1003) {   // next page of messages
            // 25 messages in a view of 10 lines page from 0 to 10, 20 and then 25, where
            // GtiGetNumErrors counts 0; the minimum keeps the start from running past the end. The
            // return skips the later steps, which would replace the messages.
            v->messageStart = std::min(v->messages.size(), v->messageStart + S_MessagePage(v));
            return 0;
        }
        bool known = false, stores = false;
        int answer = 0;
        std::string targetTable;
        {   // the read is finished before a store writes
            Statement st(HostDb(), "SELECT result, target_table, stores FROM table_actions WHERE table_name = ? AND action_code = ?");
            st.Bind(1, v->table).Bind(2, static_cast<long long>(action));
            known = st.Step();
            answer = known ? static_cast<int>(st.Int(0)) : 0;
            targetTable = known && !st.IsNull(1) ? st.Text(1) : std::string();
            stores = known && st.Int(2) != 0;
        }
        std::string named = Upper(TrimRight(v->nthFields[1]));
        // Only these two codes look at request field 1, and a name equal to the view's own table
        // means no move. What the host lists for an action outranks the name.
        bool goTo = (action == 1008 || action == 1044) && !named.empty() && named != v->table;
        if (!known && goTo) {
            answer = GTI_RESULT_NEW_VIEW;
            targetTable = named;
        }
        // A scripted answer is taken before the move to a shown view is tried, so it also switches
        // that path off; the checks and a store below still run.
        if (auto scripted = ScriptedResult("GtiExecute")) {
            answer = *scripted;
        } else if (!known && goTo && target && S_View(target)->table == named) {
            // Going to a table the caller already shows: that view takes the header and is read again.
            GtiViewRec* shown = S_View(target);
            for (const auto& [field, value] : v->header)
                if (S_Field(shown, field, 'H')) shown->header[field] = value;
            S_Load(shown);
            if (result) *result = shown;
            return 0;
        }
        // A refusal answers 0, just as a plain refresh can; the caller learns of it through
        // GtiGetNumErrors. Edits and selections are still in the view, so the user can correct
        // them and try again.
        if (auto failed = S_FailedChecks(v, action, stores); !failed.empty()) {
            // Refused: nothing is stored or read again; the view shows the host's messages.
            v->messages = std::move(failed);
            v->messageStart = 0;
            return 0;
        }
        // Has to precede the loads below, which clear the lines with their unsaved edits.
        if (stores) S_StoreChangedLines(v);
        if (answer == GTI_RESULT_NEW_VIEW) {
            if (!result) Fail("GtiExecute: no place for the new view");
            GtiViewRec* made = S_OpenNewView(v, targetTable.empty() ? v->table : targetTable);
            S_LoadActionMessages(made, action);
            *result = made;
            return answer;
        }
        GtiViewRec* shown = v;
        if (answer == GTI_RESULT_VIEW_SHOWN) {
            if (!result) Fail("GtiExecute: no place for the view to refresh");
            shown = target ? S_View(target) : v;
            *result = shown;
        }
        S_Load(shown);
        S_LoadActionMessages(shown, action);
        return answer;
    });
}

// Carries the header over and reads the target again, without running an action, a check or a
// store. The answer is that of a new view although the target existed before, and its messages
// stay as they were.
int GtiJump(GTIVIEW source, GTIVIEW target, GTIVIEW* result, ElogRecord* rec) {
    return Guarded("GtiJump", rec, 1, [&] {
        GtiViewRec* from = S_View(source);
        GtiViewRec* to = S_View(target);
        LiveSession(from->session);
        if (!result) Fail("GtiJump: no place for the view");
        for (const auto& [field, value] : from->header)
            if (S_Field(to, field, 'H')) to->header[field] = value;
        S_Load(to);
        *result = to;
        return GTI_RESULT_NEW_VIEW;
    });
}

int GtiGetHeaderField(GTIVIEW view, const char* field, char* buffer, ElogRecord* rec) {
    return Guarded("GtiGetHeaderField", rec, 1, [&] {
        GtiViewRec* v = S_View(view);
        const FieldDef& f = S_RequireField(v, field, 'H');
        if (!buffer) Fail("GtiGetHeaderField: no buffer");
        auto it = v->header.find(f.name);
        CopyOut(buffer, RLX_FIELD_BUFFER_SIZE, it == v->header.end() ? std::string() : it->second);
        return 0;
    });
}

int GtiSetHeaderField(GTIVIEW view, const char* field, const char* text, ElogRecord* rec) {
    return Guarded("GtiSetHeaderField", rec, 1, [&] {
        GtiViewRec* v = S_View(view);
        const FieldDef& f = S_RequireField(v, field, 'H');
        std::string value = Arg(text);
        S_CheckLength(f, value);
        v->header[f.name] = value;
        return 0;
    });
}

int GtiGetLineField(GTIVIEW view, const char* field, int line, char* buffer, ElogRecord* rec) {
    return Guarded("GtiGetLineField", rec, 1, [&] {
        GtiViewRec* v = S_View(view);
        if (!buffer) Fail("GtiGetLineField: no buffer");
        // Answered from the messages, not from the lines, so the line number counts within the
        // message page. The caller's buffer needs 40 places.
        if (Arg(field) == kErrorLine) {
            CopyOut(buffer, kErrorLineLength + 1, S_ErrorLine(v, line));
            return 0;
        }
        const FieldDef& f = S_RequireField(v, field, 'L');
        GtiLine& l = S_Line(v, line);
        auto it = l.values.find(f.name);
        CopyOut(buffer, RLX_FIELD_BUFFER_SIZE, it == l.values.end() ? std::string() : it->second);
        return 0;
    });
}

int GtiSetLineField(GTIVIEW view, const char* field, int line, const char* text, ElogRecord* rec) {
    return Guarded("GtiSetLineField", rec, 1, [&] {
        GtiViewRec* v = S_View(view);
        const FieldDef& f = S_RequireField(v, field, 'L');
        GtiLine& l = S_Line(v, line);
        std::string value = Arg(text);
        S_CheckLength(f, value);
        l.values[f.name] = value;
        // Set even when the text equals the old one, so the line becomes a candidate for storing.
        l.change = 'C';
        return 0;
    });
}

int GtiGetFieldLen(GTIVIEW view, const char* field) {
    return Guarded("GtiGetFieldLen", nullptr, 0, [&] {
        GtiViewRec* v = S_View(view);
        if (Arg(field) == kErrorLine) return kErrorLineLength;
        for (const FieldDef& f : v->fields)
            if (f.name == Arg(field)) return f.length;
        return 0;
    });
}

char GtiGetLineSelectStatus(GTIVIEW view, int index) {
    // The index counts from 0 in the four status calls, while S_Line counts from 1.
    return Guarded("GtiGetLineSelectStatus", nullptr, 'U', [&] { return S_Line(S_View(view), index + 1).select; });
}

int GtiSetLineSelectStatus(GTIVIEW view, int index, char status) {
    return Guarded("GtiSetLineSelectStatus", nullptr, 1, [&] {
        if (status != 'S' && status != 'U') Fail("select status must be 'S' or 'U'");
        S_Line(S_View(view), index + 1).select = status;
        return 0;
    });
}

char GtiGetLineChangeStatus(GTIVIEW view, int index) {
    return Guarded("GtiGetLineChangeStatus", nullptr, 'U', [&] { return S_Line(S_View(view), index + 1).change; });
}

int GtiSetLineChangeStatus(GTIVIEW view, int index, char status) {
    return Guarded("GtiSetLineChangeStatus", nullptr, 1, [&] {
        if (status != 'C' && status != 'U') Fail("change status must be 'C' or 'U'");
        S_Line(S_View(view), index + 1).change = status;
        return 0;
    });
}

int GtiGetNumSelectedLines(GTIVIEW view) {
    return Guarded("GtiGetNumSelectedLines", nullptr, 0, [&] {
        GtiViewRec* v = S_View(view);
        return static_cast<int>(std::count_if(v->lines.begin(), v->lines.end(), [](const GtiLine& l) { return l.select == 'S'; }));
    });
}

int GtiGetNumErrors(GTIVIEW view, int* count) {
    return Guarded("GtiGetNumErrors", nullptr, 1, [&] {
        GtiViewRec* v = S_View(view);
        // The count runs from the current page to the end, so it shrinks as the user pages on: 25
        // messages with messageStart 10 give 15.
        if (!count) Fail("GtiGetNumErrors: no place for the count");
        *count = static_cast<int>(v->messages.size() - v->messageStart);
        return 0;
    });
}

// ---- Grid binding, the field walk and data texts ------------------------------------------------

int GtiInitTableView(GTIVIEW view, int rows, const char* firstField, ElogRecord* rec) {
    return Guarded("GtiInitTableView", rec, 1, [&] {
        GtiViewRec* v = S_View(view);
        if (rows < 0 || rows > kMaxLines) Fail("a table view cannot hold " + std::to_string(rows) + " lines");
        std::string first = Arg(firstField);
        if (!first.empty() && first != kErrorLine && !S_Field(v, first, 'L') && !S_Field(v, first, 'H'))
            Fail("field " + first + " is not a field of table " + v->table);
        v->firstField = first;
        if (rows == 0) return 0;
        // Later loads use this number too. Going from 10 untouched lines to 8 removes two, but the
        // second loop stops at the first line from the end that holds data, so more than 8 may
        // remain.
        v->lineCount = rows;
        while (static_cast<int>(v->lines.size()) < rows) v->lines.emplace_back();
        // Untouched padding past the grid's rows goes; lines holding data stay reachable.
        while (static_cast<int>(v->lines.size()) > rows && v->lines.back().rowNo == 0 && v->lines.back().change != 'C' &&
               S_IsNoLine(v->lines.back()))
            v->lines.pop_back();
        return 0;
    });
}

int GtiGetNumFields(GTIVIEW view) {
    return Guarded("GtiGetNumFields", nullptr, 0, [&] { return static_cast<int>(S_View(view)->fields.size()); });
}

namespace {
// Counts from 0 through header and line fields alike, in the order in which the view holds them.
const FieldDef& S_NthField(const GtiViewRec* view, int index) {
    if (index < 0 || index >= static_cast<int>(view->fields.size()))
        Fail("field " + std::to_string(index) + " does not exist in table " + view->table);
    return view->fields[static_cast<size_t>(index)];
}
}  // namespace

const char* GtiGetNthFieldName(GTIVIEW view, int index, ElogRecord* rec) {
    return Guarded("GtiGetNthFieldName", rec, static_cast<const char*>(nullptr), [&] {
        GtiViewRec* v = S_View(view);
        // Kept in the view so that the returned pointer outlives the call; the next call
        // overwrites it.
        v->nthName = S_NthField(v, index).name;
        return v->nthName.c_str();
    });
}

int GtiGetNthField(GTIVIEW view, int index, char* buffer, ElogRecord* rec) {
    return Guarded("GtiGetNthField", rec, 1, [&] {
        GtiViewRec* v = S_View(view);
        const FieldDef& f = S_NthField(v, index);
        if (!buffer) Fail("GtiGetNthField: no buffer");
        std::string value;
        if (f.part == 'H') {
            auto it = v->header.find(f.name);
            if (it != v->header.end()) value = it->second;
        } else if (!v->lines.empty()) {
            // A line field is read from the first selected line, or from the first line when none
            // is selected; a view without lines gives an empty value.
            auto selected = std::find_if(v->lines.begin(), v->lines.end(), [](const GtiLine& l) { return l.select == 'S'; });
            const GtiLine& line = selected == v->lines.end() ? v->lines.front() : *selected;
            auto it = line.values.find(f.name);
            if (it != line.values.end()) value = it->second;
        }
        CopyOut(buffer, RLX_FIELD_BUFFER_SIZE, value);
        return 0;
    });
}

int GtiIsFieldProtected(GTIVIEW view, const char* field) {
    return Guarded("GtiIsFieldProtected", nullptr, 0, [&] {
        GtiViewRec* v = S_View(view);
        std::string name = Arg(field);
        // With key fields just these are protected; without any, each header field is.
        if (!v->keyFields.empty())
            return std::find(v->keyFields.begin(), v->keyFields.end(), name) != v->keyFields.end() ? 1 : 0;
        return S_Field(v, name, 'H') ? 1 : 0;
    });
}

char* GtiExtractTableData(GTIVIEW view, ElogRecord* rec) {
    return Guarded("GtiExtractTableData", rec, static_cast<char*>(nullptr), [&] {
        GtiViewRec* v = S_View(view);
        std::vector<std::pair<std::string, std::string>> fields;
        // Key fields come first and are written even when empty; the other header fields follow
        // only when they hold something.
        for (const std::string& name : v->keyFields) fields.emplace_back(name, v->header[name]);
        for (const FieldDef& f : v->fields) {
            if (f.part != 'H' || std::find(v->keyFields.begin(), v->keyFields.end(), f.name) != v->keyFields.end()) continue;
            auto it = v->header.find(f.name);
            if (it != v->header.end() && !it->second.empty()) fields.emplace_back(f.name, it->second);
        }
        std::string text = EncodeDataText(fields);
        // The caller gets memory from malloc, one byte longer than the text for the ending zero,
        // and has to release it with free.
        char* out = static_cast<char*>(std::malloc(text.size() + 1));
        if (!out) throw std::bad_alloc();
        std::memcpy(out, text.c_str(), text.size() + 1);
        return out;
    });
}

int GtiPopulateTableData(GTIVIEW view, const char* data, ElogRecord* rec) {
    return Guarded("GtiPopulateTableData", rec, 1, [&] {
        GtiViewRec* v = S_View(view);
        auto fields = DecodeDataText(Arg(data));
        // The first pass changes nothing, so one overlong value leaves the whole header as it was.
        // Names that are not header fields are skipped. The rows are not read again here: a new
        // key takes effect with the next load.
        for (const auto& [name, value] : fields)
            if (const FieldDef* f = S_Field(v, name, 'H')) S_CheckLength(*f, value);
        for (const auto& [name, value] : fields)
            if (S_Field(v, name, 'H')) v->header[name] = value;
        return 0;
    });
}
