// The rule designer's logic below its windows: unique labels for new nodes of the rule tree, the
// retrieval level of the criteria, and the workflow sign-on of one connected application.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rlx/rlx.h"

namespace rulepad {

// Labels of processes, stages and rules are at most this long.
constexpr size_t kLabelWidth = 30;

// Labels are UTF-8 and limited in characters: the count of a text's characters, and the text cut
// to at most n characters (never inside a grapheme).
size_t CharCount(const std::string& text);
std::string CutToChars(const std::string& text, size_t n);

// A blank label becomes "Untitled"; while it equals one of `taken`, it is cut at its first "("
// and given the suffix "(n)" for n = 1, 2, ..., shortened so that it stays within 30 characters.
std::string MakeUniqueLabel(const std::vector<std::string>& taken, std::string label);
// The labels of the nodes of a process, stage or rule list (kind 6, 7 or 0), trailing blanks removed.
std::vector<std::string> ListLabels(HlLst* list, int kind);

struct Criteria {
    std::string category, type, agency, organization;
};
// 1 when category, type and organization are given; 2 when category, type and agency are; 3 when
// category and type are; 4 otherwise.
int RetrievalLevel(const Criteria& criteria);

// The workflow sign-on of the application whose host session this is: 0 when the user may use the
// designer on it, else the refusal code (4 unavailable, 5 not the administrator, 1 a failure) with
// the host's message in `message`.
int WorkflowSignon(QUORSESSION session, std::string* message);

// The ids of the common process, of a common stage and of an aging stage.
inline constexpr const char* kCommonId = "********";
inline constexpr const char* kAgingId = "*****AGE";
bool IsCommonProcess(WFTINODE process);
bool IsCommonStage(WFTINODE stage);
bool IsAgingStage(WFTINODE stage);
bool IsInitialStage(WFTINODE stage);
// The first stage of the process not marked 'D' whose initial flag is "Y"; null when none.
WFTINODE FindInitialStage(WFTINODE process);

// Nodes of the instance's tree by status: 0 all, 1 ' ', 2 'I', 3 'C', 4 'D', 5 not 'D', 6 not ' '.
// The common process and common stages are not counted themselves; what they hold is.
int CountNodes(WFTIINSTANCE instance, int countKind);
// What a save asks before sending deletions.
std::string DeletionQuestion(int marked);
// Empty when every ordinary process with ordinary stages has an initial stage (or had one in an
// earlier page); else the question naming the processes without one.
std::string InitialStageQuestion(WFTIINSTANCE instance);

// Sends every node whose status is not blank in one transaction: 1 when sent or when nothing
// needed sending, 0 when the host refused it (its message in `failure`; the host is unchanged).
int ProcessRules(WFTIINSTANCE instance, std::string* failure);
// The save: asks the deletion question when nodes are marked, then the initial-stage question when
// needed (a No to either stops with 0), then ProcessRules.
int SaveRules(WFTIINSTANCE instance, const std::function<bool(const std::string&)>& askYesNo, std::string* failure);

// The settings of the section "WF DESIGNER" of the user's files.
struct DesignerOptions {
    int showCommonProcess = 1, showCommonStage = 1, showAgingRule = 1;   // the listing's show flags
    int leafOption = 0;                                                  // table leaves reuse their window
    std::string defaultApplication;                                      // blank: the desktop's first
};
// A user file's path cut before its first "." with ".INI" appended.
std::string UserIniFile(const std::string& path);
// Reads the section from the user's INI file (missing file or section: the defaults).
DesignerOptions ReadDesignerOptions(const std::string& iniFile);
// One word of a "WF DESIGNER" value into the token; 0 when it is a word, -1 at the end, else the
// code (66 a number, 118 another token) already written to the error log.
int ReadSettingWord(char* cursor, const char* function, char* token, size_t size);
// Writes "LeafOption" ("Y"/"N") and "DefaultApplication" into the INI file named after the profile,
// in one replacement of the file; false when they could not be written.
bool SaveSetupSettings(const std::string& profileFile, const DesignerOptions& options);
// Writes the three show flags into the files named after the profile and after the INI file, each
// file in one replacement; false when a file could not be written.
bool SaveListingFlags(const std::string& profileFile, const std::string& iniFile, const DesignerOptions& options);

}  // namespace rulepad

// The ParseAssignVariables callback of the setup navigator's keys; the settings are a
// rulepad::DesignerOptions. Always 0 or the code of a value it reported and skipped.
int WDSETUP_WFAssignVariables(char* cursor, char* name, void* settings);
