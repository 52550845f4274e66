// Movies of the MOVIE archive (Smacker, through the video library) and
// talking-head clips of the SPEAKER archive, both shown full screen at double
// width on every second row, centred, with the cursor hidden; Esc or a click
// stops them, other keys are read and dropped.
//
// A clip entry: the frame count n (signed 32-bit, at least 1), the palette
// (256 x R, G, B, 8-bit), width w and height h (32-bit), then n frame records:
// a packed size p (signed 32-bit; p <= 0 shows the previous picture again) and
// p bytes of LZW-packed change data. Unpacked: four 16-bit bounds (unused), then
// runs of a 32-bit skip (FFFFFFFFh ends the list), a 32-bit length m and m
// pixels; a skip counts pixels of the w x h frame from the end of the previous run.
// The loop runs until the speech ends, going back to the first record after n.
#pragma once
#include "platform/archive.h"

#include <cstdint>

enum : uint32_t {
    CLIP_HEADER_BYTES = 780,
    CLIP_PALETTE_OFFSET = 4,
    CLIP_WIDTH_OFFSET = 772,
    CLIP_HEIGHT_OFFSET = 776,
    CLIP_BOUNDS_BYTES = 8, // before the run list in the unpacked data
    CLIP_FRAME_TICKS = 40, // fast ticks a frame: 15 frames a second
    CLIP_END_WAIT = 40,    // game ticks after the speech
    CLIP_RUN_LIST_END = 0xFFFFFFFFu,
    CLIP_SLACK = 20, // a whole frame unpacks to w x h + 20 bytes
    MOVIE_OPEN_TRACKS = 0xFF000,
    MOVIE_EXTRA_BUFFER = 0x4000,
    MOVIE_FILE_BUFFER = 8192,
    MOVIE_FADE_STEP = 8,
};

// The memory the clip's three buffers (picture, packed frame, unpacked change
// data) lie in: the battle-unit table's, handed over at start-up and free
// outside a battle. Null: no clip can be shown.
struct ClipMemory {
    uint8_t* area = nullptr;
    uint32_t size = 0;
};
extern ClipMemory clip_memory;
// Diagnostics and tests: the clip frames drawn since the program's start.
extern uint32_t clip_frames_drawn;

// 1 when the user stopped the movie, else 0.
int32_t movie_play(const char* name);
void clip_play_speaker(const char* speech, const char* clip);

// Applies a run list of run_bytes bytes to a frame of frame_size pixels; a skip or
// length that would pass the frame or the list's bytes ends the list there.
void clip_apply_runs(const uint8_t* runs, uint32_t run_bytes, uint8_t* frame, uint32_t frame_size);

// The video library's allocation functions: n + 16 bytes from the heap, the
// pointer moved up by 1 to 16 bytes to a multiple of 16, the distance in the
// byte before it. 0 and FFFFFFFFh bytes give null; freeing null does nothing.
void* movie_mem_alloc(uint32_t n);
void movie_mem_free(void* p);

// A buffered reader over a MOVIE entry through an entry reader of its own: reads
// go through an 8192-byte buffer, whole multiples of 8192 bytes straight to the
// caller; a seek from the current position by 0 reports the position less the
// bytes still buffered, any other seek empties the buffer.
struct MovieFile {
    ArchiveEntryReader reader;
    uint8_t buffer[MOVIE_FILE_BUFFER];
    uint32_t filled; // bytes in the buffer
    uint32_t next;   // the next unread one
};
int32_t movie_file_open(MovieFile* file, const char* name); // the entry's size, -1 when missing
int32_t movie_file_read(MovieFile* file, void* dst, uint32_t count);
int32_t movie_file_seek(MovieFile* file, int32_t offset, int whence);
void movie_file_close(MovieFile* file);

// A decoder of classic LZSS (a 4096-byte ring of spaces written from 4078; a flag
// byte per eight items, lowest bit first: 1 a literal, 0 a reference of position
// = first byte + 256 x (high nibble of the second), length = low nibble + 3).
// Returns the bytes written; it stops at the source's end or at capacity.
uint32_t clip_lzss_decode(const uint8_t* src, uint8_t* dst, uint32_t src_size, uint32_t capacity);
