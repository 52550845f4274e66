/*
 * Saves the displayed screen as a run-length coded 256-colour PCX file under the first free
 * numbered name. screen_save_screenshot writes the header, reads the pixels through the banked
 * window, and passes runs to screen_pcx_emit_run, which fills a buffer that screen_pcx_flush
 * empties to the file. The buffer, its count and the file handle are shared by these functions, so
 * the handle must be open before a flush.
 */
#include "host/dos.h"
#include "host/vesa.h"
#include "platform/log.h"
#include "platform/pointer.h"
#include "platform/screen.h"

#include <cstring>

namespace {

#pragma pack(push, 1)
// Written to the file byte for byte, so the packing and field offsets must hold; the assertions
// below check them.
struct PcxHeader {
    uint8_t manufacturer; // 0Ah
    uint8_t version;      // 5
    uint8_t encoding;     // 1: run-length
    uint8_t bits_per_pixel;
    uint16_t x_min, y_min, x_max, y_max;
    uint16_t h_resolution, v_resolution;
    uint8_t palette16[48];
    uint8_t reserved;
    uint8_t planes;
    uint16_t bytes_per_line;
    uint16_t palette_info; // 1: colour
    uint8_t filler[58];
};
#pragma pack(pop)
static_assert(sizeof(PcxHeader) == 128);
static_assert(offsetof(PcxHeader, x_max) == 8);
static_assert(offsetof(PcxHeader, h_resolution) == 12);
static_assert(offsetof(PcxHeader, planes) == 65);
static_assert(offsetof(PcxHeader, bytes_per_line) == 66);
static_assert(offsetof(PcxHeader, palette_info) == 68);

constexpr int PCX_BUFFER = 8192;
constexpr int MAX_RUN = 63;

char g_name[] = "QORN0000.PCX";
// The two spare bytes let a run be added whole before the fill level is checked: from 8191, a
// two-byte run ends at 8193.
uint8_t g_buffer[PCX_BUFFER + 2];
int g_count = 0;
int g_file = -1;

bool name_is_last() {
    return std::memcmp(g_name + 4, "9999", 4) == 0;
}

// Counts up like an odometer: 0199 becomes 0200. 9999 would wrap to 0000, so the caller tests
// name_is_last first.
void next_name() {
    for (int i = 7; i >= 4; --i) {
        if (g_name[i] < '9') {
            ++g_name[i];
            return;
        }
        g_name[i] = '0';
    }
}

} // namespace

void screen_pcx_emit_run(uint8_t value, int n) {
    if (n <= 0) return;
    // Bytes from C0h up mark a run count, so a single pixel of such a value still needs the
    // two-byte form: C5h is stored as C1h C5h.
    if (n == 1 && value < 0xC0) {
        g_buffer[g_count++] = value;
        return;
    }
    g_buffer[g_count++] = uint8_t(0xC0 + n);
    g_buffer[g_count++] = value;
}

void screen_pcx_flush() {
    if (g_count > 0 && g_file >= 0) dos_write(g_file, g_buffer, uint32_t(g_count));
    g_count = 0;
}

void screen_reset_screenshot_name() {
    screen_set_screenshot_number(0);
}

void screen_set_screenshot_number(int n) {
    // Keeps the number to four digits: 12345 becomes 2345, and a negative number becomes 0.
    n = n < 0 ? 0 : n % 10000;
    for (int i = 7; i >= 4; --i, n /= 10) g_name[i] = char('0' + n % 10);
}

// The search starts at the current name, which is kept between calls, so numbers already passed
// are not tried again.
void screen_save_screenshot() {
    for (;;) {
        int h = dos_open(g_name, DOS_OPEN_READ);
        if (h < 0) break;
        dos_close(h);
        // After QORN9999.PCX the count would wrap and overwrite the first shot.
        if (name_is_last()) {
            log_error("Screenshot not saved: QORN0000.PCX to QORN9999.PCX all exist");
            return;
        }
        next_name();
    }
    g_file = dos_open(g_name, DOS_OPEN_WRITE);
    if (g_file < 0) return;
    HostVideoRegs r;
    r.ax = 0x4F03;
    host_int10(r);
    int32_t width = 0, height = 0;
    if (r.ax == 0x004F) {
        // Drops the flag bits above the mode number.
        switch (r.bx & 0x3FFF) {
        case SCREEN_MODE_640: width = 640, height = 480; break;
        case SCREEN_MODE_800: width = 800, height = 600; break;
        case SCREEN_MODE_1024: width = 1024, height = 768; break;
        default: break;
        }
    }
    PcxHeader header{};
    header.manufacturer = 0x0A;
    header.version = 5;
    header.encoding = 1;
    header.bits_per_pixel = 8;
    header.x_max = uint16_t(width - 1);
    header.y_max = uint16_t(height - 1);
    header.h_resolution = uint16_t(width);
    header.v_resolution = uint16_t(height);
    header.planes = 1;
    header.bytes_per_line = uint16_t(width);
    header.palette_info = 1;
    if (width == 0 || dos_write(g_file, &header, sizeof header) != int(sizeof header)) {
        dos_close(g_file);
        g_file = -1;
        return;
    }
    // Keeps the cursor out of the picture.
    pointer_hide();
    g_count = 0;
    uint32_t off = screen_set_bank_for_offset(0);
    const uint8_t* win = screen_read_ptr();
    auto next_pixel = [&]() -> uint8_t {
        uint8_t v = win ? win[off] : 0;
        if (++off == SCREEN_WINDOW_SIZE) {
            off = 0;
            screen_next_bank();
            win = screen_read_ptr();
        }
        return v;
    };
    for (int32_t y = 0; y < height; ++y) {
        uint8_t value = next_pixel();
        int run = 1;
        for (int32_t x = 1; x < width; ++x) {
            uint8_t v = next_pixel();
            // A run also ends at 63, the largest count that fits below the two marker bits, and at
            // the end of each row.
            if (v == value && run < MAX_RUN) {
                ++run;
                continue;
            }
            screen_pcx_emit_run(value, run);
            if (g_count >= PCX_BUFFER) screen_pcx_flush();
            value = v;
            run = 1;
        }
        screen_pcx_emit_run(value, run);
        if (g_count >= PCX_BUFFER) screen_pcx_flush();
    }
    screen_pcx_flush();
    uint8_t palette[769];
    palette[0] = 0x0C;
    host_vga_out(0x3C7, 0);
    // The DAC steps through the colour components by itself as they are read. They have 6 bits, so
    // 63 becomes 252.
    for (int i = 0; i < 768; ++i) palette[1 + i] = uint8_t(host_vga_in(0x3C9) << 2);
    dos_write(g_file, palette, sizeof palette);
    pointer_show();
    dos_close(g_file);
    g_file = -1;
}
