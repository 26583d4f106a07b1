// The update program's entry: keeps the command line and runs the application object.
#include "ferrule/update.h"

int main(int argc, char** argv) {
    ferrule::SetCommandLine(argc, argv);
    ferrule::UpdateApp app;
    return appframe::RunApplication(app, argc > 0 ? argv[0] : "ferrule");
}
