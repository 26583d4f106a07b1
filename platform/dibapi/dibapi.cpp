// Device-independent bitmaps over the capture stand-in: prints become BMP files of the captured
// pixels and journal lines.
#include "platform/dibapi/dibapi.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"

namespace {

// Copies a captured bitmap's pixels into a DIB and prints it as a journal line and, when
// HL_PRINT_DIR is set, a numbered BMP file. Both printing calls end in Print, which settles the
// dialog's answer first, then writes the journal, then has BmpBytes build the whole file in
// memory. The dialog answer and the print counter are shared by all prints of the process. The
// caller keeps the DIB until its last print and then destroys it.
int g_nextDialogResult = DIB_OK;
int g_printCount = 0;

void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit bottom-up BMP of the DIB's pixels (white where it holds none).
std::string BmpBytes(const WkDib& dib) {
    // BMP rows end on a 4-byte boundary: width 3 needs 9 bytes and takes 12, width 4 needs 12 and
    // takes 12.
    uint32_t row = static_cast<uint32_t>((dib.width * 3 + 3) & ~3);
    uint32_t pixels = row * static_cast<uint32_t>(dib.height);
    std::string out = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, so a 3x2 DIB gives 54 + 24 = 78.
    PutLE(out, 54 + pixels, 4);
    PutLE(out, 0, 4);
    PutLE(out, 54, 4);
    PutLE(out, 40, 4);
    PutLE(out, static_cast<uint32_t>(dib.width), 4);
    PutLE(out, static_cast<uint32_t>(dib.height), 4);
    PutLE(out, 1, 2);
    PutLE(out, 24, 2);
    for (int i = 0; i < 6; ++i) PutLE(out, 0, 4);
    // A positive height in the header means the bottom row comes first, while the DIB holds its
    // rows from the top.
    for (int y = dib.height - 1; y >= 0; --y) {
        for (int x = 0; x < dib.width; ++x) {
            size_t at = static_cast<size_t>(y) * dib.width + x;
            uint32_t rgb = at < dib.pixels.size() ? dib.pixels[at] : 0xFFFFFF;
            // BMP stores blue, green, red, so the low byte of 0xRRGGBB goes first.
            out.push_back(static_cast<char>(rgb & 0xFF));
            out.push_back(static_cast<char>((rgb >> 8) & 0xFF));
            out.push_back(static_cast<char>((rgb >> 16) & 0xFF));
        }
        out.append(row - static_cast<uint32_t>(dib.width) * 3, '\0');
    }
    return out;
}

int Print(HDIB dib, int option, const char* documentName, bool dialog) {
    if (!dib) return DIB_ERR_INVALID;
    std::string name = documentName ? documentName : "";
    if (dialog) {
        int answer = g_nextDialogResult;
        // Reset before the answer is looked at, so a cancel holds for one dialog only.
        g_nextDialogResult = DIB_OK;
        if (answer != DIB_OK) {
            kit::JournalLine("dibapi print \"" + name + "\" cancelled");
            return answer;
        }
    }
    kit::JournalLine("dibapi print \"" + name + "\" " + std::to_string(dib->width) + "x" +
                     std::to_string(dib->height) + " option " + std::to_string(option) +
                     (dialog ? " dialog" : " direct"));
    const char* dir = std::getenv("HL_PRINT_DIR");
    if (!dir || !*dir) return DIB_OK;
    // Counted only here, so cancelled prints and prints without a directory use up no number.
    std::string file = os::JoinPath(dir, "print" + std::to_string(++g_printCount) + ".bmp");
    return os::WriteWholeFile(file, BmpBytes(*dib)) ? DIB_OK : DIB_ERR_FILE;
}

}  // namespace

HDIB BitmapToDIB(HBITMAP bitmap, HPALETTE) {
    // Refusing sizes below 1 keeps negative numbers out of the unsigned sums in BmpBytes.
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
    return new WkDib{bitmap->width, bitmap->height, bitmap->pixels};
}

int PrintDIB(HDIB dib, int option, int, int, const char* documentName, void*) {
    return Print(dib, option, documentName, true);
}

int PrintDIBNoDlg(HDIB dib, int option, int, int, const char* documentName, void*) {
    return Print(dib, option, documentName, false);
}

void DIBError(int code) {
    std::string text = "Bitmap printing failed (error " + std::to_string(code) + ").";
    kit::JournalLine("dibapi error " + std::to_string(code));
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text.c_str());
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}

void DestroyDIB(HDIB dib) { delete dib; }

void DibSetNextDialogResult(int result) { g_nextDialogResult = result; }
