// The script's "clipboard" command: the text (with its escapes) is what the program then pastes;
// the command alone empties the clipboard.
#include <gtest/gtest.h>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

namespace {

TEST(KitClipboard, TheScriptPutsTextOnTheClipboardAndEmptiesIt) {
    kit::Reset();
    kit::SetScript("clipboard \"DESCR[0]\\vPens\\v\"\n");
    kit::RunScript();
    EXPECT_STREQ(CLIP_GetText(), "DESCR[0]\vPens\v");
    kit::SetScript("clipboard\n");
    kit::RunScript();
    EXPECT_STREQ(CLIP_GetText(), "");
    kit::Reset();
}

}  // namespace
