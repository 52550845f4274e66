/*
 * Draws the campaign statistics page: two blocks of loss counters, one for the whole campaign and
 * one for the level, with the player's rank, prestige and allowances below. The screen is
 * described by a parts table whose callbacks load the background picture and draw the text over it
 * in the same buffer. statistics_draw_page can also be called on its own with a page of CONTENT_W
 * by CONTENT_H bytes, and it copies the finished page to the screen itself. The figures come from
 * the global records, which are only read here.
 */
#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/info_screen.h"
#include "campaign/screens.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

enum {
    TITLE_X = 128,
    TITLE_W = 368,
    TITLE_COLOUR = 121,
    FIGURE_COLOUR = 127,
    VALUE_COLOUR = 125,
    HEADING_A_X = 214,
    HEADING_B_X = 354,
    HEADING_W = 132,
    LABEL_X = 132,
    COLUMN_A_X = 219,
    COLUMN_B_X = 356,
    COLUMN_W = 127,
    ROW_STEP = 26,
    CAMPAIGN_TITLE_Y = 29,
    LEVEL_TITLE_Y = 184,
    PLAYER_X = 136,
    PLAYER_Y = 346,
    PLAYER_LINE_X = 152,
    PLAYER_LINE_Y = 362,
    PLAYER_LINE_STEP = 16,
    LAST_RANK = 8, // no rank above it to reach
    LEVEL_NAME_BYTES = 100,
};

// The two blocks: the whole campaign's words 0-6 and the level's 7-13; the first
// column shows the player's losses (counters 3-6), the second the enemy's (0-2).
struct Block {
    // The y values are page rows, and row_y is the first of four lines ROW_STEP apart: 75, 101,
    // 127 and 153 for the campaign block.
    int32_t title_y, heading_y, row_y, first_word;
};
constexpr Block CAMPAIGN_BLOCK{CAMPAIGN_TITLE_Y, 52, 75, 0};
constexpr Block LEVEL_BLOCK{LEVEL_TITLE_Y, 207, 230, 7};

// Slot 0 and numbers outside the table give an empty string, so callers need no test of their own.
const char* other_text(int32_t n) {
    return n >= 1 && n < OTHER_TEXT_SLOTS ? other_texts[n] : "";
}

// x and y must lie inside the page; nothing is clipped here.
uint8_t* at(uint8_t* page, int32_t x, int32_t y) {
    return page + y * CONTENT_W + x;
}

void draw_number(uint8_t* page, int32_t x, int32_t y, int32_t value) {
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator.
    char s[16];
    std::snprintf(s, sizeof s, "%d", int(value));
    text_draw_centred(s, at(page, x, y), COLUMN_W, CONTENT_W, FIGURE_COLOUR);
}

void draw_block(uint8_t* page, const Block& b, const char* title) {
    text_draw_centred(title, at(page, TITLE_X, b.title_y), TITLE_W, CONTENT_W, TITLE_COLOUR);
    text_draw_centred(other_text(49), at(page, HEADING_A_X, b.heading_y), HEADING_W, CONTENT_W,
                      FIGURE_COLOUR);
    text_draw_centred(other_text(50), at(page, HEADING_B_X, b.heading_y), HEADING_W, CONTENT_W,
                      FIGURE_COLOUR);
    for (int32_t r = 0; r < 4; ++r) {
        int32_t y = b.row_y + ROW_STEP * r;
        text_draw(other_text(45 + r), at(page, LABEL_X, y), CONTENT_W, FIGURE_COLOUR);
        // In the level block, row 0 shows word 7 + 3 + 0 = 10 here and word 7 in the second
        // column.
        draw_number(page, COLUMN_A_X, y, campaign_statistics[b.first_word + 3 + r]);
        // The enemy has only three counters: in the level block a fourth would be word 10, the
        // player's first.
        if (r < 3) draw_number(page, COLUMN_B_X, y, campaign_statistics[b.first_word + r]);
    }
}

// Holds a rank past the table at its last record; the field is unsigned, so the lower end needs no
// test.
int32_t rank_index() {
    return std::min<int32_t>(player_state.rank, RANK_RECORD_COUNT - 1);
}

void draw_player_line(uint8_t* page, int32_t k, const char* label, const char* value) {
    char line[128];
    // The escape character and the colour byte after it must stay together, directly before the
    // value.
    std::snprintf(line, sizeof line, "%s:%c%c%s", label, TEXT_COLOUR_ESCAPE, VALUE_COLOUR, value);
    text_draw(line, at(page, PLAYER_LINE_X, PLAYER_LINE_Y + PLAYER_LINE_STEP * k), CONTENT_W, FIGURE_COLOUR);
}

void draw_player(uint8_t* page) {
    const RankRecord& rank = rank_records[rank_index()];
    text_draw(other_text(54), at(page, PLAYER_X, PLAYER_Y), CONTENT_W, TITLE_COLOUR);
    char value[64];
    // One byte longer than the field and zeroed, so a name that fills the whole field still ends
    // in a NUL.
    char name[sizeof rank.name + 1] = {};
    std::memcpy(name, rank.name, sizeof rank.name);
    std::snprintf(value, sizeof value, " %s", name);
    draw_player_line(page, 0, other_text(55), value);
    statistics_format_prestige(value, sizeof value);
    draw_player_line(page, 1, big_map_texts[3], value); // text 4
    std::snprintf(value, sizeof value, " %d", int(rank.units_per_mission));
    draw_player_line(page, 2, other_text(56), value);
    std::snprintf(value, sizeof value, " %d", int(rank.officers_allowed));
    draw_player_line(page, 3, other_text(57), value);
}

void load(StrategicScreen& s) {
    // A picture of another length is not used: the page is cleared to colour 0 and the text is
    // drawn on that.
    if (archive_load_common("STATS.LZ", s.main_picture, CONTENT_W * CONTENT_H) != CONTENT_W * CONTENT_H)
        std::memset(s.main_picture, 0, CONTENT_W * CONTENT_H);
}

void draw(StrategicScreen& s) {
    statistics_draw_page(s.main_picture);
}

ScreenParts statistics_parts() {
    ScreenParts p{};
    p.button = 7;
    p.code = SCREEN_STATISTICS;
    p.frame_picture = "VMS_FULL.LZ";
    p.group_palette = "_SHARED2.PAL";
    p.own_palette = "_STATS.PAL";
    p.quick_help = "STRSTAT.QH";
    p.load = load;
    p.draw = draw;
    return p;
}

} // namespace

// The bracket holds the prestige needed for the next rank, so rank 2 shows the threshold of record
// 3. From LAST_RANK on a dash stands there and no next record is read.
void statistics_format_prestige(char* out, int32_t size) {
    int32_t rank = rank_index();
    if (player_state.rank >= LAST_RANK)
        std::snprintf(out, size_t(size), " %d (-)", int(player_state.prestige));
    else
        std::snprintf(out, size_t(size), " %d (%d)", int(player_state.prestige),
                      int(rank_records[rank + 1].prestige_needed));
}

void statistics_draw_page(uint8_t* page) {
    char level_name[LEVEL_NAME_BYTES];
    char key[16];
    std::snprintf(key, sizeof key, "LEVEL%02d", int(campaign_level.level));
    archive_load_text(key, level_name, sizeof level_name, -1);
    // Ends the string inside the buffer even when the text fills all 100 bytes.
    level_name[sizeof level_name - 1] = 0;
    // text_shadow is shared by the text routines, so the caller's setting is kept and put back
    // after drawing.
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_NONE;
    picture_register_buffer(page, CONTENT_W, CONTENT_H);
    draw_block(page, CAMPAIGN_BLOCK, other_text(51));
    draw_block(page, LEVEL_BLOCK, level_name);
    draw_player(page);
    picture_unregister_buffer(page);
    text_shadow = shadow;
    screen_put_rect(CONTENT_X, CONTENT_Y, CONTENT_W, CONTENT_H, page, CONTENT_W);
}

void statistics_start_screen(StrategicScreen& s) {
    // Built at the first call; static storage keeps the parts alive after this function returns,
    // while the screen is still to be run.
    static const ScreenParts PARTS = statistics_parts();
    strategic_screen_start(s, PARTS, nullptr);
}

int32_t statistics_run_screen() {
    StrategicScreen s;
    statistics_start_screen(s);
    return strategic_screen_run(s);
}
