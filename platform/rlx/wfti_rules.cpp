// The workflow-rules model: the workflow sign-on, the host's processes, stages and rules read page
// by page into a tree of nodes kept beside the instance, and the tree's changes sent back in one
// host transaction.
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "platform/rlx/internal.h"

using rlx::Arg, rlx::CopyOut, rlx::DropRulesModel, rlx::Fail, rlx::ForgetHandle, rlx::Guarded, rlx::HandleKind,
      rlx::HostDb, rlx::LiveSession, rlx::LiveWorkflow, rlx::SetWftiReply, rlx::Statement, rlx::TrimRight, rlx::Upper,
      rlx::WftiSessionOf, rlx::WriteTransaction;

struct WftiNodeRec {
    int kind = WFTI_NODE_RULE;
    char status = 'I';
    // S_ReadPage gives a stage 0 or 1 and a process 0 to 4, depending on what is still missing and
    // on whether its initial stage came with an earlier page. Nodes made by the client start at 1.
    int complete = 1;
    std::map<std::string, std::string> fields;   // values without trailing blanks
    std::string hostId;                          // the id the host keeps it under; empty when new
    WftiInstanceRec* instance = nullptr;         // a process's instance
    WftiNodeRec* parent = nullptr;               // a stage's process, a rule's stage
    HlLst* children = nullptr;                   // a process's stages, a stage's rules
    // True while a list or an action's message slot holds the node. That holder frees it, so the
    // insert and destroy calls refuse a linked node; accepting one would leave two owners or a
    // list element pointing at freed memory.
    bool linked = false;
    // Rules: their conditions (node types 1 to 3) and actions (4, 5); a rule's working copy knows
    // the rule it was copied from. Members of those lists: their node type and component.
    HlLst* conditions = nullptr;
    HlLst* actions = nullptr;
    // Compared by address in WftiGetDupDefault and not followed anywhere, so it carries no
    // ownership.
    WftiNodeRec* origin = nullptr;
    int nodeType = 0;
    std::string component;
    // An action's subject (type 8) and text (type 9) message nodes.
    std::map<int, WftiNodeRec*> messages;
};

namespace {

// Ties the field name the client uses to the host's column and to the width in characters that
// WftiSetMiscField enforces and WftiGetMiscField pads to.
struct FieldSpec {
    const char* name;
    const char* column;
    int width;
};

// These tables drive both directions: S_NodeField checks client names against them, and
// S_LoadFields builds its SELECT from the columns. S_StoreDetails picks its columns by matching
// parts of the names, so a new field whose name contains DESCP, _START_ or _END_ joins that update
// by itself.
const std::vector<FieldSpec>& S_Fields(int kind) {
    static const std::vector<FieldSpec> process = {
        {"PROCESS_ID", "process_id", 8},        {"PROCESS_NAME", "process_name", 30}, {"WORK_CATEGORY", "work_category", 4},
        {"WORK_TYPE", "work_type", 4},          {"SEC1_CODE", "sec1_code", 8},        {"SEC2_CODE", "sec2_code", 8},
        {"PROCESS_ENABLED_FLAG", "enabled_flag", 1}, {"PROCESS_DESCP", "descp", 60},
        {"PROCESS_START_MM", "start_mm", 2},     {"PROCESS_START_DD", "start_dd", 2}, {"PROCESS_START_YY", "start_yy", 4},
        {"PROCESS_END_MM", "end_mm", 2},         {"PROCESS_END_DD", "end_dd", 2},     {"PROCESS_END_YY", "end_yy", 4},
        {"PROCESS_DATE_FLAG", "date_flag", 1}};
    static const std::vector<FieldSpec> stage = {{"STAGE_ID", "stage_id", 8},
                                                 {"STAGE_NAME", "stage_name", 30},
                                                 {"INITIAL_STAGE_FLAG", "initial_stage_flag", 1},
                                                 {"STAGE_DESCP", "descp", 60}};
    static const std::vector<FieldSpec> rule = {
        {"RULE_ID", "rule_id", 8},         {"RULE_NAME", "rule_name", 30}, {"WORK_CATEGORY", "work_category", 4},
        {"WORK_TYPE", "work_type", 4},     {"SEC1_CODE", "sec1_code", 8},  {"SEC2_CODE", "sec2_code", 8},
        {"ENABLED_FLAG", "enabled_flag", 1}, {"SEQUENCE_NUM", "sequence_num", 8},
        {"RULE_START_MM", "start_mm", 2},  {"RULE_START_DD", "start_dd", 2}, {"RULE_START_YY", "start_yy", 4},
        {"RULE_END_MM", "end_mm", 2},      {"RULE_END_DD", "end_dd", 2},     {"RULE_END_YY", "end_yy", 4},
        {"RULE_DATE_FLAG", "date_flag", 1}};
    // Any kind that is neither process nor stage gets the rule table, so S_NodeField has to deal
    // with members before it calls this.
    return kind == WFTI_NODE_PROCESS ? process : kind == WFTI_NODE_STAGE ? stage : rule;
}

// Field widths count characters of the UTF-8 text, never bytes.
size_t S_CharCount(const std::string& text) {
    size_t n = 0;
    // Continuation bytes have the top bits 10 and are skipped, so each character counts once by
    // its lead byte. The two bytes C3 A9 of an accented e, for example, count as one.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

const FieldSpec& S_NodeField(int kind, const std::string& name) {
    // Both specs are static because the function returns a reference that has to outlive the call.
    static const FieldSpec member{"", "", 255};
    static const FieldSpec message{"", "", RLX_MESSAGE_FIELD_SIZE - 1};
    // Members take any field name that is not empty, since their fields depend on the component.
    // The spec returned for them has a blank name and supplies just the width, so callers must
    // store and read under the name they were given, not under f.name.
    if (kind == WFTI_NODE_MEMBER) {
        if (name.empty()) Fail("empty field name");
        return WftiIsMessageField(name.c_str()) ? message : member;
    }
    for (const auto& f : S_Fields(kind))
        if (name == f.name) return f;
    Fail("workflow field " + name + " is not a field of this node");
}

// The request fields of a rule retrieval: a process name (blank: every process) and whether
// the common process, common stages and aging stages are asked for.
struct RulesRequest {
    // With no field set, a retrieval asks for everything. WftiSetRulesRequestField changes single
    // fields before WftiGetRules, which uses the request up: the next retrieval starts from these
    // defaults again.
    std::string processName;
    bool commonProcess = true, commonStage = true, aging = true;
};

// Kept in the model so that WftiGetMoreRules runs the same selection as the first page. An empty
// category, type, agency or organization places no limit.
struct Criteria {
    int level = 4;
    std::string category, type, agency, organization;
    std::string application;   // the logical application of the instance's session
    RulesRequest request;
};

// One unit of paging: a rule, or a stage without rules, or a process without stages.
struct Unit {
    // stage and rule are empty where the host has none: a process without stages is one unit with
    // both empty, and a stage without rules has an empty rule. Such rows take up a place on a page
    // like any rule does.
    std::string process, stage, rule;
};

// One per instance. Paging rests on the delivered keys and not on an offset, so that set must
// cover what the tree shows, also after a save has added rows.
struct Model {
    HlLst* processes = nullptr;
    Criteria criteria;
    std::set<std::string> delivered;   // keys of the units the tree already holds
    bool more = false;
};

// Keyed by the instance's address, so DropRulesModel has to run before an instance goes away; a
// later instance at the same address would otherwise take over the old tree. Map entries stay
// where they are when others are added, which lets callers hold a Model reference.
std::map<const WftiInstanceRec*, Model>& S_Models() {
    static std::map<const WftiInstanceRec*, Model> models;
    return models;
}

// The logical application whose host session this is; empty when the host does not know it.
std::string S_ApplicationOf(QuorSessionRec* session) {
    Statement st(HostDb(), "SELECT logical_name FROM applications WHERE rlx_session = ?");
    st.Bind(1, session->rlxSession);
    return st.Step() ? st.Text(0) : std::string();
}

WftiNodeRec* S_Node(WftiNodeRec* node) { return Live(node, HandleKind::WorkflowNode, "workflow node"); }
// Conditions and list items are read with selector 1, list items written with 2, actions with 3.
bool S_MemberSelector(WftiNodeRec* node, int selector) {
    return node->kind == WFTI_NODE_MEMBER && selector >= 1 && selector <= 3;
}

// Has the signature of a list callback so that HlLstDestroyCustom can call it for each element,
// which makes it free the whole subtree. It does not take the node out of a list that holds it:
// the caller removes the element first, or destroys the list itself.
void S_DestroyNode(void* item) {
    auto* node = static_cast<WftiNodeRec*>(item);
    if (!node) return;
    HlLstDestroyCustom(node->children, S_DestroyNode);
    HlLstDestroyCustom(node->conditions, S_DestroyNode);
    HlLstDestroyCustom(node->actions, S_DestroyNode);
    for (auto& [type, message] : node->messages) S_DestroyNode(message);
    // The handle is forgotten before the memory goes, so the address no longer passes as a
    // registered node.
    ForgetHandle(node);
    delete node;
}

// Returns a registered node that nobody holds yet: the caller links it or destroys it. Processes
// and stages get a child list, rules get two member lists, and members get none, so code that
// walks lists of any kind of node must allow for null.
WftiNodeRec* S_NewNode(int kind, WftiInstanceRec* inst, WftiNodeRec* parent) {
    auto* node = new WftiNodeRec;
    node->kind = kind;
    node->instance = inst;
    node->parent = parent;
    if (kind == WFTI_NODE_PROCESS || kind == WFTI_NODE_STAGE) {
        node->children = HlLstCreate();
        if (!node->children) {
            delete node;
            throw std::bad_alloc();
        }
    }
    if (kind == WFTI_NODE_RULE) {
        node->conditions = HlLstCreate();
        node->actions = HlLstCreate();
        // Either list may have failed alone, so both are handed back before the throw. The node is
        // not registered yet, hence a plain delete and not S_DestroyNode.
        if (!node->conditions || !node->actions) {
            HlLstDestroyCustom(node->conditions, nullptr);
            HlLstDestroyCustom(node->actions, nullptr);
            delete node;
            throw std::bad_alloc();
        }
    }
    RegisterHandle(node, HandleKind::WorkflowNode);
    return node;
}

// Creates an empty model on first use, so a client can build processes and save them without
// having retrieved any rules.
Model& S_Model(WftiInstanceRec* inst) {
    Model& m = S_Models()[inst];
    if (!m.processes) {
        m.processes = HlLstCreate();
        if (!m.processes) throw std::bad_alloc();
    }
    return m;
}

WftiNodeRec* S_FindChild(HlLst* list, const std::string& hostId) {
    for (HlLstElt* e = list ? list->head : nullptr; e; e = e->next) {
        auto* n = static_cast<WftiNodeRec*>(e->data);
        // Compares the id from the host and not the PROCESS_ID or STAGE_ID field, which the client
        // can change through WftiSetMiscField.
        if (n->hostId == hostId) return n;
    }
    return nullptr;
}

void S_LinkNode(HlLst* list, WftiNodeRec* node) {
    if (!HlLstInsertAtPos(list, nullptr, node)) throw std::bad_alloc();
    node->linked = true;
}

std::string S_ColumnText(const Statement& st, int column) { return st.IsNull(column) ? std::string() : st.Text(column); }

// Every unit of the processes that match, in the host's order.
std::vector<Unit> S_Units(const Criteria& c) {
    // The stage filters stand in the join condition, not in WHERE: a process whose stages are all
    // filtered out still comes back, as one row with a null stage. The common process skips the
    // category, type, agency, organization and name tests but must still belong to the
    // application. The first ORDER BY term is 0 for it and 1 for the others, so it comes first.
    Statement st(HostDb(),
                 "SELECT p.process_id, s.stage_id, r.rule_id FROM wf_processes p"
                 " LEFT JOIN wf_stages s ON s.process_id = p.process_id"
                 " AND (?7 = 1 OR rtrim(s.stage_id) <> '********') AND (?8 = 1 OR rtrim(s.stage_id) <> '*****AGE')"
                 " LEFT JOIN wf_rules r ON r.process_id = s.process_id AND r.stage_id = s.stage_id"
                 " WHERE (rtrim(p.process_id) = '********' OR ((?1 = '' OR p.work_category = ?1) AND (?2 = '' OR p.work_type = ?2)"
                 " AND (?3 = '' OR p.sec1_code = ?3) AND (?4 = '' OR p.sec2_code = ?4))) AND p.logical_name = ?5"
                 " AND (?6 = 1 OR rtrim(p.process_id) <> '********')"
                 " AND (?9 = '' OR rtrim(p.process_name) = ?9 OR rtrim(p.process_id) = '********')"
                 " ORDER BY rtrim(p.process_id) <> '********', p.seq, p.process_id, s.seq, s.stage_id, r.seq, r.rule_id");
    st.Bind(1, c.category).Bind(2, c.type).Bind(3, c.agency).Bind(4, c.organization).Bind(5, c.application);
    st.Bind(6, c.request.commonProcess ? 1 : 0).Bind(7, c.request.commonStage ? 1 : 0).Bind(8, c.request.aging ? 1 : 0);
    st.Bind(9, c.request.processName);
    std::vector<Unit> units;
    while (st.Step()) units.push_back(Unit{st.Text(0), S_ColumnText(st, 1), S_ColumnText(st, 2)});
    return units;
}

void S_LoadFields(WftiNodeRec* node, const char* table, const std::string& where,
                  const std::vector<std::string>& keys) {
    std::string sql = "SELECT ";
    const auto& fields = S_Fields(node->kind);
    // Column i of the SELECT is field i of the table; the loop that reads the row relies on this
    // same order.
    for (size_t i = 0; i < fields.size(); ++i) sql += std::string(i ? ", " : "") + fields[i].column;
    sql += std::string(" FROM ") + table + " WHERE " + where;
    Statement st(HostDb(), sql.c_str());
    for (size_t i = 0; i < keys.size(); ++i) st.Bind(static_cast<int>(i + 1), keys[i]);
    // The row was listed by S_Units a moment ago, so a miss means it was deleted in between.
    // Failing here avoids linking a node without fields.
    if (!st.Step()) Fail("workflow row vanished while it was read");
    for (size_t i = 0; i < fields.size(); ++i) node->fields[fields[i].name] = TrimRight(st.Text(static_cast<int>(i)));
}

// The host numbers a stored rule's actions: every header action (type 4) starts a group that its
// destinations (type 5) belong to; a number tells a stored action from a new one.
void S_NumberActions(WftiNodeRec* rule) {
    int group = 0;
    for (HlLstElt* e = rule->actions ? rule->actions->head : nullptr; e; e = e->next) {
        auto* n = static_cast<WftiNodeRec*>(e->data);
        // Node types 4, 5, 5, 4, 5 get the groups 1, 1, 1, 2, 2. A destination that comes before
        // any header still opens group 1, so no action is numbered 0.
        if (n->nodeType == 4 || group == 0) ++group;
        n->fields["ACTION_GROUP_NUM"] = std::to_string(group);
    }
}

// A stored rule's conditions and actions, in their order, with their fields.
void S_LoadMembers(WftiNodeRec* rule, const std::vector<std::string>& key) {
    // key holds the process, stage and rule id in that order. Sorting by seq within each list
    // restores the order in which S_StoreMembers wrote the members.
    Statement st(HostDb(),
                 "SELECT list, seq, node_type, component FROM wf_rule_nodes"
                 " WHERE process_id = ? AND stage_id = ? AND rule_id = ? ORDER BY list, seq");
    st.Bind(1, key[0]).Bind(2, key[1]).Bind(3, key[2]);
    while (st.Step()) {
        WftiNodeRec* n = S_NewNode(WFTI_NODE_MEMBER, rule->instance, rule);
        std::string list = st.Text(0);
        n->nodeType = static_cast<int>(st.Int(2));
        n->component = S_ColumnText(st, 3);
        // A node is created as I; blank marks it as stored, and lets WftiSetMiscField turn it to C
        // on the first change.
        n->status = ' ';
        Statement f(HostDb(),
                    "SELECT name, value FROM wf_rule_node_fields"
                    " WHERE process_id = ? AND stage_id = ? AND rule_id = ? AND list = ? AND seq = ?");
        f.Bind(1, key[0]).Bind(2, key[1]).Bind(3, key[2]).Bind(4, list).Bind(5, st.Int(1));
        while (f.Step()) n->fields[f.Text(0)] = f.Text(1);
        S_LinkNode(list == "C" ? rule->conditions : rule->actions, n);
    }
    // Numbering waits until all the members are linked, because a group number depends on the
    // actions that come before.
    S_NumberActions(rule);
}

bool S_HasInitialStage(WftiNodeRec* process) {
    for (HlLstElt* e = process->children->head; e; e = e->next)
        if (static_cast<WftiNodeRec*>(e->data)->fields["INITIAL_STAGE_FLAG"] == "Y") return true;
    return false;
}

// Empty parts keep their separators, so a process alone gives P0000001|| and a stage without rules
// gives P0000001|S0000001|, neither of which equals the key of a rule below them.
std::string S_Key(const std::string& p, const std::string& s, const std::string& r) { return p + "|" + s + "|" + r; }

// Delivers the next pageSize units the tree does not hold yet (so rows saved or deleted since the
// last page neither repeat nor hide later rows) and sets the completeness flags.
void S_ReadPage(WftiInstanceRec* inst, Model& m, int pageSize) {
    if (pageSize <= 0) pageSize = 50;
    std::vector<Unit> units = S_Units(m.criteria);
    // The choice is made in a pass of its own, because the completeness of a stage depends on
    // units that come later in the list and are not taken.
    std::vector<bool> take(units.size(), false);
    int taken = 0;
    for (size_t i = 0; i < units.size() && taken < pageSize; ++i)
        if (!m.delivered.count(S_Key(units[i].process, units[i].stage, units[i].rule))) take[i] = true, ++taken;
    // Still missing after this page, per process and per stage.
    std::set<std::string> openProcesses, openStages;
    for (size_t i = 0; i < units.size(); ++i) {
        if (take[i] || m.delivered.count(S_Key(units[i].process, units[i].stage, units[i].rule))) continue;
        openProcesses.insert(units[i].process);
        openStages.insert(units[i].process + "|" + units[i].stage);
    }
    struct Before {
        bool existed, initialSeen;
    };
    // Processes this page adds to, with their state before it. A process comes up once per unit
    // taken, but emplace keeps the first entry, so stages linked later on the same page do not
    // count as seen before.
    std::map<WftiNodeRec*, Before> touched;
    std::vector<std::map<std::string, std::string>> reply;
    for (size_t i = 0; i < units.size(); ++i) {
        if (!take[i]) continue;
        const Unit& u = units[i];
        // Marking the unit as delivered is also what lets the rule below be created without a
        // search: a key in this set is not taken again, so a rule cannot appear twice.
        m.delivered.insert(S_Key(u.process, u.stage, u.rule));
        WftiNodeRec* p = S_FindChild(m.processes, u.process);
        if (!p) {
            p = S_NewNode(WFTI_NODE_PROCESS, inst, nullptr);
            p->hostId = u.process;
            // A process is loaded once, when its first unit arrives. Later units find the node and
            // leave its fields as they are.
            S_LoadFields(p, "wf_processes", "process_id = ?", {u.process});
            S_LinkNode(m.processes, p);
            touched.emplace(p, Before{false, false});
        } else {
            touched.emplace(p, Before{true, S_HasInitialStage(p)});
        }
        p->status = ' ';
        if (!u.stage.empty()) {
            WftiNodeRec* s = S_FindChild(p->children, u.stage);
            if (!s) {
                s = S_NewNode(WFTI_NODE_STAGE, inst, p);
                s->hostId = u.stage;
                S_LoadFields(s, "wf_stages", "process_id = ? AND stage_id = ?", {u.process, u.stage});
                S_LinkNode(p->children, s);
            }
            s->status = ' ';
            // Set again for each unit taken, so a stage split over two pages changes from 0 to 1
            // when its last rule arrives.
            s->complete = openStages.count(u.process + "|" + u.stage) ? 0 : 1;
            if (!u.rule.empty()) {
                WftiNodeRec* r = S_NewNode(WFTI_NODE_RULE, inst, s);
                r->hostId = u.rule;
                S_LoadFields(r, "wf_rules", "process_id = ? AND stage_id = ? AND rule_id = ?", {u.process, u.stage, u.rule});
                S_LoadMembers(r, {u.process, u.stage, u.rule});
                r->status = ' ';
                S_LinkNode(s->children, r);
            }
        }
        reply.push_back({{"PROCESS_ID", u.process}, {"STAGE_ID", u.stage}, {"RULE_ID", u.rule}});
    }
    // Flag values: 1 is a process that came whole on this page, 2 and 3 one finished by this page,
    // 4 and 0 one still open. Among processes that were already in the tree, 2 and 4 mean that the
    // initial stage had arrived on an earlier page, 3 and 0 that it had not.
    for (auto& [p, before] : touched) {
        bool complete = !openProcesses.count(p->hostId);
        if (!before.existed) p->complete = complete ? 1 : 0;
        else if (complete) p->complete = before.initialSeen ? 2 : 3;
        else p->complete = before.initialSeen ? 4 : 0;
    }
    // Open units are recorded under their process, so an empty set means that nothing is left to
    // deliver.
    m.more = !openProcesses.empty();
    SetWftiReply(inst, reply, m.more, {});
}

// ---- Saving -------------------------------------------------------------------------------------

std::string S_FreeId(const char* prefix, const char* sql, const std::vector<std::string>& scope) {
    for (int n = 1;; ++n) {
        char id[16];
        std::snprintf(id, sizeof id, "%s%07d", prefix, n);
        Statement st(HostDb(), sql);
        int i = 1;
        for (const auto& k : scope) st.Bind(i++, k);
        st.Bind(i, std::string(id));
        if (!st.Step()) return id;
    }
}

// One above the highest number in the scope, so a new row sorts behind the existing ones. Unlike
// S_FreeId it does not fill gaps.
long long S_NextSeq(const char* sql, const std::vector<std::string>& scope) {
    Statement st(HostDb(), sql);
    int i = 1;
    for (const auto& k : scope) st.Bind(i++, k);
    return st.Step() ? st.Int(0) + 1 : 1;
}

// Looks the field up without operator[], so reading a missing field does not add an empty entry
// that a save would then write.
std::string S_Value(WftiNodeRec* n, const char* field) {
    auto it = n->fields.find(field);
    return it == n->fields.end() ? std::string() : it->second;
}

// What a save gives the tree once the host has stored it.
struct Pending {
    std::vector<std::pair<WftiNodeRec*, std::string>> ids;   // inserted nodes and their new ids
    std::vector<std::map<std::string, std::string>> reply;
    std::vector<std::tuple<WftiNodeRec*, std::string, std::string>> fields;   // node, field, value
};

// A node the client made as a place-holder (status blank, never stored) with nothing to store below
// it: a save leaves it out.
bool S_IsPlaceHolder(WftiNodeRec* n) {
    if (n->status != ' ' || !n->hostId.empty()) return false;
    for (HlLstElt* e = n->children ? n->children->head : nullptr; e; e = e->next)
        if (!S_IsPlaceHolder(static_cast<WftiNodeRec*>(e->data))) return false;
    return true;
}

// The id a new node is stored under: the one the client gave it when that is free, else a new one.
std::string S_NewId(WftiNodeRec* n, const char* field, const char* prefix, const char* sql, const std::vector<std::string>& scope) {
    std::string given = S_Value(n, field);
    if (!given.empty()) {
        Statement st(HostDb(), sql);
        int i = 1;
        for (const auto& k : scope) st.Bind(i++, k);
        st.Bind(i, given);
        // The same query serves here and in S_FreeId, with the id as the last parameter. A
        // client's id that is already taken is replaced without an error, and the new one reaches
        // the node through Pending.
        if (!st.Step()) return given;
    }
    return S_FreeId(prefix, sql, scope);
}

// The description (and a process's dates and date flag) of a stored process or stage.
void S_StoreDetails(WftiNodeRec* n, const char* table, const char* where, const std::vector<std::string>& keys) {
    std::vector<const FieldSpec*> details;
    for (const FieldSpec& f : S_Fields(n->kind)) {
        std::string name = f.name;
        if (name.find("DESCP") != std::string::npos || name.find("_START_") != std::string::npos ||
            name.find("_END_") != std::string::npos || name == "PROCESS_DATE_FLAG")
            details.push_back(&f);
    }
    std::string sql = std::string("UPDATE ") + table + " SET ";
    for (size_t i = 0; i < details.size(); ++i) sql += std::string(i ? ", " : "") + details[i]->column + " = ?";
    sql += std::string(" WHERE ") + where;
    Statement st(HostDb(), sql.c_str());
    int at = 1;
    for (const FieldSpec* f : details) {
        std::string value = S_Value(n, f->name);
        // An empty date flag is stored as W, as S_BindRuleColumns does for rules. The node's own
        // field stays empty.
        if (std::string(f->name) == "PROCESS_DATE_FLAG" && value.empty()) value = "W";
        st.Bind(at++, value);
    }
    // The keys follow the column values, since the WHERE clause comes last: for a process the
    // eight details take 1 to 8 and its id 9.
    for (const std::string& k : keys) st.Bind(at++, k);
    st.Run();
}

// A rule's category, type, codes, enabled flag, sequence number, dates and date flag from the
// given parameter on (13 values).
Statement& S_BindRuleColumns(Statement& st, WftiNodeRec* r, int first) {
    std::string enabled = S_Value(r, "ENABLED_FLAG"), dateFlag = S_Value(r, "RULE_DATE_FLAG");
    st.Bind(first, S_Value(r, "WORK_CATEGORY")).Bind(first + 1, S_Value(r, "WORK_TYPE"));
    st.Bind(first + 2, S_Value(r, "SEC1_CODE")).Bind(first + 3, S_Value(r, "SEC2_CODE"));
    st.Bind(first + 4, enabled.empty() ? std::string("Y") : enabled).Bind(first + 5, S_Value(r, "SEQUENCE_NUM"));
    int at = first + 6;
    for (const char* f : {"RULE_START_MM", "RULE_START_DD", "RULE_START_YY", "RULE_END_MM", "RULE_END_DD", "RULE_END_YY"})
        st.Bind(at++, S_Value(r, f));
    return st.Bind(at, dateFlag.empty() ? std::string("W") : dateFlag);
}

// A typed subject or text the user entered: stored as a new message of its own and its id given
// to the action (and the destinations that share its source). An untouched message keeps its id.
void S_StoreTypedMessage(HlLstElt* element, int type, Pending& out, std::map<std::string, std::string>& stored) {
    auto* action = static_cast<WftiNodeRec*>(element->data);
    const char* indField = type == 8 ? "MESSAGE_SUBJECT_IND" : "MESSAGE_TEXT_IND";
    const char* idField = type == 8 ? "MESSAGE_SUBJECT_ID" : "MESSAGE_TEXT_ID";
    const char* textField = type == 8 ? "MESSAGE_SUBJECT" : "MESSAGE_TEXT";
    auto found = action->messages.find(type);
    // A message is stored only when the action's indicator says T. One attached under any other
    // indicator stays in the tree and leaves the action's id alone.
    if (found == action->messages.end() || Upper(TrimRight(S_Value(action, indField))) != "T") return;
    WftiNodeRec* message = found->second;
    // A blank status together with an id means that an earlier save or load already accounts for
    // this text. Without this test each save would store the same text again under another id.
    if (message->status == ' ' && !TrimRight(S_Value(action, idField)).empty()) return;
    std::string rowSet = type == 8 ? "20 WAMS" : "20 WAMT";
    // Subjects and texts are numbered separately, and the row number makes the id: row 12 gives
    // S0000012 for a subject and T0000012 for a text.
    long long row = S_NextSeq("SELECT max(row_no) FROM workflow_rows WHERE data_code = ?", {rowSet});
    char id[16];
    std::snprintf(id, sizeof id, "%c%07lld", type == 8 ? 'S' : 'T', row);
    // A message takes two rows with the same row number, one for its id and one for its text.
    for (auto [name, value] : {std::pair<std::string, std::string>{"MESSAGE_ID", id}, {textField, S_Value(message, textField)}}) {
        Statement put(HostDb(),
                      "INSERT INTO workflow_rows(data_code, key1, key2, row_no, selector, field_name, value) VALUES(?, '', '', ?, 5, ?, ?)");
        put.Bind(1, rowSet).Bind(2, row).Bind(3, name).Bind(4, value).Run();
    }
    // Runs from the header action over the destinations right behind it and stops at the next node
    // that is not of type 5, so the id stays within one group.
    for (HlLstElt* e = element; e; e = e->next) {
        auto* n = static_cast<WftiNodeRec*>(e->data);
        if (e != element && n->nodeType != 5) break;
        // Keyed by the node's address and the field name, because the node itself must not change
        // before the commit. S_StoreMembers looks here when it writes the fields.
        stored[std::to_string(reinterpret_cast<uintptr_t>(n)) + idField] = id;
        out.fields.emplace_back(n, idField, id);
    }
    out.fields.emplace_back(message, "MESSAGE_ID", id);
}

// Replaces the stored conditions and actions of a rule by those of the node.
void S_StoreMembers(WftiNodeRec* r, const std::string& pid, const std::string& sid, const std::string& rid, Pending& out) {
    std::map<std::string, std::string> given;   // message ids given in this save, by node and field
    // Messages come first: their new ids have to be known before the action fields are written
    // further down. Only header actions are asked, as destinations get their id from the header.
    for (HlLstElt* e = r->actions->head; e; e = e->next)
        if (static_cast<WftiNodeRec*>(e->data)->nodeType == 4)
            for (int type : {8, 9}) S_StoreTypedMessage(e, type, out, given);
    Statement del(HostDb(), "DELETE FROM wf_rule_nodes WHERE process_id = ? AND stage_id = ? AND rule_id = ?");
    del.Bind(1, pid).Bind(2, sid).Bind(3, rid).Run();
    // All members are written anew, whatever their own status, and seq starts at 1 in each list.
    // The order in the tree thus becomes the stored order, and moving a member needs no update of
    // its own.
    for (auto [list, code] : {std::pair<HlLst*, const char*>{r->conditions, "C"}, {r->actions, "A"}}) {
        long long seq = 0;
        for (HlLstElt* e = list->head; e; e = e->next) {
            auto* n = static_cast<WftiNodeRec*>(e->data);
            ++seq;
            Statement st(HostDb(),
                         "INSERT INTO wf_rule_nodes(process_id, stage_id, rule_id, list, seq, node_type, component)"
                         " VALUES(?, ?, ?, ?, ?, ?, ?)");
            st.Bind(1, pid).Bind(2, sid).Bind(3, rid).Bind(4, std::string(code)).Bind(5, seq).Bind(6, static_cast<long long>(n->nodeType));
            st.Bind(7, n->component).Run();
            for (const auto& [name, held] : n->fields) {
                if (name == "ACTION_GROUP_NUM") continue;   // the host numbers the actions as it reads them
                auto renamed = given.find(std::to_string(reinterpret_cast<uintptr_t>(n)) + name);
                const std::string& value = renamed == given.end() ? held : renamed->second;
                Statement f(HostDb(),
                            "INSERT INTO wf_rule_node_fields(process_id, stage_id, rule_id, list, seq, name, value)"
                            " VALUES(?, ?, ?, ?, ?, ?, ?)");
                f.Bind(1, pid).Bind(2, sid).Bind(3, rid).Bind(4, std::string(code)).Bind(5, seq).Bind(6, name).Bind(7, value).Run();
            }
        }
    }
}

// parentNew means that the stage was inserted in this same save, so whatever host id the rule
// carries is not a row below it: deletions have nothing to remove and any other rule is inserted.
// A rule with a blank status and a host id under a stored stage is skipped, its members included.
void S_SaveRule(WftiNodeRec* r, const std::string& pid, const std::string& sid, bool parentNew, Pending& out) {
    if (r->status == 'D') {
        if (!r->hostId.empty() && !parentNew) {
            Statement st(HostDb(), "DELETE FROM wf_rules WHERE process_id = ? AND stage_id = ? AND rule_id = ?");
            st.Bind(1, pid).Bind(2, sid).Bind(3, r->hostId).Run();
            Statement members(HostDb(), "DELETE FROM wf_rule_nodes WHERE process_id = ? AND stage_id = ? AND rule_id = ?");
            members.Bind(1, pid).Bind(2, sid).Bind(3, r->hostId).Run();
        }
        return;
    }
    if (r->status == 'I' || parentNew || r->hostId.empty()) {
        // A rule gets a generated id in any case. An id the client set in RULE_ID is not tried,
        // unlike with stages and processes, which go through S_NewId.
        std::string id = S_FreeId("R", "SELECT 1 FROM wf_rules WHERE process_id = ? AND stage_id = ? AND rule_id = ?", {pid, sid});
        long long seq = S_NextSeq("SELECT max(seq) FROM wf_rules WHERE process_id = ? AND stage_id = ?", {pid, sid});
        Statement st(HostDb(),
                     "INSERT INTO wf_rules(process_id, stage_id, rule_id, rule_name, seq, work_category, work_type,"
                     " sec1_code, sec2_code, enabled_flag, sequence_num, start_mm, start_dd, start_yy, end_mm, end_dd, end_yy,"
                     " date_flag) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        st.Bind(1, pid).Bind(2, sid).Bind(3, id).Bind(4, S_Value(r, "RULE_NAME")).Bind(5, seq);
        S_BindRuleColumns(st, r, 6).Run();
        S_StoreMembers(r, pid, sid, id, out);
        out.ids.emplace_back(r, id);
        out.reply.push_back({{"PROCESS_ID", pid}, {"STAGE_ID", sid}, {"RULE_ID", id}});
    } else if (r->status == 'C') {
        Statement st(HostDb(),
                     "UPDATE wf_rules SET rule_name = ?, work_category = ?, work_type = ?, sec1_code = ?, sec2_code = ?,"
                     " enabled_flag = ?, sequence_num = ?, start_mm = ?, start_dd = ?, start_yy = ?, end_mm = ?, end_dd = ?,"
                     " end_yy = ?, date_flag = ? WHERE process_id = ? AND stage_id = ? AND rule_id = ?");
        st.Bind(1, S_Value(r, "RULE_NAME"));
        S_BindRuleColumns(st, r, 2).Bind(15, pid).Bind(16, sid).Bind(17, r->hostId).Run();
        S_StoreMembers(r, pid, sid, r->hostId, out);
        out.reply.push_back({{"PROCESS_ID", pid}, {"STAGE_ID", sid}, {"RULE_ID", r->hostId}});
    }
}

// The common stage and the aging stage are one each per process: a new one made while the process
// already holds it on the host adds its rules to the stored one.
bool S_JoinsStoredSpecialStage(WftiNodeRec* s, const std::string& pid) {
    // The two special ids are the same in every process, so the lookup needs the process id as
    // well. Any other id counts as a separate stage.
    std::string id = S_Value(s, "STAGE_ID");
    if (id != "********" && id != "*****AGE") return false;
    Statement st(HostDb(), "SELECT 1 FROM wf_stages WHERE process_id = ? AND stage_id = ?");
    st.Bind(1, pid).Bind(2, id);
    if (!st.Step()) return false;
    return true;
}

void S_SaveStage(WftiNodeRec* s, const std::string& pid, bool parentNew, Pending& out) {
    if (S_IsPlaceHolder(s)) return;
    if (s->status == 'D') {
        // A stage deleted before it was ever stored, or below a process inserted in this save, has
        // no row to remove. Its rules are not visited either, because the function returns.
        if (!s->hostId.empty() && !parentNew) {
            Statement st(HostDb(), "DELETE FROM wf_stages WHERE process_id = ? AND stage_id = ?");
            st.Bind(1, pid).Bind(2, s->hostId).Run();
        }
        return;
    }
    std::string sid = s->hostId;
    bool isNew = s->status == 'I' || parentNew || sid.empty();
    if (isNew && !parentNew && S_JoinsStoredSpecialStage(s, pid)) {
        sid = S_Value(s, "STAGE_ID");
        isNew = false;
        out.ids.emplace_back(s, sid);   // the node is the stored stage once the save commits
    }
    if (isNew) {
        sid = S_NewId(s, "STAGE_ID", "S", "SELECT 1 FROM wf_stages WHERE process_id = ? AND stage_id = ?", {pid});
        long long seq = S_NextSeq("SELECT max(seq) FROM wf_stages WHERE process_id = ?", {pid});
        Statement st(HostDb(),
                     "INSERT INTO wf_stages(process_id, stage_id, stage_name, initial_stage_flag, seq) VALUES(?, ?, ?, ?, ?)");
        std::string initial = S_Value(s, "INITIAL_STAGE_FLAG");
        st.Bind(1, pid).Bind(2, sid).Bind(3, S_Value(s, "STAGE_NAME")).Bind(4, initial.empty() ? "N" : initial).Bind(5, seq).Run();
        out.ids.emplace_back(s, sid);
    } else if (s->status == 'C') {
        Statement st(HostDb(), "UPDATE wf_stages SET stage_name = ?, initial_stage_flag = ? WHERE process_id = ? AND stage_id = ?");
        std::string initial = S_Value(s, "INITIAL_STAGE_FLAG");
        st.Bind(1, S_Value(s, "STAGE_NAME")).Bind(2, initial.empty() ? "N" : initial).Bind(3, pid).Bind(4, sid).Run();
    }
    if (isNew || s->status == 'C') {
        S_StoreDetails(s, "wf_stages", "process_id = ? AND stage_id = ?", {pid, sid});
        out.reply.push_back({{"PROCESS_ID", pid}, {"STAGE_ID", sid}, {"RULE_ID", ""}});
    }
    // Runs for unchanged stages too, since a rule may have changed below a stage that did not.
    // isNew becomes the rules' parentNew, and false for a joined stage, so that their own status
    // and host id decide.
    for (HlLstElt* e = s->children->head; e; e = e->next) S_SaveRule(static_cast<WftiNodeRec*>(e->data), pid, sid, isNew, out);
}

constexpr const char* kCommonProcess = "********";

// The common process is one per application: a new one made while the host already holds it adds
// its stages and rules to the stored one. Held by another application, it cannot be stored.
bool S_JoinsStoredCommonProcess(WftiNodeRec* p, const std::string& application) {
    if (S_Value(p, "PROCESS_ID") != kCommonProcess) return false;
    // The query leaves out the application on purpose: process ids are looked up across the whole
    // host here, and the one row found then shows which application holds the common process.
    Statement st(HostDb(), "SELECT logical_name FROM wf_processes WHERE process_id = ?");
    st.Bind(1, std::string(kCommonProcess));
    if (!st.Step()) return false;
    if (st.Text(0) != application) Fail("the common process is held by another application on this host");
    return true;
}

void S_SaveProcess(WftiNodeRec* p, const std::string& application, Pending& out) {
    if (S_IsPlaceHolder(p)) return;
    if (p->status == 'D') {
        if (!p->hostId.empty()) {
            Statement st(HostDb(), "DELETE FROM wf_processes WHERE process_id = ?");
            st.Bind(1, p->hostId).Run();
        }
        return;
    }
    std::string pid = p->hostId;
    bool isNew = p->status == 'I' || pid.empty();
    // Works as for the special stages: the stored process keeps its fields, and just the stages
    // and rules below are added to it.
    if (isNew && S_JoinsStoredCommonProcess(p, application)) {
        pid = kCommonProcess;
        isNew = false;
        out.ids.emplace_back(p, pid);   // the node is the stored process once the save commits
    }
    std::string enabled = S_Value(p, "PROCESS_ENABLED_FLAG");
    // A process without an enabled flag is stored as enabled. The default goes to the host and is
    // not written back into the node.
    if (enabled.empty()) enabled = "Y";
    if (isNew) {
        pid = S_NewId(p, "PROCESS_ID", "P", "SELECT 1 FROM wf_processes WHERE process_id = ?", {});
        long long seq = S_NextSeq("SELECT max(seq) FROM wf_processes", {});
        Statement st(HostDb(),
                     "INSERT INTO wf_processes(process_id, process_name, work_category, work_type, sec1_code, sec2_code,"
                     " enabled_flag, seq, logical_name) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        st.Bind(1, pid).Bind(2, S_Value(p, "PROCESS_NAME")).Bind(3, S_Value(p, "WORK_CATEGORY")).Bind(4, S_Value(p, "WORK_TYPE"));
        st.Bind(5, S_Value(p, "SEC1_CODE")).Bind(6, S_Value(p, "SEC2_CODE")).Bind(7, enabled).Bind(8, seq).Bind(9, application).Run();
        out.ids.emplace_back(p, pid);
    } else if (p->status == 'C') {
        Statement st(HostDb(),
                     "UPDATE wf_processes SET process_name = ?, work_category = ?, work_type = ?, sec1_code = ?, sec2_code = ?,"
                     " enabled_flag = ? WHERE process_id = ?");
        st.Bind(1, S_Value(p, "PROCESS_NAME")).Bind(2, S_Value(p, "WORK_CATEGORY")).Bind(3, S_Value(p, "WORK_TYPE"));
        st.Bind(4, S_Value(p, "SEC1_CODE")).Bind(5, S_Value(p, "SEC2_CODE")).Bind(6, enabled).Bind(7, pid).Run();
    }
    if (isNew || p->status == 'C') {
        S_StoreDetails(p, "wf_processes", "process_id = ?", {pid});
        out.reply.push_back({{"PROCESS_ID", pid}, {"STAGE_ID", ""}, {"RULE_ID", ""}});
    }
    // Stages are visited whatever the status of the process, with isNew telling them whether their
    // host ids can still hold.
    for (HlLstElt* e = p->children->head; e; e = e->next) S_SaveStage(static_cast<WftiNodeRec*>(e->data), pid, isNew, out);
}

// After the host stored the save: ids given, deleted nodes dropped, statuses cleared.
void S_Settle(HlLst* list) {
    for (HlLstElt* e = list->head; e;) {
        // Taken before the removal, since the element is gone from the list afterwards.
        HlLstElt* next = e->next;
        auto* n = static_cast<WftiNodeRec*>(e->data);
        if (n->status == 'D') {
            HlLstSetCurrent(list, e);
            HlLstRemove(list);
            S_DestroyNode(n);
        } else {
            n->status = ' ';
            // Blanking the message status is what keeps the next save from storing the same text
            // again in S_StoreTypedMessage.
            for (auto& [type, message] : n->messages) message->status = ' ';
            if (n->children) S_Settle(n->children);
            if (n->conditions) S_Settle(n->conditions);
            if (n->actions) {
                S_Settle(n->actions);
                // Deleted actions leave gaps and new ones have no number yet, so the groups are
                // counted afresh once the list is settled.
                S_NumberActions(n);
            }
        }
        e = next;
    }
}

// After a save the tree holds the host's rows it shows: their units count as delivered.
void S_MarkDelivered(Model& m) {
    for (HlLstElt* pe = m.processes->head; pe; pe = pe->next) {
        auto* p = static_cast<WftiNodeRec*>(pe->data);
        // The shorter keys are needed as well: when the last rule of a stage is deleted, the host
        // lists that stage as a unit with an empty rule, which the next page would otherwise
        // deliver again although the tree shows it.
        m.delivered.insert(S_Key(p->hostId, "", ""));
        for (HlLstElt* se = p->children->head; se; se = se->next) {
            auto* st = static_cast<WftiNodeRec*>(se->data);
            m.delivered.insert(S_Key(p->hostId, st->hostId, ""));
            for (HlLstElt* re = st->children->head; re; re = re->next)
                m.delivered.insert(S_Key(p->hostId, st->hostId, static_cast<WftiNodeRec*>(re->data)->hostId));
        }
    }
}

const char* S_IdField(int kind) {
    return kind == WFTI_NODE_PROCESS ? "PROCESS_ID" : kind == WFTI_NODE_STAGE ? "STAGE_ID" : "RULE_ID";
}

// Fails on a node of another kind, so the list it returns can be used without a further check.
// Callers also use it just for that test.
HlLst* S_ChildList(WftiNodeRec* node, int kind, const char* what) {
    if (S_Node(node)->kind != kind) Fail(std::string("not a ") + what + " node");
    return node->children;
}

std::map<WftiInstanceRec*, RulesRequest>& S_Requests() {
    static std::map<WftiInstanceRec*, RulesRequest> requests;
    return requests;
}

}  // namespace

namespace rlx {

// Frees the tree and the request fields together, so node pointers and lists the client got from
// this tree are dead afterwards. Nodes outside the tree, such as detached copies and nodes not
// inserted yet, are not reached; the client destroys those itself.
void DropRulesModel(WftiInstanceRec* inst) {
    S_Requests().erase(inst);
    auto it = S_Models().find(inst);
    if (it == S_Models().end()) return;
    HlLstDestroyCustom(it->second.processes, S_DestroyNode);
    S_Models().erase(it);
}

}  // namespace rlx

// The two refusals are ordinary results with their own return codes and an error in the reply, and
// do not go through Fail. That keeps them apart from the 1 that Guarded is given as its failure
// value.
int WftiWorkFlowSignon(WFTIINSTANCE instance, ElogRecord* rec) {
    return Guarded("WftiWorkFlowSignon", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        QuorSessionRec* session = LiveSession(WftiSessionOf(inst));
        Statement avail(HostDb(), "SELECT value FROM settings WHERE name = 'workflow_available'");
        // Without a row for the setting the system counts as available; just a value of N, in
        // either case, turns the sign-on away.
        if (avail.Step() && Upper(avail.Text(0)) == "N") {
            SetWftiReply(inst, {}, false, {{"WF04", "The workflow system is not available."}});
            return static_cast<int>(WFTI_SIGNON_UNAVAILABLE);
        }
        // Being an administrator is a matter of one application: the join finds the application of
        // this session and the user must be listed for that one.
        Statement admin(HostDb(),
                        "SELECT 1 FROM wf_administrators a JOIN applications ap ON ap.logical_name = a.logical_name"
                        " WHERE a.user_id = ? AND ap.rlx_session = ?");
        admin.Bind(1, session->hostUser).Bind(2, session->rlxSession);
        if (!admin.Step()) {
            SetWftiReply(inst, {}, false,
                         {{"WF05", "User " + session->hostUser + " is not the workflow administrator of this application."}});
            return static_cast<int>(WFTI_SIGNON_NOT_ADMINISTRATOR);
        }
        SetWftiReply(inst, {}, false, {});
        return 0;
    });
}

int WftiGetRules(WFTIINSTANCE instance, int level, const char* category, const char* type, const char* agency,
                 const char* organization, int pageSize, ElogRecord* rec) {
    return Guarded("WftiGetRules", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        QuorSessionRec* session = LiveSession(WftiSessionOf(inst));
        if (level < 1 || level > 4) Fail("rule retrieval level " + std::to_string(level) + " is not 1 to 4");
        // Copied before DropRulesModel, which erases the request along with the old tree. A
        // reference would be left dangling.
        RulesRequest request = S_Requests()[inst];
        // A new retrieval starts over: the old tree goes, together with changes not yet saved and
        // the delivered keys, so that the first page starts at the first unit.
        DropRulesModel(inst);
        Model& m = S_Model(inst);
        m.criteria = Criteria{level, TrimRight(Arg(category)), TrimRight(Arg(type)), TrimRight(Arg(agency)),
                              TrimRight(Arg(organization)), S_ApplicationOf(session), request};
        S_ReadPage(inst, m, pageSize);
        return 0;
    });
}

int WftiSetRulesRequestField(WFTIINSTANCE instance, const char* field, const char* text, ElogRecord* rec) {
    return Guarded("WftiSetRulesRequestField", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        std::string name = Arg(field), value = TrimRight(Arg(text));
        RulesRequest& request = S_Requests()[inst];
        if (name == "PROCESS_NAME") {
            // The request's field holds 30 bytes; a longer name is refused, never cut.
            if (value.size() > 30)
                Fail("a process name of " + std::to_string(value.size()) + " bytes is longer than the request's 30 bytes");
            request.processName = value;
            return 0;
        }
        // Each flag name leads to the field it sets, and null marks an unknown name, so the check
        // for Y or N is written once for all three.
        bool* flag = name == "COMMON_PROCESS_FLAG" ? &request.commonProcess
                     : name == "COMMON_STAGE_FLAG" ? &request.commonStage
                     : name == "AGING_FLAG"        ? &request.aging
                                                   : nullptr;
        if (!flag) Fail("workflow request field " + name + " is not known");
        if (value != "Y" && value != "N") Fail("workflow request field " + name + " takes Y or N, not \"" + value + "\"");
        *flag = value == "Y";
        return 0;
    });
}

int WftiGetMoreRules(WFTIINSTANCE instance, int level, int pageSize, ElogRecord* rec) {
    return Guarded("WftiGetMoreRules", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        LiveSession(WftiSessionOf(inst));
        auto it = S_Models().find(inst);
        if (it == S_Models().end()) Fail("no rules were retrieved on this instance");
        (void)level;
        S_ReadPage(inst, it->second, pageSize);
        return 0;
    });
}

int WftiProcessRules(WFTIINSTANCE instance, int selector, ElogRecord* rec) {
    return Guarded("WftiProcessRules", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        LiveSession(WftiSessionOf(inst));
        // Checked before anything is touched, so a wrong selector leaves both host and tree
        // unchanged.
        if (selector != 8) Fail("rules are sent with selector 8");
        std::string application = S_ApplicationOf(WftiSessionOf(inst));
        Model& m = S_Model(inst);
        Pending pending;
        {
            WriteTransaction tx;
            // Parents are stored before their children, because a new stage or rule needs the id
            // its parent received in this same transaction.
            for (HlLstElt* e = m.processes->head; e; e = e->next) S_SaveProcess(static_cast<WftiNodeRec*>(e->data), application, pending);
            tx.Commit();
        }
        // The order of the steps after the commit matters. Pending holds bare node pointers, so it
        // is applied before S_Settle frees deleted nodes; S_MarkDelivered comes last, because it
        // needs the new host ids and the tree without the deleted nodes.
        for (auto& [node, id] : pending.ids) {
            node->hostId = id;
            node->fields[S_IdField(node->kind)] = id;
        }
        for (auto& [node, field, value] : pending.fields) node->fields[field] = value;
        S_Settle(m.processes);
        S_MarkDelivered(m);
        SetWftiReply(inst, pending.reply, m.more, {});
        return 0;
    });
}

HlLst* WftiGetProcessList(WFTIINSTANCE instance) {
    return Guarded("WftiGetProcessList", nullptr, static_cast<HlLst*>(nullptr),
                   [&] { return S_Model(LiveWorkflow(instance)).processes; });
}

HlLst* WftiGetStageList(WFTINODE process) {
    return Guarded("WftiGetStageList", nullptr, static_cast<HlLst*>(nullptr),
                   [&] { return S_ChildList(process, WFTI_NODE_PROCESS, "process"); });
}

HlLst* WftiGetRuleList(WFTINODE stage) {
    return Guarded("WftiGetRuleList", nullptr, static_cast<HlLst*>(nullptr),
                   [&] { return S_ChildList(stage, WFTI_NODE_STAGE, "stage"); });
}

WFTIINSTANCE WftiGetProcessParent(WFTINODE process) {
    return Guarded("WftiGetProcessParent", nullptr, static_cast<WFTIINSTANCE>(nullptr), [&] {
        if (S_Node(process)->kind != WFTI_NODE_PROCESS) Fail("not a process node");
        return process->instance;
    });
}

WFTINODE WftiGetStageParent(WFTINODE stage) {
    return Guarded("WftiGetStageParent", nullptr, static_cast<WFTINODE>(nullptr), [&] {
        if (S_Node(stage)->kind != WFTI_NODE_STAGE) Fail("not a stage node");
        return stage->parent;
    });
}

WFTINODE WftiGetRuleParent(WFTINODE rule) {
    return Guarded("WftiGetRuleParent", nullptr, static_cast<WFTINODE>(nullptr), [&] {
        if (S_Node(rule)->kind != WFTI_NODE_RULE) Fail("not a rule node");
        return rule->parent;
    });
}

WFTINODE WftiCreatePSNode(void* parent, int kind) {
    return Guarded("WftiCreatePSNode", nullptr, static_cast<WFTINODE>(nullptr), [&] {
        if (kind == WFTI_NODE_PROCESS) {
            auto* inst = LiveWorkflow(static_cast<WftiInstanceRec*>(parent));
            return S_NewNode(kind, inst, nullptr);
        }
        if (kind != WFTI_NODE_STAGE) Fail("node kind " + std::to_string(kind) + " is not a process or stage");
        auto* process = S_Node(static_cast<WftiNodeRec*>(parent));
        if (process->kind != WFTI_NODE_PROCESS) Fail("a stage's parent must be a process");
        return S_NewNode(kind, process->instance, process);
    });
}

WFTINODE WftiCreateRuleNode(WFTINODE stage) {
    return Guarded("WftiCreateRuleNode", nullptr, static_cast<WFTINODE>(nullptr), [&] {
        if (S_Node(stage)->kind != WFTI_NODE_STAGE) Fail("a rule's parent must be a stage");
        return S_NewNode(WFTI_NODE_RULE, stage->instance, stage);
    });
}

namespace {

int S_Link(HlLst* list, WftiNodeRec* node, HlLstElt* before) {
    if (node->linked) Fail("workflow node is already in a list");
    if (before) {
        bool found = false;
        // The position comes from the client, so it is looked for by address and not read. An
        // element of another list is refused this way.
        for (HlLstElt* e = list->head; e && !found; e = e->next) found = e == before;
        if (!found) Fail("insert position is not an element of the list");
    }
    if (!HlLstInsertAtPos(list, before, node)) throw std::bad_alloc();
    node->linked = true;
    return 0;
}

}  // namespace

int WftiInsertProcessNode(WFTIINSTANCE instance, WFTINODE process, HlLstElt* before, ElogRecord* rec) {
    return Guarded("WftiInsertProcessNode", rec, 1, [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        // A process stays with its instance: one created or copied for another instance cannot be
        // inserted here.
        if (S_Node(process)->kind != WFTI_NODE_PROCESS || process->instance != inst) Fail("not a process of this instance");
        return S_Link(S_Model(inst).processes, process, before);
    });
}

int WftiInsertStageNode(WFTINODE process, WFTINODE stage, HlLstElt* before, ElogRecord* rec) {
    return Guarded("WftiInsertStageNode", rec, 1, [&] {
        // S_ChildList is called for its check, which fails when the target is no process.
        // WftiCloneWFStage leaves the parent null, so its copies can go into any process, while a
        // stage from WftiCreatePSNode fits just the process it was created for.
        if (S_ChildList(process, WFTI_NODE_PROCESS, "process") && S_Node(stage)->kind == WFTI_NODE_STAGE && !stage->parent &&
            !stage->linked)
            stage->parent = process;   // a detached copy joins this process
        if (S_Node(stage)->kind != WFTI_NODE_STAGE || stage->parent != process) Fail("not a stage of this process");
        return S_Link(process->children, stage, before);
    });
}

int WftiInsertRule(WFTINODE stage, WFTINODE rule, HlLstElt* before, ElogRecord* rec) {
    return Guarded("WftiInsertRule", rec, 1, [&] {
        if (S_ChildList(stage, WFTI_NODE_STAGE, "stage") && S_Node(rule)->kind == WFTI_NODE_RULE && !rule->parent && !rule->linked)
            rule->parent = stage;   // a detached copy joins this stage
        if (S_Node(rule)->kind != WFTI_NODE_RULE || rule->parent != stage) Fail("not a rule of this stage");
        return S_Link(stage->children, rule, before);
    });
}

int WftiDestroyWFPSNode(WFTINODE node) {
    return Guarded("WftiDestroyWFPSNode", nullptr, 1, [&] {
        // Freeing a linked node here would leave its list element pointing at freed memory.
        // WftiDeleteProcess and WftiDeleteStage take the element out first.
        if (S_Node(node)->linked) Fail("a node in a list is freed with its list");
        S_DestroyNode(node);
        return 0;
    });
}

int WftiGetWFNodeKind(WFTINODE node) {
    return Guarded("WftiGetWFNodeKind", nullptr, -1, [&] { return S_Node(node)->kind; });
}

char WftiGetWFNodeStatus(WFTINODE node) {
    return Guarded("WftiGetWFNodeStatus", nullptr, '\0', [&] { return S_Node(node)->status; });
}

// Unlike WftiSetRuleStatus, this lets C replace I. A node that was never stored is inserted all
// the same, since the save also goes by the empty host id.
int WftiSetWFNodeStatus(WFTINODE node, char status) {
    return Guarded("WftiSetWFNodeStatus", nullptr, 1, [&] {
        if (std::string(" ICD").find(status) == std::string::npos || status == '\0') Fail("node status must be ' ', 'I', 'C' or 'D'");
        S_Node(node)->status = status;
        return 0;
    });
}

int WftiGetWFPSNodeCompleteFlag(WFTINODE node) {
    return Guarded("WftiGetWFPSNodeCompleteFlag", nullptr, 0, [&] { return S_Node(node)->complete; });
}

int WftiSetWFPSNodeCompleteFlag(WFTINODE node, int flag) {
    return Guarded("WftiSetWFPSNodeCompleteFlag", nullptr, 1, [&] {
        S_Node(node)->complete = flag;
        return 0;
    });
}

int WftiGetMiscField(WFTINODE node, const char* field, char* buffer, int, int, int selector, ElogRecord* rec) {
    return Guarded("WftiGetMiscField", rec, 1, [&] {
        if (!buffer) Fail("no buffer for the field");
        // The selector has to match the node's kind, or be 1 to 3 for a member. S_Node comes first
        // in the condition, so the handle is checked before anything else reads the node.
        if (S_Node(node)->kind != selector && !S_MemberSelector(node, selector)) Fail("selector " + std::to_string(selector) + " does not fit the node");
        const FieldSpec& f = S_NodeField(node->kind, Arg(field));
        std::string value = node->kind == WFTI_NODE_MEMBER ? node->fields[Arg(field)] : node->fields[f.name];
        // Member values go out as stored, without padding. The four message fields use the larger
        // buffer size, so the caller's buffer must be of that size for them.
        if (node->kind == WFTI_NODE_MEMBER) {
            CopyOut(buffer, WftiIsMessageField(Arg(field).c_str()) ? static_cast<size_t>(RLX_MESSAGE_FIELD_SIZE) : static_cast<size_t>(RLX_FIELD_BUFFER_SIZE), value);
            return 0;
        }
        // Values are held without trailing blanks and padded on the way out: AB in a field of
        // width 8 gets six blanks. The count is in characters, so a padded value with accented
        // letters has more bytes than the width.
        size_t chars = S_CharCount(value);
        if (chars < static_cast<size_t>(f.width)) value.append(static_cast<size_t>(f.width) - chars, ' ');
        CopyOut(buffer, RLX_FIELD_BUFFER_SIZE, value);
        return 0;
    });
}

int WftiSetMiscField(WFTINODE node, const char* field, const char* text, int, int, int selector, ElogRecord* rec) {
    return Guarded("WftiSetMiscField", rec, 1, [&] {
        if (S_Node(node)->kind != selector && !S_MemberSelector(node, selector)) Fail("selector " + std::to_string(selector) + " does not fit the node");
        const FieldSpec& f = S_NodeField(node->kind, Arg(field));
        // Trailing blanks go before the length check, so a padded value read with WftiGetMiscField
        // can be set back unchanged.
        std::string value = TrimRight(Arg(text));
        if (S_CharCount(value) > static_cast<size_t>(f.width))
            Fail(std::string("value of ") + f.name + " is longer than " + std::to_string(f.width) + " characters");
        if (node->kind == WFTI_NODE_MEMBER) {
            node->fields[Arg(field)] = value;
            if (node->status == ' ') node->status = 'C';   // a set field marks a condition or action changed
            return 0;
        }
        // The status stays as it is. For a stored process, stage or rule the caller must set C
        // itself, because a save skips the fields of a node with a blank status.
        node->fields[f.name] = value;
        return 0;
    });
}

namespace {

// Takes an element out of a node's list and frees its node with everything below it.
int S_Unlink(HlLst* list, WftiNodeRec* owner, HlLstElt* element) {
    bool found = false;
    for (HlLstElt* e = list->head; e && !found; e = e->next) found = e == element;
    if (!found) Fail("element is not in the list");
    auto* node = S_Node(static_cast<WftiNodeRec*>(element->data));
    if (owner && node->parent != owner) Fail("element does not belong to this node");
    HlLstSetCurrent(list, element);
    HlLstRemove(list);
    S_DestroyNode(node);
    return 0;
}

}  // namespace

int WftiDeleteProcess(WFTIINSTANCE instance, HlLstElt* element, ElogRecord* rec) {
    // A process has no parent node, so there is no owner to compare with; the list of this
    // instance is the whole check.
    return Guarded("WftiDeleteProcess", rec, 1, [&] { return S_Unlink(S_Model(LiveWorkflow(instance)).processes, nullptr, element); });
}

int WftiDeleteStage(WFTINODE process, HlLstElt* element, ElogRecord* rec) {
    return Guarded("WftiDeleteStage", rec, 1,
                   [&] { return S_Unlink(S_ChildList(process, WFTI_NODE_PROCESS, "process"), process, element); });
}

int WftiDeleteRule(WFTINODE stage, HlLstElt* element, ElogRecord* rec) {
    return Guarded("WftiDeleteRule", rec, 1,
                   [&] { return S_Unlink(S_ChildList(stage, WFTI_NODE_STAGE, "stage"), stage, element); });
}

int WftiRuleIsDefault(WFTINODE rule) {
    return Guarded("WftiRuleIsDefault", nullptr, 0, [&] {
        if (S_Node(rule)->kind != WFTI_NODE_RULE) Fail("not a rule node");
        // Tests whether the number starts with 9999: 9999 and 99990001 are default rules, 09999 is
        // not.
        return rule->fields["SEQUENCE_NUM"].rfind("9999", 0) == 0 ? 1 : 0;
    });
}

namespace {

// A detached copy of a node and of the children `keep` lets through; the copy is new to the host.
WftiNodeRec* S_Clone(WftiNodeRec* from, WftiNodeRec* parent, const std::function<bool(WftiNodeRec*)>& keep) {
    WftiNodeRec* copy = S_NewNode(from->kind, from->instance, parent);
    // The status is copied but the host id is not. The copy of an unchanged process or stage
    // therefore looks like a place-holder, and a save leaves it out until it, or something below
    // it, gets a status such as I.
    copy->status = from->status;
    copy->complete = from->complete;
    copy->fields = from->fields;
    copy->nodeType = from->nodeType;
    copy->component = from->component;
    try {
        for (HlLstElt* e = from->children ? from->children->head : nullptr; e; e = e->next) {
            auto* child = static_cast<WftiNodeRec*>(e->data);
            // The filter applies to stages and rules. Conditions, actions and messages are copied
            // without asking it, so a rule is copied whole or not at all.
            if (keep(child)) S_LinkNode(copy->children, S_Clone(child, copy, keep));
        }
        for (auto [source, target] : {std::pair<HlLst*, HlLst*>{from->conditions, copy->conditions}, {from->actions, copy->actions}})
            for (HlLstElt* e = source ? source->head : nullptr; e; e = e->next)
                S_LinkNode(target, S_Clone(static_cast<WftiNodeRec*>(e->data), copy, keep));
        for (auto& [type, message] : from->messages) {   // an action's subject and text go with it
            // The message gets the action's parent, which is the rule, and not the action itself,
            // as in WftiAddActionMsg.
            WftiNodeRec* m = S_Clone(message, parent, keep);
            m->linked = true;
            copy->messages[type] = m;
        }
    } catch (...) {
        // The copy is not in a list yet, so destroying it here releases what was linked to it so
        // far.
        S_DestroyNode(copy);
        throw;
    }
    return copy;
}

}  // namespace

WFTINODE WftiCloneWFProcess(WFTIINSTANCE instance, WFTINODE process, WFTINODE stage, WFTINODE rule, ElogRecord* rec) {
    return Guarded("WftiCloneWFProcess", rec, static_cast<WFTINODE>(nullptr), [&] {
        WftiInstanceRec* inst = LiveWorkflow(instance);
        if (S_Node(process)->kind != WFTI_NODE_PROCESS || process->instance != inst) Fail("not a process of this instance");
        if (stage && (S_Node(stage)->kind != WFTI_NODE_STAGE || stage->parent != process)) Fail("not a stage of this process");
        // A rule can be named only together with its stage. Without a stage the whole process is
        // copied; with a stage alone, that stage with all its rules.
        if (rule && (!stage || S_Node(rule)->kind != WFTI_NODE_RULE || rule->parent != stage)) Fail("not a rule of this stage");
        return S_Clone(process, nullptr, [&](WftiNodeRec* child) {
            if (child->kind == WFTI_NODE_STAGE) return !stage || child == stage;
            return !rule || child == rule;
        });
    });
}

WFTINODE WftiCloneWFStage(WFTIINSTANCE instance, WFTINODE stage, ElogRecord* rec) {
    return Guarded("WftiCloneWFStage", rec, static_cast<WFTINODE>(nullptr), [&] {
        LiveWorkflow(instance);
        if (S_Node(stage)->kind != WFTI_NODE_STAGE) Fail("not a stage node");
        return S_Clone(stage, nullptr, [](WftiNodeRec*) { return true; });
    });
}

WFTINODE WftiCloneWFRule(WFTIINSTANCE instance, WFTINODE rule, ElogRecord* rec) {
    return Guarded("WftiCloneWFRule", rec, static_cast<WFTINODE>(nullptr), [&] {
        LiveWorkflow(instance);
        if (S_Node(rule)->kind != WFTI_NODE_RULE) Fail("not a rule node");
        // The null parent marks the copy as detached, and WftiInsertRule then accepts it in any
        // stage. A working copy from WftiCopyWFRule keeps its parent and its host id.
        return S_Clone(rule, nullptr, [](WftiNodeRec*) { return true; });
    });
}

// ---- Conditions and actions of a rule; the rule page's working copies ---------------------------

namespace {

WftiNodeRec* S_Rule(WftiNodeRec* rule) {
    if (S_Node(rule)->kind != WFTI_NODE_RULE) Fail("not a rule node");
    return rule;
}

WftiNodeRec* S_Member(WftiNodeRec* node) {
    if (S_Node(node)->kind != WFTI_NODE_MEMBER) Fail("not a condition or action node");
    return node;
}

bool S_InList(HlLst* list, HlLstElt* element) {
    for (HlLstElt* e = list ? list->head : nullptr; e; e = e->next)
        if (e == element) return true;
    return false;
}

}  // namespace

HlLst* WftiGetRuleConditions(WFTINODE rule) {
    return Guarded("WftiGetRuleConditions", nullptr, static_cast<HlLst*>(nullptr), [&] { return S_Rule(rule)->conditions; });
}

HlLst* WftiGetRuleActions(WFTINODE rule) {
    return Guarded("WftiGetRuleActions", nullptr, static_cast<HlLst*>(nullptr), [&] { return S_Rule(rule)->actions; });
}

WFTINODE WftiCreateNode(WFTINODE rule, const char* component, int type, ElogRecord* rec) {
    return Guarded("WftiCreateNode", rec, static_cast<WFTINODE>(nullptr), [&] {
        S_Rule(rule);
        // Types 8 and 9 make message nodes for WftiAddActionMsg. WftiSetWFNodeType stops at 5, so
        // a member cannot be turned into a message afterwards.
        if ((type < 1 || type > 5) && type != 8 && type != 9)
            Fail("node type " + std::to_string(type) + " is not a condition, list item, action, destination or message");
        WftiNodeRec* n = S_NewNode(WFTI_NODE_MEMBER, rule->instance, rule);
        n->nodeType = type;
        n->component = Arg(component);
        return n;
    });
}

int WftiGetWFNodeType(WFTINODE node) {
    return Guarded("WftiGetWFNodeType", nullptr, -1, [&] { return S_Member(node)->nodeType; });
}

int WftiSetWFNodeType(WFTINODE node, int type) {
    return Guarded("WftiSetWFNodeType", nullptr, 1, [&] {
        if (type < 1 || type > 5) Fail("node type " + std::to_string(type) + " is not 1 to 5");
        S_Member(node)->nodeType = type;
        return 0;
    });
}

WFTINODE WftiGetWFNodeParent(WFTINODE node) {
    return Guarded("WftiGetWFNodeParent", nullptr, static_cast<WFTINODE>(nullptr), [&] { return S_Member(node)->parent; });
}

int WftiInsertNode(HlLst* list, HlLstElt* before, WFTINODE node, WFTINODE rule, ElogRecord* rec) {
    return Guarded("WftiInsertNode", rec, 1, [&] {
        S_Rule(rule);
        // Comparing the list with the rule's own two makes sure the member ends up under the rule
        // that frees it.
        if (list != rule->conditions && list != rule->actions) Fail("list is not a condition or action list of the rule");
        if (S_Member(node)->linked) Fail("workflow node is already in a list");
        if (before && !S_InList(list, before)) Fail("insert position is not an element of the list");
        // The member may have been created for another rule; its parent follows the list it
        // enters.
        node->parent = rule;
        if (!HlLstInsertAtPos(list, before, node)) throw std::bad_alloc();
        // Makes the new element the list's current one, so the caller can go on from it. It is
        // found by its data, which is unique because a linked node was refused above.
        for (HlLstElt* e = list->head; e; e = e->next)
            if (e->data == node) HlLstSetCurrent(list, e);
        node->linked = true;
        return 0;
    });
}

int WftiDeleteNode(HlLst* list, HlLstElt* element, ElogRecord* rec) {
    return Guarded("WftiDeleteNode", rec, 1, [&] {
        // The element is looked up by address before its data is read, so a stale or foreign
        // pointer is refused without being followed.
        if (!list || !S_InList(list, element)) Fail("element is not in the list");
        S_Member(static_cast<WftiNodeRec*>(element->data));
        return S_Unlink(list, nullptr, element);
    });
}

WFTINODE WftiCloneWFNode(WFTIINSTANCE instance, WFTINODE node, ElogRecord* rec) {
    return Guarded("WftiCloneWFNode", rec, static_cast<WFTINODE>(nullptr), [&] {
        LiveWorkflow(instance);
        // The copy keeps the parent but is in no list, so the client inserts it or frees it with
        // WftiDestroyWFNode. Its messages are copied with it.
        WftiNodeRec* copy = S_Clone(S_Member(node), node->parent, [](WftiNodeRec*) { return true; });
        copy->fields.erase("ACTION_GROUP_NUM");   // a copy is a new action until the host numbers it
        return copy;
    });
}

int WftiDestroyWFNode(WFTINODE node) {
    return Guarded("WftiDestroyWFNode", nullptr, 1, [&] {
        if (S_Member(node)->linked) Fail("a node in a list is freed with its list");
        S_DestroyNode(node);
        return 0;
    });
}

WFTINODE WftiCopyWFRule(WFTIINSTANCE instance, WFTINODE rule, ElogRecord* rec) {
    return Guarded("WftiCopyWFRule", rec, static_cast<WFTINODE>(nullptr), [&] {
        LiveWorkflow(instance);
        WftiNodeRec* copy = S_Clone(S_Rule(rule), rule->parent, [](WftiNodeRec*) { return true; });
        // With the host id kept, WftiRuleIsNew answers by the copy's status as it does for the
        // source, and a save of the inserted copy with status C updates the same stored rule.
        copy->hostId = rule->hostId;
        copy->origin = rule;
        return copy;
    });
}

int WftiDestroyWFRule(WFTINODE rule) {
    return Guarded("WftiDestroyWFRule", nullptr, 1, [&] {
        if (S_Rule(rule)->linked) Fail("a rule in a list is freed with its list");
        S_DestroyNode(rule);
        return 0;
    });
}

int WftiSetRuleStatus(WFTINODE rule, int status) {
    return Guarded("WftiSetRuleStatus", nullptr, 1, [&] {
        S_Rule(rule);
        if (status != ' ' && status != 'I' && status != 'C' && status != 'D') Fail("rule status must be ' ', 'I', 'C' or 'D'");
        if (status == 'C' && rule->status == 'I') return 0;   // still to be inserted: stays an insertion
        rule->status = static_cast<char>(status);
        return 0;
    });
}

int WftiGetRuleStatus(WFTINODE rule) {
    return Guarded("WftiGetRuleStatus", nullptr, 0, [&] { return static_cast<int>(S_Rule(rule)->status); });
}

int WftiRuleIsNew(WFTINODE rule) {
    return Guarded("WftiRuleIsNew", nullptr, 0, [&] { return S_Rule(rule)->status == 'I' || rule->hostId.empty() ? 1 : 0; });
}

int WftiRuleSetDefault(WFTINODE rule, int on) {
    return Guarded("WftiRuleSetDefault", nullptr, 1, [&] {
        // Turning the default off leaves the sequence number empty and does not restore an earlier
        // one. The status is not touched, so a stored rule still needs C.
        S_Rule(rule)->fields["SEQUENCE_NUM"] = on ? "9999" : "";
        return 0;
    });
}

int WftiUpdateRule(WFTINODE rule, ElogRecord* rec) {
    return Guarded("WftiUpdateRule", rec, 1, [&] {
        S_Rule(rule);
        return 0;
    });
}

HlLstElt* WftiGetDupDefault(HlLst* rules, WFTINODE rule) {
    return Guarded("WftiGetDupDefault", nullptr, static_cast<HlLstElt*>(nullptr), [&] {
        S_Rule(rule);
        // A working copy stands for its original, so both are left out of the search. Otherwise a
        // default rule opened for editing would be reported as the duplicate of itself.
        WftiNodeRec* self = rule->origin ? rule->origin : rule;
        for (HlLstElt* e = rules ? rules->head : nullptr; e; e = e->next) {
            auto* other = static_cast<WftiNodeRec*>(e->data);
            // A rule marked D goes with the next save, so it does not stand in the way of a new
            // default.
            if (other == self || other == rule || other->status == 'D') continue;
            if (other->fields["SEQUENCE_NUM"].rfind("9999", 0) == 0) return e;
        }
        return static_cast<HlLstElt*>(nullptr);
    });
}

// ---- Messages of actions ---------------------------------------------------------------------------

int WftiIsMessageField(const char* field) {
    std::string name = field ? field : "";
    return name == "MESSAGE_SUBJECT" || name == "MESSAGE_TEXT" || name == "MESSAGE_STRING" || name == "INITIAL_MESSAGE_STRING";
}

namespace {

// Checks in the order in which the values are used: the rule, the message type, then the element,
// whose data is read only once it is known to be in the action list.
WftiNodeRec* S_ActionOf(WftiNodeRec* rule, HlLstElt* element, int type) {
    S_Rule(rule);
    if (type != 8 && type != 9) Fail("message type " + std::to_string(type) + " is not 8 or 9");
    if (!element || !S_InList(rule->actions, element)) Fail("element is not an action of the rule");
    return S_Member(static_cast<WftiNodeRec*>(element->data));
}

}  // namespace

WFTINODE WftiGetActionMsg(WFTINODE rule, HlLstElt* element, int type, ElogRecord* rec) {
    return Guarded("WftiGetActionMsg", rec, static_cast<WFTINODE>(nullptr), [&] {
        WftiNodeRec* action = S_ActionOf(rule, element, type);
        auto found = action->messages.find(type);
        // Null means that the action has no message of this type; a failed call returns null as
        // well.
        return found == action->messages.end() ? static_cast<WftiNodeRec*>(nullptr) : found->second;
    });
}

int WftiAddActionMsg(WFTINODE rule, HlLstElt* element, WFTINODE message, int type, ElogRecord* rec) {
    return Guarded("WftiAddActionMsg", rec, 1, [&] {
        WftiNodeRec* action = S_ActionOf(rule, element, type);
        // Refusing a linked message also covers the one already in this slot, which would
        // otherwise be freed below and then stored again. From here on the action owns the
        // message, and the client must not destroy it.
        if (S_Member(message)->linked) Fail("message node is already attached");
        auto found = action->messages.find(type);
        if (found != action->messages.end()) {
            found->second->linked = false;
            S_DestroyNode(found->second);
        }
        message->linked = true;
        message->parent = rule;
        action->messages[type] = message;
        return 0;
    });
}

int WftiDelActionMsg(WFTINODE rule, HlLstElt* element, int type, ElogRecord* rec) {
    return Guarded("WftiDelActionMsg", rec, 1, [&] {
        WftiNodeRec* action = S_ActionOf(rule, element, type);
        auto found = action->messages.find(type);
        // Having no message of this type counts as success, so the call can be repeated.
        if (found == action->messages.end()) return 0;
        WftiNodeRec* message = found->second;
        // Taken out of the map before it is destroyed, so the action does not hold a freed node.
        action->messages.erase(found);
        S_DestroyNode(message);
        return 0;
    });
}

int WftiGetNumHeaderActions(WFTINODE rule) {
    return Guarded("WftiGetNumHeaderActions", nullptr, 0, [&] {
        int n = 0;
        // Counts the type 4 nodes alone, so for 4, 5, 5, 4 the answer is 2, the number of action
        // groups when the list begins with a header.
        for (HlLstElt* e = S_Rule(rule)->actions->head; e; e = e->next)
            if (static_cast<WftiNodeRec*>(e->data)->nodeType == 4) ++n;
        return n;
    });
}
