// Where the tests find the programs and the bundled data of the build under test:
// the one place that knows the build's layout.
#pragma once
#include <string>

namespace tvtest {

inline const std::string BUILD_DIR = TV_BINARY_DIR;
inline const std::string GAME_BINARY = TV_GAME_BINARY;
inline const std::string TVKIT_BINARY = TV_TVKIT_BINARY;
inline const std::string INSTALL_BINARY = BUILD_DIR + "/installer/install";
inline const std::string SETSOUND_BINARY = BUILD_DIR + "/installer/setsound";
// The bundled CD tree, and the kit's generated files before they go into archives.
inline const std::string BUNDLED_CD = BUILD_DIR + "/cd";
inline const std::string BUNDLED_GEN = BUILD_DIR + "/datakit-gen";
inline const std::string BUNDLED_GEN_COMMON = BUNDLED_GEN + "/fs/COMMON";
inline const std::string BUNDLED_GEN_INFO = BUNDLED_GEN + "/fs/INFO";

} // namespace tvtest
