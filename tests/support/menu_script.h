// Input scripts that bring an end-to-end run of the game to its main menu and
// choose there, on the virtual clock. Every run that needs the menu starts with
// this builder, so a change of the start-up's length changes STARTUP_MS or
// INTRO_MS here alone.
#pragma once
#include <string>

namespace tvtest {

// The start-up on the virtual clock: the three logo pictures end when the intro
// (INTRO.SMK, 8 s with its fades) begins; without a campaign in the work directory
// the intro plays and the menu comes after it.
constexpr int STARTUP_MS = 14500;
constexpr int INTRO_MS = 8250;
// The menu's fade-in, and time enough for a click, a dialog's fades or a redraw.
constexpr int MENU_SETTLE_MS = 600;

// Screen points inside the menu's hit bands.
struct MenuPoint {
    int x, y;
};
inline MenuPoint menu_item(int i) { // 0 new game, 1 continue, 2 load, 3 tutorial, 4 credits, 5 intro, 6 exit
    return {320, 180 + 35 * i + 14};
}
inline MenuPoint menu_choice(int c) { // difficulty or tutorial dialog: 0 or 1
    return {315, 183 + 31 * c + 16};
}
inline MenuPoint menu_slot(int s) { // load dialog: 0 to 8
    return {320, 47 + 25 * s + 9};
}

// The strategic screens of the bundled level 2: a point inside each territory
// (1-9) of the big map, the list's All row, the start button, a resting place below
// the map where no quick help waits; the options screen's Back button.
inline MenuPoint bigmap_territory(int t) {
    static const MenuPoint points[10] = {{0, 0},     {59, 149},  {133, 97}, {133, 201}, {207, 45},
                                         {207, 149}, {207, 253}, {281, 97}, {281, 201}, {355, 149}};
    return points[t >= 1 && t <= 9 ? t : 0];
}
constexpr MenuPoint BIGMAP_ALL_ROW = {460, 29};
constexpr MenuPoint BIGMAP_START = {456, 453};
constexpr MenuPoint BIGMAP_RESTING = {200, 288};
// The corner where no strategic screen has quick help, which would take the next key.
constexpr MenuPoint STRATEGIC_CORNER = {3, 476};
constexpr MenuPoint OPTIONS_BACK = {346 + 35, 439 + 14};
// A screen change fades out and in; a question takes its answer once it stands.
constexpr int SCREEN_CHANGE_MS = 1500;
constexpr int QUESTION_READY_MS = 2000;

class MenuScript {
  public:
    // The script up to the standing menu; intro: the start-up plays the intro (no
    // campaign is saved in the work directory).
    explicit MenuScript(bool intro) : now_(STARTUP_MS + (intro ? INTRO_MS : 0) + MENU_SETTLE_MS) {
        text_ = "at " + std::to_string(now_) + "\n";
    }
    int now() const { return now_; }
    const std::string& text() const { return text_; }

    MenuScript& wait(int ms) {
        now_ += ms;
        text_ += "wait " + std::to_string(ms) + "\n";
        return *this;
    }
    MenuScript& line(const std::string& command) {
        text_ += command + "\n";
        return *this;
    }
    MenuScript& move(MenuPoint p) {
        line("move " + std::to_string(p.x) + " " + std::to_string(p.y));
        return wait(MENU_SETTLE_MS / 4);
    }
    MenuScript& click(MenuPoint p, const char* button = "left") {
        move(p);
        line(std::string("button down ") + button);
        wait(50);
        line(std::string("button up ") + button);
        return wait(MENU_SETTLE_MS);
    }
    MenuScript& key(const std::string& name) {
        line("key down " + name);
        wait(50);
        line("key up " + name);
        return wait(MENU_SETTLE_MS);
    }
    MenuScript& picture(const std::string& name) { return line("picture " + name); }

    // The menu's choices. A new game at difficulty 1 or 2, tutorial 1 or 2.
    MenuScript& new_game(int difficulty) { return click(menu_item(0)).click(menu_choice(difficulty - 1)); }
    MenuScript& tutorial(int n) { return click(menu_item(3)).click(menu_choice(n - 1)); }
    MenuScript& continue_game() { return click(menu_item(1)); }
    MenuScript& load(int slot) { return click(menu_item(2)).click(menu_slot(slot)); }
    MenuScript& credits() { return click(menu_item(4)); }
    MenuScript& exit() { return click(menu_item(6)); }
    // On the big map: territory t chosen for an attack with every unit the list
    // takes (the All row), and the mission started.
    MenuScript& attack(int t) {
        return move(BIGMAP_RESTING).click(bigmap_territory(t)).click(BIGMAP_ALL_ROW).click(BIGMAP_START);
    }
    // From any strategic screen: the options (F10), Back, and Yes to the question:
    // the campaign is left for the main menu.
    MenuScript& back_to_menu() {
        move(STRATEGIC_CORNER).key("F10").wait(SCREEN_CHANGE_MS).click(OPTIONS_BACK).wait(QUESTION_READY_MS);
        return key("Y");
    }
    MenuScript& alt_x() {
        line("key down LALT");
        key("X");
        line("key up LALT");
        return *this;
    }

  private:
    int now_;
    std::string text_;
};

} // namespace tvtest
