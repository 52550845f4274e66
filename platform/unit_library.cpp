// The unit sprite library DATA\UNITS.FSU: its directory held whole in memory and
// a two-slot cache of records.
#include "platform/archive.h"

#include "host/dos.h"

#include <cstring>

// Counts cache misses that go to the disk, including those whose seek or read then fails.
uint32_t unit_library_disk_reads;

namespace {

struct UnitCacheSlot {
    int32_t offset; // -1: empty
    uint16_t length;
    uint8_t data[UNIT_RECORD_MAX];
};

bool library_open;
int library_handle = -1;
uint8_t library_directory[UNIT_LIBRARY_DIRECTORY_MAX];
uint32_t library_length;
UnitCacheSlot cache[2] = {{-1, 0, {}}, {-1, 0, {}}};
// The slot the next miss overwrites. A hit leaves it alone, so the slots are replaced in turn, not
// by last use.
int cache_toggle;

// Builds the number byte by byte, lowest first, because directory fields lie at unaligned
// positions such as 5 within a group record.
uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t read_u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Binary search over records of record_size bytes whose first key_size bytes are the key.
const uint8_t* search(const uint8_t* records, uint32_t count, uint32_t record_size, const char* key,
                      uint32_t key_size) {
    // Without this test, count - 1 would wrap to the largest number.
    if (count == 0) return nullptr;
    uint32_t lo = 0, hi = count - 1;
    for (;;) {
        uint32_t mid = lo + (hi - lo) / 2;
        const uint8_t* r = records + size_t(mid) * record_size;
        int c = std::memcmp(key, r, key_size);
        if (c == 0) return r;
        if (c < 0) {
            // Stops before hi can fall below lo; with mid at 0, mid - 1 would wrap round.
            if (mid == lo) return nullptr;
            hi = mid - 1;
        } else {
            if (mid == hi) return nullptr;
            lo = mid + 1;
        }
    }
}

} // namespace

// Checks that the stored length matches, that the group table fits and that every group's item
// list lies inside the block. archive_read_unit_record follows these positions without further
// tests, so a directory must pass here before it is used.
bool archive_check_unit_directory(const uint8_t* block, uint32_t length) {
    // Positions outside the block would be read as directory records from beyond it.
    if (length < UNIT_LIBRARY_HEADER || length >= UNIT_LIBRARY_DIRECTORY_MAX) return false;
    if (read_u32(block) != length) return false;
    uint32_t groups = read_u32(block + 4);
    if (UNIT_LIBRARY_HEADER + uint64_t(groups) * sizeof(UnitLibraryGroup) > length) return false;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint8_t* rec = block + UNIT_LIBRARY_HEADER + size_t(g) * sizeof(UnitLibraryGroup);
        uint32_t at = read_u32(rec + 5);
        // The sums are made in 64 bits, since a position near the top of the 32-bit range would
        // wrap to a small number and pass.
        if (uint64_t(at) + 2 > length) return false;
        uint32_t items = read_u16(block + at);
        if (uint64_t(at) + 2 + uint64_t(items) * sizeof(UnitLibraryItem) > length) return false;
    }
    return true;
}

// Returns 1 just when this call opened the library. 0 means a failure or a library already open;
// archive_unit_library_open tells the two apart.
int archive_open_unit_library() {
    if (library_open) return 0;
    int h = dos_open("DATA\\UNITS.FSU", DOS_OPEN_READ);
    if (h < 0) return 0;
    uint32_t length = 0;
    // The length is bounded before the rest is read, so the read cannot run past
    // library_directory. The length counts its own 4 bytes, hence the later length - 4.
    bool ok =
        dos_read(h, &length, 4) == 4 && length >= UNIT_LIBRARY_HEADER && length < UNIT_LIBRARY_DIRECTORY_MAX;
    if (ok) {
        std::memcpy(library_directory, &length, 4);
        ok = dos_read(h, library_directory + 4, length - 4) == int(length - 4) &&
             archive_check_unit_directory(library_directory, length);
    }
    if (!ok) {
        dos_close(h);
        return 0;
    }
    library_handle = h;
    library_length = length;
    library_open = true;
    return 1;
}

void archive_close_unit_library() {
    if (!library_open) return;
    dos_close(library_handle);
    library_handle = -1;
    library_open = false;
}

bool archive_unit_library_open() {
    return library_open;
}

void archive_clear_unit_cache() {
    cache[0].offset = cache[1].offset = -1;
    cache[0].length = cache[1].length = 0;
    cache_toggle = 0;
}

// The first 5 characters of the key pick the group and the next 3 the item in its list: "ABCDE123"
// looks up "ABCDE", then "123". Returns the bytes copied, or 0 on failure, which an empty record
// gives too.
uint32_t archive_read_unit_record(const char* key, void* dst, uint32_t capacity) {
    if (!library_open || !key || strnlen(key, 8) < 8) return 0;
    uint32_t groups = read_u32(library_directory + 4);
    const uint8_t* g =
        search(library_directory + UNIT_LIBRARY_HEADER, groups, sizeof(UnitLibraryGroup), key, 5);
    if (!g) return 0;
    const uint8_t* list = library_directory + read_u32(g + 5);
    const uint8_t* it = search(list + 2, read_u16(list), sizeof(UnitLibraryItem), key + 5, 3);
    if (!it) return 0;
    uint32_t offset = read_u32(it + 3);
    uint16_t length = read_u16(it + 7);
    // A longer record would overrun the cache slot; one past the caller's buffer, the buffer.
    if (length > UNIT_RECORD_MAX || length > capacity || offset > 0x7FFFFFFFu) return 0;
    UnitCacheSlot* slot = nullptr;
    for (UnitCacheSlot& s : cache)
        if (s.offset == int32_t(offset) && s.length == length) {
            slot = &s;
            break;
        }
    if (!slot) {
        slot = &cache[cache_toggle];
        // The slot is marked empty before its data is overwritten and gets its offset back after a
        // full read. On failure the toggle stays, so the next miss uses the same slot.
        slot->offset = -1;
        ++unit_library_disk_reads;
        if (dos_seek(library_handle, int32_t(offset), DOS_SEEK_SET) != int32_t(offset)) return 0;
        // A part-read record stays out of the cache, so it is never served as whole.
        if (length && dos_read(library_handle, slot->data, length) != int(length)) return 0;
        slot->offset = int32_t(offset);
        slot->length = length;
        cache_toggle ^= 1;
    }
    std::memcpy(dst, slot->data, slot->length);
    return slot->length;
}
