// The data text that carries a view's header from one window to another (bookmarks, a table
// opened with data, a free-form view filled from a table view): one "NAME=value" line per
// field; a backslash or line end inside a value is written as "\\" or "\n".
#include "platform/rlx/internal.h"

namespace rlx {

std::string EncodeDataText(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string text;
    for (const auto& [name, value] : fields) {
        text += name;
        text += '=';
        for (char c : value) {
            if (c == '\\')
                text += "\\\\";
            else if (c == '\n')
                text += "\\n";
            else
                text += c;
        }
        text += '\n';
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> DecodeDataText(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        std::string value;
        for (size_t i = eq + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[i + 1] == 'n' ? '\n' : line[i + 1];
                ++i;
            } else {
                value += line[i];
            }
        }
        fields.emplace_back(line.substr(0, eq), value);
    }
    return fields;
}

}  // namespace rlx
