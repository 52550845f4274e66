// The talking-head clip player: a loop of LZW-packed change frames shown while
// its speech stream plays.
#include "platform/movie.h"

#include "host/audio.h"
#include "host/host.h"
#include "platform/buffers.h"
#include "platform/keyboard.h"
#include "platform/log.h"
#include "platform/lzw.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/tick.h"

#include <cstring>

ClipMemory clip_memory;
uint32_t clip_frames_drawn = 0;

namespace {

enum : uint16_t { KEY_ESC = 0x1B };
enum { CLIP_FADE_STEP = 8, FRAME_COUNTDOWN = 0 };

uint32_t read_u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

struct Clip {
    const uint8_t* data; // the entry in the work buffer
    uint32_t size;
    int32_t frames;
    uint32_t width, height;
    uint8_t* picture; // A: w x h
    uint8_t* packed;  // B: w x h
    uint8_t* changes; // C: the rest of the memory
    uint32_t changes_room;
};

// The header's numbers and the three buffers; false (logged) when the clip cannot be shown.
bool clip_layout(const uint8_t* data, int32_t size, const char* name, Clip* c) {
    if (size < int32_t(CLIP_HEADER_BYTES)) {
        log_errorf("Clip %s refused: %d bytes, shorter than its header", name, int(size));
        return false;
    }
    c->data = data;
    c->size = uint32_t(size);
    c->frames = int32_t(read_u32(data));
    c->width = read_u32(data + CLIP_WIDTH_OFFSET);
    c->height = read_u32(data + CLIP_HEIGHT_OFFSET);
    uint64_t pixels = uint64_t(c->width) * c->height;
    // With no frames the loop would never come back to its first record; a whole
    // frame unpacks to w x h + 20 bytes, so the three buffers need 3 w h + 20.
    if (c->frames < 1 || c->width < 1 || c->height < 1 || int32_t(c->width) < 0 || int32_t(c->height) < 0 ||
        !clip_memory.area || 3 * pixels + CLIP_SLACK > clip_memory.size) {
        log_errorf("Clip %s refused: %d frames of %u x %u pixels", name, int(c->frames), unsigned(c->width),
                   unsigned(c->height));
        return false;
    }
    c->picture = clip_memory.area;
    c->packed = c->picture + pixels;
    c->changes = c->packed + pixels;
    c->changes_room = clip_memory.size - uint32_t(2 * pixels);
    return true;
}

// True when Esc or a click ends the clip; other keys are dropped.
bool user_stops() {
    if (key_queue_count() > 0) {
        KeyCode k = key_read_code();
        if (k >= 'a' && k <= 'z') k = KeyCode(k - 'a' + 'A');
        if (k == KEY_ESC) return true;
    }
    return left_click.latched || right_click.latched;
}

// Unpacks and applies the frame record at offset; the offset of the next record,
// or 0 (logged) for a record that does not fit the entry or the buffers.
uint32_t apply_frame_record(const Clip& c, uint32_t offset, const char* name) {
    if (offset > c.size || c.size - offset < 4) {
        log_errorf("Clip %s refused: a frame record past the entry's end", name);
        return 0;
    }
    int32_t p = int32_t(read_u32(c.data + offset));
    offset += 4;
    if (p <= 0) return offset;
    // A size past the entry would read beyond it, one past w x h would overrun the packed-frame buffer.
    if (uint32_t(p) > c.size - offset || uint64_t(p) > uint64_t(c.width) * c.height) {
        log_errorf("Clip %s refused: a frame of %d packed bytes", name, int(p));
        return 0;
    }
    std::memcpy(c.packed, c.data + offset, uint32_t(p));
    int32_t unpacked = lzw_unpack(c.packed, uint32_t(p), c.changes, c.changes_room);
    if (unpacked < 0) {
        log_errorf("Clip %s refused: a frame that does not unpack into %u bytes", name,
                   unsigned(c.changes_room));
        return 0;
    }
    clip_service_speech();
    if (uint32_t(unpacked) > CLIP_BOUNDS_BYTES)
        clip_apply_runs(c.changes + CLIP_BOUNDS_BYTES, uint32_t(unpacked) - CLIP_BOUNDS_BYTES, c.picture,
                        c.width * c.height);
    clip_service_speech();
    return offset + uint32_t(p);
}

void wait_frame_time() {
    while (fast_countdowns[FRAME_COUNTDOWN] != 0) {
        clip_service_speech();
        host_yield();
    }
    fast_countdowns[FRAME_COUNTDOWN] = CLIP_FRAME_TICKS;
}

void play_loop(const Clip& c, const char* name) {
    int32_t x = (screen_width - 2 * int32_t(c.width)) / 2;
    int32_t y = (screen_height - 2 * int32_t(c.height)) / 2;
    uint32_t offset = CLIP_HEADER_BYTES;
    int32_t frames_left = c.frames;
    bool first = true;
    for (;;) {
        if (user_stops()) return;
        offset = apply_frame_record(c, offset, name);
        if (offset == 0) return;
        screen_put_rect_doubled(x, y, int32_t(c.width), int32_t(c.height), c.picture, int32_t(c.width));
        ++clip_frames_drawn;
        if (first) {
            palette_fade_in(CLIP_FADE_STEP, c.data + CLIP_PALETTE_OFFSET);
            fast_countdowns[FRAME_COUNTDOWN] = CLIP_FRAME_TICKS;
            first = false;
        }
        wait_frame_time();
        if (!clip_speech_playing()) return;
        if (--frames_left == 0) {
            offset = CLIP_HEADER_BYTES;
            frames_left = c.frames;
        }
    }
}

} // namespace

void clip_play_speaker(const char* speech, const char* clip) {
    palette_fade_out(CLIP_FADE_STEP);
    if (!speech || !clip) return;
    // Read with the work buffer's whole room: the clip must fit it.
    int32_t size = archive_read_entry("SPEAKER", clip, work_buffer, WORK_BUFFER_SIZE);
    if (size < 0) return;
    char upper[ARCHIVE_ENTRY_NAME_MAX + 1] = {};
    for (uint32_t i = 0; i < ARCHIVE_ENTRY_NAME_MAX && speech[i]; ++i)
        upper[i] = (speech[i] >= 'a' && speech[i] <= 'z') ? char(speech[i] - 'a' + 'A') : speech[i];
    if (!clip_open_speech("SPEAKER", upper)) return;
    Clip c{};
    if (!clip_layout(work_buffer, size, clip, &c)) {
        clip_close_speech();
        return;
    }
    // The menu music plays from the same memory.
    host_audio_forget_memory(clip_memory.area, clip_memory.size);
    screen_clear();
    std::memset(c.picture, 0, size_t(c.width) * c.height);
    left_click.latched = 0;
    right_click.latched = 0;
    pointer_hide();
    fast_ticks = 0;
    play_loop(c, clip);
    clip_close_speech();
    tick_wait(CLIP_END_WAIT);
    palette_fade_out(CLIP_FADE_STEP);
    pointer_show();
    left_click.latched = 0;
    right_click.latched = 0;
}

void clip_apply_runs(const uint8_t* runs, uint32_t run_bytes, uint8_t* frame, uint32_t frame_size) {
    uint32_t at = 0, pixel = 0;
    while (run_bytes - at >= 4) {
        uint32_t skip = read_u32(runs + at);
        at += 4;
        if (skip == CLIP_RUN_LIST_END || skip > frame_size - pixel || run_bytes - at < 4) return;
        pixel += skip;
        uint32_t length = read_u32(runs + at);
        at += 4;
        if (length > frame_size - pixel || length > run_bytes - at) return;
        std::memcpy(frame + pixel, runs + at, length);
        pixel += length;
        at += length;
    }
}

uint32_t clip_lzss_decode(const uint8_t* src, uint8_t* dst, uint32_t src_size, uint32_t capacity) {
    enum : uint32_t { RING = 4096, RING_START = 4078, MIN_MATCH = 3 };
    uint8_t ring[RING];
    std::memset(ring, ' ', sizeof ring);
    uint32_t r = RING_START, in = 0, out = 0;
    while (in < src_size) {
        uint8_t flags = src[in++];
        for (int bit = 0; bit < 8 && in < src_size; ++bit, flags >>= 1) {
            if (flags & 1) {
                if (out >= capacity) return out;
                ring[r] = dst[out++] = src[in++];
                r = (r + 1) % RING;
                continue;
            }
            if (src_size - in < 2) return out;
            uint32_t first = src[in], second = src[in + 1];
            in += 2;
            uint32_t position = first | (second & 0xF0) << 4, length = (second & 0x0F) + MIN_MATCH;
            for (uint32_t k = 0; k < length; ++k) {
                if (out >= capacity) return out;
                uint8_t v = ring[(position + k) % RING];
                ring[r] = dst[out++] = v;
                r = (r + 1) % RING;
            }
        }
    }
    return out;
}
