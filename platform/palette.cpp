/*
 * Sends palettes to the VGA DAC and builds fades, pulses and colour cycles on top of that. Colours
 * arrive as 8-bit triples, lose their low two bits to become 6-bit DAC values, pass through the
 * gamma row picked by gamma_level and are written once a vertical retrace starts. A fade keeps its
 * unscaled colours in palette_work.work, scales a copy of them for each level and sends that
 * through palette_write_dac. These buffers are shared by nearly all the functions, so a call
 * overwrites what an earlier one left there.
 */
#include "platform/palette.h"

#include "host/host.h"
#include "host/vesa.h"
#include "platform/log.h"

#include <algorithm>
#include <cstring>

PaletteWork palette_work;
uint8_t screen_palette[768];
uint8_t gamma_tables[GAMMA_ROWS][GAMMA_ROW_SIZE];
uint16_t gamma_level = GAMMA_LEVEL_DEFAULT;
CycleRings cycle_rings;

namespace {

// Counts palette writes, whole or partial, not single port writes.
uint32_t g_dac_writes = 0;

void set_identity_gamma() {
    for (auto& row : gamma_tables)
        for (int i = 0; i < GAMMA_ROW_SIZE; ++i) row[i] = uint8_t(i);
}

// Until GAMMA.TBL is read the screen still shows colours, never all black.
struct IdentityAtStart {
    IdentityAtStart() { set_identity_gamma(); }
} g_identity_at_start;

const uint8_t* gamma_row() {
    // A level outside 10..20 would index past the eleven rows.
    int row = std::clamp(int(gamma_level) - 10, 0, GAMMA_ROWS - 1);
    // Level 10 takes row 0, level 13 row 3 and level 20 row 10.
    return gamma_tables[row];
}

// The first loop lets a retrace already under way run out, so the caller gets a whole one from its
// beginning. The wait also paces the fades, as each level costs at least one retrace.
void wait_retrace_start() {
    while (host_vga_in(0x3DA) & 0x08) host_yield();
    while (!(host_vga_in(0x3DA) & 0x08)) host_yield();
}

// first and count are in colours, and both arrays are indexed from colour 0, so a partial range
// lands at its own place.
void convert8(const uint8_t* palette8, uint8_t* palette6, int first, int count) {
    for (int i = first * 3; i < (first + count) * 3; ++i) palette6[i] = uint8_t(palette8[i] >> 2);
}

// Keeps a colour range inside the 256 entries.
bool clamp_range(int32_t& first, int32_t& count) {
    // A negative start shortens the range: first -2 with count 10 becomes 0 with 8. At the upper
    // end, 250 with 10 keeps 6 colours. False means nothing is left to touch.
    if (first < 0) {
        count += first;
        first = 0;
    }
    count = std::min(count, 256 - first);
    return count > 0;
}

// Levels from start to end by step, the last exactly at end; one write of the
// end level when the step is 0 or less.
template <class Write> void fade_levels(int32_t step, int32_t start, int32_t end, Write write) {
    // Going from 0 to 10 by 4 writes 0, 4, 8 and 10; the loops stop short of the end so that it is
    // written exactly once.
    start = std::clamp(start, 0, int32_t(PALETTE_FULL_LEVEL));
    end = std::clamp(end, 0, int32_t(PALETTE_FULL_LEVEL));
    if (step <= 0) {
        write(end);
        return;
    }
    if (start < end) {
        for (int32_t level = start; level < end; level += step) write(level);
    } else {
        for (int32_t level = start; level > end; level -= step) write(level);
    }
    write(end);
}

} // namespace

void palette_load_gamma(const uint8_t* data, int32_t size) {
    // A longer table is accepted and only its front part is used.
    if (!data || size < int32_t(sizeof gamma_tables)) {
        log_errorf("GAMMA.TBL missing or short (%d bytes): no gamma correction", data ? int(size) : 0);
        set_identity_gamma();
        return;
    }
    std::memcpy(gamma_tables, data, sizeof gamma_tables);
    // An entry above 63 is not a DAC value; the DAC keeps its low six bits.
    for (auto& row : gamma_tables)
        for (uint8_t& v : row) v &= 0x3F;
}

void palette_set_identity_gamma() {
    set_identity_gamma();
    gamma_level = 10;
}

void palette_write_dac(const uint8_t* palette6) {
    const uint8_t* row = gamma_row();
    // A component above 63 would index past the 64-entry gamma row.
    for (int i = 0; i < PALETTE_BYTES; ++i) palette_work.output[i] = row[palette6[i] & 0x3F];
    wait_retrace_start();
    // The DAC moves on to the next colour after three data writes, so index 0 is set just once for
    // all 256.
    host_vga_out(0x3C8, 0);
    for (int i = 0; i < PALETTE_BYTES; ++i) host_vga_out(0x3C9, palette_work.output[i]);
    ++g_dac_writes;
}

void palette_write_dac_raw(const uint8_t* palette6) {
    for (int i = 0; i < PALETTE_BYTES; ++i) palette_work.output[i] = palette6[i] & 0x3F;
    wait_retrace_start();
    host_vga_out(0x3C8, 0);
    for (int i = 0; i < PALETTE_BYTES; ++i) host_vga_out(0x3C9, palette_work.output[i]);
    ++g_dac_writes;
}

void palette_write_dac_range(const uint8_t* colours6, int32_t first, int32_t count) {
    // Colours cut off below entry 0 are skipped in the source too: with first -2, the third source
    // colour goes to entry 0.
    int32_t skip = first < 0 ? -first : 0;
    if (!clamp_range(first, count)) return;
    colours6 += skip * 3;
    const uint8_t* row = gamma_row();
    uint8_t out[PALETTE_BYTES];
    for (int i = 0; i < count * 3; ++i) out[i] = row[colours6[i] & 0x3F];
    wait_retrace_start();
    for (int c = 0; c < count; ++c) {
        host_vga_out(0x3C8, uint8_t(first + c));
        for (int k = 0; k < 3; ++k) host_vga_out(0x3C9, out[c * 3 + k]);
    }
    ++g_dac_writes;
}

// Undoes the gamma, so that writing the result back does not apply it twice. The lowest index
// holding the value wins when several share it, and a value absent from the row is returned
// unchanged.
void palette_read_dac(uint8_t* palette6) {
    const uint8_t* row = gamma_row();
    host_vga_out(0x3C7, 0);
    for (int i = 0; i < PALETTE_BYTES; ++i) {
        uint8_t v = host_vga_in(0x3C9);
        uint8_t back = v;
        for (int j = 0; j < GAMMA_ROW_SIZE; ++j)
            if (row[j] == v) {
                back = uint8_t(j);
                break;
            }
        palette6[i] = back;
    }
}

void palette_set(const uint8_t* palette8) {
    convert8(palette8, palette_work.work, 0, 256);
    palette_write_dac(palette_work.work);
}

// Colours outside the range are still written, at full strength. The source stays unscaled unless
// it is the scaled buffer itself, so rounding does not build up over a fade.
void palette_write_scaled(const uint8_t* palette6, int32_t first, int32_t count, int32_t level) {
    level = std::clamp(level, 0, int32_t(PALETTE_FULL_LEVEL));
    if (palette6 != palette_work.scaled) std::memcpy(palette_work.scaled, palette6, PALETTE_BYTES);
    if (clamp_range(first, count))
        for (int i = first * 3; i < (first + count) * 3; ++i)
            palette_work.scaled[i] = uint8_t(palette_work.scaled[i] * level / PALETTE_FULL_LEVEL);
    palette_write_dac(palette_work.scaled);
}

// Starts from the colours the DAC holds now, so the caller need not know the current palette.
void palette_fade_out(int32_t step) {
    palette_read_dac(palette_work.work);
    fade_levels(step, PALETTE_FULL_LEVEL, 0,
                [](int32_t level) { palette_write_scaled(palette_work.work, 0, 256, level); });
}

void palette_fade_in(int32_t step, const uint8_t* palette8) {
    convert8(palette8, palette_work.work, 0, 256);
    fade_levels(step, 0, PALETTE_FULL_LEVEL,
                [](int32_t level) { palette_write_scaled(palette_work.work, 0, 256, level); });
}

void palette_fade_out_first(int32_t step, int32_t count) {
    palette_fade_out_range(step, 0, count);
}

void palette_fade_out_range(int32_t step, int32_t first, int32_t count) {
    palette_read_dac(palette_work.work);
    fade_levels(step, PALETTE_FULL_LEVEL, 0,
                [&](int32_t level) { palette_write_scaled(palette_work.work, first, count, level); });
}

void palette_fade_in_first(int32_t step, int32_t count, int32_t max_level, const uint8_t* palette8) {
    palette_fade_range_between(step, 0, count, 0, max_level, palette8);
}

void palette_fade_first_between(int32_t step, int32_t count, int32_t start_level, int32_t end_level,
                                const uint8_t* palette8) {
    palette_fade_range_between(step, 0, count, start_level, end_level, palette8);
}

// palette8 is a whole palette of which only the range is read; the other colours stay as the DAC
// has them.
void palette_fade_range_between(int32_t step, int32_t first, int32_t count, int32_t start_level,
                                int32_t end_level, const uint8_t* palette8) {
    palette_read_dac(palette_work.work);
    int32_t f = first, n = count;
    if (clamp_range(f, n)) convert8(palette8, palette_work.work, f, n);
    auto write = [&](int32_t level) { palette_write_scaled(palette_work.work, f, n, level); };
    if (start_level >= end_level) {
        write(start_level); // only rising fades are made
        return;
    }
    fade_levels(step, start_level, end_level, write);
}

void palette_set_level(int32_t level, int32_t count, const uint8_t* palette8) {
    convert8(palette8, palette_work.work, 0, 256);
    palette_write_scaled(palette_work.work, 0, count, std::min(level, int32_t(PALETTE_FULL_LEVEL)));
}

int32_t palette_pulse_colour(int32_t colour, int32_t phase, const uint8_t* a, const uint8_t* b, int32_t n) {
    n = std::max(n, 1);                      // a half period of 0 would divide by zero
    phase = std::clamp(phase, 0, 2 * n - 1); // outside the period the triangle would leave A..B
    // The phase climbs from A to B and back: with n = 4, phases 0 to 7 give t = 0, 1, 2, 3, 4, 3,
    // 2, 1. For components 0 and 100, phase 6 gives t = 2, so 50, sent as 12.
    int32_t t = phase <= n ? phase : 2 * n - phase;
    uint8_t c6[3];
    for (int k = 0; k < 3; ++k) {
        int32_t ca = a[k], cb = b[k];
        int32_t v = ca >= cb ? ca - (ca - cb) * t / n : ca + (cb - ca) * t / n;
        c6[k] = uint8_t(v >> 2);
    }
    if (colour >= 0 && colour < 256) palette_write_dac_range(c6, colour, 1);
    // The caller passes this back as the next phase; it advances even when the colour index is out
    // of range and nothing is written.
    int32_t next = phase + 1;
    return next >= 2 * n ? 0 : next;
}

// The caller's palette is rotated in place, the first colour moving to the end, so repeated calls
// keep the colours moving.
void palette_rotate_range(int32_t first, int32_t count, uint8_t* palette8) {
    if (!clamp_range(first, count)) return;
    uint8_t* p = palette8 + first * 3;
    uint8_t keep[3] = {p[0], p[1], p[2]};
    std::memmove(p, p + 3, size_t(count - 1) * 3);
    std::memcpy(p + (count - 1) * 3, keep, 3);
    uint8_t c6[PALETTE_BYTES];
    for (int i = 0; i < count * 3; ++i) c6[i] = uint8_t(p[i] >> 2);
    palette_write_dac_range(c6, first, count);
}

// Must run before palette_cycle_colours, which overwrites entries 240 to 249; the rings keep the
// original colours. Each ring runs up through five colours and back down.
void palette_init_cycle(const uint8_t* palette8) {
    static const uint8_t ring1[CYCLE_RING_SIZE] = {240, 241, 242, 243, 244, 243, 242, 241, 240};
    static const uint8_t ring2[CYCLE_RING_SIZE] = {245, 246, 247, 248, 249, 248, 247, 246, 245};
    for (int i = 0; i < CYCLE_RING_SIZE; ++i) {
        std::memcpy(cycle_rings.ring1[i], palette8 + ring1[i] * 3, 3);
        std::memcpy(cycle_rings.ring2[i], palette8 + ring2[i] * 3, 3);
    }
    cycle_rings.phase = 0;
}

void palette_cycle_colours(uint8_t* palette8) {
    int phase = cycle_rings.phase % CYCLE_RING_SIZE;
    // At phase 2, entries 240 to 244 take the original colours 242, 243, 244, 243 and 242.
    for (int i = 0; i < 5; ++i) {
        std::memcpy(palette8 + (240 + i) * 3, cycle_rings.ring1[(phase + i) % CYCLE_RING_SIZE], 3);
        std::memcpy(palette8 + (245 + i) * 3, cycle_rings.ring2[(phase + i) % CYCLE_RING_SIZE], 3);
    }
    uint8_t c6[30];
    for (int i = 0; i < 30; ++i) c6[i] = uint8_t(palette8[240 * 3 + i] >> 2);
    palette_write_dac_range(c6, 240, 10);
    cycle_rings.phase = uint8_t((phase + 1) % CYCLE_RING_SIZE);
}

void palette_apply_effect(const uint8_t* palette8, int32_t count, int32_t mode) {
    convert8(palette8, palette_work.work, 0, 256);
    int32_t first = 0;
    if (clamp_range(first, count)) {
        for (int c = 0; c < count; ++c) {
            uint8_t* p = palette_work.work + c * 3;
            // For the 6-bit colour 60, 30, 0, mode 1 gives the grey 30, 30, 30 and mode 2 the
            // green 0, 60, 0. Modes 3 and 4 keep only green or only blue; 5 drops red and 6 drops
            // green.
            switch (mode) {
            case 1: p[0] = p[1] = p[2] = uint8_t((p[0] + p[1] + p[2]) / 3); break;
            case 2: {
                uint8_t m = std::max({p[0], p[1], p[2]});
                p[0] = 0, p[1] = m, p[2] = 0;
                break;
            }
            case 3: p[0] = p[2] = 0; break;
            case 4: p[0] = p[1] = 0; break;
            case 5: p[0] = 0; break;
            case 6: p[1] = 0; break;
            default: break;
            }
        }
    }
    palette_write_dac(palette_work.work);
}

uint32_t palette_dac_writes() {
    return g_dac_writes;
}
void palette_reset_counters() {
    g_dac_writes = 0;
}
