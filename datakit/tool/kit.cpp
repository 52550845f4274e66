/*
 * Reads the tools' source files, and builds and lists two container images, the archive and the
 * unit library. The add functions turn files into a sorted map of stored bytes and origins,
 * packing on the way. The image functions lay that map out as one string, a little-endian
 * directory with the data behind it, and the directory functions take such a string apart and
 * check its bounds. The map is all that passes between adding and laying out, so the order of
 * adding does not change the image.
 */
#include "datakit/tool/kit.h"

#include "platform/archive.h"
#include "platform/lzw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace kit {

// An empty file gives an empty string. The bad() test comes after the copy because the iterators
// simply stop at a failed read, which would otherwise pass a shortened file off as whole.
std::string read_file(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw Error(path.string() + ": cannot be read");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw Error(path.string() + ": read error");
    return s;
}

// The first line that is neither blank nor a comment is the header. Cells are cut at each comma,
// with no quoting. A short row lacks the later keys and a long one loses its extra cells: under
// "a,b,c" the line "1,2" gives only a and b.
std::vector<CsvRow> read_csv_rows(const fs::path& path) {
    std::ifstream f(path);
    if (!f) throw Error("cannot read " + path.string());
    std::string line;
    std::vector<std::string> head;
    std::vector<CsvRow> out;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream s(line);
        std::string cell;
        while (std::getline(s, cell, ',')) cells.push_back(cell);
        if (head.empty()) {
            head = cells;
            continue;
        }
        CsvRow& row = out.emplace_back();
        for (size_t i = 0; i < head.size() && i < cells.size(); ++i) row[head[i]] = cells[i];
    }
    return out;
}

std::vector<SourceLine> source_lines(const std::string& text) {
    std::vector<SourceLine> out;
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        SourceLine l;
        l.number = n;
        l.rest.str(line);
        // Reading the key leaves rest placed just after it, and fails on a line with no word,
        // which drops that line.
        if (l.rest >> l.key) out.push_back(std::move(l));
    }
    return out;
}

// The target is untouched until the rename, so a failed write leaves the old file whole. The
// process number in the temporary name keeps two runs apart.
void write_file_atomic(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) throw Error(tmp.string() + ": cannot be created");
        f.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so a full disk may show in the stream's state only now;
        // without this test a cut-off file could be renamed into place.
        f.close();
        if (!f) {
            fs::remove(tmp, ec);
            throw Error(path.string() + ": write error");
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw Error(path.string() + ": cannot be replaced");
    }
}

static bool dos_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("_-!#$%&'()@^{}~", c);
}

std::string dos_name(const std::string& name) {
    std::string up = name;
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    size_t dot = up.find('.');
    std::string base = up.substr(0, dot), ext = dot == std::string::npos ? "" : up.substr(dot + 1);
    // No dot at all is allowed, but a dot with nothing after it is refused. MSG0015 and
    // FONT_001.FNT pass; A.B.C fails because what follows the first dot holds another.
    bool ok = !base.empty() && base.size() <= 8 && ext.size() <= 3 && ext.find('.') == std::string::npos &&
              !(dot != std::string::npos && ext.empty());
    for (char c : base + ext) ok = ok && dos_char(c);
    if (!ok) throw Error("'" + name + "' is not an 8.3 name (at most 8 characters, a dot and 3 more)");
    return up;
}

bool ends_with_lz(const std::string& name) {
    return name.size() >= 3 && name.compare(name.size() - 3, 3, ".LZ") == 0;
}

std::string lzw_pack_bytes(const std::string& plain) {
    std::string out(lzw_pack_bound(uint32_t(plain.size())), '\0');
    int32_t n = lzw_pack(plain.data(), out.data(), uint32_t(plain.size()), uint32_t(out.size()));
    if (n < 0) throw Error("packing failed");
    out.resize(size_t(n));
    return out;
}

std::string lzw_unpack_bytes(const std::string& block, const std::string& what) {
    // The unpacked size is not stored: grow the buffer until the block fits.
    size_t cap = block.size() * 4 + 4096;
    for (;;) {
        std::string out(cap, '\0');
        int32_t n = lzw_unpack(block.data(), uint32_t(block.size()), out.data(), uint32_t(cap));
        if (n >= 0) {
            out.resize(size_t(n));
            return out;
        }
        // Only a full output buffer earns another try. A 1000-byte block starts with 8096 bytes
        // and goes on to 32384. Growing only from below 0x40000000 keeps the next size under 4 GB,
        // so it fits 32 bits.
        if (n != LZW_ERROR_OUTPUT || cap >= 0x40000000) throw Error(what + ": not a valid LZW block");
        cap *= 4;
    }
}

void add_fs_entry(FsEntries& entries, const std::string& name, const fs::path& source) {
    std::string entry = dos_name(name);
    auto it = entries.find(entry);
    // The key is the upper-cased name, so a.fnt and A.FNT collide here instead of one silently
    // replacing the other.
    if (it != entries.end())
        throw Error("entry " + entry + " comes from both " + it->second.origin + " and " + source.string());
    std::string bytes = read_file(source);
    if (ends_with_lz(entry)) bytes = lzw_pack_bytes(bytes);
    entries[entry] = {bytes, source.string()};
}

static std::vector<fs::path> visible_children(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string()[0] != '.') out.push_back(e.path());
    if (ec) throw Error(dir.string() + ": cannot be listed");
    // The file system lists in no fixed order; sorting makes runs and their messages repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

void add_fs_folder(FsEntries& entries, const fs::path& dir) {
    for (const fs::path& p : visible_children(dir)) {
        if (!fs::is_regular_file(p)) throw Error(p.string() + ": only files can be archive entries");
        add_fs_entry(entries, p.filename().string(), p);
    }
}

std::string fs_image(const FsEntries& entries) {
    if (entries.size() > ARCHIVE_MAX_ENTRIES)
        throw Error("an archive holds at most " + std::to_string(ARCHIVE_MAX_ENTRIES) + " entries");
    std::string dir, data;
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
    };
    u32(dir, uint32_t(entries.size()));
    // A 4-byte count, then 21 bytes per entry: 13 of name, 4 of offset, 4 of size. Two entries of
    // 10 and 5 bytes give a directory of 46, so their data start at 46 and 56.
    uint64_t offset = 4 + 21 * uint64_t(entries.size());
    for (const auto& [name, src] : entries) {
        // dos_name allows at most 12 characters, so a zero byte is left to end the name in its
        // 13-byte field.
        char rec[13] = {};
        std::memcpy(rec, name.data(), name.size());
        dir.append(rec, 13);
        if (offset + data.size() + src.bytes.size() > 0x7FFFFFFF) throw Error("the archive would pass 2 GB");
        u32(dir, uint32_t(offset + data.size()));
        u32(dir, uint32_t(src.bytes.size()));
        data += src.bytes;
    }
    return dir + data;
}

// Least significant byte first, whatever the host's order. The caller must have checked that the
// four bytes exist.
static uint32_t get_u32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[at + size_t(i)]);
    return v;
}
static uint16_t get_u16(const std::string& s, size_t at) {
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

std::vector<FsListed> fs_directory(const std::string& image, const std::string& what) {
    if (image.size() < 4) throw Error(what + ": too short for an archive");
    uint32_t n = get_u32(image, 0);
    // The count is bounded before a record is read, in 64 bits so that the product cannot wrap.
    if (n > ARCHIVE_MAX_ENTRIES || 4 + 21 * uint64_t(n) > image.size())
        throw Error(what + ": the directory is broken (" + std::to_string(n) + " entries)");
    std::vector<FsListed> out;
    for (uint32_t i = 0; i < n; ++i) {
        size_t at = 4 + 21 * size_t(i);
        FsListed e{std::string(image.data() + at, strnlen(image.data() + at, 12)), get_u32(image, at + 13),
                   get_u32(image, at + 17)};
        // Summed in 64 bits, since two large 32-bit fields could wrap to a small end and pass.
        if (uint64_t(e.offset) + e.size > image.size())
            throw Error(what + ": entry " + e.name + " lies past the end");
        out.push_back(e);
    }
    return out;
}

void add_fsu_folder(FsuRecords& records, const fs::path& dir) {
    for (const fs::path& g : visible_children(dir)) {
        std::string group = g.filename().string();
        if (!fs::is_directory(g) || group.size() != 5)
            throw Error(g.string() + ": a unit library group is a folder with a 5-character name");
        for (char& c : group)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        for (const fs::path& item : visible_children(g)) {
            std::string stem = item.filename().string();
            stem = stem.substr(0, stem.find('.'));
            if (!fs::is_regular_file(item) || stem.size() != 3)
                throw Error(item.string() + ": a unit library item is a file with a 3-character name");
            for (char& c : stem)
                if (c >= 'a' && c <= 'z') c = char(c - 32);
            // Both parts are upper-cased and the extension is gone: tanks/abc.bin becomes
            // TANKSABC, and an abc.txt beside it is a duplicate.
            std::string key = group + stem;
            auto it = records.find(key);
            if (it != records.end())
                throw Error("record " + key + " comes from both " + it->second.origin + " and " +
                            item.string());
            std::string rec = lzw_pack_bytes(read_file(item));
            // The limit is on the packed size; it also keeps the length within the 16 bits
            // fsu_image stores.
            if (rec.size() > UNIT_RECORD_MAX)
                throw Error(item.string() + ": packed to " + std::to_string(rec.size()) +
                            " bytes, over the 4096 a unit record may hold");
            records[key] = {rec, item.string()};
        }
    }
}

std::string fsu_image(const FsuRecords& records) {
    std::map<std::string, std::vector<const std::pair<const std::string, FsSource>*>> groups;
    for (const auto& r : records) groups[r.first.substr(0, 5)].push_back(&r);
    // The header takes 8 bytes, a group 9 (5 of name, 4 of list offset), a list 2 plus 9 per item
    // (3 of name, 4 of offset, 2 of length). One group of two items takes 8 + 9 + 2 + 18 = 37,
    // where the first record begins.
    uint64_t length = 8 + 9 * uint64_t(groups.size());
    for (const auto& [g, items] : groups) {
        if (items.size() > 0xFFFF) throw Error("group " + g + " has more than 65535 items");
        length += 2 + 9 * uint64_t(items.size());
    }
    if (length >= UNIT_LIBRARY_DIRECTORY_MAX)
        throw Error("the unit library's directory would be " + std::to_string(length) +
                    " bytes, over 219999");
    std::string dir, lists, data;
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s += char(v);
        s += char(v >> 8);
    };
    u32(dir, uint32_t(length));
    u32(dir, uint32_t(groups.size()));
    uint32_t list_at = 8 + 9 * uint32_t(groups.size());
    for (const auto& [g, items] : groups) {
        dir += g;
        u32(dir, list_at + uint32_t(lists.size()));
        u16(lists, uint16_t(items.size()));
        for (const auto* r : items) {
            lists += r->first.substr(5, 3);
            if (length + data.size() > 0x7FFFFFFF) throw Error("the unit library would pass 2 GB");
            u32(lists, uint32_t(length + data.size()));
            u16(lists, uint16_t(r->second.bytes.size()));
            data += r->second.bytes;
        }
    }
    return dir + lists + data;
}

std::vector<FsuListed> fsu_directory(const std::string& image, const std::string& what) {
    if (image.size() < 8) throw Error(what + ": too short for a unit library");
    uint32_t length = get_u32(image, 0);
    // The length test comes first because the checker trusts the length it is given. The reads
    // below rely on the checker having passed the group and list offsets.
    if (length > image.size() ||
        !archive_check_unit_directory(reinterpret_cast<const uint8_t*>(image.data()), length))
        throw Error(what + ": the unit library's directory is broken");
    std::vector<FsuListed> out;
    uint32_t groups = get_u32(image, 4);
    for (uint32_t g = 0; g < groups; ++g) {
        size_t rec = 8 + 9 * size_t(g);
        uint32_t at = get_u32(image, rec + 5);
        uint16_t m = get_u16(image, at);
        for (uint16_t i = 0; i < m; ++i) {
            size_t it = at + 2 + 9 * size_t(i);
            FsuListed e{image.substr(rec, 5) + image.substr(it, 3), get_u32(image, it + 3),
                        get_u16(image, it + 7)};
            if (uint64_t(e.offset) + e.length > image.size())
                throw Error(what + ": record " + e.key + " lies past the end");
            out.push_back(e);
        }
    }
    return out;
}

} // namespace kit
