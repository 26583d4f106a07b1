// The candidates of the destination window, without any window: the rows each category shows
// (workers grouped by agency and organisation, workgroups with their workers, work variables,
// transaction fields, work fields, system variables), the criteria of the host lookups and the
// value that adding a selected row takes.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace rulepad {

// One row of a candidate list: a group (level 1 or 2, collapsed 1 or expanded 2) with its
// children, or a candidate (level 0, state 0). `valueCol` is the column (4 or 6) whose text Add
// takes, 0 for a group that cannot be added; texts hold columns 4, 5 and 6.
struct DestCandidateRow {
    int expand = 0;
    int level = 0;
    int valueCol = 0;
    std::vector<DestCandidateRow> children;
    std::string text[3];
    const std::string& Value() const;
};

// One host record: field name to its value, trailing blanks removed.
using DestRecord = std::map<std::string, std::string>;

// The lookup a worker search makes: component, sub-function and, when it has criteria, the
// fields of its info record (mode "3"; without criteria mode "1").
struct DestLookup {
    std::string component;
    int subFunction = 0;
    bool criteria = false;
    std::vector<std::pair<std::string, std::string>> fields;
};
DestLookup WorkerLookup(bool organisation, bool byUserId, const std::string& agency, const std::string& org,
                        const std::string& userId, const std::string& lastName);
// The workgroup lookup for a filter; `lastFilter` is the category's last filter, replaced when a
// new filter is sent.
DestLookup WorkgroupLookup(const std::string& filter, std::string* lastFilter);

// Rows of the lookups' records.
std::vector<DestCandidateRow> WorkerRows(int subFunction, const std::vector<DestRecord>& records);
std::vector<DestCandidateRow> WorkgroupRows(const std::vector<DestRecord>& records);
// Work variables (kind 2) and transaction fields (kind 4).
std::vector<DestCandidateRow> WorkItemRows(int kind, const std::vector<DestRecord>& records);
// A work-field file record of type `type` and name `name`: a row for "WK" and "WG" (case ignored).
bool WorkFieldRow(const std::string& name, const std::string& type, DestCandidateRow* row);
std::vector<DestCandidateRow> SystemVariableRows();

// The rows a list shows: each row, and below an expanded group its children, in order.
std::vector<const DestCandidateRow*> ShownRows(const std::vector<DestCandidateRow>& rows);

// What Add takes from a selected row's value cell in a category (type 0 to 5): the value and its
// destination code; false (with `problem` set, or empty when the cell is simply skipped) when
// the row cannot be added.
bool DestAddition(int categoryType, const DestCandidateRow* row, const std::string& cell, bool asManager,
                  std::string* label, int* code, std::string* problem);

}  // namespace rulepad
