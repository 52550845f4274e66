// "map preview": a bundled battle map drawn by the game's own renderer from a built
// CD tree, as a PNG to look at: the window of a screen mode at an origin, every cell
// seen, with a unit of each of the given types standing on the cells around the
// window's middle (the first half of them the player's, the rest the other side's).
#include "battle/map_load.h"
#include "battle/state/map_file.h"
#include "battle/state/records.h"
#include "battle/state/view_geometry.h"
#include "battleview/render_core.h"
#include "battleview/unit_sprites.h"
#include "battleview/view_redraw.h"
#include "battleview/view_setup.h"
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/map_loader_env.h"
#include "gamedata/loaders.h"
#include "host/video.h"
#include "platform/archive.h"
#include "platform/buffers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Parses the options, loads the game's tables and the map through a LoaderHost on the CD tree,
// places the units straight into the battle's global state, lets the renderer fill work_buffer and
// converts that to RGB for the PNG. Returns 2 for a missing required option, 1 for an exception
// and 0 on success.
int map_preview(const TvkitArgs& args) {
    std::string cd, map, out;
    int width = 640, oc = 0, orow = 0, hc = -1, hr = -1;
    std::vector<int> types;
    // Options come as name and value, so i moves by two. A repeated --map or --out replaces the
    // earlier value, while a repeated --types adds to the list.
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& k = args[i];
        const std::string& v = args[i + 1];
        if (k == "--cd") cd = v;
        if (k == "--map") map = v;
        if (k == "--out") out = v;
        if (k == "--width") width = std::atoi(v.c_str());
        if (k == "--origin") std::sscanf(v.c_str(), "%d,%d", &oc, &orow);
        if (k == "--highlight") std::sscanf(v.c_str(), "%d,%d", &hc, &hr);
        if (k == "--types")
            for (size_t at = 0; at < v.size();) {
                // atoi stops at the comma, so "3,17" gives 3 at position 0 and then 17 at position
                // 2. Without a further comma at becomes the length and the loop ends.
                types.push_back(std::atoi(v.c_str() + at));
                size_t comma = v.find(',', at);
                at = comma == std::string::npos ? v.size() : comma + 1;
            }
    }
    if (cd.empty() || map.empty() || out.empty()) {
        std::fprintf(stderr,
                     "usage: tvkit map preview --cd CDDIR --map NAME --out FILE.png [--width 640|800|1024] "
                     "[--origin COL,ROW] [--types T,T,...] [--highlight COL,ROW]\n");
        return 2;
    }
    try {
        mapenv::LoaderHost host(cd);
        host.copy_file("DATA/UNITS.FSU", cd + "/DATA/UNITS.FSU");
        load_unit_types();
        load_wall_kinds();
        load_bridge_kinds();
        load_special_objects();
        load_interface_pictures();
        load_select_pictures();
        // The height is three quarters of the width: 640 gives 480, 800 gives 600 and 1024 gives
        // 768.
        view_geometry_compute(&view_geometry, uint32_t(width), uint32_t(width * 3 / 4), WORK_BUFFER_SIZE);
        int r = map_load((map + ".DTA").c_str(), "");
        if (r != MAP_LOAD_OK) throw kit::Error(map + ": " + map_load_error_text(r) + host.error_log());
        view_load_palette(map_graphics_archive);
        view_load_shade_tables(map_graphics_archive);
        for (int i = 0; i < map_width * map_height; ++i) {
            // Both fields are set on each cell so that no part of the map is held back as
            // unexplored or unseen.
            map_cells[i].marks |= CELL_EXPLORED;
            map_cells[i].seen_player = 1;
        }
        // Open while the sprites are loaded and the view is drawn; it is closed again once the
        // pixels have been copied out.
        archive_open_unit_library();
        // Starting from zeroed records means only the slots filled below hold a unit.
        std::memset(battle_units, 0, sizeof battle_units);
        int cols = int(view_geometry.view_cols);
        for (size_t k = 0; k < types.size(); ++k) {
            // The first half, rounded up, takes slots from 0 and the rest 50 + k. With five types,
            // k 0 to 2 go to slots 0 to 2, and k 3 and 4 to slots 53 and 54.
            int slot = k < (types.size() + 1) / 2 ? int(k) : 50 + int(k);
            // Four units stand in a line and the lines are four rows apart, starting 3 columns and
            // 8 rows from the origin. With 14 visible columns the offsets are 3, 5, 7 and 9.
            int col = oc + 3 + int(k % 4) * (cols - 6) / 4, row = orow + 8 + int(k / 4) * 4;
            // A place beyond the right or lower edge has no cell to stand on, so that type is left
            // out.
            if (col >= map_width || row >= map_height) continue;
            BattleUnit& u = battle_units[slot];
            // Ids run from 1, which keeps 0 apart from the id of slot 0.
            u.slot_id = uint8_t(slot + 1);
            u.type = uint16_t(types[k]);
            // The two sides get different facings so that they can be told apart; the turret
            // starts in line with the body.
            u.facing = uint8_t(slot < 50 ? 2 : 10);
            u.turret_facing = u.facing;
            u.col = uint16_t(col);
            u.row = uint16_t(row);
            // Cells are numbered row by row: on a map 60 wide, row 10 and column 5 give 605.
            u.cell = uint16_t(row * map_width + col);
            // The type is looked up through the unit, so u.type must be set before this call. The
            // values below are then copied from it, with strength at its maximum.
            const UnitType& t = battle_unit_type(u);
            u.class_bits = t.class_bits;
            u.figures = t.figures;
            u.strength = u.strength_max = t.strength_max;
            u.ap = u.ap_max = 20;
            u.flags |= UNIT_MAY_ACT;
            // A cell has separate places for a flying and a ground unit, and the class bits just
            // copied choose between them. The cell must name the unit as well as the unit the
            // cell.
            MapCell& c = map_cells[u.cell];
            (u.class_bits & CLASS_FLYING ? c.air_unit : c.ground_unit) = u.slot_id;
            unitgfx_load(slot, 0);
        }
        // Status boxes are switched on only when units were asked for, so a plain map preview
        // stays free of them.
        status_boxes_shown = types.empty() ? 0 : 1;
        show_all_units = 1;
        std::memset(work_buffer, 0, WORK_BUFFER_SIZE);
        view_redraw_full(oc, orow);
        // hc and hr start at -1, so without --highlight nothing is drawn here; a cell off the map
        // is passed over too.
        if (hc >= 0 && hr >= 0 && hc < map_width && hr < map_height) {
            render_highlight_cell(hr * map_width + hc, oc, orow, 1);
            render_draw_sorted();
        }
        int h = int(view_geometry.view_height);
        std::vector<uint8_t> rgb(size_t(width) * size_t(h) * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < width; ++x) {
                // The buffer has a margin around the visible window, so window pixel 0,0 lies
                // VIEW_MARGIN_Y rows down and VIEW_MARGIN_X bytes in, with rows view_pitch apart.
                // Each byte is a palette index with three components: index 5 reads entries 15 to
                // 17.
                uint8_t c = work_buffer[size_t(y + VIEW_MARGIN_Y) * view_geometry.view_pitch +
                                        size_t(x + VIEW_MARGIN_X)];
                for (int k = 0; k < 3; ++k)
                    rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(k)] = war_map_palette[3 * c + k];
            }
        archive_close_unit_library();
        if (!host_png_write(out.c_str(), rgb.data(), width, h)) throw kit::Error(out + ": cannot be written");
        std::string log = host.error_log();
        if (!log.empty()) std::fprintf(stderr, "%s", log.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvkit map preview: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("map preview",
              "--cd CDDIR --map NAME --out FILE.png [--width N] [--origin C,R] [--types T,...]", map_preview);

// "terrain sheet": every masked picture of a terrain set drawn over a flat tile of
// its first terrain, in rows, to look at (the pictures whose names begin with one of
// the prefixes, all without any).
#include "datakit/maps/terrain_catalogue.h"
#include "datakit/tool/terrain_art.h"
#include "datakit/tool/war_palette.h"

namespace {

// Decodes a picture that begins with a 16-bit row count at byte 0 and a signed 32-bit top offset
// at byte 4, with row data from byte 8. Each row has its own four-byte head, so rows must be read
// in order: the next one starts where the last ended.
void draw_masked(std::vector<uint8_t>& px, int pitch, int x0, int y0, const std::string& f) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(f.data());
    uint16_t rows;
    int32_t top;
    std::memcpy(&rows, p, 2);
    std::memcpy(&top, p + 4, 4);
    p += 8;
    for (int r = 0; r < rows; ++r) {
        // The row head holds a 16-bit count of pixels to skip, then the number of solid groups and
        // the number of masked groups, each four pixels wide.
        int skip = p[0] | p[1] << 8, o = p[2], m = p[3];
        p += 4;
        int y = y0 + top + r, x = x0 + skip;
        for (int i = 0; i < 4 * o; ++i, ++x) px[size_t(y * pitch + x)] = p[i];
        p += 4 * o;
        // A masked group takes eight bytes, four colours and then four mask bytes. A colour is
        // drawn only where its mask byte is 0, but x moves on either way, so the gaps show what
        // lies beneath.
        for (int g = 0; g < m; ++g, p += 8)
            for (int k = 0; k < 4; ++k, ++x)
                if (!p[4 + k]) px[size_t(y * pitch + x)] = p[k];
    }
}

int terrain_sheet(const TvkitArgs& args) {
    if (args.size() < 3 || args[1] != "--out") {
        std::fprintf(stderr, "usage: tvkit terrain sheet CATALOGUE --out FILE.png [PREFIX...]\n");
        return 2;
    }
    try {
        terrain::Catalogue cat = terrain::read_catalogue(args[0]);
        kit::WarPalette pal = kit::war_palette_read(cat.palette);
        terrain::ArtFiles art = terrain::draw_terrain_set(cat, pal);
        std::vector<std::pair<std::string, std::string>> shown;
        for (const auto& [name, bytes] : art.archive) {
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".DTA") != 0) continue;
            // Exactly three arguments means no prefix was given, and then each .DTA picture is
            // wanted.
            bool want = args.size() == 3;
            for (size_t i = 3; i < args.size(); ++i) want = want || name.rfind(args[i], 0) == 0;
            if (want) shown.push_back({name, bytes});
        }
        // The flat tile is drawn under each picture; if the archive lacks it, at() throws and the
        // command fails with 1.
        const std::string base = art.archive.at(terrain::tile_name(cat.terrains.front(), 1) + ".DTA");
        const int cw = 96, ch = 190, per_row = 10;
        // Rounds up: 23 pictures give 32 / 10 = 3 rows. The height below takes at least one row,
        // so an empty choice still makes a valid image.
        int rows = int(shown.size() + per_row - 1) / per_row;
        int W = cw * per_row, H = ch * std::max(1, rows);
        std::vector<uint8_t> px(size_t(W) * size_t(H), 0);
        for (size_t i = 0; i < shown.size(); ++i) {
            // The anchor sits 130 rows down its 190-row cell, leaving room for pictures that rise
            // above the tile. Picture 12 is in column 2 of row 1, so its anchor is 200,320.
            int x0 = int(i % per_row) * cw + 8, y0 = int(i / per_row) * ch + 130;
            draw_masked(px, W, x0, y0, base);
            draw_masked(px, W, x0, y0, shown[i].second);
        }
        std::vector<uint8_t> rgb(px.size() * 3);
        // Index 0 marks pixels no picture touched; they become an even dark grey instead of the
        // palette's colour 0.
        for (size_t i = 0; i < px.size(); ++i)
            for (int k = 0; k < 3; ++k) rgb[i * 3 + size_t(k)] = px[i] ? pal.rgb[px[i] * 3 + size_t(k)] : 40;
        if (!host_png_write(args[2].c_str(), rgb.data(), W, H))
            throw kit::Error(args[2] + ": cannot be written");
        // The numbers follow the sheet from left to right and top to bottom, ten to a row, so a
        // picture can be matched to its name.
        for (size_t i = 0; i < shown.size(); ++i) std::printf("%zu %s\n", i, shown[i].first.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvkit terrain sheet: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("terrain sheet", "CATALOGUE --out FILE.png [PREFIX...]", terrain_sheet);
