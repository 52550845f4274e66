// The installer's tests: a source tree mapped as the CD (D:) and a hard disk (C:) on
// a headless host with the virtual clock, scripted input through the real keyboard
// handler, and small archives and PCX files built in code.
#pragma once
#include "host/dos.h"
#include "host/host.h"
#include "installer/core/install_assets.h"
#include "installer/core/install_platform.h"
#include "installer/core/install_screen.h"
#include "installer/core/install_tables.h"
#include "installer/core/install_timer.h"
#include "platform/archive.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace insttest {

// A PCX file as the installer reads it: the header fields it looks at, run-length
// rows of the given pixels (each row padded to per_row bytes), the marker, the palette.
struct Pcx {
    int w = 8, h = 4;
    int per_row = -1; // -1: the width
    uint8_t manufacturer = 10, bits = 8, marker = 12;
    std::vector<uint8_t> pixels; // w x h, empty: pixel value (x + y) % 200 + 1
    std::string palette = std::string(768, '\x05');
    std::string bytes() const {
        std::string out(128, '\0');
        out[0] = char(manufacturer);
        out[1] = 5;
        out[2] = 1;
        out[3] = char(bits);
        auto put16 = [&](size_t at, int v) {
            out[at] = char(v & 0xFF);
            out[at + 1] = char((v >> 8) & 0xFF);
        };
        put16(8, w - 1);
        put16(10, h - 1);
        int row = per_row < 0 ? w : per_row;
        put16(66, row);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < row; ++x) {
                uint8_t v = x < w ? pixel(x, y) : 0;
                if (v >= 0xC0) out.push_back(char(0xC1));
                out.push_back(char(v));
            }
        out.push_back(char(marker));
        return out + palette;
    }
    uint8_t pixel(int x, int y) const {
        return pixels.empty() ? uint8_t((x + y) % 200 + 1) : pixels[size_t(y) * size_t(w) + size_t(x)];
    }
};

// A font whose every glyph is 8 pixels wide and 8 high: a text of n characters is
// 10 n - 2 pixels wide (2 pixels between glyphs), 3 more with the drop shadow.
inline std::vector<uint8_t> even_font() {
    std::vector<uint8_t> f = {183};
    for (int k = 0; k < 183; ++k) {
        f.push_back(8);
        f.push_back(8);
        for (int r = 0; r < 8; ++r) f.push_back(0xFF);
    }
    return f;
}

class InstallerTest : public ::testing::Test {
  protected:
    tvtest::TempDir c, cd, aside;
    HostOptions options;

    void SetUp() override {
        options = tvtest::headless_options(c.path(), cd.path());
        install_clear_tables();
    }
    // Starts the host; the script's keys reach the game's keyboard handler.
    void start(const std::string& script = "") {
        if (!script.empty()) {
            aside.write("script.txt", script + "wait 60000\n");
            options.script = aside.file("script.txt");
        }
        host_stop();
        std::string error;
        ASSERT_TRUE(host_start(options, error)) << error;
        archive_close_current();
        install_use_own_archive_reader();
        install_use_plain_palette();
        screen_reset_state();
        key_reset_for_tests();
        pointer_reset_for_tests();
    }
    // The screen and the input handlers as the installer's start-up leaves them.
    void start_screen(const std::string& script = "") {
        start(script);
        ASSERT_EQ(screen_detect_vesa(), 0);
        ASSERT_TRUE(screen_set_mode(0x101));
        ASSERT_EQ(key_install(), 1);
        ASSERT_EQ(pointer_init(), 1);
        static std::vector<uint8_t> font = even_font();
        ASSERT_TRUE(font_init(font.data(), uint32_t(font.size())));
        install_parse_texts("Drives\nRequired\nPath\nQuit\nCancel\nInstall\nYes\nNo\nfree\nbytes\n");
    }
    // The current drive and directory are the source's root, as the installer starts.
    void enter_cd() {
        ASSERT_EQ(dos_set_drive('D'), 0);
        ASSERT_EQ(dos_chdir("D:\\"), 0);
    }
    void TearDown() override {
        install_unhook_timer();
        key_reset_for_tests();
        pointer_reset_for_tests();
        archive_close_current();
        archive_configure(ARCHIVE_MAX_ENTRIES, true);
        font_clear();
        host_stop();
    }
};

} // namespace insttest
