// Unit pictures for the view's tests: pictures written and read row by row
// independently of the game's packer, a unit library of them in a game directory,
// and battle units on a small flat map.
#pragma once
#include "battle/move_step.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battleview/unit_sprites.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tvtest {

// A picture as pixels relative to the unit's anchor: (x from the slot's left edge,
// y rows below the anchor row) -> colour.
using Pixels = std::map<std::pair<int, int>, uint8_t>;

// Rows top to bottom of pixels in the masked-run form of unit pictures and war-map
// frames: per row a skip to its first pixel, opaque dwords while all four bytes are
// set, masked pairs after; a row without pixels is four zero bytes.
inline void put_masked_rows(std::string& out, const Pixels& px, int top, int bottom) {
    for (int y = top; y <= bottom; ++y) {
        int a = 1 << 20, b = -1;
        for (const auto& [p, v] : px)
            if (p.second == y) {
                a = std::min(a, p.first);
                b = std::max(b, p.first);
            }
        if (b < 0) {
            out += std::string(4, '\0');
            continue;
        }
        auto at = [&](int x) -> uint8_t {
            auto it = px.find({x, y});
            return it == px.end() ? 0 : it->second;
        };
        int dwords = (b - a) / 4 + 1, opaque = 0;
        while (opaque < dwords && at(a + 4 * opaque) && at(a + 4 * opaque + 1) && at(a + 4 * opaque + 2) &&
               at(a + 4 * opaque + 3))
            ++opaque;
        out += char(a & 0xFF);
        out += char(a >> 8);
        out += char(opaque);
        out += char(dwords - opaque);
        for (int i = 0; i < 4 * opaque; ++i) out += char(at(a + i));
        for (int d = opaque; d < dwords; ++d) {
            for (int k = 0; k < 4; ++k) out += char(at(a + 4 * d + k));
            for (int k = 0; k < 4; ++k) out += char(at(a + 4 * d + k) ? 0 : 0xFF);
        }
    }
}

// A unit picture from pixels, encoded by the format's rules: the row count and the
// first row's distance from the anchor, then the masked rows.
inline std::string sprite_frame(const Pixels& px) {
    std::string out;
    auto put16 = [&](unsigned v) {
        out += char(v & 0xFF);
        out += char(v >> 8);
    };
    if (px.empty()) {
        put16(1);
        out += std::string(6, '\0');
        return out;
    }
    int top = 1 << 20, bottom = -(1 << 20);
    for (const auto& [p, v] : px) {
        top = std::min(top, p.second);
        bottom = std::max(bottom, p.second);
    }
    put16(unsigned(bottom - top + 1));
    out += char(127 + top);
    out += '\0';
    put_masked_rows(out, px, top, bottom);
    return out;
}

// The pixels a unit picture holds (its masked pairs' transparent bytes left out).
inline Pixels sprite_pixels(const uint8_t* frame) {
    Pixels px;
    uint16_t rows;
    std::memcpy(&rows, frame, 2);
    int y = frame[2] - 127;
    const uint8_t* p = frame + 4;
    for (int r = 0; r < rows; ++r, ++y) {
        int x = p[0] | p[1] << 8;
        int opaque = p[2], masked = p[3];
        p += 4;
        for (int i = 0; i < 4 * opaque; ++i) px[{x++, y}] = *p++;
        for (int d = 0; d < masked; ++d, p += 8)
            for (int k = 0; k < 4; ++k, ++x)
                if (p[4 + k] == 0) px[{x, y}] = p[k];
    }
    return px;
}

// A filled block of w x h pixels of one colour with its top-left at (x, y).
inline Pixels block(int x, int y, int w, int h, uint8_t colour) {
    Pixels px;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) px[{x + i, y + j}] = colour;
    return px;
}

struct LibraryRecord {
    std::string key;
    std::string picture; // unpacked; packed into the library
};

// A game directory with a unit library, a flat map and zeroed unit tables.
class SpriteWorld {
  public:
    TempDir game;
    SpriteWorld() {
        std::memset(battle_units, 0, sizeof battle_units);
        std::memset(map_cells, 0, sizeof map_cells);
        std::memset(unit_types, 0, sizeof unit_types);
        battle_view = battle_view_defaults();
        map_width = 20;
        map_height = 40;
        map_row_stride = map_width * MAP_CELL_SIZE;
        for (int i = 0; i < map_width * map_height; ++i) {
            map_cells[i].shape = 1;
            map_cells[i].height = 0x80;
        }
        move_frames_total = move_frames_done = move_from_shape = move_to_shape = 0;
        move_height_delta = 0;
        archive_close_unit_library();
        archive_clear_unit_cache();
        start_headless(game.path());
    }
    ~SpriteWorld() {
        archive_close_unit_library();
        host_stop();
    }
    // Writes the library (records in any order) and opens it.
    void library(std::vector<LibraryRecord> records) {
        std::sort(records.begin(), records.end(), [](auto& a, auto& b) { return a.key < b.key; });
        std::vector<UnitRecordSource> src;
        for (const auto& r : records) src.push_back({r.key, packed(r.picture)});
        archive_close_unit_library();
        archive_clear_unit_cache();
        game.write("DATA/UNITS.FSU", fsu_image(src));
        archive_open_unit_library();
    }
    // Type n with its picture kind (class bits low 3 bits) and base names.
    UnitType& type(int n, uint8_t kind, const char* graphics, const char* second = "") {
        UnitType& t = unit_types[n];
        t = UnitType{};
        t.class_bits = kind;
        std::snprintf(t.graphics, sizeof t.graphics, "%s", graphics);
        std::snprintf(t.turret_graphics, sizeof t.turret_graphics, "%s", second);
        t.strength_max = 10;
        t.figures = 5;
        t.anim_frames = 4;
        return t;
    }
    // Slot `slot` of type `type` on (col, row) at full strength.
    BattleUnit& unit(int slot, int type, int col = 5, int row = 10) {
        BattleUnit& u = battle_units[slot];
        u = BattleUnit{};
        std::snprintf(u.name, sizeof u.name, "Unit %d", slot);
        u.slot_id = uint8_t(slot + 1);
        u.type = uint16_t(type);
        u.col = uint16_t(col);
        u.row = uint16_t(row);
        u.cell = uint16_t(row * map_width + col);
        u.figures = unit_types[type].figures;
        u.strength_max = unit_types[type].strength_max;
        u.strength = u.strength_max;
        u.bg_saved = 1;
        return u;
    }
    std::string error_log() const { return game.read("TARNVALE.ERR"); }
};

} // namespace tvtest
