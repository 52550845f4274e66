// The main menu: seven items in a column (new game, continue, load, tutorial,
// credits, intro, exit) over the menu picture, and its three dialogs: a saved game,
// the difficulty of a new game, a tutorial. It prepares the work directory for the
// choice and tells the program flow what to do next.
//
// The pictures are COMMON entries: MAINMENU.LZ (the whole screen), MAINM_BG.LZ (the
// column, 255 x 272), MAINM_0-6.LZ (lit items) and MAINMD0-6.LZ (disabled items),
// 255 x 62 each with colour 0 transparent, MM_LOAD.LZ, DIFFIC.LZ with DIFF01-02.LZ,
// TUTMNU.LZ with T01-02, T01C-02C (finished) and T01CH-02CH (finished, lit), in
// MAINMENU.PAL with CURSOR.PAL at entry 250. Samples 37 (an item lights), 38 (a
// choice) and 43 (leaving); OTHER text 39 names an empty slot; MSG0033 says that a
// saved game could not be loaded.
#pragma once
#include <cstdint>

// menu_run_main's result; MENU_TUTORIAL + t plays tutorial t (0 or 1). The menu
// never returns MENU_INTRO: its intro item is always disabled.
enum : int32_t {
    MENU_EXIT = 0,
    MENU_CAMPAIGN = 1,
    MENU_INTRO = 2,
    MENU_CREDITS = 3,
    MENU_TUTORIAL = 100,
};

enum : int32_t {
    MENU_ITEM_COUNT = 7,
    MENU_ITEM_NEW_GAME = 0,
    MENU_ITEM_CONTINUE = 1,
    MENU_ITEM_LOAD = 2,
    MENU_ITEM_TUTORIAL = 3,
    MENU_ITEM_CREDITS = 4,
    MENU_ITEM_INTRO = 5,
    MENU_ITEM_EXIT = 6,
    // An item's state.
    MENU_ITEM_NORMAL = 1,
    MENU_ITEM_LIT = 2,
    MENU_ITEM_DISABLED = 3,
    MENU_SLOT_COUNT = 9,
    MENU_NAME_SIZE = 81,
    MENU_CHOICE_COUNT = 2,
};

// Runs the menu until a choice: MENU_EXIT (exit, Alt+X, or the host asks to end;
// the palette faded out), MENU_CAMPAIGN (a new game: the work directory emptied,
// level 2 and the difficulty set; continue; or a loaded slot now in the work
// directory), MENU_CREDITS, or MENU_TUTORIAL + t (difficulty 0, the work directory
// emptied). A headless run without an input script has nobody to choose and leaves
// as when the host asks to end.
int32_t menu_run_main();

// Composes the column in work (255 x 272) from its background and, per item, the lit
// picture (state 2) or the disabled one (state 3) at row 35 i, and shows it at (172, 165).
void menu_draw_items(const uint8_t* background, const uint8_t* const lit[MENU_ITEM_COUNT],
                     const uint8_t* const disabled[MENU_ITEM_COUNT], const int32_t states[MENU_ITEM_COUNT],
                     uint8_t* work);

// The load dialog at (119, 28): the slot chosen (one with a name), or -1 (Esc, a
// right click, the host asks to end; the screen under it is put back). save and
// work take 402 x 255 bytes each.
int32_t menu_load_dialog(const uint8_t* picture, uint8_t* save, uint8_t* work,
                         const char names[MENU_SLOT_COUNT][MENU_NAME_SIZE]);
// The difficulty dialog at (196, 114) on a cleared screen, faded in with the working
// palette (screen_palette): choice 0 or 1, or -1. work takes 249 x 152 bytes; the
// palette is faded out when it returns.
int32_t menu_difficulty_dialog(const uint8_t* picture, uint8_t* work,
                               const uint8_t* const lit[MENU_CHOICE_COUNT]);
// The tutorial dialog, as the difficulty dialog: a finished tutorial (its bit in
// tutorials_done) shows its finished picture, lit or not; work takes 250 x 214 bytes.
int32_t menu_tutorial_dialog(const uint8_t* picture, uint8_t* work,
                             const uint8_t* const lit[MENU_CHOICE_COUNT],
                             const uint8_t* const finished[MENU_CHOICE_COUNT],
                             const uint8_t* const finished_lit[MENU_CHOICE_COUNT]);

// The item, slot or dialog choice whose hit band holds the screen point, or -1.
int32_t menu_item_at(int32_t x, int32_t y);
int32_t menu_slot_at(int32_t x, int32_t y);
int32_t menu_choice_at(int32_t x, int32_t y);

// The nine slots' names: each slot's title when it holds a saved campaign, else
// empty (the dialog shows the empty-slot text there and the slot cannot be chosen).
void menu_read_save_names(char names[MENU_SLOT_COUNT][MENU_NAME_SIZE]);
