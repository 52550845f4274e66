// The video library's stand-in on a movie file: open, every frame decoded into
// a buffer of the movie's size with its rectangles and sound, close.
#include "host/host.h"
#include "host/movie.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at;
};

int32_t read(void* o, void* buffer, uint32_t count) {
    auto* in = static_cast<Input*>(o);
    size_t n = std::min<size_t>(count, in->size - in->at);
    std::memcpy(buffer, in->data + in->at, n);
    in->at += n;
    return int32_t(n);
}

int32_t seek(void* o, int32_t offset, int whence) {
    auto* in = static_cast<Input*>(o);
    int64_t base = whence == 0 ? 0 : whence == 1 ? int64_t(in->at) : int64_t(in->size);
    int64_t to = base + offset;
    if (to < 0 || to > int64_t(in->size)) return -1;
    in->at = size_t(to);
    return int32_t(to);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        HostOptions o;
        o.headless = true;
        o.virtual_clock = true;
        std::string error;
        if (!host_start(o, error)) std::abort();
        host_movie_set_sound_driver(1);
        started = true;
    }
    Input in{data, size, 0};
    HostMovieFile file{&in, read, seek, uint32_t(size)};
    HostMovie* m = host_movie_open(&file, HOST_MOVIE_TRACKS, 0x4000);
    if (!m) return 0;
    // Small pictures only: the frame loop is what is fuzzed, not the allocator.
    if (uint64_t(m->width) * m->height <= 1u << 20) {
        std::vector<uint8_t> target(size_t(m->width) * m->height);
        host_movie_to_buffer(m, 0, 0, m->width, m->height, target.data());
        for (uint32_t f = 0; f < m->frames && f < 64; ++f) {
            if (host_movie_do_frame(m) != 0) break;
            while (host_movie_to_buffer_rect(m)) {
                if (m->last_rect_x + m->last_rect_w > m->width || m->last_rect_y + m->last_rect_h > m->height)
                    std::abort(); // a rectangle outside the picture
            }
            host_movie_next_frame(m);
        }
    }
    host_movie_close(m);
    return 0;
}
