// The map loader's file steps on any map file, with pictures the input carries:
// input = u32 length of the map file, the map file, then u16-prefixed pictures used
// for every tile and object name (a masked-run frame), every .ANM and every .PNM.
#include "battle/state/map_file.h"
#include "platform/buffers.h"
#include "fuzz_map_world.h"
#include "gamedata/loaders.h"

namespace {

std::string take(const uint8_t*& p, size_t& left) {
    size_t n = 0;
    if (left >= 2) n = size_t(p[0] | p[1] << 8), p += 2, left -= 2;
    if (n > left) n = left;
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n, left -= n;
    return s;
}

// The names the seeds' maps use: tiles, objects, the loader's own, the animations.
const char* const PICTURE_NAMES[] = {"CGA1G", "CGB2G", "MTAAB", "MTACB", "OAK",   "SOF0_02", "SOF1_02",
                                     "MRB1",  "MRB9",  "MRA0",  "MRA8",  "START", "CIEL"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzmap::start_once();
    special_object_count = 8;
    for (int k = 0; k < WALL_KIND_COUNT; ++k) wall_kinds[k].durability = int16_t(60 + 40 * k);
    view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
    if (size < 4) return 0;
    uint32_t n = data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24;
    const uint8_t* p = data + 4;
    size_t left = size - 4;
    if (n > left) n = uint32_t(left);
    std::string map(reinterpret_cast<const char*>(p), n);
    p += n, left -= n;
    std::string frame = take(p, left), anim = take(p, left), slots = take(p, left);
    std::map<std::string, std::string> pictures;
    for (const char* name : PICTURE_NAMES) pictures[std::string(name) + ".DTA"] = frame;
    for (char side : {'K', 'L'})
        for (int i = 0; i < MAP_FLAG_PICTURES; ++i) {
            char f[16];
            if (i < 10)
                std::snprintf(f, sizeof f, "F%cA_%04d.DTA", side, i);
            else
                std::snprintf(f, sizeof f, "F%c%c_%04d.DTA", side, 'B' + (i - 10) / 2, (i - 10) % 2);
            pictures[f] = frame;
        }
    pictures["RIPPLE.ANM"] = anim;
    pictures["SMOKE.PNM"] = slots;
    fuzzmap::write_archive("TESTSET", pictures);
    fuzzmap::write_archive("COMMON", {{"TESTMAP.DTA", map}, {"SIPKA.PNM", slots}});
    if (map_read_file("TESTMAP.DTA") == MAP_LOAD_OK) map_finish_load();
    return 0;
}
