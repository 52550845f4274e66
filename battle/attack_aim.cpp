#include "battle/attack_aim.h"

#include "battle/state/records.h"
#include "battle/state/view_geometry.h"

#include <cstdlib>

const int32_t shape_centre_heights[CELL_SHAPES] = {48, 66, 66, 66, 48, 49, 30, 30, 30, 31, 48, 49, 66};

// The flat row is the muzzle of the bundled pictures: 36 pixels ahead across the
// screen, 33 along it, 11 rows above the ground. On a slope the pictures are
// sheared with the ground (a raised corner lifts the muzzle by 0.8 rows per unit
// of height under it) and stand where the kit's cell shapes put a unit, which is
// not the slope's aim point: every row of a shape is moved by that difference.
const ScreenPoint muzzle_offsets[CELL_SHAPES][FACINGS] = {
    // shape 1, flat
    {{0, -31},
     {13, -31},
     {26, -26},
     {34, -20},
     {36, -11},
     {33, -4},
     {25, 2},
     {13, 7},
     {0, 9},
     {-13, 7},
     {-25, 2},
     {-33, -4},
     {-36, -11},
     {-34, -20},
     {-26, -26},
     {-13, -31}},
    // 2, the south corner low
    {{0, -66},
     {13, -66},
     {26, -59},
     {34, -50},
     {36, -38},
     {33, -28},
     {25, -20},
     {13, -13},
     {0, -10},
     {-13, -13},
     {-25, -20},
     {-33, -28},
     {-36, -38},
     {-34, -50},
     {-26, -59},
     {-13, -66}},
    // 3, the north corner up
    {{0, -48},
     {13, -48},
     {26, -41},
     {34, -32},
     {36, -20},
     {33, -10},
     {25, -2},
     {13, 5},
     {0, 8},
     {-13, 5},
     {-25, -2},
     {-33, -10},
     {-36, -20},
     {-34, -32},
     {-26, -41},
     {-13, -48}},
    // 4, up to the north-west edge
    {{0, -56},
     {13, -54},
     {26, -44},
     {34, -34},
     {36, -21},
     {33, -12},
     {25, -6},
     {13, -1},
     {0, -2},
     {-13, -7},
     {-25, -17},
     {-33, -27},
     {-36, -37},
     {-34, -49},
     {-26, -55},
     {-13, -59}},
    // 5, the west corner up
    {{0, -39},
     {13, -36},
     {26, -28},
     {34, -20},
     {36, -11},
     {33, -5},
     {25, 0},
     {13, 2},
     {0, 1},
     {-13, -4},
     {-25, -12},
     {-33, -19},
     {-36, -27},
     {-34, -36},
     {-26, -40},
     {-13, -42}},
    // 6, the east corner low
    {{0, -40},
     {13, -37},
     {26, -29},
     {34, -21},
     {36, -12},
     {33, -6},
     {25, -1},
     {13, 1},
     {0, 0},
     {-13, -5},
     {-25, -13},
     {-33, -20},
     {-36, -28},
     {-34, -37},
     {-26, -41},
     {-13, -43}},
    // 7, up to the south-west edge
    {{0, -22},
     {13, -20},
     {26, -14},
     {34, -8},
     {36, -2},
     {33, 2},
     {25, 4},
     {13, 4},
     {0, 2},
     {-13, -2},
     {-25, -8},
     {-33, -13},
     {-36, -18},
     {-34, -23},
     {-26, -25},
     {-13, -25}},
    // 8, the south corner up
    {{0, -14},
     {13, -14},
     {26, -11},
     {34, -8},
     {36, -2},
     {33, 2},
     {25, 6},
     {13, 9},
     {0, 10},
     {-13, 9},
     {-25, 6},
     {-33, 2},
     {-36, -2},
     {-34, -8},
     {-26, -11},
     {-13, -14}},
    // 9, the north corner low
    {{0, -30},
     {13, -30},
     {26, -27},
     {34, -24},
     {36, -18},
     {33, -14},
     {25, -10},
     {13, -7},
     {0, -6},
     {-13, -7},
     {-25, -10},
     {-33, -14},
     {-36, -18},
     {-34, -24},
     {-26, -27},
     {-13, -30}},
    // 10, up to the south-east edge
    {{0, -22},
     {13, -25},
     {26, -25},
     {34, -23},
     {36, -18},
     {33, -13},
     {25, -8},
     {13, -2},
     {0, 2},
     {-13, 4},
     {-25, 4},
     {-33, 2},
     {-36, -2},
     {-34, -8},
     {-26, -14},
     {-13, -20}},
    // 11, the east corner up
    {{0, -40},
     {13, -43},
     {26, -41},
     {34, -37},
     {36, -28},
     {33, -20},
     {25, -13},
     {13, -5},
     {0, 0},
     {-13, 1},
     {-25, -1},
     {-33, -6},
     {-36, -12},
     {-34, -21},
     {-26, -29},
     {-13, -37}},
    // 12, the west corner low
    {{0, -41},
     {13, -44},
     {26, -42},
     {34, -38},
     {36, -29},
     {33, -21},
     {25, -14},
     {13, -6},
     {0, -1},
     {-13, 0},
     {-25, -2},
     {-33, -7},
     {-36, -13},
     {-34, -22},
     {-26, -30},
     {-13, -38}},
    // 13, up to the north-east edge
    {{0, -58},
     {13, -60},
     {26, -56},
     {34, -50},
     {36, -38},
     {33, -28},
     {25, -18},
     {13, -8},
     {0, -2},
     {-13, -2},
     {-25, -6},
     {-33, -13},
     {-36, -22},
     {-34, -35},
     {-26, -45},
     {-13, -55}},
};

namespace {

constexpr float SCREEN_ASPECT = 1.6666666f; // a row pair of 48 rows spans 80 pixels
constexpr float TAN_11_25 = 0.1989f;
constexpr float TAN_33_75 = 0.6681f;

// The interval of r: 0 [-1, -tan 33.75), 1 [-tan 33.75, -tan 11.25), 2 around 0,
// 3 [tan 11.25, tan 33.75), 4 from tan 33.75 up.
int interval(float r) {
    if (r < -TAN_33_75) return 0;
    if (r < -TAN_11_25) return 1;
    if (r < TAN_11_25) return 2;
    if (r < TAN_33_75) return 3;
    return 4;
}

bool valid_cell(int cell) {
    return cell >= 0 && cell < map_width * map_height && cell < MAP_CELL_CAPACITY;
}

} // namespace

int32_t attack_half_centre_height(int shape) {
    return shape >= 1 && shape <= CELL_SHAPES ? shape_centre_heights[shape - 1] / 2 : 0;
}

ScreenPoint attack_cell_position(int cell) {
    if (!valid_cell(cell)) return {0, 0};
    const int32_t pitch = static_cast<int32_t>(view_geometry.view_pitch);
    const int32_t offset = static_cast<int32_t>(map_cells[cell].view_offset);
    int32_t row = pitch > 0 ? offset / pitch : 0;
    return {pitch > 0 ? offset - row * pitch : 0, row};
}

ScreenPoint attack_cell_aim_point(int cell) {
    ScreenPoint p = attack_cell_position(cell);
    if (valid_cell(cell)) {
        p.x += AIM_CELL_X;
        p.y += attack_half_centre_height(map_cells[cell].shape);
    }
    return p;
}

void attack_map_vector(int attacker, int target_cell, int32_t* dx, int32_t* dy) {
    const BattleUnit& a = battle_units[attacker];
    const int32_t tc = valid_cell(target_cell) && map_width > 0 ? target_cell % map_width : 0;
    const int32_t tr = valid_cell(target_cell) && map_width > 0 ? target_cell / map_width : 0;
    const int32_t ac = a.col, ar = a.row;
    if ((ar & 1) == (tr & 1)) {
        *dx = (tc - ac) * 80;
        *dy = (ar / 2 - tr / 2) * 48;
    } else {
        *dy = (ar - tr) * 24;
        *dx = (tc - ac) * 80 + ((ar & 1) == 0 ? -40 : 40);
    }
    const MapCell* ta = valid_cell(target_cell) ? &map_cells[target_cell] : nullptr;
    const MapCell* at = valid_cell(a.cell) ? &map_cells[a.cell] : nullptr;
    const int32_t th = ta ? ta->height : 0, ah = at ? at->height : 0;
    *dy += (th - ah) * 18 + attack_half_centre_height(at ? at->shape : 0) -
           attack_half_centre_height(ta ? ta->shape : 0);
}

int attack_wanted_facing(int32_t dx, int32_t dy, int current) {
    if (dx == 0 && dy == 0) return current; // no direction to turn to
    const float fdx = static_cast<float>(dx);
    const float fdy = static_cast<float>(dy) * SCREEN_ASPECT;
    if (std::abs(fdx) < std::abs(fdy)) {
        static const int up[5] = {14, 15, 0, 1, 2};
        static const int down[5] = {6, 7, 8, 9, 10};
        int k = interval(fdx / fdy);
        return dy >= 1 ? up[k] : down[k];
    }
    static const int right[5] = {6, 5, 4, 3, 2};
    static const int left[5] = {14, 13, 12, 11, 10};
    int k = interval(fdy / fdx);
    return dx >= 1 ? right[k] : left[k];
}

ScreenPoint attack_clip_start(ScreenPoint s, ScreenPoint t, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    auto clip_x = [&](int32_t bound) {
        if (s.x == t.x) return;
        s.y = t.y + static_cast<int32_t>(static_cast<int64_t>(s.y - t.y) * (bound - t.x) / (s.x - t.x));
        s.x = bound;
    };
    auto clip_y = [&](int32_t bound) {
        if (s.y == t.y) return;
        s.x = t.x + static_cast<int32_t>(static_cast<int64_t>(s.x - t.x) * (bound - t.y) / (s.y - t.y));
        s.y = bound;
    };
    if (s.x < x0) clip_x(x0);
    if (s.x > x1) clip_x(x1);
    if (s.y < y0) clip_y(y0);
    if (s.y > y1) clip_y(y1);
    return s;
}
