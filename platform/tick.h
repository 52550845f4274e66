// Timer ticks and countdowns: driven 600 times a second by the sound system's
// timer service; the game tick is every seventh call.
#pragma once
#include <cstdint>

enum { SLOW_COUNTDOWNS = 7, FAST_COUNTDOWNS = 2, WAIT_COUNTDOWN = 5, CD_POLL_COUNTDOWN = 6 };

// Written by the tick routine and by the game code with single stores.
extern volatile int32_t slow_countdowns[SLOW_COUNTDOWNS];
extern volatile int32_t fast_countdowns[FAST_COUNTDOWNS];
extern volatile uint32_t idle_ticks;
extern volatile uint32_t fast_ticks;
extern volatile int32_t tick_divider;
inline volatile int32_t& wait_countdown = slow_countdowns[WAIT_COUNTDOWN];

void tick_callback(uint32_t user);
void tick_callback_plain(uint32_t user);
void tick_wait(int32_t n);

// The locked sound work areas of the sound layer.
enum {
    SOUND_SONG_AREA_SIZE = 58000,
    SOUND_ENGINE_AREA_SIZE = 34000,
    SOUND_EFFECT_SLOT_SIZE = 50000,
    SOUND_EFFECT_SLOTS = 5,
    SOUND_ENV_AREA_SIZE = 160000,
    SOUND_SPECIAL_AREA_SIZE = 50000,
};
extern uint8_t* sound_song_area;
extern uint8_t* sound_engine_area;
extern uint8_t* sound_effects_area;
extern uint8_t* sound_effect_slots[SOUND_EFFECT_SLOTS];
extern uint8_t* sound_env_area;
extern uint8_t* sound_special_area;

void tick_lock_and_alloc();
void tick_unlock_and_free();
void tick_reset(); // test support: every counter to its start value
