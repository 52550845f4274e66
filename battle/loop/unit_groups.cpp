/*
 * Keeps the membership of the chosen group and carries out its move order one member at a time.
 * Clicking a player's unit changes its membership, while clicking a cell without one records a
 * pending order. group_order_step takes that order up while nothing moves: it measures the
 * members' distances afresh, sorts them and starts the first move that succeeds. The order stays
 * pending until a call finds no member able to move, or the group has been dropped.
 */
#include "battle/loop/unit_groups.h"

#include "battle/grid.h"
#include "battle/loop/actions.h"
#include "battle/loop/loop_services.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/panel_buttons.h"
#include "battle/move_step.h"
#include "battle/movement.h"
#include "battle/state/bar_link.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battle/view_centre.h"
#include "gamedata/loaders.h"
#include "platform/keyboard.h"

#include <algorithm>
#include <cstdio>

GroupOrderEntry group_attack_order[GROUP_ORDER_ROOM];
int32_t group_attack_order_count = 0;
GroupOrder group_order = {0, 0, 1};

namespace {

// A slot_id of zero marks a free slot; battle_remove_destroyed_unit writes that zero.
bool in_use(int32_t slot) {
    return battle_units[slot].slot_id != 0;
}

// Map cells hold a unit as its slot plus one, with 0 for an empty level, so reference 1 is slot 0.
// A reference beyond the player's slots gives NO_UNIT, which makes an enemy look like an empty
// level to group_click.
int32_t player_unit(uint8_t ref) {
    return ref >= 1 && ref <= BATTLE_SIDE_SPLIT ? ref - 1 : NO_UNIT;
}

// The group text is a language file's line: only its first "%d" takes the number
// ("%%" is a percent sign), so a line with other conversions cannot read stray
// arguments.
void format_group_text(char* out, int32_t size, const char* format, int32_t n) {
    char number[12];
    std::snprintf(number, sizeof number, "%d", int(n));
    int32_t used = 0;
    bool numbered = false;
    auto put = [&](char c) {
        // One byte is kept back for the terminator, so a long text is cut short instead of running
        // past the buffer.
        if (used < size - 1) out[used++] = c;
    };
    for (const char* p = format; *p; ++p) {
        // With n = 3, "Group %d, 100%% %d" becomes "Group 3, 100% %d": the second "%d" is copied
        // as plain characters.
        if (p[0] == '%' && p[1] == '%') {
            put('%');
            ++p;
        } else if (p[0] == '%' && p[1] == 'd' && !numbered) {
            for (const char* q = number; *q; ++q) put(*q);
            numbered = true;
            ++p;
        } else {
            put(*p);
        }
    }
    out[used] = 0;
}

void select_member(int32_t slot) {
    selected_unit = battle_selected_unit = slot;
    selection_changed = 1;
    panel_refresh();
}

} // namespace

int32_t battle_compare_by_key(const GroupOrderEntry& a, const GroupOrderEntry& b) {
    // Subtracting as unsigned avoids signed overflow. Distances 5 and 9 give -4, so the nearer
    // unit sorts first.
    return int32_t(uint32_t(a.distance) - uint32_t(b.distance));
}

void group_choose(int32_t n) {
    go_to_frame_end = 1;
    if (n == selected_group) {
        selected_group = GROUP_NONE;
        return;
    }
    selected_group = n;
    format_group_text(group_notice_text, GROUP_NOTICE_SIZE, other_texts[OTHER_TEXT_GROUP], n);
    // Only the first member in slot order is centred on and selected. A group without members is
    // still chosen, but the view and the selection stay as they were.
    for (int32_t s = 0; s < BATTLE_SIDE_SPLIT; ++s) {
        const BattleUnit& u = battle_units[s];
        if (!in_use(s) || u.group != n) continue;
        int32_t col = u.col, row = u.row;
        view_centre_on_cell(&col, &row);
        // Compared before the origin is overwritten below, since only a changed origin asks for
        // the full redraw.
        if (col != view_origin_col || row != view_origin_row) redraw_kind = REDRAW_FULL;
        view_origin_col = col;
        view_origin_row = row;
        selected_unit = battle_selected_unit = s;
        loop_services.sound_play_unit_random(s, view_origin_col, view_origin_row);
        selection_changed = 1;
        break;
    }
}

void group_take_all() {
    for (int32_t s = 0; s < BATTLE_SIDE_SPLIT; ++s)
        if (in_use(s)) battle_units[s].group = int8_t(selected_group);
    go_to_frame_end = 1;
}

void group_cancel() {
    selected_group = GROUP_NONE;
    go_to_frame_end = 1;
}

bool group_click(int32_t cell) {
    if (cell <= 0 || cell >= map_width * map_height || cell >= MAP_CELL_CAPACITY) return false;
    const MapCell& c = map_cells[cell];
    int32_t ground = player_unit(c.ground_unit), air = player_unit(c.air_unit);
    // Shift prefers the air unit and a plain click the ground unit; either falls back to the other
    // level when the preferred one holds no player's unit.
    int32_t unit = shift_held ? (air != NO_UNIT ? air : ground) : (ground != NO_UNIT ? ground : air);
    if (unit != NO_UNIT) {
        BattleUnit& u = battle_units[unit];
        // A member of another group changes over at once: with group 2 chosen, a unit of group 5
        // becomes 2, and a second click makes it GROUP_NONE.
        u.group = u.group == selected_group ? int8_t(GROUP_NONE) : int8_t(selected_group);
        u.flags |= UNIT_REDRAW;
        go_to_frame_end = 1;
        return true;
    }
    key_clear_pressed(KEYN_ESC);
    // Replaces an order that is still pending, so the last click counts.
    group_order = {1, cell, alt_held ? 2 : 1};
    return false;
}

void group_order_step() {
    if (!group_order.pending || move_anim_state != 0 || portal_move_state != 0) return;
    loop_set_cursor(CURSOR_BUSY);
    busy = 0;
    go_to_frame_end = 1;
    // Dropping the group between two moves ends its order here; a move already started is not
    // touched.
    if (selected_group == GROUP_NONE) {
        group_order.pending = 0;
        return;
    }
    group_attack_order_count = 0;
    // The list is rebuilt on each step because the previous move changed a member's distance.
    for (int32_t s = 0; s < BATTLE_SIDE_SPLIT && group_attack_order_count < GROUP_ORDER_ROOM; ++s) {
        const BattleUnit& u = battle_units[s];
        if (!in_use(s) || u.group != selected_group) continue;
        group_attack_order[group_attack_order_count++] = {s,
                                                          path_measure_distance(u.cell, group_order.target)};
    }
    // Equal distances keep the slots' order.
    std::stable_sort(
        group_attack_order, group_attack_order + group_attack_order_count,
        [](const GroupOrderEntry& a, const GroupOrderEntry& b) { return battle_compare_by_key(a, b) < 0; });
    for (int32_t i = 0; i < group_attack_order_count; ++i) {
        int32_t s = group_attack_order[i].slot;
        // The member is selected before its path is known, so when none can move the last one in
        // the list stays selected.
        if (s != selected_unit) select_member(s);
        int32_t to = path_step_toward_cell(group_order.target, s, s, group_order.mode);
        if (to <= 0) continue;
        int32_t col = view_origin_col, row = view_origin_row;
        const BattleUnit& u = battle_units[s];
        if (!action_start_move(s, to)) continue;
        view_origin_for_move(u.cell, to, &col, &row);
        if (u.class_bits & CLASS_FLYING) view_row_back(0, &row);
        if (col != view_origin_col || row != view_origin_row) redraw_kind = REDRAW_FULL;
        view_origin_col = col;
        view_origin_row = row;
        busy = 1;
        // One move is started per call. The order is left pending, so the next member gets its
        // turn once this move has ended.
        return;
    }
    // Reached when no member could start a move, which includes a group with no members.
    group_order.pending = 0;
}
