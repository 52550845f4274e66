// The rules a terrain set's pictures keep so that the view draws them as the map
// loader accepts them: every masked-run picture's rows inside it and none wider than
// the narrowest view's pitch (920 bytes); each tile of shape s within its shape's
// picking band (first row 0 or 18 above the slot, at most the band's rows) and
// within the rectangle the view redraws around a cell (shape_heights[s] + 2 rows,
// the slot's 80 columns); the animations and palette files whole.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace terrain {

// One line per fault, none when the entries keep the rules.
std::vector<std::string> check_terrain_entries(const std::map<std::string, std::string>& entries);

} // namespace terrain
