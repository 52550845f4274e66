// The shell's special folders and shortcuts for the launcher: the Desktop folder
// is the XDG desktop directory, the Programs folder the user's applications
// directory, and a shortcut is a freedesktop .desktop file.
#pragma once
#include <string>
#include <vector>

// $XDG_DESKTOP_DIR, else XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else
// $HOME/Desktop. Empty when no home is known.
std::string host_shell_desktop_dir();
// $XDG_DATA_HOME/applications (default ~/.local/share/applications), made when
// missing as the system's Programs folder always exists.
std::string host_shell_programs_dir();

// The value of `key` in a user-dirs.dirs text (lines KEY="$HOME/dir" or
// KEY="/abs/dir"); false when the text does not set it to a usable directory.
bool host_shell_parse_user_dirs(const std::string& text, const std::string& home, const std::string& key,
                                std::string& out);

struct HostDesktopEntry {
    std::string name;              // shown under the icon
    std::vector<std::string> exec; // the program and its arguments
    std::string path;              // host working directory
    std::string icon;              // host path of a PNG picture, or empty
};
// The .desktop text: values escaped, each Exec argument quoted where the format
// asks for it.
std::string host_desktop_entry_text(const HostDesktopEntry& entry);
// Writes the file whole (temporary file and rename), executable as desktops
// require of a launcher file. False when it cannot be written.
bool host_desktop_entry_write(const std::string& host_file, const HostDesktopEntry& entry);
