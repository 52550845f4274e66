/*
 * Loads a battle unit's picture by key, composes it where it consists of several parts, and leaves
 * it packed in the unit's own sprite buffer. A record is read and unpacked in the scratch area,
 * checked, and copied out. For squads and two-part units the scratch area is then reused as a
 * canvas: the parts are blitted onto it and the result is packed back over the sprite. Loading
 * must therefore be finished before composing starts, and no scratch content survives a load. The
 * packed form is a frame header followed by rows, each holding a skip, opaque groups of four
 * pixels and masked groups with colour and mask bytes.
 */
#include "battleview/unit_sprites.h"

#include "battle/move_step.h"
#include "battle/state/records.h"
#include "battleview/unit_keys.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/log.h"
#include "platform/lzw.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Holds the second part of a two-part unit between its load and the composition. It is shared by
// all units, so the two steps must follow each other for the same unit.
uint8_t aux_picture_buffer[AUX_PICTURE_SIZE];

// clang-format off
const uint8_t squad_figure_slots[SQUAD_FIGURES_MAX + 1][SQUAD_FIGURES_MAX] = {
    {0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0},
    {1, 2, 0, 0, 0},
    {3, 1, 2, 0, 0},
    {3, 1, 2, 4, 0},
    {3, 1, 0, 2, 4},
};

// (x, y) of figure slots 0-4, by shape class 1-13.
const int8_t squad_figure_positions[SHAPE_CLASSES][SQUAD_FIGURES_MAX][2] = {
    {{0, 0},   {8, -8},   {-9, 8},   {-10, -8}, {10, 8}},
    {{0, -10}, {13, -21}, {-10, -2}, {-12, -25}, {13, 0}},
    {{0, 0},   {11, -12}, {-11, 3},  {-7, -19}, {8, 7}},
    {{0, -9},  {11, -17}, {-9, 0},   {-9, -20}, {12, 5}},
    {{0, -8},  {12, -9},  {-8, 2},   {-4, -14}, {9, 7}},
    {{0, 8},   {9, -2},   {-13, 7},  {-8, -8},  {11, 13}},
    {{0, 8},   {12, 7},   {-10, 11}, {-6, 0},   {11, 15}},
    {{0, 17},  {8, 6},    {-12, 14}, {-4, 2},   {11, 15}},
    {{0, 6},   {10, 2},   {-8, 10},  {-5, -1},  {10, 11}},
    {{0, 8},   {8, 0},    {-12, 13}, {-6, 2},   {10, 11}},
    {{0, -9},  {11, -15}, {-13, 5},  {-8, -12}, {5, 5}},
    {{0, 8},   {9, -6},   {-14, 12}, {-7, -6},  {6, 11}},
    {{0, -9},  {10, -25}, {-14, 3},  {-9, -20}, {9, 0}},
};
// clang-format on

const int8_t squad_shape_y_offsets[SHAPE_CLASSES] = {0, 18, 18, 18, 0, 1, -17, -17, -18, -17, 0, 1, 18};

namespace {

// The packed record is read to the scratch area's start; the picture is unpacked
// behind it and checked before it replaces the unit's picture.
enum : uint32_t { STAGING_OFFSET = UNIT_RECORD_MAX };

// Gives null for an index outside the unit table; the public functions turn that into -1.
BattleUnit* unit_at(int32_t unit) {
    return unit >= 0 && unit < BATTLE_UNIT_SLOTS ? &battle_units[unit] : nullptr;
}

// The shape class of the unit's cell; a cell or shape outside its table counts as
// flat, so no table is indexed past its end.
int32_t unit_shape(const BattleUnit& u) {
    if (u.cell >= MAP_CELL_CAPACITY) return 1;
    int32_t s = map_cells[u.cell].shape;
    return s >= 1 && s <= SHAPE_CLASSES ? s : 1;
}

// Reads and unpacks one record into dst (capacity bytes). False, logged, when the
// key is missing, the record would not fit or its rows are broken; dst keeps what
// it held.
bool load_record(const char* key, uint16_t type, uint8_t* dst, uint32_t capacity, int32_t* length) {
    // The packed bytes occupy only the first UNIT_RECORD_MAX bytes, so unpacking behind them
    // cannot overwrite input that is still to be read.
    uint32_t packed = archive_read_unit_record(key, scratch_buffer, UNIT_RECORD_MAX);
    if (packed == 0) {
        log_errorf("Error loading unit graphics file: %s (type %d)", key, int(type));
        return false;
    }
    uint8_t* staging = scratch_buffer + STAGING_OFFSET;
    // The limit is the capacity of the final buffer, not the space left in the scratch area, so
    // whatever unpacks here also fits the copy below.
    int32_t n = lzw_unpack(scratch_buffer, packed, staging, capacity);
    if (n == LZW_ERROR_OUTPUT) {
        // A larger picture would run past the unit's buffer.
        log_errorf("Unit graphics file %s unpacks to more than %u bytes (type %d)", key, unsigned(capacity),
                   int(type));
        return false;
    }
    if (n <= 0 || unitgfx_frame_length(staging, uint32_t(n)) == 0) {
        // Rows that run past the picture would be drawn from beyond it.
        log_errorf("Unit graphics file %s is damaged (type %d)", key, int(type));
        return false;
    }
    // Bytes behind the new picture keep their old values. That is harmless to the blitter, which
    // stops after the row count in the header.
    std::memcpy(dst, staging, size_t(n));
    *length = n;
    return true;
}

void set_key_digit(char* key, int position, int32_t value) {
    key[position] = unitgfx_digit(value);
}

// Only the body's facing is tested, and both facings return to 0 together. The second part's
// facing is masked where its key is built.
void reset_facing(BattleUnit& u) {
    if (u.facing >= UNIT_FACINGS) {
        u.facing = 0;
        u.turret_facing = 0;
    }
}

// The animation frame of squads and flying units: stepped (wrapping at the type's
// frame count) or back at rest.
void step_frame(BattleUnit& u, const UnitType& t, char* key, int32_t animate) {
    // With 4 frames, state 3 steps to 4 and wraps to 0; a type with no frames stays at 0. The
    // state is advanced before the load, so a failed load does not take the step back.
    if (animate) {
        int32_t frame = u.picture_state[1] + 1;
        if (frame >= t.anim_frames) frame = 0;
        u.picture_state[1] = uint8_t(frame);
        set_key_digit(key, UNIT_KEY_FRAME, frame);
    } else {
        u.picture_state[1] = 0;
        u.picture_state[0] = 0;
        // Only the slope position marks the rest picture; the frame digit keeps what the key
        // already had there, '0' or the alternative look's low digit.
        key[UNIT_KEY_SLOPE] = 'F';
    }
}

void log_too_big(int32_t size) {
    log_errorf("Too big graphics - %d bytes !!!!", int(size));
}

// Overwrites the part picture the composition was drawn from, so it must come after the last blit.
int32_t pack_into_sprite(BattleUnit& u) {
    return unitgfx_pack(scratch_buffer, u.sprite, UNIT_SPRITE_SIZE);
}

} // namespace

void unitgfx_fill(uint8_t* dst, uint32_t n, uint8_t value) {
    // Repeats the byte four times: 0x0A becomes 0x0A0A0A0A. Copying it with memcpy leaves dst free
    // of any alignment demand, and the second loop fills the last 0 to 3 bytes.
    uint32_t word = value * 0x01010101u;
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) std::memcpy(dst + i, &word, 4);
    for (; i < n; ++i) dst[i] = value;
}

// Walks the row headers and returns the picture's real length, or 0 when it has no rows or a row
// would pass the given size. The blitter relies on this check and does no bounds tests on its
// source.
uint32_t unitgfx_frame_length(const uint8_t* frame, uint32_t size) {
    if (size < sizeof(UnitSpriteFrame)) return 0;
    uint16_t rows;
    std::memcpy(&rows, frame, 2);
    if (rows == 0) return 0;
    uint32_t at = sizeof(UnitSpriteFrame);
    for (uint32_t r = 0; r < rows; ++r) {
        // The header must lie inside the data before its two counts are read.
        if (at + sizeof(SpriteRowHeader) > size) return 0;
        // Bytes 2 and 3 of a row header count the opaque and masked groups: 2 opaque and 1 masked
        // make 4 * 2 + 8 * 1 = 16 bytes.
        uint32_t body = 4u * frame[at + 2] + 8u * frame[at + 3];
        at += sizeof(SpriteRowHeader) + body;
        if (at > size) return 0;
    }
    return at;
}

// Draws a packed picture onto an unpacked canvas of the given number of rows. The picture's own
// start row is added to the offset, and pixels outside the canvas are dropped one by one. A
// malformed picture draws nothing.
void unitgfx_blit_part(uint8_t* picture, int32_t rows, const uint8_t* frame, uint32_t frame_size,
                       int32_t offset) {
    if (unitgfx_frame_length(frame, frame_size) == 0) return;
    uint16_t count;
    std::memcpy(&count, frame, 2);
    // The offset is x + 100 y with a small x: split it into the row and the column of
    // the picture's slot edge, so each pixel is clipped where it lies, not where a
    // wrapped linear address would put it.
    int64_t start = int64_t(offset) + int64_t(COMPOSITION_PITCH) * (frame[2] - COMPOSITION_Y_BIAS);
    // Rounds to the nearest row so that a small negative x stays with its own row. With a pitch of
    // 100, x = -9 and y = 8 give 791: (791 + 50) / 100 is row 8 and the edge is -9, where plain
    // division would give row 7, column 91. The negative branch mirrors this because integer
    // division rounds toward zero: -1212 gives row -12, edge -12.
    int64_t row = start >= -COMPOSITION_PITCH / 2
                      ? (start + COMPOSITION_PITCH / 2) / COMPOSITION_PITCH
                      : -((-start + COMPOSITION_PITCH / 2 - 1) / COMPOSITION_PITCH);
    int64_t edge = start - row * COMPOSITION_PITCH;
    const uint8_t* p = frame + sizeof(UnitSpriteFrame);
    // Rows outside the canvas are still walked, since the source pointer must pass their pixels to
    // reach the next header.
    for (uint32_t r = 0; r < count; ++r, ++row) {
        SpriteRowHeader h;
        std::memcpy(&h, p, sizeof h);
        p += sizeof h;
        bool inside = row >= 0 && row < rows;
        int64_t col = edge + h.x_skip;
        // For a row outside the canvas the pointer stays at the canvas start and is never written
        // through, so no address outside the canvas is formed.
        uint8_t* line = picture + (inside ? row * COMPOSITION_PITCH : 0);
        for (uint32_t d = 0; d < h.opaque; ++d, p += 4)
            for (int k = 0; k < 4; ++k, ++col)
                if (inside && col >= 0 && col < COMPOSITION_PITCH) line[col] = p[k];
        // A masked group is four colour bytes, then four mask bytes. Mask 0xFF with colour 0 keeps
        // the pixel below; mask 0 replaces it with the colour.
        for (uint32_t d = 0; d < h.masked; ++d, p += 8)
            for (int k = 0; k < 4; ++k, ++col)
                if (inside && col >= 0 && col < COMPOSITION_PITCH)
                    line[col] = uint8_t((line[col] & p[4 + k]) | p[k]);
    }
}

namespace {

// Only the packed columns are examined; the rest of the canvas row is not part of the result.
bool packed_row_empty(const uint8_t* row) {
    for (int x = 0; x < PACKED_COLUMNS; ++x)
        if (row[x] != COMPOSITION_TRANSPARENT) return false;
    return true;
}

// One packed row: its size, and its bytes into out when out is not null.
uint32_t pack_row(const uint8_t* row, uint8_t* out) {
    int first = 0, last = PACKED_COLUMNS - 1;
    while (first < PACKED_COLUMNS && row[first] == COMPOSITION_TRANSPARENT) ++first;
    // A blank row between filled ones still needs its header, because the rows carry no numbers
    // and the blitter counts them.
    if (first == PACKED_COLUMNS) {
        if (out) std::memset(out, 0, sizeof(SpriteRowHeader));
        return sizeof(SpriteRowHeader);
    }
    while (row[last] == COMPOSITION_TRANSPARENT) --last;
    // Counts whole groups of four from the first visible pixel: columns 10 to 17 give 7 / 4 + 1 =
    // 2 groups, columns 10 to 18 give 3.
    int dwords = (last - first) / 4 + 1; // the last may reach up to 3 bytes past column 79
    int opaque = 0;
    // Only the leading run of full groups is stored as opaque. After the first group with a
    // transparent pixel all later ones are masked, even full ones, since the header has a single
    // count of each sort.
    while (opaque < dwords) {
        const uint8_t* d = row + first + 4 * opaque;
        if (d[0] == COMPOSITION_TRANSPARENT || d[1] == COMPOSITION_TRANSPARENT ||
            d[2] == COMPOSITION_TRANSPARENT || d[3] == COMPOSITION_TRANSPARENT)
            break;
        ++opaque;
    }
    int masked = dwords - opaque;
    uint32_t size = sizeof(SpriteRowHeader) + 4u * uint32_t(opaque) + 8u * uint32_t(masked);
    // A null out only measures. Both passes use the same counts, so the measured size is exactly
    // what is written later.
    if (!out) return size;
    SpriteRowHeader h{uint16_t(first), uint8_t(opaque), uint8_t(masked)};
    std::memcpy(out, &h, sizeof h);
    out += sizeof h;
    std::memcpy(out, row + first, size_t(4 * opaque));
    out += 4 * opaque;
    for (int d = opaque; d < dwords; ++d) {
        const uint8_t* px = row + first + 4 * d;
        // The transparent value becomes colour 0 with mask 0xFF, the pair that leaves the
        // background unchanged when blitted.
        for (int k = 0; k < 4; ++k) out[k] = px[k] == COMPOSITION_TRANSPARENT ? 0 : px[k];
        for (int k = 0; k < 4; ++k) out[4 + k] = px[k] == COMPOSITION_TRANSPARENT ? 0xFF : 0;
        out += 8;
    }
    return size;
}

} // namespace

// Packs the visible rows of a canvas and returns the size needed. When that exceeds the capacity
// nothing is written, so a caller must compare the result with the capacity before using dst.
int32_t unitgfx_pack(const uint8_t* picture, uint8_t* dst, uint32_t capacity) {
    int first = 0;
    while (first < PACKED_ROWS && packed_row_empty(picture + first * COMPOSITION_PITCH)) ++first;
    // A canvas without visible pixels becomes one row with nothing in it, since a row count of 0
    // would be rejected as malformed.
    if (first == PACKED_ROWS) {
        if (capacity >= EMPTY_PICTURE_SIZE) {
            const uint8_t empty[EMPTY_PICTURE_SIZE] = {1, 0, 0, 0, 0, 0, 0, 0};
            std::memcpy(dst, empty, sizeof empty);
        }
        return EMPTY_PICTURE_SIZE;
    }
    // This search needs no lower bound: at least one filled row is known to exist.
    int last = PACKED_ROWS - 1;
    while (packed_row_empty(picture + last * COMPOSITION_PITCH)) --last;
    uint32_t size = sizeof(UnitSpriteFrame);
    for (int y = first; y <= last; ++y) size += pack_row(picture + y * COMPOSITION_PITCH, nullptr);
    // Measuring everything first keeps the old picture whole when the new one does not fit.
    if (size > capacity) return int32_t(size);
    uint16_t rows = uint16_t(last - first + 1);
    std::memcpy(dst, &rows, 2);
    // The blitter subtracts the same bias, so a packed picture drawn at offset 0 returns to the
    // rows it came from.
    dst[2] = uint8_t(first + COMPOSITION_Y_BIAS); // byte 3 keeps what the buffer held
    uint8_t* out = dst + sizeof(UnitSpriteFrame);
    for (int y = first; y <= last; ++y) out += pack_row(picture + y * COMPOSITION_PITCH, out);
    return int32_t(size);
}

// Draws the single figure held in the unit's sprite once for each visible squad member and packs
// the group over it. The figure must be freshly loaded before each call; otherwise the previous
// group would be drawn as if it were one figure. s is the shape class minus 1, and a value outside
// the table counts as flat.
int32_t unitgfx_compose_squad(int32_t unit, int32_t s, int32_t animate) {
    BattleUnit* u = unit_at(unit);
    if (!u) return -1;
    if (s < 0 || s >= SHAPE_CLASSES) s = 0;
    uint8_t* picture = scratch_buffer;
    unitgfx_fill(picture, COMPOSITION_PITCH * SQUAD_COMPOSITION_ROWS, COMPOSITION_TRANSPARENT);
    // A unit without strength draws no figures and ends up with the empty picture.
    if (u->strength != 0) {
        // For example, 4 figures at strength 5 of 10 give 4 * 5 / 10 + 1 = 3, while full strength
        // shows all 4.
        int n = u->figures;
        // A weakened squad shows one figure more than its share; a maximum of 0
        // shows every figure rather than divide by it.
        if (u->strength != u->strength_max && u->strength_max != 0)
            n = int(float(u->figures) * float(u->strength) / float(u->strength_max) + 1.0f);
        // The slot table has no row beyond this count.
        if (n > SQUAD_FIGURES_MAX) n = SQUAD_FIGURES_MAX;
        // Testing the total here also keeps the divisions below from dividing by zero.
        bool sliding = animate && move_frames_total > 0;
        uint32_t from = move_from_shape < SHAPE_CLASSES ? move_from_shape : 0;
        uint32_t to = move_to_shape < SHAPE_CLASSES ? move_to_shape : 0;
        for (int i = 0; i < n; ++i) {
            // The slot order is the drawing order, so later figures cover earlier ones. Five
            // figures use slots 3, 1, 0, 2, 4, from the back of the group to the front.
            int slot = squad_figure_slots[n][i];
            int x = squad_figure_positions[s][slot][0];
            int y = squad_figure_positions[s][slot][1] + squad_shape_y_offsets[s];
            if (sliding) {
                int ax = squad_figure_positions[from][slot][0];
                int ay = squad_figure_positions[from][slot][1] + squad_shape_y_offsets[from];
                int bx = squad_figure_positions[to][slot][0];
                int by = squad_figure_positions[to][slot][1] + squad_shape_y_offsets[to];
                // The distance is taken without its sign and the step rounded down, so figures
                // move alike in both directions. From x = 8 to x = 13 in 10 frames, the rate is
                // 0.5; after 5 frames the step is 2 and x is 10.
                float rx = float(std::abs(ax - bx)) / float(move_frames_total);
                float ry = float(std::abs(ay - by)) / float(move_frames_total);
                int sx = int(std::floor(double(move_frames_done) * double(rx)));
                int sy = int(std::floor(double(move_frames_done) * double(ry)));
                x = bx < ax ? ax - sx : ax + sx;
                y = by < ay ? ay - sy : ay + sy;
                int32_t delta = std::abs(move_height_delta);
                // The product is formed in 64 bits to keep it from overflowing before the
                // division.
                int32_t h = int32_t(int64_t(move_frames_done) * delta / int64_t(move_frames_total));
                // With a rise of 20 and 5 of 10 frames done, h is 10. The figures are drawn 10
                // higher while s is not the target shape; once it is, the correction is -10 and
                // they are drawn 10 lower, closing to 0 at the last frame.
                int32_t correction = uint32_t(s) == move_to_shape ? h - delta : h;
                y = move_height_delta > 0 ? y - correction : y + correction;
            }
            unitgfx_blit_part(picture, SQUAD_COMPOSITION_ROWS, u->sprite, UNIT_SPRITE_SIZE,
                              x + COMPOSITION_PITCH * y);
        }
    }
    int32_t size = pack_into_sprite(*u);
    // Nothing was packed in this case: the sprite still holds the single figure, and the returned
    // size exceeds the buffer.
    if (size > UNIT_SPRITE_SIZE) {
        log_too_big(size);
        log_errorf("[unit: %.30s,\tsquare: %d, direction: %d]", u->name, int(s), int(u->facing));
    }
    return size;
}

// Needs the first part in the unit's sprite and the second in the shared buffer. The second is
// drawn last and covers the first; both use offset 0, so their position comes from their own start
// row and skips.
int32_t unitgfx_compose_two_part(int32_t unit) {
    BattleUnit* u = unit_at(unit);
    if (!u) return -1;
    uint8_t* picture = scratch_buffer;
    unitgfx_fill(picture, COMPOSITION_PITCH * TWO_PART_COMPOSITION_ROWS, COMPOSITION_TRANSPARENT);
    unitgfx_blit_part(picture, TWO_PART_COMPOSITION_ROWS, u->sprite, UNIT_SPRITE_SIZE, 0);
    unitgfx_blit_part(picture, TWO_PART_COMPOSITION_ROWS, aux_picture_buffer, AUX_PICTURE_SIZE, 0);
    int32_t size = pack_into_sprite(*u);
    if (size > UNIT_SPRITE_SIZE) {
        log_too_big(size);
        log_errorf("[unit: %.30s]", u->name);
    }
    return size;
}

// Returns the length of the picture now in the sprite, 0 for a kind that loads nothing, or -1 on
// failure. A composed picture that is too large returns its needed size instead. A nonzero animate
// advances the frame of squads and flying units and lets a squad's figures slide.
int32_t unitgfx_load(int32_t unit, int32_t animate) {
    BattleUnit* u = unit_at(unit);
    if (!u) return -1;
    reset_facing(*u);
    const UnitType& t = battle_unit_type(*u);
    char key[UNIT_KEY_LENGTH + 1];
    bool alt = (u->flags & UNIT_ALT_MODE) != 0;
    if (alt) {
        unitgfx_key_base(key, t.morph_anim);
        // The alternative look uses the last transformation frame; its two digits are the starting
        // point that the kinds below partly overwrite.
        int32_t last = (t.morph_frames - 1) & 0xFF;
        set_key_digit(key, UNIT_KEY_SLOPE, last >> 4);
        set_key_digit(key, UNIT_KEY_FRAME, last);
    } else {
        unitgfx_key_base(key, t.graphics);
    }
    int32_t shape = unit_shape(*u);
    int32_t result = 0;
    switch (unit_picture_kind(t)) {
    case PICTURE_PLAIN:
        // In the alternative look this position holds the variant's high digit, which the slope
        // must not replace.
        if (!alt) set_key_digit(key, UNIT_KEY_SLOPE, shape - 1);
        set_key_digit(key, UNIT_KEY_FACING, u->facing);
        if (!load_record(key, u->type, u->sprite, UNIT_SPRITE_SIZE, &result)) return -1;
        break;
    case PICTURE_FLYING:
        set_key_digit(key, UNIT_KEY_FACING, u->facing);
        step_frame(*u, t, key, animate);
        if (!load_record(key, u->type, u->sprite, UNIT_SPRITE_SIZE, &result)) return -1;
        break;
    case PICTURE_TWO_PART: {
        set_key_digit(key, UNIT_KEY_SLOPE, shape - 1);
        set_key_digit(key, UNIT_KEY_FACING, u->facing);
        if (!load_record(key, u->type, u->sprite, UNIT_SPRITE_SIZE, &result)) return -1;
        char second[UNIT_KEY_LENGTH + 1];
        unitgfx_key_base(second, t.turret_graphics);
        set_key_digit(second, UNIT_KEY_SLOPE, shape - 1);
        set_key_digit(second, UNIT_KEY_FACING, u->turret_facing & 15);
        // If this load fails, the sprite is left with the first part alone. Both parts must be in
        // their buffers before composing, because each load uses the scratch area that becomes the
        // canvas.
        if (!load_record(second, u->type, aux_picture_buffer, AUX_PICTURE_SIZE, &result)) return -1;
        result = unitgfx_compose_two_part(unit);
        break;
    }
    case PICTURE_SQUAD:
        set_key_digit(key, UNIT_KEY_FACING, u->facing);
        step_frame(*u, t, key, animate);
        if (!load_record(key, u->type, u->sprite, UNIT_SPRITE_SIZE, &result)) return -1;
        result = unitgfx_compose_squad(unit, shape - 1, animate);
        break;
    default: break; // another kind loads nothing
    }
    // Reached only when loading succeeded; the failing paths above leave the flag as it was.
    u->bg_saved = 0;
    return result;
}

// Loads one frame of a named animation, such as firing or destruction, without touching the unit's
// animation state. A two-part unit gets this single picture with no second part drawn over it.
int32_t unitgfx_load_named(int32_t unit, const char* base, int32_t variant) {
    BattleUnit* u = unit_at(unit);
    if (!u || !base) return -1;
    reset_facing(*u);
    const UnitType& t = battle_unit_type(*u);
    uint8_t kind = unit_picture_kind(t);
    int32_t shape = unit_shape(*u);
    char key[UNIT_KEY_LENGTH + 1];
    // Only the variant's low 8 bits fit the two digits. Slope and facing are both passed, and the
    // key's layout picks the one it uses.
    unitgfx_named_key(key, base, kind, variant & 0xFF, shape - 1, u->facing);
    u->bg_saved = 0;
    int32_t result = 0;
    if (!load_record(key, u->type, u->sprite, UNIT_SPRITE_SIZE, &result)) return -1;
    // The squad key has no slope digit, but the shape still places the figures. Passing 0 for
    // animate keeps them at their standing positions.
    if (kind == PICTURE_SQUAD) result = unitgfx_compose_squad(unit, shape - 1, 0);
    return result;
}
