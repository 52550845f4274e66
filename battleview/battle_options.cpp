/*
 * Runs the options dialog over the battle view as a loop of its own until a button, key, right
 * click or quit request ends it. open_dialog draws into the view's work buffer and saves clean
 * patches of the parts that change, which later redraws restore before painting. Each run_pass
 * handles presses queued by the pass before, then reads the pointer and clicks, which queue new
 * presses for the next one. Settings are changed at once in shared globals, while a new resolution
 * is only requested through battle_options_link. Battle saves and loads use the selection and view
 * position passed in by the caller.
 */
#include "battleview/battle_options.h"

#include "battle/state/battle_state.h"
#include "battle/state/view_geometry.h"
#include "battle/state/work_area.h"
#include "battleview/view_setup.h"
#include "gamedata/config.h"
#include "gamedata/saves/saves.h"
#include "gamedata/scripts/mission.h"
#include "host/dos.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/ui_box.h"
#include "platform/ui_help.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Positions in the three button tables are relative to the dialog's top-left corner. The entries
// of this table and of the plus table follow the slider order gamma, music, effects, because a
// button's index is used as its slider number.
ButtonRecord battle_options_minus_buttons[OPTIONS_SLIDERS] = {
    {BUTTON_FOUR_PICTURE, 32, 133, 16, 16, 0, 0, OPTIONS_LABEL_MINUS},
    {BUTTON_FOUR_PICTURE, 32, 182, 16, 16, 0, 0, OPTIONS_LABEL_MINUS},
    {BUTTON_FOUR_PICTURE, 32, 232, 16, 16, 0, 0, OPTIONS_LABEL_MINUS},
};
ButtonRecord battle_options_plus_buttons[OPTIONS_SLIDERS] = {
    {BUTTON_FOUR_PICTURE, 148, 133, 16, 16, 0, 0, OPTIONS_LABEL_PLUS},
    {BUTTON_FOUR_PICTURE, 148, 182, 16, 16, 0, 0, OPTIONS_LABEL_PLUS},
    {BUTTON_FOUR_PICTURE, 148, 232, 16, 16, 0, 0, OPTIONS_LABEL_PLUS},
};
// The order must match SAVE_BUTTON, LOAD_BUTTON and BACK_BUTTON, which index this table when Save
// and Load are enabled. The action itself is chosen by the label.
ButtonRecord battle_options_buttons[OPTIONS_BUTTONS] = {
    {BUTTON_FOUR_PICTURE, 34, 284, 47, 25, 0, 0, OPTIONS_LABEL_SAVE},
    {BUTTON_FOUR_PICTURE, 121, 284, 47, 25, 0, 0, OPTIONS_LABEL_LOAD},
    {BUTTON_FOUR_PICTURE, 370, 307, 47, 25, 0, 0, OPTIONS_LABEL_BACK},
};
// Both pointers may stay null; choose_resolution then skips the store it has no target for.
BattleOptionsLink battle_options_link = {nullptr, nullptr};

namespace {

enum : uint8_t {
    HEADING_COLOUR = 229,
    PLAIN_COLOUR = 232,
    COUNTER_COLOUR = 211,
    LABEL_COLOUR = 122,
    DISABLED_LABEL_COLOUR = 73,
    HELP_TEXT_COLOUR = 231,
    HELP_FILL_COLOUR = 128,
};
// Positions are in dialog coordinates unless they are offsets inside a saved patch. GAMMA, MUSIC
// and EFFECTS also index TRACK_Y, SLIDER_TITLE_Y and the slider button tables, so their values
// must stay 0 to 2.
enum {
    SAVE_BUTTON = 0,
    LOAD_BUTTON = 1,
    BACK_BUTTON = 2,
    GAMMA = 0,
    MUSIC = 1,
    EFFECTS = 2,
    GAMMA_MIN = 10,
    GAMMA_MAX = 20,
    MOVEMENT_TYPES = 3,
    LIST_W = 82,
    LIST_H = 48,
    LIST_TOP = 54,
    LIST_TITLE_Y = 36,
    ROW_STEP = 16,
    TRACK_X = 48,
    TRACK_W = 100,
    TRACK_H = 16,
    KNOB_X = 51,
    KNOB_DY = 2,
    COUNTER_X = 89,
    COUNTER_Y = 288,
    COUNTER_W = 24,
    COUNTER_H = 17,
    RES_X = 180,
    RES_Y = 272,
    RES_W = 180,
    RES_H = 80,
    RES_ROW0 = 20,
    RES_TEXT_X = 4,
    // The click area follows from the list's layout: 180 + 4 = 184 on the left and 272 + 20 = 292
    // at the top. Three rows of 16 end at 292 + 48 - 1 = 339. Moving the list or its rows means
    // changing these four values too.
    RES_CLICK_X0 = 184,
    RES_CLICK_X1 = 363,
    RES_CLICK_Y0 = 292,
    RES_CLICK_Y1 = 339,
    MODES = 3,
    SHADOW_X = 10,
    SHADOW_Y = 10,
    SHADOW_W = 416,
    SHADOW_H = 295,
    OBJECTIVES_X = 195,
    OBJECTIVES_TITLE_Y = 66,
    OBJECTIVES_Y = 86,
    OBJECTIVES_W = 214,
    OBJECTIVE_GAP = 3,
    CAPTION_W = 51,
    KEY_SCREENSHOT_A = 0x54,
    KEY_SCREENSHOT_B = 0x58,
    MESSAGE_WIDTH = 300,
};
// OTHER texts.
enum : int32_t {
    // Texts are also reached by offset: the movement names are 9, 10 and 11, and the slider titles
    // are 12, 13 and 14 in slider order.
    TEXT_OWN_LIST = 6,
    TEXT_OTHER_LIST = 7,
    TEXT_MOVEMENT = 8,
    TEXT_FIRST_SPEED = 9, // Normal, Fast, Jump
    TEXT_GAMMA = 12,
    TEXT_OBJECTIVES = 16,
    TEXT_RESOLUTION = 38,
};
const int32_t TRACK_Y[OPTIONS_SLIDERS] = {133, 182, 232};
const int32_t SLIDER_TITLE_Y[OPTIONS_SLIDERS] = {113, 162, 212};
const int32_t LIST_X[2] = {17, 103};
// Row r of the resolution list stands for MODE_OF_ROW[r] and shows MODE_NAMES[r], so both tables
// must keep the same order.
const uint32_t MODE_OF_ROW[MODES] = {SCREEN_MODE_640, SCREEN_MODE_800, SCREEN_MODE_1024};
const char* const MODE_NAMES[MODES] = {"640x480", "800x600", "1024x768"};

// The saved areas and pictures, carved from the battle's work area.
struct Areas {
    uint8_t* dialog;
    uint8_t* knob;
    uint8_t* resolution;
    uint8_t* counter;
    uint8_t* lists[2];
    uint8_t* tracks[OPTIONS_SLIDERS];
    uint8_t* scratch; // the resolution list composed before it is shown
    uint8_t* images;  // the button pictures from here on
};
// Cuts the work area from its start into fixed pieces, one after the other. The pieces are
// borrowed and hold only while nobody else uses battle_work_area. Whatever remains after scratch
// goes to the button images, so a larger patch leaves them less room.
Areas carve() {
    Areas a{};
    BufferAreas cut{battle_work_area};
    a.dialog = buffer_take_area(cut, OPTIONS_W * OPTIONS_H);
    a.knob = buffer_take_area(cut, OPTIONS_KNOB_W * OPTIONS_KNOB_H);
    a.resolution = buffer_take_area(cut, RES_W * RES_H);
    a.counter = buffer_take_area(cut, COUNTER_W * COUNTER_H);
    for (uint8_t*& l : a.lists) l = buffer_take_area(cut, LIST_W * LIST_H);
    for (uint8_t*& t : a.tracks) t = buffer_take_area(cut, TRACK_W * TRACK_H);
    a.scratch = buffer_take_area(cut, RES_W * RES_H);
    a.images = cut.next;
    return a;
}

// A press of one button group: the button, and whether its action has run.
struct Press {
    // A value of -1 means the group is idle; press_buttons will not start a second press in a
    // group until this is reset.
    int32_t button = -1;
    // A clicked button stays pressed for several passes; this flag keeps its action to a single
    // run during that time.
    bool run = false;
    int32_t step = 0;  // a slider press: the change asked for
    bool drag = false; // queued by a knob drag: no sample, no pressed picture
};

struct Dialog {
    int32_t x0 = 0, y0 = 0; // the dialog's top-left on the screen
    uint8_t* at = nullptr;  // the same pixel in the view buffer
    int32_t pitch = 0;
    Areas areas{};
    ButtonImages minus{}, plus{}, option{};
    bool knob_loaded = false;
    Press option_press, minus_press, plus_press;
    // The hovered button of each group in the order minus, plus, options, with -1 for none.
    int32_t hovered[3] = {-1, -1, -1};
    bool lists_changed = false;
    // The mode lit in the list, which may differ from war_map_resolution after a choice.
    uint32_t shown_mode = 0;
    int32_t drag = -1; // the slider dragged, -1 none
    // The x that the next drag movement is measured from: the click's x at first, then the middle
    // of the screen.
    int32_t last_x = 0;
    // The last pointer position handled, so follow_pointer can return at once when nothing moved.
    uint16_t seen_x = 0, seen_y = 0;
    bool end = false;
    // The caller's variables, read by a save and written by a load; hud_run_options refuses to
    // start if one is null.
    int32_t* selected = nullptr;
    int32_t* view_col = nullptr;
    int32_t* view_row = nullptr;
};

// Turns dialog coordinates into an address in the view buffer. There is no bounds check, so
// callers must stay inside the dialog.
uint8_t* px(const Dialog& d, int32_t x, int32_t y) {
    return d.at + ptrdiff_t(y) * d.pitch + x;
}
// Puts a part of the view buffer on the screen. The same x0 and y0 serve both, so the view's
// visible origin is taken to be the screen's corner.
void show(const Dialog& d, int32_t x, int32_t y, int32_t w, int32_t h) {
    screen_put_rect(d.x0 + x, d.y0 + y, w, h, px(d, x, y), d.pitch);
}
// The saved patch is packed, w bytes to a row, while the view buffer uses its own pitch.
// restore_area must therefore be given the same size.
void save_area(const Dialog& d, uint8_t* to, int32_t x, int32_t y, int32_t w, int32_t h) {
    picture_copy_rect_out(to, px(d, x, y), w, h, d.pitch);
}
void restore_area(const Dialog& d, const uint8_t* from, int32_t x, int32_t y, int32_t w, int32_t h) {
    picture_copy_rect(px(d, x, y), from, w, h, d.pitch);
}
// A picture of exactly w x h into its area (a larger one stops at the area's end
// and is not used); false when it is missing or of another size.
bool load_exact(const char* name, uint8_t* area, int32_t w, int32_t h) {
    return archive_load_common(name, area, uint32_t(w * h)) == w * h;
}
void centred(const Dialog& d, const char* s, int32_t x, int32_t y, int32_t w, uint8_t colour) {
    text_draw_centred(s, px(d, x, y), w, d.pitch, colour);
}
// Changes only the disabled bit, so a button that is being held keeps its pressed state.
void set_enabled(ButtonRecord& b, bool on) {
    b.flags = on ? uint8_t(b.flags & ~BUTTON_DISABLED) : uint8_t(b.flags | BUTTON_DISABLED);
}
void play(int32_t sample) {
    ui_play_sample(sample);
}

// ---- values ----

int32_t slider_value(int32_t s) {
    return s == GAMMA ? int32_t(gamma_level) : s == MUSIC ? war_map_music_volume : war_map_sound_volume;
}
int32_t knob_of(int32_t s) {
    return s == GAMMA ? options_gamma_knob(slider_value(s)) : options_volume_knob(slider_value(s));
}

// ---- drawing ----

// A bracket around the chosen row of a list w wide: short uprights at both ends
// from `top` down to the row's middle, joined to the chosen text by lines with
// small ticks that frame it from both sides.
void draw_bracket(uint8_t* list, int32_t pitch, int32_t w, int32_t top, int32_t row_y, int32_t text_left,
                  int32_t text_right) {
    const int32_t mid = row_y + font_height() / 2;
    // The ends keep a small gap from the text and stay inside the uprights. With w = 82 and text
    // in columns 21 to 60, left_end is 17 and right_end is 63. The lines then cover columns 1 to
    // 16 and 64 to 79, and the uprights stand at columns 1 and 80.
    const int32_t left_end = std::max(text_left - 4, 2), right_end = std::min(text_right + 3, w - 3);
    if (mid > top) {
        picture_fill_column(list + ptrdiff_t(top) * pitch + 1, mid - top + 1, PLAIN_COLOUR, pitch);
        picture_fill_column(list + ptrdiff_t(top) * pitch + w - 2, mid - top + 1, PLAIN_COLOUR, pitch);
    }
    if (left_end > 1) picture_fill_row(list + ptrdiff_t(mid) * pitch + 1, left_end - 1, PLAIN_COLOUR);
    // Text nearly as wide as the list leaves no room for a line, and this test avoids a fill of
    // zero or negative length.
    if (right_end < w - 2)
        picture_fill_row(list + ptrdiff_t(mid) * pitch + right_end + 1, w - 3 - right_end, PLAIN_COLOUR);
    // Each tick is three pixels high, centred on mid, so mid must be at least 1 to stay inside the
    // list.
    for (int32_t x : {left_end, right_end})
        if (x >= 0 && x < w && mid >= 1)
            picture_fill_column(list + ptrdiff_t(mid - 1) * pitch + x, 3, PLAIN_COLOUR, pitch);
}

// A movement list: its three rows, the current one lit, and its bracket.
void hud_draw_save_list(uint8_t* list, int32_t pitch, int32_t current) {
    for (int32_t r = 0; r < MOVEMENT_TYPES; ++r)
        text_draw_centred(ui_other_text(TEXT_FIRST_SPEED + r), list + ptrdiff_t(r * ROW_STEP) * pitch, LIST_W,
                          pitch, r == current ? HEADING_COLOUR : PLAIN_COLOUR);
    // A type outside the three rows shows them all unlit and draws no bracket, which also keeps
    // the text lookup below in range.
    if (current < 0 || current >= MOVEMENT_TYPES) return;
    const int32_t tw = text_width(ui_other_text(TEXT_FIRST_SPEED + current));
    // This repeats the centring of the text so that the bracket meets the drawn name: a name 40
    // wide in a list of 82 starts at column 21.
    const int32_t left = (LIST_W - tw) / 2;
    draw_bracket(list, pitch, LIST_W, 0, current * ROW_STEP, left, left + tw - 1);
}

void draw_lists(Dialog& d, bool present) {
    const uint8_t types[2] = {movement_type_alliance, movement_type_other_side};
    for (int32_t i = 0; i < 2; ++i) {
        // The clean patch goes back first, otherwise the old bracket and the lit row would remain
        // under the new ones.
        restore_area(d, d.areas.lists[i], LIST_X[i], LIST_TOP, LIST_W, LIST_H);
        picture_register_buffer(px(d, LIST_X[i], LIST_TOP), d.pitch, LIST_H);
        hud_draw_save_list(px(d, LIST_X[i], LIST_TOP), d.pitch, types[i]);
        picture_unregister_buffer(px(d, LIST_X[i], LIST_TOP));
        if (present) show(d, LIST_X[i], LIST_TOP, LIST_W, LIST_H);
    }
}

// The bracket of the resolution list, around the chosen mode's row.
void hud_draw_resolution_frame(uint8_t* scratch, int32_t pitch, uint32_t mode) {
    for (int32_t r = 0; r < MODES; ++r) {
        if (MODE_OF_ROW[r] != mode) continue;
        const int32_t tw = text_width(MODE_NAMES[r]);
        // The names are drawn RES_TEXT_X to the right of the plain centre, and the bracket has to
        // include the same shift.
        const int32_t left = RES_TEXT_X + (RES_W - tw) / 2;
        draw_bracket(scratch, pitch, RES_W, RES_ROW0 - 4, RES_ROW0 + r * ROW_STEP, left, left + tw - 1);
    }
}

// Composes the whole list in scratch from the clean patch and copies it to the view in one step.
// The saved patch itself is never drawn on, so any number of redraws starts from the same picture.
void hud_draw_resolution_list(Dialog& d, uint32_t mode, bool present) {
    uint8_t* s = d.areas.scratch;
    std::memcpy(s, d.areas.resolution, RES_W * RES_H);
    picture_register_buffer(s, RES_W, RES_H);
    text_draw_centred(ui_other_text(TEXT_RESOLUTION), s, RES_W, RES_W, PLAIN_COLOUR);
    for (int32_t r = 0; r < MODES; ++r)
        text_draw_centred(MODE_NAMES[r], s + (RES_ROW0 + r * ROW_STEP) * RES_W + RES_TEXT_X, RES_W, RES_W,
                          MODE_OF_ROW[r] == mode ? HEADING_COLOUR : PLAIN_COLOUR);
    hud_draw_resolution_frame(s, RES_W, mode);
    picture_unregister_buffer(s);
    picture_copy_rect(px(d, RES_X, RES_Y), s, RES_W, RES_H, d.pitch);
    if (present) show(d, RES_X, RES_Y, RES_W, RES_H);
}

void hud_draw_option_slider(Dialog& d, int32_t s, bool present) {
    // Restoring the full track wipes the knob at its old position, so the caller need not know
    // where it was.
    restore_area(d, d.areas.tracks[s], TRACK_X, TRACK_Y[s], TRACK_W, TRACK_H);
    // Without the knob picture the track is shown empty, but the slider still works, since its
    // value and hit area do not depend on the picture.
    if (d.knob_loaded)
        picture_copy_rect_masked(px(d, KNOB_X + knob_of(s), TRACK_Y[s] + KNOB_DY), d.areas.knob,
                                 OPTIONS_KNOB_W, OPTIONS_KNOB_H, d.pitch);
    if (present) show(d, TRACK_X, TRACK_Y[s], TRACK_W, TRACK_H);
}

void draw_counter(Dialog& d, bool present) {
    restore_area(d, d.areas.counter, COUNTER_X, COUNTER_Y, COUNTER_W, COUNTER_H);
    char t[16];
    if (battle_saves_left < 1)
        std::snprintf(t, sizeof t, "--");
    else
        std::snprintf(t, sizeof t, "%02u", unsigned(battle_saves_left));
    // text_shadow is shared by all text drawing, so it is put back after the counter is drawn
    // without a shadow.
    const uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_NONE;
    centred(d, t, COUNTER_X, COUNTER_Y + (COUNTER_H - font_height()) / 2, COUNTER_W, COUNTER_COLOUR);
    text_shadow = shadow;
    if (present) show(d, COUNTER_X, COUNTER_Y, COUNTER_W, COUNTER_H);
}

// Redraws all three groups from their flags, so callers change the flags first and then call this.
// Button pictures are drawn over the old ones with no patch restored beneath them.
void draw_buttons(Dialog& d, bool present) {
    struct Group {
        ButtonRecord* b;
        const ButtonImages* images;
        int32_t n;
    };
    const Group groups[] = {{battle_options_minus_buttons, &d.minus, OPTIONS_SLIDERS},
                            {battle_options_plus_buttons, &d.plus, OPTIONS_SLIDERS},
                            {battle_options_buttons, &d.option, OPTIONS_BUTTONS}};
    for (const Group& g : groups)
        for (int32_t i = 0; i < g.n; ++i) {
            ui_draw_button(g.b, i, d.at, d.pitch, g.images, LABEL_COLOUR, DISABLED_LABEL_COLOUR);
            if (present) show(d, g.b[i].x, g.b[i].y, g.b[i].w, g.b[i].h);
        }
}

void draw_texts(Dialog& d) {
    centred(d, ui_other_text(TEXT_MOVEMENT), 62, 16, 87, HEADING_COLOUR);
    centred(d, ui_other_text(TEXT_OWN_LIST), LIST_X[0], LIST_TITLE_Y, LIST_W, HEADING_COLOUR);
    centred(d, ui_other_text(TEXT_OTHER_LIST), LIST_X[1], LIST_TITLE_Y, LIST_W, HEADING_COLOUR);
    for (int32_t s = 0; s < OPTIONS_SLIDERS; ++s)
        centred(d, ui_other_text(TEXT_GAMMA + s), 32, SLIDER_TITLE_Y[s], 132, PLAIN_COLOUR);
    char caption[40];
    const struct {
        uint16_t label;
        int32_t x, y;
    } captions[] = {
        {OPTIONS_LABEL_SAVE, 32, 262}, {OPTIONS_LABEL_LOAD, 119, 262}, {OPTIONS_LABEL_BACK, 370, 285}};
    for (const auto& c : captions) {
        ui_button_caption(c.label, caption, sizeof caption);
        centred(d, caption, c.x, c.y, CAPTION_W, PLAIN_COLOUR);
    }
    centred(d, ui_other_text(TEXT_OBJECTIVES), OBJECTIVES_X, OBJECTIVES_TITLE_Y, OBJECTIVES_W,
            HEADING_COLOUR);
    // The count is limited to the size of the objective table before it drives the loop.
    const int32_t n = std::clamp(mission_objective_count, 0, int32_t(MISSION_OBJECTIVE_MAX));
    for (int32_t i = 0; i < n; ++i) {
        const MissionObjective& o = mission_objectives[i];
        char line[MISSION_OBJECTIVE_TEXT_SIZE + 8];
        // The length is bounded by the field, so a text that fills it without a terminator is
        // still read correctly. The eight extra bytes of line leave room for the two spaces, the
        // mark and the terminator.
        std::snprintf(line, sizeof line, "%.*s  %s", int(strnlen(o.text, sizeof o.text)), o.text,
                      o.done ? "{" : "|");
        centred(d, line, OBJECTIVES_X, OBJECTIVES_Y + i * (font_height() + OBJECTIVE_GAP), OBJECTIVES_W,
                o.done ? PLAIN_COLOUR : COUNTER_COLOUR);
    }
}

// ---- opening and closing ----

bool mission_save_exists() {
    const int h = dos_open("SAVE\\WORKDIR\\MISSION.SAV", DOS_OPEN_READ);
    if (h < 0) return false;
    dos_close(h);
    return true;
}

// The order matters here: shadow and dialog picture first, then the clean patches, then texts,
// lists, sliders and counter. A patch taken after its part was drawn would bring the old contents
// back at every redraw.
void open_dialog(Dialog& d) {
    const ViewGeometry& g = view_geometry;
    d.x0 = (int32_t(g.view_width) - OPTIONS_W) / 2;
    // The dialog sits 10 rows above the middle. A view exactly OPTIONS_H + 20 high gives y0 = 0,
    // which is why hud_run_options asks for that height.
    d.y0 = (int32_t(g.view_height) - OPTIONS_H) / 2 - 10;
    d.pitch = int32_t(g.view_pitch);
    d.at = work_buffer + g.view_visible_origin + ptrdiff_t(d.y0) * d.pitch + d.x0;
    d.areas = carve();
    picture_remap_rect(px(d, SHADOW_X, SHADOW_Y), SHADOW_W, SHADOW_H, d.pitch);
    // This area only holds the picture until it is copied into the view. If the picture is
    // missing, the controls are drawn straight onto the view.
    if (load_exact("MAP_OPT.LZ", d.areas.dialog, OPTIONS_W, OPTIONS_H))
        picture_copy_rect_masked(d.at, d.areas.dialog, OPTIONS_W, OPTIONS_H, d.pitch);
    d.knob_loaded = load_exact("OPT_BAR.LZ", d.areas.knob, OPTIONS_KNOB_W, OPTIONS_KNOB_H);
    save_area(d, d.areas.resolution, RES_X, RES_Y, RES_W, RES_H);
    save_area(d, d.areas.counter, COUNTER_X, COUNTER_Y, COUNTER_W, COUNTER_H);
    for (int32_t i = 0; i < 2; ++i) save_area(d, d.areas.lists[i], LIST_X[i], LIST_TOP, LIST_W, LIST_H);
    for (int32_t s = 0; s < OPTIONS_SLIDERS; ++s)
        save_area(d, d.areas.tracks[s], TRACK_X, TRACK_Y[s], TRACK_W, TRACK_H);
    uint8_t* free_at = d.areas.images;
    uint8_t* const end = battle_work_area + BATTLE_WORK_AREA_SIZE;
    // Each loader returns where its images end and the next one starts there, with the remaining
    // size worked out again.
    free_at = ui_load_button_images(&d.minus, "WMMIN_", free_at, uint32_t(end - free_at));
    free_at = ui_load_button_images(&d.plus, "WMPLS_", free_at, uint32_t(end - free_at));
    ui_load_button_images(&d.option, "WMOPT_", free_at, uint32_t(end - free_at));
    picture_register_buffer(work_buffer, d.pitch, int32_t(g.view_buffer_end / g.view_pitch));
    draw_texts(d);
    draw_lists(d, false);
    for (int32_t s = 0; s < OPTIONS_SLIDERS; ++s) hud_draw_option_slider(d, s, false);
    draw_counter(d, false);
    // The button tables outlive the dialog, so disabled or pressed flags left by an earlier
    // opening are cleared before Save and Load are set.
    for (ButtonRecord* group :
         {battle_options_minus_buttons, battle_options_plus_buttons, battle_options_buttons})
        for (int32_t i = 0; i < OPTIONS_SLIDERS; ++i) group[i].flags = 0;
    set_enabled(battle_options_buttons[SAVE_BUTTON], battle_saves_left >= 1);
    set_enabled(battle_options_buttons[LOAD_BUTTON], mission_save_exists());
    d.shown_mode = uint32_t(war_map_resolution);
    hud_draw_resolution_list(d, d.shown_mode, false);
    // The dialog has been composed unseen up to here and appears in one piece; the buttons are
    // then drawn and shown one by one.
    show(d, 0, 0, OPTIONS_W, OPTIONS_H);
    draw_buttons(d, true);
    // Input from before the opening is dropped. A waiting key or right click would otherwise close
    // the dialog in its first pass.
    button_press_ticks = 0;
    left_click.latched = 0;
    right_click.latched = 0;
    key_queue_clear();
    help_load_zones("BATTOPS.QH", (screen_width - 640) / 2, (screen_height - 480) / 2, 0);
    d.seen_x = pointer_x;
    d.seen_y = pointer_y;
}

// Does nothing when no drag is active, so close_dialog can call it without asking.
void end_drag(Dialog& d) {
    if (d.drag < 0) return;
    pointer_unfreeze(); // the pointer comes back where the cursor is drawn
    d.drag = -1;
}

// The dialog's pixels stay in the view buffer; no copy of the view beneath was kept to put back.
// Clicks are dropped so that the one that closed the dialog does not reach the battle.
void close_dialog(Dialog& d) {
    end_drag(d);
    left_click.latched = 0;
    right_click.latched = 0;
    picture_unregister_buffer(work_buffer);
}

// ---- the pass's steps ----

void show_message(Dialog& d, const char* name) {
    // One static buffer serves every message, and the text is needed only until the box returns.
    // If the text cannot be loaded, no box is shown.
    static char text[MESSAGE_TEXT_SIZE];
    if (archive_load_text(name, text, sizeof text, MESSAGE_WIDTH) < 0) return;
    const ViewGeometry& g = view_geometry;
    ui_message_box_in_buffer(text, work_buffer + g.view_visible_origin, 0, 0, int32_t(g.view_width),
                             int32_t(g.view_height), d.pitch, BOX_NOTICE, -1);
}

// The save lowers the count for the file it writes; a save that fails keeps the
// count, the old file and the buttons, and says so.
void run_save(Dialog& d) {
    if (battle_saves_left < 1) return;
    // The count is lowered before the write so that the file holds the value after this save: with
    // 3 left, 2 is written. A failure puts the 3 back.
    --battle_saves_left;
    if (save_write_battle("MISSION.SAV", *d.selected, *d.view_col, *d.view_row) != 0) {
        ++battle_saves_left;
        show_message(d, "MSG0030");
        return;
    }
    draw_counter(d, true);
    // Save stays disabled for the rest of this opening, even when saves remain; the next
    // open_dialog enables it again. Load becomes available because the file now exists.
    set_enabled(battle_options_buttons[SAVE_BUTTON], false);
    set_enabled(battle_options_buttons[LOAD_BUTTON], true);
}

// A load the reader refuses or cannot find leaves the battle as it was.
void run_load(Dialog& d) {
    if (save_read_battle("MISSION.SAV", d.selected, d.view_col, d.view_row) != 1) {
        show_message(d, "MSG0031");
        return;
    }
    // Reached only when the load succeeded. The dialog closes at once, since the battle it was
    // opened over has been replaced.
    battle_tutorial_pending = 0;
    d.end = true;
}

void run_option_press(Dialog& d) {
    Press& p = d.option_press;
    if (p.button < 0 || p.run) return;
    // Set before the action, so the press counts as done even if a save or load fails. The button
    // then waits for release_pressed.
    p.run = true;
    play(OPTIONS_SAMPLE_BUTTON);
    switch (battle_options_buttons[p.button].label) {
    case OPTIONS_LABEL_SAVE: run_save(d); break;
    case OPTIONS_LABEL_LOAD: run_load(d); break;
    case OPTIONS_LABEL_BACK: d.end = true; break;
    default: break;
    }
    // Save and Load may have changed state during the action, so the buttons are drawn again.
    draw_buttons(d, true);
}

// Applies one change to a slider's value and redraws its knob. For gamma only the sign of change
// counts, while a volume moves by the full amount. A drag of 5 pixels to the left takes a volume
// of 40 to 35, but gamma 15 only to 14.
void change_slider(Dialog& d, int32_t s, int32_t change, bool drag) {
    // A drag makes no sound, since it can change the value in many passes running. A button press
    // sounds even when the value is already at its limit.
    if (!drag)
        play(s == GAMMA ? OPTIONS_SAMPLE_GAMMA : s == MUSIC ? OPTIONS_SAMPLE_MUSIC : OPTIONS_SAMPLE_EFFECTS);
    const int32_t before = slider_value(s), knob_before = knob_of(s);
    if (s == GAMMA) {
        const int32_t v = std::clamp(before + (change < 0 ? -1 : 1), int32_t(GAMMA_MIN), int32_t(GAMMA_MAX));
        if (v == before) return;
        gamma_level = uint16_t(v);
        // The palette is set again after the level is stored, so the picture on the screen takes
        // the new gamma.
        palette_set(war_map_palette);
    } else {
        const int32_t v = std::clamp(before + change, 0, int32_t(OPTIONS_VOLUME_MAX));
        if (v == before) return;
        if (s == MUSIC) {
            war_map_music_volume = v;
            music_set_volume(v);
        } else {
            war_map_sound_volume = v;
            sound_set_effects_volume(v);
        }
    }
    hud_draw_option_slider(d, s, true);
    if (drag) {
        // The drawn cursor follows the knob.
        pointer_hide();
        pointer_unfreeze();
        // The cursor moves by the knob's travel, not the mouse's, so it stays on the knob when a
        // value stops at its limit or several values share a pixel.
        pointer_x = uint16_t(pointer_x + (knob_of(s) - knob_before));
        pointer_freeze();
        // Brings back the reference x after the cursor was moved, so that follow_pointer does not
        // take the shift for a new mouse movement.
        pointer_x = uint16_t(d.last_x);
        pointer_show();
    }
}

// The step is stored as a positive number and the group supplies the sign. A drag step is cleared
// as soon as it has run, while a button press stays until its pressed picture has been shown long
// enough.
void run_slider_press(Dialog& d, Press& p, int32_t sign) {
    if (p.button < 0 || p.run) return;
    p.run = true;
    change_slider(d, p.button, sign * p.step, p.drag);
    if (p.drag) p = Press{};
}

void release_pressed(Dialog& d) {
    // The tick count is shared by the three groups, so pressed buttons are released together once
    // it reaches zero.
    if (button_press_ticks != 0) return;
    bool any = false;
    for (Press* p : {&d.option_press, &d.minus_press, &d.plus_press}) {
        // A drag step never set the pressed flag, so there is nothing to release for it.
        if (p->button < 0 || p->drag) continue;
        ButtonRecord* group = p == &d.option_press  ? battle_options_buttons
                              : p == &d.minus_press ? battle_options_minus_buttons
                                                    : battle_options_plus_buttons;
        group[p->button].flags &= uint8_t(~BUTTON_PRESSED);
        *p = Press{};
        any = true;
    }
    if (any) draw_buttons(d, true);
}

void follow_pointer(Dialog& d) {
    if (pointer_x == d.seen_x && pointer_y == d.seen_y) return;
    d.seen_x = pointer_x;
    d.seen_y = pointer_y;
    if (d.drag >= 0) {
        const int32_t dx = int32_t(pointer_x) - d.last_x;
        // The pointer is put back to the middle of the screen after every movement, so a long drag
        // cannot run into the screen's edge. Each later movement is measured from there: with a
        // width of 640, an x of 327 means 7 to the right.
        d.last_x = screen_width / 2;
        pointer_x = uint16_t(d.last_x);
        d.seen_x = pointer_x;
        if (dx == 0) return;
        Press& p = dx < 0 ? d.minus_press : d.plus_press;
        // Queues the movement as a press of the minus or plus group with a positive step. It is
        // carried out by run_slider_press in the next pass.
        p = Press{d.drag, false, dx < 0 ? -dx : dx, true};
        return;
    }
    const int32_t h[3] = {ui_hover_button(d.x0, d.y0, battle_options_minus_buttons, OPTIONS_SLIDERS),
                          ui_hover_button(d.x0, d.y0, battle_options_plus_buttons, OPTIONS_SLIDERS),
                          ui_hover_button(d.x0, d.y0, battle_options_buttons, OPTIONS_BUTTONS)};
    bool changed = false;
    for (int32_t g = 0; g < 3; ++g)
        if (h[g] != d.hovered[g]) changed = true;
    // The buttons are redrawn only when the pointer enters or leaves one, not for every movement.
    if (!changed) return;
    // Only Save, Load and Back sound on hover, and only while enabled; the slider buttons stay
    // silent.
    if (h[2] >= 0 && h[2] != d.hovered[2] && !(battle_options_buttons[h[2]].flags & BUTTON_DISABLED))
        play(OPTIONS_SAMPLE_HOVER);
    for (int32_t g = 0; g < 3; ++g) d.hovered[g] = h[g];
    draw_buttons(d, true);
}

// The button of a group under the point (dialog coordinates), enabled ones only.
int32_t button_at(ButtonRecord* b, int32_t n, int32_t x, int32_t y) {
    for (int32_t i = 0; i < n; ++i)
        if (!(b[i].flags & BUTTON_DISABLED) && b[i].x < x && x < b[i].x + b[i].w && b[i].y < y &&
            y < b[i].y + b[i].h)
            return i;
    return -1;
}

bool start_drag(Dialog& d, int32_t x, int32_t y, int32_t sx, int32_t sy) {
    for (int32_t s = 0; s < OPTIONS_SLIDERS; ++s) {
        const int32_t k = knob_of(s);
        // The knob can be caught over the full height of its track, though it is drawn KNOB_DY
        // lower. Across, the hit area is exactly the knob's width.
        if (x < KNOB_X + k || x > KNOB_X + k + OPTIONS_KNOB_W - 1 || y < TRACK_Y[s] ||
            y > TRACK_Y[s] + TRACK_H - 1)
            continue;
        // The pointer is set back to where the click happened before it is frozen, in case it has
        // moved since. Measuring from the same x makes the first movement start at zero.
        pointer_x = uint16_t(sx);
        pointer_y = uint16_t(sy);
        pointer_freeze();
        d.drag = s;
        d.last_x = sx;
        d.seen_x = pointer_x;
        d.seen_y = pointer_y;
        return true;
    }
    return false;
}

void press_buttons(Dialog& d, int32_t x, int32_t y) {
    struct Group {
        ButtonRecord* b;
        int32_t n;
        Press* p;
    };
    const Group groups[] = {{battle_options_minus_buttons, OPTIONS_SLIDERS, &d.minus_press},
                            {battle_options_plus_buttons, OPTIONS_SLIDERS, &d.plus_press},
                            {battle_options_buttons, OPTIONS_BUTTONS, &d.option_press}};
    for (const Group& g : groups) {
        // A group with a press in progress takes no new one, so its pressed button and its action
        // stay paired.
        if (g.p->button >= 0) continue;
        const int32_t i = button_at(g.b, g.n, x, y);
        if (i < 0) continue;
        g.b[i].flags |= BUTTON_PRESSED;
        *g.p = Press{i, false, OPTIONS_VOLUME_STEP, false};
        // Restarts the shared hold time, so a button still pressed in another group stays down
        // longer too.
        button_press_ticks = BUTTON_PRESS_TICKS;
        draw_buttons(d, true);
    }
}

void choose_movement(Dialog& d, int32_t list, int32_t row) {
    uint8_t& type = list == 0 ? movement_type_alliance : movement_type_other_side;
    if (type != uint8_t(row)) {
        type = uint8_t(row);
        // Only marks the lists; run_pass redraws them in the next pass. Choosing the current row
        // again still sounds but causes no redraw.
        d.lists_changed = true;
    }
    play(OPTIONS_SAMPLE_GAMMA);
}

void choose_resolution(Dialog& d, int32_t row) {
    const uint32_t mode = MODE_OF_ROW[row];
    const BattleOptionsLink& l = battle_options_link;
    if (l.resolution_change_mode) *l.resolution_change_mode = mode;
    // Choosing the mode already in use withdraws an earlier request, because pending goes back to
    // 0. The screen mode itself does not change here.
    if (l.resolution_change_pending)
        *l.resolution_change_pending = mode != uint32_t(war_map_resolution) ? 1u : 0u;
    d.shown_mode = mode;
    play(OPTIONS_SAMPLE_GAMMA);
    hud_draw_resolution_list(d, mode, true);
}

void take_left_click(Dialog& d) {
    if (d.lists_changed) return; // the lists are redrawn first
    left_click.latched = 0;
    const int32_t sx = left_click.x, sy = left_click.y;
    const int32_t x = sx - d.x0, y = sy - d.y0;
    // A click that catches a knob does nothing else; otherwise the same point is tried on the
    // buttons and then on both kinds of list.
    if (d.drag < 0 && start_drag(d, x, y, sx, sy)) return;
    press_buttons(d, x, y);
    if (y >= LIST_TOP && y <= LIST_TOP + LIST_H - 1)
        for (int32_t i = 0; i < 2; ++i)
            if (x >= LIST_X[i] && x <= LIST_X[i] + LIST_W - 1)
                choose_movement(d, i, (y - LIST_TOP) / ROW_STEP);
    if (x >= RES_CLICK_X0 && x <= RES_CLICK_X1 && y >= RES_CLICK_Y0 && y <= RES_CLICK_Y1)
        choose_resolution(d, (y - RES_CLICK_Y0) / ROW_STEP);
}

// Presses run before release_pressed, so each queued action is carried out before its button can
// come up. Clicks are read after both, which leaves their presses for the next pass and lets the
// pressed picture be seen first.
void run_pass(Dialog& d) {
    help_tick(HELP_TEXT_COLOUR, HELP_FILL_COLOUR);
    if (key_queue_count() > 0) {
        // Any key closes the dialog; it is taken from the queue so that the battle does not
        // receive it as a command.
        key_read_upper();
        d.end = true;
    }
    if (key_was_pressed(KEY_SCREENSHOT_A) || key_was_pressed(KEY_SCREENSHOT_B)) {
        // Both marks are cleared, so one key press saves one screenshot and not one in every pass.
        key_clear_pressed(KEY_SCREENSHOT_A);
        key_clear_pressed(KEY_SCREENSHOT_B);
        screen_save_screenshot();
    }
    if (d.drag >= 0 && !pointer_buttons[0]) end_drag(d);
    run_option_press(d);
    run_slider_press(d, d.minus_press, -1);
    run_slider_press(d, d.plus_press, 1);
    release_pressed(d);
    if (d.lists_changed) {
        d.lists_changed = false;
        draw_lists(d, true);
    }
    follow_pointer(d);
    if (left_click.latched) take_left_click(d);
    if (right_click.latched) {
        right_click.latched = 0;
        d.end = true;
    }
}

} // namespace

// Each step of gamma moves the knob by a tenth of OPTIONS_KNOB_TRAVEL, and at gamma 10 it stands
// at OPTIONS_KNOB_TRAVEL - 84. The constant 840 therefore belongs to that travel and must be
// changed with it. The clamp keeps the knob on its track.
int32_t options_gamma_knob(int32_t gamma) {
    return std::clamp((gamma * OPTIONS_KNOB_TRAVEL - 840) / 10, 0, int32_t(OPTIONS_KNOB_TRAVEL));
}
// Volume 0 gives 0 and OPTIONS_VOLUME_MAX gives the full travel. The product is formed before the
// division, which rounds down; dividing first would lose nearly all positions.
int32_t options_volume_knob(int32_t volume) {
    return std::clamp(volume * OPTIONS_KNOB_TRAVEL / OPTIONS_VOLUME_MAX, 0, int32_t(OPTIONS_KNOB_TRAVEL));
}

void hud_run_options(int32_t* selected, int32_t* view_col, int32_t* view_row) {
    const ViewGeometry& g = view_geometry;
    // The dialog must lie inside the view it is drawn into.
    if (int32_t(g.view_width) < OPTIONS_W || int32_t(g.view_height) < OPTIONS_H + 20 || !selected ||
        !view_col || !view_row)
        return;
    // There is a single static dialog, so this function must not be entered again while it runs.
    // Everything is reset on each opening, so no drag or press carries over from the last one.
    static Dialog d;
    d = Dialog{};
    d.selected = selected;
    d.view_col = view_col;
    d.view_row = view_row;
    open_dialog(d);
    while (!d.end) {
        host_yield();
        // A quit request leaves the loop without another pass but still goes through close_dialog,
        // which ends a drag and unregisters the buffer.
        if (host_quit_requested()) break;
        run_pass(d);
    }
    close_dialog(d);
}
