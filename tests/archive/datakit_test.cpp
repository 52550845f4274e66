// tvkit's archive commands, run as the build runs them.
#include "platform/archive.h"
#include "platform/lzw.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"
#include "tests/support/game_binary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tvtest;

namespace {

// Runs the tvkit command line through the shell and hands back its exit code and, on request, what
// it wrote to stderr. The tests that use it lay out source files in a temporary folder, build from
// them, and check the result as raw bytes or through the game's own archive and LZW functions.
// Those that go through the game's archives start a headless host on a folder holding DATA/ and
// close the archive before stopping it. Refused input is checked too, by exit code, message and
// output left as it was. The last test runs no command and checks a bundled archive.
int tvkit(const std::string& args, std::string* err = nullptr) {
    // The process id keeps test programs running side by side apart; calls within one process
    // share the name, so they must not overlap.
    std::string errfile = "/tmp/tvkit-test-" + std::to_string(::getpid()) + ".err";
    // The shell splits this string, so paths inside args must hold no spaces or other shell
    // characters.
    std::string cmd = tvtest::TVKIT_BINARY + " " + args + " 2>" + errfile;
    int rc = std::system(cmd.c_str());
    if (err) {
        std::ifstream f(errfile);
        *err = std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    std::remove(errfile.c_str());
    // system() returns a wait status, not an exit code. -1 stands for a shell that did not exit
    // normally and cannot be mistaken for an exit code.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Reads the names straight from the image, without the archive code under test: a 16-bit
// little-endian count, then from offset 4 one 21-byte entry each, starting with a zero-terminated
// name. Entry 2 thus starts at 4 + 42 = 46. The image must hold at least the two count bytes.
std::vector<std::string> names_of(const std::string& image) {
    std::vector<std::string> out;
    uint32_t n = uint32_t(uint8_t(image[0])) | uint32_t(uint8_t(image[1])) << 8;
    for (uint32_t i = 0; i < n; ++i) out.push_back(std::string(image.c_str() + 4 + 21 * i));
    return out;
}

} // namespace

TEST(Tvkit, FsBuildSortsPacksAndExtracts) {
    TempDir t;
    std::string picture(5000, 'p');
    t.write("src/zeta.txt", "last");
    t.write("src/abc", "3");
    t.write("src/ABCD", "4");
    t.write("src/Lista_0.lz", picture);
    t.write("src/.keep", "");
    ASSERT_EQ(tvkit("fs build " + t.file("out/COMMON.FS") + " " + t.file("src")), 0);
    std::string image = t.read("out/COMMON.FS");
    // Names come out in upper case and sorted, whatever the case of the sources, and the dot file
    // .keep gets no entry.
    EXPECT_EQ(names_of(image), (std::vector<std::string>{"ABC", "ABCD", "LISTA_0.LZ", "ZETA.TXT"}));

    // The game reads it back: the .LZ entry unpacks to the source's bytes.
    start_headless(t.file("out/.."));
    t.write("DATA/COMMON.FS", image);
    archive_close_current();
    std::vector<char> buf(6000);
    EXPECT_EQ(archive_load_common("LISTA_0.LZ", buf.data(), 6000), 5000);
    EXPECT_EQ(std::string(buf.data(), 5000), picture);
    archive_close_current();
    host_stop();

    ASSERT_EQ(tvkit("fs extract " + t.file("out/COMMON.FS") + " " + t.file("x")), 0);
    EXPECT_EQ(t.read("x/LISTA_0.LZ"), picture);
    EXPECT_EQ(t.read("x/ZETA.TXT"), "last");
    // Extracting unpacked the .LZ entry and building packs it again, so an identical image shows
    // that the two commands undo each other and that packing gives the same bytes each time.
    ASSERT_EQ(tvkit("fs build " + t.file("out/AGAIN.FS") + " " + t.file("x")), 0);
    EXPECT_EQ(t.read("out/AGAIN.FS"), image);

    // A manifest names entries and sources.
    t.write("m/list.txt", "# comment\nMSG0001 ../src/zeta.txt\n../src/abc\n");
    // Source paths are taken from the manifest's own folder, m/. A line with two words gives the
    // entry name first; a lone path takes its name from the file, so ../src/abc becomes ABC and
    // sorts ahead of MSG0001 although it is listed later.
    ASSERT_EQ(tvkit("fs build " + t.file("out/TEXTS.FS") + " --manifest " + t.file("m/list.txt")), 0);
    EXPECT_EQ(names_of(t.read("out/TEXTS.FS")), (std::vector<std::string>{"ABC", "MSG0001"}));
    EXPECT_EQ(tvkit("fs list " + t.file("out/TEXTS.FS")), 0);
}

TEST(Tvkit, BadInputIsRefusedAndNothingIsWritten) {
    TempDir t;
    // The failing builds and the unpack below all aim at this file, so its old content shows
    // whether a refused command touched its output.
    t.write("out/KEEP.FS", "previous");
    t.write("long/ABCDEFGHI.TXT", "x");
    t.write("ext/A.TEXT", "x");
    // These two differ only in case and become one entry name. The file system must tell them
    // apart, or the second write replaces the first and the clash is gone.
    t.write("dup/a.txt", "1");
    t.write("dup/A.TXT", "2");
    t.write("dup2/A.TXT", "2");
    t.write("dup2/b/none", "");
    std::string big(20000, '\0');
    // Scrambled bytes with little repetition, so that packing cannot bring the 20000 bytes under
    // the record limit of 4096.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 2654435761u >> 13);
    t.write("units/TANK1/F00.bin", big);
    // TANK has four characters, one short of a group name.
    t.write("units2/TANK/F00", "x");
    struct Case {
        const char* name;
        std::string args;
        const char* message;
    } cases[] = {
        {"over-long name", "fs build " + t.file("out/KEEP.FS") + " " + t.file("long"), "not an 8.3 name"},
        {"long extension", "fs build " + t.file("out/KEEP.FS") + " " + t.file("ext"), "not an 8.3 name"},
        {"one entry name twice", "fs build " + t.file("out/KEEP.FS") + " " + t.file("dup"),
         "comes from both"},
        {"sub-folder", "fs build " + t.file("out/KEEP.FS") + " " + t.file("dup2"), "only files"},
        {"record over 4096 packed", "fsu build " + t.file("out/KEEP.FS") + " " + t.file("units"),
         "over the 4096"},
        {"group name", "fsu build " + t.file("out/KEEP.FS") + " " + t.file("units2"), "5-character"},
        {"missing folder", "fs build " + t.file("out/KEEP.FS") + " " + t.file("none"), "not a folder"},
        {"not an archive", "fs list " + t.file("dup/a.txt"), "too short"},
        {"not a block", "lzw unpack " + t.file("dup/a.txt") + " " + t.file("out/KEEP.FS"),
         "not a valid LZW block"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(tvkit(c.args, &err), 1) << c.name;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(t.read("out/KEEP.FS"), "previous") << c.name;
    }
    // A command line without its arguments exits with 2, apart from the 1 for input that was
    // refused.
    EXPECT_EQ(tvkit("fs build"), 2);
    for (const auto& e : std::filesystem::directory_iterator(t.file("out")))
        EXPECT_EQ(e.path().filename(), "KEEP.FS"); // no temporary left behind
}

TEST(Tvkit, LzwRoundTrip) {
    TempDir t;
    t.write("in", "abc");
    ASSERT_EQ(tvkit("lzw pack " + t.file("in") + " " + t.file("in.lz")), 0);
    // The length is given because the second byte is zero and would end a C string. Three values
    // and a start width of 3 precede the list "abc"; the codes 0, 1, 2, then 3 and 3 to end, take
    // 15 bits, and one zero bit fills 05 36.
    EXPECT_EQ(t.read("in.lz"), std::string("\x03\x00\x03\x61\x62\x63\x05\x36", 8));
    ASSERT_EQ(tvkit("lzw unpack " + t.file("in.lz") + " " + t.file("out")), 0);
    EXPECT_EQ(t.read("out"), "abc");
}

TEST(Tvkit, UnitLibraryBuildReadsBack) {
    TempDir t;
    std::string body(300, 'a');
    t.write("a/TANK1/F00.pic", body);
    // The folder differs in case and sits beside TANK1, yet its record joins the same group. A key
    // is the folder name plus the file name without extension: tank1/f01 becomes TANK1F01.
    t.write("a/tank1/f01", "b");
    t.write("b/TRUCK/000", "truck");
    ASSERT_EQ(tvkit("fsu build " + t.file("DATA/UNITS.FSU") + " " + t.file("a") + " " + t.file("b")), 0);
    start_headless(t.path());
    // Closing and clearing first makes the reads below come from the library just built, not from
    // records an earlier test left cached.
    archive_close_unit_library();
    archive_clear_unit_cache();
    ASSERT_EQ(archive_open_unit_library(), 1);
    char rec[UNIT_RECORD_MAX], plain[400];
    // Only the first pair spells out its type; the element type of the list is deduced from it, as
    // bare braces offer none.
    for (auto [key, want] :
         {std::pair<const char*, std::string>{"TANK1F00", body}, {"TANK1F01", "b"}, {"TRUCK000", "truck"}}) {
        uint32_t n = archive_read_unit_record(key, rec, sizeof rec);
        ASSERT_GT(n, 0u) << key;
        // Records are stored packed, so n is the packed size and only m can be compared with the
        // source length.
        int32_t m = lzw_unpack(rec, n, plain, sizeof plain);
        ASSERT_EQ(m, int32_t(want.size())) << key;
        EXPECT_EQ(std::string(plain, size_t(m)), want) << key;
    }
    archive_close_unit_library();
    host_stop();
    EXPECT_EQ(tvkit("fsu list " + t.file("DATA/UNITS.FSU")), 0);

    // The extension is not part of the key, so this file and b/TRUCK/000 both claim TRUCK000.
    t.write("c/TRUCK/000.x", "again");
    std::string err;
    EXPECT_EQ(tvkit("fsu build " + t.file("DATA/UNITS.FSU") + " " + t.file("b") + " " + t.file("c"), &err),
              1);
    EXPECT_NE(err.find("comes from both"), std::string::npos) << err;
}

TEST(Tvkit, CdBuildMergesContentAndGenerated) {
    TempDir t;
    t.write("content/fs/COMMON/A.TXT", "a");
    t.write("content/fs/TERRA1/TILE.LZ", "tiles");
    t.write("gen/fs/COMMON/GAMMA.TBL", std::string(704, '\1'));
    t.write("gen/fs/.hidden/X", "x");
    t.write("content/cd/README.TXT", "hello");
    t.write("gen/cd/DRIVERS/SETUP.EXE", "exe");
    t.write("content/fsu/TANK1/F00", "u");
    const std::string cmd =
        "cd build --content " + t.file("content") + " --gen " + t.file("gen") + " --out " + t.file("cd");
    ASSERT_EQ(tvkit(cmd), 0);
    // Only COMMON and TERRA1 have source folders here; the other archives are written all the
    // same, and TEXTS is checked below to be empty.
    for (const char* a :
         {"COMMON", "TEXTS", "INFO", "MUSIC", "SAMPLES", "SPEAKER", "RESEARCH", "MOVIE", "TERRA1"})
        EXPECT_TRUE(t.exists(std::string("cd/DATA/") + a + ".FS")) << a;
    EXPECT_EQ(names_of(t.read("cd/DATA/COMMON.FS")), (std::vector<std::string>{"A.TXT", "GAMMA.TBL"}));
    EXPECT_EQ(names_of(t.read("cd/DATA/TEXTS.FS")), std::vector<std::string>{});
    EXPECT_TRUE(t.exists("cd/DATA/UNITS.FSU"));
    EXPECT_EQ(t.read("cd/README.TXT"), "hello");
    EXPECT_EQ(t.read("cd/DRIVERS/SETUP.EXE"), "exe");

    // A file that is gone from the sources is gone from the tree.
    std::filesystem::remove(t.file("content/cd/README.TXT"));
    ASSERT_EQ(tvkit(cmd), 0);
    EXPECT_FALSE(t.exists("cd/README.TXT"));

    // One name from both sides is an error, and the tree stays as it was.
    std::string before = t.read("cd/DATA/COMMON.FS");
    t.write("content/fs/COMMON/GAMMA.TBL", "mine");
    // Without the clash this file would change COMMON.FS, so an unchanged archive shows that
    // nothing was rebuilt before the error.
    t.write("content/fs/COMMON/NEW.TXT", "new");
    std::string err;
    EXPECT_EQ(tvkit(cmd, &err), 1);
    EXPECT_NE(err.find("GAMMA.TBL comes from both"), std::string::npos) << err;
    EXPECT_EQ(t.read("cd/DATA/COMMON.FS"), before);
    // The first clash has to go, or the next run could fail on it instead of on the two readme
    // files, whose names differ only in case.
    std::filesystem::remove(t.file("content/fs/COMMON/GAMMA.TBL"));
    t.write("gen/cd/readme.txt", "x");
    t.write("content/cd/README.TXT", "y");
    EXPECT_EQ(tvkit(cmd, &err), 1);
    EXPECT_NE(err.find("comes from both"), std::string::npos) << err;
}

TEST(Tvkit, BundledGammaTable) {
    std::string image;
    {
        std::ifstream f(tvtest::BUNDLED_CD + "/DATA/COMMON.FS", std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // A bundled file that could not be opened also ends here, as an empty image.
    ASSERT_FALSE(image.empty());
    TempDir t;
    t.write("DATA/COMMON.FS", image);
    start_headless(t.path());
    archive_close_current();
    // Eleven rows of 64 levels, one byte each: level 5 of row 2 is at 2 * 64 + 5 = 133.
    uint8_t gamma[704];
    ASSERT_EQ(archive_load_common("GAMMA.TBL", gamma, sizeof gamma), 704);
    for (int row = 0; row < 11; ++row) {
        EXPECT_EQ(gamma[row * 64], 0) << row;
        EXPECT_EQ(gamma[row * 64 + 63], 63) << row;
        // Starts at 1 because the rising check looks one byte back, which for level 0 would be the
        // end of the row before. Fixed ends of 0 and 63 and a rising row together keep every value
        // within 0 to 63.
        for (int i = 1; i < 64; ++i) {
            if (row == 0) {
                EXPECT_EQ(gamma[i], i);
            } else {
                EXPECT_GE(gamma[row * 64 + i], gamma[(row - 1) * 64 + i]); // each row brighter
            }
            EXPECT_GE(gamma[row * 64 + i], gamma[row * 64 + i - 1]) << row << " " << i; // rising
        }
    }
    archive_close_current();
    host_stop();
}
