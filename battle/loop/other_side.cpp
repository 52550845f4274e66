#include "battle/loop/other_side.h"

#include "ai/state/records.h"
#include "ai/work.h"
#include "battle/abilities.h"
#include "battle/attack.h"
#include "battle/combat.h"
#include "battle/combat_sounds.h"
#include "battle/events.h"
#include "battle/losses.h"
#include "battle/loop/actions.h"
#include "battle/loop/battle_turns.h"
#include "battle/loop/frame_end.h"
#include "battle/loop/loop_state.h"
#include "battle/move_step.h"
#include "battle/movement.h"
#include "battle/reaction_fire.h"
#include "battle/redraw.h"
#include "battle/sight.h"
#include "battle/state/ai_entries.h"
#include "battle/state/bar_link.h"
#include "battle/state/battle_state.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/stats.h"
#include "battle/view_centre.h"
#include "battleview/bar_state.h"
#include "battleview/render_anims.h"
#include "battleview/view_redraw.h"
#include "battleview/view_setup.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/mission.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/keyboard.h"
#include "platform/log.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/sound.h"
#include "platform/sound_pos.h"
#include "platform/tick.h"
#include "platform/ui_box.h"

#include <algorithm>
#include <cstring>

namespace {

enum : uint32_t {
    PHASE_NEW_TURN = 0,
    PHASE_REACTION_FIRE = 1, // the other side answers a move of the player
    PHASE_AFTER_PLAYER_FIRE = 4,
};

enum {
    STEP_COUNTDOWN = 1,  // the running actions' steps
    CYCLE_COUNTDOWN = 3, // colour cycling
    CYCLE_TICKS = 8,
    AMBIENCE_TICKS = 10,
    SAMPLE_REACTION_FIRE = 23,
    SELECTION_ARROW_SLOT = 0,
    ENTRENCH_LIMIT = 2,
    ENTRENCH_LIMIT_PASS_A = 6,
    TYPE_STRENGTH_DOUBLES = 0x04, // UnitType.combat_flags
    ANSWER_CELL = 2,              // answer bytes 2-5
    ABILITY_KEEPS_PICTURE = 13,   // the morph of this ability kind leaves its last frame on the unit
};

bool in_use(int slot) {
    return slot >= 0 && slot < BATTLE_UNIT_SLOTS && battle_units[slot].slot_id != 0;
}
bool valid_cell(int32_t cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}
bool player_sees(int32_t cell) {
    return valid_cell(cell) && map_cells[cell].seen_player != 0;
}
bool other_side_sees(const BattleUnit& u) {
    return valid_cell(u.cell) && map_cells[u.cell].seen_enemy != 0;
}
const UnitType& type_of(int slot) {
    return battle_unit_type(battle_units[slot]);
}
bool group_seen(const BattleUnit& u) {
    return u.ai_group < AI_GROUP_SLOTS && (ai_player_groups[u.ai_group].flags & PLAYER_GROUP_SEEN_AT_START);
}

template <class F> void for_player_units(F f) {
    for (int s = 0; s < BATTLE_SIDE_SPLIT; ++s)
        if (in_use(s)) f(s, battle_units[s]);
}
template <class F> void for_enemy_units(F f) {
    for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s)
        if (in_use(s)) f(s, battle_units[s]);
}

void set_visible(BattleUnit& u, bool seen) {
    if (seen)
        u.flags |= UNIT_VISIBLE;
    else
        u.flags &= ~UNIT_VISIBLE;
}

// --- The start of a run ----------------------------------------------------------

void put_bar(const uint8_t* picture) {
    std::memcpy(bar_background, picture, BAR_SIZE);
    std::memcpy(bar_picture, picture, BAR_SIZE);
}

void show_the_other_sides_bar() {
    static uint8_t picture[BAR_SIZE];
    if (archive_load_common("LISTA_1.LZ", picture, sizeof picture) == int32_t(sizeof picture))
        put_bar(picture);
    else
        log_error("Error opening file LISTA_1.LZ !!!!\n");
    battle_view.hud_animate_radar(0);
    bar_marks = BAR_MARK_ALL;
    battle_view.panel_redraw_whole_bar();
}

void hand_the_view_to_the_other_side() {
    view_overlay_mode = 0;
    for_player_units([](int, BattleUnit& u) { u.flags |= UNIT_MAY_ACT; });
    los_clear_target_marks();
    path_clear_range_marks();
    anim_slots[SELECTION_ARROW_SLOT].flags &= static_cast<uint8_t>(~SLOT_VISIBLE);
    loop_set_cursor(CURSOR_BUSY);
    show_the_other_sides_bar();
}

void start_the_other_sides_turn() {
    for_enemy_units([](int s, BattleUnit& u) {
        u.flags &= ~(UNIT_HEALING | UNIT_REACTION_SHOOTER);
        u.ap = static_cast<uint8_t>(u.ap_max > u.ap_penalty ? u.ap_max - u.ap_penalty : 0);
        u.ap_penalty = 0;
        u.flags |= UNIT_MAY_ACT;
        if (u.flags & UNIT_STUNNED)
            u.ap = 0;
        else
            u.morale = static_cast<uint8_t>(std::min(100, u.morale + battle_calc_morale_regain(s)));
        if (type_of(s).combat_flags & TYPE_STRENGTH_DOUBLES) {
            u.strength = static_cast<uint8_t>(std::min(u.strength * 2, int{u.strength_max}));
            battle_draw_unit(s, view_origin_col, view_origin_row, 0);
        }
        set_visible(u, player_sees(u.cell));
    });
}

// A unit that kept all its points, on the ground and off a bridge, digs in one level
// each time its countdown has run out.
void entrench(int s, BattleUnit& u) {
    const bool eligible = !(u.class_bits & CLASS_FLYING) && u.ap == u.ap_max && valid_cell(u.cell) &&
                          (map_cells[u.cell].object & OBJECT_CLASS_MASK) != OBJECT_BRIDGE;
    if (!eligible) return;
    if (u.entrench_countdown > 0) {
        --u.entrench_countdown;
        return;
    }
    const int limit = (u.class_bits & CLASS_PASS_A) ? ENTRENCH_LIMIT_PASS_A : ENTRENCH_LIMIT;
    if (u.entrenchment < limit) ++u.entrenchment;
    const int delay = type_of(s).entrench_delay;
    u.entrench_countdown = static_cast<uint8_t>(delay > 0 ? delay - 1 : 0);
}

void end_the_players_turn() {
    for_player_units([](int s, BattleUnit& u) {
        u.flags &= ~(UNIT_STUNNED | UNIT_IN_ENEMY_SIGHT | UNIT_SUPPRESSED);
        u.idle_turns = static_cast<uint16_t>(u.ap == u.ap_max ? u.idle_turns + 1 : 0);
        entrench(s, u);
        AiSeenUnit& seen = ai_seen_units[s];
        if (!other_side_sees(u)) {
            if (u.seen_by_enemy > 0) --u.seen_by_enemy;
            if (seen.turns_left > 0) --seen.turns_left;
        } else {
            u.seen_by_enemy = ENEMY_KNOWS_TURNS;
            u.flags |= UNIT_IN_ENEMY_SIGHT;
            seen.cell = u.cell;
            seen.turns_left = AI_SEEN_TURNS;
        }
    });
}

void arm_the_listed_shooters() {
    combat_sounds.sound_play(sample_names[SAMPLE_REACTION_FIRE]);
    for_enemy_units([](int, BattleUnit& u) { u.flags &= ~UNIT_MAY_ACT; });
    // The list comes from a save file as well: never past its room or the table.
    const uint32_t n = std::min<uint32_t>(reaction_fire_count, REACTION_FIRE_ROOM);
    for (uint32_t i = 0; i < n; ++i)
        if (reaction_fire_shooters[i] < BATTLE_UNIT_SLOTS)
            battle_units[reaction_fire_shooters[i]].flags |= UNIT_REACTION_SHOOTER | UNIT_MAY_ACT;
}

void free_the_other_side_again() {
    for_enemy_units([](int, BattleUnit& u) {
        u.flags &= ~UNIT_REACTION_SHOOTER;
        u.flags |= UNIT_MAY_ACT;
    });
}

void clear_the_run(OtherSideRun* r) {
    busy = 0;
    r->done = 0;
    r->action = OTHER_ACTION_NONE;
    r->asks = 0;
    r->ability_pending = 0;
    actions_reset();
}

void tell_the_ai_what_it_knows() {
    battle_ai.ai_form_groups(1);
    for_player_units([](int, BattleUnit& u) {
        if (u.seen_by_enemy == 0) return;
        u.flags |= UNIT_IN_ENEMY_SIGHT;
        if (u.ai_group < AI_GROUP_SLOTS) ai_player_groups[u.ai_group].flags |= PLAYER_GROUP_SEEN_AT_START;
    });
    battle_ai.ai_update_player_groups(player_spotted);
}

// --- Asking the AI and carrying its answer out --------------------------------------

void end_battle(int32_t result) {
    battle_over = 1;
    battle_result = result;
}

void finish_the_run(OtherSideRun* r) {
    r->done = 1;
    battle_phase = battle_phase == PHASE_REACTION_FIRE ? PHASE_AFTER_PLAYER_FIRE : PHASE_NEW_TURN;
}

// The SeeUnit events whose unit the player sees, in index order. A fired event is
// removed afterwards, the last first, so that the earlier indexes stay right; one
// that asks for the view stops the rest and draws it. True when one fired or asked.
bool run_see_unit_events(OtherSideRun* r) {
    int fired[BATTLE_EVENT_MAX];
    int n = 0;
    bool stopped = false;
    const int count = std::clamp<int32_t>(battle_event_count, 0, BATTLE_EVENT_MAX);
    for (int i = 0; i < count; ++i) {
        BattleEvent& e = battle_events[i];
        if (e.kind != BATTLE_EVENT_SEE_UNIT || !in_use(e.target)) continue;
        BattleUnit& u = battle_units[e.target];
        if (!(u.flags & UNIT_VISIBLE)) continue;
        const int32_t result = event_run(&e, mission_record.name, &view_origin_col, &view_origin_row, 0, 1);
        if (result == EVENT_RAN) {
            u.flags &= ~UNIT_SEE_UNIT_EVENT;
            fired[n++] = i;
            los_commit_visibility();
            move_interrupted = 1;
        } else if (result == EVENT_MOVE_VIEW) {
            r->full_redraw = 1;
            stopped = true;
            break;
        }
    }
    for (int k = n - 1; k >= 0; --k) event_remove(fired[k]);
    return stopped || n > 0;
}

void start_attack(OtherSideRun* r, int attacker, int target) {
    BattleUnit& a = battle_units[attacker];
    if (a.ap < a.ap_attack) {
        a.ap = 0;
        return;
    }
    action_start_attack(attacker, ATTACK_KIND_UNIT, target);
    busy = 1;
    r->action = OTHER_ACTION_ATTACK;
    const BattleUnit& t = battle_units[target];
    view_origin_for_move(t.cell, a.cell, &view_origin_col, &view_origin_row);
    if (t.class_bits & CLASS_FLYING) view_row_back(0, &view_origin_row);
}

void start_move(OtherSideRun* r, int mover, const uint8_t* answer) {
    uint32_t cell;
    std::memcpy(&cell, answer + ANSWER_CELL, sizeof cell);
    path_clear_range_marks();
    path_compute_range(mover);
    // The cell is the AI's word: one off the map is no destination.
    if (cell >= uint32_t{MAP_CELL_CAPACITY} || !valid_cell(int32_t(cell)) ||
        !action_start_move(mover, int32_t(cell))) {
        ai_list_drop(mover);
        return;
    }
    busy = 1;
    r->action = OTHER_ACTION_MOVE;
    r->move_cut = 0;
    const BattleUnit& u = battle_units[mover];
    if (player_sees(u.cell)) {
        view_origin_for_move(u.cell, int32_t(cell), &view_origin_col, &view_origin_row);
        r->full_redraw = 1;
    }
}

void start_ability(OtherSideRun* r, int unit) {
    BattleUnit& u = battle_units[unit];
    const UnitType& t = type_of(unit);
    acting_unit = unit;
    if (t.morph_frames != 0) {
        const bool keeps_picture = t.ability == ABILITY_KEEPS_PICTURE;
        if (keeps_picture) u.facing = 0;
        u.facing = static_cast<uint8_t>(u.facing & ~1u);
        action_start_morph(unit, 1, keeps_picture ? 1 : 0);
    }
    sound_play_unit_c(unit, view_origin_col, view_origin_row);
    r->ability_pending = 1;
    busy = 1;
    r->action = OTHER_ACTION_ABILITY;
    if (player_sees(u.cell)) {
        int32_t col = u.col, row = u.row;
        view_centre_on_cell(&col, &row);
        view_origin_col = col;
        view_origin_row = row;
        r->full_redraw = 1;
    }
}

// The take-off of a ground unit that can fly: it becomes its flying type in the air
// layer, 120 rows up, and rises from there.
void take_off(int unit) {
    BattleUnit& u = battle_units[unit];
    const UnitType& t = type_of(unit);
    // The flying type would be read past the type table: the unit stays as it is.
    if (t.ability_param_b >= UNIT_TYPE_COUNT) {
        log_errorf("Unit %d takes off as type %d outside the table", unit, int(t.ability_param_b));
        busy = 0;
        return;
    }
    battle_ai.ai_clear_reach_list(unit);
    if (valid_cell(u.cell)) {
        map_cells[u.cell].ground_unit = 0;
        map_cells[u.cell].air_unit = static_cast<uint8_t>(unit + 1);
    }
    los_scan_window(unit, u.sight, -1, SCAN_SIGHT);
    u.ap = static_cast<uint8_t>(u.ap > t.ability_ap ? u.ap - t.ability_ap : 0);
    u.type = t.ability_param_b;
    battle_copy_type_values(unit, u.type);
    stats_update_unit(unit);
    u.drawn_offset = FLYING_LIFT_ROWS * int32_t(view_geometry.view_pitch);
    u.flags |= UNIT_AIRBORNE;
    los_scan_window(unit, u.sight, 1, SCAN_SIGHT);
    action_start_take_off(unit);
}

void land(int unit) {
    BattleUnit& u = battle_units[unit];
    battle_ai.ai_clear_reach_list(unit);
    u.drawn_offset = 0;
    u.flags |= UNIT_AIRBORNE;
    action_start_landing(unit);
}

// The ability that waited for its morph: a take-off or landing plays on, any other
// is carried out by the running actions.
void carry_out_pending_ability(OtherSideRun* r) {
    r->ability_pending = 0;
    const int unit = acting_unit;
    switch (type_of(unit).ability) {
    case ABILITY_TAKE_OFF: take_off(unit); break;
    case ABILITY_LAND: land(unit); break;
    default: action_request_ability(unit); break;
    }
}

void carry_out(OtherSideRun* r, int32_t answer) {
    const uint8_t unit = r->answer[0];
    // The buffer is the AI's: a unit it names must be one of the other side's on the map.
    const bool actor = unit >= BATTLE_SIDE_SPLIT && in_use(unit);
    switch (answer) {
    case AI_FINISHED: finish_the_run(r); break;
    case AI_ATTACK:
        if (actor && in_use(r->answer[1])) start_attack(r, unit, r->answer[1]);
        break;
    case AI_MOVE:
        if (actor) start_move(r, unit, r->answer);
        break;
    case AI_HEAL:
        if (actor) battle_heal_unit(unit, view_origin_col, view_origin_row);
        break;
    case AI_ABILITY:
        if (actor) start_ability(r, unit);
        break;
    default: break;
    }
    r->full_redraw = 1;
}

int32_t ask_once(OtherSideRun* r) {
    if (battle_phase == PHASE_REACTION_FIRE)
        return battle_ai.ai_pick_reaction_shooter(r->answer, int32_t(reaction_fire_target));
    for_enemy_units([](int, BattleUnit& u) {
        if (u.ap > u.ap_max) u.ap = 0;
    });
    return battle_ai.ai_run_group_step(r->answer, &r->current_group);
}

// Asks until the AI decides: at most 64 times this frame and 20000 this run.
void ask_the_ai(OtherSideRun* r) {
    for (int asked = 0; asked < AI_ASKS_PER_FRAME; ++asked) {
        if (r->asks >= AI_ASKS_PER_RUN) {
            log_error("The other side decided nothing in 20000 asks: its run ends");
            carry_out(r, AI_FINISHED);
            return;
        }
        ++r->asks;
        const int32_t answer = ask_once(r);
        if (answer != AI_UNDECIDED) {
            carry_out(r, answer);
            return;
        }
    }
}

void when_no_action_runs(OtherSideRun* r) {
    if (key_unit_lost) {
        end_battle(BATTLE_RESULT_KEY_UNIT_LOST);
        return;
    }
    run_see_unit_events(r);
    if (r->full_redraw) return;
    for_player_units([](int, BattleUnit& u) {
        if (other_side_sees(u)) u.flags |= UNIT_IN_ENEMY_SIGHT;
    });
    ask_the_ai(r);
}

// --- What runs ------------------------------------------------------------------------

// After an action of the other side has ended.
void action_ended(OtherSideRun* r) {
    const int unit = acting_unit;
    if (r->action == OTHER_ACTION_ATTACK) {
        for (int s = BATTLE_SIDE_SPLIT; s < BATTLE_UNIT_SLOTS; ++s)
            set_visible(battle_units[s], player_sees(battle_units[s].cell));
    }
    if (r->action == OTHER_ACTION_MOVE && unit >= BATTLE_SIDE_SPLIT && unit < BATTLE_UNIT_SLOTS) {
        const bool cut_short = action_step < path_steps || r->move_cut;
        if (cut_short) {
            bool listed = false;
            for (int i = 0; i < ai_action_count; ++i) listed = listed || ai_action_list[i] == unit;
            if (!listed) ai_list_put_back(unit);
        }
        if (cut_short || type_of(unit).ability == ABILITY_PORTAL_MOVE) other_side_update_knowledge();
        // The move entered the player's sight where his units may fire: his turn.
        if (battle_phase == PHASE_REACTION_FIRE && r->phase != PHASE_REACTION_FIRE) r->done = 1;
    }
    r->action = OTHER_ACTION_NONE;
}

// The start of a step of the other side's move: a step out of the player's fog into
// his sight first brings the view to the move (the step then runs in a later frame);
// the mover shows while the player sees the cell it leaves.
bool ready_for_the_step(OtherSideRun* r) {
    const int32_t i = action_step;
    if (i < 0 || i >= path_steps || path_steps >= PATH_MAX_CELLS) return true;
    const int32_t from = path_cells[i], to = path_cells[i + 1];
    if (!player_sees(from) && player_sees(to)) {
        int32_t col = view_origin_col, row = view_origin_row;
        view_origin_for_move(from, path_cells[path_steps], &col, &row);
        if (col != view_origin_col || row != view_origin_row) {
            view_origin_col = col;
            view_origin_row = row;
            r->full_redraw = 1;
            return false;
        }
    }
    BattleUnit& u = battle_units[acting_unit];
    const MapCell& c = map_cells[from];
    set_visible(u, c.seen_player != 0 || ((u.class_bits & CLASS_FLYING) && c.seen_player_units != 0));
    return true;
}

// A mover that a SeeUnit event waits for runs the events when it arrives where the
// player sees it; one that fired, or asked for the view, ends the move on that cell
// (the next step finds the path's end and pays up to here).
void events_on_arrival(OtherSideRun* r, int32_t step_before) {
    if (r->action != OTHER_ACTION_MOVE || !busy || action_step == step_before ||
        move_anim_state != MOVE_START)
        return;
    BattleUnit& u = battle_units[acting_unit];
    if (!(u.flags & UNIT_SEE_UNIT_EVENT) || !player_sees(u.cell)) return;
    u.flags |= UNIT_VISIBLE;
    if (!run_see_unit_events(r)) return;
    path_steps = action_step;
    r->move_cut = 1;
}

void advance_what_runs(OtherSideRun* r) {
    if (r->reinforcement.state != REINFORCEMENT_IDLE) {
        if (battle_advance_reinforcements(&r->reinforcement, &view_origin_col, &view_origin_row) &
            REINFORCEMENT_REDRAW_VIEW)
            r->full_redraw = 1;
        if (r->reinforcement.state == REINFORCEMENT_IDLE) busy = 0;
        return;
    }
    if (r->action == OTHER_ACTION_NONE) return;
    if (r->action == OTHER_ACTION_MOVE && move_anim_state == MOVE_START && !ready_for_the_step(r)) return;
    const int32_t step_before = action_step;
    actions_step();
    events_on_arrival(r, step_before);
    if (r->ability_pending && morph_state == 0) carry_out_pending_ability(r);
    if (!busy) action_ended(r);
}

// The idle part of the player's frame, with the acting unit of this side as the one
// whose neighbourhood a moving redraw covers; then the screenshot keys and the radar.
void idle_part() {
    const int32_t selected = selected_unit;
    const uint8_t frame_end_due = go_to_frame_end;
    selected_unit = acting_unit;
    go_to_frame_end = 0;
    // This side's frames have no frame end to count the slots shown, and the idle part
    // redraws only counted ones: a one-shot animation that a full redraw here drew (a
    // reinforcement's portal) would never be restored nor freed, and the sequence
    // waiting for it would hold the run for ever.
    visible_slot_count = anim_mark_visible_slots(view_origin_col, view_origin_row);
    frame_idle_part();
    selected_unit = selected;
    go_to_frame_end = frame_end_due;
    ui_poll_screenshot_keys(true);
    battle_view.hud_animate_radar(1);
}

// The frame ends once the battle or the run is over or the whole view is to be drawn.
bool frame_ends(const OtherSideRun* r) {
    return battle_over || r->done || r->full_redraw;
}

// A view drawn anew goes to the screen whole: the first at once, any later one at the
// start of the next frame. Only changed rectangles would leave the screen showing
// the old view (and the units where it had them) wherever nothing changed since.
void redraw_whole_view(OtherSideRun* r) {
    view_redraw_full(view_origin_col, view_origin_row);
    if (r->first_frame)
        battle_view.panel_present_frame(1);
    else
        r->present_whole = 1;
    battle_mark_seen_unit_types();
    r->first_frame = 0;
    r->full_redraw = 0;
}

} // namespace

void other_side_update_knowledge() {
    for_player_units([](int, BattleUnit& u) {
        if (!other_side_sees(u)) return;
        u.seen_by_enemy = ENEMY_KNOWS_TURNS;
        if (!group_seen(u)) ai_player_revealed = 1;
        if (!(u.flags & UNIT_SPOTTED)) {
            u.flags |= UNIT_SPOTTED;
            player_spotted = 1;
        }
    });
}

void other_side_begin_run(OtherSideRun* r) {
    hand_the_view_to_the_other_side();
    if (battle_phase == PHASE_NEW_TURN) {
        start_the_other_sides_turn();
        end_the_players_turn();
    } else if (battle_phase == PHASE_REACTION_FIRE) {
        arm_the_listed_shooters();
    } else if (battle_phase == PHASE_AFTER_PLAYER_FIRE) {
        free_the_other_side_again();
    }
    clear_the_run(r);
    r->phase = int32_t(battle_phase);
    tell_the_ai_what_it_knows();
    r->reinforcement = ReinforcementSequence{};
    if (battle_phase == PHASE_REACTION_FIRE) {
        battle_ai.ai_start_reaction_fire();
    } else {
        if (battle_start_reinforcements(&r->reinforcement)) busy = 1;
        r->current_group = -1;
        battle_ai.ai_plan_enemy_turn();
        battle_ai.ai_build_threat_masks();
    }
    player_spotted = 0;
    r->first_frame = 1;
    redraw_whole_view(r);
}

int32_t other_side_frame(OtherSideRun* r) {
    if (r->present_whole) {
        battle_view.panel_present_frame(1);
        r->present_whole = 0;
    }
    for_player_units([](int, BattleUnit& u) {
        if (u.seen_by_enemy > 0) u.flags |= UNIT_IN_ENEMY_SIGHT;
    });
    if (slow_countdowns[CYCLE_COUNTDOWN] == 0) {
        palette_cycle_colours(war_map_palette);
        slow_countdowns[CYCLE_COUNTDOWN] = CYCLE_TICKS;
    }
    if (protected_unit_lost) end_battle(BATTLE_RESULT_LOST);
    if (wait_countdown == 0) {
        sound_play_random_ambience(view_origin_col, view_origin_row);
        wait_countdown = AMBIENCE_TICKS;
    }
    music_poll_cd();
    // Each step may end the frame; what would follow it (a step drawn, changed
    // rectangles presented) waits for the whole view drawn anew.
    if (!busy && !battle_over) when_no_action_runs(r);
    key_queue_clear();
    if (!frame_ends(r) && slow_countdowns[STEP_COUNTDOWN] == 0) advance_what_runs(r);
    if (!frame_ends(r)) idle_part();
    if (frame_ends(r)) redraw_whole_view(r);
    return battle_over || r->done ? 0 : 1;
}

void other_side_end_run() {
    battle_lower_reinforcement_cooldowns();
    for (int i = 0; i < map_width * map_height && i < MAP_CELL_CAPACITY; ++i)
        if (map_cells[i].seen_player_units != 0 && map_cells[i].air_unit == 0)
            map_cells[i].seen_player_units = 0;
    for_player_units([](int s, BattleUnit& u) {
        los_scan_window(s, u.sight, 1, SCAN_SIGHT);
        los_scan_window(s, u.sight, -1, SCAN_SIGHT);
    });
    los_commit_visibility();
    const InterfacePicture& clean = interface_pictures[PIC_LISTA_0];
    if (clean.data && clean.size == BAR_SIZE) put_bar(clean.data);
    bar_marks = BAR_MARK_ALL;
    battle_view.panel_redraw_whole_bar();
}

void battle_run_other_side() {
    static OtherSideRun run;
    run = OtherSideRun{};
    other_side_begin_run(&run);
    while (other_side_frame(&run)) host_yield();
    if (run.present_whole) battle_view.panel_present_frame(1);
    other_side_end_run();
}
