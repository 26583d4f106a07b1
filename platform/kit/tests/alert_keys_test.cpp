// A person's keys in an alert: the focus moves between the buttons by Tab, Shift+Tab and the
// arrows, Space and Enter press the focused button, Escape cancels, a mnemonic letter answers;
// the script's `keys alert` gives an alert the same keys, and its focused button is drawn.
#include "platform/kit/display.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/render.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

namespace {

struct AlertKey {
    int code;
    const char* character;
    unsigned mods;
};

const AlertKey kAlertTab{7, "", 0}, kAlertBackTab{7, "", EVT_MOD_SHIFT}, kAlertLeft{23, "", 0}, kAlertRight{24, "", 0}, kAlertDown{22, "", 0},
    kAlertSpace{1, " ", 0}, kAlertEnter{10, "\n", 0}, kAlertEscape{3, "", 0};

kitcore::AlertShown Question(std::vector<std::string> labels, std::vector<int> answers, int byDefault) {
    kitcore::AlertShown alert;
    alert.kind = "question";
    alert.labels = std::move(labels);
    alert.answers = std::move(answers);
    alert.defaultAnswer = byDefault;
    alert.focused = kitcore::AlertFirstFocus(alert);
    return alert;
}

TEST(AlertKeys, EachKeyRoadAnswersTheButtonAPersonMeans) {
    const struct Case {
        const char* what;
        std::vector<AlertKey> keys;
        int answer;
    } cases[] = {
        {"Enter takes the default", {kAlertEnter}, ALRTW_NO},
        {"Tab then Space", {kAlertTab, kAlertSpace}, ALRTW_YES},
        {"Tab wraps round", {kAlertTab, kAlertTab, kAlertEnter}, ALRTW_NO},
        {"Shift+Tab then Enter", {kAlertBackTab, kAlertEnter}, ALRTW_YES},
        {"Left then Enter", {kAlertLeft, kAlertEnter}, ALRTW_YES},
        {"Right wraps to the first", {kAlertRight, kAlertSpace}, ALRTW_YES},
        {"Down then Left back", {kAlertDown, kAlertLeft, kAlertEnter}, ALRTW_NO},
        {"y answers Yes", {{1, "y", 0}}, ALRTW_YES},
        {"Y answers Yes", {{1, "Y", 0}}, ALRTW_YES},
        {"Alt+Y answers Yes", {{2, "Y", EVT_MOD_ALT}}, ALRTW_YES},
        {"Ctrl+Y answers nothing", {{2, "Y", EVT_MOD_CTRL}, kAlertEnter}, ALRTW_NO},
        {"n answers No", {kAlertTab, {1, "n", 0}}, ALRTW_NO},
        {"Escape answers neither (Cancel)", {kAlertTab, kAlertEscape}, ALRTW_CANCEL},
        {"another letter answers nothing", {{1, "x", 0}, kAlertEnter}, ALRTW_NO},
    };
    for (const Case& c : cases) {
        kitcore::AlertShown alert = Question({"Yes", "No"}, {ALRTW_YES, ALRTW_NO}, ALRTW_NO);
        int answer = 0;
        for (const AlertKey& k : c.keys)
            if (!answer) answer = kitcore::AlertKey(alert, k.code, k.character, k.mods);
        EXPECT_EQ(answer, c.answer) << c.what;
    }
}

// Custom labels: a marked letter answers; two buttons of one first letter take the focus in turn,
// and Escape takes Cancel over No.
TEST(AlertKeys, MarkedLettersSharedLettersAndEscape) {
    kitcore::AlertShown alert =
        Question({"&Save", "Do&n't save", "Cancel"}, {ALRTW_YES, ALRTW_NO, ALRTW_CANCEL}, ALRTW_YES);
    EXPECT_EQ(kitcore::AlertKey(alert, 1, "n", 0), ALRTW_NO);
    EXPECT_EQ(kitcore::AlertKey(alert, 3, "", 0), ALRTW_CANCEL);
    kitcore::AlertShown shared = Question({"Keep", "Keep both", "OK"}, {ALRTW_YES, ALRTW_NO, ALRTW_OK}, ALRTW_OK);
    EXPECT_EQ(kitcore::AlertKey(shared, 1, "k", 0), 0);
    EXPECT_EQ(shared.focused, 0);
    EXPECT_EQ(kitcore::AlertKey(shared, 1, "k", 0), 0);
    EXPECT_EQ(shared.focused, 1);
    EXPECT_EQ(kitcore::AlertKey(shared, 1, " ", 0), ALRTW_NO);
    EXPECT_EQ(kitcore::AlertKeyWord(7, "", EVT_MOD_SHIFT), "{Shift+Tab}");
    EXPECT_EQ(kitcore::AlertKeyWord(1, " ", 0), "{Space}");
}

// The script's keys answer an alert as a person's keys do; keys that answer nothing leave the
// default; `keys alert` with no alert up is an error.
TEST(AlertKeys, TheScriptsKeysAnswerTheAlertThatIsUp) {
    kit::Reset();
    kit::SetScript("keys alert {Tab} {Space}\nkeys alert {Right}\nnote moved only\n");
    ALRTW_Alert* leave = ALRTW_DefQuestionAlrtW("Leave?");
    EXPECT_EQ(ALRTW_Process(leave, nullptr), ALRTW_NO);    // Tab from Yes, the default, to No
    EXPECT_EQ(ALRTW_Process(leave, nullptr), ALRTW_YES);   // moved and not pressed: the default
    ALRTW_Release(leave);
    std::string error;
    EXPECT_FALSE(kit::RunCommand("keys alert {Enter}", &error));
    EXPECT_NE(error.find("no alert is up"), std::string::npos) << error;
    std::string text;
    for (const std::string& line : kit::Journal()) text += line + "\n";
    EXPECT_NE(text.find("> keys alert {Tab} {Space}\nalert question \"Leave?\" -> no\n"), std::string::npos) << text;
    EXPECT_NE(text.find("alert question \"Leave?\" -> yes (default)"), std::string::npos) << text;
    kit::Reset();
}

// The focused button is drawn with the focus frame: the picture differs from one without focus.
TEST(AlertKeys, TheFocusedButtonIsDrawn) {
    kitdraw::AlertView plain{"question", "Leave?", {"Yes", "No"}, {ALRTW_YES, ALRTW_NO}, ALRTW_YES, -1, ""};
    kitdraw::AlertView focused = plain;
    focused.focused = 1;
    auto draw = [](const kitdraw::AlertView& view) {
        int w = kitdraw::AlertWidth(view), h = kitdraw::AlertHeight(view);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(surface);
        kitdraw::PaintAlert(cr, view);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        std::string pixels(reinterpret_cast<const char*>(data), static_cast<size_t>(cairo_image_surface_get_stride(surface) * h));
        cairo_surface_destroy(surface);
        return pixels;
    };
    EXPECT_NE(draw(plain), draw(focused));
}

}  // namespace
