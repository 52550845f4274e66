// The bundled game's bar on the emulated card, for the reference pictures: the COMMON
// archive as the kit built it, the start-up's loaders, the war map's palette as the
// kit writes it, and the bar's buttons where the battle puts them. A picture is
// compared with its PNG in tests/battleview/reference/ (TV_UPDATE_REFERENCE=1 writes
// it anew when the look changes on purpose).
#pragma once
#include "battle/state/bar_link.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battle/units.h"
#include "battleview/bar_present.h"
#include "battleview/bar_state.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "gamedata/ui_link.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "platform/font.h"
#include "platform/screen.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/require.h"
#include "tests/support/png_io.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace bartest {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The war map's 256 colours from the kit's four palette files, each of its own range.
inline std::vector<uint8_t> war_map_palette() {
    tvtest::TempDir out;
    std::string cmd = tvtest::TVKIT_BINARY + " gen warpal --palette " + std::string(TV_SOURCE_DIR) +
                      "/datakit/gfx/warmap_palette.txt --common " + out.path() + " --terrain " + out.path() +
                      " > /dev/null 2>&1";
    std::vector<uint8_t> pal(768, 0);
    if (std::system(cmd.c_str()) != 0) return pal;
    const struct {
        const char* file;
        int first;
    } files[] = {{"MAP.PAL", 0}, {"UNITS.PAL", 128}, {"SYSTEM.PAL", 224}, {"CYCLE.PAL", 240}};
    for (const auto& f : files) {
        std::string bytes = slurp(out.file(f.file));
        for (size_t i = 0; i < bytes.size() && f.first * 3 + i < pal.size(); ++i)
            pal[size_t(f.first) * 3 + i] = uint8_t(bytes[i]);
    }
    return pal;
}

// Compares a picture with its reference, or writes the reference.
inline void expect_reference(const std::string& name, const std::vector<uint8_t>& px, int w, int h) {
    const std::string path = std::string(TV_SOURCE_DIR) + "/tests/battleview/reference/" + name;
    const char* update = std::getenv("TV_UPDATE_REFERENCE");
    if (update && *update == '1') {
        ASSERT_TRUE(pngio::write(path, px, w, h, war_map_palette())) << path;
        return;
    }
    std::vector<uint8_t> want;
    int rw = 0, rh = 0;
    ASSERT_TRUE(pngio::read(path, want, rw, rh))
        << "no reference " << path << "; run with TV_UPDATE_REFERENCE=1";
    ASSERT_EQ(rw, w) << name;
    ASSERT_EQ(rh, h) << name;
    size_t differ = 0;
    for (size_t i = 0; i < want.size(); ++i) differ += want[i] != px[i];
    EXPECT_EQ(differ, 0u) << name << " no longer matches " << path;
}

class BundledBar {
  public:
    tvtest::TempDir dir;
    bool ready = false;

    explicit BundledBar(uint16_t mode = SCREEN_MODE_640) {
        const std::string common = tvtest::BUNDLED_CD + "/DATA/COMMON.FS";
        if (!fs::exists(common)) return;
        fs::create_directories(dir.file("DATA"));
        fs::copy_file(common, dir.file("DATA/COMMON.FS"));
        tvtest::start_screen_host(dir.path());
        archive_close_current();
        if (!tvtest::enter_mode(mode)) return;
        war_map_resolution = mode;
        const uint32_t w = mode == SCREEN_MODE_1024 ? 1024 : mode == SCREEN_MODE_800 ? 800 : 640;
        view_geometry_compute(&view_geometry, w, w * 3 / 4, 1577472);
        if (!load_unit_types()) return;
        startup_run_loaders();
        gamedata_connect_ui();
        if (font_load("FONT_001.FNT") <= 0) return;
        text_shadow = 1;
        std::memset(battle_units, 0, sizeof battle_units);
        std::memset(map_cells, 0, sizeof map_cells);
        map_width = 40;
        map_height = 60;
        map_row_stride = map_width * MAP_CELL_SIZE;
        for (int i = 0; i < map_width * map_height; ++i) map_cells[i].shape = 1, map_cells[i].height = 0x80;
        battle_view = battle_view_defaults();
        panel_load_pictures();
        place_buttons();
        bar_marks = bar_redraw_count = 0;
        battle_stage = 0;
        battle_phase = 0;
        ready = true;
    }
    ~BundledBar() {
        archive_close_current();
        host_stop();
    }

    // The battle's twelve buttons with the labels of a battle's start, all enabled.
    static void place_buttons() {
        const uint16_t at[12][3] = {{413, 29, 2},  {449, 29, 5},  {485, 29, 3},  {534, 29, 7},
                                    {413, 63, 51}, {449, 63, 65}, {485, 63, 6},  {534, 63, 41},
                                    {246, 26, 0},  {282, 26, 1},  {318, 26, 24}, {354, 26, 27}};
        for (int i = 0; i < 12; ++i) {
            ButtonRecord& b = panel_buttons[i];
            b = ButtonRecord{};
            b.x = at[i][0], b.y = at[i][1], b.w = 35, b.h = 29, b.label = at[i][2];
        }
        panel_button_count = 12;
        panel_buttons_dirty = 1;
    }

    // A unit of a bundled type, filled as the set-up fills it, on (col, row).
    static BattleUnit& unit(int slot, int type, int col, int row, const char* name) {
        BattleUnit& u = battle_units[slot];
        u = BattleUnit{};
        u.type = uint16_t(type);
        std::snprintf(u.name, sizeof u.name, "%s", name);
        battle_init_unit_slot(slot, row * map_width + col);
        u.slot_id = uint8_t(slot + 1);
        u.strength = u.strength_max;
        map_cells[row * map_width + col].ground_unit = u.slot_id;
        return u;
    }

    // The bar as the screen shows it after all its parts are put there.
    static std::vector<uint8_t> shown() {
        bar_marks = BAR_MARK_ALL;
        bar_redraw_count = 1;
        panel_redraw_marked();
        std::vector<uint8_t> px(size_t(BAR_WIDTH) * BAR_HEIGHT);
        screen_get_rect(int32_t(view_geometry.panel_x), int32_t(view_geometry.panel_y), BAR_WIDTH, BAR_HEIGHT,
                        px.data());
        return px;
    }
};

} // namespace bartest
