// A bundled unit moved through the real view: the bundled map (Ashford, the first
// mission's) with its palette and shade tables, a light tank of the bundled table
// with its library pictures, the bottom bar, and a step east with a following step
// south-east frame by frame, each frame presented as the battle will present it. The
// slide's offsets follow the worked step, and a frame halfway through the slide is
// compared with its reference picture.
#include "battle/grid.h"
#include "battle/move_step.h"
#include "battle/state/map_file.h"
#include "battle/unit_selection.h"
#include "battle/units.h"
#include "battle/map_load.h"
#include "battleview/bar_bottom.h"
#include "battleview/bar_card.h"
#include "battleview/bar_present.h"
#include "battleview/connect.h"
#include "battleview/move_anim.h"
#include "battleview/unit_sprites.h"
#include "battleview/view_redraw.h"
#include "battleview/view_setup.h"
#include "platform/buffers.h"
#include "platform/pointer.h"
#include "tests/battleview/bar_reference_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int TANK = 3; // Kestrel Light Tank: a hull and a turret

// Flat cells of one level without objects for the step east and the next step
// south-east, the first at window column 4 and row 10 of the view.
struct Place {
    int col = -1, row = -1, oc = 0, orow = 0;
};
Place flat_place() {
    auto plain = [](int cell, int height) {
        const MapCell& c = map_cells[cell];
        return c.shape == 1 && c.height == height && c.object == 0 && !c.ground_unit && !c.air_unit &&
               !(c.marks & CELL_BORDER);
    };
    for (int row = 10; row + 12 < map_height; row += 2)
        for (int col = 4; col + 8 < map_width; ++col) {
            const int cell = row * map_width + col, h = map_cells[cell].height;
            if (plain(cell, h) && plain(cell + 1, h) && plain(cell + 1 + map_width, h))
                return {col, row, col - 4, row - 10};
        }
    return {};
}

struct MoveOnTheMap {
    tvtest::TempDir dir;
    bool ready = false;
    Place at;

    MoveOnTheMap() {
        for (const char* f : {"COMMON.FS", "TERRAIN1.FS", "UNITS.FSU"}) {
            const std::string from = tvtest::BUNDLED_CD + "/DATA/" + f;
            if (!fs::exists(from)) return;
            fs::create_directories(dir.file("DATA"));
            fs::copy_file(from, dir.file(std::string("DATA/") + f));
        }
        tvtest::start_screen_host(dir.path());
        archive_close_current();
        if (!tvtest::enter_mode(SCREEN_MODE_640)) return;
        war_map_resolution = SCREEN_MODE_640;
        view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
        if (!load_unit_types()) return;
        startup_run_loaders();
        gamedata_connect_ui();
        if (font_load("FONT_001.FNT") <= 0) return;
        battleview_connect();
        archive_open_unit_library();
        std::memset(battle_units, 0, sizeof battle_units);
        if (map_load("ASHFORD.DTA", "M02_01") != MAP_LOAD_OK) return;
        for (BattleUnit& u : battle_units) {
            if (!u.slot_id) continue;
            MapCell& c = map_cells[u.cell];
            (u.class_bits & CLASS_FLYING ? c.air_unit : c.ground_unit) = 0;
            u = BattleUnit{};
        }
        view_load_palette(map_graphics_archive);
        view_load_shade_tables(map_graphics_archive);
        view_overlay_mode = 3; // unshaded
        show_all_units = 1;
        status_boxes_shown = 1;
        at = flat_place();
        if (at.col < 0) return;
        BattleUnit& u = battle_units[0];
        u.type = TANK;
        std::snprintf(u.name, sizeof u.name, "1st Light Troop");
        battle_init_unit_slot(0, at.row * map_width + at.col);
        u.slot_id = 1;
        u.strength = u.strength_max;
        u.facing = u.turret_facing = FACING_E;
        u.flags |= UNIT_MAY_ACT;
        map_cells[u.cell].ground_unit = 1;
        unitgfx_load(0, 0);
        view_redraw_full(at.oc, at.orow);
        panel_load_pictures();
        bartest::BundledBar::place_buttons();
        battle_mark_selection(0);
        panel_draw_unit_strip(0, -1);
        pointer_y = 470;
        panel_draw_bottom_bar(0, BOTTOM_BAR_UNIT, 0, 0);
        bar_marks = BAR_MARK_ALL;
        bar_redraw_count = 1;
        panel_present_frame(1);
        ready = true;
    }
    ~MoveOnTheMap() {
        archive_close_unit_library();
        archive_close_current();
        battle_view = battle_view_defaults();
        host_stop();
    }
};

std::vector<uint8_t> screen_now() {
    std::vector<uint8_t> px(640 * 480);
    screen_get_rect(0, 0, 640, 480, px.data());
    return px;
}

TEST(MoveOnTheMap, ATankStepsEastFrameByFrame) {
    REQUIRE_BUNDLED_DATA();
    MoveOnTheMap w;
    ASSERT_TRUE(w.ready);
    BattleUnit& u = battle_units[0];
    ASSERT_TRUE(u.flags & UNIT_IN_VIEW);
    const int from = u.cell, to = from + 1, next = to + map_width; // then south-east (an even row)
    // On flat cells of one level the slide is the worked step: 20 frames to +40, then
    // from -38 to 0.
    movement_type_current = 0;
    move_anim_skip = 2;
    move_anim_state = MOVE_START;
    std::vector<int32_t> offsets;
    std::vector<uint8_t> halfway;
    do {
        move_anim_state = uint32_t(anim_step_move(0, from, to, next, w.at.oc, w.at.orow));
        panel_present_frame(0);
        offsets.push_back(u.drawn_offset);
        if (offsets.size() == 12) halfway = screen_now();
    } while (move_anim_state != MOVE_DONE && offsets.size() < 100);
    ASSERT_EQ(offsets.size(), 40u);
    for (int k = 1; k <= 20; ++k) EXPECT_EQ(offsets[size_t(k - 1)], 2 * k) << k;
    for (int k = 21; k <= 40; ++k) EXPECT_EQ(offsets[size_t(k - 1)], -40 + 2 * (k - 20)) << k;
    EXPECT_EQ(u.cell, to);
    EXPECT_NE(u.turret_facing, FACING_E) << "the turret turned toward the next step";
    EXPECT_FALSE(fs::exists(w.dir.file("TARNVALE.ERR"))) << w.dir.read("TARNVALE.ERR");
    bartest::expect_reference("move_slide.png", halfway, 640, 480);
}

} // namespace
