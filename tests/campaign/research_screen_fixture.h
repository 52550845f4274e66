// What the research and info screens' tests share: a strategic screen stepped pass by
// pass on the headless host, the research records and the campaign's emptied, the
// list's section headings "Heading <n>", an end of turn with nothing to show, a
// territory whose production pays for research, and clicks on the screen and on the
// rows of the frame's list box.
#pragma once
#include "campaign/end_turn.h"
#include "campaign/frame.h"
#include "campaign/services.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/scripts/level.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/ui_list.h"
#include "tests/support/ui_fixture.h"

#include <cstdio>
#include <cstring>

namespace researchtest {

inline void no_message(char*, const uint8_t*, const uint8_t*) {}
inline void nothing() {}
inline void no_mission(int, const uint16_t*, int) {}

struct ResearchScreenTest : uitest::UiTest {
    StrategicScreen s;

    void SetUp() override {
        UiTest::SetUp();
        std::memset(&campaign_level, 0, sizeof campaign_level);
        std::memset(research_items, 0, sizeof research_items);
        std::memset(upgrades, 0, sizeof upgrades);
        std::memset(unit_types, 0, sizeof unit_types);
        std::memset(research_prereqs, 0, sizeof research_prereqs);
        research_count = 0;
        campaign_reset_records();
        campaign_reset_selection();
        end_turn_in_progress = 0;
        end_turn_services = {no_message, nothing, nothing, nothing, no_mission};
        for (int n : {23, 24, 25, 26}) std::snprintf(other_texts[n], OTHER_TEXT_MAX, "Heading %d", n);
        pointer_x = 200;
        pointer_y = 200;
    }
    void TearDown() override {
        end_turn_services = END_TURN_REAL_SERVICES;
        UiTest::TearDown();
    }
    void set_item(int i, const char* name, uint8_t group, uint8_t kind, uint16_t flags, uint16_t time,
                  uint16_t data) {
        ResearchItem& r = research_items[i];
        std::snprintf(r.name, sizeof r.name, "%s", name);
        r.group = group;
        r.kind = kind;
        r.flags = flags;
        r.time = time;
        r.data = data;
    }
    // Research points at each end of turn: territory 1 held, producing 30 a turn from
    // a reserve of 500, and 10 of the production put into research.
    void research_by_the_turns() {
        Territory& t = campaign_level.territories[1];
        t.flags = TERRITORY_VISIBLE | TERRITORY_HELD;
        t.reserve = 500;
        t.production = 30;
        t.time = -1;
        player_state.research_allocation = 10;
    }
    void step(int passes = 1) {
        for (int i = 0; i < passes; ++i) {
            strategic_screen_step(s);
            host_yield();
        }
    }
    // A left click on the screen, taken in the next pass.
    void click(int x, int y) {
        pointer_x = uint16_t(x);
        pointer_y = uint16_t(y);
        left_click.x = uint16_t(x);
        left_click.y = uint16_t(y);
        left_click.latched = 1;
        step();
    }
    // A click on list row r of the box at (412, 5) (the row drawn at first_row + k).
    void click_list_row(const ListBox& box, int r) {
        click(412 + 30, 5 + int(LIST_TEXT_Y) + (r - box.first_row) * box.row_height + 1);
    }
};

} // namespace researchtest
