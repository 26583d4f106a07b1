// The kit's own resource module "Color": the named colours a program picks by name (the user's
// colour options among them), there without a library file.
#include "platform/kit/internal.h"
#include "platform/kit/resformat.h"

namespace {

const char* const kStockColours = R"(
module Color
colour Black { rgb = (0, 0, 0) }
colour Blue { rgb = (0, 0, 255) }
colour Gold { rgb = (255, 215, 0) }
colour Gray { rgb = (128, 128, 128) }
colour Green { rgb = (0, 128, 0) }
colour LimeGreen { rgb = (50, 205, 50) }
colour Magenta { rgb = (255, 0, 255) }
colour Plum { rgb = (221, 160, 221) }
colour Red { rgb = (255, 0, 0) }
colour Sienna { rgb = (160, 82, 45) }
colour SkyBlue { rgb = (135, 206, 235) }
colour SlateBlue { rgb = (106, 90, 205) }
colour Thistle { rgb = (216, 191, 216) }
colour Wheat { rgb = (245, 222, 179) }
colour White { rgb = (255, 255, 255) }
colour Yellow { rgb = (255, 255, 0) }
)";

}  // namespace

namespace kitcore {

bool StockModule(const char* module, kitres::Library* library) {
    if (!module || !EqualNoCase(module, "Color")) return false;
    std::string error;
    return kitres::ParseScript(kStockColours, *library, error);
}

}  // namespace kitcore
