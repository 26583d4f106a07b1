// Message boxes: shown on the terminal, answered from the script of answers, by the user at a
// terminal, or with the default answer; every box is recorded.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/appframe/appframe.h"

namespace appframe {

namespace {

// These names go into the record file as they are, so changing one changes the record format.
const char* S_IconName(Icon icon) {
    switch (icon) {
        case Icon::Stop: return "STOP";
        case Icon::Question: return "QUESTION";
        case Icon::Information: return "INFORMATION";
        case Icon::Exclamation: return "EXCLAMATION";
        case Icon::None: break;
    }
    return "NONE";
}

// The next scripted answer, or 0 when the script is empty or used up.
int S_ScriptedAnswer() {
    // Counts the words consumed over the life of the process; the list itself is read and split
    // afresh on every call.
    static size_t used = 0;
    const char* script = std::getenv("HL_APPFRAME_ANSWERS");
    if (!script) return 0;
    std::string list(script);
    size_t start = 0;
    // Walks the words from the start until the unused one: for "yes,NO" with used at 1, the first
    // pass moves start to 4 and the second returns kAnswerNo.
    for (size_t index = 0;; ++index) {
        const size_t comma = list.find(',', start);
        std::string word = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (index == used) {
            // Advanced before the word is examined, so an unknown word uses up its turn and counts
            // as no answer. Spaces are not trimmed.
            ++used;
            // The cast to unsigned char is needed because toupper is undefined for negative char
            // values.
            for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (word == "YES") return kAnswerYes;
            if (word == "NO") return kAnswerNo;
            if (word == "OK") return kAnswerOk;
            return 0;
        }
        if (comma == std::string::npos) return 0;
        start = comma + 1;
    }
}

int S_AskTerminal() {
    std::printf(" [y/N] ");
    std::fflush(stdout);
    char line[64];
    // End of input counts as No, as does a bare Enter, matching the capital N in the prompt.
    if (!std::fgets(line, sizeof line, stdin)) return kAnswerNo;
    return (line[0] == 'y' || line[0] == 'Y') ? kAnswerYes : kAnswerNo;
}

}  // namespace

int MessageBox(std::string_view text, std::string_view title, Buttons buttons, Icon icon) {
    const std::string caption(title.empty() ? std::string_view(ProgramTitle()) : title);
    const char* headless = std::getenv("HL_APPFRAME_HEADLESS");
    const bool draw = !(headless && *headless);
    // Ends a progress line still open on the terminal, so the box starts on a line of its own.
    if (draw) FlushDisplay();
    // The text is a view that need not end in a null, hence the explicit length.
    if (draw) std::printf("[%s] %.*s\n", caption.c_str(), int(text.size()), text.data());

    int answer = kAnswerOk;
    if (buttons == Buttons::YesNo) answer = S_ScriptedAnswer();  // OK boxes take no scripted answer
    if (buttons == Buttons::Ok) {
        answer = kAnswerOk;
    } else if (answer != kAnswerYes && answer != kAnswerNo) {
        // Reached also when the script said OK, which does not answer a Yes/No box. Both streams
        // must be terminals, as the question goes out on one and the reply comes in on the other.
        if (draw && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
            answer = S_AskTerminal();
        } else {
            answer = kAnswerNotAsked;
            // Written in headless runs too, so an unanswered question leaves a trace.
            std::fprintf(stderr, "%s: a question could not be asked (no terminal, no scripted answer): %.*s\n",
                         caption.c_str(), int(text.size()), text.data());
        }
    }
    if (draw) std::fflush(stdout);
    // Recorded after the answer is settled, whether or not the box was drawn.
    RecordLine("MESSAGEBOX", caption, S_IconName(icon), buttons == Buttons::Ok ? "OK" : "YESNO", text,
               answer == kAnswerYes ? "YES" : answer == kAnswerNo ? "NO" : answer == kAnswerNotAsked ? "NOT ASKED" : "OK");
    return answer;
}

}  // namespace appframe
