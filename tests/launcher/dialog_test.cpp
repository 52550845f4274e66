// The launcher's window: where its buttons stand and which are usable, the faces
// they show, dragging by the background, the minimised icon.
#include "host/win_window.h"
#include "launcher_fixture.h"

#include <gtest/gtest.h>

namespace {

struct Window : ::testing::Test {
    ltest::Env env;
    LauncherDialog dlg;
    void SetUp() override {
        HostDialogConfig c;
        c.width = LAUNCHER_WINDOW_W;
        c.height = LAUNCHER_WINDOW_H;
        c.headless = true;
        std::string error;
        ASSERT_TRUE(host_dialog_open(c, error)) << error;
        ASSERT_TRUE(launcher_dlg_on_init_dialog(dlg));
    }
    void TearDown() override { host_dialog_close(); }
    uint32_t pixel(int x, int y) const { return dlg.frame[size_t(y) * LAUNCHER_WINDOW_W + size_t(x)]; }
    uint32_t face_pixel(int id, LauncherFace f, int x, int y) {
        const LauncherBitmap& b = launcher_dlg_button(dlg, id)->faces[f];
        const uint8_t* c = &b.palette[b.pixels[size_t(y) * size_t(b.w) + size_t(x)] * 3];
        return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
    }
};

TEST_F(Window, FiveButtonsInARowAtTheirPlaces) {
    struct Place {
        int id, x;
        const char* caption;
    } places[] = {{LAUNCHER_ID_INSTALL, 30, "INSTALL"},
                  {LAUNCHER_ID_SETUP, 126, "SETUP"},
                  {LAUNCHER_IDOK, 221, "RUN"},
                  {LAUNCHER_ID_UNINSTALL, 317, "UNINSTALL"},
                  {LAUNCHER_IDCANCEL, 414, "EXIT"}};
    for (const Place& p : places) {
        LauncherButton* b = launcher_dlg_button(dlg, p.id);
        ASSERT_NE(b, nullptr) << p.caption;
        EXPECT_EQ(b->x, p.x) << p.caption;
        EXPECT_EQ(b->y, 191) << p.caption;
        EXPECT_STREQ(b->caption, p.caption);
    }
    // The members in their order: INSTALL, SETUP, EXIT, RUN, UNINSTALL.
    EXPECT_EQ(dlg.buttons[2].id, LAUNCHER_IDCANCEL);
    EXPECT_EQ(dlg.buttons[3].id, LAUNCHER_IDOK);
}

TEST_F(Window, TheEnableStatesFollowTheInstallStateAndEachButtonShowsItsFace) {
    struct Case {
        bool installed;
        const char* enabled;
        LauncherFace install, setup, run, exit;
    } cases[] = {
        // Installed: INSTALL shows its disabled face; the focus falls on SETUP.
        {true, "01111", LAUNCHER_FACE_DISABLED, LAUNCHER_FACE_FOCUS, LAUNCHER_FACE_UP, LAUNCHER_FACE_UP},
        // Not installed: only INSTALL and EXIT; the focus goes back to INSTALL on Tab.
        {false, "10001", LAUNCHER_FACE_UP, LAUNCHER_FACE_DISABLED, LAUNCHER_FACE_DISABLED,
         LAUNCHER_FACE_FOCUS},
    };
    dlg.focus = 0; // INSTALL
    for (const Case& c : cases) {
        launcher_dlg_show_install_state(dlg, c.installed);
        EXPECT_EQ(ltest::enabled(dlg), c.enabled);
        auto face = [&](int id) {
            for (int i = 0; i < LAUNCHER_BUTTON_COUNT; ++i)
                if (dlg.buttons[i].id == id) return launcher_dlg_face(dlg, i);
            return LAUNCHER_FACE_UP;
        };
        EXPECT_EQ(face(LAUNCHER_ID_INSTALL), c.install) << c.enabled;
        EXPECT_EQ(face(LAUNCHER_ID_SETUP), c.setup) << c.enabled;
        EXPECT_EQ(face(LAUNCHER_IDOK), c.run) << c.enabled;
        EXPECT_EQ(face(LAUNCHER_IDCANCEL), c.exit) << c.enabled;
    }
    // The painted window shows the faces at the buttons' places.
    launcher_dlg_on_erase_bkgnd(dlg);
    launcher_dlg_on_paint(dlg);
    for (int y = 0; y < LAUNCHER_BUTTON_H; y += 7)
        for (int x = 0; x < LAUNCHER_BUTTON_W; x += 5) {
            EXPECT_EQ(pixel(126 + x, 191 + y), face_pixel(LAUNCHER_ID_SETUP, LAUNCHER_FACE_DISABLED, x, y));
            EXPECT_EQ(pixel(414 + x, 191 + y), face_pixel(LAUNCHER_IDCANCEL, LAUNCHER_FACE_FOCUS, x, y));
        }
    // A pressed button shows its down face while the mouse stays on it.
    dlg.pressed = 0;
    dlg.pressed_inside = true;
    EXPECT_EQ(launcher_dlg_face(dlg, 0), LAUNCHER_FACE_DOWN);
    dlg.pressed_inside = false;
    EXPECT_EQ(launcher_dlg_face(dlg, 0), LAUNCHER_FACE_UP);
}

TEST_F(Window, DraggingKeepsTheGrabbedPointUnderTheMouse) {
    int x0 = 0, y0 = 0;
    host_dialog_position(&x0, &y0);
    EXPECT_EQ(x0, (HOST_DIALOG_DESKTOP_W - 540) / 2);
    EXPECT_EQ(y0, (HOST_DIALOG_DESKTOP_H - 311) / 2);
    struct Step {
        char what;  // d down, m move, u up
        int x, y;   // client point
        int dx, dy; // where the window is then, from its start
    } steps[] = {
        {'m', 40, 40, 0, 0},  // not dragging: the window stays
        {'d', 10, 20, 0, 0},  // grab (10, 20)
        {'m', 30, 25, 20, 5}, // the mouse 20 right, 5 down
        {'m', 10, 20, 20, 5}, // the window moved: (10, 20) is where the grabbed point is
        {'m', -5, 0, 5, -15}, // further, up and left
        {'u', -5, 0, 5, -15}, {'m', 100, 100, 5, -15}, // let go: the window stays
    };
    for (const Step& s : steps) {
        if (s.what == 'd') launcher_dlg_on_lbutton_down(dlg, LAUNCHER_MK_LBUTTON, s.x, s.y);
        if (s.what == 'm') launcher_dlg_on_mouse_move(dlg, dlg.dragging ? LAUNCHER_MK_LBUTTON : 0, s.x, s.y);
        if (s.what == 'u') launcher_dlg_on_lbutton_up(dlg, 0, s.x, s.y);
        int x = 0, y = 0;
        host_dialog_position(&x, &y);
        EXPECT_EQ(x - x0, s.dx) << s.what << " " << s.x << "," << s.y;
        EXPECT_EQ(y - y0, s.dy) << s.what << " " << s.x << "," << s.y;
    }
    EXPECT_EQ(dlg.dragging, 0);
    EXPECT_EQ(dlg.grab_x, 10);
    EXPECT_EQ(dlg.grab_y, 20);
}

TEST_F(Window, MinimisedItShowsItsIconCentred) {
    dlg.minimised = true;
    launcher_dlg_on_erase_bkgnd(dlg);
    launcher_dlg_on_paint(dlg);
    const LauncherIcon& icon = launcher_dlg_on_query_drag_icon(dlg);
    ASSERT_EQ(icon.w, 32);
    // left = (540 - 32 + 1) / 2 = 254, top = (311 - 32 + 1) / 2 = 140.
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint8_t* p = &icon.rgba[size_t(y * 32 + x) * 4];
            if (p[3] < 128) continue;
            ++opaque;
            EXPECT_EQ(pixel(254 + x, 140 + y), uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(opaque, 300);
    // No button is drawn over it.
    dlg.minimised = false;
    launcher_dlg_on_erase_bkgnd(dlg);
    launcher_dlg_on_paint(dlg);
    EXPECT_EQ(pixel(30 + 40, 191 + 10), face_pixel(LAUNCHER_ID_INSTALL, launcher_dlg_face(dlg, 0), 40, 10));
}

} // namespace
