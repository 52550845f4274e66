/*
 * Checks how the game opens the unit library, finds records by key and caches them. The tests
 * build a library image in memory, in places damage it, write it as DATA/UNITS.FSU and only then
 * open it. Reads return the record's length, or 0 for anything not delivered, and a running count
 * of disk reads tells a cached answer from a fresh one. The open library and the cache outlive a
 * single test, so the fixture resets both before each one.
 */
#include "platform/archive.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tvtest;

namespace {

class UnitLibrary : public ::testing::Test {
  protected:
    TempDir game;
    // Both resets are needed: a library left open would make the next open return 0, and a cached
    // record could answer for a key of the new image.
    void SetUp() override {
        archive_close_unit_library();
        archive_clear_unit_cache();
        start_headless(game.path());
    }
    void TearDown() override {
        archive_close_unit_library();
        host_stop();
    }
    void put(const std::string& image) { game.write("DATA/UNITS.FSU", image); }
};

// The lengths 4, 6, 1 and 5 all differ, so a returned length alone tells which record came back. A
// key is a five-character group and a three-character item.
const std::vector<UnitRecordSource> RECORDS = {
    {"TANK1F00", "aaaa"},
    {"TANK1F01", "bbbbbb"},
    {"TANK1F02", "c"},
    {"TRUCK000", "truck"},
};

} // namespace

TEST_F(UnitLibrary, CacheHoldsTwoRecords) {
    put(fsu_image(RECORDS));
    ASSERT_EQ(archive_open_unit_library(), 1);
    EXPECT_EQ(archive_open_unit_library(), 0); // open already
    EXPECT_TRUE(archive_unit_library_open());
    char buf[16];
    // The reads run in order and disk_reads is the total so far. F00 and F01 fill the two slots,
    // and F00 again costs nothing. F02 then replaces F00, although F00 was used last, so slots are
    // refilled in the order they were loaded and the fifth step reads F00 anew, making 4.
    struct Step {
        const char* key;
        uint32_t length;
        uint32_t disk_reads;
    } steps[] = {
        {"TANK1F00", 4, 1}, {"TANK1F01", 6, 2}, {"TANK1F00", 4, 2}, {"TANK1F02", 1, 3}, {"TANK1F00", 4, 4},
    };
    // The count is never reset here, so only differences from this start value mean anything.
    uint32_t base = unit_library_disk_reads;
    for (const Step& s : steps) {
        std::memset(buf, 0, sizeof buf);
        EXPECT_EQ(archive_read_unit_record(s.key, buf, sizeof buf), s.length) << s.key;
        EXPECT_EQ(unit_library_disk_reads - base, s.disk_reads) << s.key;
        EXPECT_EQ(buf[0], s.key[7] == '0' ? 'a' : s.key[7] == '1' ? 'b' : 'c') << s.key;
    }
    // Missing item of an existing group, missing group: nothing found, the cache unchanged.
    EXPECT_EQ(archive_read_unit_record("TANK1F09", buf, sizeof buf), 0u);
    // These groups would sort before and after the existing ones, which tries both ends of the
    // group search.
    EXPECT_EQ(archive_read_unit_record("AAAAA000", buf, sizeof buf), 0u);
    EXPECT_EQ(archive_read_unit_record("ZZZZZ000", buf, sizeof buf), 0u);
    EXPECT_EQ(archive_read_unit_record("TANK1F00", buf, sizeof buf), 4u);
    EXPECT_EQ(archive_read_unit_record("TANK1F02", buf, sizeof buf), 1u);
    // Still 4: the failed lookups read no record and pushed neither F00 nor F02 out of the cache.
    EXPECT_EQ(unit_library_disk_reads - base, 4u);
    EXPECT_EQ(archive_read_unit_record("TRUCK000", buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 5), "truck");
    // Too small a destination is refused.
    EXPECT_EQ(archive_read_unit_record("TRUCK000", buf, 4), 0u);
    EXPECT_EQ(archive_read_unit_record("TRUCK", buf, sizeof buf), 0u);

    archive_close_unit_library();
    // This record was read just before, so closing must also stop cached records from being handed
    // out.
    EXPECT_EQ(archive_read_unit_record("TRUCK000", buf, sizeof buf), 0u);
    EXPECT_FALSE(archive_unit_library_open());
}

TEST_F(UnitLibrary, EmptyLibraryFindsNothing) {
    put(fsu_image({}));
    ASSERT_EQ(archive_open_unit_library(), 1);
    char buf[4];
    EXPECT_EQ(archive_read_unit_record("TANK1F00", buf, 4), 0u);
}

TEST_F(UnitLibrary, MissingLibraryIsNotOpen) {
    EXPECT_EQ(archive_open_unit_library(), 0);
    EXPECT_FALSE(archive_unit_library_open());
}

TEST_F(UnitLibrary, BrokenDirectoriesAreRefused) {
    std::string good = fsu_image(RECORDS);
    // Each helper changes one little-endian field in a fresh copy of the good image, so a case
    // carries a single defect.
    auto with_u32 = [&](size_t at, uint32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
        return s;
    };
    auto with_u16 = [&](size_t at, uint16_t v) {
        std::string s = good;
        s[at] = char(v);
        s[at + 1] = char(v >> 8);
        return s;
    };
    uint32_t length = uint32_t(uint8_t(good[0])) | uint32_t(uint8_t(good[1])) << 8;
    // The group entries start at offset 8 with a five-byte name, followed by the offset of the
    // group's item list. One byte of it is enough only while this small directory stays under 256
    // bytes.
    uint32_t first_list = uint32_t(uint8_t(good[8 + 5]));
    struct Case {
        const char* name;
        std::string image;
    } cases[] = {
        {"length field cut", good.substr(0, 3)},
        {"length below the header", with_u32(0, 7)},
        {"length 220000", with_u32(0, 220000)},
        {"directory cut", good.substr(0, length - 1)},
        {"groups beyond the directory", with_u32(4, 1000)},
        {"item list outside", with_u32(8 + 5, length - 1)},
        {"item count beyond the directory", with_u16(first_list, 500)},
    };
    for (const Case& c : cases) {
        put(c.image);
        EXPECT_EQ(archive_open_unit_library(), 0) << c.name;
        // Open also returns 0 when a library is open already, so this check is what proves the
        // refusal, and it keeps one case from hiding the next.
        EXPECT_FALSE(archive_unit_library_open()) << c.name;
    }
}

TEST_F(UnitLibrary, OverlongAndPartReadRecords) {
    // One byte over the record limit of 4096. The destination below has 8192 bytes, so its size
    // cannot be the reason for the refusal.
    std::string big(4097, 'x');
    std::string image = fsu_image({{"AAAAA000", "good"}, {"AAAAA001", big}, {"AAAAA002", "tail!"}});
    // The last record's data is cut short: its read fails part-way.
    image.resize(image.size() - 2);
    put(image);
    ASSERT_EQ(archive_open_unit_library(), 1);
    std::vector<char> buf(8192);
    EXPECT_EQ(archive_read_unit_record("AAAAA001", buf.data(), 8192), 0u);
    uint32_t base = unit_library_disk_reads;
    EXPECT_EQ(archive_read_unit_record("AAAAA002", buf.data(), 8192), 0u);
    EXPECT_EQ(archive_read_unit_record("AAAAA002", buf.data(), 8192), 0u);
    // Two tries, two disk reads: had the first been cached, the second would not have gone to the
    // disk.
    EXPECT_EQ(unit_library_disk_reads - base, 2u); // the failed read was not kept
    EXPECT_EQ(archive_read_unit_record("AAAAA000", buf.data(), 8192), 4u);
    EXPECT_EQ(std::string(buf.data(), 4), "good");
}

TEST_F(UnitLibrary, AFailedReadIntoAFullSlotForgetsTheRecordItHeld) {
    std::string image = fsu_image({{"AAAAA000", "good"}, {"AAAAA001", "other"}, {"AAAAA002", "tail!"}});
    image.resize(image.size() - 2); // the last record's read gets "tai" of its five bytes
    put(image);
    ASSERT_EQ(archive_open_unit_library(), 1);
    char buf[16] = {};
    uint32_t base = unit_library_disk_reads;
    ASSERT_EQ(archive_read_unit_record("AAAAA000", buf, sizeof buf), 4u); // the first slot
    ASSERT_EQ(archive_read_unit_record("AAAAA001", buf, sizeof buf), 5u); // the second slot
    // The third record goes to the first slot, over "good", and its read fails part-way.
    EXPECT_EQ(archive_read_unit_record("AAAAA002", buf, sizeof buf), 0u);
    // The failed read counts as well, since the counter goes up for the attempt.
    EXPECT_EQ(unit_library_disk_reads - base, 3u);
    // The first slot no longer counts as holding "good": it is read from the disk again, whole.
    std::memset(buf, 0, sizeof buf);
    // If the slot still passed for AAAAA000, the three bytes "tai" read over "good" could come
    // back as "taid", with the right length.
    EXPECT_EQ(archive_read_unit_record("AAAAA000", buf, sizeof buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "good");
    EXPECT_EQ(unit_library_disk_reads - base, 4u);
    // The second slot kept its record.
    EXPECT_EQ(archive_read_unit_record("AAAAA001", buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 5), "other");
    // The count stays at 4, so this answer came from the cache and the failure cost only the slot
    // it was reading into.
    EXPECT_EQ(unit_library_disk_reads - base, 4u);
}
