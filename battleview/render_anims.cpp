// The slot cycle (visible, restore, save, queue, draw, advance) and the cell
// animations (advance, collect, draw).
#include "battleview/render_anims.h"

#include "battleview/render_core.h"
#include "battleview/render_pictures.h"
#include "platform/buffers.h"
#include "platform/log.h"
#include "platform/picture.h"

#include <algorithm>
#include <cstring>

// Draws two kinds of animation over the map view held in work_buffer. For slots, restoring puts
// back the saved pixels, saving copies the pixels under the next frame, queuing adds a
// depth-ordered entry, and drawing paints the frame if its save still matches. Saves must
// therefore run after the restore and before the draw list is painted, or they would pick up
// animation pixels. Cell animations save nothing: they are collected into cell_anims_in_view,
// painted over the terrain, and the units nearby are flagged for redrawing. Ticks change frame
// numbers and flags, not pixels.
uint8_t cell_anims_in_view[CELL_ANIMS_IN_VIEW_MAX];
uint8_t cell_anims_in_view_count = 0;
int32_t anim_visible_slot_count = 0;

namespace {

bool in_use(const AnimationSlot& s) {
    return s.frame != SLOT_FREE;
}

const uint8_t* current_frame(const AnimationSlot& s) {
    return reinterpret_cast<const uint8_t*>(picture_animation_frame(s.picture, s.frame));
}

// A cell number past the end of the map gives -1, so callers can test it before indexing
// map_cells.
int32_t slot_cell(const AnimationSlot& s) {
    return s.cell < map_width * map_height ? int32_t(s.cell) : -1;
}

// The frame's first row: the cell's tile address, the slot's offset, the frame's top.
int64_t frame_address(const AnimationSlot& s, const uint8_t* frame) {
    // A view_offset of 0 counts as a cell with no place in the view. The frame's left offset is
    // not part of the result; dirty_frame adds it separately.
    int32_t cell = slot_cell(s);
    if (cell < 0 || map_cells[cell].view_offset == 0) return -1;
    ByteRunFrame h;
    std::memcpy(&h, frame, sizeof h);
    return view_address(map_cells[cell].view_offset) + s.offset + int64_t(h.top) * view_geometry.view_pitch;
}

// Splits the linear address into a column and a row: with a pitch of 640, address 6410 is x 10, y
// 10, and h.left then moves the rectangle right to the frame's pixels.
void dirty_frame(const uint8_t* frame, int64_t address) {
    ByteRunFrame h;
    std::memcpy(&h, frame, sizeof h);
    uint32_t pitch = view_geometry.view_pitch;
    render_add_dirty_rect(int32_t(address % pitch) + h.left, int32_t(address / pitch), h.width, h.rows);
}

// The frame's runs with the view's pixels in place of its own.
void save_under(const uint8_t* frame, int64_t address, uint8_t* out) {
    std::memcpy(out, frame, sizeof(ByteRunFrame));
    const uint8_t* p = frame + sizeof(ByteRunFrame);
    uint8_t* o = out + sizeof(ByteRunFrame);
    const uint8_t* row = work_buffer + address;
    for (uint32_t r = 0; r < frame[6]; ++r, row += view_geometry.view_pitch) {
        const uint8_t* q = row;
        for (;;) {
            // Each row is a series of skip, count, pixels, closed by RUN_ROW_END in place of a
            // skip. A row 3, 2, a, b, end is saved as 3, 2, the view's pixels at columns 3 and 4,
            // end. The copy is as long as the frame and can be drawn back by the same run drawing
            // code.
            uint8_t skip = *p++;
            *o++ = skip;
            if (skip == RUN_ROW_END) break;
            uint8_t count = *p++;
            *o++ = count;
            q += skip;
            std::memcpy(o, q, count);
            o += count;
            q += count;
            p += count;
        }
    }
}

void free_slot(AnimationSlot& s) {
    s.frame = SLOT_FREE;
    s.flags = 0;
    s.drawn = 0;
    if (anim_slot_count > 0) --anim_slot_count;
}

// True already on reaching the last frame: with 8 frames, at frame 7.
bool one_shot_done(const AnimationSlot& s) {
    return (s.flags & SLOT_ONE_SHOT) && int32_t(s.frame) + 1 >= s.frame_count;
}

// Unit references on a cell count from 1, hence the - 1 when indexing; a cell off the map is
// ignored.
void mark_units_on(int32_t col, int32_t row) {
    int32_t cell = view_cell_at(col, row);
    if (cell < 0) return;
    const MapCell& c = map_cells[cell];
    if (unit_ref_ok(c.ground_unit)) battle_units[c.ground_unit - 1].flags |= UNIT_REDRAW;
    if (unit_ref_ok(c.air_unit)) battle_units[c.air_unit - 1].flags |= UNIT_REDRAW;
}

// The byte just before the table holds the number of frames, and the table holds 32-bit offsets
// from its own start. Frame 2 reads its offset from bytes 8 to 11; memcpy is used because the
// table need not be aligned.
const uint8_t* cell_anim_frame(const CellAnimation& a) {
    if (!a.frames || a.frame >= a.frames[-1]) return nullptr;
    uint32_t off;
    std::memcpy(&off, a.frames + 4 * a.frame, 4);
    return a.frames + off;
}

int32_t cell_anim_records() {
    return std::clamp<int32_t>(cell_anim_count, 0, CELL_ANIMS_MAX);
}

} // namespace

int32_t anim_mark_visible_slots(int32_t oc, int32_t orow) {
    int32_t count = 0;
    // Slot 0 is left out, so its SLOT_VISIBLE flag stays as it was set elsewhere.
    for (int32_t i = 1; i < ANIM_SLOTS; ++i) {
        AnimationSlot& s = anim_slots[i];
        s.flags &= uint8_t(~SLOT_VISIBLE);
        int32_t cell = slot_cell(s);
        bool shown = in_use(s) && cell >= 0 && (map_cells[cell].marks & CELL_EXPLORED) &&
                     view_cell_in_window(cell % map_width, cell / map_width, oc, orow);
        if (shown) {
            s.flags |= SLOT_VISIBLE;
            ++count;
        } else {
            // A slot out of sight drops its saved background, so a later restore does not paint
            // old pixels and its next appearance saves afresh.
            s.drawn = 0;
        }
    }
    anim_visible_slot_count = count;
    return count;
}

void render_save_anim_slots_bg() {
    for (AnimationSlot& s : anim_slots) {
        if (!in_use(s) || !(s.flags & SLOT_VISIBLE)) continue;
        // A slot that has not been ticked keeps the background it already holds.
        if (!(s.flags & SLOT_ADVANCED) && s.drawn) continue;
        const uint8_t* frame = current_frame(s);
        int64_t address = frame ? frame_address(s, frame) : -1;
        uint32_t widest, length;
        if (!frame || !run_frame_extent(frame, &widest, &length) ||
            !view_extent_inside(address, frame[6], widest)) {
            s.drawn = 0;
            continue;
        }
        // The saved copy needs as many bytes as the frame, so a longer one would overrun
        // s.background. With drawn at 0 the slot is neither painted nor restored.
        if (length > SLOT_BACKGROUND_SIZE) {
            if (render_fault_first(FAULT_SLOT_SAVE))
                log_errorf("Animation frame of %u bytes has more than %d to save: not drawn",
                           unsigned(length), int(SLOT_BACKGROUND_SIZE));
            s.drawn = 0;
            continue;
        }
        save_under(frame, address, s.background);
        s.drawn_address = uint32_t(address);
        // Set here, before the frame is painted: drawn means that a valid background is held, and
        // render_draw_anim_slot relies on it.
        s.drawn = 1;
    }
}

void render_queue_anim_slots(int32_t oc, int32_t orow) {
    for (int32_t i = 0; i < ANIM_SLOTS; ++i) {
        const AnimationSlot& s = anim_slots[i];
        int32_t cell = slot_cell(s);
        if (!in_use(s) || !(s.flags & SLOT_VISIBLE) || cell < 0) continue;
        if (!render_append_draw_entry(DRAW_SLOT, uint16_t(cell), uint16_t(i))) continue;
        int32_t x = cell % map_width, y = cell / map_width;
        // Even rows lie half a cell further right, so the neighbours one row down depend on the
        // row's parity. For cell (5, 4) they are (5, 5) and (6, 5); for (5, 3) they are (4, 4) and
        // (5, 4). Occluders are queued for these, the cell itself and the cell two rows down, so
        // that what stands in front is drawn over the slot.
        int32_t left = (y & 1) ? x - 1 : x;
        render_queue_occluders_at(DRAW_OBJECT, x, y, oc, orow);
        render_queue_occluders_at(DRAW_OBJECT, x, y + 2, oc, orow);
        render_queue_occluders_at(DRAW_OBJECT, left, y + 1, oc, orow);
        render_queue_occluders_at(DRAW_OBJECT, left + 1, y + 1, oc, orow);
    }
}

void render_draw_anim_slot(int32_t slot) {
    if (slot < 0 || slot >= ANIM_SLOTS) return;
    const AnimationSlot& s = anim_slots[slot];
    const uint8_t* frame = in_use(s) ? current_frame(s) : nullptr;
    if (!frame) return;
    int64_t address = frame_address(s, frame);
    // Drawn only over a saved background, so that restoring takes it off again.
    if (!s.drawn || address != view_address(s.drawn_address) || !run_frame_fits(frame, address)) return;
    dirty_frame(frame, address);
    const MapCell& c = map_cells[s.cell];
    uint32_t light = show_enemy_view ? c.seen_enemy : c.seen_player;
    render_draw_byte_run_frame(frame, int32_t(address), true, light, c.marks);
}

// Works from the header in the saved copy, not from the current frame, so the right area is erased
// even after a tick has changed s.frame. The drawn flag stays set, which lets the save step keep
// the background of an unticked slot.
void render_restore_anim_slots() {
    for (AnimationSlot& s : anim_slots) {
        if (!in_use(s) || !s.drawn) continue;
        int64_t address = view_address(s.drawn_address);
        if (run_frame_fits(s.background, address)) {
            dirty_frame(s.background, address);
            draw_run_rows(s.background, work_buffer + address, view_geometry.view_pitch, nullptr);
        }
        // Freed after its pixels are put back, since a free slot is skipped here and would leave
        // its last picture on the map.
        if (one_shot_done(s)) free_slot(s);
    }
}

void anim_advance_slots() {
    for (AnimationSlot& s : anim_slots) {
        if (!in_use(s)) continue;
        // Set on every tick, also while the countdown runs, so the background is saved again even
        // if the frame stays the same.
        s.flags |= SLOT_ADVANCED;
        if (s.countdown != 0) {
            --s.countdown;
            continue;
        }
        // The frame changes every delay + 1 ticks: a delay of 3 counts 3, 2, 1, 0 and then steps
        // on the fourth tick.
        s.countdown = s.delay;
        if (int32_t(s.frame) + 1 < s.frame_count) {
            ++s.frame;
        } else if ((s.flags & SLOT_ONE_SHOT) && !s.drawn) {
            // The restore step passes over slots without a saved background, so a finished
            // one-shot out of sight has to be freed here.
            free_slot(s);
        } else {
            s.frame = 0;
        }
    }
}

void render_clear_anim_drawn() {
    for (AnimationSlot& s : anim_slots) s.drawn = 0;
}

// Steps records out of view as well, so an animation scrolled into the window is at its current
// phase. As with slots, a frame lasts delay + 1 ticks.
void anim_advance_cell_anims() {
    for (int32_t i = 0; i < cell_anim_records(); ++i) {
        CellAnimation& a = cell_anims[i];
        if (a.countdown != 0) {
            --a.countdown;
            continue;
        }
        a.countdown = a.delay;
        a.frame = int32_t(a.frame) + 1 >= a.frame_count ? 0 : uint8_t(a.frame + 1);
    }
}

// Rebuilds the list from nothing and stores each cell's place in the buffer for the dirty
// rectangle. Run it again once cells have been drawn at new offsets, as render_draw_cell_anims
// uses these positions without recomputing them.
int32_t anim_collect_cell_anims(int32_t oc, int32_t orow) {
    cell_anims_in_view_count = 0;
    uint32_t pitch = view_geometry.view_pitch;
    for (int32_t i = 0; i < cell_anim_records(); ++i) {
        CellAnimation& a = cell_anims[i];
        if (!view_cell_in_window(a.col, a.row, oc, orow)) continue;
        int32_t cell = view_cell_at(a.col, a.row);
        if (cell < 0 || !(map_cells[cell].marks & CELL_EXPLORED) || map_cells[cell].view_offset == 0)
            continue;
        uint32_t address = map_cells[cell].view_offset;
        a.buffer_x = uint16_t(address % pitch);
        a.buffer_y = uint16_t(address / pitch);
        cell_anims_in_view[cell_anims_in_view_count++] = uint8_t(i);
    }
    return cell_anims_in_view_count > 0 ? 1 : 0;
}

void render_draw_cell_anims() {
    for (int32_t k = 0; k < cell_anims_in_view_count; ++k) {
        const CellAnimation& a = cell_anims[cell_anims_in_view[k]];
        int32_t x = a.col, y = a.row;
        int32_t left = (y & 1) ? x - 1 : x;
        // The frame may cover units on its own cell and the four diagonal neighbours, so those are
        // flagged even if the frame turns out to be missing. For cell (5, 4) the neighbours are
        // (5, 3), (6, 3), (5, 5) and (6, 5).
        mark_units_on(x, y);
        mark_units_on(left, y - 1);
        mark_units_on(left + 1, y - 1);
        mark_units_on(left, y + 1);
        mark_units_on(left + 1, y + 1);
        const uint8_t* frame = cell_anim_frame(a);
        int32_t cell = view_cell_at(x, y);
        if (!frame || cell < 0) continue;
        MaskedRunFrame h;
        std::memcpy(&h, frame, sizeof h);
        // The vertical offset is read as signed, since a frame may begin above its cell. If the
        // rectangle is refused, the frame is not drawn either.
        if (!render_add_dirty_rect(a.buffer_x + h.x_offset, a.buffer_y + int16_t(h.y_offset), h.width,
                                   h.rows))
            continue;
        const MapCell& c = map_cells[cell];
        uint32_t light = show_enemy_view ? c.seen_enemy : c.seen_player;
        render_draw_masked_frame(frame, int32_t(c.view_offset), false, light, c.marks);
    }
}

// Searches the records themselves, not the collected list, so the answer does not depend on the
// window or on exploration.
int32_t anim_cell_has_anim(int32_t cell) {
    if (map_width <= 0 || cell < 0 || cell >= map_width * map_height) return 0;
    int32_t col = cell % map_width, row = cell / map_width;
    for (int32_t i = 0; i < cell_anim_records(); ++i)
        if (cell_anims[i].col == col && cell_anims[i].row == row) return 1;
    return 0;
}

int32_t anim_cells_have_anim(const int32_t cells[4]) {
    for (int i = 0; i < 4; ++i)
        if (anim_cell_has_anim(cells[i])) return 1;
    return 0;
}
