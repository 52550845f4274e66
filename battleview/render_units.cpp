// The unit cycle: in view, erase, save, queue, draw.
#include "battleview/render_units.h"

#include "battle/move_step.h"
#include "battleview/render_core.h"
#include "battleview/unit_sprites.h"
#include "platform/buffers.h"
#include "platform/log.h"
#include "platform/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Bits of BattleUnit::flags that matter while redraw_moving_only is set. A unit with none of them
// is not queued; one with only NEAR_FAR is queued but drawn in part, without its background being
// put back or saved.
enum : uint32_t {
    NEAR_FAR = 1u << 16,
    NEAR_CLOSE = 1u << 17,
    NEAR_ACTING = 1u << 18,
    NEAR_ANY = NEAR_FAR | NEAR_CLOSE | NEAR_ACTING,
};
enum {
    Y_ORIGIN_ANCHOR = 127,    // a picture's first row lies y origin - 127 rows below the anchor
    PARTIAL_DRAW_LIMIT = 138, // moving-only draws of other units stop 10 rows below the anchor
    PARTIAL_DRAW_LOW = 6,
    EDGE_BAND_COLUMNS = 2,
    EDGE_BAND_ROWS = 4,
    WINDOW_BOTTOM_ROWS = 4, // the window's last rows hold no unit
    SLIDE_STATE_OUT = MOVE_SLIDE,
    SLIDE_STATE_IN = MOVE_ARRIVE,
    FACING_EAST = 4,
    FACING_WEST = 12,
    TOP_MARGIN_BASE = 128,
    TOP_MARGIN_EXTRA = 2,
    TOP_MARGIN_STATUS = 10,
    CELL_AREA_WIDTH = 80,
    CELL_AREA_HEIGHT = 98,
    CELL_AREA_RISE = 50,
};

// Null for a slot out of range and for an unused one (slot_id 0), so the entry points below can
// take any number.
BattleUnit* unit_at(int32_t slot) {
    return slot >= 0 && slot < BATTLE_UNIT_SLOTS && battle_units[slot].slot_id != 0 ? &battle_units[slot]
                                                                                    : nullptr;
}

bool flies(const BattleUnit& u) {
    return (u.class_bits & CLASS_FLYING) != 0;
}
bool has(const BattleUnit& u, uint32_t bits) {
    return (u.flags & bits) != 0;
}
// While only the units around an acting one are redrawn, those two closest to it
// are erased, saved and drawn whole.
bool moving_only_skips(const BattleUnit& u) {
    return redraw_moving_only && !has(u, NEAR_CLOSE | NEAR_ACTING);
}

uint32_t pitch() {
    return view_geometry.view_pitch;
}

// The unit's picture, null unless its rows lie inside its sprite buffer.
const uint8_t* picture_of(const BattleUnit& u) {
    return unitgfx_frame_length(u.sprite, UNIT_SPRITE_SIZE) ? u.sprite : nullptr;
}
uint32_t picture_rows(const uint8_t* p) {
    uint16_t rows;
    std::memcpy(&rows, p, 2);
    return rows;
}

// Byte 2 of a picture is its y origin, used here as an index into the row offsets. The sum is
// signed and unchecked: a unit near the buffer's edge can give an address outside it, so callers
// test the extent before touching pixels.
int64_t picture_address(const BattleUnit& u, const uint8_t* picture) {
    return int64_t(view_geometry.view_row_offsets[picture[2]]) + view_address(u.cell_address) +
           u.drawn_offset;
}

// The widest row of a unit picture and the bytes its background save takes.
void picture_extent(const uint8_t* picture, uint32_t* widest, uint32_t* save) {
    // The save starts at 2 bytes for its row count.
    uint32_t rows = picture_rows(picture), w = 0, s = 2;
    const uint8_t* p = picture + sizeof(UnitSpriteFrame);
    for (uint32_t r = 0; r < rows; ++r) {
        SpriteRowHeader h;
        std::memcpy(&h, p, sizeof h);
        uint32_t dwords = uint32_t(h.opaque) + h.masked;
        // A masked group takes 8 bytes in the picture (4 pixels, 4 mask bytes) but covers only 4
        // pixels. A row with skip 10, 3 opaque dwords and 2 masked groups is therefore 10 + 20 =
        // 30 wide and adds 4 + 20 = 24 bytes to the save.
        w = std::max(w, uint32_t(h.x_skip) + 4 * dwords);
        s += 4 + 4 * dwords;
        p += sizeof h + 4u * h.opaque + 8u * h.masked;
    }
    *widest = w;
    *save = s;
}

// True when the picture can be saved and drawn at address; a save too large for
// its room is logged once.
bool picture_drawable(const uint8_t* picture, int64_t address) {
    uint32_t widest, save;
    picture_extent(picture, &widest, &save);
    // save_background writes without a limit of its own, so this test is what keeps its output
    // within the 4800 bytes.
    if (save > UNIT_BACKGROUND_SIZE) {
        if (render_fault_first(FAULT_UNIT_SAVE))
            log_errorf("Unit picture needs %u bytes of background, more than %d: not drawn", unsigned(save),
                       int(UNIT_BACKGROUND_SIZE));
        return false;
    }
    return view_extent_inside(address, picture_rows(picture), widest);
}

// The rows of a background save, checked against its room; their widest row.
bool save_extent(const uint8_t* save, uint32_t* rows, uint32_t* widest) {
    uint16_t n;
    std::memcpy(&n, save, 2);
    uint32_t at = 2, w = 0;
    for (uint32_t r = 0; r < n; ++r) {
        // The row's header must fit before it is read, and its dwords are tested after it, so a
        // damaged count ends the walk before anything past the room is read.
        if (at + 4 > UNIT_BACKGROUND_SIZE) return false;
        uint16_t skip, dwords;
        std::memcpy(&skip, save + at, 2);
        std::memcpy(&dwords, save + at + 2, 2);
        at += 4 + 4u * dwords;
        if (at > UNIT_BACKGROUND_SIZE) return false;
        w = std::max(w, uint32_t(skip) + 4u * dwords);
    }
    *rows = n;
    *widest = w;
    // A save of no rows counts as no save.
    return n > 0;
}

// An address is row x pitch + column: with a pitch of 1000, address 5026 is column 26 of row 5.
// Both helpers expect an address that is not negative.
int32_t buffer_x(int64_t address) {
    return int32_t(address % pitch());
}
int32_t buffer_y(int64_t address) {
    return int32_t(address / pitch());
}

bool status_box_inside(int64_t address) {
    return view_extent_inside(address, STATUS_BOX_HEIGHT, STATUS_BOX_WIDTH);
}

void copy_box(uint8_t* dst, uint32_t dst_pitch, const uint8_t* src, uint32_t src_pitch) {
    for (int r = 0; r < STATUS_BOX_HEIGHT; ++r)
        std::memcpy(dst + size_t(r) * dst_pitch, src + size_t(r) * src_pitch, STATUS_BOX_WIDTH);
}

// Follows the counts in the save as they stand; the caller must have passed it through save_extent
// and tested the place it covers.
void restore_background(BattleUnit& u, int64_t address) {
    const uint8_t* p = u.background_save;
    uint16_t n;
    std::memcpy(&n, p, 2);
    p += 2;
    uint8_t* row = work_buffer + address;
    for (uint32_t r = 0; r < n; ++r, row += pitch()) {
        uint16_t skip, dwords;
        std::memcpy(&skip, p, 2);
        std::memcpy(&dwords, p + 2, 2);
        p += 4;
        std::memcpy(row + skip, p, 4u * dwords);
        p += 4u * dwords;
    }
}

// Takes exactly the spans the picture will cover, reading only its row headers. Opaque and masked
// dwords follow each other without a gap, so one run per row holds both. The caller must have
// tested the picture with picture_drawable.
void save_background(BattleUnit& u, const uint8_t* picture, int64_t address) {
    uint32_t rows = picture_rows(picture);
    uint8_t* out = u.background_save;
    uint16_t n = uint16_t(rows);
    std::memcpy(out, &n, 2);
    out += 2;
    const uint8_t* p = picture + sizeof(UnitSpriteFrame);
    const uint8_t* row = work_buffer + address;
    for (uint32_t r = 0; r < rows; ++r, row += pitch()) {
        SpriteRowHeader h;
        std::memcpy(&h, p, sizeof h);
        p += sizeof h + 4u * h.opaque + 8u * h.masked;
        uint16_t dwords = uint16_t(h.opaque + h.masked);
        std::memcpy(out, &h.x_skip, 2);
        std::memcpy(out + 2, &dwords, 2);
        std::memcpy(out + 4, row + h.x_skip, 4u * dwords);
        out += 4 + 4u * dwords;
    }
}

// Rows of the picture: opaque dwords written, masked pairs combined, and every
// result of 0xFD a shadow over what the view held there.
void draw_picture_rows(const uint8_t* picture, uint32_t rows, uint8_t* row) {
    const uint8_t* p = picture + sizeof(UnitSpriteFrame);
    for (uint32_t r = 0; r < rows; ++r, row += pitch()) {
        SpriteRowHeader h;
        std::memcpy(&h, p, sizeof h);
        p += sizeof h;
        uint8_t* q = row + h.x_skip;
        for (uint32_t i = 0; i < 4u * h.opaque; ++i) {
            // The old pixel is kept because a shadow is a darker shade of it, not a colour of its
            // own.
            uint8_t before = q[i];
            q[i] = p[i] == SHADOW_PIXEL ? colour_remap_table[before] : p[i];
        }
        p += 4u * h.opaque;
        q += 4u * h.opaque;
        for (uint32_t g = 0; g < h.masked; ++g, p += 8, q += 4)
            for (int k = 0; k < 4; ++k) {
                uint8_t before = q[k];
                // A mask byte of 0xFF with pixel 0 keeps the view's pixel, and a mask of 0
                // replaces it. The shadow test follows the combination, so mask 0 with pixel 0xFD
                // darkens the old pixel.
                uint8_t v = uint8_t((before & p[4 + k]) | p[k]);
                q[k] = v == SHADOW_PIXEL ? colour_remap_table[before] : v;
            }
    }
}

// One rectangle over the place the unit left and the place it takes.
void mark_moved(BattleUnit& u, int64_t address, uint32_t rows) {
    int32_t x = buffer_x(address), top = buffer_y(address), bottom = top + int32_t(rows);
    int32_t w = CELL_AREA_WIDTH;
    int64_t old = view_address(u.drawn_address);
    // An old address of 0 or less means there is no former place to cover. Otherwise the rectangle
    // grows to hold both: from column 100 to 120 it starts at 100 and is 80 + 20 = 100 wide.
    if (old > 0) {
        int32_t ox = buffer_x(old), oy = buffer_y(old);
        w += std::abs(ox - x);
        x = std::min(x, ox);
        top = std::min(top, oy);
        bottom = std::max(bottom, oy + int32_t(u.drawn_rows));
    }
    // The status box begins 8 rows above the picture, so the rectangle must start there too.
    if (status_boxes_shown) top -= STATUS_BOX_RISE;
    render_add_dirty_rect(x, top, w, bottom - top);
}

void queue_unit_occluders(const BattleUnit& u, int32_t oc, int32_t orow) {
    int32_t x = u.col, y = u.row;
    // Odd rows are staggered by half a cell, which shifts their lower neighbours one column. A
    // unit at column 5, row 4 has columns 5 and 6 below it; at column 5, row 3 it has 4 and 5.
    int32_t left = (y & 1) ? x - 1 : x;
    const int32_t cells[6][2] = {{x, y},        {x, y + 2},       {left, y + 1}, {left + 1, y + 1},
                                 {left, y + 3}, {left + 1, y + 3}};
    for (const auto& c : cells) render_queue_occluders_at(DRAW_OBJECT, c[0], c[1], oc, orow);
    if (!has(u, UNIT_ANIMATED)) return;
    // A unit sliding sideways passes over the cell two rows down on that side.
    int32_t toward = 0;
    // Leaving, the unit passes over the side it faces; arriving, over the side it comes from,
    // hence the reversed signs in the second case.
    if (move_anim_state == SLIDE_STATE_OUT)
        toward = move_slide_dir == FACING_EAST ? 1 : move_slide_dir == FACING_WEST ? -1 : 0;
    if (move_anim_state == SLIDE_STATE_IN)
        toward = move_slide_dir == FACING_WEST ? 1 : move_slide_dir == FACING_EAST ? -1 : 0;
    if (toward != 0) render_queue_occluders_at(DRAW_OBJECT, x + toward, y + 2, oc, orow);
}

} // namespace

void render_build_dark_remap() {
    // Drawing reads only this table, so it has to be built again whenever shade_dark changes.
    for (int i = 0; i < 256; ++i) colour_remap_table[i] = shade_dark[shade_dark[i]];
}

void view_mark_units_in_view(int32_t oc, int32_t orow) {
    const int32_t cols = int32_t(view_geometry.view_cols), rows = int32_t(view_geometry.view_rows);
    for (int32_t s = 0; s < BATTLE_UNIT_SLOTS; ++s) {
        BattleUnit& u = battle_units[s];
        if (u.slot_id == 0) continue;
        bool shown = true;
        if (!battle_is_player_slot(s)) {
            // The cell is compared with the map size before it indexes map_cells; a unit off the
            // map counts as unseen.
            bool seen = u.cell < map_width * map_height && map_cells[u.cell].seen_player != 0;
            shown = show_all_units || seen || has(u, UNIT_VISIBLE);
        }
        int32_t c = u.col, r = u.row;
        bool inner_col = c >= oc + EDGE_BAND_COLUMNS && c < oc + cols - EDGE_BAND_COLUMNS;
        // A flying unit away from the side columns may stand one row lower. With the origin at row
        // 10 and 30 rows in view, last is 36, or 37 for such a unit.
        int32_t last = orow + rows - WINDOW_BOTTOM_ROWS + (flies(u) && inner_col ? 1 : 0);
        bool inside = c >= oc && c < oc + cols && r >= orow && r < last;
        if (!shown || !inside) {
            u.flags &= ~UNIT_IN_VIEW;
            // Dropping the mark with the bit keeps a later erase from putting an old background
            // over a view that has moved on.
            u.bg_saved = 0;
            continue;
        }
        u.flags |= UNIT_IN_VIEW;
        // The band is two columns at each side and four rows at top and bottom: with orow 10 and
        // last 36, rows 10 to 13 and 32 to 35.
        bool band = !inner_col || r < orow + EDGE_BAND_ROWS || r >= last - EDGE_BAND_ROWS;
        // The edge band may have been scrolled over: its saved backgrounds are stale.
        if (band) u.bg_saved = 0;
    }
}

void render_erase_height_line(int32_t slot) {
    BattleUnit* u = unit_at(slot);
    if (!u) return;
    uint32_t length = std::min<uint32_t>(u->height_line_rows, HEIGHT_LINE_ROWS);
    int64_t start = view_address(u->height_line_address);
    // Must step exactly as render_draw_height_line does, because k pairs each saved pixel with its
    // row: rows 3, 7, 11 and so on to 119, which makes 30 pixels for the full 120 rows.
    for (uint32_t k = 0, row = 3; row < length; ++k, row += 4) {
        int64_t at = start + int64_t(row) * pitch();
        if (view_extent_inside(at, 1, 1)) work_buffer[at] = u->height_line_save[k];
    }
    if (length > 0 && has(*u, UNIT_ANIMATED | UNIT_AIRBORNE))
        render_add_dirty_rect(buffer_x(start), buffer_y(start), 2, int32_t(length));
    // With no rows left a second erase restores nothing. The redraw flag makes render_save_unit_bg
    // take a new save, so an erased flying unit in view never reuses its old one.
    u->height_line_rows = 0;
    u->flags |= UNIT_REDRAW;
}

void render_draw_height_line(int32_t slot) {
    BattleUnit* u = unit_at(slot);
    if (!u) return;
    int64_t anchor = view_address(u->cell_address) + u->drawn_offset;
    int32_t x, top, length;
    if (!view_extent_inside(view_address(u->cell_address), 1, 1)) {
        // The unit lies above the buffer: the line runs from the buffer's top rows
        // down to its ground cell.
        if (u->cell >= map_width * map_height) return;
        int64_t ground = view_address(map_cells[u->cell].view_offset) + u->drawn_offset;
        if (ground <= 0) return;
        x = buffer_x(ground) + VIEW_HALF_CELL;
        top = 72;
        // The line ends 24 rows below the ground cell's first row: ground at row 150 gives 150 +
        // 24 - 72 = 102 rows. A length over 119 draws no line at all.
        length = buffer_y(ground) + 24 - top;
        if (length < 1 || length > HEIGHT_LINE_ROWS - 1) return;
    } else {
        x = buffer_x(anchor) + VIEW_HALF_CELL;
        top = buffer_y(anchor) + 24;
        length = HEIGHT_LINE_ROWS;
        // A unit drawn lower needs a shorter line: an offset of 8000 at a pitch of 800 is 10 rows,
        // leaving 110. The cast keeps the division signed for units offset upward.
        if (has(*u, UNIT_AIRBORNE)) length -= u->drawn_offset / int32_t(pitch());
        // The save holds 30 pixels: a unit offset upward keeps the full length.
        length = std::min<int32_t>(length, HEIGHT_LINE_ROWS);
        // The lowest row the line may reach, so that it stops at the bottom of the view instead of
        // running into the rows below.
        int32_t floor = int32_t(view_geometry.view_height) + VIEW_MARGIN_Y;
        length = std::min(length, floor - top);
        if (length <= 0) return;
    }
    // Here only the rectangle is marked; no pixel is drawn or saved. height_line_rows keeps the 0
    // that render_draw_unit gave it, so the next erase has nothing to put back.
    if (has(*u, UNIT_AIRBORNE | UNIT_NO_STATUS_BOX)) {
        render_add_dirty_rect(x, top, 1, length);
        return;
    }
    int64_t start = int64_t(top) * pitch() + x;
    for (int32_t k = 0, row = 3; row < length; ++k, row += 4) {
        int64_t at = start + int64_t(row) * pitch();
        // k still advances for a pixel outside the buffer. The erase skips the same entry by the
        // same test, which keeps the two loops in step.
        if (!view_extent_inside(at, 1, 1)) continue;
        u->height_line_save[k] = work_buffer[at];
        work_buffer[at] = HEIGHT_LINE_COLOUR;
    }
    u->height_line_rows = uint16_t(length);
    u->height_line_address = uint32_t(start);
}

void render_erase_unit_sprite(int32_t slot) {
    BattleUnit* u = unit_at(slot);
    if (!u) return;
    // Done before the save is examined, so the line goes even when there is no usable background.
    if (flies(*u)) render_erase_height_line(slot);
    int64_t address = view_address(u->picture_address);
    uint32_t rows, widest;
    bool picture =
        save_extent(u->background_save, &rows, &widest) && view_extent_inside(address, rows, widest);
    if (!picture) return;
    if (has(*u, UNIT_ANIMATED)) {
        int32_t rise = u->status_saved ? STATUS_BOX_RISE : 0;
        render_add_dirty_rect(buffer_x(address), buffer_y(address) - rise, CELL_AREA_WIDTH,
                              int32_t(rows) + rise);
    }
    // In a moving-only redraw a NEAR_FAR unit gets its box background back here, although its
    // picture stays in place below.
    if (u->status_saved && (!redraw_moving_only || has(*u, NEAR_ANY))) {
        int64_t box = view_address(u->status_address);
        if (status_box_inside(box)) copy_box(work_buffer + box, pitch(), u->status_save, STATUS_BOX_WIDTH);
        // The mark is dropped only when the box is no longer wanted; otherwise the save remains
        // valid for the next erase.
        if (has(*u, UNIT_NO_STATUS_BOX) || !status_boxes_shown) u->status_saved = 0;
    }
    if (moving_only_skips(*u)) return;
    // Noted before render_save_unit_area overwrites picture_address with the new place; mark_moved
    // needs the old one for its joint rectangle.
    u->drawn_address = u->picture_address;
    u->drawn_rows = uint16_t(rows);
    restore_background(*u, address);
}

void render_erase_unit(int32_t slot) {
    BattleUnit* u = unit_at(slot);
    if (!u) return;
    // bg_saved stays set after the erase, so a unit that has not changed keeps its save and
    // render_save_unit_bg has no work to do for it.
    if (u->bg_saved)
        render_erase_unit_sprite(slot);
    else if (flies(*u))
        render_erase_height_line(slot);
}

void render_erase_units() {
    // All units are erased before any is saved. Otherwise a save could pick up pixels of an
    // overlapping neighbour and put them back later as terrain.
    for (int32_t s = 0; s < BATTLE_UNIT_SLOTS; ++s) render_erase_unit(s);
}

void render_save_unit_area(int32_t slot) {
    BattleUnit* u = unit_at(slot);
    if (!u) return;
    const uint8_t* picture = picture_of(*u);
    if (!picture) return;
    int64_t address = picture_address(*u, picture);
    u->picture_address = uint32_t(address);
    if (!picture_drawable(picture, address) || moving_only_skips(*u)) return;
    save_background(*u, picture, address);
    u->bg_saved = 1;
    if (!status_boxes_shown || has(*u, UNIT_NO_STATUS_BOX)) return;
    // The box starts 8 rows above and 26 columns right of the picture's address: 80000 at a pitch
    // of 800 gives 80000 - 6400 + 26 = 73626.
    int64_t box = address - int64_t(STATUS_BOX_RISE) * pitch() + STATUS_BOX_INDENT;
    // Stored even when the box turns out not to fit, because render_draw_unit tests this address
    // again before drawing the box.
    u->status_address = uint32_t(box);
    if (!status_box_inside(box)) return;
    for (int r = 0; r < STATUS_BOX_HEIGHT; ++r)
        std::memcpy(u->status_save + r * STATUS_BOX_WIDTH, work_buffer + box + int64_t(r) * pitch(),
                    STATUS_BOX_WIDTH);
    u->status_saved = 1;
}

void render_save_unit_bg(int32_t slot) {
    BattleUnit* u = unit_at(slot);
    if (!u || !has(*u, UNIT_IN_VIEW)) return;
    // True when boxes have been switched on since the last save: the unit itself is unchanged, but
    // its box has no background yet.
    bool status_missing = status_boxes_shown && !has(*u, UNIT_NO_STATUS_BOX) && !u->status_saved;
    if (!has(*u, UNIT_REDRAW) && u->bg_saved && !status_missing) return;
    u->flags &= ~UNIT_REDRAW;
    // Both marks are cleared first, so a save that is refused leaves the unit marked as having
    // none.
    u->bg_saved = 0;
    u->status_saved = 0;
    render_save_unit_area(slot);
}

void render_save_units_bg() {
    for (int32_t s = 0; s < BATTLE_UNIT_SLOTS; ++s) render_save_unit_bg(s);
}

void render_queue_units(int32_t oc, int32_t orow) {
    for (int32_t s = 0; s < BATTLE_UNIT_SLOTS; ++s) {
        const BattleUnit& u = battle_units[s];
        if (u.slot_id == 0 || !has(u, UNIT_IN_VIEW)) continue;
        if (redraw_moving_only && !has(u, NEAR_ANY)) continue;
        // Without an entry of its own the unit is not drawn, so nothing needs to be drawn again in
        // front of it.
        if (!render_append_draw_entry(DRAW_UNIT, u.cell, uint16_t(s))) continue;
        queue_unit_occluders(u, oc, orow);
    }
}

void render_draw_unit(int32_t slot) {
    BattleUnit* u = unit_at(slot);
    if (!u) return;
    if (flies(*u)) {
        // Forgets the former line, whose pixels the erase has already put back; an animated unit
        // then goes without one.
        u->height_line_rows = 0;
        if (!has(*u, UNIT_ANIMATED)) render_draw_height_line(slot);
    }
    const uint8_t* picture = picture_of(*u);
    if (!picture) return;
    int64_t address = picture_address(*u, picture);
    uint32_t rows = picture_rows(picture);
    if (!picture_drawable(picture, address)) return;
    // The flag works once: it is cleared here and asks for one rectangle over the old and new
    // places.
    if (has(*u, UNIT_DRAWN)) {
        u->flags &= ~UNIT_DRAWN;
        mark_moved(*u, address, rows);
    }
    if (rows == 1) return; // the empty picture, and no status box for it
    if (moving_only_skips(*u)) {
        // The cut is 10 rows below the anchor. With y origin 100 the first row lies 27 rows above
        // it, so 138 - 100 = 38 rows reach exactly that far.
        uint32_t y_origin = picture[2];
        uint32_t limit =
            y_origin < 128 ? uint32_t(PARTIAL_DRAW_LIMIT) - y_origin : uint32_t(PARTIAL_DRAW_LOW);
        rows = std::min(rows, limit);
    }
    draw_picture_rows(picture, rows, work_buffer + address);
    if (status_boxes_shown && status_box_inside(view_address(u->status_address)))
        render_draw_unit_status(slot);
}

int32_t render_unit_top_margin(int32_t slot) {
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return 0;
    int32_t y_origin = battle_units[slot].sprite[2];
    // With y origin 100 and status boxes shown this is 28 + 2 + 10 = 40 rows.
    return std::max(0, TOP_MARGIN_BASE - y_origin) + TOP_MARGIN_EXTRA +
           (status_boxes_shown ? TOP_MARGIN_STATUS : 0);
}

void render_redraw_cell_area(int32_t cell, int32_t oc, int32_t orow) {
    if (cell < 0 || cell >= map_width * map_height) return;
    render_queue_occluders(DRAW_OBJECT, cell, oc, orow);
    int64_t address = view_address(map_cells[cell].view_offset);
    // Clamped at the buffer's top; the height stays 98, so a cell near the top gets a rectangle
    // reaching further below it.
    int32_t y = std::max(0, buffer_y(address) - CELL_AREA_RISE);
    render_add_dirty_rect(buffer_x(address), y, CELL_AREA_WIDTH, CELL_AREA_HEIGHT);
}

void view_clear_cell_unit_mark(int32_t cell) {
    if (cell < 0 || cell >= map_width * map_height) return;
    uint8_t ref = map_cells[cell].ground_unit;
    if (!unit_ref_ok(ref)) return;
    // Cell references are slot + 1, so 1 means slot 0. With both marks gone the next erase puts
    // nothing back and the next save starts afresh; the cell's air unit is left alone.
    battle_units[ref - 1].bg_saved = 0;
    battle_units[ref - 1].status_saved = 0;
}

void render_mark_cell_units(int32_t cell) {
    if (cell < 0 || cell >= map_width * map_height) return;
    const MapCell& c = map_cells[cell];
    // Unlike view_clear_cell_unit_mark this keeps the saved backgrounds, so the units are still
    // erased properly before they are saved anew.
    if (unit_ref_ok(c.ground_unit)) battle_units[c.ground_unit - 1].flags |= UNIT_REDRAW;
    if (unit_ref_ok(c.air_unit)) battle_units[c.air_unit - 1].flags |= UNIT_REDRAW;
}
