// The launcher's settings store in place of the Windows registry: the keys below
// HKEY_LOCAL_MACHINE in one file of the user's configuration directory. The
// calls keep the Windows results the launcher's code expects: an absent key
// fails to open, a value is read with its type, a too small buffer answers
// "more data" with the size it needs, a key with subkeys is not deleted.
//
// The file is text, one line a key or a value, written whole to a temporary file
// and renamed over the old one:
//   # comment
//   key Software\Ferrowyn\Tarnvale
//   value TYPE HEXBYTES NAME      (a value of the key above it; NAME is the rest of the line)
// Key names compare without regard to case, as the registry's do.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using HostRegKey = int32_t; // an open key; 0 is never a valid handle
inline constexpr HostRegKey HOST_HKEY_LOCAL_MACHINE = -1;

enum : int32_t {
    HOST_ERROR_SUCCESS = 0,
    HOST_ERROR_FILE_NOT_FOUND = 2,
    HOST_ERROR_ACCESS_DENIED = 5,
    HOST_ERROR_INVALID_HANDLE = 6,
    HOST_ERROR_INVALID_PARAMETER = 87,
    HOST_ERROR_MORE_DATA = 234,
    HOST_ERROR_KEY_DELETED = 1018,
};
enum : uint32_t {
    HOST_REG_NONE = 0,
    HOST_REG_SZ = 1,
    HOST_REG_EXPAND_SZ = 2,
    HOST_REG_BINARY = 3,
    HOST_REG_DWORD = 4,
};
enum {
    HOST_REG_MAX_OPEN = 16,      // keys open at once
    HOST_REG_MAX_ENTRIES = 256,  // keys and values in the store
    HOST_REG_MAX_NAME = 255,     // characters of a key component or a value name
    HOST_REG_MAX_DATA = 65536,   // bytes of one value
    HOST_REG_MAX_FILE = 1 << 22, // bytes of the store file
};

// The store's file: $XDG_CONFIG_HOME/tarnvale/registry (default ~/.config).
std::string host_reg_default_store();
void host_reg_set_store(const std::string& host_file);
const std::string& host_reg_store();

int32_t host_reg_open_key(HostRegKey parent, const char* subkey, HostRegKey* out);
// Opens the key, making it and every missing key above it.
int32_t host_reg_create_key(HostRegKey parent, const char* subkey, HostRegKey* out);
// type, data and size may be null as with the registry; *size holds the room
// in data on entry and the value's byte count on return.
int32_t host_reg_query_value(HostRegKey key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size);
int32_t host_reg_set_value(HostRegKey key, const char* name, uint32_t type, const uint8_t* data,
                           uint32_t size);
// Deletes the subkey with its values; a subkey that has subkeys of its own stays.
int32_t host_reg_delete_key(HostRegKey parent, const char* subkey);
int32_t host_reg_close_key(HostRegKey key);
// Closes every key (tests).
void host_reg_close_all();

// The store as it is read from its file.
struct HostRegValue {
    std::string name; // "" is the key's default value
    uint32_t type;
    std::string data;
};
struct HostRegEntry {
    std::string path; // "Software\Ferrowyn", as it was created
    std::vector<HostRegValue> values;
};
struct HostRegStore {
    std::vector<HostRegEntry> keys; // every key above a key is a key too
};
// False for a text that is not a store (a damaged file counts as an empty store).
bool host_reg_parse_store(const std::string& text, HostRegStore& out);
std::string host_reg_format_store(const HostRegStore& store);
