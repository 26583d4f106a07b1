// mailuser: adds a user to a mail store, or replaces one. The password is read from the first line
// of standard input, so it never shows in a process list or a shell history.
//   mailuser <store folder> <user id> <display name>   (password on standard input)
#include "platform/mail/store/mailstore.h"

#include <iostream>
#include <string>
#include "platform/os/usage.h"

namespace {
const char kUsage[] = "usage: mailuser <store folder> <user id> <display name>  (password on standard input)\n";
}

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    if (argc != 4) {
        std::cerr << kUsage;
        return 2;
    }
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (!mailstore::Store(argv[1]).AddUser(argv[2], argv[3], password)) {
        std::cerr << "mailuser: cannot add user " << argv[2] << " to " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
