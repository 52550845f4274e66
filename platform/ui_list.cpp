// The list box.
#include "platform/ui_list.h"

#include "platform/font.h"
#include "platform/picture.h"
#include "platform/screen.h"

#include <cstring>

// The track is what the two arrow squares leave of the bar: h 200 with arrows of 16 gives 168. It
// turns negative in a box shorter than both arrows, and list_draw then leaves the thumb out.
static int32_t track_of(const ListBox* b) {
    return int32_t(b->h) - 2 * int32_t(b->arrow_height);
}

// Derives the row and thumb geometry from the box size, the item count and the current font, so it
// has to run again when one of these changes. It also sets every icon to -1, so icons are assigned
// after this call. The closing list_draw fills the work buffer without touching the screen.
void list_init(ListBox* b, int32_t first_row) {
    b->row_height = font_height();
    // With no font the row height is 0: no row is visible rather than a division by zero.
    b->visible_rows = b->row_height > 0 ? (int32_t(b->h) - 12) / b->row_height : 0;
    if (b->visible_rows < 0) b->visible_rows = 0;
    int32_t count = b->item_count;
    int32_t first = first_row;
    // Pulls the first row back so that the last page is full: with 30 items and 10 visible rows, a
    // wish for 25 becomes 20.
    if (first + b->visible_rows >= count) first = count - b->visible_rows > 0 ? count - b->visible_rows : 0;
    if (first < 0) first = 0;
    b->first_row = first;
    int32_t track = track_of(b);
    // An empty list has the thumb fill the track.
    float ratio = count > 0 ? float(b->visible_rows) / float(count) : 1.0f;
    if (ratio > 1.0f) ratio = 1.0f;
    b->thumb_length = int32_t(float(track) * ratio);
    if (b->thumb_length < LIST_MIN_THUMB) b->thumb_length = LIST_MIN_THUMB;
    // Taken after the minimum length is applied, so the thumb still ends at the track's end. Track
    // 168 with 10 of 40 rows visible gives a thumb of 42, a travel of 126 and 4.2 pixels per row.
    b->travel = track - b->thumb_length;
    b->pixels_per_row = count > b->visible_rows ? float(b->travel) / float(count - b->visible_rows) : 0.0f;
    b->thumb_x = int32_t(b->w) - b->bar_width + (int32_t(b->bar_width) - b->thumb_width) / 2;
    // Lines above the first header get group 0, those below the n-th header group n. Selection
    // mode 3 relies on these numbers.
    int16_t group = 0;
    for (int32_t i = 0; b->items && i < count; ++i) {
        ListItem& it = b->items[i];
        it.icon = -1;
        if (it.kind == LIST_HEADER)
            ++group;
        else
            it.group = group;
    }
    list_draw(b, 0);
}

int32_t list_thumb_offset(const ListBox* b) {
    float off = float(b->first_row) * b->pixels_per_row;
    if (off > float(b->travel)) off = float(b->travel);
    return int32_t(off);
}

// Drawing and hit testing both take the thumb's position from here, so the clickable thumb matches
// the visible one.
static int32_t thumb_top(const ListBox* b) {
    return b->arrow_height + list_thumb_offset(b);
}

void list_blit(ListBox* b) {
    if (b->work) screen_put_rect(b->x, b->y, b->w, b->h, b->work, b->w);
}

// Rebuilds the whole work buffer in layers: background, thumb, then the visible rows. The
// background copy also wipes an arrow picture drawn earlier. An early return has to come before
// the buffer is registered, or it would stay registered.
void list_draw(ListBox* b, int32_t blit) {
    if (!b->work) return;
    int32_t w = b->w, h = b->h;
    if (b->background) std::memcpy(b->work, b->background, size_t(w) * size_t(h));
    picture_register_buffer(b->work, w, h);
    int32_t track = track_of(b);
    int32_t top = thumb_top(b);
    if (b->thumb && track > 0) {
        // The minimum length can exceed a very short track, and the thumb picture has just as many
        // rows as the track.
        int32_t len = b->thumb_length < track ? b->thumb_length : track;
        picture_copy_rect(b->work + ptrdiff_t(top) * w + b->thumb_x, b->thumb, b->thumb_width, len, w);
        // The first copy takes the top of the thumb picture; this one lays the picture's last 4
        // rows over the thumb's end, so a shortened thumb keeps its lower edge. With track 168 and
        // length 42, rows 164 to 167 land on rows 38 to 41.
        if (track >= 4 && len >= 4)
            picture_copy_rect(b->work + ptrdiff_t(top + len - 4) * w + b->thumb_x,
                              b->thumb + ptrdiff_t(track - 4) * b->thumb_width, b->thumb_width, 4, w);
    }
    int32_t count = b->item_count;
    int32_t last = b->first_row + b->visible_rows - 1;
    if (last > count - 1) last = count - 1;
    int32_t field = w - LIST_TEXT_X - b->bar_width;
    for (int32_t i = b->first_row; b->items && i <= last; ++i) {
        const ListItem& it = b->items[i];
        int32_t y = LIST_TEXT_Y + (i - b->first_row) * b->row_height;
        uint8_t* at = b->work + ptrdiff_t(y) * w + LIST_TEXT_X;
        // An item's text may fill all 30 bytes without a NUL, so it is drawn from a copy one byte
        // longer.
        char text[sizeof it.text + 1];
        std::memcpy(text, it.text, sizeof it.text);
        text[sizeof it.text] = 0;
        if (it.kind == LIST_EMPTY) continue;
        if (it.kind == LIST_HEADER) {
            text_draw_centred(text, at, field, w, (it.flags & LIST_DISABLED) ? b->colours[1] : b->colours[0]);
        } else {
            // The later test wins: a line both disabled and selected shows the selected colour.
            uint8_t colour = b->colours[2];
            if (it.flags & LIST_DISABLED) colour = b->colours[3];
            if (it.flags & LIST_SELECTED) colour = b->colours[4];
            // The shadow style is a global shared with other text drawing, so it is put back after
            // the line.
            uint8_t old = text_shadow;
            text_shadow = TEXT_SHADOW_THIN;
            text_draw_clipped(text, at, field, w, colour);
            text_shadow = old;
        }
        if (it.icon >= 0 && it.icon < LIST_ICONS && b->icons[it.icon])
            sprite_draw(b->work + ptrdiff_t(y) * w + LIST_ICON_X, b->icons[it.icon], w);
    }
    picture_unregister_buffer(b->work);
    if (blit) list_blit(b);
}

void list_scroll_up(ListBox* b, int32_t n, int32_t blit) {
    if (b->first_row <= 0) return;
    b->first_row = b->first_row - n > 0 ? b->first_row - n : 0;
    list_draw(b, blit);
}

void list_scroll_down(ListBox* b, int32_t n, int32_t blit) {
    // Zero or negative when all items fit, and the next test then leaves the list where it is.
    int32_t limit = int32_t(b->item_count) - b->visible_rows;
    if (b->first_row >= limit) return;
    b->first_row = b->first_row + n < limit ? b->first_row + n : limit;
    list_draw(b, blit);
}

void list_page_up(ListBox* b, int32_t blit) {
    if (b->first_row <= 0) return;
    // Moves by half a page and cuts the fraction off: from row 7 with 5 visible rows, up gives 4.5
    // and so row 4, down gives 9.5 and so row 9.
    int32_t v = int32_t(float(b->first_row) - float(b->visible_rows) * 0.5f);
    b->first_row = v > 0 ? v : 0;
    list_draw(b, blit);
}

void list_page_down(ListBox* b, int32_t blit) {
    int32_t limit = int32_t(b->item_count) - b->visible_rows;
    if (b->first_row >= limit) return;
    int32_t v = int32_t(float(b->first_row) + float(b->visible_rows) * 0.5f);
    b->first_row = v < limit ? v : limit;
    list_draw(b, blit);
}

static void restore_area(ListBox* b, int32_t y) {
    if (!b->work || !b->background) return;
    int32_t x = b->w - b->bar_width;
    picture_copy_rect_pitches(b->work + ptrdiff_t(y) * b->w + x, b->background + ptrdiff_t(y) * b->w + x,
                              b->bar_width, b->arrow_height, b->w, b->w);
}

// Copies the background over both arrow squares, which removes whatever list_draw_up_arrow or
// list_draw_down_arrow put there.
void list_draw_arrows(ListBox* b, int32_t blit) {
    restore_area(b, 0);
    restore_area(b, b->h - b->arrow_height);
    if (blit) list_blit(b);
}

static void draw_arrow(ListBox* b, const uint8_t* arrow, int32_t y, int32_t blit) {
    if (!b->work || !arrow) return;
    picture_register_buffer(b->work, b->w, b->h);
    picture_copy_rect_masked(b->work + ptrdiff_t(y) * b->w + b->w - b->bar_width, arrow, b->bar_width,
                             b->arrow_height, b->w);
    picture_unregister_buffer(b->work);
    if (blit) list_blit(b);
}

void list_draw_up_arrow(ListBox* b, int32_t blit) {
    draw_arrow(b, b->up_arrow, 0, blit);
}
void list_draw_down_arrow(ListBox* b, int32_t blit) {
    draw_arrow(b, b->down_arrow, b->h - b->arrow_height, blit);
}

// Takes coordinates relative to the box, not the screen. With `select` set, a hit on an enabled
// line also changes the selection, but nothing is redrawn here.
static int32_t classify(ListBox* b, int32_t x, int32_t y, int32_t* row, bool select) {
    *row = -1;
    if (x >= b->w || y >= b->h || x < 0 || y < 0) return LIST_HIT_NONE;
    if (x < int32_t(b->w) - b->bar_width) {
        // With row height 0 there are no visible rows, so this test returns before the division
        // below.
        if (y < LIST_TEXT_Y || y >= LIST_TEXT_Y + b->visible_rows * b->row_height || x < LIST_TEXT_X)
            return LIST_HIT_NONE;
        int32_t r = b->first_row + (y - LIST_TEXT_Y) / b->row_height;
        if (r >= b->item_count || !b->items || b->items[r].kind != LIST_LINE) return LIST_HIT_NONE;
        *row = r;
        ListItem& it = b->items[r];
        if (!select || (it.flags & LIST_DISABLED)) return LIST_HIT_ROW;
        // Other lines are cleared just when the clicked one is about to be selected; a click on a
        // selected line merely takes its own mark off.
        if (!(it.flags & LIST_SELECTED)) {
            for (int32_t i = 0; i < b->item_count; ++i) {
                if (b->selection_mode == 0)
                    b->items[i].flags &= uint8_t(~LIST_SELECTED);
                else if (b->selection_mode == 3 && b->items[i].kind != LIST_HEADER &&
                         b->items[i].group == it.group)
                    b->items[i].flags &= uint8_t(~LIST_SELECTED);
            }
        }
        it.flags ^= LIST_SELECTED;
        return LIST_HIT_ROW;
    }
    int32_t top = thumb_top(b);
    if (y < b->arrow_height) return LIST_HIT_UP;
    if (y > int32_t(b->h) - b->arrow_height) return LIST_HIT_DOWN;
    if (y < top) return LIST_HIT_PAGE_UP;
    if (y > top + b->thumb_length) return LIST_HIT_PAGE_DOWN;
    return LIST_HIT_THUMB;
}

int32_t list_hit_test(ListBox* b, int32_t x, int32_t y, int32_t* row) {
    return classify(b, x, y, row, true);
}
int32_t list_hit_test_plain(ListBox* b, int32_t x, int32_t y, int32_t* row) {
    return classify(b, x, y, row, false);
}

int32_t list_item_at(ListBox* b, int32_t x, int32_t y) {
    int32_t row;
    return classify(b, x, y, &row, false) == LIST_HIT_ROW ? row : -1;
}
