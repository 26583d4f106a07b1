// Fuzz target: any received subject is split without reading outside it, and a valid split gives
// fields within their widths.
#include "pst/common/pstsubject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string subject(reinterpret_cast<const char*>(data), size);
    pst::WorkflowFields f;
    if (pst::ParseWorkflowSubject(subject, f) == 0) {
        if (f.priority < 0 || f.priority > 2 || f.worker.size() != 8 || f.workerName.size() != 30 ||
            f.application.size() != 11 || f.userSubject.size() > 44)
            std::abort();
    }
    pst::IsWorkflowSubject(subject.c_str());
    return 0;
}
