// The files of a battle left to the menu: MISSION.CNT, RET_DATA.CNT, MAP.CNT and
// BIG_MAP.CNT in SAVE\WORKDIR. A battle resumes only from all four, each read
// whole and valid; a set with one damaged file is kept aside whole (every file
// renamed as save_keep_aside does) and never half used.
#pragma once
#include <cstdint>

#include "gamedata/ret_data.h"
#include "gamedata/scripts/mission.h"

// A mission record as a file holds it: every name ends inside its field; the
// mission and its two follow-ups are missions that exist (a mission file in
// COMMON, or a random mission: R, two digits of the level and two of a territory
// 0-31) or, for the follow-ups, "none"; the tutorial file is empty or a COMMON
// entry; the event lists hold at most 16 level events, each of 0-39. Logs what it
// refuses.
bool save_check_mission_record(const MissionRecord& record);
// A return record of a battle being played: state 2 and a territory 0-31.
bool save_check_ret_data(const RetData& ret);

// Reads the four files and checks them whole (the campaign and battle states with
// their own checks). 1: all four are valid, and the mission record and the return
// record are in the outputs (the states stay in their files for their readers).
// 0: one of them is missing; nothing is done. -1: one is refused: the four are
// kept aside, a line says so, and the outputs are untouched.
int save_read_resume_files(MissionRecord* record, RetData* ret);

// Renames <dir>\<name> aside as <base>.BAD (BIG_MAP.SAV becomes BIG_MAP.BAD,
// SAVE0003 becomes SAVE0003.BAD), over an older one: the latest one is kept. Logs
// it; true when it was kept aside. A file or folder that cannot be renamed stays
// as it was (logged too).
bool save_keep_aside_in(const char* dir, const char* name);
// The same in SAVE\WORKDIR.
bool save_keep_aside(const char* name);
// The name a file is kept aside as (13 bytes); true for a name that is one.
void save_aside_name(const char* name, char* out);
bool save_is_aside_name(const char* name);
