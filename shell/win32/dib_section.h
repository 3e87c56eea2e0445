// Top-down 32-bit DIB sections: the window bitmap and the title's text canvas.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>

namespace ql::win32 {

// A bitmap of width × height pixels, row 0 at the top, whose pixels the program reads and
// writes directly through *bits; null (and *bits null) when the size is empty or GDI refuses.
HBITMAP CreateTopDownDib(int32_t width, int32_t height, uint32_t** bits);

}  // namespace ql::win32
