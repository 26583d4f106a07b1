// Helpers shared by the console's operations on the attachments database (archc*.cpp).
#pragma once

#include <string>

#include "annex/annexdesk/archc.h"

namespace archc {

// Opens the operation's record: module "ARCH", source "archc", heading its own chain.
void Enter(ElogRecord* rec, const char* function, const char* doing);
// The identifier's ATSS file object id on the attachments database; "00000000" when it has none.
std::string ATSSFileId(AnnexConnection* connection, const char* identifier, ElogRecord* rec);
// Empties the connection's work file list (creating it when missing); fails with `code`.
void FreshWorkList(AnnexConnection* connection, int code, ElogRecord* rec);
// The full path of the identifier's ".log" file in the working directory; fails with 383.
std::string LocalLogPath(const char* identifier, ElogRecord* rec);
void Remove(const std::string& path);

}  // namespace archc
