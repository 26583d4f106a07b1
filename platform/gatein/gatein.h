// The sign-on library GATEIN: the desktop sign-on, section and server sign-on panels, and the
// credentials checked against the host behind the transaction interface. A zero result means that
// the user cancelled or the check failed; entered values land in the named profile section.
// Panels are windows of the resource module "SIGNON" (SIGNON.DAT, from signon.rc), answered from
// the kit's interaction script; a panel the script leaves unanswered takes OK with the values the
// profile holds only when they have not just been refused, and cancels otherwise.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "utilbox/prof.h"

int GATEIN_LibInit();
// Nonzero when [DESKTOP] "USERID" and "PASSWORD" of the profile are a valid host sign-on.
int GATEIN_VerifyDesktop(_ProfileRec* profile, int unused);
// Nonzero when the user id and password are a valid host sign-on. Callers holding addresses of the texts pass the texts.
// An expired password is refused with the profile's message asking for a new one.
int GATEIN_ValidateDesktopSecurity(_ProfileRec* profile, const char* userId, const char* password);
// Replaces the desktop user's password at the host by the new one typed on the desktop panel (an
// expired old password is accepted for it). Nonzero when done: [DESKTOP] "PASSWORD" and
// "NEWPASSWORD" then hold the new password, while the profile's own password stays the old one,
// which "<USER>.PRO" is enciphered under until it is saved again. Refused: the profile's message
// says why, and [DESKTOP] "NEWPASSWORD" is removed.
int GATEIN_ChangeDesktopPassword(_ProfileRec* profile, const char* userId, const char* password, const char* newPassword);
// Shows a sign-on panel (its name first): "GATEIN_DESKTOP_1" fills [section] "USERID", "PASSWORD"
// and "NEWPASSWORD"; "GATEIN_SERVER_SIGNON_1" fills [section] "SERVERUID", "SERVERPWD" and
// "SERVERNPWD". The message says why the panel is shown again.
int GATEIN_ProcessPanel(const char* panel, _ProfileRec* profile, const char* section, const char* message,
                        const char* completeName, int unused1, int unused2);
// Collects a section's credentials: with rlxSection 1 the host session's ("RLXUserid"/"RLXPassword",
// typed values also becoming "SERVERUID"/"SERVERPWD" of its server section), otherwise
// "STABUID"/"STABPWD", or "FEUID"/"FEPWD"/"FENEWPWD" when the section holds front-end values.
// Without panels, or with a panel nobody answers, it accepts what the profile already holds.
int GATEIN_SectionSignon(_ProfileRec* profile, const char* section, int rlxSection, const char* completeName,
                         int unused1, int panels, int unused2, int unused3);
// Asks again for the front-end values of an application after a refused logon; the last two
// arguments may be left out.
int GATEIN_ReSignon(_ProfileRec* profile, const char* logicalName, const char* completeName, const char* message,
                    int unused = 0, int passwordRetry = 0);
// With a user id and password (a temporary profile): checks them and fills every application's
// credentials and [WORKFLOW] "EmailUserID". With null user id and password (a program's start-up):
// asks the desktop panel under the title (up to three refused attempts), checks the user, loads
// "<USER>.PRO" and sets the profile's user id, password, INI file and profile file.
int GATEIN_DesktopSignon(_ProfileRec* profile, const char* userId, const char* password, const char* title);
// Checks the sign-on and makes the user's INI file the profile's. When the profile already names a
// run-time file by a bare name beginning with "$" ("$HLTEMP.INI"), that file is built as a copy of
// "<user id>.INI" in a private folder and becomes the profile's INI file. When the host itself
// could not check the pair (its database busy or out of reach), *hostFailed is set: the pair was
// not refused.
int GATEIN_CreateRunTimeINI(_ProfileRec* profile, const char* userId, const char* password, int* hostFailed = nullptr);
// Shows the profile's error message as the sign-on message of an application.
int GATEIN_DisplaySignonMessages(_ProfileRec* profile, const char* completeName);

namespace gatein {

// A C++ hook for unit tests: the next panel of that name is answered OK with the values
// (profile variable -> text) or cancelled, before any window is shown.
void ScriptPanel(const std::string& panel, bool ok, const std::map<std::string, std::string>& values = {});
void ClearPanelScript();
// Panels shown, their answers and sign-on messages, oldest first; never a password. Each line is
// also written to the kit's journal with the prefix "gatein ".
std::vector<std::string> Journal();
void ClearJournal();

}  // namespace gatein
