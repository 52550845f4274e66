#include "battle/state/records.h"
#include "battle/state/sound_link.h"
#include "gamedata/unit_type.h"
#include "platform/log.h"
#include "platform/rng.h"
#include "tests/sound/sound_fixture.h"

using namespace soundtest;

namespace {

enum { MAP_W = 100 };

struct TestUnit {
    int32_t cell;
    uint8_t class_bits;
    int type;
};
TestUnit g_units[100];
UnitType g_types[4];
uint8_t g_seen[MAP_W * 100];
uint8_t g_shape[MAP_W * 100];

bool unit_info(int u, SoundUnitInfo* out) {
    if (u < 0 || u >= 100 || g_units[u].type < 0) return false;
    const UnitType& t = g_types[g_units[u].type];
    *out = {g_units[u].cell, g_units[u].class_bits,
            t.engine_sound,  {t.weapon_sounds[0], t.weapon_sounds[1], t.weapon_sounds[2]},
            t.sound_z,       t.sound_s,
            t.sound_h};
    return true;
}
bool cell_info(int32_t c, SoundCellInfo* out) {
    if (c < 0 || c >= MAP_W * 100) return false;
    *out = {g_seen[c], g_shape[c]};
    return true;
}

char a_names[4][4][13];
char m_names[4][3][13];
char h_names[2][3][13];
char o_names[2][2][13];

int32_t cell(int32_t row, int32_t col) {
    return row * MAP_W + col;
}

class Positional : public SoundFixture {
  protected:
    // The listener of view origin (0, 0) on a 640 x 480 view: column 4, row 11.
    const int32_t L = cell(11, 4);

    void start_map() {
        start();
        for (auto& u : g_units) u = {0, 0, -1};
        std::memset(g_types, 0, sizeof g_types);
        std::memset(g_seen, 1, sizeof g_seen);
        std::memset(g_shape, 1, sizeof g_shape);
        std::memset(a_names, 0, sizeof a_names);
        std::memset(m_names, 0, sizeof m_names);
        sound_world.unit_info = unit_info;
        sound_world.cell_info = cell_info;
        sound_world.a_sound_names = a_names;
        sound_world.a_sound_count = 4;
        sound_world.m_sound_names = m_names;
        sound_world.m_sound_count = 4;
        sound_world.h_sound_names = h_names;
        sound_world.h_sound_count = 2;
        sound_world.o_sound_names = o_names;
        sound_world.o_sound_count = 2;
        sound_init_distances(640, 480, MAP_W);
    }
    // The first byte of the sample the last effect handle plays.
    int last_played() {
        int i = (next_effect_sample + SOUND_EFFECT_HANDLES - 1) % SOUND_EFFECT_HANDLES;
        if (host_sample_status(effect_samples[i]) != HOST_SAMPLE_PLAYING) return -1;
        return sound_effect_slots[i][0];
    }
};

} // namespace

TEST_F(Positional, DistancesOfA640PixelView) {
    start_map();
    const SoundDistances& d = sound_distances;
    EXPECT_EQ(d.pan_zone, 2);
    EXPECT_EQ(d.pan_span, 8);
    EXPECT_EQ(d.full_volume, 3);
    EXPECT_EQ(d.audible, 18);
    EXPECT_EQ(d.volume_span, 15);
    EXPECT_EQ(d.discovery, 12);
    EXPECT_EQ(sound_listener_cell(0, 0), L);
}

TEST_F(Positional, PanAndVolumeFromTheListener) {
    start_map();
    struct Case {
        int32_t drow, dcol;
        int ok;
        int32_t pan, volume;
    };
    const Case cases[] = {
        {0, 0, 1, 64, 127},  // on the listener's cell
        {0, 5, 1, 87, 68},   // d = 5, e = 10
        {0, -4, 1, 48, 85},  // to the left: 64 - 2/8 x 63; e = 8
        {19, 0, 0, 0, 0},    // past the audible distance
        {18, 0, 1, 64, 1},   // at it
        {-11, 9, 1, 119, 1}, // far right, at the audible edge
        {2, 1, 1, 64, 127},  // inside the centre zone and full volume
        {0, 2, 1, 64, 118},  // d = 2 is the zone's edge: 64; e = 4
    };
    for (const Case& c : cases) {
        int32_t pan = -1, vol = -1;
        int ok = sound_pan_volume_at(L + c.drow * MAP_W + c.dcol, L, &pan, &vol);
        SCOPED_TRACE(std::to_string(c.drow) + "," + std::to_string(c.dcol));
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(pan, c.pan);
            EXPECT_EQ(vol, c.volume);
        }
    }
    EXPECT_EQ(sound_pan_at(cell(11, 0), L), 48); // d = 4: 64 - 2/8 x 63
    EXPECT_EQ(sound_pan_at(cell(40, 30), L), 127);
}

TEST_F(Positional, KeepLoudestReplacesTheQuietest) {
    start_map();
    for (int i = 0; i < 5; ++i) sound_keep_loudest(i, 64, 10 + i * 10);
    ASSERT_EQ(loudest_count, 5);
    sound_keep_loudest(9, 30, 5); // quieter than all: dropped
    EXPECT_EQ(loudest_count, 5);
    EXPECT_EQ(loudest_sources[0].sample, 0);
    sound_keep_loudest(7, 30, 15); // louder than the quietest (10): it goes, the rest move up
    const int want[] = {1, 2, 3, 4, 7};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(loudest_sources[i].sample, want[i]);
    EXPECT_EQ(loudest_sources[4].volume, 15);
    sound_keep_loudest(3, 1, 100); // already listed: takes the louder
    EXPECT_EQ(loudest_sources[2].volume, 100);
    EXPECT_EQ(loudest_sources[2].pan, 1);
    sound_keep_loudest(3, 2, 50); // quieter: no change
    EXPECT_EQ(loudest_sources[2].volume, 100);

    // All at 127: nothing replaces them.
    loudest_count = 0;
    for (int i = 0; i < 5; ++i) sound_keep_loudest(i, 64, 127);
    sound_keep_loudest(8, 64, 127);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(loudest_sources[i].sample, i);
}

TEST_F(Positional, KeepLoudestDropsAnEquallyQuietSourceAndReplacesTheFirstOfEquals) {
    start_map();
    struct Case {
        int32_t volumes[5]; // of samples 0..4, in that order
        int32_t volume;     // of sample 9, offered last
        int32_t want[5];    // the samples kept, in order
        const char* why;
    };
    const Case cases[] = {
        {{20, 10, 30, 40, 50}, 10, {0, 1, 2, 3, 4}, "as quiet as the quietest: dropped"},
        {{20, 10, 30, 40, 50}, 11, {0, 2, 3, 4, 9}, "one louder: the quietest goes"},
        {{20, 10, 30, 10, 50}, 15, {0, 2, 3, 4, 9}, "two equally quiet: the first of them goes"},
        {{10, 20, 30, 40, 10}, 11, {1, 2, 3, 4, 9}, "the first of equals at the ends"},
        {{127, 127, 127, 127, 126}, 127, {0, 1, 2, 3, 9}, "only a 127 is never replaced"},
    };
    for (const Case& c : cases) {
        loudest_count = 0;
        for (int i = 0; i < 5; ++i) sound_keep_loudest(i, 64, c.volumes[i]);
        sound_keep_loudest(9, 64, c.volume);
        ASSERT_EQ(loudest_count, 5) << c.why;
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(loudest_sources[i].sample, c.want[i]) << c.why << " place " << i;
    }
}

TEST_F(Positional, SourcesAreDiscoveredUpToTheRadius) {
    start_map();
    // The radius of a 640-pixel view is 12; a column counts twice.
    struct Case {
        int32_t drow, dcol;
        bool found;
    };
    const Case cases[] = {{12, 0, true}, {13, 0, false}, {-12, 0, true}, {0, 6, true},
                          {0, 7, false}, {0, -6, true},  {11, 6, true},  {12, 7, false}};
    env_sound_source_count = 0;
    ambience_source_count = 0;
    for (const Case& c : cases) {
        uint16_t at = uint16_t(cell(20 + c.drow, 20 + c.dcol));
        env_sound_sources[env_sound_source_count++] = {at, 0, 0};
        ambience_sources[ambience_source_count++] = {at, 0, 0};
    }
    sound_discover_sources_a(cell(20, 20));
    sound_discover_sources_b(cell(20, 20));
    for (int i = 0; i < env_sound_source_count; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(env_sound_sources[i].flags & 1, c.found ? 1 : 0) << c.drow << "," << c.dcol;
        EXPECT_EQ(ambience_sources[i].flags & 1, c.found ? 1 : 0) << c.drow << "," << c.dcol;
    }
}

TEST_F(Positional, RandomAmbienceHitsElevenTimesIn800) {
    samples["BIRD"] = filled(30, 41);
    samples["FROG"] = filled(30, 42);
    start_map();
    std::strcpy(map_sound_names[3], "BIRD");
    std::strcpy(map_sound_names[4], "FROG");
    ambience_source_count = 2;
    ambience_sources[0] = {uint16_t(L), 3, 1};
    ambience_sources[1] = {uint16_t(L + 1), 4, 1};
    // The generator's step is state x 129 + 0x361962E9; a draw of n is (state >> 16) mod n.
    struct Case {
        uint32_t seed;
        int played; // first byte of the sample heard, -1 none
        const char* why;
    };
    const Case cases[] = {
        {0xC607D197u, 42, "steps to 0x000A0000: 10 of 800 hits; then 0x3B2362E9: 0x3B23 mod 2 = 1, FROG"},
        {0xF5A89216u, 41, "steps to 0x000AFFFF: 10 hits; then 0x3BA46268: 0x3BA4 mod 2 = 0, BIRD"},
        {0x0588D197u, -1, "steps to 0x000B0000: 11 of 800 misses"},
        {0x3927D197u, 42, "steps to 0x032A0000: 810 mod 800 = 10 hits; then 0xCE4362E9: odd, FROG"},
    };
    for (const Case& c : cases) {
        for (int h : effect_samples) host_sample_end(h);
        rng_set_state(c.seed);
        sound_play_random_ambience(0, 0);
        EXPECT_EQ(last_played(), c.played) << c.why;
    }
}

TEST_F(Positional, EnvironmentLoopsFollowTheView) {
    for (int i = 0; i < 7; ++i) samples["ENV" + std::to_string(i)] = filled(2000, char(i + 1));
    start_map();
    for (int i = 0; i < 7; ++i) sound_load_env_sample(("ENV" + std::to_string(i)).c_str());
    ASSERT_EQ(env_sample_count, 7);
    EXPECT_EQ(env_bytes_used, 14000u);
    // Six sources of samples 0..5 at rising distance, and sample 0 again nearer.
    env_sound_source_count = 0;
    for (int i = 0; i < 5; ++i)
        env_sound_sources[env_sound_source_count++] = {uint16_t(L + (i + 3) * MAP_W), uint16_t(i), 0};
    env_sound_sources[env_sound_source_count++] = {uint16_t(L + 13 * MAP_W), 5, 0};
    env_sound_sources[env_sound_source_count++] = {uint16_t(L), 0, 0};
    // Nothing is discovered yet: nothing sounds.
    sound_update_environment(0, 0);
    for (int h : env_loop_samples) EXPECT_EQ(host_sample_status(h), HOST_SAMPLE_DONE);

    sound_discover_sources_a(L);
    for (int i = 0; i < env_sound_source_count; ++i)
        EXPECT_EQ(env_sound_sources[i].flags & 1, (i == 5) ? 0 : 1) << i; // 13 rows is beyond the radius
    env_sound_sources[5].flags = 1;
    sound_update_environment(0, 0);
    // Five loudest: samples 0 (once, at the louder volume 127) .. 4; sample 5 is the quietest.
    int playing = 0, vol_of_0 = -1;
    for (int i = 0; i < 5; ++i) {
        if (host_sample_status(env_loop_samples[i]) == HOST_SAMPLE_PLAYING) ++playing;
        EXPECT_NE(env_loop_slots[i].sample, 5);
        if (env_loop_slots[i].sample == 0) vol_of_0 = host_sample_volume(env_loop_samples[i]);
    }
    EXPECT_EQ(playing, 5);
    EXPECT_EQ(vol_of_0, 127);

    // Move the view a row: the same five stay and keep playing without a restart.
    render(300);
    uint32_t pos[5];
    for (int i = 0; i < 5; ++i) pos[i] = host_sample_position(env_loop_samples[i]);
    ASSERT_GT(pos[0], 0u);
    sound_update_environment(0, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(host_sample_status(env_loop_samples[i]), HOST_SAMPLE_PLAYING);
        EXPECT_EQ(host_sample_position(env_loop_samples[i]), pos[i]) << i;
    }
    // A sixth louder source (sample 6 on the listener) takes the quietest's handle.
    env_sound_sources[env_sound_source_count++] = {uint16_t(L + MAP_W), 6, 1};
    sound_update_environment(0, 1);
    bool has6 = false;
    for (int i = 0; i < 5; ++i) {
        has6 = has6 || env_loop_slots[i].sample == 6;
        EXPECT_NE(env_loop_slots[i].sample, 4) << "the quietest is not heard";
    }
    EXPECT_TRUE(has6);

    sound_stop_all_loops();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(host_sample_status(env_loop_samples[i]), HOST_SAMPLE_DONE);
        EXPECT_EQ(env_loop_slots[i].sample, -1);
    }
    sound_play_env_loop(7, 64, 64); // outside the table: nothing
    for (int i = 0; i < 5; ++i) EXPECT_EQ(env_loop_slots[i].sample, -1);
}

TEST_F(Positional, ANewLoopTakesTheHandleOfOneNoLongerHeard) {
    for (int i = 0; i < 6; ++i) samples["ENV" + std::to_string(i)] = filled(2000, char(i + 1));
    start_map();
    for (int i = 0; i < 6; ++i) sound_load_env_sample(("ENV" + std::to_string(i)).c_str());
    // The source of sample 5 comes first in the table; it is heard only later.
    env_sound_source_count = 0;
    env_sound_sources[env_sound_source_count++] = {uint16_t(L), 5, 0};
    for (int i = 0; i < 5; ++i)
        env_sound_sources[env_sound_source_count++] = {uint16_t(L + (i + 3) * MAP_W), uint16_t(i), 1};
    sound_update_environment(0, 0);
    render(300);
    auto slot_of = [](int sample) {
        for (int i = 0; i < 5; ++i)
            if (env_loop_slots[i].sample == sample) return i;
        return -1;
    };
    uint32_t pos[5];
    for (int k = 0; k < 5; ++k) {
        ASSERT_GE(slot_of(k), 0);
        pos[k] = host_sample_position(env_loop_samples[slot_of(k)]);
        ASSERT_GT(pos[k], 0u);
    }
    // Sample 5 is heard and sample 3 no longer: 5 takes 3's handle, the other four play on.
    int slot3 = slot_of(3);
    env_sound_sources[0].flags = 1;
    env_sound_sources[4].flags = 0;
    sound_update_environment(0, 0);
    EXPECT_EQ(slot_of(5), slot3);
    for (int k : {0, 1, 2, 4}) {
        ASSERT_GE(slot_of(k), 0) << k;
        EXPECT_EQ(host_sample_position(env_loop_samples[slot_of(k)]), pos[k])
            << "sample " << k << " restarted";
    }
}

TEST_F(Positional, EnvironmentAreaLimit) {
    samples["E1"] = filled(100000, 1);
    samples["E2"] = filled(60001, 2);
    samples["E3"] = filled(60000, 3);
    start_map();
    sound_load_env_sample("E1");
    sound_load_env_sample("E2");
    EXPECT_EQ(env_sample_count, 1);
    EXPECT_NE(error_log().find("....too big length of environment samples !!!!"), std::string::npos);
    sound_load_env_sample("MISSING");
    sound_load_env_sample("E3");
    EXPECT_EQ(env_sample_count, 2);
    EXPECT_EQ(env_bytes_used, 160000u);
    EXPECT_EQ(sound_env_area[159999], 3);
}

TEST_F(Positional, WeaponRecordAndName) {
    // Four records, each name a sample whose bytes say record and place.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            samples["W" + std::to_string(r) + std::to_string(k)] = filled(50, char(r * 16 + k + 1));
    start_map();
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            std::strcpy(a_names[r][k], ("W" + std::to_string(r) + std::to_string(k)).c_str());
    g_types[1].weapon_sounds[0] = 1;
    g_types[1].weapon_sounds[1] = 2;
    g_types[1].weapon_sounds[2] = 3;
    g_units[0] = {L, 0, 1};
    struct Case {
        uint8_t target_bits;
        int target; // unit slot or -1
        int kind;
        int want; // record * 16 + name + 1, -1 nothing
    };
    const Case cases[] = {
        {0x00, 5, 1, 1 * 16 + 0 + 1},  // ground target: first record, fire at the shooter
        {0x04, 5, 1, 2 * 16 + 0 + 1},  // flying: second record
        {0x14, 5, 1, 3 * 16 + 0 + 1},  // flying and bit 4: the bit 4 test wins
        {0x10, 5, 2, 3 * 16 + 2 + 1},  // impact: third name
        {0x50, 5, 2, 3 * 16 + 1 + 1},  // impact on bit 6: second name
        {0x00, -1, 2, 1 * 16 + 2 + 1}, // no target unit
        {0x00, 5, 3, 1 * 16 + 3 + 1},  // kind 3: fourth name
        {0x00, 5, 4, -1},              // no such kind
    };
    for (const Case& c : cases) {
        g_units[5] = {L + 1, c.target_bits, 0};
        for (int h : effect_samples) host_sample_end(h);
        sound_play_weapon(0, L + 1, c.target, c.kind, 0, 0);
        EXPECT_EQ(last_played(), c.want) << int(c.target_bits) << " kind " << c.kind;
    }
    // Out of range target cell: nothing.
    for (int h : effect_samples) host_sample_end(h);
    sound_play_weapon(0, L + 30 * MAP_W, -1, 2, 0, 0);
    EXPECT_EQ(last_played(), -1);
    // A record number past the list plays nothing.
    g_types[1].weapon_sounds[0] = 200;
    sound_play_weapon(0, L, -1, 1, 0, 0);
    EXPECT_EQ(last_played(), -1);
    // An empty name plays nothing.
    g_types[1].weapon_sounds[0] = 0;
    a_names[0][0][0] = 0;
    sound_play_weapon(0, L, -1, 1, 0, 0);
    EXPECT_EQ(last_played(), -1);
}

TEST_F(Positional, EngineStartMoveAndItsLimit) {
    std::vector<int16_t> st = {1, 2, 3}, mv = {-7, -8};
    samples["1ESTART"] = pcm16(st);
    samples["1EMOVE"] = pcm16(mv);
    samples["1STOP"] = filled(20, 9);
    samples["BIGSTART"] = filled(20000, 1);
    samples["BIGMOVE"] = filled(14001, 2);
    samples["LONE"] = filled(34001, 2);
    start_map();
    std::strcpy(m_names[0][0], "1ESTART");
    std::strcpy(m_names[0][1], "1EMOVE");
    std::strcpy(m_names[0][2], "1STOP");
    std::strcpy(m_names[1][0], "BIGSTART");
    std::strcpy(m_names[1][1], "BIGMOVE");
    std::strcpy(m_names[1][2], "1STOP");
    std::strcpy(m_names[2][1], "LONE");
    g_types[0].engine_sound = 0;
    g_types[1].engine_sound = 1;
    g_types[2].engine_sound = 2;
    g_units[0] = {L, 0, 0};
    g_units[60] = {L, 0, 1};
    g_units[61] = {L, 0, 2};

    // Start once, then the move part looped: 1 2 3 -7 -8 -7 -8.
    sound_start_engine(0, 0, 0);
    EXPECT_EQ(engine_slope_pitch, 1);
    ASSERT_EQ(host_sample_status(engine_sample), HOST_SAMPLE_PLAYING);
    std::vector<int16_t> out = render(7);
    const int16_t want[] = {1, 2, 3, -7, -8, -7, -8};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[2 * i], want[i]) << i;
    // On a slope the slope-pitch engine runs at 12025 Hz.
    g_shape[L] = 3;
    sound_update_engine(0, 0, 0);
    EXPECT_EQ(host_sample_rate(engine_sample), 12025);
    g_shape[L] = 1;
    sound_update_engine(0, 0, 0);
    EXPECT_EQ(host_sample_rate(engine_sample), 11025);
    sound_play_engine_stop(0, 0, 0);
    EXPECT_EQ(sound_engine_area[0], 9);
    EXPECT_EQ(host_sample_loop_count(engine_sample), 1);

    // Start plus move over 34000: silent, logged, and its stop sample is not played.
    sound_start_engine(60, 0, 0);
    EXPECT_EQ(engine_refused, 1);
    EXPECT_EQ(host_sample_status(engine_sample), HOST_SAMPLE_DONE);
    EXPECT_NE(error_log().find("Too big sample size (start+move)- engine sample number 1"),
              std::string::npos);
    sound_play_engine_stop(60, 0, 0);
    EXPECT_EQ(host_sample_status(engine_sample), HOST_SAMPLE_DONE);

    // A lone move sample over the area.
    sound_start_engine(61, 0, 0);
    EXPECT_EQ(engine_refused, 1);
    EXPECT_NE(error_log().find("Too big sample size (move)- engine sample number 2"), std::string::npos);

    // A stop sample over the area is refused without a line of its own: the engine ends silent.
    std::strcpy(m_names[3][1], "1EMOVE");
    std::strcpy(m_names[3][2], "LONE");
    g_types[3].engine_sound = 3;
    g_units[62] = {L, 0, 3};
    sound_start_engine(62, 0, 0);
    ASSERT_EQ(host_sample_status(engine_sample), HOST_SAMPLE_PLAYING);
    std::string before = error_log();
    sound_play_engine_stop(62, 0, 0);
    EXPECT_EQ(host_sample_status(engine_sample), HOST_SAMPLE_DONE);
    EXPECT_EQ(error_log(), before);

    // The other side's unit on a cell the player does not see: volume 0; out of range: 4.
    g_units[70] = {L, 0, 0};
    g_seen[L] = 0;
    sound_start_engine(70, 0, 0);
    EXPECT_EQ(host_sample_volume(engine_sample), 0);
    g_units[1] = {L + 40 * MAP_W, 0, 0};
    sound_start_engine(1, 0, 0);
    EXPECT_EQ(host_sample_volume(engine_sample), 4);
}

TEST_F(Positional, RandomAmbienceDrawsInOrder) {
    samples["BIRD"] = filled(30, 42);
    start_map();
    std::strcpy(map_sound_names[3], "BIRD");
    ambience_source_count = 1;
    ambience_sources[0] = {uint16_t(L), 3, 1};
    // This state steps to 0x000A0000: the first draw of 800 is 10.
    const uint32_t seed = 0xC607D197u;
    rng_set_state(seed);
    sound_play_random_ambience(0, 0);
    EXPECT_EQ(last_played(), 42) << "the single audible source plays";
    // Exactly two draws were made: 800, then 1.
    rng_set_state(seed);
    rng_below(800);
    rng_below(1);
    uint32_t after_two = rng_get_state();
    rng_set_state(seed);
    sound_play_random_ambience(0, 0);
    EXPECT_EQ(rng_get_state(), after_two);

    // Nothing audible: the second draw is rng_below(0), which leaves the state.
    ambience_sources[0].cell = uint16_t(L + 40 * MAP_W);
    for (int h : effect_samples) host_sample_end(h);
    rng_set_state(seed);
    sound_play_random_ambience(0, 0);
    rng_set_state(seed);
    rng_below(800);
    uint32_t after_one = rng_get_state();
    rng_set_state(seed);
    sound_play_random_ambience(0, 0);
    EXPECT_EQ(rng_get_state(), after_one);
    EXPECT_EQ(last_played(), -1);
}

TEST_F(Positional, LongSampleAndTableSounds) {
    samples["LONG"] = filled(40000, 5);
    samples["HUGE"] = filled(50001, 5);
    samples["WALL"] = filled(10, 77);
    start_map();
    std::strcpy(o_names[1][1], "WALL");
    sound_play_table_sound(1, L, 0, 0, 2);
    EXPECT_EQ(last_played(), 77);
    for (int h : effect_samples) host_sample_end(h);
    sound_play_table_sound(1, L, 0, 0, 3);
    sound_play_table_sound(9, L, 0, 0, 1);
    EXPECT_EQ(last_played(), -1);

    // Out of range it still starts, at pan 64 and volume 0.
    sound_start_long_sample("LONG", L + 50 * MAP_W, 0, 0);
    EXPECT_EQ(long_sample_playing, 1);
    EXPECT_EQ(host_sample_status(special_sample), HOST_SAMPLE_PLAYING);
    EXPECT_EQ(host_sample_volume(special_sample), 0);
    EXPECT_EQ(host_sample_pan(special_sample), 64);
    sound_update_long_sample(L, 0, 0);
    EXPECT_EQ(host_sample_volume(special_sample), 127);
    sound_stop_long_sample();
    EXPECT_EQ(long_sample_playing, 0);
    EXPECT_EQ(host_sample_status(special_sample), HOST_SAMPLE_DONE);
    sound_start_long_sample("HUGE", L, 0, 0);
    EXPECT_EQ(long_sample_playing, 0);
    EXPECT_NE(error_log().find("Too big sample size - sample: HUGE"), std::string::npos);
}

TEST_F(Positional, BattleRecordsThroughTheConnection) {
    samples["BANG"] = filled(20, 33);
    start_map();
    battle_connect_sound();
    EXPECT_EQ(sound_world.menu_loop_area_size, 1267400u);
    std::strcpy(a_names[2][0], "BANG");
    unit_types[7].weapon_sounds[0] = 2;
    battle_units[3].type = 7;
    battle_units[3].cell = uint16_t(L + 1);
    sound_play_weapon(3, L, -1, 1, 0, 0);
    EXPECT_EQ(last_played(), 33);
    battle_units[3].type = 999; // a type outside the table: nothing
    for (int h : effect_samples) host_sample_end(h);
    sound_play_weapon(3, L, -1, 1, 0, 0);
    EXPECT_EQ(last_played(), -1);
    battle_units[3] = BattleUnit{};
    unit_types[7] = UnitType{};
}

TEST_F(Positional, UnitSoundsAndTheRandomOne) {
    samples["HA"] = filled(10, 1);
    samples["HB"] = filled(10, 2);
    samples["ZA"] = filled(10, 3);
    samples["ZB"] = filled(10, 4);
    samples["SC"] = filled(10, 5);
    start_map();
    char z[1][2][13] = {{"ZA", "ZB"}};
    char s1[1][13] = {"SC"};
    std::strcpy(h_names[1][0], "HA");
    std::strcpy(h_names[1][1], "HB");
    sound_world.z_sound_names = z;
    sound_world.z_sound_count = 1;
    sound_world.s_sound_names = s1;
    sound_world.s_sound_count = 1;
    g_types[0].sound_h = 1;
    g_units[2] = {L + 5, 0, 0};
    sound_play_unit_a(2, 0, 0);
    EXPECT_EQ(last_played(), 3);
    sound_play_unit_b(2, 0, 0);
    EXPECT_EQ(last_played(), 4);
    sound_play_unit_c(2, 0, 0);
    EXPECT_EQ(last_played(), 5);
    // The random one: rng_below(2) picks the name; out of range it still plays,
    // at volume 127 and pan 64.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        rng_set_state(seed);
        uint32_t pick = rng_below(2);
        uint32_t after = rng_get_state();
        rng_set_state(seed);
        g_units[2].cell = L + 40 * MAP_W;
        sound_play_unit_random(2, 0, 0);
        EXPECT_EQ(rng_get_state(), after);
        EXPECT_EQ(last_played(), int(pick) + 1) << seed;
        int h = effect_samples[(next_effect_sample + 4) % 5];
        EXPECT_EQ(host_sample_volume(h), 127);
        EXPECT_EQ(host_sample_pan(h), 64);
    }
    g_units[2].cell = L + 5;
    sound_play_unit_random(2, 0, 0);
    EXPECT_EQ(host_sample_pan(effect_samples[(next_effect_sample + 4) % 5]), 87);
}
