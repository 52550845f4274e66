#include "launcher/core/lists.h"

std::string launcher_answer_directory(const std::string& text) {
    size_t end = text.find('\n');
    std::string line = text.substr(0, end == std::string::npos ? text.size() : end);
    if (line.size() > LAUNCHER_ANSWER_LINE_MAX) line.resize(LAUNCHER_ANSWER_LINE_MAX);
    size_t n = 0;
    while (n < line.size() && static_cast<signed char>(line[n]) > 32) ++n;
    if (n > 0 && line[n - 1] == '\\') --n;
    return line.substr(0, n);
}

std::vector<std::string> launcher_list_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        bool control = false;
        for (unsigned char c : line) control = control || c < 32 || c == 127;
        // A control byte (a NUL above all) would end the name early and so name
        // another file than the line does.
        if (!line.empty() && !control) lines.push_back(line);
    }
    return lines;
}
