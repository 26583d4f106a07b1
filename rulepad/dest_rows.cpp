// Candidate rows of the destination window and the criteria of its host lookups.
#include "rulepad/dest_rows.h"
#include "rulepad/text_bits.h"

#include <strings.h>

namespace rulepad {
namespace {

using text::Blank;
using text::TrimRight;

// Strips blanks at both ends. Text made of blanks only returns empty before substr is reached,
// since substr throws when given npos.
std::string Trim(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : TrimRight(text.substr(start));
}

// A field the record lacks reads as empty, so the row builders treat missing and blank values
// alike.
std::string RecordField(const DestRecord& record, const char* name) {
    auto found = record.find(name);
    return found == record.end() ? std::string() : TrimRight(found->second);
}

DestCandidateRow Candidate(const std::string& a, const std::string& b, const std::string& c, int valueCol) {
    DestCandidateRow row;
    row.valueCol = valueCol;
    row.text[0] = a;
    row.text[1] = b;
    row.text[2] = c;
    return row;
}

// Starts collapsed, so its children stay out of ShownRows until expand becomes 2. With valueCol 0,
// Value() gives an empty text.
DestCandidateRow Group(int level, const std::string& text, int valueCol) {
    DestCandidateRow row = Candidate(text, "", "", valueCol);
    row.level = level;
    row.expand = 1;
    return row;
}

// Walks depth first, parent before children. The pointers lead into the caller's own rows, so they
// hold only while those vectors stay unchanged and alive.
void Show(const DestCandidateRow& row, std::vector<const DestCandidateRow*>* out) {
    out->push_back(&row);
    if (row.expand == 2)
        for (const DestCandidateRow& child : row.children) Show(child, out);
}

}  // namespace

const std::string& DestCandidateRow::Value() const {
    // The result is a reference, so the empty case needs storage that outlives the call.
    static const std::string none;
    return valueCol == 4 ? text[0] : valueCol == 5 ? text[1] : valueCol == 6 ? text[2] : none;
}

// With organisation set, an agency or a key is enough for criteria, but an organisation alone is
// not: blank agency, org "X" and a blank key give criteria false and no fields. The subFunction
// chosen here also fixes the layout WorkerRows builds: 1 and 5 flat, 3 and 7 grouped.
DestLookup WorkerLookup(bool organisation, bool byUserId, const std::string& agency, const std::string& org,
                        const std::string& userId, const std::string& lastName) {
    std::string a = TrimRight(agency), o = TrimRight(org), u = TrimRight(userId), l = TrimRight(lastName);
    DestLookup lookup;
    if (organisation) {
        lookup.component = byUserId ? "USC2" : "USC1";
        lookup.subFunction = byUserId ? 3 : 7;
        const std::string& key = byUserId ? u : l;
        lookup.criteria = !(Blank(a) && Blank(key));
        if (lookup.criteria)
            lookup.fields = {{"SEC_SUBORG1", a}, {"SEC_SUBORG2", o}, {byUserId ? "USER_ID" : "LAST_NAME", key}};
    } else {
        lookup.component = byUserId ? "STAB" : "UTAB";
        lookup.subFunction = byUserId ? 1 : 5;
        const std::string& key = byUserId ? u : l;
        lookup.criteria = !Blank(key);
        if (lookup.criteria) lookup.fields = {{byUserId ? "SEC_USERID" : "LAST_NAME", key}};
    }
    return lookup;
}

DestLookup WorkgroupLookup(const std::string& filter, std::string* lastFilter) {
    DestLookup lookup{"WGWK", 1, false, {}};
    std::string f = TrimRight(filter);
    // A filter equal to the last one sent is not sent again: "APT  " is trimmed to "APT", sent and
    // stored, and a second "APT" gives a lookup without criteria. A null lastFilter switches this
    // check off.
    bool repeated = lastFilter && !Blank(*lastFilter) && f == *lastFilter;
    if (Blank(f) || repeated) return lookup;
    lookup.criteria = true;
    lookup.fields = {{"WORKGROUP_ID", f}};
    if (lastFilter) *lastFilter = f;
    return lookup;
}

// The user id is the value column in every layout: column 4 when searching by id, column 6 when
// searching by last name. Grouping compares each record only with the one before it, so records of
// one agency and organisation must be adjacent, or their group appears twice.
std::vector<DestCandidateRow> WorkerRows(int subFunction, const std::vector<DestRecord>& records) {
    std::vector<DestCandidateRow> rows;
    if (subFunction == 1 || subFunction == 5) {
        for (const DestRecord& r : records)
            rows.push_back(subFunction == 1
                               ? Candidate(RecordField(r, "SEC_USERID"), RecordField(r, "USER_LASTNAME"), RecordField(r, "USER_FIRSTNAME"), 4)
                               : Candidate(RecordField(r, "LAST_NAME"), RecordField(r, "FIRST_NAME"), RecordField(r, "USER_ID"), 6));
        return rows;
    }
    const std::string pad = "     ";
    std::string lastAgency, lastOrg;
    for (size_t i = 0; i < records.size(); ++i) {
        const DestRecord& r = records[i];
        std::string agency = RecordField(r, "SEC_SUBORG1"), org = RecordField(r, "SEC_SUBORG2");
        // lastAgency starts empty, so a first record with a blank agency would seem to continue a
        // group; the test of i makes sure rows.back() has a row to return.
        bool newAgency = i == 0 || agency != lastAgency;
        if (newAgency) rows.push_back(Group(1, Blank(agency) ? "No Agency" : "Agency: " + agency, 0));
        DestCandidateRow& agencyGroup = rows.back();
        // A new agency opens a new organisation group even if the organisation is the same as
        // before, which also guarantees that children.back() exists.
        if (newAgency || org != lastOrg)
            agencyGroup.children.push_back(Group(2, Blank(org) ? "  No Org" : "  Org: " + org, 0));
        DestCandidateRow& orgGroup = agencyGroup.children.back();
        // The padding only indents the text under its group; DestAddition trims it off again.
        orgGroup.children.push_back(
            subFunction == 3 ? Candidate(pad + RecordField(r, "USER_ID"), pad + RecordField(r, "LAST_NAME"), pad + RecordField(r, "FIRST_NAME"), 4)
                             : Candidate(pad + RecordField(r, "LAST_NAME"), pad + RecordField(r, "FIRST_NAME"), pad + RecordField(r, "USER_ID"), 6));
        lastAgency = agency;
        lastOrg = org;
    }
    return rows;
}

std::vector<DestCandidateRow> WorkgroupRows(const std::vector<DestRecord>& records) {
    std::vector<DestCandidateRow> rows;
    const std::string pad = "     ";
    std::string last;
    for (size_t i = 0; i < records.size(); ++i) {
        const DestRecord& r = records[i];
        std::string id = RecordField(r, "WORKGROUP_ID");
        // A named workgroup can itself be added, hence value column 4; the "No Workgroup" heading
        // gets 0.
        if (i == 0 || id != last)
            rows.push_back(Blank(id) ? Group(1, "No Workgroup", 0) : Group(1, "Workgroup: " + id, 4));
        rows.back().children.push_back(
            Candidate(pad + RecordField(r, "WORKER_ID"), pad + RecordField(r, "WORKER_LASTNAME"), pad + RecordField(r, "WORKER_FIRSTNAME"), 4));
        last = id;
    }
    return rows;
}

std::vector<DestCandidateRow> WorkItemRows(int kind, const std::vector<DestRecord>& records) {
    std::vector<DestCandidateRow> rows;
    for (const DestRecord& r : records)
        rows.push_back(kind == 2 ? Candidate(RecordField(r, "WORK_VARIABLE"), "", "", 4)
                                 : Candidate(RecordField(r, "FIELD_NAME"), RecordField(r, "FIELD_LOC"), "", 4));
    return rows;
}

bool WorkFieldRow(const std::string& name, const std::string& type, DestCandidateRow* row) {
    // Only the first two characters count, in either case, so "wk" and "WKX" both mean a worker. A
    // null row just tests the type.
    bool worker = strncasecmp(type.c_str(), "WK", 2) == 0, group = strncasecmp(type.c_str(), "WG", 2) == 0;
    if (!worker && !group) return false;
    if (row) *row = Candidate(name, worker ? "Worker" : "Work Group", " ", 4);
    return true;
}

std::vector<DestCandidateRow> SystemVariableRows() {
    std::vector<DestCandidateRow> rows;
    for (const char* name : {"ACTUAL-PARTICIPANTS", "PAST-PARTICIPANTS", "WF-SYSADMIN"}) rows.push_back(Candidate(name, " ", " ", 4));
    return rows;
}

std::vector<const DestCandidateRow*> ShownRows(const std::vector<DestCandidateRow>& rows) {
    std::vector<const DestCandidateRow*> out;
    for (const DestCandidateRow& row : rows) Show(row, &out);
    return out;
}

// Use label and code only when the result is true: code may already be written when a blank value
// makes the call fail.
bool DestAddition(int categoryType, const DestCandidateRow* row, const std::string& cell, bool asManager,
                  std::string* label, int* code, std::string* problem) {
    problem->clear();
    std::string value;
    if (categoryType == 1) {
        if (!row) return false;
        // "Workgroup: APTEAM" adds the group; a worker row its id.
        std::string words = Trim(cell);
        size_t blank = words.find(' ');
        // In "Workgroup: APTEAM" the first blank is at 10, so the rest trims to "APTEAM". An
        // indented worker id has no blank left after Trim and is taken whole.
        value = blank == std::string::npos ? words : Trim(words.substr(blank));
        size_t more = value.find(' ');
        if (more != std::string::npos) value = value.substr(0, more);
        *code = row->level > 0 ? 1 : 0;
    } else {
        // Agency and organisation headings end here with a message, whereas a blank cell further
        // down is refused with problem left empty.
        if (!row || row->level > 0) {
            *problem = "Cannot add selection as a destination.";
            return false;
        }
        value = cell;
        *code = categoryType;
    }
    value = Trim(value);
    if (value.empty()) return false;
    if (asManager) {
        *label = "MANAGER OF " + value;
        *code = categoryType == 0 ? 6 : 7;
    } else {
        *label = value;
    }
    return true;
}

}  // namespace rulepad
