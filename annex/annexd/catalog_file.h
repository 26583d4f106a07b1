// A source of catalog rows for the command-line server: a text file with one line per catalog
// row, "application|DBMS_ID|SERVER_NAME|FILE_NAME|DATABASE_SIZE", answering the catalog read's
// workflow calls in place of the host. The session handed to S_GetAppDBList is the application
// name (a C text).
#pragma once

#include "annex/annexd/catalog.h"

namespace annexd {

// Makes the catalog read take its rows from the file (read at each catalog read).
void UseCatalogFile(const char* path);

}  // namespace annexd
