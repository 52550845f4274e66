// Icon files of any content (the installed TARNVALE.ICO is outside data): the
// reader refuses or gives a picture that fits its sizes.
#include "launcher/core/bitmaps.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LauncherIcon icon;
    if (launcher_icon_read(data, size, icon)) {
        if (icon.w <= 0 || icon.h <= 0 || icon.w > LAUNCHER_ICON_MAX_SIDE || icon.h > LAUNCHER_ICON_MAX_SIDE)
            std::abort();
        if (icon.png.empty() && icon.rgba.size() != size_t(icon.w) * size_t(icon.h) * 4) std::abort();
    }
    LauncherBitmap bitmap;
    if (launcher_bitmap_read(data, size, bitmap) &&
        bitmap.pixels.size() != size_t(bitmap.w) * size_t(bitmap.h))
        std::abort();
    return 0;
}
