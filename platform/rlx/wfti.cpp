// Workflow transactions (Wfti): rows of workflow data by data code and keys, read page by page
// ("1" first page, "2" next page, "3" a read selected by its request records) or replaced ("3"
// with records sent), blank-padded fields, messages, and work-unit categories.
#include <algorithm>
#include <cstring>
#include <tuple>

#include "platform/rlx/internal.h"

using rlx::Arg, rlx::CopyOut, rlx::DropRulesModel, rlx::Fail, rlx::ForgetHandle, rlx::Guarded, rlx::HandleKind,
      rlx::HostDb, rlx::LiveSession, rlx::LiveWorkflow, rlx::Message, rlx::ScriptedResult, rlx::Statement,
      rlx::TrimRight, rlx::WriteTransaction;

struct WftiRowsRec {
    struct Row {
        int selector = 5;
        std::map<std::string, std::string> fields;
    };
    std::vector<Row> rows;
};

struct WftiInstanceRec {
    QuorSessionRec* session = nullptr;
    std::string transaction;
    std::map<std::string, std::string> header;
    WftiRowsRec rows;
    bool madeRecords = false;  // rows holds records made by WftiCreateInfo, not a reply
    std::vector<Message> messages;
    std::string lastRead;      // row set and keys of the last read
    std::vector<std::map<std::string, std::string>> criteria;   // the selection of that read
    long long offset = 0;      // rows of that read already delivered
    bool markedOnly = false;   // that read selects the rows marked by a non-blank "RETIRED_FLAG"
    bool more = false;
};

namespace {

constexpr int kDefaultWorkflowRows = 50;
constexpr int kMaxRows = 9999;

int S_FieldLength(const std::string& field) {
    Statement st(HostDb(), "SELECT length FROM workflow_fields WHERE field_name = ?");
    st.Bind(1, field);
    if (!st.Step()) Fail("workflow field " + field + " is not known to the host");
    return static_cast<int>(st.Int(0));
}

WftiRowsRec::Row& S_Row(WftiRowsRec* rows, int row) {
    if (row < 0 || row >= static_cast<int>(rows->rows.size())) Fail("workflow row " + std::to_string(row) + " does not exist");
    return rows->rows[row];
}

// What a request addresses: the rows kept under `rowSet` and whether action "3" changes them;
// `known` when the host has a function row for the header's sub-function.
struct Target {
    std::string rowSet;
    bool change = false;
    bool known = false;
    char kind = 0;   // the function's kind: 'R', 'C', 'M' marked rows, 'D' delete, 'A' append
};

// Key 2 is a 4-byte key: never read past its fourth byte, nor past a NUL before it.
std::string S_Key2(const void* key2) {
    if (!key2) return std::string();
    const char* bytes = static_cast<const char*>(key2);
    return TrimRight(std::string(bytes, strnlen(bytes, RLX_WF_KEY2_SIZE)));
}

// A "3" that sends no rows under a sub-function the host has no function for asks the host to
// act on rows it marked (archive, purge); this host keeps no marks, so it refuses such a request.
bool S_IsMarkedRowRequest(const WftiInstanceRec* inst, const Target& target, const std::string& action, int rows) {
    auto sub = inst->header.find("WFTI_SUB_FUNC_CD");
    return action == "3" && rows == 0 && inst->madeRecords && sub != inst->header.end() && !TrimRight(sub->second).empty() &&
           !target.known;
}

// The host's table of functions decides for a data code and the header's sub-function; a data
// code without such a row keeps its rows under its own number, and action "3" changes them when
// the request sends records made by WftiCreateInfo.
Target S_Target(const WftiInstanceRec* inst, int code, int rows) {
    Target target{std::to_string(code), inst->madeRecords && rows > 0 && rows <= static_cast<int>(inst->rows.rows.size())};
    auto sub = inst->header.find("WFTI_SUB_FUNC_CD");
    if (sub == inst->header.end()) return target;
    Statement st(HostDb(), "SELECT kind, row_set FROM workflow_functions WHERE data_code = ? AND sub_function = ?");
    st.Bind(1, target.rowSet).Bind(2, TrimRight(sub->second));
    if (st.Step()) target = Target{st.Text(1), st.Text(0) == "C", true, st.Text(0).empty() ? 'R' : st.Text(0)[0]};
    return target;
}

// Every row of the set under the keys (an empty key matches any), in row order.
std::vector<WftiRowsRec::Row> S_LoadWorkflowRows(const std::string& rowSet, const std::string& key1, const std::string& key2) {
    Statement st(HostDb(),
                 "SELECT key1, key2, row_no, field_name, value, selector FROM workflow_rows WHERE data_code = ? "
                 "AND (? = '' OR key1 = ?) AND (? = '' OR key2 = ?) ORDER BY row_no, key1, key2");
    st.Bind(1, rowSet).Bind(2, key1).Bind(3, key1).Bind(4, key2).Bind(5, key2);
    std::vector<WftiRowsRec::Row> rows;
    std::string lastRow;
    while (st.Step()) {
        std::string id = st.Text(0) + '\x1f' + st.Text(1) + '\x1f' + std::to_string(st.Int(2));
        if (rows.empty() || id != lastRow) rows.emplace_back();
        lastRow = id;
        rows.back().fields[st.Text(3)] = st.Text(4);
        rows.back().selector = static_cast<int>(st.Int(5));
    }
    return rows;
}

// A row is selected when every non-blank field of one request record equals its field; no
// record with a non-blank field selects every row.
bool S_Marked(const WftiRowsRec::Row& row) {
    auto flag = row.fields.find("RETIRED_FLAG");
    return flag != row.fields.end() && !TrimRight(flag->second).empty();
}

bool S_Selected(const WftiRowsRec::Row& row, const std::vector<std::map<std::string, std::string>>& criteria) {
    if (criteria.empty()) return true;
    for (const auto& record : criteria) {
        bool all = true;
        for (const auto& [field, value] : record) {
            auto found = row.fields.find(field);
            if (found == row.fields.end() || TrimRight(found->second) != value) all = false;
        }
        if (all) return true;
    }
    return false;
}

// The non-blank fields of the records made for the request (and a blank message id), as a selection.
std::vector<std::map<std::string, std::string>> S_Criteria(const WftiInstanceRec* inst) {
    std::vector<std::map<std::string, std::string>> criteria;
    if (!inst->madeRecords) return criteria;
    for (const auto& record : inst->rows.rows) {
        std::map<std::string, std::string> wanted;
        for (const auto& [field, value] : record.fields)
            if (!TrimRight(value).empty()) wanted[field] = TrimRight(value);
        // A message asked for by a blank id is no message: the record selects the rows whose id
        // is blank, and every stored message has one.
        auto id = record.fields.find("MESSAGE_ID");
        if (id != record.fields.end() && TrimRight(id->second).empty()) wanted["MESSAGE_ID"] = "";
        if (!wanted.empty()) criteria.push_back(std::move(wanted));
    }
    return criteria;
}

// "1" and a read "3" start at the first page ("3" selecting by the request records); "2"
// continues the last read of the same rows and keys with its selection.
void S_Read(WftiInstanceRec* inst, const Target& target, const std::string& key1, const std::string& key2, int rows,
            const std::string& action) {
    std::string request = target.rowSet + '\x1f' + key1 + '\x1f' + key2;
    if (action == "2" && request == inst->lastRead) {
        if (!inst->more) inst->offset = -1;   // nothing left to deliver
    } else {
        inst->criteria = action == "3" ? S_Criteria(inst) : std::vector<std::map<std::string, std::string>>();
        inst->markedOnly = target.kind == 'M';
        inst->offset = 0;
    }
    inst->lastRead = request;
    long long limit = rows > 0 ? rows : kDefaultWorkflowRows;
    std::vector<WftiRowsRec::Row> page;
    long long skipped = 0;
    inst->more = false;
    if (inst->offset >= 0)
        for (auto& row : S_LoadWorkflowRows(target.rowSet, key1, key2)) {
            if (!S_Selected(row, inst->criteria) || (inst->markedOnly && !S_Marked(row))) continue;
            if (skipped++ < inst->offset) continue;
            if (static_cast<long long>(page.size()) == limit) {
                inst->more = true;
                break;
            }
            page.push_back(std::move(row));
        }
    inst->offset = std::max(inst->offset, 0LL) + static_cast<long long>(page.size());
    inst->rows.rows = std::move(page);
    inst->madeRecords = false;
}

// Replaces the rows of the set under the keys by the first `rows` records made for the request.
void S_Replace(WftiInstanceRec* inst, const std::string& rowSet, const std::string& key1, const std::string& key2,
               int rows) {
    if (rows < 0 || rows > static_cast<int>(inst->rows.rows.size()))
        Fail("only " + std::to_string(inst->rows.rows.size()) + " workflow records were made");
    {
        WriteTransaction write;
        Statement clear(HostDb(), "DELETE FROM workflow_rows WHERE data_code = ? AND key1 = ? AND key2 = ?");
        clear.Bind(1, rowSet).Bind(2, key1).Bind(3, key2);
        clear.Run();
        for (int i = 0; i < rows; ++i)
            for (const auto& [field, value] : inst->rows.rows[i].fields) {
                Statement put(HostDb(),
                              "INSERT INTO workflow_rows(data_code, key1, key2, row_no, selector, field_name, value) "
                              "VALUES(?, ?, ?, ?, ?, ?, ?)");
                put.Bind(1, rowSet).Bind(2, key1).Bind(3, key2).Bind(4, static_cast<long long>(i + 1))
                    .Bind(5, static_cast<long long>(inst->rows.rows[i].selector)).Bind(6, field).Bind(7, value);
                put.Run();
            }
        write.Commit();
    }
    inst->more = false;
    inst->lastRead.clear();
}

// A "D" function: deletes the rows of the set under the keys that one request record selects by
// its non-blank fields; a request whose records name nothing deletes the marked rows.
void S_DeleteSelected(WftiInstanceRec* inst, const Target& target, const std::string& key1, const std::string& key2) {
    std::vector<std::map<std::string, std::string>> criteria = S_Criteria(inst);
    Statement st(HostDb(),
                 "SELECT DISTINCT key1, key2, row_no FROM workflow_rows WHERE data_code = ? AND (? = '' OR key1 = ?) "
                 "AND (? = '' OR key2 = ?) ORDER BY row_no");
    st.Bind(1, target.rowSet).Bind(2, key1).Bind(3, key1).Bind(4, key2).Bind(5, key2);
    std::vector<std::tuple<std::string, std::string, long long>> ids;
    while (st.Step()) ids.emplace_back(st.Text(0), st.Text(1), st.Int(2));
    WriteTransaction write;
    for (const auto& [k1, k2, rowNo] : ids) {
        std::vector<WftiRowsRec::Row> one;
        Statement fields(HostDb(), "SELECT field_name, value FROM workflow_rows WHERE data_code = ? AND key1 = ? AND "
                                   "key2 = ? AND row_no = ?");
        fields.Bind(1, target.rowSet).Bind(2, k1).Bind(3, k2).Bind(4, rowNo);
        WftiRowsRec::Row row;
        while (fields.Step()) row.fields[fields.Text(0)] = fields.Text(1);
        bool chosen = criteria.empty() ? S_Marked(row) : S_Selected(row, criteria);
        if (!chosen) continue;
        Statement drop(HostDb(), "DELETE FROM workflow_rows WHERE data_code = ? AND key1 = ? AND key2 = ? AND row_no = ?");
        drop.Bind(1, target.rowSet).Bind(2, k1).Bind(3, k2).Bind(4, rowNo);
        drop.Run();
    }
    write.Commit();
    inst->more = false;
    inst->lastRead.clear();
}

// An appended message template's blank "MESSAGE_ID" takes the new row's number, zero padded to
// the field's length (at most 8 digits), and the request record shows it to the caller.
void S_NumberBlankIds(WftiRowsRec::Row& row, long long number) {
    auto id = row.fields.find("MESSAGE_ID");
    if (id == row.fields.end() || !TrimRight(id->second).empty()) return;
    int width = std::min(S_FieldLength(id->first), 8);
    char text[32];
    snprintf(text, sizeof text, "%0*lld", width, number);
    id->second = text;
}

// An appended database catalog row's blank "DBMS_ID" takes the first "DBnn" no row of the set has,
// as the host gives a database it registers its id.
void S_NumberBlankDbmsId(WftiRowsRec::Row& row, const std::string& rowSet) {
    auto id = row.fields.find("DBMS_ID");
    if (rowSet.size() < 4 || rowSet.compare(rowSet.size() - 4, 4, "DBCT") != 0 || id == row.fields.end() ||
        !TrimRight(id->second).empty())
        return;
    for (long long n = 1;; ++n) {
        char text[32];
        snprintf(text, sizeof text, "DB%02lld", n);
        Statement used(HostDb(), "SELECT 1 FROM workflow_rows WHERE data_code = ? AND field_name = 'DBMS_ID' AND value = ?");
        used.Bind(1, rowSet).Bind(2, std::string(text));
        if (!used.Step()) {
            id->second = text;
            return;
        }
    }
}

// An "A" function: appends the first `rows` records made for the request as new rows of the set.
void S_AppendRows(WftiInstanceRec* inst, const Target& target, const std::string& key1, const std::string& key2, int rows) {
    if (!inst->madeRecords || rows > static_cast<int>(inst->rows.rows.size()))
        Fail("only " + std::to_string(inst->madeRecords ? inst->rows.rows.size() : 0) + " workflow records were made");
    WriteTransaction write;
    Statement last(HostDb(), "SELECT COALESCE(MAX(row_no), 0) FROM workflow_rows WHERE data_code = ? AND key1 = ? AND key2 = ?");
    last.Bind(1, target.rowSet).Bind(2, key1).Bind(3, key2);
    long long next = last.Step() ? last.Int(0) + 1 : 1;
    for (int i = 0; i < rows; ++i, ++next) {
        S_NumberBlankIds(inst->rows.rows[i], next);
        S_NumberBlankDbmsId(inst->rows.rows[i], target.rowSet);
        for (const auto& [field, value] : inst->rows.rows[i].fields) {
            Statement put(HostDb(),
                          "INSERT INTO workflow_rows(data_code, key1, key2, row_no, selector, field_name, value) "
                          "VALUES(?, ?, ?, ?, ?, ?, ?)");
            put.Bind(1, target.rowSet).Bind(2, key1).Bind(3, key2).Bind(4, next)
                .Bind(5, static_cast<long long>(inst->rows.rows[i].selector)).Bind(6, field).Bind(7, value);
            put.Run();
        }
    }
    write.Commit();
    inst->more = false;
    inst->lastRead.clear();
}

}  // namespace

WFTIINSTANCE WftiCreateInstance(QUORSESSION session, ElogRecord* rec) {
    return Guarded("WftiCreateInstance", rec, static_cast<WFTIINSTANCE>(nullptr), [&] {
        QuorSessionRec* live = LiveSession(session);   // before anything is made, so a bad session leaks nothing
        auto* inst = new WftiInstanceRec;
        inst->session = live;
        RegisterHandle(inst, HandleKind::Workflow);
        RegisterHandle(&inst->rows, HandleKind::WorkflowRows);
        return inst;
    });
}

int WftiTerminateInstance(WFTIINSTANCE* instance) {
    return Guarded("WftiTerminateInstance", nullptr, 1, [&] {
        if (!instance) Fail("WftiTerminateInstance: no instance");
        WftiInstanceRec* inst = LiveWorkflow(*instance);
        DropRulesModel(inst);
        ForgetHandle(&inst->rows);
        ForgetHandle(inst);
        delete inst;
        *instance = nullptr;
        return 0;
    });
}

QUORSESSION WftiGetQUORSession(WFTIINSTANCE instance) {
    return Guarded("WftiGetQUORSession", nullptr, static_cast<QUORSESSION>(nullptr), [&] { return LiveWorkflow(instance)->session; });
}

int WftiOpenFunctionSpecificTran(WFTIINSTANCE instance, const char* transaction, ElogRecord* rec) {
    return Guarded("WftiOpenFunctionSpecificTran", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        std::string name = TrimRight(Arg(transaction));
        if (name.empty() || name.size() > 8) Fail("workflow transaction name \"" + name + "\" is not valid");
        inst->transaction = name;
        return 0;
    });
}

int WftiSetHeaderField(WFTIINSTANCE instance, const char* field, const char* text, ElogRecord* rec) {
    return Guarded("WftiSetHeaderField", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        std::string value = Arg(text);
        if (Arg(field).empty() || value.size() > 64) Fail("workflow header field " + Arg(field) + " is not valid");
        inst->header[Arg(field)] = value;
        return 0;
    });
}

int WftiCreateInfo(WFTIINSTANCE instance, const char* component, int records, ElogRecord* rec) {
    return Guarded("WftiCreateInfo", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        if (records < 0 || records > kMaxRows) Fail("cannot make " + std::to_string(records) + " workflow records");
        if (Arg(component).empty()) Fail("WftiCreateInfo: no component");
        inst->header["WFTI_COMP_NAME"] = Arg(component);
        inst->rows.rows.assign(static_cast<size_t>(records), WftiRowsRec::Row());
        inst->madeRecords = true;
        return 0;
    });
}

WFTIROWS WftiGetWFInfoStruct(WFTIINSTANCE instance) {
    return Guarded("WftiGetWFInfoStruct", nullptr, static_cast<WFTIROWS>(nullptr), [&] { return &LiveWorkflow(instance)->rows; });
}

int WftiGetMiscField(WFTIROWS rows, const char* field, char* buffer, int, int row, int, ElogRecord* rec) {
    return Guarded("WftiGetMiscField", rec, 1, [&] {
        WftiRowsRec* r = Live(rows, HandleKind::WorkflowRows, "workflow rows");
        int length = S_FieldLength(Arg(field));
        WftiRowsRec::Row& found = S_Row(r, row);
        if (!buffer) Fail("WftiGetMiscField: no buffer");
        std::string value = found.fields[Arg(field)];
        value.resize(static_cast<size_t>(length), ' ');
        CopyOut(buffer, static_cast<size_t>(length) + 1, value);
        return 0;
    });
}

int WftiSetMiscField(WFTIROWS rows, const char* field, const char* text, int, int row, int selector, ElogRecord* rec) {
    return Guarded("WftiSetMiscField", rec, 1, [&] {
        WftiRowsRec* r = Live(rows, HandleKind::WorkflowRows, "workflow rows");
        int length = S_FieldLength(Arg(field));
        std::string value = TrimRight(Arg(text));
        // A workflow field is read back into a buffer of its width in bytes (WftiGetMiscField).
        if (static_cast<int>(value.size()) > length)
            Fail("a value of " + std::to_string(value.size()) + " bytes is too long for workflow field " + Arg(field));
        WftiRowsRec::Row& found = S_Row(r, row);
        found.fields[Arg(field)] = value;
        found.selector = selector;
        return 0;
    });
}

int WftiGetWFData(WFTIINSTANCE instance, int dataCode, int rows, const char* action, const char* key1, const void* key2,
                  ElogRecord* rec) {
    return Guarded("WftiGetWFData", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        LiveSession(inst->session);
        std::string act = Arg(action);
        std::string k1 = TrimRight(Arg(key1)), k2 = S_Key2(key2);
        if (dataCode < 0) Fail("WftiGetWFData: data code " + std::to_string(dataCode) + " is not valid");
        if (rows < 0 || rows > kMaxRows) Fail("WftiGetWFData: cannot handle " + std::to_string(rows) + " rows");
        if (act != "1" && act != "2" && act != "3") Fail("workflow action \"" + act + "\" is not known");
        inst->messages.clear();
        Target target = S_Target(inst, dataCode, rows);
        if (S_IsMarkedRowRequest(inst, target, act, rows)) {
            std::string sub = TrimRight(inst->header["WFTI_SUB_FUNC_CD"]);
            inst->messages = {{"WF0099", "FUNCTION " + sub + " OF WORKFLOW DATA " + std::to_string(dataCode) +
                                             " IS NOT AVAILABLE ON THIS HOST"}};
            Fail("workflow function " + sub + " of data code " + std::to_string(dataCode) + " is not available on this host");
        }
        if (act == "3" && target.kind == 'D')
            S_DeleteSelected(inst, target, k1, k2);
        else if (act == "3" && target.kind == 'A')
            S_AppendRows(inst, target, k1, k2, rows);
        else if (act == "3" && target.change)
            S_Replace(inst, target.rowSet, k1, k2, rows);
        else
            S_Read(inst, target, k1, k2, rows, act);
        if (auto scripted = ScriptedResult("WftiGetWFData")) return *scripted;
        return 0;
    });
}

int WftiGetNumRecs(WFTIINSTANCE instance, ElogRecord* rec) {
    return Guarded("WftiGetNumRecs", rec, 0, [&] { return static_cast<int>(LiveWorkflow(instance)->rows.rows.size()); });
}

int WftiIsMoreData(WFTIINSTANCE instance, ElogRecord* rec) {
    return Guarded("WftiIsMoreData", rec, 0, [&] { return LiveWorkflow(instance)->more ? 1 : 0; });
}

short WftiGetNumMessages(WFTIINSTANCE instance, ElogRecord* rec) {
    return Guarded("WftiGetNumMessages", rec, static_cast<short>(0),
                   [&] { return static_cast<short>(LiveWorkflow(instance)->messages.size()); });
}

int WftiGetNthMessageCode(WFTIINSTANCE instance, int n, char* code, ElogRecord* rec) {
    return Guarded("WftiGetNthMessageCode", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        if (n < 0 || n >= static_cast<int>(inst->messages.size()) || !code) Fail("message " + std::to_string(n) + " does not exist");
        CopyOut(code, RLX_MESSAGE_CODE_SIZE, inst->messages[n].code);
        return 0;
    });
}

int WftiGetNthMessageText(WFTIINSTANCE instance, int n, char* text, ElogRecord* rec) {
    return Guarded("WftiGetNthMessageText", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        if (n < 0 || n >= static_cast<int>(inst->messages.size()) || !text) Fail("message " + std::to_string(n) + " does not exist");
        CopyOut(text, RLX_MESSAGE_TEXT_SIZE, inst->messages[n].text);
        return 0;
    });
}

int WftiGetWorkUnitWorkCategory(QUORSESSION session, const char* workUnit, char* category, ElogRecord* rec) {
    return Guarded("WftiGetWorkUnitWorkCategory", rec, 1, [&] {
        LiveSession(session);
        if (!category) Fail("WftiGetWorkUnitWorkCategory: no category buffer");
        // The work unit arrives as fixed-width parts padded with blanks; the host names it without them.
        std::string unit;
        for (char c : Arg(workUnit))
            if (c != ' ') unit += c;
        if (unit.size() > 64) Fail("the work unit text is too long");
        Statement st(HostDb(), "SELECT category FROM work_units WHERE work_unit = ?");
        st.Bind(1, unit);
        if (!st.Step()) return 1;
        CopyOut(category, 5, st.Text(0));
        return 0;
    });
}

namespace rlx {

WftiInstanceRec* LiveWorkflow(WftiInstanceRec* inst) { return Live(inst, HandleKind::Workflow, "workflow instance"); }

QuorSessionRec* WftiSessionOf(WftiInstanceRec* inst) { return LiveWorkflow(inst)->session; }

void SetWftiReply(WftiInstanceRec* inst, const std::vector<std::map<std::string, std::string>>& rows, bool more,
                  const std::vector<Message>& messages) {
    inst->rows.rows.clear();
    for (const auto& fields : rows) inst->rows.rows.push_back(WftiRowsRec::Row{5, fields});
    inst->madeRecords = false;
    inst->more = more;
    inst->messages = messages;
}

}  // namespace rlx
