// Detail files (".dtl") into field maps (".map"): the reader of detail lines, the map records
// and their order, and the map writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int kMapVersion = 2;
constexpr int kMapMaxFields = 256;
constexpr size_t kMapHeaderSize = 116;
constexpr size_t kMapFieldSize = 60;

struct MapHeader {
    int32_t version = 0;
    char name[100] = {};
    int32_t count = 0;
    int32_t first = 0;
    int32_t total = 0;
};

struct MapField {
    char name[36] = {};
    int32_t occurrence = 0;
    int32_t offset = 0;
    int32_t length = 0;
    int32_t position = 0;
    uint32_t attributes = 0;
    int32_t next = -1;
};

// One screen's map: the header and its records.
struct FieldMap {
    MapHeader header;
    std::vector<MapField> fields;
};

// Parses one "FLD" line into field; false when the line holds no field (column 4 blank).
bool DTL2MAP_ParseField(const std::string& line, MapField* field);
// Sorts the records by name and occurrence and links them in detail-file order.
void DTL2MAP_OrderFields(FieldMap* map, const std::vector<std::pair<std::string, int>>& order);
// The map file's bytes (header then records, little-endian).
std::string DTL2MAP_Serialize(const FieldMap& map);
// Reads a map file's bytes; false with a reason when they are not a whole version-2 map.
bool DTL2MAP_Deserialize(const std::string& bytes, FieldMap* map, std::string* reason);

// Reads the detail text into the screens it completes; screens refused (unsafe name, too many
// fields) get a reason in refused.
std::vector<FieldMap> DTL2MAP_ReadScreens(FILE* in, std::vector<std::string>* refused);

int DTL2MAP_WriteMap(FILE* trace, const FieldMap& map, const char* directory);
// 0 when the whole file was converted, 8 on any failure.
int DTL2MAP_Convert(FILE* trace, const char* file, const char* directory);

// A screen name that is safe as a file name (no separators, no "..", not empty).
bool DTL2MAP_SafeName(const std::string& name);
