// The campaign and battle states on any bytes. The input is an unpacked state:
// the campaign state's checks run on it, and every check of the battle state on
// its own, so that a refusal by one check does not hide what the later ones would
// say. A state that every check passes must be taken by the readers' second half,
// which fills the tables from it. (fuzz_save_files reads packed files.) At the
// end the target reports how many inputs each check refused, with the first
// refusal's log line.
//
// A state is half a megabyte, most of it cells, so a mutation anywhere in it
// would seldom reach the small tables behind the cells. The target's mutator
// changes one block of the state's layout at a time: half the time any block, each
// as often as the next, half the time a block that one of the checks reads, each
// check as often as the next. Now and then it adds or drops an event or objective
// with its count (the state keeps the length its counts need), or mutates the
// input as a whole.
//
// A battle state the readers took then goes through the battle's resume.
#include "battle/loop/battle_turns.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "gamedata/loaders.h"
#include "gamedata/saves/saves.h"
#include "gamedata/saves/state_layout.h"
#include "gamedata/scripts/mission.h"
#include "platform/buffers.h"
#include "tests/support/game_dir.h"
#include "tests/support/test_host.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

const char* const CHECK_NAMES[BATTLE_CHECK_COUNT] = {
    "length", "army", "officer", "level", "unit", "cell", "event", "objective", "AI", "selection",
};

struct Refusals {
    uint64_t count = 0;
    std::string first;
};
Refusals battle_refusals[BATTLE_CHECK_COUNT];
Refusals campaign_refusals;
uint64_t battle_states_read = 0, campaign_states_read = 0;

tvtest::TempDir& game_dir() {
    static tvtest::TempDir dir("tvfuzz");
    return dir;
}

std::string last_log_line() {
    std::ifstream f(game_dir().file("TARNVALE.ERR"), std::ios::binary);
    std::string line, last;
    while (std::getline(f, line))
        if (line.size() > 1) last = line;
    while (!last.empty() && (last.back() == '\r' || last.back() == '\n')) last.pop_back();
    return last;
}

void count(Refusals& r) {
    if (r.count++ == 0) r.first = last_log_line();
}

void report() {
    std::fprintf(stderr, "fuzz report: campaign states read back %llu, refused %llu; first: %s\n",
                 static_cast<unsigned long long>(campaign_states_read),
                 static_cast<unsigned long long>(campaign_refusals.count), campaign_refusals.first.c_str());
    std::fprintf(stderr, "fuzz report: battle states read back %llu\n",
                 static_cast<unsigned long long>(battle_states_read));
    for (int c = 0; c < BATTLE_CHECK_COUNT; ++c)
        std::fprintf(stderr, "fuzz report: battle state refused by the %s check %llu times; first: %s\n",
                     CHECK_NAMES[c], static_cast<unsigned long long>(battle_refusals[c].count),
                     battle_refusals[c].first.c_str());
}

void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    // The level the seeds are in, so that a state's level is one the data holds.
    game_dir().write("DATA/COMMON.FS", tvtest::build_fs({{"LEVEL_02.DEF", "LevelInit {\n}\n"}}));
    tvtest::start_headless(game_dir().path());
    save_create_directories();
    view_geometry_compute(&view_geometry, 640, 480, WORK_BUFFER_SIZE);
    std::atexit(report);
}

// A battle read back goes on as the battle's resume does: the saved selection and
// view origin through its checks, the selected unit's marks and movement range. The
// origin must end inside the map's window with an even row, the selection on a
// player unit on the map or on none.
void resume_battle(int32_t selected, int32_t col, int32_t row) {
    battle_set_view_limits();
    battle_resume_apply(selected, col, row);
    const bool origin_ok = view_origin_col >= 0 && view_origin_col <= std::max(view_origin_max_col, 0) &&
                           view_origin_row >= 0 && view_origin_row <= std::max(view_origin_max_row, 0) &&
                           view_origin_row % 2 == 0;
    const bool selection_ok =
        selected_unit == -1 ||
        (selected_unit >= 0 && selected_unit < BATTLE_SIDE_SPLIT && battle_units[selected_unit].slot_id != 0);
    if (!origin_ok || !selection_ok) std::abort();
}

// A state every check passed is one the readers take.
void read_back(const uint8_t* data, size_t size, bool battle) {
    uint32_t length = static_cast<uint32_t>(size);
    int32_t a, b, c;
    bool read =
        battle ? save_load_battle_state(data, length, &a, &b, &c) : save_load_campaign_state(data, length);
    if (!read) std::abort();
    ++(battle ? battle_states_read : campaign_states_read);
    if (battle) resume_battle(a, b, c);
}

void check_campaign(const uint8_t* data, size_t size) {
    if (size != CAMPAIGN_STATE_SIZE) return; // the length is all a state of another size shows
    if (save_check_campaign_state(data, CAMPAIGN_STATE_SIZE))
        read_back(data, size, false);
    else
        count(campaign_refusals);
}

void check_battle(const uint8_t* data, size_t size) {
    if (size > SAVE_UNPACKED_CAPACITY) return;
    uint32_t length = static_cast<uint32_t>(size);
    if (!save_check_battle_part(data, length, BATTLE_CHECK_LENGTH)) {
        count(battle_refusals[BATTLE_CHECK_LENGTH]);
        return;
    }
    bool passed = true;
    for (int c = BATTLE_CHECK_LENGTH + 1; c < BATTLE_CHECK_COUNT; ++c)
        if (!save_check_battle_part(data, length, static_cast<BattleStateCheck>(c))) {
            count(battle_refusals[c]);
            passed = false;
        }
    if (passed) read_back(data, size, true);
}

// ---- the mutator ----

enum {
    WINDOW_MAX = 64,         // bytes of a block mutated at once
    WHOLE_INPUT_ONE_IN = 16, // how often the input is mutated as a whole
    RESIZE_ONE_IN = 8,       // how often a counted block gains or loses a record
};

// The layout an input's counts give, when its length is the one they need.
bool battle_layout_of(const uint8_t* data, size_t size, BattleLayout& l) {
    if (size < BATTLE_STATE_FIXED_SIZE || size > SAVE_UNPACKED_CAPACITY) return false;
    uint16_t n, m;
    std::memcpy(&n, data + BATTLE_STATE_EVENTS_OFFSET, 2);
    uint32_t m_at = battle_state_layout(n, 0).at[BB_OBJECTIVE_COUNT];
    if (n > BATTLE_EVENT_MAX || m_at + 2 > size) return false;
    std::memcpy(&m, data + m_at, 2);
    if (m > MISSION_OBJECTIVE_MAX) return false;
    l = battle_state_layout(n, m);
    return l.at[BATTLE_BLOCK_COUNT] == size;
}

// Mutates a few bytes of a window up to WINDOW_MAX bytes wide in one record of a
// block; the size stays. Half the windows open at the record's start, where the
// counts, kinds and slots of most records stand.
void mutate_block(uint8_t* data, uint32_t begin, uint32_t end, uint32_t record_size, std::minstd_rand& rng) {
    if (end <= begin) return;
    uint32_t records = (end - begin) / record_size;
    if (records > 1) {
        begin += static_cast<uint32_t>(rng() % records) * record_size;
        end = begin + record_size;
    }
    uint32_t width = std::min<uint32_t>(1u << (rng() % 7), std::min<uint32_t>(WINDOW_MAX, end - begin));
    uint32_t at = rng() % 2 ? begin : begin + static_cast<uint32_t>(rng() % (end - begin - width + 1));
    uint8_t window[WINDOW_MAX];
    std::memcpy(window, data + at, width);
    size_t n = LLVMFuzzerMutate(window, width, width);
    std::memcpy(data + at, window, n);
}

// One event or objective more or fewer, the count before them following.
size_t resize_counted(uint8_t* data, size_t size, size_t max_size, const BattleLayout& l,
                      std::minstd_rand& rng) {
    bool events = rng() % 2 == 0;
    BattleBlockId count_id = events ? BB_EVENT_COUNT : BB_OBJECTIVE_COUNT;
    BattleBlockId block = events ? BB_EVENTS : BB_OBJECTIVES;
    uint32_t record = battle_state_blocks[block].record_size, records = l.records[block];
    uint32_t max_records = events ? BATTLE_EVENT_MAX : MISSION_OBJECTIVE_MAX;
    uint32_t end = l.at[block + 1];
    if (records > 0 && (records == max_records || rng() % 2 == 0)) {
        std::memmove(data + end - record, data + end, size - end);
        size -= record;
        --records;
    } else if (records < max_records && size + record <= max_size) {
        std::memmove(data + end + record, data + end, size - end);
        if (records > 0)
            std::memcpy(data + end, data + end - record, record);
        else
            std::memset(data + end, 0, record);
        size += record;
        ++records;
    }
    uint16_t count = static_cast<uint16_t>(records);
    std::memcpy(data + l.at[count_id], &count, 2);
    return size;
}

size_t mutate_battle(uint8_t* data, size_t size, size_t max_size, const BattleLayout& l,
                     std::minstd_rand& rng) {
    if (rng() % RESIZE_ONE_IN == 0) return resize_counted(data, size, max_size, l, rng);
    int block = static_cast<int>(rng() % BATTLE_BLOCK_COUNT);
    if (rng() % 2) {
        const BattleCheckBlocks& read = battle_check_blocks[rng() % BATTLE_CHECK_COUNT];
        block = read.first + static_cast<int>(rng() % (read.last - read.first + 1));
    }
    mutate_block(data, l.at[block], l.at[block + 1], battle_state_blocks[block].record_size, rng);
    return size;
}

size_t mutate_campaign(uint8_t* data, std::minstd_rand& rng) {
    static const CampaignLayout l = campaign_state_layout();
    int block = static_cast<int>(rng() % CAMPAIGN_BLOCK_COUNT);
    mutate_block(data, l.at[block], l.at[block + 1], campaign_state_blocks[block].record_size, rng);
    return CAMPAIGN_STATE_SIZE;
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
    std::minstd_rand rng(seed);
    BattleLayout l;
    if (rng() % WHOLE_INPUT_ONE_IN == 0) return LLVMFuzzerMutate(data, size, max_size);
    if (size == CAMPAIGN_STATE_SIZE) return mutate_campaign(data, rng);
    if (battle_layout_of(data, size, l)) return mutate_battle(data, size, max_size, l, rng);
    return LLVMFuzzerMutate(data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start_once();
    check_campaign(data, size);
    check_battle(data, size);
    // The log would grow by every refusal; only the first of each check is kept.
    std::error_code ec;
    std::filesystem::remove(game_dir().file("TARNVALE.ERR"), ec);
    return 0;
}
