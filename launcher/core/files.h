// The Windows file calls of the launcher, on the drives of the DOS layer: the
// launcher's paths are Windows paths ("C:\GAMES\TARNV\DATA\FILES.LST") mapped by
// drive letter, matched without regard to case, never above a drive's root.
#pragma once
#include <cstddef>
#include <string>

enum { LAUNCHER_LIST_MAX_BYTES = 16 << 20 }; // far more than any list the installer writes

// Opens the file for reading and closes it again.
bool launcher_file_readable(const std::string& path);
// The whole file, when it can be read and holds at most limit bytes.
bool launcher_read_file(const std::string& path, std::string& out, size_t limit = LAUNCHER_LIST_MAX_BYTES);
bool launcher_delete_file(const std::string& path);
bool launcher_create_directory(const std::string& path);
bool launcher_remove_directory(const std::string& path); // an empty directory only
// Sets the current drive and its directory; GetCurrentDirectory's answer.
bool launcher_set_current_directory(const std::string& path);
std::string launcher_current_directory();
// The host path a Windows path names (its last part may be missing).
bool launcher_host_path(const std::string& path, std::string& host);
