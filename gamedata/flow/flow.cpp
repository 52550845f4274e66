#include "battle/state/sound_link.h"
#include "gamedata/sound_link.h"
#include "gamedata/ui_link.h"
#include "gamedata/flow/flow.h"

#include "battle/loop/battle_run.h"
#include "battleview/battle_options.h"
#include "battleview/connect.h"
#include "battleview/timed_picture.h"
#include "campaign/menu.h"
#include "campaign/state/records.h"
#include "campaign/screens.h"
#include "campaign/services.h"
#include "gamedata/config.h"
#include "gamedata/scripts/dumps.h"
#include "ai/connect.h"
#include "ai/state/records.h"
#include "gamedata/scripts/level.h"
#include "gamedata/scripts/mission.h"
#include "gamedata/saves/resume.h"
#include "gamedata/saves/saves.h"
#include "gamedata/scripts/scripts.h"
#include "gamedata/scripts/script_media.h"
#include "gamedata/loaders.h"
#include "gamedata/tables.h"
#include "gamedata/unit_type.h"

#include "host/dos.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/keyboard.h"
#include "platform/log.h"
#include "platform/movie.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/rng.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/sys.h"
#include "platform/tick.h"
#include "platform/ui_box.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

RetData ret_data;
int32_t new_level_flag = 0;
int32_t first_menu_pass = 1;
int32_t tutorial_number = 0;
char tutorial_mission_name[13];

namespace {

enum : uint16_t { MENU_MODE = 0x101 };
enum : uint32_t { SAVE_FAILED_TEXT_SIZE = 512 }; // room for the notice of a failed save

const char* const RESUME_FILES[] = {"SAVE\\WORKDIR\\MISSION.CNT", "SAVE\\WORKDIR\\RET_DATA.CNT",
                                    "SAVE\\WORKDIR\\MAP.CNT", "SAVE\\WORKDIR\\BIG_MAP.CNT"};

bool resume_files_present() {
    for (const char* f : RESUME_FILES)
        if (!file_exists(f)) return false;
    return true;
}

// The four files of a left battle, each read whole and valid: the mission record
// and the return record from them. A set with a damaged file is kept aside (and
// logged), and the game goes on as it does without one.
bool read_resume_files(MissionRecord* record, RetData* ret) {
    return resume_files_present() && save_read_resume_files(record, ret) == 1;
}

// The saved campaign. A damaged one is kept aside, before the next return to the
// menu writes a new campaign over it.
bool read_saved_campaign() {
    if (save_read_campaign("BIG_MAP.SAV")) return true;
    if (file_exists("SAVE\\WORKDIR\\BIG_MAP.SAV")) save_keep_aside("BIG_MAP.SAV");
    return false;
}

// The developer option that writes the mission reports and ends the program.
bool wants_mission_reports(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() == 13 && (a[0] == '-' || a[0] == '/') && strcasecmp(a.c_str() + 1, "DUMPMISSIONS") == 0)
            return true;
    }
    return false;
}

void change_to_program_directory(const std::vector<std::string>& args) {
    if (args.empty()) return;
    const std::string& path = args[0];
    size_t slash = path.rfind('\\');
    if (slash == std::string::npos || path.empty()) return;
    std::string dir = path.substr(0, slash + 1);
    dos_set_drive(path[0]);
    // The directory without its last backslash, except for a drive's root.
    if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
    dos_chdir(dir.c_str());
}

void read_cd_letter() {
    int h = dos_open("TARNVALE.CD", DOS_OPEN_READ);
    if (h < 0) return;
    uint8_t letter = 0;
    int n = dos_read(h, &letter, 1);
    dos_close(h);
    if (n != 1) return;
    archive_set_cd_letter(char(letter));
}

void intro_sequence() {
    music_end_menu_loop();
    music_stop();
    music_end_menu_loop();
    sound_set_volume_override(-1);
    sound_set_effects_volume(big_map_sound_volume);
    movie_play("INTRO.SMK");
}

void show_credits() {
    picture_show_timed("CRED_01", 440);
    picture_show_timed("CRED_02", 440);
    picture_show_timed("CRED_03", 440);
}

void strategic_music() {
    music_stop();
    sound_set_effects_volume(127);
    sound_set_volume_override(big_map_sound_volume);
    music_set_menu_loop_volume(big_map_music_volume);
    music_start_menu_loop();
}

void empty_army() {
    for (ArmyUnit& u : army_units) {
        u.type = 0;
        u.flags = 0;
        u.position = -1;
    }
}

void new_game_values() {
    def_load_research();
    def_load_upgrades();
    def_load_upgrade_groups();
    research_prereqs_loaded = 0;
    std::memset(unit_type_availability, 0, sizeof unit_type_availability);
    empty_army();
    for (OfficerOffer& o : officer_offers) o.turns_left = 0;
    officer_name_index = 0;
    offer_cooldown = 0;
    for (Commander& c : commanders) {
        c.flags = 0;
        c.command_slot = -1;
        c.unit = -1;
    }
    player_state.rank = 2;
    player_state.prestige = rank_records[2].prestige_needed;
    player_state.money = 100;
    player_state.research_chosen = -1;
    player_state.research_progress = 0;
    player_state.flags = 0;
    player_state.research_points = 10;
    player_state.research_allocation = 0;
    std::memset(campaign_statistics, 0, sizeof campaign_statistics);
    level_start_new_game(&campaign_level); // a new game begins at turn 0
}

void read_frame_pictures() {
    struct Frame {
        const char* entry;
        uint8_t* dst;
        uint32_t size;
        const char* message;
    };
    const Frame frames[] = {
        {"ram1roh.dta", frame_corner, sizeof frame_corner, "Error opening file: \"RAM1ROH.DTA\" !!!!\n"},
        {"ram1horz.dta", frame_edge_h, sizeof frame_edge_h, "Error opening file: \"RAM1HORZ.DTA\" !!!!\n"},
        {"ram1vert.dta", frame_edge_v, sizeof frame_edge_v, "Error opening file: \"RAM1VERT.DTA\" !!!!\n"},
        {"ram1pat.dta", frame_texture, sizeof frame_texture, "Error opening file: \"RAM1PAT.DTA\" !!!!\n"},
    };
    for (const Frame& f : frames)
        if (archive_load_common(f.entry, f.dst, f.size) < 0) log_error(f.message);
}

bool territory_valid(uint16_t t) {
    return t < TERRITORY_COUNT;
}

bool is_none(const char* name) {
    char buf[MISSION_NAME_SIZE];
    std::memcpy(buf, name, sizeof buf);
    buf[MISSION_NAME_SIZE - 1] = 0;
    return strcasecmp(buf, "none") == 0;
}

void set_territory_mission(Territory& t, const char* name) {
    std::memcpy(t.mission, name, sizeof t.mission);
    t.mission[sizeof t.mission - 1] = 0;
}

uint16_t event_count(uint16_t n) {
    return n < MISSION_EVENT_LIST_MAX ? n : uint16_t(MISSION_EVENT_LIST_MAX);
}

void arm_event(int32_t n) {
    if (n >= 0 && n < LEVEL_EVENT_COUNT) level_events[n].flags |= EVENT_ARMED;
}

void mission_won(uint16_t t) {
    // The territory word comes from the screens or a save file; outside the level
    // it would index past the territories.
    if (!territory_valid(t)) return;
    Territory& ter = campaign_level.territories[t];
    mission_play_won_script(ter.mission, campaign_level.level);
    campaign_level.last_win_turn = campaign_level.turn;
    for (uint16_t i = 0; i < event_count(mission_record.ok_event_count); ++i) {
        int32_t n = mission_record.ok_events[i];
        if (n < 0 || n >= LEVEL_EVENT_COUNT) continue;
        arm_event(n);
        level_read_event(n, &event_action);
        uint16_t k = event_action.research_flags.count;
        if (k > EVENT_LIST_MAX) k = EVENT_LIST_MAX;
        for (uint16_t j = 0; j < k; ++j) {
            int32_t item = event_action.research_flags.items[j];
            if (item >= 0 && item < RESEARCH_MAX)
                research_items[item].flags |= RESEARCH_DONE | RESEARCH_AVAILABLE;
        }
    }
    player_state.prestige += mission_record.ok_prestige;
    player_state.money += mission_record.ok_money;
    ter.time = -1;
    if (!is_none(mission_record.ok_mission)) {
        set_territory_mission(ter, mission_record.ok_mission);
        level_reread_territory_mission(t);
    } else {
        ter.flags |= TERRITORY_HELD;
        if (t == campaign_level.end_territory) ret_data.state = RET_KEY_MISSION_WON;
    }
}

void mission_lost(uint16_t t) {
    if (!territory_valid(t)) return;
    Territory& ter = campaign_level.territories[t];
    mission_play_lost_script(ter.mission, campaign_level.level);
    for (uint16_t i = 0; i < event_count(mission_record.bad_event_count); ++i)
        arm_event(mission_record.bad_events[i]);
    player_state.prestige += mission_record.bad_prestige;
    player_state.money += mission_record.bad_money;
    ter.time = -1;
    if (!is_none(mission_record.bad_mission)) {
        set_territory_mission(ter, mission_record.bad_mission);
        level_reread_territory_mission(t);
    }
    ter.flags &= uint8_t(~TERRITORY_HELD);
}

void back_to_strategic_mode() {
    if (screen_width != 640) {
        screen_set_mode(MENU_MODE);
        palette_fade_out(0);
    }
    screen_set_resolution(MENU_MODE, total_video_memory);
    screen_set_page(0);
    pointer_set_limits(640, 480);
    pointer_select_cursor(0);
    pointer_show();
}

// Plays the mission of ret_data; returns the battle's result.
int32_t play_mission(bool resuming) {
    music_stop();
    music_end_menu_loop();
    sound_set_volume_override(-1);
    sound_set_effects_volume(big_map_sound_volume);
    if (resuming) {
        // The mission record and the return record were read and checked with the
        // battle's other files (take_resume_files).
        mission_unit_count = 0;
    } else if (tutorial_mode) {
        std::snprintf(tutorial_mission_name, sizeof tutorial_mission_name, "TUT%02d", int(tutorial_number));
        mission_read_record(1, tutorial_mission_name, &mission_record, &campaign_level);
        ret_data.territory = 1;
        mission_unit_count = 0;
    } else {
        campaign_load_territory_mission(ret_data.territory, &mission_record);
    }
    // A record read from a file may lack its terminators.
    mission_record.name[sizeof mission_record.name - 1] = 0;
    pointer_hide();
    player_state.flags |= PLAYER_MISSION_STARTED;
    if (!tutorial_mode) mission_play_start_script(mission_record.name, campaign_level.level);
    resolution_change_pending = 0;
    int32_t result;
    do {
        if (tutorial_mode) empty_army();
        result = battle_run(&mission_record, mission_unit_list, mission_unit_count);
    } while (result == BATTLE_ENTER_AGAIN);
    return result;
}

// ---- the passes of the program ----

enum : int { FLOW_GO_ON = -1 }; // the start-up went through: no exit code yet

// What the passes hand each other across the menu loop.
struct FlowState {
    int32_t last_result = 0;  // the last battle's result; -1 ends the program with a message
    bool save_failed = false; // a state file of the way to the menu was not written
};

// How a strategic pass ends.
enum class PassEnd { GO_ON, LEVEL_ENDS, PROGRAM_ENDS };

// The lower levels' links to the tables and players they read.
void connect_lower_levels() {
    // A path the DOS layer refuses (a link out of a drive) is noted in the error log.
    dos_set_refusal_log(log_error);
    // The animation scripts play movies and clips through the players.
    script_media.movie_play = movie_play;
    script_media.clip_play_speaker = clip_play_speaker;
    // The widgets and the sound layer read the tables the loaders fill.
    gamedata_connect_ui();
    gamedata_connect_sound();
    battle_connect_sound();
    // The battle reaches the view and the enemy AI through their entry tables.
    battleview_connect();
    ai_connect();
    // A resolution chosen in the battle options ends the battle for the set-up to
    // start again in that mode.
    battle_options_link = {&resolution_change_pending, &resolution_change_mode};
}

// The unit types, the directories, the definitions and the texts. FLOW_GO_ON, or
// the exit code (1: no unit types; the mission reports' result).
int read_start_up_tables(const std::vector<std::string>& args) {
    bank_window_allowed = 1;
    first_menu_pass = 1;
    tutorials_done = 0;
    if (!load_unit_types()) {
        log_error("\n\nError opening unit definition file DATA\\JEDNOTKY.DEF\n");
        // Not a missing entry but an archive that cannot be read: say which file to replace.
        if (archive_damage()[0]) {
            log_errorf("The unit definitions cannot be read: %s", archive_damage());
            host_text_write("The game's data cannot be read: ");
            host_text_write(archive_damage());
            host_text_write("\n");
        }
        return 1;
    }
    flow_scan_command_line(args);
    work_buffer_size = WORK_BUFFER_SIZE;
    change_to_program_directory(args);
    save_create_directories();
    save_recover_slots(); // finishes or undoes a slot store that a stop interrupted
    read_cd_letter();
    pointer_load_cursors();
    load_gamma_table();
    load_select_pictures();
    rng_seed_from_clock();
    config_init();
    startup_run_loaders();
    if (wants_mission_reports(args)) return dump_mission_reports() == 0 ? 0 : 1;
    return FLOW_GO_ON;
}

// Sound, ticks, the VESA card, the mouse and the keyboard. FLOW_GO_ON, or the exit
// code (1: no VESA card or mode, 2: no mouse, 7: no keyboard).
int start_machine() {
    sys_install_critical_handler();
    host_text_write("\n \372\371\370 Initializing sound system \370\371\372\n\n");
    sound_init();
    tick_lock_and_alloc();
    int vesa = screen_detect_vesa();
    if (vesa != 0) {
        if (vesa == 1) host_text_write("Base memory allocation error !!!!\n");
        if (vesa == 2) host_text_write("VESA BIOS EXTENSIONS not detected !!!!\n");
        sys_shutdown();
        return 1;
    }
    total_video_memory = screen_vbe_total_memory();
    if (!screen_set_mode(MENU_MODE)) {
        host_text_write("\nError initializing video mode !!!!\n");
        sys_shutdown();
        return 1;
    }
    screen_set_resolution(MENU_MODE, total_video_memory);
    screen_set_page(0);
    if (!pointer_init()) {
        sys_shutdown();
        host_text_write("\n\nError initializing mouse driver !!!!\n");
        return 2;
    }
    pointer_set_limits(640, 480);
    if (!key_install()) {
        sys_shutdown();
        host_text_write("\n\nError initializing keyboard !!!!\n");
        return 7;
    }
    return FLOW_GO_ON;
}

// The font, the frames, the logos, and the intro for a player without a campaign.
void show_start_screens() {
    palette_fade_out(0);
    if (font_load("font_001.fnt") == -1) log_error("Error opening file FONT_001.FNT !!!!\n");
    ui_load_frames();
    tick_wait(160);
    picture_show_timed("VOR_LOGO", 240);
    picture_show_timed("KEL_LOGO", 240);
    picture_show_timed("FERROWYN", 240);
    sys_install_int66_wrapper();
    level_number = 2;
    if (!file_exists("SAVE\\WORKDIR\\BIG_MAP.SAV")) intro_sequence();
}

// One pass of the main menu: its choice, a tutorial turned into tutorial_mode and
// MENU_CAMPAIGN. A left battle skips the menu on the first pass and resumes.
int32_t menu_pass(FlowState& flow) {
    music_end_menu_loop();
    music_stop();
    pointer_show();
    flow.last_result = 0;
    ret_data.state = RET_EXIT;
    key_set_mode(0);
    tutorial_mode = 0;
    tutorial_number = 0;
    int32_t choice;
    MissionRecord record;
    RetData ret;
    if (first_menu_pass == 1 && read_resume_files(&record, &ret))
        choice = MENU_CAMPAIGN;
    else
        choice = menu_run_main();
    first_menu_pass = 0;
    music_fade_out(2000);
    palette_fade_out(4);
    pointer_hide();
    if (choice >= MENU_TUTORIAL) {
        tutorial_mode = 1;
        tutorial_number = choice - MENU_TUTORIAL + 1;
        choice = MENU_CAMPAIGN;
    }
    return choice;
}

// The intro or the credits, chosen from the menu.
void show_menu_extra(int32_t choice) {
    if (choice == MENU_INTRO) intro_sequence();
    if (choice == MENU_CREDITS) {
        music_end_menu_loop();
        music_stop();
        music_end_menu_loop();
        sound_set_volume_override(-1);
        sound_set_effects_volume(big_map_sound_volume);
        show_credits();
    }
}

// A level's start: a new game's values unless the campaign goes on into this
// level, the level file, the saved campaign over it, and the level's music.
void start_level() {
    std::memset(ai_type_weights, 0, sizeof ai_type_weights);
    end_turn_in_progress = 0;
    if (new_level_flag == 0) new_game_values();
    pointer_show();
    key_set_mode(0);
    campaign_level_ptr = &campaign_level;
    campaign_selection_ptr = campaign_selection;
    campaign_reset_selection();
    level_load(level_number, &campaign_level);
    if (read_saved_campaign())
        level_number = campaign_level.level;
    else if (!tutorial_mode)
        level_play_start_script(level_number);
    if (level_number == 1 || tutorial_mode) {
        music_stop();
        music_end_menu_loop();
        sound_set_volume_override(-1);
    } else {
        music_stop();
        sound_set_effects_volume(127);
        music_set_menu_loop_volume(big_map_music_volume);
        sound_set_volume_override(big_map_sound_volume);
        music_start_menu_loop();
    }
}

// With all four files of a left battle in the work directory, whole and valid (and
// no tutorial, which would otherwise play the left campaign battle in its place),
// the pass resumes it; otherwise the files of a battle are deleted. True when resuming.
bool take_resume_files() {
    bool resuming =
        !tutorial_mode && read_resume_files(&mission_record, &ret_data) && save_read_campaign("BIG_MAP.CNT");
    if (resuming) {
        mission_unit_count = 0;
    } else {
        save_delete_file("MISSION.CNT");
        save_delete_file("MAP.CNT");
        save_delete_file("BIG_MAP.CNT");
        save_delete_file("RET_DATA.CNT");
    }
    return resuming;
}

// The strategic screens choose; level 1 has none and plays territory 1's mission.
void choose_on_strategic_screens() {
    if (campaign_level.level > 1) {
        campaign_run_screens(&ret_data);
    } else {
        ret_data.state = RET_PLAY_MISSION;
        ret_data.territory = 1;
        mission_unit_count = 0;
    }
}

// The chosen mission's battle and what its result does to the campaign.
PassEnd play_and_score_mission(FlowState& flow, bool resuming) {
    int32_t result = play_mission(resuming);
    flow.last_result = result;
    if (tutorial_mode) {
        if (result == BATTLE_WON && tutorial_number >= 1 && tutorial_number <= 31)
            tutorials_done |= int32_t(1u << (tutorial_number - 1));
        flow.last_result = 0;
        ret_data.state = RET_MENU;
        back_to_strategic_mode();
        // A tutorial that did not load, or was left, ends the passes where it stands:
        // the strategic music is not started again on the way to the menu.
        return result == BATTLE_NOT_SET_UP || result == BATTLE_LEFT ? PassEnd::LEVEL_ENDS : PassEnd::GO_ON;
    }
    if (result == BATTLE_NOT_SET_UP) return PassEnd::PROGRAM_ENDS;
    back_to_strategic_mode();
    if (result == BATTLE_LEFT) {
        if (save_write_file("RET_DATA.CNT", &ret_data, sizeof ret_data) != 0) flow.save_failed = true;
        ret_data.state = RET_MENU;
        return PassEnd::LEVEL_ENDS;
    }
    if (result == BATTLE_WON) mission_won(ret_data.territory);
    if (result == BATTLE_LOST) mission_lost(ret_data.territory);
    return PassEnd::GO_ON;
}

// A destroyed key unit, or no territory left, ends the game.
void check_game_over() {
    if (key_unit_lost) ret_data.state = RET_GAME_OVER;
    bool any_held = false;
    for (const Territory& t : campaign_level.territories)
        if (t.flags & TERRITORY_HELD) any_held = true;
    if (!any_held) ret_data.state = RET_GAME_OVER;
}

// One strategic pass: the campaign's state brought up to date, the screens'
// choice or the resumed battle, its result, and whether the level goes on.
PassEnd strategic_pass(FlowState& flow) {
    campaign_update_visibility(&campaign_level);
    mark_army_unit_types();
    research_update_availability();
    read_frame_pictures();
    bool resuming = take_resume_files();
    if (!resuming && !tutorial_mode) choose_on_strategic_screens();
    key_unit_lost = 0;
    if (ret_data.state == RET_PLAY_MISSION || tutorial_mode) {
        PassEnd end = play_and_score_mission(flow, resuming);
        if (end != PassEnd::GO_ON) return end;
    }
    if (ret_data.state != RET_KEY_MISSION_WON) strategic_music();
    if (!tutorial_mode) check_game_over();
    uint8_t s = ret_data.state;
    if (s == RET_GAME_OVER || s == RET_KEY_MISSION_WON) return PassEnd::LEVEL_ENDS;
    if (s == RET_MENU || s == RET_LOADED) {
        level_number = 2;
        return PassEnd::LEVEL_ENDS;
    }
    return PassEnd::GO_ON;
}

// The key mission won: the reserves paid out, and on to the next level with the
// army mended, or the campaign done after level 2.
void go_on_after_key_mission() {
    player_state.money += campaign_sum_production();
    level_number = campaign_level.level;
    ret_data.state = level_number == 2 ? RET_CAMPAIGN_DONE : RET_NEXT_LEVEL;
    save_clear_workdir();
    level_number += 1;
    new_level_flag = 1;
    std::memset(campaign_statistics + 7, 0, 7 * sizeof campaign_statistics[0]);
    if (ret_data.state != RET_NEXT_LEVEL) return;
    level_play_end_script(level_number - 1);
    campaign_level.turn = 0;
    player_state.flags &= uint16_t(~PLAYER_MISSION_STARTED);
    campaign_apply_upgrades();
    for (ArmyUnit& u : army_units) {
        u.flags &= ARMY_ACTIVE | ARMY_EVENT_GRANTED;
        // A type from a save file outside the table has no maximum to repair to.
        if ((u.flags & ARMY_ACTIVE) && u.type < UNIT_TYPE_COUNT) u.strength = unit_types[u.type].strength_max;
        if (u.flags & ARMY_EVENT_GRANTED) u.flags = 0;
    }
    for (Commander& c : commanders) c.busy_turns = 0;
}

// The campaign loop, one level a turn, until the menu, the game's end or a
// battle that could not be set up (false: the program ends at once).
bool campaign_loop(FlowState& flow) {
    do {
        start_level();
        PassEnd end;
        while ((end = strategic_pass(flow)) == PassEnd::GO_ON) {
        }
        if (end == PassEnd::PROGRAM_ENDS) return false;
        pointer_hide();
        new_level_flag = 0;
        if (ret_data.state == RET_KEY_MISSION_WON) go_on_after_key_mission();
    } while (ret_data.state == RET_LOADED || ret_data.state == RET_NEXT_LEVEL);
    return true;
}

// After the campaign loop: the campaign saved on the way to the menu, or the
// game over with the work directory cleared.
// The player is told that the game on the way to the menu was not saved (the error log
// has the cause). The screens have faded out by then, so the notice stands alone on a
// cleared screen in the menu's colours, and fades out again for the menu.
void tell_save_failed() {
    char text[SAVE_FAILED_TEXT_SIZE];
    uint8_t palette[768];
    if (archive_load_text("MSG0032", text, sizeof text, 0) < 0) return;
    if (archive_load_common("MAINMENU.PAL", palette, sizeof palette) != int32_t(sizeof palette)) return;
    screen_clear();
    palette_set(palette);
    pointer_show();
    ui_message_box(text, frame_texture, -1, -1, BOX_NOTICE, -1, nullptr, nullptr);
    pointer_hide();
    palette_fade_out(4);
}

void after_campaign(FlowState& flow) {
    if (ret_data.state == RET_MENU && !tutorial_mode && save_write_campaign("BIG_MAP.SAV") != 0)
        flow.save_failed = true;
    if (flow.save_failed) {
        tell_save_failed();
        flow.save_failed = false;
    }
    if (ret_data.state == RET_GAME_OVER) {
        music_end_menu_loop();
        music_stop();
        clip_play_speaker("S_OVER.DP2", "S_OVER");
        save_clear_workdir();
        ret_data.state = RET_MENU;
    }
}

// The program's end: the credits after the campaign, the slide show, the machine
// shut down, the settings written. The exit code.
int end_program(const FlowState& flow) {
    palette_fade_out(4);
    music_end_menu_loop();
    music_stop();
    if (ret_data.state == RET_CAMPAIGN_DONE) show_credits();
    movie_play("SLIDE.SMK");
    music_end_menu_loop();
    music_stop();
    sys_shutdown();
    screen_set_text_mode();
    if (flow.last_result == BATTLE_NOT_SET_UP)
        host_text_write(
            "\n\n\nError loading mission !!!! \nYou can see errors in the file tarnvale.err !!!\n\n\n");
    return config_write() == 0 ? 0 : 255;
}

} // namespace

void flow_scan_command_line(const std::vector<std::string>& args) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() == 3 && (a[0] == '-' || a[0] == '/') && (a[1] == 'S' || a[1] == 's') && a[2] == '3')
            bank_window_allowed = 0;
    }
}

int game_main(const std::vector<std::string>& args) {
    connect_lower_levels();
    int code = read_start_up_tables(args);
    if (code == FLOW_GO_ON) code = start_machine();
    if (code != FLOW_GO_ON) return code;
    show_start_screens();

    FlowState flow;
    for (;;) {
        int32_t choice = menu_pass(flow);
        if (choice >= MENU_INTRO) {
            show_menu_extra(choice);
            continue;
        }
        new_level_flag = 0;
        if (choice == MENU_EXIT) break;
        if (!campaign_loop(flow)) break;
        after_campaign(flow);
        if (ret_data.state != RET_MENU) break;
    }
    return end_program(flow);
}
