// Buttons and the list box.
#include "platform/picture.h"
#include "platform/ui_button.h"
#include "platform/ui_list.h"
#include "platform/ui_services.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_host.h"
#include "tests/support/ui_fixture.h"

#include <algorithm>

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace uitest;

// The record is zeroed first, so fields that are not passed here are 0. With the default flags the
// button is enabled and neither lit nor pressed.
ButtonRecord button(uint8_t kind, uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t flags = 0,
                    uint16_t label = 0) {
    ButtonRecord b{};
    b.kind = kind;
    b.x = x, b.y = y, b.w = w, b.h = h, b.flags = flags, b.label = label;
    return b;
}

TEST(Buttons, HitTestsExcludeEdgesAndTakeTheFirst) {
    ButtonRecord b[3] = {button(0, 10, 10, 20, 20), button(0, 15, 15, 20, 20), button(0, 100, 100, 5, 5)};
    struct Case {
        int32_t px, py, hover;
    };
    // Both edges are outside: the first button spans 10 to 30, so 11 and 29 hit while 10 and 30
    // miss. At (30, 15) the second button misses too, because 15 is its top edge. At (20, 20) both
    // match and the lower index wins.
    const Case cases[] = {{10, 15, -1}, {11, 15, 0}, {30, 15, -1},      {29, 29, 0},
                          {31, 20, 1},  {20, 20, 0}, {120 + 5, 120, -1}};
    for (const Case& c : cases) {
        // The case gives positions relative to the buttons, and the 5 added here is the origin
        // passed to the call, which takes it off again.
        pointer_x = uint16_t(c.px + 5);
        pointer_y = uint16_t(c.py + 5);
        EXPECT_EQ(ui_hover_button(5, 5, b, 3), c.hover) << c.px << "," << c.py;
        // The same array serves all the cases, so this also checks that the highlight of the
        // button hovered before is cleared.
        for (int i = 0; i < 3; ++i) EXPECT_EQ((b[i].flags & BUTTON_HIGHLIGHTED) != 0, i == c.hover) << c.px;
    }
    // Relative to the origin this is 3 - 5 = -2, which must count as a miss and not wrap to a
    // large positive column.
    pointer_x = 3;
    pointer_y = 50;
    EXPECT_EQ(ui_hover_button(5, 5, b, 3), -1) << "left of the origin";

    // A disabled button over an enabled one: the enabled one is pressed.
    b[0].flags = BUTTON_DISABLED;
    b[1].flags = 0;
    pointer_x = 25;
    pointer_y = 25;
    // The pointer is at (20, 20) relative to the origin, inside both buttons. Hovering would take
    // index 0, but pressing passes over a disabled button and goes on to the next match.
    EXPECT_EQ(ui_press_button(5, 5, b, 3), 1);
    EXPECT_EQ(b[1].flags & BUTTON_PRESSED, BUTTON_PRESSED);
    EXPECT_EQ(b[0].flags & BUTTON_PRESSED, 0);
}

TEST(Buttons, PictureChoice) {
    struct Case {
        uint8_t flags;
        int32_t slot;
    };
    // When several flags are set, pressed wins over disabled and disabled over highlighted. The
    // action highlight counts only when the second argument is true, as checked after the loop.
    const Case cases[] = {{0, BTN_NORMAL},
                          {BUTTON_HIGHLIGHTED, BTN_HIGHLIGHTED},
                          {BUTTON_HIGHLIGHTED | BUTTON_DISABLED, BTN_DISABLED},
                          {BUTTON_DISABLED | BUTTON_PRESSED | BUTTON_HIGHLIGHTED, BTN_PRESSED},
                          {BUTTON_HIGHLIGHT_ACTION, BTN_NORMAL}};
    for (const Case& c : cases)
        EXPECT_EQ(ui_button_picture_slot(button(0, 0, 0, 1, 1, c.flags), false), c.slot);
    EXPECT_EQ(ui_button_picture_slot(button(0, 0, 0, 1, 1, BUTTON_HIGHLIGHT_ACTION), true), BTN_HIGHLIGHTED);

    struct RowCase {
        uint8_t f0, f1, f2;
        uint8_t kind1;
        int32_t s0, s1, s2;
    };
    // A button beside a highlighted one gets a picture for that side: RIGHT_LIT when the lit
    // neighbour is on its right. The neighbour counts only if it is of kind 1 and not disabled.
    // With lit neighbours on both sides the right one decides, and a button's own pressed or
    // highlighted picture takes precedence over either.
    const RowCase rows[] = {
        {0, BUTTON_HIGHLIGHTED, 0, 1, BTN_NORMAL_RIGHT_LIT, BTN_HIGHLIGHTED, BTN_NORMAL_LEFT_LIT},
        {0, BUTTON_HIGHLIGHTED | BUTTON_DISABLED, 0, 1, BTN_NORMAL, BTN_DISABLED, BTN_NORMAL},
        {BUTTON_DISABLED, BUTTON_HIGHLIGHTED, BUTTON_DISABLED, 1, BTN_DISABLED_RIGHT_LIT, BTN_HIGHLIGHTED,
         BTN_DISABLED_LEFT_LIT},
        {0, BUTTON_HIGHLIGHTED, 0, 2, BTN_NORMAL, BTN_HIGHLIGHTED, BTN_NORMAL},
        {BUTTON_HIGHLIGHTED, 0, BUTTON_HIGHLIGHTED, 1, BTN_HIGHLIGHTED, BTN_NORMAL_RIGHT_LIT,
         BTN_HIGHLIGHTED},
        {BUTTON_PRESSED, BUTTON_HIGHLIGHTED, 0, 1, BTN_PRESSED, BTN_HIGHLIGHTED, BTN_NORMAL_LEFT_LIT},
    };
    for (const RowCase& r : rows) {
        ButtonRecord b[3] = {button(1, 0, 0, 1, 1, r.f0), button(r.kind1, 0, 0, 1, 1, r.f1),
                             button(1, 0, 0, 1, 1, r.f2)};
        EXPECT_EQ(ui_row_button_picture_slot(b, 0, 3), r.s0) << int(r.f0) << int(r.f1) << int(r.f2);
        EXPECT_EQ(ui_row_button_picture_slot(b, 2, 3), r.s2) << int(r.f0) << int(r.f1) << int(r.f2);
        // The middle button's own picture is compared only for kind 1; in the kind 2 row only the
        // effect on its neighbours is checked.
        if (r.kind1 == 1) {
            EXPECT_EQ(ui_row_button_picture_slot(b, 1, 3), r.s1);
        }
    }
}

// The # and ! are places for a cost, and label 1 also has padding and a second word that must not
// reach the caption. An unknown label gives an empty string, not null.
const char* button_text(int32_t label) {
    switch (label) {
    case 1: return "Special #                     SPECL";
    case 2: return "Move !";
    case 3: return "End turn";
    default: return "";
    }
}
UiTextSource g_texts = {nullptr, nullptr, nullptr, button_text, nullptr, nullptr};

TEST(Buttons, ActionCaptionsCarryTheCost) {
    ui_set_text_source(&g_texts);
    // The two functions return different costs, 5 and 12, so that the result shows which one was
    // asked: # takes the first and ! the second.
    static ActionButtonServices s{nullptr, 0, [] { return 5; }, [] { return 12; }};
    ui_set_action_services(&s);
    char out[48];
    // The plain caption drops the padding and what follows it but leaves the # in place; only the
    // action caption below puts the cost there.
    ui_button_caption(1, out, sizeof out);
    EXPECT_STREQ(out, "Special #");
    ui_action_caption(1, out, sizeof out);
    EXPECT_STREQ(out, "Special (5 ap)");
    ui_action_caption(2, out, sizeof out);
    EXPECT_STREQ(out, "Move (12 ap)");
    ui_action_caption(3, out, sizeof out);
    EXPECT_STREQ(out, "End turn");
    // Both are held as shared pointers to the tables set above, so they are cleared to keep later
    // tests independent of them.
    ui_set_action_services(nullptr);
    ui_set_text_source(nullptr);
}

// Icon of label 5: a 2 x 1 picture of colours 9 and 10.
const uint8_t kIcon[] = {0, 0, 0, 0, 2, 0, 1, 0, 2, 9, 10, 0xFF};
// Null means that the label has no icon. The bytes are static, so the pointer stays valid for as
// long as a test needs it.
const ByteRunFrame* icon_of(int32_t label) {
    return label == 5 ? reinterpret_cast<const ByteRunFrame*>(kIcon) : nullptr;
}
const char* caption_of(int32_t label) {
    return label == 5 ? "Fire #" : "";
}
UiTextSource g_icons = {nullptr, nullptr, nullptr, caption_of, icon_of, nullptr};

// Puts the icon and caption tables in place around each test. The base class is set up first and
// torn down last, so the text source is installed only while the base set-up stands.
class ButtonDraw : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui_set_text_source(&g_icons);
    }
    void TearDown() override {
        ui_set_text_source(nullptr);
        UiTest::TearDown();
    }
};

TEST_F(ButtonDraw, RowButtonIconsAndCaptions) {
    // Pictures: one 4 x 2 frame of colour 3 for every slot.
    const uint8_t face[] = {0, 0, 0, 0, 4, 0, 2, 0, 4, 3, 3, 3, 3, 0xFF, 0, 4, 3, 3, 3, 3, 0xFF};
    ButtonImages img{};
    // The same face goes into each slot, so the rows below depend on the icon alone and not on
    // which picture was chosen.
    for (auto& slot : img.slot) slot = reinterpret_cast<const ByteRunFrame*>(face);
    struct Case {
        uint8_t kind, flags;
        int32_t offset;
        std::vector<uint8_t> row0, row1; // the first 4 pixels of rows 0 and 1 of the button
    };
    // The icon covers the first two pixels of a row and the face's 3 shows beside it. A disabled
    // button draws it as a silhouette in 254. The pressed case passes an offset of 1, so the icon
    // leaves row 0 and appears in row 1. Kind 2 has no icon.
    const Case cases[] = {
        {0, 0, 0, {9, 10, 3, 3}, {3, 3, 3, 3}},
        {0, BUTTON_DISABLED, 0, {254, 254, 3, 3}, {3, 3, 3, 3}},
        {1, BUTTON_DISABLED, 0, {254, 254, 3, 3}, {3, 3, 3, 3}},
        {1, BUTTON_PRESSED, 1, {3, 3, 3, 3}, {9, 10, 3, 3}},
        {2, 0, 0, {3, 3, 3, 3}, {3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buf(20 * 30, 0);
        ButtonRecord b[1] = {button(c.kind, 2, 1, 4, 2, c.flags, 5)};
        ui_draw_row_button(b, 0, 1, buf.data(), 20, &img, &img, &img, 20, c.offset, -1);
        // The button is at (2, 1) in a buffer 20 wide, so its first row starts at 1 * 20 + 2 = 22
        // and its second at 42.
        EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 22, buf.begin() + 26), c.row0)
            << int(c.kind) << " " << int(c.flags);
        EXPECT_EQ(std::vector<uint8_t>(buf.begin() + 42, buf.begin() + 46), c.row1)
            << int(c.kind) << " " << int(c.flags);
    }
    // A highlighted button's caption goes on the label row, centred across the buffer.
    std::vector<uint8_t> buf(20 * 30, 0);
    ButtonRecord b[1] = {button(1, 2, 1, 4, 2, BUTTON_HIGHLIGHTED, 5)};
    // The 15 is the label row and 77 the caption colour, a value that neither the face nor the
    // icon uses, so a 77 can come only from the text.
    ui_draw_row_button(b, 0, 1, buf.data(), 20, &img, &img, &img, 15, 0, 77);
    int on_label_row = 0;
    for (int x = 0; x < 20; ++x) on_label_row += buf[size_t(15 * 20 + x)] == 77;
    EXPECT_GT(on_label_row, 0);
}

TEST_F(ButtonDraw, ActionButtonPictureIconAndCaptionInThePanel) {
    std::vector<uint8_t> panel;
    static ActionButtonServices s{};
    s.panel_rows = 100;
    s.ability_ap = [] { return 5; };
    // Pictures 4 x 3, colour 20 + slot, so the picture drawn names its slot.
    std::vector<std::vector<uint8_t>> faces;
    ButtonImages img{};
    for (int slot = 0; slot < 4; ++slot) {
        uint8_t c = uint8_t(20 + slot);
        faces.push_back(
            {0, 0, 0, 0, 4, 0, 3, 0, 4, c, c, c, c, 0xFF, 0, 4, c, c, c, c, 0xFF, 0, 4, c, c, c, c, 0xFF});
        // Points at the inner vector's bytes. When faces grows, its inner vectors are moved and
        // keep their storage, so the pointers taken in earlier rounds stay valid.
        img.slot[slot] = reinterpret_cast<const ByteRunFrame*>(faces.back().data());
    }
    // "Fire #" with an ability cost of 5 reads "Fire (5 ap)": glyphs 5+4+5+4+3+3+4+3+4+3+4 = 42
    // pixels and 10 letter spacings of 2, so 62 wide, centred in the field of 172 from x 234:
    // it starts at 234 + (172 - 62) / 2 = 289 on row 77.
    const int CAPTION_X = 289, CAPTION_Y = 77;
    struct Case {
        uint8_t flags;
        uint8_t picture; // colour at (12, 10)
        int icon_row;    // the icon's row (2 lower when pressed)
        uint8_t icon;    // colour of its first pixel
        bool caption;
        const char* why;
    };
    const Case cases[] = {
        {0, 20, 10, 9, false, "normal"},
        {BUTTON_HIGHLIGHTED, 21, 10, 9, true, "hovered"},
        {BUTTON_HIGHLIGHT_ACTION, 21, 10, 9, false, "bit 3 lights the picture, but shows no caption"},
        {BUTTON_HIGHLIGHTED | BUTTON_HIGHLIGHT_ACTION, 21, 10, 9, true, "hovered and lit"},
        {BUTTON_HIGHLIGHTED | BUTTON_DISABLED, 22, 10, 254, true, "disabled: a silhouette icon"},
        {BUTTON_HIGHLIGHTED | BUTTON_PRESSED, 23, 12, 9, true, "pressed: the icon 2 rows lower"},
    };
    for (uint8_t shadow : {uint8_t(TEXT_SHADOW_DROP), uint8_t(TEXT_SHADOW_THIN)}) {
        for (const Case& c : cases) {
            // The panel is cleared for each case, so pixels of the previous one cannot pass a
            // check. Its address is taken only afterwards, since assign may allocate.
            panel.assign(PANEL_WIDTH * 100, 0);
            s.panel = panel.data();
            ui_set_action_services(&s);
            text_shadow = shadow;
            ButtonRecord b = button(0, 10, 10, 4, 3, c.flags, 5);
            ui_draw_action_button(&b, &img);
            auto px = [&](int x, int y) { return panel[size_t(y * PANEL_WIDTH + x)]; };
            // Column 12 is the button's third, just right of the 2-wide icon, so the face shows
            // there in all cases.
            EXPECT_EQ(px(12, 10), c.picture) << c.why;
            EXPECT_EQ(px(10, c.icon_row), c.icon) << c.why;
            // With the icon moved down to row 12, the top-left pixel must show the face again; an
            // icon drawn at both heights would fail here.
            if (c.icon_row != 10) {
                EXPECT_EQ(px(10, 10), c.picture) << c.why;
            }
            // Counts pixels of the caption colour 232. The scan starts at x 20, clear of the
            // button, which covers columns 10 to 13.
            int caption = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 20; x < PANEL_WIDTH; ++x) caption += px(x, y) == 232;
            if (!c.caption) {
                EXPECT_EQ(caption, 0) << c.why;
                continue;
            }
            EXPECT_GT(caption, 0) << c.why;
            // The glyph's first pixel is set while the ones to its left and above are empty, which
            // pins the caption to exactly this position.
            EXPECT_EQ(px(CAPTION_X, CAPTION_Y), 232) << c.why;
            EXPECT_EQ(px(CAPTION_X - 1, CAPTION_Y), 0) << c.why;
            EXPECT_EQ(px(CAPTION_X, CAPTION_Y - 1), 0) << c.why;
            // The panel's current shadow: thin puts 254 under the glyph, drop 3 right and 3 down.
            bool thin = shadow == TEXT_SHADOW_THIN;
            // A glyph is 8 rows high, so its last row is y + 7. The thin shadow shows one row
            // below that, at y + 8, and the drop shadow at y + 7 + 3 = y + 10, three columns
            // right.
            EXPECT_EQ(px(CAPTION_X, CAPTION_Y + 8), thin ? 254 : 0) << c.why << " shadow " << int(shadow);
            EXPECT_EQ(px(CAPTION_X + 3, CAPTION_Y + 10), thin ? 0 : 254)
                << c.why << " shadow " << int(shadow);
        }
    }
    // The shadow mode is shared by all text drawing and the loop ends with the thin one, so it is
    // set back.
    text_shadow = TEXT_SHADOW_DROP;
    ui_set_action_services(nullptr);
}

TEST_F(ButtonDraw, AButtonsCaptionIsCentredWithTheThinShadow) {
    // A 1 x 1 face touches only the button's corner at (2, 2), so the pixels tested around the
    // caption stay 0 unless text or shadow is drawn there.
    const uint8_t face[] = {0, 0, 0, 0, 1, 0, 1, 0, 1, 3, 0xFF};
    ButtonImages img{};
    for (auto& slot : img.slot) slot = reinterpret_cast<const ByteRunFrame*>(face);
    // "Fire #": glyphs 5 + 4 + 5 + 4 + 3 + 6 and five spacings of 2, 37 wide with the thin
    // shadow; in a button 60 wide at x 2 it starts at 2 + (60 - 37) / 2 = 13, and on row
    // 2 + (12 - 8) / 2 = 4 of a button 12 high at y 2.
    for (uint8_t flags : {uint8_t(0), uint8_t(BUTTON_DISABLED)}) {
        std::vector<uint8_t> buf(80 * 20, 0);
        ButtonRecord b[1] = {button(0, 2, 2, 60, 12, flags, 5)};
        // Starts with the drop shadow on, so the checks can tell that the call draws with the thin
        // one and then puts the former mode back.
        text_shadow = TEXT_SHADOW_DROP;
        ui_draw_button(b, 0, buf.data(), 80, &img, 119, 100);
        auto px = [&](int x, int y) { return buf[size_t(y * 80 + x)]; };
        // The last two arguments of the draw call are the caption colours, 119 for an enabled
        // button and 100 for a disabled one.
        uint8_t colour = flags ? 100 : 119;
        EXPECT_EQ(px(13, 4), colour) << int(flags);
        EXPECT_EQ(px(12, 4), 0) << int(flags);
        EXPECT_EQ(px(13, 3), 0) << int(flags);
        EXPECT_EQ(px(13, 12), TEXT_SHADOW_COLOUR) << "the thin shadow under the glyph";
        // A drop shadow of the glyph's last row would fall here: 13 + 3 = 16 across and 4 + 7 + 3
        // = 14 down.
        EXPECT_EQ(px(16, 14), 0) << "no drop shadow";
        EXPECT_EQ(text_shadow, TEXT_SHADOW_DROP) << "the drop shadow is on again";
    }
}

TEST_F(ButtonDraw, PicturesLoadAndDraw) {
    // A 2 x 1 picture per state, colour = state, written as COMMON entries.
    const char* suffixes[] = {"_N", "_A", "_D", "_P"};
    tvtest::FsFiles files;
    for (int i = 0; i < 4; ++i) {
        std::string pic = {0, 0, 0, 0, 2, 0, 1, 0, 2, char(i + 1), char(i + 1), char(0xFF)};
        files.push_back({std::string("OK") + suffixes[i] + ".BTN", pic});
    }
    // The length 10 is given because the data starts with zero bytes, at which a plain C string
    // would end. The run claims 5 pixels in a box 2 wide and only one follows, so the picture is
    // refused.
    files.push_back({"BAD_N.BTN", std::string("\0\0\0\0\2\0\1\0\5\1", 10)});
    std::sort(files.begin(), files.end());
    dir.write("DATA/COMMON.FS", tvtest::fs_image(files));
    ButtonImages img{};
    std::vector<uint8_t> store(256);
    uint8_t* end = ui_load_button_images(&img, "OK", store.data(), 100);
    // Each picture takes 7 header bytes, 2 for the run, 2 pixels and the 0xFF, 12 in all. The
    // loader packs the four without gaps and returns the first free byte.
    EXPECT_EQ(end - store.data(), 4 * 12);
    for (int s = 0; s < 4; ++s) ASSERT_NE(img.slot[s], nullptr);
    ButtonImages bad{};
    // Nothing could be kept, so the returned pointer is the one passed in and the space can be
    // used again. The 156 is what remains of the 256 bytes after the first 100.
    EXPECT_EQ(ui_load_two_button_images(&bad, "BAD", store.data() + 100, 156), store.data() + 100);
    EXPECT_EQ(bad.slot[0], nullptr) << "malformed";
    EXPECT_EQ(bad.slot[1], nullptr) << "missing";
    EXPECT_NE(dir.read("TARNVALE.ERR").find("File not found: BAD_P.BTN !!!!"), std::string::npos);

    ButtonRecord b[1] = {button(0, 1, 1, 2, 1, BUTTON_HIGHLIGHTED)};
    uint8_t buf[4 * 3] = {};
    ui_draw_button(b, 0, buf, 4, &img, 119, 100);
    // The button is at (1, 1) in a buffer 4 wide, so its two pixels are indexes 5 and 6.
    // Highlighted selects slot 1, whose picture has colour 2.
    EXPECT_EQ(buf[5], 2);
    EXPECT_EQ(buf[6], 2);
    ui_draw_button(b, 0, buf, 4, nullptr, 119, 100); // no images: nothing
}

TEST(ListBox, LayoutScrollingAndTheThumb) {
    auto font = make_font(183, 20);
    ASSERT_TRUE(font_init(font.data(), uint32_t(font.size())));
    struct Case {
        uint16_t count, h, arrow;
        int32_t first_in;
        int32_t first, visible, thumb, travel;
        float ppr;
    };
    // Rows are 20 pixels high here, which makes 10 visible. The track is h less both arrows, 220 -
    // 20 = 200, and the thumb gets 200 * 10 / 100 = 20 of it. That leaves a travel of 180 over 100
    // - 10 = 90 first rows, or 2 pixels per row.
    const Case cases[] = {
        {5, 212, 10, 3, 0, 10, 192, 0, 0.0f},      // room for 10: forced to 0, full thumb
        {100, 220, 10, 0, 0, 10, 20, 180, 2.0f},   // track 200
        {100, 220, 10, 95, 90, 10, 20, 180, 2.0f}, // clamped to count - visible
        {100, 220, 10, -4, 0, 10, 20, 180, 2.0f},
        {1000, 220, 105, 0, 0, 10, 8, 2, 2.0f / 990}, // track 10: thumb at least 8
        {0, 220, 10, 0, 0, 10, 200, 0, 0.0f},         // empty: no division by zero
    };
    for (const Case& c : cases) {
        // Holds at least one item even for a count of 0, so that items.data() is a usable address
        // in the empty case.
        std::vector<ListItem> items(c.count ? c.count : 1);
        for (auto& it : items) it = ListItem{{'r'}, LIST_LINE, 0, 0, {}, 0};
        std::vector<uint8_t> work(size_t(100) * c.h), bg(size_t(100) * c.h, 1), thumb(size_t(6) * 300, 2);
        ListBox b{};
        b.w = 100, b.h = c.h, b.bar_width = 12, b.arrow_height = c.arrow, b.thumb_width = 6;
        b.thumb = thumb.data(), b.background = bg.data(), b.work = work.data();
        b.items = items.data(), b.item_count = c.count;
        list_init(&b, c.first_in);
        EXPECT_EQ(b.first_row, c.first) << c.count;
        EXPECT_EQ(b.visible_rows, c.visible) << c.count;
        EXPECT_EQ(b.thumb_length, c.thumb) << c.count;
        EXPECT_EQ(b.travel, c.travel) << c.count;
        EXPECT_FLOAT_EQ(b.pixels_per_row, c.ppr) << c.count;
        // The thumb is centred in the bar: the bar starts at 100 - 12 = 88 and (12 - 6) / 2 = 3 is
        // left on each side.
        EXPECT_EQ(b.thumb_x, 100 - 12 + 3);
        if (c.count == 100) {
            b.first_row = 90;
            EXPECT_EQ(list_thumb_offset(&b), 180) << "first row 90 puts the thumb at the bottom";
            list_scroll_down(&b, 3, 0);
            EXPECT_EQ(b.first_row, 90);
            list_scroll_up(&b, 95, 0);
            EXPECT_EQ(b.first_row, 0);
            // A page is half the visible rows, 10 / 2 = 5, so half of the old rows stay in sight.
            // The up page below moves from 90 to 85 in the same way.
            list_page_down(&b, 0);
            EXPECT_EQ(b.first_row, 5);
            list_scroll_down(&b, 100, 0);
            EXPECT_EQ(b.first_row, 90);
            list_page_up(&b, 0);
            EXPECT_EQ(b.first_row, 85);
        }
        // Five items fit into the ten rows, so there is nowhere to scroll and the first row stays
        // 0.
        if (c.count == 5) {
            list_scroll_down(&b, 1, 0);
            EXPECT_EQ(b.first_row, 0);
        }
    }
    // Puts the common test font back, since font_init above replaced it with one 20 high whose
    // bytes end with this test.
    uitest::load_test_font();
}

TEST(ListBox, DrawsTheThumbsEndRowColoursAndIcons) {
    uitest::load_test_font(); // rows of 8
    // 16 rows in a box 100 high: 11 visible; track 100 - 2 x 10 = 80; the thumb is
    // 80 x 11 / 16 = 55 long from row 10: its first 51 rows are the thumb picture's rows
    // 0 to 50, its last 4 the picture's last rows, 76 to 79 (track - 4 on).
    std::vector<uint8_t> thumb(6 * 80), bg(100 * 100, 1), work(100 * 100);
    // The colour is 100 + the picture's row, so a pixel on screen names the row it was copied
    // from: 150 is row 50 and 176 is row 76.
    for (int r = 0; r < 80; ++r)
        for (int x = 0; x < 6; ++x) thumb[size_t(r * 6 + x)] = uint8_t(100 + r);
    std::vector<ListItem> items(16, ListItem{{'a'}, LIST_LINE, 0, 0, {}, 0});
    items[0] = ListItem{{'H'}, LIST_HEADER, 0, 0, {}, 0};
    items[1] = ListItem{{'H'}, LIST_HEADER, LIST_DISABLED, 0, {}, 0};
    items[3].flags = LIST_DISABLED;
    items[4].flags = LIST_SELECTED;
    ListBox b{};
    b.w = 100, b.h = 100, b.bar_width = 12, b.arrow_height = 10, b.thumb_width = 6;
    b.thumb = thumb.data(), b.background = bg.data(), b.work = work.data();
    b.items = items.data(), b.item_count = 16;
    const uint8_t colours[5] = {40, 41, 42, 43, 44}; // header, disabled header, line, disabled, selected
    std::memcpy(b.colours, colours, 5);
    b.icons[0] = reinterpret_cast<const ByteRunFrame*>(kIcon);
    list_init(&b, 0);
    // Set after list_init, because that call resets an item's icon to -1, as the next test checks
    // for item 0. The value is an index into b.icons.
    items[2].icon = 0;
    list_draw(&b, 0);
    auto px = [&](int x, int y) { return work[size_t(y * 100 + x)]; };
    ASSERT_EQ(b.thumb_length, 55);
    ASSERT_EQ(b.thumb_x, 91);
    EXPECT_EQ(px(91, 10), 100);
    EXPECT_EQ(px(91, 60), 150);
    EXPECT_EQ(px(91, 61), 176);
    EXPECT_EQ(px(91, 64), 179);
    EXPECT_EQ(px(91, 65), 1) << "the track below the thumb";
    // Row i stands at y = 6 + 8 i.
    auto band_has = [&](int row, uint8_t c) {
        // Searches the 8 pixel rows of one list row for a colour, up to x 87, since the scroll bar
        // begins at 100 - 12 = 88. Headers are checked this way so that the test need not know
        // where their text starts.
        for (int y = 6 + 8 * row; y < 14 + 8 * row; ++y)
            for (int x = 0; x < 88; ++x)
                if (px(x, y) == c) return true;
        return false;
    };
    EXPECT_TRUE(band_has(0, 40));
    EXPECT_FALSE(band_has(0, 41));
    EXPECT_TRUE(band_has(1, 41)) << "a disabled header in its own colour";
    EXPECT_FALSE(band_has(1, 40));
    // The text of a line starts at x 14. Rows 2, 3, 4 and 5 begin at y 22, 30, 38 and 46 and are
    // plain, disabled, selected and plain again.
    EXPECT_EQ(px(14, 22), 42);
    EXPECT_EQ(px(14, 30), 43);
    EXPECT_EQ(px(14, 38), 44);
    EXPECT_EQ(px(14, 46), 42);
    // The icon's origin is 9 pixels left of the text: x 5 on the row's first line.
    EXPECT_EQ(px(5, 22), 9);
    EXPECT_EQ(px(6, 22), 10);
    EXPECT_EQ(px(4, 22), 1);
}

TEST(ListBox, HitTestsAndSelection) {
    auto font = make_font(183, 20);
    ASSERT_TRUE(font_init(font.data(), uint32_t(font.size())));
    // Rows: header, a, b, header, c, d (disabled), e ... room for 10 rows of 20 pixels.
    std::vector<ListItem> items(30);
    const uint8_t kinds[] = {LIST_HEADER, LIST_LINE, LIST_LINE, LIST_HEADER,
                             LIST_LINE,   LIST_LINE, LIST_LINE, LIST_EMPTY};
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = ListItem{{char('a' + i % 26)}, i < 8 ? kinds[i] : uint8_t(LIST_LINE), 0, 0, {}, 0};
    items[5].flags = LIST_DISABLED;
    std::vector<uint8_t> work(100 * 220), bg(100 * 220, 1), thumb(6 * 300, 2);
    ListBox b{};
    b.w = 100, b.h = 220, b.bar_width = 12, b.arrow_height = 10, b.thumb_width = 6;
    b.thumb = thumb.data(), b.background = bg.data(), b.work = work.data();
    b.items = items.data(), b.item_count = uint16_t(items.size());
    b.selection_mode = 3;
    list_init(&b, 0);
    // Each header opens a new group: the first gives 1 to the rows below it and the one at row 3
    // gives 2. Selection mode 3 relies on these numbers.
    EXPECT_EQ(items[1].group, 1);
    EXPECT_EQ(items[4].group, 2);
    EXPECT_EQ(items[0].icon, -1);
    // One pixel below the row's top edge: row 1 starts at 26 and this gives 27.
    auto row_y = [](int r) { return 6 + r * 20 + 1; };
    int32_t row;
    struct Case {
        int32_t x, y, result, row;
    };
    // The thumb is 200 * 10 / 30 = 66 long and lies at y 10 to 75, so y 15 hits it and 150 is
    // below it. Text rows end at 6 + 10 * 20 = 206, and that value is already outside.
    const Case cases[] = {
        {20, row_y(0), -1, -1},    // header
        {13, row_y(1), -1, -1},    // the icon column
        {20, 5, -1, -1},           // above the rows
        {20, 6 + 10 * 20, -1, -1}, // exactly at the end of the rows
        {20, row_y(7), -1, -1},    // empty row
        {20, row_y(5), 1, 5},      // disabled: a row, selection unchanged
        {100, 50, -1, -1},         // at w
        {95, 5, 3, -1},            // up arrow
        {95, 215, 4, -1},          // down arrow
        {95, 15, 2, -1},           // the thumb (first row 0: top at 10)
        {95, 150, 5, -1},          // below the thumb
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list_hit_test_plain(&b, c.x, c.y, &row), c.result) << c.x << "," << c.y;
        // The row is written on a miss or a hit in the scroll bar too, as -1, so a row from the
        // previous case cannot remain.
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }
    EXPECT_EQ(list_item_at(&b, 20, row_y(2)), 2);
    // This point is on the thumb, which is no item, so the answer is the same -1 as for empty
    // space.
    EXPECT_EQ(list_item_at(&b, 95, 50), -1);
    // Mode 3: one selection per group.
    list_hit_test(&b, 20, row_y(1), &row);
    list_hit_test(&b, 20, row_y(4), &row);
    EXPECT_TRUE(items[1].flags & LIST_SELECTED);
    EXPECT_TRUE(items[4].flags & LIST_SELECTED);
    list_hit_test(&b, 20, row_y(6), &row);
    EXPECT_TRUE(items[1].flags & LIST_SELECTED) << "group 1 untouched";
    EXPECT_FALSE(items[4].flags & LIST_SELECTED);
    EXPECT_TRUE(items[6].flags & LIST_SELECTED);
    list_hit_test(&b, 20, row_y(5), &row);
    EXPECT_FALSE(items[5].flags & LIST_SELECTED) << "disabled rows are not selected";
    // Mode 0: clicking the selected row deselects it.
    b.selection_mode = 0;
    // Groups do not matter in this mode: row 2 becomes the only selection, and rows 1 and 6, left
    // over from mode 3, are cleared.
    list_hit_test(&b, 20, row_y(2), &row);
    EXPECT_FALSE(items[1].flags & LIST_SELECTED);
    EXPECT_FALSE(items[6].flags & LIST_SELECTED);
    EXPECT_TRUE(items[2].flags & LIST_SELECTED);
    list_hit_test(&b, 20, row_y(2), &row);
    for (auto& it : items) EXPECT_FALSE(it.flags & LIST_SELECTED);
    // Free toggling.
    b.selection_mode = 1;
    // In mode 1 a click changes its own row only, so the second click leaves row 1 selected.
    list_hit_test(&b, 20, row_y(1), &row);
    list_hit_test(&b, 20, row_y(2), &row);
    // Joining both flag values with & leaves the bit only if both rows have it, so one selected
    // row is not enough.
    EXPECT_TRUE(items[1].flags & items[2].flags & LIST_SELECTED);

    // Drawing: the selected colour shows, the thumb sits below the up arrow.
    b.colours[4] = 44;
    list_draw(&b, 0);
    // The first row is 0, so the thumb starts right below the arrow, at y 10. Its picture is
    // filled with 2, while the background is 1.
    EXPECT_EQ(work[10 * 100 + b.thumb_x], 2);
    bool selected_colour = false;
    for (int i = 0; i < 100 * 220; ++i) selected_colour |= work[size_t(i)] == 44;
    EXPECT_TRUE(selected_colour);
    // Restores the common font for later tests before the local one is destroyed.
    uitest::load_test_font();
}

} // namespace
