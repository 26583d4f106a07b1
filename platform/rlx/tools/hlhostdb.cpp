// hlhostdb: builds a host database from SQL scripts, and sets or hashes user passwords, so that
// no fixture has to hold a password in the clear.
//   hlhostdb <database> <script.sql>...        run the scripts against the database
//   hlhostdb <database> --password <user>      read a password from standard input and store its hash
//   hlhostdb --hash <user>                     read a password from standard input and print the
//                                              users row that stores its hash
//   hlhostdb --profiles <accounts> <folder>    write "<user>.PRO" into the folder for every
//                                              "<user> <password>" line of a demo accounts file
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include "utilbox/prof.h"
#include "platform/os/usage.h"

namespace {

const char kUsage[] =
    "usage: hlhostdb <database> <script.sql>...\n"
    "       hlhostdb <database> --password <user>   (password on standard input)\n"
    "       hlhostdb --hash <user>                  (password on standard input)\n"
    "       hlhostdb --profiles <accounts> <folder>\n";

int S_Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

std::string S_ReadPassword() {
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

// A signed-on user's profile as the desktop would save it: [DESKTOP] "USERID" and "PASSWORD",
// the INI file "<user>.INI", enciphered under the password into "<folder>/<user>.PRO".
bool S_WriteProfile(const std::string& user, const std::string& password, const std::string& folder) {
    _ProfileRec* profile = nullptr;
    if (ProfCreateProfile(&profile) != PROF_DONE) return false;
    std::string file = os::JoinPath(folder, user + ".PRO");
    bool ok = ProfSetUserId(profile, user.c_str()) == PROF_DONE && ProfSetPassword(profile, password.c_str()) == PROF_DONE &&
              ProfSetINIFile(profile, (user + ".INI").c_str()) == PROF_DONE &&
              ProfSetProfileFile(profile, file.c_str()) == PROF_DONE && ProfSetEncryptEnable(profile, 1) == PROF_DONE &&
              ProfAddVar(profile, "DESKTOP", "USERID", user.c_str()) == PROF_DONE &&
              ProfAddVar(profile, "DESKTOP", "PASSWORD", password.c_str()) == PROF_DONE &&
              ProfSaveProfileFile(profile) == PROF_DONE;
    ProfDestroyProfile(&profile);
    return ok;
}

int S_WriteProfiles(const char* accounts, const char* folder) {
    std::vector<std::string> lines;
    if (!os::ReadLines(accounts, lines)) {
        std::fprintf(stderr, "hlhostdb: cannot read %s\n", accounts);
        return 1;
    }
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '#') continue;
        size_t blank = line.find(' ');
        std::string user = rlx::Upper(line.substr(0, blank));
        std::string password = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (!os::IsSafeName(user, 8) || password.empty() || password.size() > 8) {
            std::fprintf(stderr, "hlhostdb: bad account line for %s\n", user.c_str());
            return 1;
        }
        if (!S_WriteProfile(user, password, folder)) {
            std::fprintf(stderr, "hlhostdb: cannot write the profile of %s\n", user.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    try {
        if (argc == 3 && std::string(argv[1]) == "--hash") {
            std::string user = argv[2];
            if (user.empty() || user.size() > 8 || user.find('\'') != std::string::npos) return S_Usage();
            std::printf("INSERT INTO users(user_id, password_salt, password_hash, iterations) VALUES('%s', %s);\n",
                        rlx::Upper(user).c_str(), rlx::HashPasswordForFixture(S_ReadPassword()).c_str());
            return 0;
        }
        if (argc == 4 && std::string(argv[1]) == "--profiles") return S_WriteProfiles(argv[2], argv[3]);
        if (argc < 3) return S_Usage();
        rlx::SetHostDatabasePath(argv[1]);
        if (std::string(argv[2]) == "--password") {
            if (argc != 4) return S_Usage();
            rlx::SetUserPassword(argv[3], S_ReadPassword());
            return 0;
        }
        for (int i = 2; i < argc; ++i) {
            std::string sql;
            if (!os::ReadWholeFile(argv[i], sql)) {
                std::fprintf(stderr, "hlhostdb: cannot read %s\n", argv[i]);
                return 1;
            }
            rlx::RunHostScript(sql);
        }
        rlx::CloseHostDb();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hlhostdb: %s\n", e.what());
        return 1;
    }
}
