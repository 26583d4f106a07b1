// The advanced build window's inside, shared by the window (fsadvanced.cpp) and its action buttons
// (fsabldrun.cpp): the pair panels' object positions, the program events by which the window's
// objects talk to each other, the shared field values and the marker of a multiple selection.
#pragma once

#include <string>

namespace abld {

constexpr const char* kMultiple = "- Mutiple Files Selected -";

// Program events of the window.
enum Event {
    kStartChosen = 3001,    // 3001-3004: start stage 0-3 chosen, to the target panel
    kTargetChosen = 3005,   // 3005-3008: target stage 0-3 chosen, to the start panel
    kPairFirst = 3009,      // 3009-3018: a pair of stages chosen, to the window
    kPairLast = 3018,
    kClosing = 3020,        // the Close button, to the window
    kShowShared = 3023,     // a pair panel about to show, to itself
    kSelectionChanged = 3024,  // the shared selection list changed, to an input field
    kSaveBoxesOn = 3025,    // a Save box turned on / off, to the window
    kSaveBoxesOff = 3026,
    kSaveValues = 1002,     // a Save box that is on, to its panel
};

// Positions of a pair panel's objects (-1: none) and the stages it carries (1 copybook .. 5 RC).
struct PanelLayout {
    int start, target;
    int sel, act, run, close, input, action, dest, mapDir, save, first, lines;
};

// The layout of pair panel 5..14; null for any other position.
const PanelLayout* Layout(int panel);
constexpr int kFirstPanel = 5, kLastPanel = 14;

void* Window();
void* ObjectAt(int index);                 // a child of the window
void* ObjectIn(int panel, int index);      // a child of a pair panel (null for -1)
int PanelOf(const void* object);           // the pair panel holding the object, else 0
bool TableBuild();                         // the window's Table/Document choice
std::string& Shared(const void* field);    // the shared value of the field's meaning (its name)
std::string Text(const void* field);

// The procedure of the Sel, Act and Run buttons.
int ActionProc(void* button, int event);

}  // namespace abld
