// A unit's picture: the keys its loads build, the squad and two-part compositions,
// the packer's rules, and what a missing, oversized or broken record leaves behind.
#include "battleview/unit_keys.h"
#include "battleview/unit_sprites.h"
#include "tests/battleview/sprite_fixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace tvtest;

namespace {

const std::string FIGURE = sprite_frame(block(38, 0, 4, 1, 140)); // one dword on the anchor row

// Where the figures of a composed squad lie: the top-left of each 4-pixel block.
std::set<std::pair<int, int>> figure_places(const BattleUnit& u) {
    Pixels px = sprite_pixels(u.sprite);
    std::set<std::pair<int, int>> at;
    for (const auto& [p, v] : px)
        if (!px.count({p.first - 1, p.second})) at.insert({p.first - 38, p.second});
    return at;
}

uint16_t rows_of(const uint8_t* frame) {
    uint16_t r;
    std::memcpy(&r, frame, 2);
    return r;
}

} // namespace

TEST(UnitSprites, AFullSquadOfFiveStandsOnItsFiveSlots) {
    SpriteWorld w;
    w.type(1, PICTURE_SQUAD, "INFAN");
    w.library({{"INFANF00", FIGURE}});
    BattleUnit& u = w.unit(0, 1);
    EXPECT_GT(unitgfx_load(0, 0), 0);
    const std::set<std::pair<int, int>> want = {{-10, -8}, {8, -8}, {0, 0}, {-9, 8}, {10, 8}};
    EXPECT_EQ(figure_places(u), want);
}

TEST(UnitSprites, SlotsAreDrawnInTheirOrderSoLaterFiguresCoverEarlierOnes) {
    SpriteWorld w;
    w.type(1, PICTURE_SQUAD, "INFAN");
    // 24 pixels wide, each its column number: slot 3 (x -10) and slot 1 (x 8) overlap
    // by six columns on row -8, slot 2 (-9) and slot 4 (10) by five on row 8.
    Pixels wide;
    for (int i = 0; i < 24; ++i) wide[{30 + i, 0}] = uint8_t(130 + i);
    w.library({{"INFANF00", sprite_frame(wide)}});
    BattleUnit& u = w.unit(0, 1);
    ASSERT_GT(unitgfx_load(0, 0), 0);
    Pixels got = sprite_pixels(u.sprite);
    // Column 38 of row -8 is column 18 of slot 3's figure and column 0 of slot 1's:
    // drawn after it, slot 1 shows.
    EXPECT_EQ(got[std::make_pair(38, -8)], 130);
    // Row 8: slot 4 (drawn last) covers slot 2.
    EXPECT_EQ(got[std::make_pair(40, 8)], 130);
}

TEST(UnitSprites, AWeakenedSquadShowsOneFigureMoreThanItsShare) {
    struct Case {
        int figures, strength, maximum;
        size_t shown;
    };
    const Case cases[] = {
        {5, 10, 10, 5}, {5, 9, 10, 5}, // trunc(5 x 9 / 10 + 1) = 5
        {5, 1, 10, 1},                 // trunc(1.5) = 1
        {4, 5, 10, 3},                 // trunc(3)
        {5, 0, 10, 0},                 // nothing: the empty picture
        {3, 7, 0, 3},                  // no maximum: every figure, no division
        {7, 10, 10, 5},                // never more than the five slots
        {5, 20, 10, 5},                // above its maximum
    };
    for (const Case& c : cases) {
        SpriteWorld w;
        w.type(1, PICTURE_SQUAD, "INFAN").figures = uint8_t(c.figures);
        w.library({{"INFANF00", FIGURE}});
        BattleUnit& u = w.unit(0, 1);
        u.strength = uint8_t(c.strength);
        u.strength_max = uint8_t(c.maximum);
        int32_t size = unitgfx_load(0, 0);
        EXPECT_EQ(figure_places(u).size(), c.shown)
            << c.figures << " figures, " << c.strength << " of " << c.maximum;
        if (c.shown == 0) {
            EXPECT_EQ(size, EMPTY_PICTURE_SIZE);
            EXPECT_EQ(rows_of(u.sprite), 1);
        }
    }
}

TEST(UnitSprites, LoadsBuildTheKeysOfTheKindAndState) {
    struct Case {
        const char* what;
        uint8_t kind;
        int shape, facing, animate, frame_before;
        const char* key;
        int frame_after;
    };
    const Case cases[] = {
        {"plain, shape 13, facing 11", PICTURE_PLAIN, 13, 11, 0, 0, "TRUCKC0B", 0},
        {"plain, flat, facing 0", PICTURE_PLAIN, 1, 0, 0, 0, "TRUCK000", 0},
        {"squad at rest, facing 11", PICTURE_SQUAD, 4, 11, 0, 3, "TRUCKF0B", 0},
        {"squad animated to frame 2", PICTURE_SQUAD, 4, 11, 1, 1, "TRUCK02B", 2},
        {"squad animated past its last frame", PICTURE_SQUAD, 1, 5, 1, 3, "TRUCK005", 0},
        {"flying at rest", PICTURE_FLYING, 7, 15, 0, 2, "TRUCKF0F", 0},
        {"flying animated", PICTURE_FLYING, 7, 15, 1, 0, "TRUCK01F", 1},
        {"facing 16 turns back to 0", PICTURE_PLAIN, 2, 16, 0, 0, "TRUCK100", 0},
    };
    for (const Case& c : cases) {
        SpriteWorld w;
        w.type(1, c.kind, "TRUCK");
        w.library({{c.key, FIGURE}});
        BattleUnit& u = w.unit(0, 1);
        map_cells[u.cell].shape = uint8_t(c.shape);
        u.facing = uint8_t(c.facing);
        u.picture_state[1] = uint8_t(c.frame_before);
        u.picture_state[0] = 9;
        EXPECT_GT(unitgfx_load(0, c.animate), 0) << c.what << ": " << w.error_log();
        EXPECT_EQ(u.picture_state[1], c.frame_after) << c.what;
        EXPECT_EQ(u.bg_saved, 0) << c.what << ": the drawn mark is cleared";
        if ((c.kind == PICTURE_SQUAD || c.kind == PICTURE_FLYING) && !c.animate) {
            EXPECT_EQ(u.picture_state[0], 0) << c.what;
        }
    }
}

TEST(UnitSprites, AFacingOf16ResetsBothFacings) {
    SpriteWorld w;
    w.type(1, PICTURE_TWO_PART, "HULLS", "TURRT");
    w.library({{"HULLS000", FIGURE}, {"TURRT000", FIGURE}});
    BattleUnit& u = w.unit(0, 1);
    u.facing = 16;
    u.turret_facing = 9;
    EXPECT_GT(unitgfx_load(0, 0), 0) << w.error_log();
    EXPECT_EQ(u.facing, 0);
    EXPECT_EQ(u.turret_facing, 0);
}

TEST(UnitSprites, NamedLoadsPutTheVariantWhereTheirSchemeSays) {
    struct Case {
        const char* what;
        uint8_t kind;
        const char* base;
        int variant, shape, facing;
        const char* key;
    };
    const Case cases[] = {
        {"plain: slope, then the variant", PICTURE_PLAIN, "xgun1", 27, 3, 7, "XGUN121B"},
        {"a base beginning with S keeps the facing", PICTURE_PLAIN, "sgun1", 27, 3, 7, "SGUN11B7"},
        {"squad: the variant, then the facing", PICTURE_SQUAD, "XINF1", 27, 3, 7, "XINF11B7"},
        {"variant 255", PICTURE_TWO_PART, "XTNK1", 255, 1, 4, "XTNK10FF"},
        {"facing 16 turns back to 0", PICTURE_FLYING, "SPLN1", 5, 1, 16, "SPLN1050"},
    };
    for (const Case& c : cases) {
        SpriteWorld w;
        w.type(1, c.kind, "OWNPC");
        w.library({{c.key, FIGURE}});
        BattleUnit& u = w.unit(0, 1);
        map_cells[u.cell].shape = uint8_t(c.shape);
        u.facing = uint8_t(c.facing);
        EXPECT_GT(unitgfx_load_named(0, c.base, c.variant), 0) << c.what << ": " << w.error_log();
        EXPECT_EQ(u.bg_saved, 0) << c.what;
    }
}

TEST(UnitSprites, TheAlternativeLookShowsTheLastTransformationFrame) {
    SpriteWorld w;
    UnitType& t = w.type(1, PICTURE_PLAIN, "TOWER");
    std::strcpy(t.morph_anim, "STOWR");
    t.morph_frames = 27; // the last frame is 26: digits 1 and A
    w.library({{"STOWR1A5", FIGURE}});
    BattleUnit& u = w.unit(0, 1);
    u.flags |= UNIT_ALT_MODE;
    u.facing = 5;
    map_cells[u.cell].shape = 9; // no slope digit in the alternative look
    EXPECT_GT(unitgfx_load(0, 0), 0) << w.error_log();
}

TEST(UnitSprites, AMissingRecordIsLoggedAndKeepsThePicture) {
    SpriteWorld w;
    w.type(7, PICTURE_PLAIN, "TRUCK");
    w.library({{"TRUCK001", FIGURE}});
    BattleUnit& u = w.unit(0, 7);
    std::memset(u.sprite, 0x5A, 16);
    EXPECT_EQ(unitgfx_load(0, 0), -1);
    EXPECT_EQ(w.error_log(), "Error loading unit graphics file: TRUCK000 (type 7)\r\n");
    EXPECT_EQ(u.sprite[0], 0x5A);
    EXPECT_EQ(u.bg_saved, 1);
}

TEST(UnitSprites, KindsThatLoadNothingGiveZero) {
    for (uint8_t kind : {3, 5, 6, 7}) {
        SpriteWorld w;
        w.type(1, kind, "TRUCK");
        w.library({});
        BattleUnit& u = w.unit(0, 1);
        EXPECT_EQ(unitgfx_load(0, 1), 0) << int(kind);
        EXPECT_EQ(w.error_log(), "") << int(kind);
        EXPECT_EQ(u.bg_saved, 0) << int(kind);
    }
}

TEST(UnitSprites, ASecondPartLiesOverTheBody) {
    SpriteWorld w;
    w.type(1, PICTURE_TWO_PART, "HULLS", "TURRT");
    Pixels body = block(30, -2, 20, 4, 150), turret = block(36, -4, 8, 4, 160);
    w.library({{"HULLS000", sprite_frame(body)}, {"TURRT000", sprite_frame(turret)}});
    BattleUnit& u = w.unit(0, 1);
    ASSERT_GT(unitgfx_load(0, 0), 0) << w.error_log();
    Pixels want = body;
    for (const auto& [p, v] : turret) want[p] = v;
    EXPECT_EQ(sprite_pixels(u.sprite), want);
}

// The composer's slide between two cells: A on the old cell's layout, B on the new
// one's, each ratio rounded to single precision. Slot 1 on shape 1 is (8, -8), on
// shape 6 (9, -2 + 1): 7 rows apart over 10 frames, 0.7f is just below 0.7, so
// after all 10 frames the figure is 6 rows on, not 7.
TEST(UnitSprites, ASlidingSquadMovesByRatiosInSinglePrecision) {
    struct Case {
        uint32_t done, total;
        int shape_now; // shape class - 1 the unit stands on
        int32_t height_delta;
        int x, y;
    };
    const Case cases[] = {
        {10, 10, 0, 0, 8 + 1, -8 + 6}, {5, 10, 0, 0, 8 + 0, -8 + 3}, // floor(5 x 0.1f), floor(5 x 0.7f)
        {5, 10, 0, 18, 8, -5 - 9}, // height: floor(5 x 18 / 10) = 9, raised while not on the new cell
        {5, 10, 5, 18, 8, -5 + 9}, // on the new cell: 9 - 18, so lowered
        {5, 10, 0, -18, 8, -5 + 9},
    };
    for (const Case& c : cases) {
        SpriteWorld w;
        w.type(1, PICTURE_SQUAD, "INFAN").figures = 2; // slots 1 and 2
        w.library({{"INFAN004", FIGURE}});
        BattleUnit& u = w.unit(0, 1);
        u.facing = 4;
        u.picture_state[1] = 3; // the next frame is 0
        map_cells[u.cell].shape = uint8_t(c.shape_now + 1);
        move_from_shape = 0;
        move_to_shape = 5;
        move_frames_total = c.total;
        move_frames_done = c.done;
        move_height_delta = c.height_delta;
        ASSERT_GT(unitgfx_load(0, 1), 0) << w.error_log();
        std::set<std::pair<int, int>> at = figure_places(u);
        // Slot 1 lies right of slot 2 (which starts at x -9).
        auto right = std::max_element(at.begin(), at.end());
        ASSERT_NE(right, at.end());
        EXPECT_EQ(*right, std::make_pair(c.x, c.y))
            << c.done << "/" << c.total << " delta " << c.height_delta;
    }
    move_frames_total = 0;
}

TEST(UnitSprites, AnOversizedCompositionKeepsThePreviousPictureAndLogsTwoLines) {
    SpriteWorld w;
    w.type(1, PICTURE_SQUAD, "INFAN");
    // One pixel in four: every dword a masked pair, 164 bytes a row. One figure is 40
    // rows (6564 bytes); the five slots' x offsets (2, 0, 0, 3 and 2 mod 4) never fill
    // a dword, and they spread over 56 rows: over 7200 bytes.
    Pixels sparse;
    for (int y = -20; y < 20; ++y)
        for (int x = 0; x < 80; x += 4) sparse[{x, y}] = 140;
    std::string figure = sprite_frame(sparse);
    ASSERT_LE(figure.size(), size_t(UNIT_SPRITE_SIZE));
    w.library({{"INFANF0C", figure}});
    BattleUnit& u = w.unit(3, 1);
    u.facing = 12;
    int32_t size = unitgfx_load(3, 0);
    EXPECT_GT(size, UNIT_SPRITE_SIZE);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(u.sprite), figure.size()), figure);
    EXPECT_EQ(w.error_log(), "Too big graphics - " + std::to_string(size) +
                                 " bytes !!!!\r\n[unit: Unit 3,\tsquare: 0, direction: 12]\r\n");
}

TEST(UnitSprites, RecordsTooLargeOrBrokenAreRefused) {
    struct Case {
        const char* what;
        uint8_t kind;
        std::string body, second;
        const char* log;
    };
    std::string big(UNIT_SPRITE_SIZE + 1, '\0');
    std::string second_big(AUX_PICTURE_SIZE + 1, '\0');
    std::string broken = FIGURE;
    broken[4 + 2] = 9; // a row claiming nine opaque dwords it does not have
    const Case cases[] = {
        {"a body over 7200 bytes", PICTURE_PLAIN, big, "",
         "Unit graphics file BIGGS000 unpacks to more than 7200 bytes (type 1)\r\n"},
        {"a second part over 9984 bytes", PICTURE_TWO_PART, FIGURE, second_big,
         "Unit graphics file SECND000 unpacks to more than 9984 bytes (type 1)\r\n"},
        {"rows running past the record", PICTURE_PLAIN, broken, "",
         "Unit graphics file BIGGS000 is damaged (type 1)\r\n"},
    };
    for (const Case& c : cases) {
        SpriteWorld w;
        w.type(1, c.kind, "BIGGS", "SECND");
        std::vector<LibraryRecord> recs = {{"BIGGS000", c.body}};
        if (!c.second.empty()) recs.push_back({"SECND000", c.second});
        w.library(recs);
        BattleUnit& u = w.unit(0, 1);
        std::memset(u.sprite, 0x33, sizeof u.sprite);
        std::memset(aux_picture_buffer, 0x44, sizeof aux_picture_buffer);
        EXPECT_EQ(unitgfx_load(0, 0), -1) << c.what;
        EXPECT_EQ(w.error_log(), c.log) << c.what;
        EXPECT_EQ(aux_picture_buffer[0], 0x44) << c.what;
        if (c.kind == PICTURE_PLAIN) {
            EXPECT_EQ(u.sprite[0], 0x33) << c.what;
        }
    }
}

// The packer against hand-packed rows; "." is transparent, digits are colours.
TEST(UnitSprites, PackingFollowsTheRowRules) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> rows; // composition row, its pixels from column 0
        std::string want;
    };
    auto bytes = [](std::initializer_list<int> b) {
        std::string s;
        for (int v : b) s += char(v);
        return s;
    };
    const Case cases[] = {
        {"nothing drawn: the empty picture", {}, bytes({1, 0, 0, 0, 0, 0, 0, 0})},
        {"one opaque dword on the anchor row",
         {{53, "....1234"}},
         bytes({1, 0, 127, 0, 4, 0, 1, 0, '1', '2', '3', '4'})},
        {"a gap turns the rest of the row into masked pairs",
         {{10, "1234.6"}},
         bytes({1, 0, 84, 0, 0, 0, 1, 1, '1', '2', '3', '4', 0, '6', 0, 0, 0xFF, 0, 0xFF, 0xFF})},
        {"an empty row between two rows",
         {{0, "7"}, {2, "7"}},
         bytes({3, 0, 74, 0, 0, 0, 0, 1, '7', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                0, 0, 0,  0, 0, 0, 0, 1, '7', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        uint8_t picture[COMPOSITION_PITCH * TWO_PART_COMPOSITION_ROWS];
        unitgfx_fill(picture, sizeof picture, COMPOSITION_TRANSPARENT);
        for (const auto& [row, px] : c.rows)
            for (size_t x = 0; x < px.size(); ++x)
                if (px[x] != '.') picture[row * COMPOSITION_PITCH + int(x)] = uint8_t(px[x]);
        uint8_t out[64];
        std::memset(out, 0, sizeof out);
        int32_t n = unitgfx_pack(picture, out, sizeof out);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(n)), c.want) << c.what;
    }
    // A pixel in column 79 takes a dword reaching three bytes past it; columns 80 and
    // on are not packed by themselves.
    uint8_t picture[COMPOSITION_PITCH * TWO_PART_COMPOSITION_ROWS];
    unitgfx_fill(picture, sizeof picture, COMPOSITION_TRANSPARENT);
    picture[79] = 9;
    picture[90] = 9;
    uint8_t out[64];
    ASSERT_EQ(unitgfx_pack(picture, out, sizeof out), 4 + 4 + 8);
    EXPECT_EQ(out[4] | out[5] << 8, 79);
    EXPECT_EQ(out[7], 1);
    // Too little room: the size, nothing written.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(unitgfx_pack(picture, out, 8), 16);
    EXPECT_EQ(out[0], 0xEE);
}

TEST(UnitSprites, BlittingWritesNothingOutsideTheCompositionPicture) {
    // The picture with guard bytes around it; 60-row blocks placed past every edge
    // (a figure's offset is x + 100 y with x between -49 and 49).
    const int rows = SQUAD_COMPOSITION_ROWS, size = COMPOSITION_PITCH * rows, guard = 4096;
    struct Place {
        int y, x;
    };
    auto blit = [&](uint8_t* picture, Place p) {
        std::string f = sprite_frame(block(0, p.y, 80, 60, 7));
        unitgfx_blit_part(picture, rows, reinterpret_cast<const uint8_t*>(f.data()), uint32_t(f.size()), p.x);
    };
    std::vector<uint8_t> buffer(size_t(size + 2 * guard), 0xA5);
    uint8_t* picture = buffer.data() + guard;
    unitgfx_fill(picture, uint32_t(size), COMPOSITION_TRANSPARENT);
    for (Place p : {Place{-127, 0}, Place{100, 0}, Place{0, -45}, Place{0, 45}}) blit(picture, p);
    for (int i = 0; i < guard; ++i) {
        ASSERT_EQ(buffer[size_t(i)], 0xA5) << "before, byte " << i;
        ASSERT_EQ(buffer[size_t(guard + size + i)], 0xA5) << "after, byte " << i;
    }
    // A block pushed 45 columns right keeps columns 45-99 of its rows (53 on), and no
    // pixel wraps onto the next row's columns 0-24.
    std::vector<uint8_t> alone(static_cast<size_t>(size));
    unitgfx_fill(alone.data(), uint32_t(size), COMPOSITION_TRANSPARENT);
    blit(alone.data(), Place{0, 45});
    EXPECT_EQ(alone[54 * COMPOSITION_PITCH + 99], 7);
    EXPECT_EQ(alone[54 * COMPOSITION_PITCH + 10], COMPOSITION_TRANSPARENT);
    EXPECT_EQ(alone[52 * COMPOSITION_PITCH + 75], COMPOSITION_TRANSPARENT);
    // Pushed 45 left, it keeps columns 0-34.
    unitgfx_fill(alone.data(), uint32_t(size), COMPOSITION_TRANSPARENT);
    blit(alone.data(), Place{0, -45});
    EXPECT_EQ(alone[54 * COMPOSITION_PITCH + 0], 7);
    EXPECT_EQ(alone[54 * COMPOSITION_PITCH + 34], 7);
    EXPECT_EQ(alone[53 * COMPOSITION_PITCH + 95], COMPOSITION_TRANSPARENT);
}
