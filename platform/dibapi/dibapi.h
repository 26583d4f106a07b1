// Device-independent bitmaps and their printing: a captured bitmap with a palette becomes a DIB
// holding its pixels, which is printed (with or without the print dialog) as a 24-bit BMP file in
// the directory HL_PRINT_DIR when it is set; every print and error is recorded in the kit's journal.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wkscr/wkscr.h"

struct WkDib {
    int width, height;
    std::vector<uint32_t> pixels;   // width * height, 0xRRGGBB, rows from the top
};
typedef WkDib* HDIB;

// Results of the printing calls: 0 printed, 6 cancelled in the print dialog; the others are errors
// for DIBError.
enum { DIB_OK = 0, DIB_ERR_MEMORY = 2, DIB_ERR_FILE = 4, DIB_ERR_CANCELLED = 6, DIB_ERR_INVALID = 8 };

// Null without a bitmap.
HDIB BitmapToDIB(HBITMAP bitmap, HPALETTE palette);
int PrintDIB(HDIB dib, int option, int xScale, int yScale, const char* documentName, void* owner);
int PrintDIBNoDlg(HDIB dib, int option, int xScale, int yScale, const char* documentName, void* owner);
// Shows the error of a printing call in an information alert.
void DIBError(int code);
void DestroyDIB(HDIB dib);

// Tests: the next print dialog answers with this result (0 print, 6 cancel), once.
void DibSetNextDialogResult(int result);
