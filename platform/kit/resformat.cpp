// Resource scripts and library files: the tokenizer and parser of the script syntax, the
// canonical script writer, and the byte-exact library file format.
#include "platform/kit/resformat.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

namespace kitres {

namespace {

// Turns script text into a tree of nodes and back, and the same tree into library bytes and back.
// ParseScript runs a Parser, which pulls one token at a time from a Lexer over the text;
// ReadLibrary runs a Reader, which moves a single position through the bytes. The two writers walk
// the tree recursively and append to one string. Both readers empty the output first and stop at
// the first failure with a message, so a failed call can leave the resources read so far in the
// output. kMaxDepth bounds the recursion of both readers; the writers have no bound of their own.
constexpr int kMaxDepth = 64;
constexpr char kMagic[4] = {'H', 'L', 'K', 'R'};
constexpr uint16_t kVersion = 1;

// Both the script parser and the library reader check top-level kinds against this table, and the
// error text in ParseResource repeats the list by hand, so a new word has to go into both places.
const char* const kResourceKinds[] = {"window", "menu",   "string",  "strings", "keys",   "colour",
                                      "picture", "object", "font",    "cursor",  "pattern", "script",
                                      "toolbar"};

// The size test comes first so that one index is valid in both strings. The cast to unsigned char
// is needed because tolower is undefined for negative char values.
bool S_NoCaseEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Folds exactly as S_NoCaseEqual does, so two folded names are the same key precisely when
// S_NoCaseEqual calls them equal.
std::string S_AsciiLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A digit or "-" cannot start a name, so the lexer can tell names from numbers by the first
// character.
bool S_IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
// The dot is a name character, which makes an unquoted "App.Main.OK" a single token.
bool S_IdentPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.'; }

// Accepts what the lexer would read back as one name: "a.b" passes, while "", "1a" and "a." do
// not. The writer uses it to choose between plain and quoted names, the library reader to refuse
// words that a script could not hold unquoted.
bool S_IsIdent(const std::string& s) {
    if (s.empty() || !S_IdentStart(s[0]) || s.back() == '.') return false;
    for (char c : s)
        if (!S_IdentPart(c)) return false;
    return true;
}

// ---- Tokens -----------------------------------------------------------------------------------

struct Token {
    // End is the default kind, so a token that was just reset already stands for the end of the
    // text.
    enum Kind { End, Ident, String, Number, Punct } kind = End;
    std::string text;
    // Set for Number tokens only; the other kinds carry their content in text.
    int64_t number = 0;
    int line = 0;
};

// Keeps a reference to the text and not a copy, so the string must outlive the lexer.
class Lexer {
public:
    explicit Lexer(const std::string& text) : text_(text) {}

    // Reads one token. The end of the text is a success that gives an End token, and further calls
    // give End again; false means malformed input, with error filled.
    bool Next(Token& token, std::string& error) {
        SkipBlanks();
        token = Token();
        // Taken after the blanks are skipped, so it is the line on which the token itself starts.
        token.line = line_;
        if (pos_ >= text_.size()) return true;
        char c = text_[pos_];
        if (S_IdentStart(c)) {
            size_t start = pos_;
            while (pos_ < text_.size() && S_IdentPart(text_[pos_])) ++pos_;
            token.kind = Token::Ident;
            token.text = text_.substr(start, pos_ - start);
            if (token.text.back() == '.') return Fail(error, "a name cannot end with \".\"");
            return true;
        }
        // A "-" begins a number only when a digit follows directly; any other "-" ends up as an
        // unexpected character.
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && pos_ + 1 < text_.size() &&
                                                            std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
            return ReadNumber(token, error);
        }
        if (c == '"') return ReadString(token, error);
        if (std::strchr("{}()=,:;", c)) {
            token.kind = Token::Punct;
            token.text = std::string(1, c);
            ++pos_;
            return true;
        }
        return Fail(error, std::string("unexpected character '") + c + "'");
    }

    int Line() const { return line_; }

private:
    bool Fail(std::string& error, const std::string& message) {
        error = "line " + std::to_string(line_) + ": " + message;
        return false;
    }

    // Lines are counted here and nowhere else, which works because neither a name, a number nor a
    // quoted text can contain a raw line break. The comment loop stops in front of the "\n", so
    // the next round counts it.
    void SkipBlanks() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '#' || (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/')) {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    // Takes the whole run of letters and digits before converting, so "12ab" is one bad number and
    // not the number 12 followed by the name ab.
    bool ReadNumber(Token& token, std::string& error) {
        size_t start = pos_;
        if (text_[pos_] == '-') ++pos_;
        while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        std::string word = text_.substr(start, pos_ - start);
        // strtoll sets errno only when it fails; without this reset, an ERANGE left from an
        // earlier call would reject a good number.
        errno = 0;
        char* end = nullptr;
        // Decimal unless written with 0x: a generator that pads numbers with zeros is read as it
        // means ("010" is ten).
        const char* digits = word.c_str() + (word[0] == '-' ? 1 : 0);
        // The sign is stepped over only to look for the prefix; strtoll gets the whole word.
        // "-0x1F" has digits "0x1F", so the base is 16 and the value is -31.
        int base = (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) ? 16 : 10;
        long long value = std::strtoll(word.c_str(), &end, base);
        // ERANGE catches values outside 64 bits, and a character left at end catches words such as
        // "12ab" or a bare "0x".
        if (errno == ERANGE || !end || *end) return Fail(error, "bad number \"" + word + "\"");
        token.kind = Token::Number;
        token.number = value;
        token.text = word;
        return true;
    }

    // Leaves the unescaped content in the token. A raw line break ends the text with an error, so
    // a missing closing quote is reported on its own line and does not swallow the rest of the
    // script.
    bool ReadString(Token& token, std::string& error) {
        ++pos_;   // opening quote
        std::string out;
        while (true) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') return Fail(error, "unterminated text");
            char c = text_[pos_++];
            if (c == '"') break;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return Fail(error, "unterminated text");
            char e = text_[pos_++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case 'x': {
                    // Exactly two hex digits belong to the escape, so "\x41B" reads as "A"
                    // followed by "B". The length is tested first, which keeps both lookups inside
                    // the text.
                    if (pos_ + 2 > text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[pos_])) ||
                        !std::isxdigit(static_cast<unsigned char>(text_[pos_ + 1])))
                        return Fail(error, "bad \\x escape");
                    out += static_cast<char>(std::strtol(text_.substr(pos_, 2).c_str(), nullptr, 16));
                    pos_ += 2;
                    break;
                }
                default: return Fail(error, std::string("unknown escape \\") + e);
            }
        }
        token.kind = Token::String;
        token.text = out;
        return true;
    }

    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// ---- Parser -----------------------------------------------------------------------------------

class Parser {
public:
    explicit Parser(const std::string& text) : lexer_(text) {}

    // Reads the module line, then resources and definitions in any order, and places the
    // definitions last. Each parse method expects the first token of its construct in token_ and,
    // on success, leaves the token after it there; the first Advance sets this up.
    bool Parse(Library& out, std::string& error) {
        if (!Advance(error)) return false;
        if (!IsWord("module")) return Fail(error, "a script begins with \"module <name>\"");
        if (!Advance(error)) return false;
        if (!TakeName(out.module, error)) return false;
        if (out.module.empty()) return Fail(error, "the module needs a name");
        std::unordered_set<std::string> declared;
        // Makes the duplicate check cover resources that the library already holds. ParseScript
        // passes an empty library, so nothing is added on that path.
        for (const Node& other : out.resources) declared.insert(S_AsciiLower(other.name));
        while (token_.kind != Token::End) {
            if (IsPunct('(')) {
                // A definition between resources counts as standing at depth 1, so its block
                // starts at depth 2, like that of an object directly inside a resource.
                if (!ParseDefinition(1, error)) return false;
                continue;
            }
            Node node;
            if (!ParseResource(node, error)) return false;
            // Names are kept folded as S_NoCaseEqual compares them, so the check costs the same
            // for the last resource of a long script as for the first.
            if (!declared.insert(S_AsciiLower(node.name)).second)
                return FailAt(error, node.line, "resource \"" + node.name + "\" is declared twice");
            out.resources.push_back(std::move(node));
        }
        // Waits for the end of the script, so a definition may lead into a resource that is
        // declared further down.
        return PlaceDefinitions(out, error);
    }

private:
    // A definition in parentheses, "( <Class> "<module>.<resource>.<object>...<name>" { ... } )",
    // names the full place of an object; it may stand anywhere between or inside resources and
    // is put into the object its name leads to once the whole script is read.
    struct Definition {
        // Holds the class word and the body; its name stays empty until PlaceDefinitions takes it
        // from the last part of fullName.
        Node node;
        std::string fullName;
    };

    // depth: that of the block the definition stands in, so nested definitions count towards the
    // same limit as nested objects.
    bool ParseDefinition(int depth, std::string& error) {
        // The line of the "(" is kept because the errors found at placement come after the last
        // token is read, when token_.line no longer tells where the definition stood.
        int line = token_.line;
        if (!Advance(error)) return false;
        if (token_.kind != Token::Ident) return Fail(error, "a class name is expected after \"(\"");
        Definition definition;
        definition.node.kind = token_.text;
        definition.node.line = line;
        if (!Advance(error) || !TakeName(definition.fullName, error)) return false;
        if (!ParseBlock(definition.node, depth + 1, error)) return false;
        if (!IsPunct(')')) return Fail(error, "\")\" is expected after a definition");
        // Stored only after its block is read, so a definition nested inside it comes earlier in
        // the list and is placed first. A definition can therefore lead only into objects declared
        // in place or added by a definition that closed before it.
        definitions_.push_back(std::move(definition));
        return Advance(error);
    }

    // Levels of the node and the objects below it (bounded: each was read within the limit).
    static int S_Height(const Node& node) {
        // A node without children gives 1. PlaceDefinitions adds this to the place in the name:
        // for "App.Main.OK" without children it gets 3 - 2 + 1 = 2, the level right below the
        // resource.
        int below = 0;
        for (const Node& child : node.children) below = std::max(below, S_Height(child));
        return below + 1;
    }

    // Returns the first match. The pointer goes into the vector and is valid only until that
    // vector grows.
    static Node* S_FindChild(std::vector<Node>& nodes, const std::string& name) {
        for (Node& node : nodes)
            if (S_NoCaseEqual(node.name, name)) return &node;
        return nullptr;
    }

    // Walks each full name through the tree. For "App.Main.Panel.OK", App must be the module, Main
    // is looked up among the resources, Panel among the children of Main, and OK becomes the name
    // of the new child.
    bool PlaceDefinitions(Library& out, std::string& error) {
        for (Definition& d : definitions_) {
            std::vector<std::string> parts;
            size_t start = 0;
            // Cuts at every dot and keeps empty parts, so a quoted "App.Main." has three parts
            // with an empty last one, which is refused below as an empty name.
            for (size_t dot; (dot = d.fullName.find('.', start)) != std::string::npos; start = dot + 1)
                parts.push_back(d.fullName.substr(start, dot - start));
            parts.push_back(d.fullName.substr(start));
            const std::string where = "definition \"" + d.fullName + "\"";
            // Module, resource and object make three parts at least; a shorter name would lead to
            // no parent or would name the resource itself.
            if (parts.size() < 3 || !S_NoCaseEqual(parts[0], out.module))
                return FailAt(error, d.node.line, where + " does not name an object of module " + out.module);
            Node* place = S_FindChild(out.resources, parts[1]);
            // Stops before the last part, which is the new name and must not exist yet. With three
            // parts the loop does not run and the resource itself is the parent.
            for (size_t i = 2; place && i + 1 < parts.size(); ++i) place = S_FindChild(place->children, parts[i]);
            if (!place) return FailAt(error, d.node.line, where + " names an object that is not declared");
            // The resource stands at level 1; the definition lands at the level its name gives.
            if (static_cast<int>(parts.size()) - 2 + S_Height(d.node) > kMaxDepth)
                return FailAt(error, d.node.line, where + ": nesting too deep");
            d.node.name = parts.back();
            // Siblings of equal name are refused here only; ParseBlock takes the objects written
            // in place without comparing their names.
            if (d.node.name.empty() || S_FindChild(place->children, d.node.name))
                return FailAt(error, d.node.line, where + " is empty or declared twice");
            // Growing the children can move the nodes in that vector, so pointers found for one
            // definition are not kept; the next one searches again from the resources.
            place->children.push_back(std::move(d.node));
        }
        definitions_.clear();
        return true;
    }

    // Replaces token_, so anything still needed from the current token has to be copied before
    // this call.
    bool Advance(std::string& error) { return lexer_.Next(token_, error); }

    // Compares with exact case: "Module" does not open a script.
    bool IsWord(const char* word) const { return token_.kind == Token::Ident && token_.text == word; }
    // Testing the kind first keeps a quoted "(" from passing as punctuation, and makes text[0]
    // valid, since a Punct token holds one character.
    bool IsPunct(char c) const { return token_.kind == Token::Punct && token_.text[0] == c; }

    bool Fail(std::string& error, const std::string& message) { return FailAt(error, token_.line, message); }
    // Takes the line as an argument for errors that belong to an earlier place than the current
    // token.
    static bool FailAt(std::string& error, int line, const std::string& message) {
        error = "line " + std::to_string(line) + ": " + message;
        return false;
    }

    // Accepts a plain or a quoted name, and the quoted one may be empty; callers that need a name
    // test for that themselves.
    bool TakeName(std::string& name, std::string& error) {
        if (token_.kind != Token::Ident && token_.kind != Token::String) return Fail(error, "a name is expected");
        name = token_.text;
        return Advance(error);
    }

    // Reads "<kind> <name> [: <class>] { ... }". A class may follow any kind here, but only
    // "object" cannot do without one.
    bool ParseResource(Node& node, std::string& error) {
        node.line = token_.line;
        if (token_.kind != Token::Ident || !IsResourceKind(token_.text))
            return Fail(error, "a resource kind is expected (window, menu, string, strings, keys, colour, "
                               "picture, object, font, cursor, pattern, script, toolbar)");
        node.kind = token_.text;
        if (!Advance(error) || !TakeName(node.name, error)) return false;
        if (node.name.empty()) return FailAt(error, node.line, "a resource needs a name");
        if (IsPunct(':')) {
            if (!Advance(error)) return false;
            if (token_.kind != Token::Ident) return Fail(error, "a class name is expected after \":\"");
            node.cls = token_.text;
            if (!Advance(error)) return false;
        }
        if (node.kind == "object" && node.cls.empty())
            return FailAt(error, node.line, "object \"" + node.name + "\" needs a class (object <name> : <class>)");
        // The resource's own block is level 1, the base from which both nested objects and
        // PlaceDefinitions count.
        return ParseBlock(node, 1, error);
    }

    // Reads from "{" past the matching "}". The depth test stands before any recursion, so deeply
    // nested input ends in an error and not in an exhausted stack.
    bool ParseBlock(Node& node, int depth, std::string& error) {
        if (depth > kMaxDepth) return Fail(error, "nesting too deep");
        if (!IsPunct('{')) return Fail(error, "\"{\" is expected");
        if (!Advance(error)) return false;
        while (!IsPunct('}')) {
            // Reported at the line where the node was declared, because the end of the script
            // would not show which block is open.
            if (token_.kind == Token::End) return FailAt(error, node.line, "\"" + node.name + "\" is not closed by \"}\"");
            // Semicolons are optional separators; any number of them may stand between entries.
            if (IsPunct(';')) {
                if (!Advance(error)) return false;
                continue;
            }
            if (IsPunct('(')) {
                if (!ParseDefinition(depth, error)) return false;
                continue;
            }
            if (token_.kind != Token::Ident) return Fail(error, "an attribute or an object is expected");
            // Whether a word is an attribute or a child shows only in the next token, so it is
            // copied before Advance overwrites it. In "width = 10" the "=" makes it an attribute;
            // in "Button OK {" the name makes it a child.
            Token word = token_;
            if (!Advance(error)) return false;
            // Since ":" also assigns a value here, an object inside a block cannot be given a
            // class the way a resource can, and its cls stays empty.
            if (IsPunct('=') || IsPunct(':')) {  // "name = value", or "name: value"
                if (!Advance(error)) return false;
                Value value;
                if (!ParseValue(value, 0, error)) return false;
                // Repeated attributes are all kept in script order; Node::Attr then finds the
                // first.
                node.attrs.emplace_back(word.text, std::move(value));
                continue;
            }
            Node child;
            child.kind = word.text;
            child.line = word.line;
            // The name is optional for a child: "separator { }" gives a node with an empty name.
            if (token_.kind == Token::Ident || token_.kind == Token::String) {
                if (!TakeName(child.name, error)) return false;
            }
            if (!ParseBlock(child, depth + 1, error)) return false;
            node.children.push_back(std::move(child));
        }
        return Advance(error);
    }

    // The depth here counts nested lists only and starts at 0 for each attribute, apart from the
    // depth of the block.
    bool ParseValue(Value& value, int depth, std::string& error) {
        if (depth > kMaxDepth) return Fail(error, "nesting too deep");
        switch (token_.kind) {
            case Token::String:
                value.kind = Value::Text;
                value.text = token_.text;
                return Advance(error);
            case Token::Number:
                value.kind = Value::Number;
                value.number = token_.number;
                return Advance(error);
            case Token::Ident:
                value.kind = Value::Symbol;
                value.text = token_.text;
                return Advance(error);
            // Only "(" can open a value; other punctuation falls through to the same error as the
            // end of the script.
            case Token::Punct:
                if (IsPunct('(')) return ParseList(value, depth, error);
                [[fallthrough]];
            default: return Fail(error, "a value is expected (text, number, name or list)");
        }
    }

    // "()" gives an empty list. After a comma another value must follow, so "(1, )" fails in
    // ParseValue on the ")".
    bool ParseList(Value& value, int depth, std::string& error) {
        value.kind = Value::List;
        if (!Advance(error)) return false;
        if (IsPunct(')')) return Advance(error);
        while (true) {
            Value item;
            if (!ParseValue(item, depth + 1, error)) return false;
            value.items.push_back(std::move(item));
            if (IsPunct(')')) return Advance(error);
            if (!IsPunct(',')) return Fail(error, "\",\" or \")\" is expected in a list");
            if (!Advance(error)) return false;
        }
    }

    // Built on the caller's string, which must stay alive until Parse returns.
    Lexer lexer_;
    Token token_;
    // Filled while the script is read, emptied by PlaceDefinitions at the end.
    std::vector<Definition> definitions_;
};

// ---- Script writer ----------------------------------------------------------------------------

std::string S_QuoteText(const std::string& text) {
    // Writes the form that ReadString undoes: each escape produced here is one it knows, so the
    // text comes back byte for byte.
    std::string out = "\"";
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                // The other control characters become two hex digits: 0x1b gives 1 and 11, written
                // "\x1b". The fixed width keeps a following letter or digit out of the escape.
                // Bytes from 0x80 up are written unchanged, which is why the test uses the
                // unsigned value.
                if (u < 0x20 || u == 0x7f) {
                    static const char hex[] = "0123456789abcdef";
                    out += "\\x";
                    out += hex[u >> 4];
                    out += hex[u & 15];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// A name with a space, or an empty one, is quoted; TakeName reads both forms back to the same
// text.
std::string S_WriteName(const std::string& name) { return S_IsIdent(name) ? name : S_QuoteText(name); }

std::string S_WriteValue(const Value& value) {
    switch (value.kind) {
        case Value::Text: return S_QuoteText(value.text);
        case Value::Number: return std::to_string(value.number);
        // Written without quotes, since with them it would read back as Text and no longer compare
        // equal.
        case Value::Symbol: return value.text;
        case Value::List: {
            std::string out = "(";
            for (size_t i = 0; i < value.items.size(); ++i) {
                if (i) out += ", ";
                out += S_WriteValue(value.items[i]);
            }
            return out + ")";
        }
    }
    // Reached only when kind holds a number outside the enum.
    return "\"\"";
}

// Continues the line on which the caller wrote the head of the node. At indent 1 the closing brace
// gets 4 spaces and the content 8. Attributes come before children, so a script that mixed them is
// written back in this order.
void S_WriteBody(const Node& node, int indent, std::string& out) {
    std::string pad(static_cast<size_t>(indent) * 4, ' ');
    out += " {\n";
    for (const auto& [name, value] : node.attrs) out += pad + "    " + name + " = " + S_WriteValue(value) + "\n";
    for (const Node& child : node.children) {
        out += pad + "    " + child.kind;
        if (!child.name.empty()) out += " " + S_WriteName(child.name);
        S_WriteBody(child, indent + 1, out);
    }
    out += pad + "}\n";
}

// ---- Library file -----------------------------------------------------------------------------

void S_PutU8(std::string& out, uint8_t v) { out += static_cast<char>(v); }
// Low byte first, whatever the byte order of the machine: 0x0102 becomes 02 01.
void S_PutU16(std::string& out, uint16_t v) {
    for (int i = 0; i < 2; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void S_PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void S_PutI64(std::string& out, int64_t v) {
    // Made unsigned before shifting so that negative numbers give their plain bit pattern; -1
    // becomes eight bytes of 0xff.
    uint64_t u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out += static_cast<char>((u >> (8 * i)) & 0xff);
}
// The length counts bytes and there is no terminator, so a text may contain zero bytes. "ab" is
// written as 02 00 00 00 61 62.
void S_PutText(std::string& out, const std::string& text) {
    S_PutU32(out, static_cast<uint32_t>(text.size()));
    out += text;
}

void S_PutValue(std::string& out, const Value& value) {
    // The enum's number goes into the file as it is, so renumbering Value::Kind would change the
    // meaning of existing libraries.
    S_PutU8(out, value.kind);
    switch (value.kind) {
        case Value::Text:
        case Value::Symbol: S_PutText(out, value.text); break;
        case Value::Number: S_PutI64(out, value.number); break;
        case Value::List:
            // A list stores its item count and then each item with its own kind byte; (1, a) is 4,
            // the count 2, a Number and a Symbol.
            S_PutU32(out, static_cast<uint32_t>(value.items.size()));
            for (const Value& item : value.items) S_PutValue(out, item);
            break;
    }
}

// The order of fields is the format: ReadNode must take them in the same order. The line number is
// not written, so it is 0 in a node read from a library.
void S_PutNode(std::string& out, const Node& node) {
    S_PutText(out, node.kind);
    S_PutText(out, node.name);
    S_PutText(out, node.cls);
    S_PutU32(out, static_cast<uint32_t>(node.attrs.size()));
    for (const auto& [name, value] : node.attrs) {
        S_PutText(out, name);
        S_PutValue(out, value);
    }
    S_PutU32(out, static_cast<uint32_t>(node.children.size()));
    for (const Node& child : node.children) S_PutNode(out, child);
}

// Refers to the caller's bytes without copying them. Each primitive tests Remaining() before it
// touches the data and moves pos_ only past bytes that exist.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}

    bool Read(Library& out, std::string& error) {
        // Eight bytes are the magic, the version and the reserved field; testing the size first
        // keeps memcmp inside the data.
        if (bytes_.size() < 8 || std::memcmp(bytes_.data(), kMagic, 4) != 0) return Fail(error, "not a resource library");
        pos_ = 4;
        uint16_t version = 0, reserved = 0;
        if (!U16(version) || !U16(reserved)) return Fail(error, "truncated header");
        if (version != kVersion) return Fail(error, "unsupported library version " + std::to_string(version));
        if (reserved != 0) return Fail(error, "bad header");
        uint32_t count = 0;
        if (!Text(out.module) || !U32(count)) return Fail(error, "truncated header");
        if (out.module.empty()) return Fail(error, "library without a module name");
        // An entry takes at least one byte, so a count above the bytes left cannot be true; it is
        // refused before the loop starts. The other counts in this class are tested the same way.
        if (count > Remaining()) return Fail(error, "bad resource count");
        for (uint32_t i = 0; i < count; ++i) {
            Node node;
            if (!ReadNode(node, 0, error)) return false;
            // Only top-level entries must have a known kind and a name; ReadNode lets a child be
            // nameless and of any identifier kind.
            if (!IsResourceKind(node.kind) || node.name.empty()) return Fail(error, "bad resource entry");
            out.resources.push_back(std::move(node));
        }
        // The file has to end exactly where the last resource does, so data appended to a valid
        // library makes it fail.
        if (pos_ != bytes_.size()) return Fail(error, "trailing bytes after the last resource");
        return true;
    }

private:
    // Relies on pos_ never passing the end; the unsigned subtraction would otherwise wrap to a
    // huge number.
    size_t Remaining() const { return bytes_.size() - pos_; }

    // The offset is where reading stopped, which can lie a little after the start of the bad
    // field.
    bool Fail(std::string& error, const std::string& message) {
        error = message + " (at byte " + std::to_string(pos_) + ")";
        return false;
    }

    bool U8(uint8_t& v) {
        if (Remaining() < 1) return false;
        v = static_cast<uint8_t>(bytes_[pos_++]);
        return true;
    }
    bool U16(uint16_t& v) {
        if (Remaining() < 2) return false;
        // Each byte becomes unsigned first; a byte of 0x80 or more in a signed char would
        // otherwise fill the upper bits with ones.
        v = static_cast<uint16_t>(static_cast<uint8_t>(bytes_[pos_]) | static_cast<uint8_t>(bytes_[pos_ + 1]) << 8);
        pos_ += 2;
        return true;
    }
    bool U32(uint32_t& v) {
        if (Remaining() < 4) return false;
        v = 0;
        // Widened before the shift, because moving a high byte up by 24 bits would not fit a
        // signed int.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool I64(int64_t& v) {
        if (Remaining() < 8) return false;
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 8;
        v = static_cast<int64_t>(u);
        return true;
    }
    // The length is compared with what is left after the length field itself, so a text can reach
    // the last byte but not go beyond it.
    bool Text(std::string& text) {
        uint32_t length = 0;
        if (!U32(length) || length > Remaining()) return false;
        text.assign(bytes_, pos_, length);
        pos_ += length;
        return true;
    }

    bool ReadValue(Value& value, int depth, std::string& error) {
        if (depth > kMaxDepth) return Fail(error, "nesting too deep");
        uint8_t kind = 0;
        if (!U8(kind)) return Fail(error, "truncated value");
        value.kind = static_cast<Value::Kind>(kind);
        // Switches on the raw byte, so a number outside the enum lands in the default case as an
        // error.
        switch (kind) {
            case Value::Text:
                if (!Text(value.text)) return Fail(error, "truncated text");
                return true;
            case Value::Symbol:
                if (!Text(value.text)) return Fail(error, "truncated name");
                // The script writer puts symbols out without quotes, so a word that is not an
                // identifier would produce a script that reads back differently.
                if (!S_IsIdent(value.text)) return Fail(error, "bad name value");
                return true;
            case Value::Number:
                if (!I64(value.number)) return Fail(error, "truncated number");
                return true;
            case Value::List: {
                uint32_t count = 0;
                if (!U32(count) || count > Remaining()) return Fail(error, "bad list");
                for (uint32_t i = 0; i < count; ++i) {
                    Value item;
                    if (!ReadValue(item, depth + 1, error)) return false;
                    value.items.push_back(std::move(item));
                }
                return true;
            }
            default: return Fail(error, "unknown value kind " + std::to_string(kind));
        }
    }

    // Takes the fields in the order S_PutNode writes them. The depth starts at 0 for a resource
    // and grows by one per child level.
    bool ReadNode(Node& node, int depth, std::string& error) {
        if (depth > kMaxDepth) return Fail(error, "nesting too deep");
        uint32_t attrCount = 0, childCount = 0;
        if (!Text(node.kind) || !Text(node.name) || !Text(node.cls) || !U32(attrCount))
            return Fail(error, "truncated entry");
        // Kind and class are written unquoted in a script and must be identifiers; the name may be
        // any text, since S_WriteName quotes it where needed.
        if (!S_IsIdent(node.kind) || (!node.cls.empty() && !S_IsIdent(node.cls)))
            return Fail(error, "bad entry kind or class");
        if (attrCount > Remaining()) return Fail(error, "bad attribute count");
        for (uint32_t i = 0; i < attrCount; ++i) {
            std::string name;
            Value value;
            if (!Text(name) || !S_IsIdent(name)) return Fail(error, "bad attribute name");
            if (!ReadValue(value, depth, error)) return false;
            node.attrs.emplace_back(std::move(name), std::move(value));
        }
        if (!U32(childCount) || childCount > Remaining()) return Fail(error, "bad child count");
        for (uint32_t i = 0; i < childCount; ++i) {
            Node child;
            if (!ReadNode(child, depth + 1, error)) return false;
            node.children.push_back(std::move(child));
        }
        return true;
    }

    const std::string& bytes_;
    size_t pos_ = 0;
};

bool S_EqualValue(const Value& a, const Value& b) {
    // With the kinds equal, only the field that this kind uses is compared. The text "red" and the
    // symbol red therefore differ.
    if (a.kind != b.kind) return false;
    if (a.kind == Value::Number) return a.number == b.number;
    if (a.kind != Value::List) return a.text == b.text;
    if (a.items.size() != b.items.size()) return false;
    for (size_t i = 0; i < a.items.size(); ++i)
        if (!S_EqualValue(a.items[i], b.items[i])) return false;
    return true;
}

}  // namespace

std::string Value::AsText() const {
    switch (kind) {
        case Text:
        case Symbol: return text;
        case Number: return std::to_string(number);
        // Nested lists lose their brackets: (1, (a, b)) gives "1,a,b".
        case List: {
            std::string out;
            for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i].AsText();
            return out;
        }
    }
    return std::string();
}

// The first match wins when a name is repeated. The pointer goes into attrs, so it must not be
// used after the node is changed or destroyed.
const Value* Node::Attr(const std::string& attrName) const {
    for (const auto& [name, value] : attrs)
        if (S_NoCaseEqual(name, attrName)) return &value;
    return nullptr;
}

// Exact case is required, so "Window" is not a resource kind, although names are compared ignoring
// case.
bool IsResourceKind(const std::string& kind) {
    for (const char* k : kResourceKinds)
        if (kind == k) return true;
    return false;
}

bool ParseScript(const std::string& text, Library& out, std::string& error) {
    // Emptied before parsing so that nothing from an earlier library mixes with the new one.
    out = Library();
    Parser parser(text);
    return parser.Parse(out, error);
}

// Writes one fixed layout with a blank line before each resource; comments and spacing of a script
// that was parsed are not in the tree and do not come back.
std::string WriteScript(const Library& library) {
    std::string out = "module " + S_WriteName(library.module) + "\n";
    for (const Node& node : library.resources) {
        out += "\n" + node.kind + " " + S_WriteName(node.name);
        if (!node.cls.empty()) out += " : " + node.cls;
        S_WriteBody(node, 0, out);
    }
    return out;
}

// The tree is written as it stands, without the checks ReadLibrary makes, and the same tree gives
// the same bytes. Counts and text lengths are stored in 32 bits.
std::string WriteLibrary(const Library& library) {
    std::string out(kMagic, 4);
    S_PutU16(out, kVersion);
    S_PutU16(out, 0);
    S_PutText(out, library.module);
    S_PutU32(out, static_cast<uint32_t>(library.resources.size()));
    for (const Node& node : library.resources) S_PutNode(out, node);
    return out;
}

bool ReadLibrary(const std::string& bytes, Library& out, std::string& error) {
    out = Library();
    Reader reader(bytes);
    return reader.Read(out, error);
}

// Names compare with exact case, and the order of attributes and children matters. The line is
// left out on purpose of the comparison, so a node from a script equals the same node from a
// library.
bool EqualContent(const Node& a, const Node& b) {
    if (a.kind != b.kind || a.name != b.name || a.cls != b.cls || a.attrs.size() != b.attrs.size() ||
        a.children.size() != b.children.size())
        return false;
    for (size_t i = 0; i < a.attrs.size(); ++i)
        if (a.attrs[i].first != b.attrs[i].first || !S_EqualValue(a.attrs[i].second, b.attrs[i].second)) return false;
    for (size_t i = 0; i < a.children.size(); ++i)
        if (!EqualContent(a.children[i], b.children[i])) return false;
    return true;
}

// The resources must match in the same order; the sizes are compared first so that one index
// serves both lists.
bool EqualContent(const Library& a, const Library& b) {
    if (a.module != b.module || a.resources.size() != b.resources.size()) return false;
    for (size_t i = 0; i < a.resources.size(); ++i)
        if (!EqualContent(a.resources[i], b.resources[i])) return false;
    return true;
}

}  // namespace kitres
