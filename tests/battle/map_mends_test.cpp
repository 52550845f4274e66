// Map files and pictures that break the format or the tables' limits give result 6,
// with nothing read or written outside (the sanitizer build runs these too).
#include "map_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using maptest::MapFile;
using maptest::MapWorld;

namespace {

// A map that uses every part of the file, so that each row breaks one check.
MapFile full_map() {
    // The default size of 8 by 20 gives cells 0 to 159, so the cells 40 to 44 used here are valid
    // and 160 is the first one outside. Most lists hold a single entry, which makes 1 the first
    // number past their names.
    MapFile f;
    f.tiles = {"CGA1G", "MTAAB"};
    f.objects = {"OAK", "SOF0_02", "MRB1"};
    f.object_at(1, 10, 0x9001);
    f.anims = {"RIPPLE"};
    f.anim_placements = {{0, 1, 0, 2, 3, 0}};
    f.slots = {"SMOKE"};
    f.slot_placements = {{0, 1, 0, 2, 3, 0, 0, 0}};
    f.entry = {40};
    f.start = {41};
    f.env = {"8RIVER"};
    f.env_sources = {{42, 0}};
    f.ambience = {"8CROW"};
    f.ambience_sources = {{43, 0}};
    f.reinforcement = {44};
    return f;
}

struct Row {
    // Printed when the row fails, since all rows share the same two checks.
    const char* what;
    // Edits the description before it is turned into bytes, for faults that a map description can
    // express. It is null in rows that damage the bytes or a picture.
    std::function<void(MapFile&)> change;
    std::function<void(MapWorld&, std::string&)> bytes = nullptr; // a change of the written file or pictures
};

// Writes the lowest byte first, as the file stores its numbers: 1025 becomes 01 04 00 00. The
// string must already reach four bytes past the given position, since nothing is appended.
void set32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
}

TEST(MapMends, EachBrokenRuleGivesResult6) {
    std::string wide_row = maptest::plain_frame();
    wide_row[8] = char(0x96), wide_row[9] = char(0x03); // x skip 918 and four pixels: 922 bytes
    // The cut falls right behind bytes 8 and 9, the x skip of the row, so the row announces pixels
    // that the entry does not hold.
    std::string short_frame = maptest::plain_frame().substr(0, 10);
    std::string bad_anim = maptest::cell_animation();
    // The first offset stands at byte 1, behind the one-byte frame count.
    set32(bad_anim, 1, 5000); // an offset past the entry
    std::string bad_slot = maptest::slot_animation();
    // The index skips the count byte and one four-byte offset, which leads to byte 6 of the frame.
    bad_slot[1 + 4 + 6] = char(200); // more rows than the frame holds
    // Rows that test a limit go just past it where they can, as with 1025 tiles or 124 * 125 =
    // 15500 cells. The cut inside the cells falls after 26 bytes of header, two tile names of 8
    // bytes and 100 bytes of cell data. Object 76 is the first past the pictures: 3 names, 2
    // markers, 68 flags and 2 loaded variants make 75.
    const Row rows[] = {
        {"the file is cut inside its header", nullptr, [](MapWorld&, std::string& b) { b.resize(20); }},
        {"the archive name has no NUL", nullptr,
         [](MapWorld&, std::string& b) { b.replace(13, 13, "ABCDEFGHIJKLM"); }},
        {"the archive name leads elsewhere", [](MapFile& f) { f.archive = "..\\X"; }},
        {"more than 1024 tiles", nullptr, [](MapWorld&, std::string& b) { set32(b, 4, 1025); }},
        {"no width", [](MapFile& f) { f.size(0, 20); }},
        {"no height", [](MapFile& f) { f.size(8, 0); }},
        {"more than 15400 cells", [](MapFile& f) { f.size(124, 125); }},
        {"the file ends inside the cells", nullptr,
         [](MapWorld&, std::string& b) { b.resize(26 + 16 + 100); }},
        {"a tile number past the names", [](MapFile& f) { f.tile_at(2, 2, 2); }},
        {"height level 5", [](MapFile& f) { f.tile_at(2, 2, 0, 5); }},
        {"a shape letter past M", [](MapFile& f) { f.tiles[0] = "CGN1G"; }},
        {"a cost class digit 4", [](MapFile& f) { f.tiles[0] = "CGA4G"; }},
        {"a bridge kind letter E", [](MapFile& f) { f.tiles[1] = "MTAAE"; }},
        {"a special object kind past its table", [](MapFile& f) { f.objects[1] = "SOF0_09"; }},
        {"wall kind digit 4", [](MapFile& f) { f.objects[2] = "MRB4"; }},
        {"wall kind digit C", [](MapFile& f) { f.objects[2] = "MRBC"; }},
        {"41 wall pieces",
         [](MapFile& f) {
             // The names run from MRA0X to MRK0X, all different and with kind digits 0 to 3, which
             // are valid. Only their number can make the load fail.
             for (int i = 0; i < 41; ++i)
                 f.objects.push_back("MR" + std::string(1, char('A' + i / 4)) + char('0' + i % 4) + "X");
         }},
        {"more than 1024 object pictures",
         [](MapFile& f) {
             // With the three names already there this makes 963, which is still below 1024. The 2
             // markers and 68 flag pictures carry the total to 1033, so the limit has to count
             // them as well.
             for (int i = 0; i < 960; ++i) f.objects.push_back("T" + std::to_string(i));
         }},
        {"an object word past the pictures", [](MapFile& f) { f.object_at(2, 2, 0x9000 | 76); }},
        {"201 cell animation names", [](MapFile& f) { f.anims.resize(201, "RIPPLE"); }},
        {"201 cell animations", [](MapFile& f) { f.anim_placements.resize(201, f.anim_placements[0]); }},
        {"an animation number past the names", [](MapFile& f) { f.anim_placements[0].animation = 1; }},
        {"a cell animation outside the map", [](MapFile& f) { f.anim_placements[0].col = 8; }},
        {"40 free animation pictures", [](MapFile& f) { f.slots.resize(40, "SMOKE"); }},
        {"40 free animations", [](MapFile& f) { f.slot_placements.resize(40, f.slot_placements[0]); }},
        {"a slot picture past the names", [](MapFile& f) { f.slot_placements[0].picture = 1; }},
        {"a free animation outside the map", [](MapFile& f) { f.slot_placements[0].row = 20; }},
        {"21 group entry cells", [](MapFile& f) { f.entry.resize(21, 40); }},
        {"an entry cell outside the map", [](MapFile& f) { f.entry[0] = 160; }},
        {"a start square outside the map", [](MapFile& f) { f.start[0] = 160; }},
        {"more start squares than cells", [](MapFile& f) { f.start.resize(161, 41); }},
        {"a sample name of 13 characters", [](MapFile& f) { f.env[0] = "8RIVERRIVERRR"; }},
        {"201 environment sources", [](MapFile& f) { f.env_sources.resize(201, f.env_sources[0]); }},
        {"an environment sample number past the names", [](MapFile& f) { f.env_sources[0].number = 1; }},
        {"an environment source outside the map", [](MapFile& f) { f.env_sources[0].cell = 160; }},
        {"257 ambience names", [](MapFile& f) { f.ambience.resize(257, "8CROW"); }},
        {"201 ambience sources", [](MapFile& f) { f.ambience_sources.resize(201, f.ambience_sources[0]); }},
        {"an ambience name number past the names", [](MapFile& f) { f.ambience_sources[0].number = 1; }},
        {"5 reinforcement cells", [](MapFile& f) { f.reinforcement.resize(5, 44); }},
        {"a reinforcement cell outside the map", [](MapFile& f) { f.reinforcement[0] = 160; }},
        {"the file ends inside the last list", nullptr,
         [](MapWorld&, std::string& b) { b.resize(b.size() - 1); }},
        {"the file is larger than the view buffer", nullptr,
         [](MapWorld&, std::string& b) { b.resize(WORK_BUFFER_SIZE + 1); }},
        {"a tile row wider than 920 bytes", nullptr,
         [wide_row](MapWorld& w, std::string&) { w.extra_pictures["CGA1G.DTA"] = wide_row; }},
        {"an object's rows run past its entry", nullptr,
         [short_frame](MapWorld& w, std::string&) { w.extra_pictures["OAK.DTA"] = short_frame; }},
        {"a picture larger than the picture store", nullptr,
         [](MapWorld& w, std::string&) {
             w.extra_pictures["OAK.DTA"] = std::string(MAP_PICTURE_STORE_SIZE, '\0');
         }},
        {"a cell animation offset past its entry", nullptr,
         [bad_anim](MapWorld& w, std::string&) { w.extra_pictures["RIPPLE.ANM"] = bad_anim; }},
        {"a free animation frame past its entry", nullptr,
         [bad_slot](MapWorld& w, std::string&) { w.extra_pictures["SMOKE.PNM"] = bad_slot; }},
    };
    for (const Row& r : rows) {
        // Each row gets its own world and its own copy of the full map, so no damage carries over
        // to the next row.
        MapWorld w;
        MapFile f = full_map();
        // The order matters: the description is changed before it is written out and the bytes
        // after that, or a byte change would be lost.
        if (r.change) r.change(f);
        w.file = f;
        std::string bytes = f.bytes();
        if (r.bytes) r.bytes(w, bytes);
        // A count that is not zero is planted first, so that the 0 expected below must come from
        // this load and cannot be left over from an earlier one.
        cell_anim_count = 7;
        EXPECT_EQ(w.load_bytes(bytes), MAP_LOAD_MALFORMED) << r.what;
        EXPECT_EQ(cell_anim_count, 0) << r.what << ": nothing partly loaded is left";
    }
    // The control for the whole table: since the unchanged map loads, each result 6 above comes
    // from the one thing its row changed.
    MapWorld sound;
    sound.file = full_map();
    EXPECT_EQ(sound.load(), MAP_LOAD_OK) << "the unbroken map loads";
}

TEST(MapMends, ResultSixHasItsLine) {
    // The texts are compared in full, including the arrow in front and the newline at the end.
    EXPECT_STREQ(map_load_error_text(MAP_LOAD_MALFORMED), "-> Generating map - unknown error.\n");
    EXPECT_STREQ(map_load_error_text(MAP_LOAD_NO_SLOT_PICTURE), "-> Cannot find file with panimation.\n");
}

} // namespace
