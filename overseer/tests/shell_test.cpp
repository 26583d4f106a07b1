// Small services of the tool: the message key's padding and the registration list's file form.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "overseer/tool.h"
#include "platform/os/os.h"

namespace {

TEST(OverseerServices, MessageNumbersArePaddedToFourDigits) {
    struct { const char* in; const char* out; } cases[] = {{"7", "0007"}, {"40", "0040"}, {"1234", "1234"}};
    for (auto& c : cases) {
        // The padding is done in place, so the literal is copied into a writable buffer. The 5
        // passed below is four digits plus the terminator: "7" gains three zeros, "1234" is left
        // as it is.
        char text[8];
        std::strcpy(text, c.in);
        Alrt_PadNumber(text, 5);
        EXPECT_STREQ(text, c.out);
    }
}

TEST(OverseerServices, RegistrationListReadsAndWritesItsLines) {
    std::string dir = os::MakeTempDirectory("overseer-applist");
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // The file is named without a directory, so the switch above must come first. The first line
    // ends in CR LF, the second in LF alone and without a code; both must load.
    os::WriteWholeFile("applist.cfg", "ABCD,Payroll,C:\\APPS\\PAY\\,PAY1\r\nEFGH,,Ledger,D:\\GL\\\n");
    ASSERT_EQ(AppList_Load(), 2);
    AppRegEntry* e = AppList_Entries();
    EXPECT_STREQ(e[0].id, "ABCD");
    EXPECT_STREQ(e[0].name, "Payroll");
    EXPECT_STREQ(e[0].path, "C:\\APPS\\PAY\\");
    EXPECT_STREQ(e[0].code, "PAY1");
    EXPECT_STREQ(e[1].name, "Ledger");   // two commas in a row count as one
    EXPECT_STREQ(e[1].code, "");
    ASSERT_EQ(AppList_Save(), 0);
    std::string bytes;
    os::ReadWholeFile("applist.cfg", bytes);
    // Saving normalises the list: LF line ends, single commas, and a closing comma where the code
    // is empty.
    EXPECT_EQ(bytes, "ABCD,Payroll,C:\\APPS\\PAY\\,PAY1\nEFGH,Ledger,D:\\GL\\,\n");
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

}  // namespace
