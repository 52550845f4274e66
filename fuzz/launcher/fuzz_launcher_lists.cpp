// The installer's texts as the launcher reads them: the answer file's line, the
// list files' lines and what UNINSTALL decides about each, and the user's
// desktop setting.
#include "host/win_shell.h"
#include "launcher/core/lists.h"
#include "launcher/core/winpath.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string dir = launcher_answer_directory(text);
    if (dir.size() > LAUNCHER_ANSWER_LINE_MAX) std::abort();
    for (unsigned char c : dir)
        if (static_cast<signed char>(c) <= 32) std::abort(); // only the characters the count takes
    for (const std::string& line : launcher_list_lines(text)) {
        for (unsigned char c : line)
            if (c < 32 || c == 127) std::abort(); // no line holds a control byte
        std::string norm;
        if (launcher_path_normalise(line, norm)) {
            // A normalised path names no "." or ".." and holds the drive it started with.
            if (norm.find("\\..\\") != std::string::npos || norm.find("\\.\\") != std::string::npos)
                std::abort();
            if (launcher_path_inside("C:\\GAMES\\TARNV\\", line) && norm.rfind("C:\\GAMES\\TARNV", 0) != 0)
                std::abort();
        }
    }
    std::string desktop;
    if (host_shell_parse_user_dirs(text, "/home/user", "XDG_DESKTOP_DIR", desktop) && desktop.empty())
        std::abort();
    return 0;
}
