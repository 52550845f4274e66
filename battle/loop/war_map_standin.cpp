// STAND-IN (battle set-up and the player's loop), see war_map_standin.h.
#include "battle/loop/war_map_standin.h"

#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battle/units.h"
#include "battleview/render_anims.h"
#include "battleview/render_core.h"
#include "battleview/unit_sprites.h"
#include "battleview/view_redraw.h"
#include "battleview/view_setup.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "host/host.h"
#include "platform/buffers.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/tick.h"

#include <algorithm>
#include <cstring>

namespace {

enum : uint16_t { MENU_MODE = 0x101 };
enum {
    ANIMATION_TICKS = 8,  // game ticks between two animation steps
    FRAME_COUNTDOWN = 1,  // the battle loop's frame delay
    UNSHADED_OVERLAY = 3, // no fog, no overlay
    PLAYER_SLOTS = 48,    // 48 and 49 are the mission's special units
};

// The army's active units, one to a start square in cell order, as the set-up places
// them before the deployment.
void place_army() {
    int slot = 0;
    int32_t cells = map_width * map_height;
    int32_t cell = 0;
    for (int a = 0; a < ARMY_UNIT_COUNT && slot < PLAYER_SLOTS; ++a) {
        if (!(army_units[a].flags & ARMY_ACTIVE) || battle_units[slot].slot_id != 0) continue;
        while (cell < cells && (!(map_cells[cell].cell_flags & CELL_START_SQUARE) ||
                                map_cells[cell].ground_unit || map_cells[cell].air_unit))
            ++cell;
        if (cell >= cells) return;
        battle_create_unit_from_army(slot, a, 0);
        BattleUnit& u = battle_units[slot];
        u.slot_id = uint8_t(slot + 1);
        u.cell = uint16_t(cell);
        u.col = uint16_t(cell % map_width);
        u.row = uint16_t(cell / map_width);
        u.facing = 2;
        u.turret_facing = 2;
        u.flags |= UNIT_MAY_ACT;
        MapCell& c = map_cells[cell];
        (u.class_bits & CLASS_FLYING ? c.air_unit : c.ground_unit) = u.slot_id;
        unitgfx_load(slot, 0);
        ++slot;
        ++cell;
    }
}

// The origin that puts the first start square in the middle of the screen's part
// of the window (from buffer column 120 and row 96 on): an even row, the window
// inside the map.
void centre_origin(int32_t* oc, int32_t* orow) {
    int32_t first = 0;
    while (first < map_width * map_height && !(map_cells[first].cell_flags & CELL_START_SQUARE)) ++first;
    if (first >= map_width * map_height) first = 0;
    int32_t cols = int32_t(view_geometry.view_cols), rows = int32_t(view_geometry.view_rows);
    int32_t mid_col = int32_t(VIEW_MARGIN_X - VIEW_HALF_CELL + view_geometry.view_width / 2) / VIEW_CELL_STEP;
    int32_t mid_row =
        int32_t(VIEW_MARGIN_Y - 2 * VIEW_ROW_STEP + view_geometry.view_height / 2) / VIEW_ROW_STEP;
    int32_t c = first % std::max(map_width, 1) - mid_col, r = first / std::max(map_width, 1) - mid_row;
    // The screen shows the window's columns 1 to 1 + width / 80 and rows 2 to
    // 2 + height / 24: those stay on the map.
    int32_t shown_cols = 2 + int32_t(view_geometry.view_width) / VIEW_CELL_STEP;
    int32_t shown_rows = 4 + int32_t(view_geometry.view_height) / VIEW_ROW_STEP;
    *oc = std::clamp(c, 0, std::max(0, std::min(map_width - shown_cols, map_width - cols / 2)));
    *orow = std::clamp(r, 0, std::max(0, std::min(map_height - shown_rows, map_height - rows / 2))) & ~1;
}

void present(int32_t x, int32_t y, int32_t w, int32_t h) {
    const ViewGeometry& g = view_geometry;
    pointer_hide();
    screen_put_rect(x, y, w, h,
                    work_buffer + g.view_visible_origin + uint32_t(y) * g.view_pitch + uint32_t(x),
                    int32_t(g.view_pitch));
    pointer_show();
}

void present_dirty() {
    for (int i = 0; i < dirty_rect_count; ++i)
        present(dirty_rects[i].x, dirty_rects[i].y, dirty_rects[i].w, dirty_rects[i].h);
    dirty_rect_count = 0;
}

bool answered() {
    if (host_quit_requested()) return true;
    if (key_queue_count()) return true;
    return left_click.latched || right_click.latched;
}

} // namespace

void standin_show_war_map() {
    // A headless run without a script has nobody to look or answer.
    if (host_options().headless && host_options().script.empty()) return;
    uint16_t mode = uint16_t(war_map_resolution);
    screen_set_mode(mode);
    screen_set_resolution(mode, total_video_memory);
    screen_set_page(0);
    screen_clear();
    pointer_set_limits(int32_t(screen_width), int32_t(screen_height));
    view_load_palette(map_graphics_archive);
    view_load_shade_tables(map_graphics_archive);
    palette_set(war_map_palette);
    place_army();
    int32_t oc, orow;
    centre_origin(&oc, &orow);
    view_overlay_mode = UNSHADED_OVERLAY;
    show_all_units = 1;
    status_boxes_shown = 1;
    render_reset_fault_log();
    dirty_rect_count = 0;
    view_redraw_full(oc, orow);
    present(0, 0, int32_t(view_geometry.view_width), int32_t(view_geometry.view_height));
    dirty_rect_count = 0;
    key_queue_clear();
    left_click.latched = 0;
    right_click.latched = 0;
    slow_countdowns[FRAME_COUNTDOWN] = ANIMATION_TICKS;
    while (!answered()) {
        if (slow_countdowns[FRAME_COUNTDOWN] <= 0) {
            slow_countdowns[FRAME_COUNTDOWN] = ANIMATION_TICKS;
            view_animation_tick(oc, orow, -1, false);
            present_dirty();
        }
        host_yield();
    }
    key_queue_clear();
    left_click.latched = 0;
    right_click.latched = 0;
    view_overlay_mode = 0;
    show_all_units = 0;
    status_boxes_shown = 0;
    screen_set_mode(MENU_MODE);
    screen_set_resolution(MENU_MODE, total_video_memory);
    pointer_set_limits(640, 480);
}
