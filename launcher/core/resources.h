// The launcher's resources, carried inside the program as a Windows program
// carries its own: the background (bitmap 130), the outline traced from it, the
// button faces (bitmaps named after the caption and U, D, F or X) and the icon
// (icon 128). The data kit draws them; the build embeds its files.
#pragma once
#include "launcher/core/bitmaps.h"
#include "launcher/core/outline.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct LauncherResourceFile {
    const char* name; // "130.BMP", "INSTALLU.BMP", "OUTLINE.TBL", "128.ICO"
    const uint8_t* data;
    size_t size;
};
// The embedded files (generated at build time), and their count.
extern const LauncherResourceFile launcher_resource_files[];
extern const size_t launcher_resource_file_count;

const LauncherResourceFile* launcher_resource_find(const std::string& name);
bool launcher_load_bitmap(const std::string& name, LauncherBitmap& out);
bool launcher_load_icon(const std::string& name, LauncherIcon& out);
bool launcher_load_outline(const std::string& name, LauncherOutline& out);
