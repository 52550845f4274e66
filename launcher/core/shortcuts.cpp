/*
 * Writes a shortcut as a desktop entry, with the command line taken from the program table and the
 * icon turned into a PNG file first. Without a host command nothing is written, not even the
 * picture; without a usable icon the entry is still written, only with no icon set.
 */
#include "launcher/core/shortcuts.h"

#include "host/video.h"
#include "host/win_shell.h"
#include "launcher/core/bitmaps.h"
#include "launcher/core/files.h"
#include "launcher/core/programs.h"

#include <fstream>
#include <strings.h>

namespace {

enum { ICON_MAX_BYTES = 1 << 20 };

bool write_bytes(const std::string& host, const std::string& bytes) {
    std::ofstream f(host, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // Closing flushes the buffered bytes, so a failed write can still show in the stream's state
    // tested next. A failed open shows there too.
    f.close();
    return bool(f);
}

// The icon as a PNG picture beside it; false when it is not a readable icon.
bool convert_icon(const std::string& icon, std::string& host_png) {
    std::string bytes;
    LauncherIcon image;
    if (!launcher_read_file(icon, bytes, ICON_MAX_BYTES) ||
        !launcher_icon_read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image) ||
        !launcher_host_path(launcher_icon_picture(icon), host_png))
        return false;
    // An icon that already carries PNG data is written out unchanged; otherwise its RGBA pixels
    // are encoded.
    if (!image.png.empty()) return write_bytes(host_png, image.png);
    return host_png_write_rgba(host_png.c_str(), image.rgba.data(), image.w, image.h);
}

} // namespace

std::string launcher_shortcut_file(const std::string& link_path) {
    std::string name = link_path;
    // "Setup.lnk" becomes "Setup.desktop", while "Tarnvale - Demo" has nothing to cut and just
    // gains the ending.
    if (name.size() >= 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".lnk") == 0)
        name.resize(name.size() - 4);
    return name + ".desktop";
}

std::string launcher_icon_picture(const std::string& icon_path) {
    size_t slash = icon_path.find_last_of("\\/:");
    // A dot counts only after the last separator: C:\A.B\ICON becomes C:\A.B\ICON.PNG, not
    // C:\A.PNG.
    size_t dot = icon_path.rfind('.');
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? icon_path.substr(0, dot)
                           : icon_path;
    return stem + ".PNG";
}

void launcher_write_shortcut(const std::string& arguments, const std::string& description,
                             const std::string& target, const std::string& icon, const std::string& work_dir,
                             const std::string& link_path) {
    HostDesktopEntry e;
    e.name = description;
    if (!launcher_host_command(target, launcher_split_command_line(arguments), work_dir, e.exec)) return;
    launcher_host_path(work_dir, e.path);
    std::string png;
    if (convert_icon(icon, png)) e.icon = png;
    host_desktop_entry_write(launcher_shortcut_file(link_path), e);
}
