// Fuzz target: any bytes as an ASD file are parsed block by block, and every clean block is
// linked and filled into a screen build model, without a crash or an out-of-bounds access.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "formsmith/asd.h"
#include "formsmith/motb.h"
#include "platform/os/os.h"

namespace {

std::string g_workDir;

void S_RemoveWorkDir() {
    os::RemoveFile(os::JoinPath(g_workDir, "ERROR.LOG"));
    rmdir(g_workDir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The parser logs to "ERROR.LOG" in the working directory: keep it out of the source tree.
    // Corpus paths given on the command line must therefore be absolute.
    g_workDir = os::MakeTempDirectory("fuzz-asd-");
    if (g_workDir.empty() || chdir(g_workDir.c_str()) != 0) return 1;
    std::atexit(S_RemoveWorkDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!file) return 0;
    os::RemoveFile("ERROR.LOG");
    ASD_LinkKeywordTable();
    SyntaxNode* tree = ASD_ParseTree();
    for (int blocks = 0; !std::feof(file) && !std::ferror(file) && blocks < 64; ++blocks) {
        ASD_Counts() = AsdCounts{};
        std::memset(static_cast<void*>(tree), 0, sizeof(SyntaxNode) * kParseTreeSize);
        int count = ASD_ParseBlock(file);
        if (ASD_Counts().errors == 0 && count != 0 && count < kParseTreeSize) {
            ASD_LinkNodes(tree, 0, 0);
            BuildModel* model = MDL_New();
            MOTB_FillModel(model, tree);
            MDL_Free(model);
        }
        ASD_FreeValues(tree, count);
    }
    std::fclose(file);
    return 0;
}
