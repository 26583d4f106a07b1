// Where the update program shows its dialog and message boxes: on the terminal through the
// application framework, or, when it runs without a terminal and a display is present (or the
// kit's interaction script or picture folder is given), as a kit window that a person sees and
// answers.
#pragma once

#include <string_view>

#include "platform/appframe/appframe.h"

namespace ferrule::face {

// Chooses the face of this run and, for the window face, shows the window. True when the window
// is shown; false leaves the terminal face.
bool Open();
bool IsOpen();
// The dialog's state (status line, progress bar, splash picture) into the window; drawn at once
// when `now`, else at most every tenth of a second.
void Show(appframe::Dialog& dialog, bool now);
// A message box on the window face, titled `title` or, without one, by the program's title
// (answers as appframe::MessageBox; kAnswerNotAsked for a question nobody could be asked, said on
// the standard error).
int Ask(std::string_view text, std::string_view title, appframe::Buttons buttons, appframe::Icon icon);
// The application started next gets the environment the program was given.
void BeforeLaunch();
void Close();

}  // namespace ferrule::face
