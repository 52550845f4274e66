/*
 * Draws the status box with money, research points and the turn. Each call loads the background
 * into a static buffer again, which replaces the old figures, then writes three label and value
 * pairs and copies the box to the screen.
 */
#include "campaign/frame.h"

#include "campaign/economy.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/level.h"
#include "platform/archive.h"
#include "platform/font.h"
#include "platform/screen.h"

#include <cstdio>

namespace {

uint8_t status_box[STATUS_BOX_W * STATUS_BOX_H];

void draw_line(const char* text, int32_t top, uint8_t colour) {
    text_draw_centred(text, status_box + top * STATUS_BOX_W, STATUS_BOX_W, STATUS_BOX_W, colour);
}

void draw_value(int32_t value, int32_t top) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    draw_line(text, top, STATUS_VALUE_COLOUR);
}

} // namespace

void campaign_draw_status_box() {
    int32_t points = 0;
    // Worked out at each draw, so the box does not depend on player_state.research_points.
    campaign_compute_research_points(&points, nullptr);
    archive_load_common("BM_LSTA.LZ", status_box, sizeof status_box);
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_THIN;
    // Each value sits 14 rows below its label and the pairs start 30 rows apart.
    draw_line(big_map_texts[28], 0, STATUS_LABEL_COLOUR); // text 29: money
    draw_value(player_state.money, 14);
    draw_line(big_map_texts[29], 30, STATUS_LABEL_COLOUR); // text 30: research points
    draw_value(points, 44);
    draw_line(other_texts[40], 60, STATUS_LABEL_COLOUR); // the turn
    draw_value(campaign_level.turn, 74);
    text_shadow = shadow;
    screen_put_rect(STATUS_BOX_X, STATUS_BOX_Y, STATUS_BOX_W, STATUS_BOX_H, status_box, STATUS_BOX_W);
}
