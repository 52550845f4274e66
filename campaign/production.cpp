/*
 * Shows the territories that produce on a map and in a row of cells, and lets the player shift the
 * total between research and money. production_run_screen passes a table of hooks to the shared
 * strategic screen; load takes its buffers from s.free, draw paints the map, panel and buttons,
 * and a press ends in production_press, which changes player_state.research_allocation before the
 * map and panel are painted again. The main picture serves as a clean background after load: each
 * piece is copied from it into a work buffer, drawn on there and put on the screen, so old figures
 * leave no trace.
 */
#include "campaign/production.h"

#include "campaign/economy.h"
#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/screens.h"
#include "campaign/state/records.h"
#include "campaign/territory_map.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/level.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The order matters: the index is what button_at returns, what s.own_pressed holds and what
// production_press compares with PRODUCTION_RAISE (0). The positions are screen coordinates.
ButtonRecord production_buttons[2] = {
    {BUTTON_FOUR_PICTURE, 230, 422, 16, 16, 0, 0, 69},
    {BUTTON_FOUR_PICTURE, 323, 422, 16, 16, 0, 0, 70},
};

namespace {

constexpr int32_t MAP_W = CLK_MAP_WIDTH, MAP_H = CLK_MAP_HEIGHT;

enum {
    TEXT_ROW = 2,
    TOTAL_X = 263,
    TOTAL_Y = 384,
    TOTAL_W = 52,
    TOTAL_H = 18,
    RESEARCH_X = 164,
    MONEY_X = 340,
    FIGURE_LABEL_Y = 410,
    FIGURE_VALUE_Y = 430,
    FIGURE_W = 66,
    FIGURE_H = 20,
    BAR_INSET = 2,
    BAR_FILL_H = 16,
    OWN_BUTTON_W = 16,
    OWN_BUTTON_H = 16,
    LASTING_TURNS = 4,
    RIGHT_CLICK_STEP = 10,
    GREEN_FIRST = 128, // the level map's colours, shown in green only
    GREEN_LAST = 191,
    DISABLED_LABEL_COLOUR = 73,
    // The share bar is the largest Cell, 71 x 20 = 1420 bytes; a figure box needs 66 x 20 = 1320.
    // The Cell constructor does not check its size, so a bigger cell needs this raised first.
    CELL_BYTES_MAX = PRODUCTION_BAR_W * PRODUCTION_BAR_H,
};

// A held territory with a reserve but no production counts as well: it gets a cell showing 0,
// while production_draw_label gives it no label.
bool produces(const Territory& t) {
    return (t.flags & TERRITORY_HELD) && t.reserve > 0;
}

// A piece of the main picture at a screen rectangle: the cell's background.
struct Cell {
    int32_t x, y, w, h;
    uint8_t pixels[CELL_BYTES_MAX];
    // The position is in screen coordinates and the main picture starts at (CONTENT_X, CONTENT_Y),
    // hence the subtraction. The rows are packed in pixels, so its pitch is w and not CONTENT_W.
    Cell(const uint8_t* main_picture, int32_t x_, int32_t y_, int32_t w_, int32_t h_)
        : x(x_), y(y_), w(w_), h(h_) {
        picture_copy_rect_pitches(pixels, main_picture + (y - CONTENT_Y) * CONTENT_W + (x - CONTENT_X), w, h,
                                  CONTENT_W, w);
    }
    void text(const char* s, uint8_t colour) {
        picture_register_buffer(pixels, w, h);
        text_draw_centred(s, pixels + TEXT_ROW * w, w, w, colour);
        picture_unregister_buffer(pixels);
    }
    void number(int32_t v, uint8_t colour) {
        char s[16];
        std::snprintf(s, sizeof s, "%d", int(v));
        text(s, colour);
    }
    void show() const { screen_put_rect(x, y, w, h, pixels, w); }
};

// The screen's own state. It lives in production_run_screen's frame and the hooks reach it through
// s.own, so it must outlast the run.
struct Production {
    ButtonImages images{};
    uint8_t* level_map = nullptr; // 379 x 259, or null when it could not be loaded
    uint8_t* map_work = nullptr;
    // The last value of ui_hover_button, kept so that the buttons are redrawn on a change and not
    // on every call.
    int32_t hover = -1;
    // Cleared by press and set by own_button_action, so one press moves the allocation once
    // however often that hook is called.
    bool acted = false;
};

Production& own(StrategicScreen& s) {
    return *static_cast<Production*>(s.own);
}

// The static ScreenParts keeps a pointer to this buffer, so the name must stay at a fixed address;
// production_run_screen rewrites the text on each visit.
char own_palette_name[16];

void redraw(StrategicScreen& s) {
    production_draw_map(s.main_picture, own(s).map_work, own(s).level_map, territory_map);
    production_draw_panel(s.main_picture);
}

// ---- the hooks ----

void load(StrategicScreen& s) {
    Production& p = own(s);
    uint8_t* end = work_buffer + WORK_BUFFER_SIZE;
    archive_load_common("FACTORY.LZ", s.main_picture, CONTENT_W * CONTENT_H);
    char name[16];
    std::snprintf(name, sizeof name, "LEVEL_%02d.LZ", int(campaign_level.level));
    p.level_map = s.free;
    // Anything but a full 379 x 259 picture counts as a failure. The space is taken from s.free
    // either way, and production_draw_map then leaves out the held territories' picture.
    if (archive_load_common(name, p.level_map, MAP_W * MAP_H) != MAP_W * MAP_H) p.level_map = nullptr;
    s.free += MAP_W * MAP_H;
    p.map_work = s.free;
    s.free += MAP_W * MAP_H;
    s.free = ui_load_button_images(&p.images, "VMFBT_", s.free, uint32_t(end - s.free));
    territory_map_load(campaign_level.level);
}

void draw(StrategicScreen& s) {
    // The frame has put the palette together: the level map's colours go green.
    for (int32_t c = GREEN_FIRST; c <= GREEN_LAST; ++c) {
        // Red and blue go to 0 and the green byte at c * 3 + 1 stays. Colour 128, for example, has
        // its red at byte 384 and its blue at 386.
        screen_palette[c * 3] = 0;
        screen_palette[c * 3 + 2] = 0;
    }
    redraw(s);
    // The records are global and outlive the screen, so a pressed flag from an earlier visit would
    // still show without this.
    for (ButtonRecord& b : production_buttons) b.flags = 0;
    production_draw_buttons(s.main_picture, &own(s).images);
}

// The right and lower edges are outside: the first button, at x 230 and 16 wide, takes 230 to 245.
int32_t button_at(int32_t x, int32_t y) {
    for (int32_t i = 0; i < 2; ++i) {
        const ButtonRecord& b = production_buttons[i];
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return i;
    }
    return -1;
}

// Records the press and shows the button down; the allocation itself moves later, in
// own_button_action. A press is ignored while another one is still held in own_pressed, so its
// button and step cannot be replaced halfway.
void press(StrategicScreen& s, int32_t button, int32_t step) {
    if (s.own_pressed != -1 || button == -1) return;
    s.own_pressed = button;
    s.own_step = step;
    own(s).acted = false;
    production_buttons[button].flags |= BUTTON_PRESSED;
    button_press_ticks = BUTTON_PRESS_TICKS;
    production_draw_buttons(s.main_picture, &own(s).images);
}

bool own_click(StrategicScreen& s, int32_t x, int32_t y) {
    int32_t b = button_at(x, y);
    if (b == -1) return false;
    press(s, b, 1);
    return true;
}

// button_at may give -1 here, which press ignores.
void own_right_click(StrategicScreen& s, int32_t x, int32_t y) {
    press(s, button_at(x, y), RIGHT_CLICK_STEP);
}

void own_button_action(StrategicScreen& s) {
    if (own(s).acted) return;
    own(s).acted = true;
    production_press(s.own_pressed, s.own_step);
    redraw(s);
    campaign_draw_status_box();
}

// own_pressed must still hold 0 or 1 here, since it is used as an index unchecked.
void release_own_button(StrategicScreen& s) {
    production_buttons[s.own_pressed].flags &= uint8_t(~BUTTON_PRESSED);
    production_draw_buttons(s.main_picture, &own(s).images);
}

void track_own_hover(StrategicScreen& s) {
    int32_t h = ui_hover_button(0, 0, production_buttons, 2);
    if (h == own(s).hover) return;
    own(s).hover = h;
    production_draw_buttons(s.main_picture, &own(s).images);
}

// A completed turn can change reserves and holdings, so the map and panel are painted again; other
// results leave them as they are.
bool end_turn_done(StrategicScreen& s, int32_t result) {
    if (result == END_TURN_COMPLETED) redraw(s);
    return false;
}

ScreenParts parts() {
    ScreenParts p{};
    p.button = 6;
    p.code = SCREEN_PRODUCTION;
    p.frame_picture = "VMF_FULL.LZ";
    p.group_palette = "_SHARED2.PAL";
    p.own_palette = own_palette_name;
    p.quick_help = "STRRES.QH";
    p.load = load;
    p.draw = draw;
    p.own_button_action = own_button_action;
    p.release_own_button = release_own_button;
    p.track_own_hover = track_own_hover;
    p.own_click = own_click;
    p.own_right_click = own_right_click;
    p.end_turn_done = end_turn_done;
    return p;
}

} // namespace

int32_t production_list_producers(int32_t out[PRODUCTION_CELL_COUNT]) {
    int32_t n = 0;
    for (int32_t t = 0; t < TERRITORY_COUNT; ++t) {
        if (!produces(campaign_level.territories[t])) continue;
        // Producers past the sixteenth are counted but not stored, so the result can exceed the
        // entries in out and a caller must stop at PRODUCTION_CELL_COUNT.
        if (n < PRODUCTION_CELL_COUNT) out[n] = t;
        ++n;
    }
    return n;
}

uint8_t production_territory_colour(int32_t territory) {
    const Territory& t = campaign_level.territories[territory];
    // The zero test comes first because it guards the division. The quotient is cut to whole
    // turns: a reserve of 49 at 10 a turn gives 4, which is short, and 50 gives 5, which lasts.
    if (t.production == 0 || t.reserve / t.production > LASTING_TURNS) return PRODUCTION_LASTING_COLOUR;
    return PRODUCTION_SHORT_COLOUR;
}

void production_draw_label(int32_t territory, uint8_t* work, const uint8_t* click_map) {
    if (territory < 0 || territory >= TERRITORY_COUNT) return;
    const Territory& t = campaign_level.territories[territory];
    // Rejecting a production of 0 here also protects the division in the label's text below.
    if (!(t.flags & TERRITORY_HELD) || t.reserve == 0 || t.production == 0) return;
    int32_t cx = 0, cy = 0;
    territory_bounds(territory, click_map, &cx, &cy);
    uint8_t label[PRODUCTION_LABEL_W * PRODUCTION_LABEL_H];
    picture_fill_rect(label, PRODUCTION_LABEL_W, PRODUCTION_LABEL_H, PRODUCTION_LABEL_FILL,
                      PRODUCTION_LABEL_W);
    picture_outline_rect(label, PRODUCTION_LABEL_W, PRODUCTION_LABEL_H, PRODUCTION_TEXT_COLOUR,
                         PRODUCTION_LABEL_W);
    char text[32];
    // The turns are whole ones: a production of 12 with a reserve of 63 reads "12 (5)".
    std::snprintf(text, sizeof text, "%d (%d)", int(t.production), int(t.reserve / t.production));
    // Without a shadow the small figures stay readable on the label.
    uint8_t shadow = text_shadow;
    // text_shadow is shared by all text drawing, so the old value is put back once the label is
    // written.
    text_shadow = TEXT_SHADOW_THIN;
    picture_register_buffer(label, PRODUCTION_LABEL_W, PRODUCTION_LABEL_H);
    text_draw_centred(text, label + int32_t(TEXT_ROW) * PRODUCTION_LABEL_W, PRODUCTION_LABEL_W,
                      PRODUCTION_LABEL_W, production_territory_colour(territory));
    picture_unregister_buffer(label);
    text_shadow = shadow;
    // A territory near an edge keeps its label whole inside the map.
    int32_t x = std::clamp(cx - PRODUCTION_LABEL_W / 2, 0, MAP_W - PRODUCTION_LABEL_W);
    // With a 379 x 259 map the corner stays within 0 to 331 across and 0 to 240 down. A centre at
    // (370, 5) gives (346, -4), which becomes (331, 0).
    int32_t y = std::clamp(cy - PRODUCTION_LABEL_H / 2, 0, MAP_H - PRODUCTION_LABEL_H);
    picture_copy_rect_masked_pitch(work + y * MAP_W + x, label, PRODUCTION_LABEL_W, PRODUCTION_LABEL_H,
                                   PRODUCTION_LABEL_W, MAP_W);
}

void production_draw_map(const uint8_t* main_picture, uint8_t* work, const uint8_t* level_map,
                         const uint8_t* click_map) {
    // territory_copy_held takes the flags as a plain array with one byte per territory, so they
    // are gathered from the records first.
    uint8_t flags[TERRITORY_COUNT];
    for (int32_t t = 0; t < TERRITORY_COUNT; ++t) flags[t] = campaign_level.territories[t].flags;
    // Starting from the bare background removes the labels of the last drawing. The labels must
    // come after territory_copy_held, or the level map would cover them.
    picture_copy_rect_pitches(
        work, main_picture + int32_t(PRODUCTION_MAP_PICTURE_Y) * CONTENT_W + PRODUCTION_MAP_PICTURE_X, MAP_W,
        MAP_H, CONTENT_W, MAP_W);
    if (level_map) territory_copy_held(flags, level_map, click_map, work);
    for (int32_t t = 0; t < TERRITORY_COUNT; ++t) production_draw_label(t, work, click_map);
    screen_put_rect_masked(PRODUCTION_MAP_X, PRODUCTION_MAP_Y, MAP_W, MAP_H, work, MAP_W);
}

void production_draw_panel(const uint8_t* main_picture) {
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_THIN;
    int32_t producers[PRODUCTION_CELL_COUNT];
    int32_t n = production_list_producers(producers);
    for (int32_t i = 0; i < PRODUCTION_CELL_COUNT; ++i) {
        Cell c(main_picture, PRODUCTION_CELL_X + PRODUCTION_CELL_W * i, PRODUCTION_CELL_Y, PRODUCTION_CELL_W,
               PRODUCTION_CELL_H);
        // Cells past the last producer are still shown, empty, which wipes the number of a
        // territory that has stopped producing.
        if (i < n)
            c.number(campaign_level.territories[producers[i]].production,
                     production_territory_colour(producers[i]));
        c.show();
    }
    int32_t points = 0, income = 0;
    // One call gives the total and both of its parts, so the three figures shown belong to the
    // same state.
    int32_t s = campaign_compute_research_points(&points, &income);
    Cell total(main_picture, TOTAL_X, TOTAL_Y, TOTAL_W, TOTAL_H);
    total.number(s, PRODUCTION_TEXT_COLOUR);
    total.show();
    Cell research_label(main_picture, RESEARCH_X, FIGURE_LABEL_Y, FIGURE_W, FIGURE_H);
    research_label.text(big_map_texts[29], PRODUCTION_TEXT_COLOUR); // text 30
    research_label.show();
    Cell research(main_picture, RESEARCH_X, FIGURE_VALUE_Y, FIGURE_W, FIGURE_H);
    research.number(points, PRODUCTION_TEXT_COLOUR);
    research.show();
    Cell money_label(main_picture, MONEY_X, FIGURE_LABEL_Y, FIGURE_W, FIGURE_H);
    money_label.text(big_map_texts[28], PRODUCTION_TEXT_COLOUR); // text 29
    money_label.show();
    Cell money(main_picture, MONEY_X, FIGURE_VALUE_Y, FIGURE_W, FIGURE_H);
    money.number(income, PRODUCTION_TEXT_COLOUR);
    money.show();
    Cell bar(main_picture, PRODUCTION_BAR_X, PRODUCTION_BAR_Y, PRODUCTION_BAR_W, PRODUCTION_BAR_H);
    // The share is a percentage of 67 pixels, the 71 of the bar less an inset of 2 on each side:
    // 50 gives 3350 / 100 = 33. Shares above 100 stop at 67, and 0 or less draws no fill.
    int32_t width =
        std::min(production_research_share() * PRODUCTION_BAR_MAX / 100, int32_t(PRODUCTION_BAR_MAX));
    if (width > 0)
        picture_fill_rect(bar.pixels + BAR_INSET * bar.w + BAR_INSET, width, BAR_FILL_H,
                          PRODUCTION_TEXT_COLOUR, bar.w);
    bar.show();
    text_shadow = shadow;
}

void production_draw_buttons(const uint8_t* main_picture, const ButtonImages* images) {
    for (int32_t i = 0; i < 2; ++i) {
        const ButtonRecord& b = production_buttons[i];
        Cell c(main_picture, b.x, b.y, OWN_BUTTON_W, OWN_BUTTON_H);
        // The cell's pixels begin at the button's own corner, so a copy is drawn at (0, 0). The
        // global record must keep its screen position for button_at and ui_hover_button.
        ButtonRecord at_origin = b;
        at_origin.x = 0;
        at_origin.y = 0;
        picture_register_buffer(c.pixels, c.w, c.h);
        ui_draw_button(&at_origin, 0, c.pixels, c.w, images, PRODUCTION_TEXT_COLOUR, DISABLED_LABEL_COLOUR);
        picture_unregister_buffer(c.pixels);
        c.show();
    }
}

void production_press(int32_t button, int32_t step) {
    int32_t points = 0;
    campaign_compute_research_points(&points, nullptr);
    // The step counts from the points just computed, not from the stored allocation. The sum is
    // signed, so 3 - 10 = -7 reaches production_clamp_allocation intact; converting to uint16_t
    // before the clamp would turn it into a large number.
    int32_t wanted = button == PRODUCTION_RAISE ? points + step : points - step;
    player_state.research_allocation = uint16_t(production_clamp_allocation(wanted));
}

int32_t production_run_screen() {
    static const ScreenParts PARTS = parts();
    // The name must be written before the screen starts, as PARTS is built once and holds just the
    // buffer's address.
    std::snprintf(own_palette_name, sizeof own_palette_name, "LEVEL_%02d.PAL", int(campaign_level.level));
    Production p;
    StrategicScreen s;
    strategic_screen_start(s, PARTS, &p);
    return strategic_screen_run(s);
}
