// Any bytes as an archive file: its directory is read, searched, walked and its
// entries loaded, streamed and unpacked.
#include "fuzz/archive/fuzz_harness.h"
#include "platform/archive.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    fuzz_game_drive();
    fuzz_write("C:\\DATA\\FUZZ.FS", data, size);
    archive_close_current();
    archive_open("FUZZ");
    static std::vector<uint8_t> buf(1 << 16);
    uint32_t n = archive_entry_count();
    if (n > ARCHIVE_MAX_ENTRIES) std::abort();
    char name[16];
    // Every entry is found by its own name and loads within the buffer's bounds.
    for (uint32_t i = 0; i < n && i < 64; ++i) {
        std::memcpy(name, data + 4 + 21 * i, 13);
        name[13] = 0;
        if (!archive_find_entry(name)) continue;
        archive_load_entry("FUZZ", name, buf.data(), uint32_t(buf.size()));
        archive_read_entry("FUZZ", name, buf.data(), 100);
        if (archive_stream_open("FUZZ", name) >= 0) {
            archive_stream_seek(1, int32_t(i) * 7 - 20);
            archive_stream_read(buf.data(), 50);
        }
        ArchiveEntryReader r;
        if (archive_reader_open(&r, "FUZZ", name) >= 0) {
            archive_reader_seek(&r, 2, -3);
            archive_reader_read(&r, buf.data(), 64);
            archive_reader_close(&r);
        }
        char text[300];
        archive_load_text(name, text, sizeof text, int(i % 3) - 1);
    }
    // Prefixes taken from the input, up to longer than any name.
    for (size_t len = 0; len < 15 && len < size; ++len) {
        char prefix[16] = {};
        std::memcpy(prefix, data + size - len, len);
        int32_t it = archive_find_prefix("FUZZ", prefix);
        for (int k = 0; k < 8 && it >= 0; ++k)
            if (archive_next_with_prefix(prefix, buf.data(), uint32_t(buf.size()), &it, name) < 0) break;
    }
    archive_find_entry("GAMMA.TBL");
    archive_find_entry("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return 0;
}
