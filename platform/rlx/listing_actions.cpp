// Listing actions on suspense-file entries: a request of type "3" whose code is a row of
// suspense_actions gives every listed entry that row's new status, all of them or none. An entry
// the host does not hold, or one whose status the action refuses, refuses the whole request with a
// global message and changes nothing. Codes without a row are refused as not available.
#include <sstream>

#include "platform/rlx/listing_actions.h"

namespace rlx {

namespace {

std::string S_MessageText(const std::string& code, const std::string& fallback) {
    Statement st(HostDb(), "SELECT message_text FROM host_messages WHERE message_code = ?");
    st.Bind(1, code);
    return st.Step() ? st.Text(0) : fallback;
}

// The entry numbers of a key given as its six parts joined by "|" (the organisation part is
// whatever the entry holds); 0 when the host holds no such entry.
long long S_EntryOf(const std::string& key) {
    Statement st(HostDb(), "SELECT entry_no, doc_key FROM suspense WHERE doc_key >= ? AND doc_key < ? ORDER BY entry_no");
    st.Bind(1, key + "|").Bind(2, key + "}");
    while (st.Step()) {
        std::string tail = st.Text(1).substr(key.size() + 1);
        if (tail.find('|') == std::string::npos) return st.Int(0);
    }
    return 0;
}

std::string S_Status(long long entry) {
    Statement st(HostDb(), "SELECT value FROM suspense_values WHERE entry_no = ? AND field_name = 'STATUS'");
    st.Bind(1, entry);
    return st.Step() ? TrimRight(st.Text(0)) : std::string();
}

bool S_Refuses(const std::string& refused, const std::string& status) {
    std::istringstream words(refused);
    for (std::string word; words >> word;)
        if (word == status) return true;
    return false;
}

}  // namespace

ListingActionResult RunSuspenseAction(const std::string& code, const std::vector<std::string>& keys) {
    std::string newStatus, refused, messageCode;
    {
        Statement row(HostDb(), "SELECT new_status, refused_status, message_code FROM suspense_actions WHERE code = ?");
        row.Bind(1, code);
        if (!row.Step())
            return {LISTING_ACTION_REFUSED, {{"LST0099", "ACTION " + code + " IS NOT AVAILABLE ON THIS HOST; NOTHING WAS CHANGED"}}};
        newStatus = row.Text(0), refused = row.Text(1), messageCode = row.Text(2);
    }
    if (keys.empty()) return {LISTING_ACTION_REFUSED, {{"LST0098", "NO ENTRIES WERE LISTED FOR ACTION " + code}}};
    std::vector<long long> entries;
    for (const std::string& key : keys) {
        long long entry = S_EntryOf(key);
        if (entry == 0) return {LISTING_ACTION_REFUSED, {{"LST0097", "ENTRY " + key + " IS NOT IN THE SUSPENSE FILE"}}};
        if (S_Refuses(refused, S_Status(entry)))
            return {LISTING_ACTION_REFUSED, {{messageCode, S_MessageText(messageCode, "THE ACTION IS REFUSED FOR " + key)}}};
        entries.push_back(entry);
    }
    WriteTransaction write;
    for (long long entry : entries) {
        Statement set(HostDb(),
                      "INSERT INTO suspense_values(entry_no, field_name, value) VALUES(?, 'STATUS', ?) "
                      "ON CONFLICT(entry_no, field_name) DO UPDATE SET value = excluded.value");
        set.Bind(1, entry).Bind(2, newStatus);
        set.Run();
    }
    write.Commit();
    return {0, {}};
}

}  // namespace rlx
