/*
 * Plays the movies and speaker clips that a level's DEF file lists for the start or end of a level
 * or mission, and parses tutorial steps. The play functions pass their section and keywords to
 * run_script, which walks the section's lines and calls the script_media hooks in file order.
 * Level scripts end the menu music before media and restart it afterwards; mission scripts leave
 * it alone. The tutorial half fills a caller's TutorialCommand, whose keys tutorial_key_matches
 * tests.
 */
#include "gamedata/scripts/scripts.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "gamedata/config.h"
#include "gamedata/parser/defparse.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/script_keywords.h"
#include "gamedata/scripts/script_media.h"
#include "gamedata/tables.h"
#include "platform/archive.h"
#include "platform/log.h"

namespace {

// The movie and clip players use the scratch buffer, so the level file has its own.
char script_text[SCRIPT_TEXT_CAPACITY];

// Tells run_script which keywords to act on. Lines with other keywords are passed over, so start
// and end entries can share one LevelInit section.
struct ScriptMoment {
    int movie_a, movie_b; // the Delta and CAN forms
    int clip;             // 0: none
    bool level;           // LevelInit, with the sound hand-over
};

void before_media() {
    if (script_media.music_end_menu_loop) script_media.music_end_menu_loop();
    if (script_media.sound_set_volume_override) script_media.sound_set_volume_override(-1);
    if (script_media.sound_set_effects_volume) script_media.sound_set_effects_volume(big_map_sound_volume);
}

// Counterpart of before_media: replaces the -1 override with the configured volume, and sets the
// loop's volume ahead of starting the loop.
void restart_strategic_music() {
    if (script_media.music_stop) script_media.music_stop();
    if (script_media.sound_set_effects_volume) script_media.sound_set_effects_volume(127);
    if (script_media.sound_set_volume_override) script_media.sound_set_volume_override(big_map_sound_volume);
    if (script_media.music_set_menu_loop_volume)
        script_media.music_set_menu_loop_volume(big_map_music_volume);
    if (script_media.music_start_menu_loop) script_media.music_start_menu_loop();
}

// Every research item after the movie's name is researched.
bool research_allows(const char* line) {
    // The count includes the movie's name, so items are arguments 2 to n. With a name and items 5
    // and 9, n is 3 and both must be done; with a name alone the loop does not run and the movie
    // is allowed.
    int n = def_count_args(line);
    for (int i = 2; i <= n; ++i) {
        int32_t item;
        def_int_arg(i, &item, line);
        if (item < 0 || item >= RESEARCH_MAX) {
            log_errorf("Animation script: research item %d outside the table: %s", item, line);
            return false;
        }
        if (!(research_items[item].flags & RESEARCH_DONE)) return false;
    }
    return true;
}

// A null mission selects the LevelInit section, otherwise the Mission section of that name. If the
// file or section is absent, no hook is called.
void run_script(int level_number, const char* mission, const ScriptMoment& m) {
    char file[16];
    level_file_name(file, level_number, "DEF");
    if (archive_load_def(file, script_text, sizeof script_text) < 0) return;
    const char* p = mission ? def_find_section("Mission", mission, script_text)
                            : def_find_section("LevelInit", nullptr, script_text);
    if (!p) return;
    int played = 0;
    char line[DEF_LINE_SIZE];
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        int kw = def_script_keyword(line);
        char name[DEF_LINE_SIZE];
        if (kw == m.movie_a || kw == m.movie_b) {
            // Skips this movie only; later lines are still tried.
            if (!research_allows(line)) continue;
            def_str_arg(1, name, sizeof name, line);
            if (m.level) before_media();
            if (script_media.movie_play) script_media.movie_play(name);
            ++played;
        } else if (m.clip && kw == m.clip) {
            char speech[DEF_LINE_SIZE];
            def_str_arg(1, name, sizeof name, line);
            // The line gives the clip first and the speech second; the hook takes them the other
            // way round.
            def_str_arg(2, speech, sizeof speech, line);
            before_media();
            if (script_media.clip_play_speaker) script_media.clip_play_speaker(speech, name);
            ++played;
        }
    }
    // The music restarts once, after the last entry. With nothing played before_media has not run
    // either, so the music is left as it was.
    if (m.level && played > 0) restart_strategic_music();
}

} // namespace

void level_play_start_script(int level_number) {
    run_script(level_number, nullptr,
               {SCRIPT_PLAY_START_DELTA_ANIM, SCRIPT_PLAY_START_CAN_ANIM, SCRIPT_START_SPEAKER, true});
}

void level_play_end_script(int level_number) {
    run_script(level_number, nullptr,
               {SCRIPT_PLAY_END_DELTA_ANIM, SCRIPT_PLAY_END_CAN_ANIM, SCRIPT_END_SPEAKER, true});
}

void mission_play_start_script(const char* mission, int level_number) {
    char path[40];
    // The folder takes 13 characters and the extension 4, which leaves 22 for the mission name
    // beside the closing zero.
    std::snprintf(path, sizeof path, "SAVE\\WORKDIR\\%s.MIS", mission);
    if (file_exists(path)) return;
    run_script(level_number, mission,
               {SCRIPT_PLAY_START_MISSION_DELTA_ANIM, SCRIPT_PLAY_START_MISSION_CAN_ANIM, 0, false});
}

void mission_play_won_script(const char* mission, int level_number) {
    run_script(level_number, mission, {SCRIPT_END_OK_DELTA_ANIM, SCRIPT_END_OK_CAN_ANIM, 0, false});
}

void mission_play_lost_script(const char* mission, int level_number) {
    run_script(level_number, mission, {SCRIPT_END_BAD_DELTA_ANIM, SCRIPT_END_BAD_CAN_ANIM, 0, false});
}

void tutorial_read_command(TutorialCommand* command, const char* file, int n) {
    // Cleared before loading, so a missing file leaves kind at TUTORIAL_NONE.
    std::memset(command, 0, sizeof *command);
    if (archive_load_def(file, script_file_text, SCRIPT_FILE_CAPACITY) < 0) {
        log_errorf("Tutorial file %s missing", file);
        return;
    }
    tutorial_parse_command(command, script_file_text, n);
}

void tutorial_parse_command(TutorialCommand* command, const char* text, int n) {
    std::memset(command, 0, sizeof *command);
    const char* p = text;
    int32_t number = -1;
    // Sections are tried in file order, and the first one numbered n is used.
    while ((p = def_next_section("TutCommand", p, nullptr, &number)))
        if (number == n) break;
    if (!p) return;
    char line[DEF_LINE_SIZE];
    // Each recognised command sets kind, so the last one in the section decides it, while the keys
    // of several WaitForInput lines add up.
    while ((p = def_section_line(p, line, sizeof line, 1))) {
        int32_t v;
        switch (def_script_keyword(line)) {
        case SCRIPT_EVENT_TEXT:
            command->kind = TUTORIAL_EVENT_TEXT;
            def_str_arg(1, command->text, sizeof command->text, line);
            break;
        case SCRIPT_TUTORIAL_END: command->kind = TUTORIAL_END; break;
        case SCRIPT_WAIT_FOR_INPUT: {
            command->kind = TUTORIAL_WAIT_FOR_INPUT;
            char key[DEF_LINE_SIZE];
            def_str_arg(1, key, sizeof key, line);
            int code = 0;
            // A single character is stored as its own code, 'a' as 97. Empty text, or a longer
            // word other than RMB and LMB, leaves code at 0 and adds no key.
            if (key[0] && !key[1])
                code = static_cast<uint8_t>(key[0]);
            else if (strcasecmp(key, "RMB") == 0)
                code = TUTORIAL_KEY_RMB;
            else if (strcasecmp(key, "LMB") == 0)
                code = TUTORIAL_KEY_LMB;
            if (!code) break;
            if (command->key_count >= TUTORIAL_KEY_MAX) {
                log_errorf("Tutorial step %d: key past the %d of a step ignored: %s", n, TUTORIAL_KEY_MAX,
                           line);
                break;
            }
            command->keys[command->key_count++] = static_cast<uint8_t>(code);
            break;
        }
        case SCRIPT_UNIT_TO_SQUARE:
            command->kind = TUTORIAL_UNIT_TO_SQUARE;
            def_int_arg(1, &v, line);
            command->unit = v;
            def_int_arg(2, &v, line);
            command->square = v;
            break;
        case SCRIPT_WAIT_OBJ_DEST:
            command->kind = TUTORIAL_WAIT_OBJ_DEST;
            def_int_arg(1, &v, line);
            command->square = v;
            break;
        case SCRIPT_L_CLICK_ON_SQUARE:
        case SCRIPT_CENTER_ON_SQUARE:
        case SCRIPT_SEE_SQUARE: {
            int kw = def_script_keyword(line);
            command->kind = kw == SCRIPT_L_CLICK_ON_SQUARE  ? TUTORIAL_LCLICK_ON_SQUARE
                            : kw == SCRIPT_CENTER_ON_SQUARE ? TUTORIAL_CENTER_ON_SQUARE
                                                            : TUTORIAL_SEE_SQUARE;
            def_int_arg(1, &v, line);
            command->square = v;
            break;
        }
        default: break;
        }
    }
}

bool tutorial_key_matches(const TutorialCommand& command, int key) {
    // Folds ASCII letters only, 97 to 65 for 'a', so the button codes 1 and 2 pass unchanged.
    auto upper = [](int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    // Keeps the loop inside keys whatever count the record holds.
    int n = command.key_count < 0                  ? 0
            : command.key_count > TUTORIAL_KEY_MAX ? TUTORIAL_KEY_MAX
                                                   : command.key_count;
    for (int i = 0; i < n; ++i)
        if (upper(command.keys[i]) == upper(key)) return true;
    return false;
}
