// Helpers shared by the files of the FRL stand-in: its folder, its call record and text helpers.
#pragma once

#include <string>
#include <string_view>

namespace frl {

// The folder FRL keeps its files in: $HL_FRL_HOME, else $HOME/.halcyon/frl.
std::string Home();

// Appends one line "call<TAB>args...<TAB>result" to the file named by $HL_FRL_TRACE, when set,
// so tests can assert what the library was asked.
void Trace(std::string_view call, std::string_view a, std::string_view b, int result);

// Closes fd on a thread of its own, so that a close which frees a replaced file's blocks does not
// hold up the caller (at once when that thread cannot be had).
void CloseLater(int fd);

// Starts writing fd's file to the disk and then closes fd, on that same thread. When too much is
// waiting the file is only closed: whoever needs the data on the disk syncs it in any case, this
// only lets the device begin early.
void WriteBackLater(int fd);

// Syncs fd's file system and then closes fd, on that same thread (at once it only closes fd when
// that thread cannot be had or too much is waiting). Its answer is left to whoever syncs again
// before relying on the data: this only writes early what that sync would write.
void SyncLater(int fd);

bool EqualsNoCase(std::string_view a, std::string_view b);
std::string Upper(std::string_view text);

}  // namespace frl
