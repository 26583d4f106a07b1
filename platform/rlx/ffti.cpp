// Free-form views (Ffti): a host long text of at most 999 lines, addressed by the view's header
// data fields, read (4864 and other actions) or stored (4865) by the table's free-form program.
#include "platform/rlx/internal.h"

using rlx::Arg, rlx::CheckFieldWidth, rlx::CopyOut, rlx::DecodeDataText, rlx::Fail, rlx::FieldDef, rlx::ForgetHandle,
      rlx::Guarded, rlx::HandleKind, rlx::HostDb, rlx::LiveSession, rlx::Message, rlx::ScriptedResult, rlx::Statement,
      rlx::TableFields, rlx::TableKind, rlx::TrimRight, rlx::Upper, rlx::WriteTransaction;

// The state of one free-form screen. The header maps field names to values, and a name without an
// entry reads as empty; the lines are held without line ends and numbered by their position. The
// fields are filled at creation and not changed later, so references into them stay valid as long
// as the view.
struct FftiViewRec {
    QuorSessionRec* session = nullptr;
    std::string table, program;
    std::vector<FieldDef> fields;
    std::map<std::string, std::string> header;
    std::vector<std::string> lines;
    std::vector<Message> messages;
    int action = 4864;
};

namespace {

constexpr int kStoreAction = 4865;

FftiViewRec* S_FreeForm(FftiViewRec* view) { return Live(view, HandleKind::FreeForm, "free-form view"); }

const FieldDef& S_HeaderField(const FftiViewRec* view, const char* name) {
    for (const FieldDef& f : view->fields)
        if (f.name == Arg(name) && f.part == 'H') return f;
    Fail("field " + Arg(name) + " is not a header field of free-form table " + view->table);
}

// Joins the header values in field order; storing and reading both go through it, so that the same
// header finds the same text again. Values "A", "" and "C" give "A||C"; a blank field at the front
// adds no separator, so "" and "B" give just "B".
std::string S_TextKey(const FftiViewRec* view) {
    std::string key;
    for (const FieldDef& f : view->fields) {
        if (f.part != 'H') continue;
        auto it = view->header.find(f.name);
        if (!key.empty()) key += "|";
        key += TrimRight(it == view->header.end() ? std::string() : it->second);
    }
    return key;
}

// Stores the text; more than 999 lines are cut and 666 is answered.
int S_StoreText(FftiViewRec* v) {
    int answer = 0;
    if (v->lines.size() > FFTI_MAX_LINES) {
        // The view's own lines are cut too, so afterwards it holds what was stored: 1200 lines
        // become 999.
        v->lines.resize(FFTI_MAX_LINES);
        answer = 666;
    }
    std::string key = S_TextKey(v);
    // The old text goes and the new one comes in one transaction, so a failed insert cannot leave
    // half a text. A view without lines deletes the stored text and inserts nothing.
    WriteTransaction write;
    Statement clear(HostDb(), "DELETE FROM free_form_texts WHERE table_name = ? AND text_key = ?");
    clear.Bind(1, v->table).Bind(2, key);
    clear.Run();
    long long n = 0;
    for (const std::string& line : v->lines) {
        Statement put(HostDb(), "INSERT INTO free_form_texts(table_name, text_key, line_no, text) VALUES(?, ?, ?, ?)");
        // The count is raised before it is bound, so line numbers begin at 1.
        put.Bind(1, v->table).Bind(2, key).Bind(3, ++n).Bind(4, line);
        put.Run();
    }
    write.Commit();
    return answer;
}

int S_Retrieve(FftiViewRec* v) {
    Statement st(HostDb(), "SELECT text FROM free_form_texts WHERE table_name = ? AND text_key = ? ORDER BY line_no");
    st.Bind(1, v->table).Bind(2, S_TextKey(v));
    // The view's lines are replaced even when the host has no text for the key: the view is then
    // empty and the answer is 0.
    v->lines.clear();
    int answer = 0;
    while (st.Step()) {
        // Tested before a line is added, so exactly 999 rows answer 0 and a row beyond them gives
        // 666.
        if (v->lines.size() == FFTI_MAX_LINES) {
            answer = 666;
            break;
        }
        v->lines.push_back(st.Text(0));
    }
    return answer;
}

// Header field n (from 1) in the host's order of the table's header fields.
const FieldDef& S_NthHeaderField(const FftiViewRec* view, int n) {
    // Only header fields raise the count: with the parts H, L, H, number 2 is the third entry. A
    // number below 1 matches nothing and fails.
    int seen = 0;
    for (const FieldDef& f : view->fields)
        if (f.part == 'H' && ++seen == n) return f;
    Fail("header field " + std::to_string(n) + " does not exist in free-form table " + view->table);
}

void S_SetValue(FftiViewRec* v, const FieldDef& f, const std::string& value) {
    // The width test comes first, so a value that fails it leaves the old one in the header.
    CheckFieldWidth(f.name, f.length, value);
    v->header[f.name] = value;
}

}  // namespace

FFTIVIEW FftiCreateInstance(QUORSESSION session, const char* table, ElogRecord* rec) {
    return Guarded("FftiCreateInstance", rec, static_cast<FFTIVIEW>(nullptr), [&] {
        QuorSessionRec* s = LiveSession(session);
        std::string name = Upper(Arg(table));
        // Tested before the view is allocated, so a refused table leaves nothing to release.
        if (TableKind(name) != "F") Fail("table " + name + " is not a free-form table of the host");
        auto* v = new FftiViewRec;
        v->session = s;
        v->table = name;
        v->fields = TableFields(name);
        Statement st(HostDb(), "SELECT ff_program FROM host_tables WHERE table_name = ?");
        st.Bind(1, name);
        // With no host row the program stays empty, and FftiExecute then answers -1.
        if (st.Step()) v->program = st.Text(0);
        RegisterHandle(v, HandleKind::FreeForm);
        return v;
    });
}

int FftiTerminateInstance(FFTIVIEW* view) {
    return Guarded("FftiTerminateInstance", nullptr, 1, [&] {
        if (!view) Fail("FftiTerminateInstance: no view");
        FftiViewRec* v = S_FreeForm(*view);
        ForgetHandle(v);
        delete v;
        *view = nullptr;
        return 0;
    });
}

// The pointer leads into the view and ends with it; copy the name to keep it longer.
const char* FftiGetTableName(FFTIVIEW view) {
    return Guarded("FftiGetTableName", nullptr, static_cast<const char*>(""), [&] { return S_FreeForm(view)->table.c_str(); });
}

int FftiSetAction(FFTIVIEW view, int action, ElogRecord* rec) {
    return Guarded("FftiSetAction", rec, 1, [&] {
        S_FreeForm(view)->action = action;
        return 0;
    });
}

int FftiExecute(FFTIVIEW view, ElogRecord* rec) {
    return Guarded("FftiExecute", rec, 1, [&] {
        FftiViewRec* v = S_FreeForm(view);
        LiveSession(v->session);
        v->messages.clear();
        // Without a program neither the stored text nor the view's lines are touched; only the
        // messages have been cleared.
        if (v->program.empty()) return -1;
        int answer = v->action == kStoreAction ? S_StoreText(v) : S_Retrieve(v);
        // The store or the read has been done by now, so a scripted answer changes the return
        // value alone.
        if (auto scripted = ScriptedResult("FftiExecute")) answer = *scripted;
        return answer;
    });
}

// Empties the view only: its table and action stay, and so does the text stored at the host.
int FftisClearScreen(FFTIVIEW view, ElogRecord* rec) {
    return Guarded("FftisClearScreen", rec, 1, [&] {
        FftiViewRec* v = S_FreeForm(view);
        v->header.clear();
        v->lines.clear();
        v->messages.clear();
        return 0;
    });
}

int FftiGetHeaderDataField(FFTIVIEW view, const char* field, char* buffer, ElogRecord* rec) {
    return Guarded("FftiGetHeaderDataField", rec, 1, [&] {
        FftiViewRec* v = S_FreeForm(view);
        const FieldDef& f = S_HeaderField(v, field);
        if (!buffer) Fail("FftiGetHeaderDataField: no buffer");
        auto it = v->header.find(f.name);
        CopyOut(buffer, RLX_FIELD_BUFFER_SIZE, it == v->header.end() ? std::string() : it->second);
        return 0;
    });
}

int FftiSetHeaderDataField(FFTIVIEW view, const char* field, const char* text, ElogRecord* rec) {
    return Guarded("FftiSetHeaderDataField", rec, 1, [&] {
        FftiViewRec* v = S_FreeForm(view);
        const FieldDef& f = S_HeaderField(v, field);
        std::string value = Arg(text);
        CheckFieldWidth(f.name, f.length, value);
        v->header[f.name] = value;
        return 0;
    });
}

int FftiGetFFDataStream(FFTIVIEW view, char* buffer, ElogRecord* rec) {
    return Guarded("FftiGetFFDataStream", rec, 1, [&] {
        FftiViewRec* v = S_FreeForm(view);
        if (!buffer) Fail("FftiGetFFDataStream: no buffer");
        std::string stream;
        // Each line is followed by a line end, the last one too, and FftiSetFFDataStream takes
        // that back without adding an empty line. The buffer comes without a length, so the caller
        // must provide FFTI_STREAM_BUFFER_SIZE bytes.
        for (const std::string& line : v->lines) stream += line + "\n";
        CopyOut(buffer, FFTI_STREAM_BUFFER_SIZE, stream);
        return 0;
    });
}

int FftiSetFFDataStream(FFTIVIEW view, const char* text, ElogRecord* rec) {
    return Guarded("FftiSetFFDataStream", rec, 1, [&] {
        FftiViewRec* v = S_FreeForm(view);
        // The text is split into a local list first, so an overlong line fails with the view's old
        // lines still in place. "A\r\n\r\nB" gives "A", "" and "B"; "A\n" gives one line, and an
        // empty text gives none. More than 999 lines are accepted here and cut when stored.
        std::vector<std::string> lines;
        std::string all = Arg(text);
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find('\n', start);
            std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // The carriage return goes before the width is tested, so it does not count towards
            // the width.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > FFTI_LINE_WIDTH)
                Fail("line " + std::to_string(lines.size() + 1) + " of the text is longer than " + std::to_string(FFTI_LINE_WIDTH));
            lines.push_back(line);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        v->lines = std::move(lines);
        return 0;
    });
}

short FftiGetNumMessages(FFTIVIEW view) {
    return Guarded("FftiGetNumMessages", nullptr, static_cast<short>(0),
                   [&] { return static_cast<short>(S_FreeForm(view)->messages.size()); });
}

int FftiGetNthMessageCode(FFTIVIEW view, int n, char* code) {
    return Guarded("FftiGetNthMessageCode", nullptr, 1, [&] {
        FftiViewRec* v = S_FreeForm(view);
        // Messages count from 0, while the Nth calls for header fields count from 1.
        if (n < 0 || n >= static_cast<int>(v->messages.size()) || !code) Fail("message " + std::to_string(n) + " does not exist");
        CopyOut(code, RLX_MESSAGE_CODE_SIZE, v->messages[n].code);
        return 0;
    });
}

int FftiGetNthMessageText(FFTIVIEW view, int n, char* text) {
    return Guarded("FftiGetNthMessageText", nullptr, 1, [&] {
        FftiViewRec* v = S_FreeForm(view);
        if (n < 0 || n >= static_cast<int>(v->messages.size()) || !text) Fail("message " + std::to_string(n) + " does not exist");
        CopyOut(text, RLX_MESSAGE_TEXT_SIZE, v->messages[n].text);
        return 0;
    });
}

int FftiSetNthHeaderDataField(FFTIVIEW view, int n, const char* text, ElogRecord* rec) {
    return Guarded("FftiSetNthHeaderDataField", rec, 1, [&] {
        FftiViewRec* v = S_FreeForm(view);
        S_SetValue(v, S_NthHeaderField(v, n), Arg(text));
        return 0;
    });
}

int FftiGetNthHeaderDataField(FFTIVIEW view, int n, char* buffer, ElogRecord* rec) {
    return Guarded("FftiGetNthHeaderDataField", rec, 1, [&] {
        FftiViewRec* v = S_FreeForm(view);
        const FieldDef& f = S_NthHeaderField(v, n);
        if (!buffer) Fail("FftiGetNthHeaderDataField: no buffer");
        auto it = v->header.find(f.name);
        CopyOut(buffer, RLX_FIELD_BUFFER_SIZE, it == v->header.end() ? std::string() : it->second);
        return 0;
    });
}

int FftiPopulateFFormData(FFTIVIEW view, const char* data, ElogRecord* rec) {
    return Guarded("FftiPopulateFFormData", rec, 1, [&] {
        FftiViewRec* v = S_FreeForm(view);
        auto fields = DecodeDataText(Arg(data));
        auto headerField = [&](const std::string& name) -> const FieldDef* {
            for (const FieldDef& f : v->fields)
                if (f.part == 'H' && f.name == name) return &f;
            return nullptr;
        };
        for (const auto& [name, value] : fields)   // check every value before changing any
            if (const FieldDef* f = headerField(name)) CheckFieldWidth(f->name, f->length, value);
        // Names that are not header fields are passed over without failing, and header fields the
        // data does not name keep their values.
        for (const auto& [name, value] : fields)
            if (const FieldDef* f = headerField(name)) v->header[f->name] = value;
        return 0;
    });
}
