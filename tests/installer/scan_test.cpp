// The drive probe and the breadth-first scan of the source tree.
#include "installer/core/install_scan.h"
#include "installer_fixture.h"

#include <sys/stat.h>

namespace {

using insttest::InstallerTest;

// Scans small trees mapped as the CD and compares the global tables the scan fills with the
// expected lists. The scan leaves its files, directories and counts in those tables, and two
// helpers copy them into vectors that can be compared whole. A file refers to its directory by
// index in the directory table, with -1 for the root. The tables outlive a scan, so they are
// cleared before the next one. The drive probe is tested apart, on a host with a third drive.
struct File {
    std::string name;
    int32_t directory;
    uint32_t size;
    bool operator==(const File& o) const {
        return name == o.name && directory == o.directory && size == o.size;
    }
};

std::vector<File> scanned_files() {
    std::vector<File> out;
    for (int32_t i = 0; i < source_file_count; ++i)
        out.push_back({source_files[i].name, source_files[i].directory, source_files[i].size});
    return out;
}
std::vector<std::string> scanned_dirs() {
    return std::vector<std::string>(source_dirs, source_dirs + source_dir_count);
}

class Scan : public InstallerTest {};

// B is written before A, yet A is expected first: the order is that of the listing, not of
// creation. Index 3 is A\SUB, so DEEP.DAT belongs there. The return value is the sum of the file
// sizes, 21 bytes.
TEST_F(Scan, TopFilesFirstThenEachDirectoryInTheOrderFound) {
    cd.write("INSTALL.EXE", "12345");
    cd.write("B/X.TXT", "1");
    cd.write("A/ONE.DAT", "22");
    cd.write("A/SUB/DEEP.DAT", "333");
    cd.write("A/SUB/MORE/LAST.DAT", "4444");
    cd.write("C/EMPTY/.keep", ""); // not a DOS name: C\EMPTY holds nothing
    cd.write("README", "666666");
    start();
    enter_cd();
    EXPECT_EQ(install_scan_source_tree(), 5 + 1 + 2 + 3 + 4 + 6);
    EXPECT_FALSE(install_tree_too_large);
    // Directories breadth first: each after its parent, siblings in listing order.
    EXPECT_EQ(scanned_dirs(),
              (std::vector<std::string>{"A", "B", "C", "A\\SUB", "C\\EMPTY", "A\\SUB\\MORE"}));
    EXPECT_EQ(scanned_files(), (std::vector<File>{{"INSTALL.EXE", -1, 5},
                                                  {"README", -1, 6},
                                                  {"ONE.DAT", 0, 2},
                                                  {"X.TXT", 1, 1},
                                                  {"DEEP.DAT", 3, 3},
                                                  {"LAST.DAT", 5, 4}}));
}

// A source with nothing in it gives -1, unlike a tree that is too large, which gives a result of 0
// or more and sets the flag.
TEST_F(Scan, AnEmptySourceCannotBeListed) {
    start();
    enter_cd();
    EXPECT_EQ(install_scan_source_tree(), -1);
}

// What fits is kept and the rest left out. The 101st directory is not entered, so its file is
// missing too and 100 files remain. In the deep tree 14 names take 14 x 8 + 13 = 125 characters
// and fit; the 15th makes 134, and the only file lies below it.
TEST_F(Scan, ATreeBeyondTheTablesIsMarkedAndNeverOverrunsThem) {
    struct Case {
        const char* what;
        void (*build)(const tvtest::TempDir& cd);
        int32_t files, dirs;
    } cases[] = {
        {"101 directories",
         [](const tvtest::TempDir& cd) {
             for (int i = 0; i < 101; ++i) cd.write("D" + std::to_string(i) + "/F.DAT", "x");
         },
         100, 100},
        {"4001 files",
         [](const tvtest::TempDir& cd) {
             for (int i = 0; i < 4001; ++i) cd.write("F" + std::to_string(i), "");
         },
         4000, 0},
        {"a path of 128 characters",
         [](const tvtest::TempDir& cd) {
             std::string p;
             for (int i = 0; i < 15; ++i) p += "ABCDEFGH/"; // 15 names of 8 and 14 separators: 134 characters
             cd.write(p + "F.DAT", "x");
         },
         0, 14},
    };
    for (const Case& c : cases) {
        tvtest::TempDir tree;
        c.build(tree);
        // The loop variable hides the fixture's own c, hence this->c. The new drive mapping takes
        // effect only when start() stops the host and starts it again.
        options = tvtest::headless_options(this->c.path(), tree.path());
        start();
        enter_cd();
        // SetUp clears the tables once per test, not once per case, and a flag left set by the
        // case before could hide a failure.
        install_clear_tables();
        EXPECT_GE(install_scan_source_tree(), 0) << c.what;
        EXPECT_TRUE(install_tree_too_large) << c.what;
        EXPECT_EQ(source_file_count, c.files) << c.what;
        EXPECT_EQ(source_dir_count, c.dirs) << c.what;
    }
}

TEST_F(Scan, TheDriveProbeListsMappedDrivesFromCAndRestoresTheCurrentOne) {
    tvtest::TempDir f;
    // The host reads its drives when it starts, so F: and its free space are added before start().
    // E: stays unmapped and must leave no gap in the table.
    options.drives.push_back({'F', f.path()});
    options.disk_free.push_back({'F', 1234567890});
    start();
    enter_cd();
    DriveEntry table[INSTALL_MAX_DRIVES];
    ASSERT_EQ(install_list_drives(table), 3);
    EXPECT_EQ(table[0].letter, 'C');
    EXPECT_GT(table[0].free_bytes, 0u);
    EXPECT_EQ(table[1].letter, 'D');
    EXPECT_EQ(table[1].free_bytes, 0u) << "the CD has no room";
    EXPECT_EQ(table[2].letter, 'F');
    EXPECT_EQ(table[2].free_bytes, 1234567890u);
    // F: is the last drive listed, so a probe that stayed on it would show here.
    EXPECT_EQ(dos_get_drive(), 'D');
}

} // namespace
