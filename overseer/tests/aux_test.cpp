// The auxiliary modules on real files: INI lookups and writes, the search-path application list
// and APPL.CFG, the merge of tables and ledgers, path wrappers.
#include "overseer/auxmod.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/os/os.h"

namespace {

// Checks the INI, application-list, table and path helpers against what they return and leave on
// disk. Most tests build their input in a temporary directory of their own, call the helpers,
// compare the file's full text through ReadAux and remove the directory. The INI cache and the
// HL_PATH variable are shared by the whole process, so the tests that set them also release them.
std::string ReadAux(const std::string& path) {
    std::string s;
    os::ReadWholeFile(path, s);
    return s;
}

TEST(AuxIni, LookupsMatchWholeKeysAndReadLeadingDigits) {
    std::string dir = os::MakeTempDirectory("aux-ini");
    std::string ini = dir + "/t.ini";
    os::WriteWholeFile(ini, "[A]\r\nTimeoutMax=5\r\nCount=12abc\r\nName = \"quoted\"\r\nEmpty=\r\n\r\nLate=1\r\n[B]\r\nx=2\r\n");
    // TimeoutMax begins with the requested name but is another key, so the default comes back.
    EXPECT_EQ(7, IniFile_GetInt("A", "Timeout", 7, ini.c_str()));
    EXPECT_EQ(12, IniFile_GetInt("A", "Count", 0, ini.c_str()));
    EXPECT_EQ(9, IniFile_GetInt("A", "Empty", 9, ini.c_str()));
    EXPECT_EQ(9, IniFile_GetInt("A", "Late", 9, ini.c_str()));   // after the section's empty line
    // A missing file gives -1 and not the caller's default of 0, so the two cases can be told
    // apart.
    EXPECT_EQ(-1, IniFile_GetInt("A", "Count", 0, (dir + "/none.ini").c_str()));
    char out[8];
    IniFile_GetString("B", "x", "d", out, sizeof out, ini.c_str());
    EXPECT_STREQ("2", out);
    IniFile_GetString("C", "x", "default-long", out, sizeof out, ini.c_str());
    // The default obeys the buffer size too: eight bytes hold seven characters and the terminator.
    EXPECT_STREQ("default", out);
    ASSERT_EQ(0, IniCache_Load(ini.c_str()));
    char name[32];
    IniCache_GetString("A", "Name", "", name, sizeof name);
    // The quotes around the value in the file are not part of the result.
    EXPECT_STREQ("quoted", name);
    EXPECT_EQ(12, IniCache_GetInt("A", "Count", 0));
    IniCache_Free();
    // After the release the key is no longer found and the default 3 replaces the 12 read before.
    EXPECT_EQ(3, IniCache_GetInt("A", "Count", 3));
    std::filesystem::remove_all(dir);
}

TEST(AuxIni, SetStringReplacesAddsOrAppends) {
    std::string dir = os::MakeTempDirectory("aux-set");
    std::string ini = dir + "/s.ini";
    os::WriteWholeFile(ini, "[A]\nk=1\n\n[B]\nx=2\n");
    ASSERT_EQ(0, IniFile_SetString(ini.c_str(), "A", "k", "9"));
    ASSERT_EQ(0, IniFile_SetString(ini.c_str(), "A", "new", "v"));
    ASSERT_EQ(0, IniFile_SetInt(ini.c_str(), "B", "y", 42));
    ASSERT_EQ(0, IniFile_SetString(ini.c_str(), "C", "z", "3"));
    // Shows the three cases: k is replaced in place, new and y go to the end of their sections
    // ahead of the empty line, and the unknown section C is appended after an empty line.
    EXPECT_EQ("[A]\nk=9\nnew=v\n\n[B]\nx=2\ny=42\n\n[C]\nz=3\n", ReadAux(ini));
    std::string fresh = dir + "/fresh.ini";
    ASSERT_EQ(0, IniFile_SetString(fresh.c_str(), "S", "k", "v"));
    // A file that did not exist is created, with no empty line in front of its first section.
    EXPECT_EQ("[S]\nk=v\n", ReadAux(fresh));
    std::filesystem::remove_all(dir);
}

// Setting a key rewrites the other lines as they were, a line of any length included; a byte-order
// mark stays in front and hides no section from the lookups.
TEST(AuxIni, SetStringKeepsLongLinesAndTheByteOrderMark) {
    std::string dir = os::MakeTempDirectory("aux-long");
    std::string ini = dir + "/t3.ini";
    std::string longLine = "Long=" + std::string(3000, 'L');
    os::WriteWholeFile(ini, "\xEF\xBB\xBF[A]\r\nx=1\r\n" + longLine + "\r\n[B]\r\ny=2\r\n");
    EXPECT_EQ(1, IniFile_GetInt("A", "x", 0, ini.c_str()));
    ASSERT_EQ(0, IniFile_SetString(ini.c_str(), "B", "y", "3"));
    // The file was written with CR LF, and the rewrite leaves LF alone at the line ends.
    EXPECT_EQ("\xEF\xBB\xBF[A]\nx=1\n" + longLine + "\n[B]\ny=3\n", ReadAux(ini));
    ASSERT_EQ(0, IniFile_SetString(ini.c_str(), "A", "x", "5"));
    EXPECT_EQ(5, IniFile_GetInt("A", "x", 0, ini.c_str()));
    EXPECT_EQ("\xEF\xBB\xBF[A]\nx=5\n" + longLine + "\n[B]\ny=3\n", ReadAux(ini));
    std::filesystem::remove_all(dir);
}

// Sections not separated by an empty line: the next header ends a section for reads and writes.
TEST(AuxIni, NextHeaderEndsSection) {
    std::string dir = os::MakeTempDirectory("aux-hdr");
    std::string ini = dir + "/t.ini";
    os::WriteWholeFile(ini, "[A]\nx=1\n[B]\nTimeout=5\n");
    EXPECT_EQ(-7, IniFile_GetInt("A", "Timeout", -7, ini.c_str()));
    EXPECT_EQ(5, IniFile_GetInt("B", "Timeout", -7, ini.c_str()));
    ASSERT_EQ(0, IniCache_Load(ini.c_str()));
    EXPECT_EQ(-7, IniCache_GetInt("A", "Timeout", -7));
    IniCache_Free();
    ASSERT_EQ(0, IniFile_SetString(ini.c_str(), "A", "Timeout", "9"));
    // The new key goes in front of the next header, and the key of the same name in B keeps its 5.
    EXPECT_EQ("[A]\nx=1\nTimeout=9\n[B]\nTimeout=5\n", ReadAux(ini));
    std::filesystem::remove_all(dir);
}

TEST(AuxApps, SearchPathListAndApplConfig) {
    std::string dir = os::MakeTempDirectory("aux-apps");
    // The list is found through this variable, so it must be set before AppSub_LoadList.
    setenv("HL_PATH", dir.c_str(), 1);
    os::WriteWholeFile(dir + "/applist.cfg", "FIN  " + dir + "/fin/\n\nPAY  " + dir + "/pay/\n");
    // The empty line between the two entries is not counted.
    ASSERT_EQ(2, AppSub_LoadList());
    ApplicationRecord* fin = AppSub_Entry(0);
    EXPECT_STREQ("FIN ", fin->id);
    std::snprintf(fin->name, sizeof fin->name, "Financials");
    std::snprintf(fin->code1, sizeof fin->code1, "FIN1");
    std::snprintf(fin->code2, sizeof fin->code2, "F");
    // The directory must exist before APPL.CFG can be written into it.
    os::MakeDirectories(dir + "/fin");
    ASSERT_EQ(1, AppSub_WriteConfig(fin));
    // One value per line: id, name, both codes and path, with the short code F filled to four
    // characters.
    EXPECT_EQ("FIN \nFinancials\nFIN1\nF   \n" + dir + "/fin/\n", ReadAux(dir + "/fin/APPL.CFG"));
    // Only the path is set; the name has to come from the file found there.
    ApplicationRecord back{};
    std::snprintf(back.path, sizeof back.path, "%s/fin/", dir.c_str());
    ASSERT_EQ(1, AppSub_ReadConfig(&back));
    EXPECT_STREQ("Financials", back.name);
    EXPECT_EQ(0, AppSub_ReadConfig(AppSub_Entry(1)));   // no APPL.CFG for PAY
    ASSERT_EQ(0, AppSub_SaveList());
    // Saving drops the empty line of the original list.
    EXPECT_EQ("FIN  " + dir + "/fin/\nPAY  " + dir + "/pay/\n", ReadAux(dir + "/applist.cfg"));
    EXPECT_EQ(1, AppSelect_Choose(&back, 0));
    unsetenv("HL_PATH");
    std::filesystem::remove_all(dir);
}

TEST(AuxTables, MergeCopiesTables2AndLedgersIntoTables) {
    std::string dir = os::MakeTempDirectory("aux-merge") + "/";
    // The first two numbers of each triple fit the records below: four letters at 1, four digits
    // at 25 and the twenty-character text at 5.
    ASSERT_EQ(B_OK, Dict_Create(dir + "tables.btf", 30, {1, 4, 0, 25, 4, 1, 5, 20, 1}));
    ASSERT_EQ(B_OK, Dict_Create(dir + "ledgers.btf", 30, {1, 4, 0, 25, 4, 1}));
    ASSERT_EQ(0, Tables2_Create(dir.c_str()));
    auto put = [&](const char* file, const char* rec) {
        BtrvFile f;
        // A failed ASSERT leaves only the lambda, and the test itself goes on.
        ASSERT_EQ(B_OK, Dict_Open(f, dir + file));
        char data[30] = {};
        // Each record has 29 characters; the zeroed buffer supplies the thirtieth byte.
        std::memcpy(data, rec, 29);
        uint16_t len = 30;
        char key[256];
        EXPECT_EQ(B_OK, BTRV(B_INSERT, f.position, data, &len, key, 0));
        Dict_Close(f);
    };
    put("tables.btf", "CUSTCUSTOMERS           0004T");
    put("tables2.btf", "EXTRA TABLE             0009T");
    put("ledgers.btf", "GLACGENERAL LEDGER      0001L");
    put("ledgers.btf", "CUSTCLASHING LEDGER     0002L");
    EXPECT_EQ(0, Tables_Merge(dir.c_str()));
    // The code CUST is already in the tables, so the insert fails with status 5 for a duplicate
    // key. The merge logs it, carries on and still returns 0.
    EXPECT_NE(DictBuild_LogText().find("Warning: ledgers.btf record CUST not merged (status 5)"), std::string::npos);
    BtrvFile f;
    // Passes only if the open reports a missing file, as no fields file was created; any other
    // result becomes 1 and fails.
    ASSERT_EQ(B_OK, Fields_OpenReadOnly(f, dir.c_str()) == B_FILE_NOT_FOUND ? B_OK : 1);
    int count = 0;
    ASSERT_EQ(B_OK, Dict_Open(f, dir + "tables.btf", B_MODE_READ_ONLY));
    char rec[30], key[256];
    // Set to 30 again before each read, because BTRV takes the length by pointer and may change
    // it.
    uint16_t len = 30;
    for (int16_t st = BTRV(B_GET_FIRST, f.position, rec, &len, key, 0); st == B_OK;
         len = 30, st = BTRV(B_GET_NEXT, f.position, rec, &len, key, 0))
        ++count;
    len = 30;
    // The read-only open mode must refuse an insert.
    EXPECT_EQ(B_READ_ONLY, BTRV(B_INSERT, f.position, rec, &len, key, 0));
    Dict_Close(f);
    // CUST, EXTR and GLAC; the clashing ledger adds nothing.
    EXPECT_EQ(3, count);
    std::filesystem::remove_all(dir);
}

TEST(AuxPaths, SplitAndMake) {
    std::string drive, dir, name, ext;
    Path_Split("C:\\APPS\\FIN\\EPIT.UPL", drive, dir, name, ext);
    EXPECT_EQ("C:", drive);
    EXPECT_EQ("\\APPS\\FIN\\", dir);
    EXPECT_EQ("EPIT", name);
    EXPECT_EQ(".UPL", ext);
    // The directory lacks its closing backslash and the extension its dot; both are added.
    EXPECT_EQ("C:\\APPS\\FIN\\EPIT.UPL", Path_Make(drive, "\\APPS\\FIN", name, "UPL"));
    PciTransaction pci;
    PciSetDestination(&pci, "QDPROGRAMX");
    // Ten characters are cut to the eight that a destination holds.
    EXPECT_STREQ("QDPROGRA", PciGetDestination(&pci));
    PciSetCompression(&pci, 1);
    EXPECT_EQ(1, PciGetCompression(&pci));
}

}  // namespace
