// The keys the strategic screens and the main menu take, as key_read_upper gives
// them: a character, or an extended key's scan code x 256, plus 0xE0 for the grey
// keys beside the keypad.
#pragma once
#include "platform/keyboard.h"

enum : KeyCode {
    KEY_ENTER = 13,
    KEY_ESC = 27,
    KEY_GREY = 0xE0, // the low byte of a grey key
    KEY_F2 = 0x3C00,
    KEY_F10 = 0x4400,
    KEY_UP = 0x4800,
    KEY_UP_GREY = KEY_UP + KEY_GREY,
    KEY_DOWN = 0x5000,
    KEY_DOWN_GREY = KEY_DOWN + KEY_GREY,
    KEY_PAGE_UP = 0x4900,
    KEY_PAGE_UP_GREY = KEY_PAGE_UP + KEY_GREY,
    KEY_PAGE_DOWN = 0x5100,
    KEY_PAGE_DOWN_GREY = KEY_PAGE_DOWN + KEY_GREY,
};
