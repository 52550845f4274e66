// The common loop of the strategic screens: the start of a screen and the steps of
// every pass, in their order.
#include "campaign/frame.h"

#include "campaign/end_turn.h"
#include "campaign/state/records.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/ui_box.h"
#include "platform/ui_help.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstring>

namespace {

enum {
    // The palette files overlap from these entries: a group file of more than 10 colours runs past
    // 127 and is overwritten from 128 on when the screen has a palette of its own.
    GROUP_PALETTE_FIRST = 118,
    OWN_PALETTE_FIRST = 128,
    FRAME_FADE_COLOURS = 192, // the column's colours stay lit between screens
    FULL_FADE_STEP = 16,
    PART_FADE_STEP = 8,
    KEYN_ALT_GREY = 92,
    KEYN_CTRL_GREY = 90,
};

const uint8_t REMINDER_A[3] = {0, 146, 0}, REMINDER_B[3] = {0, 212, 0};

// A turn's end runs by itself: the screen takes no input. In a defence the turn
// waits for the screen's own choice.
bool turn_end_runs() {
    return end_turn_in_progress && end_turn_result != END_TURN_ATTACK;
}
bool defence_waits() {
    return end_turn_in_progress && end_turn_result == END_TURN_ATTACK;
}

// The left and top edges count as inside, the right and bottom ones do not. take_key relies on
// this when it turns Enter into a click at the button's very corner.
bool inside_end_turn_button(int32_t x, int32_t y) {
    return x >= END_TURN_X && x < END_TURN_X + END_TURN_W && y >= END_TURN_Y && y < END_TURN_Y + END_TURN_H;
}

// ---- the start of a screen ----

void lay_out_work_buffer(StrategicScreen& s) {
    // The work buffer is handed out from front to back through s.free: the main picture, what the
    // screen's load hook takes, the button images, the end-turn images. The rest stays free, and
    // draw_frame uses it as scratch.
    uint8_t* end = work_buffer + WORK_BUFFER_SIZE;
    s.main_picture = work_buffer;
    s.free = work_buffer + CONTENT_W * CONTENT_H;
    if (s.parts->load) s.parts->load(s);
    s.free = ui_load_button_images(&s.button_images, "BMPAN_", s.free, uint32_t(end - s.free));
    s.end_turn_images = s.free;
    // The state the images come with is not the frame's: the strategic layer opens
    // with the panel over the button.
    int32_t loaded_state = 0;
    s.free += campaign_load_end_turn_images(s.end_turn_images, &loaded_state);
}

// The order decides which colours win: the strategic base fills the whole palette, the shared file
// replaces it from entry 0, then the group and own files replace parts of that.
void load_screen_palette(const ScreenParts& p) {
    std::memcpy(screen_palette, strategic_base_palette, sizeof screen_palette);
    campaign_load_palette("_SHARED1.PAL", screen_palette, 0);
    if (p.group_palette) campaign_load_palette(p.group_palette, screen_palette, GROUP_PALETTE_FIRST);
    if (p.own_palette) campaign_load_palette(p.own_palette, screen_palette, OWN_PALETTE_FIRST);
}

void fade_out_screen() {
    if (screen_full_fade == 1)
        palette_fade_out(FULL_FADE_STEP);
    else
        palette_fade_out_first(PART_FADE_STEP, FRAME_FADE_COLOURS);
}

void fade_in_screen(const StrategicScreen& s) {
    if (screen_full_fade == 1)
        palette_fade_in(s.full_fade_in_step > 0 ? s.full_fade_in_step : FULL_FADE_STEP, screen_palette);
    else
        palette_fade_in_first(PART_FADE_STEP, FRAME_FADE_COLOURS, PALETTE_FULL_LEVEL, screen_palette);
    // Cleared after the fade in and not after the fade out, since both halves of a screen change
    // must take the same branch.
    screen_full_fade = 0;
}

void draw_frame(StrategicScreen& s) {
    // The frame picture is just passing through: s.free is not moved, so later users of the free
    // part may overwrite it. It is shown when it fits and comes out at its full size; otherwise
    // this step is skipped.
    uint8_t* frame = s.free;
    if (s.free + FRAME_PICTURE_W * FRAME_PICTURE_H <= work_buffer + WORK_BUFFER_SIZE &&
        archive_load_common(s.parts->frame_picture, frame, FRAME_PICTURE_W * FRAME_PICTURE_H) ==
            FRAME_PICTURE_W * FRAME_PICTURE_H)
        screen_put_rect(0, 0, FRAME_PICTURE_W, FRAME_PICTURE_H, frame, FRAME_PICTURE_W);
    strategic_screen_draw_end_turn(s);
    for (ButtonRecord& b : screen_buttons)
        b.flags &= uint8_t(~(BUTTON_PRESSED | BUTTON_HIGHLIGHTED | BUTTON_DISABLED));
    campaign_draw_screen_buttons(&s.button_images);
    screen_put_rect(CONTENT_X, CONTENT_Y, CONTENT_W, CONTENT_H, s.main_picture, CONTENT_W);
    if (s.parts->draw) s.parts->draw(s);
}

void load_quick_help(const ScreenParts& p) {
    help_load_zones("STRBAR.QH", 0, 0, 0);
    if (p.quick_help) help_load_zones(p.quick_help, 0, 0, 1);
}

// ---- the steps of a pass ----

void read_modifiers(StrategicScreen& s) {
    s.alt = key_is_down(KEYN_ALT) || key_is_down(KEYN_ALT_GREY);
    s.ctrl = key_is_down(KEYN_CTRL) || key_is_down(KEYN_CTRL_GREY);
    s.shift = key_is_down(KEYN_LSHIFT) || key_is_down(KEYN_RSHIFT);
}

// The turn panel slides out one step every 6 ticks while the pointer is over the
// button, and back in once it has left.
void slide_turn_panel(StrategicScreen& s) {
    if (frame_hover_countdown != 0) return;
    int32_t& state = end_turn_button_state;
    if (!s.end_turn_locked && inside_end_turn_button(pointer_x, pointer_y)) {
        if (state != END_TURN_STATE_PLAIN) {
            // While a turn is in progress the panel jumps straight to the idle state instead of
            // sliding on; otherwise it moves up one step and stops at END_TURN_STATE_PLAIN.
            state = end_turn_in_progress ? END_TURN_STATE_IDLE
                                         : std::min(state + 1, int32_t(END_TURN_STATE_PLAIN));
            strategic_screen_draw_end_turn(s);
        }
    } else if (state > 0) {
        state -= 1;
        strategic_screen_draw_end_turn(s);
    }
    frame_hover_countdown = HOVER_STEP_TICKS;
}

void handle_screen_button(StrategicScreen& s) {
    if (s.pressed == -1 || s.pressed_handled) return;
    // A pressed button stays in s.pressed for several passes while its picture is held down, so
    // this flag makes its action run once per press.
    s.pressed_handled = 1;
    int32_t code = campaign_button_to_screen(s.pressed);
    if (code != s.parts->code) strategic_screen_leave(s, code);
}

void release_buttons(StrategicScreen& s) {
    if (button_press_ticks != 0) return;
    if (s.pressed != -1) {
        screen_buttons[s.pressed].flags &= uint8_t(~BUTTON_PRESSED);
        s.pressed = -1;
        campaign_draw_screen_buttons(&s.button_images);
    }
    if (s.own_pressed != -1 && s.parts->release_own_button) s.parts->release_own_button(s);
    s.own_pressed = -1;
    // Forgetting the position makes track_hover, the next step, work out the highlight again. This
    // line is reached in each pass without a press counting down, so the unmoved-pointer exit
    // there takes effect just during a press.
    s.last_x = s.last_y = FRAME_NO_POSITION;
}

void track_hover(StrategicScreen& s) {
    if (end_turn_in_progress) return;
    if (int32_t(pointer_x) == s.last_x && int32_t(pointer_y) == s.last_y) return;
    s.last_x = pointer_x;
    s.last_y = pointer_y;
    if (s.parts->track_own_hover) s.parts->track_own_hover(s);
    campaign_track_button_hover(&s.hover, &s.last_hover, &s.button_images);
}

// Research points would be wasted: Yes ends the turn all the same.
bool confirm_wasted_research(const StrategicScreen& s) {
    if (player_state.research_points <= 0 || player_state.research_chosen != -1) return true;
    char text[MESSAGE_TEXT_SIZE];
    archive_load_text("MSG0015", text, sizeof text, 0);
    const uint8_t* a = s.parts->pulse_a ? s.parts->pulse_a : REMINDER_A;
    const uint8_t* b = s.parts->pulse_b ? s.parts->pulse_b : REMINDER_B;
    return ui_message_box(text, frame_texture, 0, 0, BOX_QUESTION, FRAME_PULSE_COLOUR, a, b) == 1;
}

void take_left_click(StrategicScreen& s) {
    if (!left_click.latched || turn_end_runs()) return;
    // A click latched while a turn end runs was left alone above and is handled once that is over;
    // from here on it counts as used, whatever the handlers do with it.
    left_click.latched = 0;
    int32_t x = left_click.x, y = left_click.y;
    if (defence_waits()) {
        if (s.parts->own_click) s.parts->own_click(s, x, y);
        return;
    }
    if (!s.end_turn_locked && inside_end_turn_button(x, y)) {
        strategic_screen_press_end_turn(s, true);
        return;
    }
    // The screen's hook goes first; true means it took the click, and the common screen buttons
    // are then not tested.
    if (s.parts->own_click && s.parts->own_click(s, x, y)) return;
    campaign_check_button_click(&s.pressed, &s.pressed_handled, &s.button_images);
}

void take_right_click(StrategicScreen& s) {
    if (!right_click.latched || turn_end_runs()) return;
    right_click.latched = 0;
    if (s.parts->own_right_click) s.parts->own_right_click(s, right_click.x, right_click.y);
}

void take_key(StrategicScreen& s) {
    if (key_queue_count() == 0) return;
    // The key leaves the queue before the turn test, so keys typed while a turn end runs are
    // dropped, unlike clicks, which stay latched.
    KeyCode key = key_read_upper();
    if (turn_end_runs()) return; // no key while a turn ends
    s.key = key;
    if (defence_waits()) {
        if (s.parts->own_key) s.parts->own_key(s, key);
        return;
    }
    if (key >= KEY_F2 && key <= KEY_F10 && (key & 0xFF) == 0) {
        // The high byte is the scan code: F2 is 60 and gives button 0, F10 is 68 and gives button
        // 8. The press is then carried out by handle_screen_button in the next pass, because that
        // step has already run in this one.
        int32_t index = (key >> 8) - 60;
        screen_buttons[index].flags |= BUTTON_PRESSED;
        s.pressed = index;
        s.pressed_handled = 0;
        button_press_ticks = BUTTON_PRESS_TICKS;
        campaign_draw_screen_buttons(&s.button_images);
    }
    if (key == KEY_ENTER) {
        // Enter becomes a click on the end-turn button, taken up by take_left_click in the next
        // pass, with the same research question and lock test as a real one.
        left_click.x = END_TURN_X;
        left_click.y = END_TURN_Y;
        left_click.latched = 1;
    }
    if (s.parts->own_key) s.parts->own_key(s, key);
}

void take_screenshot_keys() {
    if (!key_was_pressed(KEY_SCREENSHOT_SYSRQ) && !key_was_pressed(KEY_SCREENSHOT_F12)) return;
    key_clear_pressed(KEY_SCREENSHOT_SYSRQ);
    key_clear_pressed(KEY_SCREENSHOT_F12);
    screen_save_screenshot();
}

// A quit asked by the host (window closed, script ended) leaves to the menu once no
// turn end runs by itself; a defence waiting for the player's choice does not run.
void take_host_quit(StrategicScreen& s) {
    // The s.leave test keeps a code already chosen in this pass from being replaced by
    // SCREEN_LEAVE.
    if (s.leave || !host_quit_requested() || turn_end_runs()) return;
    strategic_screen_leave(s, SCREEN_LEAVE);
}

} // namespace

int32_t campaign_load_palette(const char* name, uint8_t* palette, int32_t first) {
    if (first < 0 || first >= 256) return -1;
    uint8_t file[PALETTE_BYTES];
    int32_t n = archive_load_common(name, file, sizeof file);
    if (n < 0) return -1;
    // A palette longer than the room from its entry would run past the 256 colours.
    int32_t colours = std::min(n / 3, 256 - first);
    // An incomplete last triple is dropped. From entry 128 a full file of 768 bytes gives min(256,
    // 128) = 128 colours, the amount copied and returned.
    std::memcpy(palette + first * 3, file, size_t(colours) * 3);
    return colours;
}

void strategic_screen_draw_end_turn(StrategicScreen& s) {
    campaign_draw_end_turn_button(s.end_turn_images, s.end_turn_work, &end_turn_button_state);
}

void strategic_screen_leave(StrategicScreen& s, int32_t code) {
    s.result = code;
    s.leave = true;
}

// The screen keeps pointers to parts and own, so both must outlive s. Loading comes before the
// fade out, so the old picture stays lit meanwhile, and the drawing falls between the two fades,
// while the faded colours are dark.
void strategic_screen_start(StrategicScreen& s, const ScreenParts& parts, void* own) {
    s = StrategicScreen{};
    s.parts = &parts;
    s.own = own;
    current_screen_button = parts.button;
    lay_out_work_buffer(s);
    load_screen_palette(parts);
    fade_out_screen();
    draw_frame(s);
    fade_in_screen(s);
    s.pressed = -1;
    s.hover = -1;
    frame_hover_countdown = 0;
    load_quick_help(parts);
}

void strategic_screen_end_turn(StrategicScreen& s) {
    int32_t result;
    do {
        result = campaign_end_turn();
    } while (result == END_TURN_UNITS_GRANTED);
    strategic_screen_draw_end_turn(s);
    if (s.parts->end_turn_done && s.parts->end_turn_done(s, result)) return;
    if (result == END_TURN_ATTACK) strategic_screen_leave(s, SCREEN_BIGMAP);
    if (result == END_TURN_UNITS_DUE) strategic_screen_leave(s, SCREEN_UNITS);
}

void strategic_screen_press_end_turn(StrategicScreen& s, bool ask) {
    // The pass ends here, and the hover state is worked out afresh in the next.
    s.pass_ended = true;
    s.last_x = s.last_y = FRAME_NO_POSITION;
    if (ask && !confirm_wasted_research(s)) return;
    end_turn_button_state = END_TURN_STATE_PRESSED;
    strategic_screen_draw_end_turn(s);
    ui_play_sample(SAMPLE_END_TURN_PRESSED);
    strategic_screen_end_turn(s);
}

bool strategic_screen_step(StrategicScreen& s) {
    s.pass_ended = false;
    help_tick(HELP_TEXT_COLOUR, HELP_FILL_COLOUR);
    s.key = 0;
    music_poll_cd();
    if (s.parts->each_frame) s.parts->each_frame(s);
    read_modifiers(s);
    slide_turn_panel(s);
    if (s.parts->own_button_action && s.own_pressed != -1) s.parts->own_button_action(s);
    handle_screen_button(s);
    release_buttons(s);
    track_hover(s);
    take_left_click(s);
    // Pressing the end-turn button cuts the pass short, so a right click or key waits for the next
    // pass; the host's quit is still looked at.
    if (!s.pass_ended) {
        take_right_click(s);
        take_key(s);
        take_screenshot_keys();
    }
    take_host_quit(s);
    if (!s.leave) return true;
    // Keys typed before the change must not reach the next screen.
    key_queue_clear();
    return false;
}

int32_t strategic_screen_run(StrategicScreen& s) {
    while (strategic_screen_step(s)) host_yield();
    return s.result;
}
