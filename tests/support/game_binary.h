// Where the tests find the programs and the bundled data of the build under test.
#pragma once
#include <string>

namespace tvtest {

inline const std::string GAME_BINARY = TV_GAME_BINARY;
inline const std::string TVKIT_BINARY = TV_TVKIT_BINARY;
inline const std::string BUNDLED_CD = std::string(TV_BINARY_DIR) + "/cd";

} // namespace tvtest
