// Small auxiliary operations: the alert dialog, the merge of tables2.btf and ledgers.btf into
// tables.btf, PciTransaction accessors, a read-only open of fields.btf, path and drive wrappers.
#include <cstring>
#include <string>

#include "overseer/auxmod.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"

namespace {

// Independent helpers whose only shared state is this pointer, which lets the alert's button
// handler end the modal loop that Alrt_Dialog waits in. The merge opens its three files in turn,
// copies the records of two into the third and then closes all three, logging problems and
// returning a step number or 0. The rest are thin wrappers around transaction fields, the opening
// and closing of one file, and the splitting and joining of paths.
void* g_alert = nullptr;

int S_AlertNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    WIN_EndModal(g_alert, 0);
    return 1;
}

// Copies every record of one file into the open tables.btf; failed inserts are logged.
void CopyRecords(BtrvFile& from, BtrvFile& to, const char* name) {
    char rec[64], key[256];
    // Btrieve takes the buffer size in this variable and returns the record's length in it, so the
    // loop sets it again before each B_GET_NEXT.
    uint16_t len = sizeof rec;
    for (int16_t st = BTRV(B_GET_FIRST, from.position, rec, &len, key, 0); st == B_OK;
         len = sizeof rec, st = BTRV(B_GET_NEXT, from.position, rec, &len, key, 0)) {
        uint16_t n = kTableRecordLength;
        // The insert gets a key buffer of its own, because B_GET_NEXT needs the one the previous
        // read left for the source file.
        char ikey[256];
        int16_t ist = BTRV(B_INSERT, to.position, rec, &n, ikey, 0);
        // A rejected insert is only logged: the copy goes on, and Tables_Merge can still return 0.
        if (ist != B_OK) DictBuild_Print("Warning: %s record %.4s not merged (status %d)", name, rec, ist);
    }
}

}  // namespace

void Alrt_Dialog(const char* text) {
    g_alert = WIN_Load("Alrt", "AlrtDialog");
    if (!g_alert) return;
    RES_SetNfy(g_alert, WIN_DefNfy);
    RES_SetNfy(RES_GetChild(g_alert, 0), S_AlertNfy);
    WIN_Init(g_alert);
    // Child 2 takes up to 30 bytes of text; anything longer goes to child 1, and child 2 is
    // hidden.
    if (std::strlen(text) > 30) {
        TED_SetText(RES_GetChild(g_alert, 1), text);
        VOBJ_Hide(RES_GetChild(g_alert, 2));
    } else {
        TED_SetText(RES_GetChild(g_alert, 2), text);
    }
    WIN_RunModal(g_alert);
    WIN_Close(g_alert);
    g_alert = nullptr;
}

int Tables2_Create(const char* directory) {
    int16_t st = Dict_Create(Dict_Path(directory, "tables2.btf"), kTableRecordLength,
                             {1, 4, 0, 25, 4, B_KEY_DUPLICATES});
    if (st == B_OK) return 0;
    DictBuild_Print("Error %d %d\n", 7, st);
    return 7;
}

int Tables_Merge(const char* directory) {
    DictBuild_Print("Merging Table and Ledger files...");
    BtrvFile tables, tables2, ledgers;
    int16_t st = Dict_Open(tables, Dict_Path(directory, "tables.btf"));
    if (st == B_OK) st = Dict_Open(tables2, Dict_Path(directory, "tables2.btf"));
    if (st == B_OK) st = Dict_Open(ledgers, Dict_Path(directory, "ledgers.btf"));
    int result = 0;
    if (st != B_OK) {
        DictBuild_Print("Error %d %d\n", 8, st);
        result = 8;
    } else {
        CopyRecords(tables2, tables, "tables2.btf");
        CopyRecords(ledgers, tables, "ledgers.btf");
    }
    // The close stands before the && so that it runs for each file, while the test of result keeps
    // the first error: an 8 from opening is not replaced by a 12.
    for (BtrvFile* f : {&tables, &tables2, &ledgers})
        if ((st = Dict_Close(*f)) != B_OK && result == 0) {
            DictBuild_Print("Error %d %d\n", 12, st);
            result = 12;
        }
    return result;
}

void PciSetDestination(PciTransaction* pci, const char* d) { std::snprintf(pci->destination, 9, "%s", d); }
const char* PciGetDestination(const PciTransaction* pci) { return pci->destination; }
void PciSetHostTranCode(PciTransaction* pci, const char* c) { std::snprintf(pci->hostTranCode, 5, "%s", c); }
const char* PciGetHostTranCode(const PciTransaction* pci) { return pci->hostTranCode; }
void PciSetCompression(PciTransaction* pci, int16_t compression) { pci->compression = compression; }
int16_t PciGetCompression(const PciTransaction* pci) { return pci->compression; }
void PciSetProgress(PciTransaction* pci, PciProgressProc progress) { pci->progress = progress; }
PciProgressProc PciGetProgress(const PciTransaction* pci) { return pci->progress; }

int Fields_OpenReadOnly(BtrvFile& file, const char* directory) {
    return Dict_Open(file, Dict_Path(directory, "fields.btf"), B_MODE_READ_ONLY);
}

int Fields_Close(BtrvFile& file) { return Dict_Close(file); }

// "C:\DATA\A.B.TXT" gives "C:", "\DATA\", "A.B" and ".TXT"; the separator and the dot stay with
// their parts, so joining the four restores the path. A null path counts as empty.
void Path_Split(const char* path, std::string& drive, std::string& dir, std::string& name, std::string& ext) {
    std::string p = path ? path : "";
    drive = p.size() >= 2 && p[1] == ':' ? p.substr(0, 2) : "";
    p = p.substr(drive.size());
    size_t slash = p.find_last_of("\\/");
    dir = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    std::string base = p.substr(dir.size());
    // Searching only the base name keeps a dot in a directory from counting: "C:\A.B\FILE" has no
    // extension.
    size_t dot = base.find_last_of('.');
    name = dot == std::string::npos ? base : base.substr(0, dot);
    ext = dot == std::string::npos ? "" : base.substr(dot);
}

// Missing punctuation is filled in: "C:", "\DATA", "A" and "TXT" give "C:\DATA\A.TXT". An empty
// directory stays empty and gets no separator.
std::string Path_Make(const std::string& drive, const std::string& dir, const std::string& name,
                      const std::string& ext) {
    std::string d = dir;
    if (!d.empty() && d.back() != '\\' && d.back() != '/') d += "\\";
    std::string e = ext.empty() || ext[0] == '.' ? ext : "." + ext;
    return drive + d + name + e;
}

int Drive_GetCurrent() { return 3; }    // every path lives below one root: drive C
int Drive_SetCurrent(int) { return 0; }
int SysDep_Nothing() { return 0; }
