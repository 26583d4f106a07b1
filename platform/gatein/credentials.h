// Credentials checked against the host, and the pairs the host has just refused: a panel nobody
// answers never offers a refused pair again.
#pragma once

#include <string>

#include "utilbox/prof.h"

namespace gatein {

// True when the host accepts the pair; otherwise the host's reason in message (when given).
bool CheckCredentials(const std::string& userId, const std::string& password, std::string* message = nullptr);
// True when the host refused this pair since it was last accepted.
bool WasRefused(const std::string& userId, const std::string& password);
// The trimmed value of a profile variable ("" when absent).
std::string Value(_ProfileRec* profile, const std::string& section, const std::string& variable);

}  // namespace gatein
