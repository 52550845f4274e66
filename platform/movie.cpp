// The movie player over the video library, its file reader and its memory.
#include "platform/movie.h"

#include "host/dos.h"
#include "host/host.h"
#include "host/movie.h"
#include "platform/buffers.h"
#include "platform/keyboard.h"
#include "platform/log.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"

#include <cstdlib>
#include <cstring>

namespace {

enum : uint8_t { KEY_ESC = 0x1B };

MovieFile movie_file; // one movie plays at a time

int32_t read_callback(void* file, void* dst, uint32_t count) {
    return movie_file_read(static_cast<MovieFile*>(file), dst, count);
}
int32_t seek_callback(void* file, int32_t offset, int whence) {
    return movie_file_seek(static_cast<MovieFile*>(file), offset, whence);
}

HostMovieFile library_file;

// The entry, opened in the library; null when it is missing, refused, or larger
// than the work buffer it is decoded into.
HostMovie* open_movie(const char* name) {
    int32_t size = movie_file_open(&movie_file, name);
    if (size < 0) return nullptr;
    library_file = {&movie_file, read_callback, seek_callback, uint32_t(size)};
    host_movie_set_memory(movie_mem_alloc, movie_mem_free);
    HostMovie* movie = host_movie_open(&library_file, MOVIE_OPEN_TRACKS, MOVIE_EXTRA_BUFFER);
    if (!movie) {
        movie_file_close(&movie_file);
        return nullptr;
    }
    // A picture larger than the work buffer would be decoded past its end.
    if (movie->width == 0 || movie->height == 0 ||
        uint64_t(movie->width) * movie->height > WORK_BUFFER_SIZE) {
        log_errorf("Movie %s refused: %u x %u pixels", name, unsigned(movie->width), unsigned(movie->height));
        host_movie_close(movie);
        movie_file_close(&movie_file);
        return nullptr;
    }
    return movie;
}

void show_palette(const HostMovie* movie) {
    uint8_t six[PALETTE_BYTES];
    for (int i = 0; i < PALETTE_BYTES; ++i) six[i] = uint8_t(movie->palette[i] >> 2);
    palette_write_dac_raw(six);
}

void show_changed_rects(HostMovie* movie, int32_t x, int32_t y) {
    const int32_t pitch = int32_t(movie->width);
    while (host_movie_to_buffer_rect(movie))
        screen_put_rect_doubled(x + 2 * int32_t(movie->last_rect_x), y + 2 * int32_t(movie->last_rect_y),
                                int32_t(movie->last_rect_w), int32_t(movie->last_rect_h),
                                work_buffer + size_t(movie->last_rect_y) * movie->width + movie->last_rect_x,
                                pitch);
}

// Waits for the next frame; true when Esc or a click stops the movie.
bool wait_for_next_frame(HostMovie* movie) {
    while (host_movie_wait(movie)) {
        if (key_queue_count() > 0 && key_queue_pop() == KEY_ESC) return true;
        if (left_click.latched || right_click.latched) return true;
        host_yield();
    }
    return false;
}

// True when the user stopped the movie.
bool play_frames(HostMovie* movie) {
    screen_clear();
    int32_t x = (screen_width - 2 * int32_t(movie->width)) / 2;
    int32_t y = (screen_height - 2 * int32_t(movie->height)) / 2;
    host_movie_to_buffer(movie, 0, 0, movie->width, movie->height, work_buffer);
    for (uint32_t frame = 1; frame <= movie->frames; ++frame) {
        if (movie->new_palette) show_palette(movie);
        // A frame that cannot be decoded ends the movie as its last frame would.
        if (host_movie_do_frame(movie) != 0) return false;
        show_changed_rects(movie, x, y);
        if (frame < movie->frames) host_movie_next_frame(movie);
        if (wait_for_next_frame(movie)) return true;
    }
    return false;
}

} // namespace

int32_t movie_play(const char* name) {
    pointer_hide();
    bool stopped = false;
    if (HostMovie* movie = name ? open_movie(name) : nullptr) {
        stopped = play_frames(movie);
        host_movie_close(movie);
        movie_file_close(&movie_file);
    }
    palette_fade_out(MOVIE_FADE_STEP);
    pointer_show();
    left_click.latched = 0;
    right_click.latched = 0;
    return stopped ? 1 : 0;
}

// ---- memory ----

void* movie_mem_alloc(uint32_t n) {
    if (n == 0 || n == 0xFFFFFFFFu) return nullptr;
    auto* block = static_cast<uint8_t*>(std::malloc(size_t(n) + 16));
    if (!block) return nullptr;
    uint8_t distance = uint8_t(16 - (reinterpret_cast<uintptr_t>(block) & 15)); // 1..16
    uint8_t* p = block + distance;
    p[-1] = distance;
    return p;
}

void movie_mem_free(void* p) {
    if (!p) return;
    auto* q = static_cast<uint8_t*>(p);
    std::free(q - q[-1]);
}

// ---- the buffered entry reader ----

int32_t movie_file_open(MovieFile* f, const char* name) {
    char upper[ARCHIVE_ENTRY_NAME_MAX + 1] = {};
    for (uint32_t i = 0; i < ARCHIVE_ENTRY_NAME_MAX && name[i]; ++i)
        upper[i] = (name[i] >= 'a' && name[i] <= 'z') ? char(name[i] - 'a' + 'A') : name[i];
    f->filled = f->next = 0;
    return archive_reader_open(&f->reader, "MOVIE", upper);
}

int32_t movie_file_read(MovieFile* f, void* dst, uint32_t count) {
    auto* out = static_cast<uint8_t*>(dst);
    uint32_t done = 0;
    uint32_t buffered = f->filled - f->next;
    uint32_t n = count < buffered ? count : buffered;
    std::memcpy(out, f->buffer + f->next, n);
    f->next += n;
    done += n;
    uint32_t whole = (count - done) / MOVIE_FILE_BUFFER * MOVIE_FILE_BUFFER;
    if (whole) {
        int32_t r = archive_reader_read(&f->reader, out + done, whole);
        if (r < 0) return done ? int32_t(done) : -1;
        done += uint32_t(r);
        if (uint32_t(r) < whole) return int32_t(done);
    }
    if (done < count) {
        int32_t r = archive_reader_read(&f->reader, f->buffer, MOVIE_FILE_BUFFER);
        if (r < 0) return done ? int32_t(done) : -1;
        f->filled = uint32_t(r);
        f->next = 0;
        n = count - done < f->filled ? count - done : f->filled;
        std::memcpy(out + done, f->buffer, n);
        f->next = n;
        done += n;
    }
    return int32_t(done);
}

int32_t movie_file_seek(MovieFile* f, int32_t offset, int whence) {
    int32_t buffered = int32_t(f->filled - f->next);
    int32_t at = archive_reader_seek(&f->reader, DOS_SEEK_CUR, 0);
    if (at < 0) return -1;
    if (whence == DOS_SEEK_CUR && offset == 0) return at - buffered;
    // The reader stands past the buffered bytes: a relative seek counts from what the caller has read.
    if (whence == DOS_SEEK_CUR) offset -= buffered;
    f->filled = f->next = 0;
    return archive_reader_seek(&f->reader, whence, offset);
}

void movie_file_close(MovieFile* f) {
    // The reader has a handle of its own, which would stay open otherwise.
    archive_reader_close(&f->reader);
    f->filled = f->next = 0;
}
