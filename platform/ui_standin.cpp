// Stand-ins for services other modules will provide (see ui_standin.h).
#include "platform/ui_standin.h"

#include "host/host.h"

#include <cstdio>
#include <cstring>

static uint8_t ring[256];
// Both indices wrap from 255 to 0 by themselves. Equal indices mean an empty queue, so it holds at
// most 255 bytes.
static uint8_t ring_read, ring_write;
static uint8_t pressed[256];
int key_queue_count() {
    // The cast undoes the promotion to int: write 3 and read 250 give 9, not -247.
    return uint8_t(ring_write - ring_read);
}
// Waits for a byte, yielding to the host meanwhile; ask key_queue_count first where waiting is
// unwanted.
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
