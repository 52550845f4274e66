// One whole turn of the computer's side on the largest bundled map, as the real AI and
// the real view play it: 32 player units and 50 of the other side placed from a fixed
// seed, moves jumping. What the turn leaves behind (every unit, every cell, the AI's
// tables, the generator, the logs) and what the screen showed at every retrace are
// folded into digests that must stay as they are: a change of speed never changes a
// decision, a draw, a picture or a line of a log.
#include "ai/connect.h"
#include "ai/state/records.h"
#include "ai/work.h"
#include "battle/attack.h"
#include "battle/loop/actions.h"
#include "battle/reinforcements.h"
#include "battle/grid.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/other_side.h"
#include "battle/map_load.h"
#include "battle/move_step.h"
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
#include "battleview/connect.h"
#include "battleview/view_setup.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "host/host.h"
#include "host/timer.h"
#include "host/vesa.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "battleview/render_core.h"
#include "battle/redraw.h"
#include "platform/rng.h"
#include "platform/screen.h"
#include "platform/tick.h"
#include "tests/support/require.h"
#include "tests/loop/harrow_battle.h"
#include "tests/support/test_host.h"
#include "tests/support/turn_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint8_t MOVEMENT_JUMP = 2;
constexpr int TICKS_PER_SECOND = 600;
constexpr int FRAME_LIMIT = 200000; // far beyond a turn: a loop that never ends fails

// FNV-1a over bytes, 64 bits.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T> void add_value(const T& v) { add(&v, sizeof v); }
};

// The same over 64-bit words, for whole screens.
uint64_t screen_digest(const uint8_t* p, size_t n, const uint8_t* dac) {
    uint64_t h = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    for (int k = 0; k < 768; ++k) h = (h ^ dac[k]) * 1099511628211ull;
    return h;
}

// The host over a drive C: of its own and the built CD, the largest map loaded, the
// screen at 1024 x 768 and both sides placed, as a battle sets them up.
bool set_up(const tvtest::TempDir& c) {
    if (!looptest::start_harrow_battle(c, TICKS_PER_SECOND)) return false;
    tvtest::turn_place_sides();
    loop_state_reset();
    for (AnimationSlot& a : anim_slots) a.frame = SLOT_FREE;
    map_reinforcement_cell_count = 0;
    battle_reset_reinforcements();
    attack_phase = ATTACK_NONE;
    move_anim_state = MOVE_DONE;
    morph_state = morph_keep_picture = 0;
    ability_requested = 0;
    ai_list_clear();
    // No group framed, the bar drawn, no changed rectangle waiting, no text over the view,
    // the player's bar not loaded (the turn's end keeps the other side's on the screen),
    // as in a program that has played nothing before.
    selected_group = -1;
    bar_redraw_count = 0;
    dirty_rect_count = 0;
    overlay_changed = 0;
    projectile_saved = 0;
    selection_arrow_hidden = 0;
    for (InterfacePicture& p : interface_pictures) p.data = nullptr, p.size = 0;
    battle_phase = 0;
    player_spotted = 1;
    movement_type_current = MOVEMENT_JUMP;
    move_anim_skip = 1;
    return true;
}

struct TurnRecord {
    int frames = 0;         // passes of the other side's loop
    int retraces = 0;       // retraces seen during them
    int screen_changes = 0; // retraces whose picture differed from the one before
    uint64_t screens = 0;   // the pictures in their order, each with its retrace
    uint64_t state = 0;     // units, cells, the AI's tables, the generator, the clock
    uint64_t files = 0;     // every file on drive C:, names and contents
};

TurnRecord play_the_turn(const tvtest::TempDir& c) {
    TurnRecord t;
    Digest screens;
    uint64_t last = 0;
    uint32_t retrace = host_vesa_retrace_count();
    const uint32_t size = uint32_t(host_vesa_width()) * uint32_t(host_vesa_height());
    static OtherSideRun run;
    run = OtherSideRun{};
    other_side_begin_run(&run);
    while (other_side_frame(&run) && t.frames < FRAME_LIMIT) {
        ++t.frames;
        host_yield();
        if (host_vesa_retrace_count() == retrace) continue;
        retrace = host_vesa_retrace_count();
        ++t.retraces;
        const uint32_t at = host_vesa_display_offset();
        if (uint64_t(at) + size > host_vesa_memory_size()) continue;
        const uint64_t h = screen_digest(host_vesa_memory() + at, size, host_vesa_dac());
        if (h != last) {
            ++t.screen_changes;
            screens.add_value(h);
            screens.add_value(t.retraces);
            last = h;
        }
    }
    other_side_end_run();
    t.screens = screens.h;

    Digest s;
    s.add(battle_units, sizeof battle_units);
    s.add(map_cells, sizeof(MapCell) * size_t(map_width * map_height));
    s.add(ai_enemy_groups, sizeof ai_enemy_groups);
    s.add(ai_player_groups, sizeof ai_player_groups);
    s.add(ai_seen_units, sizeof ai_seen_units);
    s.add_value(rng_get_state());
    s.add_value(host_time_ns());
    s.add_value(battle_phase);
    s.add_value(view_origin_col);
    s.add_value(view_origin_row);
    t.state = s.h;

    // In the order of their names, whatever order the directory lists them in.
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(c.path(), ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) names.push_back(it->path().lexically_relative(c.path()).string());
    std::sort(names.begin(), names.end());
    Digest f;
    for (const std::string& name : names) {
        if (name == "DATA/UNITS.FSU") continue;
        std::ifstream in(c.file(name), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        f.add(name.data(), name.size());
        f.add(bytes.data(), bytes.size());
    }
    t.files = f.h;
    return t;
}

TEST(WholeTurn, TheOtherSidesTurnOnTheLargestMapPlaysOutTheSameEveryTime) {
    REQUIRE_BUNDLED_DATA();
    tvtest::TempDir c;
    ASSERT_TRUE(set_up(c));
    const TurnRecord t = play_the_turn(c);
    host_stop();
    // The turn as it played when these figures were taken: 11154 passes of the loop,
    // 448 changes of the picture over 1520 retraces (a view moved to a move goes to
    // the screen whole; the other side's moves leave its bar alone). The
    // test runs alone, as ctest runs every test: what earlier tests in the same
    // program leave in the view's and the bar's state shows in the pictures.
    EXPECT_EQ(t.frames, 11154);
    EXPECT_EQ(t.retraces, 1520);
    EXPECT_EQ(t.screen_changes, 448);
    EXPECT_EQ(t.screens, 0xd320fd40c755a51cull);
    EXPECT_EQ(t.state, 0x855a112b034f7b9cull);
    EXPECT_EQ(t.files, 0x14650fb0739d0383ull);
}

} // namespace
