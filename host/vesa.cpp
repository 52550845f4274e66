/*
 * Emulates a banked VESA 1.2 card with three 256-colour modes. Programs reach it through INT 10h
 * for modes, windows and the display start, through the VGA ports for the palette and the retrace
 * status, and through pointers from host_vga_window for the pixels. The state is in g_card:
 * host_vesa_reset allocates it, and host_vesa_configure has to follow, since a reset puts the
 * default window layout back. Writes through a pointer cannot be seen, so blocks are marked when a
 * window shows them, and host_vesa_take_written_blocks collects the marks.
 */
#include "host/vesa.h"

#include "host/dpmi.h"
#include "host/host.h"
#include "host/video.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t WINDOW_SIZE = 0x10000;
constexpr uint32_t WINDOW_A_LINEAR = 0xA0000;
constexpr uint16_t VBE_OK = 0x004F;
constexpr uint16_t VBE_FAILED = 0x014F;
constexpr uint64_t NS_PER_SECOND = 1000000000ull;
constexpr uint64_t RETRACE_HZ = 70;
constexpr uint64_t RETRACE_LENGTH_NS = 1000000; // bit 3 stays set this long
constexpr int BANK_LOG_SIZE = 4096;

struct ModeGeometry {
    uint16_t mode;
    uint16_t width, height;
};
constexpr ModeGeometry MODES[] = {{0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}};

struct Card {
    std::vector<uint8_t> memory; // size plus one window of slack, so a window never reaches past it
    uint32_t memory_size = 0;
    HostVesaCard windows;
    uint16_t mode = 3;
    uint16_t width = 0, height = 0;
    uint16_t position[2] = {0, 0};
    uint32_t display_offset = 0;
    uint16_t display_column = 0, display_line = 0;
    bool refuse_display_start = false;
    bool no_vesa = false;
    uint8_t dac[768] = {};
    uint16_t dac_read = 0, dac_write = 0; // component index, 0..767
    uint64_t retrace_reported = 0;        // the last retrace a read of 3DAh showed
    uint16_t bank_log[BANK_LOG_SIZE] = {};
    int bank_log_count = 0;
    std::vector<uint8_t> written; // per block: a window showed it since the last take
    void (*bank_switch_hook)() = nullptr;
};

Card g_card;

// A window of 64 KB from `start` reaches into two blocks at most.
void mark_window(uint8_t* blocks, size_t count, uint32_t start) {
    uint32_t first = start / HOST_VESA_BLOCK, last = (start + WINDOW_SIZE - 1) / HOST_VESA_BLOCK;
    for (uint32_t b = first; b <= last && b < count; ++b) blocks[b] = 1;
}

void mark_window_written(uint32_t start) {
    mark_window(g_card.written.data(), g_card.written.size(), start);
}

// The position counts granules, not windows: position 3 is byte 196608 with 64 KB granules but
// byte 12288 with 4 KB ones.
uint32_t window_start(int window) {
    return uint32_t(g_card.position[window]) * g_card.windows.granularity_kb * 1024;
}

void mark_all_written() {
    std::fill(g_card.written.begin(), g_card.written.end(), uint8_t(1));
}

// Turns a real-mode address into a host pointer: 2000h:0100h is linear 20100h. The largest segment
// and offset stay far below 32 bits, so the sum cannot wrap.
uint8_t* dos_bytes(uint16_t segment, uint16_t offset, uint32_t size) {
    uint32_t linear = uint32_t(segment) * 16 + offset;
    // A block outside the emulated first 640 KB would be written past its end.
    if (linear + size > HOST_DOS_MEMORY_SIZE) return nullptr;
    return host_dos_memory() + linear;
}

// Stores byte by byte, low byte first, so neither the host's byte order nor an odd address
// matters.
void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, uint16_t(v));
    put16(p + 2, uint16_t(v >> 16));
}

const ModeGeometry* find_mode(uint16_t mode) {
    for (const ModeGeometry& m : MODES)
        if (m.mode == mode) return &m;
    return nullptr;
}

uint16_t total_memory_units() {
    return uint16_t(g_card.memory_size / 65536);
}

void controller_info(HostVideoRegs& r) {
    uint8_t* p = dos_bytes(r.es, r.di, 256);
    if (g_card.no_vesa || !p) return; // AX stays 4F00h: no VBE here
    std::memset(p, 0, 256);
    std::memcpy(p, "VESA", 4);
    put16(p + 0x04, 0x0102);
    put32(p + 0x06, 0);                                            // no OEM string
    put32(p + 0x0A, 0);                                            // capabilities: fixed 6-bit DAC
    // A far pointer has the segment in the high word and the offset in the low one: a block at
    // 2000h:0100h gives 20000122h. The list holds the modes of MODES and ends with FFFFh.
    put32(p + 0x0E, uint32_t(r.es) << 16 | uint16_t(r.di + 0x22)); // mode list inside the block
    put16(p + 0x12, total_memory_units());
    uint8_t* list = p + 0x22;
    for (const ModeGeometry& m : MODES) {
        put16(list, m.mode);
        list += 2;
    }
    put16(list, 0xFFFF);
    r.ax = VBE_OK;
}

void mode_info(HostVideoRegs& r) {
    const ModeGeometry* m = find_mode(r.cx);
    uint8_t* p = dos_bytes(r.es, r.di, 256);
    if (g_card.no_vesa || !m || !p) {
        r.ax = VBE_FAILED;
        return;
    }
    std::memset(p, 0, 256);
    const HostVesaCard& w = g_card.windows;
    // A mode too large for the memory is still described, with bit 0 clear: 1024 x 768 needs
    // 786432 bytes, more than a 512 KB card has. set_vesa_mode refuses it by the same test.
    bool fits = uint32_t(m->width) * m->height <= g_card.memory_size;
    put16(p + 0x00, fits ? 0x001B : 0x001A); // supported (bit 0), colour, graphics
    // Bit 0 says the window exists, bit 1 that it can be read, bit 2 that it can be written.
    p[0x02] = uint8_t(0x01 | (w.window_a_readable ? 0x02 : 0) | 0x04);
    p[0x03] = uint8_t(w.window_b_present ? (0x01 | (w.window_b_readable ? 0x02 : 0) | 0x04) : 0);
    put16(p + 0x04, w.granularity_kb);
    put16(p + 0x06, 64);
    put16(p + 0x08, 0xA000);
    put16(p + 0x0A, w.window_b_present ? w.window_b_segment : 0);
    // A null window function pointer tells the program to switch banks through INT 10h, function
    // 4F05h.
    put32(p + 0x0C, 0);
    put16(p + 0x10, m->width);
    put16(p + 0x12, m->width);
    put16(p + 0x14, m->height);
    p[0x16] = 8;
    p[0x17] = 16;
    p[0x18] = 1; // planes
    p[0x19] = 8; // bits per pixel
    p[0x1A] = 1;
    p[0x1B] = 4; // packed pixel
    p[0x1C] = 0;
    // The field holds the number of pages less one: 2 MB at 640 x 480 has room for 6 whole pages
    // and gives 5.
    p[0x1D] = uint8_t(g_card.memory_size / (uint32_t(m->width) * m->height) - 1);
    p[0x1E] = 1;
    r.ax = VBE_OK;
}

void set_vesa_mode(HostVideoRegs& r) {
    // The mask drops bit 14 and bit 15, the keep-memory flag tested below: 8101h sets mode 101h
    // without clearing the picture.
    const ModeGeometry* m = find_mode(uint16_t(r.bx & 0x3FFF));
    if (g_card.no_vesa || !m || uint32_t(m->width) * m->height > g_card.memory_size) {
        r.ax = VBE_FAILED;
        return;
    }
    g_card.mode = m->mode;
    g_card.width = m->width;
    g_card.height = m->height;
    g_card.position[0] = g_card.position[1] = 0;
    g_card.display_offset = 0;
    g_card.display_column = g_card.display_line = 0;
    if (!(r.bx & 0x8000)) std::memset(g_card.memory.data(), 0, g_card.memory.size());
    // Even kept memory counts as written, since the new geometry shows it differently.
    mark_all_written();
    r.ax = VBE_OK;
    // Called last, so the video side finds the new mode, size and display start already in place.
    host_video_on_mode_change();
}

// BL picks the window; BH is 0 to set its position from DX and 1 to read it back into DX.
void window_control(HostVideoRegs& r) {
    int window = r.bx & 0xFF;
    if (window > 1 || (window == 1 && !g_card.windows.window_b_present)) {
        r.ax = VBE_FAILED;
        return;
    }
    if ((r.bx >> 8) == 1) {
        r.dx = g_card.position[window];
        r.ax = VBE_OK;
        return;
    }
    uint32_t start = uint32_t(r.dx) * g_card.windows.granularity_kb * 1024;
    // The window's start alone must lie in memory: with 64 KB granules a 2 MB card takes positions
    // 0 to 31. With finer granules the window's end may pass the card's size, which the slack
    // after the memory absorbs.
    if ((r.bx >> 8) != 0 || start >= g_card.memory_size) {
        r.ax = VBE_FAILED;
        return;
    }
    // A pointer to the old bank may still be written through until the next take.
    mark_window_written(window_start(window));
    g_card.position[window] = r.dx;
    if (window == 0) {
        // The log keeps the first 4096 positions while the count runs on, so the count can exceed
        // what host_vesa_bank_switch can return.
        if (g_card.bank_log_count < BANK_LOG_SIZE) g_card.bank_log[g_card.bank_log_count] = r.dx;
        ++g_card.bank_log_count;
    }
    r.ax = VBE_OK;
    // The hook runs after the new position is stored, so it sees the bank just selected. Switches
    // of window B neither call it nor enter the log.
    if (window == 0 && g_card.bank_switch_hook) g_card.bank_switch_hook();
}

void display_start(HostVideoRegs& r) {
    // Bit 7 asks to wait for the retrace; it is masked off, so 80h sets the start at once, just as
    // 00h does.
    uint8_t sub = uint8_t(r.bx & 0x7F);
    if (sub == 1) {
        r.cx = g_card.display_column;
        r.dx = g_card.display_line;
        r.bx = 0;
        r.ax = VBE_OK;
        return;
    }
    uint32_t offset = uint32_t(r.dx) * g_card.width + r.cx;
    uint32_t page = uint32_t(g_card.width) * g_card.height;
    if (sub != 0 || g_card.refuse_display_start || g_card.mode == 3 || offset + page > g_card.memory_size) {
        r.ax = VBE_FAILED;
        return;
    }
    g_card.display_offset = offset;
    g_card.display_column = r.cx;
    g_card.display_line = r.dx;
    r.ax = VBE_OK;
    host_video_on_display_start();
}

uint64_t retrace_period_index(uint64_t now) {
    return now * RETRACE_HZ / NS_PER_SECOND;
}

uint8_t input_status() {
    uint64_t now = host_time_ns();
    uint64_t frame = retrace_period_index(now);
    // Rounded up to the first nanosecond that retrace_period_index counts to this frame: frame 1
    // starts at 14285715, as 14285714 still gives 0. Thus now is never before frame_start and the
    // subtraction below cannot wrap.
    uint64_t frame_start = (frame * NS_PER_SECOND + RETRACE_HZ - 1) / RETRACE_HZ;
    bool in_retrace = now - frame_start < RETRACE_LENGTH_NS;
    // A poll that steps over the short retrace (the virtual clock moves 1/600 s a
    // yield) still sees it once, so no wait for a retrace can hang.
    if (in_retrace || frame > g_card.retrace_reported) {
        g_card.retrace_reported = frame;
        // Bit 3 is the vertical retrace and bit 0 says the display is off; both are set together.
        return 0x09;
    }
    return 0x00;
}

} // namespace

void host_int10(HostVideoRegs& r) {
    uint8_t ah = uint8_t(r.ax >> 8);
    if (ah == 0x00) {
        // Bit 7 is masked off, so 83h counts as mode 3 too. Other modes set through function 00h
        // change nothing.
        if ((r.ax & 0x7F) == 0x03) {
            g_card.mode = 3;
            g_card.width = g_card.height = 0;
            host_video_on_mode_change();
        }
        return;
    }
    if (ah != 0x4F) return;
    switch (r.ax & 0xFF) {
    case 0x00: controller_info(r); break;
    case 0x01: mode_info(r); break;
    case 0x02: set_vesa_mode(r); break;
    case 0x03:
        // AX is left at 4F03h, which differs from the success value 004Fh, so the caller sees that
        // there is no VBE.
        if (g_card.no_vesa) break;
        r.bx = g_card.mode;
        r.ax = VBE_OK;
        break;
    case 0x05: window_control(r); break;
    case 0x07: display_start(r); break;
    default: r.ax = VBE_FAILED; break; // 4F0Ah and the rest: not offered
    }
}

uint8_t host_vga_in(uint16_t port) {
    switch (port) {
    case 0x3C9: {
        uint8_t v = g_card.dac[g_card.dac_read];
        g_card.dac_read = uint16_t((g_card.dac_read + 1) % 768);
        return v;
    }
    case 0x3DA: return input_status();
    default: return 0xFF;
    }
}

void host_vga_out(uint16_t port, uint8_t value) {
    switch (port) {
    // The ports name a colour, while the index counts components: colour 255 starts at 765, and
    // after its three components the index wraps to colour 0. Reading and writing have separate
    // indexes.
    case 0x3C7: g_card.dac_read = uint16_t(value * 3); break;
    case 0x3C8: g_card.dac_write = uint16_t(value * 3); break;
    case 0x3C9:
        g_card.dac[g_card.dac_write] = value & 0x3F;
        g_card.dac_write = uint16_t((g_card.dac_write + 1) % 768);
        break;
    default: break;
    }
}

// Gives the host address behind a window's linear start address, or null for other addresses. The
// pointer stays on the bank selected now, so it must be fetched again after a switch, and it dies
// with the next reset or release. Window B is tested first and wins if both windows share a
// segment.
uint8_t* host_vga_window(uint32_t linear) {
    if (g_card.memory.empty()) return nullptr;
    const HostVesaCard& w = g_card.windows;
    int window = -1;
    if (w.window_b_present && linear == uint32_t(w.window_b_segment) * 16)
        window = 1;
    else if (linear == WINDOW_A_LINEAR)
        window = 0;
    if (window < 0) return nullptr;
    uint32_t start = window_start(window);
    mark_window_written(start);
    return g_card.memory.data() + start;
}

void host_vesa_configure(const HostVesaCard& card) {
    g_card.windows = card;
    g_card.position[0] = g_card.position[1] = 0;
}

void host_vesa_reset(const HostOptions& options) {
    g_card = Card{};
    g_card.memory_size = options.video_memory_kb * 1024u;
    g_card.memory.assign(g_card.memory_size + WINDOW_SIZE, 0);
    // All blocks start as written, so the first take reports the whole memory.
    g_card.written.assign(g_card.memory.size() / HOST_VESA_BLOCK + 1, 1);
    g_card.no_vesa = options.no_vesa;
    g_card.refuse_display_start = options.no_display_start;
    // Starting from the current period keeps retraces that passed before the reset from being
    // reported as missed ones.
    g_card.retrace_reported = retrace_period_index(host_time_ns());
}

// Emptying the memory makes host_vga_window return null, and the block count falls to 0. The
// window layout, palette and bank log stay until the next reset.
void host_vesa_release() {
    g_card.memory.clear();
    g_card.memory.shrink_to_fit();
    g_card.written.clear();
    g_card.memory_size = 0;
    g_card.mode = 3;
    g_card.width = g_card.height = 0;
}

uint16_t host_vesa_mode() {
    return g_card.mode;
}
int host_vesa_width() {
    return g_card.width;
}
int host_vesa_height() {
    return g_card.height;
}
const uint8_t* host_vesa_memory() {
    return g_card.memory.data();
}
uint32_t host_vesa_memory_size() {
    return g_card.memory_size;
}
uint32_t host_vesa_display_offset() {
    return g_card.display_offset;
}
uint16_t host_vesa_window_position(int window) {
    return g_card.position[window ? 1 : 0];
}
const uint8_t* host_vesa_dac() {
    return g_card.dac;
}
int host_vesa_bank_switches() {
    return g_card.bank_log_count;
}
uint16_t host_vesa_bank_switch(int i) {
    return i >= 0 && i < g_card.bank_log_count && i < BANK_LOG_SIZE ? g_card.bank_log[i] : 0xFFFF;
}
int host_vesa_block_count() {
    return int(g_card.written.size());
}
// The caller's array must hold host_vesa_block_count() bytes. The marks for the windows open now
// go into that array alone, after the stored ones are cleared, so those blocks come back as
// written on every take.
void host_vesa_take_written_blocks(uint8_t* written) {
    std::copy(g_card.written.begin(), g_card.written.end(), written);
    std::fill(g_card.written.begin(), g_card.written.end(), uint8_t(0));
    if (g_card.memory.empty()) return;
    // The game may still write through the windows it holds.
    const HostVesaCard& w = g_card.windows;
    for (int window = 0; window < (w.window_b_present ? 2 : 1); ++window)
        mark_window(written, g_card.written.size(), window_start(window));
}
void host_vesa_clear_bank_log() {
    g_card.bank_log_count = 0;
}
void host_vesa_set_bank_switch_hook(void (*hook)()) {
    g_card.bank_switch_hook = hook;
}

uint32_t host_vesa_retrace_count() {
    return uint32_t(retrace_period_index(host_time_ns()));
}
