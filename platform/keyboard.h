// The game's keyboard handler, key states and key ring.
//
// The interrupt 9 handler takes one scan-code byte per interrupt, keeps a held
// bit and a pressed latch per key number, and translates presses into one- or
// two-byte key codes in a 256-byte ring. A reader forms a two-byte code as
// first + 256 * second when the first byte is 00, E0 or F0.
#pragma once
#include <cstdint>

enum {
    KEY_HELD = 1,    // key_state bit 0
    KEY_PRESSED = 2, // key_state bit 1: set by every make code, cleared by key_clear_pressed
    KEY_TABLE_KEYS = 0x67,
    KEY_MODE_TRANSLATE = 1, // use the Alt, Ctrl and Shift tables
    KEY_MODE_MODIFIERS = 2, // queue the modifier and lock keys too
};

// Key numbers the game names.
enum {
    KEYN_ESC = 0x01,
    KEYN_ENTER = 0x1C,
    KEYN_CTRL = 0x1D,
    KEYN_LSHIFT = 0x2A,
    KEYN_RSHIFT = 0x36,
    KEYN_ALT = 0x38,
    KEYN_SPACE = 0x39,
    KEYN_F1 = 0x3B,
    KEYN_F11 = 0x57,
    KEYN_F12 = 0x58,
    KEYN_KP_ENTER = 0x59,
    KEYN_RCTRL = 0x5A,
    KEYN_KP_SLASH = 0x5B,
    KEYN_RALT = 0x5C,
    KEYN_GREY_HOME = 0x5D,
    KEYN_GREY_UP = 0x5E,
    KEYN_GREY_PGUP = 0x5F,
    KEYN_GREY_LEFT = 0x60,
    KEYN_GREY_RIGHT = 0x61,
    KEYN_GREY_END = 0x62,
    KEYN_GREY_DOWN = 0x63,
    KEYN_GREY_PGDN = 0x64,
    KEYN_GREY_INSERT = 0x65,
    KEYN_GREY_DELETE = 0x66,
};

// A 16-bit key code as read from the ring.
using KeyCode = uint16_t;

extern volatile uint8_t key_state[256];
extern volatile uint8_t key_queue[256];
extern volatile uint8_t key_queue_read;
extern volatile uint8_t key_queue_write;
extern volatile uint8_t key_mode;
// Translation tables in the order plain, Alt, Ctrl, Shift; low byte queued first.
extern const uint16_t key_tables[4][KEY_TABLE_KEYS];
extern const uint8_t key_e0_list[16];
extern const uint8_t key_modifier_list[9];

int key_install(); // 1 installed, 0 already installed or not possible
void key_remove();
void key_interrupt_handler();

int key_queue_count();
void key_queue_clear();
int key_queue_pop();              // yields to the host while the ring is empty
int key_queue_push(uint8_t byte); // -1 when full
// The usual reader: pops one code (0 when the ring is empty), joining a 00/E0/F0
// byte with the byte after it.
KeyCode key_read_code();
// The screens' reader: key_read_code with a-z given as A-Z, so that a command
// letter is one code whatever the Shift and Caps Lock state.
KeyCode key_read_upper();

int key_is_down(int key);
int key_was_pressed(int key);
void key_clear_pressed(int key);
void key_set_pressed(int key);
void key_set_mode(int mode);
int key_get_mode();
void key_set_typematic(int delay, int rate);

void key_reset_for_tests(); // removes the handler and puts every value back to its start
