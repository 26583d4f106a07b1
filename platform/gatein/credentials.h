// Credentials checked against the host, and the pairs the host has just refused: a panel nobody
// answers never offers a refused pair again.
#pragma once

#include <string>

#include "utilbox/prof.h"

namespace gatein {

// True when the host accepts the pair; otherwise the host's reason in message (when given). With
// expired, a right password whose time is over counts as accepted and sets *expired. When the host
// itself failed (its database could not be read or written), *hostFailed is set: the pair was not
// refused, and it is not remembered as refused.
bool CheckCredentials(const std::string& userId, const std::string& password, std::string* message = nullptr,
                      bool* expired = nullptr, bool* hostFailed = nullptr);
// The sign-on panel's message for a failed check: a refusal with the host's reason, or the host's
// own failure said as such, so that a right password is not taken for a wrong one.
std::string FailedSignonMessage(const std::string& reason, bool hostFailed);
// Replaces the user's password at the host when the new one is acceptable (1 to 8 characters, no
// blank, not the old one); otherwise the reason in message.
bool ChangePassword(const std::string& userId, const std::string& oldPassword, const std::string& newPassword,
                    std::string* message);
// True when the host refused this pair since it was last accepted.
bool WasRefused(const std::string& userId, const std::string& password);
// The trimmed value of a profile variable ("" when absent).
std::string Value(_ProfileRec* profile, const std::string& section, const std::string& variable);

}  // namespace gatein
