// One whole turn of the computer's side on the largest bundled map (HARROW, 100 x 148
// cells) with 32 player units and 50 of the other side placed from a fixed seed,
// moves jumping, against one full war-map frame of that map at 1024 x 768 (the view
// redrawn with its units, then presented) measured in the same run. The turn's
// counters: frames_per_ai_turn (the turn's time over the frame's) and ai_share (the
// part of the turn spent inside the AI's entries) and ai_frames_per_turn (that part
// over the frame's time). The turn's frames are paced by the virtual clock, each of
// them presenting what changed, as in the game. Times are the thread's processor time.
#include "ai/connect.h"
#include "ai/state/records.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/other_side.h"
#include "battle/move_step.h"
#include "battle/reaction_fire.h"
#include "battle/reinforcements.h"
#include "battle/sight.h"
#include "battle/state/ai_entries.h"
#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/stats.h"
#include "battle/units.h"
#include "battle/grid.h"
#include "battleview/connect.h"
#include "battleview/view_setup.h"
#include "bench/support/bench_cd_map.h"
#include "host/timer.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "platform/archive.h"
#include "platform/rng.h"
#include "platform/screen.h"
#include "platform/tick.h"
#include "tests/support/battle_view_start.h"
#include "tests/support/turn_placement.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// The thread's processor time: on a loaded machine the wall clock also counts the
// time other programs took, in the turn's long span more than in the frames' short ones.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock, duration>;
    static time_point now() {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(duration(int64_t(t.tv_sec) * 1000000000 + t.tv_nsec));
    }
};

constexpr uint8_t MOVEMENT_JUMP = 2;
constexpr int TICKS_PER_SECOND = 600;

// What a turn changes, taken after the set-up and put back before every turn.
struct Snapshot {
    std::vector<BattleUnit> units;
    std::vector<MapCell> cells;
    AiGroup enemy_groups[AI_GROUP_SLOTS];
    AiGroup player_groups[AI_GROUP_SLOTS];
    uint32_t enemy_group_count, player_group_count;
    AiSeenUnit seen[AI_SEEN_UNIT_COUNT];
    uint32_t rng;
    int32_t origin_col, origin_row;
};
Snapshot start;

// The time spent inside the AI's entries during a turn.
Clock::duration ai_time{};
BattleAiEntries ai_entries;

struct AiTimer {
    Clock::time_point from = Clock::now();
    ~AiTimer() { ai_time += Clock::now() - from; }
};

void time_the_ai_entries() {
    ai_entries = battle_ai;
    battle_ai.ai_form_groups = [](int32_t side) {
        AiTimer t;
        ai_entries.ai_form_groups(side);
    };
    battle_ai.ai_update_player_groups = [](int32_t flag) {
        AiTimer t;
        ai_entries.ai_update_player_groups(flag);
    };
    battle_ai.ai_plan_enemy_turn = [] {
        AiTimer t;
        ai_entries.ai_plan_enemy_turn();
    };
    battle_ai.ai_build_threat_masks = [] {
        AiTimer t;
        ai_entries.ai_build_threat_masks();
    };
    battle_ai.ai_run_group_step = [](uint8_t* buffer, int32_t* current) {
        AiTimer t;
        return ai_entries.ai_run_group_step(buffer, current);
    };
    battle_ai.ai_list_reaction_shooters = [](int32_t mover, uint8_t* list) {
        AiTimer t;
        return ai_entries.ai_list_reaction_shooters(mover, list);
    };
    battle_ai.ai_clear_reach_list = [](int32_t slot) {
        AiTimer t;
        ai_entries.ai_clear_reach_list(slot);
    };
}

void take_snapshot() {
    start.units.assign(battle_units, battle_units + BATTLE_UNIT_SLOTS);
    start.cells.assign(map_cells, map_cells + MAP_CELL_CAPACITY);
    std::memcpy(start.enemy_groups, ai_enemy_groups, sizeof ai_enemy_groups);
    std::memcpy(start.player_groups, ai_player_groups, sizeof ai_player_groups);
    start.enemy_group_count = ai_enemy_group_count;
    start.player_group_count = ai_player_group_count;
    std::memcpy(start.seen, ai_seen_units, sizeof ai_seen_units);
    start.rng = rng_get_state();
    start.origin_col = view_origin_col;
    start.origin_row = view_origin_row;
}

void restore_snapshot() {
    std::copy(start.units.begin(), start.units.end(), battle_units);
    std::copy(start.cells.begin(), start.cells.end(), map_cells);
    std::memcpy(ai_enemy_groups, start.enemy_groups, sizeof ai_enemy_groups);
    std::memcpy(ai_player_groups, start.player_groups, sizeof ai_player_groups);
    ai_enemy_group_count = start.enemy_group_count;
    ai_player_group_count = start.player_group_count;
    std::memcpy(ai_seen_units, start.seen, sizeof ai_seen_units);
    rng_set_state(start.rng);
    view_origin_col = start.origin_col;
    view_origin_row = start.origin_row;
    loop_state_reset();
    for (AnimationSlot& a : anim_slots) a.frame = SLOT_FREE;
    battle_reset_reinforcements();
    battle_over = 0;
    battle_result = 0;
    battle_phase = 0;
    reaction_fire_count = 0;
    player_spotted = 1;
    movement_type_current = MOVEMENT_JUMP;
    move_anim_skip = 1;
}

bool set_up() {
    static int done = 0;
    if (done) return done > 0;
    done = -1;
    if (!bench_load_cd_map("HARROW.DTA", "UNITS.FSU")) return false;
    if (!tvtest::start_battle_view(TICKS_PER_SECOND)) return false;
    tvtest::turn_place_sides();
    take_snapshot();
    time_the_ai_entries();
    done = 1;
    return true;
}

// One full war-map frame: the window's cells and units drawn, the frame presented.
void war_map_frame() {
    battle_view.view_redraw_full(view_origin_col, view_origin_row);
    battle_view.panel_present_frame(1);
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_Reference_WarMapFrame(benchmark::State& state) {
    if (!set_up()) {
        state.SkipWithError("the built CD's map could not be loaded");
        return;
    }
    restore_snapshot();
    for (auto _ : state) {
        war_map_frame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Reference_WarMapFrame);

// The whole turn, each from the same start; the frame's time is measured again
// in the same run so that the ratio does not depend on the machine's load.
void BM_OtherSideTurn(benchmark::State& state) {
    if (!set_up()) {
        state.SkipWithError("the built CD's map could not be loaded");
        return;
    }
    Clock::duration turns{}, ai{}, frames{};
    int64_t frame_count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore_snapshot();
        const Clock::time_point f = Clock::now();
        for (int k = 0; k < 4; ++k) war_map_frame();
        frames += Clock::now() - f;
        frame_count += 4;
        restore_snapshot();
        ai_time = {};
        state.ResumeTiming();
        const Clock::time_point t = Clock::now();
        battle_run_other_side();
        turns += Clock::now() - t;
        ai += ai_time;
    }
    const double turn = seconds(turns) / double(state.iterations());
    const double frame = seconds(frames) / double(frame_count);
    state.counters["frames_per_ai_turn"] = frame > 0 ? turn / frame : 0;
    state.counters["ai_share"] = turns.count() > 0 ? seconds(ai) / seconds(turns) : 0;
    state.counters["ai_frames_per_turn"] = frame > 0 ? seconds(ai) / double(state.iterations()) / frame : 0;
}
BENCHMARK(BM_OtherSideTurn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
