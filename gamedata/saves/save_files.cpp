#include "gamedata/saves/saves.h"

#include "gamedata/saves/resume.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "host/dos.h"
#include "platform/buffers.h"
#include "platform/font.h"
#include "platform/log.h"
#include "platform/lzw.h"

namespace {

const char WORKDIR[] = "SAVE\\WORKDIR";
const char CHECK_MAGIC[4] = {'T', 'V', 'C', '1'};
enum { DIR_NAMES_MAX = 512, NAME_MAX = 13, PATH_SIZE = 80 };

uint8_t pack_buffer[save_pack_capacity()];
uint8_t unpack_buffer[SAVE_UNPACKED_CAPACITY];

// ---- file operations as yes or no ----

bool write_all(int h, const void* data, uint32_t size) {
    return dos_write(h, data, size) == static_cast<int>(size);
}
bool close_ok(int h) {
    return dos_close(h) == 0;
}
bool rename_ok(const char* from, const char* to) {
    return dos_rename(from, to) == 0;
}
bool unlink_ok(const char* path) {
    return dos_unlink(path) == 0;
}
bool mkdir_ok(const char* path) {
    return dos_mkdir(path) == 0;
}
bool rmdir_ok(const char* path) {
    return dos_rmdir(path) == 0;
}

bool is_directory(const char* path) {
    DosStat st;
    return dos_stat(path, &st) == 0 && (st.attrib & DOS_ATTR_DIRECTORY);
}
bool is_file(const char* path) {
    DosStat st;
    return dos_stat(path, &st) == 0 && !(st.attrib & DOS_ATTR_DIRECTORY);
}

// dir + '\\' + name, cut to PATH_SIZE - 1 characters.
void join(char* out, const char* dir, const char* name) {
    size_t n = 0;
    for (const char* p = dir; *p && n < PATH_SIZE - 1; ++p) out[n++] = *p;
    if (n < PATH_SIZE - 1) out[n++] = '\\';
    for (const char* p = name; *p && n < PATH_SIZE - 1; ++p) out[n++] = *p;
    out[n] = 0;
}

// A temporary name beside the file: its base name with ".$$$".
void temp_name(char* out, const char* dir, const char* name) {
    char base[NAME_MAX + 4];
    size_t n = 0;
    while (name[n] && name[n] != '.' && n < 8) ++n;
    std::memcpy(base, name, n);
    base[n] = 0;
    std::strcat(base, ".$$$");
    join(out, dir, base);
}
bool is_temp_name(const char* name) {
    size_t n = std::strlen(name);
    return n >= 4 && std::strcmp(name + n - 4, ".$$$") == 0;
}

// The plain files of a directory; false (logged) when there are more than fit.
struct NameList {
    char names[DIR_NAMES_MAX][NAME_MAX];
    int count;
};
NameList listing;

bool list_files(const char* dir, NameList& list) {
    list.count = 0;
    char pattern[PATH_SIZE];
    join(pattern, dir, "*.*");
    DosFind f;
    if (dos_find_first(pattern, &f) != 0) return true;
    bool ok = true;
    do {
        if (f.attrib & DOS_ATTR_DIRECTORY) continue;
        if (std::strlen(f.name) >= NAME_MAX) continue; // not a DOS name: never one of ours
        if (list.count >= DIR_NAMES_MAX) {
            log_errorf("Save: more than %d files in %s", DIR_NAMES_MAX, dir);
            ok = false;
            break;
        }
        std::strcpy(list.names[list.count++], f.name);
    } while (dos_find_next(&f) == 0);
    dos_find_close(&f);
    return ok;
}

// Writes the parts under a temporary name and renames it over the file.
bool write_whole(const char* dir, const char* name, const void* a, uint32_t a_size, const void* b,
                 uint32_t b_size) {
    char temp[PATH_SIZE], path[PATH_SIZE];
    temp_name(temp, dir, name);
    join(path, dir, name);
    int h = dos_open(temp, DOS_OPEN_WRITE);
    if (h < 0) {
        log_errorf("Save: cannot create %s", temp);
        return false;
    }
    bool ok = (a_size == 0 || write_all(h, a, a_size)) && (b_size == 0 || write_all(h, b, b_size));
    ok = close_ok(h) && ok;
    if (ok && rename_ok(temp, path)) return true;
    log_errorf("Save: %s not written; the previous file is kept", path);
    unlink_ok(temp);
    return false;
}

// Copies a file byte for byte (in pieces through the scratch area).
bool copy_file(const char* from_dir, const char* to_dir, const char* name) {
    char from[PATH_SIZE], temp[PATH_SIZE], to[PATH_SIZE];
    join(from, from_dir, name);
    temp_name(temp, to_dir, name);
    join(to, to_dir, name);
    int src = dos_open(from, DOS_OPEN_READ);
    if (src < 0) {
        log_errorf("Save: cannot open %s", from);
        return false;
    }
    int dst = dos_open(temp, DOS_OPEN_WRITE);
    if (dst < 0) {
        dos_close(src);
        log_errorf("Save: cannot create %s", temp);
        return false;
    }
    bool ok = true;
    for (;;) {
        int n = dos_read(src, scratch_buffer, SCRATCH_BUFFER_SIZE);
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!write_all(dst, scratch_buffer, static_cast<uint32_t>(n))) {
            ok = false;
            break;
        }
    }
    dos_close(src);
    ok = close_ok(dst) && ok;
    if (ok && rename_ok(temp, to)) return true;
    log_errorf("Save: %s not copied to %s", from, to_dir);
    unlink_ok(temp);
    return false;
}

// Deletes every plain file of a directory, each made writable first.
bool clear_directory(const char* dir) {
    NameList& list = listing;
    bool ok = list_files(dir, list);
    for (int i = 0; i < list.count; ++i) {
        char path[PATH_SIZE];
        join(path, dir, list.names[i]);
        dos_chmod(path, false);
        if (!unlink_ok(path)) ok = false;
    }
    return ok;
}

bool remove_directory(const char* dir) {
    if (!is_directory(dir)) return true;
    return clear_directory(dir) && rmdir_ok(dir);
}

void slot_dir(char* out, int n, const char* extension) {
    std::snprintf(out, PATH_SIZE, "SAVE\\SAVE000%d%s", n, extension);
}

bool slot_complete(const char* dir) {
    char path[PATH_SIZE];
    join(path, dir, "NAME.SAV");
    return is_file(path);
}

bool valid_slot_number(int n) {
    if (n >= 0 && n < static_cast<int>(SAVE_SLOT_COUNT)) return true;
    log_errorf("Save: slot %d outside 0-8", n);
    return false;
}

// ---- the check after the packed block ----

uint32_t crc32(const uint8_t* data, uint32_t size) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    uint32_t c = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// A file that is there but could not be read: no fault of its bytes.
enum { SAVE_UNREADABLE = -3 };

// Reads, checks and unpacks dir\name into unpack_buffer: the length, SAVE_MISSING,
// SAVE_REFUSED, or SAVE_UNREADABLE.
int32_t read_packed_in(const char* dir, const char* name) {
    char path[PATH_SIZE];
    join(path, dir, name);
    int h = dos_open(path, DOS_OPEN_READ);
    if (h < 0) return SAVE_MISSING;
    int32_t length = dos_file_length(h);
    // The packed bytes go to a buffer of the worst case's size; a longer file is not ours.
    if (length < 0 || static_cast<uint32_t>(length) > sizeof pack_buffer) {
        dos_close(h);
        log_errorf("Save: %s is %d bytes, more than a state file packs to; refused", path, length);
        return SAVE_REFUSED;
    }
    int n = dos_read(h, pack_buffer, static_cast<uint32_t>(length));
    dos_close(h);
    if (n != length) {
        log_errorf("Save: %s could not be read whole", path);
        return SAVE_UNREADABLE;
    }
    uint32_t block = static_cast<uint32_t>(length);
    bool checked =
        block >= SAVE_CHECK_SIZE && std::memcmp(pack_buffer + block - SAVE_CHECK_SIZE, CHECK_MAGIC, 4) == 0;
    if (checked) block -= SAVE_CHECK_SIZE;
    int32_t unpacked = lzw_unpack(pack_buffer, block, unpack_buffer, sizeof unpack_buffer);
    if (unpacked < 0) {
        log_errorf("Save: %s is damaged (unpack error %d); refused", path, unpacked);
        return SAVE_REFUSED;
    }
    if (checked) {
        uint32_t want;
        std::memcpy(&want, pack_buffer + block + 4, 4);
        if (crc32(unpack_buffer, static_cast<uint32_t>(unpacked)) != want) {
            log_errorf("Save: %s fails its check; refused", path);
            return SAVE_REFUSED;
        }
    }
    return unpacked;
}

// The same in the work directory, for the readers whose callers know two failures.
int32_t read_packed(const char* name) {
    int32_t n = read_packed_in(WORKDIR, name);
    return n == SAVE_UNREADABLE ? SAVE_REFUSED : n;
}

// ---- the work directory swapped for a slot's copy ----

const char WORKDIR_FRESH[] = "SAVE\\WORKDIR.NEW";
const char WORKDIR_OLD[] = "SAVE\\WORKDIR.OLD";

bool directory_has_files(const char* dir) {
    static NameList files;
    list_files(dir, files);
    return files.count > 0;
}

// The whole copy beside the work directory takes its place; false (the old one in
// place again) when a rename fails.
bool swap_in_workdir() {
    bool had_workdir = is_directory(WORKDIR);
    if (had_workdir && !rename_ok(WORKDIR, WORKDIR_OLD)) return false;
    if (rename_ok(WORKDIR_FRESH, WORKDIR)) return true;
    if (had_workdir) rename_ok(WORKDIR_OLD, WORKDIR);
    return false;
}

// Slot n's BIG_MAP.SAV passes the campaign-state checks. A refused one is renamed
// BIG_MAP.BAD: the slot then counts as empty instead of failing at every try.
bool slot_campaign_loadable(const char* slot, int n) {
    int32_t length = read_packed_in(slot, "BIG_MAP.SAV");
    if (length >= 0 && save_check_campaign_state(unpack_buffer, static_cast<uint32_t>(length))) return true;
    if (length == SAVE_MISSING) log_errorf("Save: slot %d holds no BIG_MAP.SAV; not loaded", n);
    if (length == SAVE_UNREADABLE) log_errorf("Save: slot %d not loaded", n);
    if (length >= 0 || length == SAVE_REFUSED) {
        char from[PATH_SIZE], to[PATH_SIZE];
        join(from, slot, "BIG_MAP.SAV");
        join(to, slot, "BIG_MAP.BAD");
        if (is_file(to)) {
            dos_chmod(to, false);
            unlink_ok(to);
        }
        rename_ok(from, to);
        log_errorf("Save: slot %d not loaded; its BIG_MAP.SAV is kept as BIG_MAP.BAD", n);
    }
    return false;
}

} // namespace

int save_write_file(const char* name, const void* data, uint32_t length) {
    // The codec's worst case: a state that packs badly grows by half and needs this room.
    if (length > SAVE_UNPACKED_CAPACITY || lzw_pack_bound(length) + SAVE_CHECK_SIZE > sizeof pack_buffer) {
        log_errorf("Save: %s of %u bytes is larger than a state file may be", name, length);
        return -1;
    }
    int32_t packed = lzw_pack(data, pack_buffer, length, sizeof pack_buffer - SAVE_CHECK_SIZE);
    if (packed < 0) {
        log_errorf("Save: %s could not be packed (%d)", name, packed);
        return -1;
    }
    uint8_t check[SAVE_CHECK_SIZE];
    std::memcpy(check, CHECK_MAGIC, 4);
    uint32_t crc = crc32(static_cast<const uint8_t*>(data), length);
    std::memcpy(check + 4, &crc, 4);
    return write_whole(WORKDIR, name, pack_buffer, static_cast<uint32_t>(packed), check, SAVE_CHECK_SIZE)
               ? 0
               : -1;
}

int32_t save_read_file(const char* name, void* destination, uint32_t capacity) {
    int32_t n = read_packed(name);
    if (n < 0) return n;
    if (static_cast<uint32_t>(n) > capacity) {
        log_errorf("Save: %s unpacks to %d bytes, more than the %u it is read into; refused", name, n,
                   capacity);
        return SAVE_REFUSED;
    }
    std::memcpy(destination, unpack_buffer, static_cast<uint32_t>(n));
    return n;
}

int save_read_exact(const char* name, void* destination, uint32_t size) {
    int32_t n = read_packed(name);
    if (n == SAVE_MISSING || n == SAVE_REFUSED) return 0;
    if (static_cast<uint32_t>(n) != size) {
        log_errorf("Save: %s unpacks to %d bytes, its layout has %u; refused", name, n, size);
        return 0;
    }
    std::memcpy(destination, unpack_buffer, size);
    return 1;
}

void save_delete_file(const char* name) {
    char path[PATH_SIZE];
    join(path, WORKDIR, name);
    if (is_file(path)) unlink_ok(path);
}

bool save_file_exists(const char* name) {
    char path[PATH_SIZE];
    join(path, WORKDIR, name);
    return is_file(path);
}

int32_t save_read_state(const char* name, const uint8_t** state) {
    int32_t n = read_packed(name);
    if (n >= 0) *state = unpack_buffer;
    return n;
}

void save_clear_workdir() {
    clear_directory(WORKDIR);
}

void save_clear_slot(int n) {
    if (!valid_slot_number(n)) return;
    save_recover_slot(n);
    char dir[PATH_SIZE];
    slot_dir(dir, n, "");
    clear_directory(dir);
}

namespace {

// A slot folder that is kept, renamed aside over an older one kept before: the
// files of a slot are never dropped by a repair.
bool keep_slot_folder_aside(int n) {
    char name[NAME_MAX], aside_name[NAME_MAX], aside[PATH_SIZE];
    std::snprintf(name, sizeof name, "SAVE000%d", n);
    save_aside_name(name, aside_name);
    join(aside, "SAVE", aside_name);
    remove_directory(aside);
    return save_keep_aside_in("SAVE", name);
}

} // namespace

void save_recover_slot(int n) {
    if (!valid_slot_number(n)) return;
    char slot[PATH_SIZE], fresh[PATH_SIZE], old[PATH_SIZE];
    slot_dir(slot, n, "");
    slot_dir(fresh, n, ".NEW");
    slot_dir(old, n, ".OLD");
    bool has_fresh = is_directory(fresh), has_old = is_directory(old);
    if (!has_fresh && !has_old) {
        if (!is_directory(slot)) mkdir_ok(slot);
        return;
    }
    if (slot_complete(slot)) {
        // The swap finished (or never began): what stands in the slot is whole.
        log_errorf("Save: slot %d was left in the middle of a save; %s is whole and kept, %s%s%s removed", n,
                   slot, has_fresh ? fresh : "", has_fresh && has_old ? " and " : "", has_old ? old : "");
        remove_directory(fresh);
        remove_directory(old);
        return;
    }
    // The slot is missing, or a folder without NAME.SAV: an empty one made at
    // start-up in the middle of a swap, or files no save completed.
    const char* keep = has_fresh && slot_complete(fresh) ? fresh : has_old ? old : nullptr;
    if (is_directory(slot)) {
        static NameList files;
        list_files(slot, files);
        if (files.count > 0 && !keep_slot_folder_aside(n)) {
            log_errorf("Save: slot %d is left as it is", n);
            return;
        }
        if (files.count == 0) rmdir_ok(slot);
    }
    if (keep) {
        if (rename_ok(keep, slot))
            log_errorf("Save: slot %d was left in the middle of a save; %s is now the slot", n, keep);
        else
            log_errorf("Save: slot %d: %s could not become the slot", n, keep);
    } else {
        log_errorf("Save: slot %d was left in the middle of a save with no whole copy; the slot is empty", n);
    }
    if (keep != fresh) remove_directory(fresh);
    if (keep != old) remove_directory(old);
    if (!is_directory(slot)) mkdir_ok(slot);
}

void save_recover_workdir() {
    bool has_fresh = is_directory(WORKDIR_FRESH), has_old = is_directory(WORKDIR_OLD);
    // A folder left aside exists only once the copy beside it was whole; a work directory
    // without files is then one made at start-up while the swap was half-way.
    if (has_old && !directory_has_files(WORKDIR)) {
        if (is_directory(WORKDIR)) remove_directory(WORKDIR);
        rename_ok(has_fresh ? WORKDIR_FRESH : WORKDIR_OLD, WORKDIR);
    }
    if (has_fresh) remove_directory(WORKDIR_FRESH);
    if (has_old) remove_directory(WORKDIR_OLD);
    if (!is_directory(WORKDIR)) mkdir_ok(WORKDIR);
}

void save_recover_slots() {
    for (int n = 0; n < static_cast<int>(SAVE_SLOT_COUNT); ++n) save_recover_slot(n);
    save_recover_workdir();
}

bool save_slot_holds_campaign(int n) {
    if (!valid_slot_number(n)) return false;
    save_recover_slot(n);
    char dir[PATH_SIZE], path[PATH_SIZE];
    slot_dir(dir, n, "");
    join(path, dir, "BIG_MAP.SAV");
    return is_file(path);
}

int save_store_slot(int n, const char* title) {
    if (!valid_slot_number(n)) return -1;
    save_recover_slot(n);
    char slot[PATH_SIZE], fresh[PATH_SIZE], old[PATH_SIZE];
    slot_dir(slot, n, "");
    slot_dir(fresh, n, ".NEW");
    slot_dir(old, n, ".OLD");
    if (!mkdir_ok(fresh)) {
        log_errorf("Save: cannot make %s; slot %d unchanged", fresh, n);
        return -1;
    }
    static NameList files;
    bool ok = list_files(WORKDIR, files);
    for (int i = 0; ok && i < files.count; ++i) {
        const char* name = files.names[i];
        // The work directory's NAME.SAV (from a restored slot) gives way to the new title;
        // files kept aside stay where they were refused.
        if (is_temp_name(name) || save_is_aside_name(name) || strcasecmp(name, "NAME.SAV") == 0) continue;
        ok = copy_file(WORKDIR, fresh, name);
    }
    // NAME.SAV last: a .NEW folder that holds it is complete.
    if (ok)
        ok = write_whole(fresh, "NAME.SAV", title, static_cast<uint32_t>(std::strlen(title) + 1), nullptr, 0);
    if (!ok) {
        log_errorf("Save: slot %d not stored; the previous save is kept", n);
        remove_directory(fresh);
        return -1;
    }
    bool had_slot = is_directory(slot);
    if (had_slot && !rename_ok(slot, old)) {
        remove_directory(fresh);
        return -1;
    }
    if (!rename_ok(fresh, slot)) {
        if (had_slot) rename_ok(old, slot);
        remove_directory(fresh);
        log_errorf("Save: slot %d not swapped in; the previous save is kept", n);
        return -1;
    }
    remove_directory(old);
    return 0;
}

int save_restore_slot(int n) {
    if (!valid_slot_number(n)) return -1;
    save_recover_slot(n);
    save_recover_workdir();
    if (is_directory(WORKDIR_FRESH) || is_directory(WORKDIR_OLD)) {
        log_errorf("Save: %s or %s is in the way; slot %d not loaded", WORKDIR_FRESH, WORKDIR_OLD, n);
        return -1;
    }
    char slot[PATH_SIZE];
    slot_dir(slot, n, "");
    if (!slot_campaign_loadable(slot, n)) return -1;
    if (!mkdir_ok(WORKDIR_FRESH)) {
        log_errorf("Save: cannot make %s; slot %d not loaded", WORKDIR_FRESH, n);
        return -1;
    }
    static NameList files;
    bool ok = list_files(slot, files);
    for (int i = 0; ok && i < files.count; ++i)
        if (!is_temp_name(files.names[i]) && !save_is_aside_name(files.names[i]))
            ok = copy_file(slot, WORKDIR_FRESH, files.names[i]);
    if (ok) ok = swap_in_workdir();
    if (!ok) {
        remove_directory(WORKDIR_FRESH);
        log_errorf("Save: slot %d not loaded; the work directory is unchanged", n);
        return -1;
    }
    remove_directory(WORKDIR_OLD); // a leftover is tidied by the next recovery
    return 0;
}

int save_campaign_to_slot(int n, const char* title) {
    if (save_write_campaign("BIG_MAP.SAV") != 0) return -1;
    return save_store_slot(n, title);
}

bool save_read_slot_title(int n, char* out) {
    if (!save_read_slot_name(n, out)) return false;
    if (out[0] == TEXT_COLOUR_ESCAPE) std::memmove(out, out + 1, std::strlen(out));
    return true;
}

bool save_read_slot_name(int n, char* out) {
    out[0] = 0;
    if (!valid_slot_number(n)) return false;
    save_recover_slot(n);
    char dir[PATH_SIZE], path[PATH_SIZE];
    slot_dir(dir, n, "");
    join(path, dir, "NAME.SAV");
    int h = dos_open(path, DOS_OPEN_READ);
    if (h < 0) return false;
    int got = dos_read(h, out, SAVE_TITLE_MAX);
    dos_close(h);
    out[got > 0 ? got : 0] = 0;
    return true;
}
