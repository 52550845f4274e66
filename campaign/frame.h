// The frame every strategic screen shares and the loop every one of them runs.
//
// The frame is the 65-pixel column on the right: the status box (money, research
// points, turn), the nine screen buttons that switch between the screens (also F2 to
// F10) and the end-turn button with its sliding turn panel. A screen describes
// itself in a ScreenParts (its pictures, palettes, quick help and the hooks of its
// own controls); strategic_screen_start lays it out and fades it in, and
// strategic_screen_step runs one pass of the common loop, until the screen leaves
// with the code of the next.
#pragma once
#include "campaign/key_codes.h"
#include "campaign/screens.h"
#include "platform/keyboard.h"
#include "platform/tick.h"
#include "platform/ui_button.h"

#include <cstdint>

enum {
    FRAME_COLUMN_W = 65,
    FRAME_PICTURE_W = 575, // the screen's frame picture, left of the column
    FRAME_PICTURE_H = 480,
    CONTENT_X = 6, // the screen's main picture
    CONTENT_Y = 8,
    CONTENT_W = 569,
    CONTENT_H = 464,
    STATUS_BOX_X = 575,
    STATUS_BOX_Y = 17,
    STATUS_BOX_W = 65,
    STATUS_BOX_H = 89,
    STATUS_LABEL_COLOUR = 249,
    STATUS_VALUE_COLOUR = 207,
    SCREEN_BUTTON_X = 590,
    SCREEN_BUTTON_Y = 131,
    SCREEN_BUTTON_STEP = 31,
    SCREEN_BUTTON_W = 37,
    SCREEN_BUTTON_H = 24,
    SCREEN_BUTTON_FIRST_LABEL = 56,
    END_TURN_X = 588,
    END_TURN_Y = 432,
    END_TURN_W = 41,
    END_TURN_H = 36,
    END_TURN_IMAGE_BYTES = END_TURN_W * END_TURN_H,   // 1476
    END_TURN_IMAGES_BYTES = 3 * END_TURN_IMAGE_BYTES, // the panel, the button, the pressed button
    END_TURN_STATE_PRESSED = -1,                      // asks for the pressed picture
    END_TURN_STATE_PLAIN = 10,                        // 0-9: the panel covers part of the button
    END_TURN_STATE_IDLE = 11,                         // after a press and while a turn ends
    END_TURN_PANEL_COLOUR = 255,
    HOVER_STEP_TICKS = 6,
    FRAME_NO_POSITION = 4444, // no pointer position seen yet
    HELP_TEXT_COLOUR = 202,
    HELP_FILL_COLOUR = 222,
    SAMPLE_SCREEN_BUTTON = 0,
    SAMPLE_END_TURN_PRESSED = 19,
    FRAME_PULSE_COLOUR = 123,
};

// The end-turn button's slide: slow countdown 0, reloaded with 6 ticks.
inline volatile int32_t& frame_hover_countdown = slow_countdowns[0];

extern ButtonRecord screen_buttons[SCREEN_BUTTON_COUNT];

// The columns of the button the turn panel covers in state 0-9: (10 - state) x 41 / 10.
int32_t end_turn_panel_columns(int32_t state);

// ET_PAN.LZ, ET_BTN0.LZ and ET_BTN1.LZ back to back into images; the state becomes
// idle (11). Returns the bytes used.
int32_t campaign_load_end_turn_images(uint8_t* images, int32_t* state);
// Draws the button by its state into work (41 x 36) and puts it on the screen.
void campaign_draw_end_turn_button(const uint8_t* images, uint8_t* work, int32_t* state);
void campaign_draw_screen_buttons(const ButtonImages* images);
// Redraws the nine buttons when the one under the pointer changed.
void campaign_track_button_hover(int32_t* hover, int32_t* last_hover, const ButtonImages* images);
// Presses the enabled button under the latched click (when none is pressed, or the
// pressed one was handled): *pressed is its index or -1.
void campaign_check_button_click(int32_t* pressed, int32_t* handled, const ButtonImages* images);
// Plays the screen button's sample; the screen code of button index.
int32_t campaign_button_to_screen(int32_t index);
// Recomputes the research points of the coming turn (clamping the allocation) and
// draws the status box.
void campaign_draw_status_box();

struct StrategicScreen;

// What a screen brings to the common loop. Every hook may be null.
struct ScreenParts {
    int32_t button;            // its screen button, 0-8
    int32_t code;              // its own screen code
    const char* frame_picture; // 575 x 480
    const char* group_palette; // at entry 118
    const char* own_palette;   // at entry 128, or null
    const char* quick_help;    // appended to STRBAR.QH, or null
    // The research reminder's pulse; null: the end of turn's green.
    const uint8_t* pulse_a;
    const uint8_t* pulse_b;
    // Loads the screen's own pictures: the main picture (569 x 464) at s.main_picture,
    // further pictures and button images from s.free on (moving it).
    void (*load)(StrategicScreen& s);
    // Draws the screen's contents and own buttons over the main picture.
    void (*draw)(StrategicScreen& s);
    // The start of every pass (a screen that continues a turn end does it here).
    void (*each_frame)(StrategicScreen& s);
    void (*own_button_action)(StrategicScreen& s);
    void (*release_own_button)(StrategicScreen& s);
    void (*track_own_hover)(StrategicScreen& s);
    bool (*own_click)(StrategicScreen& s, int32_t x, int32_t y); // true: taken
    void (*own_right_click)(StrategicScreen& s, int32_t x, int32_t y);
    void (*own_key)(StrategicScreen& s, KeyCode key);
    // What the end of turn left, when the common actions do not cover it: true when
    // the screen took the result (the big map takes an attack itself).
    bool (*end_turn_done)(StrategicScreen& s, int32_t result);
};

// A screen's state in the common loop.
struct StrategicScreen {
    const ScreenParts* parts = nullptr;
    void* own = nullptr; // the screen's own state
    uint8_t* main_picture = nullptr;
    uint8_t* free = nullptr; // the work buffer's first free byte for the screen's pictures
    ButtonImages button_images{};
    uint8_t* end_turn_images = nullptr;
    uint8_t end_turn_work[END_TURN_IMAGE_BYTES]{};
    int32_t last_x = FRAME_NO_POSITION, last_y = FRAME_NO_POSITION;
    int32_t hover = -1, last_hover = -1;
    int32_t pressed = -1, pressed_handled = 0;
    int32_t own_pressed = -1, own_step = 0;
    int32_t result = 0;
    bool leave = false;
    bool pass_ended = false; // an end of turn ended this pass
    bool alt = false, ctrl = false, shift = false;
    KeyCode key = 0;
    // Set by a screen's load: the step of a whole-palette fade-in (0 the common 16),
    // and while set, the end-turn button neither slides out nor takes a click.
    int32_t full_fade_in_step = 0;
    bool end_turn_locked = false;
};

// The start of a screen: its button lit, the work buffer laid out, the palette, the
// pictures, the fade out, the frame, buttons and contents drawn, the fade in, the
// quick help.
void strategic_screen_start(StrategicScreen& s, const ScreenParts& parts, void* own);
// One pass of the common loop; false once the screen leaves (its code in s.result).
bool strategic_screen_step(StrategicScreen& s);
// Passes until the screen leaves; its code.
int32_t strategic_screen_run(StrategicScreen& s);
void strategic_screen_leave(StrategicScreen& s, int32_t code);
// The end-turn button pressed: the research reminder when asked for (with No the
// screen stays), then the turn's end and what its result asks for.
void strategic_screen_press_end_turn(StrategicScreen& s, bool ask);
// Runs the end of turn and acts on its result (the call again for 3).
void strategic_screen_end_turn(StrategicScreen& s);
// Redraws the end-turn button.
void strategic_screen_draw_end_turn(StrategicScreen& s);
