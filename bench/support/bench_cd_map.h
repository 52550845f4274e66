// A bundled map loaded by the game's own loaders from the built CD, for benchmarks
// of real data: drive C: a temporary directory (removed at exit), the CD the build's
// cd folder.
#pragma once

// The host started over both drives, the unit types, walls, bridges and special
// objects loaded, the view's geometry at 1024 x 768 and map_file (say "HARROW.DTA")
// loaded. copied_data_file, when not null, is copied from the CD's DATA to C:\DATA
// first. False when the drive, the host or the map fails.
bool bench_load_cd_map(const char* map_file, const char* copied_data_file);
