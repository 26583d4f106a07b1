// Document resource-script assembly: joins the generated header and detail scripts of a document
// into its notebook page templates through a document template.
#pragma once

#include <cstdint>
#include <string>

struct DocCounts {
    int32_t headerPanels;    // repetitions of "@H" blocks
    int32_t panelLists;      // repetitions of "@P" blocks
    int32_t documentPanels;  // repetitions of "@D" blocks
};

enum DrcbResult : int {
    kDrcbDone = 0,
    kDrcbNoHeader = 1,
    kDrcbNoDetail = 2,
    kDrcbNoTemplate = 4,
    kDrcbFatal = 5,
};

// The largest panel count an assembly takes; a larger one is refused with result 5.
constexpr int32_t kDrcbMaxCount = 999;

// Builds code + ".RC" in the working directory from code + "DOCH.RC" and code + "DOCD.RC".
int DRCB_Merge(const char* code, const char* library, const char* templatePath, DocCounts counts);
// What stopped the last DRCB_Merge (the file missing, or the reason of a result 5), as the error
// log has it; "" after a merge that succeeded.
const std::string& DRCB_LastFailure();

// The steps, on texts; exposed for the tests.
std::string DRCB_Reshape(const std::string& source, const std::string& code, int kind);
// On a template nested too deeply, a count above kDrcbMaxCount or an expansion beyond its bounds,
// the result is empty and *error (when given) says why; otherwise *error is emptied.
std::string DRCB_ExpandTemplate(const std::string& templ, const std::string& code, const std::string& library,
                                DocCounts counts, std::string* error = nullptr);
std::string DRCB_Assemble(const std::string& expanded, const std::string& header, const std::string& detail);
