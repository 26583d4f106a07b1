// Tests of the update program's command line: own path, application name, extra arguments, PATH
// and the note of a preset network home.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ferrule/update.h"

using namespace ferrule;

// Each row gives the arguments and the record expected from them. Quotes around the own path are
// dropped, and its directory goes to the front of PATH only when it has one. The ending ".EXE" is
// removed in upper case only, so "main.exe" stays as it is.
TEST(FerruleCommandLine, WordsSplitAtBlanks) {
    struct Case {
        std::vector<const char*> argv;
        const char* ownPath;
        const char* application;  // null: absent
        const char* extra;        // null: absent
        const char* pathStart;
    } cases[] = {
        {{"ferrule"}, "ferrule", nullptr, nullptr, "/usr/bin"},
        {{"\"/opt/hl/bin/ferrule\"", "main.exe"}, "/opt/hl/bin/ferrule", "main.exe", nullptr, "/opt/hl/bin:/usr/bin"},
        {{"/x/ferrule", "MAIN.EXE", "/x"}, "/x/ferrule", "MAIN", "/x", "/x:/usr/bin"},
        {{"ferrule", "MAIN", " /x", "y z"}, "ferrule", "MAIN", " /x y z", "/usr/bin"},  // two blanks keep one
    };
    for (const Case& c : cases) {
        // Reset for each row, since parsing may put a directory in front and the next row would
        // inherit it.
        setenv("PATH", "/usr/bin", 1);
        // The arguments must be set before ParseCommandLine, which is given none itself.
        SetCommandLine(int(c.argv.size()), const_cast<char**>(c.argv.data()));
        UpdateDialog dialog;
        dialog.ParseCommandLine();
        const RunRecord& run = dialog.Record();
        EXPECT_EQ(run.ownPath, c.ownPath);
        EXPECT_EQ(run.hasApplicationName, c.application != nullptr) << c.ownPath;
        EXPECT_EQ(run.applicationName, c.application ? c.application : "");
        EXPECT_EQ(run.hasExtraArguments, c.extra != nullptr) << c.ownPath;
        EXPECT_EQ(run.extraArguments, c.extra ? c.extra : "");
        // Compares the whole of PATH, not just its start.
        EXPECT_STREQ(std::getenv("PATH"), c.pathStart);
    }
}

TEST(FerruleCommandLine, NotesWhetherTheNetworkHomeWasPreset) {
    const char* argv[] = {"ferrule", "MAIN"};
    SetCommandLine(2, const_cast<char**>(argv));
    // The unset case runs first, and the variable is put in place before the dialog is built.
    for (bool preset : {false, true}) {
        if (preset) setenv("HL_RHOME", "/net", 1);
        else unsetenv("HL_RHOME");
        UpdateDialog dialog;
        dialog.ParseCommandLine();
        EXPECT_EQ(dialog.Record().remoteHomePreset, preset ? 1 : 0);
    }
    // The environment belongs to the whole process, so a value left here would reach later tests.
    unsetenv("HL_RHOME");
}
