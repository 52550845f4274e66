/*
 * Looks up embedded files by name without regard to case and hands their bytes to the matching
 * reader. A name that is not in the table makes a load return false, the same as data the reader
 * refuses.
 */
#include "launcher/core/resources.h"

#include <strings.h>

const LauncherResourceFile* launcher_resource_find(const std::string& name) {
    for (size_t i = 0; i < launcher_resource_file_count; ++i)
        if (::strcasecmp(launcher_resource_files[i].name, name.c_str()) == 0)
            return &launcher_resource_files[i];
    return nullptr;
}

bool launcher_load_bitmap(const std::string& name, LauncherBitmap& out) {
    const LauncherResourceFile* f = launcher_resource_find(name);
    return f && launcher_bitmap_read(f->data, f->size, out);
}

bool launcher_load_icon(const std::string& name, LauncherIcon& out) {
    const LauncherResourceFile* f = launcher_resource_find(name);
    // An icon that was read but has no RGBA pixels counts as a failure here.
    return f && launcher_icon_read(f->data, f->size, out) && !out.rgba.empty();
}

bool launcher_load_outline(const std::string& name, LauncherOutline& out) {
    const LauncherResourceFile* f = launcher_resource_find(name);
    return f && launcher_outline_read(f->data, f->size, out);
}
