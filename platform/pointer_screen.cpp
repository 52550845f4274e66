#include "platform/pointer_screen.h"

#include "host/vesa.h"
#include "platform/screen.h"

// In a graphics mode the cursor is drawn through the screen layer's banked
// window. Before the first mode set (and in the pointer's own tests) it goes to a
// flat memory behind one 64 KB window, granularity 64 KB, displayed page at bank 0.
namespace {
bool on_screen() {
    return host_vesa_width() > 0;
}
uint8_t video[POINTER_STANDIN_VIDEO_SIZE];
uint16_t bank = 4444;
uint32_t switches;
constexpr uint32_t BANKS = POINTER_STANDIN_VIDEO_SIZE >> 16;
} // namespace

uint16_t pointer_screen_bank() {
    return on_screen() ? screen_bank : bank;
}
void pointer_screen_restore_bank(uint16_t position) {
    if (on_screen()) {
        // No window position is known yet: the screen layer sets one before its next use.
        if (position != SCREEN_BANK_AFTER_MODE_SET) screen_set_bank_realmode(position);
        return;
    }
    bank = position;
    ++switches;
}
uint32_t pointer_screen_bank_for_offset(uint32_t offset) {
    if (on_screen()) return screen_set_bank_for_offset(offset);
    bank = uint16_t(offset >> 16);
    ++switches;
    return offset & 0xFFFF;
}
void pointer_screen_next_bank() {
    if (on_screen()) return screen_next_bank();
    bank = uint16_t(bank + 1);
    ++switches;
}
uint8_t* pointer_screen_write_window() {
    if (on_screen()) return screen_write_ptr();
    return bank < BANKS ? video + (uint32_t(bank) << 16) : nullptr;
}
const uint8_t* pointer_screen_read_window(int32_t) {
    if (on_screen()) return screen_read_ptr();
    return pointer_screen_write_window();
}
uint8_t* pointer_standin_video_memory() {
    return video;
}
uint32_t pointer_standin_bank_switches() {
    return switches;
}
