// What a test needs from outside itself: a tool on the machine, the built game,
// the bundled data. Under CI (CI=true) a missing one fails the test; elsewhere
// the test skips itself. ctest counts a skip as passed, so a CI machine without
// a tool would otherwise go green with the test gone.
#pragma once
#include "tests/support/game_binary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tvtest {

inline bool under_ci() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

inline bool have_command(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The Python that can import Pillow, or "" for none.
inline std::string python_with_pil() {
    for (const char* p : {"/usr/bin/python3", "python3"}) {
        std::string cmd = std::string(p) + " -c 'import PIL' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) return p;
    }
    return "";
}

inline bool have_game() {
    return std::filesystem::exists(GAME_BINARY);
}
inline bool have_bundled_data() {
    return std::filesystem::exists(BUNDLED_CD + "/DATA/COMMON.FS");
}

} // namespace tvtest

// Skips the test (fails it under CI) unless present holds; what names what is missing.
#define TV_REQUIRE(present, what)                                                                            \
    if (!(present)) {                                                                                        \
        if (tvtest::under_ci())                                                                              \
            GTEST_FAIL() << what << " is missing, and CI has every tool";                                    \
        else                                                                                                 \
            GTEST_SKIP() << what << " is missing";                                                           \
    } else                                                                                                   \
        (void)0

#define REQUIRE_GAME() TV_REQUIRE(tvtest::have_game(), "the game program")
#define REQUIRE_BUNDLED_DATA() TV_REQUIRE(tvtest::have_bundled_data(), "the bundled data")
