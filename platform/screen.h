// The screen: VESA modes, the banked 64 KB window and page flipping; the
// rectangle blitters and frame presentation; screenshots.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

enum : uint16_t {
    SCREEN_MODE_640 = 0x101,
    SCREEN_MODE_800 = 0x103,
    SCREEN_MODE_1024 = 0x105,
    SCREEN_BANK_AFTER_MODE_SET = 4444, // no window position is known after a mode set
};
enum : uint32_t { SCREEN_WRITE_WINDOW = 0xA0000, SCREEN_WINDOW_SIZE = 0x10000 };

#pragma pack(push, 1)
struct VbeInfoBlock {  // VBE 4F00h answer
    char signature[4]; // "VESA"
    uint16_t version;
    uint32_t oem_string; // real-mode far pointer
    uint32_t capabilities;
    uint32_t mode_list;    // real-mode far pointer
    uint16_t total_memory; // 64 KB units
    uint8_t reserved[236];
};
struct ModeInfoBlock { // VBE 4F01h answer
    uint16_t mode_attributes;
    uint8_t win_a_attributes; // bit 1 readable
    uint8_t win_b_attributes; // bit 0 present, bit 1 readable
    uint16_t win_granularity; // KB
    uint16_t win_size;        // KB
    uint16_t win_a_segment;
    uint16_t win_b_segment;
    uint32_t win_func;
    uint16_t bytes_per_line; // never used: rows are screen_width apart
    uint16_t x_resolution;
    uint16_t y_resolution;
    uint8_t x_char_size, y_char_size, planes, bits_per_pixel, banks, memory_model, bank_size, image_pages;
    uint8_t reserved0;
    uint8_t reserved[225];
};
#pragma pack(pop)
static_assert(sizeof(VbeInfoBlock) == 256);
static_assert(offsetof(VbeInfoBlock, total_memory) == 0x12);
static_assert(sizeof(ModeInfoBlock) == 256);
static_assert(offsetof(ModeInfoBlock, win_a_attributes) == 2);
static_assert(offsetof(ModeInfoBlock, win_b_attributes) == 3);
static_assert(offsetof(ModeInfoBlock, win_granularity) == 4);
static_assert(offsetof(ModeInfoBlock, win_b_segment) == 0x0A);
static_assert(offsetof(ModeInfoBlock, x_resolution) == 0x12);
static_assert(offsetof(ModeInfoBlock, y_resolution) == 0x14);
static_assert(std::endian::native == std::endian::little); // the blocks are read as they lie in DOS memory

// Geometry and window state.
extern int32_t screen_width; // also the distance in bytes between two rows
extern int32_t screen_height;
extern uint32_t screen_read_window;  // linear address reads go through
extern uint16_t screen_two_windows;  // 1: every bank switch sets windows A and B
extern uint16_t screen_bank_shift;   // doublings from the granularity to 64 KB
extern uint16_t screen_bank;         // the last window position set
extern uint16_t screen_page_base[2]; // [0] displayed page's base bank, [1] hidden page's
extern uint16_t second_page[3];      // page 2 base bank, display start column, line
extern uint16_t page_flipping_on;
extern uint16_t display_page;
extern uint16_t bank_window_allowed; // 0 after the command-line switch "S3"

// Modes.
int screen_detect_vesa();           // 0 found, 1 no DOS memory, 2 no VESA BIOS
uint16_t screen_vbe_total_memory(); // TotalMemory of the last detection, 64 KB units
// The card's memory as the game took it at start-up, 64 KB units.
extern uint16_t total_video_memory;
int screen_get_mode_info(uint16_t mode);
const ModeInfoBlock* screen_mode_info(); // the buffer, or nullptr before the first call
int screen_set_mode(uint16_t mode);      // 1 set, 0 refused
void screen_set_resolution(uint16_t mode, uint16_t memory_units);
uint32_t screen_set_bank_for_offset(uint32_t offset); // returns the place inside the window
uint32_t screen_set_bank_other_page(uint32_t offset);
void screen_next_bank();
// Puts the window (both windows in two-window mode) back at a position taken
// from screen_bank, as the pointer does after drawing.
void screen_set_window_position(uint16_t position);
void screen_next_bank_window_a(); // the present routines move window A alone
void screen_apply_page(uint16_t page);
void screen_set_page(uint16_t page);
void screen_flip_page();
void screen_set_text_mode();
void screen_set_bank_realmode(uint16_t position);
void screen_free_dos_buffers();
int screen_get_pm_interface();
// The host memory behind the write window and the read window at their present positions.
uint8_t* screen_write_ptr();
uint8_t* screen_read_ptr();
void screen_reset_state(); // test support: every value to its start value, buffers freed

// Blitters. Rectangles are clipped to the screen.
extern uint8_t colour_remap_table[256];
bool screen_cursor_overlaps(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t cx, uint16_t cy,
                            uint16_t cw, uint16_t ch);
void screen_put_rect(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* source,
                     int32_t pitch);
void screen_put_rect_masked(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* source,
                            int32_t pitch);
void screen_put_rect_hidden(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* source,
                            int32_t pitch);
void screen_put_rect_hidden_masked(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* source,
                                   int32_t pitch);
void screen_get_rect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination);
void screen_remap_rect(int32_t x, int32_t y, int32_t width, int32_t height);
void screen_clear();
void screen_put_rect_doubled(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* source,
                             int32_t pitch);
void screen_present_640(const uint8_t* source, int32_t width, int32_t rows, int32_t pitch);
void screen_present_800(const uint8_t* source, int32_t width, int32_t rows, int32_t pitch);
void screen_present_1024(const uint8_t* source, int32_t width, int32_t rows, int32_t pitch);

// Screenshots: QORN0000.PCX onward in the current directory.
void screen_save_screenshot();
void screen_pcx_emit_run(uint8_t value, int n);
void screen_pcx_flush();
void screen_reset_screenshot_name();      // test support: back to QORN0000.PCX
void screen_set_screenshot_number(int n); // test support
