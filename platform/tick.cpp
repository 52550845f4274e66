/*
 * Runs the game's countdowns and tick counters from the timer, and holds the locked work areas of
 * the sound layer. The timer callbacks step the counters; game code loads a countdown and polls it
 * until it reads zero, as tick_wait does. The area pointers are null until tick_lock_and_alloc has
 * run and again after tick_unlock_and_free.
 */
#include "platform/tick.h"

#include "host/audio.h"
#include "host/host.h"
#include "platform/log.h"

volatile int32_t slow_countdowns[SLOW_COUNTDOWNS] = {};
volatile int32_t fast_countdowns[FAST_COUNTDOWNS] = {};
volatile uint32_t idle_ticks = 0;
volatile uint32_t fast_ticks = 0;
volatile int32_t tick_divider = 0;

uint8_t* sound_song_area = nullptr;
uint8_t* sound_engine_area = nullptr;
uint8_t* sound_effects_area = nullptr;
uint8_t* sound_effect_slots[SOUND_EFFECT_SLOTS] = {};
uint8_t* sound_env_area = nullptr;
uint8_t* sound_special_area = nullptr;

// With the divider at 0 the first call does the slow work and sets it to 6. The next six calls
// only run it down to 0, so the eighth call does the slow work again.
void tick_callback(uint32_t) {
    if (tick_divider > 0) {
        tick_divider = tick_divider - 1;
    } else {
        tick_divider = 6;
        for (int i = 0; i < SLOW_COUNTDOWNS; ++i)
            if (slow_countdowns[i] != 0) slow_countdowns[i] = slow_countdowns[i] - 1;
        idle_ticks = idle_ticks + 1;
    }
    for (int i = 0; i < FAST_COUNTDOWNS; ++i)
        if (fast_countdowns[i] != 0) fast_countdowns[i] = fast_countdowns[i] - 1;
    fast_ticks = fast_ticks + 1;
}

// Without a divider every call is a slow one; the fast countdowns and fast_ticks stand still here.
void tick_callback_plain(uint32_t) {
    for (int i = 0; i < SLOW_COUNTDOWNS; ++i)
        if (slow_countdowns[i] != 0) slow_countdowns[i] = slow_countdowns[i] - 1;
    idle_ticks = idle_ticks + 1;
}

void tick_wait(int32_t n) {
    // The callbacks decrement whatever is not zero, so a negative value would move away from zero
    // and the loop below would not end.
    if (n < 0) return;
    wait_countdown = n;
    while (wait_countdown != 0) host_yield();
}

static uint8_t* alloc_area(uint32_t size, const char* what) {
    auto* p = static_cast<uint8_t*>(host_sound_mem_alloc_lock(size));
    if (!p) log_errorf("Error allocating locked memory for %s (%u bytes) !!!!", what, size);
    return p;
}

void tick_lock_and_alloc() {
    host_sound_mem_lock(slow_countdowns, sizeof slow_countdowns);
    host_sound_mem_lock(fast_countdowns, sizeof fast_countdowns);
    sound_song_area = alloc_area(SOUND_SONG_AREA_SIZE, "the song");
    sound_engine_area = alloc_area(SOUND_ENGINE_AREA_SIZE, "the engine sound");
    sound_effects_area = alloc_area(SOUND_EFFECT_SLOT_SIZE * SOUND_EFFECT_SLOTS, "the sound effects");
    // Slots are offsets into one block, slot 3 starting at byte 150000; if the block failed they
    // are all null.
    for (int i = 0; i < SOUND_EFFECT_SLOTS; ++i)
        sound_effect_slots[i] =
            sound_effects_area ? sound_effects_area + i * SOUND_EFFECT_SLOT_SIZE : nullptr;
    sound_env_area = alloc_area(SOUND_ENV_AREA_SIZE, "the environment sounds");
    sound_special_area = alloc_area(SOUND_SPECIAL_AREA_SIZE, "the special sample");
}

void tick_unlock_and_free() {
    host_sound_mem_unlock(slow_countdowns, sizeof slow_countdowns);
    host_sound_mem_unlock(fast_countdowns, sizeof fast_countdowns);
    uint8_t** areas[] = {&sound_song_area, &sound_engine_area, &sound_effects_area, &sound_env_area,
                         &sound_special_area};
    for (uint8_t** a : areas) {
        host_sound_mem_free_lock(*a);
        *a = nullptr;
    }
    for (uint8_t*& s : sound_effect_slots) s = nullptr;
}

void tick_reset() {
    for (int i = 0; i < SLOW_COUNTDOWNS; ++i) slow_countdowns[i] = 0;
    for (int i = 0; i < FAST_COUNTDOWNS; ++i) fast_countdowns[i] = 0;
    idle_ticks = 0;
    fast_ticks = 0;
    tick_divider = 0;
}
