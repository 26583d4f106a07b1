// The request texts of the listings (header, find string, suspense transaction string, action
// string, key lists, saved key, validation string) and the document listing's row services:
// cells to and from records, row keys, rows per page, return flags, process dates, row windows.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/listings/listing.h"
#include "utilbox/elog.h"
#include "utilbox/parse.h"
#include "wkres/widgets/clbox.h"
#include "wkres/crosscalls.h"
#include "wkres/widgets/specs.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace listing {

namespace {

// Pads with blanks to width bytes and returns longer text unchanged. With left true the text
// stands at the left and the blanks follow; with false "5" in width 2 becomes " 5".
std::string S_Pad(const std::string& text, size_t width, bool left = true) {
    if (text.size() >= width) return text;
    return left ? text + std::string(width - text.size(), ' ') : std::string(width - text.size(), ' ') + text;
}

// Cuts with no limit on characters but width as the limit on bytes, then pads, so the result fills
// a fixed field of the request text. The padding also fills up whatever the cut leaves short.
std::string S_FitWidth(const std::string& text, size_t width) { return S_Pad(os::Utf8Cut(text, std::string::npos, width), width); }

SUSTIVIEW S_View(void* lbox) {
    ListingState* st = State(WindowOf(lbox));
    return st ? st->view : nullptr;
}

// Reads the key format of the listing's view under a record of the builder; an unreadable format
// is told to the user and gives "".
std::string S_KeyFormat(void* lbox, const char* function, const char* doing) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "susfsub", function, "dkl", doing);
    char format[64] = {};
    // Starts as not read, so a failure that leaves before the assignment is also treated as an
    // unreadable format.
    int status = 1;
    bool failed = false;
    ElogCatch(&rec, [&] {
        status = SustiGetDocKeyFormatStr(S_View(lbox), format, &rec);
        return 0;
    }, [&] { failed = true; });
    if (failed) {
        Info(rec.text);
        ERR_FailSilent();
    }
    if (status != 0) {
        Info("ERROR: Unable to read field lengths from .MAP file");
        return "";
    }
    return format;
}

void* S_ColSp(void* lbox, int col) { return CLBOX_GetColColSp(lbox, col); }

// Splits the columns in two: a simple one shows the single field COLSP_GetFieldName gives, any
// other is put together from the numbered fields of COLSP_GetField. A column without a type string
// counts as the second kind.
bool S_IsSimpleColumn(void* lbox, int col) {
    const char* type = CLBOX_GetColTypeStr(lbox, col);
    return type && (type[0] == 'N' || type[0] == 'n');
}

int S_NumCols(void* lbox) { return CLBOX_GetNumCol(lbox); }

}  // namespace

// ---- Headers and keys ---------------------------------------------------------------------------

void EnsureModule(const char* module) {
    // A null or empty name and a module already loaded are left alone, so callers can ask before
    // each use; "PrintDlg" loads "PrintDlg.DAT".
    if (!module || !*module || RES_IsModuleLoaded(module)) return;
    std::string file = std::string(module) + ".DAT";
    RES_LoadModule(module, file.c_str());
}

// The width is a minimum: Digits(7, 4) gives "0007", but Digits(123, 2) gives "123". Callers that
// need a fixed field pass the result through S_FitWidth.
std::string Digits(long long value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, value);
    return buffer;
}

// Builds a fixed header of 58 bytes: 1 + 1 + 2 + 1 + 1 + 12 + 2 + 34 blanks + 4. What follows is
// found by position, so no field may change its width. The numbers must fit their fields, count in
// 2 digits and rows in 4, because a longer one would lose its last digits. A null type or code
// becomes blanks.
std::string SusfHeader(bool keyFlag, const char* type, const char* code, bool option1, bool option2, long long seekLimit,
                       int count, int rows) {
    std::string h = keyFlag ? "Y" : " ";
    h += S_FitWidth(type ? type : "", 1);
    h += S_FitWidth(code ? code : "", 2);
    h += option1 ? "Y" : " ";
    h += option2 ? "Y" : " ";
    h += S_FitWidth(Digits(seekLimit, 12), 12);
    h += S_FitWidth(Digits(count, 2), 2);
    h += std::string(34, ' ');
    h += S_FitWidth(Digits(rows, 4), 4);
    return h;
}

// Has the same field widths as SusfHeader but other contents: option1 is put in as the character
// itself (blank when zero), option2 is "N" rather than blank when off, the seek field comes as
// ready text, and the count is fixed at "01".
std::string TranHeader(bool keyFlag, const char* type, const char* code, char option1, bool option2,
                       const std::string& seek12, int rows) {
    std::string h = keyFlag ? "Y" : " ";
    h += S_FitWidth(type ? type : "", 1);
    h += S_FitWidth(code ? code : "", 2);
    h += option1 ? option1 : ' ';
    h += option2 ? "Y" : "N";
    h += S_FitWidth(seek12, 12);
    h += "01";
    h += std::string(34, ' ');
    h += S_FitWidth(Digits(rows, 4), 4);
    return h;
}

// A part ends at its first zero byte or at its full width, so a part that fills its place is read
// without running into the next. The part number is not checked and must be a valid index of
// kPartOffset.
std::string KeyPart(const char* key, int part) {
    if (!key) return "";
    const char* p = key + kPartOffset[part];
    return std::string(p, strnlen(p, static_cast<size_t>(kPartWidth[part])));
}

// Clears the part's width and one byte more before copying, so no rest of a longer old value stays
// behind and the new one is ended by a zero. Text over the width is cut by bytes.
void SetKeyPart(char* key, int part, const std::string& text) {
    size_t n = std::min(text.size(), static_cast<size_t>(kPartWidth[part]));
    std::memset(key + kPartOffset[part], 0, static_cast<size_t>(kPartWidth[part]) + 1);
    std::memcpy(key + kPartOffset[part], text.data(), n);
}

// Looks at seven parts, one more than PrintKey writes and GetRowDocKey fills, so a key with only
// the last part set is not blank. Parts of blanks alone count as empty.
bool IsDocKeyBlank(const char* key) {
    if (!key) return true;
    for (int i = 0; i < 7; ++i) {
        std::string part = KeyPart(key, i);
        if (part.find_first_not_of(' ') != std::string::npos) return false;
    }
    return true;
}

// Writes at most six parts, each in the width the format gives it: widths 4 and 4 with parts "AB"
// and "C" give "AB  C   ". A width of zero or less puts the part in as it is, without padding.
std::string PrintKey(const char* format, const char* key) {
    std::vector<int> widths = KeyFormatWidths(format);
    std::string out;
    for (size_t i = 0; i < widths.size() && i < 6; ++i) {
        std::string part = KeyPart(key, static_cast<int>(i));
        out += widths[i] > 0 ? S_FitWidth(part, static_cast<size_t>(widths[i])) : part;
    }
    return out;
}

bool RequestCodes(const char* key, const char* startKey, bool haveSelection, std::string& type, std::string& code) {
    // The tests go from the strongest case down: a key that verifies as 2 decides alone, even with
    // a selection, and is the only case that returns true.
    if (key && DtiVerifyDocKey(key) == 2) {
        type = "3", code = "17";
        return true;
    }
    if (key) {
        type = haveSelection ? "1" : "3";
        code = "02";
        return false;
    }
    if (haveSelection) {
        // A start key with text in part 2 or part 5 asks for code "04"; a null start key, or one
        // with both parts blank, gives "02".
        bool more = startKey && (KeyPart(startKey, 2).find_first_not_of(' ') != std::string::npos ||
                                 KeyPart(startKey, 5).find_first_not_of(' ') != std::string::npos);
        type = "2", code = more ? "04" : "02";
        return false;
    }
    type = "4", code = "01";
    return false;
}

static long long S_SeekLimit(void* lbox) {
    void* w = WindowOf(lbox);
    ListingState* st = State(w);
    return st ? CWIN_AppGetSeekLimit(w, st->app.c_str()) : 0;
}

// The second key only decides the leading "Y" of the header, and its text is not appended here.
// When the key format cannot be read the result is the header alone.
std::string CreateSusfTranStr(void* lbox, const char* type, const char* code, int rows, int count, const char* key,
                              const char* secondKey) {
    bool flag = secondKey && !IsDocKeyBlank(secondKey);
    std::string text = SusfHeader(flag, type, code, false, false, S_SeekLimit(lbox), count, rows);
    if (key) {
        std::string format = S_KeyFormat(lbox, "S_CreateSusfTranStr", "creating a SUSTI tran string");
        if (!format.empty()) text += PrintKey(format.c_str(), key);
    }
    return text;
}

// The two options come in the reverse of SusfHeader's order, so arguments must not be copied from
// one call to the other unchanged.
std::string CreateFindDocumentStr(const char* code, bool option2, bool option1, SUSTISELTRAN selTran, int count,
                                  const char* startKey, void* lbox) {
    std::string text = SusfHeader(startKey != nullptr, "2", code, option1, option2, S_SeekLimit(lbox), count,
                                  RowsPerPage(lbox));
    std::string format = S_KeyFormat(lbox, "S_CreateFindDocumentStr", "creating a find documents string");
    int size = selTran ? SustiGetSelRecSize(selTran) : 0;
    if (selTran && count > 0 && size > 0) {
        char* block = SustiCopySelTranToBuffer(selTran);
        if (block) {
            text.append(block, strnlen(block, static_cast<size_t>(count) * static_cast<size_t>(size)));
            // Fills the selection up to its full size, since a copy that ends early would move the
            // start key forward. With count 2 and size 50 the key begins 100 bytes after the
            // header.
            text.resize(kHeaderLength + static_cast<size_t>(count) * static_cast<size_t>(size), ' ');
            std::free(block);
        }
    }
    if (startKey && !format.empty()) text += PrintKey(format.c_str(), startKey);
    return text;
}

std::string CreateValidationStr(SUSTISELTRAN selTran, int count) {
    std::string text = SusfHeader(false, "2", "21", false, false, 0, count, 10);
    int size = SustiGetSelRecSize(selTran);
    char* block = SustiCopySelTranToBuffer(selTran);
    if (block) {
        // The block may end before count * size bytes, so the append stops at its zero byte;
        // nothing follows it here, so no filling up is needed.
        text.append(block, strnlen(block, static_cast<size_t>(count) * static_cast<size_t>(size)));
        std::free(block);
    }
    return text;
}

// Gives null for an id not in the table; CreateActionTranStr passes that on and SusfHeader turns
// it into two blanks. The codes are literals and must not be freed.
const char* ActionCode(int id) {
    static const struct { int id; const char* code; } kCodes[] = {
        {1288, "12"}, {1289, "15"}, {1300, "16"}, {1304, "05"}, {1305, "06"}, {1306, "07"}, {1307, "08"},
        {1308, "09"}, {1309, "10"}, {1310, "11"}, {1311, "13"}, {1312, "14"}, {1313, "99"},
    };
    for (const auto& c : kCodes)
        if (c.id == id) return c.code;
    return nullptr;
}

// The future process date column, searched from the last; null (after a warning) when none.
static void* S_FindFProcDateColumn(void* lbox, int* column) {
    for (int col = S_NumCols(lbox); col >= 1; --col) {
        void* sp = S_ColSp(lbox, col);
        if (!sp) continue;
        // A column made of several fields is known by its first field alone.
        const char* name = S_IsSimpleColumn(lbox, col) ? COLSP_GetFieldName(sp) : COLSP_GetField(sp, 0);
        if (name && std::strcmp(name, "FProcDate") == 0) {
            *column = col;
            return sp;
        }
    }
    Info("Warning: Future process date COLSP not defined properly");
    return nullptr;
}

// Gives "" for a null record, a failed read and an empty field alike, so callers cannot tell these
// apart.
static std::string S_RecordField(SUSTIREC record, const char* field) {
    char buffer[260] = {};
    if (!record || SustiGetRecordField(record, field, buffer, nullptr) != 0) return "";
    return buffer;
}

// A simple column gives its one field. Otherwise the century comes first and the digits of the
// mask name the order of the other fields, counted from 1: a mask beginning "312" appends fields
// 2, 0 and 1. The first character that is no digit, or a missing field, ends the date.
static std::string S_RowDate(void* lbox, void* sp, int col, SUSTIREC record) {
    if (S_IsSimpleColumn(lbox, col)) return S_RecordField(record, COLSP_GetFieldName(sp));
    std::string date = S_RecordField(record, "FPROCESS_CENTURY");
    const char* mask = COLSP_GetMaskString(sp);
    for (const char* m = mask; m && std::isdigit(static_cast<unsigned char>(*m)); ++m) {
        const char* field = COLSP_GetField(sp, *m - '1');
        if (!field) break;
        date += S_RecordField(record, field);
    }
    return date;
}

std::string AppendKeyList(void* lbox, bool dates) {
    std::string text;
    SUSTIREC record = SustiGetFirstRec(SustiGetSustiHandle(S_View(lbox)));
    void* dateSp = nullptr;
    int dateCol = 0;
    bool looked = false;
    // Rows and records advance together, because row n of the list belongs to the nth record;
    // skipping one without the other would pair keys with the wrong rows.
    for (int row = 1; row <= LBOX_GetNRows(lbox) && record; ++row, record = SustiGetNextRec(record)) {
        if (!LBOX_IsSelected(lbox, row, 1)) {
            SustiSetRecordFlags(record, 0);
            continue;
        }
        // The flag is set to 1 for a selected row and 0 for the others as a side effect of
        // building the text, and stays set even if the key format turns out unreadable.
        SustiSetRecordFlags(record, 1);
        char key[kDocKeySize] = {};
        GetRowDocKey(lbox, record, key);
        std::string format = S_KeyFormat(lbox, "S_AppendKeyList", "appending DocKeys to selected lines");
        if (format.empty()) continue;
        text += PrintKey(format.c_str(), key);
        if (dates) {
            // The column is looked up once for the whole list, so a missing one gives a single
            // warning instead of one per selected row.
            if (!looked) dateSp = S_FindFProcDateColumn(lbox, &dateCol), looked = true;
            if (dateSp) text += S_RowDate(lbox, dateSp, dateCol, record);
        }
    }
    return text;
}

std::string AppendSaveDocKey(void* lbox) {
    std::string format = S_KeyFormat(lbox, "S_AppendSaveDocKey", "appending SaveDocKey");
    if (format.empty()) return "";
    return PrintKey(format.c_str(), SustiGetSaveDocKey(SustiGetSustiHandle(S_View(lbox))));
}

std::string CreateActionTranStr(void* lbox, int id, const char* key, bool dates) {
    const char* code = ActionCode(id);
    int rows = RowsPerPage(lbox);
    // Without a key the action covers the selected rows, whose keys and dates follow the header.
    // With a key it covers that one document, and the date is taken from the inquiry line.
    if (!key) return CreateSusfTranStr(lbox, "3", code, rows, 0, nullptr, nullptr) + AppendKeyList(lbox, dates);
    SUSTIREC record = SustiGetSelectionRec(SustiGetSustiHandle(S_View(lbox)));
    std::string text = CreateSusfTranStr(lbox, "3", code, rows, 0, key, nullptr);
    int col = 0;
    void* sp = dates ? S_FindFProcDateColumn(lbox, &col) : nullptr;
    if (sp) {
        void* header = InquiryLine(WindowOf(lbox));
        auto headerText = [&](const char* field) {
            void* ted = field ? NamedObject(header, field) : nullptr;
            std::string value = ted ? TED_GetText(ted) : "";
            int width = ted ? TED_GetMaxLen(ted) : 0;
            // The text is set to the right of its field's full length, so a one-digit "5" in a
            // field of two goes out as " 5" and the next part keeps its place. A missing field
            // adds nothing.
            return S_Pad(value, static_cast<size_t>(std::max(width, 0)), false);
        };
        if (!S_IsSimpleColumn(lbox, col)) {
            // The century is read from the record, while the rest of the date is what the user has
            // in the inquiry line, in the order of the mask as in S_RowDate.
            text += S_RecordField(record, "FPROCESS_CENTURY");
            for (const char* m = COLSP_GetMaskString(sp); m && std::isdigit(static_cast<unsigned char>(*m)); ++m) {
                const char* field = COLSP_GetField(sp, *m - '1');
                if (!field) break;
                text += headerText(field);
            }
        } else {
            text += headerText(COLSP_GetFieldName(sp));
        }
    }
    if (record) SustiSetRecordFlags(record, 1);
    return text;
}

// Lays the inquiry line's fields over a blank text of the selection's length, each at the offset
// the map gives. Returns null when there is no listing state or nothing was entered; otherwise the
// caller owns the duplicated text.
char* CreateDocSelStr(void* window) {
    ListingState* st = State(window);
    if (!st) return nullptr;
    int keyLength = SustiGetMapDocKeyLen(st->view), selLength = SustiGetMapDocSelLen(st->view);
    std::string text(static_cast<size_t>(std::max(selLength, 0)), ' ');
    void* header = InquiryLine(window);
    for (int i = 0; header && i < RES_GetChildCount(header); ++i) {
        void* obj = RES_GetChild(header, i);
        if (!CLASS_IsSubclass(RES_GetClass(obj), CTED_Class())) continue;
        int offset = 0;
        // Fields that lie inside the key's length belong to the document key and are no part of
        // the selection.
        if (SustiGetFieldOffset(st->view, RES_GetName(obj), &offset) != 0 || offset < keyLength) continue;
        std::string value = TED_GetText(obj);
        for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        value = value.substr(0, static_cast<size_t>(SustiGetFieldLen(st->view, RES_GetName(obj))));
        // A value that would run past the end is left out whole, so the text keeps its length: at
        // offset 78 of 80, four bytes would end at 82 and are not put in.
        if (static_cast<size_t>(offset) + value.size() <= text.size()) text.replace(static_cast<size_t>(offset), value.size(), value);
    }
    void* org = NamedObject(header, "SUSF_ORGANIZATION");
    // Runs before the blank test, so the view gets the organization, at most 4 bytes, or "" even
    // when no selection text is returned.
    SustiSetSec2(st->view, org ? std::string(TED_GetText(org)).substr(0, 4).c_str() : "");
    if (text.find_first_not_of(' ') == std::string::npos) return nullptr;
    return STR_Dup(text.c_str(), -1);
}

// ---- Rows and records ---------------------------------------------------------------------------

SUSTIREC RowRecord(void* lbox, int row) {
    // Walks the records from the first one, so the cost grows with the row number; loops over many
    // rows step with SustiGetNextRec instead. Rows below 1 and rows past the last record give
    // null.
    SUSTIREC record = SustiGetFirstRec(SustiGetSustiHandle(S_View(lbox)));
    for (int r = 1; r < row && record; ++r) record = SustiGetNextRec(record);
    return row >= 1 ? record : nullptr;
}

void GetRowDocKey(void* lbox, SUSTIREC record, char* key) {
    // The whole key is cleared first, so a null record gives a blank key and parts without a key
    // column stay empty.
    std::memset(key, 0, kDocKeySize);
    if (!record) return;
    int part = 0;
    for (int col = 1; col <= S_NumCols(lbox) && part < 6; ++col) {
        void* sp = S_ColSp(lbox, col);
        if (!sp || !COLSP_GetKey(sp)) continue;
        std::string value = S_RecordField(record, COLSP_GetFieldName(sp));
        while (!value.empty() && value.back() == ' ') value.pop_back();
        // The part number advances for every key column, even when its value is empty or could not
        // be read, so later values keep their places. Key columns 2, 3 and 5 fill parts 0, 1 and
        // 2.
        SetKeyPart(key, part++, value);
    }
}

// Returns 0 on success and 1 when the row or column does not exist. If a field of a composed
// column fails, the fields read before it stay in the text and the failed read's status is
// returned.
int GetCellFromRecord(void* lbox, int row, int col, std::string& text) {
    SUSTIREC record = RowRecord(lbox, row);
    void* sp = S_ColSp(lbox, col);
    text.clear();
    if (!record || !sp) return 1;
    char buffer[260] = {};
    int status = 0;
    if (S_IsSimpleColumn(lbox, col)) {
        status = SustiGetRecordField(record, COLSP_GetFieldName(sp), buffer, nullptr);
        if (status == 0) text = buffer;
    } else {
        for (int i = 0; i < COLSP_GetNumComplexFields(sp); ++i) {
            status = SustiGetRecordField(record, COLSP_GetField(sp, i), buffer, nullptr);
            if (status != 0) break;
            // Each field is followed by a blank, the last one too: "12 31 99 " loses it only where
            // the column's width, here 8, cuts it off.
            text += std::string(buffer) + " ";
        }
    }
    int width = COLSP_GetEditWidth(sp);
    if (width > 0) text = os::Utf8Cut(text, static_cast<size_t>(width));   // the column's characters
    return status;
}

// The counterpart of GetCellFromRecord: a composed cell is split by the lengths of its fields, and
// every field is written even if an earlier write failed. The statuses are combined, so 0 means
// that all succeeded.
int PutCellInRecord(void* lbox, int row, int col, const std::string& text) {
    SUSTIREC record = RowRecord(lbox, row);
    void* sp = S_ColSp(lbox, col);
    if (!record || !sp) return 1;
    if (S_IsSimpleColumn(lbox, col)) return SustiSetRecordField(record, COLSP_GetFieldName(sp), text.c_str(), nullptr);
    int status = 0;
    size_t at = 0;
    for (int i = 0; i < COLSP_GetNumComplexFields(sp); ++i) {
        if (i > 0) {
            at += static_cast<size_t>(SustiGetFieldLen(S_View(lbox), COLSP_GetField(sp, i - 1)));
            // One separator between fields is skipped if present. With lengths 2, 2 and 2,
            // "12/31/99" is cut at 0, 3 and 6 and "123199" at 0, 2 and 4; text that ends early
            // leaves the later fields empty.
            if (at < text.size() && (text[at] == '/' || text[at] == '-' || text[at] == ' ')) ++at;
        }
        int length = SustiGetFieldLen(S_View(lbox), COLSP_GetField(sp, i));
        std::string part = at < text.size() ? text.substr(at, static_cast<size_t>(length)) : "";
        status |= SustiSetRecordField(record, COLSP_GetField(sp, i), part.c_str(), nullptr);
    }
    return status;
}

int CountSelectedValidKeys(void* lbox) {
    int n = 0;
    SUSTIREC record = RowRecord(lbox, 1);
    for (int row = 1; row <= LBOX_GetNRows(lbox) && record; ++row, record = SustiGetNextRec(record)) {
        if (!LBOX_IsSelected(lbox, row, 1)) continue;
        char key[kDocKeySize];
        GetRowDocKey(lbox, record, key);
        // Anything but 0 counts, the same test by which the print dialog takes a row.
        if (DtiVerifyDocKey(key) != 0) ++n;
    }
    return n;
}

std::string KeyColumnName(void* lbox, int n) {
    for (int col = 1, k = 0; col <= S_NumCols(lbox); ++col) {
        void* sp = S_ColSp(lbox, col);
        // Only key columns raise k, so n counts from 1 among those and not among all columns.
        if (sp && COLSP_GetKey(sp) && ++k == n) return COLSP_GetFieldName(sp) ? COLSP_GetFieldName(sp) : "";
    }
    return "";
}

int RowsPerPage(void* lbox) {
    int rows = CLBOX_GetNumRow(lbox);
    // Falls back to 20 when the list reports no rows, so a request does not ask for a page of
    // zero.
    return rows > 0 ? rows : 20;
}

void SetRefillState(void* window) {
    ListingState* st = State(window);
    void* refill = NamedObject(MainPanel(window), "ACTION_REFILL");
    if (!st || !refill) return;
    // The view is read through another handle when tran is set; in both cases bit 2 of the return
    // flags disables the refill action.
    int flags = st->tran ? StiGetReturnFlags(StiGetStiHandle(st->view)) : SustiGetReturnFlags(SustiGetSustiHandle(st->view));
    if (flags & 2) VOBJ_Disable(refill);
    else VOBJ_Enable(refill);
}

void ClearDocSelection(void* window) {
    ListingState* st = State(window);
    if (!st || !SustiGetDocSelStr(st->view)) return;
    SustiFreeDocSelStr(st->view);
    SUSTIHANDLE h = SustiGetSustiHandle(st->view);
    // Only bit 2 is taken out and the other flags stay: 3 becomes 1.
    SustiSetReturnFlags(h, SustiGetReturnFlags(h) & ~2);
    if (void* clear = NamedObject(MainPanel(window), "ACTION_CLEARSEL")) VOBJ_Disable(clear);
}

// Only adds bit 2 from the saved flags and never clears one: flags 1 with saved flags 3 become 3.
// Modes 2 and 3 do so whatever the status, 4 only when nothing matched, and 1 only when, besides
// that, the bit is not yet set; other modes change nothing.
void RestoreReturnFlags(SUSTIHANDLE handle, int status, int mode) {
    int flags = SustiGetReturnFlags(handle);
    bool act = (mode == 1 && status == LISTING_NOTHING_MATCHED && !(flags & 2)) || mode == 2 || mode == 3 ||
               (mode == 4 && status == LISTING_NOTHING_MATCHED);
    if (act) SustiSetReturnFlags(handle, flags | (SustiGetSaveFlags(handle) & 2));
}

void ResetErrorCounts(void* lbox) {
    SUSTIREC record = SustiGetSelectionRec(SustiGetSustiHandle(S_View(lbox)));
    for (int row = 1; row <= LBOX_GetNRows(lbox) && record; ++row, record = SustiGetNextRec(record))
        SustiSetRecErrorCount(record, 0);
}

void ResetRecordFlags(void* lbox) {
    SUSTIREC record = SustiGetSelectionRec(SustiGetSustiHandle(S_View(lbox)));
    for (int row = 1; row <= LBOX_GetNRows(lbox) && record; ++row, record = SustiGetNextRec(record))
        SustiSetRecordFlags(record, 0);
}

// Searches below the current row in the current column and moves the current cell to the first row
// with a value. Callers that want the old position must save it.
static int S_NextRowWithValue(void* lbox) {
    int row = LBOX_GetCurRow(lbox), col = LBOX_GetCurCol(lbox);
    for (int r = row + 1; r <= LBOX_GetNRows(lbox); ++r)
        if (LBOX_GetCellValue(lbox, r, col)) {
            LBOX_SetCurCell(lbox, r, col);
            return 1;
        }
    return 0;
}

int ConfirmDateLoss(void* lbox) {
    // Row 1 is tested by itself, because the search below starts under the current row and would
    // pass it over.
    bool changed = LBOX_GetNRows(lbox) >= 1 && LBOX_GetCellValue(lbox, 1, 3);
    if (!changed) {
        int row = LBOX_GetCurRow(lbox), col = LBOX_GetCurCol(lbox);
        LBOX_SetCurCell(lbox, 1, 3);
        changed = S_NextRowWithValue(lbox);
        // The search may have moved the current cell, so the user's position is put back before
        // any question is asked.
        LBOX_SetCurCell(lbox, row, col);
    }
    if (!changed) return 0;
    return ConfirmProcessDateLoss(WindowOf(lbox));
}

// The window opened from a row: column 1's value holds its handle, so a window closed since (its
// address perhaps another window's now) reads as none.
static void* S_RowWindow(void* lbox, int row) {
    return RES_FromObjHandle(static_cast<RES_ObjHandle>(LBOX_GetCellValue(lbox, row, 1)));
}

// A row window's mark: the listing state of the window opened from the row.
void MarkRowWindows(void* lbox, int row) {
    // A row of 0 marks the windows of the selected rows, a positive one only that row's window,
    // and a negative one takes the mark from all. Rows without an open window are passed over.
    for (int r = 1; r <= LBOX_GetNRows(lbox); ++r) {
        void* w = S_RowWindow(lbox, r);
        ListingState* st = w ? State(w) : nullptr;
        if (!st) continue;
        if (row == 0 && LBOX_IsSelected(lbox, r, 1)) st->refreshNeeded = 1;
        if (row > 0 && r == row) st->refreshNeeded = 1;
        if (row < 0) st->refreshNeeded = 0;
    }
}

void CloseRowWindows(void* lbox) {
    for (int r = 1; r <= LBOX_GetNRows(lbox); ++r) {
        void* w = S_RowWindow(lbox, r);
        if (!w) continue;
        // The handle is cleared before the window closes, so whatever runs during the closing
        // finds no window at this row.
        LBOX_SetCellValue(lbox, r, 1, 0);
        WIN_Close(w);
    }
}

void RerunSelection(void* window) {
    ListingState* st = State(window);
    void* lbox = ListBox(window);
    if (!st || !lbox) return;
    const char* current = SustiGetCurSelection(st->view);
    // Both tests come before any change, so a user who keeps the entered dates leaves flags and
    // listing as they were.
    if (!current || ConfirmDateLoss(lbox)) return;
    // The run gets its own copy, so its argument does not depend on text held by the view it is
    // working on.
    std::string copy = current;
    st->refreshNeeded = 0;
    SUSTIHANDLE h = SustiGetSustiHandle(st->view);
    for (SUSTIREC r = SustiGetFirstRec(h); r; r = SustiGetNextRec(r)) SustiSetRecordFlags(r, 1);
    WMGR_SetWaitState(lbox, 1);
    int status = SustiExecute(st->view, copy.c_str(), nullptr);
    RestoreReturnFlags(h, status, 4);
    // When nothing matched only the message is shown; any other status notifies the window and
    // then the list. Both ways reach the end of the wait state below, so no return may be put in
    // between.
    if (status == LISTING_NOTHING_MATCHED) {
        ShowHighlighted("No Entry on SUSF matches selection");
    } else {
        RES_Notify(window, 10001);
        RES_Notify(lbox, 10001);
    }
    WMGR_SetWaitState(lbox, 0);
}

void ShowHighlighted(const char* text) { STBAR_SetHighlightText(text); }

void Info(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}

}  // namespace listing
