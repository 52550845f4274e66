// Any bytes as the unit sprite library: the directory is checked and every listed
// record read and unpacked.
#include "fuzz/archive/fuzz_harness.h"
#include "platform/archive.h"
#include "platform/lzw.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    fuzz_game_drive();
    fuzz_write("C:\\DATA\\UNITS.FSU", data, size);
    archive_close_unit_library();
    archive_clear_unit_cache();
    if (archive_open_unit_library() != 1) return 0;
    static uint8_t record[UNIT_RECORD_MAX], picture[7200];
    // Keys from the directory itself (found when the directory is sorted) and from the input's tail.
    uint32_t groups = 0;
    std::memcpy(&groups, data + 4, 4);
    char key[9] = {};
    for (uint32_t g = 0; g < groups && g < 32; ++g) {
        const uint8_t* rec = data + 8 + 9 * g;
        uint32_t at;
        std::memcpy(key, rec, 5);
        std::memcpy(&at, rec + 5, 4);
        uint16_t items;
        std::memcpy(&items, data + at, 2);
        for (uint32_t i = 0; i < items && i < 32; ++i) {
            std::memcpy(key + 5, data + at + 2 + 9 * i, 3);
            uint32_t n = archive_read_unit_record(key, record, sizeof record);
            if (n > sizeof record) std::abort();
            if (n) lzw_unpack(record, n, picture, sizeof picture);
            archive_read_unit_record(key, record, 16);
        }
    }
    if (size >= 8) {
        std::memcpy(key, data + size - 8, 8);
        archive_read_unit_record(key, record, sizeof record);
    }
    return 0;
}
