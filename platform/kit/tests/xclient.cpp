// The display tests' X client: a connection per display kept open for the run, the window queries
// and pictures the tests read, and a person's input through XTEST.
#include "platform/kit/tests/xclient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <regex.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace xclient {
namespace {

// An error the server answered to one of our requests (a window that has gone): noted, not fatal.
int g_lastError = 0;

int NoteError(Display*, XErrorEvent* e) {
    g_lastError = e->error_code;
    return 0;
}

// A server that went away mid-request: the connection is marked broken and dropped at its next
// use, where Xlib would end the process.
int NoteBroken(Display*) { return 0; }

struct Link {
    Display* dpy = nullptr;
    bool broken = false;
    bool hasTest = false;
    int minKeycode = 0, maxKeycode = 0, perKeycode = 0;
    KeySym* keymap = nullptr;   // the server's keyboard map, read once
    std::chrono::steady_clock::time_point clicked;   // when a button was last let go
    ~Link() {
        if (keymap) XFree(keymap);
        if (dpy) XCloseDisplay(dpy);
    }
};

void MarkBroken(Display*, void* link) { static_cast<Link*>(link)->broken = true; }

std::map<std::string, std::unique_ptr<Link>>& Links() {
    static std::map<std::string, std::unique_ptr<Link>> links;
    return links;
}

// Whether the server hung up on a connection (it ended; another may have its name now).
bool HungUp(Link& link) {
    if (link.broken) return true;
    pollfd p{ConnectionNumber(link.dpy), POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// The open connection to a display; nullptr when its server does not take one.
Link* Connect(const std::string& display) {
    static bool handlers = [] {
        XSetErrorHandler(NoteError);
        XSetIOErrorHandler(NoteBroken);
        return true;
    }();
    (void)handlers;
    auto& links = Links();
    auto it = links.find(display);
    if (it != links.end() && !HungUp(*it->second)) return it->second.get();
    if (it != links.end()) links.erase(it);
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) return nullptr;
    auto link = std::make_unique<Link>();
    link->dpy = dpy;
    XSetIOErrorExitHandler(dpy, MarkBroken, link.get());
    int event, error, major, minor;
    link->hasTest = XTestQueryExtension(dpy, &event, &error, &major, &minor);
    XDisplayKeycodes(dpy, &link->minKeycode, &link->maxKeycode);
    link->keymap = XGetKeyboardMapping(dpy, static_cast<KeyCode>(link->minKeycode),
                                       link->maxKeycode - link->minKeycode + 1, &link->perKeycode);
    return (links[display] = std::move(link)).get();
}

// Whether the requests since the last call went through without an error from the server.
bool Clean(Link& link) {
    XSync(link.dpy, False);
    bool clean = g_lastError == 0 && !link.broken;
    g_lastError = 0;
    return clean;
}

std::string TextProperty(Display* dpy, Window w, Atom property) {
    std::string text;
    XTextProperty p{};
    if (XGetTextProperty(dpy, w, &p, property) && p.value) {
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(dpy, &p, &list, &count) >= Success && list) {
            if (count > 0 && list[0]) text = list[0];
            XFreeStringList(list);
        } else {
            text.assign(reinterpret_cast<const char*>(p.value), p.nitems);
        }
        XFree(p.value);
    }
    return text;
}

std::string Title(Display* dpy, Window w) {
    std::string name = TextProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False));
    return name.empty() ? TextProperty(dpy, w, XA_WM_NAME) : name;
}

std::string ClassOf(Display* dpy, Window w) {
    std::string text;
    XClassHint hint{};
    if (XGetClassHint(dpy, w, &hint)) {
        if (hint.res_class) text = hint.res_class;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    return text;
}

// Gathers the matching viewable windows under a window, depth first in stacking order.
void Gather(Display* dpy, Window parent, const regex_t& re, bool byClass, std::vector<unsigned long>* found) {
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count)) return;
    std::vector<Window> kids(children, children + count);
    if (children) XFree(children);
    for (Window w : kids) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) {
            std::string text = byClass ? ClassOf(dpy, w) : Title(dpy, w);
            if (!text.empty() && regexec(&re, text.c_str(), 0, nullptr, 0) == 0) found->push_back(w);
        }
        Gather(dpy, w, re, byClass, found);
    }
}

// Copies an image into the caller's pixels; the usual 24-bit colour in 32-bit words directly,
// any other form pixel by pixel through its colour masks.
void CopyImage(XImage* image, Pixels* into) {
    into->width = image->width;
    into->height = image->height;
    into->rgb.resize(static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    uint32_t* out = into->rgb.data();
    bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                 image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    if (plain) {
        // Plain pointers: this runs over whole screens many times a test, in an unoptimised build.
        for (int y = 0; y < image->height; ++y) {
            const uint32_t* line = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line);
            for (const uint32_t *p = line, *end = line + image->width; p != end; ++p) *out++ = *p & 0xFFFFFF;
        }
        return;
    }
    auto channel = [](unsigned long pixel, unsigned long mask) -> uint32_t {
        if (mask == 0) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        unsigned long top = mask >> shift;
        return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / top);
    };
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            *out++ = (channel(p, image->red_mask) << 16) | (channel(p, image->green_mask) << 8) | channel(p, image->blue_mask);
        }
}

// ---- input ----

// The keycode and whether shift is wanted for a keysym; 0 when no key gives it.
KeyCode KeyFor(Link& link, KeySym sym, bool* shift) {
    *shift = false;
    if (!link.keymap || sym == NoSymbol) return 0;
    int keys = link.maxKeycode - link.minKeycode + 1;
    for (int level = 0; level < std::min(link.perKeycode, 2); ++level)
        for (int k = 0; k < keys; ++k)
            if (link.keymap[k * link.perKeycode + level] == sym) {
                *shift = level == 1;
                return static_cast<KeyCode>(link.minKeycode + k);
            }
    return 0;
}

void Wait(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Asks until the condition holds, at most five seconds: a round trip every millisecond or two.
template <typename Holds>
void AwaitServer(Holds holds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!holds() && std::chrono::steady_clock::now() < end) Wait(1);
}

// Waits until the server has let a key or button go through to the program: a window manager's
// grab on a press (a click that focuses) holds the device's input until the manager lets it on,
// and the release reads done only then. Without this wait, a key typed after a click would
// overtake the click, which no person's hand does.
void AwaitKeysUp(Link& link, const std::vector<KeyCode>& keys) {
    AwaitServer([&] {
        char down[32];
        XQueryKeymap(link.dpy, down);
        return link.broken || std::none_of(keys.begin(), keys.end(), [&](KeyCode k) { return (down[k / 8] >> (k % 8)) & 1; });
    });
}

void AwaitButtonUp(Link& link, unsigned int button) {
    if (button < 1 || button > 5) return;   // the pointer's state tells buttons 1 to 5
    AwaitServer([&] {
        Window root, child;
        int rootX, rootY, x, y;
        unsigned int state = 0;
        XQueryPointer(link.dpy, DefaultRootWindow(link.dpy), &root, &child, &rootX, &rootY, &x, &y, &state);
        return (state & (Button1Mask << (button - 1))) == 0 || link.broken;
    });
}

// Presses the keys down in order and lets them go in the opposite order.
void Chord(Link& link, const std::vector<KeyCode>& keys) {
    for (KeyCode k : keys) XTestFakeKeyEvent(link.dpy, k, True, CurrentTime);
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) XTestFakeKeyEvent(link.dpy, *k, False, CurrentTime);
    XSync(link.dpy, False);
    AwaitKeysUp(link, keys);
}

KeySym NamedKey(std::string name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::map<std::string, std::string> aliases = {
        {"ctrl", "Control_L"}, {"control", "Control_L"}, {"alt", "Alt_L"}, {"shift", "Shift_L"},
        {"super", "Super_L"},  {"meta", "Meta_L"}};
    if (auto a = aliases.find(lower); a != aliases.end()) name = a->second;
    KeySym sym = XStringToKeysym(name.c_str());
    if (sym == NoSymbol && name.size() == 1) sym = static_cast<unsigned char>(name[0]);
    return sym;
}

// One key as the tests name it ("Return", "ctrl+a", "alt+f"): its modifiers held while it goes.
std::string PressKey(Link& link, const std::string& chord) {
    std::vector<KeyCode> keys;
    bool wantShift = false;
    for (size_t start = 0; start <= chord.size();) {
        size_t plus = chord.find('+', start + 1);   // a lone "+" is the key itself
        if (plus == std::string::npos) plus = chord.size();
        std::string part = chord.substr(start, plus - start);
        bool shift = false;
        KeyCode k = KeyFor(link, NamedKey(part), &shift);
        if (k == 0) return "no key gives \"" + part + "\"";
        wantShift = wantShift || shift;
        keys.push_back(k);
        start = plus + 1;
    }
    if (wantShift) {
        bool unused;
        keys.insert(keys.begin(), KeyFor(link, XK_Shift_L, &unused));
    }
    Chord(link, keys);
    return "";
}

// The next character of UTF-8 text as a keysym (Latin-1 as itself, the rest as Unicode).
KeySym NextCharacter(const std::string& text, size_t* at) {
    unsigned char c = static_cast<unsigned char>(text[(*at)++]);
    if (c == '\n') return XK_Return;
    if (c == '\t') return XK_Tab;
    if (c < 0x80) return c;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    uint32_t code = c & (0x3F >> more);
    for (; more > 0 && *at < text.size(); --more) code = (code << 6) | (static_cast<unsigned char>(text[(*at)++]) & 0x3F);
    return code < 0x100 ? code : 0x01000000 | code;
}

std::string TypeText(Link& link, const std::string& text, int delay) {
    for (size_t at = 0; at < text.size();) {
        KeySym sym = NextCharacter(text, &at);
        bool shift = false;
        KeyCode k = KeyFor(link, sym, &shift);
        if (k == 0) return "no key types \"" + text + "\"";
        std::vector<KeyCode> keys = {k};
        if (shift) keys.insert(keys.begin(), KeyFor(link, XK_Shift_L, &shift));
        Chord(link, keys);
        Wait(delay);
    }
    return "";
}

// A button pressed or let go; a release waits until it has gone through, unless more clicks of
// one double click follow (a person's hand does not wait for the window manager between them).
void Button(Link& link, unsigned int button, bool down, bool await = true) {
    XTestFakeButtonEvent(link.dpy, button, down ? True : False, CurrentTime);
    XSync(link.dpy, False);
    if (!down && await) AwaitButtonUp(link, button);
    if (!down) link.clicked = std::chrono::steady_clock::now();
}

// A person's hand goes from the mouse to the keys: a key comes at least this long after a click,
// time a window manager takes to give the clicked window the keyboard.
constexpr std::chrono::milliseconds kMouseToKeys{150};

void AwaitHandOnKeys(Link& link) {
    auto ready = link.clicked + kMouseToKeys;
    auto now = std::chrono::steady_clock::now();
    if (now < ready) std::this_thread::sleep_for(ready - now);
}

// The words of a command line as a shell splits them: blanks part words; single quotes keep
// everything up to the next one, a backslash the character after it, and double quotes keep all
// but a backslash before one of \ " $ `.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            size_t close = line.find('\'', i + 1);
            if (close == std::string::npos) close = line.size();
            word += line.substr(i + 1, close - i - 1);
            i = close;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && std::string("\\\"$`").find(line[i + 1]) != std::string::npos) ++i;
                word += line[i];
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

bool IsStep(const std::string& w) {
    static const char* steps[] = {"mousemove", "click", "mousedown", "mouseup", "key", "type", "windowfocus", "windowsize", "sleep"};
    return std::any_of(std::begin(steps), std::end(steps), [&](const char* s) { return w == s; });
}

// Reads the words of one step: its options (--name value, --sync) and its arguments, up to the
// next step's name.
struct Step {
    std::string name;
    std::map<std::string, std::string> options;
    std::vector<std::string> args;
};

Step ReadStep(const std::vector<std::string>& words, size_t* at) {
    Step s;
    s.name = words[(*at)++];
    while (*at < words.size() && words[*at].rfind("--", 0) == 0) {
        std::string option = words[(*at)++].substr(2);
        if (option == "sync") s.options[option] = "1";
        else if (*at < words.size()) s.options[option] = words[(*at)++];
    }
    // Keys and texts run to the next step; the other steps take so many words.
    size_t want = s.name == "key" || s.name == "type" ? words.size()
                  : s.name == "mousemove"            ? 2
                  : s.name == "windowsize"           ? 3
                                                     : 1;
    while (*at < words.size() && s.args.size() < want && !(want == words.size() && IsStep(words[*at])))
        s.args.push_back(words[(*at)++]);
    return s;
}

int Number(const std::string& word, int otherwise) {
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    return end != word.c_str() && *end == '\0' ? static_cast<int>(v) : otherwise;
}

unsigned long WindowId(const std::string& word) { return std::strtoul(word.c_str(), nullptr, 0); }

std::string RunStep(Link& link, const Step& s, int seconds) {
    auto option = [&](const char* name, int otherwise) {
        auto o = s.options.find(name);
        return o == s.options.end() ? otherwise : Number(o->second, otherwise);
    };
    Display* dpy = link.dpy;
    if (s.name == "mousemove") {
        bool inWindow = s.options.count("window") != 0;
        if (s.args.size() != 2) return "mousemove wants X and Y";
        int x = Number(s.args[0], 0), y = Number(s.args[1], 0);
        if (inWindow) {
            Window child;
            if (!XTranslateCoordinates(dpy, WindowId(s.options.at("window")), DefaultRootWindow(dpy), x, y, &x, &y, &child) ||
                !Clean(link))
                return "no window " + s.options.at("window");
        }
        XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
        XSync(dpy, False);
        return "";
    }
    if (s.name == "click" || s.name == "mousedown" || s.name == "mouseup") {
        if (s.args.size() != 1) return s.name + " wants a button";
        unsigned int button = static_cast<unsigned int>(Number(s.args[0], 1));
        if (s.name != "click") {
            Button(link, button, s.name == "mousedown");
            return "";
        }
        int repeat = option("repeat", 1), delay = option("delay", 100);
        for (int i = 0; i < repeat; ++i) {
            if (i > 0) Wait(delay);
            Button(link, button, true);
            Button(link, button, false, i + 1 == repeat);
        }
        return "";
    }
    if (s.name == "key" || s.name == "type") AwaitHandOnKeys(link);
    if (s.name == "key") {
        int delay = option("delay", 12);
        for (const std::string& k : s.args) {
            std::string wrong = PressKey(link, k);
            if (!wrong.empty()) return wrong;
            Wait(delay);
        }
        return "";
    }
    if (s.name == "type") {
        int delay = option("delay", 12);
        for (const std::string& text : s.args) {
            std::string wrong = TypeText(link, text, delay);
            if (!wrong.empty()) return wrong;
        }
        return "";
    }
    if (s.name == "windowfocus") {
        if (s.args.size() != 1) return "windowfocus wants a window";
        Window w = WindowId(s.args[0]);
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        if (!Clean(link)) return "no window " + s.args[0];
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (s.options.count("sync")) {
            Window focus;
            int revert;
            XGetInputFocus(dpy, &focus, &revert);
            if (focus == w) break;
            if (std::chrono::steady_clock::now() >= end) return "window " + s.args[0] + " did not take the keyboard";
            Wait(20);
        }
        return "";
    }
    if (s.name == "windowsize") {
        if (s.args.size() != 3) return "windowsize wants a window, a width and a height";
        XResizeWindow(dpy, WindowId(s.args[0]), static_cast<unsigned>(Number(s.args[1], 1)),
                      static_cast<unsigned>(Number(s.args[2], 1)));
        return Clean(link) ? "" : "no window " + s.args[0];
    }
    if (s.name == "sleep") {
        Wait(static_cast<int>(std::strtod(s.args.empty() ? "0" : s.args[0].c_str(), nullptr) * 1000));
        return "";
    }
    return "no step \"" + s.name + "\"";
}

}  // namespace

bool Reaches(const std::string& display) { return Connect(display) != nullptr; }

void Forget(const std::string& display) { Links().erase(display); }

std::vector<unsigned long> Shown(const std::string& display, const std::string& pattern, bool byClass) {
    std::vector<unsigned long> found;
    Link* link = Connect(display);
    regex_t re;
    if (!link || regcomp(&re, pattern.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) return found;
    // Windows come and go while the tree is walked: one gone half way is passed over.
    Gather(link->dpy, DefaultRootWindow(link->dpy), re, byClass, &found);
    Clean(*link);
    regfree(&re);
    return found;
}

std::string Name(const std::string& display, unsigned long window) {
    Link* link = Connect(display);
    if (!link) return "";
    std::string name = Title(link->dpy, window);
    return Clean(*link) ? name : "";
}

Box Place(const std::string& display, unsigned long window) {
    Link* link = Connect(display);
    if (!link) return {};
    XWindowAttributes a;
    int x = 0, y = 0;
    Window child;
    if (!XGetWindowAttributes(link->dpy, window, &a) ||
        !XTranslateCoordinates(link->dpy, window, a.root, 0, 0, &x, &y, &child) || !Clean(*link))
        return {};
    return Box{x, y, a.width, a.height};
}

unsigned long TransientFor(const std::string& display, unsigned long window) {
    Link* link = Connect(display);
    Window held = 0;
    if (!link || !XGetTransientForHint(link->dpy, window, &held) || !Clean(*link)) return 0;
    return held;
}

bool RootHas(const std::string& display, const std::string& property) {
    Link* link = Connect(display);
    if (!link) return false;
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    Atom atom = XInternAtom(link->dpy, property.c_str(), False);
    bool has = XGetWindowProperty(link->dpy, DefaultRootWindow(link->dpy), atom, 0, 1, False, AnyPropertyType, &type,
                                  &format, &count, &after, &data) == Success &&
               type != None && count > 0;
    if (data) XFree(data);
    return Clean(*link) && has;
}

bool HasKeyboard(const std::string& display, unsigned long window) {
    Link* link = Connect(display);
    if (!link) return false;
    Window focus = 0;
    int revert;
    XGetInputFocus(link->dpy, &focus, &revert);
    // Up from the focused window to the root: the window itself or one of its parents.
    for (Window w = focus; w != 0 && w != PointerRoot;) {
        if (w == window) return Clean(*link);
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(link->dpy, w, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (w == root) break;
        w = parent;
    }
    Clean(*link);
    return false;
}

bool Shot(const std::string& display, unsigned long window, Pixels* into) {
    into->width = into->height = 0;
    Link* link = Connect(display);
    if (!link) return false;
    Display* dpy = link->dpy;
    Window root = DefaultRootWindow(dpy), target = window ? window : root;
    int left = 0, top = 0, width = DisplayWidth(dpy, DefaultScreen(dpy)), height = DisplayHeight(dpy, DefaultScreen(dpy));
    if (window) {
        // Only the part of the window on the screen: the server has no pixels of the rest.
        Box at = Place(display, window);
        if (at.width <= 0) return false;
        int x0 = std::max(at.x, 0), y0 = std::max(at.y, 0);
        int x1 = std::min(at.x + at.width, width), y1 = std::min(at.y + at.height, height);
        if (x1 <= x0 || y1 <= y0) return false;
        left = x0 - at.x, top = y0 - at.y, width = x1 - x0, height = y1 - y0;
    }
    XImage* image = XGetImage(dpy, target, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    bool clean = Clean(*link);
    if (!image) return false;
    if (clean) CopyImage(image, into);
    XDestroyImage(image);
    return clean;
}

std::string Act(const std::string& display, const std::string& steps, int seconds) {
    Link* link = Connect(display);
    if (!link) return "no display " + display;
    if (!link->hasTest) return "the display " + display + " takes no test input";
    std::vector<std::string> words = Words(steps);
    for (size_t at = 0; at < words.size();) {
        Step s = ReadStep(words, &at);
        std::string wrong = RunStep(*link, s, seconds);
        if (!wrong.empty()) return wrong;
        if (link->broken) return "the display " + display + " went away";
    }
    return "";
}

}  // namespace xclient
