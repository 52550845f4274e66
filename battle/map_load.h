// Loading a battle map for a battle: the file with its pictures and tables
// (battle/state/map_file.h), the per-map state of earlier visits, the mission's
// set-up and its saved state, and the view from the start squares.
#pragma once

// map_name with ".DTA"; mission_name may be empty (no mission set-up). Needs
// view_geometry set. Returns a MapLoadResult (battle/state/map_file.h).
int map_load(const char* map_name, const char* mission_name);
