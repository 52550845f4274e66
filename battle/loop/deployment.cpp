/*
 * Lets the player put units on the start squares one at a time, then switches the battle to its
 * orders stage. army_list works as a queue: its first entry is the current unit, deploy_place_at
 * sets that unit down and moves the queue up, and deploy_remove puts a unit back at the end. The
 * queue's length is not stored but follows from deploy_unit_count less units_placed, so the
 * counter and the list must change together. deploy_start_battle then rebuilds what the player
 * sees from the placed units.
 */
#include "battle/loop/deployment.h"

#include "battle/loop/loop_services.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/map_pointer.h"
#include "battle/loop/panel_buttons.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/units.h"
#include "battleview/view_pick.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "platform/log.h"
#include "platform/pointer.h"
#include "platform/rng.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/tick.h"

namespace {

enum {
    PLAYER_SLOTS = 50,
    FACING_STEPS = 16,
    FACING_SPREAD = 3,
    EDGE_LEFT = 10,   // columns below this face east
    EDGE_RIGHT = 14,  // columns above map_width - this face west
    EDGE_TOP = 20,    // rows below this face south
    EDGE_BOTTOM = 34, // rows above map_height - this face north
    BLINK_TICKS = 16,
    PRESS_TICKS = 16,
    START_MUSIC_FADE = 6000,
    SAMPLE_BATTLE_START = 41,
    BLINK_COUNTDOWN = 3,
    PRESS_COUNTDOWN = 2,
};

// The caller's array, not a copy: placing and removing units rewrites it in place. While it is
// null, no unit is created and no entry is moved.
uint16_t* army_list = nullptr;

bool in_use(int32_t slot) {
    return battle_units[slot].slot_id != 0;
}

int32_t first_free_player_slot() {
    for (int32_t s = 0; s < PLAYER_SLOTS; ++s)
        if (!in_use(s)) return s;
    return NO_UNIT;
}

// Checks the map's own size as well as the array's capacity, so the result is fit to index
// map_cells.
bool cell_on_map(int32_t cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

// Air and ground are separate layers, so a flying unit and a ground unit can share a cell.
uint8_t* layer_of(MapCell& c, const BattleUnit& u) {
    return (u.class_bits & CLASS_FLYING) ? &c.air_unit : &c.ground_unit;
}

// Signed, so that more units placed than planned gives a negative number and not a huge one;
// callers test for <= 0.
int32_t to_place() {
    return int32_t(deploy_unit_count) - int32_t(units_placed);
}

// The current unit is made from the list's first entry in the first free slot.
void make_current_unit() {
    // With no free slot the selection becomes NO_UNIT and nothing is created.
    int32_t slot = first_free_player_slot();
    selected_unit = battle_selected_unit = slot;
    if (slot != NO_UNIT && army_list) battle_create_unit_from_army(slot, army_list[0], 1);
}

int32_t start_button_record() {
    for (int32_t i = 0; i < panel_button_count && i < PANEL_BUTTON_SLOTS; ++i)
        if (panel_buttons[i].label == LABEL_START_BATTLE) return i;
    return -1;
}

} // namespace

void deploy_set_army_list(uint16_t* list) {
    army_list = list;
}

uint8_t battle_pick_deploy_facing(int32_t unit) {
    const BattleUnit& u = battle_units[unit];
    const int32_t x = u.col, y = u.row;
    // On a map 40 rows high h is 6, so the middle band vanishes: row 19 counts as top and row 20
    // as bottom.
    const int32_t w = map_width - EDGE_RIGHT, h = map_height - EDGE_BOTTOM;
    static const uint8_t BASE[3][3] = {{4, 2, 0}, {6, 2, 14}, {8, 10, 12}};
    // The right-hand column wins on a map so narrow that both edges hold.
    const int32_t across = x > w ? 2 : x < EDGE_LEFT ? 0 : 1;
    const int32_t down = y < EDGE_TOP ? 0 : y <= h ? 1 : 2;
    // The random part adds 0 to 2 steps and the mask wraps at 16: a base of 14 gives 14, 15 or 0.
    return uint8_t((BASE[across][down] + rng_below(FACING_SPREAD)) & (FACING_STEPS - 1));
}

// Sets the current unit down on a free start square. Each refusal comes before the first change,
// so false leaves map, unit and queue untouched.
bool deploy_place_at(int32_t cell) {
    if (to_place() <= 0 || !cell_on_map(cell) || selected_unit < 0 || selected_unit >= PLAYER_SLOTS)
        return false;
    MapCell& c = map_cells[cell];
    if (!(c.cell_flags & CELL_START_SQUARE)) return false;
    const int32_t slot = selected_unit;
    BattleUnit& u = battle_units[slot];
    uint8_t* layer = layer_of(c, u);
    if (*layer != 0) return false;
    *layer = uint8_t(slot + 1);
    if (u.army_index < ARMY_UNIT_COUNT && (army_units[u.army_index].flags & 1)) u.flags |= UNIT_ARMY_ACTIVE;
    u.slot_id = uint8_t(slot + 1);
    u.cell = uint16_t(cell);
    // Cells are numbered row by row: on a map 60 wide, cell 205 is row 3, column 25.
    u.row = uint16_t(cell / map_width);
    u.col = uint16_t(cell - u.row * map_width);
    // Needs the row and column set just above. Hull and turret draw separately, so they may differ
    // by up to two steps.
    u.facing = battle_pick_deploy_facing(slot);
    u.turret_facing = battle_pick_deploy_facing(slot);
    // A failed load is only logged; the unit still counts as placed.
    if (battle_view.unitgfx_load(slot, 0) == -1)
        log_errorf("Error opening file with unit graphics for type: %d", int(u.type));
    u.flags |= UNIT_VISIBLE;
    loop_services.sound_play_unit_random(slot, view_origin_col, view_origin_row);
    ++units_placed;
    if (to_place() <= 0) {
        selected_unit = battle_selected_unit = NO_UNIT;
    } else {
        // units_placed has already risen, so to_place() is the new length: 7, 8, 9 with two left
        // becomes 8, 9, and 8 is the next current unit.
        if (army_list)
            for (int32_t i = 0; i < to_place(); ++i) army_list[i] = army_list[i + 1];
        make_current_unit();
        strip_unit = NO_UNIT;
    }
    go_to_frame_end = 1;
    return true;
}

// Takes a placed unit off its start square and returns it to the queue; the zero check keeps
// units_placed from dropping below 0.
bool deploy_remove(int32_t unit) {
    if (unit < 0 || unit >= PLAYER_SLOTS || !in_use(unit) || units_placed == 0) return false;
    BattleUnit& u = battle_units[unit];
    if (u.army_index == ARMY_INDEX_NONE || (u.army_index & 0x8000) || !cell_on_map(u.cell)) return false;
    MapCell& c = map_cells[u.cell];
    if (!(c.cell_flags & CELL_START_SQUARE)) return false;
    // The units are erased while this one still holds its cell and slot. Backgrounds are saved and
    // units queued again only after it is cleared, so the redraw leaves it out.
    battle_view.render_erase_units();
    battle_view.render_restore_anim_slots();
    *layer_of(c, u) = 0;
    const uint16_t army = u.army_index;
    u.slot_id = 0;
    u.flags = 0;
    battle_view.render_save_anim_slots_bg();
    battle_view.render_save_units_bg();
    battle_view.render_queue_anim_slots(view_origin_col, view_origin_row);
    battle_view.render_queue_units(view_origin_col, view_origin_row);
    battle_view.render_draw_sorted();
    --units_placed;
    // The count has already dropped, so this index is the queue's new last entry. If all units had
    // been placed it is entry 0, and the unit becomes current again at once.
    if (army_list) army_list[to_place() - 1] = army;
    if (selected_unit == NO_UNIT) make_current_unit();
    strip_unit = NO_UNIT;
    go_to_frame_end = 1;
    return true;
}

// Each call flips the light once and sets the countdown for the next flip; it acts only when every
// unit of a non-empty deployment is placed.
void deploy_blink_start_button() {
    if (battle_stage != STAGE_DEPLOYMENT || deploy_unit_count == 0 || units_placed != deploy_unit_count)
        return;
    int32_t record = start_button_record();
    if (record < 0) return;
    panel_buttons[record].flags ^= BUTTON_LIT;
    pointer_cache_x = pointer_x;
    pointer_cache_y = pointer_y;
    int32_t cell = view_screen_to_cell(pointer_x, pointer_y, view_origin_row * map_width + view_origin_col);
    panel_buttons_dirty = 1;
    battle_view.panel_draw_bottom_bar(panel_subject.value, panel_subject.kind, cell, NO_UNIT);
    bar_marks |= 7;
    battle_view.panel_draw_unit_strip(NO_UNIT, NO_UNIT);
    bar_redraw_count = page_flipping_on ? 2 : 1;
    battle_view.panel_redraw_marked();
    slow_countdowns[BLINK_COUNTDOWN] = BLINK_TICKS;
}

// With nothing to deploy, the start button is pressed as if by the left mouse button. This only
// records the press and sets its countdown.
void deploy_press_start_if_empty() {
    if (battle_stage != STAGE_DEPLOYMENT || deploy_unit_count != 0) return;
    int32_t record = start_button_record();
    if (record < 0) return;
    panel_buttons[record].flags |= BUTTON_PRESSED;
    pressed_button = {record, MOUSE_LEFT, 0};
    slow_countdowns[PRESS_COUNTDOWN] = PRESS_TICKS;
}

void deploy_start_battle(const MissionRecord* mission) {
    const int32_t cells = map_width * map_height;
    // Sight is cleared and then built up again by the scans of the units in use. The other side's
    // visibility reads it, so that loop must come after the scans.
    for (int32_t i = 0; i < cells && i < MAP_CELL_CAPACITY; ++i) map_cells[i].seen_player = 0;
    for (int32_t s = 0; s < PLAYER_SLOTS; ++s) {
        if (!in_use(s)) continue;
        BattleUnit& u = battle_units[s];
        los_scan_window(s, u.sight, 1, 1);
        u.ap = u.ap_max;
        u.flags = (u.flags | UNIT_VISIBLE | UNIT_MAY_ACT) & ~UNIT_REACTION_SHOOTER;
    }
    for (int32_t s = PLAYER_SLOTS; s < BATTLE_UNIT_SLOTS; ++s) {
        if (!in_use(s)) continue;
        BattleUnit& u = battle_units[s];
        if (!cell_on_map(u.cell)) continue;
        const MapCell& c = map_cells[u.cell];
        bool seen = c.seen_player != 0 || ((u.class_bits & CLASS_FLYING) && c.seen_player_units != 0);
        u.flags = seen ? u.flags | UNIT_VISIBLE : u.flags & ~UNIT_VISIBLE;
    }
    los_commit_visibility();
    selected_unit = battle_selected_unit = 0;
    battle_units[0].flags |= UNIT_DONE;
    selection_changed = 1;
    // From here on the blink and the automatic press do nothing, as both require the deployment
    // stage.
    battle_stage = STAGE_ORDERS;
    selection_arrow_hidden = 0;
    // Also clears any lit or pressed state that the deployment left on these buttons.
    for (int32_t i = 0; i < PANEL_FIXED_BUTTONS && i < PANEL_BUTTON_SLOTS; ++i) panel_buttons[i].flags = 0;
    music_set_volume(war_map_music_volume);
    sound_set_effects_volume(war_map_sound_volume);
    if (mission) music_play(mission->music, START_MUSIC_FADE);
    loop_services.sound_play(sample_names[SAMPLE_BATTLE_START]);
    go_to_frame_end = 1;
}
