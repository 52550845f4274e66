// The picture formats the launcher reads: 256-colour Windows bitmaps (its own
// resources) and icon files (its own icon and the installed TARNVALE.ICO, which
// is outside data).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum { LAUNCHER_BITMAP_MAX_SIDE = 4096, LAUNCHER_ICON_MAX_SIDE = 256 };

struct LauncherBitmap {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels; // w x h colour indexes, top row first
    uint8_t palette[768] = {};   // 8-bit RGB
};

// A .BMP file of 8 bits a pixel without compression. False for anything else.
bool launcher_bitmap_read(const uint8_t* data, size_t size, LauncherBitmap& out);

struct LauncherIcon {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba; // w x h, top row first; empty when png holds the image
    std::string png;           // the image as stored, when the file holds a PNG image
};

// The largest image of an .ICO file: a device-independent bitmap of 1, 4, 8, 24
// or 32 bits a pixel with its transparency mask, or a PNG image. False for a
// file that is not an icon or whose image does not fit inside it.
bool launcher_icon_read(const uint8_t* data, size_t size, LauncherIcon& out);
