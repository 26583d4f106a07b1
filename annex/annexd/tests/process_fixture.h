// What the process tests of the attachments server share: a free loopback port, a Notes data
// directory holding the claims database, and a bounded wait for a line of a log file.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/notes/notesdb.h"
#include "platform/os/os.h"

namespace annextest {

// A port of 127.0.0.1 that was free a moment ago.
inline uint16_t FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

// "<dir>/notesdata" holding the local database "apps\claims1.nsf" (title "Claims"); its path.
inline std::string MakeClaimsNotesData(const std::string& dir) {
    std::string notesDir = os::JoinPath(dir, "notesdata");
    notes::SetDataRoot(notesDir);
    std::unique_ptr<notes::Database> db;
    EXPECT_EQ(notes::Database::Create(notes::DatabaseFile("", "apps\\claims1.nsf"), "Claims", db), notes::Result::Ok);
    db.reset();
    notes::SetDataRoot("");
    return notesDir;
}

// Waits (at most 10 s) until the file holds the text; `gone` is asked between tries and ends the
// wait early (a process that ended).
template <typename Gone>
bool WaitForFileText(const std::string& path, const std::string& wanted, Gone gone) {
    for (int i = 0; i < 500; ++i) {
        std::string text;
        os::ReadWholeFile(path, text);
        if (text.find(wanted) != std::string::npos) return true;
        if (gone()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace annextest
