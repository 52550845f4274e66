// The unit statistics and combat rules, per call, against the generator's own draw
// as the in-run reference (every combat rule makes at least one draw or a few table
// reads of the same size).
#include "battle/combat.h"
#include "battle/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"
#include "battle/stats.h"
#include "campaign/state/records.h"
#include "platform/rng.h"
#include "battle/units.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// 100 placed units of ten types, half with army records and upgrades.
void set_up_battle() {
    map_width = 60;
    map_height = 60;
    for (int t = 0; t < 10; ++t) {
        UnitType& u = unit_types[t];
        std::memset(&u, 0, sizeof u);
        // The cell below is computed from map_width, so the map's size has to be set first. Types
        // 0, 3, 6 and 9 get 0x04; of the others, odd ones get 0x20 and even ones 0x10.
        u.class_bits = static_cast<uint8_t>(t % 3 == 0 ? 0x04 : 0x10 << (t & 1));
        u.ap_max = static_cast<uint8_t>(10 + t);
        u.ap_step = 2;
        u.ap_attack = 4;
        u.attack[0] = u.attack[1] = u.attack[2] = static_cast<uint8_t>(8 + t);
        u.defence = static_cast<uint8_t>(6 + t);
        u.strength_max = 10;
        u.exp_t1 = 100 + 10 * t;
        u.exp_t2 = 1000 + 50 * t;
    }
    for (int r = 0; r < 12; ++r) level_bonuses[r] = {r, r, r / 4, r / 3};
    for (int l = 0; l < 3; ++l) formation_bonuses[l] = {l + 1, l + 1, 0, 1};
    for (int i = 0; i < 36; ++i) upgrades[i].attack = upgrades[i].defence = static_cast<int16_t>(i % 3);
    for (int a = 0; a < ARMY_UNIT_COUNT; ++a) {
        // Upgrade numbers stay within 1 to 36 and are never 0. The step of 7 gives the two slots
        // different mixes: record 5 gets 6 and 36.
        army_units[a].upgrades[0] = static_cast<uint16_t>(1 + a % 36);
        army_units[a].upgrades[2] = static_cast<uint16_t>(1 + (a * 7) % 36);
    }
    for (int s = 0; s < BATTLE_UNIT_SLOTS; ++s) {
        BattleUnit& u = battle_units[s];
        u.type = static_cast<uint16_t>(s % 10);
        // Ten units to a row, three columns apart, with rows two apart, so no two share a cell.
        // Slot 57 lands at row 10, column 21, which is cell 621.
        battle_init_unit_slot(s, (s / 10) * 2 * map_width + (s % 10) * 3);
        u.slot_id = static_cast<uint8_t>(s + 1);
        // Written after the init call, so these values stand whatever that call stored. Experience
        // runs from 0 to 3663 over 100 slots, falling below, between and above the types' exp_t1
        // and exp_t2.
        u.experience = 37 * s;
        u.strength = 10;
        u.command_level = static_cast<uint8_t>(s % 4);
        if (s < ARMY_UNIT_COUNT) u.army_index = static_cast<uint16_t>(s);
    }
    difficulty = 2;
    // A fixed seed gives every benchmark the same sequence of draws to start from.
    rng_set_state(1);
}

void BM_Reference_RngBelow(benchmark::State& state) {
    rng_set_state(1);
    for (auto _ : state) benchmark::DoNotOptimize(rng_below(100));
}
BENCHMARK(BM_Reference_RngBelow);

void BM_StatsUpdate100Units(benchmark::State& state) {
    set_up_battle();
    for (auto _ : state) {
        for (int s = 0; s < BATTLE_UNIT_SLOTS; ++s) stats_update_unit(s);
        benchmark::ClobberMemory();
    }
    // Counts units rather than passes, so the reported rate is per unit updated.
    state.SetItemsProcessed(state.iterations() * BATTLE_UNIT_SLOTS);
}
BENCHMARK(BM_StatsUpdate100Units);

void BM_HitChance(benchmark::State& state) {
    set_up_battle();
    int i = 0;
    for (auto _ : state) {
        // Pairs slot n with slot n + 50, for example 3 with 53. As types repeat every ten slots,
        // both units of a pair have the same type.
        benchmark::DoNotOptimize(combat_calc_hit_chance(i % 50, 50 + i % 50, -1));
        ++i;
    }
}
BENCHMARK(BM_HitChance);

void BM_DamagePercent(benchmark::State& state) {
    set_up_battle();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(combat_calc_damage_percent(50 + i % 50, i % 50, -1, 1, 0));
        ++i;
    }
}
BENCHMARK(BM_DamagePercent);

void BM_EffectFactor(benchmark::State& state) {
    set_up_battle();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(combat_roll_effect_factor(i % 50, 40 + i % 30, 50 + i % 50));
        // The middle argument cycles through 40 to 69 while the slots cycle through 50, so the
        // combinations repeat only after 150 calls.
        ++i;
    }
}
BENCHMARK(BM_EffectFactor);

void BM_HitExperienceAndMorale(benchmark::State& state) {
    set_up_battle();
    int i = 0;
    for (auto _ : state) {
        // The same pairs as above, but three rules run per iteration, so the time shown is their
        // sum.
        int t = 50 + i % 50, a = i % 50;
        benchmark::DoNotOptimize(stats_calc_hit_experience(3, 1, t));
        benchmark::DoNotOptimize(combat_calc_morale_loss(t, 40));
        benchmark::DoNotOptimize(combat_calc_morale_gain(a, t, 40, 3));
        ++i;
    }
}
BENCHMARK(BM_HitExperienceAndMorale);

} // namespace
