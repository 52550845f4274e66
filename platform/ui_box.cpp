// Framed message boxes, the text box, the edit line and the input waits.
#include "platform/ui_box.h"

#include "host/host.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/picture.h"
#include "platform/rng.h"
#include "platform/tick.h"
#include "platform/ui_services.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/palette.h"
#include "platform/screen.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/sound.h"

#include <cstring>

uint8_t frame_corner[FRAME_CORNER_SIZE * FRAME_CORNER_SIZE];
uint8_t frame_edge_h[FRAME_EDGE_H_W * FRAME_EDGE_H_H];
uint8_t frame_edge_v[FRAME_EDGE_V_W * FRAME_EDGE_V_H];
uint8_t frame_texture[FRAME_TEXTURE_W * FRAME_TEXTURE_H];

// Each picture passes through scratch_buffer, so one of the wrong size never reaches its
// fixed-size array. A failed picture is logged and its array keeps what it held; the result is 4
// when the frame is complete.
int32_t ui_load_frames() {
    struct Item {
        const char* name;
        uint8_t* dst;
        int32_t size;
    };
    const Item items[] = {{"RAM1ROH.DTA", frame_corner, int32_t(sizeof frame_corner)},
                          {"RAM1HORZ.DTA", frame_edge_h, int32_t(sizeof frame_edge_h)},
                          {"RAM1VERT.DTA", frame_edge_v, int32_t(sizeof frame_edge_v)},
                          {"RAM1PAT.DTA", frame_texture, int32_t(sizeof frame_texture)}};
    int32_t loaded = 0;
    for (const Item& it : items) {
        // A picture of another size would be drawn with the wrong rows.
        int32_t n = archive_load_common(it.name, scratch_buffer, SCRATCH_BUFFER_SIZE);
        if (n != it.size) {
            log_errorf("Error opening file: \"%s\" !!!!\n", it.name);
            continue;
        }
        std::memcpy(it.dst, scratch_buffer, size_t(n));
        ++loaded;
    }
    return loaded;
}

uint32_t ui_game_ticks() {
    return fast_ticks / 7;
}

void ui_poll_screenshot_keys(bool both) {
    bool hit = key_was_pressed(KEY_SCREENSHOT_SYSRQ);
    if (both) hit = hit || key_was_pressed(KEY_SCREENSHOT_F12);
    if (!hit) return;
    key_clear_pressed(KEY_SCREENSHOT_SYSRQ);
    if (both) key_clear_pressed(KEY_SCREENSHOT_F12);
    screen_save_screenshot();
}

// ---- geometry ----

void ui_split_lines(char* text, BoxLines* out) {
    // The split happens in place: breaks become NULs and out->line points into text, so text must
    // be writable and outlive the lines. Splitting the same string again finds only its first
    // line. Null text gives no lines, empty text one empty line.
    out->count = 0;
    out->content_width = 0;
    if (!text) return;
    char* p = text;
    out->line[out->count++] = p;
    while (*p) {
        if (*p == '\r' || *p == '\n') {
            *p++ = 0;
            if (*p == '\n') ++p;
            // A box holds at most BOX_MAX_LINES lines: the rest of the text is cut.
            if (out->count == BOX_MAX_LINES) {
                *p = 0;
                break;
            }
            out->line[out->count++] = p;
            continue;
        }
        ++p;
    }
    for (int32_t i = 0; i < out->count; ++i) {
        int32_t w = text_width(out->line[i]);
        if (w > out->content_width) out->content_width = w;
    }
}

BoxGeometry ui_box_geometry(const BoxLines& lines, bool question) {
    BoxGeometry g{};
    int32_t fh = font_height();
    g.inner_w = lines.content_width + 20;
    g.inner_h = lines.count * (fh + 1) + 16;
    if (question) {
        g.inner_h += 33;
        if (g.inner_w < 92) g.inner_w = 92;
    }
    g.w = g.inner_w + 20;
    g.h = g.inner_h + 20;
    g.button_y = 16 + lines.count * (fh + 1);
    g.yes_x = (g.w - 92) / 2;
    g.no_x = g.yes_x + 56;
    return g;
}

// The scratch area holds the saved area and the composed box; neither may be larger
// than the screen.
void ui_box_clamp(BoxGeometry& g, int32_t max_w, int32_t max_h, int32_t copies) {
    if (g.w > max_w) g.w = max_w;
    if (g.h > max_h) g.h = max_h;
    // The lower bound of 1 has to come before the room check, which divides by g.w.
    if (g.w < 1) g.w = 1;
    if (g.h < 1) g.h = 1;
    int64_t room = SCRATCH_BUFFER_SIZE / copies;
    if (int64_t(g.w) * g.h > room) g.h = int32_t(room / g.w);
    // The inner area follows the reduced box: a width of 50 leaves 30, one of 15 leaves 0.
    // button_y is not changed, so ui_compose_box tests it against g.h.
    if (g.inner_w > g.w - 20) g.inner_w = g.w - 20 > 0 ? g.w - 20 : 0;
    if (g.inner_h > g.h - 20) g.inner_h = g.h - 20 > 0 ? g.h - 20 : 0;
}

// Returns the top row of the whole box, hence the final 10 for the frame. With enough space above,
// the box sits 20 rows higher than the middle: area 480 and inner height 43 give 218, then 198,
// then 188. The result can be negative, so callers limit it.
static int32_t centred_y(int32_t area_h, int32_t inner_h) {
    int32_t y0 = (area_h - inner_h) / 2;
    if (y0 > 40) y0 -= 20;
    return y0 - 10;
}

// Zero or less in x or y means centred on that axis. For BOX_NOTICE_LEFT x is the right edge of
// the box: x = 300 with a width of 240 starts it at column 60.
void ui_box_place(const BoxGeometry& g, int32_t x, int32_t y, int32_t mode, int32_t* x0, int32_t* y0) {
    int32_t bx = (screen_width - g.inner_w) / 2 - 10;
    int32_t by = centred_y(screen_height, g.inner_h);
    if (x > 0) {
        if (mode == BOX_NOTICE_LEFT) {
            bx = x - g.w;
            if (bx > screen_width - g.w) bx = screen_width - g.w;
            if (bx < 0) bx = 0;
        } else {
            bx = x;
            if (bx > screen_width - g.w) bx = screen_width - g.w;
        }
    }
    if (y > 0) {
        by = y;
        if (by > screen_height - g.h) by = screen_height - g.h;
    }
    // A box is never placed off the top or left of the screen.
    if (bx < 0) bx = 0;
    if (by < 0) by = 0;
    *x0 = bx;
    *y0 = by;
}

// The painting order matters: interior, text, buttons, and the frame last, over whatever reached
// the border. Without a texture the interior is made by remapping the pixels already in dst, so
// dst must hold the background beforehand.
void ui_compose_box(uint8_t* dst, int32_t pitch, const BoxGeometry& g, const BoxLines& lines, bool question,
                    const uint8_t* texture, uint8_t colour, const char* yes, const char* no) {
    int32_t fh = font_height();
    uint8_t* inner = dst + 10 * ptrdiff_t(pitch) + 10;
    if (texture)
        picture_tile_texture(texture, inner, g.inner_w, g.inner_h, FRAME_TEXTURE_W, FRAME_TEXTURE_H, pitch);
    else
        picture_remap_rect(inner, g.inner_w, g.inner_h, pitch);
    for (int32_t i = 0; i < lines.count; ++i) {
        // In a clamped box a line below its last row would be drawn unclipped past it.
        if (16 + i * (fh + 1) >= g.h) break;
        uint8_t* at = dst + ptrdiff_t(16 + i * (fh + 1)) * pitch + 20;
        const char* s = lines.line[i];
        if (s[0] == '~')
            text_draw_centred(s + 1, at, g.inner_w - 20, pitch, colour);
        else
            text_draw(s, at, pitch, colour);
    }
    // Buttons that do not fit in a clamped box are left out: their pixels would be unclipped.
    if (question && g.button_y + BOX_BUTTON_H <= g.h) {
        const char* captions[2] = {yes, no};
        int32_t xs[2] = {g.yes_x, g.no_x};
        for (int32_t b = 0; b < 2; ++b) {
            uint8_t* at = dst + ptrdiff_t(g.button_y) * pitch + xs[b];
            picture_outline_rect(at, BOX_BUTTON_W, BOX_BUTTON_H, colour, pitch);
            text_draw_centred(captions[b], at + ptrdiff_t((BOX_BUTTON_H - fh) / 2) * pitch, BOX_BUTTON_W,
                              pitch, colour);
        }
    }
    // Corner positions follow from the inner size: for 220 by 43 they are columns 0 and 230 and
    // rows 0 and 53. The edges then fill the gaps between them.
    int32_t iw = g.inner_w, ih = g.inner_h;
    const int32_t cx[4] = {0, iw + 10, 0, iw + 10}, cy[4] = {0, 0, ih + 10, ih + 10};
    for (int32_t c = 0; c < 4; ++c)
        picture_copy_rect(dst + ptrdiff_t(cy[c]) * pitch + cx[c], frame_corner, FRAME_CORNER_SIZE,
                          FRAME_CORNER_SIZE, pitch);
    picture_tile_rows(frame_edge_h, dst + 10, iw, FRAME_EDGE_H_W, FRAME_EDGE_H_H, pitch);
    picture_tile_rows(frame_edge_h, dst + ptrdiff_t(ih + 10) * pitch + 10, iw, FRAME_EDGE_H_W, FRAME_EDGE_H_H,
                      pitch);
    picture_tile_columns(frame_edge_v, dst + 10 * ptrdiff_t(pitch), ih, FRAME_EDGE_V_W, FRAME_EDGE_V_H,
                         pitch);
    picture_tile_columns(frame_edge_v, dst + 10 * ptrdiff_t(pitch) + iw + 10, ih, FRAME_EDGE_V_W,
                         FRAME_EDGE_V_H, pitch);
}

// ---- waiting ----

namespace {

int32_t upper(int32_t k) {
    return (k >= 'a' && k <= 'z') ? k - 32 : k;
}

// One key from the queue, prefixed keys as code x 256; -1 when none waits.
int32_t take_key() {
    if (key_queue_count() == 0) return -1;
    int32_t k = key_queue_pop();
    // A prefix with nothing behind it takes 0 as its second byte. After 0 or 0xE0 the result is
    // then 0, which box_wait ignores but wait_any accepts as a key. Normally 0 followed by 0x4B
    // gives 0x4B00.
    if (k == 0 || k == 0xE0 || k == 0xF0) {
        int32_t second = key_queue_count() ? key_queue_pop() : 0;
        return k == 0xF0 ? 0xF000 | second : second * 256;
    }
    return k;
}

bool inside(int32_t px, int32_t py, int32_t bx, int32_t by) {
    return px - bx >= 0 && px - bx < BOX_BUTTON_W && py - by >= 0 && py - by < BOX_BUTTON_H;
}

// Loops until an input that the mode accepts arrives. The result is 1 only for yes; no, Esc, a
// right click, a quit request and a dismissed notice all give 0. The button positions are screen
// coordinates.
int32_t box_wait(int32_t mode, bool screen_form, int32_t yes_x, int32_t yes_y, int32_t no_x, int32_t no_y,
                 int32_t pulse_colour, const uint8_t* pulse_a, const uint8_t* pulse_b) {
    // Clicks and keys from before the box opened are dropped, so they cannot answer it. The
    // countdown holds back keys and left clicks on a BOX_NOTICE, but Esc and a right click close
    // it at once.
    wait_countdown = BOX_MIN_TIME;
    left_click.latched = 0;
    right_click.latched = 0;
    key_queue_clear();
    int32_t answer = 0;
    uint32_t last_speech = ui_game_ticks();
    box_pulse_countdown = 0;
    int32_t phase = 0;
    // A box drawn in a buffer with a mode above BOX_QUESTION is not full: the loop then skips
    // everything after the Esc test, so only Esc or a quit request ends it.
    bool full = screen_form || mode <= BOX_QUESTION;
    // The caption initials answer in addition to the fixed A and N. The uint8_t cast keeps a byte
    // above 127 positive; an empty caption gives 0, which switches its letter off.
    int32_t yes0 = upper(uint8_t(text_yes()[0])), no0 = upper(uint8_t(text_no()[0]));
    for (;;) {
        host_yield();
        if (host_quit_requested()) break;
        uint32_t now = ui_game_ticks();
        if (now - last_speech >= 5) {
            last_speech = now;
            clip_service_speech();
        }
        if (screen_form && pulse_colour > 0 && pulse_a && pulse_b && box_pulse_countdown == 0) {
            box_pulse_countdown = 4;
            phase = palette_pulse_colour(pulse_colour, phase, pulse_a, pulse_b, 8);
        }
        music_poll_cd();
        int32_t key = take_key();
        if (key >= 0) key = upper(key);
        if (key == 27) {
            answer = 0;
            break;
        }
        if (!full) continue;
        if (key > 0) {
            if (mode == BOX_NOTICE && wait_countdown == 0) break;
            if (mode == BOX_QUESTION) {
                if (key == 'A' || (yes0 && key == yes0)) {
                    answer = 1;
                    break;
                }
                if (key == 'N' || (no0 && key == no0)) {
                    answer = 0;
                    break;
                }
            }
            if (mode == BOX_ANY_INPUT) break;
        }
        ui_poll_screenshot_keys(true);
        if (left_click.latched) {
            int32_t px = left_click.x, py = left_click.y;
            left_click.latched = 0;
            if (mode == BOX_NOTICE && wait_countdown == 0) break;
            if (mode == BOX_QUESTION) {
                if (inside(px, py, yes_x, yes_y)) {
                    answer = 1;
                    break;
                }
                if (inside(px, py, no_x, no_y)) {
                    answer = 0;
                    break;
                }
            }
            if (mode == BOX_ANY_INPUT) break;
        }
        if (right_click.latched && mode != BOX_ESC_ONLY) {
            right_click.latched = 0;
            if (mode == BOX_NOTICE || mode == BOX_ANY_INPUT || mode == BOX_QUESTION) {
                answer = 0;
                break;
            }
        }
    }
    left_click.latched = 0;
    right_click.latched = 0;
    return answer;
}

} // namespace

// scratch_buffer holds two images of the box area: the saved screen pixels, then the composed box.
// The saved ones are put back at the end, so nothing called during the wait may overwrite them.
// text is split in place.
int32_t ui_message_box(char* text, const uint8_t* texture, int32_t x, int32_t y, int32_t mode,
                       int32_t pulse_colour, const uint8_t* pulse_a, const uint8_t* pulse_b) {
    BoxLines lines;
    ui_split_lines(text, &lines);
    bool question = mode == BOX_QUESTION;
    BoxGeometry g = ui_box_geometry(lines, question);
    ui_box_clamp(g, screen_width, screen_height, 2);
    int32_t x0, y0;
    ui_box_place(g, x, y, mode, &x0, &y0);
    if (mode == BOX_NOTICE_LEFT) mode = BOX_NOTICE;
    uint8_t* saved = scratch_buffer;
    uint8_t* box = scratch_buffer + size_t(g.w) * g.h;
    screen_get_rect(x0, y0, g.w, g.h, saved);
    std::memcpy(box, saved, size_t(g.w) * g.h);
    picture_register_buffer(box, g.w, g.h);
    ui_compose_box(box, g.w, g, lines, question, texture ? texture : frame_texture, BOX_TEXT_COLOUR,
                   text_yes(), text_no());
    picture_unregister_buffer(box);
    screen_put_rect(x0, y0, g.w, g.h, box, g.w);
    int32_t answer = box_wait(mode, true, x0 + g.yes_x, y0 + g.button_y, x0 + g.no_x, y0 + g.button_y,
                              pulse_colour, pulse_a, pulse_b);
    screen_put_rect(x0, y0, g.w, g.h, saved, g.w);
    return answer;
}

// Draws straight into the caller's buffer, whose top left pixel lies at screen_x, screen_y. Only
// the pixels beneath go to scratch_buffer, hence the single copy in the clamp. A y_pos of -1
// centres the box; other values are a row inside the area.
int32_t ui_message_box_in_buffer(char* text, uint8_t* buffer, int32_t screen_x, int32_t screen_y,
                                 int32_t area_w, int32_t area_h, int32_t pitch, int32_t mode, int32_t y_pos) {
    BoxLines lines;
    ui_split_lines(text, &lines);
    bool question = mode == BOX_QUESTION;
    BoxGeometry g = ui_box_geometry(lines, question);
    // A box wider than pitch would run on into the next row of the buffer, so the smaller of area
    // and pitch is the limit.
    ui_box_clamp(g, area_w < pitch ? area_w : pitch, area_h, 1);
    int32_t x0 = (area_w - g.inner_w) / 2 - 10;
    int32_t y0 = y_pos != -1 ? y_pos : centred_y(area_h, g.inner_h);
    // The box stays inside its area.
    if (x0 > area_w - g.w) x0 = area_w - g.w;
    if (y0 > area_h - g.h) y0 = area_h - g.h;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    uint8_t* at = buffer + ptrdiff_t(y0) * pitch + x0;
    picture_copy_rect_out(scratch_buffer, at, g.w, g.h, pitch);
    picture_register_buffer(buffer, pitch, area_h);
    ui_compose_box(at, pitch, g, lines, question, nullptr, BOX_BUFFER_TEXT_COLOUR, text_yes(), text_no());
    picture_unregister_buffer(buffer);
    screen_put_rect(screen_x + x0, screen_y + y0, g.w, g.h, at, pitch);
    int32_t sx = screen_x + x0, sy = screen_y + y0;
    int32_t answer = box_wait(mode, false, sx + g.yes_x, sy + g.button_y, sx + g.no_x, sy + g.button_y, 0,
                              nullptr, nullptr);
    picture_copy_rect(at, scratch_buffer, g.w, g.h, pitch);
    screen_put_rect(sx, sy, g.w, g.h, at, pitch);
    return answer;
}

// Gives the unclamped size of a box without buttons. The split writes NULs into text, so drawing
// the same text afterwards needs a fresh copy.
void ui_measure_text_box(char* text, int32_t* w, int32_t* h) {
    BoxLines lines;
    ui_split_lines(text, &lines);
    BoxGeometry g = ui_box_geometry(lines, false);
    if (w) *w = g.w;
    if (h) *h = g.h;
}

// Paints once, without waiting or saving what was beneath. The box sits at the right end of the
// buffer's first rows: pitch 640 and width 240 start it at column 400. The buffer must have as
// many rows as the box.
void ui_draw_text_box(char* text, const uint8_t* texture, uint8_t* buffer, int32_t pitch, int32_t colour) {
    BoxLines lines;
    ui_split_lines(text, &lines);
    BoxGeometry g = ui_box_geometry(lines, false);
    ui_box_clamp(g, pitch, 0x7FFF, 1);
    int32_t x = pitch - g.w;
    ui_compose_box(buffer + x, pitch, g, lines, false, texture ? texture : frame_texture,
                   colour == -1 ? uint8_t(BOX_TEXT_COLOUR) : uint8_t(colour), text_yes(), text_no());
}

// ---- waits for any input ----

static int32_t wait_any() {
    // A key returns its upper-case code, a right click 27 like Esc, a left click or a quit request
    // 0. A waiting key wins over a click, and a right click over a left one.
    int32_t result = 0;
    for (;;) {
        host_yield();
        if (host_quit_requested()) break;
        int32_t key = take_key();
        if (key >= 0) {
            result = upper(key);
            break;
        }
        if (right_click.latched) {
            result = 27;
            break;
        }
        if (left_click.latched) {
            result = 0;
            break;
        }
    }
    left_click.latched = 0;
    right_click.latched = 0;
    key_queue_clear();
    return result;
}

// During the minimum time only a right click or a quit request cuts the wait short; keys and left
// clicks are dropped. The right latch is not cleared afterwards, so that wait_any can still return
// 27 for it.
int32_t ui_wait_input_min_time() {
    right_click.latched = 0;
    wait_countdown = BOX_MIN_TIME;
    while (wait_countdown != 0 && !right_click.latched && !host_quit_requested()) host_yield();
    left_click.latched = 0;
    key_queue_clear();
    return wait_any();
}

int32_t ui_wait_input() {
    left_click.latched = 0;
    right_click.latched = 0;
    key_queue_clear();
    return wait_any();
}

// ---- the edit line ----

namespace {
int32_t g_bag[4];
int32_t g_bag_count = 0;
int32_t g_prev_key = -1;
int32_t g_prev_sample = 27;
} // namespace

void ui_typing_sound_reset() {
    g_bag_count = 0;
    g_prev_key = -1;
    g_prev_sample = 27;
}

// Repeating a key repeats its sample. A different key draws at random from 27 to 30, and each of
// the four comes up once before the bag is refilled.
int32_t ui_typing_sample(int32_t key) {
    if (key == g_prev_key) return g_prev_sample;
    if (g_bag_count == 0) {
        for (int32_t i = 0; i < 4; ++i) g_bag[i] = 27 + i;
        g_bag_count = 4;
    }
    int32_t i = int32_t(rng_below(uint32_t(g_bag_count)));
    int32_t sample = g_bag[i];
    // The last entry fills the gap: taking index 1 from 27, 28, 29, 30 returns 28 and leaves 27,
    // 30, 29.
    g_bag[i] = g_bag[--g_bag_count];
    g_prev_key = key;
    g_prev_sample = sample;
    return sample;
}

// The caret is a character inserted into a copy of the text, so shown is one byte longer than the
// edit buffer: "ABCD" with caret 2 becomes "AB", the mark, "CD". caret must lie between 0 and the
// text length.
static void edit_draw(const char* text, int32_t caret, int32_t x, int32_t y, const uint8_t* background,
                      int32_t w, int32_t h, uint8_t* work, uint8_t colour) {
    char shown[EDIT_BUFFER_SIZE + 1];
    int32_t len = int32_t(std::strlen(text));
    std::memcpy(shown, text, size_t(caret));
    shown[caret] = EDIT_CARET;
    std::memcpy(shown + caret + 1, text + caret, size_t(len - caret) + 1);
    if (background) picture_copy_rect(work, background, w, h, w);
    picture_register_buffer(work, w, h);
    text_draw_centred(shown, work + ptrdiff_t((h - font_height()) / 2) * w + 10, w - 20, w, colour);
    picture_unregister_buffer(work);
    screen_put_rect(x, y, w, h, work, w);
}

// Works on a copy and returns 1 for Enter or a left click, 0 for Esc, a right click or a quit
// request. text is written only on 1 and then needs room for the allowed characters plus the NUL.
int32_t ui_edit_line(char* text, int32_t x, int32_t y, const uint8_t* background, int32_t w, int32_t h,
                     int32_t max_chars, int32_t max_pixels, uint8_t* work, uint8_t colour,
                     const uint8_t* animation, int32_t* anim_frame, int32_t anim_x, int32_t anim_y) {
    int32_t max_len = max_chars;
    // The edit buffer holds EDIT_MAX_CHARS characters and the NUL.
    if (max_len > EDIT_MAX_CHARS) max_len = EDIT_MAX_CHARS;
    if (max_len < 0) max_len = 0;
    int32_t max_w = max_pixels == -1 ? w - 20 : max_pixels;
    char buf[EDIT_BUFFER_SIZE];
    std::strncpy(buf, text ? text : "", EDIT_MAX_CHARS);
    buf[EDIT_MAX_CHARS] = 0;
    if (int32_t(std::strlen(buf)) > max_len) buf[max_len] = 0;
    int32_t len = int32_t(std::strlen(buf));
    int32_t caret = len;
    // The first printable key replaces the preset text; a cursor key or Backspace before it keeps
    // the text for editing.
    bool first_key = true;
    edit_draw(buf, caret, x, y, background, w, h, work, colour);
    // Every way out of the loop reaches key_set_mode(0) below; a return from inside would leave
    // the key mode switched.
    key_set_mode(1);
    uint32_t last_anim = ui_game_ticks();
    int32_t result = -1;
    while (result < 0) {
        host_yield();
        if (host_quit_requested()) {
            result = 0;
            break;
        }
        uint32_t now = ui_game_ticks();
        if (animation && anim_frame && now - last_anim >= 6) {
            last_anim = now;
            sprite_step_icon_anim(animation, anim_frame, anim_x, anim_y);
        }
        music_poll_cd();
        if (left_click.latched) {
            result = 1;
            break;
        }
        if (right_click.latched) {
            result = 0;
            break;
        }
        ui_poll_screenshot_keys(false);
        if (key_queue_count() == 0) continue;
        int32_t key = key_queue_pop();
        // Prefixes 0 and 0xE0 both give code x 256, so 0x4B moves the caret left with either. A
        // 0xF0 pair is read whole and dropped, so its second byte is not taken for a character.
        if (key == 0 || key == 0xE0 || key == 0xF0) {
            int32_t prefix = key;
            int32_t code = key_queue_count() ? key_queue_pop() : 0;
            first_key = false;
            if (prefix == 0xF0) continue;
            if (prefix == 0xE0 && code == 0x53) continue; // grey Delete does nothing here
            key = code * 256;
        }
        if (key == 13) {
            result = 1;
            break;
        }
        if (key == 27) {
            result = 0;
            break;
        }
        if (key >= 1 && key <= 255 && key != 8) ui_play_sample(ui_typing_sample(key));
        bool changed = false;
        if (key == 8) {
            first_key = false;
            if (caret > 0) {
                // The + 1 moves the NUL too: in "ABCD" with caret 2, three bytes move left and
                // leave "ACD".
                std::memmove(buf + caret - 1, buf + caret, size_t(len - caret) + 1);
                --caret;
                --len;
                changed = true;
            }
        } else if (key == 0x5300) {
            if (caret < len) {
                std::memmove(buf + caret, buf + caret + 1, size_t(len - caret));
                --len;
                changed = true;
            }
        } else if (key == 0x4B00) {
            if (caret > 0) --caret, changed = true;
        } else if (key == 0x4D00) {
            if (caret < len) ++caret, changed = true;
        } else if (key == 0x4700) {
            caret = 0;
            changed = true;
        } else if (key == 0x4F00) {
            caret = len;
            changed = true;
        } else if (key >= 32 && key <= 122 && key != EDIT_CARET) {
            if (first_key) {
                buf[0] = 0;
                len = caret = 0;
                first_key = false;
                changed = true;
            }
            // At the end of the text buf[caret] is the NUL, so looking to the right needs no
            // bounds test.
            bool double_blank = key == ' ' && ((caret > 0 && buf[caret - 1] == ' ') || buf[caret] == ' ');
            if (len < max_len && !double_blank) {
                std::memmove(buf + caret + 1, buf + caret, size_t(len - caret) + 1);
                buf[caret] = char(key);
                ++len;
                ++caret;
                // The width is known only with the character in place, so it is inserted first and
                // taken out again if the line is too wide. caret already stands behind it, hence
                // caret - 1.
                if (text_width(buf) > max_w) {
                    std::memmove(buf + caret - 1, buf + caret, size_t(len - caret) + 1);
                    --len;
                    --caret;
                }
                changed = true;
            }
        }
        if (changed) edit_draw(buf, caret, x, y, background, w, h, work, colour);
    }
    key_set_mode(0);
    left_click.latched = 0;
    right_click.latched = 0;
    if (result == 1 && text) std::memcpy(text, buf, size_t(len) + 1);
    return result;
}
