// Listing actions the host carries out on the entries a request lists (listing_actions.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/rlx/internal.h"

namespace rlx {

struct ListingActionResult {
    int status = 0;                  // 0 done, LISTING_ACTION_REFUSED refused (nothing changed)
    std::vector<Message> messages;   // the global messages of the answer
};

// Runs action code on the suspense entries of keys (each the six key parts joined by "|").
ListingActionResult RunSuspenseAction(const std::string& code, const std::vector<std::string>& keys);

}  // namespace rlx
