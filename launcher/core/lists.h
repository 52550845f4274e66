// The two texts the installer leaves for the launcher: the answer file's line
// (the install directory) and the lists of made files and directories.
#pragma once
#include <string>
#include <vector>

enum { LAUNCHER_ANSWER_LINE_MAX = 1023 };

// The directory named by an answer file's text: its first line (at most 1023
// characters) up to the first character whose byte, taken as signed, is not
// above 32 (a blank, a control character, a byte of 128 or more), without one
// trailing '\'.
std::string launcher_answer_directory(const std::string& text);

// The lines of a list file, each cut only at its line end (CR or LF). A line
// that holds another control byte, which no path holds, is left out, as are
// empty lines.
std::vector<std::string> launcher_list_lines(const std::string& text);
