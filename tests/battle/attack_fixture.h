// Attacks built in code: a battle fixture with the view and the sounds recorded,
// the cells of a 640 x 480 view laid out in the view buffer, and helpers that run a
// sequence to its end and find generator states giving chosen draws.
//
//   AttackWorld w;                       // 20 x 40 flat map, pitch 920, all explored
//   w.f.type(1); w.f.type(2);
//   w.f.unit(0, 1, 4, 10); w.f.unit(50, 2, 5, 10);
//   w.in_view({0, 50});
//   rng_set_state(find_state({{100, 0, 0}, ...}));  // the draws, in their order
//   w.run_unit(0, 50);
#pragma once
#include "battle/attack.h"
#include "battle/attack_aim.h"
#include "battle/attack_steps.h"
#include "battle/combat.h"
#include "battle/combat_sounds.h"
#include "battle/state/map_file.h"
#include "battle/state/view_geometry.h"
#include "tests/support/battle_fixture.h"
#include "tests/battle/view_recorder.h"
#include "platform/picture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

struct SoundRecorder {
    static inline std::vector<std::string> calls;
    SoundRecorder() {
        calls.clear();
        CombatSounds& s = combat_sounds;
        s.sound_play_weapon = [](int shooter, int32_t cell, int target, int kind, int32_t, int32_t) {
            calls.push_back("weapon " + std::to_string(shooter) + " " + std::to_string(cell) + " " +
                            std::to_string(target) + " " + std::to_string(kind));
        };
        s.sound_play_unit_a = [](int u, int32_t, int32_t) { calls.push_back("hit " + std::to_string(u)); };
        s.sound_play_unit_b = [](int u, int32_t, int32_t) {
            calls.push_back("destroyed " + std::to_string(u));
        };
        s.sound_play_table_sound = [](int32_t record, int32_t cell, int32_t, int32_t, int kind) {
            calls.push_back("table " + std::to_string(record) + " " + std::to_string(cell) + " " +
                            std::to_string(kind));
        };
        s.sound_start_long_sample = [](const char* name, int32_t cell, int32_t, int32_t) {
            calls.push_back(std::string("long ") + name + " " + std::to_string(cell));
        };
        s.sound_stop_long_sample = [] { calls.push_back("long stop"); };
        s.sound_play = [](const char* name) { calls.push_back(std::string("play ") + name); };
        s.sound_stop_all_loops = [] { calls.push_back("loops stop"); };
        s.music_pause_cd = [] { calls.push_back("cd pause"); };
        s.music_resume_cd = [] { calls.push_back("cd resume"); };
        s.sound_update_environment = [](int32_t c, int32_t r) {
            calls.push_back("environment " + std::to_string(c) + " " + std::to_string(r));
        };
        s.clip_open_speech = [](const char* archive, const char* entry) -> int {
            calls.push_back(std::string("speech ") + archive + " " + entry);
            return 1;
        };
        s.clip_close_speech = [] { calls.push_back("speech close"); };
    }
    ~SoundRecorder() { combat_sounds = combat_sounds_defaults(); }
    int count(const std::string& c) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), c));
    }
};

// A draw of rng_below(bound) that must lie in [low, high].
struct Draw {
    uint32_t bound, low, high;
};
// The first generator state from which the draws come out as listed.
inline uint32_t find_state(const std::vector<Draw>& draws) {
    for (uint32_t seed = 1; seed != 0; ++seed) {
        RngReplay r(seed);
        bool ok = true;
        for (const Draw& d : draws) {
            uint32_t v = r.below(d.bound);
            if (v < d.low || v > d.high) {
                ok = false;
                break;
            }
        }
        if (ok) return seed;
    }
    ADD_FAILURE() << "no generator state gives these draws";
    return 0;
}
// The state after the listed draws from `state` (bounds only).
inline uint32_t state_after(uint32_t state, std::initializer_list<uint32_t> bounds) {
    RngReplay r(state);
    for (uint32_t b : bounds) r.below(b);
    return r.state;
}

struct AttackWorld {
    BattleFixture f;
    ViewRecorder v;
    SoundRecorder s;
    enum { PITCH = 920 };

    AttackWorld() {
        view_geometry = ViewGeometry{};
        view_geometry.view_pitch = PITCH;
        view_geometry.view_width = 640;
        view_geometry.view_height = 400;
        for (AnimationSlot& a : anim_slots) a.frame = SLOT_FREE;
        anim_slot_count = 0;
        attack_phase = ATTACK_NONE;
        attack_state = AttackState{};
        projectile_shown = projectile_saved = projectile_address = 0;
        attack_clear_pictures();
        for (int r = 0; r < map_height; ++r)
            for (int c = 0; c < map_width; ++c) {
                MapCell& m = f.at(c, r);
                m.marks |= CELL_EXPLORED;
                // The window's first cell at row 48, odd rows half a cell to the left.
                m.view_offset =
                    static_cast<uint32_t>((48 + 24 * r) * PITCH + 40 + 80 * c + ((r & 1) ? 0 : 40));
            }
    }
    static ScreenPoint cell_point(int col, int row) {
        return {40 + 80 * col + ((row & 1) ? 0 : 40), 48 + 24 * row};
    }
    void in_view(std::initializer_list<int> slots) {
        for (int s : slots) battle_units[s].flags |= UNIT_IN_VIEW;
    }

    // The view's animation tick: a one-shot slot is freed after its last frame.
    static void advance_slots() {
        for (AnimationSlot& a : anim_slots) {
            if (a.frame == SLOT_FREE || !(a.flags & SLOT_ONE_SHOT)) continue;
            if (++a.frame >= a.frame_count) {
                a.frame = SLOT_FREE;
                anim_slot_count--;
            }
        }
    }

    // Runs a sequence from its set-up to its end, one call and one animation tick a
    // frame; the number of calls.
    std::vector<uint32_t> phases; // what every call returned
    template <class Step> int run(Step step, int limit = 500) {
        attack_phase = ATTACK_SET_UP;
        phases.clear();
        int calls = 0;
        while (calls < limit) {
            ++calls;
            attack_phase = step();
            phases.push_back(attack_phase);
            if (attack_phase == ATTACK_NONE) break;
            advance_slots();
        }
        EXPECT_EQ(attack_phase, uint32_t{ATTACK_NONE}) << "the attack ended";
        return calls;
    }
    int count_phase(uint32_t phase) const {
        return static_cast<int>(std::count(phases.begin(), phases.end(), phase));
    }
    int run_unit(int attacker, int target) {
        return run([&] { return combat_attack_unit(attacker, target, 0, 0); });
    }
    int run_cell(int attacker, int cell) {
        return run([&] { return combat_attack_cell(attacker, cell, 0, 0); });
    }
};

// A picture animation of `frames` frames of one pixel each.
inline std::string picture_animation(int frames) {
    std::string out(1, char(frames));
    const int frame_size = 11;
    for (int i = 0; i < frames; ++i) {
        uint32_t offset = uint32_t(4 * frames + i * frame_size);
        for (int k = 0; k < 4; ++k) out += char((offset >> (8 * k)) & 0xFF);
    }
    for (int i = 0; i < frames; ++i) {
        const char frame[frame_size] = {0, 0, 0, 0, 1, 0, 1, 0, 1, char(200 + i), char(0xFF)};
        out.append(frame, frame_size);
    }
    return out;
}
