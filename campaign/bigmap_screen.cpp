// The big map screen on the strategic frame: its pictures, its two modes (browse
// the territories; choose the units of an attack or a defence), the list of units
// and officers, the count boxes, the entry messages and the defence.
#include "campaign/bigmap.h"

#include "campaign/bigmap_selection.h"
#include "campaign/command_bonus.h"
#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/key_codes.h"
#include "campaign/services.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"
#include "host/host.h"
#include "host/mouse_driver.h"
#include "platform/archive.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui_box.h"
#include "platform/ui_help.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Selection mode locks the turn's end, switches the screen buttons off and stops the hover on the
// map. A click on the map picks a target in browse mode only.
enum { MODE_SELECTION = 1, MODE_BROWSE = 2 };
enum {
    // click_list stores the code of a list hit as a command without converting it, so these values
    // have to stay equal to the matching LIST_HIT_ codes.
    LIST_COMMAND_NONE = 0,
    LIST_COMMAND_UP = 3,
    LIST_COMMAND_DOWN = 4,
    LIST_COMMAND_PAGE_DOWN = 5,
    LIST_COMMAND_PAGE_UP = 6,
};
enum {
    SAMPLE_HOVER = 1,
    SAMPLE_ATTACK = 2,
    SAMPLE_ROW = 5,
    SAMPLE_ARROW = 6,
    SAMPLE_THUMB = 7,
    SAMPLE_START = 8,
    SAMPLE_CANCEL = 9,
    SAMPLE_DEFEND = 20,
    SAMPLE_LOST = 21,
};
enum {
    PULSE_TICKS = 4,
    PULSE_HALF_PERIOD = 8,
    ARROW_PRESS_TICKS = 8,
    // This counts pointer travel, not rows: drag_thumb scrolls one row for a movement and one more
    // for each full 10 units of it.
    THUMB_ROWS_PER_STEP = 10,
    THUMB_WARP = 240, // half the screen's height, in both coordinates
    LIST_AREA_LEFT = 413,
    LIST_AREA_TOP = 6,
    LIST_AREA_RIGHT = 574, // inclusive
    LIST_AREA_BOTTOM = 433,
    OVER_LIMIT_WRAP = 188,
    EVENT_TEXT_WRAP = 480,
    // The countdown drops at the end of each frame and the boxes are drawn when it stands at 1.
    // Starting from 2 leaves one frame in between, in which outer_pass can save the screen under
    // the boxes first.
    FIRST_COUNTDOWN = 2,
    SCREEN_PICTURE_BYTES = FRAME_PICTURE_W * FRAME_PICTURE_H,
    PANEL_IMAGES_BYTES = 65536,
    LIST_ICON_BYTES = 4096,
    LIST_ICON_COUNT = 3,
    COUNT_TEXT_SIZE = 512,
    // OTHER texts
    OTHER_OFFICER_PROMOTED = 42,
    OTHER_PROMOTED_TO = 43,
    OTHER_COUNT_TITLE = 63,
    OTHER_COUNT_CHOSEN = 64,
    OTHER_COUNT_LIMIT = 65,
    FULL_FADE_IN_STEP = 4,
    COLOUR_SWITCH = 1,
    RANK_COLOUR = 255,
    // A territory number that is never on a map: its border is nothing.
    NO_OUTLINE = CLK_TERRITORY_MASK,
};

// The arrows' press delay; the battle loop's frame delay, which never runs beside
// the strategic screens.
inline volatile int32_t& arrow_press_countdown = slow_countdowns[1];

const uint8_t PULSE_A[3] = {180, 0, 0}, PULSE_B[3] = {80, 0, 0};

// The pictures of the screen.
uint8_t base_picture[BIGMAP_MAP_BYTES];       // HMLA__nn.LZ, the level as the player sees it
uint8_t held_picture[BIGMAP_MAP_BYTES];       // LEVEL_nn.LZ, the held look
uint8_t map_buffer[BIGMAP_MAP_BYTES];         // what is drawn at (17, 19)
uint8_t screen_picture[SCREEN_PICTURE_BYTES]; // VMM_FULL.LZ
uint8_t description_background[BIGMAP_DESCRIPTION_W * BIGMAP_DESCRIPTION_H];
uint8_t description_work[BIGMAP_DESCRIPTION_W * BIGMAP_DESCRIPTION_H];
uint8_t panel_background[BIGMAP_PANEL_W * BIGMAP_PANEL_H];
uint8_t panel_work[BIGMAP_PANEL_W * BIGMAP_PANEL_H];
uint8_t list_background[BIGMAP_LIST_W * BIGMAP_LIST_H];
uint8_t list_work[BIGMAP_LIST_W * BIGMAP_LIST_H];
uint8_t thumb_picture[BIGMAP_LIST_THUMB_W * BIGMAP_LIST_TRACK];
uint8_t up_arrow[BIGMAP_LIST_BAR_W * BIGMAP_LIST_ARROW_H];
uint8_t down_arrow[BIGMAP_LIST_BAR_W * BIGMAP_LIST_ARROW_H];
uint8_t list_icons[LIST_ICON_COUNT][LIST_ICON_BYTES];
uint8_t panel_images_buffer[PANEL_IMAGES_BYTES];
// The screen as it was under the count box. Each drawing starts from a copy of it, so an old
// number never shows through a new one.
uint8_t count_saved[BIGMAP_COUNT_BOX_W * BIGMAP_COUNT_BOX_H];
uint8_t count_work[BIGMAP_COUNT_BOX_W * BIGMAP_COUNT_BOX_H];
uint8_t over_saved[BIGMAP_OVER_BOX_W * BIGMAP_OVER_BOX_H];
uint8_t over_work[BIGMAP_OVER_BOX_W * BIGMAP_OVER_BOX_H];

// The state of one visit to the screen. bigmap_run_screen resets it as a whole, while the picture
// buffers above are static and keep their bytes until load fills them again.
struct BigMap {
    // The caller's variable, not owned here. choose_attack writes the target into it, and
    // start_mission does so for a defence.
    int32_t* territory = nullptr;
    int32_t mode = MODE_BROWSE;
    // Territory 0 stands for none. compose_map is the place that updates this, and
    // draw_description reads it, so the map has to be composed before the description is drawn.
    int32_t hovered = 0;
    ListItem rows[BIGMAP_LIST_ROWS]{};
    int32_t row_count = 0;
    ListBox list{};
    ButtonImages panel_images{};
    // Set once the pressed button's action has run, so that a button held down acts once per
    // press. A new press and the release both clear it.
    bool panel_ran = false;
    // The pending Cancel came from a right click, in which case cancel plays no sample.
    bool right_press = false;
    int32_t panel_hover = -1;
    // The last position that pointer_moved handled. FRAME_NO_POSITION matches no real position, so
    // setting it forces the hover checks to run again even under a still pointer.
    int32_t last_x = FRAME_NO_POSITION, last_y = FRAME_NO_POSITION;
    bool selection_changed = false;
    int32_t countdown = 0;
    BigmapDrag drag{};
    bool thumb_drag = false;
    int32_t thumb_start_x = 0, thumb_start_y = 0, thumb_start_offset = 0;
    int32_t list_command = LIST_COMMAND_NONE;
    bool arrow_pressed = false;
    int32_t pulse_phase = 0;
    bool first_pass = true;
    bool redraw = false;
    // What sync_screen_buttons last applied, so the buttons are redrawn on a change of mode and
    // not on each frame.
    bool screen_buttons_off = false;
    bool player_promoted = false;
    uint8_t promoted[COMMANDER_COUNT]{};
    int32_t promoted_count = 0;
    char palette_name[16]{};
};

// ---- the state it reads ----

bool in_defence() {
    // A defence is a stage of the turn's end. Clearing end_turn_result finishes it while
    // end_turn_in_progress stays set, and each_frame then lets the turn go on.
    return end_turn_in_progress && end_turn_result == END_TURN_ATTACK;
}

int32_t attacked() {
    // A number outside the table becomes 0, which can still be used as an index and which
    // visible() refuses.
    return enemy_attack.territory < TERRITORY_COUNT ? enemy_attack.territory : 0;
}

Territory& territory(int32_t t) {
    // There is no range check here, so callers must bring a valid number. The result is a
    // reference, and changes to it go straight into the level's state.
    return campaign_level.territories[t];
}

bool visible(int32_t t) {
    // The range is tested before the flags because territory() indexes without a check. Number 0
    // is refused too, as it means no territory.
    return t > 0 && t < TERRITORY_COUNT && (territory(t).flags & TERRITORY_VISIBLE);
}

bool held(int32_t t) {
    return territory(t).flags & TERRITORY_HELD;
}

bool any_held() {
    for (int32_t t = 0; t < TERRITORY_COUNT; ++t)
        if (held(t)) return true;
    return false;
}

bool inside_map(int32_t x, int32_t y) {
    return x >= BIGMAP_MAP_X && x < BIGMAP_MAP_X + BIGMAP_MAP_W && y >= BIGMAP_MAP_Y &&
           y < BIGMAP_MAP_Y + BIGMAP_MAP_H;
}

bool inside_list(int32_t x, int32_t y) {
    // Both ends belong to the area, unlike in inside_map: x 574 and y 433 are still inside.
    return x >= LIST_AREA_LEFT && x <= LIST_AREA_RIGHT && y >= LIST_AREA_TOP && y <= LIST_AREA_BOTTOM;
}

int32_t unit_limit() {
    // A rank beyond the table gives a limit of 0. Any chosen unit is then over the limit, and
    // Start stays off.
    return player_state.rank < RANK_RECORD_COUNT ? rank_records[player_state.rank].units_per_mission : 0;
}

bool army_row(const ListItem& r) {
    return r.kind == LIST_LINE && r.group == BIGMAP_ARMY_GROUP;
}

bool officer_row(const ListItem& r) {
    return r.kind == LIST_LINE && r.group == BIGMAP_OFFICER_GROUP;
}

bool enabled_and_selected(const ListItem& r) {
    // A row can be selected and disabled at once, so both bits are masked and compared together.
    // Just the selected bit alone passes.
    return (r.flags & (LIST_SELECTED | LIST_DISABLED)) == LIST_SELECTED;
}

int32_t chosen_units(const BigMap& b) {
    int32_t n = 0;
    for (int32_t i = 0; i < b.row_count; ++i) n += army_row(b.rows[i]) && enabled_and_selected(b.rows[i]);
    return n;
}

void message(char* text) {
    ui_message_box(text, frame_texture, 0, 0, BOX_NOTICE, FRAME_PULSE_COLOUR, PULSE_A, PULSE_B);
}

// A raw text, shown whatever the load gives (an empty box for a missing entry).
void message_raw(const char* key) {
    char text[MESSAGE_TEXT_SIZE];
    archive_load_text(key, text, sizeof text, -1);
    message(text);
}

// A text shown only when its entry loads.
void message_if_present(const char* key, int width) {
    char text[MESSAGE_TEXT_SIZE];
    if (archive_load_text(key, text, sizeof text, width) >= 0) message(text);
}

// The message's number in place of its first %d ("%%" gives '%'). The text is data:
// it never goes to printf as a format.
void format_count(const char* format, int32_t number, char* out, size_t size) {
    size_t n = 0;
    bool done = false;
    // One byte is always kept for the terminator, so size must be at least 1. With the number 3,
    // the text "%d of 50%%" becomes "3 of 50%".
    for (const char* p = format; *p && n + 1 < size; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            out[n++] = '%';
            ++p;
        } else if (!done && p[0] == '%' && p[1] == 'd') {
            char digits[16];
            std::snprintf(digits, sizeof digits, "%d", int(number));
            for (const char* d = digits; *d && n + 1 < size; ++d) out[n++] = *d;
            // Later "%d" pairs are copied as plain text, since there is just one number to put in.
            done = true;
            ++p;
        } else {
            out[n++] = *p;
        }
    }
    out[n] = 0;
}

void load_help(const char* first) {
    help_load_zones(first, 0, 0, 0);
    // The comparison keeps STRBAR.QH from being loaded twice when it is itself the first file.
    if (std::strcmp(first, "STRBAR.QH") != 0) help_load_zones("STRBAR.QH", 0, 0, 1);
    help_load_zones("STRMAP.QH", 0, 0, 1);
}

// ---- the pictures ----

void load_picture(const char* name, uint8_t* out, int32_t bytes) {
    // A failed or short read blanks the whole picture. Without this, a static buffer could show
    // part of a new picture over the remains of an earlier visit.
    if (archive_load_common(name, out, uint32_t(bytes)) != bytes) std::memset(out, 0, size_t(bytes));
}

void load_level_pictures() {
    char name[16];
    // The level is padded to two digits, so level 3 reads HMLA__03.LZ.
    std::snprintf(name, sizeof name, "HMLA__%02d.LZ", int(campaign_level.level));
    load_picture(name, base_picture, BIGMAP_MAP_BYTES);
    std::snprintf(name, sizeof name, "LEVEL_%02d.LZ", int(campaign_level.level));
    load_picture(name, held_picture, BIGMAP_MAP_BYTES);
    // The territory map must belong to the same level as the two pictures, because hit tests,
    // borders and counters all work from it. Keep the three loads together.
    territory_map_load(campaign_level.level);
}

void load_list_pictures(BigMap& b) {
    // The list's background with its scroll bar; without it, the frame picture there.
    if (archive_load_common("SB_BG01.LZ", list_background, sizeof list_background) !=
        int32_t(sizeof list_background))
        picture_copy_rect_pitches(list_background,
                                  screen_picture + int32_t(BIGMAP_LIST_Y) * int32_t(FRAME_PICTURE_W) +
                                      BIGMAP_LIST_X,
                                  BIGMAP_LIST_W, BIGMAP_LIST_H, FRAME_PICTURE_W, BIGMAP_LIST_W);
    load_picture("SB_BAR01.LZ", thumb_picture, sizeof thumb_picture);
    load_picture("SB_UP.LZ", up_arrow, sizeof up_arrow);
    load_picture("SB_DOWN.LZ", down_arrow, sizeof down_arrow);
    ListBox& l = b.list;
    // The reset also drops the items and their count. load sets those after this call, once the
    // rows are built.
    l = ListBox{};
    const uint8_t colours[5] = {124, 125, 127, 125, 126};
    std::memcpy(l.colours, colours, sizeof colours);
    l.selection_mode = 1;
    l.x = BIGMAP_LIST_X;
    l.y = BIGMAP_LIST_Y;
    l.w = BIGMAP_LIST_W;
    l.h = BIGMAP_LIST_H;
    l.bar_width = BIGMAP_LIST_BAR_W;
    l.arrow_height = BIGMAP_LIST_ARROW_H;
    l.thumb_width = BIGMAP_LIST_THUMB_W;
    l.thumb = thumb_picture;
    l.up_arrow = up_arrow;
    l.down_arrow = down_arrow;
    l.background = list_background;
    l.work = list_work;
    static const char* const icon_names[LIST_ICON_COUNT] = {"VMM_LI_0.ICO", "VMM_LI_1.ICO", "VMM_LI_2.ICO"};
    for (int32_t i = 0; i < LIST_ICON_COUNT; ++i) {
        int32_t n = archive_load_common(icon_names[i], list_icons[i], LIST_ICON_BYTES);
        // An icon that cannot be read, or is no picture, stays out.
        l.icons[i] = n > 0 && picture_validate_frame(list_icons[i], uint32_t(n))
                         ? reinterpret_cast<const ByteRunFrame*>(list_icons[i])
                         : nullptr;
    }
}

void draw_panel(BigMap& b) {
    bigmap_draw_panel_buttons(&b.panel_images, panel_background, panel_work);
}

void draw_description(BigMap& b) {
    bigmap_draw_description(b.hovered, description_background, description_work);
}

void draw_marks() {
    for (int32_t t = 0; t < TERRITORY_COUNT; ++t) bigmap_draw_counter(t, territory_map, map_buffer);
    bigmap_draw_last_marker(territory_map, map_buffer);
}

// The map buffer afresh: the base picture, the territories by state with the one
// being chosen, the border of the one under the pointer, the counters and the End
// marker. The boxes of the old and the new hovered territory's borders.
void compose_map(BigMap& b, TerritoryBox* old_box, TerritoryBox* new_box) {
    // Visibility is brought up to date before the flags are copied below, as both the drawing and
    // the hover test depend on it.
    campaign_update_visibility(&campaign_level);
    std::memcpy(map_buffer, base_picture, sizeof map_buffer);
    uint8_t flags[TERRITORY_COUNT];
    for (int32_t t = 0; t < TERRITORY_COUNT; ++t) flags[t] = territory(t).flags;
    int32_t chosen = 0;
    // In a defence the caller's variable does not hold the attacked territory until start_mission
    // writes it, so the number comes from the enemy's attack.
    if (b.mode == MODE_SELECTION) chosen = in_defence() ? attacked() : *b.territory;
    if (chosen < 0 || chosen >= TERRITORY_COUNT) chosen = 0;
    territory_draw_hatched(flags, held_picture, territory_map, map_buffer, chosen);
    int32_t hovered = 0;
    bool outline = false;
    // A defence always outlines the attacked territory, wherever the pointer is. Otherwise the one
    // under the pointer is taken, and a pointer off the map in browse mode gives no outline.
    if (in_defence()) {
        hovered = attacked();
        outline = true;
    } else if (end_turn_in_progress || inside_map(pointer_x, pointer_y)) {
        hovered = territory_at_point(pointer_x - BIGMAP_MAP_X, pointer_y - BIGMAP_MAP_Y, territory_map);
        outline = true;
    }
    if (!visible(hovered)) hovered = 0;
    TerritoryBox a{}, n{};
    // Without an outline both boxes keep a size of zero, and blit_map_box then draws nothing for
    // them.
    if (outline)
        territory_pair_bounds(b.hovered, hovered != 0 ? hovered : NO_OUTLINE, territory_map, map_buffer, &a,
                              &n);
    // This comes after the bounds are taken, because they need the previously hovered territory
    // for the old box.
    b.hovered = outline ? hovered : 0;
    // The counters and the End marker go on last, so that neither the hatching nor the border
    // covers them.
    draw_marks();
    if (old_box) *old_box = a;
    if (new_box) *new_box = n;
}

void blit_map() {
    screen_put_rect_masked(BIGMAP_MAP_X, BIGMAP_MAP_Y, BIGMAP_MAP_W, BIGMAP_MAP_H, map_buffer, BIGMAP_MAP_W);
}

void blit_map_box(const TerritoryBox& box) {
    if (box.width == 0 || box.height == 0) return;
    // The box is cut at the map's right and bottom edges. A box 50 wide that starts 30 pixels
    // before the right edge is drawn 30 wide, so the copy never runs into the next row of the
    // buffer.
    int32_t w = std::min<int32_t>(box.width, BIGMAP_MAP_W - box.x);
    int32_t h = std::min<int32_t>(box.height, BIGMAP_MAP_H - box.y);
    if (w <= 0 || h <= 0) return;
    screen_put_rect_masked(BIGMAP_MAP_X + box.x, BIGMAP_MAP_Y + box.y, w, h,
                           map_buffer + box.y * BIGMAP_MAP_W + box.x, BIGMAP_MAP_W);
}

void redraw_map(BigMap& b) {
    compose_map(b, nullptr, nullptr);
    blit_map();
}

// ---- the list ----

void draw_list(BigMap& b) {
    list_draw(&b.list, 1);
}

void propagate(BigMap& b) {
    bigmap_propagate_selection(b.rows, b.row_count, BIGMAP_ARMY_GROUP, BIGMAP_OFFICER_GROUP);
}

// The rows that may go: busy units and officers without the bonus stay out. The
// enabled army rows.
int32_t enable_rows(BigMap& b) {
    // The bonuses have to be fresh here, because the officer rows below are enabled by their
    // COMMANDER_BONUS flag.
    hierarchy_update_bonuses();
    int32_t enabled = 0;
    for (int32_t i = 0; i < b.row_count; ++i) {
        ListItem& r = b.rows[i];
        // Each row starts out enabled, since clear_choice or an earlier pass may have disabled it.
        // The selected bit is left as it is.
        r.flags &= uint8_t(~LIST_DISABLED);
        int32_t v = bigmap_row_value(r);
        if (army_row(r)) {
            if (v < 0 || v >= ARMY_UNIT_COUNT || (army_units[v].flags & ARMY_BUSY_MASK))
                r.flags |= LIST_DISABLED;
            else
                ++enabled;
        } else if (officer_row(r) && v < BIGMAP_ROW_ALL) {
            // Rows with a value of BIGMAP_ROW_ALL or above name no single officer. They do not
            // reach this test and stay enabled.
            if (v < 0 || v >= COMMANDER_COUNT || !(commanders[v].flags & COMMANDER_BONUS))
                r.flags |= LIST_DISABLED;
        }
    }
    // Officers are not counted. Zero means that no unit can go: an attack is then refused, and a
    // defence is lost without a fight.
    return enabled;
}

void set_panel_button(int32_t i, bool enabled) {
    // This changes the flag alone. The button looks different after the next draw_panel.
    if (enabled)
        bigmap_panel_buttons[i].flags &= uint8_t(~BUTTON_DISABLED);
    else
        bigmap_panel_buttons[i].flags |= BUTTON_DISABLED;
}

void enter_selection(BigMap& b) {
    draw_list(b);
    // Start is left alone here. draw_count_boxes turns it on once the number of chosen units
    // allows it.
    set_panel_button(BIGMAP_CANCEL_BUTTON, true);
    b.mode = MODE_SELECTION;
    b.countdown = FIRST_COUNTDOWN;
}

// ---- the count boxes ----

void draw_count_boxes(BigMap& b) {
    int32_t n = chosen_units(b), limit = unit_limit();
    char text[COUNT_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%s\n    %s %d\n    %s %d\n", other_texts[OTHER_COUNT_TITLE],
                  other_texts[OTHER_COUNT_CHOSEN], int(n), other_texts[OTHER_COUNT_LIMIT], int(limit));
    std::memcpy(count_work, count_saved, sizeof count_work);
    // The work buffer is registered with its size just for the time ui_draw_text_box draws into
    // it. The register and unregister calls must stay paired.
    picture_register_buffer(count_work, BIGMAP_COUNT_BOX_W, BIGMAP_COUNT_BOX_H);
    ui_draw_text_box(text, nullptr, count_work, BIGMAP_COUNT_BOX_W, -1);
    picture_unregister_buffer(count_work);
    screen_put_rect(BIGMAP_COUNT_BOX_X, BIGMAP_COUNT_BOX_Y, BIGMAP_COUNT_BOX_W, BIGMAP_COUNT_BOX_H,
                    count_work, BIGMAP_COUNT_BOX_W);
    bool start;
    // Exactly the limit is still allowed. With a limit of 12 and 14 units chosen, the message
    // names 2 as the excess.
    if (n > limit) {
        char format[MESSAGE_TEXT_SIZE];
        archive_load_text("MSG0026", format, sizeof format, OVER_LIMIT_WRAP);
        char over[MESSAGE_TEXT_SIZE];
        format_count(format, n - limit, over, sizeof over);
        std::memcpy(over_work, over_saved, sizeof over_work);
        picture_register_buffer(over_work, BIGMAP_OVER_BOX_W, BIGMAP_OVER_BOX_H);
        ui_draw_text_box(over, nullptr, over_work, BIGMAP_OVER_BOX_W, BIGMAP_OVER_BOX_COLOUR);
        picture_unregister_buffer(over_work);
        screen_put_rect(BIGMAP_OVER_BOX_X, BIGMAP_OVER_BOX_Y, BIGMAP_OVER_BOX_W, BIGMAP_OVER_BOX_H, over_work,
                        BIGMAP_OVER_BOX_W);
        load_help("STRMAP2.QH");
        start = false;
    } else {
        // Putting the saved screen back wipes an over-limit message left by an earlier drawing.
        screen_put_rect(BIGMAP_OVER_BOX_X, BIGMAP_OVER_BOX_Y, BIGMAP_OVER_BOX_W, BIGMAP_OVER_BOX_H,
                        over_saved, BIGMAP_OVER_BOX_W);
        load_help("STRMAP1.QH");
        // With nothing chosen Start stays off, so a mission cannot begin with an empty list from
        // here.
        start = n > 0;
    }
    // The flag on the button is the record of the last result, and the panel is redrawn just when
    // the new result differs.
    bool now = !(bigmap_panel_buttons[BIGMAP_START_BUTTON].flags & BUTTON_DISABLED);
    if (now != start) {
        set_panel_button(BIGMAP_START_BUTTON, start);
        draw_panel(b);
    }
    b.selection_changed = false;
}

void save_box_backgrounds() {
    // Whatever is on the screen now becomes the background of the boxes, so this has to run before
    // draw_count_boxes puts them there.
    screen_get_rect(BIGMAP_COUNT_BOX_X, BIGMAP_COUNT_BOX_Y, BIGMAP_COUNT_BOX_W, BIGMAP_COUNT_BOX_H,
                    count_saved);
    screen_get_rect(BIGMAP_OVER_BOX_X, BIGMAP_OVER_BOX_Y, BIGMAP_OVER_BOX_W, BIGMAP_OVER_BOX_H, over_saved);
}

// ---- the territory is lost ----

// True when the screen ends: no territory is held any more.
bool lose_attacked() {
    Territory& t = territory(attacked());
    t.flags &= uint8_t(~TERRITORY_HELD);
    t.time = -1;
    // From here on in_defence() is false and each_frame resumes the turn's end. attacked() still
    // gives the same territory, as it does not depend on this result.
    end_turn_result = 0;
    // The test comes after the flag is cleared, so the territory just lost no longer counts.
    return !any_held();
}

// ---- the outer pass ----

void announce_promotions(BigMap& b) {
    if (b.player_promoted && player_state.rank < RANK_RECORD_COUNT) {
        char key_text[MESSAGE_TEXT_SIZE / 2];
        archive_load_text("MSG0010", key_text, sizeof key_text, -1);
        char text[MESSAGE_TEXT_SIZE];
        // Two control bytes, the colour switch and the colour itself, stand before the rank. The
        // name is printed with its field size as a bound, so it needs no terminator of its own.
        std::snprintf(text, sizeof text, "%s %c%c%.*s", key_text, char(COLOUR_SWITCH), char(RANK_COLOUR),
                      int(sizeof rank_records[0].name), rank_records[player_state.rank].name);
        message(text);
    }
    if (b.promoted_count > 0) {
        char text[MESSAGE_TEXT_SIZE];
        size_t n = 0;
        text[0] = 0;
        for (int32_t k = 0; k < b.promoted_count; ++k) {
            const Commander& o = commanders[b.promoted[k]];
            // A rank outside the table falls back to record 0, which keeps the lookup in range.
            uint16_t rank = o.rank < RANK_RECORD_COUNT ? o.rank : 0;
            int w = std::snprintf(text + n, sizeof text - n, "%s %.*s %s %.*s\r\n",
                                  other_texts[OTHER_OFFICER_PROMOTED], int(sizeof o.name), o.name,
                                  other_texts[OTHER_PROMOTED_TO], int(sizeof rank_records[rank].name),
                                  rank_records[rank].name);
            // When a line does not fit, the loop stops and the text ends in the part that did fit.
            // It is still terminated, and n never passes the buffer's end.
            if (w < 0 || size_t(w) >= sizeof text - n) break;
            n += size_t(w);
        }
        message(text);
    }
}

// The level events that fell due. While a turn's end runs they are its own: it
// carries them out and shows their texts. Otherwise (a turn cut off by a saved
// battle) their actions are carried out here, once, and their texts shown.
void announce_due_events() {
    if (end_turn_in_progress) return;
    for (int32_t n = 0; n < LEVEL_EVENT_COUNT; ++n) {
        LevelEvent& e = level_events[n];
        // An event is due when it is armed, not yet done and its countdown is exactly -1. Other
        // values, including other negative ones, are passed over.
        if (!(e.flags & EVENT_ARMED) || (e.flags & EVENT_DONE) || e.countdown != -1) continue;
        level_read_event(n, &event_action);
        campaign_carry_out_event_actions(n);
        // The mark is what keeps the actions from being carried out again on a later visit.
        e.flags |= EVENT_DONE;
        char key[LEVEL_NAME_SIZE];
        // The field may be filled to its last byte, so a copy is made and terminated before it is
        // used as a key.
        std::memcpy(key, event_action.text, sizeof key);
        key[LEVEL_NAME_SIZE - 1] = 0;
        if (key[0]) message_if_present(key, EVENT_TEXT_WRAP);
    }
}

// True when the screen ends (the last territory lost).
bool set_up_defence(BigMap& b, StrategicScreen& s) {
    int32_t enabled = enable_rows(b);
    if (enabled > 0) {
        // The level's own attack text comes first, and MSG0000 stands in when that key is empty.
        message_raw(attack_event_text[0] ? attack_event_text : "MSG0000");
        ui_play_sample(SAMPLE_DEFEND);
        enter_selection(b);
    } else {
        ui_play_sample(SAMPLE_LOST);
        message_raw("MSG0001");
        // If some territory is still held, the screen stays open. The defence is over by then, so
        // each_frame goes on with the turn.
        if (lose_attacked()) {
            strategic_screen_leave(s, SCREEN_CAMPAIGN_LOST);
            return true;
        }
    }
    redraw_map(b);
    return false;
}

void sync_frame(BigMap& b, StrategicScreen& s) {
    s.end_turn_locked = b.mode == MODE_SELECTION;
}

// The map and the description; then, on the first pass, the entry messages; in a
// defence its set-up; the backgrounds of the count boxes saved.
void outer_pass(BigMap& b, StrategicScreen& s, bool drawn) {
    // On the first pass the draw hook has already put the map and the description on the screen.
    if (!drawn) {
        redraw_map(b);
        if (b.mode == MODE_BROWSE) draw_description(b);
    }
    if (b.first_pass) {
        b.first_pass = false;
        announce_promotions(b);
        announce_due_events();
    }
    // A true result means the screen is being left, so nothing more is prepared. each_frame sees
    // s.leave and stops as well.
    if (in_defence() && set_up_defence(b, s)) return;
    sync_frame(b, s);
    // The backgrounds are saved after the map and the messages are finished, so that they hold the
    // final picture.
    save_box_backgrounds();
    b.last_x = b.last_y = FRAME_NO_POSITION;
    s.last_x = s.last_y = FRAME_NO_POSITION;
}

void full_redraw(BigMap& b) {
    // The work waits for the next each_frame, where outer_pass redraws the map and saves the box
    // backgrounds in the right order.
    b.redraw = true;
}

void back_to_browse(BigMap& b) {
    b.mode = MODE_BROWSE;
    load_help("STRBAR.QH");
}

// ---- the panel's actions ----

void start_mission(BigMap& b, StrategicScreen& s) {
    // The list is built afresh from the rows. Only selected and enabled army rows enter it;
    // officer rows just help to select units and are not stored.
    mission_unit_count = 0;
    for (int32_t i = 0; i < b.row_count; ++i) {
        const ListItem& r = b.rows[i];
        int32_t v = bigmap_row_value(r);
        if (army_row(r) && enabled_and_selected(r) && v >= 0 && v < ARMY_UNIT_COUNT &&
            mission_unit_count < ARMY_UNIT_COUNT)
            mission_unit_list[mission_unit_count++] = uint16_t(v);
    }
    // Clearing the result ends the defence, and the caller learns the attacked territory through
    // the same variable that an attack uses.
    if (in_defence()) {
        end_turn_result = 0;
        *b.territory = attacked();
    }
    ui_play_sample(SAMPLE_START);
    strategic_screen_leave(s, SCREEN_START_MISSION);
}

void clear_choice(BigMap& b) {
    for (int32_t i = 0; i < b.row_count; ++i) {
        // The flags are assigned, not added to, so the selection goes together with the enabling.
        // enable_rows lifts the disabled bit again for the next choice.
        b.rows[i].flags = LIST_DISABLED;
        b.rows[i].icon = -1;
    }
    set_panel_button(BIGMAP_START_BUTTON, false);
    set_panel_button(BIGMAP_CANCEL_BUTTON, false);
    draw_list(b);
    draw_panel(b);
}

void cancel(BigMap& b, StrategicScreen& s) {
    // A value of 1 makes the next frame draw the count boxes if the selection goes on. That is the
    // case after the answer "no" in a defence, when the map has just been redrawn.
    b.countdown = 1;
    if (!b.right_press) ui_play_sample(SAMPLE_CANCEL);
    // Cancelling a defence gives the territory up, so the player is asked first. Cancelling an
    // attack needs no question.
    if (in_defence()) {
        char text[MESSAGE_TEXT_SIZE];
        archive_load_text("MSG0002", text, sizeof text, -1);
        bool yes = ui_message_box(text, frame_texture, 0, 0, BOX_QUESTION, FRAME_PULSE_COLOUR, PULSE_A,
                                  PULSE_B) == 1;
        if (yes && lose_attacked()) {
            strategic_screen_leave(s, SCREEN_CAMPAIGN_LOST);
            return;
        }
        redraw_map(b);
        // With "no" the rows, the buttons and the mode stay as they were, and the player can go on
        // choosing.
        if (!yes) return;
    }
    clear_choice(b);
    // During a turn's end the mode is left alone. end_turn_done changes it when the turn stops or
    // finishes.
    if (!end_turn_in_progress) back_to_browse(b);
    full_redraw(b);
}

// ---- the choices on the map and in the list ----

void choose_attack(BigMap& b, int32_t x, int32_t y) {
    int32_t t = territory_at_point(x - BIGMAP_MAP_X, y - BIGMAP_MAP_Y, territory_map);
    if (!visible(t) || (territory(t).flags & TERRITORY_SPECIAL)) return;
    if (held(t)) return;
    // Bit i of the mask stands for territory i, so 0x0A means that 1 and 3 are neighbours. The
    // shift below needs TERRITORY_COUNT to be no more than 32.
    uint32_t mask = uint32_t(territory(t).neighbours);
    bool borders_held = false;
    for (int32_t i = 0; i < TERRITORY_COUNT; ++i)
        if ((mask & (1u << i)) && held(i)) borders_held = true;
    // A target must border at least one held territory. Otherwise the click has no effect and
    // gives no message.
    if (!borders_held) return;
    *b.territory = t;
    int32_t enabled = enable_rows(b);
    if (player_state.flags & PLAYER_MISSION_STARTED) {
        message_if_present("MSG0011", -1);
        return;
    }
    if (enabled > 0) {
        enter_selection(b);
        ui_play_sample(SAMPLE_ATTACK);
        full_redraw(b);
    } else {
        message_if_present("MSG0008", -1);
    }
}

void after_row_change(BigMap& b) {
    draw_list(b);
    b.selection_changed = true;
}

void take_row(BigMap& b, int32_t row) {
    ListItem& r = b.rows[row];
    int32_t v = bigmap_row_value(r);
    if (army_row(r)) {
        bool enabled = !(r.flags & LIST_DISABLED);
        // The clicked army row's own selected bit is not changed here. This step carries it on to
        // the related rows.
        if (enabled) propagate(b);
        after_row_change(b);
        if (enabled) {
            ui_play_sample(SAMPLE_ROW);
            // The drag begins at this row, and drag_over_list extends it while the button stays
            // down.
            b.drag = BigmapDrag{true, row, BIGMAP_DRAG_NONE};
        }
        return;
    }
    if (!officer_row(r)) return;
    if (v == BIGMAP_ROW_ALL) {
        // This row acts as a command and does not stay selected itself. Disabled units are skipped
        // in the loop below.
        r.flags &= uint8_t(~LIST_SELECTED);
        for (int32_t i = 0; i < b.row_count; ++i)
            if (army_row(b.rows[i]) && !(b.rows[i].flags & LIST_DISABLED)) b.rows[i].flags |= LIST_SELECTED;
        propagate(b);
    } else if (v == BIGMAP_ROW_NONE) {
        // This clears officers and disabled rows as well, so no row keeps an old selection.
        for (int32_t i = 0; i < b.row_count; ++i) b.rows[i].flags &= uint8_t(~LIST_SELECTED);
        propagate(b);
    } else if (v >= 0 && v < COMMANDER_COUNT) {
        bigmap_select_command_group(b.rows, v, b.row_count, BIGMAP_ARMY_GROUP);
        propagate(b);
    }
    after_row_change(b);
    ui_play_sample(SAMPLE_ROW);
}

bool list_can_scroll(const BigMap& b) {
    return b.list.item_count > b.list.visible_rows;
}

void start_thumb_drag(BigMap& b) {
    b.thumb_drag = true;
    b.thumb_start_x = pointer_x;
    b.thumb_start_y = pointer_y;
    // The offset at the start lets drag_thumb work out how far the thumb has moved and shift the
    // drawn cursor by the same amount.
    b.thumb_start_offset = list_thumb_offset(&b.list);
    // The drawn cursor stops while the real pointer goes to a fixed point in the screen's middle.
    // Movement is then measured from that point, so the drag cannot run into a screen edge.
    pointer_freeze();
    pointer_x = THUMB_WARP;
    pointer_y = THUMB_WARP;
    host_mouse_set_position(THUMB_WARP, THUMB_WARP);
    b.last_x = b.last_y = THUMB_WARP;
}

void end_thumb_drag(BigMap& b) {
    // The check allows a call without a drag, as bigmap_run_screen makes on its way out.
    if (!b.thumb_drag) return;
    b.thumb_drag = false;
    pointer_unfreeze(); // the pointer comes back where the cursor followed the thumb
}

void click_list(BigMap& b, int32_t x, int32_t y) {
    int32_t row;
    int32_t hit = list_hit_test(&b.list, x - BIGMAP_LIST_X, y - BIGMAP_LIST_Y, &row);
    switch (hit) {
    case LIST_HIT_ROW: take_row(b, row); break;
    case LIST_HIT_THUMB:
        if (list_can_scroll(b)) start_thumb_drag(b);
        break;
    case LIST_HIT_UP:
    case LIST_HIT_DOWN:
    case LIST_HIT_PAGE_DOWN:
    // The hit is stored and carried out later in each_frame, after the pointer has been handled.
    case LIST_HIT_PAGE_UP: b.list_command = hit; break;
    default: break;
    }
}

void run_list_command(BigMap& b, int32_t command) {
    switch (command) {
    case LIST_COMMAND_UP:
        list_scroll_up(&b.list, 1, 0);
        list_draw_up_arrow(&b.list, 1);
        break;
    case LIST_COMMAND_DOWN:
        list_scroll_down(&b.list, 1, 0);
        list_draw_down_arrow(&b.list, 1);
        break;
    case LIST_COMMAND_PAGE_DOWN: list_page_down(&b.list, 1); break;
    case LIST_COMMAND_PAGE_UP: list_page_up(&b.list, 1); break;
    default: return;
    }
    // The page commands set this too. When the countdown reaches 0, each_frame draws the arrows in
    // their normal look again.
    b.arrow_pressed = true;
    arrow_press_countdown = ARROW_PRESS_TICKS;
    ui_play_sample(SAMPLE_ARROW);
}

// ---- what the pointer does ----

void track_panel_hover(BigMap& b) {
    int32_t hover =
        ui_hover_button(BIGMAP_PANEL_X, BIGMAP_PANEL_Y, bigmap_panel_buttons, BIGMAP_PANEL_BUTTONS);
    if (hover == b.panel_hover) return;
    b.panel_hover = hover;
    draw_panel(b);
}

void hover_map(BigMap& b) {
    int32_t t = territory_at_point(pointer_x - BIGMAP_MAP_X, pointer_y - BIGMAP_MAP_Y, territory_map);
    if (!visible(t)) t = 0;
    if (t == b.hovered) return;
    TerritoryBox old_box, new_box;
    // compose_map rebuilds the whole buffer, but just two boxes go to the screen. The old box
    // removes the previous border and the new one shows the current border.
    compose_map(b, &old_box, &new_box);
    blit_map_box(old_box);
    blit_map_box(new_box);
    draw_description(b);
    // Moving onto no territory is silent.
    if (b.hovered != 0) ui_play_sample(SAMPLE_HOVER);
}

void drag_over_list(BigMap& b) {
    if (!b.drag.active || !pointer_buttons[0]) return;
    int32_t row = list_item_at(&b.list, pointer_x - BIGMAP_LIST_X, pointer_y - BIGMAP_LIST_Y);
    // Headings and officer rows count as no row, so a drag changes army rows alone.
    if (row >= 0 && !army_row(b.rows[row])) row = -1;
    if (bigmap_drag_to(b.rows, b.row_count, &b.drag, row, BIGMAP_ARMY_GROUP, BIGMAP_OFFICER_GROUP))
        after_row_change(b);
}

void drag_thumb(BigMap& b) {
    int32_t dy = int32_t(pointer_y) - THUMB_WARP;
    if (dy == 0) return;
    // A movement of 25 gives 25 / 10 + 1 = 3 rows, and one of -4 gives 1 row upwards. The smallest
    // movement therefore still scrolls.
    int32_t rows = std::abs(dy) / THUMB_ROWS_PER_STEP + 1;
    if (dy < 0)
        list_scroll_up(&b.list, rows, 1);
    else
        list_scroll_down(&b.list, rows, 1);
    ui_play_sample(SAMPLE_THUMB);
    // The drawn cursor stays on the thumb, which moved with the rows.
    int32_t y = b.thumb_start_y + list_thumb_offset(&b.list) - b.thumb_start_offset;
    // If the drag began at y 100 and the thumb has moved from offset 20 to 35, the cursor is drawn
    // at 115. The clamp keeps it on the screen.
    pointer_move_frozen(uint16_t(b.thumb_start_x), uint16_t(std::clamp<int32_t>(y, 0, screen_height - 1)));
    // The pointer goes back to the middle after each step, so the next frame measures new movement
    // alone.
    pointer_x = THUMB_WARP;
    pointer_y = THUMB_WARP;
    host_mouse_set_position(THUMB_WARP, THUMB_WARP);
}

void pointer_moved(BigMap& b) {
    if (int32_t(pointer_x) == b.last_x && int32_t(pointer_y) == b.last_y) return;
    track_panel_hover(b);
    // The thumb drag is tested first, because the pointer then sits at the fixed point and its
    // position says nothing about what lies under it.
    if (b.thumb_drag)
        drag_thumb(b);
    else if (b.mode == MODE_BROWSE && !end_turn_in_progress && inside_map(pointer_x, pointer_y))
        hover_map(b);
    else if (inside_list(pointer_x, pointer_y))
        drag_over_list(b);
    b.last_x = pointer_x;
    b.last_y = pointer_y;
}

// ---- the screen buttons follow the mode ----

void sync_screen_buttons(BigMap& b, StrategicScreen& s) {
    bool off = b.mode == MODE_SELECTION;
    if (off == b.screen_buttons_off) return;
    b.screen_buttons_off = off;
    for (ButtonRecord& r : screen_buttons) ui_set_button_enabled(r, !off);
    campaign_draw_screen_buttons(&s.button_images);
}

void pulse(BigMap& b) {
    // The countdown runs outside this function. The phase moves one step when it reaches 0, and it
    // is then set again.
    if (box_pulse_countdown != 0) return;
    b.pulse_phase =
        palette_pulse_colour(FRAME_PULSE_COLOUR, b.pulse_phase, PULSE_A, PULSE_B, PULSE_HALF_PERIOD);
    box_pulse_countdown = PULSE_TICKS;
}

// ---- the hooks ----

BigMap& own(StrategicScreen& s) {
    // This is the BigMap that bigmap_run_screen hands to strategic_screen_start. The cast relies
    // on nothing else being stored there.
    return *static_cast<BigMap*>(s.own);
}

void load(StrategicScreen& s) {
    BigMap& b = own(s);
    s.full_fade_in_step = FULL_FADE_IN_STEP;
    b.panel_images = ButtonImages{};
    ui_load_button_images(&b.panel_images, "BIGMB_", panel_images_buffer, sizeof panel_images_buffer);
    // The frame picture has to come before the list pictures, because load_list_pictures cuts its
    // substitute background out of it.
    load_picture("VMM_FULL.LZ", screen_picture, SCREEN_PICTURE_BYTES);
    // The frame puts the main picture in the content area: the frame picture's part there.
    picture_copy_rect_pitches(s.main_picture,
                              screen_picture + int32_t(CONTENT_Y) * int32_t(FRAME_PICTURE_W) + CONTENT_X,
                              CONTENT_W, CONTENT_H, FRAME_PICTURE_W, CONTENT_W);
    load_list_pictures(b);
    load_level_pictures();
    load_picture("VMM_LST2.LZ", description_background, sizeof description_background);
    load_picture("VMM_LST1.LZ", panel_background, sizeof panel_background);
    hierarchy_update_bonuses();
    b.row_count = bigmap_build_rows(b.rows);
    b.list.items = b.rows;
    b.list.item_count = uint16_t(b.row_count);
    // The screen can open in the middle of a defence. The mode is set at once for that case, and
    // the first outer_pass then enables the rows.
    b.mode = in_defence() ? MODE_SELECTION : MODE_BROWSE;
    b.countdown = in_defence() ? FIRST_COUNTDOWN : 0;
    set_panel_button(BIGMAP_START_BUTTON, false);
    set_panel_button(BIGMAP_CANCEL_BUTTON, false);
    // The button records are global, so a press or a highlight from the last visit would otherwise
    // still show.
    for (ButtonRecord& r : bigmap_panel_buttons) r.flags &= uint8_t(~(BUTTON_PRESSED | BUTTON_HIGHLIGHTED));
    s.end_turn_locked = b.mode == MODE_SELECTION;
}

void draw(StrategicScreen& s) {
    BigMap& b = own(s);
    list_init(&b.list, 0);
    list_blit(&b.list);
    draw_description(b);
    redraw_map(b);
    // The description is drawn again because redraw_map may have changed the hovered territory.
    if (b.mode == MODE_BROWSE) draw_description(b);
    draw_panel(b);
}

void each_frame(StrategicScreen& s) {
    BigMap& b = own(s);
    if (b.first_pass || b.redraw) {
        bool drawn = b.first_pass;
        b.redraw = false;
        outer_pass(b, s, drawn);
        // The messages and the defence can end the visit, and nothing should be drawn on a screen
        // that is being left.
        if (s.leave) return;
    }
    sync_screen_buttons(b, s);
    pulse(b);
    if (b.thumb_drag && !pointer_buttons[0]) end_thumb_drag(b);
    if (b.arrow_pressed && arrow_press_countdown == 0) {
        b.arrow_pressed = false;
        list_draw_arrows(&b.list, 1);
    }
    if (b.drag.active && !pointer_buttons[0]) b.drag.active = false;
    pointer_moved(b);
    // The turn goes on when no attack is waiting for an answer, which includes the frame after a
    // defence was given up.
    if (end_turn_in_progress && end_turn_result != END_TURN_ATTACK) strategic_screen_end_turn(s);
    if (s.leave) return;
    // The boxes are redrawn after a change in the rows, or once when the countdown stands at 1.
    // The decrement follows, so 2 waits, 1 draws and 0 rests.
    if (b.mode == MODE_SELECTION && (b.selection_changed || b.countdown == 1)) draw_count_boxes(b);
    if (b.countdown > 0) --b.countdown;
    if (b.list_command != LIST_COMMAND_NONE) {
        run_list_command(b, b.list_command);
        b.list_command = LIST_COMMAND_NONE;
    }
}

void own_button_action(StrategicScreen& s) {
    BigMap& b = own(s);
    // The hook may be called again while the same press lasts, and the action must not run twice.
    if (b.panel_ran) return;
    b.panel_ran = true;
    if (s.own_pressed == BIGMAP_START_BUTTON)
        start_mission(b, s);
    else
        cancel(b, s);
}

void release_own_button(StrategicScreen& s) {
    BigMap& b = own(s);
    for (ButtonRecord& r : bigmap_panel_buttons) r.flags &= uint8_t(~BUTTON_PRESSED);
    b.right_press = false;
    b.panel_ran = false;
    draw_panel(b);
    // Forgetting the position makes the next frame check the panel's hover again, even if the
    // pointer has not moved.
    b.last_x = b.last_y = FRAME_NO_POSITION;
}

bool own_click(StrategicScreen& s, int32_t x, int32_t y) {
    BigMap& b = own(s);
    // A new press is taken when none is pending or when the pending one has already acted. An
    // action still waiting is not replaced.
    if (s.own_pressed == -1 || b.panel_ran) {
        int32_t hit =
            ui_press_button(BIGMAP_PANEL_X, BIGMAP_PANEL_Y, bigmap_panel_buttons, BIGMAP_PANEL_BUTTONS);
        if (hit != -1) {
            s.own_pressed = hit;
            b.panel_ran = false;
            b.right_press = false;
            button_press_ticks = BUTTON_PRESS_TICKS;
            draw_panel(b);
            return true;
        }
    }
    if (b.mode == MODE_BROWSE && !in_defence() && inside_map(x, y)) {
        choose_attack(b, x, y);
        // The click counts as used even when choose_attack refuses the territory.
        return true;
    }
    if (inside_list(x, y)) {
        click_list(b, x, y);
        return true;
    }
    return false;
}

void own_right_click(StrategicScreen& s, int32_t x, int32_t y) {
    BigMap& b = own(s);
    if (inside_list(x, y)) {
        int32_t row;
        // A right click on an army row opens the unit's popup. Other places in the list use the
        // click up without any effect.
        if (list_hit_test_plain(&b.list, x - BIGMAP_LIST_X, y - BIGMAP_LIST_Y, &row) == LIST_HIT_ROW &&
            army_row(b.rows[row]))
            ui_popup_army_unit(bigmap_row_value(b.rows[row]), x, y, FRAME_PULSE_COLOUR, PULSE_A, PULSE_B);
        return;
    }
    if (end_turn_in_progress && !in_defence()) return;
    if (b.mode != MODE_SELECTION || s.own_pressed != -1) return;
    if (bigmap_panel_buttons[BIGMAP_CANCEL_BUTTON].flags & BUTTON_DISABLED) return;
    // Outside the list, a right click imitates a press of Cancel. It sets the same fields as
    // own_click, so the action and the release follow the usual path.
    bigmap_panel_buttons[BIGMAP_CANCEL_BUTTON].flags |= BUTTON_PRESSED;
    s.own_pressed = BIGMAP_CANCEL_BUTTON;
    b.panel_ran = false;
    b.right_press = true;
    button_press_ticks = BUTTON_PRESS_TICKS;
    draw_panel(b);
}

void own_key(StrategicScreen& s, KeyCode key) {
    BigMap& b = own(s);
    if (end_turn_in_progress) return; // every key counts as none while a turn ends
    // A grey key has KEY_GREY in its low byte. Clearing that byte gives the plain key's code, so
    // both kinds of cursor keys reach the same cases.
    KeyCode plain = (key & 0xFF) == KEY_GREY ? KeyCode(key & ~0xFF) : key;
    switch (plain) {
    case KEY_UP: b.list_command = LIST_COMMAND_UP; break;
    case KEY_DOWN: b.list_command = LIST_COMMAND_DOWN; break;
    case KEY_PAGE_UP: b.list_command = LIST_COMMAND_PAGE_UP; break;
    case KEY_PAGE_DOWN: b.list_command = LIST_COMMAND_PAGE_DOWN; break;
    default: return;
    }
    run_list_command(b, b.list_command);
    // The command has already run, and leaving it set would make each_frame run it a second time.
    b.list_command = LIST_COMMAND_NONE;
}

bool end_turn_done(StrategicScreen& s, int32_t result) {
    BigMap& b = own(s);
    if (result == END_TURN_UNITS_DUE) return false; // the units screen carries the turn on
    hierarchy_update_bonuses();
    if (result == END_TURN_ATTACK) {
        // The pictures and the territory map are loaded again before the defence is shown. The
        // redraw requested below then leads to set_up_defence.
        load_level_pictures();
        b.mode = MODE_SELECTION;
        b.countdown = FIRST_COUNTDOWN;
    } else {
        back_to_browse(b);
    }
    full_redraw(b);
    return true;
}

} // namespace

int32_t bigmap_run_screen(int32_t* territory) {
    static BigMap b; // large: the list's rows and the list box
    // The object is static and keeps its values between calls, so each visit has to reset it
    // before the fields below are filled in.
    b = BigMap{};
    b.territory = territory;
    // The promotions take effect before the screen starts, so load already sees the new ranks.
    // Their messages wait for the first outer_pass, when there is a map behind them.
    int32_t promoted_player = campaign_promote_player();
    b.player_promoted = promoted_player != 0;
    b.promoted_count = campaign_promote_officers(b.promoted);
    std::snprintf(b.palette_name, sizeof b.palette_name, "LEVEL_%02d.PAL", int(campaign_level.level));
    ScreenParts parts{};
    parts.button = 0;
    parts.code = SCREEN_BIGMAP;
    parts.frame_picture = "VMM_FULL.LZ";
    parts.group_palette = "_SHARED3.PAL";
    // The frame is given a pointer to this name. It stays valid because the BigMap is static.
    parts.own_palette = b.palette_name;
    parts.quick_help = "STRMAP.QH";
    parts.pulse_a = PULSE_A;
    parts.pulse_b = PULSE_B;
    parts.load = load;
    parts.draw = draw;
    parts.each_frame = each_frame;
    parts.own_button_action = own_button_action;
    parts.release_own_button = release_own_button;
    parts.own_click = own_click;
    parts.own_right_click = own_right_click;
    parts.own_key = own_key;
    parts.end_turn_done = end_turn_done;
    StrategicScreen s;
    strategic_screen_start(s, parts, &b);
    int32_t code = strategic_screen_run(s);
    // The screen can be left in the middle of a thumb drag, and the pointer would then stay frozen
    // for the next screen.
    end_thumb_drag(b);
    return code;
}
