// Stand-ins for the keyboard, pointer and sound services
// that the widgets call, until those modules provide them. Each declaration keeps
// the name the widgets will call; replace this file when the real ones exist.
#pragma once
#include <cstdint>

// --- stand-in: keyboard ---
int key_queue_count();
int key_queue_pop();
void key_queue_clear();
int key_queue_push(uint8_t byte);
void key_set_mode(int mode);
int key_was_pressed(int key);
void key_clear_pressed(int key);
void key_set_pressed(int key);
// --- stand-in: pointer ---
struct ClickLatch {
    volatile uint8_t latched;
    volatile uint16_t x, y;
};
extern volatile uint16_t pointer_x;
extern volatile uint16_t pointer_y;
extern ClickLatch left_click;
extern ClickLatch right_click;
// --- stand-in: sound ---
void sound_play(const char* name);
void clip_service_speech();
void music_poll_cd();
// Test support of the stand-ins: the last sample played and the count of plays.
extern char standin_last_sample[16];
extern int standin_sample_plays;
