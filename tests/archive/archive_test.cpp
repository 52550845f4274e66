/*
 * Checks the reading of .FS archives in a temporary game folder: lookup of entries, walks by
 * prefix, loaders, the stream, the separate reader and damaged files. The archive code keeps one
 * archive current in global state, with its directory in memory, so a second read from the same
 * archive does not read the directory again, while a changed file or CD letter takes effect only
 * after the current archive is closed or another one is opened. An image starts with a 4-byte
 * count, followed by 21-byte records and then the data, and several expected numbers come from
 * that layout.
 */
#include "platform/archive.h"
#include "platform/buffers.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

using namespace tvtest;

namespace {

// The archive state is global and outlives a test, so it is closed and the unit cache emptied
// before each one. With the letter X the cd folder, which answers as drive D, stays out of reach
// until a test changes the letter.
class Archive : public ::testing::Test {
  protected:
    TempDir game, cd;
    void SetUp() override {
        archive_close_current();
        archive_close_unit_library();
        archive_clear_unit_cache();
        archive_set_cd_letter('X');
        start_headless(game.path(), cd.path());
    }
    void TearDown() override {
        archive_close_current();
        archive_close_unit_library();
        host_stop();
    }
    void put(const std::string& archive, const FsFiles& files, TempDir* where = nullptr) {
        (where ? where : &game)->write("DATA/" + archive + ".FS", fs_image(files));
    }
};

// n must not be negative: -1, the failure result of the readers, would turn into a huge size_t.
std::string text_of(const std::vector<char>& b, int32_t n) {
    return std::string(b.data(), size_t(n));
}

} // namespace

TEST_F(Archive, SwitchingRereadsTheDirectoryAndEndsTheStream) {
    put("COMMON", {{"A", "first"}, {"B", "second"}});
    put("TEXTS", {{"MSG0001", "hello"}});
    std::vector<char> buf(64);
    // The counter runs on across tests, so only differences are compared: COMMON, TEXTS and COMMON
    // again make 3, and the second read and the stream from the same archive add none.
    uint32_t reads = archive_directory_reads;
    EXPECT_EQ(archive_read_entry("COMMON", "A", buf.data(), 64), 5);
    EXPECT_EQ(text_of(buf, 5), "first");
    EXPECT_EQ(archive_read_entry("COMMON", "B", buf.data(), 64), 6);
    EXPECT_EQ(archive_directory_reads, reads + 1);
    EXPECT_EQ(archive_stream_open("COMMON", "B"), 6);
    EXPECT_EQ(archive_read_entry("TEXTS", "MSG0001", buf.data(), 64), 5);
    EXPECT_EQ(archive_stream_read(buf.data(), 4), -1);
    EXPECT_EQ(archive_read_entry("COMMON", "A", buf.data(), 64), 5);
    EXPECT_EQ(archive_directory_reads, reads + 3);
    EXPECT_STREQ(archive_current, "COMMON");
}

TEST_F(Archive, EntryCountLimit) {
    FsFiles many;
    char name[16];
    // Zero-padded numbers make the names come in sorted order, and each entry holds the low byte
    // of its number: 2598 gives 38.
    for (int i = 0; i < 2599; ++i) {
        std::snprintf(name, sizeof name, "E%05d", i);
        many.push_back({name, std::string(1, char(i))});
    }
    put("BIG", many);
    std::vector<char> buf(4);
    EXPECT_EQ(archive_read_entry("BIG", "E02598", buf.data(), 4), 1);
    EXPECT_EQ(buf[0], char(2598));
    EXPECT_EQ(archive_read_entry("BIG", "E00000", buf.data(), 4), 1);
    EXPECT_EQ(archive_entry_count(), 2599u);

    // The 2600th entry goes over the limit, and then no entry can be read at all, not even the
    // first.
    many.push_back({"E02599", "x"});
    put("TOOBIG", many);
    EXPECT_EQ(archive_read_entry("TOOBIG", "E00000", buf.data(), 4), -1);
    EXPECT_EQ(archive_entry_count(), 0u);
}

TEST_F(Archive, ShorterNameSortsFirstAndBothAreFound) {
    put("COMMON", {{"AB", "2"}, {"ABC", "3"}, {"ABCD", "4"}, {"ABD", "x"}});
    std::vector<char> buf(8);
    EXPECT_EQ(archive_read_entry("COMMON", "ABC", buf.data(), 8), 1);
    EXPECT_EQ(buf[0], '3');
    EXPECT_EQ(archive_read_entry("COMMON", "ABCD", buf.data(), 8), 1);
    EXPECT_EQ(buf[0], '4');
    // These lookups search the current directory, which is COMMON since the reads above. The
    // misses are near matches: ABCDE is one longer than ABCD, A one shorter than AB.
    EXPECT_EQ(archive_find_entry("ABCDE"), nullptr);
    EXPECT_EQ(archive_find_entry("A"), nullptr);
    EXPECT_EQ(archive_find_entry("abc"), nullptr); // low level: exact bytes
    // A 13-character name is compared over the record's 13 bytes and no further.
    EXPECT_EQ(archive_find_entry("ABCDEFGHIJKLMNOP"), nullptr);
}

TEST_F(Archive, PrefixWalk) {
    put("COMMON", {{"A1", "a"}, {"M1", "m1"}, {"M2", "m2!"}, {"MZ", ""}, {"N1", "n"}, {"NZ", "nz"}});
    // A walk's position is the file offset of a directory record, 4 + 21 x index, so M1 with index
    // 1 gives 25.
    EXPECT_EQ(archive_find_prefix("COMMON", "M"), 4 + 21 * 1);
    int32_t it = archive_find_prefix("COMMON", "M");
    std::vector<char> buf(16);
    char name[13];
    std::vector<std::string> seen;
    std::vector<int32_t> iterators;
    int32_t n;
    // The test is >= 0 because the empty entry MZ returns 0 and must not end the walk; -1 does.
    while ((n = archive_next_with_prefix("M", buf.data(), 16, &it, name)) >= 0) {
        seen.push_back(std::string(name) + "=" + text_of(buf, n));
        iterators.push_back(it);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"M1=m1", "M2=m2!", "MZ="}));
    EXPECT_EQ(iterators, (std::vector<int32_t>{4 + 21 * 2, 4 + 21 * 3, 4 + 21 * 4}));
    EXPECT_EQ(it, 4 + 21 * 4); // left at the first entry that does not match

    // The walk reaches the last entry of the directory, then ends.
    it = archive_find_prefix("COMMON", "N");
    EXPECT_EQ(archive_next_with_prefix("N", buf.data(), 16, &it, name), 1);
    EXPECT_EQ(archive_next_with_prefix("N", buf.data(), 16, &it, name), 2);
    EXPECT_STREQ(name, "NZ");
    EXPECT_EQ(archive_next_with_prefix("N", buf.data(), 16, &it, name), -1);

    EXPECT_EQ(archive_find_prefix("COMMON", "Q"), -1);
    EXPECT_EQ(archive_find_prefix("COMMON", ""), 4);
    // An iterator that is not a record position of this directory is refused.
    for (int32_t bad : {-1, 0, 5, 4 + 21 * 6, 4 + 21 * 1000}) {
        // A refused iterator is left unchanged. 5 lies inside the first record, and 4 + 21 x 6 =
        // 130 is just past the sixth and last one.
        int32_t b = bad;
        EXPECT_EQ(archive_next_with_prefix("", buf.data(), 16, &b, name), -1) << bad;
        EXPECT_EQ(b, bad);
    }
    EXPECT_EQ(archive_find_prefix("EMPTY", ""), -1);
}

TEST_F(Archive, LoadersUnpackAndUpperCase) {
    std::string picture(3000, '\0');
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = char(i / 100);
    std::string gamma(704, '\x01');
    put("COMMON", {{"GAMMA.TBL", gamma}, {"LISTA_0.LZ", packed(picture)}, {"SETUP.DEF", "Key 1"}});
    put("MUSIC", {{"INTRO.LZ", packed("notes")}});
    put("RESEARCH", {{"R1", "raw text"}});
    std::vector<char> buf(4000);
    // Callers may pass lower case, which the loaders turn to upper case. An .LZ entry returns its
    // unpacked size, here 3000, while GAMMA.TBL is copied as it is.
    EXPECT_EQ(archive_load_common("lista_0.lz", buf.data(), 4000), 3000);
    EXPECT_EQ(text_of(buf, 3000), picture);
    EXPECT_EQ(archive_load_common("gamma.tbl", buf.data(), 4000), 704);
    EXPECT_EQ(archive_load_entry("common", "Gamma.Tbl", buf.data(), 4000), 704);
    EXPECT_EQ(archive_load_common("missing", buf.data(), 4000), -1);
    // Too small a destination is refused, never overrun.
    auto small = std::make_unique<char[]>(2999);
    // The block is exactly one byte too small, so a write past the limit would leave the
    // allocation.
    EXPECT_EQ(archive_load_common("LISTA_0.LZ", small.get(), 2999), -1);
    auto small2 = std::make_unique<char[]>(703);
    EXPECT_EQ(archive_load_common("GAMMA.TBL", small2.get(), 703), -1);

    std::memset(buf.data(), 'z', 16);
    EXPECT_EQ(archive_load_def("setup.def", buf.data(), 6), 5);
    EXPECT_STREQ(buf.data(), "Key 1");
    std::memset(buf.data(), 'z', 16);
    // A failed archive_load_def leaves the destination alone, as the z checked below shows; a
    // failed archive_load_text clears the first byte instead.
    EXPECT_EQ(archive_load_def("SETUP.DEF", buf.data(), 5), -1); // no room for the NUL
    EXPECT_EQ(archive_load_def("NONE.DEF", buf.data(), 100), -1);
    EXPECT_EQ(buf[0], 'z');

    // The loader adds .LZ to the name itself: intro finds INTRO.LZ.
    EXPECT_EQ(archive_load_music("intro", buf.data(), 100), 5);
    EXPECT_EQ(text_of(buf, 5), "notes");
    // A last argument of -1 gives the raw text, a positive one wraps it to that width: 8
    // characters plus CR LF make 10.
    EXPECT_EQ(archive_load_research_text("r1", buf.data(), 100, -1), 8);
    EXPECT_EQ(text_of(buf, 8), "raw text");
    // Through the font's wrapper, which ends every line it makes with CR LF.
    EXPECT_EQ(archive_load_research_text("r1", buf.data(), 100, 300), 10);
    EXPECT_STREQ(buf.data(), "raw text\r\n");
}

TEST_F(Archive, TextEntries) {
    put("TEXTS", {{"AB", "AB\r\n"}, {"BLANK", " \r\n\t"}, {"MSG0015", "Line one\r\nLine two  "}});
    std::vector<char> buf(64, 'z');
    // With 0 as the last argument, trailing white space is overwritten with NULs and the result is
    // the index of the last character kept, not a length: AB gives 1. Bytes 2 and 3 are the
    // cleared CR LF, byte 4 is the terminator.
    EXPECT_EQ(archive_load_text("ab", buf.data(), 64, 0), 1);
    EXPECT_EQ(std::memcmp(buf.data(), "AB\0\0\0", 5), 0);
    EXPECT_EQ(archive_load_text("BLANK", buf.data(), 64, 0), 0);
    EXPECT_EQ(buf[0], ' '); // the first byte is never cleared
    EXPECT_EQ(archive_load_text("msg0015", buf.data(), 64, -1), 20);
    EXPECT_STREQ(buf.data(), "Line one\r\nLine two  ");
    EXPECT_EQ(archive_load_text("MSG0015", buf.data(), 64, 200), 20);
    EXPECT_EQ(archive_load_text("MISSING", buf.data(), 64, 0), -1);
    EXPECT_STREQ(buf.data(), "");
    // The text and its NUL must fit.
    buf[0] = 'z';
    EXPECT_EQ(archive_load_text("MSG0015", buf.data(), 20, -1), -1);
    EXPECT_STREQ(buf.data(), "");
    EXPECT_EQ(archive_load_text("MSG0015", buf.data(), 20, 100), -1);
    EXPECT_STREQ(buf.data(), "");
}

TEST_F(Archive, StreamSeeksAndReads) {
    std::string data(100, '\0');
    // Each byte holds its own position, so a byte read back tells where the stream stood.
    for (int i = 0; i < 100; ++i) data[size_t(i)] = char(i);
    put("SPEAKER", {{"S1", data}, {"S2", "xyz"}});
    char buf[200];
    EXPECT_EQ(archive_stream_read(buf, 1), -1);
    EXPECT_EQ(archive_stream_seek(0, 0), -1);
    EXPECT_EQ(archive_stream_open("SPEAKER", "S1"), 100);
    EXPECT_EQ(archive_stream_read(buf, 10), 10);
    EXPECT_EQ(buf[9], 9);
    // The first argument picks the origin: 0 the start, 1 the present position, 2 the end. The
    // result is the new position, here 100 - 10.
    EXPECT_EQ(archive_stream_seek(2, -10), 90);
    EXPECT_EQ(archive_stream_read(buf, 50), 10);
    EXPECT_EQ(buf[0], 90);
    EXPECT_EQ(archive_stream_read(buf, 50), 0);
    EXPECT_EQ(archive_stream_seek(0, 20), 20);
    EXPECT_EQ(archive_stream_seek(1, 1000), 100);
    EXPECT_EQ(archive_stream_seek(1, -101), 100); // unsigned: before the start is past the end
    // Relative seeks count from where the stream stands, and are limited to the size either way.
    struct Seek {
        int32_t from, offset, want;
    };
    const Seek relative[] = {{20, 30, 50},  {50, -50, 0},   {50, 49, 99}, {50, 50, 100},
                             {50, 51, 100}, {50, -51, 100}, {0, -1, 100}, {99, 1, 100}};
    for (const Seek& k : relative) {
        ASSERT_EQ(archive_stream_seek(0, k.from), k.from);
        EXPECT_EQ(archive_stream_seek(1, k.offset), k.want) << k.from << " + " << k.offset;
    }
    EXPECT_EQ(archive_stream_seek(0, 5), 5);
    EXPECT_EQ(archive_stream_read(buf, 1), 1);
    EXPECT_EQ(buf[0], 5);
    archive_stream_close();
    EXPECT_EQ(archive_stream_read(buf, 1), -1);
    EXPECT_EQ(archive_stream_open("SPEAKER", "NONE"), -1);
    EXPECT_EQ(archive_stream_read(buf, 1), -1);

    int h = archive_seek_entry("SPEAKER", "S2");
    ASSERT_GE(h, 0);
    EXPECT_EQ(sys_read_handle(h, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "xyz");
    // The count, two records and the 100 bytes of S1 come first, which makes 146.
    EXPECT_EQ(archive_entry_offset("SPEAKER", "S2"), 4 + 2 * 21 + 100);
    EXPECT_EQ(archive_entry_offset("SPEAKER", "S3"), -1);
}

TEST_F(Archive, BoundedReaderOutlivesArchiveSwitch) {
    put("SPEAKER", {{"TALK", "0123456789"}, {"X", "tail bytes"}});
    put("COMMON", {{"A", "a"}});
    ArchiveEntryReader r;
    // The reader has a handle of its own, so opening another archive does not disturb it, unlike
    // the shared stream.
    ASSERT_EQ(archive_reader_open(&r, "SPEAKER", "TALK"), 10);
    char buf[32];
    EXPECT_EQ(archive_reader_read(&r, buf, 4), 4);
    archive_open("COMMON");                         // closes the shared handle
    EXPECT_EQ(archive_reader_read(&r, buf, 32), 6); // bounded to the entry
    EXPECT_EQ(std::string(buf, 6), "456789");
    EXPECT_EQ(archive_reader_read(&r, buf, 32), 0);
    EXPECT_EQ(archive_reader_seek(&r, 2, -3), 7);
    EXPECT_EQ(archive_reader_read(&r, buf, 32), 3);
    archive_reader_close(&r);
    EXPECT_EQ(archive_reader_read(&r, buf, 1), -1);
    EXPECT_EQ(archive_reader_open(&r, "SPEAKER", "NONE"), -1);
    EXPECT_EQ(r.handle, -1);
}

TEST_F(Archive, CdPathWhenNotOnTheHardDisk) {
    put("MOVIE", {{"INTRO.SMK", "film"}}, &cd);
    char buf[8];
    EXPECT_EQ(archive_read_entry("MOVIE", "INTRO.SMK", buf, 8), -1); // CD letter still X
    // The failed read left MOVIE current with no entries, so it has to be closed before the new
    // letter is tried.
    archive_close_current();
    archive_set_cd_letter('d');
    EXPECT_EQ(archive_get_cd_letter(), 'D');
    EXPECT_EQ(archive_read_entry("MOVIE", "INTRO.SMK", buf, 8), 4);
    EXPECT_STREQ(archive_cd_path, "D:\\DATA\\MOVIE.FS");
    ArchiveEntryReader r;
    EXPECT_EQ(archive_reader_open(&r, "MOVIE", "INTRO.SMK"), 4);
    archive_reader_close(&r);
    // The hard disk wins when both have it.
    put("MOVIE", {{"INTRO.SMK", "disk!"}});
    archive_close_current();
    // The two copies differ in length, 4 and 5 bytes, so the result tells which one was read.
    EXPECT_EQ(archive_read_entry("MOVIE", "INTRO.SMK", buf, 8), 5);
}

TEST_F(Archive, BrokenArchivesHaveNoEntries) {
    char buf[64];
    std::string good = fs_image({{"A", "aaaa"}, {"B", "bbbb"}});
    // The count is checked before the size: this 54-byte image also ends inside the 2600 records
    // it claims, yet the reason given is the count.
    std::string too_many = good;
    too_many[0] = '\x28'; // 0x0A28 = 2600 entries
    too_many[1] = '\x0A';
    struct Case {
        const char* name;
        std::string image;
        const char* why; // as the error log gives it
    } cases[] = {
        {"short header", std::string("\x01\x00", 2), "it is too short for a directory"},
        {"directory cut", good.substr(0, 30), "the file ends inside its directory"},
        {"entry past the end", good.substr(0, good.size() - 1), "entry 1 (B) runs past the end of the file"},
        {"offset far out",
         [] {
             std::string s = fs_image({{"A", "a"}});
             // 4 bytes of count and 13 of name put the entry's offset field at byte 17; this sets
             // its highest byte.
             s[13 + 4 + 3] = '\x7F';
             return s;
         }(),
         "entry 0 (A) runs past the end of the file"},
        {"too many entries", too_many, "its directory claims 2600 entries, more than 2599"},
    };
    for (const Case& c : cases) {
        archive_close_current();
        // The log is compared whole, so it must hold nothing from the case before.
        std::filesystem::remove(game.file("TARNVALE.ERR"));
        game.write("DATA/BROKEN.FS", c.image);
        EXPECT_EQ(archive_read_entry("BROKEN", "A", buf, 64), -1) << c.name;
        EXPECT_EQ(archive_entry_count(), 0u) << c.name;
        const std::string note = std::string("DATA\\BROKEN.FS is damaged: ") + c.why;
        EXPECT_EQ(archive_damage(), note) << c.name;
        // Switching away and back reads the directory again, but logs it once.
        put("OTHER", {{"A", "a"}});
        EXPECT_EQ(archive_read_entry("OTHER", "A", buf, 64), 1) << c.name;
        EXPECT_STREQ(archive_damage(), "") << c.name;
        EXPECT_EQ(archive_read_entry("BROKEN", "A", buf, 64), -1) << c.name;
        EXPECT_EQ(game.read("TARNVALE.ERR"), "Archive " + note + "; none of its entries is read\r\n")
            << c.name;
    }
    // Missing on both paths: current with no entries, and not retried.
    EXPECT_EQ(archive_read_entry("NOWHERE", "A", buf, 64), -1);
    EXPECT_STREQ(archive_damage(), "") << "a missing archive is not a damaged one";
    put("NOWHERE", {{"A", "a"}});
    EXPECT_EQ(archive_read_entry("NOWHERE", "A", buf, 64), -1);
    // A name longer than 8 characters names no archive.
    put("TOOLONGNA", {{"A", "a"}});
    EXPECT_EQ(archive_read_entry("TOOLONGNAME", "A", buf, 64), -1);
    // The file TOOLONGNA.FS does exist, so the refusal comes from the 9 characters of its name.
    EXPECT_EQ(archive_load_entry("TOOLONGNA", "A", buf, 64), -1);
}

TEST_F(Archive, PackedEntryLargerThanScratchIsRefusedUnread) {
    std::string huge(SCRATCH_BUFFER_SIZE + 1, 'q');
    put("COMMON", {{"BIG.LZ", huge}, {"FIT.LZ", packed("fits")}});
    // A marker in the scratch area: if it is still there, the oversized entry was refused before
    // any of it was read in.
    std::memset(scratch_buffer, 0x5A, 16);
    std::vector<char> buf(64);
    EXPECT_EQ(archive_load_common("BIG.LZ", buf.data(), 64), -1);
    EXPECT_EQ(scratch_buffer[0], 0x5A);
    EXPECT_EQ(archive_load_common("FIT.LZ", buf.data(), 64), 4);
    // Unpacking into the scratch area itself would overwrite the packed input.
    EXPECT_EQ(archive_load_common("FIT.LZ", scratch_buffer, 64), -1);
    // A broken block is a failed load.
    put("TEXTS", {{"BAD.LZ", std::string("\x01\x00\x02\x61\xFF", 5)}});
    EXPECT_EQ(archive_load_entry("TEXTS", "BAD.LZ", buf.data(), 64), -1);
}
