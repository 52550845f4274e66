// The host's keys: names for scripts, the SDL scancode of the key, and the PC
// set-1 scan code it sends (with the E0 prefix for the grey keys).
#pragma once
#include <cstdint>

struct HostKey {
    const char* name;
    int sdl_scancode;
    uint8_t code; // set-1 make code without the prefix
    uint8_t flags;
};
enum { HOST_KEY_E0 = 1, HOST_KEY_PAUSE = 2, HOST_KEY_PRINT = 4 };

int host_key_count();
const HostKey* host_key_at(int index);
int host_key_by_name(const char* name, int length); // index, or -1 (case ignored)
int host_key_by_sdl_scancode(int scancode);         // index, or -1
// The key that types ch on a US layout (letters, digits and unshifted
// punctuation), or -1.
int host_key_for_char(int ch);

// The bytes a key sends when it goes down (also every typematic repeat) and up.
// Returns the number of bytes written to out (at most 6).
int host_key_make_bytes(const HostKey& key, uint8_t out[6]);
int host_key_break_bytes(const HostKey& key, uint8_t out[6]);
