#include "host/input.h"

#include <cstdio>

// Stand-in until the video backend saves the screen as PNG: the picture
// command is reported and nothing is written.
bool host_input_save_picture(const std::string& path) {
    std::fprintf(stderr, "picture %s: the screen cannot be saved by this host yet\n", path.c_str());
    return false;
}
