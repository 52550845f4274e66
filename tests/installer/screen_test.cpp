// The interface texts, the drive row's number, the hit rectangles and the message texts.
#include "installer/core/install_screen.h"
#include "installer_fixture.h"

namespace {

// Checks the text and geometry helpers behind the installer's screen. Most of them are plain
// functions tested without a host: the parser that fills the global text table, the digit grouping
// and the button hit tests. The message test needs the host, as it reads entries from an archive
// on the mapped CD into the caller's buffer and then loads the interface texts from the same
// archive.
TEST(InterfaceTexts, KeptLinesInOrderCutToTheirRooms) {
    install_parse_texts("; a comment\r\n\r\n  Drives\r\nRequired\n\n\nPath\n;skip\nQuit\nCancel\nInstall\n"
                        "Yes-and-more\nNo\nfree of the twenty-four+\nbytes\nan eleventh line\n");
    const char* want[INSTALL_TEXT_COUNT] = {"Drives",    "Required", "Path",
                                            "Quit",      "Cancel",   "Install",
                                            "Yes-and-m", "No",       "free of the twenty-four",
                                            "bytes"};
    // Comments and empty lines take no slot, and leading blanks go. Slot 6 keeps 9 characters and
    // slot 8 keeps 23 of 24, and the eleventh line has no slot.
    for (int i = 0; i < INSTALL_TEXT_COUNT; ++i) EXPECT_STREQ(install_texts[i], want[i]) << i;

    // The table still holds the ten texts from above, so a new parse must empty the slots it does
    // not fill.
    install_parse_texts("One\nTwo\n");
    EXPECT_STREQ(install_texts[1], "Two");
    for (int i = 2; i < INSTALL_TEXT_COUNT; ++i) EXPECT_STREQ(install_texts[i], "") << "a short text: " << i;

    std::string long_line(200, 'x');
    install_parse_texts(long_line.c_str());
    EXPECT_EQ(std::strlen(install_texts[0]), 127u) << "a kept line is at most 127 characters";
}

TEST(DriveRow, FreeBytesAreGroupedInThrees) {
    struct Case {
        uint32_t value;
        const char* want;
    } cases[] = {
        {1234567890, "1,234,567,890"}, {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"},
        {4294967295u, "4,294,967,295"}};
    for (const Case& c : cases) {
        // The largest value needs 10 digits, 3 commas and the ending zero, 14 bytes in all.
        char out[20];
        install_group_digits(c.value, out);
        EXPECT_STREQ(out, c.want) << c.value;
    }
}

TEST(Buttons, HitRectanglesRunFromLeftPlusOneForSixtySixColumns) {
    struct Case {
        bool (*hit)(int32_t, int32_t);
        int32_t first_x;
    } cases[] = {
        {install_hit_quit_button, 307}, {install_hit_cancel_button, 415}, {install_hit_install_button, 527}};
    // The first and last columns and rows are inside: Quit covers x 307 to 372 and y 419 to 446,
    // and one step beyond any edge misses.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.hit(c.first_x, 419)) << c.first_x;
        EXPECT_TRUE(c.hit(c.first_x + 65, 446)) << c.first_x;
        EXPECT_FALSE(c.hit(c.first_x - 1, 430)) << c.first_x;
        EXPECT_FALSE(c.hit(c.first_x + 66, 430)) << c.first_x;
        EXPECT_FALSE(c.hit(c.first_x, 418)) << c.first_x;
        EXPECT_FALSE(c.hit(c.first_x, 447)) << c.first_x;
    }
}

class MessageTexts : public insttest::InstallerTest {};

TEST_F(MessageTexts, EntriesAreCutTo4095BytesAndEnded) {
    cd.write("DATA/INSTALL.FS", tvtest::build_fs({{"MSG0001.ENG", "Read error"},
                                                  {"MSG0002.ENG", std::string(5000, 'w')},
                                                  {"INSTALL.ENG", "A\nB\n"}}));
    start();
    enter_cd();
    char buffer[INSTALL_MESSAGE_SIZE];
    // The fill is not zero, so the comparisons below hold only if the loader ends the text itself.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(install_load_text_resource("MSG0001.ENG", buffer), 10);
    EXPECT_STREQ(buffer, "Read error");
    // 5000 bytes are cut to 4095, which leaves byte 4095 for the ending zero; the result is the
    // length kept, not the length of the entry.
    EXPECT_EQ(install_load_text_resource("MSG0002.ENG", buffer), 4095);
    EXPECT_EQ(buffer[4095], 0);
    // A missing entry gives -1 and leaves the caller's buffer as it was.
    std::strcpy(buffer, "kept");
    EXPECT_EQ(install_load_text_resource("MSG0009.ENG", buffer), -1);
    EXPECT_STREQ(buffer, "kept");
    install_load_texts();
    EXPECT_STREQ(install_texts[1], "B");
}

} // namespace
