// Attacks drawn by the real war-map view on a bundled map: a tank's fire frame, its
// muzzle flash, its shell in flight and the impact, and a wall broken and then
// destroyed, compared with the reference pictures in tests/battle/reference/
// (TV_UPDATE_REFERENCE=1 rewrites them; look at them before committing them, and
// rewrite them with any change of the bundled terrain or unit pictures they show).
// Colours come from the war map's palette source, datakit/gfx/warmap_palette.txt.
// The view is plugged in as the game's start-up does it (battleview_connect).
// The battle loop's part is played by the test: the animation tick every third
// frame, the visible slots marked every frame, the projectile put over the view,
// a cell's new object after its attack.
#include "battle/attack.h"
#include "battle/attack_aim.h"
#include "battle/combat.h"
#include "battle/map_anims.h"
#include "battle/state/map_file.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/map_load.h"
#include "battleview/connect.h"
#include "battleview/render_anims.h"
#include "battleview/render_core.h"
#include "battleview/render_units.h"
#include "battleview/view_redraw.h"
#include "gamedata/loaders.h"
#include "gamedata/saves/saves.h"
#include "host/video.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/picture.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/game_binary.h"
#include "tests/support/game_run.h"
#include "tests/support/require.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const std::string REFERENCE_DIR = std::string(TV_SOURCE_DIR) + "/tests/battle/reference/";
enum { PANEL_W = 240, PANEL_H = 180, SCREEN_X = 120, SCREEN_Y = 96 };

// The palette's ramps and colours, 8-bit, as the palette source gives them.
std::array<std::array<uint8_t, 3>, 256> war_palette() {
    std::array<std::array<uint8_t, 3>, 256> pal{};
    std::ifstream in(std::string(TV_SOURCE_DIR) + "/datakit/gfx/warmap_palette.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string kind, name;
        if (!(ls >> kind >> name)) continue;
        if (kind == "ramp") {
            int first, count, a[3], b[3];
            ls >> first >> count >> a[0] >> a[1] >> a[2] >> b[0] >> b[1] >> b[2];
            for (int i = 0; i < count && first + i < 256; ++i)
                for (int k = 0; k < 3; ++k)
                    pal[size_t(first + i)][size_t(k)] =
                        uint8_t(a[k] + (b[k] - a[k]) * i / (count > 1 ? count - 1 : 1));
        } else if (kind == "colour") {
            int index, r, g, b;
            ls >> index >> r >> g >> b;
            if (index >= 0 && index < 256) pal[size_t(index)] = {uint8_t(r), uint8_t(g), uint8_t(b)};
        }
    }
    return pal;
}

// The war map at 640 x 480 with the bundled CD as the CD drive, the unit library on
// the game's own drive, the real view plugged in and every cell seen.
struct RealView {
    tvtest::TempDir dir;
    BattleFixture f;
    int32_t col = 0, row = 0;

    explicit RealView(const char* map) {
        fs::create_directories(dir.file("DATA"));
        fs::copy_file(tvtest::BUNDLED_CD + "/DATA/UNITS.FSU", dir.file("DATA/UNITS.FSU"));
        archive_close_current();
        tvtest::start_headless(dir.path(), tvtest::BUNDLED_CD);
        archive_set_cd_letter(tvtest::headless_options(dir.path()).cd_letter);
        save_create_directories();
        load_battle_tables();
        view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
        archive_open_unit_library();
        EXPECT_EQ(map_load((std::string(map) + ".DTA").c_str(), ""), MAP_LOAD_OK);
        for (int i = 0; i < map_width * map_height; ++i) {
            map_cells[i].marks |= CELL_EXPLORED;
            map_cells[i].seen_player = 1;
        }
        view_overlay_mode = 3; // unshaded
        battleview_connect();
        attack_clear_pictures();
    }
    ~RealView() {
        battle_view = battle_view_defaults();
        archive_close_current();
    }

    BattleUnit& place(int slot, int type, int c, int r, int facing) {
        BattleUnit& u = f.unit(slot, type, c, r);
        u.facing = u.turret_facing = static_cast<uint8_t>(facing);
        u.flags |= UNIT_VISIBLE;
        return u;
    }
    void show(int32_t origin_col, int32_t origin_row) {
        col = origin_col;
        row = origin_row;
        view_mark_units_in_view(col, row);
        for (int s = 0; s < BATTLE_UNIT_SLOTS; ++s)
            if (battle_units[s].slot_id) battle_view.unitgfx_load(s, 0);
        view_redraw_full(col, row);
    }
    // The screen's panel around a view-buffer point, as 8-bit pixels.
    std::vector<uint8_t> panel(int32_t x, int32_t y) const {
        std::vector<uint8_t> out(PANEL_W * PANEL_H);
        const int32_t pitch = int32_t(view_geometry.view_pitch);
        for (int r = 0; r < PANEL_H; ++r)
            for (int c = 0; c < PANEL_W; ++c)
                out[size_t(r * PANEL_W + c)] =
                    work_buffer[(y - PANEL_H / 2 + r) * pitch + x - PANEL_W / 2 + c];
        return out;
    }
    // The same with the projectile over it, as the frame end puts it on the screen.
    std::vector<uint8_t> panel_with_projectile(int32_t x, int32_t y) const {
        std::vector<uint8_t> out = panel(x, y);
        const AttackState& s = attack_state;
        for (int r = 0; r < 21; ++r)
            for (int c = 0; c < 21; ++c) {
                uint8_t p = projectile_picture[r * 21 + c];
                int px = s.shell_x - 10 + c - (x - PANEL_W / 2), py = s.shell_y - 10 + r - (y - PANEL_H / 2);
                if (p && px >= 0 && px < PANEL_W && py >= 0 && py < PANEL_H)
                    out[size_t(py * PANEL_W + px)] = p;
            }
        return out;
    }
    // One frame of the battle loop: the attack's step, and every third frame the
    // animation tick (the animations step more slowly than the actions).
    int frames = 0;
    uint32_t frame(uint32_t (*step)(int, int, int32_t, int32_t), int attacker, int target) {
        attack_phase = step(attacker, target, col, row);
        anim_mark_visible_slots(col, row); // as every frame end does
        if (++frames % 3 == 0) view_animation_tick(col, row, attacker, false);
        return attack_phase;
    }
};

// Panels side by side into one picture, compared with (or written as) the reference.
void expect_panels(const std::vector<std::vector<uint8_t>>& panels, const std::string& name) {
    const auto pal = war_palette();
    const int w = PANEL_W * int(panels.size()), h = PANEL_H;
    std::vector<uint8_t> rgb(size_t(w * h * 3));
    for (size_t p = 0; p < panels.size(); ++p)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < PANEL_W; ++x) {
                const auto& c = pal[panels[p][size_t(y * PANEL_W + x)]];
                size_t at = (size_t(y) * size_t(w) + p * PANEL_W + size_t(x)) * 3;
                rgb[at] = c[0];
                rgb[at + 1] = c[1];
                rgb[at + 2] = c[2];
            }
    const std::string reference = REFERENCE_DIR + name;
    const char* update = std::getenv("TV_UPDATE_REFERENCE");
    if (update && *update == '1') {
        fs::create_directories(REFERENCE_DIR);
        ASSERT_TRUE(host_png_write(reference.c_str(), rgb.data(), w, h));
        return;
    }
    e2e::Picture want;
    ASSERT_TRUE(e2e::read_png(reference, want)) << "no reference; run with TV_UPDATE_REFERENCE=1";
    ASSERT_EQ(want.w, w);
    ASSERT_EQ(want.h, h);
    size_t differ = 0;
    for (size_t i = 0; i < rgb.size(); ++i) differ += rgb[i] != want.rgb[i];
    EXPECT_EQ(differ, 0u) << name << " no longer matches its reference";
}

uint32_t attack_unit_step(int a, int t, int32_t c, int32_t r) {
    return combat_attack_unit(a, t, c, r);
}
uint32_t attack_cell_step(int a, int cell, int32_t c, int32_t r) {
    return combat_attack_cell(a, cell, c, r);
}

} // namespace

TEST(AttackView, TheShotOfATankFromItsFireFrameToTheImpact) {
    REQUIRE_BUNDLED_DATA();
    RealView v("GREYKEEP");
    // A medium tank of the player's and a tank of the other side up to its right.
    BattleUnit& a = v.place(0, 4, 20, 40, 0);
    BattleUnit& t = v.place(50, 18, 22, 38, 10);
    unit_types[4].projectile_flags = 0x07; // a visible shell, so that the flight shows
    std::strcpy(unit_types[4].projectile, "PR_SHELL");
    v.show(16, 26);
    const ScreenPoint at = {int32_t(a.cell_address % view_geometry.view_pitch),
                            int32_t(a.cell_address / view_geometry.view_pitch)};
    const int32_t mid_x = at.x + 120, mid_y = at.y - 30;
    rng_set_state(7);
    attack_phase = ATTACK_SET_UP;
    std::vector<std::vector<uint8_t>> panels;
    bool fire = false, flash = false, flight = false, impact = false;
    for (int n = 0; n < 400 && attack_phase != ATTACK_NONE; ++n) {
        uint32_t before = attack_phase;
        v.frame(attack_unit_step, 0, 50);
        if (!fire && before == ATTACK_FIRE_ANIMATION && attack_state.frame == 2) {
            panels.push_back(v.panel(mid_x, mid_y));
            fire = true;
        } else if (!flash && attack_phase == ATTACK_FLIGHT && attack_state.flight_step == 3) {
            panels.push_back(v.panel(mid_x, mid_y));
            flash = true;
        } else if (!flight && attack_phase == ATTACK_FLIGHT && attack_state.flight_step == 9) {
            panels.push_back(v.panel_with_projectile(mid_x, mid_y));
            flight = true;
        } else if (!impact && before == ATTACK_FINISH && attack_phase == ATTACK_FINISH) {
            panels.push_back(v.panel(mid_x, mid_y));
            impact = true;
        }
    }
    EXPECT_EQ(attack_phase, uint32_t{ATTACK_NONE});
    ASSERT_TRUE(fire && flash && flight && impact) << fire << flash << flight << impact;
    (void)t;
    expect_panels(panels, "tank_shot.png");
}

TEST(AttackView, AWallBrokenThenDestroyed) {
    REQUIRE_BUNDLED_DATA();
    RealView v("GREYKEEP");
    // The first wall piece of the keep's south-western wall.
    int wall = -1;
    for (int r = 60; r <= 66 && wall < 0; ++r)
        for (int c = 14; c <= 20 && wall < 0; ++c)
            if ((map_cells[r * map_width + c].object & OBJECT_CLASS_MASK) >= OBJECT_WALL_FIRST)
                wall = r * map_width + c;
    ASSERT_GE(wall, 0);
    const int wc = wall % map_width, wr = wall / map_width;
    BattleUnit& a = v.place(0, 4, wc + 2, wr + 2, 14);
    v.show(wc - 6, (wr - 10) & ~1);
    const int32_t x = int32_t(map_cells[wall].view_offset % view_geometry.view_pitch) + 40,
                  y = int32_t(map_cells[wall].view_offset / view_geometry.view_pitch) + 40;
    // A wooden fence (defence 6, durability 60): the first shot takes 31 to 49 of its
    // 60 points and breaks it, the second destroys it.
    ASSERT_EQ(map_cells[wall].object_strength, 60);
    const uint8_t attacks[2] = {46, 255};
    std::vector<std::vector<uint8_t>> panels;
    for (int shot = 0; shot < 2; ++shot) {
        a.ap = a.ap_max;
        a.attack[TARGET_CLASS_OBJECT] = attacks[shot];
        cell_object_after_attack = map_cells[wall].object;
        attack_phase = ATTACK_SET_UP;
        for (int n = 0; n < 400 && attack_phase != ATTACK_NONE; ++n) v.frame(attack_cell_step, 0, wall);
        // The battle loop puts the piece's new object on the cell and redraws.
        map_cells[wall].object = cell_object_after_attack;
        if (shot == 0) {
            EXPECT_GT(map_cells[wall].object_strength, 0);
            EXPECT_LE(map_cells[wall].object_strength, 30);
            EXPECT_NE(map_cells[wall].object & OBJECT_PICTURE_MASK, 0) << "the broken picture";
        }
        v.show(v.col, v.row);
        panels.push_back(v.panel(x, y));
    }
    EXPECT_EQ(map_cells[wall].object, 0) << "destroyed by the second shot";
    EXPECT_EQ(map_cells[wall].object_strength, 0);
    expect_panels(panels, "wall_shots.png");
}

// Plugged in as the start-up does it, the view frees the slots of an attack's
// muzzle flash and impact, so the battle starts them and the attack ends; its last
// frame puts the whole view on the screen.
TEST(AttackView, TheConnectedViewTakesAnAttackOntoTheScreen) {
    REQUIRE_BUNDLED_DATA();
    RealView v("GREYKEEP");
    ASSERT_TRUE(tvtest::enter_mode(SCREEN_MODE_640));
    v.place(0, 4, 20, 40, 0);
    v.place(50, 18, 22, 38, 10);
    v.show(16, 26);
    const std::vector<uint8_t> blank(size_t(640 * 480), 0);
    screen_put_rect(0, 0, 640, 480, blank.data(), 640);

    const uint8_t one_frame[8] = {1};
    const int slot = battle_start_animation(1, SLOT_ONE_SHOT, one_frame, 0, 40 * map_width + 20, 0);
    ASSERT_GE(slot, 0) << "the connected view frees slots, so the battle starts them";
    anim_slots[slot].frame = SLOT_FREE;
    anim_slot_count = 0;

    rng_set_state(7);
    attack_phase = ATTACK_SET_UP;
    int32_t most_slots = 0;
    for (int n = 0; n < 400 && attack_phase != ATTACK_NONE; ++n) {
        v.frame(attack_unit_step, 0, 50);
        most_slots = std::max(most_slots, anim_slot_count);
    }
    EXPECT_EQ(attack_phase, uint32_t{ATTACK_NONE});
    EXPECT_GT(most_slots, 0) << "the flash and the impact were shown in slots";
    EXPECT_EQ(anim_slot_count, 0) << "and the view freed every one";

    // The view above the bar, as the view buffer holds it from its visible origin
    // (the rows of the overlay texts left out).
    const int32_t pitch = int32_t(view_geometry.view_pitch);
    const int32_t top = 40, rows = 480 - VIEW_BAR_HEIGHT - top;
    std::vector<uint8_t> shown(size_t(640 * rows));
    screen_get_rect(0, top, 640, rows, shown.data());
    size_t differ = 0, drawn = 0;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < 640; ++c) {
            const uint8_t want =
                work_buffer[view_geometry.view_visible_origin + uint32_t((top + r) * pitch + c)];
            differ += shown[size_t(r * 640 + c)] != want;
            drawn += shown[size_t(r * 640 + c)] != 0;
        }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(drawn, size_t(640 * rows / 2)) << "the map, not an empty view";
}
