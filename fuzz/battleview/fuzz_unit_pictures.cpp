// Any bytes as a unit picture record, stored in a unit library under every key that
// a plain, a squad, a two-part and a flying unit load, then loaded and composed. The
// first byte chooses whether the rest is stored packed by the game's packer or as
// the packed record itself, and the squad's strength and the animation. A load that
// succeeds must leave a well-formed picture in the unit's buffer.
#include "battle/state/records.h"
#include "battleview/unit_sprites.h"
#include "gamedata/unit_type.h"
#include "host/dos.h"
#include "platform/archive.h"
#include "platform/lzw.h"
#include "tests/support/test_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    if (!dos_map_drive('C', tvtest::run_temp_dir()) || dos_set_drive('C') != 0) std::abort();
    dos_mkdir("C:\\DATA");
    const struct {
        int type;
        uint8_t kind;
        const char* graphics;
        const char* second;
    } types[] = {{1, 0, "PLAIN", ""}, {2, 2, "SQUAD", ""}, {3, 1, "HULLS", "TURRT"}, {4, 4, "PLANE", ""}};
    for (const auto& t : types) {
        UnitType& u = unit_types[t.type];
        u.class_bits = t.kind;
        std::snprintf(u.graphics, sizeof u.graphics, "%s", t.graphics);
        std::snprintf(u.turret_graphics, sizeof u.turret_graphics, "%s", t.second);
        u.anim_frames = 2;
        u.strength_max = 10;
        u.figures = 5;
    }
    map_width = 10;
    map_height = 10;
    map_row_stride = 10 * MAP_CELL_SIZE;
    for (int i = 0; i < 100; ++i) map_cells[i].shape = 1;
}

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
}

// A library of one record under every key (groups and items in key order).
std::string library(const std::string& record) {
    const char* groups[] = {"HULLS", "PLAIN", "PLANE", "SQUAD", "TURRT"};
    const char* items[] = {"000", "010", "F00"};
    const int n_groups = 5, n_items = 3;
    uint32_t length = 8 + 9 * n_groups + n_groups * (2 + 9 * n_items);
    std::string dir;
    put32(dir, length);
    put32(dir, n_groups);
    for (int g = 0; g < n_groups; ++g) {
        dir += groups[g];
        put32(dir, 8 + 9 * n_groups + uint32_t(g) * (2 + 9 * n_items));
    }
    for (int g = 0; g < n_groups; ++g) {
        dir += char(n_items);
        dir += char(0);
        for (int i = 0; i < n_items; ++i) {
            dir += items[i];
            put32(dir, length);
            dir += char(record.size() & 0xFF);
            dir += char(record.size() >> 8);
        }
    }
    return dir + record;
}

void check_picture(int unit, int32_t result) {
    if (result < 0 || result > UNIT_SPRITE_SIZE) return;
    if (unitgfx_frame_length(battle_units[unit].sprite, UNIT_SPRITE_SIZE) == 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 16384) return 0;
    setup();
    uint8_t mode = data[0];
    std::string record;
    if (mode & 1) {
        record.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        std::vector<char> out(lzw_pack_bound(uint32_t(size - 1)));
        int32_t n = lzw_pack(data + 1, out.data(), uint32_t(size - 1), uint32_t(out.size()));
        if (n < 0) return 0;
        record.assign(out.data(), size_t(n));
    }
    if (record.size() > UNIT_RECORD_MAX) return 0;
    std::string image = library(record);
    int h = dos_open("C:\\DATA\\UNITS.FSU", DOS_OPEN_WRITE);
    if (h < 0) std::abort();
    dos_write(h, image.data(), uint32_t(image.size()));
    dos_close(h);
    archive_close_unit_library();
    archive_clear_unit_cache();
    if (archive_open_unit_library() != 1) return 0;

    int32_t animate = (mode >> 1) & 1;
    for (int unit = 0; unit < 4; ++unit) {
        BattleUnit& u = battle_units[unit];
        std::memset(&u, 0, offsetof(BattleUnit, background_save));
        u.slot_id = uint8_t(unit + 1);
        u.type = uint16_t(unit + 1);
        u.figures = 5;
        u.strength_max = 10;
        u.strength = uint8_t((mode >> 2) % 12);
        u.facing = uint8_t(mode >> 6 ? 16 : 0);
        check_picture(unit, unitgfx_load(unit, animate));
        check_picture(unit, unitgfx_load(unit, 1 - animate));
    }
    check_picture(1, unitgfx_load_named(1, "SQUAD", 0));
    check_picture(0, unitgfx_load_named(0, "PLAIN", 0x10));
    return 0;
}
