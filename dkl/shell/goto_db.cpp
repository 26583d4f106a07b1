// The GoTo database reader: the tree of lists and entries, the binary search in one entry's
// code-ordered array, the search order over the whole file, the union of all items and the
// lookups the desktop makes by type letter and by code.
#include "dkl/shell/goto_db.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/oicom.h"
#include "wkres/wkres_access.h"

namespace {

// GOTO_ReadItem raises this once its seek has worked and before it reads, so a short read is
// counted and a failed seek is not.
std::atomic<long> g_itemReads{0};

constexpr const char* kReadError = "Error reading from Goto DataBase file";

// Builds the number from single bytes, low byte first, so neither the machine's byte order nor the
// alignment of p matters: 2C 01 00 00 gives 300. The bytes are widened to unsigned before shifting
// because a high bit in p[3] would overflow a signed int.
int32_t S_Int32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
int64_t S_Int64(const unsigned char* p) {
    uint64_t v = 0;
    // Starts at the highest byte, p[7], and shifts it up as the lower ones are added.
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return static_cast<int64_t>(v);
}
// A fixed text field: at most size - 1 characters, always terminated.
void S_CopyText(char* to, const unsigned char* from, size_t size) {
    memcpy(to, from, size);
    to[size - 1] = '\0';
}
bool S_ReadBlock(FILE* file, unsigned char* buffer, size_t size) { return fread(buffer, 1, size, file) == size; }

// Leaves the file position where it was, since GOTO_ReadTree reads on from there. Gives -1 when a
// seek or a position query fails.
long S_FileSize(FILE* file) {
    long here = ftell(file);
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    long size = ftell(file);
    if (here < 0 || fseek(file, here, SEEK_SET) != 0) return -1;
    return size;
}

// A null app compares the code alone, so an item of whichever application matches.
int S_CompareItem(const char* code, const char* app, const GotoItem& item) {
    int c = GOTO_CompareNoCase(code, item.code);
    if (c == 0 && app) c = GOTO_CompareNoCase(app, item.appName);
    return c;
}

// The binary search of one entry: found (item copied), not found, read error.
int S_SearchEntry(FILE* file, const GotoEntry& entry, const char* code, const char* app, GotoItem* out) {
    // The array must be in code order without case. With a null app and several items of the same
    // code, the one returned is whichever the search meets first, not necessarily the first in the
    // array.
    const int64_t k = entry.count;
    if (k <= 0) return GOTO_NOT_FOUND;
    GotoItem item;
    // Item 0 is tested by itself because the probing below never goes lower than index 1. A key
    // that sorts before it cannot be in the array.
    if (!GOTO_ReadItem(file, entry.codePos, 0, &item)) return GOTO_READ_ERROR;
    int c = S_CompareItem(code, app, item);
    if (c == 0) {
        *out = item;
        return GOTO_FOUND;
    }
    if (c < 0) return GOTO_NOT_FOUND;
    // b becomes the smallest power of two above k, so that the steps halve evenly. For k = 5, b is
    // 8 and the probes start at 4, going on to 2 or 6.
    int64_t b = 1;
    while (b <= k) b <<= 1;
    int64_t previous = b, probe = b / 2;
    for (;;) {
        // The step has shrunk to 0 and the probe no longer moves, so the places left are used up.
        if (probe == previous) return GOTO_NOT_FOUND;
        bool up;
        if (probe < k) {
            if (!GOTO_ReadItem(file, entry.codePos, probe, &item)) return GOTO_READ_ERROR;
            c = S_CompareItem(code, app, item);
            if (c == 0) {
                *out = item;
                return GOTO_FOUND;
            }
            up = c > 0;
        } else {
            // A probe past the last item is not read; it counts as too high. With k = 5 and a key
            // above item 4, the probes run 4, 6, 5 and 5 again, which ends the search.
            up = false;
        }
        int64_t distance = previous > probe ? previous - probe : probe - previous;
        previous = probe;
        probe = up ? probe + distance / 2 : probe - distance / 2;
    }
}

// Runs a reader under a kit frame: a raised error gives the failure result.
template <typename F>
int S_GuardedWork(F&& work) {
    TryFrame frame("dkl");
    try {
        return work();
    } catch (const os::NonLocalJump& jump) {
        // A jump that this frame does not claim belongs to an outer frame and is passed on.
        if (!ERR_Catched(&frame, jump)) throw;
        return GOTO_READ_ERROR;
    }
}

// Gives false both ways for items equal without case. The sorted insertion and the lower_bound
// search both depend on this one order.
bool S_UnionLess(const GotoItem* a, const GotoItem* b) {
    int c = GOTO_CompareNoCase(a->code, b->code);
    if (c == 0) c = GOTO_CompareNoCase(a->appName, b->appName);
    return c < 0;
}

}  // namespace

// The largest size_t serves as no limit, so both texts must be terminated.
int GOTO_CompareNoCase(const char* a, const char* b) { return GOTO_CompareNoCaseN(a, b, static_cast<size_t>(-1)); }

int GOTO_CompareNoCaseN(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // tolower is undefined for negative values, which a plain char above 127 may be, hence the
        // casts.
        int x = tolower(static_cast<unsigned char>(a[i])), y = tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
        // x equals y here, so both texts end at the same place.
        if (x == 0) return 0;
    }
    return 0;
}

std::string GOTO_FindGotoFile(const char* name) {
    std::string file = name ? name : "";
    // Only a null name falls back to the desktop's file. An empty name is kept and finds nothing.
    if (!name) {
        const char* desk = CWIN_GetGotoFileName(WMGR_GetMainWin());
        file = desk && *desk ? desk : "hl-goto.bin";
    }
    if (file.empty()) return "";
    // Opening is the test for existence and readability. HL_PATH is tried only when the name does
    // not open as given.
    FILE* f = fopen(file.c_str(), "rb");
    if (f) {
        fclose(f);
        return file;
    }
    char path[256] = "";
    const char* hlPath = getenv("HL_PATH");
    if (hlPath && OICOM_GetFile(file.c_str(), hlPath, path)) return path;
    return "";
}

FILE* GOTO_OpenGotoFile(const char* name) {
    std::string path = GOTO_FindGotoFile(name);
    // The search closes the file it tested, so this is a second open and can still give null.
    return path.empty() ? nullptr : fopen(path.c_str(), "rb");
}

// fclose must not be given a null pointer; EOF stands for that case.
int GOTO_CloseGotoFile(FILE* file) { return file ? fclose(file) : EOF; }

// The caller owns the tree and frees it with GOTO_FreeTree. Failures leave through ERR_Fatal,
// which is why the callers here run this inside S_GuardedWork.
GotoTree* GOTO_ReadTree(FILE* file) {
    if (!file || fseek(file, 0, SEEK_SET) != 0) ERR_Fatal("%s", kReadError);
    const long size = S_FileSize(file);
    unsigned char header[GOTO_HEADER_SIZE];
    if (!S_ReadBlock(file, header, sizeof header)) ERR_Fatal("%s", kReadError);
    const int32_t n = S_Int32(header);
    // The records a count announces must fit in the file: a bad count is a short read.
    long left = size - GOTO_HEADER_SIZE;
    // Checked before memory is reserved for the lists. In a file of 1000 bytes, left is 992 and at
    // most 11 lists fit. A size of -1 makes left -9 and the quotient 0, so each count is refused.
    if (n < 1 || n > left / GOTO_LIST_SIZE) ERR_Fatal("%s", kReadError);
    GotoTree* tree = new (std::nothrow) GotoTree;
    if (!tree) ERR_Fatal("Memory allocation error");
    try {
        tree->lists.resize(static_cast<size_t>(n));
        left -= static_cast<long>(n) * GOTO_LIST_SIZE;
        // The file holds all the list records first and then the entries of each list in turn, so
        // this loop must finish before the first entry is read.
        for (GotoList& list : tree->lists) {
            unsigned char rec[GOTO_LIST_SIZE];
            if (!S_ReadBlock(file, rec, sizeof rec)) ERR_Fatal("%s", kReadError);
            list.entryCount = S_Int32(rec);
            S_CopyText(list.name, rec + 8, sizeof list.name);
            list.summary = S_Int32(rec + 80);
            // left shrinks with each list, so the lists together cannot claim more entries than
            // the file has room for. Refusing counts below 1 is what lets the searches use
            // entries[0] without a test.
            if (list.entryCount < 1 || list.entryCount > left / GOTO_ENTRY_SIZE) ERR_Fatal("%s", kReadError);
            left -= static_cast<long>(list.entryCount) * GOTO_ENTRY_SIZE;
        }
        for (GotoList& list : tree->lists) {
            list.entries.resize(static_cast<size_t>(list.entryCount));
            for (GotoEntry& entry : list.entries) {
                unsigned char rec[GOTO_ENTRY_SIZE];
                if (!S_ReadBlock(file, rec, sizeof rec)) ERR_Fatal("%s", kReadError);
                entry.count = S_Int32(rec);
                entry.descPos = S_Int64(rec + 8);
                entry.codePos = S_Int64(rec + 16);
                S_CopyText(entry.name, rec + 24, sizeof entry.name);
                entry.summary = S_Int32(rec + 104);
                // Both item arrays must lie inside the file: a cut file is found out here, so
                // every operation fails alike, whichever items it would have read.
                const int64_t bytes = static_cast<int64_t>(entry.count) * GOTO_ITEM_SIZE;
                // Compares with size - bytes because adding bytes to a huge stored position could
                // overflow. With size 2000 and 3 items (552 bytes), the last position accepted is
                // 1448. An entry with no items passes.
                if (entry.count < 0 || entry.descPos < 0 || entry.codePos < 0 || entry.descPos > size - bytes ||
                    entry.codePos > size - bytes)
                    ERR_Fatal("%s", kReadError);
            }
        }
    } catch (const std::bad_alloc&) {
        delete tree;
        ERR_Fatal("Memory allocation error");
    } catch (...) {
        // Errors raised by ERR_Fatal in the loops above come through here too, so the half-built
        // tree is freed before they travel on.
        delete tree;
        throw;
    }
    return tree;
}

void GOTO_FreeTree(GotoTree* tree) { delete tree; }

int GOTO_ReadItem(FILE* file, int64_t arrayPos, int64_t index, GotoItem* item) {
    if (!file || arrayPos < 0 || index < 0) return 0;
    const int64_t pos = arrayPos + index * GOTO_ITEM_SIZE;
    if (pos < arrayPos || fseeko(file, static_cast<off_t>(pos), SEEK_SET) != 0) return 0;
    unsigned char rec[GOTO_ITEM_SIZE];
    ++g_itemReads;
    // The record is read into a local buffer first, so a failed read leaves *item untouched.
    if (!S_ReadBlock(file, rec, sizeof rec)) return 0;
    S_CopyText(item->code, rec, sizeof item->code);
    S_CopyText(item->description, rec + 9, sizeof item->description);
    S_CopyText(item->appName, rec + 80, sizeof item->appName);
    S_CopyText(item->p1, rec + 89, sizeof item->p1);
    S_CopyText(item->p2, rec + 98, sizeof item->p2);
    S_CopyText(item->datFile, rec + 107, sizeof item->datFile);
    // The two stored bytes before the type are not taken over; they are set to zero.
    item->unused[0] = item->unused[1] = 0;
    item->type = S_Int32(rec + 180);
    return 1;
}

long GOTO_ItemReadCount() { return g_itemReads.load(); }

int GOTO_GetTableByCode(FILE* file, const char* code, const char* appName, GotoItem* out) {
    if (!file || !code || !out) return GOTO_READ_ERROR;
    // Declared outside the guarded step so that it can be freed below even when an error cuts the
    // step short.
    GotoTree* tree = nullptr;
    int result = S_GuardedWork([&] {
        tree = GOTO_ReadTree(file);
        const auto& lists = tree->lists;
        size_t first = 0;
        // A summary list in first place is searched through its first entry only, ahead of the
        // rest, and the loop then starts at the second list.
        if (lists[0].summary) {
            int r = S_SearchEntry(file, lists[0].entries[0], code, appName, out);
            // Only "not found" lets the search go on. A read error ends it at once, so it is not
            // mistaken for a missing code.
            if (r != GOTO_NOT_FOUND) return r;
            first = 1;
        }
        for (size_t i = first; i < lists.size(); ++i) {
            const GotoList& list = lists[i];
            size_t from = 0;
            if (list.entries[0].summary) {
                // In a list that is not itself a summary, the summary entry in first place is
                // searched before the others. In a summary list that entry is passed over.
                if (!list.summary) {
                    int r = S_SearchEntry(file, list.entries[0], code, appName, out);
                    if (r != GOTO_NOT_FOUND) return r;
                }
                from = 1;
            }
            for (size_t j = from; j < list.entries.size(); ++j) {
                if (list.entries[j].summary) continue;
                int r = S_SearchEntry(file, list.entries[j], code, appName, out);
                if (r != GOTO_NOT_FOUND) return r;
            }
        }
        return static_cast<int>(GOTO_NOT_FOUND);
    });
    GOTO_FreeTree(tree);
    return result;
}

// Equal items from different entries are all kept. After a failure the array still holds the items
// inserted so far, and the caller has to free them as well.
int GOTO_GetTableListArray(FILE* file, DynArray* array) {
    if (!file || !array) return GOTO_READ_ERROR;
    GotoTree* tree = nullptr;
    int result = S_GuardedWork([&] {
        tree = GOTO_ReadTree(file);
        const auto& lists = tree->lists;
        // The leading summary list, and below it each list's leading summary entry, are left out
        // of the union.
        for (size_t i = lists[0].summary ? 1 : 0; i < lists.size(); ++i) {
            const GotoList& list = lists[i];
            for (size_t j = list.entries[0].summary ? 1 : 0; j < list.entries.size(); ++j) {
                const GotoEntry& entry = list.entries[j];
                for (int32_t n = 0; n < entry.count; ++n) {
                    GotoItem item;
                    if (!GOTO_ReadItem(file, entry.codePos, n, &item)) return static_cast<int>(GOTO_READ_ERROR);
                    auto* copy = static_cast<GotoItem*>(PTR_New(sizeof(GotoItem)));
                    *copy = item;
                    // Insert at its place in the union order (after equal keys).
                    int lo = 0, hi = ARR_Count(array);
                    // Finds the first place whose item sorts after the copy. Adding a C to A, C, C
                    // tries places 1 and 2, moves right both times and inserts at 3.
                    while (lo < hi) {
                        int mid = (lo + hi) / 2;
                        if (S_UnionLess(copy, static_cast<GotoItem*>(array->items[mid]))) hi = mid;
                        else lo = mid + 1;
                    }
                    int at = ARR_Insert(array, lo);
                    array->items[at] = copy;
                }
            }
        }
        return 0;
    });
    GOTO_FreeTree(tree);
    return result;
}

namespace {
void S_DisposeItems(DynArray* array) {
    if (!array) return;
    for (int i = 0; i < ARR_Count(array); ++i) PTR_Dispose(array->items[i]);
    ARR_Dispose(array);
}
}  // namespace

// *result is a new array even when 2 is returned, so the caller has it to dispose of in each case
// but a null result. A file that cannot be opened gives no alert; a failed listing does.
int GOTO_GetRecordList(char type, const char* logicalName, DynArray** result) {
    if (!result) return GOTO_READ_ERROR;
    *result = ARR_New();
    FILE* file = GOTO_OpenGotoFile(nullptr);
    if (!file) return GOTO_READ_ERROR;
    DynArray* all = ARR_New();
    if (GOTO_GetTableListArray(file, all) != 0) {
        S_DisposeItems(all);
        GOTO_CloseGotoFile(file);
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("Error creating document listing");
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        return GOTO_READ_ERROR;
    }
    for (int i = 0; i < ARR_Count(all); ++i) {
        auto* item = static_cast<GotoItem*>(all->items[i]);
        // The cast keeps a letter above 127 from turning negative. A null logicalName matches
        // nothing.
        if (item->type == static_cast<unsigned char>(type) && logicalName &&
            GOTO_CompareNoCase(item->appName, logicalName) == 0) {
            int at = ARR_Append(*result, sizeof(void*));
            (*result)->items[at] = item;
        } else {
            PTR_Dispose(item);
        }
    }
    // By now each item has either moved to *result or been freed, so only the array itself is left
    // to dispose of.
    ARR_Dispose(all);
    GOTO_CloseGotoFile(file);
    return 0;
}

int GOTO_GetDatFile(const char* code, const char* appName, char** out) {
    if (!out) return GOTO_READ_ERROR;
    *out = static_cast<char*>(PTR_New(71));
    FILE* file = GOTO_OpenGotoFile(nullptr);
    if (!file) return GOTO_READ_ERROR;
    DynArray* all = ARR_New();
    int result = GOTO_GetTableListArray(file, all);
    GOTO_CloseGotoFile(file);
    if (result == 0) {
        result = GOTO_NOT_FOUND;
        GotoItem key{};
        // The key is cut to the stored width of 8 characters, so a longer code looks up its first
        // 8.
        snprintf(key.code, sizeof key.code, "%s", code ? code : "");
        snprintf(key.appName, sizeof key.appName, "%s", appName ? appName : "");
        auto** begin = reinterpret_cast<GotoItem**>(all->items);
        auto** end = begin + ARR_Count(all);
        // Starts at the first item not below the key and walks the run of items equal to it
        // without case.
        for (auto** it = std::lower_bound(begin, end, &key, S_UnionLess); it != end && !S_UnionLess(&key, *it); ++it) {
            // The order ignores case but the match does not: for the key "AB", an item "ab" of the
            // same application is passed over and the walk goes on.
            if (strcmp((*it)->code, key.code) == 0 && strcmp((*it)->appName, key.appName) == 0) {
                snprintf(*out, 71, "%s", (*it)->datFile);
                result = GOTO_FOUND;
                break;
            }
        }
    }
    S_DisposeItems(all);
    return result;
}

// The text lies inside the item, so the pointer is good only as long as the item is. A null item
// gives an empty text.
const char* GOTO_GetItemDescription(const GotoItem* item) { return item ? item->description : ""; }
const char* GOTO_GetItemCode(const GotoItem* item) { return item ? item->code : ""; }
