// hlhostdb: builds a host database from SQL scripts, and sets or hashes user passwords, so that
// no fixture has to hold a password in the clear.
//   hlhostdb <database> <script.sql>...        run the scripts against the database
//   hlhostdb <database> --password <user>      read a password from standard input and store its hash
//   hlhostdb --hash <user>                     read a password from standard input and print the
//                                              users row that stores its hash
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/os/os.h"
#include "platform/rlx/host.h"

namespace {

int S_Usage() {
    std::fprintf(stderr,
                 "usage: hlhostdb <database> <script.sql>...\n"
                 "       hlhostdb <database> --password <user>   (password on standard input)\n"
                 "       hlhostdb --hash <user>                  (password on standard input)\n");
    return 2;
}

std::string S_ReadPassword() {
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--hash") {
            std::string user = argv[2];
            if (user.empty() || user.size() > 8 || user.find('\'') != std::string::npos) return S_Usage();
            std::printf("INSERT INTO users(user_id, password_salt, password_hash, iterations) VALUES('%s', %s);\n",
                        rlx::Upper(user).c_str(), rlx::HashPasswordForFixture(S_ReadPassword()).c_str());
            return 0;
        }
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
