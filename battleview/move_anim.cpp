#include "battleview/move_anim.h"

#include "battle/grid.h"
#include "battle/move_core.h"
#include "battle/move_step.h"
#include "battle/movement.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battleview/render_anims.h"
#include "battleview/render_core.h"
#include "battleview/render_units.h"
#include "battleview/unit_sprites.h"
#include "platform/sound_pos.h"

#include <cmath>
#include <cstdlib>

// clang-format off
const int8_t move_entry_offsets[MOVE_ENTRY_SHAPES][2][MOVE_ENTRY_DIRECTIONS] = {
    //  x: S  SW    W   NW  N   NE    E   SE      y: S   SW    W   NW   N   NE    E   SE
    {{0, 20, 40, 21, 0, -21, -40, -20}, {-24, -13, 0, 13, 24, 13, 0, -12}},     // 1 flat
    {{0, 22, 40, 21, 0, -21, -40, -23}, {-24, -12, 0, 22, 43, 21, 0, -11}},     // 2
    {{0, 21, 40, 23, 0, -20, -40, -21}, {-42, -22, 0, 12, 25, 12, 0, -21}},     // 3
    {{0, 21, 40, 21, 0, -21, -40, -21}, {-33, -13, 10, 21, 34, 13, -10, -21}},  // 4
    {{0, 19, 40, 21, 0, -21, -40, -19}, {-16, -5, 9, 21, 32, 12, -10, -13}},    // 5
    {{0, 20, 40, 19, 0, -20, -40, -20}, {-33, -13, 10, 13, 16, 5, -10, -22}},   // 6
    {{0, 18, 39, 22, 0, -22, -42, -19}, {-16, -5, 9, 12, 15, 3, -10, -13}},     // 7
    {{0, 20, 41, 19, 0, -18, -41, -18}, {-24, -13, 0, 4, 8, 4, 0, -14}},        // 8
    {{0, 20, 40, 23, 0, -21, -40, -19}, {-8, -4, 0, 11, 24, 12, 0, -5}},        // 9
    {{0, 20, 40, 23, 0, -21, -40, -19}, {-16, -13, -10, 2, 16, 12, 10, -5}},    // 10
    {{0, 18, 40, 21, 0, -22, -40, -19}, {-15, -12, -9, 12, 33, 22, 10, -5}},    // 11
    {{0, 20, 40, 22, 0, -21, -40, -21}, {-32, -21, -10, 3, 16, 13, 10, -13}},   // 12
    {{0, 19, 40, 21, 0, -22, -40, -20}, {-32, -22, -10, 12, 33, 22, 10, -14}},  // 13
};
// clang-format on

namespace {

enum {
    TURRET_DELAY = 5,
    SPRITE_DELAY = 2,
    SPEED_NORMAL = 2,
    SPEED_FAST = 4,
    MOVEMENT_FAST = 1,
    AIR_RISE = 120, // rows a flying unit's picture stands above its cell
    FRAME_REST = 0,
    FRAME_MOVING = 1,
};

int32_t X(int32_t s, int32_t d) {
    return move_entry_offsets[s][0][d];
}
int32_t Y(int32_t s, int32_t d) {
    return move_entry_offsets[s][1][d];
}

// The shape index (shape class - 1) of a cell.
int32_t shape_of(int32_t cell) {
    return move_entry_shape(map_cells[cell].shape) - 1;
}

struct Vec {
    int32_t x, y;
};

// A cell's anchor in the view buffer as column and row.
Vec anchor(int32_t cell) {
    const int64_t a = int64_t(int32_t(map_cells[cell].view_offset));
    const int64_t p = view_geometry.view_pitch ? view_geometry.view_pitch : 1;
    return {int32_t(a % p), int32_t(a / p)};
}

// From the old cell's anchor to the new cell's entry point, the old and the new
// cell's north-corner entries taken apart.
Vec slide_vector(int32_t from, int32_t to, int32_t d) {
    const int32_t s = shape_of(to), r = shape_of(from);
    const Vec a = anchor(to), b = anchor(from);
    return {a.x - b.x + X(s, d), a.y - b.y + Y(s, d) - (Y(s, 0) - Y(r, 0))};
}

// The offset along the slide: the major axis by m, the minor one by m times the ratio
// of the two components in single precision, the exact product rounded up.
Vec along(Vec major_vector, int32_t m) {
    const bool x_major = std::abs(major_vector.x) >= std::abs(major_vector.y);
    const int32_t major = x_major ? major_vector.x : major_vector.y;
    const int32_t minor = x_major ? major_vector.y : major_vector.x;
    const int32_t mo = move_slide_minor(m, minor, major);
    return x_major ? Vec{m, mo} : Vec{mo, m};
}

int32_t major_of(Vec v) {
    return std::abs(v.x) >= std::abs(v.y) ? v.x : v.y;
}

void set_unit_cell(BattleUnit& u, int32_t cell) {
    u.cell = uint16_t(cell);
    u.col = uint16_t(cell % map_width);
    u.row = uint16_t(cell / map_width);
}

void set_offset(BattleUnit& u, Vec o) {
    u.drawn_offset = o.y * int32_t(view_geometry.view_pitch) + o.x;
}

// ---- the redraw of one frame, in the renderer's order ----

enum class Sprite { REST, MOVING, SLIDE, NONE };

void redraw_begin(int32_t unit) {
    redraw_moving_only = 1;
    move_mark_nearby_units(unit);
    render_erase_units();
    render_restore_anim_slots();
}
void redraw_end(int32_t unit, int32_t oc, int32_t orow) {
    render_save_anim_slots_bg();
    render_save_units_bg();
    battle_units[unit].flags |= UNIT_DRAWN;
    render_queue_anim_slots(oc, orow);
    render_queue_units(oc, orow);
    render_draw_sorted();
    move_clear_nearby_marks();
    redraw_moving_only = 0;
}

// The slide's picture: the next movement frame every third frame.
void slide_picture(int32_t unit) {
    if (move_sprite_delay == 0) {
        unitgfx_load(unit, FRAME_MOVING);
        move_sprite_delay = SPRITE_DELAY;
    } else {
        battle_units[unit].bg_saved = 0;
        --move_sprite_delay;
    }
}

void redraw(int32_t unit, Sprite sprite, bool window_update, int32_t oc, int32_t orow) {
    redraw_begin(unit);
    if (sprite == Sprite::REST) unitgfx_load(unit, FRAME_REST);
    if (sprite == Sprite::MOVING) unitgfx_load(unit, FRAME_MOVING);
    if (sprite == Sprite::SLIDE) slide_picture(unit);
    if (window_update) view_mark_units_in_view(oc, orow);
    redraw_end(unit, oc, orow);
}

// The cell change: the unit leaves its picture's old place, enters the new cell
// (unless a step that changed cells already does so again) and is drawn there.
void place(int32_t unit, int32_t from, int32_t to, int32_t frame, int32_t oc, int32_t orow) {
    BattleUnit& u = battle_units[unit];
    redraw_begin(unit);
    u.bg_saved = 0;
    // A step whose cell change is done already would count the unit's sight twice.
    if (!move_step_entered(unit, to)) move_interrupted = move_step_enter(unit, from, to);
    const bool flying = (u.class_bits & CLASS_FLYING) != 0;
    u.cell_address = map_cells[to].view_offset - (flying ? AIR_RISE * view_geometry.view_pitch : 0);
    unitgfx_load(unit, frame);
    view_mark_units_in_view(oc, orow);
    if (anim_collect_cell_anims(oc, orow)) render_draw_cell_anims();
    redraw_end(unit, oc, orow);
}

void turret_step(int32_t unit, int32_t next_cell, uint32_t unit_class) {
    if (unit_class != MOVE_CLASS_TWO_PART || next_cell == 0) return;
    if (move_turret_delay == 0) {
        BattleUnit& u = battle_units[unit];
        u.turret_facing = uint8_t(move_step_facing(u.turret_facing, int(move_next_dir)));
        move_turret_delay = TURRET_DELAY;
    } else {
        --move_turret_delay;
    }
}

bool turn_complete(const BattleUnit& u, uint32_t unit_class) {
    if (u.facing != move_step_dir) return false;
    return unit_class != MOVE_CLASS_TWO_PART || u.turret_facing == move_step_dir;
}

// ---- the states ----

uint32_t start(int32_t unit, int32_t from, int32_t to, int32_t next, int32_t oc, int32_t orow) {
    sound_update_engine(unit, oc, orow);
    if (move_step_blocked(unit, from, to)) {
        move_interrupted = 1;
        return MOVE_DONE;
    }
    move_step_begin(from, to, next);
    return MOVE_TURN;
}

uint32_t turn(int32_t unit, int32_t from, int32_t to, int32_t v, uint32_t unit_class, int32_t oc,
              int32_t orow) {
    BattleUnit& u = battle_units[unit];
    const bool in_view = (u.flags & UNIT_IN_VIEW) != 0;
    if (!turn_complete(u, unit_class)) {
        if (move_anim_skip == 1 || !in_view) {
            u.facing = u.turret_facing = uint8_t(move_step_dir);
        } else {
            u.facing = uint8_t(move_step_facing(u.facing, int(move_step_dir)));
            if (unit_class == MOVE_CLASS_TWO_PART)
                u.turret_facing = uint8_t(move_step_facing(u.turret_facing, int(move_step_dir)));
        }
        redraw(unit, Sprite::REST, false, oc, orow);
        return MOVE_TURN;
    }
    move_slide_dir = move_step_dir;
    uint32_t state = in_view ? MOVE_SLIDE : MOVE_DONE;
    move_frame = 0;
    move_to_shape = uint32_t(shape_of(to));
    move_from_shape = uint32_t(shape_of(from));
    const int32_t d = move_entry_column(u.facing);
    const Vec dv = slide_vector(from, to, d);
    move_height_delta = Y(int32_t(move_from_shape), 0) - Y(int32_t(move_to_shape), 0);
    const int32_t s = int32_t(move_to_shape);
    move_frames_total = uint32_t((std::max(std::abs(dv.x), std::abs(dv.y)) + 1) / v - 1 +
                                 (std::max(std::abs(X(s, d)), std::abs(Y(s, d))) + 1) / v);
    move_frames_done = 0;
    if (!view_cell_in_window(from % map_width, from / map_width, oc, orow) ||
        !view_cell_in_window(to % map_width, to / map_width, oc, orow))
        state = MOVE_DONE;
    return state;
}

// To the border of the new cell; past it the unit belongs to the new cell.
uint32_t slide(int32_t unit, int32_t from, int32_t to, int32_t next, int32_t v, uint32_t unit_class,
               int32_t oc, int32_t orow) {
    BattleUnit& u = battle_units[unit];
    if (move_anim_skip == 1) {
        move_frame = 0;
        u.drawn_offset = 0;
        set_unit_cell(u, to);
        return MOVE_ARRIVE;
    }
    turret_step(unit, next, unit_class);
    const Vec dv = slide_vector(from, to, move_entry_column(u.facing));
    ++move_frame;
    ++move_frames_done;
    const int32_t major = major_of(dv);
    const int32_t m = int32_t(move_frame) * v * (major > 0 ? 1 : -1);
    if (std::abs(m) > std::abs(major)) {
        move_frame = 0;
        u.drawn_offset = 0;
        set_unit_cell(u, to);
        return MOVE_ARRIVE;
    }
    if (move_frame == 1) move_sprite_delay = 0;
    set_offset(u, along(dv, m));
    redraw(unit, Sprite::SLIDE, true, oc, orow);
    return MOVE_SLIDE;
}

// From the border point to the new cell's anchor.
uint32_t arrive(int32_t unit, int32_t from, int32_t to, int32_t next, int32_t v, uint32_t unit_class,
                int32_t oc, int32_t orow) {
    BattleUnit& u = battle_units[unit];
    if (move_anim_skip == 1) return MOVE_DONE;
    turret_step(unit, next, unit_class);
    const int32_t s = move_entry_shape(map_cells[u.cell < MAP_CELL_CAPACITY ? u.cell : to].shape) - 1;
    const int32_t d = move_entry_column(u.facing);
    const Vec e = {X(s, d), Y(s, d)};
    const int32_t major = major_of(e);
    const int32_t remaining = std::abs(major) - v * (int32_t(move_frame) + 1);
    ++move_frame;
    ++move_frames_done;
    const bool first = move_frame == 1;
    if (remaining <= 0) {
        u.drawn_offset = 0;
        redraw(unit, Sprite::MOVING, false, oc, orow);
        if (first) place(unit, from, to, FRAME_MOVING, oc, orow);
        return MOVE_STOPPED;
    }
    set_offset(u, along(e, remaining * (major > 0 ? 1 : -1)));
    if (!first) redraw(unit, Sprite::SLIDE, false, oc, orow);
    if (first) place(unit, from, to, FRAME_MOVING, oc, orow);
    return MOVE_ARRIVE;
}

} // namespace

int32_t move_slide_minor(int32_t m, int32_t minor, int32_t major) {
    const float ratio = major != 0 ? float(minor) / float(major) : 0.0f;
    return int32_t(std::ceil(double(m) * double(ratio)));
}

int32_t move_entry_column(int32_t facing) {
    return ((facing >> 1) + 4) & 7;
}

int32_t move_entry_shape(int32_t shape) {
    // A shape outside the table would read before or after it; it counts as the
    // first slope, as a cell without a shape does on arrival.
    return shape >= 1 && shape <= MOVE_ENTRY_SHAPES ? shape : 2;
}

int32_t anim_step_move(int32_t unit, int32_t from_cell, int32_t to_cell, int32_t next_cell,
                       int32_t origin_col, int32_t origin_row) {
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return MOVE_DONE;
    const uint32_t kept_skip = move_anim_skip;
    BattleUnit& u = battle_units[unit];
    const bool unseen = battle_is_player_slot(unit) ? !(u.flags & UNIT_IN_VIEW) : !(u.flags & UNIT_VISIBLE);
    if (unseen) move_anim_skip = 1;
    const int32_t v = movement_type_current == MOVEMENT_FAST ? SPEED_FAST : SPEED_NORMAL;
    // The state is kept in move_anim_state as it changes: the unit queue reads it.
    uint32_t& state = move_anim_state;
    bool refused = false;
    if (state == MOVE_START) {
        state = start(unit, from_cell, to_cell, next_cell, origin_col, origin_row);
        refused = state == MOVE_DONE;
    }
    // A stopped or unknown state, or a step that names no neighbouring cells, ends
    // the step as it stands.
    if (state > MOVE_ARRIVE || !move_step_valid(unit, from_cell, to_cell)) {
        refused = true;
        state = MOVE_DONE;
    }
    if (!refused) {
        const uint32_t unit_class = move_unit_class(unit);
        if (state == MOVE_TURN) state = turn(unit, from_cell, to_cell, v, unit_class, origin_col, origin_row);
        if (state == MOVE_SLIDE)
            state = slide(unit, from_cell, to_cell, next_cell, v, unit_class, origin_col, origin_row);
        if (state == MOVE_ARRIVE)
            state = arrive(unit, from_cell, to_cell, next_cell, v, unit_class, origin_col, origin_row);
        if (state == MOVE_DONE) {
            u.drawn_offset = 0;
            place(unit, from_cell, to_cell, FRAME_REST, origin_col, origin_row);
        }
        if (state == MOVE_STOPPED) state = MOVE_DONE;
    }
    move_anim_skip = kept_skip;
    return int32_t(state);
}
