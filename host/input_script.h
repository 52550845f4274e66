// Scripted input for headless runs: one command a line, run at virtual times.
//
//   # a comment; blank lines are ignored
//   wait MS              the script's clock moves on by MS milliseconds
//   at MS                the script's clock is set to MS since the start (never backwards)
//   key down NAME        a key goes down (held keys repeat like a real keyboard)
//   key up NAME
//   move X Y             the pointer moves to screen pixel (X, Y)
//   button down left|right|middle
//   button up left|right|middle
//   picture NAME         the screen is saved as NAME (.png added) in --picture-dir
//   quit                 the program is asked to end, as by closing the window
// The end of the script, after its last wait, asks the program to end too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum ScriptKind : uint8_t {
    SCRIPT_KEY_DOWN,
    SCRIPT_KEY_UP,
    SCRIPT_MOVE,
    SCRIPT_BUTTON_DOWN,
    SCRIPT_BUTTON_UP,
    SCRIPT_PICTURE,
    SCRIPT_QUIT,
};

struct ScriptEvent {
    uint64_t time_ms;
    ScriptKind kind;
    int key;          // host key index (keys)
    int button;       // 0 left, 1 right, 2 middle
    int x, y;         // move
    std::string name; // picture file name
};

enum {
    SCRIPT_MAX_MS = 100000000,
    SCRIPT_MAX_COORD = 32767,
    SCRIPT_MAX_NAME = 64,
    SCRIPT_MAX_BYTES = 1 << 20, // a script is a few hundred lines; more is not a script
};
// A program that cannot read or parse its script ends with this code.
inline constexpr int SCRIPT_EXIT_BAD = 1;

// Reads the script file at path (a regular file of at most max_bytes) and parses
// it; on an error returns false with a message that names the file.
bool host_script_load(const std::string& path, std::vector<ScriptEvent>& out, std::string& error,
                      uint32_t max_bytes = SCRIPT_MAX_BYTES);
// Parses a whole script; the last event is the end's quit. On an error returns false with "line N: what".
bool host_script_parse(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);
