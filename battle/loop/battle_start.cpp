// The battle's start: a fresh set-up before the first turn (the army's units, the
// other side's units, the map's edge, the MissionStart events, the first unit to
// deploy), or the battle resumed from a battle state file, and the reload of the
// mission save offered after a defeat.
#include "battle/loop/battle_turns.h"

#include "battle/loop/deployment.h"
#include "battle/loop/panel_buttons.h"
#include "battle/loop/player_loop.h"

#include "ai/state/records.h"
#include "battle/command.h"
#include "battle/events.h"
#include "battle/map_state.h"
#include "battle/move_step.h"
#include "battle/movement.h"
#include "battle/reaction_fire.h"
#include "battle/redraw.h"
#include "battle/reinforcements.h"
#include "battle/sight.h"
#include "battle/state/ai_entries.h"
#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/stats.h"
#include "battle/units.h"
#include "battle/view_centre.h"
#include "battleview/render_core.h"
#include "battleview/view_setup.h"
#include "battleview/view_redraw.h"
#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/saves/resume.h"
#include "gamedata/saves/saves.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/keyboard.h"
#include "platform/log.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/sound_pos.h"
#include "platform/ui_box.h"
#include "platform/ui_help.h"

#include <algorithm>
#include <cstring>

namespace {

enum {
    ARMY_UNITS_PLACED_MAX = 48, // player slots 48 and 49 are the mission's special units
    EDGE_OBJECT_ROWS = 4,
    EDGE_TOP_ROWS = 8,
    EDGE_BOTTOM_ROWS = 14,
    LOWEST_HEIGHT = 0x7E,
    PANEL_BUTTONS_AT_START = 10,
    MOVEMENT_JUMP = 2,
    MUSIC_FADE_IN_MS = 6000,
    FADE_STEP = 4,
};

const int32_t SAVES_BY_DIFFICULTY[3] = {12, 10, 6};

// The checked army list: the deployment takes its units from it, and takes placed
// ones back into it, for the whole battle.
uint16_t deployment_list[ARMY_UNITS_PLACED_MAX];

bool in_use(int slot) {
    return battle_units[slot].slot_id != 0;
}

void reset_loop_state() {
    loop_state_reset();
    BattleLoopState& L = battle_loop;
    L = BattleLoopState{};
    L.show_start_text = 1;
    L.first_turn_start = 1;
    L.remembered_group = -1;
}

void reset_battle_records() {
    battle_reset_reinforcements();
    protected_unit_lost = 0;
    battle_stats = BattleStats{};
    for (Commander& c : commanders) c.battle_kills = 0;
    selected_group = -1;
    ai_player_group_count = 0;
    battle_ai.ai_reset(0);
    selection_arrow_hidden = 1;
}

} // namespace

void battle_set_view_limits() {
    const ViewGeometry& g = view_geometry;
    view_geometry.panel_x = uint32_t(std::max(screen_width - 640, 0) / 2);
    view_geometry.panel_y = g.view_height - 20;
    map_row_stride = map_width * MAP_CELL_SIZE;
    view_origin_max_col = map_width - int32_t(g.view_cols) - 1;
    view_origin_max_row = map_height - int32_t(g.view_rows) - 2;
}

namespace {

// The chosen army units in slots 0.. with their command data recorded, so that a
// unit placed later in the deployment gets it back.
void create_army_units(const uint16_t* unit_list, int count) {
    for (int i = 0; i < count; ++i) {
        battle_create_unit_from_army(i, unit_list[i], 0);
        battle_units[i].slot_id = uint8_t(i + 1);
    }
    for (int s = count; s < BATTLE_SIDE_SPLIT; ++s) battle_units[s].slot_id = 0;
    command_build_hierarchy();
    command_assignment_count = 0;
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        const BattleUnit& u = battle_units[s];
        if (!in_use(s) || (u.army_index & ARMY_INDEX_NONE)) continue;
        CommandAssignment& a = command_assignments[command_assignment_count++];
        a.army_index = u.army_index;
        a.command_level = u.command_level;
        a.command_mark = u.command_mark;
        for (int k = 0; k < 3; ++k) a.commanders[k] = u.commanders[k];
    }
}

void refresh_other_side_units() {
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) {
        if (!in_use(s)) continue;
        battle_init_unit_slot(s, -1);
        stats_update_unit(s);
    }
}

int32_t first_start_square() {
    const int32_t cells = map_width * map_height;
    for (int32_t i = 0; i < cells; ++i)
        if (map_cells[i].cell_flags & CELL_START_SQUARE) return i;
    return 0;
}

void prepare_cells() {
    const int32_t cells = map_width * map_height;
    for (int32_t i = 0; i < cells; ++i) {
        MapCell& c = map_cells[i];
        if (c.object_strength == 0) c.cell_flags &= ~CELL_ATTACKABLE;
        if (c.cell_flags & CELL_OBJECTIVE) c.marks |= CELL_EXPLORED;
    }
    const int32_t start = first_start_square();
    view_origin_col = map_width ? start % map_width : 0;
    view_origin_row = map_width ? start / map_width : 0;
    view_centre_on_cell(&view_origin_col, &view_origin_row);
}

// The rows along the map's top and bottom lie outside the battle: objects on the
// lowest ground of the first rows go, and the other side's units there are removed.
void clear_map_edge() {
    for (int32_t row = 0; row < map_height; ++row) {
        const bool outside = row < EDGE_TOP_ROWS || row >= map_height - EDGE_BOTTOM_ROWS;
        for (int32_t col = 0; col < map_width; ++col) {
            MapCell& c = map_cells[row * map_width + col];
            if (row < EDGE_OBJECT_ROWS && c.height == LOWEST_HEIGHT && (c.object & OBJECT_SPECIAL))
                c.object = 0;
            if (outside) c.marks |= CELL_BORDER;
        }
    }
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) {
        BattleUnit& u = battle_units[s];
        if (!in_use(s) || u.cell >= MAP_CELL_CAPACITY || !(map_cells[u.cell].marks & CELL_BORDER)) continue;
        // A cell still naming a removed unit would have it drawn and attacked.
        MapCell& c = map_cells[u.cell];
        if (c.ground_unit == u.slot_id) c.ground_unit = 0;
        if (c.air_unit == u.slot_id) c.air_unit = 0;
        u.slot_id = 0;
    }
}

// True when the war map was faded in for the events.
bool run_mission_start_events(const MissionRecord* mission, int count) {
    for (int s = 0; s < count; ++s) battle_units[s].slot_id = 1;
    const int32_t n = std::min<int32_t>(battle_event_count, BATTLE_EVENT_MAX);
    bool shown = false;
    for (int32_t i = 0; i < n; ++i) {
        if (battle_events[i].kind != BATTLE_EVENT_MISSION_START) continue;
        // The set-up blacked the screen: an event's text would be shown unseen.
        if (!shown) {
            battle_view.panel_present_frame(1);
            palette_fade_in(FADE_STEP, war_map_palette);
            shown = true;
        }
        event_run(&battle_events[i], mission->name, &view_origin_col, &view_origin_row, 1, EVENT_PHASE_ALL);
    }
    for (int32_t i = std::min<int32_t>(battle_event_count, BATTLE_EVENT_MAX) - 1; i >= 0; --i)
        if (battle_events[i].kind == BATTLE_EVENT_MISSION_START) event_remove(i);
    for (int s = 0; s < count; ++s) battle_units[s].slot_id = 0;
    return shown;
}

void show_explored_other_side() {
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s) {
        BattleUnit& u = battle_units[s];
        if (in_use(s) && u.cell < MAP_CELL_CAPACITY && (map_cells[u.cell].marks & CELL_EXPLORED))
            u.flags |= UNIT_VISIBLE;
    }
    los_commit_visibility();
    battle_view.view_redraw_full(view_origin_col, view_origin_row);
}

// The first unit to deploy: the first chosen one (its command data restored), or
// army record 0 in the first free player slot when none was chosen.
void create_first_deployment_unit(const uint16_t* unit_list, int count) {
    int slot = 0;
    if (count > 0) {
        battle_create_unit_from_army(0, unit_list[0], 1);
    } else {
        while (slot < ARMY_UNITS_PLACED_MAX && in_use(slot)) ++slot;
        if (slot < ARMY_UNITS_PLACED_MAX) battle_create_unit_from_army(slot, 0, 0);
    }
    units_placed = 0;
    deploy_unit_count = uint32_t(count);
    battle_loop.units_to_place = count;
    selected_unit = count > 0 ? 0 : -1;
    pointer_select_cursor(0);
    battle_draw_bottom_bar(selected_unit);
    battle_view.panel_present_frame(1);
    battle_view.panel_present_frame(1);
}

void discover_sound_sources() {
    const int32_t cells = map_width * map_height;
    for (int32_t i = 0; i < cells; ++i) {
        const MapCell& c = map_cells[i];
        if (!(c.cell_flags & CELL_START_SQUARE) && !(c.marks & CELL_EXPLORED)) continue;
        sound_discover_sources_a(i);
        sound_discover_sources_b(i);
    }
}

// The set-up's buttons: the bar's ten in their places, of which only the overview, the
// go-to list and the next unit work during the deployment; no button is pressed.
void set_up_panel_buttons() {
    panel_buttons_start(tutorial_mode != 0);
    panel_button_count = PANEL_BUTTONS_AT_START;
    for (int i = 0; i < PANEL_BUTTONS_AT_START; ++i) {
        const uint16_t l = panel_buttons[i].label;
        const bool works = l == LABEL_OVERVIEW || l == LABEL_GROUND_FIRST || l == LABEL_AIR_FIRST;
        panel_buttons[i].flags = works ? 0 : BUTTON_DISABLED;
    }
    panel_buttons_dirty = 1;
}

void enter_deployment() {
    battle_phase = 0;
    dirty_rect_count = 0;
    battle_stage = 2;
    key_set_mode(0);
    view_overlay_mode = 0;
    show_enemy_view = 0;
    show_all_units = 0;
    show_enemy_ap_bars = 0;
    set_up_panel_buttons();
    if (tutorial_mode) difficulty = 0;
    ai_player_revealed = 1;
    battle_turn = 0;
    battle_saves_left = tutorial_mode ? 0 : uint32_t(SAVES_BY_DIFFICULTY[std::clamp(difficulty, 0, 2)]);
    const int32_t n = std::min<int32_t>(battle_event_count, BATTLE_EVENT_MAX);
    for (int32_t i = 0; i < n; ++i) {
        const BattleEvent& e = battle_events[i];
        if (e.kind == BATTLE_EVENT_SEE_UNIT && e.target >= 0 && e.target < BATTLE_UNIT_SLOTS)
            battle_units[e.target].flags |= UNIT_SEE_UNIT_EVENT;
    }
    for (BattleUnit& u : battle_units) u.idle_turns = 0;
}

void cap_strengths() {
    for (int s = 0; s < BATTLE_UNIT_SLOTS; ++s) {
        BattleUnit& u = battle_units[s];
        if (!in_use(s)) continue;
        if (u.strength > u.strength_max) {
            u.strength = u.strength_max;
            u.strength_reserve = 0;
        }
        u.flags &= ~UNIT_DONE;
    }
}

uint32_t anim_skip() {
    return movement_type_current == MOVEMENT_JUMP ? 1 : 2;
}

} // namespace

void battle_start_fresh(uint16_t* unit_list, uint16_t unit_count, MissionRecord* mission) {
    const int count = std::min<int>(unit_count, ARMY_UNITS_PLACED_MAX);
    uint16_t* list = deployment_list;
    // The list is the campaign's: an index outside the army would build from beyond it.
    for (int i = 0; i < count; ++i) list[i] = unit_list[i] < ARMY_UNIT_COUNT ? unit_list[i] : 0;
    reset_loop_state();
    player_loop_reset();
    deploy_set_army_list(list);
    reset_battle_records();
    battle_set_view_limits();
    create_army_units(list, count);
    refresh_other_side_units();
    map_restore_mission_units();
    stats_scale_enemy_ranks();
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s) battle_units[s].slot_id = 0;
    for (AiSeenUnit& a : ai_seen_units) a.turns_left = 0;
    refresh_other_side_units();
    battle_ai.ai_form_groups(2);
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s)
        if (in_use(s)) los_scan_window(s, battle_units[s].sight, 1, SCAN_SIGHT);
    pointer_show();
    prepare_cells();
    clear_map_edge();
    battle_view.view_redraw_full(view_origin_col, view_origin_row);
    const bool shown = run_mission_start_events(mission, count);
    show_explored_other_side();
    create_first_deployment_unit(list, count);
    if (!shown) fade_in_pending = 1;
    discover_sound_sources();
    enter_deployment();
    battle_loop.origin_before_col = view_origin_col;
    battle_loop.origin_before_row = view_origin_row;
    if (save_file_exists("MAP.CNT") && !battle_resume_from("MAP.CNT")) {
        // Changed since the program flow checked it: kept aside, the battle starts afresh.
        save_keep_aside("MAP.CNT");
    } else if (battle_loop.resumed) {
        music_set_volume(war_map_music_volume);
        sound_set_effects_volume(war_map_sound_volume);
        music_play(mission->music, MUSIC_FADE_IN_MS);
    }
    battle_tutorial_pending = 0;
    cap_strengths();
}

bool battle_resume_from(const char* file) {
    int32_t sel = -1, col = 0, row = 0;
    if (save_read_battle(file, &sel, &col, &row) != 1) return false;
    battle_resume_apply(sel, col, row);
    return true;
}

void battle_resume_apply(int32_t sel, int32_t col, int32_t row) {
    BattleLoopState& L = battle_loop;
    view_origin_col = std::clamp(col, 0, std::max(view_origin_max_col, 0));
    view_origin_row = std::clamp(row, 0, std::max(view_origin_max_row, 0)) & ~1;
    const int32_t cells = map_width * map_height;
    for (int32_t i = 0; i < cells; ++i)
        map_cells[i].marks &= ~(CELL_IN_RANGE | CELL_IN_RANGE_ATTACK | CELL_TARGET_GROUND | CELL_TARGET_AIR);
    los_clear_target_marks();
    // A saved selection that names no player unit on the map gets no marks.
    const bool selectable = sel >= 0 && sel < BATTLE_SIDE_SPLIT && in_use(sel);
    selected_unit = selectable ? sel : -1;
    if (selectable) {
        los_scan_window(sel, battle_units[sel].weapon_range, 1, SCAN_ATTACK);
        path_clear_range_marks();
        path_compute_range(sel);
    }
    movement_type_current = movement_type_alliance;
    move_anim_skip = anim_skip();
    battle_stage = 0;
    discover_sound_sources();
    battle_view.view_redraw_full(view_origin_col, view_origin_row);
    selection_changed = 1;
    go_to_frame_end = 1;
    selection_arrow_hidden = 0;
    for (int i = 0; i < PANEL_BUTTONS_AT_START; ++i) panel_buttons[i].flags = 0;
    mission_state_restored = 1;
    L.first_turn_start = 0;
    L.resumed = 1;
}

void battle_offer_reload() {
    if (!battle_over || battle_result != 0 || !save_file_exists("MISSION.SAV")) return;
    pointer_select_cursor(0);
    battle_view.panel_present_frame(1);
    char text[MESSAGE_TEXT_SIZE];
    if (archive_load_text("MSG0021", text, sizeof text, -1) < 0) return;
    if (ui_message_box(text, frame_texture, 0, 0, BOX_QUESTION, -1, nullptr, nullptr) != 1) return;
    if (!battle_resume_from("MISSION.SAV")) return;
    // The save holds neither: a defeat in reaction fire would leave its phase and shooters.
    battle_phase = 0;
    reaction_fire_count = 0;
    battle_over = 0;
    protected_unit_lost = 0;
    cap_strengths();
}
