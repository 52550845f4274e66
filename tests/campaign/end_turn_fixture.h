// The end of turn on the test host: a small level file, texts and the officer
// name list in the archives, every campaign record cleared, and recorders in place
// of the message boxes, the sample, the status box, the wait and the battle's
// mission preparation.
#pragma once
#include "campaign/end_turn.h"
#include "campaign/state/records.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"
#include "platform/archive.h"
#include "platform/rng.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace tvtest {

// The generator's sequence, stepped beside the real one.
struct RngReplay {
    uint32_t state;
    explicit RngReplay(uint32_t s) : state(s) {}
    uint32_t below(uint32_t bound) {
        if (bound == 0) return 0;
        state = state * 129u + 0x361962E9u;
        return (state >> 16) % bound;
    }
};

// What the end of turn asked of the world outside its records, in order.
struct EndTurnRecord {
    std::vector<std::string> calls; // "message <text>", "sample", "wait <countdown>", "status", "mission <t>"
    std::vector<std::string> messages; // the texts alone
    std::vector<std::vector<uint16_t>> armies;
};
inline EndTurnRecord* end_turn_record = nullptr;

inline void record_message(char* text, const uint8_t* a, const uint8_t* b) {
    end_turn_record->calls.push_back("message " + std::string(text));
    end_turn_record->messages.push_back(text);
    char colours[64];
    std::snprintf(colours, sizeof colours, "%d,%d,%d/%d,%d,%d", a[0], a[1], a[2], b[0], b[1], b[2]);
    end_turn_record->calls.push_back(std::string("pulse ") + colours);
}
inline void record_sample() {
    end_turn_record->calls.push_back("sample");
}
inline void record_status() {
    end_turn_record->calls.push_back("status");
}
inline void record_wait() {
    end_turn_record->calls.push_back("wait " + std::to_string(int(end_turn_countdown)));
}
inline void record_mission(int t, const uint16_t* types, int count) {
    end_turn_record->calls.push_back("mission " + std::to_string(t));
    end_turn_record->armies.emplace_back(types, types + count);
}

// Level 5 of the tests: missions and events named by the test cases.
inline const char* const TEST_LEVEL = R"(LevelInit {
    Territory(1,M05_01,MAPA,Music)
}
Mission(M05_03) {
    EndBadEvent(4)
    EndBadEvent(6)
    EndBadMission(M05_3B)
}
Mission(M05_3B) {
    Time(5)
}
Mission(M05_04) {
    EndBadEvent(7)
    EndBadMission(NoNe)
}
Event(0) {
    RunEvents(20)
}
Event(1) {
    RunEvents(21)
}
Event(2) {
    EventText(EV_UNITS)
    AddUnitToPlayer(1,2,100,-)
    AddUnitToPlayer(1,1,100,Second Guard)
}
Event(3) {
    EventText(EV_ARMY)
    Army(1,2,2)
}
Event(5) {
    EventText(EV_ARMY2)
    Army(2)
}
Event(8) {
    EventText(EV_OFFICER)
    AddCommanderToPlayer(Kapitan,Ilsa Brand)
}
Event(9) {
    SetResearchFlag(0,1,7)
}
Event(10) {
    EventText(EV_CHANGE)
    ChangeMission(6,M05_NEW)
}
Event(11) {
    WaitForResearch(0,1)
    SetPlayersTerritory(12)
    SetResearchFlag(2)
}
)";

inline const char* const TEST_NAMES = "  Alda Venn\r\nbram holt\r\n\r\n   Cara Lind  \nDorn\n"
                                      "Edmund Aurelian Fitzwilliam Harrowgate\n";

class EndTurnTest : public ::testing::Test {
  protected:
    TempDir dir;
    EndTurnRecord record;

    void SetUp() override {
        start_headless(dir.path());
        std::filesystem::remove(dir.file("TARNVALE.ERR"));
        record = EndTurnRecord{};
        // The directory is searched by halves: entries in name order.
        dir.write("DATA/TEXTS.FS", fs_image({{"EV_ARMY", "The enemy comes."},
                                             {"EV_CHANGE", "The plans change."},
                                             {"EV_OFFICER", "An officer joins."},
                                             {"EV_UNITS", "Units arrive."},
                                             {"MSG0013", "Research done.\r\n"},
                                             {"MSG0016", "An officer offers his service."},
                                             {"MSG0023", "\r\nSpare points pay %d."}}));
        dir.write("DATA/COMMON.FS", fs_image({{"C_NAMES.DEF", TEST_NAMES}, {"LEVEL_05.DEF", TEST_LEVEL}}));
        archive_close_current();
        std::memset(&campaign_level, 0, sizeof campaign_level);
        campaign_level.level = 5;
        for (Territory& t : campaign_level.territories) {
            t.time = -1;
            t.attack_grace = 10000;
        }
        campaign_level.attack_grace = 10000;
        std::memset(level_events, 0, sizeof level_events);
        std::memset(research_items, 0, sizeof research_items);
        std::memset(upgrades, 0, sizeof upgrades);
        research_count = 0;
        research_prereqs_loaded = 1;
        std::memset(research_prereqs, 0, sizeof research_prereqs);
        for (int r = 0; r < RANK_RECORD_COUNT; ++r)
            rank_records[r].officer_experience = uint16_t(100 * r * r);
        campaign_reset_records();
        player_state.research_points = 0;
        std::snprintf(other_texts[42], OTHER_TEXT_MAX, "Officer");
        std::snprintf(other_texts[44], OTHER_TEXT_MAX, "has gone.");
        UnitType& t1 = unit_types[1];
        std::strcpy(t1.name, "Pikemen");
        t1.strength_max = 10, t1.exp_t1 = 100, t1.exp_t2 = 1100;
        end_turn_in_progress = 0;
        end_turn_result = 0;
        enemy_attack = {};
        on_big_map = 0;
        end_turn_record = &record;
        end_turn_services = {record_message, record_sample, record_status, record_wait, record_mission};
        rng_set_state(777);
    }
    void TearDown() override {
        end_turn_services = END_TURN_REAL_SERVICES;
        end_turn_record = nullptr;
        end_turn_in_progress = 0;
        archive_close_current();
        host_stop();
    }
    Territory& ter(int i) { return campaign_level.territories[i]; }
    std::string log() const { return dir.read("TARNVALE.ERR"); }
    // The calls of the last end of turn, then a fresh record.
    std::vector<std::string> take_calls() {
        std::vector<std::string> c = record.calls;
        record = EndTurnRecord{};
        return c;
    }
};

} // namespace tvtest
