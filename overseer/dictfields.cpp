// The fields and key-fields passes of the dictionary build: one fields.btf record per COLM column
// (FILLER numbering, ordering by level, nesting depth and group flags), key flags from INDC, and
// kfields.btf with the key columns that are not groups.
#include <cstring>
#include <string>
#include <vector>

#include "overseer/dictbuild.h"
#include "overseer/tool_bits.h"

namespace {

using tool_bits::PutU16;

// Turns COLM lines into fields.btf records, marks those that INDC names as keys, and copies the
// marked columns that are not groups to kfields.btf. DictBuild_FieldsPass takes one table at a
// time through ReadTable, OrderColumns, ComputeNesting and InsertTable, and starts on INDC only
// when every table is stored, since MarkKey looks its records up in the file. Each file must be
// created before its pass, and DictBuild_KeyFieldsPass needs the finished flags of the fields
// pass. An error throws out of the pass through DictBuild_Fail.
constexpr int kMaxNesting = 30;

// One fields.btf record in its stored form, so it can be written unchanged. Bytes: table number
// 0-3, ordinal 4-5, level 6-7, depth 8-9, position 10-11, name 12-41, length as three digits
// 44-46, key flag 49, group flag 52. The two-byte numbers have the low byte first.
struct Column {
    unsigned char rec[kFieldRecordLength];
    int level() const { return rec[6] | (rec[7] << 8); }
    int position() const { return rec[10] | (rec[11] << 8); }
    int length() const { return (rec[44] - '0') * 100 + (rec[45] - '0') * 10 + (rec[46] - '0'); }
};

// Stops at the first character that is not a digit, so "012 " gives 12 but a field with a leading
// blank gives 0.
int Digits(const std::string& s, size_t at, size_t width) {
    int v = 0;
    for (size_t i = at; i < at + width && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

// Reads the columns of one table: the record that ended the previous table comes first.
struct ColumnReader {
    FILE* colm = nullptr;
    std::string pending;
    bool havePending = false;
    bool started = false;

    bool Next(std::string& line) {
        if (havePending) {
            havePending = false;
            line = pending;
            return true;
        }
        return Dict_ReadLine(colm, line, 48);
    }
};

// Writes over the blank after "FILLER" and the byte behind it, giving "FILLER01". The number wraps
// at 100: the hundredth becomes "00".
void NumberFiller(Column& c, int& counter) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", ++counter % 100);
    c.rec[12 + 6] = static_cast<unsigned char>(digits[0]);
    c.rec[12 + 7] = static_cast<unsigned char>(digits[1]);
}

// Numbers go out by rising level, not in file order: with a level 2 FILLER read before a level 1
// FILLER, the level 1 column gets the lower number. Emptying the slots readies them for the next
// run.
void EndFillerRun(std::vector<Column>& cols, int slots[100], int& counter) {
    for (int level = 0; level < 100; ++level)
        if (slots[level] >= 0) {
            NumberFiller(cols[slots[level]], counter);
            slots[level] = -1;
        }
}

// Collects consecutive lines with the same table number; the first line of the next table is
// handed back through the reader. When it returns true, cols holds at least one column, which
// InsertTable relies on.
bool ReadTable(ColumnReader& reader, std::vector<Column>& cols) {
    cols.clear();
    std::string line;
    if (!reader.Next(line)) return false;
    std::string number = line.substr(0, 4);
    int ordinal = 0, fillers = 0;
    // Index in cols of the latest FILLER at each level of the current run, or -1. Two digits keep
    // the level within 0 to 99, and indexes stay valid while cols grows.
    int slots[100];
    std::fill(slots, slots + 100, -1);
    do {
        if (line.compare(0, 4, number) != 0) {
            reader.pending = line;
            reader.havePending = true;
            break;
        }
        DictBuild_Yield();
        if (static_cast<int>(cols.size()) == kMaxColumnsPerTable) DictBuild_Fail(2, 0);
        int level = Digits(line, 9, 2);
        // A "00" line opens a new run, so the waiting FILLERs are numbered first and get lower
        // numbers than a FILLER on this line.
        if (line.compare(9, 2, "00") == 0) {
            ++ordinal;
            EndFillerRun(cols, slots, fillers);
        }
        Column c;
        std::memset(c.rec, 0, sizeof c.rec);
        std::memcpy(c.rec, line.data(), 4);
        PutU16(c.rec + 4, ordinal);
        PutU16(c.rec + 6, level);
        PutU16(c.rec + 10, Digits(line, 4, 5));
        std::memcpy(c.rec + 12, line.data() + 11, 30);
        std::memcpy(c.rec + 42, line.data() + 44, 2);
        std::memcpy(c.rec + 44, line.data() + 41, 3);
        std::memcpy(c.rec + 47, line.data() + 46, 2);
        cols.push_back(c);
        if (std::memcmp(c.rec + 12, "FILLER ", 7) == 0) {
            if (level == 0)
                NumberFiller(cols.back(), fillers);
            else
                slots[level] = static_cast<int>(cols.size()) - 1;
        }
    } while (reader.Next(line));
    EndFillerRun(cols, slots, fillers);
    return true;
}

// Runs end before a column whose level already occurs in the run; each run is sorted by level.
void OrderColumns(std::vector<Column>& cols) {
    // A single level 99 column leaves the whole table in file order.
    for (auto& c : cols)
        if (c.level() == 99) return;
    // Levels 0 2 1 0 1 split into 0 2 1 and 0 1, and come out as 0 1 2 0 1. Levels within a run
    // are distinct, so the sort meets no ties.
    size_t start = 0;
    while (start < cols.size()) {
        size_t end = start + 1;
        while (end < cols.size()) {
            bool seen = false;
            for (size_t k = start; k < end; ++k) seen = seen || cols[k].level() == cols[end].level();
            if (seen) break;
            ++end;
        }
        for (size_t i = start; i < end; ++i)
            for (size_t j = i + 1; j < end; ++j)
                if (cols[j].level() < cols[i].level()) std::swap(cols[i], cols[j]);
        start = end;
    }
}

// Depth comes from which byte ranges enclose a column, with stack[j] the open range at depth j.
// Example: A at 1 with length 10 is 1-11, depth 0; B at 1 with length 4 is 1-5, inside A, depth 1;
// C at 5 with length 6 is 5-11, not inside B but inside A, so B is dropped and C also gets depth
// 1. A is then flagged as a group.
void ComputeNesting(std::vector<Column>& cols) {
    struct Interval { int lo, hi; };
    // This starting range can enclose no column, so the first one gets depth 0.
    std::vector<Interval> stack = {{32000, 0}};
    std::vector<int> depth(cols.size(), 0);
    for (size_t i = 0; i < cols.size(); ++i) {
        int s = cols[i].position(), e = s + cols[i].length();
        int found = -1;
        for (int j = static_cast<int>(stack.size()) - 1; j >= 0 && found < 0; --j)
            if (stack[j].lo <= s && e <= stack[j].hi) found = j;
        if (found < 0) {
            depth[i] = 0;
            stack.assign(1, {s, e});
        } else {
            // The deepest depth accepted is 29.
            if (found + 1 >= kMaxNesting) DictBuild_Fail(2, found + 1);
            depth[i] = found + 1;
            stack.resize(found + 1);
            stack.push_back({s, e});
        }
        PutU16(cols[i].rec + 8, depth[i]);
    }
    // A column is a group when the next one lies deeper, so the order must be final by now. The
    // last column keeps the 0 it was cleared to.
    for (size_t i = 0; i + 1 < cols.size(); ++i) cols[i].rec[52] = depth[i] < depth[i + 1] ? 1 : 0;
}

void InsertTable(DictBuildWork& w, const std::vector<Column>& cols) {
    char number[5] = {};
    std::memcpy(number, cols[0].rec, 4);
    DictBuild_Print("Building Fields for Table Number %s\n", number);
    // The block is a two-byte count, then each record behind its two-byte length: 3 columns take 2
    // + 3 * 56 = 170 bytes. The limit of 500 columns gives 28002, which still fits the 16-bit
    // length passed to BTRV.
    std::vector<unsigned char> block(2 + (2 + kFieldRecordLength) * cols.size());
    PutU16(block.data(), static_cast<int>(cols.size()));
    for (size_t i = 0; i < cols.size(); ++i) {
        unsigned char* at = block.data() + 2 + (2 + kFieldRecordLength) * i;
        PutU16(at, kFieldRecordLength);
        std::memcpy(at + 2, cols[i].rec, kFieldRecordLength);
    }
    std::memcpy(w.keyBuffer, "    ", 4);
    uint16_t len = static_cast<uint16_t>(block.size());
    int16_t st = BTRV(B_INSERT_EXTENDED, w.fields.position, block.data(), &len, w.keyBuffer, 0);
    if (st != B_OK) DictBuild_Fail(19, st);
}

// Marks one more fields.btf record of the INDC line's table and name as a key column.
void MarkKey(DictBuildWork& w, const std::string& line) {
    std::string name = line.size() > 8 ? line.substr(8, 30) : "";
    name.resize(30, ' ');
    // 4 + 30 characters, the same shape as key 2 of fields.btf, which joins table number and name.
    std::string key = line.substr(0, 4) + name;
    std::memcpy(w.keyBuffer, key.data(), key.size());
    unsigned char rec[kFieldRecordLength + 8];
    uint16_t len = sizeof rec;
    int16_t st = BTRV(B_GET_EQUAL, w.fields.position, rec, &len, w.keyBuffer, 2);
    auto warn = [&] {
        DictBuild_Print("Warning: Field is on %*.*s in INDC but not in fields file:%*.*s", 4, 4, key.data(), 30, 30,
                        name.data());
    };
    if (st == B_KEY_NOT_FOUND) return warn();
    if (st != B_OK) DictBuild_Fail(21, st);
    // A name can occur more than once in a table, so records already marked are passed over: a
    // second INDC line for the same name marks the second record. Get-next runs on past the equal
    // keys, hence the new check of table and name.
    while (rec[49] == 1) {
        len = sizeof rec;
        st = BTRV(B_GET_NEXT, w.fields.position, rec, &len, w.keyBuffer, 2);
        if (st == B_END_OF_FILE || (st == B_OK && std::memcmp(rec, key.data(), 4) != 0) ||
            (st == B_OK && std::memcmp(rec + 12, name.data(), 30) != 0))
            return warn();
        if (st != B_OK) DictBuild_Fail(21, st);
    }
    rec[49] = 1;
    // Set again because the reads return their length in the same variable.
    len = kFieldRecordLength;
    st = BTRV(B_UPDATE, w.fields.position, rec, &len, w.keyBuffer, 2);
    if (st != B_OK) DictBuild_Fail(23, st);
}

}  // namespace

void DictBuild_CreateFields(DictBuildWork& w) {
    DictBuild_Print("Creating Fields File...");
    // Each triple is a position counted from 1, a length and flags. The segmented flag joins the
    // third to the fourth, making three keys: 0 table number, 1 name, 2 both.
    int16_t st = Dict_Create(Dict_Path(w.dictionary, "fields.btf"), kFieldRecordLength,
                             {1, 4, B_KEY_DUPLICATES, 13, 30, B_KEY_DUPLICATES, 1, 4,
                              B_KEY_DUPLICATES | B_KEY_SEGMENTED, 13, 30, B_KEY_DUPLICATES});
    if (st != B_OK) DictBuild_Fail(19, st);
}

void DictBuild_CreateKeyFields(DictBuildWork& w) {
    DictBuild_Print("Creating Key Fields file...");
    int16_t st = Dict_Create(Dict_Path(w.dictionary, "kfields.btf"), kKeyFieldRecordLength, {1, 4, B_KEY_DUPLICATES});
    if (st != B_OK) DictBuild_Fail(19, st);
}

void DictBuild_FieldsPass(DictBuildWork& w) {
    DictBuild_Print("Building Fields File...");
    int16_t st = Dict_Open(w.fields, Dict_Path(w.dictionary, "fields.btf"));
    if (st != B_OK) DictBuild_Fail(20, st);
    ColumnReader reader;
    reader.colm = w.colm;
    std::vector<Column> cols;
    while (ReadTable(reader, cols)) {
        OrderColumns(cols);
        ComputeNesting(cols);
        InsertTable(w, cols);
    }
    DictBuild_Print("Identifying key fields.");
    std::string line;
    while (Dict_ReadLine(w.indc, line, 8)) {
        DictBuild_Yield();
        MarkKey(w, line);
    }
    st = Dict_Close(w.fields);
    if (st != B_OK) DictBuild_Fail(24, st);
}

void DictBuild_KeyFieldsPass(DictBuildWork& w) {
    DictBuild_Print("Building Key Fields file...");
    int16_t st = Dict_Open(w.fields, Dict_Path(w.dictionary, "fields.btf"));
    if (st != B_OK) DictBuild_Fail(20, st);
    st = Dict_Open(w.kfields, Dict_Path(w.dictionary, "kfields.btf"));
    if (st != B_OK) DictBuild_Fail(20, st);
    unsigned char rec[kFieldRecordLength + 8];
    int op = B_GET_FIRST;
    for (;;) {
        uint16_t len = sizeof rec;
        st = BTRV(op, w.fields.position, rec, &len, w.keyBuffer, 0);
        op = B_GET_NEXT;
        if (st == B_END_OF_FILE) break;
        if (st != B_OK) DictBuild_Fail(22, st);
        // Takes key columns only, and of those only the ones without columns nested in them.
        if (rec[49] != 1 || rec[52] != 0) continue;
        unsigned char key[kKeyFieldRecordLength];
        std::memcpy(key, rec, 4);
        std::memcpy(key + 4, rec + 12, 30);
        // Bytes 42 to 48 follow in one piece, filling the record: 4 + 30 + 7 = 41.
        std::memcpy(key + 34, rec + 42, 7);
        uint16_t klen = kKeyFieldRecordLength;
        // The insert has its own key buffer, since get-next continues from the key that the last
        // read left in w.keyBuffer.
        char kbuf[256];
        st = BTRV(B_INSERT, w.kfields.position, key, &klen, kbuf, 0);
        if (st != B_OK) DictBuild_Fail(22, st);
    }
    if ((st = Dict_Close(w.fields)) != B_OK) DictBuild_Fail(24, st);
    if ((st = Dict_Close(w.kfields)) != B_OK) DictBuild_Fail(24, st);
}
