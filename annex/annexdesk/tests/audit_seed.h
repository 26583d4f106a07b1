// Test helper: puts attachments on the attachments host program through a console connection,
// and the list of stored ids that its id query (function code 19) answers.
#pragma once

#include <string>
#include <vector>

#include "annex/annexdesk/anxdsk.h"
#include "platform/os/os.h"

namespace annexdesk_test {

// Stores `files` small attachments (object ids 00000001 on, on a fresh host), then the id list
// answered to the id query: the given 8-character ids. True when every transaction succeeded.
inline bool SeedStoredIds(AnnexConnection* connection, const std::string& dir, int files,
                          const std::vector<std::string>& ids) {
    std::string path = os::JoinPath(dir, "seed.tmp");
    for (int i = 1; i <= files; ++i) {
        if (!os::WriteWholeFile(path, "attachment " + std::to_string(i) + "\n")) return false;
        if (ANXDSK_ArchiveATSSFile(connection, ("SEED" + std::to_string(i)).c_str(), path.c_str(), nullptr) != 0)
            return false;
    }
    std::string list;
    for (const auto& id : ids) list += id;
    bool ok = os::WriteWholeFile(path, list) &&
              ANXDSK_ArchiveATSSFile(connection, "00000000", path.c_str(), nullptr) == 0;
    os::RemoveFile(path);
    return ok;
}

}  // namespace annexdesk_test
