// End-to-end runs of the game program: an installed game directory, the bundled
// CD, an input script on the virtual clock, and what the run left behind (exit
// code, printed text, files, pictures of the screen, the placeholders' trace).
#pragma once
#include "platform/lzw.h"
#include "tests/support/battle_script.h"
#include "tests/support/game_binary.h"
#include "tests/support/game_dir.h"
#include "tests/support/menu_script.h"
#include "tests/support/require.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace e2e {

inline const std::string GAME = tvtest::GAME_BINARY;
inline const std::string CD = tvtest::BUNDLED_CD;
inline const std::string GEN_COMMON = tvtest::BUNDLED_GEN_COMMON;

struct GameResult {
    int code = -1;
    std::string out;
};

// Offsets of the campaign state file (BIG_MAP.SAV, BIG_MAP.CNT).
enum : size_t {
    CAMPAIGN_SIZE = 21165,
    AT_AVAILABILITY = 14520,
    AT_ARMY = 14700,
    AT_COMMANDERS = 17868,
    AT_LEVEL = 18484,
    AT_TERRITORIES = AT_LEVEL + 119,
    TERRITORY_SIZE = 56,
    AT_EVENTS = 20395,
    AT_PLAYER = 20715,
    AT_DIFFICULTY = 21161,
    AT_MONEY = AT_PLAYER + 14,
    AT_PRESTIGE = AT_PLAYER + 4,
};

// A campaign state built byte by byte, as the save files hold it.
struct Campaign {
    std::vector<uint8_t> b = std::vector<uint8_t>(CAMPAIGN_SIZE, 0);
    // A state the save files accept: no officers (command slot and unit -1), army
    // units placed nowhere.
    Campaign(int level = 2) {
        b[AT_LEVEL] = uint8_t(level);
        for (size_t i = 0; i < 14; ++i) {
            int16_t none = -1;
            std::memcpy(&b[AT_COMMANDERS + 44 * i + 40], &none, 2);
            std::memcpy(&b[AT_COMMANDERS + 44 * i + 42], &none, 2);
        }
        for (size_t i = 0; i < 48; ++i) {
            int16_t none = -1;
            std::memcpy(&b[AT_ARMY + 66 * i + 46], &none, 2);
        }
    }
    uint8_t* territory(int t) { return &b[AT_TERRITORIES + TERRITORY_SIZE * size_t(t)]; }
    Campaign& held(int t, bool on = true) {
        territory(t)[0] = uint8_t(on ? territory(t)[0] | 2 : territory(t)[0] & ~2);
        return *this;
    }
    Campaign& mission(int t, const char* name) {
        std::memset(territory(t) + 14, 0, 13);
        std::strncpy(reinterpret_cast<char*>(territory(t) + 14), name, 12);
        return *this;
    }
    Campaign& end_territory(int t) {
        b[AT_LEVEL + 3] = uint8_t(t);
        return *this;
    }
    Campaign& reserve(int t, uint16_t r) {
        std::memcpy(territory(t) + 44, &r, 2);
        return *this;
    }
    Campaign& money(int32_t m) {
        std::memcpy(&b[AT_MONEY], &m, 4);
        return *this;
    }
    // The territories beside territory t, one bit each.
    Campaign& neighbours(int t, uint32_t mask) {
        std::memcpy(territory(t) + 52, &mask, 4);
        return *this;
    }
    // Army slot 0 holds "Marcher Riflemen": type 0, active, at its full strength of 10,
    // on no position.
    Campaign& rifle_unit() {
        uint8_t* unit = &b[AT_ARMY];
        std::memcpy(unit, "Marcher Riflemen", 17);
        uint16_t active = 1;
        std::memcpy(unit + 38, &active, 2);
        unit[42] = unit[43] = 10;
        return *this;
    }
    int32_t money() const {
        int32_t m;
        std::memcpy(&m, &b[AT_MONEY], 4);
        return m;
    }
    int32_t prestige() const {
        int32_t m;
        std::memcpy(&m, &b[AT_PRESTIGE], 4);
        return m;
    }
    bool is_held(int t) { return territory(t)[0] & 2; }
    std::string mission_of(int t) { return reinterpret_cast<const char*>(territory(t) + 14); }
};

// A mission record (MISSION.CNT): name, follow-ups and rewards.
inline std::vector<uint8_t> mission_record(const char* name, const char* ok_mission = "none",
                                           const char* bad_mission = "none", uint16_t ok_money = 0,
                                           uint16_t ok_prestige = 0) {
    std::vector<uint8_t> m(182, 0);
    auto text = [&](size_t at, const char* s) { std::strncpy(reinterpret_cast<char*>(&m[at]), s, 12); };
    text(2, name);
    text(15, ok_mission);
    text(79, bad_mission);
    std::memcpy(&m[75], &ok_prestige, 2);
    std::memcpy(&m[77], &ok_money, 2);
    for (size_t at : {size_t(130), size_t(143), size_t(156), size_t(169)}) text(at, "none");
    return m;
}

constexpr size_t BATTLE_STATE_SIZE = 452707;
constexpr size_t SAVE_STATE_ROOM = 524288; // the largest state a reader takes

inline std::vector<uint8_t> lzw_packed(const std::vector<uint8_t>& plain) {
    std::vector<uint8_t> out(lzw_pack_bound(uint32_t(plain.size())) + 64);
    int32_t n = lzw_pack(plain.data(), out.data(), uint32_t(plain.size()), uint32_t(out.size()));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

struct Game {
    tvtest::TempDir dir;
    tvtest::TempDir pictures;
    std::string script = "wait 100\n";
    std::string env;

    Game() { installed = tvtest::install_bundled_game(dir); }
    bool installed = false;

    std::string work(const std::string& name) const { return "SAVE/WORKDIR/" + name; }
    // The unit library as the installer leaves it on the hard disk, where the battle reads it.
    void install_unit_library() const {
        std::filesystem::copy_file(CD + "/DATA/UNITS.FSU", dir.file("DATA/UNITS.FSU"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The installed main archive with one more entry (or one replaced).
    void add_common_entry(const std::string& name, const std::string& content) const {
        std::map<std::string, std::string> entries = tvtest::fs_entries(dir.read("DATA/COMMON.FS"));
        entries[name] = content;
        dir.write("DATA/COMMON.FS", tvtest::build_fs(entries));
    }
    void write_work(const std::string& name, const std::vector<uint8_t>& plain) const {
        std::vector<uint8_t> p = lzw_packed(plain);
        dir.write(work(name), std::string(p.begin(), p.end()));
    }
    bool read_work(const std::string& name, std::vector<uint8_t>& plain, size_t size) const {
        if (!dir.exists(work(name))) return false;
        std::string packed = dir.read(work(name));
        plain.assign(size + 16, 0);
        int32_t n = lzw_unpack(packed.data(), uint32_t(packed.size()), plain.data(), uint32_t(plain.size()));
        if (n < 0) return false;
        plain.resize(size_t(n));
        return true;
    }
    bool read_campaign(const std::string& name, Campaign& c) const {
        std::vector<uint8_t> b;
        if (!read_work(name, b, CAMPAIGN_SIZE) || b.size() != CAMPAIGN_SIZE) return false;
        c.b = b;
        return true;
    }
    // The four files of a battle left to the menu, for territory 1, and the
    // campaign saved on the way to the menu; the battle's state is one the game wrote
    // (left_battle_state).
    void write_interrupted_battle(const Campaign& c, const std::vector<uint8_t>& mission) const;
    size_t work_file_count() const {
        size_t n = 0;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(dir.file("SAVE/WORKDIR"), ec))
            if (e.is_regular_file()) ++n;
        return n;
    }

    GameResult run(const std::string& args = "") const {
        dir.write("script.txt", script);
        std::string cmd = "cd " + dir.path() + " && TARNVALE_TRACE='C:\\TRACE.TXT' " + env + " " + GAME +
                          " --headless --seed 1 --game-dir " + dir.path() + " --cd-dir " + CD + " --script " +
                          dir.file("script.txt") + " --picture-dir " + pictures.path() + " " + args + " 2>&1";
        tvtest::CommandResult c = tvtest::run_command(cmd);
        GameResult r;
        r.code = c.code;
        r.out = c.out;
        return r;
    }
    // The placeholders' trace, one entry a line.
    std::vector<std::string> trace() const {
        std::vector<std::string> lines;
        std::istringstream in(dir.read("TRACE.TXT"));
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    std::string config() const { return dir.read("TARNVALE.CFG"); }
};

// A run of the input script t.
inline GameResult run_script(Game& g, const tvtest::Timeline& t) {
    g.script = t.text;
    return g.run();
}

// The game program built and the bundled game installed into the run's directory.
#define REQUIRE_INSTALLED(g) TV_REQUIRE(tvtest::have_game() && (g).installed, "the game or its data")

// An RGB picture read from a PNG (8-bit RGB, any filter).
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    uint32_t at(int x, int y) const {
        size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
        return uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
    }
};

inline bool read_png(const std::string& path, Picture& pic) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (in.size() < 8) return false;
    auto be32 = [&](size_t at) {
        return uint32_t(in[at]) << 24 | uint32_t(in[at + 1]) << 16 | uint32_t(in[at + 2]) << 8 | in[at + 3];
    };
    std::vector<uint8_t> z;
    int depth = 0, type = 0;
    for (size_t at = 8; at + 12 <= in.size();) {
        uint32_t n = be32(at);
        if (at + 12 + n > in.size()) return false;
        std::string t(in.begin() + long(at + 4), in.begin() + long(at + 8));
        if (t == "IHDR") {
            pic.w = int(be32(at + 8));
            pic.h = int(be32(at + 12));
            depth = in[at + 16];
            type = in[at + 17];
        }
        if (t == "IDAT") z.insert(z.end(), in.begin() + long(at + 8), in.begin() + long(at + 8 + n));
        at += 12 + n;
    }
    if (depth != 8 || type != 2 || pic.w <= 0 || pic.h <= 0) return false;
    size_t stride = size_t(pic.w) * 3;
    std::vector<uint8_t> raw((stride + 1) * size_t(pic.h));
    uLongf len = uLongf(raw.size());
    if (uncompress(raw.data(), &len, z.data(), uLong(z.size())) != Z_OK || len != raw.size()) return false;
    pic.rgb.assign(stride * size_t(pic.h), 0);
    for (int y = 0; y < pic.h; ++y) {
        const uint8_t* s = &raw[size_t(y) * (stride + 1)];
        uint8_t* d = &pic.rgb[size_t(y) * stride];
        const uint8_t* up = y ? d - stride : nullptr;
        for (size_t x = 0; x < stride; ++x) {
            int a = x >= 3 ? d[x - 3] : 0, b = up ? up[x] : 0, c = (up && x >= 3) ? up[x - 3] : 0;
            int v = s[1 + x];
            switch (s[0]) {
            case 1: v += a; break;
            case 2: v += b; break;
            case 3: v += (a + b) / 2; break;
            case 4: {
                int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                v += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                break;
            }
            default: break;
            }
            d[x] = uint8_t(v);
        }
    }
    return true;
}

// How the host shows an entry of an 8-bit palette: through the 6-bit DAC.
inline uint32_t shown(const std::string& pal, int index) {
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        uint32_t v = uint8_t(pal[size_t(index) * 3 + size_t(k)]) >> 2;
        out = out << 8 | ((v << 2) | (v >> 4));
    }
    return out;
}

// The share of pixels of a screen picture that equal the bundled picture `name`.
inline double match(const Picture& pic, const std::string& name) {
    std::ifstream pf(GEN_COMMON + "/" + name + ".LZ", std::ios::binary);
    std::string px((std::istreambuf_iterator<char>(pf)), std::istreambuf_iterator<char>());
    std::ifstream lf(GEN_COMMON + "/" + name + ".PAL", std::ios::binary);
    std::string pal((std::istreambuf_iterator<char>(lf)), std::istreambuf_iterator<char>());
    if (pic.w != 640 || pic.h != 480 || px.size() != 640u * 480u || pal.size() != 768) return 0.0;
    size_t same = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (pic.at(x, y) == shown(pal, uint8_t(px[size_t(y) * 640 + size_t(x)]))) ++same;
    return double(same) / (640.0 * 480.0);
}

inline const std::string REFERENCE = std::string(TV_SOURCE_DIR) + "/tests/e2e/reference/";

// Compares the run's picture with its reference in dir, or rewrites the reference
// with TV_UPDATE_REFERENCE=1 (look at it before committing it).
inline void expect_reference(const Game& g, const std::string& picture, const std::string& reference,
                             const std::string& dir = REFERENCE) {
    const std::string shot = g.pictures.file(picture + ".png");
    const char* update = std::getenv("TV_UPDATE_REFERENCE");
    if (update && *update == '1') {
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(shot, dir + reference, std::filesystem::copy_options::overwrite_existing);
        return;
    }
    Picture got, want;
    ASSERT_TRUE(read_png(shot, got)) << picture << " was not taken";
    ASSERT_TRUE(read_png(dir + reference, want)) << "no reference; run with TV_UPDATE_REFERENCE=1";
    ASSERT_EQ(got.w, want.w);
    ASSERT_EQ(got.h, want.h);
    size_t differ = 0;
    for (size_t i = 0; i < want.rgb.size(); ++i) differ += want.rgb[i] != got.rgb[i];
    EXPECT_EQ(differ, 0u) << picture << " no longer matches " << reference;
}

// The same for each {picture, reference} pair of a run.
inline void expect_references(const Game& g,
                              std::initializer_list<std::pair<const char*, const char*>> pictures) {
    for (const auto& [picture, reference] : pictures) expect_reference(g, picture, reference);
}

// MAP.CNT as the game writes it for a battle left to the menu: a new campaign's
// first mission (M02_01) entered, its start text closed, its six units deployed and
// the battle left with Esc and yes. Played once for the test program; empty when the
// game or its data is missing.
inline const std::vector<uint8_t>& left_battle_state() {
    static const std::vector<uint8_t> state = [] {
        std::vector<uint8_t> b;
        Game g;
        if (!g.installed || !std::filesystem::exists(CD + "/DATA/UNITS.FSU")) return b;
        g.install_unit_library();
        int chosen = 0;
        tvtest::Timeline t = tvtest::new_game_chosen(&chosen);
        const int deploy_at = tvtest::enter_mission(t, chosen, tvtest::FIRST_MISSION_TERRITORY);
        tvtest::WarMapPoints points;
        const int play = tvtest::deploy(t, deploy_at, "M02_01", 6, points);
        t.key(play, "ESC"); // leave to the menu
        t.key(play + 1000, "Y");
        t.at(play + 5000, "quit");
        g.script = t.text;
        g.run();
        if (!g.read_work("MAP.CNT", b, SAVE_STATE_ROOM)) b.clear();
        return b;
    }();
    return state;
}

// A new campaign's state as the game writes it: the big map of a new game, left by
// the end of the script. Played once for the test program; the state of no campaign
// when the game or its data is missing.
inline const Campaign& new_campaign_state() {
    static const Campaign state = [] {
        Campaign c;
        Game g;
        if (!g.installed) return c;
        g.script = tvtest::MenuScript(true).new_game(1).wait(5000).text();
        g.run();
        g.read_campaign("BIG_MAP.SAV", c);
        return c;
    }();
    return state;
}

inline void Game::write_interrupted_battle(const Campaign& c, const std::vector<uint8_t>& mission) const {
    write_work("BIG_MAP.SAV", c.b);
    write_work("MISSION.CNT", mission);
    write_work("RET_DATA.CNT", {2, 1, 0});
    write_work("MAP.CNT", left_battle_state());
    write_work("BIG_MAP.CNT", c.b);
}

} // namespace e2e
