#include "platform/pointer_screen.h"

// Stand-in for the screen layer's banked window: one 64 KB window over a flat
// video memory, granularity 64 KB, displayed page at bank 0.
namespace {
uint8_t video[POINTER_STANDIN_VIDEO_SIZE];
uint16_t bank = 4444;
uint32_t switches;
constexpr uint32_t BANKS = POINTER_STANDIN_VIDEO_SIZE >> 16;
} // namespace

uint16_t pointer_screen_bank() {
    return bank;
}
void pointer_screen_restore_bank(uint16_t position) {
    bank = position;
    ++switches;
}
uint32_t pointer_screen_bank_for_offset(uint32_t offset) {
    bank = uint16_t(offset >> 16);
    ++switches;
    return offset & 0xFFFF;
}
void pointer_screen_next_bank() {
    bank = uint16_t(bank + 1);
    ++switches;
}
uint8_t* pointer_screen_write_window() {
    return bank < BANKS ? video + (uint32_t(bank) << 16) : nullptr;
}
const uint8_t* pointer_screen_read_window(int32_t) {
    return pointer_screen_write_window();
}
uint8_t* pointer_standin_video_memory() {
    return video;
}
uint32_t pointer_standin_bank_switches() {
    return switches;
}
