// Battle map files built in code, with a graphics archive of plain pictures for every
// name they use, in a headless game directory:
//
//   MapWorld w;                          // clears the battle tables, kinds and state
//   MapFile& f = w.file;                 // 8 x 20 flat cells of tile "CGA1G"
//   f.objects = {"OAK"};
//   f.object_at(3, 10, 0x9000 | 1);
//   ASSERT_EQ(w.load(), MAP_LOAD_OK);    // writes the archives, then map_load
//
// The pictures are one-row frames (tiles and objects), one-frame .ANM and .PNM.
#pragma once
#include "battle/map_load.h"
#include "battle/map_state.h"
#include "battle/state/map_file.h"
#include "battle/state/view_entries.h"
#include "gamedata/loaders.h"
#include "gamedata/saves/saves.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/rng.h"
#include "platform/sound_pos.h"
#include "tests/support/game_dir.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace maptest {

// Low byte first: 0x1234 becomes 34 12. Higher bits are dropped.
inline void put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void put32(std::string& s, uint32_t v) {
    // The low half goes first, so the four bytes are little-endian as a whole.
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}
inline std::string name8(const std::string& n) {
    // Fixed field of eight bytes: longer names are cut and shorter ones filled with zeros. A name
    // of exactly eight letters has no terminator.
    std::string s = n.substr(0, 8);
    s.resize(8, '\0');
    return s;
}

// A masked-run frame of one row of four pixels.
inline std::string plain_frame() {
    std::string f;
    put16(f, 1);
    f += char(0);
    f += char(4);
    put32(f, 0);
    put16(f, 0);
    f += char(1);
    f += char(0);
    f += std::string(4, char(7));
    return f;
}
// Layout is a count byte, a table of 32-bit offsets, then the frames. Offsets count from the start
// of the table, not from the count byte. With two frames of 16 bytes they are 8 and 24.
inline std::string cell_animation(int frames = 1) {
    std::string a(1, char(frames));
    std::string frame = plain_frame();
    for (int i = 0; i < frames; ++i) put32(a, uint32_t(4 * frames + i * frame.size()));
    for (int i = 0; i < frames; ++i) a += frame;
    return a;
}
// A picture animation of run-length frames (.PNM).
inline std::string slot_animation(int frames = 1) {
    std::string a(1, char(frames));
    std::string frame;
    put16(frame, 0), put16(frame, 0), put16(frame, 2);
    frame += char(1);
    // Built from a list of characters because the run starts with a zero byte, which would end a C
    // string at once.
    frame += std::string{char(0), char(2), char(9), char(9), char(0xFF)};
    for (int i = 0; i < frames; ++i) put32(a, uint32_t(4 * frames + i * frame.size()));
    for (int i = 0; i < frames; ++i) a += frame;
    return a;
}

// Describes a map as plain lists that a test can edit, and turns it into the file's bytes and a
// matching set of pictures. Lists left empty still get a count of 0 in the file.
struct MapFile {
    int version = 18;
    int width = 8, height = 20;
    std::string archive = "TESTSET";
    std::vector<std::string> tiles = {"CGA1G"};
    std::vector<uint16_t> cells;
    std::vector<std::string> objects;
    std::vector<uint16_t> words;
    std::vector<std::string> anims;
    std::vector<MapCellAnimPlacement> anim_placements;
    std::vector<std::string> slots;
    std::vector<MapSlotPlacement> slot_placements;
    std::vector<uint16_t> entry, start;
    std::vector<std::string> env, ambience;
    std::vector<MapSoundPlacement> env_sources, ambience_sources;
    std::vector<uint16_t> reinforcement;

    MapFile() { size(8, 20); }
    // Resets all cells and object words to 0, so call it before tile_at and object_at. Setting
    // width or height directly would leave the lists at their old length.
    void size(int w, int h) {
        width = w;
        height = h;
        cells.assign(size_t(w * h), 0);
        words.assign(size_t(w * h), 0);
    }
    // Row by row: (3, 10) on the default width of 8 is index 83. The range isn't checked.
    int cell(int col, int row) const { return row * width + col; }
    void tile_at(int col, int row, int tile, int level = 0) {
        // The tile index takes the low 12 bits and the level the top 4, so tile 3 at level 2 is
        // stored as 0x2003.
        cells[size_t(cell(col, row))] = uint16_t(tile | level << 12);
    }
    void object_at(int col, int row, uint16_t word) { words[size_t(cell(col, row))] = word; }

    // Sections have no tags, so the reader finds them by order and count alone. Changing the order
    // or the width of one field shifts everything after it.
    std::string bytes() const {
        std::string s;
        put32(s, 0);
        put32(s, uint32_t(tiles.size()));
        s += char(version);
        put16(s, uint32_t(width));
        put16(s, uint32_t(height));
        std::string a = archive;
        // The archive name has a fixed field of 13 bytes, unlike the 8 used for picture names.
        a.resize(13, '\0');
        s += a;
        for (const std::string& t : tiles) s += name8(t);
        for (uint16_t c : cells) put16(s, c);
        put32(s, uint32_t(objects.size()));
        for (const std::string& o : objects) s += name8(o);
        for (uint16_t w : words) put16(s, w);
        put32(s, uint32_t(anims.size()));
        for (const std::string& n : anims) s += name8(n);
        // The placement count is written only if there are names. Placements added without a name
        // are therefore left out of the file; the slot and sound sections follow the same rule.
        if (!anims.empty()) {
            put32(s, uint32_t(anim_placements.size()));
            for (const MapCellAnimPlacement& p : anim_placements)
                s.append(reinterpret_cast<const char*>(&p), sizeof p);
        }
        put32(s, uint32_t(slots.size()));
        for (const std::string& n : slots) s += name8(n);
        if (!slots.empty()) {
            put32(s, uint32_t(slot_placements.size()));
            for (const MapSlotPlacement& p : slot_placements)
                s.append(reinterpret_cast<const char*>(&p), sizeof p);
        }
        put32(s, uint32_t(entry.size()));
        for (uint16_t c : entry) put16(s, c);
        put32(s, uint32_t(start.size()));
        for (uint16_t c : start) put16(s, c);
        // Both sound sections share one layout. Comparing the list's address picks the placements
        // that belong to it.
        for (const auto* list : {&env, &ambience}) {
            const auto& sources = list == &env ? env_sources : ambience_sources;
            put32(s, uint32_t(list->size()));
            // Sound names vary in length and end with a zero byte, instead of filling a fixed
            // field.
            for (const std::string& n : *list) s += n + '\0';
            if (!list->empty()) {
                put32(s, uint32_t(sources.size()));
                for (const MapSoundPlacement& p : sources)
                    s.append(reinterpret_cast<const char*>(&p), sizeof p);
            }
        }
        put32(s, uint32_t(reinforcement.size()));
        for (uint16_t c : reinforcement) put16(s, c);
        return s;
    }

    // A plain picture for every name the loader will ask the graphics archive for.
    std::map<std::string, std::string> pictures() const {
        std::map<std::string, std::string> out;
        auto dta = [&](std::string n) { out[n + ".DTA"] = plain_frame(); };
        for (std::string t : tiles) {
            dta(t);
            // An MT tile also gets a second picture whose fourth character has bit 1 set, so a
            // name with 1 there adds one with 3. The loop works on a copy, which leaves the tile
            // list unchanged.
            if (t.rfind("MT", 0) == 0 && t.size() > 3) t[3] = char(t[3] | 2), dta(t);
        }
        for (std::string o : objects) {
            dta(o);
            // An SO object also needs the picture with 1 as its fourth character.
            if (o.rfind("SO", 0) == 0 && o.size() > 3) o[3] = '1', dta(o);
            if (o.rfind("MR", 0) == 0 && o.size() > 3) {
                // The fourth character of an MR name is an upper-case hex digit. Its low three
                // bits plus 8 give the second picture, so 3 leads to B, while A stays A.
                int d = o[3] <= '9' ? o[3] - '0' : o[3] - 'A' + 10;
                o[3] = "0123456789ABCDEF"[(d & 7) + 8];
                dta(o);
            }
        }
        dta("START");
        dta("CIEL");
        for (char side : {'K', 'L'})
            for (int i = 0; i < 34; ++i) {
                // Each side has 34 flag pictures. Numbers 0 to 9 become FKA_0000 to FKA_0009; from
                // 10 on, each letter holds two, from FKB_0000 up to FKM_0001 for number 33.
                char n[16];
                if (i < 10)
                    std::snprintf(n, sizeof n, "F%cA_%04d", side, i);
                else
                    std::snprintf(n, sizeof n, "F%c%c_%04d", side, 'B' + (i - 10) / 2, (i - 10) % 2);
                dta(n);
            }
        for (const std::string& a : anims) out[a + ".ANM"] = cell_animation();
        for (const std::string& p : slots) out[p + ".PNM"] = slot_animation();
        return out;
    }
};

// Owns the game directory and the map to be loaded. Edit file and the picture settings first, then
// call load or load_bytes, which write the archives and start the host before loading.
struct MapWorld {
    tvtest::GameDir game;
    MapFile file;
    std::map<std::string, std::string> extra_pictures; // added to (or replacing) the plain ones
    std::vector<std::string> missing_pictures;
    std::string map_name = "TESTMAP.DTA";
    bool with_arrow = true;

    MapWorld() {
        tvtest::GameDir::clear_tables();
        std::memset(battle_units, 0, sizeof battle_units);
        std::memset(map_cells, 0, sizeof map_cells);
        battle_view = battle_view_defaults();
        campaign_level = CampaignLevel{};
        // Durabilities rise with the kind number (100, 120, 140 for walls), so a loaded value
        // shows which kind it came from.
        for (int k = 0; k < WALL_KIND_COUNT; ++k) wall_kinds[k].durability = int16_t(100 + 20 * k);
        for (int k = 0; k < BRIDGE_KIND_COUNT; ++k) bridge_kinds[k].durability = uint8_t(50 + 10 * k);
        special_object_count = 8;
        for (int k = 0; k < 8; ++k) special_object_kinds[k].durability = uint8_t(30 + k);
        view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
        // A fixed state makes the random choices repeat from run to run.
        rng_set_state(777);
    }

    // Writes COMMON (the map file, SIPKA.PNM) and the graphics archive, then starts the host.
    void write(const std::string& map_bytes) {
        game.common[map_name] = map_bytes;
        if (with_arrow) game.common["SIPKA.PNM"] = slot_animation(3);
        std::map<std::string, std::string> pictures = file.pictures();
        // Replacements are applied before removals, so a name in both lists ends up missing.
        for (const auto& [n, b] : extra_pictures) pictures[n] = b;
        for (const std::string& n : missing_pictures) pictures.erase(n);
        game.dir.write("DATA/" + file.archive + ".FS", tvtest::build_fs(pictures));
        start();
    }
    // The kinds set above stay: the directory is started without clearing the tables.
    void start() {
        // COMMON is rebuilt from game.common at each start, so entries added by a test have to be
        // in place before this.
        game.dir.write("DATA/COMMON.FS", tvtest::build_fs(game.common));
        // Closes the archive left open by an earlier load, so that the next one is opened from the
        // files just written.
        archive_close_current();
        tvtest::start_headless(game.dir.path());
        save_create_directories();
    }
    int load(const std::string& mission = "") {
        write(file.bytes());
        return map_load(map_name.c_str(), mission.c_str());
    }
    int load_bytes(const std::string& bytes) {
        // Only the map bytes are replaced. The archive name and pictures still come from file, so
        // it should match the bytes where the test depends on pictures.
        write(bytes);
        return map_load(map_name.c_str(), "");
    }
};

} // namespace maptest
