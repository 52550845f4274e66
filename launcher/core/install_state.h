// The launcher's one piece of state: the install directory, kept as the value
// "dir" (REG_SZ, without a trailing '\') of the key
// HKEY_LOCAL_MACHINE\Software\Ferrowyn\Tarnvale, and the test of whether the
// game counts as installed there.
#pragma once
#include "host/win_registry.h"

#include <string>

inline constexpr const char* LAUNCHER_KEY = "Software\\Ferrowyn\\Tarnvale";
inline constexpr const char* LAUNCHER_MAKER_KEY = "Software\\Ferrowyn";
inline constexpr const char* LAUNCHER_SUBKEY = "Tarnvale";
inline constexpr const char* LAUNCHER_VALUE = "dir";
enum { LAUNCHER_VALUE_ROOM = 1024 }; // the bytes the value is read into

// Opens the key and reads "dir": true when it reads as REG_SZ; dir then ends in
// '\'. *key is the open key (0 when it did not open); the caller closes it at the
// end of its command.
bool launcher_read_install_dir(HostRegKey* key, std::string& dir);

// True when dir (ending in '\') holds TARNVALE.CD and DATA\FILES.LST, each of
// which can be opened for reading.
bool launcher_is_installed_in(const std::string& dir);

// The install state: the value counts and the game is installed there.
bool launcher_installed(std::string* dir = nullptr);

// Stores the install directory (without a trailing '\') as the value.
void launcher_store_install_dir(const std::string& dir);
