/*
 * Finds the user's desktop and applications directories and writes .desktop shortcut files. Each
 * lookup tries an environment variable first and ends at a default below the home directory, with
 * the user-dirs.dirs file in between for the desktop; an empty string means that no directory
 * could be worked out. A shortcut is first built as text, then written beside its target and
 * renamed into place. Nothing is kept between calls, so a change in the environment counts at
 * once.
 */
#include "host/win_shell.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A relative path is treated like an unset variable, so callers need to test only for an empty
// result.
std::string env_dir(const char* name) {
    const char* v = std::getenv(name);
    return v && *v == '/' ? std::string(v) : std::string();
}

std::string home_dir() {
    const char* h = std::getenv("HOME");
    return h && *h == '/' ? std::string(h) : std::string();
}

// Reads at most about one buffer past the limit, and a file over the limit fails as a missing one
// does.
bool read_small_file(const std::string& path, std::string& out, size_t limit) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && out.size() <= limit) out.append(buf, n);
    std::fclose(f);
    return out.size() <= limit;
}

void make_dirs(const std::string& dir) {
    // Makes each directory from the top down. When no slash is left, cut is npos and part is the
    // whole path, so the last directory is made too before the loop ends.
    for (size_t cut = dir.find('/', 1);; cut = dir.find('/', cut + 1)) {
        std::string part = dir.substr(0, cut);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return;
        if (cut == std::string::npos) return;
    }
}

// A value of the "string" type: backslash and line breaks escaped.
std::string escape_value(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

// One Exec argument: quoted when it holds a reserved character, with '"', '`',
// '$' and '\' escaped inside the quotes; '%' doubled as field codes ask.
std::string exec_argument(const std::string& arg) {
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument needs quotes as well, or it would vanish from the command line.
    bool quote = arg.empty() || arg.find_first_of(reserved) != std::string::npos;
    std::string out;
    if (quote) out += '"';
    for (char c : arg) {
        // All four characters are in the reserved list, so an argument that holds one is always
        // quoted: a$b becomes "a\$b". A percent sign alone forces no quotes: 50% becomes 50%%.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

} // namespace

bool host_shell_parse_user_dirs(const std::string& text, const std::string& home, const std::string& key,
                                std::string& out) {
    size_t pos = 0;
    // out is written only for a usable line, so it keeps the caller's value when the result is
    // false.
    bool found = false;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line = line.substr(start);
        // The text compared includes the equals sign and the opening quote, so a longer key with
        // the same beginning does not match.
        if (line.compare(0, key.size() + 2, key + "=\"") != 0) continue;
        size_t close = line.find('"', key.size() + 2);
        if (close == std::string::npos) continue;
        std::string v = line.substr(key.size() + 2, close - key.size() - 2);
        // The test of the sixth character keeps "$HOMEX/dir" from being read as $HOME. With home
        // "/home/u", "$HOME/Desk" becomes "/home/u/Desk".
        if (v.rfind("$HOME", 0) == 0 && (v.size() == 5 || v[5] == '/')) {
            if (home.empty()) continue;
            v = home + v.substr(5);
        } else if (v.empty() || v[0] != '/') {
            continue; // the format allows only these two forms
        }
        // "$HOME/" alone means the desktop is switched off.
        if (v == home || v == home + "/") continue;
        out = v;
        found = true; // a later line wins, as a shell reading the file would see it
    }
    return found;
}

std::string host_shell_desktop_dir() {
    std::string d = env_dir("XDG_DESKTOP_DIR");
    if (!d.empty()) return d;
    std::string home = home_dir();
    std::string config = env_dir("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home + "/.config";
    std::string text;
    if (!config.empty() && read_small_file(config + "/user-dirs.dirs", text, 65536) &&
        host_shell_parse_user_dirs(text, home, "XDG_DESKTOP_DIR", d))
        return d;
    // The default is returned without checking that it exists or making it, unlike the programs
    // directory.
    return home.empty() ? std::string() : home + "/Desktop";
}

std::string host_shell_programs_dir() {
    std::string data = env_dir("XDG_DATA_HOME");
    if (data.empty()) {
        std::string home = home_dir();
        if (home.empty()) return std::string();
        data = home + "/.local/share";
    }
    std::string dir = data + "/applications";
    make_dirs(dir);
    return dir;
}

std::string host_desktop_entry_text(const HostDesktopEntry& e) {
    std::string exec;
    for (size_t i = 0; i < e.exec.size(); ++i) exec += (i ? " " : "") + exec_argument(e.exec[i]);
    std::string out = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    out += "Name=" + escape_value(e.name) + "\n";
    // Two layers of escaping, in this order: exec_argument turns a$b into "a\$b", and escape_value
    // then doubles the backslash, so the file holds "a\\$b". A reader undoes them in reverse.
    out += "Exec=" + escape_value(exec) + "\n";
    if (!e.path.empty()) out += "Path=" + escape_value(e.path) + "\n";
    if (!e.icon.empty()) out += "Icon=" + escape_value(e.icon) + "\n";
    out += "Terminal=false\n";
    return out;
}

bool host_desktop_entry_write(const std::string& host_file, const HostDesktopEntry& entry) {
    std::string text = host_desktop_entry_text(entry);
    std::string tmp = host_file + ".tmp";
    // The mode applies when the temporary file is created, less the umask, and the rename carries
    // it over to the final name.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
    if (fd < 0) return false;
    // A short write counts as a failure; close still runs after it, so the descriptor is not
    // leaked.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ok = ::close(fd) == 0 && ok;
    // The rename replaces an existing shortcut in one step; until then the old one stays
    // untouched.
    if (!ok || std::rename(tmp.c_str(), host_file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}
