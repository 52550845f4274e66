// The unit models of datakit/units/models.txt and the pictures drawn from them: a
// unit at rest or in motion on each cell shape and facing, the second part of a
// two-part unit, and the frames of firing and of destruction.
#pragma once
#include "datakit/tool/iso_render.h"
#include "datakit/tool/war_palette.h"

#include <map>
#include <string>
#include <vector>

namespace kit {

struct ModelPart {
    std::string type; // box, wedge, rod, cone, ball, wheels
    std::vector<double> v;
    std::string paint;
    double bias = 0;
};

struct UnitModel {
    std::string name;
    std::string kind; // vehicle, hull, turret, plane, figure
    char side = 'A';
    std::vector<ModelPart> parts;
    bool has_muzzle = false;
    iso::V3 muzzle;
    bool has_propeller = false;
    iso::V3 propeller;
    double propeller_radius = 0;
    // Figures.
    std::string weapon, headgear;
    bool pack = false;
};

struct SideColours {
    std::string body, trim;
    double bias = 0;
};

struct UnitModels {
    std::map<char, SideColours> sides;
    std::map<std::string, UnitModel> models;
};

UnitModels unit_models_read(const std::string& path);

// What a picture shows.
struct UnitPose {
    int slope = 0;  // shape class - 1 of the cell (0 flat)
    int facing = 0; // 0-15
    int frame = -1; // animation frame, -1 at rest
    int fire = -1;  // firing frame 0-3, -1 none
    int death = -1; // destruction frame, -1 none
    int death_frames = 6;
};

// The picture as plain pixels: width x height, the slot's left edge at column
// slot_left, the tile's top (the unit's anchor row) at row anchor_row.
struct UnitPicture {
    int width = 0, height = 0, slot_left = 0, anchor_row = 0;
    int origin_row = 0; // where the unit stands
    std::vector<uint8_t> px;
};

// model (with second part turret for a two-part unit drawn whole, else null).
UnitPicture unit_picture(const WarPalette& pal, const UnitModels& models, const UnitModel& model,
                         const UnitModel* turret, const UnitPose& pose);

// The unit drawn large for its portrait: width x height pixels, seen from the
// facing, model units enlarged by scale, the unit's origin at (origin_x, origin_y),
// without a shadow; a soldier stands in a group of up to three.
iso::Picture unit_portrait(const WarPalette& pal, const UnitModels& models, const UnitModel& model,
                           const UnitModel* turret, int facing, double scale, int width, int height,
                           int origin_x, int origin_y, int figures);

} // namespace kit
