// Databases being built under a temporary name beside their file (notesdb_create.cpp), as the
// rest of the data directory's code tells them from databases.
#pragma once

#include <string>

namespace notes {

// Whether a folder entry is a database being built, or a file SQLite keeps beside one.
bool IsBuildName(const std::string& name);

}  // namespace notes
