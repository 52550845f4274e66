// The launcher's tests: a small CD tree, an empty drive C:, a settings store, the
// user's desktop and menu folders, all in one temporary directory, and the fake
// program standing in for the installer, the game and the sound set-up.
#pragma once
#include "host/win_registry.h"
#include "launcher/core/app.h"
#include "launcher/core/dialog.h"
#include "launcher/core/install_state.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace ltest {

inline const std::string FAKE = TV_LAUNCHER_FAKE;

// An icon file of one 32-bit image, size x size: opaque red, its top-left pixel clear.
inline std::string test_icon(int size = 2) {
    std::string o;
    auto p16 = [&](uint32_t v) {
        o += char(v & 0xFF);
        o += char(v >> 8);
    };
    auto p32 = [&](uint32_t v) {
        p16(v & 0xFFFF);
        p16(v >> 16);
    };
    uint32_t n = uint32_t(size), mask = ((n + 31) / 32) * 4, image = 40 + n * n * 4 + mask * n;
    p16(0), p16(1), p16(1);
    o += char(n), o += char(n), o += '\0', o += '\0';
    p16(1), p16(32), p32(image), p32(22);
    p32(40), p32(n), p32(n * 2), p16(1), p16(32);
    for (int i = 0; i < 6; ++i) p32(0);
    for (uint32_t y = 0; y < n; ++y) // bottom-up rows: the last row written is the top one
        for (uint32_t x = 0; x < n; ++x) {
            bool clear = x == 0 && y == n - 1;
            o += '\0', o += '\0', o += char(0xFF), o += char(clear ? 0 : 0xFF);
        }
    o += std::string(mask * n, '\0');
    return o;
}

struct Env {
    tvtest::TempDir root;
    std::string cd, c, store, desktop, data, log;
    LauncherOptions options;

    Env() {
        cd = root.file("cd");
        c = root.file("c");
        store = root.file("config/tarnvale/registry");
        desktop = root.file("desktop");
        data = root.file("data");
        log = root.file("log.txt");
        root.write("cd/INSTALL.EXE", "installer stand-in");
        root.write("cd/TARNVALE.EXE", "game stand-in");
        root.write("cd/TARNVALE.ICO", test_icon());
        root.write("cd/DATA/COMMON.FS", "archive");
        root.write("cd/DRIVERS/SETSOUND.EXE", "sound set-up stand-in");
        std::filesystem::create_directories(c);
        std::filesystem::create_directories(desktop);
        ::setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", root.file("config").c_str(), 1);
        ::setenv("TV_FAKE_LOG", log.c_str(), 1);
        ::unsetenv("TV_FAKE_TARGET");
        host_reg_close_all();
        configure("install");
    }
    ~Env() {
        host_reg_close_all();
        dos_unmap_all();
    }

    // The launcher's options with the installer in the given role.
    void configure(const std::string& installer_role) {
        std::vector<std::string> args = {"--headless", "--cd-dir", cd, "--c-dir", c, "--store", store};
        for (const char* name : {"INSTALL.EXE", "TARNVALE.EXE", "SETSOUND.EXE"}) {
            std::string role = std::string(name) == "INSTALL.EXE"    ? installer_role
                               : std::string(name) == "TARNVALE.EXE" ? "game"
                                                                     : "setup";
            args.insert(args.end(), {"--program", std::string(name) + "=" + FAKE, "--program-options",
                                     std::string(name) + "=--fake-role=" + role});
        }
        std::string error;
        ASSERT_TRUE(launcher_parse_options(args, options, error)) << error;
        ASSERT_TRUE(launcher_apply_options(options, error)) << error;
    }

    // The lines the fake program wrote, one a start.
    std::vector<std::string> starts() const {
        std::vector<std::string> out;
        std::istringstream in(root.read("log.txt"));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    // The stored install directory with its type and byte count; "" when absent.
    std::string stored(uint32_t* type = nullptr, uint32_t* size = nullptr) const {
        HostRegKey key = 0;
        if (host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, LAUNCHER_KEY, &key) != HOST_ERROR_SUCCESS) return "";
        uint8_t data[2048];
        uint32_t n = sizeof data, t = 0;
        int32_t r = host_reg_query_value(key, LAUNCHER_VALUE, &t, data, &n);
        host_reg_close_key(key);
        if (r != HOST_ERROR_SUCCESS) return "";
        if (type) *type = t;
        if (size) *size = n;
        return std::string(reinterpret_cast<char*>(data), n);
    }
    bool key_exists(const char* path) const {
        HostRegKey key = 0;
        if (host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, path, &key) != HOST_ERROR_SUCCESS) return false;
        host_reg_close_key(key);
        return true;
    }

    std::string menu() const { return data + "/applications/Demos/Tarnvale"; }
};

// The buttons' enabled flags in screen order INSTALL, SETUP, RUN, UNINSTALL, EXIT.
inline std::string enabled(LauncherDialog& dlg) {
    std::string s;
    for (int id :
         {LAUNCHER_ID_INSTALL, LAUNCHER_ID_SETUP, LAUNCHER_IDOK, LAUNCHER_ID_UNINSTALL, LAUNCHER_IDCANCEL})
        s += launcher_dlg_button(dlg, id)->enabled ? '1' : '0';
    return s;
}

} // namespace ltest
