// What the attachments server's save roads share: annexd's sign-on (the desktop, the host session
// twice, the Notes ID's password), its launcher, and the Notes ID it signs on with.
#pragma once

#include "tests/e2e/saves/roads.h"

namespace saves::annex {

// sha256("secret"): the Notes ID file's password.
inline const std::string kAnnexNotesId =
    "UserName=CN=Clerk One/OU=Claims/O=Acme\n"
    "PasswordSHA256=2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b\n";
inline const std::string kAnnexPanel =
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n";
inline const std::string kAnnexSignOn =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n" +
    kAnnexPanel + kAnnexPanel + "type LoginWin.Password \"secret\"\npress LoginWin.OK\n";

inline Outcome AnnexRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string scriptFile = os::JoinPath(in.dir, "script.txt");
    os::WriteWholeFile(scriptFile, kAnnexSignOn + script + "close Win1\nanswer yes\n");
    std::vector<std::string> env = {"HL_PATH=" + in.demo + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
                                    "HL_KIT_SCRIPT=" + scriptFile, "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt"),
                                    "HL_HOSTDB=" + in.At("host.db"), "HL_NOTES_DATA=" + in.At("notesdata"),
                                    "HL_NETPORT_BIND=127.0.0.1", "HL_NETPORT_LOCAL_IP=127.0.0.1", "TEMP=" + in.dir,
                                    "HL_DRIVES=" + os::JoinPath(in.dir, "drives")};
    env.insert(env.end(), faults.begin(), faults.end());
    return RunProgram({kBin + "/annexd"}, in.demo, env, in.dir);
}

inline void AnnexPrepare(const Install& in) { os::WriteWholeFile(in.At("notesdata/user.id"), kAnnexNotesId); }

}  // namespace saves::annex
