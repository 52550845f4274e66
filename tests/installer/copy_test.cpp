// Making the target path, the copy engine's results with their roll-backs, the bar
// and the slides it advances.
#include "installer/core/install_copy.h"
#include "installer/core/install_flow.h"
#include "installer/core/install_scan.h"
#include "installer/core/install_slides.h"
#include "installer_fixture.h"

#include <sys/stat.h>

namespace {

using insttest::InstallerTest;

// Checks how the installer makes a target directory, copies the scanned source tree into it and
// undoes that on failure. Making the path and copying both append to the made_dirs and made_files
// tables, and the roll-back works from these, so the tests look at the tables as well as the disk.
// A copy needs a source tree, a started screen and a scan first, in that order; the scan also
// gives the total that the bar and the slides are measured against. The counts are globals that
// outlive a call, so loops reset them by hand.
std::vector<std::string> made_dir_list() {
    return std::vector<std::string>(made_dirs, made_dirs + made_dir_count);
}
// Entries past the count are left out, as they may be stale from an earlier copy.
std::vector<std::string> made_file_list() {
    return std::vector<std::string>(made_files, made_files + made_file_count);
}

class TargetPath : public InstallerTest {};

TEST_F(TargetPath, MakesWhatIsMissingAndNotesIt) {
    c.write("OLD/keep.txt", "");
    start();
    struct Case {
        const char* path;
        int32_t result;
        std::vector<std::string> made;
    } cases[] = {
        {"C:\\GAMES\\TARNV\\", 1, {"C:\\GAMES", "C:\\GAMES\\TARNV"}},
        {"C:\\", 1, {}},
        {"X:\\", 1, {}}, // nothing to make on the drive's root, mapped or not
        {"C:\\OLD\\NEW\\", 1, {"C:\\OLD\\NEW"}},
        {"Q:\\GAMES\\", 0, {}}, // a drive that is not there
    };
    for (const Case& k : cases) {
        // Making a path appends to the table, so without this reset each case would also see the
        // directories of the cases before it.
        made_dir_count = 0;
        EXPECT_EQ(install_make_target_path(k.path), k.result) << k.path;
        EXPECT_EQ(made_dir_list(), k.made) << k.path;
    }
    EXPECT_TRUE(c.exists("GAMES/TARNV"));
    EXPECT_TRUE(c.exists("OLD/NEW"));
}

TEST_F(TargetPath, AFullDirectoryTableRefusesBeforeMaking) {
    start();
    // The count alone is moved to the limit; the refusal must come from it, before the disk is
    // touched.
    made_dir_count = INSTALL_MAX_MADE_DIRS;
    EXPECT_EQ(install_make_target_path("C:\\GAMES\\"), 0);
    EXPECT_FALSE(c.exists("GAMES")) << "a directory the roll-back could not find is never made";
}

// Fixture for the copy tests. The inherited `cd` and `c` are the source and the target disk, and
// `background` is the full-screen picture handed to the copy and the roll-back.
class Copy : public InstallerTest {
  protected:
    uint8_t background[640 * 480] = {};
    // A source tree of `chunks` whole chunks in one file and two small files.
    void tree(int chunks = 3) {
        cd.write("INSTALL.EXE", "exe");
        // The size is a whole number of chunks, so this file's end falls on a chunk's end.
        cd.write("DATA/BIG.DAT", std::string(size_t(chunks) * INSTALL_COPY_CHUNK, 'b'));
        cd.write("DATA/SLIDE/SLIDE.DEF", "def");
    }
    // Call it after the tree is written and the screen started. The ASSERT leaves this helper
    // alone and not the test that called it, so a failed scan is reported while the test runs on.
    void scan() {
        enter_cd();
        int64_t total = install_scan_source_tree();
        ASSERT_GE(total, 0);
        install_total_bytes = uint32_t(total);
    }
    // Message 3 is the question shown when Esc interrupts a copy, so the tests that press Esc put
    // this archive on the CD.
    void install_archive() { cd.write("DATA/INSTALL.FS", tvtest::build_fs({{"MSG0003.ENG", "Stop?"}})); }
};

TEST_F(Copy, CopiesEveryFileAndNotesWhatItMade) {
    tree();
    start_screen();
    scan();
    ASSERT_EQ(install_make_target_path("C:\\GAMES\\TARNV\\"), 1);
    EXPECT_EQ(install_copy_files(background, "C:\\GAMES\\TARNV\\"), COPY_DONE);
    EXPECT_EQ(c.read("GAMES/TARNV/DATA/BIG.DAT"), cd.read("DATA/BIG.DAT"));
    // The order is that of the scan: a directory's own files come before those of its
    // subdirectories.
    EXPECT_EQ(made_file_list(),
              (std::vector<std::string>{"C:\\GAMES\\TARNV\\INSTALL.EXE", "C:\\GAMES\\TARNV\\DATA\\BIG.DAT",
                                        "C:\\GAMES\\TARNV\\DATA\\SLIDE\\SLIDE.DEF"}));
    // The first two come from making the target path and the last two from the copy. Parents stand
    // before their children.
    EXPECT_EQ(made_dir_list(),
              (std::vector<std::string>{"C:\\GAMES", "C:\\GAMES\\TARNV", "C:\\GAMES\\TARNV\\DATA",
                                        "C:\\GAMES\\TARNV\\DATA\\SLIDE"}));
    EXPECT_EQ(install_bar_width, 342u);
}

// ART holds no file of its own, yet it must be made and noted before ART\SLIDE can be. The target
// is the drive's root, so no target path is made first.
TEST_F(Copy, ADirectoryOfOnlyDirectoriesIsMadeOnTheWay) {
    cd.write("INSTALL.EXE", "exe");
    cd.write("ART/SLIDE/ONE.PCX", "1");
    cd.write("ART/SLIDE/DEEP/TWO.PCX", "2");
    start_screen();
    scan();
    EXPECT_EQ(install_copy_files(background, "C:\\"), COPY_DONE);
    EXPECT_EQ(made_dir_list(),
              (std::vector<std::string>{"C:\\ART", "C:\\ART\\SLIDE", "C:\\ART\\SLIDE\\DEEP"}));
    EXPECT_EQ(c.read("ART/SLIDE/DEEP/TWO.PCX"), "2");
}

TEST_F(Copy, FailuresLeaveOnlyWhatTheRollBackRemoves) {
    struct Case {
        const char* what;
        void (*spoil)(const tvtest::TempDir& cd, const tvtest::TempDir& c);
        int32_t result;
    } cases[] = {
        {"a source file gone after the scan",
         [](const tvtest::TempDir& cd, const tvtest::TempDir&) {
             std::remove(cd.file("DATA/SLIDE/SLIDE.DEF").c_str());
         },
         COPY_READ_FAILED},
        {"a source file shorter than the scan saw",
         [](const tvtest::TempDir& cd, const tvtest::TempDir&) { cd.write("DATA/BIG.DAT", "short"); },
         COPY_READ_FAILED},
        {"a target directory that takes no files",
         [](const tvtest::TempDir&, const tvtest::TempDir& c) {
             std::filesystem::create_directories(c.file("GAMES/TARNV/DATA"));
             ::chmod(c.file("GAMES/TARNV/DATA").c_str(), 0555);
         },
         COPY_WRITE_FAILED},
        {"a target file that is read-only",
         [](const tvtest::TempDir&, const tvtest::TempDir& c) {
             c.write("GAMES/TARNV/DATA/SLIDE/SLIDE.DEF", "theirs");
             ::chmod(c.file("GAMES/TARNV/DATA/SLIDE/SLIDE.DEF").c_str(), 0444);
         },
         COPY_WRITE_FAILED},
    };
    for (const Case& k : cases) {
        tvtest::TempDir source, disk;
        // Each case gets its own source and disk, so that read-only leftovers of one cannot
        // disturb the next; the screen is started afterwards to take up these options.
        options = tvtest::headless_options(disk.path(), source.path());
        source.write("INSTALL.EXE", "exe");
        source.write("DATA/BIG.DAT", std::string(3 * INSTALL_COPY_CHUNK, 'b'));
        source.write("DATA/SLIDE/SLIDE.DEF", "def");
        start_screen();
        install_clear_tables();
        scan();
        // The damage is done after the scan, so the copy works from a list that no longer fits the
        // disk.
        k.spoil(source, disk);
        // Taken after the spoiling, because the last two cases create GAMES themselves. The
        // roll-back must leave it there for them and remove it for the first two.
        bool had_games = disk.exists("GAMES");
        ASSERT_EQ(install_make_target_path("C:\\GAMES\\TARNV\\"), 1) << k.what;
        EXPECT_EQ(install_copy_files(background, "C:\\GAMES\\TARNV\\"), k.result) << k.what;
        // Makes sure there is something to undo; otherwise the checks after the roll-back would
        // pass without proving anything.
        EXPECT_GT(made_file_count + made_dir_count, 0) << k.what;
        install_roll_back(background);
        EXPECT_EQ(made_file_count, 0) << k.what;
        EXPECT_EQ(made_dir_count, 0) << k.what;
        EXPECT_FALSE(disk.exists("GAMES/TARNV/INSTALL.EXE")) << k.what;
        EXPECT_FALSE(disk.exists("GAMES/TARNV/DATA/BIG.DAT")) << k.what;
        EXPECT_EQ(disk.exists("GAMES"), had_games) << k.what;
        TearDown();
    }
}

TEST_F(Copy, ARollBackKeepsFilesThatWereThereBefore) {
    tree();
    c.write("GAMES/TARNV/INSTALL.EXE", "older");
    start_screen();
    scan();
    // SLIDE.DEF is copied last, so its loss makes the copy fail after INSTALL.EXE has been
    // overwritten.
    std::remove(cd.file("DATA/SLIDE/SLIDE.DEF").c_str());
    ASSERT_EQ(install_make_target_path("C:\\GAMES\\TARNV\\"), 1);
    EXPECT_EQ(install_copy_files(background, "C:\\GAMES\\TARNV\\"), COPY_READ_FAILED);
    EXPECT_EQ(c.read("GAMES/TARNV/INSTALL.EXE"), "exe") << "overwritten by the copy";
    EXPECT_EQ(made_file_list()[0], "C:\\GAMES\\TARNV\\INSTALL.EXE") << "and listed";
    install_roll_back(background);
    EXPECT_EQ(c.read("GAMES/TARNV/INSTALL.EXE"), "exe") << "but not removed";
    EXPECT_FALSE(c.exists("GAMES/TARNV/DATA"));
}

TEST_F(Copy, ATreeBeyondTheTablesIsRefusedBeforeAnythingIsCopied) {
    tree();
    start_screen();
    scan();
    // The flag is set by hand in place of a huge tree; the copy must look at it before its first
    // file.
    install_tree_too_large = true;
    EXPECT_EQ(install_copy_files(background, "C:\\"), COPY_WRITE_FAILED);
    EXPECT_EQ(made_file_count, 0);
    EXPECT_FALSE(c.exists("INSTALL.EXE"));

    install_tree_too_large = false;
    // INSTALL.EXE takes the last entry, so the copy stops at BIG.DAT, the second file.
    made_file_count = INSTALL_MAX_MADE_FILES - 1; // room for one more file
    EXPECT_EQ(install_copy_files(background, "C:\\"), COPY_WRITE_FAILED);
    EXPECT_EQ(made_file_count, INSTALL_MAX_MADE_FILES);
    EXPECT_TRUE(c.exists("INSTALL.EXE"));
    EXPECT_FALSE(c.exists("DATA/BIG.DAT")) << "the file past the table is never made";
}

TEST_F(Copy, EscAndYesCancelsAndASecondAttemptListsOnlyItsOwnFiles) {
    tree();
    install_archive();
    // Esc reaches the copy at its first chunk; the question waits for Y.
    start_screen("key down ESC\nkey up ESC\nwait 500\nkey down Y\nkey up Y\n");
    // The answer keys are the first letters of the button labels, so Yes has to begin with Y for
    // the script's key to count.
    install_texts[TEXT_YES][0] = 'Y';
    scan();
    ASSERT_EQ(install_make_target_path("C:\\GAMES\\"), 1);
    EXPECT_EQ(install_copy_files(background, "C:\\GAMES\\"), COPY_CANCELLED);
    EXPECT_EQ(install_copied_bytes, 0u);
    install_roll_back(background);
    EXPECT_FALSE(c.exists("GAMES"));

    // No second scan is made: the list of source files must survive both the cancelled copy and
    // the roll-back.
    ASSERT_EQ(install_make_target_path("C:\\OTHER\\"), 1);
    EXPECT_EQ(install_copy_files(background, "C:\\OTHER\\"), COPY_DONE);
    EXPECT_EQ(made_file_count, 4) << "INSTALL.EXE, BIG.DAT, INSTALL.FS, SLIDE.DEF";
    // rfind with position 0 tests for a prefix, so a path left over from C:\GAMES would fail here.
    for (const std::string& f : made_file_list()) EXPECT_EQ(f.rfind("C:\\OTHER\\", 0), 0u) << f;
    EXPECT_EQ(made_dir_list().front(), "C:\\OTHER");
}

TEST_F(Copy, EscAndNoGoesOnWhereItStopped) {
    tree();
    install_archive();
    start_screen("key down ESC\nkey up ESC\nwait 500\nkey down N\nkey up N\n");
    scan();
    EXPECT_EQ(install_copy_files(background, "C:\\"), COPY_DONE);
    // Comparing the whole content shows that no chunk was lost or written twice around the
    // question.
    EXPECT_EQ(c.read("DATA/BIG.DAT"), cd.read("DATA/BIG.DAT"));
}

// Both values are shares cut down to whole numbers, so neither runs ahead of the copy: at 999 of
// 1000 bytes the bar is 341 wide and the text says 99, and 342 and 100 are reached with the last
// byte.
TEST(CopyProgress, BarWidthAndPercentAreTruncatedShares) {
    struct Case {
        uint32_t copied, total, width;
        int32_t percent;
    } cases[] = {
        {0, 3, 0, 0},     {1, 3, 114, 33},             // 342 / 3
        {2, 3, 228, 66},                               // 66.7 % truncated
        {3, 3, 342, 100}, {0x20000, 0x50000, 136, 40}, // 0.4 x 342 = 136.8
        {1, 1000, 0, 0},  {999, 1000, 341, 99},        // 341.658
    };
    for (const Case& k : cases) {
        EXPECT_EQ(install_bar_width_for(k.copied, k.total), k.width) << k.copied << "/" << k.total;
        EXPECT_EQ(install_percent_for(k.copied, k.total), k.percent) << k.copied << "/" << k.total;
    }
}

TEST_F(Copy, OneSlideAtMostPerChunkWhenItsThresholdIsReached) {
    struct Case {
        std::vector<int32_t> thresholds;
        int32_t shown; // after three chunks of 33, 66 and 100 percent
    } cases[] = {
        {{0}, 1},          // threshold 0 is reached with the first chunk
        {{100}, 1},        // 100 only with the last
        {{0, 34, 67}, 3},  // one a chunk
        {{0, 67, 100}, 2}, // 66 % is below 67; the last chunk shows one slide only
        {{0, 0, 0, 0}, 3}, // one a chunk, never two
        {{101}, 0},
    };
    cd.write("BIG.DAT", std::string(3 * INSTALL_COPY_CHUNK, 'x'));
    start_screen();
    scan();
    for (const Case& k : cases) {
        slide_count = 0;
        // The test writes no NONE.PCX to the CD; the slide still counts as shown and the copy
        // still ends with COPY_DONE.
        for (int32_t t : k.thresholds) slide_entries[slide_count++] = SlideEntry{t, "NONE.PCX"};
        // The same file is copied again for each case, so the table is emptied to keep one entry
        // and not grow.
        made_file_count = 0;
        EXPECT_EQ(install_copy_files(background, "C:\\"), COPY_DONE);
        // With thresholds 0, 34 and 67 the chunks at 33, 66 and 100 percent advance one slide
        // each, giving 3. With 0, 67 and 100 the second chunk advances none, and the third
        // advances one although two are due, giving 2.
        EXPECT_EQ(install_next_slide, k.shown) << k.thresholds.size() << " slides from " << k.thresholds[0];
    }
    // The slide list is global, so it is emptied for the tests that follow.
    slide_count = 0;
}

} // namespace

namespace {

TEST(TargetPathEnd, TrailingBackslashesBecomeExactlyOne) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"C:\\GAMES\\TARNV", "C:\\GAMES\\TARNV\\"},
                 {"C:\\GAMES\\TARNV\\", "C:\\GAMES\\TARNV\\"},
                 {"C:\\GAMES\\\\\\", "C:\\GAMES\\"},
                 {"C:\\", "C:\\"}};
    for (const Case& c : cases) {
        // The path is changed in place and may grow by one character, so it is copied into a
        // buffer of the full path size.
        char path[INSTALL_PATH_SIZE];
        std::strcpy(path, c.in);
        install_normalise_target_path(path);
        EXPECT_STREQ(path, c.out) << c.in;
    }
}

} // namespace
