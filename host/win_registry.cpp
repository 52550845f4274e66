/*
 * Keeps a tree of named keys and typed values in one text file and hands out small numbers as
 * handles to its keys. A call on a key turns the handle into a path, loads the whole file into a
 * fresh copy and works on that; a call that changes something writes the whole copy back. The
 * store's contents are not held between calls: what is shared is the file's path and the table of
 * open handles, which holds paths rather than pointers. A handle can therefore outlive its key,
 * and value calls then answer HOST_ERROR_KEY_DELETED.
 */
#include "host/win_registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_store_file;
// Kept apart from the path, so that even an empty path counts as a choice and is not replaced by
// the default.
bool g_store_chosen = false;

// Slot i of the table answers to handle i + 1, which keeps 0 from ever naming a key.
struct OpenKey {
    bool used = false;
    std::string path;
};
OpenKey g_open[HOST_REG_MAX_OPEN];

// Only a to z are folded, whatever the locale; bytes outside ASCII must match exactly.
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// The store has one line per key or value, so a line break inside a name would break the format.
// The unsigned loop variable lets bytes above 127 pass. An empty name passes too, since it means
// the default value.
bool printable_name(const std::string& s) {
    if (s.size() > HOST_REG_MAX_NAME) return false;
    for (unsigned char c : s)
        if (c < 32 || c == 127) return false;
    return true;
}

// A key path of one or more components: no empty component, none too long.
bool valid_path(const std::string& path) {
    // The empty path is the root, which the open and create calls accept; the parser refuses it by
    // its own test.
    if (path.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t cut = path.find('\\', start);
        std::string part = path.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        // A leading, doubled or trailing backslash gives an empty part: for "A\" the second round
        // starts at the end of the string, gets "" and fails.
        if (part.empty() || !printable_name(part)) return false;
        if (cut == std::string::npos) return true;
        start = cut + 1;
    }
}

// A null or empty subkey means the parent itself. The root's path is empty, so its children get no
// leading backslash.
std::string join(const std::string& parent, const char* subkey) {
    std::string sub = subkey ? subkey : "";
    if (parent.empty()) return sub;
    if (sub.empty()) return parent;
    return parent + "\\" + sub;
}

// A top-level key gives the empty path, which is what ends the recursion in add_key_with_parents.
std::string parent_of(const std::string& path) {
    size_t cut = path.rfind('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The result points into s.keys, so it holds only until a key is added or removed.
HostRegEntry* find_key(HostRegStore& s, const std::string& path) {
    for (HostRegEntry& k : s.keys)
        if (same_name(k.path, path)) return &k;
    return nullptr;
}

// The backslash test keeps "Soft\AB" from counting as below "Soft\A". Descendants of any depth
// match.
bool is_below(const std::string& path, const std::string& ancestor) {
    return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
           same_name(path.substr(0, ancestor.size()), ancestor);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The recursion adds the outermost missing key first, so a parent stands before its child. If the
// limit stops it midway, the parents already added stay in s; callers then give up that copy
// without saving it.
bool add_key_with_parents(HostRegStore& s, const std::string& path) {
    if (path.empty() || find_key(s, path)) return true;
    if (!add_key_with_parents(s, parent_of(path))) return false;
    if (s.keys.size() >= HOST_REG_MAX_ENTRIES) return false;
    s.keys.push_back({path, {}});
    return true;
}

// Returns true on every path, with an empty store for a missing or damaged file, so callers do not
// look at the result.
bool load(HostRegStore& s) {
    s.keys.clear();
    FILE* f = std::fopen(host_reg_store().c_str(), "rb");
    if (!f) return true; // no store yet: no keys
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        // Stops at the first buffer past the limit, so a huge file is not read whole; the size
        // test below then rejects the text.
        if (text.size() > HOST_REG_MAX_FILE) break;
    }
    std::fclose(f);
    // A damaged store holds no keys; the next write replaces it with a sound one.
    if (text.size() > HOST_REG_MAX_FILE || !host_reg_parse_store(text, s)) s.keys.clear();
    return true;
}

bool make_parent_dirs(const std::string& file) {
    // Starting at 1 skips the leading slash. For "/a/b/registry" this makes "/a" and "/a/b"; the
    // part after the last slash is the file and is not made.
    for (size_t cut = file.find('/', 1); cut != std::string::npos; cut = file.find('/', cut + 1)) {
        std::string dir = file.substr(0, cut);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Written to a temporary file beside the store and renamed, so that a crash
// leaves the old store or the new one, never half of one.
bool save(const HostRegStore& s) {
    const std::string& file = host_reg_store();
    if (!make_parent_dirs(file)) return false;
    std::string tmp = file + ".tmp";
    std::string text = host_reg_format_store(s);
    // The temporary file sits in the same directory because rename cannot cross file systems.
    // O_TRUNC drops whatever an interrupted save left there.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    // The data must reach the disk before the rename gives it the store's name. With ok on the
    // right of &&, fsync and close still run after a failed write, so the descriptor is released.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// The path of an open key or of the predefined root; false for a bad handle.
bool path_of(HostRegKey key, std::string& path) {
    // The root is a fixed handle that takes no slot in the table.
    if (key == HOST_HKEY_LOCAL_MACHINE) {
        path.clear();
        return true;
    }
    // The range test must come first, as it guards the index key - 1.
    if (key < 1 || key > HOST_REG_MAX_OPEN || !g_open[key - 1].used) return false;
    path = g_open[key - 1].path;
    return true;
}

// Takes the lowest free slot, so a closed handle's number is used again. Opening one key twice
// gives two independent handles. With every slot taken, *out is left alone.
int32_t new_handle(const std::string& path, HostRegKey* out) {
    for (int i = 0; i < HOST_REG_MAX_OPEN; ++i) {
        if (!g_open[i].used) {
            g_open[i].used = true;
            g_open[i].path = path;
            *out = i + 1;
            return HOST_ERROR_SUCCESS;
        }
    }
    return HOST_ERROR_ACCESS_DENIED;
}

} // namespace

// A value line belongs to the latest key line above it. The first malformed line ends the parse
// with false and leaves out partly filled, which is why load clears it.
bool host_reg_parse_store(const std::string& text, HostRegStore& out) {
    out.keys.clear();
    size_t pos = 0;
    HostRegEntry* current = nullptr;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // For a last line without a line break this is one past the size, which ends the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("key ", 0) == 0) {
            std::string path = line.substr(4);
            if (path.empty() || !valid_path(path) || !add_key_with_parents(out, path)) return false;
            // Looked up only after the add, because growing the vector may move the entries. A
            // repeated key line selects the existing key again.
            current = find_key(out, path);
            continue;
        }
        if (line.rfind("value ", 0) != 0 || !current) return false;
        // value TYPE HEX [NAME]
        size_t a = 6, b = line.find(' ', a);
        // Ten characters are enough for 4294967295, the largest 32-bit type.
        if (b == std::string::npos || b == a || b - a > 10) return false;
        char* stop = nullptr;
        std::string type_text = line.substr(a, b - a);
        unsigned long type = std::strtoul(type_text.c_str(), &stop, 10);
        // strtoul would accept leading blanks or a sign, so the first character must be a digit.
        if (*stop || type_text[0] < '0' || type_text[0] > '9' || type > 0xFFFFFFFFul) return false;
        // In "value 1 4142 My Name", b is 7 and c is 12, giving the hex "4142" (bytes 0x41 0x42)
        // and the name "My Name", spaces included.
        size_t c = line.find(' ', b + 1);
        std::string hex = line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
        std::string name = c == std::string::npos ? std::string() : line.substr(c + 1);
        if (hex == "-") hex.clear();
        if (hex.size() % 2 || hex.size() > size_t(2) * HOST_REG_MAX_DATA || !printable_name(name))
            return false;
        HostRegValue v{name, uint32_t(type), {}};
        for (size_t i = 0; i < hex.size(); i += 2) {
            int hi = hex_digit(hex[i]), lo = hex_digit(hex[i + 1]);
            if (hi < 0 || lo < 0) return false;
            v.data.push_back(char(hi * 16 + lo));
        }
        // Names that differ only in case are duplicates and make the whole text invalid;
        // host_reg_set_value replaces such a value instead of adding one.
        for (const HostRegValue& old : current->values)
            if (same_name(old.name, name)) return false;
        size_t entries = out.keys.size();
        for (const HostRegEntry& k : out.keys) entries += k.values.size();
        if (entries >= HOST_REG_MAX_ENTRIES) return false;
        // This grows only the key's own list, so current stays valid.
        current->values.push_back(v);
    }
    return true;
}

// Writes what host_reg_parse_store reads back. Data goes out as hex, so zero bytes and line breaks
// survive; names are written as they are, which works because both ways into the store demand
// printable ones.
std::string host_reg_format_store(const HostRegStore& store) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "# Tarnvale settings (the keys below HKEY_LOCAL_MACHINE); written by the launcher\n";
    for (const HostRegEntry& k : store.keys) {
        out += "key " + k.path + "\n";
        for (const HostRegValue& v : k.values) {
            // The readable copy ends at the first zero byte, while the value line keeps every
            // byte. The parser skips the copy, so editing it changes nothing.
            if (v.type == HOST_REG_SZ) {
                // A readable copy of the text for whoever opens the file; its
                // control bytes shown as '?' so that it stays one line.
                std::string shown = v.data.c_str();
                for (char& ch : shown)
                    if ((unsigned char)ch < 32 || ch == 127) ch = '?';
                out += "# " + (v.name.empty() ? "(default)" : v.name) + " = \"" + shown + "\"\n";
            }
            out += "value " + std::to_string(v.type) + " ";
            // The dash holds the place of empty data, so that a name after it is not taken for the
            // hex.
            if (v.data.empty()) out += "-";
            // Unsigned, so that ch >> 4 stays within 0 to 15 for bytes above 127.
            for (unsigned char ch : v.data) {
                out += digits[ch >> 4];
                out += digits[ch & 15];
            }
            if (!v.name.empty()) out += " " + v.name;
            out += "\n";
        }
    }
    return out;
}

std::string host_reg_default_store() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string dir;
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask. With no HOME either, the store
    // lies below the current directory.
    if (config && *config == '/')
        dir = config;
    else {
        const char* home = std::getenv("HOME");
        dir = std::string(home && *home ? home : ".") + "/.config";
    }
    return dir + "/tarnvale/registry";
}

// Takes effect at the next call, since each one loads the file anew. Handles already open keep
// their paths and are then looked up in the new store.
void host_reg_set_store(const std::string& host_file) {
    g_store_file = host_file;
    g_store_chosen = true;
}

const std::string& host_reg_store() {
    if (!g_store_chosen) host_reg_set_store(host_reg_default_store());
    return g_store_file;
}

int32_t host_reg_open_key(HostRegKey parent, const char* subkey, HostRegKey* out) {
    std::string base;
    if (!out) return HOST_ERROR_INVALID_PARAMETER;
    if (!path_of(parent, base)) return HOST_ERROR_INVALID_HANDLE;
    std::string path = join(base, subkey);
    if (!valid_path(path)) return HOST_ERROR_INVALID_PARAMETER;
    HostRegStore s;
    load(s);
    // The root needs no entry in the store, so it opens even when no file exists.
    if (!path.empty()) {
        HostRegEntry* k = find_key(s, path);
        if (!k) return HOST_ERROR_FILE_NOT_FOUND;
        // Takes the spelling in the store, whatever case the caller used.
        path = k->path;
    }
    return new_handle(path, out);
}

int32_t host_reg_create_key(HostRegKey parent, const char* subkey, HostRegKey* out) {
    std::string base;
    if (!out) return HOST_ERROR_INVALID_PARAMETER;
    if (!path_of(parent, base)) return HOST_ERROR_INVALID_HANDLE;
    std::string path = join(base, subkey);
    if (!valid_path(path)) return HOST_ERROR_INVALID_PARAMETER;
    HostRegStore s;
    load(s);
    // An existing key is only opened, without writing the file.
    if (!path.empty() && !find_key(s, path)) {
        if (!add_key_with_parents(s, path) || !save(s)) return HOST_ERROR_ACCESS_DENIED;
    }
    // find_key cannot return null here: the key was either found or just added.
    if (!path.empty()) path = find_key(s, path)->path;
    return new_handle(path, out);
}

int32_t host_reg_query_value(HostRegKey key, const char* name, uint32_t* type, uint8_t* data,
                             uint32_t* size) {
    std::string path;
    if (!path_of(key, path)) return HOST_ERROR_INVALID_HANDLE;
    if (data && !size) return HOST_ERROR_INVALID_PARAMETER;
    HostRegStore s;
    load(s);
    HostRegEntry* k = path.empty() ? nullptr : find_key(s, path);
    if (!path.empty() && !k) return HOST_ERROR_KEY_DELETED;
    // The root holds no values, so any name asked of it is simply not found.
    if (!k) return HOST_ERROR_FILE_NOT_FOUND;
    std::string want = name ? name : "";
    for (const HostRegValue& v : k->values) {
        if (!same_name(v.name, want)) continue;
        if (type) *type = v.type;
        uint32_t n = uint32_t(v.data.size());
        // For a 10-byte value and *size 4, *size becomes 10 and nothing is copied, though *type is
        // already set. With null data the call just reports the size.
        if (data && *size < n) {
            *size = n;
            return HOST_ERROR_MORE_DATA;
        }
        if (data) std::memcpy(data, v.data.data(), n);
        if (size) *size = n;
        return HOST_ERROR_SUCCESS;
    }
    return HOST_ERROR_FILE_NOT_FOUND;
}

int32_t host_reg_set_value(HostRegKey key, const char* name, uint32_t type, const uint8_t* data,
                           uint32_t size) {
    std::string path;
    if (!path_of(key, path)) return HOST_ERROR_INVALID_HANDLE;
    std::string n = name ? name : "";
    // Zero bytes with null data is a valid, empty value.
    if ((size && !data) || size > HOST_REG_MAX_DATA || !printable_name(n))
        return HOST_ERROR_INVALID_PARAMETER;
    if (path.empty()) return HOST_ERROR_ACCESS_DENIED; // the root holds no values
    HostRegStore s;
    load(s);
    HostRegEntry* k = find_key(s, path);
    if (!k) return HOST_ERROR_KEY_DELETED;
    HostRegValue v{n, type, size ? std::string(reinterpret_cast<const char*>(data), size) : std::string()};
    bool replaced = false;
    for (HostRegValue& old : k->values) {
        if (same_name(old.name, n)) {
            // The first spelling of the name is kept; only type and data change.
            v.name = old.name;
            old = v;
            replaced = true;
        }
    }
    // The limit is tested only for a new value, so replacing one still works in a full store.
    if (!replaced) {
        size_t entries = s.keys.size();
        for (const HostRegEntry& e : s.keys) entries += e.values.size();
        if (entries >= HOST_REG_MAX_ENTRIES) return HOST_ERROR_ACCESS_DENIED;
        k->values.push_back(v);
    }
    return save(s) ? HOST_ERROR_SUCCESS : HOST_ERROR_ACCESS_DENIED;
}

int32_t host_reg_delete_key(HostRegKey parent, const char* subkey) {
    std::string base;
    if (!path_of(parent, base)) return HOST_ERROR_INVALID_HANDLE;
    // Without a subkey the path would be the parent's own, and the call would delete the key
    // behind the handle.
    if (!subkey || !*subkey) return HOST_ERROR_INVALID_PARAMETER;
    std::string path = join(base, subkey);
    if (!valid_path(path)) return HOST_ERROR_INVALID_PARAMETER;
    HostRegStore s;
    load(s);
    // The list's size stands for "not found". The scan runs over the whole list, and a subkey at
    // any depth ends the call before anything is erased.
    size_t at = s.keys.size();
    for (size_t i = 0; i < s.keys.size(); ++i) {
        if (same_name(s.keys[i].path, path))
            at = i;
        else if (is_below(s.keys[i].path, path))
            return HOST_ERROR_ACCESS_DENIED;
    }
    if (at == s.keys.size()) return HOST_ERROR_FILE_NOT_FOUND;
    s.keys.erase(s.keys.begin() + long(at));
    return save(s) ? HOST_ERROR_SUCCESS : HOST_ERROR_ACCESS_DENIED;
}

int32_t host_reg_close_key(HostRegKey key) {
    if (key == HOST_HKEY_LOCAL_MACHINE) return HOST_ERROR_SUCCESS;
    if (key < 1 || key > HOST_REG_MAX_OPEN || !g_open[key - 1].used) return HOST_ERROR_INVALID_HANDLE;
    // Clears the path and frees the slot; closing the same number again is an invalid handle until
    // new_handle gives it out anew.
    g_open[key - 1] = OpenKey{};
    return HOST_ERROR_SUCCESS;
}

void host_reg_close_all() {
    for (OpenKey& k : g_open) k = OpenKey{};
}
