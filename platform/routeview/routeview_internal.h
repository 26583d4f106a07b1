// ROUTEVIEW's own records shared by its files: the desktop's workflow information per main
// window and the journal of what would have been shown.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct RouteviewGlobalInfoRec {
    void* mainWindow = nullptr;
    long serial = 0;                 // order of making
    std::string iniFile;
    std::string inboxPollSeconds;
    // Mail settings of [WORKFLOW]: attributes 0 protocol, 1 post office, 2 in-box name.
    std::string emailProtocol, emailPostOffice, emailInboxName;
    int mailSession = 0;             // the session the mail user last told (0: none)
};

namespace routeview {

std::recursive_mutex& GlobalMutex();
// Records by main window, oldest first; each is freed only by its own termination.
std::map<void*, std::vector<RouteviewGlobalInfoRec*>>& Globals();
// The window's newest record, else the newest of all (a dialog of the main window); null when none.
RouteviewGlobalInfoRec* CurrentGlobal(void* mainWindow);
void S_Journal(const std::string& line);

}  // namespace routeview
