#include "host/input.h"
#include "host/video.h"

// The script's picture command: the displayed page as PNG.
bool host_input_save_picture(const std::string& path) {
    return host_video_save_png(path.c_str());
}
