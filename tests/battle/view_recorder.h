// A battle view that records what the rules ask of it, one line a call
// ("erase", "load 3 0", "named 3 SANF1 2", "present 1", "notice <text>"), and
// steps and frees the animation slots the way the real view does:
//
//   ViewRecorder v;                     // plugs itself into battle_view
//   ... run the rule ...
//   EXPECT_EQ(v.count("present 1"), 1);
//
// Destroying it plugs the defaults back in.
#pragma once
#include "battle/state/view_entries.h"

#include <algorithm>
#include <string>
#include <vector>

// Fills the global view table with lambdas that either append a line to one shared log or answer
// from a preset value. The lambdas capture nothing, so the log and the answers are static and
// belong to all recorders at once. Keep one recorder alive at a time: a second one empties the
// log, and destroying either puts the defaults back for both. A test runs its rule after
// construction and then queries the log by whole line or by prefix.
struct ViewRecorder {
    static inline std::vector<std::string> calls;
    static inline int32_t slots_freed = 1; // what anim_frees_slots answers
    static inline int32_t top_margin = 0;

    ViewRecorder() {
        // The statics outlive each recorder, so they are reset here; a test that wants other
        // answers must set them after constructing it.
        calls.clear();
        slots_freed = 1;
        top_margin = 0;
        BattleViewEntries& e = battle_view;
        e.unitgfx_load = [](int32_t slot, int32_t animate) -> int32_t {
            say("load " + std::to_string(slot) + " " + std::to_string(animate));
            return 1;
        };
        e.unitgfx_load_named = [](int32_t slot, const char* base, int32_t variant) -> int32_t {
            say("named " + std::to_string(slot) + " " + base + " " + std::to_string(variant));
            return 1;
        };
        e.render_erase_units = [] { say("erase"); };
        e.render_restore_anim_slots = [] { say("restore"); };
        e.render_save_anim_slots_bg = [] { say("save slots"); };
        e.render_save_units_bg = [] { say("save units"); };
        e.render_queue_anim_slots = [](int32_t c, int32_t r) { say(at("queue slots", c, r)); };
        e.render_queue_units = [](int32_t c, int32_t r) { say(at("queue units", c, r)); };
        e.render_draw_sorted = [] { say("draw"); };
        e.render_clear_anim_drawn = [] { say("clear drawn"); };
        // The two middle arguments are left out of the line, so a test cannot tell calls apart by
        // them.
        e.render_highlight_cell = [](int32_t cell, int32_t, int32_t, int32_t mode) {
            say("highlight " + std::to_string(cell) + " " + std::to_string(mode));
        };
        e.render_add_dirty_rect_args = [](int32_t x, int32_t y, int32_t w, int32_t h) {
            say("dirty " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                std::to_string(h));
        };
        // This query and the next log nothing, and they read their static at each call, so a test
        // can change the answer midway.
        e.render_unit_top_margin = [](int32_t) -> int32_t { return top_margin; };
        e.anim_frees_slots = []() -> int32_t { return slots_freed; };
        e.view_mark_units_in_view = [](int32_t c, int32_t r) { say(at("mark view", c, r)); };
        e.panel_present_frame = [](int32_t full) { say("present " + std::to_string(full)); };
        e.panel_redraw_whole_bar = [] { say("bar"); };
        e.view_show_notice = [](const char* text) { say(std::string("notice ") + text); };
    }
    ~ViewRecorder() { battle_view = battle_view_defaults(); }

    static void say(const std::string& s) { calls.push_back(s); }
    static std::string at(const char* what, int32_t c, int32_t r) {
        return std::string(what) + " " + std::to_string(c) + " " + std::to_string(r);
    }
    int count(const std::string& s) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), s));
    }
    // A match must start at position 0. "load 3" also counts "load 30 0"; end the prefix with a
    // space to pin the slot.
    int count_prefix(const std::string& p) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const std::string& c) { return c.rfind(p, 0) == 0; }));
    }
    // The calls that begin with one of the prefixes, in order.
    std::vector<std::string> only(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            for (const char* p : prefixes)
                if (c.rfind(p, 0) == 0) {
                    out.push_back(c);
                    // A call that fits two prefixes is listed once.
                    break;
                }
        return out;
    }
};
