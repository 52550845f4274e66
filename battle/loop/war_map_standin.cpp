// STAND-IN (battle set-up and the player's loop), see war_map_standin.h.
#include "battle/loop/war_map_standin.h"

#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battle/unit_selection.h"
#include "battle/units.h"
#include "battleview/bar_bottom.h"
#include "battleview/bar_card.h"
#include "battleview/bar_present.h"
#include "battleview/bar_state.h"
#include "battleview/render_anims.h"
#include "battleview/render_core.h"
#include "battleview/unit_sprites.h"
#include "battleview/view_pick.h"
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

// The battle's bar buttons at a battle's start (the overview, the layer, the go-to
// list, the end of turn; the status boxes, the unit information, the options, the
// retreat; the next units, healing, the special action), all enabled.
void place_bar_buttons() {
    const uint16_t at[PANEL_BUTTON_SLOTS][3] = {{413, 29, 2},  {449, 29, 5},  {485, 29, 3},  {534, 29, 7},
                                                {413, 63, 51}, {449, 63, 65}, {485, 63, 6},  {534, 63, 41},
                                                {246, 26, 0},  {282, 26, 1},  {318, 26, 24}, {354, 26, 27}};
    for (int i = 0; i < PANEL_BUTTON_SLOTS; ++i) {
        ButtonRecord& b = panel_buttons[i];
        b = ButtonRecord{};
        b.x = at[i][0], b.y = at[i][1], b.w = 35, b.h = 29, b.label = at[i][2];
    }
    panel_button_count = PANEL_BUTTON_SLOTS;
}

// The bar's parts to put on the screen again, by the presentations of both pages.
void mark_bar(uint8_t parts) {
    bar_marks |= parts;
    bar_redraw_count = page_flipping_on ? 2 : 1;
}

// The bar as the battle starts it: the first unit selected (its card, its targets and
// range for the status line), the plate with the buttons.
void show_bar(int32_t selected) {
    panel_load_pictures();
    place_bar_buttons();
    if (selected >= 0) battle_mark_selection(selected);
    panel_draw_unit_strip(selected, -1);
    panel_buttons_dirty = 1;
    panel_draw_bottom_bar(0, BOTTOM_BAR_UNIT, 0, selected);
    mark_bar(BAR_MARK_ALL);
}

// The unit under the pointer (slot + 1, 0 none; an air unit before the ground one) and
// the cell it picks.
int32_t unit_under_pointer(int32_t oc, int32_t orow, int32_t* cell) {
    *cell = view_screen_to_cell(pointer_x, pointer_y, orow * map_width + oc);
    if (*cell == 0) return 0;
    const MapCell& c = map_cells[*cell];
    return c.air_unit ? c.air_unit : c.ground_unit;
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
    const int32_t selected = battle_units[0].slot_id ? 0 : -1;
    show_bar(selected);
    panel_present_frame(1);
    dirty_rect_count = 0;
    key_queue_clear();
    left_click.latched = 0;
    right_click.latched = 0;
    slow_countdowns[FRAME_COUNTDOWN] = ANIMATION_TICKS;
    int32_t shown_target = 0;
    uint16_t seen_x = pointer_x, seen_y = pointer_y;
    while (!answered()) {
        if (pointer_x != seen_x || pointer_y != seen_y) {
            seen_x = pointer_x, seen_y = pointer_y;
            int32_t cell = 0;
            const int32_t target = unit_under_pointer(oc, orow, &cell);
            if (target != shown_target) {
                shown_target = target;
                panel_draw_bottom_bar(target, BOTTOM_BAR_UNIT, cell, selected);
                mark_bar(BAR_MARK_MIDDLE | BAR_MARK_RIGHT);
                panel_redraw_marked();
            }
        }
        if (slow_countdowns[FRAME_COUNTDOWN] <= 0) {
            slow_countdowns[FRAME_COUNTDOWN] = ANIMATION_TICKS;
            view_animation_tick(oc, orow, -1, false);
            panel_present_frame(0);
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
