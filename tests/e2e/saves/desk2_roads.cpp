// More of the desktop program's save roads: bookmarks edited, renamed and deleted, a sticky note
// deleted, passwords changed locally and on the host, a document's default fields, the toolbar
// and the navigator saved at exit, and the host rows of a document's Save, an import, a table's
// lines and a listing's row action, each run under the fault shim through hldesk on a copy of the
// demo installation.
#include <sqlite3.h>

#include "tests/e2e/saves/desk_roads.h"
#include "utilbox/prof.h"

namespace {

using namespace saves;
using namespace saves::desk;

const std::vector<std::string> kDeskInvoice = {"--document", "FIN", "|||INV|AP|00000001|"};

// A file as the installation held it after prepare, put back before each run of a road that
// changes or removes what is there.
std::function<void(const Install&)> DeskRestore(const std::string& name) {
    return [name](const Install& in) {
        fs::copy_file(os::JoinPath(in.dir, name + ".before"), in.At(name), fs::copy_options::overwrite_existing);
    };
}

void DeskKeep(const Install& in, const std::string& name) {
    fs::copy_file(in.At(name), os::JoinPath(in.dir, name + ".before"), fs::copy_options::overwrite_existing);
}

// A bookmark record's text field, blanks and NULs off its end.
std::string DeskField(const std::string& record, size_t at, size_t width) {
    std::string text = at < record.size() ? record.substr(at, width) : "";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// The one bookmark: "" while it is still "first" as made, the new name when it carries the
// description made with it, "torn" for anything else (two bookmarks, a name without its
// description, an unreadable file).
std::string DeskBookmark(const Install& in) {
    std::vector<std::string> records;
    if (!DeskRecords(in, "bmarks.btf", &records) || records.size() != 1) return "torn";
    std::string name = DeskField(records[0], 0, 33), description = DeskField(records[0], 35, 256);
    if (name == "first" && description.empty()) return "";
    return description == "about " + name ? name : "torn";
}

// The bookmarks left: "deleted" when none is, "" while the one made is there.
std::string DeskBookmarkLeft(const Install& in) {
    std::vector<std::string> records;
    if (!DeskRecords(in, "bmarks.btf", &records)) return "torn";
    return records.empty() ? "deleted" : records.size() == 1 && DeskField(records[0], 0, 33) == "first" ? "" : "torn";
}

std::string DeskNoteLeft(const Install& in) {
    std::vector<std::string> records;
    if (!DeskRecords(in, "stkynote.btf", &records)) return "torn";
    return records.empty() ? "deleted" : records.size() == 1 ? "" : "torn";
}

// The invoice's saved defaults: two fields saved together must carry the same value.
std::string DeskInvoiceDefaults(const Install& in) {
    char vendor[256] = "", date[256] = "";
    std::string file = in.At("INVDFT.INI");
    if (ParseGetVarValue(file.c_str(), "INV", "DOCH.VEND_NUM", vendor, nullptr) != 0 ||
        ParseGetVarValue(file.c_str(), "INV", "DOCH.INV_DATE", date, nullptr) != 0)
        return "torn";
    if (std::string(vendor) != date) return "torn";
    return std::string(vendor) == "first" ? "" : vendor;
}

// A value of the user's profile (DEMO.PRO, opened with the user's password), "torn" when the
// profile cannot be read.
std::string DeskProfileValue(const Install& in, const char* section, const char* key) {
    _ProfileRec* profile = nullptr;
    ProfCreateProfile(&profile);
    ProfSetUserId(profile, "DEMO");
    ProfSetPassword(profile, "demo1234");
    ProfSetEncryptEnable(profile, 1);
    ProfSetProfileFile(profile, in.At("DEMO.PRO").c_str());
    std::string result = "torn";
    char* value = nullptr;
    // The profile is looked for along HL_PATH, which this process then names the installation.
    const char* path = std::getenv("HL_PATH");
    std::string kept = path ? path : "";
    setenv("HL_PATH", in.demo.c_str(), 1);
    int loaded = ProfLoadProfileFile(profile);
    if (path)
        setenv("HL_PATH", kept.c_str(), 1);
    else
        unsetenv("HL_PATH");
    if (loaded == PROF_DONE)
        result = ProfGetVarValue(profile, section, key, &value) == PROF_DONE && value ? DeskLatest({value}) : "";
    ProfDestroyProfile(&profile);
    return result;
}

// The toolbar file: its latest "v<n>" when whole (its last button's line there).
std::string DeskToolbar(const Install& in) { return DeskTextFile(in, "TBMAIN.tba", "5 0 65504 0"); }

// A host value under a query of one text column, its latest "v<n>"; "torn" when the host database
// cannot be read.
std::string DeskHostLatest(const Install& in, const std::string& query) {
    sqlite3* db = nullptr;
    std::vector<std::string> texts;
    bool ok = sqlite3_open_v2(in.At("host.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(st) == SQLITE_ROW) texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok ? DeskLatest(texts) : "torn";
}

// The statuses of the two entries the suspense listing's first page shows: "approved" when both
// are, "" while both are as the demo has them, "torn" for anything else.
std::string DeskListingApproved(const Install& in) {
    sqlite3* db = nullptr;
    std::string statuses;
    bool ok = sqlite3_open_v2(in.At("host.db").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "SELECT value FROM suspense_values WHERE field_name = 'STATUS' AND entry_no IN (1, 4) "
                                      "ORDER BY entry_no", -1, &st, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(st) == SQLITE_ROW) statuses += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " ";
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (statuses == "APPRV APPRV ") return "approved";
    return statuses == "SAVED SAVED " ? "" : "torn";
}

// The host database as the installation has it, before each run of a road whose change cannot be
// made twice.
void DeskKeepHost(const Install& in) { DeskKeep(in, "host.db"); }

void DeskRestoreHost(const Install& in) {
    for (const char* name : {"host.db-wal", "host.db-shm"}) os::RemoveFile(in.At(name));
    DeskRestore("host.db")(in);
}

// An invoice file to import: vendor V200 with one line.
std::string DeskImportFile() {
    auto pad = [](std::string text, size_t width) {
        text.resize(width, ' ');
        return text;
    };
    return pad("EXPORT", 12) + "01" + pad("", 14) + pad("INV", 4) + pad("AP", 4) + pad("", 12) +
           pad(pad("V200", 10) + "20261216" + pad("30.00", 12), 1750) + "\n" + pad("LINE", 36) +
           pad(pad("30.00", 12) + pad("Imported item", 30) + "6100", 1750) + "\n";
}

// The import: "stored" when the host holds the imported invoice, "" while the file waits and the
// host holds none; "torn" when it is neither.
std::string DeskImported(const Install& in) {
    std::string lines = DeskHostLatest(in, "SELECT 'v1' FROM document_values WHERE field_name = 'DESCR' AND value = 'Imported item'");
    if (lines == "torn") return lines;
    bool stored = lines == "v1", waiting = os::FileExists(os::JoinPath(in.dir, "invoice.fw"));
    // A save whose outcome the host could not tell keeps the file, though the host may hold the
    // lines after all.
    return stored ? "stored" : waiting ? "" : "torn";
}

// Two item descriptions of vendor V100, stored together: their value when they agree.
std::string DeskVendorItems(const Install& in) {
    std::string first = DeskHostLatest(in, "SELECT value FROM table_rows WHERE table_name = 'VITM' AND row_key = 'V100' "
                                           "AND field_name = 'DESCR' AND row_no = 1");
    std::string second = DeskHostLatest(in, "SELECT value FROM table_rows WHERE table_name = 'VITM' AND row_key = 'V100' "
                                            "AND field_name = 'DESCR' AND row_no = 2");
    return first == second ? first : "torn";
}

// The user's host password: "changed" when its hash is not the one the installation had.
std::string DeskHostPassword(const Install& in) {
    const std::string query = "SELECT hex(password_hash) FROM users WHERE user_id = 'DEMO'";
    auto hash = [&](const std::string& file) {
        sqlite3* db = nullptr;
        std::string text = "torn";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, query.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return text;
    };
    std::string now = hash(in.At("host.db"));
    return now == "torn" ? now : now == hash(os::JoinPath(in.dir, "host.db.before")) ? "" : "changed";
}

// The bookmark list of the navigator by names, with the bookmark selected and a command of its
// pop-up menu chosen.
std::string DeskBookmarkCommand(int id) {
    return "node Win1.Tree \" Bookmarks \"\nrclick Win1.Tree \" Bookmarks \"\npopup 1613\n"
           "node Win1.DocumentTView \"first\"\npopup " + std::to_string(id) + "\nrclick Win1.Tree \" Bookmarks \"\n";
}

std::vector<Road> Desk2Roads() {
    Launcher desk = DeskLauncher(kDeskSignOn);
    Launcher invoice = DeskLauncher(kDeskSignOn, kDeskInvoice);
    // The invoice bookmarked as "first" (a document bookmark, listed in the navigator).
    auto bookmarked = [invoice](const Install& in) {
        invoice(in, "choose Win1 1609\ntype Win1.TEDName \"first\"\npress Win1.OK\n", {});
        DeskKeep(in, "bmarks.btf");
    };
    return {
        {"hldesk: navigator's bookmarks > Edit, renamed and described", desk, "*bmarks.btf*",
         [](const std::string& v) {
             return DeskBookmarkCommand(1611) + "type Win1.TEDDesc \"about " + v + "\"\ntype Win1.TEDName \"" + v +
                    "\"\npress Win1.OK\n";
         },
         Script("press Win1.OK\n"), "Could not update bookmark", DeskBookmark, {}, "", bookmarked, true, false,
         DeskRestore("bmarks.btf")},
        {"hldesk: navigator's bookmarks, a name edited in place", desk, "*bmarks.btf*",
         [](const std::string& v) {
             return "node Win1.Tree \" Bookmarks \"\nrclick Win1.Tree \" Bookmarks \"\npopup 1613\n"
                    "label Win1.DocumentTView \"first\" \"" + v + "\"\ndump Win1\n";
         },
         [](const std::string& v) { return "label Win1.DocumentTView \"" + v + "\" \"" + v + "\"\n"; },
         "Could not rename bookmark",
         [](const Install& in) {
             std::vector<std::string> records;
             if (!DeskRecords(in, "bmarks.btf", &records) || records.size() != 1) return std::string("torn");
             std::string name = DeskField(records[0], 0, 33);
             return name == "first" ? std::string() : name;
         },
         {}, "", bookmarked, true, false, DeskRestore("bmarks.btf")},
        {"hldesk: navigator's bookmarks > Delete", desk, "*bmarks.btf*", Script(DeskBookmarkCommand(1610) + "answer yes\ndump Win1\n"),
         Script("node Win1.DocumentTView \"first\"\npopup 1610\nrclick Win1.Tree \" Bookmarks \"\nanswer yes\n"),
         "Could not delete selected bookmark", DeskBookmarkLeft, {},
         "deleted", bookmarked, true, false, DeskRestore("bmarks.btf")},
        {"hldesk: Sticky Note > Delete", desk, "*stkynote.btf*", Script(kDeskOpenVendor + "choose Win1 7001\npress Win1.Delete\n"),
         Script("press Win1.Delete\n"), "Error accessing Sticky Note data file", DeskNoteLeft, {}, "deleted",
         [desk](const Install& in) {
             desk(in, kDeskOpenVendor + "choose Win1 7001\ntype Win1.Note \"kept\"\npress Win1.Save\n", {});
             DeskKeep(in, "stkynote.btf");
         },
         true, false, DeskRestore("stkynote.btf")},
        {"hldesk: invoice > File > Save defaults", invoice, "*INVDFT.INI*",
         [](const std::string& v) {
             return "type Win1.Header.VEND_NUM \"" + v + "\"\ntype Win1.Header.INV_DATE \"" + v +
                    "\"\nchoose Win1 65511\nanswer yes\n";
         },
         Script("choose Win1 65511\nanswer yes\n"), "default fields could not be saved", DeskInvoiceDefaults, {}, "",
         [](const Install& in) {
             os::WriteWholeFile(in.At("INVDFT.INI"), "[INV]\nDOCH.VEND_NUM = first\nDOCH.INV_DATE = first\n");
         }},
        {"hldesk: Tools > Passwords, a standard password changed locally", desk, "*DEMO.PRO*",
         [](const std::string& v) {
             return "choose Win1 1553\npick \"Main Password Prop Win.List of Apps\" 0\n"
                    "press \"Main Password Prop Win.Tab pages.Application.AppPanel3.ChgStandardPwdLocPBut1\"\n"
                    "type DesktopPwdReq.DesktopPwdTEd \"demo1234\"\npress DesktopPwdReq.DesktopOkBut\n"
                    "type ChangePwdLocWin.UseridTEd \"" + v + "\"\ntype ChangePwdLocWin.NewPwdTEd \"pw" + v.substr(1) +
                    "\"\ntype ChangePwdLocWin.ConfirmPwdTEd \"pw" + v.substr(1) + "\"\npress ChangePwdLocWin.ChangeBut\n"
                    "dump ChangePwdLocWin\npress \"Main Password Prop Win.Close Button\"\n";
         },
         Script("press ChangePwdLocWin.ChangeBut\npress \"Main Password Prop Win.Close Button\"\n"),
         "Could not update password", [](const Install& in) { return DeskProfileValue(in, "FIN", "STABUID"); },
         {"Password updated locally"}},
        // A button's caption changed through its pop-up menu; the exit asks to save the toolbar,
        // into its own file: Yes to leaving, Yes to saving the toolbar, its file named in the
        // chooser that then opens, Yes to replacing it.
        {"hldesk: toolbar saved at exit", DeskLauncher(kDeskSignOn, {}, ""), "*TBMAIN.tba*",
         [](const std::string& v) {
             return "hover Win1.Panel.#1 Help\npopup 1\nrclick Win1.Panel.#1\ntype ButAttribWin.STEdHelpCatpion \"" + v +
                    "\"\npress ButAttribWin.PButOK\n" + kDeskExit + "answer yes\nfile \"@DEMO@/TBMAIN.tba\"\nanswer yes\n";
         },
         nullptr, "Unable to write the toolbar file", DeskToolbar},
        // Save on exit turned on: the navigator's settings are written as it closes at exit.
        {"hldesk: Navigator > Save on exit, kept at exit", desk, "*DEMO.INI*", Script("choose Win1 1694\n"), nullptr,
         // The desktop's settings are written to the same file just before, and told alike.
         "could not be saved",
         [](const Install& in) { return DeskIniValue(in, "User Options", "NAVSaveOnExit") == "Y" ? "on" : ""; }, {}, "on",
         [](const Install& in) { DeskKeep(in, "DEMO.INI"); }, false, false, DeskRestore("DEMO.INI")},
        {"hldesk: invoice > File > Save (host rows)", invoice, "*host.db*",
         [](const std::string& v) {
             return "click Win1.Lines.Row#2.DESCR\ntype Win1.Lines.Row#2.DESCR \"paper " + v + "\"\ntype Win1.Header.INV_DATE \"" + v +
                    "\"\n@ARM@\nchoose Win1 2059\n";
         },
         Script("choose Win1 2059\n"), "disk",
         [](const Install& in) {
             std::string header = DeskHostLatest(in, "SELECT value FROM document_values WHERE doc_key = '|||INV|AP|00000001|' "
                                                     "AND component = 'DOCH' AND field_name = 'INV_DATE'");
             std::string line = DeskHostLatest(in, "SELECT value FROM document_values WHERE doc_key = '|||INV|AP|00000001|' "
                                                   "AND component = 'DOCD' AND field_name = 'DESCR'");
             return header == line ? header : "torn";
         },
         {}, "", {}, true, true},
        {"hldesk: suspense listing > Approve (host rows)", desk, "*host.db*",
         Script("node Win1.Tree \" Go To \"\nnode Win1.Tree \"Listings\"\ntype Win1.Code \"susf\"\nenter Win1.Code\nclose Win1.Panel.Win1\n"
                "click Win1.Panel.Win1.Main.LBox 1 2\nclick Win1.Panel.Win1.Main.LBox 2 2 8\n@ARM@\nchoose Win1.Panel.Win1 1288\ndump Win1\n"),
         Script("click Win1.Panel.Win1.Main.LBox 1 2\nclick Win1.Panel.Win1.Main.LBox 2 2 8\nchoose Win1.Panel.Win1 1288\n"), "disk", DeskListingApproved, {},
         "approved", DeskKeepHost, true, true, DeskRestoreHost},
        {"hldesk --import, the imported invoice > File > Save (host rows)",
         [](const Install& in, const std::string& script, const std::vector<std::string>& env) {
             return DeskLauncher(kDeskSignOn, {"--import", os::JoinPath(in.dir, "invoice.fw")})(in, script, env);
         },
         "*host.db*", Script("@ARM@\nchoose Win1 2059\n"), Script("choose Win1 2059\n"), "disk", DeskImported, {}, "stored",
         DeskKeepHost, true, true,
         [](const Install& in) {
             DeskRestoreHost(in);
             os::WriteWholeFile(os::JoinPath(in.dir, "invoice.fw"), DeskImportFile());
         }},
        {"hldesk: Vendor Items > Store (host lines)", desk, "*host.db*",
         [](const std::string& v) {
             return "node Win1.Tree \" Go To \"\ntype Win1.Code \"vitm\"\nenter Win1.Code\n"
                    "type Win1.Header.VEND_NUM \"V100\"\nchoose Win1 1001\n"
                    "click Win1.Lines_LBOX 1 2\ntype Win1.Lines_LBOX \"item " + v + "\"\n"
                    "click Win1.Lines_LBOX 2 2\ntype Win1.Lines_LBOX \"item " + v + "\"\nclick Win1.Lines_LBOX 3 2\n"
                    "@ARM@\nchoose Win1 1011\nanswer yes\n";
         },
         Script("choose Win1 1011\nanswer yes\n"), "disk", DeskVendorItems, {}, "", {}, true, true},
        {"hldesk: Tools > Passwords, a front-end password changed on the host", desk, "*host.db*",
         Script("choose Win1 1553\npick \"Main Password Prop Win.List of Apps\" 1\n"
                "press \"Main Password Prop Win.Tab pages.Application.AppPanel1.ChgFrontEndPwdSerPBut1\"\n"
                "type ChgPwdServerWin.ServerUserid \"DEMO\"\ntype ChgPwdServerWin.OldServerUserid \"demo1234\"\n"
                "type ChgPwdServerWin.NewServerPwd \"fresh567\"\ntype ChgPwdServerWin.ConfirmServerPwd \"fresh567\"\n"
                "@ARM@\npress ChgPwdServerWin.ChangeBut\ndump ChgPwdServerWin\n"
                "press \"Main Password Prop Win.Close Button\"\n"),
         Script("press ChgPwdServerWin.ChangeBut\npress \"Main Password Prop Win.Close Button\"\n"), "Password not changed",
         DeskHostPassword, {"successfully changed"}, "changed", DeskKeepHost, true, true, DeskRestoreHost},
    };
}

// The roads in two halves, which CTest's two entries run side by side.
void Desk2RunHalf(size_t half) {
    std::vector<Road> roads = Desk2Roads();
    for (size_t i = half; i < roads.size(); i += 2) RunRoad(roads[i]);
}

TEST(SaveRoads, DesktopBookmarksAndTools) { Desk2RunHalf(0); }

TEST(SaveRoads, DesktopBookmarksAndToolsMore) { Desk2RunHalf(1); }

}  // namespace
