// prefedit's questions answered from a person's keys: the close question's buttons are reached by
// the arrow keys and Tab, pressed by Enter and Space, and answered by their first letters.
#include <gtest/gtest.h>

#include <string>

#include "prefkit/tests/prefedit_fixture.h"

namespace {

// Left from Yes (the default) wraps to Cancel, and Enter presses it: the window stays with the
// edit. "n" then answers No: nothing is saved. In the next run "y" saves the typed printer.
TEST_F(Prefedit, TheCloseQuestionTakesAPersonsKeys) {
    ASSERT_EQ(Run(std::string(kAuditCreate) + "type " + kPrinter + " \"lp5\"\nkeys WinOne {Tab}\n" +
                  "close WinOne\nkeys alert {Left} {Enter}\nnote kept\ndump WinOne\n"
                  "close WinOne\nkeys alert n\n"),
              0);
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find("Do you want save the current .ini File\" -> cancel\n"), std::string::npos) << journal;
    EXPECT_NE(journal.find("INI|Printer|S TextEdit \"lp5\"", journal.find("note kept")), std::string::npos) << journal;
    EXPECT_NE(journal.find("Do you want save the current .ini File\" -> no\n"), std::string::npos) << journal;
    EXPECT_EQ(Read("AUDIT.INI").find("lp5"), std::string::npos) << Read("AUDIT.INI");

    ASSERT_EQ(Run(std::string(kAuditSignOn) + "type " + kPrinter + " \"lp6\"\nkeys WinOne {Tab}\n" +
                  "close WinOne\nkeys alert {Tab} {Shift+Tab} y\n"),
              0);
    journal = Read("journal.txt");
    EXPECT_NE(journal.find("Do you want save the current .ini File\" -> yes\n"), std::string::npos) << journal;
    EXPECT_NE(Read("AUDIT.INI").find("Printer = lp6"), std::string::npos) << Read("AUDIT.INI");
}

}  // namespace
