// Shortcuts as freedesktop .desktop files. A link path names the shortcut as the
// launcher thinks of it ("<Desktop>/Tarnvale - Demo", "<Programs>/Demos/Tarnvale/
// Setup.lnk", host paths in the special folders); the file written is that name
// without ".lnk" and with ".desktop", so that UNINSTALL finds what INSTALL made.
#pragma once
#include <string>

inline constexpr const char* LAUNCHER_GAME_LINK = "Tarnvale - Demo";
inline constexpr const char* LAUNCHER_SETUP_LINK = "Setup.lnk";
inline constexpr const char* LAUNCHER_MENU_FOLDER = "Demos";
inline constexpr const char* LAUNCHER_MENU_SUBFOLDER = "Tarnvale";

// The host file a link path is written as.
std::string launcher_shortcut_file(const std::string& link_path);
// The PNG picture an icon is converted to: beside it, named after it.
std::string launcher_icon_picture(const std::string& icon_path);

// Writes the shortcut: the description as its name, the target's host command
// (with the arguments) started in the working directory (Windows paths), and the
// icon (a Windows path to an .ICO file) converted to a PNG picture beside it. No
// result: a shortcut that cannot be written is not there.
void launcher_write_shortcut(const std::string& arguments, const std::string& description,
                             const std::string& target, const std::string& icon, const std::string& work_dir,
                             const std::string& link_path);
