// The unit information screen's run: opening, the pass of its input loop, the
// buttons' actions and leaving.
#include "battleview/unit_info.h"
#include "battleview/unit_info_areas.h"

#include "battle/state/map_file.h"
#include "battle/state/work_area.h"
#include "battleview/render_core.h"
#include "campaign/state/records.h"
#include "gamedata/unit_type.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/buffers.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/ui_button.h"
#include "platform/ui_help.h"
#include "platform/ui_services.h"

#include <cstdio>
#include <cstring>

namespace {

// Runs the information screen as a loop of passes over one Screen record, with the side's function
// pointers supplying what differs between battle and army. Opening carves the work areas, loads
// palettes and pictures, and draws everything while the palette is dark. Each pass then carries
// out the button pressed in the pass before, follows the pointer, and takes clicks and keys.
// Actions are chosen by a button's label, not its index, so one button can switch between text and
// picture. Leaving fades out, and for a battle loads the map's shade tables again, since opening
// replaced them.
enum {
    FADE_STEP = 8,
    TYPE_COLOURS = UNITINFO_TYPE_COLOURS,
    DIM_LEVEL = 30,
    TEXT_COLOURS = 2, // 0 and 1: lit again over the dimmed picture
    CURSOR_FIRST = 250,
    CURSOR_COLOURS = 6,
    SAMPLE_BUTTON = 40,
    HELP_TEXT_COLOUR = 255,
    HELP_FILL_COLOUR = 0,
    KEY_ESC = 27,
    KEY_SCREENSHOT_A = 0x54,
    KEY_SCREENSHOT_B = 0x58,
};
// Each arrow has two codes with the same high byte and a low byte of 00 or E0; take_keys accepts
// both.
enum : uint16_t {
    KEY_LEFT = 0x4B00,
    KEY_LEFT_GREY = 0x4BE0,
    KEY_RIGHT = 0x4D00,
    KEY_RIGHT_GREY = 0x4DE0,
    KEY_UP = 0x4800,
    KEY_UP_GREY = 0x48E0,
    KEY_DOWN = 0x5000,
    KEY_DOWN_GREY = 0x50E0,
};
// Indices into unitinfo_buttons, to be kept in step with its order. The leave button at index 8
// has no name here because it is never disabled.
enum {
    B_UP = 0,
    B_DOWN = 1,
    B_PREVIOUS = 2,
    B_NEXT = 3,
    B_PICTURE = 4,
    B_RENAME = 5,
    B_CHOOSE = 6,
    B_TEXT = 7
};

struct Screen {
    const UnitInfoSide* side = nullptr;
    int32_t unit = -1;
    bool text_shown = false;
    int32_t first_line = 0, lines = 0;
    // Line starts within the text area, valid until the next description is loaded there.
    int32_t offsets[UNITINFO_LINES_MAX]{};
    // The list's words, cut in place in the words area, with the type's own name last; loading
    // another list makes them stale.
    const char* words[UNITINFO_WORDS_MAX]{};
    int32_t word_count = 0, next_word = 0;
    char info_name[UNIT_TYPE_INFO_SIZE]{};
    // The button held down, -1 for none. action_run is false from the click until the next pass
    // has carried out its action.
    int32_t pressed = -1;
    bool action_run = true;
    int32_t hovered = -1;
    uint16_t seen_x = 0, seen_y = 0;
    // Stays -1 unless the choose button sets it, so the other ways out all return -1.
    int32_t result = -1;
    bool leave = false;
    ButtonImages row_images{}, exit_images{};
};

void enable(int32_t i, bool on) {
    ButtonRecord& b = unitinfo_buttons[i];
    // Changes the disabled bit alone, so a button that is held down keeps its pressed look.
    b.flags = on ? uint8_t(b.flags & ~BUTTON_DISABLED) : uint8_t(b.flags | BUTTON_DISABLED);
}

void draw_row(Screen& s) {
    unitinfo_draw_buttons(&s.row_images, &s.exit_images);
}

void update_text_buttons(Screen& s) {
    enable(B_UP, s.text_shown && s.first_line > 0);
    enable(B_DOWN, s.text_shown && s.lines - UNITINFO_PAGE_LINES > s.first_line);
}

void draw_page(Screen& s) {
    unitinfo_draw_text_page(s.first_line, s.lines, s.offsets);
}

// A palette file of exactly `bytes` bytes into dst; another size leaves dst alone.
void load_exact(const char* entry, uint8_t* dst, int32_t bytes) {
    // The spare byte makes a longer file read as more than `bytes`, even when `bytes` is
    // PALETTE_BYTES.
    uint8_t aside[PALETTE_BYTES + 1];
    if (bytes > PALETTE_BYTES) return;
    if (unitinfo_read_entry(entry, aside, sizeof aside) == bytes) std::memcpy(dst, aside, size_t(bytes));
}

void take_info_name(Screen& s) {
    const int32_t type = s.side->type_of(s.unit);
    s.info_name[0] = 0;
    // A type outside the table leaves the name empty instead of reading past unit_types.
    if (type >= 0 && type < UNIT_TYPE_COUNT) unit_type_info_name(unit_types[type], s.info_name);
}

void load_words(Screen& s) {
    s.word_count = unitinfo_load_word_list(s.info_name, s.words, unitinfo_areas.words);
    // The type's own picture is on show already and its name is last in the list, so starting at 0
    // shows the alternatives first. With two words and the name the order is word 0, word 1, own
    // picture, word 0 again.
    s.next_word = 0;
    enable(B_PICTURE, s.word_count > 0);
}

void load_text(Screen& s) {
    unitinfo_load_text(s.side->hides_text(s.unit) ? "NO_INFO" : s.info_name, unitinfo_areas.text);
    // The split writes into the text, so the offsets belong to this load alone.
    s.lines = unitinfo_split_lines(unitinfo_areas.text, s.offsets);
    s.first_line = 0;
}

// The first fade brings colours 0-191 to the dim level; the second takes 0 and 1 from there to
// full. The text, drawn in colour 1, thus stands bright over a dim picture. Swapping the two would
// dim the text again.
void fade_in_under_text() {
    palette_fade_in_first(FADE_STEP, TYPE_COLOURS, DIM_LEVEL, screen_palette);
    palette_fade_first_between(FADE_STEP, TEXT_COLOURS, DIM_LEVEL, PALETTE_FULL_LEVEL, screen_palette);
}

// ---- the actions ----

void show_text(Screen& s) {
    s.text_shown = true;
    // Only the type's colours go dark while the page is exchanged, so whatever is drawn in colours
    // from 192 up stays lit.
    palette_fade_out_first(FADE_STEP, TYPE_COLOURS);
    // Loaded at this point because change_unit skips the description while the picture is shown.
    // The text therefore opens at its first line each time.
    load_text(s);
    draw_page(s);
    fade_in_under_text();
    // The same button now leads back: run_action goes by the label, so changing it changes both
    // the caption and the action.
    unitinfo_buttons[B_TEXT].label = UNITINFO_LABEL_PICTURE;
    update_text_buttons(s);
}

void show_picture(Screen& s) {
    s.text_shown = false;
    // With text_shown already false this disables both scroll buttons.
    update_text_buttons(s);
    palette_fade_out_first(FADE_STEP, TYPE_COLOURS);
    unitinfo_put_picture();
    palette_fade_in_first(FADE_STEP, TYPE_COLOURS, PALETTE_FULL_LEVEL, screen_palette);
    unitinfo_buttons[B_TEXT].label = UNITINFO_LABEL_TEXT;
}

void next_picture(Screen& s) {
    if (s.word_count <= 0) return;
    palette_fade_out_first(FADE_STEP, TYPE_COLOURS);
    const char* word = s.words[s.next_word];
    unitinfo_load_type_picture(word);
    unitinfo_load_type_palette(word);
    unitinfo_put_picture();
    // The page was composed over the former picture, so it is composed again over the new one, at
    // the same first line.
    if (s.text_shown) {
        draw_page(s);
        fade_in_under_text();
    } else {
        palette_fade_in_first(FADE_STEP, TYPE_COLOURS, PALETTE_FULL_LEVEL, screen_palette);
    }
    s.next_word = (s.next_word + 1) % s.word_count;
}

void scroll(Screen& s, int32_t by) {
    if (!s.text_shown) return;
    int32_t line = s.first_line + by;
    // The order of the two limits matters for short texts: 12 lines give an upper limit of -8,
    // which the second test raises to 0.
    if (line > s.lines - UNITINFO_PAGE_LINES) line = s.lines - UNITINFO_PAGE_LINES;
    if (line < 0) line = 0;
    s.first_line = line;
    update_text_buttons(s);
    draw_page(s);
}

// The new unit's picture, words and text, the row and the column.
void change_unit(Screen& s, int32_t unit) {
    s.unit = unit;
    take_info_name(s);
    palette_fade_out_first(FADE_STEP, TYPE_COLOURS);
    // Loaded between the fades, so the new colours first appear with the new picture.
    unitinfo_load_type_palette(s.info_name);
    unitinfo_load_type_picture(s.info_name);
    load_words(s);
    unitinfo_put_picture();
    if (s.text_shown) {
        load_text(s);
        draw_page(s);
        fade_in_under_text();
        // Comes before draw_row, as the new text's length decides which scroll buttons are
        // enabled.
        update_text_buttons(s);
    } else {
        palette_fade_in_first(FADE_STEP, TYPE_COLOURS, PALETTE_FULL_LEVEL, screen_palette);
    }
    draw_row(s);
    s.side->draw_values(s.unit);
}

void step_unit(Screen& s, int32_t direction) {
    // When the side has no other unit to show, step gives back the same unit and its page is
    // simply loaded again.
    change_unit(s, s.side->step(s.unit, direction));
}

void rename(Screen& s) {
    s.side->rename(s.unit);
    // The rename box lies at 140-339 by 300-379 of the panel, wholly inside the picture, so
    // putting the page or picture back removes it. The column is drawn again for the changed name.
    if (s.text_shown)
        draw_page(s);
    else
        unitinfo_put_picture();
    s.side->draw_values(s.unit);
}

// Does not draw the row for a scroll or a switch between text and picture; run_pass does that
// after each action.
void run_action(Screen& s, uint16_t label) {
    switch (label) {
    case UNITINFO_LABEL_UP: scroll(s, -1); break;
    case UNITINFO_LABEL_DOWN: scroll(s, 1); break;
    case UNITINFO_LABEL_TEXT: show_text(s); break;
    case UNITINFO_LABEL_PICTURE: show_picture(s); break;
    case UNITINFO_LABEL_NEXT_PICTURE: next_picture(s); break;
    case UNITINFO_LABEL_PREVIOUS_UNIT: step_unit(s, -1); break;
    case UNITINFO_LABEL_NEXT_UNIT: step_unit(s, 1); break;
    case UNITINFO_LABEL_CHOOSE:
        s.result = s.unit;
        s.leave = true;
        break;
    case UNITINFO_LABEL_RENAME: rename(s); break;
    case UNITINFO_LABEL_LEAVE: s.leave = true; break;
    default: break;
    }
}

// ---- the pass ----

void take_keys(Screen& s) {
    if (key_was_pressed(KEY_SCREENSHOT_A) || key_was_pressed(KEY_SCREENSHOT_B)) {
        key_clear_pressed(KEY_SCREENSHOT_A);
        key_clear_pressed(KEY_SCREENSHOT_B);
        screen_save_screenshot();
    }
    // Stops once a key asks to leave; codes behind it stay in the queue.
    while (key_queue_count() > 0 && !s.leave) {
        const KeyCode key = key_read_code();
        if (key == KEY_ESC) {
            s.leave = true;
        } else if (key == KEY_LEFT || key == KEY_LEFT_GREY) {
            step_unit(s, -1);
        } else if (key == KEY_RIGHT || key == KEY_RIGHT_GREY) {
            step_unit(s, 1);
        } else if ((key == KEY_UP || key == KEY_UP_GREY) && s.text_shown && s.first_line > 0) {
            scroll(s, -1);
            // Keys do not pass through run_action's caller, so the row is drawn here to show the
            // changed scroll buttons. A unit step draws its own row.
            draw_row(s);
        } else if ((key == KEY_DOWN || key == KEY_DOWN_GREY) && s.text_shown &&
                   s.lines - UNITINFO_PAGE_LINES > s.first_line) {
            scroll(s, 1);
            draw_row(s);
        }
    }
}

// A click is handled over several passes: one marks the button and draws it pressed, the next runs
// the action, and a later one releases it when button_press_ticks is 0. The pressed button is thus
// put on the screen before an action with slow fades starts.
void run_pass(Screen& s) {
    help_tick(HELP_TEXT_COLOUR, HELP_FILL_COLOUR);
    const UnitInfoAreas& a = unitinfo_areas;
    const int32_t row_x = a.origin_x + UNITINFO_ROW_X, row_y = a.origin_y + UNITINFO_ROW_Y;
    if (s.pressed >= 0 && !s.action_run) {
        // Set before the action runs, so one press gives one action although the button stays down
        // for further passes.
        s.action_run = true;
        ui_play_sample(SAMPLE_BUTTON);
        run_action(s, unitinfo_buttons[s.pressed].label);
        draw_row(s);
        // The other input is left alone once the screen is closing.
        if (s.leave) return;
    }
    // Stepping can reach a unit that may not be renamed. A side without the recheck keeps the
    // state set at opening.
    if (s.side->recheck_rename) enable(B_RENAME, s.side->may_rename(s.unit));
    if (s.pressed >= 0 && button_press_ticks == 0) {
        unitinfo_buttons[s.pressed].flags &= uint8_t(~BUTTON_PRESSED);
        s.pressed = -1;
        s.hovered = ui_hover_button(row_x, row_y, unitinfo_buttons, UNITINFO_BUTTONS);
        draw_row(s);
    }
    if (pointer_x != s.seen_x || pointer_y != s.seen_y) {
        s.seen_x = pointer_x;
        s.seen_y = pointer_y;
        const int32_t h = ui_hover_button(row_x, row_y, unitinfo_buttons, UNITINFO_BUTTONS);
        // The row is drawn again only when the pointer passes to another button or off them, not
        // at each movement.
        if (h != s.hovered) {
            s.hovered = h;
            draw_row(s);
        }
    }
    if (left_click.latched) {
        // Cleared even while a button is held down, so a click made then is dropped and not acted
        // on after the release.
        left_click.latched = 0;
        if (s.pressed < 0) {
            const int32_t i = ui_press_button(row_x, row_y, unitinfo_buttons, UNITINFO_BUTTONS);
            if (i >= 0) {
                s.pressed = i;
                s.action_run = false;
                button_press_ticks = BUTTON_PRESS_TICKS;
                draw_row(s);
            }
        }
    }
    take_keys(s);
    if (right_click.latched) {
        right_click.latched = 0;
        s.leave = true;
    }
}

// ---- opening and leaving ----

void open_palettes(Screen& s) {
    std::memset(screen_palette, 0, PALETTE_BYTES);
    load_exact("PALETA.NRM", screen_palette, PALETTE_BYTES);
    // Colours 250-255 serve the cursor. They come from the strategic palette first, and a battle
    // replaces them if CURSOR.PAL has exactly 18 bytes. A type's palette ends at 191 and leaves
    // them alone.
    std::memcpy(screen_palette + 3 * CURSOR_FIRST, strategic_base_palette + 3 * CURSOR_FIRST,
                3 * CURSOR_COLOURS);
    if (s.side->battle) {
        uint8_t cursor[3 * CURSOR_COLOURS + 1];
        if (archive_load_common("CURSOR.PAL", cursor, sizeof cursor) == 3 * CURSOR_COLOURS)
            std::memcpy(screen_palette + 3 * CURSOR_FIRST, cursor, 3 * CURSOR_COLOURS);
    }
    // These shade tables are shared with the map, which is why a battle needs reload_map_tables on
    // leaving.
    load_exact("PALETA.LGH", shade_darker, SHADE_TABLE_SIZE);
    load_exact("PALETA.DRK", shade_dark, SHADE_TABLE_SIZE);
    // Both image sets go into battle_work_area, the exit images directly behind the row's, so its
    // former contents are overwritten.
    uint8_t* free_at =
        ui_load_row_button_images(&s.row_images, "IINFO_", battle_work_area, BATTLE_WORK_AREA_SIZE);
    ui_load_two_button_images(&s.exit_images, "IEXIT_", free_at,
                              uint32_t(battle_work_area + BATTLE_WORK_AREA_SIZE - free_at));
}

void open_buttons(Screen& s) {
    // The table outlives the screen: an earlier run may have ended with buttons disabled or with
    // the text button labelled for the picture.
    for (ButtonRecord& b : unitinfo_buttons) b.flags = 0;
    unitinfo_buttons[B_TEXT].label = UNITINFO_LABEL_TEXT;
    enable(B_UP, false);
    enable(B_DOWN, false);
    enable(B_RENAME, s.side->may_rename(s.unit));
    const bool several = s.side->count_shown(s.unit) > 1;
    enable(B_PREVIOUS, several);
    enable(B_NEXT, several);
}

// A full-screen or panel picture of INFO put on the screen at (x, y).
bool put_screen_picture(const char* entry, int32_t x, int32_t y, int32_t w, int32_t h) {
    const UnitInfoAreas& a = unitinfo_areas;
    if (uint64_t(w) * uint64_t(h) > a.composition_size) return false;
    // On success the composition area still holds the picture, which open_panel uses to cut out
    // the column.
    if (!unitinfo_load_picture(entry, a.composition, w, h)) return false;
    screen_put_rect(x, y, w, h, a.composition, w);
    return true;
}

void open_panel(Screen& s) {
    palette_fade_out(FADE_STEP);
    const UnitInfoAreas& a = unitinfo_areas;
    // The backgrounds go before the panel, which is put over them. At other widths, and outside a
    // battle, none is drawn.
    if (s.side->battle && screen_width == 800) put_screen_picture("IBG_600.LZ", 0, 0, 800, 600);
    if (s.side->battle && screen_width == 1024) put_screen_picture("IBG_768.LZ", 0, 0, 1024, 768);
    // Without the panel picture the column stays blank instead of showing what the work buffer
    // held.
    std::memset(a.clean_column, 0, UNITINFO_COLUMN_W * UNITINFO_COLUMN_H);
    // The column is the panel's right edge, 452 + 188 = 640, copied before anything is drawn into
    // it.
    if (put_screen_picture("INFOPAN.LZ", a.origin_x, a.origin_y, UNITINFO_PANEL_W, UNITINFO_PANEL_H))
        picture_copy_rect_out(a.clean_column, a.composition + UNITINFO_COLUMN_X, UNITINFO_COLUMN_W,
                              UNITINFO_COLUMN_H, UNITINFO_PANEL_W);
}

void open_screen(Screen& s) {
    unitinfo_carve_areas();
    take_info_name(s);
    open_palettes(s);
    open_buttons(s);
    open_panel(s);
    // A type without a usable picture then shows an empty area, as the loader leaves its target
    // unchanged on failure.
    std::memset(unitinfo_areas.picture, 0, UNITINFO_PICTURE_W * UNITINFO_PICTURE_H);
    // Has to follow open_palettes, which rewrites the whole palette.
    unitinfo_load_type_palette(s.info_name);
    unitinfo_load_type_picture(s.info_name);
    unitinfo_put_picture();
    // Comes before the row is drawn, because it decides whether the next picture button is
    // enabled.
    load_words(s);
    std::memset(unitinfo_areas.clean_row, 0, UNITINFO_ROW_W * UNITINFO_ROW_H);
    unitinfo_load_picture("INFOLSTA.LZ", unitinfo_areas.clean_row, UNITINFO_ROW_W, UNITINFO_ROW_H);
    draw_row(s);
    s.side->draw_values(s.unit);
    palette_fade_in(FADE_STEP, screen_palette);
    // In battle the help zones move with the centred panel, by (80, 60) on a screen of 800 x 600;
    // the other side uses no offset.
    const int32_t hx = s.side->battle ? unitinfo_areas.origin_x : 0,
                  hy = s.side->battle ? unitinfo_areas.origin_y : 0;
    help_load_zones("UNITINFO.QH", hx, hy, 0);
    // Keeps the first pass from taking the pointer's present place for a movement.
    s.seen_x = pointer_x;
    s.seen_y = pointer_y;
}

// The war map's remap tables back from its terrain set.
void reload_map_tables() {
    // One byte over the table's size, so a longer entry is not taken for a fitting one. Each table
    // is replaced only on an exact match.
    uint8_t table[SHADE_TABLE_SIZE + 1];
    if (archive_load_entry(map_graphics_archive, "DARKER.PAL", table, sizeof table) == SHADE_TABLE_SIZE)
        std::memcpy(shade_darker, table, SHADE_TABLE_SIZE);
    if (archive_load_entry(map_graphics_archive, "DARKPAL.PAL", table, sizeof table) == SHADE_TABLE_SIZE)
        std::memcpy(shade_dark, table, SHADE_TABLE_SIZE);
}

// The screen needs the panel on the screen and its areas in the work buffer.
bool screen_fits() {
    // A smaller screen would make the origin negative: a width of 320 gives (320 - 640) / 2 =
    // -160.
    return screen_width >= UNITINFO_PANEL_W && screen_height >= UNITINFO_PANEL_H;
}

} // namespace

int32_t unitinfo_run(const UnitInfoSide& side, int32_t unit) {
    if (!screen_fits()) return -1;
    static Screen s;
    // The record is static and still holds the last run's values, so it is reset as a whole.
    // Sharing one record also means that a run must not be started from within another.
    s = Screen{};
    s.side = &side;
    s.unit = unit;
    // A click latched before the screen opened would otherwise press a button or close it in the
    // first pass.
    left_click.latched = 0;
    right_click.latched = 0;
    button_press_ticks = 0;
    open_screen(s);
    while (!s.leave) {
        host_yield();
        // A quit request ends the loop with the result still -1, and the clean-up below runs as
        // for any other exit.
        if (host_quit_requested()) break;
        run_pass(s);
    }
    palette_fade_out(FADE_STEP);
    if (side.battle) reload_map_tables();
    // Clicks left over from this screen must not reach the caller's.
    left_click.latched = 0;
    right_click.latched = 0;
    return s.result;
}
