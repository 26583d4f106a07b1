// The mail driver: uses a mail library the way the workflow library does. It loads the library
// by name, has it fill a function table (slots 0 and 1 marked beforehand) and runs a scenario of
// one command per line, writing one result line per command.
#pragma once

#include "pst/pst.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace pstdrive {

class Driver {
public:
    explicit Driver(std::ostream& out) : out_(out) {}
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Loads the library ("PSTMAPI.DLL") and fills the table; false when either fails.
    bool Load(const std::string& libraryName);
    const PstFunctionTable& Table() const { return table_; }

    // Runs one scenario line; false for a line that is not a command (a syntax error).
    bool Run(const std::string& line);
    // Runs every line of a scenario; false at the first syntax error.
    bool RunScenario(const std::vector<std::string>& lines);

    // Ends whatever the scenario left open: messages, inbox and session.
    void Close();

private:
    struct Args;
    bool Logon(const Args& a);
    bool Send(const Args& a);
    bool List();
    bool Retrieve(bool first);
    bool NewMail();
    bool ForMessage(const Args& a, const std::string& command);
    bool Verify(const Args& a);
    void PrintMessage(const std::string& label, PstHandle message);
    PstHandle* MessageRef(int number);
    void ReleaseMessages();
    bool EnsureInbox();

    std::ostream& out_;
    PstFunctionTable table_{};
    PstHandle session_ = nullptr;
    PstHandle inbox_ = nullptr;
    HlLst* list_ = nullptr;
    std::vector<PstHandle> listed_;  // the messages of the last "list", numbered from 1
    PstHandle current_ = nullptr;    // the message of the last "first" or "next", number 0
};

// Splits a scenario line into words at blanks; "..." keeps blanks inside a word.
std::vector<std::string> SplitWords(const std::string& line);

}  // namespace pstdrive
