// The frame column's controls: the end-turn button with its turn panel, the nine
// screen buttons and their overlays, and the status box.
#include "campaign/frame.h"

#include "campaign/economy.h"
#include "campaign/end_turn.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/level.h"
#include "platform/archive.h"
#include "platform/font.h"
#include "platform/lzw.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

ButtonRecord screen_buttons[SCREEN_BUTTON_COUNT] = {
#define SCREEN_BUTTON(i)                                                                                     \
    {                                                                                                        \
        BUTTON_FOUR_PICTURE, SCREEN_BUTTON_X, uint16_t(SCREEN_BUTTON_Y + SCREEN_BUTTON_STEP * (i)),          \
            SCREEN_BUTTON_W, SCREEN_BUTTON_H, 0, 0, uint16_t(SCREEN_BUTTON_FIRST_LABEL + (i))                \
    }
    SCREEN_BUTTON(0), SCREEN_BUTTON(1), SCREEN_BUTTON(2), SCREEN_BUTTON(3), SCREEN_BUTTON(4),
    SCREEN_BUTTON(5), SCREEN_BUTTON(6), SCREEN_BUTTON(7), SCREEN_BUTTON(8),
#undef SCREEN_BUTTON
};

// State 0 gives all 41 columns, state 5 gives 5 x 41 / 10 = 20 and state 9 gives 4. The idle state
// 11 would give -4, so a caller that passes states outside 0-10 has to clamp the result.
int32_t end_turn_panel_columns(int32_t state) {
    return (10 - state) * END_TURN_W / 10;
}

// The images buffer must hold 3 x 1476 = 4428 bytes. The order of the names is the layout
// campaign_draw_end_turn_button relies on: panel first, then the button, then the pressed button.
int32_t campaign_load_end_turn_images(uint8_t* images, int32_t* state) {
    static const char* const names[3] = {"ET_PAN.LZ", "ET_BTN0.LZ", "ET_BTN1.LZ"};
    for (int i = 0; i < 3; ++i)
        archive_load_common(names[i], images + i * END_TURN_IMAGE_BYTES, END_TURN_IMAGE_BYTES);
    *state = END_TURN_STATE_IDLE;
    return END_TURN_IMAGES_BYTES;
}

// Rebuilds the whole picture in work each time, so nothing of an earlier state remains. A request
// for the pressed picture holds for one draw: the state turns idle at once, and the next draw
// outside a turn end shows the plain button.
void campaign_draw_end_turn_button(const uint8_t* images, uint8_t* work, int32_t* state) {
    const uint8_t* panel = images;
    const uint8_t* button = images + END_TURN_IMAGE_BYTES;
    const uint8_t* pressed = images + 2 * END_TURN_IMAGE_BYTES;
    if (end_turn_in_progress || *state == END_TURN_STATE_PRESSED) {
        *state = END_TURN_STATE_IDLE;
        std::memcpy(work, pressed, END_TURN_IMAGE_BYTES);
    } else {
        std::memcpy(work, button, END_TURN_IMAGE_BYTES);
        if (*state < END_TURN_STATE_PLAIN) {
            // The texts go into a local copy, since drawing them into the loaded panel would leave
            // old turn numbers under new ones.
            uint8_t plate[END_TURN_IMAGE_BYTES];
            std::memcpy(plate, panel, sizeof plate);
            picture_register_buffer(plate, END_TURN_W, END_TURN_H);
            text_draw_centred(other_texts[40], plate + 2 * END_TURN_W, END_TURN_W, END_TURN_W,
                              END_TURN_PANEL_COLOUR);
            char turn[16];
            std::snprintf(turn, sizeof turn, "%02d", int(campaign_level.turn));
            text_draw_centred(turn, plate + 16 * END_TURN_W, END_TURN_W, END_TURN_W, END_TURN_PANEL_COLOUR);
            // The plate is a local array, so its registration has to end before the block does.
            picture_unregister_buffer(plate);
            // The plate's left k columns land on the button's right edge, so the panel slides in
            // from the right: in state 5, k is 20 and plate columns 0-19 cover button columns
            // 21-40. The clamp keeps the copy inside the 41-byte row.
            int32_t k = std::clamp(end_turn_panel_columns(std::max(*state, 0)), 0, int32_t(END_TURN_W));
            for (int32_t y = 0; y < END_TURN_H; ++y)
                std::memcpy(work + y * END_TURN_W + (END_TURN_W - k), plate + y * END_TURN_W, size_t(k));
        }
    }
    screen_put_rect(END_TURN_X, END_TURN_Y, END_TURN_W, END_TURN_H, work, END_TURN_W);
}

// Composes each button off screen and puts it up in one piece: the row button first, then the lit
// or unlit overlay on top. All nine share one buffer, so each must be on the screen before the
// next is begun.
void campaign_draw_screen_buttons(const ButtonImages* images) {
    uint8_t button[SCREEN_BUTTON_W * SCREEN_BUTTON_H] = {};
    uint8_t overlay[SCREEN_BUTTON_W * SCREEN_BUTTON_H];
    picture_register_buffer(button, SCREEN_BUTTON_W, SCREEN_BUTTON_H);
    for (int32_t i = 0; i < SCREEN_BUTTON_COUNT; ++i) {
        // Clears what the previous button left in the shared buffer.
        std::memset(button, 0, sizeof button);
        // Drawn at the buffer's origin: a copy of the record placed at (0, 0).
        ButtonRecord at_origin = screen_buttons[i];
        at_origin.x = 0;
        at_origin.y = 0;
        ui_draw_row_button(&at_origin, 0, 1, button, SCREEN_BUTTON_W, nullptr, nullptr, images, 0, 1, -1);
        bool lit = i == current_screen_button;
        const uint8_t* packed = lit ? screen_button_lit : screen_button_unlit;
        int32_t packed_size = lit ? screen_button_lit_size : screen_button_unlit_size;
        // The overlay is used only when it unpacks to exactly 37 x 24 = 888 bytes; otherwise the
        // button appears without it, and a partly filled overlay never reaches the screen.
        if (packed_size > 0 &&
            lzw_unpack(packed, uint32_t(packed_size), overlay, sizeof overlay) == int32_t(sizeof overlay))
            picture_copy_rect_masked(button, overlay, SCREEN_BUTTON_W, SCREEN_BUTTON_H, SCREEN_BUTTON_W);
        const ButtonRecord& b = screen_buttons[i];
        screen_put_rect(b.x, b.y, b.w, b.h, button, SCREEN_BUTTON_W);
    }
    picture_unregister_buffer(button);
}

void campaign_track_button_hover(int32_t* hover, int32_t* last_hover, const ButtonImages* images) {
    *hover = ui_hover_button(0, 0, screen_buttons, SCREEN_BUTTON_COUNT);
    // Called over and over with an unmoved pointer, this costs one hit test and no drawing.
    if (*hover == *last_hover) return;
    *last_hover = *hover;
    campaign_draw_screen_buttons(images);
}

void campaign_check_button_click(int32_t* pressed, int32_t* handled, const ButtonImages* images) {
    // A press still waiting to be handled blocks new ones, so a second click cannot replace it.
    if (*pressed != -1 && !*handled) return;
    int32_t hit = ui_press_button(0, 0, screen_buttons, SCREEN_BUTTON_COUNT);
    // A miss skips this block but still stores -1 below, which clears an earlier press that has
    // been handled.
    if (hit != -1) {
        button_press_ticks = BUTTON_PRESS_TICKS;
        *handled = 0;
        campaign_draw_screen_buttons(images);
    }
    *pressed = hit;
}

int32_t campaign_button_to_screen(int32_t index) {
    ui_play_sample(SAMPLE_SCREEN_BUTTON);
    // An index outside 0-8 leads to the big map instead of reading past the table; the sample has
    // played by then either way.
    if (index < 0 || index >= SCREEN_BUTTON_COUNT) return SCREEN_BIGMAP;
    return SCREEN_BUTTON_CODES[index];
}

namespace {

uint8_t status_box[STATUS_BOX_W * STATUS_BOX_H];

// The top is a pixel row of the box, turned into a byte offset: row 14 starts at 14 x 65 = 910.
void draw_status_line(const char* text, int32_t top, uint8_t colour) {
    text_draw_centred(text, status_box + top * STATUS_BOX_W, STATUS_BOX_W, STATUS_BOX_W, colour);
}

void draw_status_value(int32_t value, int32_t top) {
    // Sixteen bytes hold any 32-bit value: at most a sign, ten digits and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    draw_status_line(text, top, STATUS_VALUE_COLOUR);
}

} // namespace

// More than a drawing routine: working out the research points can also lower the player's
// allocation, so a call may change campaign state.
void campaign_draw_status_box() {
    int32_t points = 0;
    campaign_compute_research_points(&points, nullptr);
    // Loading the background afresh wipes the values drawn last time.
    archive_load_common("BM_LSTA.LZ", status_box, sizeof status_box);
    // The shadow setting is shared by all text drawing, so it is kept here and put back once the
    // box is done.
    uint8_t shadow = text_shadow;
    text_shadow = TEXT_SHADOW_THIN;
    picture_register_buffer(status_box, STATUS_BOX_W, STATUS_BOX_H);
    // Labels start at rows 0, 30 and 60, each with its value 14 rows below.
    draw_status_line(big_map_texts[28], 0, STATUS_LABEL_COLOUR); // text 29: the money label
    draw_status_value(player_state.money, 14);
    draw_status_line(big_map_texts[29], 30, STATUS_LABEL_COLOUR); // text 30: the research points label
    draw_status_value(points, 44);
    draw_status_line(other_texts[40], 60, STATUS_LABEL_COLOUR); // the turn label
    draw_status_value(campaign_level.turn, 74);
    picture_unregister_buffer(status_box);
    text_shadow = shadow;
    screen_put_rect(STATUS_BOX_X, STATUS_BOX_Y, STATUS_BOX_W, STATUS_BOX_H, status_box, STATUS_BOX_W);
}
