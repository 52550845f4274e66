/*
 * Runs the map loader against a throwaway drive C: and turns what it leaves in its globals back
 * into named map layers. LoaderHost makes the directory and starts a headless host over it;
 * archives and files are then copied in, and the caller has a map loaded. loaded_layers reads the
 * loader's global tables, so it must be called with the bytes of the map loaded last, before
 * another load replaces them. Those tables hold indices and pointers, not names, so file_names
 * walks the same bytes again to supply the names.
 */
#include "datakit/tool/map_loader_env.h"

#include "datakit/tool/kit.h"
#include "host/host.h"
#include "platform/archive.h"
#include "platform/sound_pos.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace mapenv {

namespace {

// Gives 0 when the four bytes would pass the end of the data, so a count read there makes its loop
// run zero times.
uint32_t u32_at(const std::string& b, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}

// A name that fills the whole MAP_NAME_LENGTH field has no NUL; find then gives npos and the full
// field is kept.
std::string name_at(const std::string& b, size_t at) {
    std::string n = b.substr(at, MAP_NAME_LENGTH);
    return n.substr(0, n.find('\0'));
}

// The name lists of a map file the loader accepted.
struct FileNames {
    std::vector<std::string> tiles, objects, anims, slots, env;
};

// Walks the sections in file order with one running offset. Each section's start depends on the
// sizes of those before it, so a step left out or changed shifts everything read after it. The
// walk does not check the layout, which is why the file must be one the loader accepted.
FileNames file_names(const std::string& b) {
    FileNames f;
    uint32_t t = u32_at(b, 4);
    uint32_t w = uint8_t(b[9]) | uint8_t(b[10]) << 8, h = uint8_t(b[11]) | uint8_t(b[12]) << 8;
    size_t at = MAP_HEADER_SIZE;
    for (uint32_t i = 0; i < t; ++i, at += MAP_NAME_LENGTH) f.tiles.push_back(name_at(b, at));
    // Skips the tile layer, two bytes per cell; the object layer below has the same size.
    at += 2 * w * h;
    uint32_t n = u32_at(b, at);
    at += 4;
    for (uint32_t i = 0; i < n; ++i, at += MAP_NAME_LENGTH) f.objects.push_back(name_at(b, at));
    at += 2 * w * h;
    uint32_t a = u32_at(b, at);
    at += 4;
    for (uint32_t i = 0; i < a; ++i, at += MAP_NAME_LENGTH) f.anims.push_back(name_at(b, at));
    // The placement count and its records are there only when the name list is not empty; with no
    // names the next section follows directly. The slot pictures below keep the same rule.
    if (a) at += 4 + sizeof(MapCellAnimPlacement) * u32_at(b, at);
    uint32_t p = u32_at(b, at);
    at += 4;
    for (uint32_t i = 0; i < p; ++i, at += MAP_NAME_LENGTH) f.slots.push_back(name_at(b, at));
    if (p) at += 4 + sizeof(MapSlotPlacement) * u32_at(b, at);
    at += 4 + 2 * u32_at(b, at); // entry cells
    at += 4 + 2 * u32_at(b, at); // start squares
    uint32_t e = u32_at(b, at);
    at += 4;
    for (uint32_t i = 0; i < e; ++i) {
        // Unlike the fixed-width names above, these are NUL-terminated strings of varying length,
        // so the offset moves by the length plus the terminator.
        std::string s = b.c_str() + at;
        f.env.push_back(s);
        at += s.size() + 1;
    }
    return f;
}

} // namespace

// Without cd_dir only drive C: is mounted. A failure to make the directory or start the host
// throws kit::Error.
LoaderHost::LoaderHost(const std::string& cd_dir) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/tvkit-map-XXXXXX";
    const char* p = ::mkdtemp(tmpl);
    if (!p) throw kit::Error("no temporary directory");
    dir_ = p;
    kit::fs::create_directories(kit::fs::path(dir_) / "DATA");
    HostOptions o;
    o.headless = true;
    o.virtual_clock = true;
    o.drives.push_back({'C', dir_});
    if (!cd_dir.empty()) o.drives.push_back({o.cd_letter, cd_dir});
    // Host and archive state is reached through free functions, not held by this object, so a host
    // still running is stopped before the new drives are given.
    host_stop();
    std::string error;
    if (!host_start(o, error)) throw kit::Error("host: " + error);
    archive_close_current();
    archive_set_cd_letter(o.cd_letter);
}

// The archive is closed and the host stopped before their files are deleted. The error_code form
// of remove_all reports failure without throwing, as a destructor needs.
LoaderHost::~LoaderHost() {
    archive_close_current();
    host_stop();
    std::error_code ec;
    kit::fs::remove_all(dir_, ec);
}

// Closes the current archive after the write, so that later reads do not go on with a file that
// has just been replaced.
void LoaderHost::write_archive(const std::string& name, const std::map<std::string, std::string>& entries) {
    kit::FsEntries fs;
    for (const auto& [n, bytes] : entries) fs[n] = {bytes, n};
    kit::write_file_atomic(kit::fs::path(dir_) / "DATA" / (name + ".FS"), kit::fs_image(fs));
    archive_close_current();
}

void LoaderHost::copy_archive(const std::string& name, const std::string& path) {
    kit::write_file_atomic(kit::fs::path(dir_) / "DATA" / (name + ".FS"), kit::read_file(path));
    archive_close_current();
}

void LoaderHost::copy_file(const std::string& to, const std::string& path) {
    kit::write_file_atomic(kit::fs::path(dir_) / to, kit::read_file(path));
}

// An absent log file gives an empty string, the same as a log with nothing in it.
std::string LoaderHost::error_log() const {
    kit::fs::path p = kit::fs::path(dir_) / "TARNVALE.ERR";
    return kit::fs::exists(p) ? kit::read_file(p) : "";
}

// Cells are numbered row by row, row * width + col. A name index outside the file's lists gives a
// visible mark such as "?" instead of failing.
mapsrc::MapLayers loaded_layers(const std::string& file_bytes) {
    FileNames names = file_names(file_bytes);
    mapsrc::MapLayers m;
    m.width = map_width;
    m.height = map_height;
    m.terrain_set = map_graphics_archive;
    const int cells = m.width * m.height;
    // -2 marks a corner that no cell has set yet; those still unset after the cell loop become -1.
    m.corners.assign(size_t((m.height + 2) * (m.width + 1)), -2);
    m.terrain.assign(size_t(cells), '?');
    m.objects.assign(size_t(cells), {});
    m.bridge_tiles.assign(size_t(cells), "");
    const int CONFLICT = 99;
    for (int i = 0; i < cells; ++i) {
        const MapCell& c = map_cells[i];
        int level = c.height - HEIGHT_BASE;
        int corner[4];
        mapsrc::cell_corners(m.width, i, corner);
        const terrain::CornerRise& r = terrain::shape_corners(c.shape);
        int rise[4] = {r.n, r.e, r.s, r.w};
        for (int k = 0; k < 4; ++k) {
            int& v = m.corners[size_t(corner[k])];
            // Neighbouring cells share corners and must agree on the height. A cell at level 1
            // with a rise of 1 sets 2; a neighbour that also gives 2 leaves it, one that gives 1
            // turns it into 99.
            v = v == -2 || v == level + rise[k] ? level + rise[k] : CONFLICT;
        }
        const std::string& tile = c.tile < names.tiles.size() ? names.tiles[c.tile] : "";
        // Names starting with MT become '=' and keep their full tile name; for others the fifth
        // letter, in lower case, is the terrain, so 'C' there gives 'c'. Shorter names leave the
        // '?'.
        if (tile.rfind("MT", 0) == 0) {
            m.terrain[size_t(i)] = '=';
            m.bridge_tiles[size_t(i)] = tile;
        } else if (tile.size() >= 5) {
            m.terrain[size_t(i)] = char(tile[4] - 'A' + 'a');
        }
        // Picture numbers count from 1, with 0 for no picture: 3 takes names.objects[2]. A number
        // beyond the list is kept as text, such as "#40".
        unsigned number = c.object & OBJECT_PICTURE_MASK;
        m.objects[size_t(i)].object_class = c.object & OBJECT_CLASS_MASK;
        if (number)
            m.objects[size_t(i)].picture =
                number <= names.objects.size() ? names.objects[number - 1] : "#" + std::to_string(number);
        if (c.cell_flags & CELL_START_SQUARE) m.start.push_back(i);
    }
    for (int& v : m.corners)
        if (v == -2) v = -1;
    for (int32_t i = 0; i < cell_anim_count; ++i) {
        const CellAnimation& a = cell_anims[i];
        // The animation keeps only a frames pointer, which lies one element past the start of its
        // file's entry, so the file is found by comparing pointers.
        int k = 0;
        while (k < map_anim_file_count && map_anim_files[k] + 1 != a.frames) ++k;
        m.cell_anims.push_back({k < int(names.anims.size()) ? names.anims[size_t(k)] : "?",
                                a.row * m.width + a.col, a.frame, a.frame_count, a.delay});
    }
    const int32_t pitch = int32_t(view_geometry.view_pitch);
    // Slot 0 is passed over, and the slot pictures are numbered from 1 as well, hence the k - 1
    // when naming them.
    for (int32_t s = 1; s < anim_slot_count; ++s) {
        const AnimationSlot& a = anim_slots[s];
        int k = 1;
        while (k < map_slot_picture_count && map_slot_pictures[k] != a.picture) ++k;
        // Splits the offset into the nearest whole number of rows and a sideways rest; the sign
        // test makes negative offsets round to the nearest row too. With a pitch of 640, 1285
        // gives 2 rows and 5, and -638 gives -1 row and 2.
        int dy = (a.offset >= 0 ? a.offset + pitch / 2 : a.offset - pitch / 2) / pitch;
        mapsrc::Placement p{k - 1 < int(names.slots.size()) ? names.slots[size_t(k - 1)] : "?",
                            a.cell,
                            a.frame,
                            a.frame_count,
                            a.delay,
                            dy,
                            a.offset - dy * pitch};
        m.free_anims.push_back(p);
    }
    for (int32_t i = 0; i < map_group_entry_cell_count; ++i) m.entry.push_back(map_group_entry_cells[i]);
    for (int32_t i = 0; i < env_sound_source_count; ++i) {
        const SoundSource& s = env_sound_sources[i];
        m.env.push_back({s.index < names.env.size() ? names.env[s.index] : "?", s.cell});
    }
    // These names come from the loader's own sound table, not from the lists in the map file.
    for (int32_t i = 0; i < ambience_source_count; ++i)
        m.ambience.push_back({map_sound_names[ambience_sources[i].index], ambience_sources[i].cell});
    for (int32_t i = 0; i < map_reinforcement_cell_count; ++i)
        m.reinforcement.push_back(map_reinforcement_cells[i]);
    return m;
}

} // namespace mapenv
