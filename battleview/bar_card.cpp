/*
 * Turns a unit's record into bar lengths and lamp counts, then paints the card in fixed steps.
 * panel_draw_unit_card checks the slot and asks panel_card_measures for a CardMeasures, which the
 * draw steps share, so the divisions and nearly all the caps sit in one place. Most coordinates
 * are the card's x offset plus a constant; the parts that shift differently come from CardFixed.
 * Nothing here erases an earlier card, so the background has to be restored first, as
 * panel_draw_unit_strip does for the left one.
 */
#include "battleview/bar_card.h"

#include "battle/combat.h"
#include "battle/state/records.h"
#include "battle/state/stats_ranks.h"
#include "battleview/bar_state.h"
#include "gamedata/loaders.h"
#include "platform/archive.h"
#include "platform/picture.h"
#include "platform/font.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Colours of the card (the war map's units and system ranges).
enum : uint8_t {
    NAME_COLOUR = 232,
    VALUE_COLOUR = 232,
    MARK_COLOUR = 234,
    FRAME_COLOUR = 211,
    STRENGTH_MAX_COLOUR = 198,
    STRENGTH_COLOUR = 235,
    RESERVE_COLOUR = 214,
    MORALE_BAR_COLOUR = 237,
    MORALE_TEXT_COLOUR = 229,
    AP_BAR_COLOUR = 228,
    AP_TEXT_COLOUR = 230,
    EXPERIENCE_COLOUR = 235,
};

enum {
    STRENGTH_BAR_WIDTH = 112,
    STRENGTH_BAR_ROWS = 7,
    AP_BAR_ROWS = 45,
    MORALE_BAR_ROWS = 48,
    UPRIGHT_BAR_WIDTH = 6,
    EXPERIENCE_MAX = 52,
    EXPERIENCE_SCALE = 53,
    LAMP_SIZE = 4,
    PIP_SIZE = 9,
    ATTACK_LAMPS_MAX = 11, // a twelfth would lie above the bar's first row
    ENTRENCHMENT_LAMPS = 6,
    RANK_MAX = 11,
    SINGLE_MEMBER_DAMAGE = 1000,
};

const int32_t ENTRENCHMENT_LAMP_AT[ENTRENCHMENT_LAMPS][2] = {{97, 79},  {102, 77}, {106, 73},
                                                             {108, 68}, {109, 63}, {109, 58}};

// Where a card's values lie, from the card's x offset: the number, and the frame
// that marks it (its left edge, and how much wider than the number it is).
struct ValuePlace {
    int32_t x, frame_x, frame_extra;
};
// Indexed like values in draw_values: entries 0 to 2 are the attacks by target class, entry 3 is
// DEFENCE.
const ValuePlace VALUE_PLACES[4] = {{109, 98, 13}, {145, 125, 22}, {181, 160, 23}, {216, 202, 16}};
enum { VALUE_Y = 83, VALUE_FRAME_ROWS = 15, DEFENCE = 3 };

// The parts that do not move with the card: portrait, badges, pips, experience.
struct CardFixed {
    int32_t portrait_x, badge_x, pips_x, experience_x, paralysed_x, frost_x;
};
// Two tables instead of one offset, because the parts do not shift equally: the portrait and badge
// by 578, the pips and experience by 579, the state icons by 580.
const CardFixed LEFT_FIXED = {1, 48, 1, 5, 36, 13};
const CardFixed RIGHT_FIXED = {579, 626, 580, 584, 616, 593};

// Slots below BATTLE_SIDE_SPLIT are the player's, the rest the other side's. An index of -1
// belongs to neither, so both tests also reject "no unit".
bool unit_is_player(int32_t unit) {
    return unit >= 0 && unit < BATTLE_SIDE_SPLIT;
}
bool unit_is_other_side(int32_t unit) {
    return unit >= BATTLE_SIDE_SPLIT && unit < BATTLE_UNIT_SLOTS;
}

// Clipped to the bar on all four sides; a width or height of 0 paints nothing, so an empty measure
// needs no test in the callers.
void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
    for (int32_t r = std::max(y, 0); r < std::min(y + h, int32_t(BAR_HEIGHT)); ++r)
        for (int32_t c = std::max(x, 0); c < std::min(x + w, int32_t(BAR_WIDTH)); ++c)
            bar_picture[r * BAR_WIDTH + c] = colour;
}

// A raw start-up picture of exactly w x h pixels, or null.
const uint8_t* raw_picture(InterfacePictureId id, int32_t w, int32_t h) {
    // The size must match exactly, since the picture is read as w * h bytes with no header to tell
    // its dimensions.
    const InterfacePicture& p = interface_pictures[id];
    return p.data && p.size == w * h ? p.data : nullptr;
}
const ByteRunFrame* icon_picture(InterfacePictureId id) {
    const InterfacePicture& p = interface_pictures[id];
    return p.data && picture_validate_frame(p.data, uint32_t(p.size))
               ? reinterpret_cast<const ByteRunFrame*>(p.data)
               : nullptr;
}

// Pads to two digits, so 7 shows as "07"; a longer number runs on to the right from the same x.
void number(int32_t x, int32_t y, int32_t v, uint8_t colour) {
    char s[16];
    std::snprintf(s, sizeof s, "%02d", int(v));
    bar_text(x, y, s, colour);
}

// ---- the steps of a card ----

void draw_placeholders(int32_t X) {
    // The step of 36 gives columns 133, 169 and 205, the same ones draw_strength uses.
    for (int32_t f = 0; f < 3; ++f)
        bar_text(X + 133 + 36 * f, 61, "???",
                 f == 0   ? STRENGTH_MAX_COLOUR
                 : f == 1 ? STRENGTH_COLOUR
                          : RESERVE_COLOUR);
    for (const ValuePlace& v : VALUE_PLACES) bar_text(X + v.x, VALUE_Y, "??", VALUE_COLOUR);
}

void draw_portrait(const UnitType& t, const CardFixed& f) {
    static uint8_t portrait[PORTRAIT_WIDTH * PORTRAIT_HEIGHT];
    // The 4 extra bytes hold ".LZ" and the terminator. The name field may fill its array without a
    // terminating zero, hence strnlen and the precision.
    char name[sizeof t.portrait + 4];
    std::snprintf(name, sizeof name, "%.*s.LZ", int(strnlen(t.portrait, sizeof t.portrait)), t.portrait);
    // A missing picture, or one of another size, shows the portrait's empty well.
    if (t.portrait[0] == 0 ||
        archive_load_common(name, portrait, sizeof portrait) != int32_t(sizeof portrait))
        return;
    bar_put_picture(f.portrait_x, 23, portrait, PORTRAIT_WIDTH, PORTRAIT_HEIGHT, false);
}

void draw_badge(int32_t unit, const BattleUnit& u, const CardFixed& f) {
    // Levels count from 1 and the badge array from 0; a level outside the range, such as 0, draws
    // no badge.
    if (!unit_is_player(unit) || u.command_level < 1 || u.command_level > FORMATION_BADGES) return;
    bar_put_icon(f.badge_x, 24, formation_badges[u.command_level - 1]);
}

void draw_name(const BattleUnit& u, int32_t X) {
    char name[sizeof u.name + 1];
    // The record's name may use its whole field, so the terminator goes into a copy one byte
    // longer.
    std::memcpy(name, u.name, sizeof u.name);
    name[sizeof u.name] = 0;
    bar_text_centred(X + 95, 28, 137, name, NAME_COLOUR);
}

void draw_strength(const BattleUnit& u, const CardMeasures& m, int32_t X) {
    number(X + 133, 61, u.strength_max, STRENGTH_MAX_COLOUR);
    number(X + 169, 61, u.strength, STRENGTH_COLOUR);
    number(X + 205, 61, u.strength_reserve, RESERVE_COLOUR);
    fill(X + 118, 54, m.strength_current, STRENGTH_BAR_ROWS, STRENGTH_COLOUR);
    fill(X + 118 + m.strength_current, 54, m.strength_reserve, STRENGTH_BAR_ROWS, RESERVE_COLOUR);
}

// The values against the three target classes and the defence; against a unit of
// the other side the attack on its class and the defence are marked: framed on the
// one card, drawn in the mark colour on the other.
void draw_values(int32_t unit, int32_t other, int32_t X) {
    int32_t values[4] = {combat_get_attack(unit, 0), combat_get_attack(unit, 1), combat_get_attack(unit, 2),
                         combat_get_base_defence(unit)};
    bool marks = false;
    if (X == CARD_LEFT) marks = unit_is_other_side(other);
    if (X == CARD_RIGHT) marks = unit_is_player(other) && unit_is_other_side(unit);
    // The class is asked for only when marks is set, which guarantees that other is a real unit;
    // -1 matches no column.
    const int32_t attack_marked = marks ? combat_target_class(other) : -1;
    for (int32_t i = 0; i < 4; ++i) {
        const bool marked = marks && (i == attack_marked || i == DEFENCE);
        // The left card frames its attack and the right card its defence; the opposite pair is
        // only coloured. With a target of class 1, the left card frames column 1 and colours
        // column 3.
        const bool framed = marked && ((X == CARD_LEFT) == (i != DEFENCE));
        char s[16];
        std::snprintf(s, sizeof s, "%02d", int(values[i]));
        const ValuePlace& p = VALUE_PLACES[i];
        if (framed)
            bar_outline(X + p.frame_x, VALUE_Y, text_width(s) + p.frame_extra, VALUE_FRAME_ROWS,
                        FRAME_COLOUR);
        bar_text(X + p.x, VALUE_Y, s, marked && !framed ? MARK_COLOUR : VALUE_COLOUR);
    }
}

void draw_attacks(const CardMeasures& m, int32_t X) {
    const uint8_t* on = raw_picture(PIC_ULED_ON, LAMP_SIZE, LAMP_SIZE);
    const uint8_t* off = raw_picture(PIC_ULED_OFF, LAMP_SIZE, LAMP_SIZE);
    // Lamps stack upwards from row 52, the eleventh at row 2. Lit ones are at the bottom: with 3
    // attacks per turn and 1 left, the lowest is lit and two are dark.
    for (int32_t i = 0; i < std::min(m.attacks_per_turn, int32_t(ATTACK_LAMPS_MAX)); ++i)
        bar_put_picture(X + 88, 52 - 5 * i, i < m.attacks_left ? on : off, LAMP_SIZE, LAMP_SIZE, true);
}

void draw_morale(const BattleUnit& u, const CardMeasures& m, int32_t X) {
    // The bar stands on row 83 and grows upwards. The morale byte is read as signed, so -5 prints
    // as "-5" beside an empty bar.
    fill(X + 73, 83 - m.morale_rows, UPRIGHT_BAR_WIDTH, m.morale_rows, MORALE_BAR_COLOUR);
    number(X + 75, 70, int8_t(u.morale), MORALE_TEXT_COLOUR);
}

void draw_action_points(int32_t unit, const BattleUnit& u, const CardMeasures& m, int32_t X) {
    // The other side's points stay hidden: question marks and no bar, although the measures still
    // hold its ap_rows.
    if (unit_is_other_side(unit)) {
        bar_text(X + 83, 56, "??", AP_TEXT_COLOUR);
        return;
    }
    fill(X + 81, 71 - m.ap_rows, UPRIGHT_BAR_WIDTH, m.ap_rows, AP_BAR_COLOUR);
    number(X + 83, 56, u.ap, AP_TEXT_COLOUR);
}

void draw_entrenchment(const CardMeasures& m, int32_t X) {
    const uint8_t* lamp = raw_picture(PIC_ZLED_ON, LAMP_SIZE, LAMP_SIZE);
    // The measure is capped at ENTRENCHMENT_LAMPS, which keeps i inside the position table.
    for (int32_t i = 0; i < m.entrenchment; ++i)
        bar_put_picture(X + ENTRENCHMENT_LAMP_AT[i][0], ENTRENCHMENT_LAMP_AT[i][1], lamp, LAMP_SIZE,
                        LAMP_SIZE, true);
}

void draw_rank(const BattleUnit& u, const CardMeasures& m, const CardFixed& f) {
    const uint8_t* pip = raw_picture(PIC_LEV_GFK, PIP_SIZE, PIP_SIZE);
    const int32_t rank = std::min(int32_t(u.rank), int32_t(RANK_MAX));
    // Rank 0 already shows one pip, and rank 11 fills two rows of six. At rank 7 the last pip, j =
    // 7, lands in the second column of the second row.
    for (int32_t j = 0; j <= rank; ++j)
        bar_put_picture(f.pips_x + 10 * (j % 6), 81 + 9 * (j / 6), pip, PIP_SIZE, PIP_SIZE, true);
    fill(f.experience_x, 77, m.experience, 2, EXPERIENCE_COLOUR);
}

void draw_states(const BattleUnit& u, const CardFixed& f) {
    if (u.flags & UNIT_STUNNED) bar_put_icon(f.paralysed_x, 5, icon_picture(PIC_PARALIZ));
    if (u.flags & UNIT_SUPPRESSED) bar_put_icon(f.frost_x, 5, icon_picture(PIC_MRAZIK));
}

} // namespace

CardMeasures panel_card_measures(int32_t unit) {
    // All lengths start at 0, which is also the answer for a slot out of range.
    CardMeasures m{};
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) return m;
    const BattleUnit& u = battle_units[unit];
    const UnitType& t = battle_unit_type(u);
    // Strength: a single member by its damage; a squad by its members and reserve.
    // A maximum of 0 divides by nothing: the bar stays empty.
    if (u.strength_max == 1) {
        // Here the reserve part stands for the damage: 250 gives 750 * 112 / 1000 = 84 pixels of
        // strength and 28 of reserve.
        const int32_t damage = std::clamp(int32_t(u.damage), 0, int32_t(SINGLE_MEMBER_DAMAGE));
        m.strength_current = (SINGLE_MEMBER_DAMAGE - damage) * STRENGTH_BAR_WIDTH / SINGLE_MEMBER_DAMAGE;
        m.strength_reserve = STRENGTH_BAR_WIDTH - m.strength_current;
    } else if (u.strength_max > 0) {
        m.strength_current =
            std::min(int32_t(u.strength) * STRENGTH_BAR_WIDTH / u.strength_max, int32_t(STRENGTH_BAR_WIDTH));
        // When members and reserve make up the maximum, the reserve takes the remainder, so
        // rounding leaves no gap: 7 + 5 of 12 gives 65 and 47, where dividing would give 46.
        if (u.strength_max == u.strength + u.strength_reserve)
            m.strength_reserve = STRENGTH_BAR_WIDTH - m.strength_current;
        else
            m.strength_reserve = u.strength_reserve * STRENGTH_BAR_WIDTH / u.strength_max;
        // Even a tiny reserve gets one pixel, unless the current strength already fills the bar,
        // as the cap below then takes it away.
        if (u.strength_reserve > 0) m.strength_reserve = std::max(m.strength_reserve, 1);
        // The bar keeps to its box.
        m.strength_reserve = std::min(m.strength_reserve, STRENGTH_BAR_WIDTH - m.strength_current);
    }
    m.ap_rows = u.ap_max > 0 ? std::min(u.ap * AP_BAR_ROWS / u.ap_max, int32_t(AP_BAR_ROWS)) : 0;
    m.morale_rows =
        std::clamp(int32_t(int8_t(u.morale)) * MORALE_BAR_ROWS / 100, 0, int32_t(MORALE_BAR_ROWS));
    // Attacks: a unit whose attack costs no points has none to show.
    if (u.ap_attack > 0) {
        // Whole attacks only: with 12 points at most, a cost of 5 and 9 left, this gives 2 per
        // turn and 1 left.
        m.attacks_per_turn = u.ap_max / u.ap_attack;
        m.attacks_left = u.ap / u.ap_attack;
    }
    // Comes after the division so that it overrides it. It also applies when the attack costs
    // nothing, and then shows a single dark lamp.
    if (t.ability == ABILITY_SURE_SHOT) {
        m.attacks_per_turn = 1;
        m.attacks_left = std::min(m.attacks_left, 1);
    }
    // Must follow the steps that set attacks_left. The lamp count per turn stays, so an opposing
    // unit shows only dark lamps and does not reveal its points.
    if (unit_is_other_side(unit)) m.attacks_left = 0;
    m.entrenchment = std::min(int32_t(u.entrenchment), int32_t(ENTRENCHMENT_LAMPS));
    if (u.rank < RANK_MAX) {
        const int32_t lo = stats_calc_rank_threshold(t, u.rank + 1),
                      hi = stats_calc_rank_threshold(t, u.rank + 2);
        // Equal thresholds would divide by zero. Scaling by 53 but capping at 52 fills the bar
        // just before the upper threshold: between 100 and 200, experience 150 gives 26 pixels and
        // 199 already gives 52. The 64-bit product avoids overflow.
        if (hi != lo)
            m.experience = std::clamp(int32_t((int64_t(u.experience) - lo) * EXPERIENCE_SCALE / (hi - lo)), 0,
                                      int32_t(EXPERIENCE_MAX));
    }
    return m;
}

void panel_draw_unit_card(int32_t unit, int32_t other, int32_t x_offset) {
    if (x_offset != CARD_LEFT && x_offset != CARD_RIGHT) return;
    const int32_t X = x_offset;
    if (unit < 0 || unit >= BATTLE_UNIT_SLOTS) {
        draw_placeholders(X);
        return;
    }
    const BattleUnit& u = battle_units[unit];
    const UnitType& t = battle_unit_type(u);
    const CardFixed& f = X == CARD_LEFT ? LEFT_FIXED : RIGHT_FIXED;
    const CardMeasures m = panel_card_measures(unit);
    draw_portrait(t, f);
    draw_badge(unit, u, f);
    draw_name(u, X);
    // The name is drawn before this and keeps the current shadow setting; the figures go without.
    // The flag is shared and is set to 1 at the end, so a return added in between would leave
    // later texts without a shadow.
    text_shadow = 0;
    draw_strength(u, m, X);
    draw_values(unit, other, X);
    draw_attacks(m, X);
    draw_morale(u, m, X);
    draw_action_points(unit, u, m, X);
    draw_entrenchment(m, X);
    draw_rank(u, m, f);
    draw_states(u, f);
    text_shadow = 1;
}

void panel_draw_unit_strip(int32_t unit, int32_t other) {
    // Without this, the previous unit's texts, longer bars and portrait would remain visible under
    // the new card.
    panel_restore_rect(BAR_LEFT_X, 0, BAR_LEFT_WIDTH, BAR_HEIGHT);
    panel_draw_unit_card(unit, other, CARD_LEFT);
}
