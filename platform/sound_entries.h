// How the sound layer reads archive entries: the size before the read (so an
// entry too large for its area is refused before a byte is copied), the read
// into a buffer of known capacity, and a reader of its own bounded to one entry
// for the speech streams.
#pragma once
#include <cstdint>

// The entry's size in bytes, -1 when it is missing. The name is upper-cased.
int32_t sound_entry_size(const char* archive, const char* name);
// Reads the whole entry into dst; -1 when missing or larger than capacity.
int32_t sound_entry_read(const char* archive, const char* name, void* dst, uint32_t capacity);
// The handle of a reader of its own bounded to the entry (the archive layer's
// entry reader), positioned at the entry's first byte, -1 on failure; size gets
// the entry's size. The caller closes it with dos_close.
int sound_entry_open_reader(const char* archive, const char* name, uint32_t* size);
