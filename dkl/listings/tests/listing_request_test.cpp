// The listings' request texts: the two header variants field by field, the request codes that open
// a document listing, keys printed through the host's key format, and blank keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dkl/listings/listing.h"

namespace {

using namespace listing;

std::string MakeKey(const char* const parts[7]) {
    std::string key(kDocKeySize, '\0');
    for (int i = 0; i < 7; ++i) SetKeyPart(key.data(), i, parts[i] ? parts[i] : "");
    return key;
}

TEST(ListingRequest, HeadersAreFiftyEightCharactersFieldByField) {
    // The validation header: blank flag, "2", "21", two blank options, twelve zeros, the count,
    // 34 blanks and 10 rows.
    EXPECT_EQ(SusfHeader(false, "2", "21", false, false, 0, 3, 10),
              " 221  00000000000003" + std::string(34, ' ') + "0010");
    EXPECT_EQ(SusfHeader(true, "3", "4", true, false, 250, 0, 20), "Y34 Y 00000000025000" + std::string(34, ' ') + "0020");
    EXPECT_EQ(TranHeader(true, "1", "04", 'A', true, "000000000500", 7), "Y104AY00000000050001" + std::string(34, ' ') + "0007");
    EXPECT_EQ(TranHeader(false, "4", "01", 0, false, "", 20), " 401 N            01" + std::string(34, ' ') + "0020");
    for (const std::string& h : {SusfHeader(true, "3", "02", false, false, 999999999999LL, 99, 9999),
                                 TranHeader(false, "2", "01", 'E', false, "12345678901234", 99999)})
        EXPECT_EQ(h.size(), static_cast<size_t>(kHeaderLength)) << h;
}

TEST(ListingRequest, KeysPrintThroughTheFormatsWidthsOnly) {
    const char* const parts[7] = {"BT", "AP", "000001", "INVOICE", "AP", "00000004", "ORG1"};
    std::string key = MakeKey(parts);
    EXPECT_EQ(KeyPart(key.data(), 3), "INVO");   // each part is kept at most at its width
    EXPECT_EQ(PrintKey("%-4.4s%-4.4s%-6.6s%-4.4s%-4.4s%-12.12s", key.data()), "BT  AP  000001INVOAP  00000004    ");
    EXPECT_EQ(PrintKey("%-2.2s%-1.1s%-3.3s%-2.2s%-2.2s%-4.4s", key.data()), "BTA000INAP0000");
    // The host's format is read for its widths, never used as a format.
    EXPECT_EQ(PrintKey("%n%n%-3.3s%s%p", key.data()), "BT AP");
}

TEST(ListingRequest, BlankKeysAndRequestCodes) {
    const char* const blank[7] = {" ", "", "  ", "", "", "    ", ""};
    EXPECT_TRUE(IsDocKeyBlank(MakeKey(blank).data()));
    EXPECT_TRUE(IsDocKeyBlank(nullptr));
    const char* const org[7] = {"", "", "", "", "", "", "ORG1"};
    EXPECT_FALSE(IsDocKeyBlank(MakeKey(org).data()));

    const char* const doc[7] = {"", "", "", "INV", "AP", "00000001", ""};
    const char* const start[7] = {"", "", "", "INV", "AP", "", ""};
    const char* const startMore[7] = {"", "", "000001", "", "", "", ""};
    std::string docKey = MakeKey(doc), startKey = MakeKey(start), startMoreKey = MakeKey(startMore);
    struct Case {
        const char* key;
        const char* startKey;
        bool selection;
        const char* type;
        const char* code;
    } cases[] = {
        {docKey.data(), nullptr, true, "1", "02"},
        {docKey.data(), nullptr, false, "3", "02"},
        {nullptr, nullptr, true, "2", "02"},
        {nullptr, startKey.data(), true, "2", "02"},
        {nullptr, startMoreKey.data(), true, "2", "04"},
        {nullptr, startKey.data(), false, "4", "01"},
    };
    for (const Case& c : cases) {
        std::string type, code;
        EXPECT_FALSE(RequestCodes(c.key, c.startKey, c.selection, type, code));
        EXPECT_EQ(type + code, std::string(c.type) + c.code);
    }
}

}  // namespace
