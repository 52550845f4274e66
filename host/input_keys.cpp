/*
 * Holds the table of host keys and turns a key into the scan-code bytes a PC keyboard sends for
 * it. A key is known elsewhere by its index in that table: the lookups by name, SDL scancode or
 * typed character return such an index, or -1 when nothing matches. Input handling keeps its
 * held-key state under the same index and fetches the row from it to get the bytes for a press or
 * a release. The table is constant and the functions keep no state, so they can be called in any
 * order.
 */
#include "host/input_keys.h"

#include <SDL2/SDL_scancode.h>

#include <cctype>
#include <cstring>

namespace {

// Each row holds a name, an SDL scancode, a scan code and flags. Names must be upper case, because
// the name lookup raises only the caller's text. Rows may share a code when the flags differ: KP7
// and HOME both have 0x47, and the 0xE0 prefix tells them apart. Codes stay below 0x80, since a
// release sets that bit.
const HostKey KEYS[] = {
    {"ESC", SDL_SCANCODE_ESCAPE, 0x01, 0},
    {"1", SDL_SCANCODE_1, 0x02, 0},
    {"2", SDL_SCANCODE_2, 0x03, 0},
    {"3", SDL_SCANCODE_3, 0x04, 0},
    {"4", SDL_SCANCODE_4, 0x05, 0},
    {"5", SDL_SCANCODE_5, 0x06, 0},
    {"6", SDL_SCANCODE_6, 0x07, 0},
    {"7", SDL_SCANCODE_7, 0x08, 0},
    {"8", SDL_SCANCODE_8, 0x09, 0},
    {"9", SDL_SCANCODE_9, 0x0A, 0},
    {"0", SDL_SCANCODE_0, 0x0B, 0},
    {"MINUS", SDL_SCANCODE_MINUS, 0x0C, 0},
    {"EQUALS", SDL_SCANCODE_EQUALS, 0x0D, 0},
    {"BACKSPACE", SDL_SCANCODE_BACKSPACE, 0x0E, 0},
    {"TAB", SDL_SCANCODE_TAB, 0x0F, 0},
    {"Q", SDL_SCANCODE_Q, 0x10, 0},
    {"W", SDL_SCANCODE_W, 0x11, 0},
    {"E", SDL_SCANCODE_E, 0x12, 0},
    {"R", SDL_SCANCODE_R, 0x13, 0},
    {"T", SDL_SCANCODE_T, 0x14, 0},
    {"Y", SDL_SCANCODE_Y, 0x15, 0},
    {"U", SDL_SCANCODE_U, 0x16, 0},
    {"I", SDL_SCANCODE_I, 0x17, 0},
    {"O", SDL_SCANCODE_O, 0x18, 0},
    {"P", SDL_SCANCODE_P, 0x19, 0},
    {"LBRACKET", SDL_SCANCODE_LEFTBRACKET, 0x1A, 0},
    {"RBRACKET", SDL_SCANCODE_RIGHTBRACKET, 0x1B, 0},
    {"ENTER", SDL_SCANCODE_RETURN, 0x1C, 0},
    {"LCTRL", SDL_SCANCODE_LCTRL, 0x1D, 0},
    {"A", SDL_SCANCODE_A, 0x1E, 0},
    {"S", SDL_SCANCODE_S, 0x1F, 0},
    {"D", SDL_SCANCODE_D, 0x20, 0},
    {"F", SDL_SCANCODE_F, 0x21, 0},
    {"G", SDL_SCANCODE_G, 0x22, 0},
    {"H", SDL_SCANCODE_H, 0x23, 0},
    {"J", SDL_SCANCODE_J, 0x24, 0},
    {"K", SDL_SCANCODE_K, 0x25, 0},
    {"L", SDL_SCANCODE_L, 0x26, 0},
    {"SEMICOLON", SDL_SCANCODE_SEMICOLON, 0x27, 0},
    {"APOSTROPHE", SDL_SCANCODE_APOSTROPHE, 0x28, 0},
    {"BACKQUOTE", SDL_SCANCODE_GRAVE, 0x29, 0},
    {"LSHIFT", SDL_SCANCODE_LSHIFT, 0x2A, 0},
    {"BACKSLASH", SDL_SCANCODE_BACKSLASH, 0x2B, 0},
    {"Z", SDL_SCANCODE_Z, 0x2C, 0},
    {"X", SDL_SCANCODE_X, 0x2D, 0},
    {"C", SDL_SCANCODE_C, 0x2E, 0},
    {"V", SDL_SCANCODE_V, 0x2F, 0},
    {"B", SDL_SCANCODE_B, 0x30, 0},
    {"N", SDL_SCANCODE_N, 0x31, 0},
    {"M", SDL_SCANCODE_M, 0x32, 0},
    {"COMMA", SDL_SCANCODE_COMMA, 0x33, 0},
    {"PERIOD", SDL_SCANCODE_PERIOD, 0x34, 0},
    {"SLASH", SDL_SCANCODE_SLASH, 0x35, 0},
    {"RSHIFT", SDL_SCANCODE_RSHIFT, 0x36, 0},
    {"KPSTAR", SDL_SCANCODE_KP_MULTIPLY, 0x37, 0},
    {"LALT", SDL_SCANCODE_LALT, 0x38, 0},
    {"SPACE", SDL_SCANCODE_SPACE, 0x39, 0},
    {"CAPSLOCK", SDL_SCANCODE_CAPSLOCK, 0x3A, 0},
    {"F1", SDL_SCANCODE_F1, 0x3B, 0},
    {"F2", SDL_SCANCODE_F2, 0x3C, 0},
    {"F3", SDL_SCANCODE_F3, 0x3D, 0},
    {"F4", SDL_SCANCODE_F4, 0x3E, 0},
    {"F5", SDL_SCANCODE_F5, 0x3F, 0},
    {"F6", SDL_SCANCODE_F6, 0x40, 0},
    {"F7", SDL_SCANCODE_F7, 0x41, 0},
    {"F8", SDL_SCANCODE_F8, 0x42, 0},
    {"F9", SDL_SCANCODE_F9, 0x43, 0},
    {"F10", SDL_SCANCODE_F10, 0x44, 0},
    {"NUMLOCK", SDL_SCANCODE_NUMLOCKCLEAR, 0x45, 0},
    {"SCROLLLOCK", SDL_SCANCODE_SCROLLLOCK, 0x46, 0},
    {"KP7", SDL_SCANCODE_KP_7, 0x47, 0},
    {"KP8", SDL_SCANCODE_KP_8, 0x48, 0},
    {"KP9", SDL_SCANCODE_KP_9, 0x49, 0},
    {"KPMINUS", SDL_SCANCODE_KP_MINUS, 0x4A, 0},
    {"KP4", SDL_SCANCODE_KP_4, 0x4B, 0},
    {"KP5", SDL_SCANCODE_KP_5, 0x4C, 0},
    {"KP6", SDL_SCANCODE_KP_6, 0x4D, 0},
    {"KPPLUS", SDL_SCANCODE_KP_PLUS, 0x4E, 0},
    {"KP1", SDL_SCANCODE_KP_1, 0x4F, 0},
    {"KP2", SDL_SCANCODE_KP_2, 0x50, 0},
    {"KP3", SDL_SCANCODE_KP_3, 0x51, 0},
    {"KP0", SDL_SCANCODE_KP_0, 0x52, 0},
    {"KPDOT", SDL_SCANCODE_KP_PERIOD, 0x53, 0},
    {"OEM102", SDL_SCANCODE_NONUSBACKSLASH, 0x56, 0},
    {"F11", SDL_SCANCODE_F11, 0x57, 0},
    {"F12", SDL_SCANCODE_F12, 0x58, 0},
    {"KPENTER", SDL_SCANCODE_KP_ENTER, 0x1C, HOST_KEY_E0},
    {"RCTRL", SDL_SCANCODE_RCTRL, 0x1D, HOST_KEY_E0},
    {"KPSLASH", SDL_SCANCODE_KP_DIVIDE, 0x35, HOST_KEY_E0},
    {"RALT", SDL_SCANCODE_RALT, 0x38, HOST_KEY_E0},
    {"HOME", SDL_SCANCODE_HOME, 0x47, HOST_KEY_E0},
    {"UP", SDL_SCANCODE_UP, 0x48, HOST_KEY_E0},
    {"PGUP", SDL_SCANCODE_PAGEUP, 0x49, HOST_KEY_E0},
    {"LEFT", SDL_SCANCODE_LEFT, 0x4B, HOST_KEY_E0},
    {"RIGHT", SDL_SCANCODE_RIGHT, 0x4D, HOST_KEY_E0},
    {"END", SDL_SCANCODE_END, 0x4F, HOST_KEY_E0},
    {"DOWN", SDL_SCANCODE_DOWN, 0x50, HOST_KEY_E0},
    {"PGDN", SDL_SCANCODE_PAGEDOWN, 0x51, HOST_KEY_E0},
    {"INSERT", SDL_SCANCODE_INSERT, 0x52, HOST_KEY_E0},
    {"DELETE", SDL_SCANCODE_DELETE, 0x53, HOST_KEY_E0},
    {"PRINTSCREEN", SDL_SCANCODE_PRINTSCREEN, 0x37, HOST_KEY_PRINT},
    {"PAUSE", SDL_SCANCODE_PAUSE, 0x45, HOST_KEY_PAUSE},
};
constexpr int KEY_COUNT = int(sizeof KEYS / sizeof KEYS[0]);

// Unshifted US-layout characters of the main block, by the key that types them.
const char* const CHAR_KEYS[][2] = {
    {"-", "MINUS"},     {"=", "EQUALS"},     {"[", "LBRACKET"},  {"]", "RBRACKET"},
    {";", "SEMICOLON"}, {"'", "APOSTROPHE"}, {"`", "BACKQUOTE"}, {"\\", "BACKSLASH"},
    {",", "COMMA"},     {".", "PERIOD"},     {"/", "SLASH"},     {" ", "SPACE"},
};

} // namespace

int host_key_count() {
    return KEY_COUNT;
}
// An index out of range, including the -1 of a failed lookup, gives a null pointer, which
// host_input_key takes as nothing to do.
const HostKey* host_key_at(int index) {
    return index >= 0 && index < KEY_COUNT ? &KEYS[index] : nullptr;
}

// Ignores the case of name, so "kp7" finds KP7. The explicit length means name needs no
// terminating zero.
int host_key_by_name(const char* name, int length) {
    for (int i = 0; i < KEY_COUNT; ++i) {
        const char* n = KEYS[i].name;
        // Equal lengths are required first, so "F1" cannot match F10 and the loop below stays
        // inside the table's name.
        if (int(std::strlen(n)) != length) continue;
        int j = 0;
        while (j < length && std::toupper((unsigned char)name[j]) == (unsigned char)n[j]) ++j;
        if (j == length) return i;
    }
    return -1;
}

int host_key_by_sdl_scancode(int scancode) {
    for (int i = 0; i < KEY_COUNT; ++i)
        if (KEYS[i].sdl_scancode == scancode) return i;
    return -1;
}

// Takes unshifted characters only: 'A' or '!' gives -1, and on_key then falls back to the physical
// key. On a German layout the key in the US Y position types 'z', so it is sent as Z, code 0x2C.
int host_key_for_char(int ch) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
        char name = char(std::toupper(ch));
        return host_key_by_name(&name, 1);
    }
    for (const auto& ck : CHAR_KEYS)
        if (ck[0][0] == ch) return host_key_by_name(ck[1], int(std::strlen(ck[1])));
    return -1;
}

// Fills out from the front and returns how many bytes are valid: 1 for a plain key, 2 with the
// 0xE0 prefix, 4 for Print Screen, 6 for Pause. The SysRq and Ctrl+Break forms are chosen in
// send_make before it gets here.
int host_key_make_bytes(const HostKey& key, uint8_t out[6]) {
    if (key.flags & HOST_KEY_PAUSE) {
        // Press and release in one: 0x9D and 0xC5 are 0x1D and 0x45 with the top bit set.
        const uint8_t seq[6] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
        std::memcpy(out, seq, 6);
        return 6;
    }
    if (key.flags & HOST_KEY_PRINT) {
        const uint8_t seq[4] = {0xE0, 0x2A, 0xE0, 0x37};
        std::memcpy(out, seq, 4);
        return 4;
    }
    int n = 0;
    if (key.flags & HOST_KEY_E0) out[n++] = 0xE0;
    out[n++] = key.code;
    return n;
}

// Returns 0 when a release sends nothing, so callers must use the count and not read out
// regardless.
int host_key_break_bytes(const HostKey& key, uint8_t out[6]) {
    if (key.flags & HOST_KEY_PAUSE) return 0; // the Pause key sends its whole sequence on the press
    if (key.flags & HOST_KEY_PRINT) {
        // Undoes the press in reverse order: 0x37 goes up as 0xB7, then 0x2A as 0xAA.
        const uint8_t seq[4] = {0xE0, 0xB7, 0xE0, 0xAA};
        std::memcpy(out, seq, 4);
        return 4;
    }
    int n = 0;
    if (key.flags & HOST_KEY_E0) out[n++] = 0xE0;
    // The top bit marks a release: RCTRL goes down as E0 1D and up as E0 9D.
    out[n++] = uint8_t(key.code | 0x80);
    return n;
}
