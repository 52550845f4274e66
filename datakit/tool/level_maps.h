// The battle maps of a level, checked by the game's own loader over a built CD tree:
// every map a mission plays on loads with its pictures, keeps to the size limits
// and to the environment samples' room, sends reinforcements only from cells beside
// a standing object; every cell a mission or tutorial names lies in the playable
// area, start squares hold no object, DestroyObject and WaitObjDest cells a
// destroyable one, the mission's units (its events' too) stand where they may, and
// every slot an objective or a SeeUnit event names is filled by an AddUnit or a
// special unit. With the mission's markers and units on the map, no objective is met
// yet and a mission with an army has start squares for the largest units-per-mission
// limit of the ranks. A random mission (the one an enemy attack gives a territory) has
// group entry cells on its map, and near every one of them each unit type the level
// attacks with finds a cell: the attacker's army is the mission's only enemy.
#pragma once
#include <string>
#include <vector>

struct LevelMission {
    std::string name;
    std::string map; // a random mission's map (its territory's); empty: the mission file names it
};

// The unit types of the level's enemy attacks: AttackUnits, AttackSpecialUnits and
// its events' Army lines.
struct LevelAttack {
    std::vector<int32_t> types, special_types, event_types;
};

// Appends one line per fault to problems.
void level_check_maps(const std::string& cd_dir, int level, const std::vector<LevelMission>& missions,
                      const LevelAttack& attack, std::vector<std::string>& problems);
