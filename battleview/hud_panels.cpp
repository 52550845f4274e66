/*
 * Draws three small pictures for the battle view from archive entries and prepared tables. Each is
 * built in a shared buffer and accepted only if the load returns the exact byte count its drawing
 * code assumes. The action picture is left in action_picture with its place returned to the
 * caller, the radar frame goes to the bar and perhaps the screen, and the statistics go straight
 * to the screen. The radar keeps its state between calls in the digits of radar_frame_name and in
 * one slow countdown.
 */
#include "battleview/hud_panels.h"

#include "battle/state/bar_link.h"
#include "battle/state/view_geometry.h"
#include "battle/state/work_area.h"
#include "battleview/bar_state.h"
#include "battleview/unit_sprites.h"
#include "gamedata/loaders.h"
#include "platform/archive.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/tick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

enum {
    CURSOR_DX = 16,
    CURSOR_DY = 14,
    RADAR_X = 543,
    RADAR_Y = 21,
    RADAR_COUNTDOWN = 4,
    RADAR_DIGITS = 3, // "RAD" then two digits
    STATS_W = 408,
    STATS_H = 175,
    STATS_HEADING_COLOUR = 136,
    STATS_FIGURE_COLOUR = 142,
    TEXT_CLASS_0 = 45,
    TEXT_LOST = 49,
    TEXT_DESTROYED = 50,
};

// Overwrites aux_picture_buffer as scratch. An icon number out of range or a load of the wrong
// size leaves the tab as it is at that place.
void copy_icon(int32_t icon, int32_t x) {
    if (icon < 0 || icon >= ACTION_ICON_COUNT) return;
    const int32_t size = ACTION_ICON_SIZE * ACTION_ICON_SIZE;
    if (archive_load_common(action_icon_names[icon], aux_picture_buffer, AUX_PICTURE_SIZE) != size) return;
    for (int32_t r = 0; r < ACTION_ICON_SIZE; ++r)
        std::memcpy(action_picture + (4 + r) * ACTION_PICTURE_WIDTH + x,
                    aux_picture_buffer + r * ACTION_ICON_SIZE, ACTION_ICON_SIZE);
}

bool load_radar_frame() {
    return archive_load_common(radar_frame_name, radar_picture, sizeof radar_picture) ==
           int32_t(sizeof radar_picture);
}

// 00, 01 ... 99, then 00.
void next_radar_name() {
    // Characters that are not digits are reset to 00 and then advanced, so the next name is 01.
    char& tens = radar_frame_name[RADAR_DIGITS];
    char& ones = radar_frame_name[RADAR_DIGITS + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9') tens = ones = '0';
    if (++ones > '9') {
        ones = '0';
        if (++tens > '9') tens = '0';
    }
}

// A positive width centres the text in a field starting at x; width 0 draws it from x.
void stats_text(uint8_t* panel, int32_t x, int32_t y, int32_t width, const char* s, uint8_t colour) {
    if (width > 0)
        text_draw_centred(s, panel + y * STATS_W + x, width, STATS_W, colour);
    else
        text_draw(s, panel + y * STATS_W + x, STATS_W, colour);
}

} // namespace

void panel_compose_cursor(int32_t icon_a, int32_t icon_b, int32_t* x, int32_t* y) {
    const int32_t vw = int32_t(view_geometry.view_width), vh = int32_t(view_geometry.view_height);
    // Near the left or top edge the difference goes negative and is held at 0: a pointer at column
    // 5 gives 5 - 16 = -11, so 0.
    int32_t cx = std::max(int32_t(pointer_x) - CURSOR_DX, 0),
            cy = std::max(int32_t(pointer_y) - CURSOR_DY, 0);
    if (cx + ACTION_PICTURE_WIDTH >= vw) cx = vw - ACTION_PICTURE_WIDTH - 1;
    if (cy + ACTION_PICTURE_HEIGHT >= vh) cy = vh - ACTION_PICTURE_HEIGHT - 1;
    *x = cx;
    *y = cy;
    // Copying the whole tab first wipes the icons of the previous call.
    std::memcpy(action_picture, action_tab, sizeof action_picture);
    copy_icon(icon_a, 6);
    copy_icon(icon_b, 34);
}

void hud_animate_radar(int32_t to_screen) {
    if (slow_countdowns[RADAR_COUNTDOWN] > 0) return;
    // Restarted before loading, so a failed load also waits the full interval before the next try.
    slow_countdowns[RADAR_COUNTDOWN] = RADAR_FRAME_TICKS;
    // A failed load is taken as the end of the sequence: if RAD12 does not load, RAD00 is shown in
    // this same call, without a gap.
    if (!load_radar_frame()) {
        radar_frame_name[RADAR_DIGITS] = radar_frame_name[RADAR_DIGITS + 1] = '0';
        if (!load_radar_frame()) return;
    }
    bar_put_picture(RADAR_X, RADAR_Y, radar_picture, RADAR_WIDTH, RADAR_HEIGHT, false);
    bar_marks |= BAR_MARK_LEFT | BAR_MARK_MIDDLE | BAR_MARK_RIGHT;
    if (to_screen)
        screen_put_rect(int32_t(view_geometry.panel_x) + RADAR_X, int32_t(view_geometry.panel_y) + RADAR_Y,
                        RADAR_WIDTH, RADAR_HEIGHT, radar_picture, RADAR_WIDTH);
    next_radar_name();
}

void hud_show_mission_stats(const BattleStats* stats, int32_t y) {
    uint8_t* panel = battle_work_area;
    if (!stats || archive_load_common("WM_STAT.LZ", panel, BATTLE_WORK_AREA_SIZE) != STATS_W * STATS_H)
        return;
    picture_register_buffer(panel, STATS_W, STATS_H);
    text_shadow = 0;
    // The field's centre is 112 + 132 / 2 = 178, the same as for the loss figures below, 121 + 114
    // / 2.
    stats_text(panel, 112, 27, 132, other_texts[TEXT_LOST], STATS_HEADING_COLOUR);
    stats_text(panel, 250, 27, 132, other_texts[TEXT_DESTROYED], STATS_HEADING_COLOUR);
    const int32_t rows[4] = {51, 78, 106, 134};
    for (int32_t i = 0; i < 4; ++i)
        stats_text(panel, 27, rows[i], 0, other_texts[TEXT_CLASS_0 + i], STATS_HEADING_COLOUR);
    const uint32_t lost[4] = {stats->player_class0_lost, stats->player_class1_lost, stats->player_flying_lost,
                              stats->officers_lost};
    // Only three figures: the fourth row, officers, has a loss but no destroyed count.
    const uint32_t destroyed[3] = {stats->enemy_class0_lost, stats->enemy_class1_lost,
                                   stats->enemy_flying_lost};
    char s[16];
    for (int32_t i = 0; i < 4; ++i) {
        std::snprintf(s, sizeof s, "%d", int(lost[i]));
        stats_text(panel, 121, rows[i], 114, s, STATS_FIGURE_COLOUR);
    }
    for (int32_t i = 0; i < 3; ++i) {
        std::snprintf(s, sizeof s, "%d", int(destroyed[i]));
        stats_text(panel, 258, rows[i], 114, s, STATS_FIGURE_COLOUR);
    }
    // Set to 1 whatever it was on entry, not restored.
    text_shadow = 1;
    picture_unregister_buffer(panel);
    screen_put_rect_masked((screen_width - STATS_W) / 2, y, STATS_W, STATS_H, panel, STATS_W);
}
