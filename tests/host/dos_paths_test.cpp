/*
 * Checks how DOS paths and file calls map onto real host directories, one standing for drive C and
 * one for drive D. The fixture fills two temporary directories and starts a headless host on them
 * before each test, so a test begins on C with its root as the current directory. Tests then go
 * through path resolving, handles, attributes or directory search, and compare what the calls
 * return with the host path, file content or listing underneath.
 */
#include "host/dos.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

using tvtest::TempDir;

class DosPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        // The mixed case matters: no DOS spelling in these tests equals this host name, so a match
        // proves that the directory was searched without regard to case.
        game.write("Data/Common.fs", "common");
        game.write("SAVE/WORKDIR/keep.txt", "x");
        cd.write("DATA/MOVIE.FS", "movie");
        HostOptions o = tvtest::headless_options(game.path(), cd.path());
        tvtest::start_headless(game.path(), cd.path());
        (void)o;
    }
    void TearDown() override { host_stop(); }
    // Built before SetUp and destroyed after TearDown, so the directories outlive the running
    // host.
    TempDir game, cd;
};

TEST_F(DosPaths, ComponentsMatchIgnoringCase) {
    struct Case {
        const char* dos;
        const char* host_rel;
    } cases[] = {
        {"C:\\DATA\\COMMON.FS", "Data/Common.fs"},
        {"c:\\data\\common.fs", "Data/Common.fs"},
        {"C:/Data/COMMON.FS", "Data/Common.fs"},
        {"\\DATA\\.\\COMMON.FS", "Data/Common.fs"},
        {"C:\\SAVE\\..\\DATA\\COMMON.FS", "Data/Common.fs"},
    };
    for (const Case& c : cases) {
        // A fresh string per case keeps an earlier result from passing for a later one.
        std::string host;
        ASSERT_TRUE(dos_resolve(c.dos, false, host)) << c.dos;
        EXPECT_EQ(host, game.file(c.host_rel)) << c.dos;
    }
    std::string host;
    ASSERT_TRUE(dos_resolve("D:\\DATA\\movie.fs", false, host));
    EXPECT_EQ(host, cd.file("DATA/MOVIE.FS"));
}

TEST_F(DosPaths, RefusesAmbiguityEscapesAndUnmappedDrives) {
    game.write("twin/File.txt", "a");
    game.write("twin/FILE.TXT", "b");
    std::string host, why;
    // Both host names fold to FILE.TXT, so neither is picked, even though one of them matches the
    // request letter for letter.
    EXPECT_FALSE(dos_resolve("C:\\TWIN\\FILE.TXT", false, host, &why));
    EXPECT_NE(why.find("two host files"), std::string::npos);
    EXPECT_FALSE(dos_resolve("C:\\..\\etc\\passwd", false, host));
    // The first .. returns from DATA to the root; the second would climb above it.
    EXPECT_FALSE(dos_resolve("C:\\DATA\\..\\..\\x", false, host));
    EXPECT_FALSE(dos_resolve("E:\\ANY", false, host));
    EXPECT_FALSE(dos_resolve("C:\\NOPE\\FILE", true, host)); // missing directory on the way
    EXPECT_EQ(dos_open("C:\\TWIN\\FILE.TXT", DOS_OPEN_READ), -1);
}

TEST_F(DosPaths, CurrentDriveAndDirectory) {
    EXPECT_EQ(dos_get_drive(), 'C');
    EXPECT_EQ(dos_getcwd(), "C:\\");
    // The host directory is called Data, but the current directory is reported in upper case.
    ASSERT_EQ(dos_chdir("\\data"), 0);
    EXPECT_EQ(dos_getcwd(), "C:\\DATA");
    std::string host;
    ASSERT_TRUE(dos_resolve("COMMON.FS", false, host));
    EXPECT_EQ(host, game.file("Data/Common.fs"));
    // Relative to C:\DATA, the .. leads to the root and the rest goes down again into SAVE.
    ASSERT_TRUE(dos_resolve("..\\SAVE\\WORKDIR\\KEEP.TXT", false, host));
    // A failed change must leave the old directory in force, which the next line checks.
    EXPECT_EQ(dos_chdir("..\\.."), -1); // above the root
    EXPECT_EQ(dos_getcwd(), "C:\\DATA");
    ASSERT_EQ(dos_set_drive('D'), 0);
    // No drive letter and no leading backslash, so this starts at D's own current directory, still
    // its root.
    ASSERT_TRUE(dos_resolve("DATA\\MOVIE.FS", false, host));
    EXPECT_EQ(host, cd.file("DATA/MOVIE.FS"));
    // Drive C keeps its own current directory.
    ASSERT_TRUE(dos_resolve("C:COMMON.FS", false, host));
    EXPECT_EQ(host, game.file("Data/Common.fs"));
    EXPECT_EQ(dos_set_drive('Q'), -1);
    EXPECT_EQ(dos_get_drive(), 'D');
}

TEST_F(DosPaths, FileOperations) {
    int h = dos_open("C:\\save\\new.sav", DOS_OPEN_WRITE);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "hello world", 11), 11);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_TRUE(game.exists("SAVE/NEW.SAV")); // new names are upper case

    h = dos_open("C:\\SAVE\\NEW.SAV", DOS_OPEN_READ);
    ASSERT_GE(h, 0);
    // Zeroed and larger than the text, so the five bytes read below end in a null and compare as a
    // string.
    char buf[16] = {};
    // The file has 11 bytes, so five before the end is position 6, and seek returns that new
    // position.
    EXPECT_EQ(dos_seek(h, -5, DOS_SEEK_END), 6);
    // Sixteen bytes are asked for but only five remain; a short read returns the count it got.
    EXPECT_EQ(dos_read(h, buf, 16), 5);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(dos_seek(h, 2, DOS_SEEK_SET), 2);
    EXPECT_EQ(dos_seek(h, 1, DOS_SEEK_CUR), 3);
    // The length doesn't depend on the position, which is 3 here.
    EXPECT_EQ(dos_file_length(h), 11);
    dos_close(h);

    // Append keeps the 11 bytes and writes after them, giving the 12 that stat reports below.
    h = dos_open("C:\\SAVE\\NEW.SAV", DOS_OPEN_APPEND);
    dos_write(h, "!", 1);
    dos_close(h);
    EXPECT_EQ(game.read("SAVE/NEW.SAV"), "hello world!");

    DosStat st{};
    ASSERT_EQ(dos_stat("C:\\SAVE\\NEW.SAV", &st), 0);
    EXPECT_EQ(st.size, 12u);
    EXPECT_EQ(st.attrib & DOS_ATTR_READONLY, 0);

    // The read-only attribute holds for every user: no write, no delete.
    ASSERT_EQ(dos_chmod("C:\\SAVE\\NEW.SAV", true), 0);
    EXPECT_EQ(dos_open("C:\\SAVE\\NEW.SAV", DOS_OPEN_WRITE), -1);
    EXPECT_EQ(dos_unlink("C:\\SAVE\\NEW.SAV"), -1);
    ASSERT_EQ(dos_stat("C:\\SAVE\\NEW.SAV", &st), 0);
    EXPECT_NE(st.attrib & DOS_ATTR_READONLY, 0);
    // The attribute has to go first, since the delete further down would be refused as the one
    // above was.
    ASSERT_EQ(dos_chmod("C:\\SAVE\\NEW.SAV", false), 0);
    EXPECT_EQ(dos_rename("C:\\SAVE\\NEW.SAV", "C:\\SAVE\\OLD.SAV"), 0);
    EXPECT_EQ(dos_unlink("C:\\SAVE\\OLD.SAV"), 0);
    EXPECT_EQ(dos_stat("C:\\SAVE\\OLD.SAV", &st), -1);

    EXPECT_EQ(dos_mkdir("C:\\SAVE\\SAVE0000"), 0);
    EXPECT_TRUE(game.exists("SAVE/SAVE0000"));
    // Making a directory that exists is a failure, not a silent success.
    EXPECT_EQ(dos_mkdir("C:\\SAVE\\SAVE0000"), -1);
    EXPECT_EQ(dos_rmdir("C:\\SAVE\\SAVE0000"), 0);
    EXPECT_GT(dos_free_space('C'), 0u);
}

TEST_F(DosPaths, Listing) {
    game.write("Data/SLIDE/SLIDE.DEF", "x");
    DosFind f{};
    std::vector<std::pair<std::string, bool>> seen;
    // Both find calls return 0 while they have filled f with an entry; another value ends the
    // loop.
    for (int r = dos_find_first("C:\\DATA\\*.*", &f); r == 0; r = dos_find_next(&f))
        seen.push_back({f.name, (f.attrib & DOS_ATTR_DIRECTORY) != 0});
    dos_find_close(&f);
    // Just the file and the subdirectory: no entries for . and .. are listed.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (std::pair<std::string, bool>{"Common.fs", false}));
    EXPECT_EQ(seen[1], (std::pair<std::string, bool>{"SLIDE", true}));
    // SLIDE.DEF lies one level down, and a search looks only in the directory named.
    EXPECT_EQ(dos_find_first("C:\\DATA\\*.DEF", &f), -1);
    EXPECT_TRUE(dos_wildcard_match("LEVEL_??.DEF", "level_02.def"));
    // Each ? needs a character of its own, and the single 2 can't fill two of them.
    EXPECT_FALSE(dos_wildcard_match("LEVEL_??.DEF", "LEVEL_2.DEF"));
    EXPECT_TRUE(dos_wildcard_match("*.FS", "COMMON.FS"));
    // The pattern's dot and star also match a name that has no extension.
    EXPECT_TRUE(dos_wildcard_match("README.*", "README"));
}

TEST_F(DosPaths, ReadOnlyDirectoryRefusesNewFiles) {
    game.write("RO/a.txt", "a");
    ::chmod(game.file("RO").c_str(), 0555);
    EXPECT_EQ(dos_open("C:\\RO\\B.TXT", DOS_OPEN_WRITE), -1);
    // On the host, deleting a file changes its directory, so the directory's missing write
    // permission is what counts, not the file's mode.
    EXPECT_EQ(dos_unlink("C:\\RO\\A.TXT"), -1);
    // Mode 0555 still allows reading and searching, so an existing file opens.
    EXPECT_GE(dos_open("C:\\RO\\A.TXT", DOS_OPEN_READ), 0);
}
