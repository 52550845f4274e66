// The video library's stand-in: Smacker movies demuxed and decoded by FFmpeg
// (one thread, so headless runs repeat), read through the caller's own read and
// seek functions, with the calls and handle fields the game's movie player uses.
//
// A movie is at its first frame after the open: the frame is decoded, its
// palette and new-palette flag are set. host_movie_do_frame copies the frame's
// changed rectangle into the decode target and starts its sound; the
// rectangle is the bounding box of the pixels that differ from the frame before
// (the whole frame for the first frame and after a new palette, none when
// nothing changed). host_movie_next_frame decodes the next frame, and
// host_movie_wait says whether it is not yet due on the host clock.
#pragma once
#include <cstdint>

// The caller's file: read gives the bytes read (0 at the end, -1 on an error);
// seek takes 0 (from the start), 1 (from the current position) or 2 (from the
// end) and gives the new position or -1.
struct HostMovieFile {
    void* opaque;
    int32_t (*read)(void* opaque, void* buffer, uint32_t count);
    int32_t (*seek)(void* opaque, int32_t offset, int whence);
    uint32_t size; // the movie's bytes
};

enum : uint32_t {
    HOST_MOVIE_TRACKS = 0xFF000, // open flags: the sound tracks wanted; the first present one plays
    HOST_MOVIE_MAX_SIDE = 4096,  // wider or higher movies are refused
    HOST_MOVIE_NO_DRIVER = 0xFFFFFFFFu,
};

struct HostMovieState;
struct HostMovie {
    uint32_t width, height, frames;
    uint32_t new_palette; // the current frame brings a palette
    uint8_t palette[768]; // the current frame's, 8-bit components
    uint32_t last_rect_x, last_rect_y, last_rect_w, last_rect_h;
    uint32_t current_frame; // from 0
    HostMovieState* state;  // the library's own
};

// What the sound layer hands over at its start: the digital driver (any value
// but -1 lets movies play their sound through the host mixer) and the MMX
// switch (no effect here).
void host_movie_set_sound_driver(int32_t driver);
void host_movie_use_mmx(int32_t on);
// The game's allocation functions for the handle and its frame and palette
// buffers (FFmpeg's own allocations stay its own). Null functions: the C heap.
using HostMovieAllocFn = void* (*)(uint32_t size);
using HostMovieFreeFn = void (*)(void* p);
void host_movie_set_memory(HostMovieAllocFn alloc, HostMovieFreeFn free);

// Null when the file is not a movie the stand-in can play. extra_buffer: the
// read buffer's size in bytes.
HostMovie* host_movie_open(const HostMovieFile* file, uint32_t flags, uint32_t extra_buffer);
// Where host_movie_do_frame copies pictures: the frame's pixel (x, y) goes to
// buffer + (top + y) x pitch + left + x; nothing outside pitch x height is written.
void host_movie_to_buffer(HostMovie* movie, uint32_t left, uint32_t top, uint32_t pitch, uint32_t height,
                          void* buffer);
// 0 when the current frame was shown; 1 when it could not be decoded.
int host_movie_do_frame(HostMovie* movie);
// 1 and the last_rect fields for the next changed rectangle of the shown frame; 0 when none is left.
int host_movie_to_buffer_rect(HostMovie* movie);
void host_movie_next_frame(HostMovie* movie);
// 1 while the current frame is not yet due.
int host_movie_wait(HostMovie* movie);
void host_movie_close(HostMovie* movie);

// Test support: the sound the shown frame brought, interleaved 16-bit samples.
struct HostMovieSound {
    const int16_t* samples;
    uint32_t sample_frames;
    uint32_t channels; // 0 when the movie has no sound
    uint32_t rate;
};
HostMovieSound host_movie_frame_sound(const HostMovie* movie);
