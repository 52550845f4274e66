// Developer reports on the mission data of the archives, written as plain text
// files into the current directory (the game's option -DUMPMISSIONS).
#pragma once

// missions.txt: per mission file M<ll>_<name>.DEF its units, objectives,
// environment and texts.
int dump_mission_list(); // 0, or -1 when missions.txt was not written whole
// missions.len: the missions whose description runs past 9 lines at 354 pixels.
int dump_mission_text_lengths(); // 0 or -1
// Both reports; 0 when both files were written, -1 otherwise.
int dump_mission_reports();
