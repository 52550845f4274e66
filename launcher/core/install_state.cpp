/*
 * Finds the install directory in the registry and tests whether the game's files can be read
 * there. The reader hands back the open key together with the directory, and the test appends file
 * names straight to that directory, so it relies on the trailing backslash the reader adds.
 * Storing writes the same value under the same key.
 */
#include "launcher/core/install_state.h"

#include "launcher/core/files.h"
#include "launcher/core/winpath.h"

#include <cstring>

bool launcher_read_install_dir(HostRegKey* key, std::string& dir) {
    *key = 0;
    if (host_reg_open_key(HOST_HKEY_LOCAL_MACHINE, LAUNCHER_KEY, key) != HOST_ERROR_SUCCESS) {
        *key = 0;
        return false;
    }
    uint8_t data[LAUNCHER_VALUE_ROOM];
    uint32_t size = sizeof data, type = HOST_REG_NONE;
    if (host_reg_query_value(*key, LAUNCHER_VALUE, &type, data, &size) != HOST_ERROR_SUCCESS ||
        type != HOST_REG_SZ)
        return false;
    // The text ends at its terminating zero, or with the value's bytes.
    const char* text = reinterpret_cast<const char*>(data);
    dir.assign(text, strnlen(text, size));
    // An empty value comes out as a lone backslash and still counts as read.
    dir = launcher_path_with_slash(dir);
    return true;
}

bool launcher_is_installed_in(const std::string& dir) {
    return launcher_file_readable(dir + "tarnvale.cd") && launcher_file_readable(dir + "data\\files.lst");
}

bool launcher_installed(std::string* dir) {
    HostRegKey key = 0;
    std::string d;
    bool yes = launcher_read_install_dir(&key, d) && launcher_is_installed_in(d);
    // The key is tested, not the result: it is also open when the value was missing or of another
    // type.
    if (key) host_reg_close_key(key);
    if (yes && dir) *dir = d;
    return yes;
}

void launcher_store_install_dir(const std::string& dir) {
    HostRegKey key = 0;
    if (host_reg_create_key(HOST_HKEY_LOCAL_MACHINE, LAUNCHER_KEY, &key) != HOST_ERROR_SUCCESS) return;
    // The terminating zero becomes part of the string, so size() counts it among the stored bytes.
    std::string bytes = dir + '\0';
    host_reg_set_value(key, LAUNCHER_VALUE, HOST_REG_SZ, reinterpret_cast<const uint8_t*>(bytes.data()),
                       uint32_t(bytes.size()));
    host_reg_close_key(key);
}
