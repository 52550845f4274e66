#include "installer/core/install_copy.h"

#include "host/dos.h"
#include "host/host.h"
#include "installer/core/install_assets.h"
#include "installer/core/install_box.h"
#include "installer/core/install_platform.h"
#include "installer/core/install_screen.h"
#include "installer/core/install_slides.h"
#include "installer/core/install_tables.h"
#include "platform/pointer.h"
#include "platform/screen.h"

#include <cstring>

uint32_t install_bar_width;
int32_t install_next_slide;
uint32_t install_copied_bytes;

namespace {

uint8_t copy_buffer[INSTALL_COPY_CHUNK];

bool exists(const char* path) {
    DosStat st{};
    return dos_stat(path, &st) == 0;
}

// Makes the missing directories of `path` whose names start at or after `from`
// (every one that ends before a '\' and the whole path), noting each.
bool make_missing_dirs(const char* path, size_t from) {
    char part[INSTALL_PATH_SIZE];
    size_t n = std::strlen(path);
    if (n >= INSTALL_PATH_SIZE) return false;
    for (size_t i = from; i <= n; ++i) {
        if (i < n && path[i] != '\\') continue;
        if (i == 0 || path[i - 1] == '\\') continue;
        std::memcpy(part, path, i);
        part[i] = 0;
        if (exists(part)) continue;
        // Check the room first: a directory made but not noted would outlive a roll-back.
        if (made_dir_count >= INSTALL_MAX_MADE_DIRS) return false;
        if (dos_mkdir(part) != 0) return false;
        install_note_made_dir(part);
    }
    return true;
}

// Esc or a click on the cancel button asks whether to stop; 1 when the answer is Yes.
bool cancel_requested(uint8_t* background) {
    // The window closing stops the copy as a Yes would.
    if (host_quit_requested()) return true;
    bool ask = false;
    int32_t key = install_read_key();
    if (key == 27) ask = true;
    if (left_click.latched) {
        int32_t x = left_click.x, y = left_click.y;
        left_click.latched = 0;
        if (install_hit_cancel_button(x, y)) ask = true;
    }
    if (!ask) return false;
    install_draw_cancel_pressed(background);
    if (install_show_message("MSG0003", INSTALL_BOX_QUESTION) == 1) return true;
    install_draw_cancel_normal(background);
    return false;
}

void advance_bar() {
    uint32_t width = install_bar_width_for(install_copied_bytes, install_total_bytes);
    if (width <= install_bar_width) return;
    install_bar_width = width;
    screen_put_rect(BAR_X, BAR_Y, int32_t(width), BAR_H, install_bar, BAR_W);
}

void advance_slides() {
    if (install_next_slide >= slide_count) return;
    int32_t percent = install_percent_for(install_copied_bytes, install_total_bytes);
    if (slide_entries[install_next_slide].threshold > percent) return;
    install_show_slide(slide_entries[install_next_slide].picture, true);
    ++install_next_slide;
}

// Builds the target's name for a source file, making its directory when missing.
// Source names are relative to the installer's own directory.
int32_t build_names(const SourceFileEntry& e, const char* target, char* target_name, char* source_name) {
    if (!install_path_copy(target_name, target)) return COPY_WRITE_FAILED;
    const char* dir = e.directory >= 0 ? source_dirs[e.directory] : "";
    if (dir[0]) {
        if (!install_path_append(target_name, dir)) return COPY_WRITE_FAILED;
        // A directory that holds only directories was never made: make every missing one.
        if (!exists(target_name) && !make_missing_dirs(target_name, std::strlen(target)))
            return COPY_WRITE_FAILED;
        if (!install_path_append(target_name, "\\")) return COPY_WRITE_FAILED;
    }
    if (!install_path_append(target_name, e.name)) return COPY_WRITE_FAILED;
    std::strcpy(source_name, dir);
    if (dir[0]) std::strcat(source_name, "\\");
    std::strcat(source_name, e.name);
    return COPY_DONE;
}

int32_t copy_one(uint8_t* background, const SourceFileEntry& e, const char* target) {
    char target_name[INSTALL_PATH_SIZE];
    char source_name[INSTALL_PATH_SIZE + INSTALL_NAME_SIZE + 1];
    if (int32_t r = build_names(e, target, target_name, source_name); r != COPY_DONE) return r;
    int src = dos_open(source_name, DOS_OPEN_READ);
    if (src < 0) return COPY_READ_FAILED;
    // A file past the table could not be removed by a roll-back: it is not made.
    if (made_file_count >= INSTALL_MAX_MADE_FILES) {
        dos_close(src);
        return COPY_WRITE_FAILED;
    }
    bool existed = exists(target_name);
    int dst = dos_open(target_name, DOS_OPEN_WRITE);
    if (dst < 0) {
        dos_close(src);
        return COPY_WRITE_FAILED;
    }
    install_note_made_file(target_name, existed);
    uint32_t left = e.size;
    int32_t result = COPY_DONE;
    while (left > 0 && result == COPY_DONE) {
        host_yield(); // the keyboard, the mouse and the window are served between chunks
        if (cancel_requested(background)) {
            result = COPY_CANCELLED;
            break;
        }
        uint32_t chunk = left < INSTALL_COPY_CHUNK ? left : INSTALL_COPY_CHUNK;
        if (dos_read(src, copy_buffer, chunk) != int(chunk)) {
            result = COPY_READ_FAILED;
            break;
        }
        if (dos_write(dst, copy_buffer, chunk) != int(chunk)) {
            result = COPY_WRITE_FAILED;
            break;
        }
        left -= chunk;
        install_copied_bytes += chunk;
        advance_bar();
        advance_slides();
    }
    dos_close(src);
    // A target that does not close may not hold what was written.
    if (dos_close(dst) != 0 && result == COPY_DONE) result = COPY_WRITE_FAILED;
    return result;
}

} // namespace

uint32_t install_bar_width_for(uint32_t copied, uint32_t total) {
    if (total == 0) return 0;
    uint32_t w = uint32_t(double(copied) / double(total) * double(BAR_W));
    return w > uint32_t(BAR_W) ? uint32_t(BAR_W) : w;
}

int32_t install_percent_for(uint32_t copied, uint32_t total) {
    if (total == 0) return 0;
    return int32_t(double(copied) / double(total) * 100.0);
}

int32_t install_make_target_path(const char* path) {
    size_t n = std::strlen(path);
    if (n <= 3) return 1;
    char part[INSTALL_PATH_SIZE];
    if (n >= INSTALL_PATH_SIZE) return 0;
    for (size_t i = 3; i < n; ++i) {
        if (path[i] != '\\') continue;
        std::memcpy(part, path, i);
        part[i] = 0;
        if (exists(part)) continue;
        if (made_dir_count >= INSTALL_MAX_MADE_DIRS) return 0;
        if (dos_mkdir(part) != 0) return 0;
        install_note_made_dir(part);
    }
    return 1;
}

int32_t install_copy_files(uint8_t* background, const char* target) {
    install_copied_bytes = 0;
    install_bar_width = 0;
    install_next_slide = 0;
    // A tree that did not fit the tables would be copied in part and listed in part.
    if (install_tree_too_large) return COPY_WRITE_FAILED;
    for (int32_t i = 0; i < source_file_count; ++i) {
        int32_t r = copy_one(background, source_files[i], target);
        if (r != COPY_DONE) return r;
    }
    return COPY_DONE;
}

void install_remove_made_files() {
    for (int32_t i = 0; i < made_file_count; ++i)
        if (!made_file_existed[i]) dos_unlink(made_files[i]);
    made_file_count = 0;
}

void install_remove_made_dirs() {
    for (int32_t i = made_dir_count - 1; i >= 0; --i) dos_rmdir(made_dirs[i]);
    made_dir_count = 0;
}

void install_roll_back(const uint8_t* background) {
    screen_put_rect(BAR_X, BAR_Y, BAR_W, BAR_H, background + int32_t(BAR_Y) * SCREEN_W + BAR_X, SCREEN_W);
    install_remove_made_files();
    install_remove_made_dirs();
    install_show_slide(DEFAULT_SLIDE, true);
}
