// A battle in the orders stage for the player's loop: a flat 30 x 60 map seen on a
// 640 x 480 war-map screen, no view attached, the loop state as the battle start
// sets it, and the loop's screens and sounds answered by fakes that log their calls.
//
//   LoopFixture f;
//   BattleUnit& u = f.unit(0, 1, 10, 20);  // the player's unit on (10, 20)
//   f.select(0);
//   f.click_cell(f.cell(12, 20));          // a latched left click on that cell
#pragma once
#include "battle/attack.h"
#include "battle/events.h"
#include "battle/loop/actions.h"
#include "battle/loop/loop_services.h"
#include "battle/loop/loop_state.h"
#include "battle/loop/map_pointer.h"
#include "battle/loop/panel_buttons.h"
#include "battle/loop/unit_groups.h"
#include "battle/move_step.h"
#include "battle/state/bar_link.h"
#include "battle/state/view_geometry.h"
#include "battleview/view_pick.h"
#include "gamedata/loaders.h"
#include "platform/buffers.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/tick.h"
#include "tests/support/battle_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Gives the loop tests a known battle and stands in for the screens, sounds and texts the loop
// asks for. The constructor resets the global state and installs fakes() in loop_services; the
// fakes log to calls and return the answers a test has set, and the destructor puts the real
// services back. For pointer input, click_cell searches for a screen point with point_of, moves
// the pointer there through hover, latches the click and runs the loop's own click handler.
struct LoopFixture : BattleFixture {
    // The fakes are lambdas without captures, made in a static function, so they can reach only
    // static data. It outlives a test, which is why the constructor clears the log and the
    // answers.
    static inline std::vector<std::string> calls;
    static inline int32_t unitinfo_answer = -1;
    static inline int32_t goto_answer = -1;
    static inline int32_t question_answer = 0;
    static inline bool text_present = true;
    static inline std::string last_question;

    LoopFixture() {
        map(30, 60);
        view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
        loop_state_reset();
        battle_stage = STAGE_ORDERS;
        battle_phase = 0;
        selected_group = GROUP_NONE;
        view_overlay_mode = 0;
        status_boxes_shown = 0;
        // With these states at zero no attack, move, turn, landing or take-off left by an earlier
        // test is still under way.
        attack_phase = 0;
        move_anim_state = 0;
        morph_state = 0;
        portal_move_state = 0;
        turn_state = 0;
        ability_requested = 0;
        landing_state = takeoff_state = 0;
        attack_target = -1;
        group_order = {0, 0, 1};
        units_placed = deploy_unit_count = 0;
        panel_subject = {SUBJECT_UNIT, 0};
        chooser = ActionChooser{};
        std::memset(&left_click, 0, sizeof left_click);
        std::memset(&right_click, 0, sizeof right_click);
        // memset takes only an unqualified pointer, hence the cast.
        std::memset(const_cast<uint8_t*>(key_state), 0, sizeof key_state);
        pointer_x = 0;
        pointer_y = 0;
        slow_countdowns[2] = 0;
        battle_tutorial_step = 3;
        battle_tutorial_pending = 1;
        std::memset(other_texts, 0, sizeof other_texts);
        std::strcpy(other_texts[OTHER_TEXT_LEAVING_UNITS], "Leaving:");
        std::strcpy(other_texts[OTHER_TEXT_LOST_UNITS], "Lost:");
        std::strcpy(other_texts[OTHER_TEXT_RETREAT_QUESTION], "Retreat?");
        std::strcpy(other_texts[OTHER_TEXT_NONE_UNITS], "None");
        std::strcpy(other_texts[OTHER_TEXT_GROUP], "Group %d");
        // When this sample is played through the fake sound_play, it is logged as "sound CLICK".
        std::snprintf(sample_names[SAMPLE_CLICK], sizeof sample_names[SAMPLE_CLICK], "CLICK");
        calls.clear();
        unitinfo_answer = goto_answer = -1;
        question_answer = 0;
        text_present = true;
        last_question.clear();
        // The fakes go in before the panel calls, so a service those might use is already answered
        // here.
        loop_services = fakes();
        panel_buttons_start(false);
        panel_buttons_enable_fixed();
    }
    // loop_services is global, so the fakes would otherwise stay in place for tests that do not
    // use this fixture.
    ~LoopFixture() { loop_services = loop_services_defaults(); }

    // Being static, this also serves a test built on another fixture; such a test has to restore
    // loop_services_defaults itself.
    static LoopServices fakes() {
        LoopServices s{};
        s.overview_run = [](int32_t*, int32_t*) -> int32_t {
            calls.push_back("overview");
            return 0;
        };
        s.hud_run_goto_list = []() -> int32_t {
            calls.push_back("goto list");
            return goto_answer;
        };
        s.unitinfo_run_screen = [](int32_t unit) -> int32_t {
            calls.push_back("unit info " + std::to_string(unit));
            return unitinfo_answer;
        };
        s.hud_run_options = [](int32_t*, int32_t*, int32_t*) { calls.push_back("options"); };
        s.hud_show_help = [] { calls.push_back("help"); };
        s.ui_message_box_in_buffer = [](char* text) -> int32_t {
            // The text is copied into a string, so a test can still read it after the caller's
            // buffer has changed.
            last_question = text;
            calls.push_back("question");
            return question_answer;
        };
        s.ui_notice_in_buffer = [](char* text) {
            last_question = text;
            calls.push_back("notice");
        };
        s.archive_load_text = [](const char* name, char* dst, uint32_t capacity) -> int32_t {
            calls.push_back(std::string("text ") + name);
            if (!text_present) {
                dst[0] = 0;
                return 0;
            }
            // The 12 returned is the text's length without its terminator, so dst needs room for
            // 13 bytes to hold it whole. With text_present false the result is an empty text and
            // 0.
            std::snprintf(dst, capacity, "Start again?");
            return 12;
        };
        s.help_load_zones = [](const char* name) { calls.push_back(std::string("zones ") + name); };
        s.sound_play = [](const char* name) { calls.push_back(std::string("sound ") + name); };
        s.sound_play_unit_random = [](int unit, int32_t, int32_t) {
            calls.push_back("select sound " + std::to_string(unit));
        };
        s.sound_play_unit_c = [](int unit, int32_t, int32_t) {
            calls.push_back("ability sound " + std::to_string(unit));
        };
        // The services with empty bodies leave no entry in calls, so called() cannot tell whether
        // they ran.
        s.sound_stop_all_loops = [] {};
        s.music_pause_cd = [] {};
        s.music_resume_cd = [] {};
        s.sound_update_environment = [](int32_t, int32_t) {};
        s.palette_fade_out = [](int32_t) { calls.push_back("fade out"); };
        return s;
    }

    // Compares whole entries, so the unit number or file name must be part of c; neither the order
    // nor the number of calls is checked.
    static bool called(const std::string& c) {
        for (const std::string& s : calls)
            if (s == c) return true;
        return false;
    }

    // Both globals are written together, so that code reading either one sees the same unit.
    void select(int32_t slot) { selected_unit = battle_selected_unit = slot; }

    // A screen point whose cell is `cell` under the current view origin.
    static bool point_of(int32_t cell, int32_t* x, int32_t* y) {
        // The origin is a cell number: row 4, column 2 on the 30 wide map gives 4 * 30 + 2 = 122.
        int32_t origin = view_origin_row * map_width + view_origin_col;
        for (int32_t py = 0; py < int32_t(view_geometry.view_height); ++py)
            for (int32_t px = 0; px < int32_t(view_geometry.view_width); ++px)
                if (view_screen_to_cell(px, py, origin) == cell) {
                    *x = px;
                    *y = py;
                    // The scan goes row by row from the top left, so the point found is the cell's
                    // first pixel in that order, on its edge and not its middle. A cell out of
                    // view gives false and leaves x and y as they were.
                    return true;
                }
        return false;
    }

    // The pointer over the cell and its hover mode computed as the pass does.
    static void hover(int32_t cell) {
        int32_t x = 0, y = 0;
        // ASSERT_TRUE needs a function returning void and leaves only that function, so after a
        // failure the caller still runs on with the old pointer position.
        ASSERT_TRUE(point_of(cell, &x, &y)) << cell;
        pointer_x = uint16_t(x);
        pointer_y = uint16_t(y);
        pointer_update();
    }

    // A latched left click on the cell after the pointer went there; true when the pass ends.
    static bool click_cell(int32_t cell) {
        // The pointer has to move first, because the latch takes its position from it.
        hover(cell);
        latch(left_click, pointer_x, pointer_y);
        int32_t deploy = 0;
        return pointer_left_click(&deploy);
    }

    static void latch(ClickLatch& c, uint16_t x, uint16_t y) {
        // The latch holds its own position, so moving the pointer later does not move the click.
        c.latched = 1;
        c.x = x;
        c.y = y;
    }

    // The screen point of the bar at (x, y) from its corner.
    static void bar_point(int32_t x, int32_t y, uint16_t* sx, uint16_t* sy) {
        *sx = uint16_t(view_geometry.panel_x + x);
        *sy = uint16_t(view_geometry.panel_y + y);
    }
};
