// The banked-window calls the pointer draws through.
#pragma once
#include <cstdint>

uint16_t pointer_screen_bank();                           // the window position now
void pointer_screen_restore_bank(uint16_t position);      // puts the window back there
uint32_t pointer_screen_bank_for_offset(uint32_t offset); // offset inside the window
void pointer_screen_next_bank();
uint8_t* pointer_screen_write_window();
const uint8_t* pointer_screen_read_window(int32_t distance);

// Stand-in for the screen layer: a plain 2 MB video memory seen through a 64 KB
// window, until the screen layer offers the banked window.
enum { POINTER_STANDIN_VIDEO_SIZE = 2 * 1024 * 1024 };
uint8_t* pointer_standin_video_memory();
uint32_t pointer_standin_bank_switches();
