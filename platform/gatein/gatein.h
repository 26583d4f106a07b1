// The sign-on library GATEIN: the desktop sign-on, section and server sign-on panels, and the
// credentials checked against the host behind the transaction interface. A zero result means that
// the user cancelled or the check failed; entered values land in the named profile section.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "utilbox/prof.h"

int GATEIN_LibInit();
// Nonzero when [DESKTOP] "USERID" and "PASSWORD" of the profile are a valid host sign-on.
int GATEIN_VerifyDesktop(_ProfileRec* profile, int unused);
// Nonzero when the user id and password are a valid host sign-on.
int GATEIN_ValidateDesktopSecurity(_ProfileRec* profile, char** userId, char** password);
// Shows a sign-on panel: "GATEIN_DESKTOP_1" fills [section] "USERID" and "PASSWORD";
// "GATEIN_SERVER_SIGNON_1" fills [section] "SERVERUID", "SERVERPWD" and "SERVERNPWD".
int GATEIN_ProcessPanel(const char* panel, _ProfileRec* profile, const char* section, const char* message,
                        const char* completeName, int unused1, int unused2);
// Collects a section's credentials: with rlxSection 1 "RLXUserid"/"RLXPassword", otherwise
// "STABUID"/"STABPWD", or "FEUID"/"FEPWD"/"FENEWPWD" when the section holds front-end values.
int GATEIN_SectionSignon(_ProfileRec* profile, const char* section, int rlxSection, const char* completeName,
                         int unused1, int panels, int unused2, int unused3);
// Asks again for the front-end values of an application after a refused logon.
int GATEIN_ReSignon(_ProfileRec* profile, const char* logicalName, const char* completeName, const char* message,
                    int unused, int passwordRetry);
// Signs a (temporary) profile on: fills every application's credentials and [WORKFLOW] values.
int GATEIN_DesktopSignon(_ProfileRec* profile, const char* userId, const char* password, int unused);
// Makes "<user id>.INI" (found along HL_PATH) the profile's INI file after checking the sign-on.
int GATEIN_CreateRunTimeINI(_ProfileRec* profile, const char* userId, const char* password);
// Shows the profile's error message as the sign-on message of an application.
int GATEIN_DisplaySignonMessages(_ProfileRec* profile, const char* completeName);

namespace gatein {

// Until the GUI kit answers panels from its interaction script, tests and scripts answer them
// here: the next panel of that name is answered OK with the values (variable -> text) or cancelled.
void ScriptPanel(const std::string& panel, bool ok, const std::map<std::string, std::string>& values = {});
void ClearPanelScript();
// Panels shown and sign-on messages displayed, oldest first ("panel: <name>", "message: <text>").
std::vector<std::string> Journal();
void ClearJournal();

}  // namespace gatein
