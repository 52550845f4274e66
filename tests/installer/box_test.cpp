// The installer's message box: the keys and clicks that answer or close it.
#include "installer/core/install_box.h"
#include "installer_fixture.h"
#include "platform/ui_box.h"

namespace {

// Drives the installer's message box with input scripts and checks the answer it returns, 1 for
// yes and 0 for no or closed. Each case starts a fresh screen with its script, calls the box,
// which runs until the script answers it, and tears the screen down again. The click test also
// works out the box's geometry beforehand, to aim at its buttons and to compare the screen before
// and after.
class Box : public insttest::InstallerTest {};

TEST_F(Box, AQuestionAnswersToItsLabelsFirstLettersEscAndRightClicks) {
    struct Case {
        const char* input;
        int32_t type;
        int32_t answer;
    } cases[] = {
        {"key down Y\nkey up Y\n", INSTALL_BOX_QUESTION, 1},
        {"key down LSHIFT\nkey down Y\nkey up Y\nkey up LSHIFT\n", INSTALL_BOX_QUESTION, 1},
        {"key down N\nkey up N\n", INSTALL_BOX_QUESTION, 0},
        {"key down A\nkey up A\nkey down ESC\nkey up ESC\n", INSTALL_BOX_QUESTION,
         0}, // 'A' means nothing here
        {"key down A\nkey up A\nkey down Y\nkey up Y\n", INSTALL_BOX_QUESTION, 1},
        {"button down right\nbutton up right\n", INSTALL_BOX_QUESTION, 0},
        {"key down SPACE\nkey up SPACE\nkey down Y\nkey up Y\n", INSTALL_BOX_QUESTION, 1},
        {"key down SPACE\nkey up SPACE\nkey down Y\nkey up Y\n", INSTALL_BOX_NOTICE,
         0}, // closed by the blank
    };
    for (const Case& c : cases) {
        // The script starts with a wait, so the keys come after the box has been called.
        start_screen(std::string("wait 50\n") + c.input);
        char text[] = "~Stop the installation?";
        // The same script of SPACE then Y gives 1 for a question, which ignores the blank, and 0
        // for a notice, which the blank closes.
        EXPECT_EQ(install_message_box(text, frame_texture, -1, -1, c.type), c.answer) << c.input;
        // The key after the one that closed it is still waiting (or none was left).
        TearDown();
    }
}

TEST_F(Box, ClicksOnTheButtonsAndTheAreaUnderTheBoxComesBack) {
    start_screen();
    char probe[] = "~Stop the installation?";
    BoxLines lines;
    ui_split_lines(probe, &lines);
    BoxGeometry g = ui_box_geometry(lines, true);
    int32_t x0, y0;
    // The place is worked out from the same text, type and -1, -1 position that the box gets
    // below, so the click points match.
    ui_box_place(g, -1, -1, INSTALL_BOX_QUESTION, &x0, &y0);
    std::vector<uint8_t> before(640 * 480);
    // 251 does not divide the row length of 640, so neighbouring rows differ and a strip put back
    // on the wrong row would show.
    for (size_t i = 0; i < before.size(); ++i) before[i] = uint8_t(i % 251);
    screen_put_rect(0, 0, 640, 480, before.data(), 640);
    struct Case {
        int32_t x, y, answer;
    } cases[] = {{x0 + g.yes_x + 5, y0 + g.button_y + 5, 1}, {x0 + g.no_x + 5, y0 + g.button_y + 5, 0}};
    for (const Case& c : cases) {
        pointer_reset_for_tests();
        // The first click lands 2 pixels inside the box's corner, off both buttons, and must not
        // answer; the second one does.
        std::string script = "wait 50\nmove " + std::to_string(x0 + 2) + " " + std::to_string(y0 + 2) +
                             "\nbutton down left\nbutton up left\nwait 50\nmove " + std::to_string(c.x) +
                             " " + std::to_string(c.y) + "\nbutton down left\nbutton up left\n";
        start_screen(script);
        screen_put_rect(0, 0, 640, 480, before.data(), 640);
        char text[] = "~Stop the installation?";
        EXPECT_EQ(install_message_box(text, frame_texture, -1, -1, INSTALL_BOX_QUESTION), c.answer) << c.x;
        std::vector<uint8_t> after(640 * 480);
        install_draw_box_background(0, 0, 640, 480, after.data());
        EXPECT_EQ(after, before) << "the screen under the box is put back";
        TearDown();
    }
}

} // namespace
