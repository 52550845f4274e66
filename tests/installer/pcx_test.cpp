// The installer's PCX reader: its results, the rows it decodes, and files that do
// not fit the caller's picture.
#include "installer/core/install_pcx.h"
#include "installer_fixture.h"

namespace {

using insttest::Pcx;

// Feeds PCX files built in memory to the installer's decoder and compares the result code, size,
// pixels and palette with what went in. A helper runs the decoder on a picture filled with 0xEE
// and hands back what it produced, so a test can tell a written pixel from an untouched one. The
// last test reads files by name from the mapped CD instead, so it starts the host and sets the
// current directory first.
struct Decoded {
    int32_t result, w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string palette = std::string(768, '\0');
};

// The picture has exactly max_w x max_h bytes, and w and h stay 0 unless the decoder sets them. A
// test that counts untouched bytes must keep 0xEE out of its own pixels.
Decoded decode(const std::string& file, int32_t max_w = 64, int32_t max_h = 64) {
    Decoded d;
    d.px.assign(size_t(max_w) * size_t(max_h), 0xEE);
    d.result =
        install_decode_pcx(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size()), d.px.data(),
                           max_w, max_h, &d.w, &d.h, reinterpret_cast<uint8_t*>(d.palette.data()));
    return d;
}

TEST(Pcx, ResultsOfTheChecksInTheirOrder) {
    Pcx ok;
    Pcx not_pcx = ok;
    not_pcx.manufacturer = 11;
    Pcx four_bits = ok;
    four_bits.bits = 4;
    Pcx no_marker = ok;
    no_marker.marker = 13;
    Pcx odd_width = ok;
    odd_width.w = 6;
    // 68 is a multiple of 4 like the accepted widths 4 and 8, so it is the limit of 64 that
    // refuses it, while 6 is refused well below that limit.
    Pcx wide = ok;
    wide.w = 68; // wider than the caller's 64
    Pcx tall = ok;
    tall.h = 68;
    struct Case {
        const char* what;
        std::string file;
        int32_t result;
    } cases[] = {
        {"a good file", ok.bytes(), PCX_READ},
        {"byte 0 is not 10", not_pcx.bytes(), PCX_NOT_PCX},
        {"4 bits per pixel", four_bits.bytes(), PCX_NOT_8_BITS},
        {"no palette marker", no_marker.bytes(), PCX_NO_PALETTE},
        {"a width of 6", odd_width.bytes(), PCX_BAD_WIDTH},
        {"wider than the picture", wide.bytes(), PCX_BAD_WIDTH},
        {"taller than the picture", tall.bytes(), PCX_BAD_WIDTH},
        {"empty", "", PCX_NOT_PCX},
        {"only its first bytes", ok.bytes().substr(0, 3), PCX_NOT_8_BITS},
        {"no room for a palette", ok.bytes().substr(0, 128 + 768), PCX_NO_PALETTE},
    };
    // A cut file gets the result of the first check it cannot meet: 3 bytes hold byte 0 but not
    // the bits in byte 3. The good file has 128 + 32 + 1 + 768 = 929 bytes; cut to 896, it has no
    // byte left for the marker between header and palette.
    for (const Case& c : cases) {
        Decoded d = decode(c.file);
        EXPECT_EQ(d.result, c.result) << c.what;
        // The built pixels are at most 200, so none of them can pass for the fill of 0xEE.
        if (c.result != PCX_READ) {
            EXPECT_EQ(std::count(d.px.begin(), d.px.end(), 0xEE), 64 * 64) << c.what << ": nothing decoded";
        }
    }
}

TEST(Pcx, PixelsRowsAndPalette) {
    Pcx p;
    p.w = 8;
    p.h = 7; // rounded down to 4 rows
    p.palette[0] = 7;
    p.palette[767] = 9;
    p.pixels.resize(8 * 7);
    // Values from 0xC0 up cannot stand alone in the data, so the builder writes 0xC5 as the pair
    // C1 C5, a run of one. The 32 pixels compared below are all of this kind.
    for (int i = 0; i < 8 * 7; ++i) p.pixels[size_t(i)] = uint8_t(i < 40 ? 0xC5 + i % 3 : 1 + i);
    // The room is only 4 rows, so the height of 7 must be rounded down before it is held against
    // the limit.
    Decoded d = decode(p.bytes(), 8, 4);
    ASSERT_EQ(d.result, PCX_READ);
    EXPECT_EQ(d.w, 8);
    EXPECT_EQ(d.h, 4);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(d.px[size_t(i)], p.pixels[size_t(i)]) << i;
    EXPECT_EQ(d.palette[0], 7);
    EXPECT_EQ(d.palette[767], 9);
}

TEST(Pcx, AHeightOf275DecodesTheFirst272Rows) {
    Pcx p;
    p.w = 4;
    p.h = 275;
    // Room for exactly 272 rows: decoding all 275 would write 12 bytes past the end.
    std::vector<uint8_t> px(size_t(4) * 272, 0xEE);
    int32_t w = 0, h = 0;
    uint8_t pal[768];
    std::string f = p.bytes();
    ASSERT_EQ(install_decode_pcx(reinterpret_cast<const uint8_t*>(f.data()), uint32_t(f.size()), px.data(), 4,
                                 272, &w, &h, pal),
              PCX_READ);
    EXPECT_EQ(h, 272);
    // The last byte of the picture, (3 + 271) % 200 + 1 = 75.
    EXPECT_EQ(px[271 * 4 + 3], p.pixel(3, 271));
}

TEST(Pcx, RunsNeverLeaveTheirRowAndTheDataStopsAtThePalette) {
    // Rows of 4 pixels, 8 decoded bytes a row, and a run of 40 in the first row:
    // only 4 bytes a row are kept, the rest of the run is dropped.
    std::string f = Pcx{}.bytes().substr(0, 128);
    f[8] = 3, f[9] = 0;   // xmax 3: width 4
    f[10] = 3, f[11] = 0; // ymax 3: height 4
    f[66] = 8, f[67] = 0;
    // 0xE8 is 0xC0 + 40. The run fills the 8 bytes of row 0 and its other 32 are dropped, so row 1
    // starts at 0x21 and its 0x25 to 0x28 are padding.
    f += std::string("\xE8\x11", 2); // 40 x 0x11
    for (int k = 0; k < 8; ++k) f.push_back(char(0x21 + k));
    f += std::string(1, '\x33'); // the data ends inside row 2
    f.push_back(12);
    f += std::string(768, '\0');
    Decoded d = decode(f, 4, 4);
    ASSERT_EQ(d.result, PCX_READ);
    // Row 2 gets its one byte, 0x33. The marker 12 after it is not taken for a pixel, and the
    // remaining bytes keep the fill.
    const uint8_t want[16] = {0x11, 0x11, 0x11, 0x11, 0x21, 0x22, 0x23, 0x24,
                              0x33, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d.px[size_t(i)], want[i]) << i;
    for (size_t i = 16; i < d.px.size(); ++i) ASSERT_EQ(d.px[i], 0xEE) << "written past the picture at " << i;
}

// A suite of its own, because GoogleTest wants all tests of one suite to share a fixture class and
// the Pcx tests have none.
class PcxFile : public insttest::InstallerTest {};

TEST_F(PcxFile, MissingAndOversizedFilesCannotBeRead) {
    cd.write("OK.PCX", Pcx{}.bytes());
    // The front is a valid picture, so only the length can make this read fail.
    cd.write("HUGE.PCX", Pcx{}.bytes() + std::string(PCX_FILE_BUFFER, '\0'));
    start();
    enter_cd();
    std::vector<uint8_t> px(64 * 64);
    int32_t w = 0, h = 0;
    uint8_t pal[768];
    EXPECT_EQ(install_read_pcx("OK.PCX", px.data(), 64, 64, &w, &h, pal), PCX_READ);
    EXPECT_EQ(install_read_pcx("NONE.PCX", px.data(), 64, 64, &w, &h, pal), PCX_CANNOT_OPEN);
    EXPECT_EQ(install_read_pcx("HUGE.PCX", px.data(), 64, 64, &w, &h, pal), PCX_CANNOT_OPEN);
}

} // namespace
