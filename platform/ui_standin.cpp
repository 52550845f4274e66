// Stand-ins for services other modules will provide (see ui_standin.h).
#include "platform/ui_standin.h"

#include "host/host.h"

#include <cstdio>
#include <cstring>

int32_t screen_width = 640;
int32_t screen_height = 480;
uint8_t colour_remap_table[256];
static uint8_t standin_screen[1024 * 768];

static bool screen_rect_ok(int32_t x, int32_t y, int32_t w, int32_t h) {
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= screen_width && y + h <= screen_height;
}

void screen_put_rect(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src, int32_t pitch) {
    if (!screen_rect_ok(x, y, w, h)) return;
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(standin_screen + (y + r) * screen_width + x, src + r * pitch, size_t(w));
}

void screen_put_rect_masked(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src, int32_t pitch) {
    if (!screen_rect_ok(x, y, w, h)) return;
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
            if (src[r * pitch + c]) standin_screen[(y + r) * screen_width + x + c] = src[r * pitch + c];
}

void screen_get_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* dst) {
    if (!screen_rect_ok(x, y, w, h)) return;
    for (int32_t r = 0; r < h; ++r)
        std::memcpy(dst + r * w, standin_screen + (y + r) * screen_width + x, size_t(w));
}

void screen_save_screenshot() {}

int32_t palette_pulse_colour(int32_t, int32_t phase, uint32_t, uint32_t, int32_t n) {
    return phase + 1 >= 2 * n ? 0 : phase + 1;
}

static uint8_t ring[256];
static uint8_t ring_read, ring_write;
static uint8_t pressed[256];
int key_queue_count() {
    return uint8_t(ring_write - ring_read);
}
int key_queue_pop() {
    while (ring_read == ring_write) host_yield();
    return ring[ring_read++];
}
void key_queue_clear() {
    ring_read = ring_write = 0;
}
int key_queue_push(uint8_t byte) {
    if (uint8_t(ring_write + 1) == ring_read) return -1;
    ring[ring_write++] = byte;
    return 0;
}
void key_set_mode(int) {}
int key_was_pressed(int key) {
    return pressed[key & 0xFF] ? 1 : 0;
}
void key_clear_pressed(int key) {
    pressed[key & 0xFF] = 0;
}
void key_set_pressed(int key) {
    pressed[key & 0xFF] = 1;
}

volatile uint16_t pointer_x = 198;
volatile uint16_t pointer_y = 198;
ClickLatch left_click;
ClickLatch right_click;

char standin_last_sample[16];
int standin_sample_plays;
void sound_play(const char* name) {
    std::snprintf(standin_last_sample, sizeof standin_last_sample, "%s", name ? name : "");
    ++standin_sample_plays;
}
void clip_service_speech() {}
void music_poll_cd() {}
