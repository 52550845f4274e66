/*
 * Sets VESA modes through the video BIOS and maps offsets in a page of 8-bit pixels to positions
 * of a 64 KB window. Detection and mode queries fill two DOS memory blocks that real-mode calls
 * can reach. A mode set then derives the bank shift and read window, screen_set_resolution decides
 * whether a second page fits, and screen_apply_page chooses which page is displayed. The bank
 * calls combine that page's base with the shift, and record the resulting position in screen_bank
 * for the relative moves.
 */
#include "platform/screen.h"

#include "host/dpmi.h"
#include "host/host.h"
#include "host/vesa.h"
#include "platform/log.h"
#include "platform/pointer.h"

#include <cstring>

int32_t screen_width = 640;
uint16_t total_video_memory = 0;
int32_t screen_height = 480;
uint32_t screen_read_window = SCREEN_WRITE_WINDOW;
uint16_t screen_two_windows = 0;
uint16_t screen_bank_shift = 0;
uint16_t screen_bank = SCREEN_BANK_AFTER_MODE_SET;
uint16_t screen_page_base[2] = {0, 0};
uint16_t second_page[3] = {0, 0, 0};
uint16_t page_flipping_on = 0;
uint16_t display_page = 0;
uint16_t bank_window_allowed = 1;

namespace {

struct DosBuffer {
    uint16_t segment = 0;
    uint16_t selector = 0; // 0: not allocated
};
DosBuffer g_vbe_info;
DosBuffer g_mode_info;

constexpr uint16_t VBE_OK = 0x004F;
constexpr uint16_t DOS_BUFFER_PARAGRAPHS = 256 / 16;

struct PageTwo {
    uint16_t mode;
    int32_t width, height;
    uint16_t memory_needed; // 64 KB units
    uint16_t base_bank, start_column, start_line;
};
// Each base bank and display start name the same byte: for 800x600, 655 * 800 + 288 = 524288 = 8 *
// 65536. Change them together, or drawing and display will disagree about where page two begins.
constexpr PageTwo PAGE_TWO[] = {
    {SCREEN_MODE_640, 640, 480, 10, 5, 0, 512},
    {SCREEN_MODE_800, 800, 600, 16, 8, 288, 655},
    {SCREEN_MODE_1024, 1024, 768, 24, 12, 0, 768},
};

// Allocates once and keeps the block for later calls. Its 16 paragraphs hold exactly one 256-byte
// answer block.
bool alloc_buffer(DosBuffer& b) {
    if (b.selector) return true;
    uint16_t seg = 0, sel = 0;
    if (!host_dpmi_alloc_dos(DOS_BUFFER_PARAGRAPHS, &seg, &sel)) return false;
    b.segment = seg;
    b.selector = sel;
    return true;
}

// A real-mode segment counts 16-byte paragraphs, so segment 1234h starts at byte 12340h of DOS
// memory.
uint8_t* buffer_bytes(const DosBuffer& b) {
    return host_dos_memory() + uint32_t(b.segment) * 16;
}

// The DPMI real-mode call (function 0300h) of the video BIOS.
HostVideoRegs video_bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t es = 0,
                         uint16_t di = 0) {
    HostVideoRegs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.es = es;
    r.di = di;
    host_int10(r);
    return r;
}

void set_window(uint16_t window, uint16_t position) {
    video_bios(0x4F05, window, 0, position);
}

// With separate read and write windows both must move, or a read would come from a different bank
// than the write.
void set_bank_position(uint16_t position) {
    set_window(0, position);
    if (screen_two_windows) set_window(1, position);
    screen_bank = position;
}

// Bit 0 is set while the display is blanked, bit 3 during vertical retrace.
uint8_t input_status() {
    return host_vga_in(0x3DA);
}

} // namespace

int screen_detect_vesa() {
    if (!alloc_buffer(g_vbe_info)) return 1;
    HostVideoRegs r = video_bios(0x4F00, 0, 0, 0, g_vbe_info.segment, 0);
    return r.ax == VBE_OK ? 0 : 2;
}

uint16_t screen_vbe_total_memory() {
    if (!g_vbe_info.selector) return 0;
    VbeInfoBlock info;
    std::memcpy(&info, buffer_bytes(g_vbe_info), sizeof info);
    return info.total_memory;
}

int screen_get_mode_info(uint16_t mode) {
    if (!alloc_buffer(g_mode_info)) return 0;
    video_bios(0x4F01, 0, mode, 0, g_mode_info.segment, 0);
    return 1;
}

// The pointer looks straight into the DOS block: the next mode query overwrites it and
// screen_free_dos_buffers ends its life.
const ModeInfoBlock* screen_mode_info() {
    if (!g_mode_info.selector) return nullptr;
    return reinterpret_cast<const ModeInfoBlock*>(buffer_bytes(g_mode_info));
}

int screen_set_mode(uint16_t mode) {
    if (!screen_get_mode_info(mode)) return 0;
    ModeInfoBlock info;
    std::memcpy(&info, screen_mode_info(), sizeof info);
    uint32_t g = info.win_granularity;
    // Granularity 0 would double forever; such a card cannot be banked.
    if (g == 0) {
        log_errorf("VESA mode %Xh reports window granularity 0", unsigned(mode));
        return 0;
    }
    // Counts doublings up to 64 KB: granularity 4 gives shift 4, so one bank step is 16 window
    // positions; 64 gives shift 0.
    uint16_t shift = 0;
    while (g < 64) {
        g *= 2;
        ++shift;
    }
    screen_bank_shift = shift;
    HostVideoRegs r = video_bios(0x4F02, mode);
    if (r.ax != VBE_OK) return 0;
    // The marker keeps screen_set_bank_realmode from skipping its first call because of a position
    // left from the previous mode.
    screen_bank = SCREEN_BANK_AFTER_MODE_SET;
    screen_width = info.x_resolution;
    screen_height = info.y_resolution;
    screen_read_window = SCREEN_WRITE_WINDOW;
    screen_two_windows = 0;
    bool a_readable = (info.win_a_attributes & 0x02) != 0;
    bool b_present = (info.win_b_attributes & 0x01) != 0;
    bool b_readable = (info.win_b_attributes & 0x02) != 0;
    // Window B is used for reading only when A cannot be read; otherwise window A serves both
    // directions.
    if (!a_readable && b_present && b_readable) {
        screen_read_window = uint32_t(info.win_b_segment) * 16;
        screen_two_windows = 1;
    }
    // Must follow the choice of read window above, since the cursor's save reads depend on it.
    pointer_patch_read_window();
    return 1;
}

// An unlisted mode keeps the present geometry and turns flipping off. With too little memory the
// second page's base stays 0, the same as page one's.
void screen_set_resolution(uint16_t mode, uint16_t memory_units) {
    const PageTwo* row = nullptr;
    for (const PageTwo& p : PAGE_TWO)
        if (p.mode == mode) row = &p;
    second_page[0] = second_page[1] = second_page[2] = 0;
    page_flipping_on = 0;
    if (!row) return;
    screen_width = row->width;
    screen_height = row->height;
    if (memory_units >= row->memory_needed && bank_window_allowed != 0) {
        second_page[0] = row->base_bank;
        second_page[1] = row->start_column;
        second_page[2] = row->start_line;
        page_flipping_on = 1;
    }
}

uint32_t screen_set_bank_for_offset(uint32_t offset) {
    // With page base 5 and shift 4, offset 12345h gives position (1 + 5) << 4 = 96 and returns
    // 2345h.
    set_bank_position(uint16_t(((offset >> 16) + screen_page_base[0]) << screen_bank_shift));
    return offset & 0xFFFF;
}

// Addresses the hidden page by moving window A alone; a separate read window stays where it was.
uint32_t screen_set_bank_other_page(uint32_t offset) {
    uint16_t position = uint16_t(((offset >> 16) + screen_page_base[1]) << screen_bank_shift);
    set_window(0, position);
    screen_bank = position;
    return offset & 0xFFFF;
}

void screen_set_window_position(uint16_t position) {
    set_bank_position(position);
}

void screen_next_bank() {
    set_bank_position(uint16_t(screen_bank + (1u << screen_bank_shift)));
}

// Swaps the drawing bases along with the display start, so that index 0 stays the visible page and
// index 1 the hidden one.
void screen_apply_page(uint16_t page) {
    display_page = page;
    uint16_t column = 0, line = 0;
    if (page == 0) {
        screen_page_base[0] = 0;
        screen_page_base[1] = second_page[0];
    } else {
        screen_page_base[0] = second_page[0];
        screen_page_base[1] = 0;
        column = second_page[1];
        line = second_page[2];
    }
    while (input_status() & 0x01) host_yield();
    // The start is changed once active display is seen; the waits after it last until a new
    // vertical retrace begins.
    HostVideoRegs r = video_bios(0x4F07, 0, column, line);
    while (input_status() & 0x08) host_yield();
    while (!(input_status() & 0x08)) host_yield();
    if (r.ax != VBE_OK) {
        // The card keeps one display start: both pages become the visible one for good.
        screen_page_base[0] = screen_page_base[1] = 0;
        // Later calls take their bases from here, so it is cleared as well to keep both pages at
        // bank 0.
        second_page[0] = 0;
        second_page[2] = 0;
    }
}

void screen_set_page(uint16_t page) {
    screen_apply_page(page);
}

// Cursor drawing goes through the displayed page's base, so the cursor is hidden before that base
// changes and shown again afterwards.
void screen_flip_page() {
    uint16_t page = display_page ^ 1;
    pointer_hide();
    screen_apply_page(page);
    pointer_show();
}

void screen_set_text_mode() {
    video_bios(0x0003);
}

// Skips the BIOS call when the position is already current, and otherwise moves window A only.
void screen_set_bank_realmode(uint16_t position) {
    if (position == screen_bank) return;
    set_window(0, position);
    screen_bank = position;
}

void screen_free_dos_buffers() {
    if (g_vbe_info.selector) host_dpmi_free_dos(g_vbe_info.selector);
    if (g_mode_info.selector) host_dpmi_free_dos(g_mode_info.selector);
    // A zero selector marks the block as absent, which prevents a second free and lets the next
    // query allocate again.
    g_vbe_info = DosBuffer{};
    g_mode_info = DosBuffer{};
}

int screen_get_pm_interface() {
    // The card's protected-mode window routine is never run; asking is all there is.
    HostVideoRegs r = video_bios(0x4F0A, 1);
    return (r.ax >> 8) == 0 && (r.ax & 0xFF) == 0x4F;
}

uint8_t* screen_write_ptr() {
    return host_vga_window(SCREEN_WRITE_WINDOW);
}
uint8_t* screen_read_ptr() {
    return host_vga_window(screen_read_window);
}

// Steps one 64 KB bank from screen_bank, so a position must have been set since the mode set.
void screen_next_bank_window_a() {
    uint16_t position = uint16_t(screen_bank + (1u << screen_bank_shift));
    set_window(0, position);
    screen_bank = position;
}

// Makes no BIOS call: the card keeps its mode and window position while the variables return to
// their start values.
void screen_reset_state() {
    // The host's DOS memory is reset with the host; the old blocks are not ours to free.
    g_vbe_info = DosBuffer{};
    g_mode_info = DosBuffer{};
    screen_width = 640;
    screen_height = 480;
    screen_read_window = SCREEN_WRITE_WINDOW;
    screen_two_windows = 0;
    screen_bank_shift = 0;
    screen_bank = SCREEN_BANK_AFTER_MODE_SET;
    screen_page_base[0] = screen_page_base[1] = 0;
    second_page[0] = second_page[1] = second_page[2] = 0;
    page_flipping_on = 0;
    display_page = 0;
    bank_window_allowed = 1;
}
