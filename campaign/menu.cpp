// The main menu's run: its start, its frame, the actions of its items and its end.
#include "campaign/menu.h"

#include "campaign/state/records.h"
#include "gamedata/config.h"
#include "gamedata/saves/saves.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/keyboard.h"
#include "platform/log.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/ui_box.h"
#include "platform/ui_services.h"

#include <cstdio>
#include <cstring>

namespace {

enum : int32_t {
    SCREEN_W = 640,
    SCREEN_H = 480,
    COLUMN_W = 255,
    COLUMN_H = 272,
    ITEM_W = 255,
    ITEM_H = 62,
    LOAD_W = 402,
    LOAD_H = 255,
    DIFFICULTY_W = 249,
    DIFFICULTY_H = 152,
    TUTORIAL_W = 250,
    TUTORIAL_H = 214,
    CHOICE_W = 200,
    CHOICE_H = 31,
    CURSOR_ENTRY = 250,
    NEW_GAME_LEVEL = 2,
    SAMPLE_LIGHT = 37,
    SAMPLE_CHOICE = 38,
    SAMPLE_LEAVE = 43,
    KEYN_ALT_LEFT = 56,
    KEYN_ALT_RIGHT = 92,
    POINTER_UNSEEN = 4444, // no pointer position is this: the first pass sees a move
    FADE_STEP = 4,
    EXIT_FADE_STEP = 1,
    MESSAGE_WIDTH = 360,
    MESSAGE_SIZE = 1024,
};

// The menu's pictures and work areas, laid out in the work buffer.
struct MenuPictures {
    uint8_t* screen;
    uint8_t* column;
    uint8_t* lit[MENU_ITEM_COUNT];
    uint8_t* disabled[MENU_ITEM_COUNT];
    uint8_t* column_work;
    uint8_t* load;
    uint8_t* load_save;
    uint8_t* load_work;
    uint8_t* difficulty;
    uint8_t* difficulty_lit[MENU_CHOICE_COUNT];
    uint8_t* tutorial;
    uint8_t* tutorial_lit[MENU_CHOICE_COUNT];
    uint8_t* tutorial_finished[MENU_CHOICE_COUNT];
    uint8_t* tutorial_finished_lit[MENU_CHOICE_COUNT];
    uint8_t* dialog_work;
};

constexpr uint32_t PICTURES_SIZE = SCREEN_W * SCREEN_H + 2 * COLUMN_W * COLUMN_H +
                                   2 * MENU_ITEM_COUNT * ITEM_W * ITEM_H + 3 * LOAD_W * LOAD_H +
                                   DIFFICULTY_W * DIFFICULTY_H + 2 * TUTORIAL_W * TUTORIAL_H +
                                   4 * MENU_CHOICE_COUNT * CHOICE_W * CHOICE_H;
static_assert(PICTURES_SIZE <= WORK_BUFFER_SIZE);

// A picture read into its buffer: exactly w x h bytes, else (logged) the buffer is cleared.
void load_picture(const char* name, uint8_t* dst, int32_t w, int32_t h) {
    uint32_t size = uint32_t(w) * uint32_t(h);
    std::memset(dst, 0, size);
    int32_t n = archive_load_common(name, dst, size);
    if (n == int32_t(size)) return;
    log_errorf("Menu: %s is missing or not %d x %d", name, int(w), int(h));
    std::memset(dst, 0, size);
}

MenuPictures load_pictures() {
    MenuPictures p;
    uint8_t* at = work_buffer;
    auto take = [&](int32_t w, int32_t h) {
        uint8_t* b = at;
        at += size_t(w) * size_t(h);
        return b;
    };
    char name[16];
    p.screen = take(SCREEN_W, SCREEN_H);
    load_picture("MAINMENU.LZ", p.screen, SCREEN_W, SCREEN_H);
    p.column = take(COLUMN_W, COLUMN_H);
    load_picture("MAINM_BG.LZ", p.column, COLUMN_W, COLUMN_H);
    for (int32_t i = 0; i < MENU_ITEM_COUNT; ++i) {
        p.lit[i] = take(ITEM_W, ITEM_H);
        std::snprintf(name, sizeof name, "MAINM_%d.LZ", int(i));
        load_picture(name, p.lit[i], ITEM_W, ITEM_H);
        p.disabled[i] = take(ITEM_W, ITEM_H);
        std::snprintf(name, sizeof name, "MAINMD%d.LZ", int(i));
        load_picture(name, p.disabled[i], ITEM_W, ITEM_H);
    }
    p.column_work = take(COLUMN_W, COLUMN_H);
    p.load = take(LOAD_W, LOAD_H);
    load_picture("MM_LOAD.LZ", p.load, LOAD_W, LOAD_H);
    p.load_save = take(LOAD_W, LOAD_H);
    p.load_work = take(LOAD_W, LOAD_H);
    p.difficulty = take(DIFFICULTY_W, DIFFICULTY_H);
    load_picture("DIFFIC.LZ", p.difficulty, DIFFICULTY_W, DIFFICULTY_H);
    p.tutorial = take(TUTORIAL_W, TUTORIAL_H);
    load_picture("TUTMNU.LZ", p.tutorial, TUTORIAL_W, TUTORIAL_H);
    for (int32_t c = 0; c < MENU_CHOICE_COUNT; ++c) {
        struct Choice {
            uint8_t** dst;
            const char* format;
        };
        const Choice choices[] = {{&p.difficulty_lit[c], "DIFF0%d.LZ"},
                                  {&p.tutorial_lit[c], "T0%d.LZ"},
                                  {&p.tutorial_finished[c], "T0%dC.LZ"},
                                  {&p.tutorial_finished_lit[c], "T0%dCH.LZ"}};
        for (const Choice& k : choices) {
            *k.dst = take(CHOICE_W, CHOICE_H);
            std::snprintf(name, sizeof name, k.format, int(c + 1));
            load_picture(name, *k.dst, CHOICE_W, CHOICE_H);
        }
    }
    p.dialog_work = take(TUTORIAL_W, TUTORIAL_H);
    return p;
}

// The menu's working palette: MAINMENU.PAL from entry 0, CURSOR.PAL from entry 250.
void load_palette() {
    std::memset(screen_palette, 0, sizeof screen_palette);
    if (archive_load_common("MAINMENU.PAL", screen_palette, sizeof screen_palette) < 0)
        log_error("Menu: MAINMENU.PAL is missing");
    uint32_t at = CURSOR_ENTRY * 3;
    if (archive_load_common("CURSOR.PAL", screen_palette + at, sizeof screen_palette - at) < 0)
        log_error("Menu: CURSOR.PAL is missing");
}

// The items' states as the saves stand: continue needs a campaign in the work
// directory, load one in a slot; the intro is never offered.
void set_item_states(int32_t states[MENU_ITEM_COUNT]) {
    for (int32_t i = 0; i < MENU_ITEM_COUNT; ++i) states[i] = MENU_ITEM_NORMAL;
    states[MENU_ITEM_INTRO] = MENU_ITEM_DISABLED;
    if (!file_exists("SAVE\\WORKDIR\\BIG_MAP.SAV")) states[MENU_ITEM_CONTINUE] = MENU_ITEM_DISABLED;
    bool any_slot = false;
    for (int32_t n = 0; n < MENU_SLOT_COUNT; ++n)
        if (save_slot_holds_campaign(n)) any_slot = true;
    if (!any_slot) states[MENU_ITEM_LOAD] = MENU_ITEM_DISABLED;
}

struct Menu {
    MenuPictures pictures;
    char names[MENU_SLOT_COUNT][MENU_NAME_SIZE];
    int32_t states[MENU_ITEM_COUNT];
    int32_t last_x = POINTER_UNSEEN, last_y = POINTER_UNSEEN;
    int32_t lit = -1;

    void draw_items() {
        menu_draw_items(pictures.column, pictures.lit, pictures.disabled, states, pictures.column_work);
    }
    void show() {
        screen_put_rect(0, 0, SCREEN_W, SCREEN_H, pictures.screen, SCREEN_W);
        draw_items();
    }
    // After a dialog the hover is worked out afresh.
    void forget_pointer() {
        last_x = POINTER_UNSEEN;
        last_y = POINTER_UNSEEN;
    }
};

void start_music() {
    music_stop();
    sound_set_effects_volume(big_map_sound_volume);
    music_set_volume(big_map_music_volume);
    music_play("MUS00", 0);
}

void start(Menu& m) {
    start_music();
    m.pictures = load_pictures();
    menu_read_save_names(m.names);
    set_item_states(m.states);
    m.show();
    load_palette();
    palette_fade_in(FADE_STEP, screen_palette);
}

// The pointer over an item lights it; a newly lit item sounds.
void track_hover(Menu& m) {
    int32_t x = pointer_x, y = pointer_y;
    if (x == m.last_x && y == m.last_y) return;
    m.last_x = x;
    m.last_y = y;
    for (int32_t& s : m.states)
        if (s == MENU_ITEM_LIT) s = MENU_ITEM_NORMAL;
    int32_t at = menu_item_at(x, y);
    int32_t now = at >= 0 && m.states[at] == MENU_ITEM_NORMAL ? at : -1;
    if (now >= 0) m.states[now] = MENU_ITEM_LIT;
    if (now == m.lit) return;
    m.lit = now;
    if (now >= 0) ui_play_sample(SAMPLE_LIGHT);
    m.draw_items();
}

// The item a latched left click chose, or -1; a right click is dropped.
int32_t take_click(const Menu& m) {
    right_click.latched = 0;
    if (!left_click.latched) return -1;
    left_click.latched = 0;
    int32_t at = menu_item_at(left_click.x, left_click.y);
    return at >= 0 && m.states[at] != MENU_ITEM_DISABLED ? at : -1;
}

// Alt+X, or the host asking the program to end.
bool wants_to_leave(bool alt) {
    if (host_quit_requested()) return true;
    return key_read_upper() == 'X' && alt;
}

// The dialogs have cleared the screen and faded the palette out: the menu again.
void show_again(Menu& m) {
    m.show();
    palette_fade_in(FADE_STEP, screen_palette);
    m.forget_pointer();
}

void show_load_failure() {
    static char text[MESSAGE_SIZE];
    if (archive_load_text("MSG0033", text, sizeof text, MESSAGE_WIDTH) < 0) {
        log_error("Menu: MSG0033 is missing");
        return;
    }
    ui_message_box(text, nullptr, 0, 0, BOX_NOTICE, -1, nullptr, nullptr);
}

// A slot chosen in the load dialog becomes the work directory, or the menu says why
// not and stays, with the slots as they are now.
bool load_slot(Menu& m, int32_t slot) {
    if (save_restore_slot(slot) == 0) return true;
    m.show();
    show_load_failure();
    menu_read_save_names(m.names);
    set_item_states(m.states);
    m.lit = -1;
    m.draw_items();
    return false;
}

enum : int32_t { STAY = -1 };

// What a chosen item does: a result to leave with, or STAY.
int32_t act(Menu& m, int32_t item) {
    MenuPictures& p = m.pictures;
    if (item == MENU_ITEM_EXIT) {
        ui_play_sample(SAMPLE_LEAVE);
        return MENU_EXIT;
    }
    ui_play_sample(SAMPLE_CHOICE);
    switch (item) {
    case MENU_ITEM_NEW_GAME: {
        int32_t c = menu_difficulty_dialog(p.difficulty, p.dialog_work, p.difficulty_lit);
        if (c < 0) break;
        difficulty = c + 1;
        save_clear_workdir();
        level_number = NEW_GAME_LEVEL;
        return MENU_CAMPAIGN;
    }
    case MENU_ITEM_CONTINUE: return MENU_CAMPAIGN;
    case MENU_ITEM_LOAD: {
        int32_t slot = menu_load_dialog(p.load, p.load_save, p.load_work, m.names);
        m.forget_pointer();
        if (slot >= 0 && load_slot(m, slot)) return MENU_CAMPAIGN;
        return STAY;
    }
    case MENU_ITEM_TUTORIAL: {
        int32_t t = menu_tutorial_dialog(p.tutorial, p.dialog_work, p.tutorial_lit, p.tutorial_finished,
                                         p.tutorial_finished_lit);
        if (t < 0) break;
        difficulty = 0;
        save_clear_workdir();
        return MENU_TUTORIAL + t;
    }
    case MENU_ITEM_CREDITS: return MENU_CREDITS;
    default: return STAY;
    }
    show_again(m);
    return STAY;
}

void leave(int32_t result) {
    music_stop();
    key_queue_clear();
    if (result == MENU_EXIT) palette_fade_out(EXIT_FADE_STEP);
}

} // namespace

int32_t menu_run_main() {
    Menu m;
    start(m);
    // A headless run without an input script has nobody to choose.
    bool unattended = host_options().headless && host_options().script.empty();
    left_click.latched = 0;
    right_click.latched = 0;
    int32_t result = STAY;
    while (result == STAY) {
        music_poll_cd();
        bool alt = key_is_down(KEYN_ALT_LEFT) || key_is_down(KEYN_ALT_RIGHT);
        track_hover(m);
        int32_t item = take_click(m);
        if (unattended || wants_to_leave(alt)) {
            ui_play_sample(SAMPLE_LEAVE);
            result = MENU_EXIT;
            break;
        }
        ui_poll_screenshot_keys(true);
        if (item >= 0) result = act(m, item);
        if (result == STAY) host_yield();
    }
    leave(result);
    return result;
}
