// Animation scripts (the movies and talking-head clips that LEVEL_nn.DEF names
// for the start and end of a level and of a mission) and tutorial steps (the
// TutCommand(n) sections of a tutorial file).
#pragma once
#include <cstdint>

enum {
    TUTORIAL_TEXT_SIZE = 16,
    TUTORIAL_KEY_MAX = 20,
    TUTORIAL_KEY_RMB = 1,
    TUTORIAL_KEY_LMB = 2,
    SCRIPT_TEXT_CAPACITY = 131072, // the level file for the animation scripts
};

// TutorialCommand.kind
enum {
    TUTORIAL_NONE = 0,
    TUTORIAL_EVENT_TEXT = 1,
    TUTORIAL_END = 2,
    TUTORIAL_WAIT_FOR_INPUT = 3,
    TUTORIAL_UNIT_TO_SQUARE = 4,
    TUTORIAL_WAIT_OBJ_DEST = 5,
    TUTORIAL_LCLICK_ON_SQUARE = 6,
    TUTORIAL_CENTER_ON_SQUARE = 7,
    TUTORIAL_SEE_SQUARE = 8,
};

#pragma pack(push, 1)
struct TutorialCommand {
    int32_t kind;
    char text[TUTORIAL_TEXT_SIZE];
    int32_t square; // the cell (kinds 4, 6, 7, 8) or the objective number (kind 5)
    int32_t unit;
    int32_t key_count;
    uint8_t keys[TUTORIAL_KEY_MAX]; // characters as written, or TUTORIAL_KEY_RMB / _LMB
};
#pragma pack(pop)

void level_play_start_script(int level_number);
void level_play_end_script(int level_number);
// Skipped when SAVE\WORKDIR\<mission>.MIS exists (the mission was played before).
void mission_play_start_script(const char* mission, int level_number);
void mission_play_won_script(const char* mission, int level_number);
void mission_play_lost_script(const char* mission, int level_number);

// Fills the command from TutCommand(n) of the tutorial file; kind 0 when the file
// or the step is missing.
void tutorial_read_command(TutorialCommand* command, const char* file, int n);
// The same from a loaded tutorial file.
void tutorial_parse_command(TutorialCommand* command, const char* text, int n);
// True when key (as the battle reads it: letters upper-cased; 1 right and 2 left
// button) ends the step's WaitForInput. Letters compare ignoring case, so a step
// written with a lower-case key can be met.
bool tutorial_key_matches(const TutorialCommand& command, int key);
