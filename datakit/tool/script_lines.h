// The readable sources' line syntax (sounds, movie storyboards, clips): bare
// words and key=value pairs, values in double quotes may hold blanks, '#'
// starts a comment.
#pragma once
#include "datakit/tool/cmd_sound_synth.h"

#include <string>
#include <vector>

struct Line {
    int number = 0;
    std::vector<std::string> words; // bare words
    SoundParams params;             // key=value, quotes removed
};

// False with a reason for an unclosed quote. The bare word "loop" is kept as the
// flag params["loop"].
bool tokenize(const std::string& text, int number, Line& out, std::string& error);
// The non-empty lines of a file; false with "file:line: reason".
bool read_lines(const std::string& path, std::vector<Line>& out, std::string& error);
// An upper-case 8.3 archive entry name.
bool valid_entry_name(const std::string& n);
