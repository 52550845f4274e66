// Shared set-up of the widget tests: a headless host on a temporary game directory,
// the tick routine on the host timer, a small font built in code, and input events
// injected at chosen timer calls while a widget waits.
#pragma once
#include "host/host.h"
#include "host/timer.h"
#include "platform/archive.h"
#include "platform/font.h"
#include "platform/tick.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/sound.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/test_host.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace uitest {

// A font whose glyph for character c is `width_of(c)` wide and 8 high, every pixel set.
inline int32_t width_of(int32_t c) {
    return 3 + c % 4;
}
inline std::vector<uint8_t> make_font(int32_t glyphs = 183, int32_t height = 8) {
    std::vector<uint8_t> f;
    f.push_back(uint8_t(glyphs));
    for (int32_t k = 0; k < glyphs; ++k) {
        int32_t w = width_of(32 + k);
        f.push_back(uint8_t(w));
        f.push_back(uint8_t(height));
        int32_t stride = (w + 7) / 8;
        for (int32_t r = 0; r < height; ++r)
            for (int32_t b = 0; b < stride; ++b)
                f.push_back(uint8_t(0xFF << (8 - (w - b * 8 > 8 ? 8 : w - b * 8))));
    }
    return f;
}
inline void load_test_font() {
    static std::vector<uint8_t> font = make_font();
    ASSERT_TRUE(font_init(font.data(), uint32_t(font.size())));
}

struct Event {
    uint32_t at; // timer call (1/600 s) counted from arm()
    std::function<void()> fn;
};
inline std::vector<Event>& events() {
    static std::vector<Event> e;
    return e;
}
inline uint32_t& calls() {
    static uint32_t c;
    return c;
}
inline void injector(uint32_t) {
    uint32_t now = ++calls();
    for (auto& e : events())
        if (e.fn && e.at == now) {
            auto fn = e.fn;
            e.fn = nullptr;
            fn();
        }
}
// Game ticks are every seventh timer call.
inline void at_tick(uint32_t game_tick, std::function<void()> fn) {
    events().push_back({game_tick * 7 + 1, fn});
}
inline void key_at(uint32_t game_tick, std::vector<uint8_t> bytes) {
    at_tick(game_tick, [bytes] {
        for (uint8_t b : bytes) key_queue_push(b);
    });
}
inline void click_at(uint32_t game_tick, bool left, int32_t x, int32_t y) {
    at_tick(game_tick, [=] {
        ClickLatch& l = left ? left_click : right_click;
        l.x = uint16_t(x);
        l.y = uint16_t(y);
        l.latched = 1;
    });
}

// A run-length picture (the game's .ICO and .BTN pictures): a w x h block of one
// colour at (0, 0).
inline std::string block_picture(int w, int h, uint8_t colour) {
    std::string f;
    for (int v : {0, 0, w}) f += char(v & 0xFF), f += char(v >> 8);
    f += char(h);
    for (int y = 0; y < h; ++y) {
        f += char(0);
        f += char(w);
        f += std::string(size_t(w), char(colour));
        f += char(0xFF);
    }
    return f;
}

// The tick routine and the injector on the host's timer at 600 Hz, counted from now,
// with no input waiting; and both taken off again.
inline void start_scripted_input() {
    tick_reset();
    host_timer_release_all();
    for (HostTimerCallback callback : {tick_callback, injector}) {
        int h = host_timer_register(callback);
        host_timer_set_frequency(h, 600);
        host_timer_start(h);
    }
    events().clear();
    calls() = 0;
    key_queue_clear();
    left_click.latched = 0;
    right_click.latched = 0;
}
inline void stop_scripted_input() {
    host_timer_release_all();
    events().clear();
}

class UiTest : public ::testing::Test {
  protected:
    tvtest::TempDir dir;
    void SetUp() override {
        tvtest::start_screen_host(dir.path());
        ASSERT_TRUE(tvtest::enter_mode(0x101));
        archive_close_current();
        start_scripted_input();
        text_shadow = TEXT_SHADOW_DROP;
        load_test_font();
    }
    void TearDown() override {
        archive_close_current();
        stop_scripted_input();
        host_stop();
    }
};

} // namespace uitest
