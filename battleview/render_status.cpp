// The 28 x 15 status box over a unit: the darkened view, the group frame, the bars
// of action points and strength, the attack and entrenchment pips, the army mark
// and the command digit or marker.
#include "battleview/render_core.h"
#include "battleview/render_units.h"

#include "gamedata/loaders.h"
#include "platform/buffers.h"
#include "platform/screen.h"

#include <algorithm>

namespace {

// Palette indices written straight into the view buffer; the darkening pass does not touch them,
// because it runs first.
enum : uint8_t {
    AP_READY = 0x95,
    AP_SPENT = 0x97,
    STRENGTH_READY = 0xD1,
    STRENGTH_SPENT = 0xCF,
    STRENGTH_OTHER_SIDE = 0xFD,
    PIP_EDGE = 0xFD,
    PIP_FACE = 0xCB,
    ENTRENCH_EDGE = 0xFC,
    ENTRENCH_FACE = 0xD6,
    ARMY_MARK_PROTECTED = 0xD3,
    ARMY_MARK_OTHER = 0xE6,
    ARMY_MARK_ARMY = 0xFF,
    MARKER_OFFICER = 0xEB,
    MARKER_OFFICER_AT_LEVEL = 0xE8,
};
// The box is 28 columns wide, so a full bar of 26 lies between the frame's sides. A marker takes
// columns 24 to 26 and stops the bar at 22; a digit starts two columns past its bar, takes 19 to
// 22 and stops it at 17.
enum {
    BAR_FULL = 26,
    BAR_WITH_MARKER = 22,
    BAR_WITH_DIGIT = 17,
    PIPS_MAX = 6, // the room between the box's left edge and the army mark
    PIP_STEP = 4,
    DIGIT_WIDTH = 4,
    DIGIT_LAST = 9, // the digit picture holds 0-9
    DIGITS_WIDTH = 40,
    DIGITS_HEIGHT = 7,
    ABILITY_SINGLE_PIP = 15,
    DAMAGE_FULL = 1000,
};
// Rows 0 and 14 of the group frame repeat these; its sides cycle the others.
const uint8_t frame_row_colours[4] = {0xDE, 0xDD, 0xDC, 0xDB};
// Shifted by one so that the cycle runs on from the left corner's 0xDE in row 0: rows 1, 2 and 3
// get 0xDD, 0xDC and 0xDB.
const uint8_t frame_side_colours[4] = {0xDD, 0xDC, 0xDB, 0xDE};
// A pip's two rows of three pixels.
const uint8_t attack_pip[2][3] = {{PIP_EDGE, PIP_EDGE, PIP_FACE}, {PIP_EDGE, PIP_FACE, PIP_FACE}};
const uint8_t entrench_pip[2][3] = {{ENTRENCH_EDGE, ENTRENCH_EDGE, ENTRENCH_FACE},
                                    {ENTRENCH_EDGE, ENTRENCH_FACE, ENTRENCH_FACE}};

// Writes without bounds tests; the caller checks the whole 28 x 15 area once before making one.
struct Box {
    uint8_t* at;
    uint32_t pitch;
    void set(int x, int y, uint8_t c) const { at[size_t(y) * pitch + size_t(x)] = c; }
    void bar(int y0, int rows, int length, uint8_t c) const {
        for (int y = y0; y < y0 + rows; ++y)
            for (int x = 1; x <= length; ++x) set(x, y, c);
    }
    // The cap of six makes the last pip start at column 21 and end at 23, short of the army mark
    // at column 25. A count of zero or less draws nothing.
    void pips(int y0, int n, const uint8_t (&pip)[2][3]) const {
        n = std::min(n, int(PIPS_MAX));
        for (int i = 0; i < n; ++i)
            for (int r = 0; r < 2; ++r)
                for (int k = 0; k < 3; ++k) set(1 + PIP_STEP * i + k, y0 + r, pip[r][k]);
    }
};

// max(1, part x room div whole), within the room; none for a whole of 0.
int bar_length(int64_t part, int64_t whole, int room) {
    // With 7 of 10 points and a room of 17, 119 / 10 gives 11 columns; a part of 0 still shows 1.
    if (whole <= 0) return 0;
    int64_t n = part * room / whole;
    return int(std::clamp<int64_t>(n, 1, room));
}

const uint8_t* digits_picture() {
    const InterfacePicture& p = interface_pictures[PIC_IL_CISLA];
    return p.data && p.size >= DIGITS_WIDTH * DIGITS_HEIGHT ? p.data : nullptr;
}

} // namespace

// Darkens what the buffer holds in place, so a second call without the background put back would
// darken it twice. The place is the status_address left by render_save_unit_area, and
// render_draw_unit calls this after the picture so that the box lies over it.
void render_draw_unit_status(int32_t slot) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
    const BattleUnit& u = battle_units[slot];
    if (u.flags & UNIT_NO_STATUS_BOX) return;
    int64_t address = view_address(u.status_address);
    if (!view_extent_inside(address, STATUS_BOX_HEIGHT, STATUS_BOX_WIDTH)) return;
    Box b{work_buffer + address, view_geometry.view_pitch};
    for (int y = 0; y < STATUS_BOX_HEIGHT; ++y)
        for (int x = 0; x < STATUS_BOX_WIDTH; ++x) {
            uint8_t& p = b.at[size_t(y) * b.pitch + size_t(x)];
            p = colour_remap_table[p];
        }
    bool player = battle_is_player_slot(slot);
    bool may_act = (u.flags & UNIT_MAY_ACT) != 0;
    if (selected_group >= 0 && selected_group == u.group) {
        for (int x = 0; x < STATUS_BOX_WIDTH; ++x) {
            b.set(x, 0, frame_row_colours[x % 4]);
            b.set(x, STATUS_BOX_HEIGHT - 1, frame_row_colours[x % 4]);
        }
        for (int y = 1; y < STATUS_BOX_HEIGHT - 1; ++y) {
            b.set(0, y, frame_side_colours[(y - 1) % 4]);
            b.set(STATUS_BOX_WIDTH - 1, y, frame_side_colours[(y - 1) % 4]);
        }
    }
    uint8_t digit = u.command_mark & MARK_GROUP_MASK;
    int room = BAR_FULL;
    if (player && (u.command_mark & (MARK_CARRIES_OFFICER | MARK_OFFICER_AT_LEVEL))) room = BAR_WITH_MARKER;
    // Tested last so that the digit's shorter bar wins when the unit has a marker as well.
    if (player && digit != 0) room = BAR_WITH_DIGIT;
    if ((player || show_enemy_ap_bars) && u.ap > 0)
        b.bar(1, 3, bar_length(u.ap, u.ap_max, room), may_act ? AP_READY : AP_SPENT);
    // A maximum strength of 1 leaves nothing to grade, so the damage out of 1000 is shown instead:
    // damage 250 in a room of 26 gives 750 x 26 / 1000 = 19.
    int strength = u.strength_max == 1 ? bar_length(DAMAGE_FULL - int64_t(u.damage), DAMAGE_FULL, room)
                                       : bar_length(u.strength, u.strength_max, room);
    uint8_t strength_colour = !player ? STRENGTH_OTHER_SIDE : may_act ? STRENGTH_READY : STRENGTH_SPENT;
    b.bar(5, 3, strength, strength_colour);
    if (player) {
        // Attacks the remaining points pay for: 7 points at 3 each give 2 pips. The test for a
        // cost of 0 prevents a division by zero.
        int n = u.ap_attack == 0 ? 0 : u.ap / u.ap_attack;
        if (u.ability == ABILITY_SINGLE_PIP) n = 1;
        b.pips(9, n, attack_pip);
    }
    b.pips(12, u.entrenchment, entrench_pip);
    if (player) {
        bool army = (u.army_index & ARMY_INDEX_NONE) == 0;
        // -1 stands for no mark, the case of a unit whose army is active.
        int colour = !army ? ((u.flags & UNIT_PROTECTED) ? ARMY_MARK_PROTECTED : ARMY_MARK_OTHER)
                           : ((u.flags & UNIT_ARMY_ACTIVE) ? -1 : ARMY_MARK_ARMY);
        if (colour >= 0)
            for (int y : {9, 11, 13})
                for (int x : {25, 26}) b.set(x, y, uint8_t(colour));
    }
    const uint8_t* digits = digits_picture();
    // The digit picture holds 0-9; a larger number would be read beyond it.
    if (player && digit != 0 && digit <= DIGIT_LAST && digits)
        for (int y = 0; y < DIGITS_HEIGHT; ++y)
            for (int k = 0; k < DIGIT_WIDTH; ++k) {
                // The digits lie side by side in rows of 40 pixels, so digit 3 starts at column
                // 12.
                uint8_t c = digits[y * DIGITS_WIDTH + DIGIT_WIDTH * digit + k];
                if (c) b.set(room + 2 + k, 1 + y, c); // colour 0 is transparent, as in every picture
            }
    if (player && (u.command_mark & MARK_CARRIES_OFFICER)) {
        uint8_t c = (u.command_mark & MARK_OFFICER_AT_LEVEL) ? MARKER_OFFICER_AT_LEVEL : MARKER_OFFICER;
        for (int y = 1; y <= 3; ++y)
            for (int x = 24; x <= 26; ++x) b.set(x, y, c);
        b.set(25, 4, c);
        b.set(26, 4, c);
        b.set(26, 5, c);
    }
}
