// The per-map state readers on any file: the first byte chooses the map state
// (even) or the mission state (odd); the rest is the unpacked file, packed into
// the work directory as the game writes it. A mission state that is read brings
// its units back onto a fixed 20 x 40 map.
#include "battle/map_state.h"
#include "battle/state/map_file.h"
#include "platform/buffers.h"
#include "fuzz_map_world.h"
#include "gamedata/saves/saves.h"
#include "gamedata/scripts/level.h"
#include "gamedata/unit_type.h"

#include <cstring>

namespace {

enum { W = 20, H = 40 };

void put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A plain map: one tile, an oak on a row, entry cells, no lists besides.
std::string plain_map() {
    std::string s;
    put32(s, 0);
    put32(s, 1);
    s += char(18);
    put16(s, W);
    put16(s, H);
    s += std::string("TESTSET").append(6, '\0');
    s += std::string("CGA1G").append(3, '\0');
    for (int i = 0; i < W * H; ++i) put16(s, 0);
    put32(s, 1);
    s += std::string("OAK").append(5, '\0');
    for (int i = 0; i < W * H; ++i) put16(s, i / W == 20 ? 0x9001 : 0);
    put32(s, 0), put32(s, 0);
    put32(s, 2), put16(s, 15 * W + 10), put16(s, 25 * W + 8);
    put32(s, 0), put32(s, 0), put32(s, 0), put32(s, 0);
    return s;
}

std::string frame() {
    std::string f;
    put16(f, 1), f += char(0), f += char(4), put32(f, 0), put16(f, 0), f += char(1), f += char(0);
    return f + std::string(4, char(7));
}

void load_map_once() {
    static bool done = false;
    if (done) return;
    done = true;
    std::map<std::string, std::string> pictures = {
        {"CGA1G.DTA", frame()}, {"OAK.DTA", frame()}, {"START.DTA", frame()}, {"CIEL.DTA", frame()}};
    for (char side : {'K', 'L'})
        for (int i = 0; i < MAP_FLAG_PICTURES; ++i) {
            char f[16];
            if (i < 10)
                std::snprintf(f, sizeof f, "F%cA_%04d.DTA", side, i);
            else
                std::snprintf(f, sizeof f, "F%c%c_%04d.DTA", side, 'B' + (i - 10) / 2, (i - 10) % 2);
            pictures[f] = frame();
        }
    fuzzmap::write_archive("TESTSET", pictures);
    fuzzmap::write_archive("COMMON", {{"TESTMAP.DTA", plain_map()}});
    view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
    if (map_read_file("TESTMAP.DTA") != MAP_LOAD_OK) std::abort();
    for (int t = 0; t < UNIT_TYPE_COUNT; ++t) unit_types[t].strength_max = 10;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzmap::start_once();
    load_map_once();
    if (size < 1) return 0;
    bool mission = data[0] & 1;
    if (save_write_file(mission ? "FUZZ.MIS" : "FUZZ.MAP", data + 1, uint32_t(size - 1)) != 0) return 0;
    map_width = W;
    map_height = H;
    map_file_height = H - (data[0] & 2 ? 1 : 0);
    std::memset(battle_units, 0, sizeof battle_units);
    if (!mission) {
        map_apply_map_state("FUZZ");
        return 0;
    }
    campaign_level.turn = uint16_t(data[0] >> 2);
    map_apply_mission_state("FUZZ");
    for (int s = 50; s < 53; ++s) {
        BattleUnit& u = battle_units[s];
        u.type = uint16_t(s - 50 + 36);
        std::snprintf(u.name, sizeof u.name, "Unit %d", s);
        u.cell = uint16_t(10 * W + 3 + s - 50);
        u.slot_id = uint8_t(s + 1);
        map_cells[u.cell].ground_unit = u.slot_id;
    }
    map_restore_mission_units();
    for (int i = 0; i < W * H; ++i) map_cells[i].ground_unit = map_cells[i].air_unit = 0;
    return 0;
}
