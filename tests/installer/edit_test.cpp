// The path editor: which keys the path takes, what editing keys do, and the events
// it returns.
#include "installer/core/install_edit.h"
#include "installer_fixture.h"
#include "platform/palette.h"

namespace {

using insttest::InstallerTest;

// Checks the installer's path editor in three layers. The filter decides whether a typed key may
// reach the path, the key function applies one key to the path and cursor within a length and a
// pixel limit, and the editor loops over scripted input until a key or click ends the call. The
// caller owns the path and the cursor, and both carry over from one call to the next.
TEST(PathFilter, OnlyLettersDigitsAndSingleBackslashesAtEightANameReachThePath) {
    // `cursor` is the index at which the key would be inserted, and a wanted 0 means the key is
    // swallowed. In C:\ABCDEFGH the name fills indexes 3 to 10, so at 11 a letter would be its
    // ninth and is refused, while a '\' typed after GAMES at 8 starts a new name.
    struct Case {
        const char* path;
        int32_t cursor;
        int32_t key;
        int32_t want;
    } cases[] = {
        {"C:\\GAMES", 8, 'X', 'X'},
        {"C:\\GAMES", 8, '7', '7'},
        {"C:\\ABCDEFGH", 11, 'I', 0},      // a ninth character of a name
        {"C:\\ABCDEFGH\\X", 13, 'Y', 'Y'}, // the next name is short
        {"C:\\ABCDEFGH\\X", 5, 'Y', 0},    // inside the full name
        {"C:\\GAMES\\", 9, '\\', 0},       // after a '\'
        {"C:\\GAMES\\X", 8, '\\', 0},      // before a '\'
        {"C:\\GAMES", 8, '\\', '\\'},
        {"C:\\GAMES", 8, ' ', 0},
        {"C:\\GAMES", 8, '.', 0},
        {"C:\\GAMES", 8, '_', 0},
        {"C:\\GAMES", 8, ':', 0},
        {"C:\\GAMES", 8, 0xE9, 0},
        {"C:\\GAMES", 8, 8, 8},           // Backspace
        {"C:\\GAMES", 8, 0x4B00, 0x4B00}, // Left
    };
    for (const Case& c : cases)
        EXPECT_EQ(install_filter_path_key(c.path, c.cursor, c.key), c.want)
            << c.path << " at " << c.cursor << " key " << c.key;
}

// These tests need the fixture's screen, as the pixel limit depends on the width of the drawn
// text.
class PathKeys : public InstallerTest {};

TEST_F(PathKeys, EditingKeysKeepTheDrivePrefix) {
    start_screen();
    text_shadow = TEXT_SHADOW_THIN;
    struct Case {
        const char* path;
        int32_t cursor;
        int32_t key;
        const char* want;
        int32_t want_cursor;
    } cases[] = {
        {"C:\\", 3, KEY_BACKSPACE, "C:\\", 3}, {"C:\\AB", 5, KEY_BACKSPACE, "C:\\A", 4},
        {"C:\\AB", 3, KEY_DELETE, "C:\\B", 3}, {"C:\\AB", 5, KEY_DELETE, "C:\\AB", 5},
        {"C:\\AB", 3, KEY_LEFT, "C:\\AB", 3},  {"C:\\AB", 4, KEY_LEFT, "C:\\AB", 3},
        {"C:\\AB", 5, KEY_RIGHT, "C:\\AB", 5}, {"C:\\AB", 5, KEY_HOME, "C:\\AB", 3},
        {"C:\\AB", 3, KEY_END, "C:\\AB", 5},   {"C:\\AB", 4, 'X', "C:\\AXB", 5},
        {"C:\\AB", 4, '`', "C:\\AB", 4}, // the cursor's own glyph
    };
    for (const Case& c : cases) {
        char path[100];
        std::strcpy(path, c.path);
        int32_t cursor = c.cursor;
        // The last two arguments are the limits, 66 characters and 310 pixels; the paths here stay
        // far below both.
        install_apply_path_key(path, &cursor, c.key, 66, 310);
        EXPECT_STREQ(path, c.want) << c.path << " key " << c.key;
        EXPECT_EQ(cursor, c.want_cursor) << c.path << " key " << c.key;
    }
}

TEST_F(PathKeys, ThePathStopsAt66CharactersAnd310Pixels) {
    start_screen();
    text_shadow = TEXT_SHADOW_THIN;
    // Every glyph 8 pixels and 2 between: 31 characters are 308 pixels, 32 are 318.
    char path[100] = "C:\\";
    int32_t cursor = 3;
    // 31 characters take 31 x 8 + 30 x 2 = 308 pixels and a further one would make 318, so of the
    // 40 keys 28 are taken and 12 refused. The cursor must stay put for a refused key.
    for (int i = 0; i < 40; ++i) install_apply_path_key(path, &cursor, 'A' + i % 26, 66, 310);
    EXPECT_EQ(std::strlen(path), 31u);
    EXPECT_EQ(cursor, 31);
    // A wide limit leaves the 66 characters as the bound.
    char longer[100] = "C:\\";
    cursor = 3;
    // 66 characters are 658 pixels wide, far below 10000, so the count stops the typing: 63 of the
    // 80 keys fit behind the prefix.
    for (int i = 0; i < 80; ++i) install_apply_path_key(longer, &cursor, 'A' + i % 26, 66, 10000);
    EXPECT_EQ(std::strlen(longer), 66u);
}

class PathEditor : public InstallerTest {
  protected:
    uint8_t saved[320 * 19] = {}, work[320 * 19] = {}, background[640 * 480] = {};
    // Calls the editor with a field 320 x 19 in size, which is also the size of the `saved` and
    // `work` buffers.
    int32_t edit(char* path, int32_t* cursor) {
        text_shadow = TEXT_SHADOW_THIN;
        return install_edit_path(path, 290, 326, saved, 320, 19, 66, 310, work, 252, cursor, background);
    }
};

TEST_F(PathEditor, KeysEditUntilAnEvent) {
    start_screen(
        "key down BACKSPACE\nkey up BACKSPACE\nkey down X\nkey up X\nkey down SPACE\nkey up SPACE\n"
        "key down UP\nkey up UP\nwait 100\nkey down DOWN\nkey up DOWN\nwait 100\nkey down ENTER\n"
        "key up ENTER\nwait 100\nkey down ESC\nkey up ESC\nwait 100\nmove 100 100\nbutton down left\n"
        "button up left\n");
    char path[100] = "C:\\GAMES\\TARNV";
    // A cursor past the end is pulled back to it. The path has 14 characters, so Backspace removes
    // the V and leaves 13, and x brings it back to 14.
    int32_t cursor = 99;
    EXPECT_EQ(edit(path, &cursor), EDIT_UP);
    EXPECT_STREQ(path, "C:\\GAMES\\TARNx") << "Backspace, then x as typed; the blank gives nothing";
    EXPECT_EQ(cursor, 14);
    // The script runs on across the calls: each one takes up the input where the last one
    // returned.
    EXPECT_EQ(edit(path, &cursor), EDIT_DOWN);
    EXPECT_EQ(key_get_mode(), KEY_MODE_TRANSLATE) << "the editor keeps the keyboard between calls";
    EXPECT_EQ(edit(path, &cursor), EDIT_ENTER);
    // Enter gives the keyboard back, unlike Down above, after which the caller is expected to come
    // back to the editor.
    EXPECT_EQ(key_get_mode(), 0);
    EXPECT_EQ(edit(path, &cursor), EDIT_ESC);
    EXPECT_EQ(edit(path, &cursor), EDIT_CLICK);
    EXPECT_EQ(left_click.latched, 1) << "the click is the caller's";
}

TEST_F(PathEditor, TheFirstCallFadesThePaletteIn) {
    start_screen("key down ENTER\nkey up ENTER\n");
    // Red differs from green and blue, so that mixed-up channels would show: 200 >> 2 is 50 and 40
    // >> 2 is 10.
    for (int i = 0; i < 768; ++i) install_palette[i] = uint8_t(i % 3 == 0 ? 200 : 40);
    install_fade_pending = true;
    char path[100] = "C:\\";
    int32_t cursor = 3;
    EXPECT_EQ(edit(path, &cursor), EDIT_ENTER);
    EXPECT_FALSE(install_fade_pending);
    uint8_t dac[768];
    palette_read_dac(dac);
    EXPECT_EQ(dac[0], 200 >> 2) << "no gamma: the 6-bit value as it is";
    EXPECT_EQ(dac[1], 40 >> 2);
}

} // namespace
