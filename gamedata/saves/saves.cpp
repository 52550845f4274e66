/*
 * Packs the campaign and battle state into checked files in a work directory, and copies that
 * directory to and from numbered save slots. Writing goes from the game's tables through
 * gather_buffer and pack_buffer to a temporary file that is renamed into place; reading goes
 * through pack_buffer and unpack_buffer, and the campaign and battle readers check the values
 * before the tables change. Slots and the work directory are replaced by renaming folders with
 * .NEW and .OLD endings, so recovery has to run before a slot is used. The static buffers and name
 * lists are shared, so calls must not overlap.
 */
#include "gamedata/saves/saves.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "ai/state/records.h"
#include "battle/state/records.h"
#include "battle/state/view_entries.h"
#include "campaign/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "battle/state/battle_state.h"
#include "gamedata/tables.h"
#include "host/dos.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/lzw.h"
#include "platform/sound_pos.h"

namespace {

const char WORKDIR[] = "SAVE\\WORKDIR";
const char CHECK_MAGIC[4] = {'T', 'V', 'C', '1'};
// A DOS name takes at most 8 characters, a dot, 3 more and the zero byte, which makes 13.
enum { DIR_NAMES_MAX = 512, NAME_MAX = 13, PATH_SIZE = 80 };

// Holds the packed bytes of both directions, so a read overwrites what a write left here and the
// other way round.
uint8_t pack_buffer[save_pack_capacity()];
// A read leaves its result here, and it is valid until the next read; callers copy it out before
// they read another file.
uint8_t unpack_buffer[SAVE_UNPACKED_CAPACITY];
uint8_t gather_buffer[SAVE_UNPACKED_CAPACITY]; // a state being gathered or checked

// ---- file operations, each one step that a test can make fail ----

int32_t fail_at = -1;
// When set, the failure chosen by fail_at also makes the later steps fail, as if the program had
// stopped there, so clean-up steps fail too.
bool fail_crash = false;
bool crashed = false;
int32_t operations = 0;

// Counts down fail_at: with 2, two steps pass and the third fails. A single failure then switches
// itself off by setting fail_at to -1, while a crash stays in force through crashed.
bool step() {
    ++operations;
    if (crashed) return false;
    if (fail_at < 0) return true;
    if (fail_at-- == 0) {
        crashed = fail_crash;
        fail_at = -1;
        return false;
    }
    return true;
}

int op_open(const char* path, int mode) {
    return step() ? dos_open(path, mode) : -1;
}
// A short count from dos_write, as on a full disk, is a failure just like an error code.
bool op_write(int h, const void* data, uint32_t size) {
    if (!step()) {
        dos_write(h, data, size / 2); // a write cut short
        return false;
    }
    return dos_write(h, data, size) == static_cast<int>(size);
}
// The handle is closed even when the step is made to fail, so a simulated failure leaks no handle.
bool op_close(int h) {
    bool ok = step();
    return dos_close(h) == 0 && ok;
}
bool op_rename(const char* from, const char* to) {
    return step() && dos_rename(from, to) == 0;
}
bool op_unlink(const char* path) {
    return step() && dos_unlink(path) == 0;
}
bool op_mkdir(const char* path) {
    return step() && dos_mkdir(path) == 0;
}
bool op_rmdir(const char* path) {
    return step() && dos_rmdir(path) == 0;
}

// A path that cannot be examined is neither a directory nor a file, so both of these tests return
// false for it.
bool is_directory(const char* path) {
    DosStat st;
    return dos_stat(path, &st) == 0 && (st.attrib & DOS_ATTR_DIRECTORY);
}
bool is_file(const char* path) {
    DosStat st;
    return dos_stat(path, &st) == 0 && !(st.attrib & DOS_ATTR_DIRECTORY);
}

// dir + '\\' + name, cut to PATH_SIZE - 1 characters.
void join(char* out, const char* dir, const char* name) {
    // Expects out to hold PATH_SIZE bytes. The limit of PATH_SIZE - 1 leaves room for the zero
    // byte however long the two parts are.
    size_t n = 0;
    for (const char* p = dir; *p && n < PATH_SIZE - 1; ++p) out[n++] = *p;
    if (n < PATH_SIZE - 1) out[n++] = '\\';
    for (const char* p = name; *p && n < PATH_SIZE - 1; ++p) out[n++] = *p;
    out[n] = 0;
}

// A temporary name beside the file: its base name with ".$$$".
void temp_name(char* out, const char* dir, const char* name) {
    // At most 8 characters are taken before the dot: BIG_MAP.SAV becomes BIG_MAP.$$$. Files that
    // differ just in their extension share one temporary name, so one must be renamed before the
    // next is started.
    char base[NAME_MAX + 4];
    size_t n = 0;
    while (name[n] && name[n] != '.' && n < 8) ++n;
    std::memcpy(base, name, n);
    base[n] = 0;
    std::strcat(base, ".$$$");
    join(out, dir, base);
}
// Such files are remains of a write that was cut short; the slot copies pass over them.
bool is_temp_name(const char* name) {
    size_t n = std::strlen(name);
    return n >= 4 && std::strcmp(name + n - 4, ".$$$") == 0;
}

// The plain files of a directory; false (logged) when there are more than fit.
struct NameList {
    char names[DIR_NAMES_MAX][NAME_MAX];
    int count;
};
// Belongs to clear_directory, which refills it at each call. A caller that walks its own list
// keeps a separate one, static because 512 names of 13 bytes are a lot for the stack.
NameList listing;

bool list_files(const char* dir, NameList& list) {
    list.count = 0;
    char pattern[PATH_SIZE];
    join(pattern, dir, "*.*");
    DosFind f;
    // Finding nothing is a success with a count of 0, and a missing directory looks the same as an
    // empty one.
    if (dos_find_first(pattern, &f) != 0) return true;
    bool ok = true;
    do {
        // In a do-while loop, continue goes to the condition, so the search still moves on to the
        // next entry.
        if (f.attrib & DOS_ATTR_DIRECTORY) continue;
        if (std::strlen(f.name) >= NAME_MAX) continue; // not a DOS name: never one of ours
        if (list.count >= DIR_NAMES_MAX) {
            log_errorf("Save: more than %d files in %s", DIR_NAMES_MAX, dir);
            // The list keeps the first 512 names, but the false result lets the copying callers
            // give up rather than store part of a directory.
            ok = false;
            break;
        }
        std::strcpy(list.names[list.count++], f.name);
    } while (dos_find_next(&f) == 0);
    dos_find_close(&f);
    return ok;
}

// Writes the parts under a temporary name and renames it over the file.
bool write_whole(const char* dir, const char* name, const void* a, uint32_t a_size, const void* b,
                 uint32_t b_size) {
    // The temporary file stands in the same directory as its target, so the rename just changes a
    // name, and a failure before it leaves the old file untouched.
    char temp[PATH_SIZE], path[PATH_SIZE];
    temp_name(temp, dir, name);
    join(path, dir, name);
    int h = op_open(temp, DOS_OPEN_WRITE);
    if (h < 0) {
        log_errorf("Save: cannot create %s", temp);
        return false;
    }
    // A part of size 0 is skipped and its pointer is not used, which lets a caller pass nullptr
    // for the second part.
    bool ok = (a_size == 0 || op_write(h, a, a_size)) && (b_size == 0 || op_write(h, b, b_size));
    // The close comes first in the expression so that it runs even after a failed write, and its
    // own failure also prevents the rename.
    ok = op_close(h) && ok;
    if (ok && op_rename(temp, path)) return true;
    log_errorf("Save: %s not written; the previous file is kept", path);
    op_unlink(temp);
    return false;
}

// Copies a file byte for byte (in pieces through the scratch area).
bool copy_file(const char* from_dir, const char* to_dir, const char* name) {
    char from[PATH_SIZE], temp[PATH_SIZE], to[PATH_SIZE];
    join(from, from_dir, name);
    temp_name(temp, to_dir, name);
    join(to, to_dir, name);
    int src = op_open(from, DOS_OPEN_READ);
    if (src < 0) {
        log_errorf("Save: cannot open %s", from);
        return false;
    }
    int dst = op_open(temp, DOS_OPEN_WRITE);
    if (dst < 0) {
        dos_close(src);
        log_errorf("Save: cannot create %s", temp);
        return false;
    }
    bool ok = true;
    // A count of 0 is the end of the file and leaves ok as it is; a negative count is a read error
    // and rejects the copy. What scratch_buffer held before the call is lost.
    for (;;) {
        int n = dos_read(src, scratch_buffer, SCRATCH_BUFFER_SIZE);
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!op_write(dst, scratch_buffer, static_cast<uint32_t>(n))) {
            ok = false;
            break;
        }
    }
    dos_close(src);
    ok = op_close(dst) && ok;
    if (ok && op_rename(temp, to)) return true;
    log_errorf("Save: %s not copied to %s", from, to_dir);
    op_unlink(temp);
    return false;
}

// Deletes every plain file of a directory, each made writable first.
bool clear_directory(const char* dir) {
    NameList& list = listing;
    // When the directory holds more names than the list, those that were listed are still deleted,
    // but the result is false.
    bool ok = list_files(dir, list);
    for (int i = 0; i < list.count; ++i) {
        char path[PATH_SIZE];
        join(path, dir, list.names[i]);
        // A read-only file could not be deleted under DOS rules. A failure here needs no test,
        // because the unlink after it would then report it.
        dos_chmod(path, false);
        if (!op_unlink(path)) ok = false;
    }
    return ok;
}

// A directory that is not there counts as removed, so callers need not test for it. Subdirectories
// are not emptied, and one inside makes the final rmdir fail.
bool remove_directory(const char* dir) {
    if (!is_directory(dir)) return true;
    return clear_directory(dir) && op_rmdir(dir);
}

// For slot 3 and ".NEW" the result is SAVE\SAVE0003.NEW. The name has room for one digit, which
// valid_slot_number ensures.
void slot_dir(char* out, int n, const char* extension) {
    std::snprintf(out, PATH_SIZE, "SAVE\\SAVE000%d%s", n, extension);
}

// NAME.SAV is the mark of completeness because save_store_slot writes it after the other files.
bool slot_complete(const char* dir) {
    char path[PATH_SIZE];
    join(path, dir, "NAME.SAV");
    return is_file(path);
}

bool valid_slot_number(int n) {
    if (n >= 0 && n < static_cast<int>(SAVE_SLOT_COUNT)) return true;
    log_errorf("Save: slot %d outside 0-8", n);
    return false;
}

// ---- the work directory swapped for a slot's copy ----

const char WORKDIR_FRESH[] = "SAVE\\WORKDIR.NEW";
// Holds the previous work directory between the two renames of a swap; finding it later means that
// a swap did not run to its end.
const char WORKDIR_OLD[] = "SAVE\\WORKDIR.OLD";

// Uses a list of its own, so a call does not disturb the one clear_directory works with. A missing
// directory gives false.
bool directory_has_files(const char* dir) {
    static NameList files;
    list_files(dir, files);
    return files.count > 0;
}

// The whole copy beside the work directory takes its place; false (the old one in
// place again) when a rename fails.
bool swap_in_workdir() {
    // The .OLD name must be free before this runs, which save_restore_slot makes sure of. Without
    // a work directory there is nothing to set aside and nothing to put back.
    bool had_workdir = is_directory(WORKDIR);
    if (had_workdir && !op_rename(WORKDIR, WORKDIR_OLD)) return false;
    if (op_rename(WORKDIR_FRESH, WORKDIR)) return true;
    if (had_workdir) op_rename(WORKDIR_OLD, WORKDIR);
    return false;
}

// ---- the check after the packed block ----

uint32_t crc32(const uint8_t* data, uint32_t size) {
    // The table is built at the first call and holds the CRC of each single byte value for the
    // reflected CRC-32 polynomial.
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // One round per bit: the lowest bit is shifted out, and when it was 1 the polynomial
            // is mixed in.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    uint32_t c = 0xFFFFFFFFu;
    // The low byte of the running value, combined with the data byte, picks the table entry; the
    // other 24 bits move down by 8.
    for (uint32_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A file that is there but could not be read: no fault of its bytes.
enum { SAVE_UNREADABLE = -3 };

// Reads, checks and unpacks dir\name into unpack_buffer: the length, SAVE_MISSING,
// SAVE_REFUSED, or SAVE_UNREADABLE.
int32_t read_packed_in(const char* dir, const char* name) {
    char path[PATH_SIZE];
    join(path, dir, name);
    int h = op_open(path, DOS_OPEN_READ);
    // A file that cannot be opened for another reason is reported as missing too.
    if (h < 0) return SAVE_MISSING;
    int32_t length = dos_file_length(h);
    // The packed bytes go to a buffer of the worst case's size; a longer file is not ours.
    if (length < 0 || static_cast<uint32_t>(length) > sizeof pack_buffer) {
        dos_close(h);
        log_errorf("Save: %s is %d bytes, more than a state file packs to; refused", path, length);
        return SAVE_REFUSED;
    }
    int n = dos_read(h, pack_buffer, static_cast<uint32_t>(length));
    dos_close(h);
    if (n != length) {
        log_errorf("Save: %s could not be read whole", path);
        return SAVE_UNREADABLE;
    }
    uint32_t block = static_cast<uint32_t>(length);
    // The trailer is the four magic bytes followed by the CRC. The size test comes first, so that
    // a file shorter than the trailer is not read before its start. A file without the magic has
    // no CRC to compare and is judged by its unpacking alone.
    bool checked =
        block >= SAVE_CHECK_SIZE && std::memcmp(pack_buffer + block - SAVE_CHECK_SIZE, CHECK_MAGIC, 4) == 0;
    // The codec must see just the packed block, so the trailer is taken off its length. From here
    // on, block is also the trailer's offset.
    if (checked) block -= SAVE_CHECK_SIZE;
    int32_t unpacked = lzw_unpack(pack_buffer, block, unpack_buffer, sizeof unpack_buffer);
    if (unpacked < 0) {
        log_errorf("Save: %s is damaged (unpack error %d); refused", path, unpacked);
        return SAVE_REFUSED;
    }
    if (checked) {
        uint32_t want;
        std::memcpy(&want, pack_buffer + block + 4, 4);
        // The CRC covers the unpacked bytes, so it catches a wrong result of the unpacking as well
        // as changed bytes on disk.
        if (crc32(unpack_buffer, static_cast<uint32_t>(unpacked)) != want) {
            log_errorf("Save: %s fails its check; refused", path);
            return SAVE_REFUSED;
        }
    }
    return unpacked;
}

// The same in the work directory, for the readers whose callers know two failures.
int32_t read_packed(const char* name) {
    int32_t n = read_packed_in(WORKDIR, name);
    return n == SAVE_UNREADABLE ? SAVE_REFUSED : n;
}

// ---- the state layouts ----

struct Block {
    void* data;
    uint32_t size;
};

// The order here is the order in the file: writing and reading both walk this table, and the CS_
// offsets depend on it. Moving, adding or resizing an entry makes existing files unreadable.
const Block CAMPAIGN_BLOCKS[] = {
    {&research_count, sizeof research_count},
    {research_items, sizeof research_items},
    {&upgrade_count, sizeof upgrade_count},
    {upgrades, sizeof upgrades},
    {unit_type_availability, sizeof unit_type_availability},
    {army_units, sizeof army_units},
    {commanders, sizeof commanders},
    {&campaign_level, sizeof campaign_level},
    {level_events, sizeof level_events},
    {&player_state, sizeof player_state},
    {campaign_statistics, sizeof campaign_statistics},
    {officer_offers, sizeof officer_offers},
    {&officer_name_index, sizeof officer_name_index},
    {&offer_cooldown, sizeof offer_cooldown},
    {&difficulty, sizeof difficulty},
};
// The 5 * 4 stands for the five single values: the two counts, the name index, the cooldown and
// the difficulty. A struct that changes its size stops the build here instead of changing the file
// format.
static_assert(sizeof research_items + sizeof upgrades + sizeof unit_type_availability + sizeof army_units +
                  sizeof commanders + sizeof campaign_level + sizeof level_events + sizeof player_state +
                  sizeof campaign_statistics + sizeof officer_offers + 5 * 4 ==
              CAMPAIGN_STATE_SIZE);

// Offsets of the campaign state's blocks (the file format).
enum : uint32_t {
    // The offsets follow from the sizes of the blocks before them. The commanders begin at 17868
    // and take 616 bytes, so the level begins at 18484; the name index at 21153 and the cooldown
    // after it take 4 bytes each, so the difficulty is at 21161.
    CS_RESEARCH_COUNT = 0,
    CS_UPGRADE_COUNT = 9404,
    CS_ARMY = 14700,
    CS_COMMANDERS = 17868,
    CS_LEVEL = 18484,
    CS_PLAYER = 20715,
    CS_OFFERS = 20793,
    CS_NAME_INDEX = 21153,
    CS_DIFFICULTY = 21161,
};

// Copies instead of casting the pointer, because the blocks are packed without gaps: the officer
// name index at 21153, for one, is not aligned for a 32-bit read.
template <typename T> T get(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The fixed blocks of the battle state in file order; the events and objectives
// stand between the cells and the turn counters.
const uint32_t BS_ARMY = 180, BS_COMMANDERS = 3348, BS_UNITS = 3964, BS_CELLS = 15964;

// Returns false from the function it is used in, so it fits only functions with a bool result. The
// do-while wrapper makes it one statement, which keeps an if without braces correct.
#define REFUSE(...)                                                                                          \
    do {                                                                                                     \
        log_errorf(__VA_ARGS__);                                                                             \
        return false;                                                                                        \
    } while (0)

// Serves both the campaign and the battle state, because the army block has the same layout in
// both. The values are checked while they are still in the file's bytes, before the game can use
// them as table indexes.
bool check_army(const uint8_t* p) {
    for (int i = 0; i < ARMY_UNIT_COUNT; ++i) {
        ArmyUnit u = get<ArmyUnit>(p + i * sizeof(ArmyUnit));
        if (u.type >= UNIT_TYPE_COUNT) REFUSE("Save: army unit %d has type %u", i, u.type);
        // A position of -1 is allowed besides the real positions.
        if (u.position < -1 || u.position >= ARMY_POSITION_COUNT)
            REFUSE("Save: army unit %d has position %d", i, u.position);
        for (int k = 0; k < 3; ++k)
            if (u.upgrades[k] > UPGRADE_COUNT || u.pending_upgrades[k] > UPGRADE_COUNT)
                REFUSE("Save: army unit %d names an upgrade outside the table", i);
        // Here UNIT_TYPE_COUNT itself is allowed, unlike in the type test above; the upgrade
        // numbers include their upper limit in the same way.
        if (u.pending_type < 0 || u.pending_type > UNIT_TYPE_COUNT)
            REFUSE("Save: army unit %d has pending type %d", i, u.pending_type);
    }
    return true;
}

bool check_commanders(const uint8_t* p) {
    for (int i = 0; i < COMMANDER_COUNT; ++i) {
        Commander c = get<Commander>(p + i * sizeof(Commander));
        if (c.rank >= RANK_RECORD_COUNT) REFUSE("Save: officer %d has rank %u", i, c.rank);
        if (c.unit < -1 || c.unit >= ARMY_UNIT_COUNT) REFUSE("Save: officer %d rides unit %d", i, c.unit);
        int s = c.command_slot;
        // Besides -1, the accepted slots are three separate ranges: 64 to 71, 128 to 131, and 256
        // and 257. A value between them, such as 72, is refused.
        bool slot_ok = s == -1 || (s >= 64 && s < 72) || (s >= 128 && s < 132) || (s >= 256 && s < 258);
        if (!slot_ok) REFUSE("Save: officer %d has command slot %d", i, s);
    }
    return true;
}

bool check_level(const uint8_t* p) {
    const CampaignLevel l = get<CampaignLevel>(p);
    if (l.end_territory >= TERRITORY_COUNT) REFUSE("Save: end territory %u outside 0-31", l.end_territory);
    // Both counts share one limit, and reaching it exactly is allowed.
    if (l.attack_unit_count > LEVEL_ATTACK_UNITS_MAX || l.special_unit_count > LEVEL_ATTACK_UNITS_MAX)
        REFUSE("Save: attack unit counts %u and %u past 20", l.attack_unit_count, l.special_unit_count);
    return true;
}

// Expects the full CAMPAIGN_STATE_SIZE bytes, since it reads at fixed offsets without testing a
// length; read_campaign_in compares the size first.
bool check_campaign(const uint8_t* p) {
    int32_t research = get<int32_t>(p + CS_RESEARCH_COUNT);
    int32_t upgrade = get<int32_t>(p + CS_UPGRADE_COUNT);
    if (research < 0 || research > RESEARCH_MAX) REFUSE("Save: research count %d", research);
    if (upgrade < 0 || upgrade > UPGRADE_COUNT) REFUSE("Save: upgrade count %d", upgrade);
    if (!check_army(p + CS_ARMY) || !check_commanders(p + CS_COMMANDERS) || !check_level(p + CS_LEVEL))
        return false;
    PlayerState ps = get<PlayerState>(p + CS_PLAYER);
    if (ps.rank >= RANK_RECORD_COUNT) REFUSE("Save: player rank %u", ps.rank);
    if (ps.research_chosen < -1 || ps.research_chosen >= RESEARCH_MAX)
        REFUSE("Save: chosen research %d", ps.research_chosen);
    for (int i = 0; i < OFFICER_OFFER_COUNT; ++i) {
        OfficerOffer o = get<OfficerOffer>(p + CS_OFFERS + i * sizeof(OfficerOffer));
        // An offer with no turns left is not checked further, so whatever rank it still carries
        // does not make the save fail.
        if (o.turns_left && o.rank >= RANK_RECORD_COUNT)
            REFUSE("Save: officer offer %d has rank %u", i, o.rank);
    }
    if (get<int32_t>(p + CS_NAME_INDEX) < 0) REFUSE("Save: officer name index below 0");
    int32_t d = get<int32_t>(p + CS_DIFFICULTY);
    if (d < 0 || d > 2) REFUSE("Save: difficulty %d", d);
    return true;
}

// Takes 64 bits so that signed and unsigned 32-bit callers keep their value: -1 stays negative and
// a large unsigned number stays large.
bool valid_cell(int64_t cell) {
    return cell >= 0 && cell < MAP_CELL_CAPACITY;
}

// Where the blocks after the cells stand in a battle state of n events and m objectives.
struct BattleLayout {
    uint32_t events, objectives_count, objectives, turn, ai_count, ai_groups, ai_seen, writer, level, stats,
        reinforcements, ambience, env, tutorial, size;
};
// Adds up the blocks in the order in which save_write_battle gathers them, so a change in one
// needs the same change in the other. The numbers are offsets from the start of the state.
BattleLayout battle_layout(uint32_t n, uint32_t m) {
    BattleLayout b;
    b.events = BATTLE_STATE_EVENTS_OFFSET + 2;
    // An event takes 10 bytes and an objective 89. With 2 events and 1 objective, the objective
    // count stands 20 bytes after the first event, and the turn counters 2 + 89 = 91 bytes after
    // that count.
    b.objectives_count = b.events + 10 * n;
    b.objectives = b.objectives_count + 2;
    b.turn = b.objectives + 89 * m;
    // The 8 bytes are the turn number and the number of saves left.
    b.ai_count = b.turn + 8;
    b.ai_groups = b.ai_count + 4;
    b.ai_seen = b.ai_groups + sizeof ai_enemy_groups;
    b.writer = b.ai_seen + sizeof ai_seen_units;
    // The 12 bytes are the selected unit and the column and row of the view.
    b.level = b.writer + 12;
    b.stats = b.level + sizeof(CampaignLevel);
    b.reinforcements = b.stats + sizeof battle_stats;
    // Three tables of equal size stand here: the cooldowns, then the first and the second budgets.
    b.ambience = b.reinforcements + 3 * sizeof reinforcement_cooldowns;
    b.env = b.ambience + sizeof ambience_sources;
    b.tutorial = b.env + sizeof env_sound_sources;
    // The last 28 bytes are three 4-byte tutorial values, the tutorial's file name and three zero
    // bytes.
    b.size = b.tutorial + 28;
    return b;
}
// Ties the hand-written BS_ offsets to the real size of the map, so that the events begin exactly
// where the cells end.
static_assert(BS_CELLS + sizeof map_cells == BATTLE_STATE_EVENTS_OFFSET);

// Works from the outside in: first the two counts, then the total length they imply, then the
// contents. The layout in b is filled in once both counts are accepted, and the caller may rely on
// it only after a true result.
bool check_battle(const uint8_t* p, uint32_t length, BattleLayout& b) {
    if (length < BATTLE_STATE_FIXED_SIZE) REFUSE("Save: battle state of %u bytes is too short", length);
    uint16_t n = get<uint16_t>(p + BATTLE_STATE_EVENTS_OFFSET);
    if (n > BATTLE_EVENT_MAX) REFUSE("Save: battle event count %u past %d", n, BATTLE_EVENT_MAX);
    uint32_t m_at = BATTLE_STATE_EVENTS_OFFSET + 2 + 10u * n;
    // The place of the objective count depends on the number of events, so it has to be shown to
    // lie inside the data before it is read.
    if (m_at + 2 > length) REFUSE("Save: battle state of %u bytes is too short", length);
    uint16_t m = get<uint16_t>(p + m_at);
    if (m > MISSION_OBJECTIVE_MAX) REFUSE("Save: objective count %u past %d", m, MISSION_OBJECTIVE_MAX);
    b = battle_layout(n, m);
    // Exact equality means that the offsets in b lie inside the data, so the checks after this one
    // need no length tests of their own.
    if (b.size != length) REFUSE("Save: battle state is %u bytes, its counts need %u", length, b.size);
    if (!check_army(p + BS_ARMY) || !check_commanders(p + BS_COMMANDERS) || !check_level(p + b.level))
        return false;
    for (int i = 0; i < BATTLE_UNIT_SLOTS; ++i) {
        BattleUnit u;
        // The file holds just the first BATTLE_UNIT_SAVED_BYTES of a unit; the rest of u stays
        // unset and must not be examined here.
        std::memcpy(&u, p + BS_UNITS + i * BATTLE_UNIT_SAVED_BYTES, BATTLE_UNIT_SAVED_BYTES);
        // An id of 0 marks an empty slot, whose other fields are not checked. A used slot holds
        // its index plus one, so slot 4 must hold id 5.
        if (u.slot_id == 0) continue;
        if (u.slot_id != i + 1) REFUSE("Save: unit slot %d holds id %u", i, u.slot_id);
        if (u.type >= UNIT_TYPE_COUNT) REFUSE("Save: unit %d has type %u", i, u.type);
        if (!valid_cell(u.cell)) REFUSE("Save: unit %d stands on cell %u", i, u.cell);
        if (u.army_index >= ARMY_UNIT_COUNT && u.army_index != ARMY_INDEX_NONE)
            REFUSE("Save: unit %d has army record %u", i, u.army_index);
        for (uint8_t c : u.commanders)
            if (c >= COMMANDER_COUNT && c != COMMANDER_NONE) REFUSE("Save: unit %d has officer %u", i, c);
        if (u.facing >= 16 || u.turret_facing >= 16) REFUSE("Save: unit %d has facing %u", i, u.facing);
        if (u.rank > 11) REFUSE("Save: unit %d has rank %u", i, u.rank);
        if (u.ai_group >= AI_GROUP_SLOTS) REFUSE("Save: unit %d is in group %u", i, u.ai_group);
    }
    for (uint32_t i = 0; i < MAP_CELL_CAPACITY; ++i) {
        const uint8_t* c = p + BS_CELLS + i * MAP_CELL_SIZE;
        uint16_t tile = get<uint16_t>(c + offsetof(MapCell, tile));
        uint8_t ground = c[offsetof(MapCell, ground_unit)], air = c[offsetof(MapCell, air_unit)];
        // The unit numbers in a cell may equal BATTLE_UNIT_SLOTS, while unit references in events
        // and objectives must stay below it.
        if (tile > 4095 || ground > BATTLE_UNIT_SLOTS || air > BATTLE_UNIT_SLOTS ||
            c[offsetof(MapCell, shape)] > 13 || c[offsetof(MapCell, cost_class)] > 3)
            REFUSE("Save: map cell %u holds values outside their tables", i);
    }
    for (uint32_t i = 0; i < n; ++i) {
        BattleEvent e = get<BattleEvent>(p + b.events + 10 * i);
        // The meaning of target depends on the kind: a map cell for a place, a unit slot counted
        // from 0 for a unit. For the mission start it is not checked.
        bool ok = (e.kind == BATTLE_EVENT_SEE_PLACE && valid_cell(e.target)) ||
                  (e.kind == BATTLE_EVENT_SEE_UNIT && e.target >= 0 && e.target < BATTLE_UNIT_SLOTS) ||
                  e.kind == BATTLE_EVENT_MISSION_START;
        if (!ok) REFUSE("Save: battle event %u of kind %d names %d", i, e.kind, e.target);
    }
    for (uint32_t i = 0; i < m; ++i) {
        MissionObjective o = get<MissionObjective>(p + b.objectives + 89 * i);
        bool cell_kind = o.kind == OBJECTIVE_SEE_PLACE || o.kind == OBJECTIVE_DESTROY_OBJECT;
        // Kind 0 and the destroy-all kind pass with whatever argument they have. Of the others,
        // two name a map cell and the rest name a unit slot.
        bool ok = o.kind == OBJECTIVE_DESTROY_ALL_UNITS || o.kind == 0 ||
                  (cell_kind && valid_cell(o.argument)) ||
                  (!cell_kind && o.kind >= OBJECTIVE_DESTROY_UNIT && o.kind <= OBJECTIVE_SAVE_UNIT &&
                   o.argument >= 0 && o.argument < BATTLE_UNIT_SLOTS);
        if (!ok) REFUSE("Save: objective %u of kind %d names %d", i, o.kind, o.argument);
    }
    // Read as unsigned, so a negative count turns into a very large one and is refused by the same
    // test.
    if (get<uint32_t>(p + b.ai_count) >= AI_GROUP_SLOTS)
        REFUSE("Save: %u enemy groups", get<uint32_t>(p + b.ai_count));
    for (int i = 0; i < AI_GROUP_SLOTS; ++i) {
        AiGroup g = get<AiGroup>(p + b.ai_groups + i * sizeof(AiGroup));
        // 0xFF is accepted in both fields beside the real slot numbers.
        if ((g.strongest != 0xFF && g.strongest >= BATTLE_UNIT_SLOTS) ||
            (g.leader != 0xFF && g.leader >= BATTLE_UNIT_SLOTS))
            REFUSE("Save: enemy group %d names units outside the table", i);
    }
    for (int i = 0; i < AI_SEEN_UNIT_COUNT; ++i)
        if (!valid_cell(get<AiSeenUnit>(p + b.ai_seen + i * sizeof(AiSeenUnit)).cell))
            REFUSE("Save: the enemy remembers unit %d on a cell outside the map", i);
    int32_t selected = get<int32_t>(p + b.writer), col = get<int32_t>(p + b.writer + 4),
            row = get<int32_t>(p + b.writer + 8);
    // A value of -1 is accepted here as well as a real slot.
    if (selected < -1 || selected >= BATTLE_UNIT_SLOTS) REFUSE("Save: selected unit %d", selected);
    if (!valid_cell(col) || !valid_cell(row)) REFUSE("Save: view origin %d, %d", col, row);
    return true;
}

// Reads dir\name into unpack_buffer and checks it as a campaign state: 1, or
// SAVE_MISSING, SAVE_REFUSED (logged), SAVE_UNREADABLE (logged).
int32_t read_campaign_in(const char* dir, const char* name) {
    int32_t n = read_packed_in(dir, name);
    if (n < 0) return n;
    // A shorter file would leave the tables half overwritten; a longer one is not this layout.
    if (n != static_cast<int32_t>(CAMPAIGN_STATE_SIZE)) {
        log_errorf("Save: %s\\%s unpacks to %d bytes, the campaign state has %u; refused", dir, name, n,
                   CAMPAIGN_STATE_SIZE);
        return SAVE_REFUSED;
    }
    if (!check_campaign(unpack_buffer)) {
        log_errorf("Save: %s\\%s refused", dir, name);
        return SAVE_REFUSED;
    }
    return 1;
}

// Slot n's BIG_MAP.SAV passes the campaign-state checks. A refused one is renamed
// BIG_MAP.BAD: the slot then counts as empty instead of failing at every try.
bool slot_campaign_loadable(const char* slot, int n) {
    int32_t r = read_campaign_in(slot, "BIG_MAP.SAV");
    if (r == 1) return true;
    if (r == SAVE_MISSING) log_errorf("Save: slot %d holds no BIG_MAP.SAV; not loaded", n);
    if (r == SAVE_REFUSED) {
        char from[PATH_SIZE], to[PATH_SIZE];
        join(from, slot, "BIG_MAP.SAV");
        join(to, slot, "BIG_MAP.BAD");
        // An earlier BIG_MAP.BAD would stand in the way of the rename, so it is deleted first.
        // Just the latest refused file is kept.
        if (is_file(to)) {
            dos_chmod(to, false);
            op_unlink(to);
        }
        op_rename(from, to);
        log_errorf("Save: slot %d not loaded; its BIG_MAP.SAV is kept as BIG_MAP.BAD", n);
    }
    // An unreadable file also ends here but keeps its name, since a read error says nothing about
    // its contents and a later try may succeed.
    return false;
}

// The pointer is passed by reference and moves past the bytes just written, so the order of the
// calls is the file layout. No size is checked here.
void gather(uint8_t*& out, const void* data, uint32_t size) {
    std::memcpy(out, data, size);
    out += size;
}
// The counterpart of gather: the calls must take the same sizes in the same order, because one
// wrong size shifts the blocks after it.
void scatter(const uint8_t*& in, void* data, uint32_t size) {
    std::memcpy(data, in, size);
    in += size;
}

// Names from a file are used as strings and file names; one without its zero byte
// would be read on past its field.
template <size_t N> void end_name(char (&s)[N]) {
    // The array is passed by reference so that its length N is known from its type; a name that
    // fills the whole field loses its last character.
    s[N - 1] = 0;
}
void end_level_names() {
    end_name(campaign_level.music);
    for (Territory& t : campaign_level.territories) {
        end_name(t.music);
        end_name(t.mission);
        end_name(t.map);
    }
}
void end_army_names() {
    for (ArmyUnit& u : army_units) end_name(u.name);
    for (Commander& c : commanders) end_name(c.name);
}

} // namespace

// Returns 0 or -1. The data must not lie in pack_buffer, which receives the packed bytes while the
// data is still being read.
int save_write_file(const char* name, const void* data, uint32_t length) {
    // The codec's worst case: a state that packs badly grows by half and needs this room.
    if (length > SAVE_UNPACKED_CAPACITY || lzw_pack_bound(length) + SAVE_CHECK_SIZE > sizeof pack_buffer) {
        log_errorf("Save: %s of %u bytes is larger than a state file may be", name, length);
        return -1;
    }
    // The room for the trailer is held back from the codec, so that a packed file with its trailer
    // still fits pack_buffer when it is read again.
    int32_t packed = lzw_pack(data, pack_buffer, length, sizeof pack_buffer - SAVE_CHECK_SIZE);
    if (packed < 0) {
        log_errorf("Save: %s could not be packed (%d)", name, packed);
        return -1;
    }
    uint8_t check[SAVE_CHECK_SIZE];
    std::memcpy(check, CHECK_MAGIC, 4);
    uint32_t crc = crc32(static_cast<const uint8_t*>(data), length);
    std::memcpy(check + 4, &crc, 4);
    // The packed block and the trailer go into one temporary file, so a reader finds either both
    // of them or the previous file.
    return write_whole(WORKDIR, name, pack_buffer, static_cast<uint32_t>(packed), check, SAVE_CHECK_SIZE)
               ? 0
               : -1;
}

// Returns the unpacked length, or a negative SAVE_ code. The destination is written just on
// success, and a shorter file leaves the end of it as it was.
int32_t save_read_file(const char* name, void* destination, uint32_t capacity) {
    int32_t n = read_packed(name);
    if (n < 0) return n;
    if (static_cast<uint32_t>(n) > capacity) {
        log_errorf("Save: %s unpacks to %d bytes, more than the %u it is read into; refused", name, n,
                   capacity);
        return SAVE_REFUSED;
    }
    std::memcpy(destination, unpack_buffer, static_cast<uint32_t>(n));
    return n;
}

int save_read_exact(const char* name, void* destination, uint32_t size) {
    int32_t n = read_packed(name);
    // These two are the failures read_packed can return, since it turns an unreadable file into a
    // refused one. What remains is a length, so the cast below is sound.
    if (n == SAVE_MISSING || n == SAVE_REFUSED) return 0;
    if (static_cast<uint32_t>(n) != size) {
        log_errorf("Save: %s unpacks to %d bytes, its layout has %u; refused", name, n, size);
        return 0;
    }
    std::memcpy(destination, unpack_buffer, size);
    return 1;
}

void save_delete_file(const char* name) {
    char path[PATH_SIZE];
    join(path, WORKDIR, name);
    if (is_file(path)) op_unlink(path);
}

// Gathers the blocks in table order; their sizes add up to CAMPAIGN_STATE_SIZE, as the assertion
// at the table shows.
int save_write_campaign(const char* name) {
    uint8_t* out = gather_buffer;
    for (const Block& b : CAMPAIGN_BLOCKS) gather(out, b.data, b.size);
    return save_write_file(name, gather_buffer, CAMPAIGN_STATE_SIZE);
}

// Returns 1, or 0 for a failure of whatever kind. The tables change only after the whole state has
// passed its checks, so a failed read leaves the running campaign as it was.
int save_read_campaign(const char* name) {
    if (read_campaign_in(WORKDIR, name) != 1) return 0;
    const uint8_t* in = unpack_buffer;
    for (const Block& b : CAMPAIGN_BLOCKS) scatter(in, b.data, b.size);
    end_level_names();
    end_army_names();
    for (OfficerOffer& o : officer_offers) end_name(o.name);
    return 1;
}

// Writes the blocks in the order battle_layout expects. The selected unit and the view position
// come in as arguments and are stored between the enemy's memory and the level.
int save_write_battle(const char* name, int32_t selected_unit, int32_t view_col, int32_t view_row) {
    // The counts are written as 16 bits and the tables end at 40 and 10.
    uint16_t n = static_cast<uint16_t>(battle_event_count < 0                  ? 0
                                       : battle_event_count > BATTLE_EVENT_MAX ? BATTLE_EVENT_MAX
                                                                               : battle_event_count);
    uint16_t m =
        static_cast<uint16_t>(mission_objective_count < 0                       ? 0
                              : mission_objective_count > MISSION_OBJECTIVE_MAX ? MISSION_OBJECTIVE_MAX
                                                                                : mission_objective_count);
    uint8_t* out = gather_buffer;
    gather(out, unit_type_availability, sizeof unit_type_availability);
    gather(out, army_units, sizeof army_units);
    gather(out, commanders, sizeof commanders);
    // Units go one by one because just the first part of each is saved; copying the whole array
    // would also store the fields that belong to the running view.
    for (const BattleUnit& u : battle_units) gather(out, &u, BATTLE_UNIT_SAVED_BYTES);
    gather(out, map_cells, sizeof map_cells);
    // The count goes before its table, as a reader needs it to know how long the table is. The
    // table is written with the limited count, so the two agree even when the global is out of
    // range.
    gather(out, &n, 2);
    gather(out, battle_events, 10u * n);
    gather(out, &m, 2);
    gather(out, mission_objectives, 89u * m);
    gather(out, &battle_turn, 4);
    gather(out, &battle_saves_left, 4);
    gather(out, &ai_enemy_group_count, 4);
    gather(out, ai_enemy_groups, sizeof ai_enemy_groups);
    gather(out, ai_seen_units, sizeof ai_seen_units);
    gather(out, &selected_unit, 4);
    gather(out, &view_col, 4);
    gather(out, &view_row, 4);
    gather(out, &campaign_level, sizeof campaign_level);
    gather(out, battle_stats, sizeof battle_stats);
    gather(out, reinforcement_cooldowns, sizeof reinforcement_cooldowns);
    gather(out, reinforcement_first_budgets, sizeof reinforcement_first_budgets);
    gather(out, reinforcement_second_budgets, sizeof reinforcement_second_budgets);
    gather(out, ambience_sources, sizeof ambience_sources);
    gather(out, env_sound_sources, sizeof env_sound_sources);
    gather(out, &battle_tutorial_active, 4);
    gather(out, &battle_tutorial_step, 4);
    gather(out, &battle_tutorial_pending, 4);
    gather(out, battle_tutorial_file, TUTORIAL_FILE_SIZE);
    const uint8_t zeros[3] = {};
    gather(out, zeros, 3);
    // The length depends on the two counts, so it is measured from the cursor instead of being a
    // constant.
    return save_write_file(name, gather_buffer, static_cast<uint32_t>(out - gather_buffer));
}

// Returns 1 when loaded, 0 when there is no such file and -1 when it is refused. The three outputs
// are set just in the first case.
int save_read_battle(const char* name, int32_t* selected_unit, int32_t* view_col, int32_t* view_row) {
    int32_t length = read_packed(name);
    if (length == SAVE_MISSING) return 0;
    BattleLayout b;
    // The length test comes first because a negative code turned into an unsigned number would
    // look like a huge state.
    if (length < 0 || !check_battle(unpack_buffer, static_cast<uint32_t>(length), b)) {
        log_errorf("Save: %s refused; the battle is unchanged", name);
        return -1;
    }
    const uint8_t* in = unpack_buffer;
    scatter(in, unit_type_availability, sizeof unit_type_availability);
    scatter(in, army_units, sizeof army_units);
    scatter(in, commanders, sizeof commanders);
    for (int i = 0; i < BATTLE_UNIT_SLOTS; ++i) {
        BattleUnit& u = battle_units[i];
        scatter(in, &u, BATTLE_UNIT_SAVED_BYTES);
        // The view's saved backgrounds belong to the screen before the load.
        u.height_line_rows = 0;
        u.bg_saved = 0;
        u.status_saved = 0;
        end_name(u.name);
        // Runs after the unit's fields are in place and just for used slots; empty ones have no
        // graphics to load.
        if (u.slot_id != 0) battle_view.unitgfx_load(i, 0);
    }
    scatter(in, map_cells, sizeof map_cells);
    // The counts were limited by check_battle, so the sizes computed from them fit the tables.
    uint16_t n, m;
    scatter(in, &n, 2);
    scatter(in, battle_events, 10u * n);
    battle_event_count = n;
    scatter(in, &m, 2);
    scatter(in, mission_objectives, 89u * m);
    mission_objective_count = m;
    for (uint32_t i = 0; i < m; ++i) end_name(mission_objectives[i].text);
    scatter(in, &battle_turn, 4);
    scatter(in, &battle_saves_left, 4);
    scatter(in, &ai_enemy_group_count, 4);
    scatter(in, ai_enemy_groups, sizeof ai_enemy_groups);
    scatter(in, ai_seen_units, sizeof ai_seen_units);
    scatter(in, selected_unit, 4);
    scatter(in, view_col, 4);
    scatter(in, view_row, 4);
    scatter(in, &campaign_level, sizeof campaign_level);
    scatter(in, battle_stats, sizeof battle_stats);
    scatter(in, reinforcement_cooldowns, sizeof reinforcement_cooldowns);
    scatter(in, reinforcement_first_budgets, sizeof reinforcement_first_budgets);
    scatter(in, reinforcement_second_budgets, sizeof reinforcement_second_budgets);
    scatter(in, ambience_sources, sizeof ambience_sources);
    scatter(in, env_sound_sources, sizeof env_sound_sources);
    scatter(in, &battle_tutorial_active, 4);
    scatter(in, &battle_tutorial_step, 4);
    scatter(in, &battle_tutorial_pending, 4);
    scatter(in, battle_tutorial_file, TUTORIAL_FILE_SIZE);
    battle_tutorial_file[TUTORIAL_FILE_SIZE - 1] = 0; // the name is used as a file name
    end_level_names();
    end_army_names();
    // The stored value is read above to keep the cursor in step, then dropped, so a loaded battle
    // starts with nothing pending.
    battle_tutorial_pending = 0;
    return 1;
}

// The folder itself stays, ready for new files. A file that cannot be deleted is not reported to
// the caller.
void save_clear_workdir() {
    clear_directory(WORKDIR);
}

void save_clear_slot(int n) {
    if (!valid_slot_number(n)) return;
    // Recovery comes first: a .NEW or .OLD folder left from a broken swap would otherwise bring a
    // save back after the slot was emptied.
    save_recover_slot(n);
    char dir[PATH_SIZE];
    slot_dir(dir, n, "");
    clear_directory(dir);
}

// Brings a slot to one plain folder, whatever step a store was stopped at. If it stopped after the
// slot became .OLD and before .NEW took its place, the slot is missing and .NEW is complete, so
// .NEW is used. An incomplete .NEW gives way to .OLD.
void save_recover_slot(int n) {
    if (!valid_slot_number(n)) return;
    char slot[PATH_SIZE], fresh[PATH_SIZE], old[PATH_SIZE];
    slot_dir(slot, n, "");
    slot_dir(fresh, n, ".NEW");
    slot_dir(old, n, ".OLD");
    bool has_fresh = is_directory(fresh), has_old = is_directory(old);
    // The usual case: no swap was under way, so the slot is left alone, or created empty if it is
    // missing.
    if (!has_fresh && !has_old) {
        if (!is_directory(slot)) op_mkdir(slot);
        return;
    }
    if (slot_complete(slot)) {
        // The swap finished (or never began): what stands in the slot is whole.
        remove_directory(fresh);
        remove_directory(old);
        return;
    }
    // The slot is missing, or an empty folder made at start-up in the middle of a swap.
    const char* keep = has_fresh && slot_complete(fresh) ? fresh : has_old ? old : nullptr;
    // The folder has no NAME.SAV at this point, and it has to go because it occupies the name the
    // kept folder needs.
    if (is_directory(slot)) remove_directory(slot);
    if (keep) op_rename(keep, slot);
    remove_directory(fresh);
    remove_directory(old);
    if (!is_directory(slot)) op_mkdir(slot);
}

// Builds the complete new save in a .NEW folder, then moves the slot to .OLD and .NEW to the slot.
// Until the first rename the old save stays in its place, and until the end one whole copy exists
// under some name.
int save_store_slot(int n, const char* title) {
    if (!valid_slot_number(n)) return -1;
    // Clears away the .NEW and .OLD folders of an earlier attempt, whose presence would make the
    // mkdir or the first rename below fail.
    save_recover_slot(n);
    char slot[PATH_SIZE], fresh[PATH_SIZE], old[PATH_SIZE];
    slot_dir(slot, n, "");
    slot_dir(fresh, n, ".NEW");
    slot_dir(old, n, ".OLD");
    if (!op_mkdir(fresh)) {
        log_errorf("Save: cannot make %s; slot %d unchanged", fresh, n);
        return -1;
    }
    static NameList files;
    bool ok = list_files(WORKDIR, files);
    for (int i = 0; ok && i < files.count; ++i) {
        const char* name = files.names[i];
        // The work directory's NAME.SAV (from a restored slot) gives way to the new title.
        if (is_temp_name(name) || strcasecmp(name, "NAME.SAV") == 0) continue;
        // The first failed copy ends the loop through ok, and the unfinished .NEW folder is
        // removed below.
        ok = copy_file(WORKDIR, fresh, name);
    }
    // NAME.SAV last: a .NEW folder that holds it is complete.
    if (ok)
        ok = write_whole(fresh, "NAME.SAV", title, static_cast<uint32_t>(std::strlen(title) + 1), nullptr, 0);
    if (!ok) {
        log_errorf("Save: slot %d not stored; the previous save is kept", n);
        remove_directory(fresh);
        return -1;
    }
    bool had_slot = is_directory(slot);
    if (had_slot && !op_rename(slot, old)) {
        remove_directory(fresh);
        return -1;
    }
    if (!op_rename(fresh, slot)) {
        // The second rename failed after the first had moved the slot away, so the previous save
        // is moved back under its own name.
        if (had_slot) op_rename(old, slot);
        remove_directory(fresh);
        log_errorf("Save: slot %d not swapped in; the previous save is kept", n);
        return -1;
    }
    // The result is not tested, since the new save already stands in its place; a remaining .OLD
    // folder is removed by the next recovery.
    remove_directory(old);
    return 0;
}

void save_recover_workdir() {
    // The work directory has no file that marks it complete, so the state of a swap is read from
    // the folders. A .NEW folder without .OLD is a copy that was not swapped in and is thrown
    // away; .OLD beside a work directory with files means the swap had finished.
    bool has_fresh = is_directory(WORKDIR_FRESH), has_old = is_directory(WORKDIR_OLD);
    // A folder left aside exists only once the copy beside it was whole; a work directory
    // without files is then one made at start-up while the swap was half-way.
    if (has_old && !directory_has_files(WORKDIR)) {
        if (is_directory(WORKDIR)) remove_directory(WORKDIR);
        // With both folders present, the swap stopped between its two renames and .NEW holds the
        // whole copy. With .OLD alone, the previous work directory returns.
        op_rename(has_fresh ? WORKDIR_FRESH : WORKDIR_OLD, WORKDIR);
    }
    if (has_fresh) remove_directory(WORKDIR_FRESH);
    if (has_old) remove_directory(WORKDIR_OLD);
    if (!is_directory(WORKDIR)) op_mkdir(WORKDIR);
}

void save_recover_slots() {
    for (int n = 0; n < static_cast<int>(SAVE_SLOT_COUNT); ++n) save_recover_slot(n);
    save_recover_workdir();
}

// Tests just that the file exists, without unpacking it, so a true result does not promise that
// the slot will load.
bool save_slot_holds_campaign(int n) {
    if (!valid_slot_number(n)) return false;
    save_recover_slot(n);
    char dir[PATH_SIZE], path[PATH_SIZE];
    slot_dir(dir, n, "");
    join(path, dir, "BIG_MAP.SAV");
    return is_file(path);
}

// Replaces the work directory with a copy of the slot. The game's tables do not change here; a
// caller loads them afterwards from the work directory with save_read_campaign.
int save_restore_slot(int n) {
    if (!valid_slot_number(n)) return -1;
    save_recover_slot(n);
    save_recover_workdir();
    // Recovery can fail to remove these folders, for example when one holds a subdirectory. The
    // swap needs both names free, so the load stops before it changes anything.
    if (is_directory(WORKDIR_FRESH) || is_directory(WORKDIR_OLD)) {
        log_errorf("Save: %s or %s is in the way; slot %d not loaded", WORKDIR_FRESH, WORKDIR_OLD, n);
        return -1;
    }
    char slot[PATH_SIZE];
    slot_dir(slot, n, "");
    // The campaign state is checked before copying begins, so a slot with a damaged one does not
    // cost the player the present work directory.
    if (!slot_campaign_loadable(slot, n)) return -1;
    if (!op_mkdir(WORKDIR_FRESH)) {
        log_errorf("Save: cannot make %s; slot %d not loaded", WORKDIR_FRESH, n);
        return -1;
    }
    static NameList files;
    bool ok = list_files(slot, files);
    // NAME.SAV is copied along with the rest, which is why save_store_slot has to pass over it
    // when the work directory is stored again.
    for (int i = 0; ok && i < files.count; ++i)
        if (!is_temp_name(files.names[i])) ok = copy_file(slot, WORKDIR_FRESH, files.names[i]);
    if (ok) ok = swap_in_workdir();
    if (!ok) {
        remove_directory(WORKDIR_FRESH);
        log_errorf("Save: slot %d not loaded; the work directory is unchanged", n);
        return -1;
    }
    remove_directory(WORKDIR_OLD); // a leftover is tidied by the next recovery
    return 0;
}

// The state must be in the work directory first, because the slot is made from the files there. If
// the second step fails, the slot keeps its old save but the work directory already holds the new
// state.
int save_campaign_to_slot(int n, const char* title) {
    if (save_write_campaign("BIG_MAP.SAV") != 0) return -1;
    return save_store_slot(n, title);
}

// Expects room for SAVE_TITLE_MAX + 1 bytes in out, as the zero byte may follow a title of full
// length. On a false result out is an empty string.
bool save_read_slot_title(int n, char* out) {
    out[0] = 0;
    if (!valid_slot_number(n)) return false;
    save_recover_slot(n);
    char dir[PATH_SIZE], path[PATH_SIZE];
    slot_dir(dir, n, "");
    join(path, dir, "NAME.SAV");
    int h = dos_open(path, DOS_OPEN_READ);
    if (h < 0) return false;
    int got = dos_read(h, out, SAVE_TITLE_MAX);
    dos_close(h);
    // A read error gives a negative count, which is treated as 0: the title is then empty, but the
    // function still returns true.
    out[got > 0 ? got : 0] = 0;
    // Drops the leading escape character by moving the rest down one place. The old length is the
    // right count because it includes the zero byte: with the escape and "AB" it is 3, which moves
    // A, B and the zero.
    if (out[0] == TEXT_COLOUR_ESCAPE) std::memmove(out, out + 1, std::strlen(out));
    return true;
}

// With at 0 the very next step fails, and a negative value turns failures off. The call also
// resets the count and ends an earlier simulated crash.
void save_test_fail_at(int32_t at, bool crash) {
    fail_at = at;
    fail_crash = crash;
    crashed = false;
    operations = 0;
}

// Counts the steps since the last reset, failed ones included. Reads, attribute changes and file
// tests do not pass through step and are not counted.
int32_t save_test_operations() {
    return operations;
}
