// Buttons.
#include "platform/ui_button.h"

#include "platform/font.h"
#include "platform/log.h"
#include "platform/picture.h"
#include "platform/ui_services.h"
#include "platform/archive.h"
#include "platform/screen.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"

#include <cstdio>
#include <cstring>

// Loads button pictures from the archive into a caller's buffer, picks the picture that matches a
// button's flags, draws it with icon and caption, and tests the pointer against button rectangles.
// ButtonImages only points into the load buffer, so that buffer must outlive it. The hover and
// press tests set flag bits in the ButtonRecord array, and the drawing functions read those bits
// later, so a change shows only after a redraw. Action buttons draw into the panel handed over by
// ui_set_action_services and stay undrawn until that has been called.
static const ActionButtonServices* g_action = nullptr;
void ui_set_action_services(const ActionButtonServices* services) {
    g_action = services;
}

// Loads one picture at pos and returns the next free byte. On failure the slot stays null and pos
// comes back unchanged, so the next picture reuses the space.
static uint8_t* load_one(const ByteRunFrame** slot, const char* prefix, const char* suffix, uint8_t* pos,
                         uint8_t* end) {
    char name[BUTTON_PREFIX_MAX + 16];
    // The prefix is cut at BUTTON_PREFIX_MAX characters, which leaves 16 bytes for the suffix and
    // the closing zero.
    std::snprintf(name, sizeof name, "%.*s%s", int(BUTTON_PREFIX_MAX), prefix, suffix);
    *slot = nullptr;
    int32_t n = archive_load_common(name, pos, uint32_t(end - pos));
    if (n < 0) {
        log_errorf("File not found: %s !!!!", name);
        return pos;
    }
    // A malformed picture would be drawn from bytes past its end: it is dropped.
    if (!picture_validate_frame(pos, uint32_t(n))) {
        log_errorf("Bad picture %s", name);
        return pos;
    }
    *slot = reinterpret_cast<const ByteRunFrame*>(pos);
    return pos + n;
}

// Fills slots 0 to 3 only; a plain style leaves the lit-neighbour slots 4 to 7 as they were.
uint8_t* ui_load_button_images(ButtonImages* images, const char* prefix, uint8_t* buffer, uint32_t capacity) {
    uint8_t* end = buffer + capacity;
    const char* suffixes[4] = {"_N.BTN", "_D.BTN", "_A.BTN", "_P.BTN"};
    // Pairs with suffixes by position, and the files are not in slot order: _D goes to slot 2 and
    // _A to slot 1.
    const int32_t slots[4] = {BTN_NORMAL, BTN_DISABLED, BTN_HIGHLIGHTED, BTN_PRESSED};
    for (int32_t i = 0; i < 4; ++i)
        buffer = load_one(&images->slot[slots[i]], prefix, suffixes[i], buffer, end);
    return buffer;
}

uint8_t* ui_load_row_button_images(ButtonImages* images, const char* prefix, uint8_t* buffer,
                                   uint32_t capacity) {
    // Taken before buffer moves on, so the four extra pictures share the one capacity limit with
    // the first four.
    uint8_t* end = buffer + capacity;
    buffer = ui_load_button_images(images, prefix, buffer, capacity);
    const char* suffixes[4] = {"LD.BTN", "RD.BTN", "LN.BTN", "RN.BTN"};
    const int32_t slots[4] = {BTN_DISABLED_LEFT_LIT, BTN_DISABLED_RIGHT_LIT, BTN_NORMAL_LEFT_LIT,
                              BTN_NORMAL_RIGHT_LIT};
    for (int32_t i = 0; i < 4; ++i)
        buffer = load_one(&images->slot[slots[i]], prefix, suffixes[i], buffer, end);
    return buffer;
}

// Here slot 1 holds the pressed picture, not the highlighted one; ui_draw_row_button indexes
// two-picture styles the same way.
uint8_t* ui_load_two_button_images(ButtonImages* images, const char* prefix, uint8_t* buffer,
                                   uint32_t capacity) {
    uint8_t* end = buffer + capacity;
    buffer = load_one(&images->slot[0], prefix, "_N.BTN", buffer, end);
    return load_one(&images->slot[1], prefix, "_P.BTN", buffer, end);
}

void ui_button_caption(int32_t label, char* out, int32_t size) {
    if (size <= 0) return;
    const char* t = ui_button_text(label);
    int32_t n = 0;
    // Stops at the caption width, the room in out or the end of the text, whichever comes first. A
    // label of "OK", 27 blanks and an icon name copies 29 characters, and the trim below cuts them
    // to 2.
    while (n < BUTTON_CAPTION_CHARS && n < size - 1 && t[n]) {
        out[n] = t[n];
        ++n;
    }
    while (n > 0 && out[n - 1] == ' ') --n;
    out[n] = 0;
}

// Later tests override earlier ones: pressed beats disabled, which beats highlighted. Flags 0x07
// therefore give BTN_PRESSED, and 0x08 alone gives BTN_HIGHLIGHTED only when action is set.
int32_t ui_button_picture_slot(const ButtonRecord& b, bool action) {
    int32_t slot = BTN_NORMAL;
    if ((b.flags & BUTTON_HIGHLIGHTED) || (action && (b.flags & BUTTON_HIGHLIGHT_ACTION)))
        slot = BTN_HIGHLIGHTED;
    if (b.flags & BUTTON_DISABLED) slot = BTN_DISABLED;
    if (b.flags & BUTTON_PRESSED) slot = BTN_PRESSED;
    return slot;
}

// ui_hover_button highlights disabled buttons too, so the disabled flag has to be tested here to
// keep them from lighting their neighbours.
static bool lit_neighbour(const ButtonRecord& n) {
    return (n.flags & BUTTON_HIGHLIGHTED) && !(n.flags & BUTTON_DISABLED) && n.kind != BUTTON_TWO_PICTURE;
}

// Row pictures include the glow of a lit neighbour. If both sides are lit, the right one wins
// because it is tested last. Flags 0 beside a lit right neighbour give slot 5, and flags 0x04 give
// slot 7. A button's own highlight hides the neighbours' glow unless it is disabled, and pressed
// overrides everything.
int32_t ui_row_button_picture_slot(const ButtonRecord* buttons, int32_t index, int32_t count) {
    const ButtonRecord& b = buttons[index];
    // The index tests come first so that the ends of the row do not read outside the array.
    bool left = index > 0 && lit_neighbour(buttons[index - 1]);
    bool right = index < count - 1 && lit_neighbour(buttons[index + 1]);
    int32_t slot = (b.flags & BUTTON_HIGHLIGHTED) ? BTN_HIGHLIGHTED : BTN_NORMAL;
    if (slot == BTN_NORMAL) {
        if (left) slot = BTN_NORMAL_LEFT_LIT;
        if (right) slot = BTN_NORMAL_RIGHT_LIT;
    }
    if (b.flags & BUTTON_DISABLED) {
        slot = BTN_DISABLED;
        if (left) slot = BTN_DISABLED_LEFT_LIT;
        if (right) slot = BTN_DISABLED_RIGHT_LIT;
    }
    if (b.flags & BUTTON_PRESSED) slot = BTN_PRESSED;
    return slot;
}

static uint8_t* at(uint8_t* buffer, int32_t pitch, int32_t x, int32_t y) {
    return buffer + ptrdiff_t(y) * pitch + x;
}

void ui_draw_button(const ButtonRecord* buttons, int32_t index, uint8_t* buffer, int32_t pitch,
                    const ButtonImages* images, uint8_t label_colour, uint8_t disabled_label_colour) {
    if (!buttons || !images || !buffer) return;
    const ButtonRecord& b = buttons[index];
    sprite_draw(at(buffer, pitch, b.x, b.y), images->slot[ui_button_picture_slot(b, false)], pitch);
    char caption[40];
    ui_button_caption(b.label, caption, sizeof caption);
    text_shadow = TEXT_SHADOW_THIN;
    // Centres the caption vertically: a height of 30 with a font height of 12 starts the text 9
    // rows down.
    text_draw_centred(caption, at(buffer, pitch, b.x, b.y + (b.h - font_height()) / 2), b.w, pitch,
                      (b.flags & BUTTON_DISABLED) ? disabled_label_colour : label_colour);
    // text_shadow is shared by all text drawing, so it goes back to the drop shadow rather than to
    // the value found on entry.
    text_shadow = TEXT_SHADOW_DROP;
}

void ui_draw_row_button(const ButtonRecord* buttons, int32_t index, int32_t count, uint8_t* buffer,
                        int32_t pitch, const ButtonImages* row_images, const ButtonImages* two_images,
                        const ButtonImages* four_images, int32_t label_row, int32_t pressed_offset,
                        int32_t label_colour) {
    if (!buttons || !buffer || index < 0 || index >= count) return;
    const ButtonRecord& b = buttons[index];
    bool pressed = b.flags & BUTTON_PRESSED, disabled = b.flags & BUTTON_DISABLED;
    // Only the icon moves when pressed; the button picture is drawn at its own position.
    int32_t offset = pressed ? pressed_offset : 0;
    const ByteRunFrame* icon = ui_button_icon(b.label);
    uint8_t* icon_at = at(buffer, pitch, b.x, b.y + offset);
    switch (b.kind) {
    case BUTTON_FOUR_PICTURE:
        // A missing picture set for this kind ends the call, so the caption is left out as well.
        if (!four_images) return;
        sprite_draw(at(buffer, pitch, b.x, b.y), four_images->slot[ui_button_picture_slot(b, false)], pitch);
        if (icon) sprite_draw_mode(icon_at, icon, disabled ? SPRITE_MODE_SILHOUETTE : 0, pitch);
        break;
    case BUTTON_ROW:
        if (!row_images) return;
        sprite_draw(at(buffer, pitch, b.x, b.y),
                    row_images->slot[ui_row_button_picture_slot(buttons, index, count)], pitch);
        if (icon) {
            sprite_draw(icon_at, icon, pitch);
            // The silhouette goes over the icon already drawn, whereas a disabled four-picture
            // button shows the silhouette alone.
            if (disabled) sprite_draw_mode(icon_at, icon, SPRITE_MODE_SILHOUETTE, pitch);
        }
        break;
    case BUTTON_TWO_PICTURE:
        if (!two_images) return;
        sprite_draw(at(buffer, pitch, b.x, b.y), two_images->slot[pressed ? 1 : 0], pitch);
        break;
    default: return;
    }
    // The colour is a 32-bit value so that -1 can mean no caption and still leave all 256 palette
    // colours usable. The caption is centred across the whole buffer width at label_row, not on
    // the button.
    if (label_colour != -1 && (b.flags & BUTTON_HIGHLIGHTED)) {
        char caption[40];
        ui_button_caption(b.label, caption, sizeof caption);
        text_draw_centred(caption, at(buffer, pitch, 0, label_row), pitch, pitch, uint8_t(label_colour));
    }
}

void ui_action_caption(int32_t label, char* out, int32_t size) {
    ui_button_caption(label, out, size);
    int32_t n = int32_t(std::strlen(out));
    if (n == 0) return;
    char last = out[n - 1];
    if (last != '#' && last != '!') return;
    // The cost stays 0 when no services are set or the matching callback is null.
    int32_t cost = 0;
    if (g_action) {
        if (last == '#' && g_action->ability_ap) cost = g_action->ability_ap();
        if (last == '!' && g_action->ap_max) cost = g_action->ap_max();
    }
    out[n - 1] = 0;
    // Writes over the marker, with the size reduced by what is kept. "Fire #" has n = 6, so a cost
    // of 12 is written from index 5 and gives "Fire (12 ap)".
    std::snprintf(out + n - 1, size_t(size - (n - 1)), "(%d ap)", int(cost));
}

void ui_draw_action_button(const ButtonRecord* button, const ButtonImages* images) {
    if (!button || !images || !g_action || !g_action->panel) return;
    uint8_t* panel = g_action->panel;
    // Registered for the drawing below and unregistered at the end; the early return comes before
    // this, so the two calls stay paired.
    picture_register_buffer(panel, PANEL_WIDTH, g_action->panel_rows);
    const ButtonRecord& b = *button;
    sprite_draw(at(panel, PANEL_WIDTH, b.x, b.y), images->slot[ui_button_picture_slot(b, true)], PANEL_WIDTH);
    const ByteRunFrame* icon = ui_button_icon(b.label);
    if (icon) {
        int32_t dy = (b.flags & BUTTON_PRESSED) ? 2 : 0;
        sprite_draw_mode(at(panel, PANEL_WIDTH, b.x, b.y + dy), icon,
                         (b.flags & BUTTON_DISABLED) ? SPRITE_MODE_SILHOUETTE : 0, PANEL_WIDTH);
    }
    // Bit 3 only lights the picture (the deployment start button blinks with it);
    // the caption is the hovered button's alone.
    if (b.flags & BUTTON_HIGHLIGHTED) {
        // Large enough for the longest case: 28 kept characters, 16 for a cost such as
        // "(-2147483648 ap)" and the zero make 45.
        char caption[48];
        ui_action_caption(b.label, caption, sizeof caption);
        text_draw_centred(caption, at(panel, PANEL_WIDTH, ACTION_LABEL_X, ACTION_LABEL_Y), ACTION_LABEL_W,
                          PANEL_WIDTH, ACTION_LABEL_COLOUR);
    }
    picture_unregister_buffer(panel);
}

// All four edges are excluded: x = 10 with w = 20 is hit from 11 to 29. Two buttons that share an
// edge therefore never both match.
static bool hit(const ButtonRecord& b, int32_t rx, int32_t ry) {
    return b.x < rx && rx < b.x + b.w && b.y < ry && ry < b.y + b.h;
}

void ui_set_button_enabled(ButtonRecord& b, bool enabled) {
    b.flags = uint8_t(enabled ? (b.flags & ~BUTTON_DISABLED) : (b.flags | BUTTON_DISABLED));
}

int32_t ui_hover_button(int32_t origin_x, int32_t origin_y, ButtonRecord* buttons, int32_t count) {
    if (!buttons) return -1;
    // Old highlights are cleared before the pointer is tested, so leaving the area also unlights
    // the last button.
    for (int32_t i = 0; i < count; ++i) buttons[i].flags &= uint8_t(~BUTTON_HIGHLIGHTED);
    int32_t rx = pointer_x - origin_x, ry = pointer_y - origin_y;
    if (rx < 0 || ry < 0) return -1;
    // The first match wins where buttons overlap, and a disabled button counts as a match.
    for (int32_t i = 0; i < count; ++i)
        if (hit(buttons[i], rx, ry)) {
            buttons[i].flags |= BUTTON_HIGHLIGHTED;
            return i;
        }
    return -1;
}

// Unlike the hover test it passes over disabled buttons and clears nothing: the pressed flag stays
// set until the caller releases it.
int32_t ui_press_button(int32_t origin_x, int32_t origin_y, ButtonRecord* buttons, int32_t count) {
    if (!buttons) return -1;
    int32_t rx = pointer_x - origin_x, ry = pointer_y - origin_y;
    if (rx < 0 || ry < 0) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (!(buttons[i].flags & BUTTON_DISABLED) && hit(buttons[i], rx, ry)) {
            buttons[i].flags |= BUTTON_PRESSED;
            return i;
        }
    return -1;
}
