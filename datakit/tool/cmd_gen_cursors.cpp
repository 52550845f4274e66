// "gen cursors": the nine pointer pictures of the COMMON archive, drawn from the
// character pictures below ('#' outline, 'o' fill, '.' transparent), and their
// colours CURSOR.PAL (entries 250-255, which the screens load it at). The
// pointer's hot spot is the top-left corner, so every picture points there.
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// OUTLINE and FILL are palette indexes, not colours, and CURSOR_FIRST is the index that the first
// row of CURSOR_COLOURS belongs to. SIDE is both the width and the height of each picture, and has
// to fit in one byte because cursor_file writes it as such.
enum { OUTLINE = 254, FILL = 255, SIDE = 16, CURSOR_FIRST = 250 };

// 8-bit R, G, B of entries 250 to 255: greys, a near black outline and a white fill.
const uint8_t CURSOR_COLOURS[6][3] = {{0, 0, 0},       {51, 51, 51}, {102, 102, 102},
                                      {153, 153, 153}, {8, 8, 8},    {255, 255, 255}};
// Ties the indexes to the table: 254 - 250 = 4 picks {8, 8, 8} for the outline and 255 - 250 = 5
// picks {255, 255, 255} for the fill. Moving an index without rearranging the table stops the
// build here.
static_assert(OUTLINE - CURSOR_FIRST == 4 && FILL - CURSOR_FIRST == 5);

// One pointer picture as text, turned into bytes by cursor_file. A new entry in ART is enough to
// get another file, since gen_cursors walks the whole array.
struct CursorArt {
    // Becomes the file name, with ".CUR" added.
    const char* name;
    // Exactly SIDE strings of SIDE characters each. The compiler refuses a surplus row, but not a
    // missing one, which becomes a null pointer, nor a short one; cursor_file reads SIDE
    // characters from each row without looking for its end.
    const char* rows[SIDE];
};

// clang-format off
const CursorArt ART[] = {
    {"SIPKA", {
        "#...............",
        "##..............",
        "#o#.............",
        "#oo#............",
        "#ooo#...........",
        "#oooo#..........",
        "#ooooo#.........",
        "#oooooo#........",
        "#ooooooo#.......",
        "#oooo#####......",
        "#oo#oo#.........",
        "#o#.#oo#........",
        "##...#oo#.......",
        "#.....#oo#......",
        "......#oo#......",
        ".......##.......",
    }},
    {"TARGT_U", {
        "######..........",
        "#oooo#..........",
        "#o##............",
        "#o#.....#.......",
        "#o#....#o#......",
        "##....#ooo#.....",
        "......##o##.....",
        "........#.......",
        "....#.......#...",
        "...#o#.....#o#..",
        "....#.......#...",
        "................",
        "........#.......",
        ".......#o#......",
        "........#.......",
        "................",
    }},
    {"TARGT_D", {
        "######..........",
        "#oooo#..........",
        "#o##............",
        "#o#.............",
        "#o#.....#.......",
        "##......#.......",
        "....#.......#...",
        "...#o#.....#o#..",
        "....#.......#...",
        "........#.......",
        "......##o##.....",
        "......#ooo#.....",
        ".......#o#......",
        "........#.......",
        "................",
        "................",
    }},
    {"TARGT_UD", {
        "######..........",
        "#oooo#..#.......",
        "#o##...#o#......",
        "#o#...#ooo#.....",
        "#o#...##o##.....",
        "##......#.......",
        "....#.......#...",
        "...#o#.....#o#..",
        "....#.......#...",
        "........#.......",
        "......##o##.....",
        "......#ooo#.....",
        ".......#o#......",
        "........#.......",
        "................",
        "................",
    }},
    {"DOJAZD", {
        "#######.........",
        "#ooooo#.........",
        "#oooo#..........",
        "#oooo#..........",
        "#oo#oo#.........",
        "#o#.#oo#........",
        "##...#oo#.......",
        "#.....#oo#......",
        ".......#oo#.....",
        "........#oo#....",
        ".........#oo#...",
        "..........#oo#..",
        "...........#o#..",
        "............#...",
        "................",
        "................",
    }},
    {"OTAZNIK", {
        "#...............",
        "##......####....",
        "#o#....#oooo#...",
        "#oo#..#oo##oo#..",
        "#ooo#..##..#oo#.",
        "#oooo#....#oo#..",
        "#ooooo#..#oo#...",
        "#oooooo##oo#....",
        "#ooo#####oo#....",
        "#oo#oo#..##.....",
        "#o#.#oo##oo#....",
        "##...#o##oo#....",
        "#.....#..##.....",
        "................",
        "................",
        "................",
    }},
    {"SELECT", {
        "#####......#####",
        "#ooo#......#ooo#",
        "#o##........##o#",
        "#o#..........#o#",
        "###............#",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "###.........####",
        "#o#..........#o#",
        "#o##........##o#",
        "#ooo#......#ooo#",
        "#####......#####",
    }},
    {"WAIT", {
        "############....",
        "#oooooooooo#....",
        ".#oooooooo#.....",
        "..#oooooo#......",
        "...#oooo#.......",
        "....#oo#........",
        ".....##.........",
        ".....##.........",
        "....#..#........",
        "...#....#.......",
        "..#..oo..#......",
        ".#..oooo..#.....",
        "#oooooooooo#....",
        "############....",
        "................",
        "................",
    }},
    {"UNT_INF", {
        "#...............",
        "##.....###......",
        "#o#...#ooo#.....",
        "#oo#...###......",
        "#ooo#...........",
        "#oooo#.####.....",
        "#ooooo##oo#.....",
        "#oooooo#oo#.....",
        "#ooo####oo#.....",
        "#oo#oo##oo#.....",
        "#o#.#o#oooo#....",
        "##...########...",
        "#...............",
        "................",
        "................",
        "................",
    }},
};
// clang-format on

// A .CUR file: width, height, then the pixels row after row (0 transparent).
std::string cursor_file(const CursorArt& a) {
    // The result has 2 + 16 * 16 = 258 bytes. It is binary data with many zero bytes, so it must
    // be handled by its length and not as a C string.
    std::string f;
    // Width and height are the same constant because the pictures are square; each takes a single
    // byte.
    f += char(SIDE);
    f += char(SIDE);
    // The row "#o#............." becomes 254, 255, 254 and thirteen zeros. A character other than
    // '#' and 'o' counts as transparent, so a typing slip in ART shows up as a hole in the picture
    // and not as an error.
    for (const char* row : a.rows)
        for (int x = 0; x < SIDE; ++x) f += char(row[x] == '#' ? OUTLINE : row[x] == 'o' ? FILL : 0);
    return f;
}

int gen_cursors(const TvkitArgs& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tvkit gen cursors OUTDIR\n");
        return 2;
    }
    try {
        // The files are written one after another as they are made, so a failure in the middle
        // leaves the earlier ones in OUTDIR. Running the command again writes them all anew.
        for (const CursorArt& a : ART)
            kit::write_file_atomic(args[0] + "/" + a.name + ".CUR", cursor_file(a));
        // Writes the table as it lies in memory: 6 colours of 3 bytes, 18 bytes in all, without a
        // header. The length has to be given, as the first colour is 0, 0, 0 and a string made
        // from the pointer alone would end before its first byte.
        kit::write_file_atomic(
            args[0] + "/CURSOR.PAL",
            std::string(reinterpret_cast<const char*>(CURSOR_COLOURS), sizeof CURSOR_COLOURS));
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen cursors: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

// OUTDIR is the only argument; the names of the files in it come from ART, apart from CURSOR.PAL.
TVKIT_COMMAND("gen cursors", "OUTDIR", gen_cursors);
