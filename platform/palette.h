// The palette: DAC writes through the user's gamma table, read-back, fades
// counted in vertical retraces, pulsing and cycling colours.
#pragma once
#include <cstdint>

enum {
    PALETTE_BYTES = 768,
    GAMMA_ROWS = 11,
    GAMMA_ROW_SIZE = 64,
    PALETTE_FULL_LEVEL = 63,
    CYCLE_RING_SIZE = 9
};

struct PaletteWork {
    uint8_t work[PALETTE_BYTES];   // 6-bit components
    uint8_t scaled[PALETTE_BYTES]; // the copy at a fade level
    uint8_t output[PALETTE_BYTES]; // what goes to the DAC, gamma applied
};
struct CycleRings {
    uint8_t ring1[CYCLE_RING_SIZE][3]; // 8-bit colours
    uint8_t ring2[CYCLE_RING_SIZE][3];
    uint8_t phase; // 0..8
};

extern PaletteWork palette_work;
extern uint8_t gamma_tables[GAMMA_ROWS][GAMMA_ROW_SIZE];
enum : uint16_t { GAMMA_LEVEL_DEFAULT = 10 };
extern uint16_t gamma_level; // 10..20
extern CycleRings cycle_rings;
extern uint8_t screen_palette[768]; // 8-bit R, G, B of the full-screen picture shown

// The content of GAMMA.TBL; a missing or short table is logged and every row
// becomes the identity.
void palette_load_gamma(const uint8_t* data, int32_t size);
// No gamma correction: every row the identity, the level at its first row, so the
// DAC takes the 6-bit values as they are (the installer's palette).
void palette_set_identity_gamma();

void palette_write_dac(const uint8_t* palette6);
// The 256 colours as they stand, without the gamma table (the movies' palettes).
void palette_write_dac_raw(const uint8_t* palette6);
void palette_write_dac_range(const uint8_t* colours6, int32_t first, int32_t count);
void palette_read_dac(uint8_t* palette6);
void palette_set(const uint8_t* palette8);

void palette_write_scaled(const uint8_t* palette6, int32_t first, int32_t count, int32_t level);
void palette_fade_out(int32_t step);
void palette_fade_in(int32_t step, const uint8_t* palette8);
void palette_fade_out_first(int32_t step, int32_t count);
void palette_fade_in_first(int32_t step, int32_t count, int32_t max_level, const uint8_t* palette8);
void palette_fade_first_between(int32_t step, int32_t count, int32_t start_level, int32_t end_level,
                                const uint8_t* palette8);
void palette_fade_range_between(int32_t step, int32_t first, int32_t count, int32_t start_level,
                                int32_t end_level, const uint8_t* palette8);
void palette_fade_out_range(int32_t step, int32_t first, int32_t count);
void palette_set_level(int32_t level, int32_t count, const uint8_t* palette8);

int32_t palette_pulse_colour(int32_t colour, int32_t phase, const uint8_t* colour_a, const uint8_t* colour_b,
                             int32_t half_period);
void palette_rotate_range(int32_t first, int32_t count, uint8_t* palette8);
void palette_init_cycle(const uint8_t* palette8);
void palette_cycle_colours(uint8_t* palette8);
void palette_apply_effect(const uint8_t* palette8, int32_t count, int32_t mode);

// Test support: how many whole and ranged DAC writes were made.
uint32_t palette_dac_writes();
void palette_reset_counters();
