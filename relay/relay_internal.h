// What the message server's files share inside the program: its main window, the clock it runs on
// and the closing of the main window after a shutdown.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace relay {

// The server's main window: the one RELAY_BindMainWin or RELAY_ReadSettings was given, else the
// desktop's main window.
void* MainWindow();
void SetMainWindow(void* window);
// Whether the kit runs on the wall clock (the poll's pause then takes real time).
bool UsesWallClock();
void SetWallClock(bool wall);
// Whether the run is unattended (the service, the service-like and the scheduled modes): nobody is
// there to answer, so the run never opens a window; what it would ask or tell goes to the log.
bool Unattended();
void SetUnattended(bool unattended);
// Closes the main window once (a shutdown of every application); the event loop then ends.
void CloseMainWindow(void* window);

// The date field of a message-log line ("Dec 05 2026") for a day, and the texts of the day of now
// and the days before it (at most 365 back), oldest first; false when a date cannot be formed.
std::string LogDateText(const std::tm& day);
bool LogDateTexts(int days, std::time_t now, std::vector<std::string>* texts);

// Where the user's settings are saved: "<user>.INI" along HL_PATH, else a new empty one beside
// "hl.ini", else in the current directory; "" when none can be made (or the user id cannot be a
// file name).
std::string SettingsFileForSaving(const char* userId);

// Whether the settings line of a text entry (RELAY_ATTR_SERVERNAME, _POSTOFFICE, _WORKER) holds the
// text whole as the settings file writes it; other kinds are always true.
bool TextSettingFits(int kind, const char* text);

// The key of the stored credentials: HL_RELAY_CREDENTIALS_KEY (its first 8 characters), else the
// installation's default.
std::string CredentialsKey();
// Writes "$HLRELAY.PRO" and the signed-on profile: 1 written, 0 nothing to store (no signed-on
// credentials), -1 when a file could not be written.
int StoreCredentials(void* window);

// Shows an alert of the kind (ALRTW_INFO, ALRTW_WARNING) with the text; the answer. An unattended
// run writes the text to the message log instead and answers OK.
int Alert(int kind, const char* text);
// The stop event of the service build (null in the window build): 1 signalled, 0 not, -1 when it
// cannot be tested.
int TestStopEvent();

// The first object named so below root, depth first; null when none.
void* FindWidget(void* root, const char* name);
// Help of the main window's menu.
void ShowHelp(void* window);

}  // namespace relay
