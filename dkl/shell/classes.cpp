// The registration of the desktop's classes, in the order every program registers them: the field,
// lookup and column specifications, the grid list box, combo box, toolbar and check button, the
// application, table, document and scroll windows, the panel list, the text editors and the
// document panel and the chart specification. The menu-enabling table is registered last.
#include "dkl/shell/classes.h"

#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/widgets.h"
#include "wkres/widgets/chtsp.h"
#include "wkres/widgets/clbox.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/appwin/fwin.h"
#include "wkres/appwin/dyned.h"
#include "wkres/wkres.h"

namespace dkl {

void InstallDesktopClasses() {
    FLDSP_Install();
    LKUPR_Install();
    COLSP_Install();
    CLBOX_Install();
    CCBOX_Install();
    HLTBR_RegisterClass();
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
    CHTSP_Install();
    DYNED_Install();
}

}  // namespace dkl
