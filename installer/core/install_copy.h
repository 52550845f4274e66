// Making the target and copying the source tree into it, with the progress bar,
// one slide per chunk at most, the cancel question and the roll-back.
#pragma once
#include <cstdint>

enum CopyResult : int32_t {
    COPY_DONE = 0,
    COPY_READ_FAILED = 2, // a source file could not be opened or read
    COPY_WRITE_FAILED =
        3, // a directory or file of the target could not be made or written, or the tree does not fit
    COPY_CANCELLED = 4,
};
enum : uint32_t { INSTALL_COPY_CHUNK = 0x20000 };

// Makes every directory of a path ending in '\' that is missing, after its first
// three characters ("C:\"); each one made goes to made_dirs. 1 when all exist
// afterwards, 0 when one could not be made (or made_dirs is full).
int32_t install_make_target_path(const char* path);
// Copies every source file below target (ending in '\'). Returns a CopyResult.
int32_t install_copy_files(uint8_t* background, const char* target);

// The state of the last copy, for the screen and for tests.
extern uint32_t install_bar_width; // the widest bar drawn, 0 to 342
extern int32_t install_next_slide; // the next slide to show
extern uint32_t install_copied_bytes;

// The bar width and the percentage for copied of total bytes, truncated.
uint32_t install_bar_width_for(uint32_t copied, uint32_t total);
int32_t install_percent_for(uint32_t copied, uint32_t total);

// Deletes every file of made_files this run created, oldest first, then removes
// every directory of made_dirs, newest first; both counts end at 0.
void install_remove_made_files();
void install_remove_made_dirs();
// After a failed or cancelled copy: the bar's area back from the background, the
// made files and directories removed, DEFAULT.PCX shown with fading.
void install_roll_back(const uint8_t* background);
