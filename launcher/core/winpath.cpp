/*
 * Works on Windows paths as text, without asking the file system. Normalising brings a full path
 * to one spelling, and the tests for inside and above compare two such spellings byte by byte, so
 * both return false when either path has no drive root.
 */
#include "launcher/core/winpath.h"

#include <vector>

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool is_drive_root(const std::string& p) {
    // A path shorter than three characters gives 0 here, which fails the letter test before p[1]
    // and p[2] are read.
    char d = upper(p.size() >= 3 ? p[0] : 0);
    return d >= 'A' && d <= 'Z' && p[1] == ':' && (p[2] == '\\' || p[2] == '/');
}

} // namespace

bool launcher_path_normalise(const std::string& path, std::string& out) {
    if (!is_drive_root(path)) return false;
    std::vector<std::string> parts;
    std::string part;
    // Runs one step past the end, where a made-up backslash closes the last part. So
    // c:/games/../data becomes C:\DATA, while C:\.. fails because nothing is left to remove.
    for (size_t i = 3; i <= path.size(); ++i) {
        char c = i < path.size() ? path[i] : '\\';
        if (c != '\\' && c != '/') {
            part += upper(c);
            continue;
        }
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    }
    out = std::string(1, upper(path[0])) + ":\\";
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\\" : "") + parts[i];
    return true;
}

bool launcher_path_inside(const std::string& dir, const std::string& path) {
    std::string d, p;
    if (!launcher_path_normalise(dir, d) || !launcher_path_normalise(path, p)) return false;
    if (p == d) return true;
    // The backslash keeps C:\GAMES2 from counting as inside C:\GAMES; a root already ends in one.
    std::string prefix = d.back() == '\\' ? d : d + "\\";
    return p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0;
}

bool launcher_path_above(const std::string& dir, const std::string& path) {
    std::string d, p;
    if (!launcher_path_normalise(dir, d) || !launcher_path_normalise(path, p)) return false;
    return p != d && launcher_path_inside(p, d);
}

std::string launcher_path_with_slash(const std::string& dir) {
    return !dir.empty() && dir.back() == '\\' ? dir : dir + "\\";
}

std::string launcher_path_without_slash(const std::string& dir) {
    // A root keeps its backslash, since C: alone means the current directory of that drive.
    bool root = dir.size() == 3 && dir[1] == ':';
    if (dir.size() > 1 && dir.back() == '\\' && !root) return dir.substr(0, dir.size() - 1);
    return dir;
}
