// What the main menu's and the options screen's tests share: the headless host on a
// game directory whose script runs long past every test's events (a screen that never
// returns is ended by the script's end), the card in mode 0x101 with a plain gamma,
// the tick routine and the injector on the timer with no input waiting, the small
// test font, the save folders made and no write fault armed; and a record of the
// samples the screen asks for.
#pragma once
#include "gamedata/saves/saves.h"
#include "host/dos_faults.h"
#include "host/host.h"
#include "host/timer.h"
#include "host/vesa.h"
#include "platform/archive.h"
#include "platform/keyboard.h"
#include "platform/palette.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/tick.h"
#include "platform/ui_services.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/ui_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace slottest {

// The samples asked for since the last clear, in order; none is played.
inline std::vector<int32_t>& samples() {
    static std::vector<int32_t> s;
    return s;
}
inline const char* record_sample(int32_t n) {
    samples().push_back(n);
    return "";
}

// Starts the host on dir (its archives written before) with texts as the text source.
// Call it under ASSERT_NO_FATAL_FAILURE.
inline void start_host(tvtest::TempDir& dir, const UiTextSource* texts) {
    dir.write("script.txt", "wait 60000\n");
    HostOptions o = tvtest::headless_options(dir.path());
    o.script = dir.file("script.txt");
    host_stop();
    std::string error;
    ASSERT_TRUE(host_start(o, error)) << error;
    host_vesa_configure(HostVesaCard{});
    screen_reset_state();
    ASSERT_TRUE(tvtest::enter_mode(0x101));
    archive_close_current();
    palette_set_identity_gamma();
    uitest::start_scripted_input();
    key_reset_for_tests();
    uitest::load_test_font();
    ui_set_text_source(texts);
    samples().clear();
    save_create_directories();
    dos_faults_disarm();
}

inline void stop_host() {
    dos_faults_disarm();
    ui_set_text_source(nullptr);
    archive_close_current();
    uitest::stop_scripted_input();
    host_stop();
}

} // namespace slottest
