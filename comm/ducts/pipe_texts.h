// The error texts several pipes report alike.
#pragma once

// Shared error texts, of which the first alone is a format: its %s takes the pipe's symbolic name,
// while the other five are complete sentences and take no argument.
inline constexpr const char* kConfigByName = "There was an error configuring the Comm Pipe with the Symbolic Name : (%s)!";
inline constexpr const char* kOpenError = "There was an error Opening the Client Comm Pipe!";
inline constexpr const char* kWriteError = "There was an error Writing to the Comm Pipe!";
inline constexpr const char* kCloseError = "There was an error closing the Comm Pipe!";
inline constexpr const char* kTimedOut = "The Comm Pipe operation has timed out!";
inline constexpr const char* kNoIniMode = "There was no (or an invalid) pipe mode specified in the .INI file!";
