// Building and splitting the workflow subject.
#include "pst/common/pstsubject.h"

#include "pst/pst.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pst {

// Builds and reads a fixed-column subject line, with both directions sharing the offsets in the
// header. Building lays the fields over a blank line, cuts the unused tail and turns blanks into
// "*"; parsing reverses the blanks and slices the same columns. Parsing does not check the prefix,
// so callers test it with IsWorkflowSubject first.
int ClampPriority(int priority) {
    return priority == 0 || priority == 2 ? priority : 1;
}

static void S_PutField(std::string& subject, size_t offset, size_t width, const char* value) {
    if (!value) return;
    size_t n = std::min(std::strlen(value), width);
    // Replaces exactly n characters with n, so later columns keep their offsets.
    subject.replace(offset, n, value, n);
}

std::string BuildWorkflowSubject(int priority, const char* worker, const char* workerName, const char* application,
                                 const char* userSubject) {
    std::string subject(kSubjectLength, ' ');
    subject.replace(0, kPrefixLength, kWorkflowPrefix);
    int p = ClampPriority(priority);
    subject[kPriorityOffset] = '0';
    subject[kPriorityOffset + 1] = static_cast<char>('0' + p);
    S_PutField(subject, kWorkerOffset, kWorkerWidth, worker);
    S_PutField(subject, kWorkerNameOffset, kWorkerNameWidth, workerName);
    S_PutField(subject, kApplicationOffset, kApplicationWidth, application);
    size_t userLength = userSubject ? std::min(std::strlen(userSubject), kUserSubjectWidth) : 0;
    S_PutField(subject, kUserSubjectOffset, kUserSubjectWidth, userSubject);
    // Only the last field varies in length: a 5-character user subject gives 59 + 5 = 64
    // characters.
    subject.resize(kUserSubjectOffset + userLength);
    std::replace(subject.begin(), subject.end(), ' ', '*');
    return subject;
}

bool IsWorkflowSubject(const char* subject) {
    return subject && std::strncmp(subject, kWorkflowPrefix, kPrefixLength) == 0;
}

int ParseWorkflowSubject(const std::string& raw, WorkflowFields& out) {
    std::string subject = raw;
    // A "*" typed by the user also comes back as a blank: "a*b" reads "a b".
    std::replace(subject.begin(), subject.begin() + std::min(subject.size(), kSubjectLength), '*', ' ');
    if (subject.size() < kUserSubjectOffset) return PST_NOT_WORKFLOW;
    // The two columns read as a decimal number the way the C library reads one: leading blanks,
    // a sign, digits; anything else ends it (two letters read as 0).
    std::string digits = subject.substr(kPriorityOffset, 2);
    // "02" gives 2, while "07" gives 7 and so falls back to 1.
    int priority = std::atoi(digits.c_str());
    out.priority = priority >= 0 && priority <= 2 ? priority : 1;
    out.worker = subject.substr(kWorkerOffset, kWorkerWidth);
    out.workerName = subject.substr(kWorkerNameOffset, kWorkerNameWidth);
    out.application = subject.substr(kApplicationOffset, kApplicationWidth);
    out.userSubject = subject.size() == kUserSubjectOffset ? kNoSubject
                                                           : subject.substr(kUserSubjectOffset, kUserSubjectWidth);
    return PST_SUCCESS;
}

}  // namespace pst
