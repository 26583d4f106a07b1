// Opening a host document in its document window when the desktop starts ("--document").
#pragma once

#include <string>

namespace hldesk {

// The 45-byte document key of a text of seven parts separated by "|" (batch type, two batch
// parts, document type, two document parts, last part); false when the text has more than seven
// parts or a part is longer than its field.
bool ParseDocKey(const std::string& text, std::string* key);

// Opens the document of the key in the logical application's session and shows its window;
// false (with the reason on the diagnostic output) when it cannot.
bool OpenDocument(void* mainWin, const char* app, const std::string& keyText);

}  // namespace hldesk
