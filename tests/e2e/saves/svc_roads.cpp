// The services' save roads: the message server's unattended passes (relayd /NTSCHEDULE and
// /NTSERVICE, and the relaysvc service) mailing a work unit into the local mail store and
// trimming the message log, mailuser adding a user to the store, the mail libraries sending,
// marking read and saving an attachment, and panelcc, the compiler rclaunch starts, each run
// under the fault shim on a copy of the demo installation. What such a program's user sees is its
// log (RELAYD.LOG) or its exit status and message; the launchers put that into the journal.
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <regex>

#include "platform/kit/resformat.h"
#include "platform/mail/store/mailstore.h"
#include "tests/e2e/saves/roads.h"
#include "utilbox/parse.h"

namespace {

using namespace saves;

// The demo's one open work unit waiting for DEMO, whose mail user is "demo".
const std::string kSvcUnit = "INVAP00000002";

std::vector<std::string> SvcEnv(const Install& in) {
    return {"HL_PATH=" + in.demo + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
            "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt"), "HL_HOSTDB=" + in.At("host.db"),
            "HL_MAPI_STORE=" + in.At("mail"), "HL_DRIVES=" + os::JoinPath(in.dir, "drives")};
}

// The mail user "demo" and the stored credentials, set once through relayd's window as a user
// would: the e-mail credentials, then Server > Save Settings.
void SvcRelayPrepare(const Install& in) {
    ASSERT_TRUE(mailstore::Store(in.At("mail")).AddUser("demo", "Demo User", "mail1234"));
    std::string scriptFile = os::JoinPath(in.dir, "setup.txt");
    os::WriteWholeFile(scriptFile,
                       "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                       "press GATEIN_DESKTOP_1.OK\npress Win1.SECURITY_PBUT\ntype Win2.PASSWORD_TED \"demo1234\"\n"
                       "press Win2.OK_TBUT\ntype Win3.EMAILUSERID_TED \"demo\"\ntype Win3.EMAILPASSWORD_TED \"mail1234\"\n"
                       "press Win3.OK_TBUT\nanswer ok\nchoose Win1 105\nclose Win1\n");
    std::vector<std::string> env = SvcEnv(in);
    env.push_back("HL_KIT_SCRIPT=" + scriptFile);
    Outcome setup = RunProgram({kBin + "/relayd"}, in.demo, env, in.dir);
    ASSERT_EQ(setup.status, 0) << setup.output << setup.journal;
    ASSERT_TRUE(os::FileExists(in.At("$HLRELAY.PRO"))) << setup.journal;
}

// A failed delivery is logged once until the unit is delivered; each faulted run starts from a
// failure not yet told, as a first failure is, and from an empty log. A claim a killed pass left
// "sending" stays.
void SvcForgetFailures(const Install& in) {
    os::RemoveFile(in.At("RELAYD.LOG"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(in.At("host.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM work_unit_notices WHERE state = 'failed'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A run of a message-server build; the journal gets the log the run wrote.
Outcome SvcRelayRun(const Install& in, const std::vector<std::string>& argv, const std::string& script,
                    const std::vector<std::string>& faults) {
    std::string scriptFile = os::JoinPath(in.dir, "script.txt");
    os::WriteWholeFile(scriptFile, script);
    std::vector<std::string> env = SvcEnv(in);
    env.push_back("HL_KIT_SCRIPT=" + scriptFile);
    env.insert(env.end(), faults.begin(), faults.end());
    Outcome o = RunProgram(argv, in.demo, env, in.dir);
    o.journal += "log:\n" + ReadText(in.At("RELAYD.LOG"));
    return o;
}

Outcome SvcScheduledRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    return SvcRelayRun(in, {kBin + "/relayd", "/NTSCHEDULE"}, script, faults);
}

// The service, and relayd in its mode, poll every application at once on the kit's clock (each
// poll signs on to its application twice), and are stopped as their hidden window closes.
Launcher SvcServiceRun(std::vector<std::string> argv) {
    return [argv](const Install& in, const std::string& script, const std::vector<std::string>& faults) {
        std::vector<std::string> env = faults;
        env.push_back("HL_KIT_CLOCK=virtual");
        std::string polls = "advance 0\n";
        for (int panel = 0; panel < 4; ++panel) polls += "press GATEIN_SECTION_SIGNON.OK\n";
        return SvcRelayRun(in, argv, script + polls + "close Win1\n", env);
    };
}

// The unit's mail in demo's in-box: "mailed" once, "" not yet, "torn" twice or unreadable.
std::string SvcMailed(const Install& in) {
    mailstore::Store store(in.At("mail"));
    int found = 0;
    for (const std::string& id : store.MessageIds("demo")) {
        mailstore::Message mail;
        if (!store.Read("demo", id, mail)) return "torn";
        if (Has(mail.subject, kSvcUnit)) ++found;
    }
    return found == 0 ? "" : found == 1 ? "mailed" : "torn";
}

// A message log trimmed by age (the entries of yesterday and today kept): numbered entries of a
// long-gone day, then one of today.
const int kSvcLogLines = 300;

std::string SvcLogLine(int n) {
    char line[128];
    std::snprintf(line, sizeof line, "Jan 03 2000|01:00:00 PM|INFO|FIN|Entry %06d of an earlier pass\n", n);
    return line;
}

// Dated the day the road starts: still kept by a run past midnight.
std::string SvcTodayLine() {
    static const std::string line = [] {
        std::time_t now = std::time(nullptr);
        std::tm today{};
        localtime_r(&now, &today);
        char date[32];
        std::strftime(date, sizeof date, "%b %d %Y", &today);
        return std::string(date) + "|08:00:00 AM|INFO|FIN|Entry of today\n";
    }();
    return line;
}

void SvcFullLog(const Install& in) {
    std::string text;
    for (int n = 1; n <= kSvcLogLines; ++n) text += SvcLogLine(n);
    ASSERT_TRUE(os::WriteWholeFile(in.At("RELAYD.LOG"), text + SvcTodayLine()));
}

void SvcLogPrepare(const Install& in) {
    SvcRelayPrepare(in);
    for (const auto& [key, value] : {std::pair{"LogFileDayTrimEnabled", "Y"}, std::pair{"LogFileDayTrimAfter", "1"}})
        ASSERT_EQ(ParseWriteValueNoFail(in.At("DEMO.INI").c_str(), "MESSAGESERVER", key, value, nullptr), 0);
}

// The log as the trim leaves it: "" as it was, "trimmed" when only today's entry is left of the
// earlier ones, "torn" when an entry is cut, doubled or out of order.
std::string SvcTrimmedLog(const Install& in) {
    std::vector<std::string> lines;
    if (!os::ReadLines(in.At("RELAYD.LOG"), lines)) return "torn";
    int last = 0, today = 0;
    for (const std::string& line : lines) {
        if (std::count(line.begin(), line.end(), '|') != 4) return "torn";
        if (line + "\n" == SvcTodayLine()) ++today;
        size_t at = line.find("|Entry 0");
        if (at == std::string::npos) continue;
        int n = std::atoi(line.c_str() + at + 7);
        if (line + "\n" != SvcLogLine(n) || n != last + 1 || today) return "torn";
        last = n;
    }
    if (today != 1 || (last != 0 && last != kSvcLogLines)) return "torn";
    return last == 0 ? "trimmed" : "";
}

TEST(SaveRoads, MessageService) {
    const std::string told = "Work unit " + kSvcUnit + " could not be mailed to demo";
    RunRoad({"relayd /NTSCHEDULE: a work unit mailed", SvcScheduledRun, "*/mailboxes/demo/*", Script(""), nullptr, told,
             SvcMailed, {}, "mailed", SvcRelayPrepare, false, false, SvcForgetFailures});
    // Each application's poll trims the log: the second one's trim is the first one's retry.
    RunRoad({"relayd /NTSCHEDULE: the message log trimmed", SvcScheduledRun, "*RELAYD.LOG*", Script(""), nullptr,
             "The message log could not be trimmed", SvcTrimmedLog, {}, "trimmed", SvcLogPrepare, false, false, SvcFullLog});
}

TEST(SaveRoads, MessageServiceModes) {
    const std::string told = "Work unit " + kSvcUnit + " could not be mailed to demo";
    RunRoad({"relaysvc: a work unit mailed", SvcServiceRun({kBin + "/relaysvc"}), "*/mailboxes/demo/*", Script(""), nullptr,
             told, SvcMailed, {}, "mailed", SvcRelayPrepare, false, false, SvcForgetFailures});
    RunRoad({"relayd /NTSERVICE: a work unit mailed", SvcServiceRun({kBin + "/relayd", "/NTSERVICE"}), "*/mailboxes/demo/*",
             Script(""), nullptr, told, SvcMailed, {}, "mailed", SvcRelayPrepare, false, false, SvcForgetFailures});
}

// mailuser: the display name is the script's first line, the password on standard input; the
// journal gets what the tool said.
Outcome SvcMailUserRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string displayName = script.substr(0, script.find('\n'));
    std::string password = os::JoinPath(in.dir, "password.txt");
    os::WriteWholeFile(password, "mail5678\n");
    Outcome o = RunProgram({"/bin/sh", "-c", "exec \"$0\" \"$1\" demo \"$2\" < \"$3\"", kBin + "/mailuser", in.At("mail"),
                            displayName, password},
                           in.demo, faults, in.dir);
    o.journal = o.output;
    return o;
}

void SvcMailUserPrepare(const Install& in) {
    mailstore::Store store(in.At("mail"));
    ASSERT_TRUE(store.AddUser("clerk", "Clerk", "clerk123"));
    ASSERT_TRUE(store.AddUser("demo", "v0", "mail1234"));
}

// demo's display name in the users file, "torn" when the file cannot be read or lost a user.
std::string SvcMailUserName(const Install& in) {
    mailstore::Store store(in.At("mail"));
    std::vector<mailstore::AddressEntry> book = store.AddressBook();
    if (book.size() != 2) return "torn";
    for (const mailstore::AddressEntry& e : book)
        if (e.userId == "demo") return e.displayName;
    return "torn";
}

TEST(SaveRoads, MailUsers) {
    Road road{"mailuser: a user replaced", SvcMailUserRun, "*/mail/*users*", [](const std::string& v) { return v + "\n"; }, nullptr,
              "mailuser: cannot add user demo", SvcMailUserName, {}, "", SvcMailUserPrepare};
    road.failedStatus = 1;
    RunRoad(road);
}

}  // namespace

namespace {

using namespace saves;

// panelcc, the resource compiler rclaunch starts (and does not wait for): a script whose one
// string carries the value (the script's first line) compiled into ROADS.DAT; the journal gets
// what the compiler said.
Outcome SvcCompileRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string source = os::JoinPath(in.dir, "roads.rc");
    os::WriteWholeFile(source, "module roads\nstring Greeting { text = \"" + script.substr(0, script.find('\n')) + "\" }\n");
    Outcome o = RunProgram({kBin + "/panelcc", source, "-o", in.At("ROADS.DAT")}, in.demo, faults, in.dir);
    o.journal = o.output;
    return o;
}

// The compiled string, "" before the first compile, "torn" when the library cannot be read.
std::string SvcCompiled(const Install& in) {
    std::string bytes, error;
    if (!os::FileExists(in.At("ROADS.DAT"))) return "";
    kitres::Library library;
    if (!os::ReadWholeFile(in.At("ROADS.DAT"), bytes) || !kitres::ReadLibrary(bytes, library, error) ||
        library.resources.size() != 1)
        return "torn";
    const kitres::Value* text = library.resources.front().Attr("text");
    return text ? text->text : "torn";
}

TEST(SaveRoads, ResourceCompiler) {
    Road road{"panelcc (rclaunch's compiler): a script compiled", SvcCompileRun, "*ROADS.DAT*",
              [](const std::string& v) { return v + "\n"; }, nullptr, "cannot write", SvcCompiled};
    road.failedStatus = 1;
    RunRoad(road);
}

}  // namespace

namespace {

using namespace saves;

// The mail libraries as their callers use them, driven by pstdrive (each command prints the
// status the library answered): a scenario of one logon and the road's commands, on a store with
// the user "demo" and one message in the in-box.
Launcher SvcMailRun(const std::string& library) {
    return [library](const Install& in, const std::string& script, const std::vector<std::string>& faults) {
        std::string scenario = os::JoinPath(in.dir, "scenario.txt");
        os::WriteWholeFile(scenario, "logon demo mail1234\n" + script.substr(0, script.find("note retry\n")) + "logoff\n");
        std::vector<std::string> env = {"HL_MAPI_STORE=" + in.At("mail"), "HL_VIM_STORE=" + in.At("mail"),
                                        "HL_PATH=" + in.demo};
        env.insert(env.end(), faults.begin(), faults.end());
        Outcome o = RunProgram({kBin + "/pstdrive", library, scenario}, in.demo, env, in.dir);
        o.journal = o.output;
        return o;
    };
}

// The in-box's first message, sent as the libraries' callers send one.
void SvcMailPrepare(const Install& in) {
    ASSERT_TRUE(mailstore::Store(in.At("mail")).AddUser("demo", "Demo User", "mail1234"));
    Outcome sent = SvcMailRun("PSTMAPI.DLL")(in, "send to=demo subject=v0 text=hello\n", {});
    ASSERT_TRUE(Has(sent.output, "send 0")) << sent.output;
}

// The highest "v<n>" subject in demo's in-box, "torn" when a message cannot be read.
std::string SvcLatestSent(const Install& in) {
    static const std::regex kValue("\\bv([0-9]+)\\b");
    mailstore::Store store(in.At("mail"));
    int latest = -1;
    for (const std::string& id : store.MessageIds("demo")) {
        mailstore::Message mail;
        std::smatch found;
        if (!store.Read("demo", id, mail) || !std::regex_search(mail.subject, found, kValue)) return "torn";
        latest = std::max(latest, std::stoi(found[1]));
    }
    return latest < 0 ? "torn" : "v" + std::to_string(latest);
}

// The first message: "read", "" unread, "torn" when it cannot be read.
std::string SvcFirstRead(const Install& in) {
    mailstore::Store store(in.At("mail"));
    std::vector<std::string> ids = store.MessageIds("demo");
    mailstore::Message mail;
    if (ids.size() != 1 || !store.Read("demo", ids.front(), mail)) return "torn";
    return mail.unread ? "" : "read";
}

void SvcMarkUnread(const Install& in) {
    mailstore::Store store(in.At("mail"));
    std::vector<std::string> ids = store.MessageIds("demo");
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_TRUE(store.SetUnread("demo", ids.front(), true));
}

// A message with an attachment in the in-box, and an earlier copy of the attachment where the
// road saves it.
const std::string kSvcAttachment = "attachment bytes\n";

void SvcAttachmentPrepare(const Install& in) {
    ASSERT_TRUE(mailstore::Store(in.At("mail")).AddUser("demo", "Demo User", "mail1234"));
    ASSERT_TRUE(os::WriteWholeFile(in.At("payload.txt"), kSvcAttachment));
    Outcome sent = SvcMailRun("PSTMAPI.DLL")(in, "send to=demo subject=v0 text=hello attach=payload.txt\n", {});
    ASSERT_TRUE(Has(sent.output, "send 0")) << sent.output;
}

void SvcEarlierCopy(const Install& in) { ASSERT_TRUE(os::WriteWholeFile(in.At("saved.txt"), "earlier copy\n")); }

// The saved attachment: "" the earlier copy, "saved" the attachment, "torn" anything else.
std::string SvcSavedAttachment(const Install& in) {
    std::string text = ReadText(in.At("saved.txt"));
    return text == "earlier copy\n" ? "" : text == kSvcAttachment ? "saved" : "torn";
}

// Sending, marking read and saving an attachment through a library, told by the status it answers
// for a file that cannot be written.
void SvcMailRoads(const std::string& library, const std::string& failed, const std::string& notSaved) {
    RunRoad({"pstdrive " + library + ": attachment saved", SvcMailRun(library), "*saved.txt*",
             Script("list\nattachment 1 0 saved.txt\n"), nullptr, "attachment " + notSaved, SvcSavedAttachment,
             {"attachment 0"}, "saved", SvcAttachmentPrepare, false, false, SvcEarlierCopy});
    RunRoad({"pstdrive " + library + ": send", SvcMailRun(library), "*/mailboxes/demo/*",
             [](const std::string& v) { return "send to=demo subject=" + v + " text=hello\n"; }, nullptr, "send " + failed,
             SvcLatestSent, {"send 0"}, "", SvcMailPrepare});
    RunRoad({"pstdrive " + library + ": read", SvcMailRun(library), "*/mailboxes/demo/*", Script("list\nread 1\n"), nullptr,
             "read " + failed, SvcFirstRead, {"read 0"}, "read", SvcMailPrepare, false, false, SvcMarkUnread});
}

TEST(SaveRoads, MailLibraries) { SvcMailRoads("PSTMAPI.DLL", "11", "16"); }

TEST(SaveRoads, MailLibrariesVim) { SvcMailRoads("PSTVIM.DLL", "14", "14"); }

}  // namespace
