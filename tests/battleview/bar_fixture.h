// The bottom bar's tests: the emulated card in a war-map mode, a COMMON archive of
// the pictures a test gives, the start-up's pictures and texts made in code, a font
// of plain boxes, and a clean bar of one colour with a stripe pattern.
//
//   BarWorld w;                          // 640 x 480, a second display page
//   w.entry("P_TANK.LZ", w.portrait(7)); // then w.write_common()
//   std::vector<uint8_t> want = w.clean();
//   w.text(want, 133, 61, "???", 198);   // what the Part puts there
//   EXPECT_EQ(w.bar(), want);
#pragma once
#include "battle/state/bar_link.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "battle/state/view_geometry.h"
#include "battleview/bar_state.h"
#include "gamedata/config.h"
#include "gamedata/loaders.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "platform/screen.h"
#include "tests/support/archive_builder.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/ui_fixture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bartest {

enum : uint8_t { CLEAN = 5, CLEAN_STRIPE = 6 };

inline std::string plain(int w, int h, uint8_t colour) {
    return std::string(size_t(w * h), char(colour));
}

class BarWorld {
  public:
    tvtest::TempDir dir;
    std::map<std::string, std::string> entries; // COMMON's entries as plain bytes

    explicit BarWorld(uint16_t mode = SCREEN_MODE_640, uint32_t video_kb = 2048) {
        tvtest::start_screen_host(dir.path(), video_kb);
        EXPECT_TRUE(tvtest::enter_mode(mode));
        war_map_resolution = mode;
        const int32_t w = mode == SCREEN_MODE_1024 ? 1024 : mode == SCREEN_MODE_800 ? 800 : 640;
        view_geometry_compute(&view_geometry, uint32_t(w), uint32_t(w * 3 / 4), WORK_BUFFER_SIZE);
        std::memset(battle_units, 0, sizeof battle_units);
        std::memset(map_cells, 0, sizeof map_cells);
        std::memset(unit_types, 0, sizeof unit_types);
        map_width = 30;
        map_height = 60;
        map_row_stride = map_width * MAP_CELL_SIZE;
        for (int i = 0; i < map_width * map_height; ++i) map_cells[i].shape = 1, map_cells[i].height = 0x80;
        uitest::load_test_font();
        text_shadow = 1;
        for (int n = 0; n < OTHER_TEXT_SLOTS; ++n) std::snprintf(other_texts[n], OTHER_TEXT_MAX, "T%d", n);
        std::snprintf(display_texts[0], DISPLAY_TEXT_SIZE, "Targets");
        std::snprintf(display_texts[1], DISPLAY_TEXT_SIZE, "Range");
        picture(PIC_ULED_ON, plain(4, 4, 40));
        picture(PIC_ULED_OFF, plain(4, 4, 41));
        picture(PIC_ZLED_ON, plain(4, 4, 42));
        picture(PIC_LEV_GFK, plain(9, 9, 43));
        picture(PIC_LISTA_0B, tvtest::packed(plain(BAR_PLATE_WIDTH, BAR_PLATE_HEIGHT, 44)));
        std::string clean_bar(BAR_SIZE, char(CLEAN));
        for (int y = 0; y < BAR_HEIGHT; y += 3)
            for (int x = 0; x < BAR_WIDTH; ++x) clean_bar[size_t(y * BAR_WIDTH + x)] = char(CLEAN_STRIPE);
        picture(PIC_LISTA_0, clean_bar);
        picture(PIC_PARALIZ, uitest::block_picture(10, 10, 45));
        picture(PIC_MRAZIK, uitest::block_picture(10, 10, 46));
        write_common();
        panel_load_pictures();
        bar_marks = bar_redraw_count = 0;
        battle_stage = 0;
        battle_phase = 0;
        overlay_changed = 0;
        view_overlay_mode = 0;
        selected_group = -1;
        panel_button_count = 0;
        panel_buttons_dirty = 0;
        view_shake_rows = 0;
        battle_view = battle_view_defaults();
    }
    ~BarWorld() {
        for (auto& p : interface_pictures) p.data = nullptr, p.size = 0;
        archive_close_current();
        host_stop();
    }

    // A start-up picture made in code (kept for the test's length).
    void picture(InterfacePictureId id, const std::string& bytes) {
        kept[id] = bytes;
        interface_pictures[id].data = reinterpret_cast<uint8_t*>(kept[id].data());
        interface_pictures[id].size = int32_t(kept[id].size());
    }
    void entry(const std::string& name, const std::string& bytes) { entries[name] = bytes; }
    // The archive from the entries, .LZ ones packed.
    void write_common() {
        tvtest::FsFiles files;
        for (const auto& [name, bytes] : entries) {
            bool lz = name.size() > 3 && name.compare(name.size() - 3, 3, ".LZ") == 0;
            files.push_back({name, lz ? tvtest::packed(bytes) : bytes});
        }
        dir.write("DATA/COMMON.FS", tvtest::fs_image(files));
        archive_close_current();
    }

    // The bar and what a test expects of it.
    static std::vector<uint8_t> bar() { return std::vector<uint8_t>(bar_picture, bar_picture + BAR_SIZE); }
    static std::vector<uint8_t> clean() {
        return std::vector<uint8_t>(bar_background, bar_background + BAR_SIZE);
    }
    static void text(std::vector<uint8_t>& pic, int x, int y, const char* s, uint8_t colour,
                     int centred = 0) {
        picture_register_buffer(pic.data(), BAR_WIDTH, BAR_HEIGHT);
        if (centred)
            text_draw_centred(s, pic.data() + y * BAR_WIDTH + x, centred, BAR_WIDTH, colour);
        else
            text_draw(s, pic.data() + y * BAR_WIDTH + x, BAR_WIDTH, colour);
        picture_unregister_buffer(pic.data());
    }
    static void box(std::vector<uint8_t>& pic, int x, int y, int w, int h, uint8_t colour) {
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c) pic[size_t(r * BAR_WIDTH + c)] = colour;
    }
    // The pixels of a rectangle of the bar of one colour, and those of another.
    static int count(const std::vector<uint8_t>& pic, int x, int y, int w, int h, uint8_t colour) {
        int n = 0;
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c) n += pic[size_t(r * BAR_WIDTH + c)] == colour;
        return n;
    }
    // Where two pictures differ, for a failure's message.
    static std::string first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i])
                return "(" + std::to_string(i % BAR_WIDTH) + ", " + std::to_string(i / BAR_WIDTH) +
                       "): " + std::to_string(a[i]) + " not " + std::to_string(b[i]);
        return "none";
    }

    // A unit in a slot, of a type with plain values.
    BattleUnit& unit(int slot, int type = 1) {
        UnitType& t = unit_types[type];
        std::memcpy(t.graphics, "TANKS", 6);
        t.exp_t1 = 100;
        t.exp_t2 = 1000;
        BattleUnit& u = battle_units[slot];
        u = BattleUnit{};
        u.slot_id = uint8_t(slot + 1);
        u.type = uint16_t(type);
        std::snprintf(u.name, sizeof u.name, "Unit %d", slot);
        u.strength_max = u.strength = 10;
        u.ap_max = u.ap = 12;
        u.ap_attack = 4;
        u.morale = 50;
        u.attack[0] = 11;
        u.attack[1] = 12;
        u.attack[2] = 13;
        u.defence = 14;
        u.class_bits = 0x10;
        return u;
    }

  private:
    std::map<int, std::string> kept;
};

} // namespace bartest
