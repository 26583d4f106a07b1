// The enciphered profile file: saving and loading under the password, wrong passwords, the older
// format, and files that are cut short, too long or malformed.
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/cipheraid/cipheraid.h"
#include "utilbox/prof.h"
#include "utilbox/tests/workspace.h"

namespace {

using ProfFile = Workspace;

// Checks how a profile is saved to and loaded from disk, both through the profile calls and by
// looking at the bytes. FileProfile supplies a profile ready for saving, while Image lays out a
// plain file and Crypt enciphers or deciphers it, so a test can forge an input file or open one
// the profile code wrote. The files land in the fixture's temporary current directory or its
// search folder. Saving and loading usually use separate FileProfile objects, so what the second
// one holds must have come from the file.
struct FileProfile {
    // Encryption has to be switched on here because a new profile starts with it off, and saving
    // or loading then returns 14. The user id also determines the default file name: JDOE gives
    // JDOE.PRO.
    explicit FileProfile(const char* user = "JDOE", const char* password = "SECRET") {
        ProfCreateProfile(&prof);
        ProfSetUserId(prof, user);
        ProfSetPassword(prof, password);
        ProfSetEncryptEnable(prof, 1);
    }
    ~FileProfile() { ProfDestroyProfile(&prof); }
    // Any result other than 1 becomes "<missing>", so a test can compare an absent variable like
    // an ordinary value.
    std::string Value(const char* section, const char* variable) {
        char* value = nullptr;
        return ProfGetVarValue(prof, section, variable, &value) == 1 ? value : "<missing>";
    }
    _ProfileRec* prof = nullptr;
};

// Runs the crypt service the way the toolkit does.
std::string Crypt(char operation, const char* key, const std::string& input) {
    void* library = os::LoadLibrary(HL_CRYPT_LIBRARY);
    EXPECT_NE(library, nullptr) << os::LastLibraryError();
    // EXPECT_NE records a failure but carries on, so this return keeps the lookup below from
    // running on a null library.
    if (!library) return {};
    auto entry = reinterpret_cast<HlCryptEntry>(os::GetProcAddress(library, HL_CRYPT_ENTRY));
    std::string output(input.size(), '\0');
    HlCryptRequest request {};
    request.operation = operation;
    // At most 8 bytes of the password are used; the request was zeroed above, so a shorter one
    // such as SECRET is followed by zeros.
    memcpy(request.key, key, strnlen(key, 8));
    request.input = reinterpret_cast<const unsigned char*>(input.data());
    request.output = reinterpret_cast<unsigned char*>(output.data());
    request.length = static_cast<int32_t>(input.size());
    EXPECT_EQ(entry(&request), 0);
    os::FreeLibrary(library);
    return output;
}

// A plain image: time stamp, format, body length, 0 byte, the texts, padding to 8.
std::string Image(const char* format, const std::vector<std::string>& texts, int bodyLengthAdjust = 0) {
    // The leading 0 byte ends up at offset 16 of the image, after 4 bytes of stamp, 8 of format
    // and 4 of length.
    std::string body(1, '\0');
    for (const std::string& t : texts) body += t + std::string(1, '\0');
    std::string image = std::string("\x01\x02\x03\x04", 4) + format;
    // The adjustment changes the recorded length and leaves the bytes alone. For A, b, c the body
    // is 1 + 3 * 2 = 7 bytes, so an adjustment of 100 records 107.
    int32_t length = static_cast<int32_t>(body.size()) + bodyLengthAdjust;
    // The length is stored lowest byte first, 7 becoming 07 00 00 00. The unsigned cast gives
    // negative lengths a defined bit pattern: -8 becomes F8 FF FF FF.
    for (int i = 0; i < 4; ++i) image += static_cast<char>((static_cast<uint32_t>(length) >> (8 * i)) & 0xFF);
    image += body;
    // Rounds up to a multiple of 8: with A, b, c the 16 + 7 = 23 bytes grow to 24.
    image.resize((image.size() + 7) / 8 * 8, '\0');
    return image;
}

TEST_F(ProfFile, SaveAndLoadUnderThePassword) {
    {
        FileProfile p;
        ProfUpdateVar(p.prof, "DESKTOP", "USERID", "JDOE");
        ProfUpdateVar(p.prof, "APP", "FEPWD", "s3cret value");
        ProfUpdateVar(p.prof, "SWITCHES", "UsageCount", "7");
        // Names are matched with their letter case, so this adds a second triple beside
        // SWITCHES/UsageCount; the checks below show that neither spelling reaches the file.
        ProfUpdateVar(p.prof, "switches", "usagecount", "8");
        ASSERT_EQ(ProfSaveProfileFile(p.prof), 1);
        EXPECT_STREQ(ProfGetProfileFile(p.prof), "JDOE.PRO");
        EXPECT_EQ(p.Value("SWITCHES", "UsageCount"), "7") << "kept in memory";
        std::string file = Read("JDOE.PRO");
        EXPECT_EQ(file.size() % 8, 0u);
        EXPECT_EQ(file.find("s3cret"), std::string::npos) << "the file is enciphered";
        std::string plain = Crypt('d', "SECRET", file);
        // The format name follows the 4-byte time stamp, hence offset 4.
        EXPECT_EQ(plain.substr(4, 8), "PROFV210");
        EXPECT_EQ(plain.find("UsageCount"), std::string::npos);
        EXPECT_EQ(plain.find("usagecount"), std::string::npos);
    }
    FileProfile q;
    ProfUpdateVar(q.prof, "APP", "FEPWD", "old");
    ProfUpdateVar(q.prof, "LOCAL", "only", "here");
    ASSERT_EQ(ProfLoadProfileFile(q.prof), 1);
    EXPECT_EQ(q.Value("DESKTOP", "USERID"), "JDOE");
    EXPECT_EQ(q.Value("APP", "FEPWD"), "s3cret value") << "the file's value wins";
    EXPECT_EQ(q.Value("LOCAL", "only"), "here") << "loading merges";
    EXPECT_EQ(q.Value("SWITCHES", "UsageCount"), "<missing>");
}

TEST_F(ProfFile, EmptyProfileIs24BytesAndFoundAlongThePath) {
    {
        FileProfile p("EMPTY");
        // An explicit path puts the file in the search folder; q sets no path, so its load has to
        // find the file through HL_PATH.
        ProfSetProfileFile(p.prof, (searchDir + "/EMPTY.PRO").c_str());
        ASSERT_EQ(ProfSaveProfileFile(p.prof), 1);
    }
    // 16 bytes of header plus the single 0 byte make 17, padded to 24.
    EXPECT_EQ(Read(searchDir + "/EMPTY.PRO").size(), 24u);
    FileProfile q("EMPTY");
    EXPECT_EQ(ProfLoadProfileFile(q.prof), 1);
    EXPECT_EQ(std::string(ProfGetProfileFile(q.prof)), searchDir + "/EMPTY.PRO");
    EXPECT_EQ(HlLstGetCount(q.prof->variables), 0);
}

TEST_F(ProfFile, WrongPasswordIsNotValidated) {
    {
        FileProfile p;
        ProfUpdateVar(p.prof, "A", "b", "c");
        ASSERT_EQ(ProfSaveProfileFile(p.prof), 1);
    }
    std::string before = Read("JDOE.PRO");
    FileProfile q("JDOE", "WRONG");
    EXPECT_EQ(ProfLoadProfileFile(q.prof), 10);
    EXPECT_STREQ(ProfGetErrorMsg(q.prof), "Cannot validate password - Please Retry.");
    EXPECT_EQ(HlLstGetCount(q.prof->variables), 0);
    EXPECT_EQ(Read("JDOE.PRO"), before) << "a failed load leaves the file alone";
}

TEST_F(ProfFile, OlderFormatIsLoadedAndRewritten) {
    // Unlike the current format, this image carries a UsageCount, and loading it must keep the
    // value 3.
    Write("JDOE.PRO", Crypt('o', "SECRET", Image("PROFV100", {"APP", "FEUID", "JD", "SWITCHES", "UsageCount", "3"})));
    {
        FileProfile p;
        ASSERT_EQ(ProfLoadProfileFile(p.prof), 1);
        EXPECT_EQ(p.Value("APP", "FEUID"), "JD");
        EXPECT_EQ(p.Value("SWITCHES", "UsageCount"), "3");
    }
    std::string plain = Crypt('d', "SECRET", Read("JDOE.PRO"));
    EXPECT_EQ(plain.substr(4, 8), "PROFV210") << "rewritten in the current format";
    // A second load proves that the rewritten file is readable, not merely labelled with the new
    // format.
    FileProfile q;
    ASSERT_EQ(ProfLoadProfileFile(q.prof), 1);
    EXPECT_EQ(q.Value("APP", "FEUID"), "JD");
}

// The first two cases fail with a message about the file format, while the others return the same
// code 10 with an empty message. The -1 case records 6 of the 7 body bytes, leaving the final 0
// after "c" outside the body.
TEST_F(ProfFile, BadFilesGiveTheirCodes) {
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        const char* message;
    } cases[] = {
        {"empty file", "", 10, "Cannot read profile, check file format - Retry."},
        {"too long", std::string(32700, 'x'), 10, "Cannot read profile, check file format - Retry."},
        {"cut short", Crypt('e', "SECRET", Image("PROFV210", {"A", "b", "c"})).substr(0, 12), 10, ""},
        {"body length past the end", Crypt('e', "SECRET", Image("PROFV210", {"A", "b", "c"}, 100)), 10, ""},
        {"text without terminator", Crypt('e', "SECRET", Image("PROFV210", {"A", "b", "c"}, -1)), 10, ""},
        {"negative body length", Crypt('e', "SECRET", Image("PROFV210", {}, -9)), 10, ""},
        {"no 0 byte at offset 16", Crypt('e', "SECRET", Image("PROFV210", {}).replace(16, 1, "Z")), 10, ""},
    };
    for (const Case& c : cases) {
        Write("JDOE.PRO", c.bytes);
        FileProfile p;
        ProfUpdateVar(p.prof, "KEEP", "me", "1");
        EXPECT_EQ(ProfLoadProfileFile(p.prof), c.result) << c.what;
        EXPECT_STREQ(ProfGetErrorMsg(p.prof), c.message) << c.what;
    }
    // The loop checks codes and messages alone; this repeats one malformed body to show that
    // KEEP/me, set before the load, is gone afterwards.
    Write("JDOE.PRO", Crypt('e', "SECRET", Image("PROFV210", {"A", "b", "c"}, 100)));
    FileProfile p;
    ProfUpdateVar(p.prof, "KEEP", "me", "1");
    EXPECT_EQ(ProfLoadProfileFile(p.prof), 10);
    EXPECT_EQ(HlLstGetCount(p.prof->variables), 0) << "a malformed body drops the variables";
}

TEST_F(ProfFile, RefusalsWriteNothing) {
    FileProfile off;
    ProfSetEncryptEnable(off.prof, 0);
    EXPECT_EQ(ProfSaveProfileFile(off.prof), 14);
    EXPECT_EQ(ProfLoadProfileFile(off.prof), 14);
    EXPECT_FALSE(os::FileExists("JDOE.PRO"));

    FileProfile nobody("NOBODY");
    EXPECT_EQ(ProfLoadProfileFile(nobody.prof), 13);
    EXPECT_STREQ(ProfGetErrorMsg(nobody.prof), "User cannot be found in HL_PATH - Retry.");

    FileProfile sneaky("../x");
    // The id "../x" would lead out of the folder if pasted into a path; loading reports 13, as for
    // an unknown user, and saving reports 11.
    EXPECT_EQ(ProfLoadProfileFile(sneaky.prof), 13) << "a user id never names a file outside the search";
    EXPECT_EQ(ProfSaveProfileFile(sneaky.prof), 11);

    FileProfile big;
    std::string value(250, 'v');
    // The values alone come to 200 * 250 = 50,000 bytes, well above the 32,700 that the bad-file
    // test already expects to be refused as too long.
    for (int i = 0; i < 200; ++i) ProfAddVar(big.prof, "S", ("v" + std::to_string(i)).c_str(), value.c_str());
    EXPECT_EQ(ProfSaveProfileFile(big.prof), 11) << "an image too large to be read back is not written";
    EXPECT_FALSE(os::FileExists("JDOE.PRO"));
    EXPECT_EQ(ProfLoadProfileFile(nullptr), 3);
}

// A new profile file is its owner's alone; one its owner made read-only is not replaced.
TEST_F(ProfFile, NewFilesAreOwnerOnlyAndReadOnlyFilesAreKept) {
    FileProfile p("OWNER");
    ProfUpdateVar(p.prof, "APP", "FEPWD", "first");
    ASSERT_EQ(ProfSaveProfileFile(p.prof), 1);
    struct stat info {};
    ASSERT_EQ(stat("OWNER.PRO", &info), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string saved = Read("OWNER.PRO");
    ASSERT_EQ(chmod("OWNER.PRO", 0444), 0);
    ProfUpdateVar(p.prof, "APP", "FEPWD", "second");
    EXPECT_NE(ProfSaveProfileFile(p.prof), 1);
    // Besides the failed save, the old bytes and the 0444 mode must both survive, so a replacement
    // under the same name would be noticed.
    EXPECT_EQ(Read("OWNER.PRO"), saved);
    ASSERT_EQ(stat("OWNER.PRO", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
}

}  // namespace
