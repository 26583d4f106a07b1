// Resource libraries as data: the tree of resource nodes that a resource script describes, the
// script reader and writer, and the ".dat" library file reader and writer. panelcc and the kit's
// loader share it; a script, its library and the script written back hold the same content.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kitres {

struct Value {
    enum Kind : uint8_t { Text = 1, Number = 2, Symbol = 3, List = 4 };
    Kind kind = Text;
    std::string text;            // Text and Symbol
    int64_t number = 0;          // Number
    std::vector<Value> items;    // List

    // The value as a text: numbers in decimal, lists as their items joined by ",".
    std::string AsText() const;
};

// One resource or one object inside a resource. At the top level, kind is the resource kind
// ("window", "menu", "string", "strings", "keys", "colour", "picture", "object") and cls the
// class (windows and objects); inside, kind is the class or item word ("Button", "item", "key").
struct Node {
    std::string kind;
    std::string name;
    std::string cls;
    std::vector<std::pair<std::string, Value>> attrs;
    std::vector<Node> children;
    int line = 0;                // where the script declared it (not stored in libraries)

    const Value* Attr(const std::string& attrName) const;   // by name, ignoring case
};

struct Library {
    std::string module;
    std::vector<Node> resources;
};

// Resource kinds a script may declare at the top level.
bool IsResourceKind(const std::string& kind);

// Reads a resource script. On error, false with "line N: message".
bool ParseScript(const std::string& text, Library& out, std::string& error);
// Writes the canonical script of a library.
std::string WriteScript(const Library& library);

// Library files: "HLKR", version, module, resources; little-endian, length-prefixed texts.
std::string WriteLibrary(const Library& library);
bool ReadLibrary(const std::string& bytes, Library& out, std::string& error);

bool EqualContent(const Node& a, const Node& b);
bool EqualContent(const Library& a, const Library& b);

}  // namespace kitres
