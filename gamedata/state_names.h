// The names of the per-map and per-mission state files of the running game:
// "<stem>.MAP" and "<stem>.MIS" in SAVE\WORKDIR, the stem being a map's or a
// mission's name up to its first '.'.
#pragma once

enum { STATE_FILE_NAME_SIZE = 13 };

// The file's name inside the work directory (as save_write_file and save_read_file
// take it) into out. False when the stem is empty, or (logged) holds '\', '/' or ':'
// or is longer than 8 characters: such a file is neither read nor written.
bool save_state_file_name(const char* name, const char* extension, char* out);
