// Builds a screen build model from ASD text the way the build does: parse one block, link its
// tree and fill the model from it.
#pragma once

#include <cstring>
#include <memory>

#include "formsmith/motb.h"
#include "formsmith/tests/fixture.h"

namespace fsmtest {

using Model = std::unique_ptr<BuildModel, void (*)(BuildModel*)>;

inline Model ModelFrom(const std::string& asd) {
    Write("model.asd", asd);
    FILE* f = os::OpenFile("model.asd", "r");
    EXPECT_NE(f, nullptr);
    ASD_LinkKeywordTable();
    ASD_Counts() = AsdCounts{};
    SyntaxNode* tree = ASD_ParseTree();
    std::memset(static_cast<void*>(tree), 0, sizeof(SyntaxNode) * kParseTreeSize);
    int count = ASD_ParseBlock(f);
    std::fclose(f);
    EXPECT_EQ(ASD_Counts().errors, 0);
    ASD_LinkNodes(tree, 0, 0);
    Model model(MDL_New(), MDL_Free);
    MOTB_FillModel(model.get(), tree);
    ASD_FreeValues(tree, count);
    return model;
}

}  // namespace fsmtest
