// The catalog file's answers to the workflow calls of the catalog read.
#include "annex/annexd/catalog_file.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/os.h"

namespace annexd {
namespace file_catalog {
namespace {

using Row = std::map<std::string, std::string>;

// Answers the catalog read from a text file. S_GetWFData reads the file and keeps one
// application's rows in the instance, and the later calls serve them from memory until
// S_TerminateInstance deletes them. UseCatalogFile stores the path and binds the table of these
// calls.
struct FileInstance {
    std::string app;
    std::vector<Row> rows;
};

std::mutex g_pathLock;
std::string g_path;

std::vector<std::string> S_Split(const std::string& line) {
    // Starting with one part gives one more part than there are bars and keeps empty values:
    // "a||b" splits into "a", "" and "b".
    std::vector<std::string> parts(1);
    for (char c : line) {
        if (c == '|') {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

void* S_CreateInstance(void* session, ElogRecord*) { return new FileInstance{static_cast<const char*>(session), {}}; }
int S_CreateInfo(void*, const char*, int, ElogRecord*) { return 0; }
int S_SetHeaderField(void*, const char*, const char*, ElogRecord*) { return 0; }

int S_GetWFData(void* instance, int, int, const char*, const char*, const char*, ElogRecord*) {
    auto* inst = static_cast<FileInstance*>(instance);
    std::string path;
    {
        // The path is copied so that the lock is not held during the file read.
        std::lock_guard<std::mutex> guard(g_pathLock);
        path = g_path;
    }
    std::vector<std::string> lines;
    if (!os::ReadLines(path, lines)) return 1;
    for (const auto& line : lines) {
        std::vector<std::string> parts = S_Split(line);
        // A row needs exactly four bars and an identical application name. Other lines are
        // skipped, so a file without a match gives a list with count 0, not a failure.
        if (parts.size() != 5 || parts[0] != inst->app) continue;
        inst->rows.push_back({{"DBMS_ID", parts[1]}, {"SERVER_NAME", parts[2]}, {"FILE_NAME", parts[3]},
                              {"DATABASE_SIZE", parts[4]}});
    }
    return 0;
}

void* S_GetWFInfoStruct(void* instance) { return instance; }
int S_GetNumRecs(void* instance, ElogRecord*) { return static_cast<int>(static_cast<FileInstance*>(instance)->rows.size()); }

int S_GetMiscField(void* rows, const char* field, char* buffer, int, int row, int, ElogRecord*) {
    auto* inst = static_cast<FileInstance*>(rows);
    if (row < 0 || row >= static_cast<int>(inst->rows.size())) return 1;
    // 1024 is the size of the buffer in S_ReadRow; a longer value is cut but still terminated.
    std::snprintf(buffer, 1024, "%s", inst->rows[static_cast<size_t>(row)][field].c_str());
    return 0;
}

int S_TerminateInstance(void* instance) {
    delete static_cast<FileInstance*>(instance);
    return 0;
}

const CatalogHost kFileHost = {S_CreateInstance, S_CreateInfo, S_SetHeaderField, S_GetWFData,
                               S_GetWFInfoStruct, S_GetNumRecs, S_GetMiscField, S_TerminateInstance};

}  // namespace
}  // namespace file_catalog

void UseCatalogFile(const char* path) {
    {
        std::lock_guard<std::mutex> guard(file_catalog::g_pathLock);
        // Stored before the table is bound, so a read that newly finds this table also finds the
        // path.
        file_catalog::g_path = path ? path : "";
    }
    SetCatalogHost(&file_catalog::kFileHost);
}

}  // namespace annexd
