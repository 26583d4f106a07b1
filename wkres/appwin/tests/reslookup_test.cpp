// Resource lookup by module suffix: which of the custom, suffixed and plain modules a window or
// resource comes from, for each configuration of the application's suffixes.
#include <string>
#include <vector>

#include "platform/kit/resformat.h"
#include "wkres/appwin/reslookup.h"
#include "wkres/testing/desk_fixture.h"

namespace {

class ResLookup : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        // GL, GLF and GLX each hold a window Win1 titled by its module; only GL holds Only; GLX's
        // Typed is a plain resource where GLF's is a window.
        LoadModule("module GL\nwindow Win1 { title = \"GL\" }\nwindow Only { title = \"GL\" }\n"
                   "window Typed { title = \"GL\" }\nstring Text { text = \"from GL\" }\n"
                   "strings Lst { items = (\"GL0\", \"GL1\") }\n");
        LoadModule("module GLF\nwindow Win1 { title = \"GLF\" }\nwindow Typed { title = \"GLF\" }\n"
                   "string Text { text = \"from GLF\" }\nstrings Lst { items = (\"GLF0\", \"GLF1\") }\n");
        LoadModule("module GLX\nwindow Win1 { title = \"GLX\" }\nstring Typed { text = \"not a window\" }\n");
    }

    void LoadModule(const std::string& script) {
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        std::string path = os::JoinPath(dir_, "m" + std::to_string(++modules_) + ".dat");
        ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
    }

    void SetSuffixes(const char* suffix, const char* custom) {
        LogicalAppRec* app = S_FindApp(main_, "FIN");
        wkres::Replace(app->moduleSuffix, suffix);
        wkres::Replace(app->customModuleSuffix, custom);
    }

    std::string TitleOf(const char* window) {
        void* w = CWIN_WinLoad(main_, "FIN", "GL", window);
        if (!w) return "(none)";
        std::string title = WIN_GetTitle(w);
        RES_Destroy(w);
        return title;
    }

    int modules_ = 0;
};

TEST_F(ResLookup, CustomThenSuffixedThenPlainModule) {
    struct Case {
        const char* suffix;
        const char* custom;
        const char* window;
        const char* title;
        std::vector<std::string> candidates;
    } cases[] = {
        {"F", "X", "Win1", "GLX", {"GLX", "GLF", "GL"}},    // the custom module first
        {"F", "", "Win1", "GLF", {"GLF", "GL"}},            // no custom suffix: no custom candidate
        {"F X", "X", "Win1", "GL", {"GLF X", "GL"}},        // a suffix with a blank: never the custom one
        {"F", "X", "Only", "GL", {"GLX", "GLF", "GL"}},     // found only in the plain module
        {"Q", "", "Win1", "GL", {"GLQ", "GL"}},             // a suffixed module that is not loaded
        {"F", "X", "None", "(none)", {"GLX", "GLF", "GL"}}, // nowhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + "/" + c.custom + "/" + c.window);
        SetSuffixes(c.suffix, c.custom);
        std::vector<std::string> candidates;
        ASSERT_TRUE(wkres::CandidateModules(main_, "FIN", "GL", &candidates));
        EXPECT_EQ(candidates, c.candidates);
        EXPECT_EQ(TitleOf(c.window), c.title);
    }
}

TEST_F(ResLookup, WithoutAnApplicationThePlainModuleAndAnUnknownOneGivesNothing) {
    std::vector<std::string> candidates;
    ASSERT_TRUE(wkres::CandidateModules(main_, nullptr, "GL", &candidates));   // the main window has none
    EXPECT_EQ(candidates, (std::vector<std::string>{"GL", "GL", "GL"}));
    EXPECT_FALSE(wkres::CandidateModules(main_, "HR", "GL", &candidates));
    EXPECT_EQ(CWIN_ResExists(main_, "HR", "GL", "Win1", nullptr), 0);
    EXPECT_EQ(CWIN_StrLoad(main_, nullptr, "GL", "Text"), std::string("from GL"));
}

TEST_F(ResLookup, AResourceOfTheWrongClassInTheFirstHolderIsNotLookedForFurther) {
    SetSuffixes("F", "X");
    EXPECT_EQ(CWIN_ResExists(main_, "FIN", "GL", "Typed", WIN_Class()), 0);   // GLX's Typed is no window
    EXPECT_NE(Read("ERROR.LOG").find("Resource GL.Typed exists, but it is of type"), std::string::npos);
    EXPECT_EQ(CWIN_ResExists(main_, "FIN", "GL", "Typed", nullptr), 1);
    SetSuffixes("F", "");
    EXPECT_EQ(CWIN_ResExists(main_, "FIN", "GL", "Typed", WIN_Class()), 1);   // GLF's is a window
}

TEST_F(ResLookup, TextsListsAndLoadedWindowsFollowTheSameOrder) {
    SetSuffixes("F", "X");
    EXPECT_STREQ(CWIN_StrLoad(main_, "FIN", "GL", "Text"), "from GLF");
    EXPECT_STREQ(CWIN_StrLoadNthStr(main_, "FIN", "GL", "Lst", 1), "GLF1");
    void* w = CWIN_CWinLoad(main_, "FIN", "GL", "Win1");
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(WIN_GetTitle(w), "GLX");
    RES_Destroy(w);
}

}  // namespace
