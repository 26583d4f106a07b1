// DTL2MAP: reads a detail file line by line and writes one field map per screen it completes.
#include "formsmith/program/dtl2map.h"

#include <algorithm>
#include <cstring>

#include "formsmith/errlog.h"
#include "platform/os/os.h"

namespace {

// Detail lines are gathered into one screen at a time until an END line closes it; the screen then
// becomes a sorted, linked field map or is refused with a reason. DTL2MAP_Convert opens the input,
// lets DTL2MAP_ReadScreens read it to the end, reports the refusals and only then writes the maps.
// Columns count from 0, and the line limit of 164 lets column 163, the last attribute, arrive in
// the first piece of a line. Serialize and Deserialize share one fixed byte layout and must change
// together.
constexpr size_t kLineMax = 164;

// A column past the end of the line reads as blank, so short lines need no padding and get the
// same result as blank-filled ones.
char S_Col(const std::string& line, size_t column) { return column < line.size() ? line[column] : ' '; }

// Decimal reading: leading blanks skipped, an optional sign, digits up to the first other one.
int32_t S_Number(const std::string& line, size_t from, size_t width) {
    // Starting past the end gives an empty text and so 0; substr would throw there.
    std::string text = from < line.size() ? line.substr(from, width) : "";
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
    return static_cast<int32_t>(negative ? -value : value);
}

// The word from column 4 up to the first blank, control character or character 127.
std::string S_Word(const std::string& line) {
    std::string word;
    for (size_t i = 4; i < line.size(); ++i) {
        // As an unsigned value, a byte of 128 or more stays above the control range and is kept in
        // the word.
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == ' ' || c < 32 || c == 127) break;
        word += static_cast<char>(c);
    }
    return word;
}

// Packs the attribute columns into one word: column 51 fills bits 0-1, column 52 bits 2-4, and the
// later columns one bit each from bit 6 up. Bits 6, 7 and 10 are set unless their letter is
// present, so a line with all these columns blank gives 64 + 128 + 1024 = 1216, not 0.
uint32_t S_Attributes(const std::string& line) {
    uint32_t bits = 0;
    switch (S_Col(line, 51)) {
        case 'B': bits |= 1; break;
        case 'R': bits |= 2; break;
        case 'U': bits |= 3; break;
        default: break;
    }
    switch (S_Col(line, 52)) {
        case 'B': bits |= 1 << 2; break;
        case 'R': bits |= 2 << 2; break;
        case 'G': bits |= 4 << 2; break;
        case 'T': bits |= 5 << 2; break;
        case 'P': bits |= 6 << 2; break;
        default: break;
    }
    if (S_Col(line, 53) != 'R') bits |= 1 << 6;
    if (S_Col(line, 54) != 'Z') bits |= 1 << 7;
    if (S_Col(line, 55) == 'Y') bits |= 1 << 8;
    // Column 57 overrides column 56: bit 9 is set for "Y" followed by anything but "Y".
    if (S_Col(line, 56) == 'Y' && S_Col(line, 57) != 'Y') bits |= 1 << 9;
    if (S_Col(line, 58) != 'Y') bits |= 1 << 10;
    if (S_Col(line, 59) == 'Y') bits |= 1 << 11;
    if (S_Col(line, 60) == 'Y') bits |= 1 << 12;
    if (S_Col(line, 61) == 'Y') bits |= 1 << 13;
    if (S_Col(line, 163) == 'Y') bits |= 1 << 14;
    return bits;
}

// Writes the low byte first by shifting, so the file is the same whatever the byte order of the
// machine.
void S_Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Does no bounds check: the caller must have made sure that four bytes exist from at. The unsigned
// char cast keeps a byte such as 0xFF from spreading its sign over the higher bytes.
int32_t S_Get32(const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return static_cast<int32_t>(v);
}

// Both formats must take exactly one text, the path. The trace may be null, in which case the
// message goes to the error log alone.
void S_Report(FILE* trace, const char* traceFormat, const char* logFormat, const std::string& path) {
    if (trace) std::fprintf(trace, traceFormat, path.c_str());
    UTIL_ErrorLog("a", 0, "DTL2MAP", logFormat, path.c_str());
}

// Reads the next line of at most 164 characters (a longer one comes in pieces).
bool S_ReadLine(FILE* in, std::string* line) {
    char buffer[kLineMax + 1];
    if (!std::fgets(buffer, sizeof buffer, in)) return false;
    *line = buffer;
    return true;
}

// What has been collected since the last END line. The order list keeps name and occurrence as
// read, because sorting the records loses that sequence; offset is the running sum of the field
// lengths.
struct Screen {
    FieldMap map;
    std::vector<std::pair<std::string, int>> order;
    int32_t offset = 0;
    std::string name;
    bool overflow = false;
};

}  // namespace

bool DTL2MAP_SafeName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find(':') == std::string::npos && name.find("..") == std::string::npos;
}

// Works on fixed columns. The name takes columns 4 to 33, at most 30 characters, which leaves the
// 36-byte name field zero-terminated; each "-" in it becomes "_".
bool DTL2MAP_ParseField(const std::string& line, MapField* field) {
    if (S_Col(line, 4) == ' ' || S_Col(line, 4) == '\n' || S_Col(line, 4) == '\r') return false;
    *field = MapField{};
    std::string name;
    for (size_t i = 4; i < 34; ++i) {
        char c = S_Col(line, i);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\0') break;
        name += c == '-' ? '_' : c;
    }
    std::memcpy(field->name, name.data(), name.size());
    int32_t row, column;
    // A "*" in column 42 selects the layout with two-digit row and column and a four-digit length;
    // without it all three numbers are three digits wide.
    if (S_Col(line, 42) == '*') {
        row = S_Number(line, 43, 2);
        column = S_Number(line, 45, 2);
        field->length = S_Number(line, 47, 4);
    } else {
        row = S_Number(line, 42, 3);
        column = S_Number(line, 45, 3);
        field->length = S_Number(line, 48, 3);
    }
    // Row and column count from 1 on lines of 80: row 3, column 5 gives 2 * 80 + 5 = 165.
    field->position = (row - 1) * 80 + column;
    field->attributes = S_Attributes(line);
    return true;
}

// Sorting comes first because the links are indexes into the sorted records. Fields read as B, A,
// B sort to A0, B0, B1; following the order list, first becomes 1 and the links run 1, 0, 2, then
// -1. With no fields, first stays 0, so count has to be checked before first is used.
void DTL2MAP_OrderFields(FieldMap* map, const std::vector<std::pair<std::string, int>>& order) {
    auto& fields = map->fields;
    std::stable_sort(fields.begin(), fields.end(), [](const MapField& a, const MapField& b) {
        int c = std::strncmp(a.name, b.name, sizeof a.name);
        return c != 0 ? c < 0 : a.occurrence < b.occurrence;
    });
    int32_t previous = -1;
    for (const auto& [name, occurrence] : order) {
        int32_t found = -1;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (name == fields[i].name && fields[i].occurrence == occurrence) {
                found = static_cast<int32_t>(i);
                break;
            }
        }
        if (found < 0) continue;
        if (previous < 0) map->header.first = found;
        else fields[previous].next = found;
        previous = found;
    }
    if (previous >= 0) fields[previous].next = -1;
}

// The header takes 4 + 100 + 3 * 4 = 116 bytes and each record 36 + 6 * 4 = 60, matching
// kMapHeaderSize and kMapFieldSize.
std::string DTL2MAP_Serialize(const FieldMap& map) {
    std::string out;
    S_Put32(out, map.header.version);
    out.append(map.header.name, sizeof map.header.name);
    S_Put32(out, map.header.count);
    S_Put32(out, map.header.first);
    S_Put32(out, map.header.total);
    for (const MapField& f : map.fields) {
        out.append(f.name, sizeof f.name);
        for (uint32_t v : {uint32_t(f.occurrence), uint32_t(f.offset), uint32_t(f.length), uint32_t(f.position),
                           f.attributes, uint32_t(f.next)})
            S_Put32(out, v);
    }
    return out;
}

// When this returns false, the map may already hold header values but never any records.
bool DTL2MAP_Deserialize(const std::string& bytes, FieldMap* map, std::string* reason) {
    *map = FieldMap{};
    if (bytes.size() < kMapHeaderSize) {
        *reason = "short header";
        return false;
    }
    map->header.version = S_Get32(bytes, 0);
    std::memcpy(map->header.name, bytes.data() + 4, sizeof map->header.name);
    // The last byte is forced to zero so that the name can be read as a C string whatever the file
    // holds.
    map->header.name[sizeof map->header.name - 1] = '\0';
    map->header.count = S_Get32(bytes, 104);
    map->header.first = S_Get32(bytes, 108);
    map->header.total = S_Get32(bytes, 112);
    if (map->header.version != kMapVersion) {
        *reason = "wrong version";
        return false;
    }
    int32_t n = map->header.count;
    // The count must account for every byte after the header: 3 records need 116 + 180 = 296
    // bytes. Negative counts are rejected before the cast, and the 64-bit product cannot wrap.
    // This check is what keeps the reads in the loop within bounds.
    if (n < 0 || static_cast<uint64_t>(n) * kMapFieldSize != bytes.size() - kMapHeaderSize) {
        *reason = "field count does not match the file";
        return false;
    }
    map->fields.resize(n);
    for (int32_t i = 0; i < n; ++i) {
        size_t at = kMapHeaderSize + static_cast<size_t>(i) * kMapFieldSize;
        MapField& f = map->fields[i];
        std::memcpy(f.name, bytes.data() + at, sizeof f.name);
        f.name[sizeof f.name - 1] = '\0';
        f.occurrence = S_Get32(bytes, at + 36);
        f.offset = S_Get32(bytes, at + 40);
        f.length = S_Get32(bytes, at + 44);
        f.position = S_Get32(bytes, at + 48);
        f.attributes = static_cast<uint32_t>(S_Get32(bytes, at + 52));
        f.next = S_Get32(bytes, at + 56);
    }
    return true;
}

std::vector<FieldMap> DTL2MAP_ReadScreens(FILE* in, std::vector<std::string>* refused) {
    std::vector<FieldMap> done;
    Screen screen;
    std::string line;
    while (S_ReadLine(in, &line)) {
        std::string code = line.substr(0, 3);
        if (code == "FLD") {
            MapField field;
            if (!DTL2MAP_ParseField(line, &field)) continue;
            // The 257th field only marks the screen. Reading goes on to its END line, where the
            // whole screen is refused instead of being cut short.
            if (screen.map.fields.size() >= kMapMaxFields) {
                screen.overflow = true;
                continue;
            }
            // The occurrence is the number of earlier fields with the same name, so the first one
            // is 0 and name plus occurrence identifies a record.
            int occurrence = 0;
            for (const MapField& f : screen.map.fields) occurrence += std::strcmp(f.name, field.name) == 0;
            field.occurrence = occurrence;
            // Fields lie one after another: lengths 10 and 5 give offsets 0 and 10, and a total of
            // 15.
            field.offset = screen.offset;
            screen.offset += field.length;
            screen.order.emplace_back(field.name, occurrence);
            screen.map.fields.push_back(field);
        } else if (code == "CMP") {
            screen.name = S_Word(line);
        } else if (code == "END") {
            // A name from a CMP line wins; the word on the END line is used only when there is
            // none. Fields after the last END line are dropped, since only END completes a screen.
            if (screen.name.empty()) screen.name = S_Word(line);
            FieldMap& map = screen.map;
            map.header.version = kMapVersion;
            map.header.total = screen.offset;
            map.header.count = static_cast<int32_t>(map.fields.size());
            if (screen.overflow) {
                refused->push_back(screen.name + ": more than 256 fields");
            } else if (screen.name.size() >= sizeof map.header.name || !DTL2MAP_SafeName(screen.name)) {
                refused->push_back("invalid screen name \"" + screen.name + "\"");
            } else {
                std::memcpy(map.header.name, screen.name.data(), screen.name.size());
                DTL2MAP_OrderFields(&map, screen.order);
                done.push_back(std::move(map));
            }
            // Starts afresh after refused screens too, so no name, offset or overflow mark carries
            // over.
            screen = Screen{};
        }
    }
    return done;
}

int DTL2MAP_WriteMap(FILE* trace, const FieldMap& map, const char* directory) {
    std::string dir = directory ? directory : "";
    std::string path = dir;
    // An empty directory stays empty, giving a path relative to the working directory; adding "/"
    // would point to the root.
    if (!dir.empty() && dir.back() != '/') path += "/";
    path += std::string(map.header.name) + ".map";
    if (!os::WriteWholeFile(path, DTL2MAP_Serialize(map))) {
        S_Report(trace, "ERROR: could not open file %s\n", "ERROR: could not open file %s\n", path);
        return 8;
    }
    return 0;
}

int DTL2MAP_Convert(FILE* trace, const char* file, const char* directory) {
    std::string name = file ? file : "";
    FILE* in = std::fopen(name.c_str(), "rb");
    // Opening a directory for reading can succeed, so it is ruled out here and the name with
    // ".dtl" added gets its turn.
    if (in && os::IsDirectory(name)) {
        std::fclose(in);
        in = nullptr;
    }
    if (!in) {
        name += ".dtl";
        in = std::fopen(name.c_str(), "rb");
    }
    if (!in) {
        S_Report(trace, "ERROR: could not open file %s\n", "ERROR - could not open file %s\n", name);
        return 8;
    }
    std::vector<std::string> refused;
    std::vector<FieldMap> maps = DTL2MAP_ReadScreens(in, &refused);
    std::fclose(in);
    int written = 0;
    // Refused screens do not hold back the others: those maps are still written, but the result is
    // 8.
    for (const std::string& reason : refused) {
        if (trace) std::fprintf(trace, "ERROR: screen refused, %s\n", reason.c_str());
        UTIL_ErrorLog("a", 0, "DTL2MAP", "ERROR - screen refused, %s\n", reason.c_str());
    }
    for (const FieldMap& map : maps) {
        // The first failed write ends the run; maps written before it stay in place.
        if (DTL2MAP_WriteMap(trace, map, directory) != 0) return 8;
        ++written;
        if (trace) std::fprintf(trace, "%s done, processed %d fields.\n", map.header.name, map.header.count);
    }
    if (trace) std::fprintf(trace, "DTL2MAP done.\nRecords processed:  %5d\n", written);
    return refused.empty() ? 0 : 8;
}
