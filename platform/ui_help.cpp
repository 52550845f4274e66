// Quick help and the pop-ups.
#include "platform/ui_help.h"

#include "host/host.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/picture.h"
#include "platform/tick.h"
#include "platform/ui_box.h"
#include "platform/ui_services.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/palette.h"
#include "platform/screen.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/sound.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Keeps a table of quick-help zones, shows the text of the zone under a resting pointer, and
// builds pop-up texts from game records. Zone files are read into scratch_buffer and parsed into
// help_zones; help_tick then looks up the pointer and opens a tooltip, which holds control until
// input or a timeout ends it. The pop-ups fetch a record through the callbacks in g_records,
// format it into message_text and pass that to ui_message_box. Both scratch_buffer and
// message_text are shared, so their contents last only until the next load, tooltip or pop-up.
QuickHelpZone help_zones[HELP_MAX_ZONES];
// Only the first help_zone_count entries of help_zones are valid; clearing resets the count and
// leaves the old entries in place.
int32_t help_zone_count = 0;
char message_text[MESSAGE_TEXT_SIZE];
int32_t quick_help_on = QUICK_HELP_DEFAULT;

// Only the pointer is kept, so the source must stay alive while pop-ups are used. Its callbacks
// may be null and are tested before each use.
static const UiRecordSource* g_records = nullptr;
void ui_set_record_source(const UiRecordSource* source) {
    g_records = source;
}

// ---- quick-help files ----

static bool is_line_end(char c) {
    return c == 0 || c == '\r' || c == '\n';
}

// Skips to the next digit but not past the line end, so a short line yields zeros: "10 20" read
// four times gives 10, 20, 0, 0. A minus sign is skipped like any other character.
const char* help_scan_uint(uint32_t* value, const char* text) {
    *value = 0;
    while (!is_line_end(*text) && !(*text >= '0' && *text <= '9')) ++text;
    uint32_t v = 0;
    // Numbers are kept at HELP_MAX_NUMBER, so that coordinates plus offsets cannot overflow.
    while (*text >= '0' && *text <= '9') {
        v = v * 10 + uint32_t(*text++ - '0');
        if (v > HELP_MAX_NUMBER) v = HELP_MAX_NUMBER;
    }
    *value = v;
    return text;
}

void help_clear_zones() {
    help_zone_count = 0;
}

// A line that starts with a digit opens a zone with x, y, w and h; other lines add to the text of
// the zone opened last. Lines starting with ';' are skipped, and so is text before the first zone.
// A help text line therefore cannot begin with a digit. The text must end in a zero byte.
void help_parse_zones(const char* text, int32_t dx, int32_t dy, int32_t append) {
    if (!append) help_zone_count = 0;
    // Restarts the idle count, so a tooltip waits its full delay after the zones change.
    idle_ticks = 0;
    if (!text) return;
    QuickHelpZone* zone = nullptr; // the zone opened last by this file
    bool zones_full_logged = false, text_cut_logged = false;
    const char* p = text;
    while (*p) {
        const char* line = p;
        while (!is_line_end(*p)) ++p;
        // The end is noted before the CR and LF bytes are skipped, so CR LF counts as one break
        // and empty lines disappear.
        const char* end = p;
        while (*p == '\r' || *p == '\n') ++p;
        while (line < end && (*line == ' ' || *line == '\t')) ++line;
        if (line == end || *line == ';') continue;
        if (*line >= '0' && *line <= '9') {
            if (help_zone_count >= HELP_MAX_ZONES) {
                // The table holds HELP_MAX_ZONES zones: the rest of the file is dropped.
                if (!zones_full_logged) log_errorf("Too many quick-help zones, the rest is dropped");
                zones_full_logged = true;
                // Without this, the text of a dropped zone would be added to the last zone that
                // was kept.
                zone = nullptr;
                continue;
            }
            zone = &help_zones[help_zone_count++];
            uint32_t v[4];
            const char* q = line;
            // Each scan goes on where the last one stopped. "100 50 40 20" with dx = 10 and dy = 5
            // gives x 110, y 55, w 40 and h 20; the offsets do not touch the size.
            for (uint32_t& n : v) q = help_scan_uint(&n, q);
            zone->x = int32_t(v[0]) + dx;
            zone->y = int32_t(v[1]) + dy;
            zone->w = int32_t(v[2]);
            zone->h = int32_t(v[3]);
            zone->text[0] = 0;
            continue;
        }
        if (!zone) continue;
        size_t len = std::strlen(zone->text);
        // Counts the line break that joins this line to earlier text: a line of 5 characters after
        // existing text needs 6.
        size_t add = size_t(end - line) + (len ? 1 : 0);
        if (len + add > HELP_TEXT_SIZE - 1) {
            // A zone's text holds HELP_TEXT_SIZE - 1 characters: the rest is cut.
            if (!text_cut_logged) log_errorf("Quick-help text over %d characters cut", HELP_TEXT_SIZE - 1);
            text_cut_logged = true;
        }
        // The break goes between lines only, never before the first. Both copies stop one byte
        // short of the array to leave room for the closing zero.
        if (len && len < HELP_TEXT_SIZE - 1) zone->text[len++] = '\n';
        for (const char* c = line; c < end && len < HELP_TEXT_SIZE - 1; ++c) zone->text[len++] = *c;
        zone->text[len] = 0;
    }
}

// Clears the table before loading, so with append 0 a file that fails to load leaves no zones,
// while with append set the old ones remain.
void help_load_zones(const char* name, int32_t dx, int32_t dy, int32_t append) {
    if (!append) help_zone_count = 0;
    idle_ticks = 0;
    int32_t n = archive_load_def(name, reinterpret_cast<char*>(scratch_buffer), SCRATCH_BUFFER_SIZE);
    if (n < 0) return;
    // Passes append as 1 because any clearing is already done. The zones copy their text, so
    // scratch_buffer is free again afterwards.
    help_parse_zones(reinterpret_cast<const char*>(scratch_buffer), dx, dy, 1);
}

// Both edges count: x = 10 with w = 20 covers 10 to 30. Where zones overlap, the one parsed first
// wins.
int32_t help_zone_at(int32_t px, int32_t py) {
    for (int32_t i = 0; i < help_zone_count; ++i) {
        const QuickHelpZone& z = help_zones[i];
        if (px - z.x >= 0 && px - z.x <= z.w && py - z.y >= 0 && py - z.y <= z.h) return i;
    }
    return -1;
}

void help_tick(uint8_t text_colour, uint8_t fill_colour) {
    if (quick_help_on != 1) return;
    // Read once so that both limits are tested against the same value. At HELP_IDLE_DONE or more
    // nothing opens until the idle count starts again.
    uint32_t idle = idle_ticks;
    if (idle < HELP_IDLE_SHOW || idle >= HELP_IDLE_DONE) return;
    int32_t px = pointer_x, py = pointer_y;
    int32_t z = help_zone_at(px, py);
    if (z < 0) return;
    // Shown from a copy, because ui_split_lines cuts the text in place and would damage the stored
    // zone.
    std::snprintf(message_text, sizeof message_text, "%s", help_zones[z].text);
    help_show_tooltip(px, py, message_text, text_colour, fill_colour);
}

// Puts the box above the given point, with a 6-pixel margin at the right and bottom. On a 640 x
// 480 screen a 200 x 50 box for the point (600, 30) gets x = 434, and y = -20 is raised to 0.
void help_tooltip_place(int32_t x, int32_t y, int32_t bw, int32_t bh, int32_t* tx, int32_t* ty) {
    if (x > screen_width - bw - 6) x = screen_width - bw - 6;
    y = y - bh;
    if (y > screen_height - bh - 6) y = screen_height - bh - 6;
    // Never off the top or left edge, whatever the size.
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    *tx = x;
    *ty = y;
}

// Runs as a modal step: it saves the screen under the box, draws, waits for input and puts the
// saved pixels back. The text is split in place, so it must be writable.
void help_show_tooltip(int32_t x, int32_t y, char* text, uint8_t text_colour, uint8_t fill_colour) {
    if (!text || !*text) return;
    text_shadow = TEXT_SHADOW_THIN;
    BoxLines lines;
    ui_split_lines(text, &lines);
    int32_t fh = font_height();
    // Leaves 14 pixels on either side, 10 rows above the text and the rest below. Three lines at a
    // font height of 12 give 3 * 13 + 24 = 63 rows.
    int32_t bw = lines.content_width + 28, bh = lines.count * (fh + 1) + 24;
    if (bw > screen_width) bw = screen_width;
    if (bh > screen_height) bh = screen_height;
    // The scratch buffer must hold two images of this size, the saved screen and the tooltip, so
    // the height is cut until both fit. The product is taken in 64 bits to avoid overflow.
    if (int64_t(bw) * bh * 2 > SCRATCH_BUFFER_SIZE) bh = SCRATCH_BUFFER_SIZE / 2 / bw;
    int32_t tx, ty;
    help_tooltip_place(x, y, bw, bh, &tx, &ty);
    uint8_t* saved = scratch_buffer;
    uint8_t* tip = scratch_buffer + size_t(bw) * bh;
    // Must come before the tooltip is put on screen, since these pixels are what removes it at the
    // end.
    screen_get_rect(tx, ty, bw, bh, saved);
    picture_register_buffer(tip, bw, bh);
    picture_fill_rect(tip, bw, bh, fill_colour, bw);
    // Starts one row and one column in and is 2 smaller each way, so it lies just inside the outer
    // outline drawn next.
    picture_outline_rect(tip + bw + 1, bw - 2, bh - 2, text_colour, bw);
    picture_outline_rect(tip, bw, bh, SILHOUETTE_COLOUR, bw);
    for (int32_t i = 0; i < lines.count; ++i) {
        // A line below a cut tooltip's last row would be drawn unclipped past it.
        if (10 + i * (fh + 1) >= bh) break;
        uint8_t* at = tip + ptrdiff_t(10 + i * (fh + 1)) * bw + 14;
        const char* s = lines.line[i];
        // A leading '~' asks for a centred line and is not drawn itself.
        if (s[0] == '~')
            text_draw_centred(s + 1, at, lines.content_width, bw, text_colour);
        else
            text_draw(s, at, bw, text_colour);
    }
    picture_unregister_buffer(tip);
    screen_put_rect(tx, ty, bw, bh, tip, bw);
    text_shadow = TEXT_SHADOW_DROP;

    // The pointer position is taken after drawing, so a movement before this point does not close
    // the tooltip.
    int32_t px = pointer_x, py = pointer_y;
    for (;;) {
        host_yield();
        if (host_quit_requested()) break;
        if (key_queue_count()) {
            int32_t k = key_queue_pop();
            // These codes announce a second byte. It is removed as well, or it would later be read
            // as a key of its own.
            if ((k == 0 || k == 0xE0 || k == 0xF0) && key_queue_count()) key_queue_pop();
            // Polled while the tooltip is still on screen, because the saved pixels are restored
            // only after the loop.
            ui_poll_screenshot_keys(true);
            break;
        }
        if (pointer_x != px || pointer_y != py) break;
        if (left_click.latched || right_click.latched) break;
        if (idle_ticks > HELP_IDLE_DONE) break;
    }
    if (pointer_x == px || pointer_y == py) idle_ticks = HELP_IDLE_DONE;
    screen_put_rect(tx, ty, bw, bh, saved, bw);
    // A right click is used up here, while a left click stays latched for the code that runs next.
    right_click.latched = 0;
}

// ---- pop-up texts ----

namespace {

// Appends formatted text to a fixed buffer. len never passes size - 1, and once the buffer is full
// further calls do nothing, so the formatters can add rows without checking the room.
struct Out {
    char* p;
    int32_t size;
    int32_t len = 0;
    void add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (len >= size - 1) return;
        va_list ap;
        va_start(ap, fmt);
        int n = std::vsnprintf(p + len, size_t(size - len), fmt, ap);
        va_end(ap);
        if (n > 0) len += n;
        // vsnprintf returns the length it wanted, not what it stored. With size 10 and len 7, a
        // 5-character text makes len 12, which is brought back to 9.
        if (len > size - 1) len = size - 1;
    }
};

// Colour escapes: the colour byte is the letter itself ('w' 119 values, 'k' 107 labels).
const char W[] = "\001w";
const char K[] = "\001k";

void name_line(Out& o, const char* name) {
    o.add("%s%s\r\n", W, name);
}
// Each row sets the label colour and then the value colour itself, so rows do not depend on the
// colour left by the row before.
void label_string(Out& o, const char* label, const char* s) {
    o.add("    %s%s:%s %s\r\n", K, label, W, s);
}
void label_two(Out& o, const char* label, int32_t a, int32_t b) {
    o.add("    %s%s:%s %d (%d)\r\n", K, label, W, int(a), int(b));
}
void label_number(Out& o, const char* label, int32_t a) {
    o.add("    %s%s:%s %d\r\n", K, label, W, int(a));
}
void heading(Out& o, const char* label) {
    o.add("    %s%s:\r\n", K, label);
}
void indented(Out& o, const char* label, int32_t a) {
    o.add("        %s%s:%s %d\r\n", K, label, W, int(a));
}
void separator(Out& o) {
    o.add("    %s--------\r\n", K);
}
// The sign is printed for gains too, as in +2 or -1.
void signed_number(Out& o, const char* label, int32_t a) {
    o.add("    %s%s:%s %+d\r\n", K, label, W, int(a));
}

// A record's name field, kept inside its width.
void copy_name(char* dst, const uint8_t* rec, int32_t width) {
    int32_t i = 0;
    // width includes the closing zero, so a 37-byte field yields at most 36 characters even if it
    // holds no zero byte.
    for (; i < width - 1 && rec[i]; ++i) dst[i] = char(rec[i]);
    dst[i] = 0;
}

// Low byte first, then reinterpreted as signed: the bytes FE FF give -2. Reading single bytes also
// avoids any alignment demand on the record.
int16_t s16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}
uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

} // namespace

void ui_format_army_unit(char* out, int32_t size, const PopupArmyUnit& unit, const uint8_t* type_record,
                         int32_t next_experience) {
    Out o{out, size};
    out[0] = 0;
    char type_name[37] = "";
    int32_t strength_max = 0;
    // Without a type record the type name stays empty and the maximum strength is shown as 0.
    if (type_record) {
        copy_name(type_name, type_record, 37);
        strength_max = type_record[62];
    }
    name_line(o, unit.name ? unit.name : "");
    label_string(o, ui_big_map_text(0), type_name);
    label_two(o, ui_big_map_text(1), unit.strength, strength_max);
    // Ranks are stored from 0 and shown from 1. The experience needed next is added in brackets
    // only for stored ranks below 11.
    label_number(o, ui_big_map_text(2), unit.rank + 1);
    if (unit.rank < 11)
        label_two(o, ui_big_map_text(3), unit.experience, next_experience);
    else
        label_number(o, ui_big_map_text(3), unit.experience);
}

void ui_format_unit_type(char* out, int32_t size, const uint8_t* t, int32_t price) {
    Out o{out, size};
    out[0] = 0;
    if (!t) return;
    char name[37];
    copy_name(name, t, 37);
    name_line(o, name);
    heading(o, ui_info_text(17));
    // Labels for the four consecutive bytes from 63; the last, t[66], takes text 24, so the label
    // numbers are not consecutive.
    const int32_t attack_lines[4] = {18, 19, 20, 24};
    for (int32_t i = 0; i < 4; ++i) indented(o, ui_info_text(attack_lines[i]), t[63 + i]);
    label_number(o, ui_info_text(21), t[67]);
    label_number(o, ui_info_text(23), t[70]);
    label_number(o, ui_info_text(11), t[176]);
    separator(o);
    label_number(o, ui_big_map_text(8), price);
}

// In plain form the rows carry no colour escapes and end in '~' before the line break. Both forms
// take their values in the same order, so a new row needs adding to both branches.
void ui_format_upgrade(char* out, int32_t size, const uint8_t* u, bool plain) {
    Out o{out, size};
    out[0] = 0;
    if (!u) return;
    char name[30];
    copy_name(name, u, 30);
    if (plain)
        o.add("%s~\r\n", name);
    else
        name_line(o, name);
    // Paired with labels by position: the value at offset 32 is shown last, under text 31. Zero
    // values get no row.
    const int32_t offsets[6] = {30, 34, 36, 38, 40, 32};
    const int32_t labels[6] = {17, 21, 23, 11, 30, 31};
    for (int32_t i = 0; i < 6; ++i) {
        int32_t v = s16(u + offsets[i]);
        if (v == 0) continue;
        if (plain)
            o.add("    %s: %+d~\r\n", ui_info_text(labels[i]), int(v));
        else
            signed_number(o, ui_info_text(labels[i]), v);
    }
    if (plain)
        o.add("    %s: %d~\r\n", ui_big_map_text(8), int(u16(u + 46)));
    else
        label_number(o, ui_big_map_text(8), u16(u + 46));
    if (plain)
        o.add("    %s:~\r\n", ui_big_map_text(27));
    else
        heading(o, ui_big_map_text(27));
    int32_t count = u16(u + 50);
    // The type list holds 90 entries; a larger count would read past the record.
    if (count > 90) count = 90;
    // Counts the names on the current row, three at most. The comma and break are written only
    // when another name follows, so four types give "A, B, C," and then "D".
    int32_t on_line = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t type = u[52 + i];
        if (type == 8 || type == 35 || type == 73) continue;
        // With no record source or no availability callback, no type is listed.
        if (!g_records || !g_records->type_available || !g_records->type_available(type)) continue;
        // A type without a record still takes a place in the row, with an empty name.
        const uint8_t* rec = g_records->unit_type ? g_records->unit_type(type) : nullptr;
        char tname[37] = "";
        if (rec) copy_name(tname, rec, 37);
        if (on_line == 3) {
            o.add(plain ? ",~\r\n" : ",\r\n");
            on_line = 0;
        }
        if (on_line == 0) {
            if (plain)
                o.add("       %s", tname);
            else
                o.add("       %s%s", W, tname);
        } else {
            if (plain)
                o.add(", %s", tname);
            else
                o.add("%s, %s", W, tname);
        }
        ++on_line;
    }
    // Ends the last row of names, and is written even when no type was listed.
    o.add(plain ? "~\r\n" : "\r\n");
}

void ui_format_commander(char* out, int32_t size, const PopupCommander& c) {
    Out o{out, size};
    out[0] = 0;
    // Null strings are replaced by empty ones, because passing null to %s is undefined.
    name_line(o, c.name ? c.name : "");
    label_string(o, ui_other_text(55), c.rank_name ? c.rank_name : "");
    label_number(o, ui_other_text(59), c.experience);
}

// Expects the finished text in message_text, so every pop-up formats before calling this.
static void show_popup(int32_t x, int32_t y, int32_t pulse, const uint8_t* a, const uint8_t* b) {
    ui_message_box(message_text, frame_texture, x, y, BOX_NOTICE_LEFT, pulse, a, b);
}

// The record is fetched before the sample plays, so an unknown index makes neither sound nor box.
void ui_popup_army_unit(int32_t index, int32_t x, int32_t y, int32_t pulse, const uint8_t* a,
                        const uint8_t* b) {
    PopupArmyUnit u{};
    if (!g_records || !g_records->army_unit || !g_records->army_unit(index, &u)) return;
    ui_play_sample(POPUP_SAMPLE);
    const uint8_t* t = g_records->unit_type ? g_records->unit_type(u.type) : nullptr;
    // The callback is given the next rank counted from 1: stored rank 4 is shown as 5, so rank 6
    // is asked for. From stored rank 11 there is no next one.
    int32_t next = u.rank < 11 && g_records->experience_for_rank
                       ? g_records->experience_for_rank(u.type, u.rank + 2)
                       : 0;
    ui_format_army_unit(message_text, MESSAGE_TEXT_SIZE, u, t, next);
    show_popup(x, y, pulse, a, b);
}

void ui_popup_unit_type(int32_t type, int32_t x, int32_t y, int32_t pulse, const uint8_t* a,
                        const uint8_t* b) {
    const uint8_t* t = g_records && g_records->unit_type ? g_records->unit_type(type) : nullptr;
    if (!t) return;
    ui_play_sample(POPUP_SAMPLE);
    // The price is shown as 0 when the source has no price callback.
    ui_format_unit_type(message_text, MESSAGE_TEXT_SIZE, t,
                        g_records->type_price ? g_records->type_price(type) : 0);
    show_popup(x, y, pulse, a, b);
}

void ui_popup_upgrade(int32_t index, int32_t x, int32_t y, int32_t pulse, const uint8_t* a, const uint8_t* b,
                      char* out) {
    const uint8_t* u = g_records && g_records->upgrade ? g_records->upgrade(index) : nullptr;
    if (!u) return;
    // With out given, the plain text goes there and neither sound nor box follows. The buffer must
    // hold MESSAGE_TEXT_SIZE bytes, and message_text is left alone.
    if (out) {
        ui_format_upgrade(out, MESSAGE_TEXT_SIZE, u, true);
        return;
    }
    ui_play_sample(POPUP_SAMPLE);
    ui_format_upgrade(message_text, MESSAGE_TEXT_SIZE, u, false);
    show_popup(x, y, pulse, a, b);
}

void ui_popup_commander(int32_t index, int32_t x, int32_t y, int32_t pulse, const uint8_t* a,
                        const uint8_t* b) {
    // Zeroed first, so a field the callback does not set reads as 0 or null, which the formatter
    // accepts.
    PopupCommander c{};
    if (!g_records || !g_records->commander || !g_records->commander(index, &c)) return;
    ui_play_sample(POPUP_SAMPLE);
    ui_format_commander(message_text, MESSAGE_TEXT_SIZE, c);
    show_popup(x, y, pulse, a, b);
}
