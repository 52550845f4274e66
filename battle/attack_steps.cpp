/*
 * Carries one shot from aiming to the last redraw. attack_aim_at fixes the vector, the facing and
 * both end points in attack_state, and the step functions then do a little work per call and name
 * the next step through attack_phase. The later steps rely on what the aiming stored: the turn on
 * the wanted facing, the muzzle flash on the start point, the flight on length and slope. The
 * frame counter and the animation slot live in attack_state too, so attack_pay has to reset them
 * before a new shot.
 */
#include "battle/attack_steps.h"

#include "battle/attack.h"
#include "battle/combat_sounds.h"
#include "battle/redraw.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "gamedata/loaders.h"
#include "platform/archive.h"
#include "platform/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

uint32_t attack_phase = ATTACK_NONE;
AttackState attack_state;
uint16_t cell_object_after_attack = 0;
uint8_t projectile_picture[ATTACK_PROJECTILE_SIZE];
uint32_t projectile_shown = 0;
uint32_t projectile_saved = 0;
// A byte offset into the view: divided by the pitch it gives the row, and the remainder is the
// column.
uint32_t projectile_address = 0;

namespace {

// FACING_HEX_CHAR is the index of the character in a projectile's name that the facing digit
// replaces. The other two count facings of a full circle of 16.
enum { FACING_HEX_CHAR = 2, QUARTER_TURN = 4, TURN_HALF = 9 };

bool flies(int unit) {
    return (battle_units[unit].class_bits & CLASS_FLYING) != 0;
}

int32_t sign(int32_t v) {
    return (v > 0) - (v < 0);
}

// The facing byte that turns when the unit fires: a two-part unit turns its turret.
uint8_t& turning_facing(BattleUnit& u) {
    return (u.class_bits & CLASS_TURRET) ? u.turret_facing : u.facing;
}

// Flying units, and cells with a shape outside 1..CELL_SHAPES, use row 0, the row of shape 1. The
// mask keeps the facing inside the table.
const ScreenPoint& muzzle_offset(int attacker, int facing) {
    const BattleUnit& a = battle_units[attacker];
    int shape = a.cell < MAP_CELL_CAPACITY ? map_cells[a.cell].shape : 1;
    int row = flies(attacker) || shape < 1 || shape > CELL_SHAPES ? 0 : shape - 1;
    return muzzle_offsets[row][facing & (FACINGS - 1)];
}

} // namespace

bool attack_unit_in_view(int unit) {
    return (battle_units[unit].flags & UNIT_IN_VIEW) != 0;
}

void attack_pay(int attacker) {
    BattleUnit& a = battle_units[attacker];
    AttackState& s = attack_state;
    s.blast_count = 0;
    s.death_pending = 0;
    s.fire_sound_played = 0;
    s.fire_animation_shown = 0;
    s.frame = 0;
    // With no slot noted, attack_impact_done answers true at once if no picture is ever started.
    s.anim_slot = -1;
    // Stops at zero instead of wrapping the byte: 5 points less a cost of 8 leaves 0.
    a.ap = a.ap > a.ap_attack ? static_cast<uint8_t>(a.ap - a.ap_attack) : 0;
    a.flags |= UNIT_DRAWN;
}

void attack_aim_at(int attacker, ScreenPoint target_aim, int target_cell, bool target_flies,
                   const AttackClip& clip, int32_t origin_col, int32_t origin_row) {
    BattleUnit& a = battle_units[attacker];
    AttackState& s = attack_state;
    const bool in_view = attack_unit_in_view(attacker);
    const ScreenPoint attacker_aim = attack_cell_aim_point(a.cell);
    if (in_view) {
        s.dx = target_aim.x - attacker_aim.x;
        // Screen y grows downwards, dy grows upwards: an attacker at (100, 200) and a target at
        // (160, 170) give dx 60, dy 30.
        s.dy = attacker_aim.y - target_aim.y;
    } else {
        attack_map_vector(attacker, target_cell, &s.dx, &s.dy);
    }
    // The facing is taken before the flying lifts go in, so it follows the cells on the ground and
    // not the height of the units.
    s.facing = attack_wanted_facing(s.dx, s.dy, turning_facing(a));
    if (flies(attacker)) s.dy -= FLYING_AIM_LIFT;
    if (target_flies) s.dy += FLYING_AIM_LIFT;

    ScreenPoint target = target_aim;
    if (target_flies) target.y -= FLYING_AIM_LIFT;
    ScreenPoint start;
    if (in_view) {
        start = attacker_aim;
        if (flies(attacker)) start.y -= FLYING_AIM_LIFT;
        s.dx = target.x - start.x;
        s.dy = start.y - target.y;
    } else {
        // The attacker's point is rebuilt by going back from the target along the vector, then
        // brought into the clip area. dx and dy keep their unclipped values, so the slope still
        // belongs to the true direction.
        start =
            attack_clip_start({target.x - s.dx, target.y + s.dy}, target, clip.x0, clip.x1, clip.y0, clip.y1);
    }
    const ScreenPoint& m = muzzle_offset(attacker, s.facing);
    start.x += m.x;
    start.y += m.y;
    s.target_x = target.x;
    s.target_y = target.y;
    s.start_x = start.x;
    s.start_y = start.y;
    const int32_t ax = std::abs(s.dx), ay = std::abs(s.dy);
    // Length is measured from the muzzle along the longer axis, and slope is the shorter axis over
    // the longer, so it stays within 0..1. With dx 60 and dy 30 the slope is 0.5; a muzzle 5
    // pixels nearer in x makes the length 55. A zero vector gets slope 0 instead of a division by
    // zero.
    s.flight_length = ax >= ay ? std::abs(start.x - target.x) : std::abs(start.y - target.y);
    const int32_t longer = ax >= ay ? ax : ay, shorter = ax >= ay ? ay : ax;
    s.slope = longer > 0 ? static_cast<float>(shorter) / static_cast<float>(longer) : 0.0f;

    attack_phase = ATTACK_TURNING;
    if ((a.class_bits & CLASS_TURRET) && a.turret_facing != s.facing)
        combat_sounds.sound_start_long_sample(sample_names[SAMPLE_TURRET_TURNING], a.cell, origin_col,
                                              origin_row);
    // Comes last, so the muzzle offset and the turret sound above still use the facing towards the
    // target, while the turning step works towards the turned one: 14 becomes 2.
    if (battle_unit_type(a).combat_flags & COMBAT_FLAG_AIM_ASIDE)
        s.facing = (s.facing + QUARTER_TURN) % FACINGS;
}

// Turns by one facing per call and redraws the unit, so a turn is spread over several calls. The
// step ends when the facing matches, or at once for a type that fires without turning.
void attack_step_turning(int attacker, int32_t origin_col, int32_t origin_row) {
    BattleUnit& a = battle_units[attacker];
    uint8_t& facing = turning_facing(a);
    const int wanted = attack_state.facing;
    if (facing == wanted || (battle_unit_type(a).combat_flags & COMBAT_FLAG_NO_TURN)) {
        attack_phase = ATTACK_FIRE_ANIMATION;
        combat_sounds.sound_stop_long_sample();
        return;
    }
    const int ahead = wanted - facing;
    // Takes the shorter way round, and the sign of the difference decides an exact half turn. From
    // 14 to 2 the difference is -12, so it goes clockwise through 15, 0 and 1; from 2 to 14 it
    // goes back.
    const bool clockwise = (ahead > 0 && ahead < TURN_HALF) || -ahead >= TURN_HALF;
    facing = static_cast<uint8_t>((facing + (clockwise ? 1 : FACINGS - 1)) % FACINGS);
    battle_redraw_moving_unit(attacker, nullptr, 0, origin_col, origin_row);
}

void attack_step_fire_animation(int attacker, int target_class, bool sound, int target_cell, int target_unit,
                                int32_t origin_col, int32_t origin_row) {
    AttackState& s = attack_state;
    const UnitType& t = battle_unit_type(battle_units[attacker]);
    // Runs before the view test, so an attacker out of view is still heard.
    if (s.frame == 0) {
        if (sound)
            combat_sounds.sound_play_weapon(attacker, target_cell, target_unit, SHOT_FIRE, origin_col,
                                            origin_row);
        s.fire_sound_played = 1;
    }
    if (!attack_unit_in_view(attacker)) {
        attack_phase = ATTACK_SHOT;
        return;
    }
    const WeaponPictures& w = t.weapons[target_class];
    // The name field may be filled to its last byte without a terminator; the extra zeroed byte
    // ends the string.
    char base[sizeof w.fire_anim + 1] = {};
    std::memcpy(base, w.fire_anim, sizeof w.fire_anim);
    if (base[0] == 0) {
        attack_phase = ATTACK_MUZZLE_FLASH;
        return;
    }
    // One frame per call: with 3 frames, three calls draw 0, 1 and 2 and the fourth moves on.
    if (s.frame < w.fire_frames) {
        s.fire_animation_shown = 1;
        battle_redraw_moving_unit(attacker, base, s.frame, origin_col, origin_row);
        s.frame++;
        return;
    }
    attack_phase = ATTACK_MUZZLE_FLASH;
    if (t.combat_flags & COMBAT_FLAG_STAND_AFTER) {
        battle_redraw_moving_unit(attacker, nullptr, 0, origin_col, origin_row);
        battle_view.panel_present_frame(0);
    }
}

void attack_step_muzzle_flash(int attacker, int target_class) {
    AttackState& s = attack_state;
    // Set before the early returns, so a shot without a flash still goes on.
    attack_phase = ATTACK_SHOT;
    if (!attack_unit_in_view(attacker)) return;
    const BattleUnit& a = battle_units[attacker];
    char name[sizeof(WeaponPictures::muzzle) + 1] = {};
    std::memcpy(name, battle_unit_type(a).weapons[target_class].muzzle, sizeof(WeaponPictures::muzzle));
    if (name[0] == 0) return;
    const ScreenPoint cell = attack_cell_position(a.cell);
    // Distance in bytes from the cell's animation corner. At a pitch of 640, a muzzle 3 rows above
    // and 5 pixels to the right gives -1915.
    const int32_t offset =
        (s.start_y - (cell.y + ANIM_CELL_Y)) * static_cast<int32_t>(view_geometry.view_pitch) +
        (s.start_x - (cell.x + AIM_CELL_X));
    s.anim_slot = attack_start_picture(name, a.cell, offset);
}

void attack_start_projectile(int attacker) {
    static const char HEX[] = "0123456789ABCDEF";
    AttackState& s = attack_state;
    s.flight_step = 0;
    projectile_saved = 0;
    attack_phase = ATTACK_FLIGHT;
    const UnitType& t = battle_unit_type(battle_units[attacker]);
    char name[sizeof t.projectile + 1] = {};
    std::memcpy(name, t.projectile, sizeof t.projectile);
    uint8_t picture[ATTACK_PROJECTILE_SIZE + 1];
    // Stays -1 for a name too short to hold the facing digit, which leads to the same blank
    // picture as a failed load. The flight still runs, because the phase is already set.
    int32_t size = -1;
    if (std::strlen(name) > FACING_HEX_CHAR) {
        name[FACING_HEX_CHAR] = HEX[s.facing & (FACINGS - 1)];
        size = archive_load_common(name, picture, sizeof picture);
    }
    // A picture of another size would be drawn as 21 x 21 rows of the wrong width.
    if (size != ATTACK_PROJECTILE_SIZE) {
        log_errorf("Projectile %s is not a 21 x 21 picture", name);
        std::memset(projectile_picture, 0, sizeof projectile_picture);
        return;
    }
    std::memcpy(projectile_picture, picture, sizeof projectile_picture);
}

// Counts down before it moves on: a wait of 20 takes 20 calls, and the next one starts the impact.
void attack_step_unseen_shell() {
    if (attack_state.wait_frames == 0)
        attack_phase = ATTACK_IMPACT;
    else
        attack_state.wait_frames--;
}

void attack_step_flight() {
    AttackState& s = attack_state;
    // Looks one step ahead, so the shell stops short of the target. If a step were 10 pixels and
    // the length 25, the shell would stand at 0, then at 10, and the third call would start the
    // impact.
    if ((s.flight_step + 1) * FLIGHT_STEP_PIXELS < s.flight_length) {
        const int32_t along = s.flight_step * FLIGHT_STEP_PIXELS;
        const int32_t across = static_cast<int32_t>(static_cast<float>(along) * s.slope);
        const int32_t sx = sign(s.target_x - s.start_x), sy = sign(s.target_y - s.start_y);
        // Must pick the same axis as attack_aim_at did for flight_length and slope, hence the test
        // on dx and dy and not on the end points.
        if (std::abs(s.dx) >= std::abs(s.dy)) {
            s.shell_x = s.start_x + sx * along;
            s.shell_y = s.start_y + sy * across;
        } else {
            s.shell_y = s.start_y + sy * along;
            s.shell_x = s.start_x + sx * across;
        }
    } else {
        attack_phase = ATTACK_IMPACT;
        const int32_t pitch = static_cast<int32_t>(view_geometry.view_pitch);
        // Turns the offset back into a position to mark the shell's last square for redrawing: at
        // a pitch of 640, 6450 is row 10, column 50.
        const int32_t row = pitch > 0 ? static_cast<int32_t>(projectile_address) / pitch : 0;
        battle_view.render_add_dirty_rect_args(static_cast<int32_t>(projectile_address) - row * pitch, row,
                                               ATTACK_PROJECTILE_SIDE, ATTACK_PROJECTILE_SIDE);
    }
    projectile_shown = 1;
    s.flight_step++;
}

bool attack_impact_done() {
    AttackState& s = attack_state;
    // The range test comes first, so -1 is never used as an index.
    if (s.anim_slot >= 0 && s.anim_slot < ANIM_SLOTS && anim_slots[s.anim_slot].frame != SLOT_FREE)
        return false;
    s.anim_slot = -1;
    return true;
}

void attack_draw_after_impact(int32_t origin_col, int32_t origin_row) {
    // Backgrounds are saved before anything is drawn; saved later, they would contain the units
    // themselves.
    battle_view.render_save_anim_slots_bg();
    battle_view.render_save_units_bg();
    battle_view.render_queue_anim_slots(origin_col, origin_row);
    battle_view.render_queue_units(origin_col, origin_row);
    battle_view.render_draw_sorted();
    overlay_changed = 1;
    battle_view.panel_present_frame(1);
}
