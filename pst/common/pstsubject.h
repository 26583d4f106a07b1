// The workflow subject: 103 columns beginning "HLMAIL:*" that carry priority, worker, worker name,
// application and a short user subject, sent with every blank turned into "*".
#pragma once

#include <string>

namespace pst {

inline constexpr char kWorkflowPrefix[] = "HLMAIL:*";
inline constexpr size_t kPrefixLength = 8;
inline constexpr size_t kSubjectLength = 103;
inline constexpr size_t kPriorityOffset = 8;
inline constexpr size_t kWorkerOffset = 10, kWorkerWidth = 8;
inline constexpr size_t kWorkerNameOffset = 18, kWorkerNameWidth = 30;
inline constexpr size_t kApplicationOffset = 48, kApplicationWidth = 11;
inline constexpr size_t kUserSubjectOffset = 59, kUserSubjectWidth = 44;
inline constexpr char kNoSubject[] = "<No subject>";

// 0 and 2 stand for themselves; every other value is the default priority 1.
int ClampPriority(int priority);

// The subject as sent: prefix, two priority digits, the fields cut to their widths and padded with
// blanks (a null field leaves its column blank), ending after the user subject, blanks as "*".
std::string BuildWorkflowSubject(int priority, const char* worker, const char* workerName, const char* application,
                                 const char* userSubject);

// True when the subject is present and begins with "HLMAIL:*".
bool IsWorkflowSubject(const char* subject);

struct WorkflowFields {
    int priority = 1;
    std::string worker;       // 8 columns, untrimmed
    std::string workerName;   // 30 columns, untrimmed
    std::string application;  // 11 columns, untrimmed
    std::string userSubject;  // at most 44 characters, untrimmed; "<No subject>" when absent
};

// Splits a workflow subject: "*" in the first 103 characters read as blanks. 0, or 8 when the
// subject is shorter than 59 characters. The priority is the decimal value of its two columns,
// 1 when outside 0 to 2.
int ParseWorkflowSubject(const std::string& subject, WorkflowFields& out);

}  // namespace pst
