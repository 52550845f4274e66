// The readable unit-type table (CSV with one named column per record field).
#pragma once
#include "gamedata/unit_type.h"

#include <string>
#include <vector>

// Reads all 90 rows; false with a message naming the line and column on any fault.
bool unit_table_read(const std::string& path, std::vector<UnitType>& types, std::string& error);
// Whether row t is marked used (after a successful read).
extern std::vector<bool> unit_table_used;
