// Windows paths as the launcher builds and compares them.
#pragma once
#include <string>

// "X:\A\B" with upper-case letters, '\' separators, "." and ".." applied and no
// empty component or trailing '\' (the root stays "X:\"). False for a path that
// does not start with a drive and a root, or whose ".." climbs above the root.
bool launcher_path_normalise(const std::string& path, std::string& out);
// True when path is dir or lies below it (both normalised first).
bool launcher_path_inside(const std::string& dir, const std::string& path);
// True when path is a directory above dir (both normalised first): the parents
// the installer made on its way to the install directory.
bool launcher_path_above(const std::string& dir, const std::string& path);
// The directory with a '\' at its end (added when it has none).
std::string launcher_path_with_slash(const std::string& dir);
// The directory without its trailing '\' (a root keeps it).
std::string launcher_path_without_slash(const std::string& dir);
