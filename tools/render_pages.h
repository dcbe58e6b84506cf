// Prepared pages as PNG files, drawn as the preview draws them (white paper of
// the page's size, background picture, objects).
#pragma once

#include <string>

class TKSReport;

// Largest image one page may become: 300 megapixels (1.2 GB), enough for A3
// at 1200 dpi.
inline constexpr double kMaxRasterPixels = 300e6;

// OUT.png for one page; OUT-1.png, OUT-2.png ... for several, all of them or
// none. Returns the exit status (1, with the reason printed, when there are no
// pages, a page cannot be read, a page would exceed kMaxRasterPixels or a file
// cannot be written).
int RenderPreparedPages(TKSReport& report, const std::string& output, int dpi);
