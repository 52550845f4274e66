// "gen units": every record of the unit picture library that the used unit types
// can load, drawn from datakit/units/models.txt: by each type's picture kind the
// 13 slopes x 16 facings (and the second part's), or at rest and in every
// animation frame x 16 facings, and the firing, destruction and transformation
// frames the table names. "gen unit-preview" draws a sheet of them to look at.
#include "battleview/unit_keys.h"
#include "datakit/tool/command.h"
#include "datakit/tool/frame_encode.h"
#include "datakit/tool/kit.h"
#include "datakit/tool/unit_models.h"
#include "datakit/tool/unit_table.h"
#include "datakit/tool/war_palette.h"
#include "host/video.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A record to draw: the key says which view, and type is the index in Inputs::types of the unit
// whose models supply it.
struct Wanted {
    UnitPictureKey key;
    int type;
};

// What collect_key needs between calls, passed through the void pointer of unitgfx_list_type_keys.
struct Collect {
    // Sorted by key text, which gives the preview its picture order.
    std::map<std::string, Wanted> keys;
    int type = 0;
};

// Called once for each key that a type can load. emplace keeps the entry already there, so when
// types share a key, the one with the lowest index draws it, because wanted_keys goes through the
// types in rising order. The explicit length means that the key needs no closing zero.
void collect_key(const UnitPictureKey& k, void* context) {
    auto* c = static_cast<Collect*>(context);
    c->keys.emplace(std::string(k.key, UNIT_KEY_LENGTH), Wanted{k, c->type});
}

struct Inputs {
    std::vector<UnitType> types;
    kit::UnitModels models;
    kit::WarPalette palette;
};

// unit_table_read reports failure by its result and a text; this turns it into the kit::Error that
// both commands catch.
Inputs read_inputs(const std::string& csv, const std::string& models, const std::string& palette) {
    Inputs in;
    std::string error;
    if (!unit_table_read(csv, in.types, error)) throw kit::Error(error);
    in.models = kit::unit_models_read(models);
    in.palette = kit::war_palette_read(palette);
    return in;
}

// The reference points into in.models, so Inputs has to outlive it. The type number serves only
// the error message.
const kit::UnitModel& model_of(const Inputs& in, const std::string& name, int type) {
    auto it = in.models.models.find(name);
    if (it == in.models.models.end())
        throw kit::Error("unit type " + std::to_string(type) + ": no model for the picture base name '" +
                         name + "'");
    return it->second;
}

// The picture a key shows, drawn from the type's models.
kit::UnitPicture draw(const Inputs& in, const Wanted& w) {
    const UnitType& t = in.types[size_t(w.type)];
    const UnitPictureKey& k = w.key;
    const kit::UnitModel& body = model_of(in, t.graphics, w.type);
    // The second model is looked up only for two-part types, so other types need no model for it.
    // A ROLE_SECOND key is therefore valid only with a two-part type: for others turret is null
    // and the case below dereferences it.
    const kit::UnitModel* turret =
        unit_picture_kind(t) == PICTURE_TWO_PART ? &model_of(in, t.turret_graphics, w.type) : nullptr;
    kit::UnitPose pose;
    // A negative slope or facing in the key is drawn as 0.
    pose.slope = k.slope >= 0 ? k.slope : 0;
    pose.facing = k.facing >= 0 ? k.facing : 0;
    switch (k.role) {
    // The body is drawn without its second part even for a two-part type, as the second part has
    // records of its own and is laid over it later.
    case ROLE_BODY:
        pose.frame = k.frame;
        return kit::unit_picture(in.palette, in.models, body, nullptr, pose);
    case ROLE_SECOND: return kit::unit_picture(in.palette, in.models, *turret, nullptr, pose);
    case ROLE_FIRE:
        // Only the low two bits select the firing picture: frame 6 gives 6 & 3 = 2.
        pose.fire = k.frame & 3;
        return kit::unit_picture(in.palette, in.models, body, turret, pose);
    case ROLE_DEATH:
        // The frame goes together with the type's number of death frames, as the length of the
        // sequence differs between types.
        pose.death = k.frame;
        pose.death_frames = t.death_frames;
        return kit::unit_picture(in.palette, in.models, body, turret, pose);
    case ROLE_ALT:
    case ROLE_MORPH: break;
    }
    // The transformation has no look of its own yet: the unit as it stands.
    return kit::unit_picture(in.palette, in.models, body, turret, pose);
}

std::map<std::string, Wanted> wanted_keys(const Inputs& in) {
    Collect c;
    for (size_t t = 0; t < in.types.size(); ++t) {
        // The same index is used for unit_table_used and in.types, so both must list the types in
        // the same order. Unused types are skipped, and so their models may be absent.
        if (!unit_table_used[t]) continue;
        // Must be set before the listing, since collect_key copies it into each new entry.
        c.type = int(t);
        unitgfx_list_type_keys(in.types[t], collect_key, &c);
    }
    return c.keys;
}

int gen_units(const TvkitArgs& args) {
    std::string csv, models, palette, out;
    // Options are read strictly in pairs. An unknown option is passed over with its value, a last
    // word without a partner is ignored, and a repeated option takes its last value.
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--csv") csv = args[i + 1];
        if (args[i] == "--models") models = args[i + 1];
        if (args[i] == "--palette") palette = args[i + 1];
        if (args[i] == "--out") out = args[i + 1];
    }
    if (csv.empty() || models.empty() || palette.empty() || out.empty()) {
        std::fprintf(stderr, "usage: tvkit gen units --csv FILE --models FILE --palette FILE --out DIR\n");
        return 2;
    }
    try {
        Inputs in = read_inputs(csv, models, palette);
        std::map<std::string, Wanted> keys = wanted_keys(in);
        // Every record is drawn before anything is written: a failure leaves the
        // previous records as they were.
        std::map<std::string, std::string> records;
        for (const auto& [key, w] : keys) {
            kit::UnitPicture pic = draw(in, w);
            try {
                records[key] = kit::unit_sprite_frame(pic.px.data(), pic.width, pic.height, pic.slot_left,
                                                      pic.anchor_row);
            } catch (const kit::Error& e) {
                // Names the record that could not be encoded; the new error goes to the outer
                // handler.
                throw kit::Error("record " + key + ": " + e.what());
            }
        }
        // The groups this command wrote last time go, so a renamed base leaves nothing behind.
        fs::path dir = out, list = dir / ".tvkit-unit-groups";
        // With an error code remove_all does not throw, so a group that cannot be removed does not
        // stop the run.
        std::error_code ec;
        if (fs::exists(list)) {
            // The names lead to a recursive delete, so only those of the exact base length without
            // dots or slashes count. An empty line, for example, would otherwise mean dir itself.
            std::istringstream old(kit::read_file(list));
            for (std::string g; std::getline(old, g);)
                if (g.size() == UNIT_BASE_LENGTH && g.find_first_of("./\\") == std::string::npos)
                    fs::remove_all(dir / g, ec);
        }
        std::set<std::string> groups;
        for (const auto& [key, record] : records) {
            // The key is split into folder and file: "ABCDE123" would go to ABCDE/123. The 5 here
            // must agree with UNIT_BASE_LENGTH, or the next run would not recognise its own
            // groups.
            kit::write_file_atomic(dir / key.substr(0, 5) / key.substr(5, 3), record);
            groups.insert(key.substr(0, 5));
        }
        std::string names;
        for (const std::string& g : groups) names += g + "\n";
        // Written after all records, so a run that fails earlier leaves the previous list in
        // place.
        kit::write_file_atomic(list, names);
        std::printf("tvkit gen units: %zu records\n", keys.size());
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen units: %s\n", e.what());
        return 1;
    } catch (const fs::filesystem_error& e) {
        std::fprintf(stderr, "tvkit gen units: %s\n", e.what());
        return 1;
    }
    return 0;
}

// A sheet of pictures over a grass-green ground, ZOOM times enlarged: for each
// base name given, its records in key order (a two-part unit's body with its second
// part laid over it).
int gen_unit_preview(const TvkitArgs& args) {
    std::string csv, models, palette, out;
    // By default take is so large that it sets no limit, and step 1 picks every picture.
    int zoom = 2, cols = 16, take = 1 << 30, step = 1;
    std::vector<std::string> bases;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option that stands last without a value, like any unknown word, ends up as a base
        // name. The numeric options are raised to at least 1, also when the text is no number, so
        // that "% step" and "i += cols" below always work.
        if (i + 1 < args.size() && args[i] == "--csv")
            csv = args[++i];
        else if (i + 1 < args.size() && args[i] == "--models")
            models = args[++i];
        else if (i + 1 < args.size() && args[i] == "--palette")
            palette = args[++i];
        else if (i + 1 < args.size() && args[i] == "--out")
            out = args[++i];
        else if (i + 1 < args.size() && args[i] == "--zoom")
            zoom = std::max(1, std::atoi(args[++i].c_str()));
        else if (i + 1 < args.size() && args[i] == "--cols")
            cols = std::max(1, std::atoi(args[++i].c_str()));
        else if (i + 1 < args.size() && args[i] == "--take")
            take = std::max(1, std::atoi(args[++i].c_str()));
        else if (i + 1 < args.size() && args[i] == "--step")
            step = std::max(1, std::atoi(args[++i].c_str()));
        else
            bases.push_back(args[i]);
    }
    if (csv.empty() || models.empty() || palette.empty() || out.empty()) {
        std::fprintf(
            stderr,
            "usage: tvkit gen unit-preview --csv F --models F --palette F --out F.png [--zoom N] BASE...\n");
        return 2;
    }
    try {
        Inputs in = read_inputs(csv, models, palette);
        std::map<std::string, Wanted> keys = wanted_keys(in);
        const int cell_w = 80, cell_h = 100;
        std::vector<std::vector<const Wanted*>> rows;
        for (const std::string& b : bases) {
            std::vector<const Wanted*> row;
            // Counts the matching keys, picked or not, because it is the last test in the
            // condition. With step 4 and take 3 the matches 0, 4 and 8 are shown. Second parts are
            // left out here as they are painted over their bodies.
            int seen = 0;
            for (const auto& [key, w] : keys)
                if (key.compare(0, b.size(), b) == 0 && w.key.role != ROLE_SECOND && int(row.size()) < take &&
                    seen++ % step == 0)
                    row.push_back(&w);
            // Each base starts on a new line of the sheet: 35 pictures in 16 columns make lines of
            // 16, 16 and 3.
            for (size_t i = 0; i < row.size(); i += cols)
                rows.emplace_back(row.begin() + long(i), row.begin() + long(std::min(row.size(), i + cols)));
        }
        // In enlarged pixels: 16 columns at zoom 2 are 16 * 80 * 2 = 2560 wide.
        int W = cols * cell_w * zoom, H = int(rows.size()) * cell_h * zoom;
        // Reached when no base was given or none matched a key.
        if (H == 0) throw kit::Error("nothing to show");
        std::vector<uint8_t> rgb(size_t(W) * size_t(H) * 3);
        const uint8_t* ground = &in.palette.rgb[3 * 5];
        for (size_t i = 0; i < rgb.size(); i += 3) std::copy(ground, ground + 3, rgb.begin() + long(i));
        auto paint = [&](const kit::UnitPicture& pic, int cx, int cy) {
            int ox = cx * cell_w - pic.slot_left, oy = cy * cell_h + 70 - pic.origin_row;
            for (int y = 0; y < pic.height; ++y)
                for (int x = 0; x < pic.width; ++x) {
                    uint8_t v = pic.px[size_t(y) * size_t(pic.width) + size_t(x)];
                    int X = ox + x, Y = oy + y;
                    // Value 0 is transparent. Clipping to the cell protects the neighbours and
                    // also keeps the writes below inside rgb.
                    if (!v || X < cx * cell_w || X >= (cx + 1) * cell_w || Y < cy * cell_h ||
                        Y >= (cy + 1) * cell_h)
                        continue;
                    for (int zy = 0; zy < zoom; ++zy)
                        for (int zx = 0; zx < zoom; ++zx) {
                            uint8_t* d =
                                &rgb[(size_t(Y * zoom + zy) * size_t(W) + size_t(X * zoom + zx)) * 3];
                            // 0xFD is not looked up in the palette but darkens what is already
                            // there to 45 percent, 100 becoming 45, so the result depends on the
                            // order of painting.
                            for (int k = 0; k < 3; ++k)
                                d[k] = v == 0xFD ? uint8_t(d[k] * 0.45)
                                                 : in.palette.rgb[size_t(v) * 3 + size_t(k)];
                        }
                }
        };
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const Wanted& w = *rows[r][c];
                paint(draw(in, w), int(c), int(r));
                const UnitType& t = in.types[size_t(w.type)];
                if (w.key.role == ROLE_BODY && unit_picture_kind(t) == PICTURE_TWO_PART) {
                    // Only the role changes, since draw goes by role, slope and facing and not by
                    // the key's text. The body has to be painted first so that this part covers
                    // it.
                    Wanted second = w;
                    second.key.role = ROLE_SECOND;
                    paint(draw(in, second), int(c), int(r));
                }
            }
        if (!host_png_write(out.c_str(), rgb.data(), W, H)) throw kit::Error(out + ": cannot be written");
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen unit-preview: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen units", "--csv FILE --models FILE --palette FILE --out DIR", gen_units);
// The text here leaves out --zoom, --cols, --take and --step, which the function also accepts.
TVKIT_COMMAND("gen unit-preview", "--csv FILE --models FILE --palette FILE --out FILE.png BASE...",
              gen_unit_preview);
