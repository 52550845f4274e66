// The battle's two tables: the 100 unit slots and the map cells. The battle save
// writes bytes 0-119 of every unit slot and the whole cell table byte for byte, so
// both records are file formats.
//
// Units are named from cells and other records as slot + 1 (0 none). Slots 0-49 are
// the player's side (48 and 49 the mission's special units), 50-99 the other side;
// every side test compares the slot with BATTLE_SIDE_SPLIT.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "gamedata/unit_type.h"

static_assert(std::endian::native == std::endian::little); // records are copied as they lie in memory

enum {
    BATTLE_UNIT_SLOTS = 100,
    BATTLE_SIDE_SPLIT = 50,
    BATTLE_UNIT_SIZE = 12674,
    BATTLE_UNIT_SAVED_BYTES = 120,
    MAP_CELL_SIZE = 28,
    MAP_CELL_CAPACITY = 15400,
    COMMAND_ASSIGNMENT_SLOTS = 50,
    ARMY_INDEX_NONE = 0x8000,
    COMMANDER_NONE = 255,
};

// BattleUnit.flags
enum : uint32_t {
    UNIT_DRAWN = 1u << 0,  // look or place changed since last drawn
    UNIT_REDRAW = 1u << 1, // background must be saved anew
    UNIT_IN_VIEW = 1u << 2,
    UNIT_ANIMATED = 1u << 3,
    UNIT_ALT_MODE = 1u << 4, // alternative form
    UNIT_AIRBORNE = 1u << 5, // taking off or landing
    UNIT_HEALING = 1u << 6,  // healed or repaired this turn
    UNIT_VISIBLE = 1u << 7,  // the player sees the unit
    UNIT_SUMMONER = 1u << 8,
    UNIT_SUMMONED = 1u << 9,
    UNIT_SPOTTED = 1u << 10,
    UNIT_AI_BITS = 3u << 11,
    UNIT_STUNNED = 1u << 13,
    UNIT_REACTION_SHOOTER = 1u << 14,
    UNIT_MAY_ACT = 1u << 15,
    UNIT_MOVE_MARKS = 7u << 16,
    UNIT_SUPPRESSED = 1u << 19,
    UNIT_RESTORED = 1u << 20, // from a saved mission state
    UNIT_IN_ENEMY_SIGHT = 1u << 21,
    UNIT_SEE_UNIT_EVENT = 1u << 22,
    UNIT_REINFORCEMENT = 1u << 23,
    UNIT_ARMY_ACTIVE = 1u << 24,
    UNIT_PROTECTED = 1u << 25,
    UNIT_DONE = 1u << 26,
    UNIT_NO_STATUS_BOX = 1u << 27,
};

// BattleUnit.class_bits
enum : uint8_t {
    CLASS_TURRET = 0x01,
    CLASS_PASS_A = 0x02, // may enter object class 0x9000
    CLASS_FLYING = 0x04,
    CLASS_PASS_B = 0x08, // may enter object class 0x6000
    CLASS_TARGET_0 = 0x10,
    CLASS_TARGET_1 = 0x20,
    CLASS_FLAG_FIRST_SIDE = 0x40, // leaves the first side's flag when destroyed
    CLASS_RESTRICT_A = 0x80,      // restricts CLASS_PASS_A
};

// BattleUnit.command_mark
enum : uint8_t { MARK_GROUP_MASK = 0x0F, MARK_CARRIES_OFFICER = 0x10, MARK_OFFICER_AT_LEVEL = 0x20 };

// Object classes (MapCell.object & OBJECT_CLASS_MASK)
enum : uint16_t {
    OBJECT_CLASS_MASK = 0xF800,
    OBJECT_PICTURE_MASK = 0x07FF,
    OBJECT_NONE = 0x0000,
    OBJECT_MAP_SPECIAL = 0x5000, // only in the map file
    OBJECT_PASS_B = 0x6000,      // a demolished bridge cell holds exactly this
    OBJECT_BRIDGE = 0x7000,
    OBJECT_SPECIAL = 0x8000,
    OBJECT_CORNER_BLOCK = 0x8800,
    OBJECT_PASS_A = 0x9000,
    OBJECT_WALL_FIRST = 0xA000,
    OBJECT_WALL_LAST = 0xF000,
};

// MapCell.marks
enum : uint8_t {
    CELL_EXPLORED = 0x01,
    CELL_EXPLORED_BEFORE = 0x02,
    CELL_IN_RANGE = 0x04,
    CELL_IN_RANGE_ATTACK = 0x08,
    CELL_COMMIT_FLAG = 0x10,
    CELL_TARGET_GROUND = 0x20,
    CELL_TARGET_AIR = 0x40,
    CELL_BORDER = 0x80,
};

// MapCell.cell_flags
enum : uint8_t {
    CELL_START_SQUARE = 0x01,
    CELL_SEE_PLACE = 0x02,
    CELL_ATTACKABLE = 0x04,
    CELL_TILE_CHANGED = 0x10,
    CELL_LOAD_EXPLORED = 0x20,
    CELL_WALL_KIND_1 = 0x40,
    CELL_OBJECTIVE = 0x80,
};

#pragma pack(push, 1)
struct BattleUnit {
    char name[30];               // zero-terminated
    uint8_t slot_id;             // slot + 1 while on the map, 0 off it
    uint16_t army_index;         // campaign army record, ARMY_INDEX_NONE none
    uint32_t flags;              // UNIT_*
    uint16_t type;               // into unit_types
    uint8_t reinforcement_point; // 0-3, or the partner's slot of a summoning pair
    uint8_t facing;              // 0-15
    uint8_t turret_facing;
    uint8_t sight;     // in rings
    uint8_t attack[4]; // against target classes 0, 1, 2 (flying), 3 (map objects)
    uint8_t defence;
    uint8_t entrenchment;
    uint8_t entrench_countdown;
    uint8_t weapon_range;
    uint8_t type_byte_68; // copied from the type; read by nothing
    uint8_t morale;       // 0-100
    int8_t group;         // the player's group 1-8, -1 none
    uint8_t ap_max;
    uint8_t ap;
    uint8_t ap_attack;
    uint8_t ap_step;
    int32_t experience;
    uint8_t rank;       // 0-11
    uint8_t class_bits; // CLASS_*
    uint16_t ability;
    uint16_t idle_turns;
    uint8_t picture_state[2];
    uint8_t figures;
    uint8_t strength_max;
    uint8_t strength;
    uint8_t strength_reserve;
    int16_t damage;
    uint8_t ap_penalty;
    uint8_t ai_group;
    uint8_t behaviour;
    uint8_t ai_state;
    uint8_t unused_80[4];  // saved and restored as they are
    uint8_t command_level; // 0 none, 1 company, 2 battalion, 3 regiment
    uint8_t commanders[3]; // officer at levels 1-3, COMMANDER_NONE none
    uint8_t command_mark;  // MARK_*
    uint8_t seen_by_enemy; // turns the other side still knows this player unit
    uint32_t drawn_address;
    uint16_t drawn_rows;
    int32_t drawn_offset;
    uint32_t picture_address;
    uint32_t cell_address; // the cell's view_offset when placed
    uint16_t cell;         // row x map_width + column
    uint16_t col;
    uint16_t row;
    uint16_t height_line_rows;
    uint32_t height_line_address;
    // Not saved from here on: view state that the view rebuilds.
    uint8_t bg_saved;
    uint8_t status_saved;
    uint32_t status_address;
    uint8_t height_line_save[30]; // pixels under a flying unit's dotted height line
    uint8_t unused_156[98];
    uint8_t background_save[4800];
    uint8_t sprite[7200];     // the composed picture
    uint8_t status_save[420]; // 28 x 15 pixels under the status box
};

struct MapCell {
    uint16_t tile;        // 0-4095
    uint16_t object;      // bits 0-10 picture (1-based, 0 none), bits 11-15 class
    uint32_t view_offset; // set by the view while the cell is in its window
    uint8_t ground_unit;  // slot + 1, 0 none
    uint8_t shape;        // 1 flat, 2-13 slopes
    uint8_t height;       // height level + 126
    uint8_t object_strength;
    uint8_t seen_player;
    uint8_t seen_player_units;
    uint8_t seen_enemy;
    uint8_t marks; // CELL_EXPLORED ...
    int8_t seen_player_pending;
    uint8_t cost_class;     // 0-3
    uint8_t air_unit;       // slot + 1, 0 none
    uint8_t cell_flags;     // CELL_START_SQUARE ...
    uint8_t target_flags;   // bit 0 objective target square
    uint8_t threat_mask[7]; // one bit per player slot 0-49, kept by the AI
};

struct CommandAssignment { // the command data of one army record, cached at set-up
    int32_t army_index;
    int32_t command_level;
    int32_t command_mark;
    int32_t commanders[3];
};
#pragma pack(pop)

static_assert(sizeof(BattleUnit) == BATTLE_UNIT_SIZE);
static_assert(offsetof(BattleUnit, slot_id) == 30);
static_assert(offsetof(BattleUnit, army_index) == 31);
static_assert(offsetof(BattleUnit, flags) == 33);
static_assert(offsetof(BattleUnit, type) == 37);
static_assert(offsetof(BattleUnit, reinforcement_point) == 39);
static_assert(offsetof(BattleUnit, facing) == 40);
static_assert(offsetof(BattleUnit, turret_facing) == 41);
static_assert(offsetof(BattleUnit, sight) == 42);
static_assert(offsetof(BattleUnit, attack) == 43);
static_assert(offsetof(BattleUnit, defence) == 47);
static_assert(offsetof(BattleUnit, entrenchment) == 48);
static_assert(offsetof(BattleUnit, entrench_countdown) == 49);
static_assert(offsetof(BattleUnit, weapon_range) == 50);
static_assert(offsetof(BattleUnit, type_byte_68) == 51);
static_assert(offsetof(BattleUnit, morale) == 52);
static_assert(offsetof(BattleUnit, group) == 53);
static_assert(offsetof(BattleUnit, ap_max) == 54);
static_assert(offsetof(BattleUnit, ap) == 55);
static_assert(offsetof(BattleUnit, ap_attack) == 56);
static_assert(offsetof(BattleUnit, ap_step) == 57);
static_assert(offsetof(BattleUnit, experience) == 58);
static_assert(offsetof(BattleUnit, rank) == 62);
static_assert(offsetof(BattleUnit, class_bits) == 63);
static_assert(offsetof(BattleUnit, ability) == 64);
static_assert(offsetof(BattleUnit, idle_turns) == 66);
static_assert(offsetof(BattleUnit, picture_state) == 68);
static_assert(offsetof(BattleUnit, figures) == 70);
static_assert(offsetof(BattleUnit, strength_max) == 71);
static_assert(offsetof(BattleUnit, strength) == 72);
static_assert(offsetof(BattleUnit, strength_reserve) == 73);
static_assert(offsetof(BattleUnit, damage) == 74);
static_assert(offsetof(BattleUnit, ap_penalty) == 76);
static_assert(offsetof(BattleUnit, ai_group) == 77);
static_assert(offsetof(BattleUnit, behaviour) == 78);
static_assert(offsetof(BattleUnit, ai_state) == 79);
static_assert(offsetof(BattleUnit, unused_80) == 80);
static_assert(offsetof(BattleUnit, command_level) == 84);
static_assert(offsetof(BattleUnit, commanders) == 85);
static_assert(offsetof(BattleUnit, command_mark) == 88);
static_assert(offsetof(BattleUnit, seen_by_enemy) == 89);
static_assert(offsetof(BattleUnit, drawn_address) == 90);
static_assert(offsetof(BattleUnit, drawn_rows) == 94);
static_assert(offsetof(BattleUnit, drawn_offset) == 96);
static_assert(offsetof(BattleUnit, picture_address) == 100);
static_assert(offsetof(BattleUnit, cell_address) == 104);
static_assert(offsetof(BattleUnit, cell) == 108);
static_assert(offsetof(BattleUnit, col) == 110);
static_assert(offsetof(BattleUnit, row) == 112);
static_assert(offsetof(BattleUnit, height_line_rows) == 114);
static_assert(offsetof(BattleUnit, height_line_address) == 116);
static_assert(offsetof(BattleUnit, bg_saved) == BATTLE_UNIT_SAVED_BYTES);
static_assert(offsetof(BattleUnit, status_saved) == 121);
static_assert(offsetof(BattleUnit, status_address) == 122);
static_assert(offsetof(BattleUnit, height_line_save) == 126);
static_assert(offsetof(BattleUnit, background_save) == 254);
static_assert(offsetof(BattleUnit, sprite) == 5054);
static_assert(offsetof(BattleUnit, status_save) == 12254);

static_assert(sizeof(MapCell) == MAP_CELL_SIZE);
static_assert(offsetof(MapCell, object) == 2);
static_assert(offsetof(MapCell, view_offset) == 4);
static_assert(offsetof(MapCell, ground_unit) == 8);
static_assert(offsetof(MapCell, shape) == 9);
static_assert(offsetof(MapCell, height) == 10);
static_assert(offsetof(MapCell, object_strength) == 11);
static_assert(offsetof(MapCell, seen_player) == 12);
static_assert(offsetof(MapCell, seen_player_units) == 13);
static_assert(offsetof(MapCell, seen_enemy) == 14);
static_assert(offsetof(MapCell, marks) == 15);
static_assert(offsetof(MapCell, seen_player_pending) == 16);
static_assert(offsetof(MapCell, cost_class) == 17);
static_assert(offsetof(MapCell, air_unit) == 18);
static_assert(offsetof(MapCell, cell_flags) == 19);
static_assert(offsetof(MapCell, target_flags) == 20);
static_assert(offsetof(MapCell, threat_mask) == 21);
static_assert(sizeof(MapCell) * MAP_CELL_CAPACITY == 431200);

static_assert(sizeof(CommandAssignment) == 24);

extern BattleUnit battle_units[BATTLE_UNIT_SLOTS];
extern MapCell map_cells[MAP_CELL_CAPACITY];
extern int32_t map_width;      // cells per row
extern int32_t map_height;     // rows; even once a map is loaded
extern int32_t map_row_stride; // map_width x MAP_CELL_SIZE
extern CommandAssignment command_assignments[COMMAND_ASSIGNMENT_SLOTS];
extern int32_t command_assignment_count;

inline bool battle_is_player_slot(int slot) {
    return slot < BATTLE_SIDE_SPLIT;
}

// The type of a unit; an all-zero type for a type number outside the table (slots
// come from save files).
const UnitType& battle_unit_type(const BattleUnit& u);
