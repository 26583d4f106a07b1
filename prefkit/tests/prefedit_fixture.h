// The process tests' fixture for prefedit: a scratch working directory with a base file, runs of
// the program there with an interaction script and a journal, alone or several at once.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/os.h"

class Prefedit : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("prefedit");
        ASSERT_TRUE(os::WriteWholeFile(Path("hl.ini"), "[DESKTOP]\nType = DESKTOP\nPrinter = lp0\n\n[APPA]\nType = APP\n"));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const std::string& name) { return os::JoinPath(dir_, name); }
    std::string Read(const std::string& name) {
        std::string text;
        os::ReadWholeFile(Path(name), text);
        return text;
    }
    // The shell words that start prefedit with a script and a journal (names in the working
    // directory) and more arguments.
    static std::string Prefedit_(const std::string& script, const std::string& journal, const std::string& args = "") {
        return "HL_PATH='" PREFEDIT_RES "' HL_KIT_SCRIPT=" + script + " HL_KIT_JOURNAL=" + journal + " '" PREFEDIT_BIN
               "' /D '" PREFEDIT_RES "/DESKTOP.DAT' " + args + " >/dev/null 2>&1";
    }
    // Runs a shell text (background jobs and all) in the working directory (or in dir); its exit
    // code.
    int Shell(const std::string& text, const std::string& dir = "") {
        std::string command = "cd '" + (dir.empty() ? dir_ : dir) + "' && { " + text + "; }";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Runs prefedit in the directory with the script; its exit code.
    int Run(const std::string& script, const std::string& args = "") {
        os::WriteWholeFile(Path("script.txt"), script);
        std::remove(Path("journal.txt").c_str());
        return Shell(Prefedit_("script.txt", "journal.txt", args));
    }
    std::string dir_;
};

const char* const kCreate =
    "type WinOne.USERID \"abc\"\n"
    "type WinOne.PASSWORD \"secret1\"\n"
    "press WinOne.ACTBUT_OK\n"
    "answer yes\n"
    "type GENOI_ASKQUESWIN.TED_ANSWER \"other\"\n"
    "press GENOI_ASKQUESWIN.PBUT_OK\n"
    "type GENOI_ASKQUESWIN.TED_ANSWER \"Secret1\"\n"
    "press GENOI_ASKQUESWIN.PBUT_OK\n"
    "type \"WinOne.WinOneNoteBook.General.Fields.INI|Printer|S\" \"lp9\"\n"
    "close WinOne\n"
    "answer yes\n"
    "answer yes\n";

const char* const kSignOn =
    "type WinOne.USERID \"abc\"\n"
    "type WinOne.PASSWORD \"secret1\"\n"
    "press WinOne.ACTBUT_OK\n"
    "dump WinOne\n"
    "close WinOne\n";

// User AUDIT (password pw1234): the sign-on of a new user, confirming the password, and of one
// whose profile exists; the printer field of the shipped window.
const char* const kAuditCreate =
    "type WinOne.USERID \"audit\"\ntype WinOne.PASSWORD \"pw1234\"\npress WinOne.ACTBUT_OK\n"
    "answer yes\ntype GENOI_ASKQUESWIN.TED_ANSWER \"pw1234\"\npress GENOI_ASKQUESWIN.PBUT_OK\n";
const char* const kAuditSignOn = "type WinOne.USERID \"audit\"\ntype WinOne.PASSWORD \"pw1234\"\npress WinOne.ACTBUT_OK\n";
const char* const kPrinter = "\"WinOne.WinOneNoteBook.General.Fields.INI|Printer|S\"";
