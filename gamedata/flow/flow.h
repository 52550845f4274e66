// The program flow: start-up, the top-level state loop and shutdown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/ret_data.h"

extern RetData ret_data;
extern int32_t new_level_flag; // 1 while the campaign loop goes on into a new level
extern int32_t first_menu_pass;
extern int32_t tutorial_mode;
extern int32_t tutorial_number; // 1-based
extern char tutorial_mission_name[13];

// The game's switches: "-S3" or "/s3" (any case) turns off the second display page
// (bank_window_allowed 0).
void flow_scan_command_line(const std::vector<std::string>& args);
// The game's main: args[0] is the program's DOS path, the rest its command line
// ("-S3" and the like). Returns the program's exit code.
int game_main(const std::vector<std::string>& args);
