// Reference-data lookups (Dbti) over the host's code tables, and document-text lookups (Tti)
// that say whether a transaction has text.
#include <algorithm>
#include <set>

#include "platform/rlx/internal.h"

using rlx::Arg, rlx::CopyOut, rlx::Fail, rlx::ForgetHandle, rlx::Guarded, rlx::HandleKind, rlx::HostDb,
      rlx::LiveSession, rlx::ScriptedResult, rlx::Statement, rlx::TrimRight, rlx::Upper;

// Answers lookups from the host's database through handles that are opened, filled in, executed
// and closed. DbtiExecute copies its answers into the handle's record, where the getters read them
// later; TtiExecute keeps nothing and gives its answer as the return value. Each entry point runs
// its body inside Guarded and reports misuse through Fail, which throws. A handle is registered
// when opened and forgotten just before its record is deleted.
struct DbtiRec {
    QuorSessionRec* session = nullptr;
    std::string table, key;
    // Keyed by the caller's own field number, so numbers may have gaps, and setting one again
    // replaces its name.
    std::map<int, std::string> names;
    std::map<int, std::pair<int, std::string>> results;   // code and value per return field
    // Set by DbtiExecute and left alone by the setters, so the getters go on showing the last run
    // until the next one.
    bool executed = false;
};

// One text lookup: the values set so far by field name. A field that was not set counts as empty
// when the lookup runs.
struct TtiRec {
    QuorSessionRec* session = nullptr;
    std::map<std::string, std::string> fields;
};

namespace {

// Field numbers run from 0 to 63.
constexpr int kMaxReturnFields = 64;

DbtiRec* S_Lookup(DbtiRec* lookup) { return Live(lookup, HandleKind::DbLookup, "database lookup"); }
TtiRec* S_TextLookup(TtiRec* lookup) { return Live(lookup, HandleKind::TextLookup, "text lookup"); }

// Names are matched exactly, so "trans_code" is refused. TtiSetField accepts all fourteen, but the
// query in TtiExecute uses only the three that identify the transaction.
const std::set<std::string>& S_TextFields() {
    static const std::set<std::string> names = {
        "TRANS_CODE", "TRANS_NUMBER_AGENCY", "TRANS_NUMBER_NUMBER", "LINE_NUM", "VENDOR_NUMBER", "VENDOR_ADDR_IND",
        "REF_TRANS_CODE", "REF_TRANS_NUM_AGENCY", "REF_TRANS_NUM_NUMBER", "REF_TRANS_COMM_LINE", "COMMODITY_CODE",
        "TEXT_FLAG", "PA_NUMBER", "RETURN_CODE"};
    return names;
}

// Returns a reference into the record, good until the next DbtiExecute clears the results or the
// lookup is closed. A field named after the last run has no result yet and fails as not requested.
const std::pair<int, std::string>& S_Result(DbtiRec* l, int n) {
    if (!l->executed) Fail("the lookup has not been executed");
    auto it = l->results.find(n);
    if (it == l->results.end()) Fail("return field " + std::to_string(n) + " was not requested");
    return it->second;
}

}  // namespace

int DbtiOpenDatabaseLookup(DBTIHANDLE* lookup, QUORSESSION session, ElogRecord* rec) {
    return Guarded("DbtiOpenDatabaseLookup", rec, 1, [&] {
        if (!lookup) Fail("DbtiOpenDatabaseLookup: no place for the handle");
        QuorSessionRec* live = LiveSession(session);   // checked first: a bad session leaks nothing
        auto* l = new DbtiRec;
        l->session = live;
        RegisterHandle(l, HandleKind::DbLookup);
        *lookup = l;
        return 0;
    });
}

// The length limit applies to the trimmed name. The table name is put in upper case, unlike the
// key and the field names, which are compared as given.
int DbtiSetLookupTableName(DBTIHANDLE lookup, const char* table, ElogRecord* rec) {
    return Guarded("DbtiSetLookupTableName", rec, 1, [&] {
        std::string name = TrimRight(Arg(table));
        if (name.empty() || name.size() > 32) Fail("lookup table name \"" + name + "\" is not valid");
        S_Lookup(lookup)->table = Upper(name);
        return 0;
    });
}

int DbtiSetLookupKey(DBTIHANDLE lookup, const char* key, ElogRecord* rec) {
    return Guarded("DbtiSetLookupKey", rec, 1, [&] {
        std::string value = Arg(key);
        // Checked before trimming, so 250 characters followed by 10 blanks count as 260 and are
        // refused. An empty key is accepted.
        if (value.size() > 256) Fail("the lookup key is longer than the host's 256 bytes");
        S_Lookup(lookup)->key = TrimRight(value);
        return 0;
    });
}

int DbtiSetNthReturnFieldName(DBTIHANDLE lookup, int n, const char* field, ElogRecord* rec) {
    return Guarded("DbtiSetNthReturnFieldName", rec, 1, [&] {
        std::string name = TrimRight(Arg(field));
        if (n < 0 || n >= kMaxReturnFields) Fail("return field " + std::to_string(n) + " is out of range");
        if (name.empty() || name.size() > 35) Fail("return field name \"" + name + "\" is not valid");
        S_Lookup(lookup)->names[n] = name;
        return 0;
    });
}

int DbtiExecute(DBTIHANDLE lookup, ElogRecord* rec) {
    return Guarded("DbtiExecute", rec, 1, [&] {
        DbtiRec* l = S_Lookup(lookup);
        // The record holds only a pointer to the session, which may have been closed since the
        // lookup was opened.
        LiveSession(l->session);
        if (l->table.empty()) Fail("the lookup has no table");
        // The table is probed apart from the key so that an unknown table (code 3) can be told
        // from an unknown key (code 6).
        Statement known(HostDb(), "SELECT 1 FROM code_tables WHERE table_name = ? LIMIT 1");
        known.Bind(1, l->table);
        bool tableKnown = known.Step();
        Statement record(HostDb(), "SELECT 1 FROM code_tables WHERE table_name = ? AND code_key = ? LIMIT 1");
        record.Bind(1, l->table).Bind(2, l->key);
        // When the table is unknown the second query is not run.
        bool recordFound = tableKnown && record.Step();
        l->results.clear();
        // What is not found is a result of the field and not a failure of the call, which still
        // returns 0. With fields 0 and 1 requested and an existing key that has a row only for
        // field 0, field 0 gets code 0 and its value, field 1 gets code 4 and an empty value.
        for (const auto& [n, name] : l->names) {
            if (!tableKnown) {
                l->results[n] = {3, std::string()};
                continue;
            }
            if (!recordFound) {
                l->results[n] = {6, std::string()};
                continue;
            }
            Statement value(HostDb(), "SELECT value FROM code_tables WHERE table_name = ? AND code_key = ? AND field_name = ?");
            value.Bind(1, l->table).Bind(2, l->key).Bind(3, name);
            l->results[n] = value.Step() ? std::make_pair(0, value.Text(0)) : std::make_pair(4, std::string());
        }
        l->executed = true;
        return 0;
    });
}

int DbtiGetNthReturnFieldValue(DBTIHANDLE lookup, int n, char* buffer, ElogRecord* rec) {
    return Guarded("DbtiGetNthReturnFieldValue", rec, 1, [&] {
        const auto& [code, value] = S_Result(S_Lookup(lookup), n);
        if (!buffer) Fail("DbtiGetNthReturnFieldValue: no buffer");
        // The function takes no buffer size, so the caller must provide 260 bytes.
        CopyOut(buffer, 260, value);
        // A scripted result replaces only the code; the buffer already has the real value.
        if (auto scripted = ScriptedResult("DbtiGetNthReturnFieldValue")) return *scripted;
        return code;
    });
}

// Reads the requested names and not the results, so it also works before DbtiExecute.
int DbtiGetNthReturnFieldName(DBTIHANDLE lookup, int n, char* buffer, ElogRecord* rec) {
    return Guarded("DbtiGetNthReturnFieldName", rec, 1, [&] {
        DbtiRec* l = S_Lookup(lookup);
        auto it = l->names.find(n);
        if (it == l->names.end()) Fail("return field " + std::to_string(n) + " was not requested");
        if (!buffer) Fail("DbtiGetNthReturnFieldName: no buffer");
        // 36 bytes hold the longest accepted name, 35 characters, and its terminator.
        CopyOut(buffer, 36, it->second);
        return 0;
    });
}

int DbtiCloseDatabaseLookup(DBTIHANDLE* lookup) {
    return Guarded("DbtiCloseDatabaseLookup", nullptr, 1, [&] {
        if (!lookup) Fail("DbtiCloseDatabaseLookup: no handle");
        DbtiRec* l = S_Lookup(*lookup);
        // Forgotten before the delete, so that the register does not keep the address of freed
        // memory as a live lookup.
        ForgetHandle(l);
        delete l;
        *lookup = nullptr;
        return 0;
    });
}

int TtiOpenTextLookup(TTIHANDLE* lookup, QUORSESSION session, ElogRecord* rec) {
    return Guarded("TtiOpenTextLookup", rec, 1, [&] {
        if (!lookup) Fail("TtiOpenTextLookup: no place for the handle");
        QuorSessionRec* live = LiveSession(session);   // checked first: a bad session leaks nothing
        auto* l = new TtiRec;
        l->session = live;
        RegisterHandle(l, HandleKind::TextLookup);
        *lookup = l;
        return 0;
    });
}

int TtiSetField(TTIHANDLE lookup, const char* field, const char* value, ElogRecord* rec) {
    return Guarded("TtiSetField", rec, 1, [&] {
        TtiRec* l = S_TextLookup(lookup);
        if (!S_TextFields().count(Arg(field))) Fail("text lookup field " + Arg(field) + " is not known");
        std::string text = TrimRight(Arg(value));
        // The limit of 64 applies after trimming; setting a field again replaces its value.
        if (text.size() > 64) Fail("the value of " + Arg(field) + " is too long");
        l->fields[Arg(field)] = text;
        return 0;
    });
}

int TtiExecute(TTIHANDLE lookup, const char* program, ElogRecord* rec) {
    return Guarded("TtiExecute", rec, 1, [&] {
        TtiRec* l = S_TextLookup(lookup);
        LiveSession(l->session);
        // The program must be named, but its name plays no part in the query.
        if (TrimRight(Arg(program)).empty()) Fail("no document-text program is named");
        Statement st(HostDb(),
                     "SELECT 1 FROM document_text_index WHERE trans_code = ? AND trans_agency = ? AND trans_number = ?");
        // Indexing the map adds an empty string for a field that was not set, so a lookup without
        // an agency matches only a row whose agency is empty.
        st.Bind(1, l->fields["TRANS_CODE"]).Bind(2, l->fields["TRANS_NUMBER_AGENCY"]).Bind(3, l->fields["TRANS_NUMBER_NUMBER"]);
        // 0 means the transaction has text, 1 that the index has no row for it.
        return st.Step() ? 0 : 1;
    });
}

int TtiCloseTextLookup(TTIHANDLE* lookup) {
    return Guarded("TtiCloseTextLookup", nullptr, 1, [&] {
        if (!lookup) Fail("TtiCloseTextLookup: no handle");
        TtiRec* l = S_TextLookup(*lookup);
        // As in DbtiCloseDatabaseLookup, the handle leaves the register before its memory is
        // freed.
        ForgetHandle(l);
        delete l;
        *lookup = nullptr;
        return 0;
    });
}
