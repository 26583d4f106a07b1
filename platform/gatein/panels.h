// GATEIN's sign-on panels: shown as windows of the resource module "SIGNON" (SIGNON.DAT) and
// answered from the kit's interaction script, or from a queued answer of the C++ test hook.
// A panel the script leaves unanswered takes the default answer its caller decides.
#pragma once

#include <string>

#include "utilbox/prof.h"

namespace gatein {

struct PanelRequest {
    std::string panel;                    // resource name, also the journal's name
    std::string title;                    // window title; empty keeps the resource's
    std::string message;                  // why the panel is asked (again)
    std::string application;              // the application it signs on to
    std::string section;                  // profile section the values go to
    std::string userVar, passwordVar, newPasswordVar;   // profile variables; empty: no such field
    std::string shownUserId;              // the user id the panel shows when it opens
    bool defaultOk = false;               // the answer when nobody answers the panel
};

enum class PanelAnswer { Ok, Cancel };

// Shows the panel and writes what was typed (non-empty fields) into the profile on OK. A password
// typed into the panel never reaches a journal and is cleared from the window before it closes.
PanelAnswer ShowPanel(_ProfileRec* profile, const PanelRequest& request);

// GATEIN's journal: kept in memory (gatein::Journal) and written to the kit's journal.
void JournalLine(const std::string& line);

}  // namespace gatein
