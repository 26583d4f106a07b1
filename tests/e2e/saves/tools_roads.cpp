// The tools' save roads: the settings editor (prefedit), the window builder (formsmith) and the
// resource editor (panelforge), each run under the fault shim on a copy of the demo installation.
#include "tests/e2e/saves/bound_windows.h"
#include "tests/e2e/saves/roads.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"

namespace {

using namespace saves;

const std::string kPrefRes = std::string(HL_BINARY_DIR) + "/share/prefedit";
const std::string kPrefSignOn = "type WinOne.USERID \"audit\"\ntype WinOne.PASSWORD \"pw1234\"\npress WinOne.ACTBUT_OK\n";
const std::string kPrefPrinter = "\"WinOne.WinOneNoteBook.General.Fields.INI|Printer|S\"";

Outcome PrefRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string scriptFile = os::JoinPath(in.dir, "script.txt");
    os::WriteWholeFile(scriptFile, script + "close WinOne\nanswer no\nanswer no\n");
    std::vector<std::string> env = {"HL_PATH=" + kPrefRes, "HL_KIT_SCRIPT=" + scriptFile,
                                    "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt")};
    env.insert(env.end(), faults.begin(), faults.end());
    return RunProgram({kBin + "/prefedit", "/D", kPrefRes + "/DESKTOP.DAT", "/I", in.At("sec.ini")}, in.demo, env, in.dir);
}

// The security window's file, and user AUDIT's profile for the sign-on.
void PrefPrepare(const Install& in) {
    os::WriteWholeFile(in.At("hl.ini"), "[DESKTOP]\nType = DESKTOP\nPrinter = lp0\n");
    os::WriteWholeFile(in.At("sec.ini"), "[DESKTOP]\nType=DESKTOP\nPrinter=lp1\n");
    std::string scriptFile = os::JoinPath(in.dir, "create.txt");
    os::WriteWholeFile(scriptFile, kPrefSignOn + "answer yes\ntype GENOI_ASKQUESWIN.TED_ANSWER \"pw1234\"\n"
                                                 "press GENOI_ASKQUESWIN.PBUT_OK\nchoose WinOne 23\nclose WinOne\nanswer no\n");
    RunProgram({kBin + "/prefedit", "/D", kPrefRes + "/DESKTOP.DAT"}, in.demo,
               {"HL_PATH=" + kPrefRes, "HL_KIT_SCRIPT=" + scriptFile}, in.dir);
}

std::string PrefPrinter(const Install& in) {
    std::string text;
    if (!os::ReadWholeFile(in.At("sec.ini"), text) || !Has(text, "[DESKTOP]") || !Has(text, "Type=DESKTOP")) return "torn";
    char value[256] = "";
    ParseGetVarValue(in.At("sec.ini").c_str(), "DESKTOP", "Printer", value, nullptr);
    return std::string(value) == "lp1" ? "" : value;
}

std::string PrefEdit(const std::string& v) { return kPrefSignOn + "type " + kPrefPrinter + " \"" + v + "\"\n"; }

// The settings saved under another name ("copy.ini", there before, so the chooser asks to replace
// it): its printer as "vN", "" for the one it had.
void PrefCopyPrepare(const Install& in) {
    PrefPrepare(in);
    os::WriteWholeFile(in.At("copy.ini"), "[DESKTOP]\nType=DESKTOP\nPrinter=lp1\n");
}

std::string PrefCopyPrinter(const Install& in) {
    std::string text;
    if (!os::ReadWholeFile(in.At("copy.ini"), text) || !Has(text, "[DESKTOP]") || !Has(text, "Type=DESKTOP")) return "torn";
    char value[256] = "";
    ParseGetVarValue(in.At("copy.ini").c_str(), "DESKTOP", "Printer", value, nullptr);
    return std::string(value) == "lp1" ? "" : value;
}

// The profile's password carries the value: "pwvN" saved is "vN", the one it was made with "".
// A profile is read under its user's name from the working folder: the file is read as
// <user>.PRO in a folder of its own.
std::function<std::string(const Install&)> PrefProfileValue(const std::string& file, const std::string& user = "AUDIT") {
    return [file, user](const Install& in) {
        if (!os::FileExists(in.At(file))) return std::string("torn");
        std::string probe = os::JoinPath(in.dir, "probe");
        fs::create_directories(probe);
        fs::copy_file(in.At(file), os::JoinPath(probe, user + ".PRO"), fs::copy_options::overwrite_existing);
        fs::path cwd = fs::current_path();
        fs::current_path(probe);
        auto opens = [&](const std::string& password) {
            _ProfileRec* prof = nullptr;
            ProfCreateProfile(&prof);
            ProfSetUserId(prof, user.c_str());
            ProfSetPassword(prof, password.c_str());
            ProfSetEncryptEnable(prof, 1);
            bool done = ProfLoadProfileFile(prof) == PROF_DONE;
            ProfDestroyProfile(&prof);
            return done;
        };
        std::string value = "torn";
        if (opens("PW1234")) value = "";
        for (int n = 1; n <= 30 && value == "torn"; ++n)
            if (opens("PWV" + std::to_string(n))) value = "v" + std::to_string(n);
        fs::current_path(cwd);
        return value;
    };
}

// prefedit signed on as AUDIT with the password the profile has now.
Outcome PrefProfileRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string value = PrefProfileValue("AUDIT.PRO")(in);
    std::string signOn = kPrefSignOn;
    if (!value.empty() && value != "torn") signOn.replace(signOn.find("pw1234"), 6, "pw" + value);
    return PrefRun(in, signOn + script, faults);
}

// Changes the profile's password to "pw<value>".
std::string PrefPassword(const std::string& v) {
    return "choose WinOne 26\ntype ChgPwd.NEWPWD \"pw" + v + "\"\ntype ChgPwd.CONFPWD \"pw" + v + "\"\npress ChgPwd.ACTBUT_OK\n";
}

void PrefOtherPrepare(const Install& in) {
    PrefPrepare(in);
    fs::copy_file(in.At("AUDIT.PRO"), in.At("other.pro"));
}

// Save User Profile As makes user NEWU from the open settings and profile: newu$$.ini, newu.ini
// and newu.pro. NEWU is there before, so the command asks to replace it; its printer carries the
// value.
void PrefNewUserPrepare(const Install& in) {
    PrefPrepare(in);
    os::WriteWholeFile(in.At("newu.ini"), "[DESKTOP]\nPrinter=lp1\n");
}

std::string PrefNewUserPrinter(const Install& in) {
    std::string text;
    if (!os::ReadWholeFile(in.At("newu.ini"), text) || !Has(text, "[DESKTOP]")) return "torn";
    char value[256] = "";
    ParseGetVarValue(in.At("newu.ini").c_str(), "DESKTOP", "Printer", value, nullptr);
    return std::string(value) == "lp1" ? "" : value;
}

// User NEWU's profile there before, with the password the others are made with.
void PrefNewProfilePrepare(const Install& in) {
    PrefNewUserPrepare(in);
    _ProfileRec* prof = nullptr;
    ProfCreateProfile(&prof);
    ProfSetUserId(prof, "NEWU");
    ProfSetPassword(prof, "PW1234");
    ProfSetEncryptEnable(prof, 1);
    ProfSetProfileFile(prof, in.At("newu.pro").c_str());
    ProfSaveProfileFile(prof);
    ProfDestroyProfile(&prof);
}

TEST(SaveRoads, SettingsEditorMore) {
    RunRoad({"prefedit: File > Save Settings As", PrefRun, "*copy.ini*",
             [](const std::string& v) { return PrefEdit(v) + "choose WinOne 14\nfile copy.ini\nanswer ok\n"; },
             Script("choose WinOne 14\nfile copy.ini\nanswer ok\n"), "for output", PrefCopyPrinter, {"Settings saved"}, "",
             PrefCopyPrepare});
    // New Settings answered Yes saves first; a failed save keeps the settings and their edit.
    RunRoad({"prefedit: File > New Settings, Yes", PrefRun, "*sec.ini*",
             [](const std::string& v) { return PrefEdit(v) + "choose WinOne 11\nanswer yes\n"; }, Script("choose WinOne 13\n"),
             "for output", PrefPrinter, {"Settings saved"}, "", PrefPrepare});
    RunRoad({"prefedit: File > Save All", PrefRun, "*sec.ini*", [](const std::string& v) { return PrefEdit(v) + "choose WinOne 31\n"; },
             Script("choose WinOne 31\n"), "for output", PrefPrinter, {"Settings saved"}, "", PrefPrepare});
}

TEST(SaveRoads, SettingsEditorProfiles) {
    // A profile that cannot be saved says so at once, with the question whether to try again.
    RunRoad({"prefedit: Profile > Save Profile", PrefProfileRun, "*AUDIT.PRO*",
             [](const std::string& v) { return PrefPassword(v) + "choose WinOne 23\nanswer no\n"; },
             Script("choose WinOne 23\nanswer no\n"), "Unable to save to Profile file", PrefProfileValue("AUDIT.PRO"), {}, "",
             PrefPrepare});
    // Close Profile answered Yes whose save fails keeps the profile open with its change.
    RunRoad({"prefedit: Profile > Close Profile, Yes", PrefProfileRun, "*AUDIT.PRO*",
             [](const std::string& v) { return PrefPassword(v) + "choose WinOne 21\nanswer yes\nanswer no\n"; },
             Script("choose WinOne 23\nanswer no\n"), "Unable to save to Profile file", PrefProfileValue("AUDIT.PRO"), {}, "",
             PrefPrepare});
    RunRoad({"prefedit: Profile > Save Profile As", PrefProfileRun, "*other.pro*",
             [](const std::string& v) { return PrefPassword(v) + "choose WinOne 24\nfile other.pro\nanswer ok\nanswer no\n"; },
             Script("choose WinOne 24\nfile other.pro\nanswer ok\nanswer no\n"), "Unable to save to Profile file",
             PrefProfileValue("other.pro"), {}, "", PrefOtherPrepare});
    // Its first file, then the new user's own settings file.
    RunRoad({"prefedit: Profile > Save User Profile As", PrefRun, "*newu*",
             [](const std::string& v) { return PrefEdit(v) + "choose WinOne 32\nfile newu.pro\nanswer yes\n"; },
             Script("choose WinOne 32\nfile newu.pro\nanswer yes\n"), "for output", PrefNewUserPrinter, {"Settings saved"}, "",
             PrefNewUserPrepare});
    RunRoad({"prefedit: Profile > Save User Profile As, the user's file", PrefRun, "*newu.ini*",
             [](const std::string& v) { return PrefEdit(v) + "choose WinOne 32\nfile newu.pro\nanswer yes\n"; },
             Script("choose WinOne 32\nfile newu.pro\nanswer yes\n"), "during Save in UnMerge", PrefNewUserPrinter, {"Settings saved"},
             "", PrefNewUserPrepare});
    // Then its profile, which takes the password the open profile has (changed to "pw<value>"); a
    // failure keeps the new profile marked changed, so closing offers it again.
    RunRoad({"prefedit: Profile > Save User Profile As, the profile", PrefProfileRun, "*newu.pro*",
             [](const std::string& v) { return PrefPassword(v) + "choose WinOne 32\nfile newu.pro\nanswer yes\nanswer no\n"; },
             Script("close WinOne\nanswer yes\n"), "Unable to save to Profile file", PrefProfileValue("newu.pro", "NEWU"), {}, "",
             PrefNewProfilePrepare});
}

// The desktop's printer in the settings file.
TEST(BoundFields, SettingsEditor) {
    ExpectBoundFieldKeeps({"prefedit: the desktop's printer", PrefRun, 40,
                           [](const std::string& v) { return PrefEdit(v) + "choose WinOne 31\n"; }, PrefPrinter,
                           kPrefSignOn + "dump WinOne\n", PrefPrepare});
}

// A line of the settings file holds 254 bytes with its end: "Key = " and the value (a field
// "INI|Printer|S" keeps the value of Printer).
size_t PrefPlaceBytes(const std::string& field) {
    size_t bar = field.find('|');
    std::string key = field.substr(bar + 1, field.find('|', bar + 1) - bar - 1);
    return 254 - key.size() - 4;
}

// Every bound text field of the settings window, stored by File > Save; a longer value than its
// line holds is refused whole, and the longest one the line holds is kept.
TEST(BoundFields, SettingsEditorWindow) {
    ExpectBoundWindowsKeep({"prefedit", PrefRun, {{"WinOne", "", "choose WinOne 13\n", "", "",
                              {{"OTHER|DesktopProfileID|S", "the profile's, kept by Profile > Save Profile"}}, PrefPlaceBytes, "is too long to be saved"}},
                            PrefPrepare, kPrefSignOn});
}

TEST(SaveRoads, SettingsEditor) {
    const std::string told = "for output";
    RunRoad({"prefedit: File > Save", PrefRun, "*sec.ini*", [](const std::string& v) { return PrefEdit(v) + "choose WinOne 13\n"; },
             Script("choose WinOne 13\n"), told, PrefPrinter, {}, "", PrefPrepare});
    // The failed save leaves the edit marked changed: closing asks, and Yes saves it.
    RunRoad({"prefedit: closing after a failed File > Save", PrefRun, "*sec.ini*",
             [](const std::string& v) { return PrefEdit(v) + "choose WinOne 13\n"; }, Script("close WinOne\nanswer yes\n"), told,
             PrefPrinter, {}, "", PrefPrepare});
    // File > Close answered Yes whose save fails keeps the window open with the edit.
    RunRoad({"prefedit: File > Close, Yes", PrefRun, "*sec.ini*",
             [](const std::string& v) { return PrefEdit(v) + "choose WinOne 16\nanswer yes\n"; }, Script("choose WinOne 13\n"), told,
             PrefPrinter, {}, "", PrefPrepare});
}

Outcome SmithRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string scriptFile = os::JoinPath(in.dir, "script.txt");
    os::WriteWholeFile(scriptFile, script + "choose FSMAIN 102\n");
    std::vector<std::string> env = {"HL_KIT_SCRIPT=" + scriptFile, "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt")};
    env.insert(env.end(), faults.begin(), faults.end());
    return RunProgram({kBin + "/formsmith"}, in.demo, env, in.dir);
}

const std::string kSmithIni = "[RC]\nSubSystems = APPLFONT;;RCBDATA\n\n[RCBDATA]\nSaveOnExit = Y\n";

void SmithPrepare(const Install& in) { os::WriteWholeFile(in.At("formsmith.ini"), kSmithIni); }

// A value of formsmith.ini; "torn" when the settings the roads never change are gone.
std::function<std::string(const Install&)> SmithValue(const char* section, const char* key) {
    return [section, key](const Install& in) {
        std::string text;
        if (!os::ReadWholeFile(in.At("formsmith.ini"), text) || !Has(text, "SubSystems = APPLFONT;;RCBDATA")) return std::string("torn");
        char value[256] = "";
        ParseGetVarValue(in.At("formsmith.ini").c_str(), section, key, value, nullptr);
        return std::string(value);
    };
}

// The build window's close copies the definitions it built into the folder "kept": each copy is
// "whole" when it is the definition built, "" before any copy, else "torn".
const std::string kSmithData = std::string(HL_SOURCE_DIR) + "/formsmith/program/tests/data/";

void SmithBuildPrepare(const Install& in) {
    // Definitions are kept (copied) at the close.
    os::WriteWholeFile(in.At("formsmith.ini"), "[RC]\nSubSystems = APPLFONT;;RCBDATA\n\n[ASD]\nSave = Y\n");
    os::WriteWholeFile(in.At("two.dtl"), ReadText(kSmithData + "two.dtl"));
    os::MakeDirectories(in.At("kept"));
}

std::string SmithCopies(const Install& in) {
    std::string found;
    for (const char* name : {"ORDERS.ASD", "CUSTS.ASD"}) {
        std::string path = in.At(std::string("kept/") + name);
        if (!os::FileExists(path)) continue;
        if (ReadText(path) != ReadText(kSmithData + name)) return "torn";
        found = "whole";
    }
    return found;
}

// The resource library's whole value in formsmith.ini, read line by line (no reader's buffer).
std::string SmithLibrary(const Install& in) {
    std::string text;
    if (!os::ReadWholeFile(in.At("formsmith.ini"), text)) return "torn";
    std::istringstream lines(text);
    bool inRc = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '[') inRc = line.rfind("[RC]", 0) == 0;
        size_t equals = line.find('=');
        if (!inRc || line.rfind("Library", 0) != 0 || equals == std::string::npos) continue;
        size_t start = line.find_first_not_of(" \"", equals + 1), end = line.find_last_not_of(" \"\r");
        return start == std::string::npos ? "" : line.substr(start, end - start + 1);
    }
    return "";
}

// The resource library (254 characters) in the settings file, whose line holds 254 bytes: a
// longer value is refused whole, and the longest one the line holds is kept.
TEST(BoundFields, WindowBuilder) {
    BoundField library{"formsmith: Settings, the resource library", SmithRun, 254,
                       [](const std::string& v) {
                           return "press FSMAIN.UTIL_Files.UTIL_Settings\ntype Settings.RC_SettingsPanel.RC_Library \"" + v +
                                  "\"\npress Settings.FORMSMITH_Save\n";
                       },
                       SmithLibrary, "press FSMAIN.UTIL_Files.UTIL_Settings\ndump Settings\npress Settings.FORMSMITH_Close\n",
                       SmithPrepare};
    library.valueBytes = 241;   // "Library = " and the value's quotes, in a line of 254 bytes with its end
    library.refusal = "is too long to be saved to formsmith.ini";
    ExpectBoundFieldKeeps(library);
}

// A settings line of formsmith.ini holds 254 bytes with its end: "Key = " and the value's quotes
// (a field "RC_Library" keeps the value of Library).
size_t SmithPlaceBytes(const std::string& field) {
    std::string key = field.substr(field.find('_', field.rfind('.') + 1) + 1);
    return 254 - key.size() - 6;
}

// Every bound text field of the settings window, stored by its Save; a longer value than its line
// holds is refused whole, and the longest one the line holds is kept.
TEST(BoundFields, WindowBuilderSettings) {
    ExpectBoundWindowsKeep({"formsmith", SmithRun,
                            {{"Settings", "press FSMAIN.UTIL_Files.UTIL_Settings\n", "press Settings.FORMSMITH_Save\n", "press Settings.FORMSMITH_Close\n",
                              "press Settings.FORMSMITH_Close\nanswer no\n", {}, SmithPlaceBytes,
                              "is too long to be saved to formsmith.ini"}},
                            SmithPrepare});
}

TEST(SaveRoads, WindowBuilder) {
    const std::string told = "The settings could not be saved to formsmith.ini";
    RunRoad({"formsmith: Settings > Save", SmithRun, "*formsmith.ini*",
             [](const std::string& v) {
                 return "press FSMAIN.UTIL_Files.UTIL_Settings\ntype Settings.RC_SettingsPanel.RC_Library \"" + v +
                        "\"\npress Settings.FORMSMITH_Save\n";
             },
             Script("press Settings.FORMSMITH_Save\n"), told, SmithValue("RC", "Library"), {}, "", SmithPrepare});
    RunRoad({"formsmith: document window Quit, settings saved on exit", SmithRun, "*formsmith.ini*",
             [](const std::string& v) {
                 return "choose FSMAIN 103\ntype DrcbWin.DocSource.RCBDATA_Doc_SrcName \"" + v +
                        "\"\npress DrcbWin.DrcbQuit\nanswer ok\n";
             },
             Script("press DrcbWin.DrcbQuit\nanswer ok\n"), told, SmithValue("RCBDATA", "Doc_SrcName"), {}, "", SmithPrepare});
    RunRoad({"formsmith: advanced window Close, settings saved on close", SmithRun, "*formsmith.ini*",
             [](const std::string& v) {
                 return "choose FSMAIN 101\ntype Advanced.P8.ABLD_CpyFiles \"" + v + "\"\npress Advanced.P8.Close\n";
             },
             Script("press Advanced.P8.Close\n"), told, SmithValue("ABLD", "CpyFiles"), {}, "", SmithPrepare});
    // The copies are made as the window closes; what could not be copied stays in the working
    // folder for the next build, and the alert says so.
    RunRoad({"formsmith: build window Close, definitions copied", SmithRun, "*kept/*",
             Script("press FSMAIN.UTIL_Files.UTIL_Select\nfile two.dtl\nfile cancel\npress FSMAIN.UTIL_Files.UTIL_Build\n"
                    "press FSRC.UTIL_SelectAll\npress FSRC.RC_Panel.RC_Build\npress FSRC.FORMSMITH_ASD\n"
                    "type FSRC.ASD_Panel.ASD_Dest \"kept\"\ndump FSRC\npress FSRC.UTIL_Close\n"),
             nullptr, "could not be copied to kept", SmithCopies, {}, "whole", SmithBuildPrepare});
}

// The resource scripts the build window's RC > Build writes into the working folder: "whole" when
// ORDERS.RC is the script a build without faults wrote, "" before any.
std::string SmithScript(const Install& in) {
    if (!os::FileExists(in.At("ORDERS.RC"))) return "";
    return ReadText(in.At("ORDERS.RC")) == ReadText(os::JoinPath(in.dir, "ORDERS.ref")) ? "whole" : "torn";
}

const std::string kSmithOpenBuild = "press FSMAIN.UTIL_Files.UTIL_Select\nfile two.dtl\nfile cancel\npress FSMAIN.UTIL_Files.UTIL_Build\n";
const std::string kSmithRcBuild = kSmithOpenBuild + "press FSRC.UTIL_SelectAll\npress FSRC.RC_Panel.RC_Build\ndump FSRC\npress FSRC.UTIL_Close\n";

TEST(SaveRoads, WindowBuilderBuildWindow) {
    const std::string told = "The settings could not be saved to formsmith.ini";
    // A definition whose script could not be written is listed as failed, not built. The script as
    // a build without faults writes it is kept aside.
    RunRoad({"formsmith: build window RC > Build", SmithRun, "*ORDERS.RC*", Script(kSmithRcBuild), Script(kSmithRcBuild),
             "Unable to open/create RC file: ORDERS.RC", SmithScript, {"ORDERS  (built)"}, "whole", [](const Install& in) {
                 SmithPrepare(in);
                 os::WriteWholeFile(in.At("two.dtl"), ReadText(kSmithData + "two.dtl"));
                 SmithRun(in, kSmithRcBuild, {});
                 fs::rename(in.At("ORDERS.RC"), os::JoinPath(in.dir, "ORDERS.ref"));
             }});
    // The build window keeps its settings as it closes ("Save settings on close", on by default);
    // a failure keeps the window open with them.
    RunRoad({"formsmith: build window Close, settings saved on close", SmithRun, "*formsmith.ini*",
             [](const std::string& v) {
                 return "press FSMAIN.UTIL_Files.UTIL_Select\nfile two.dtl\nfile cancel\npress FSMAIN.UTIL_Files.UTIL_Build\n"
                        "type FSRC.RC_Panel.RC_Dest \"" + v + "\"\npress FSRC.UTIL_Close\n";
             },
             Script("press FSRC.UTIL_Close\n"), told, SmithValue("RC", "Dest"), {}, "", [](const Install& in) {
                 SmithPrepare(in);
                 os::WriteWholeFile(in.At("two.dtl"), ReadText(kSmithData + "two.dtl"));
             }});
}

const std::string kSmithDocument =
    "choose FSMAIN 103\ntype DrcbWin.DocSource.RCBDATA_Doc_SrcName \"abcd\"\npress DrcbWin.DrcbBuild\ndump DrcbWin\n";

// The document window builds document ABCD from the demo's definitions and templates: "whole" when
// ABCD.RC is the document script, "" before any. The header script an earlier build left behind
// (its detail script could not be written) must not stand in for one that could not be written.
void SmithDocumentPrepare(const Install& in) {
    for (const char* name : {"ABCDDOCH.ASD", "ABCDDOCD.ASD", "DOCRC.TXT", "DOCTMPLT.DRT"})
        os::WriteWholeFile(in.At(name), ReadText(std::string(HL_SOURCE_DIR) + "/demo/formsmith/" + name));
    os::WriteWholeFile(in.At("formsmith.ini"), "[RC]\nSubSystems = APPLFONT;;RCBDATA\nTemplate = DOCRC.TXT\n"
                                               "Library = c:\\libs\\DOCLIB.DAT\n[RCBDATA]\nDOC_TMPLT = DOCTMPLT.DRT\nNumDoch = 1\n"
                                               "NumPnlst = 2\nNumDpanl = 0\n");
    SmithRun(in, kSmithDocument, {"LD_PRELOAD=" + kShim, "HL_FAULT_MATCH=*ABCDDOCD.RC*", "HL_FAULT_CALL=rename"});
}

std::string SmithDocument(const Install& in) {
    if (!os::FileExists(in.At("ABCD.RC"))) return "";
    return ReadText(in.At("ABCD.RC")) == ReadText(kSmithData + "ABCD.RC") ? "whole" : "torn";
}

TEST(SaveRoads, WindowBuilderDocument) {
    RunRoad({"formsmith: document window Build", SmithRun, "*ABCD*.RC*",
             Script(kSmithDocument),
             Script("press DrcbWin.DrcbBuild\ndump DrcbWin\n"), "ERROR", SmithDocument, {"DOCFORMBAKE SUCCESS"}, "whole",
             SmithDocumentPrepare});
}

// The advanced window's Detail to Map run copies the maps it made into the folder "mapout":
// "whole" when ORDERS.map there is the map of the definition, "" before any.
std::string SmithMaps(const Install& in) {
    if (!os::FileExists(in.At("mapout/ORDERS.map"))) return "";
    return ReadText(in.At("mapout/ORDERS.map")) == ReadText(kSmithData + "ORDERS.map") ? "whole" : "torn";
}

TEST(SaveRoads, WindowBuilderAdvancedRun) {
    // A map that could not be copied is counted among the run's errors, never "Successfully completed".
    RunRoad({"formsmith: advanced window Detail to Map, Run", SmithRun, "*mapout/*",
             Script("choose FSMAIN 101\npress Advanced.Start.Dtl\npress Advanced.Target.Map\n"
                    "type Advanced.P11.ABLD_DtlFiles \"two.dtl\"\ntype Advanced.P11.ABLD_MapDest \"mapout\"\npress Advanced.P11.Run\n"),
             Script("press Advanced.P11.Run\n"), "Check error log", SmithMaps, {"Successfully completed"}, "whole",
             [](const Install& in) {
                 SmithPrepare(in);
                 os::WriteWholeFile(in.At("two.dtl"), ReadText(kSmithData + "two.dtl"));
                 os::MakeDirectories(in.At("mapout"));
             }});
}

Outcome ForgeRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string scriptFile = os::JoinPath(in.dir, "script.txt");
    os::WriteWholeFile(scriptFile, script + "choose ResEditor 103\nanswer no\n");
    std::vector<std::string> env = {"HL_KIT_SCRIPT=" + scriptFile, "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt")};
    env.insert(env.end(), faults.begin(), faults.end());
    return RunProgram({kBin + "/panelforge", "INV.DAT"}, in.demo, env, in.dir);
}

// A column's header (40 characters) in the vendor library: the saved library holds it whole, and
// the second run's page shows it.
TEST(BoundFields, ResourceEditor) {
    Launcher vendor = [](const Install& in, const std::string& script, const std::vector<std::string>&) {
        std::string scriptFile = os::JoinPath(in.dir, "script.txt");
        os::WriteWholeFile(scriptFile, script + "choose ResEditor 103\nanswer no\n");
        return RunProgram({kBin + "/panelforge", "VEND.DAT"}, in.demo,
                          {"HL_KIT_SCRIPT=" + scriptFile, "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt")}, in.dir);
    };
    const std::string value = MultiByteValue(40);
    ExpectBoundFieldKeeps({"panelforge: a column's header", vendor, 40,
                           [](const std::string& v) {
                               return "redit open VEND.ItemCol\ntype Page.Header \"" + v + "\"\nredit ok\nchoose ResEditor 102\n";
                           },
                           [value](const Install& in) { return Has(ReadText(in.At("VEND.DAT")), value) ? value : "not in the library"; },
                           "redit open VEND.ItemCol\ndump Page\nredit cancel\n"});
}

// The vendor number field's name in the library as the resource compiler reads it back.
std::string ForgeFieldName(const Install& in) {
    std::string out = os::JoinPath(in.dir, "inv.rc");
    if (RunProgram({kBin + "/panelcc", "-d", in.At("INV.DAT"), "-o", out}, in.dir, {}, in.dir).status != 0) return "torn";
    std::string text = ReadText(out);
    size_t at = text.find("VEND_NUM_");
    if (at == std::string::npos) return "";
    size_t end = text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789", at + 9);
    return text.substr(at + 9, end - at - 9);
}

// Every bound text field of a column's page, stored by OK and File > Save.
TEST(BoundFields, ResourceEditorPage) {
    ExpectBoundWindowsKeep({"panelforge", ForgeRun,
                            {{"Page", "redit open INV.VendNumSpec\n", "redit ok\nchoose ResEditor 102\n", "", "redit cancel\n"}}});
}

TEST(SaveRoads, ResourceEditor) {
    RunRoad({"panelforge: File > Save", ForgeRun, "*INV.DAT*",
             [](const std::string& v) {
                 return "redit open INV.VendNumSpec\ntype Page.FieldName \"VEND_NUM_" + v + "\"\nchoose Page 301\nchoose ResEditor 102\n";
             },
             Script("choose ResEditor 102\n"), "Module INV could not be saved: ", ForgeFieldName});
}

// Leaving the editor offers the changed module for saving; Yes whose save fails keeps the editor
// open with the change.
TEST(SaveRoads, ResourceEditorQuit) {
    RunRoad({"panelforge: File > Quit, Yes", ForgeRun, "*INV.DAT*",
             [](const std::string& v) {
                 return "redit open INV.VendNumSpec\ntype Page.FieldName \"VEND_NUM_" + v +
                        "\"\nchoose Page 301\nchoose ResEditor 103\nanswer yes\n";
             },
             Script("choose ResEditor 103\nanswer yes\n"), "Module INV could not be saved: ", ForgeFieldName});
}

}  // namespace
