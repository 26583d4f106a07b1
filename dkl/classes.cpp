// The registration of the desktop's classes, in the order every program registers them: the field,
// lookup and column specifications, the grid list box, combo box and check button, the
// application, table, document and scroll windows, the panel list, the text editors and the
// document panel. The menu-enabling table is registered last; the toolbar and chart specification classes
// join this list where they are built.
#include "dkl/classes.h"

#include "dkl/pnlst.h"
#include "dkl/widgets.h"
#include "wkres/clbox.h"
#include "wkres/dwin.h"
#include "wkres/specs.h"
#include "wkres/twin.h"
#include "wkres/fwin.h"
#include "wkres/dyned.h"
#include "wkres/wkres.h"

namespace dkl {

void InstallDesktopClasses() {
    FLDSP_Install();
    LKUPR_Install();
    COLSP_Install();
    CLBOX_Install();
    CCBOX_Install();
    CCBUT_Install();
    CWIN_Install();
    TWIN_Install();
    DWIN_Install();
    FWIN_Install();
    SCWIN_Install();
    PNLST_Install();
    CTED_Install();
    CMTED_Install();
    DPANL_Install();
    DYNED_Install();
}

}  // namespace dkl
