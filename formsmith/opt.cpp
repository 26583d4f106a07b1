// Option words and their codes: yes/no, mask, justification, control type and the single-word
// "NONE" set, each converting both ways with an unknown word taking the set's default code.
#include <strings.h>

#include <cstring>

#include "formsmith/mdl.h"

namespace {

// Small tables pair each option word with its code, and two shared lookups walk them in order:
// S_Code from word to code, S_Word from code to word. The OPT_ functions only pick the table, the
// fallback and whether case counts. No state is kept, so they can be called in any order.
struct WordCode {
    const char* word;
    int code;
};

template <size_t N>
int S_Code(const WordCode (&set)[N], const char* word, int otherwise, bool ignoreCase) {
    // A null word takes the fallback here, before strcmp or strcasecmp could read through it.
    if (!word) return otherwise;
    for (const WordCode& wc : set) {
        if ((ignoreCase ? strcasecmp(wc.word, word) : std::strcmp(wc.word, word)) == 0) return wc.code;
    }
    return otherwise;
}

template <size_t N>
const char* S_Word(const WordCode (&set)[N], int code, const char* otherwise) {
    for (const WordCode& wc : set) {
        if (wc.code == code) return wc.word;
    }
    return otherwise;
}

// "N" needs no entry: any word but "Y" gives 2, and 2, like any code but 1, gives "N" back.
constexpr WordCode kYesNo[] = {{"Y", 1}};
constexpr WordCode kMask[] = {{"NONE", 2}, {"ALPHA", 3}, {"NUM", 4}};
constexpr WordCode kJust[] = {{"C", 2}, {"R", 3}, {"L", 4}};
constexpr WordCode kControlType[] = {{"TEXT", 2}, {"CHECK", 3}, {"RADIO", 4}};
constexpr WordCode kNone[] = {{"NONE", 2}};

}  // namespace

const char* OPT_YesNoWord(int code) { return S_Word(kYesNo, code, "N"); }
int OPT_YesNoCode(const char* word) { return S_Code(kYesNo, word, 2, false); }
int OPT_YesNoCodeI(const char* word) { return S_Code(kYesNo, word, 2, true); }
const char* OPT_MaskWord(int code) { return S_Word(kMask, code, "NONE"); }
// An unknown word gives 1, which is no code in the table, so a caller can tell it from an explicit
// "NONE" (2). OPT_MaskWord still turns both into "NONE".
int OPT_MaskCode(const char* word) { return S_Code(kMask, word, 1, false); }
int OPT_MaskCodeI(const char* word) { return S_Code(kMask, word, 1, true); }
const char* OPT_JustWord(int code) { return S_Word(kJust, code, "L"); }
int OPT_JustCode(const char* word) { return S_Code(kJust, word, 1, false); }
int OPT_JustCodeI(const char* word) { return S_Code(kJust, word, 1, true); }
const char* OPT_ControlTypeWord(int code) { return S_Word(kControlType, code, "TEXT"); }
int OPT_ControlTypeCode(const char* word) { return S_Code(kControlType, word, 1, false); }
const char* OPT_NoneWord(int) { return "NONE"; }
int OPT_NoneCode(const char* word) { return S_Code(kNone, word, 1, false); }
int OPT_NoneCodeI(const char* word) { return S_Code(kNone, word, 1, true); }
