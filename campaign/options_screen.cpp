// The options screen in the strategic frame: its pictures and state, the sliders'
// presses and knob drags, the slot buttons' actions and the two boxes' rows.
#include "campaign/options_screen.h"

#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/screens.h"
#include "gamedata/config.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/log.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/ui_box.h"
#include "platform/ui_help.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstring>
#include <functional>

// Runs the options screen through hooks that options_run_screen hands to the strategic frame
// together with one Options state. load carves the pictures out of the frame's free memory and
// reads the slots, draw paints from them, and own_click offers a click to the knobs, the three
// button groups and the rows, in that order. A pressed button keeps its flag in the global button
// records until the tick countdown ends. A knob drag lasts over many frames with the pointer
// frozen. Settings live in globals that the sliders and rows change directly, so there is nothing
// to confirm on leaving.
int32_t (*options_message)(const char* name, int32_t y, bool question) = nullptr;

namespace {

enum {
    BUTTON_INDEX = 8, // the options' screen button
    // The larger of the two boxes: 354 x 18 is 6372 bytes and 180 x 80 is 14400, so 14400 are
    // reserved. The 76 x 66 help box fits in that too.
    SCRATCH_BYTES = OPTIONS_NAME_W * OPTIONS_NAME_H > OPTIONS_RESOLUTION_W* OPTIONS_RESOLUTION_H
                        ? OPTIONS_NAME_W* OPTIONS_NAME_H
                        : OPTIONS_RESOLUTION_W* OPTIONS_RESOLUTION_H,
    ANIMATION_MAX = 65536,
    EDIT_PIXELS = OPTIONS_NAME_W - 20,
    KNOB_HIT_X = 49, // a knob's hit box: x from 49 + position to 58 + position
    TRACK_FIRST_Y = 354,
    SLIDER_STEP = 47,
    ROWS_Y = 360, // the two boxes' clickable rows, 16 pixels each
    ROW_H = 16,
    RESOLUTION_CLICK_X0 = 226,
    RESOLUTION_CLICK_X1 = 405,
    RESOLUTION_CLICK_Y1 = 407,
    HELP_CLICK_X0 = 433,
    HELP_CLICK_X1 = 508,
    HELP_CLICK_Y1 = 391,
    MESSAGE_SIZE = 2000,
};

// One visit's state. The pointers lead into the frame's free memory and own nothing; -1 in the
// hover, pressed and drag fields means none, since 0 is a valid button or slider.
struct Options {
    OptionsSlots slots{};
    ButtonImages slot_images{}, minus_images{}, plus_images{};
    uint8_t* knob = nullptr;      // null: not loaded, no knob drawn
    uint8_t* animation = nullptr; // null: OPTNS.CNM missing or refused
    int32_t animation_frame = 0;
    uint8_t* scratch = nullptr;
    int32_t slot_hover = -1, minus_hover = -1, plus_hover = -1;
    int32_t slot_pressed = -1, minus_pressed = -1, plus_pressed = -1;
    int32_t drag = -1; // the slider whose knob is dragged
    // The x from which the next motion is measured: the click's x at first, the middle of the
    // screen after the first motion.
    int32_t drag_last_x = 0;
};

// The cast holds only because options_run_screen gives the frame an Options as its own state.
Options& own(StrategicScreen& s) {
    return *static_cast<Options*>(s.own);
}

// ---- messages ----

int32_t show_message(const char* name, int32_t y, bool question) {
    if (options_message) return options_message(name, y, question);
    static char text[MESSAGE_SIZE];
    if (archive_load_text(name, text, sizeof text, 0) < 0 || !text[0]) {
        log_errorf("Options: %s is missing", name);
        // A missing text answers 0, which is not Yes, so a load, an overwrite or a quit that
        // cannot be asked about is not carried out.
        return 0;
    }
    return ui_message_box(text, frame_texture, 0, y, question ? BOX_QUESTION : BOX_ANY_INPUT, -1, nullptr,
                          nullptr);
}

// ---- drawing ----

void draw_slot_buttons(Options& o) {
    options_draw_slot_buttons(&o.slot_images, o.scratch);
}
void draw_plus_minus(Options& o) {
    options_draw_plus_minus(&o.minus_images, &o.plus_images);
}

// ---- the sliders ----

void set_volume(int32_t slider, int32_t v) {
    // Anything but the music slider is taken for sound here; options_change_slider deals with
    // gamma before it gets this far.
    if (slider == OPTIONS_SLIDER_MUSIC) {
        big_map_music_volume = v;
        music_set_menu_loop_volume(v);
    } else {
        big_map_sound_volume = v;
        sound_set_volume_override(v);
    }
}

// A knob drag's step: the change, and the drawn cursor kept on the knob.
void drag_step(StrategicScreen& s, int32_t change) {
    Options& o = own(s);
    // Read before the change, because the cursor has to move by the difference between the old and
    // new knob positions.
    const int32_t knob_before = options_slider_knob(o.drag);
    // At the end of the range neither knob nor cursor moves; follow_drag has already put the
    // pointer back in the middle.
    if (!options_change_slider(o.drag, change, true)) return;
    options_draw_sliders(s.main_picture, o.scratch, o.knob);
    pointer_hide();
    // Unfreezing brings the pointer back to the drawn cursor, so the knob's shift can be added
    // there and the cursor frozen at its new place. A volume going from 64 to 70 moves the knob
    // from 62 to 68, and the cursor 6 pixels with it.
    pointer_unfreeze();
    pointer_x = uint16_t(pointer_x + (options_slider_knob(o.drag) - knob_before));
    pointer_freeze();
    // Only now does the pointer return to the measuring point; done before the freeze, it would
    // take the drawn cursor along.
    pointer_x = uint16_t(o.drag_last_x);
    pointer_show();
}

bool start_drag(Options& o, int32_t x, int32_t y) {
    for (int32_t slider = 0; slider < OPTIONS_SLIDER_COUNT; ++slider) {
        // For example, music at volume 64 has its knob at 62, so it is caught at x 111 to 120 and
        // y 401 to 416.
        const int32_t k = options_slider_knob(slider), top = TRACK_FIRST_Y + SLIDER_STEP * slider;
        if (x < KNOB_HIT_X + k || x > KNOB_HIT_X + k + OPTIONS_KNOB_W - 1 || y < top ||
            y > top + OPTIONS_TRACK_H - 1)
            continue;
        // The pointer is set to the clicked point before the freeze, so the cursor stays on the
        // knob and the first motion is measured from there.
        pointer_x = uint16_t(x);
        pointer_y = uint16_t(y);
        pointer_freeze();
        o.drag = slider;
        o.drag_last_x = x;
        return true;
    }
    return false;
}

// The pointer goes back where the cursor is drawn.
void end_drag(Options& o) {
    // Does nothing without a drag, so options_run_screen can call it on every exit.
    if (o.drag < 0) return;
    pointer_unfreeze();
    o.drag = -1;
}

// Each frame with motion: the pointer's step sideways is a minus or plus press of
// that size, and the pointer goes back to the middle of the screen.
void follow_drag(StrategicScreen& s) {
    Options& o = own(s);
    if (o.drag < 0) return;
    if (!pointer_buttons[0]) {
        end_drag(o);
        // The pointer has just jumped and hover was not followed during the drag, so the frame's
        // remembered position no longer holds.
        s.last_x = s.last_y = FRAME_NO_POSITION;
        return;
    }
    const int32_t dx = int32_t(pointer_x) - o.drag_last_x;
    if (dx == 0) return;
    // Measuring from the middle leaves room for motion both ways, however long the drag. It is set
    // before drag_step, which writes this value back into the pointer.
    o.drag_last_x = screen_width / 2;
    pointer_x = uint16_t(o.drag_last_x);
    drag_step(s, dx);
}

// ---- the slots ----

void redraw_slots(StrategicScreen& s) {
    Options& o = own(s);
    // The disabled flags come first: the drawing call is not given the slots and can learn of them
    // only through the button records.
    options_enable_slot_buttons(o.slots);
    draw_slot_buttons(o);
    options_draw_save_names(o.slots, s.main_picture, o.scratch);
}

// A loaded slot becomes the work directory whole, or the running campaign stays
// and the slot (whose refused file is set aside) shows as it is now.
void load_slot(StrategicScreen& s, int32_t slot, int32_t y) {
    ui_play_sample(OPTIONS_SAMPLE_LOAD);
    if (show_message("MSG0004", y, true) != 1) return;
    if (save_restore_slot(slot) == 0) {
        strategic_screen_leave(s, SCREEN_GAME_LOADED);
        return;
    }
    show_message("MSG0033", y, false);
    // The failed restore may have changed what the slot holds, so the list in memory is not relied
    // on and its load button may become disabled.
    options_read_slots(own(s).slots);
    redraw_slots(s);
}

// The slot is written beside the old one and swapped in whole; a save that fails
// keeps the old slot, its name and its files, and says so.
void save_slot(StrategicScreen& s, int32_t slot, int32_t y) {
    Options& o = own(s);
    ui_play_sample(OPTIONS_SAMPLE_SAVE);
    const bool was_in_use = o.slots.in_use[slot];
    if (was_in_use && show_message("MSG0003", y, true) != 1) return;
    // A cancelled edit leaves the slot's name as it was, so drawing the names again is enough to
    // clear the editor away.
    if (!options_edit_save_name(slot, o.slots, s.main_picture, o.scratch, o.animation, &o.animation_frame)) {
        options_draw_save_names(o.slots, s.main_picture, o.scratch);
        return;
    }
    // After an overwrite question the result appears at the same height; a slot that was empty had
    // no question, and the pointer's height is used.
    options_save_to_slot(o.slots, slot, was_in_use ? y : int32_t(pointer_y), [&s] { redraw_slots(s); });
}

void quit(StrategicScreen& s) {
    ui_play_sample(OPTIONS_SAMPLE_MENU);
    if (show_message("MSG0019", 0, true) != 1) return;
    // The sample sounds a second time once Yes is given; the first was for the press.
    ui_play_sample(OPTIONS_SAMPLE_MENU);
    strategic_screen_leave(s, SCREEN_LEAVE);
}

void run_slot_button(StrategicScreen& s, int32_t b) {
    // The index encodes action and slot: with nine slots, 4 loads slot 4, 13 saves slot 4 and 18
    // quits.
    const int32_t y = options_slot_buttons[b].y;
    if (b == OPTIONS_QUIT_BUTTON)
        quit(s);
    else if (b < OPTIONS_SLOT_COUNT)
        load_slot(s, b, y);
    else
        save_slot(s, b - OPTIONS_SLOT_COUNT, y);
}

// ---- presses ----

// The enabled button whose inside (edges excluded) holds the point.
int32_t button_at(const ButtonRecord* b, int32_t n, int32_t x, int32_t y) {
    // With x 100 and w 16 the points 101 to 115 count. Disabled buttons are passed over, so a
    // click on one falls through to the later tests in own_click.
    for (int32_t i = 0; i < n; ++i)
        if (!(b[i].flags & BUTTON_DISABLED) && b[i].x < x && x < b[i].x + b[i].w && b[i].y < y &&
            y < b[i].y + b[i].h)
            return i;
    return -1;
}

// A press of a group shows for 16 ticks; its action runs at once.
bool press(StrategicScreen& s, ButtonRecord* group, int32_t n, int32_t* pressed, int32_t x, int32_t y) {
    // One press at a time in a group: until release_presses resets the index, further clicks on it
    // are not taken.
    if (*pressed != -1) return false;
    const int32_t b = button_at(group, n, x, y);
    if (b < 0) return false;
    *pressed = b;
    group[b].flags |= BUTTON_PRESSED;
    // The countdown is shared by the three groups, so a press in one also prolongs a press still
    // showing in another.
    button_press_ticks = BUTTON_PRESS_TICKS;
    Options& o = own(s);
    if (group == options_slot_buttons) {
        // Drawn before the action, which may hold control in a message box or the name editor
        // while the button should look pressed.
        draw_slot_buttons(o);
        run_slot_button(s, b);
    } else {
        draw_plus_minus(o);
        // A button's index in its group is also its slider's number.
        options_change_slider(b, group == options_minus_buttons ? -OPTIONS_VOLUME_STEP : OPTIONS_VOLUME_STEP,
                              false);
        options_draw_sliders(s.main_picture, o.scratch, o.knob);
    }
    return true;
}

void release(ButtonRecord* group, int32_t* pressed) {
    // Without this test the -1 would index in front of the array.
    if (*pressed == -1) return;
    group[*pressed].flags &= uint8_t(~BUTTON_PRESSED);
    *pressed = -1;
}

void release_presses(StrategicScreen& s) {
    Options& o = own(s);
    if (button_press_ticks != 0) return;
    // Noted before the releases set the indexes back to -1; afterwards nothing would tell which
    // groups need drawing.
    const bool slots = o.slot_pressed != -1, small = o.minus_pressed != -1 || o.plus_pressed != -1;
    release(options_slot_buttons, &o.slot_pressed);
    release(options_minus_buttons, &o.minus_pressed);
    release(options_plus_buttons, &o.plus_pressed);
    if (slots) draw_slot_buttons(o);
    if (small) draw_plus_minus(o);
}

void choose_resolution(StrategicScreen& s, int32_t row) {
    const uint32_t mode = options_resolution_of_row(row);
    // Choosing the current row again makes no sound and redraws nothing.
    if (uint32_t(war_map_resolution) == mode) return;
    war_map_resolution = int32_t(mode);
    ui_play_sample(OPTIONS_SAMPLE_CHOICE);
    options_draw_resolution(s.main_picture, own(s).scratch);
}

void choose_quick_help(StrategicScreen& s, int32_t row) {
    // Row 0 switches the help on, row 1 off.
    const int32_t on = row == 0 ? 1 : 0;
    if (quick_help_on == on) return;
    quick_help_on = on;
    ui_play_sample(OPTIONS_SAMPLE_CHOICE);
    options_draw_help_switch(s.main_picture, own(s).scratch);
}

// ---- the hooks ----

void load(StrategicScreen& s) {
    Options& o = own(s);
    // Each button loader is told how many bytes remain up to this end and returns where the next
    // free byte lies.
    uint8_t* end = work_buffer + WORK_BUFFER_SIZE;
    archive_load_common("OPTIONS.LZ", s.main_picture, CONTENT_W * CONTENT_H);
    o.knob = s.free;
    // The knob is drawn as a fixed 10 x 12 picture, so any other size is refused. Its room is set
    // aside either way, which keeps the layout after it the same.
    if (archive_load_common("VMO_BAR.LZ", o.knob, OPTIONS_KNOB_W * OPTIONS_KNOB_H) !=
        OPTIONS_KNOB_W * OPTIONS_KNOB_H)
        o.knob = nullptr;
    s.free += OPTIONS_KNOB_W * OPTIONS_KNOB_H;
    o.scratch = s.free;
    s.free += SCRATCH_BYTES;
    s.free = ui_load_button_images(&o.slot_images, "BIGMB_", s.free, uint32_t(end - s.free));
    s.free = ui_load_button_images(&o.minus_images, "VMMIN_", s.free, uint32_t(end - s.free));
    s.free = ui_load_button_images(&o.plus_images, "VMPLS_", s.free, uint32_t(end - s.free));
    o.animation = s.free;
    int32_t n = archive_load_common("OPTNS.CNM", o.animation, ANIMATION_MAX);
    // A damaged animation would be drawn from offsets outside it.
    if (n > ANIMATION_MAX || (n >= 0 && !picture_validate_animation(o.animation, uint32_t(n)))) {
        log_error("Options: OPTNS.CNM is damaged and left out");
        n = -1;
    }
    // draw and each_frame test for null and then leave the icon out.
    if (n < 0) o.animation = nullptr;
    s.free += ANIMATION_MAX;
    // Nothing stays pressed or lit from the visit before.
    for (ButtonRecord& b : options_slot_buttons) b.flags = 0;
    for (ButtonRecord* group : {options_minus_buttons, options_plus_buttons})
        for (int32_t i = 0; i < OPTIONS_SLIDER_COUNT; ++i) group[i].flags = 0;
    options_read_slots(o.slots);
    // Must follow both the reading of the slots and the clearing of the flags, which would
    // otherwise enable the load buttons of empty slots again.
    options_enable_slot_buttons(o.slots);
}

void draw(StrategicScreen& s) {
    Options& o = own(s);
    draw_slot_buttons(o);
    options_draw_save_names(o.slots, s.main_picture, o.scratch);
    options_draw_sliders(s.main_picture, o.scratch, o.knob);
    draw_plus_minus(o);
    if (o.animation) sprite_step_icon_anim(o.animation, &o.animation_frame, OPTIONS_ICON_X, OPTIONS_ICON_Y);
    options_draw_resolution(s.main_picture, o.scratch);
    options_draw_help_switch(s.main_picture, o.scratch);
}

void each_frame(StrategicScreen& s) {
    Options& o = own(s);
    // The frame's 6-tick countdown paces the icon as it paces the end-turn button.
    if (o.animation && frame_hover_countdown == 0)
        sprite_step_icon_anim(o.animation, &o.animation_frame, OPTIONS_ICON_X, OPTIONS_ICON_Y);
    follow_drag(s);
    release_presses(s);
}

void track_own_hover(StrategicScreen& s) {
    Options& o = own(s);
    // During a drag the pointer's position is only a measuring point, not where the cursor is
    // seen, and would light the wrong buttons.
    if (o.drag >= 0) return;
    const int32_t slot = ui_hover_button(0, 0, options_slot_buttons, OPTIONS_SLOT_BUTTONS);
    if (slot != o.slot_hover) {
        o.slot_hover = slot;
        draw_slot_buttons(o);
    }
    const int32_t minus = ui_hover_button(0, 0, options_minus_buttons, OPTIONS_SLIDER_COUNT);
    const int32_t plus = ui_hover_button(0, 0, options_plus_buttons, OPTIONS_SLIDER_COUNT);
    // One call draws both groups, so a change in either redraws the two together.
    if (minus != o.minus_hover || plus != o.plus_hover) {
        o.minus_hover = minus;
        o.plus_hover = plus;
        draw_plus_minus(o);
    }
}

bool own_click(StrategicScreen& s, int32_t x, int32_t y) {
    Options& o = own(s);
    // While a turn is ending, clicks are used up here without effect.
    if (end_turn_in_progress) return true;
    if (o.drag < 0 && start_drag(o, x, y)) return true;
    if (press(s, options_slot_buttons, OPTIONS_SLOT_BUTTONS, &o.slot_pressed, x, y)) return true;
    if (press(s, options_minus_buttons, OPTIONS_SLIDER_COUNT, &o.minus_pressed, x, y)) return true;
    if (press(s, options_plus_buttons, OPTIONS_SLIDER_COUNT, &o.plus_pressed, x, y)) return true;
    // The bounds keep the row in range: y 360 gives row 0, 376 begins row 1, and the last, 407,
    // gives 47 / 16 = 2.
    if (x >= RESOLUTION_CLICK_X0 && x <= RESOLUTION_CLICK_X1 && y >= ROWS_Y && y <= RESOLUTION_CLICK_Y1) {
        choose_resolution(s, (y - ROWS_Y) / ROW_H);
        return true;
    }
    // Here the last y is 391, and 31 / 16 = 1, so only rows 0 and 1 can come out.
    if (x >= HELP_CLICK_X0 && x <= HELP_CLICK_X1 && y >= ROWS_Y && y <= HELP_CLICK_Y1) {
        choose_quick_help(s, (y - ROWS_Y) / ROW_H);
        return true;
    }
    return false;
}

ScreenParts parts() {
    ScreenParts p{};
    p.button = BUTTON_INDEX;
    p.code = SCREEN_OPTIONS;
    p.frame_picture = "VMO_FULL.LZ";
    p.group_palette = "_SHARED2.PAL";
    p.own_palette = "_OPTIONS.PAL";
    p.quick_help = "STROPT.QH";
    p.load = load;
    p.draw = draw;
    p.each_frame = each_frame;
    p.track_own_hover = track_own_hover;
    p.own_click = own_click;
    return p;
}

} // namespace

bool options_save_to_slot(OptionsSlots& slots, int32_t slot, int32_t message_y,
                          const std::function<void()>& redraw) {
    if (slot < 0 || slot >= OPTIONS_SLOT_COUNT) return false;
    // The name must already stand in slots, since it is passed on from there; the reading below
    // then replaces it with what was really stored.
    const bool saved = save_campaign_to_slot(slot, slots.names[slot]) == 0;
    // A failed save leaves the slot as the disk holds it: its old name, or empty.
    options_read_slots(slots);
    // Redrawn before the message so that the box opens over the current names. An empty function
    // is allowed and skipped.
    if (redraw) redraw();
    show_message(saved ? "MSG0017" : "MSG0032", message_y, false);
    return saved;
}

// Only the disabled bit is touched, so a button that is pressed at the moment stays so. Load
// buttons come first in the array, which lets the slot number serve as their index.
void options_enable_slot_buttons(const OptionsSlots& slots) {
    for (int32_t n = 0; n < OPTIONS_SLOT_BUTTONS; ++n)
        options_slot_buttons[n].flags &= uint8_t(~BUTTON_DISABLED);
    for (int32_t n = 0; n < OPTIONS_SLOT_COUNT; ++n)
        if (!slots.loadable[n]) options_slot_buttons[n].flags |= BUTTON_DISABLED;
}

int32_t options_knob_of_gamma(int32_t gamma) {
    // The range of 10 levels is spread over 125 positions: gamma 10 gives 0, 15 gives 5 * 125 / 10
    // = 62 and 20 gives 125. The clamp keeps a setting from outside the range on the track.
    return std::clamp((gamma - OPTIONS_GAMMA_MIN) * OPTIONS_KNOB_TRAVEL / 10, 0,
                      int32_t(OPTIONS_KNOB_TRAVEL));
}

int32_t options_knob_of_volume(int32_t volume) {
    // Multiplying first keeps the precision: 64 * 125 / 127 is 62. Neighbouring volumes can share
    // a position, as 0 and 1 both give 0.
    return std::clamp(volume * OPTIONS_KNOB_TRAVEL / OPTIONS_VOLUME_MAX, 0, int32_t(OPTIONS_KNOB_TRAVEL));
}

int32_t options_slider_value(int32_t slider) {
    switch (slider) {
    case OPTIONS_SLIDER_GAMMA: return gamma_level;
    case OPTIONS_SLIDER_MUSIC: return big_map_music_volume;
    default: return big_map_sound_volume;
    }
}

int32_t options_slider_knob(int32_t slider) {
    const int32_t v = options_slider_value(slider);
    return slider == OPTIONS_SLIDER_GAMMA ? options_knob_of_gamma(v) : options_knob_of_volume(v);
}

bool options_change_slider(int32_t slider, int32_t change, bool drag) {
    // A change of 0 is turned away early; the gamma branch would take it for a step up.
    if (slider < 0 || slider >= OPTIONS_SLIDER_COUNT || change == 0) return false;
    const int32_t before = options_slider_value(slider);
    if (slider == OPTIONS_SLIDER_GAMMA) {
        if (!drag) ui_play_sample(OPTIONS_SAMPLE_GAMMA);
        // A drag moves gamma by one a frame, whatever the distance.
        const int32_t v = std::clamp(before + (change < 0 ? -1 : 1), int32_t(OPTIONS_GAMMA_MIN),
                                     int32_t(OPTIONS_GAMMA_MAX));
        // Only the sign of the change counted, so a plus press of 11 also moves gamma by one: 19
        // becomes 20, and a further press changes nothing.
        if (v == before) return false;
        gamma_level = uint16_t(v);
        // The same palette is set again so that the new level shows, which is why the level is
        // stored first.
        palette_set(screen_palette);
        return true;
    }
    if (slider == OPTIONS_SLIDER_MUSIC && !drag) ui_play_sample(OPTIONS_SAMPLE_MUSIC);
    // A plus press at volume 120 reaches 131 and is held at 127; one more returns false after its
    // sample.
    const int32_t v = std::clamp(before + change, 0, int32_t(OPTIONS_VOLUME_MAX));
    if (slider == OPTIONS_SLIDER_SOUND && (!drag || v != before)) ui_play_sample(OPTIONS_SAMPLE_SOUND);
    if (v == before) return false;
    set_volume(slider, v);
    return true;
}

int32_t options_edit_save_name(int32_t slot, OptionsSlots& slots, const uint8_t* background, uint8_t* scratch,
                               const uint8_t* animation, int32_t* animation_frame) {
    if (slot < 0 || slot >= OPTIONS_SLOT_COUNT) return 0;
    // Slot 2's box, for example, is at 26 + 31 * 2 = 88.
    const int32_t y = OPTIONS_NAME_Y + OPTIONS_SLOT_STEP * slot;
    // The field's ground: the name box as the background has it.
    static uint8_t ground[OPTIONS_NAME_W * OPTIONS_NAME_H];
    // The box is given in screen coordinates and the background begins at the content's corner, so
    // that corner is subtracted. The rows are then packed from the background's pitch to the box's
    // own width.
    picture_copy_rect_pitches(
        ground, background + (y - CONTENT_Y) * CONTENT_W + (int32_t(OPTIONS_NAME_X) - CONTENT_X),
        OPTIONS_NAME_W, OPTIONS_NAME_H, CONTENT_W, OPTIONS_NAME_W);
    char text[EDIT_BUFFER_SIZE];
    // The edit works on a copy, so the slot's name changes only once the edit is accepted.
    options_edit_start(slots.names[slot], text);
    if (!ui_edit_line(text, OPTIONS_NAME_X, y, ground, OPTIONS_NAME_W, OPTIONS_NAME_H, OPTIONS_NAME_MAX,
                      EDIT_PIXELS, scratch, OPTIONS_TEXT_COLOUR, animation, animation_frame, OPTIONS_ICON_X,
                      OPTIONS_ICON_Y))
        return 0;
    options_accept_edit(text, slots.names[slot]);
    return 1;
}

int32_t options_run_screen() {
    static const ScreenParts PARTS = parts();
    static Options o;
    // The state is static and would otherwise carry the last visit's pointers, hover and presses
    // into this one.
    o = Options{};
    StrategicScreen s;
    strategic_screen_start(s, PARTS, &o);
    int32_t code = strategic_screen_run(s);
    // The screen can be left in the middle of a drag, and the pointer would then stay frozen for
    // whatever runs next.
    end_drag(o);
    return code;
}
