/*
 * Reads a text description of sides, vehicles and soldiers, and draws the described units as pixel
 * pictures. The reader turns each part line into a list of numbers and a paint name, which the
 * drawing code later indexes by part type, so the two must agree on how many numbers a type has.
 * Drawing fills a scene with solids: vehicles from their listed parts, soldiers from a built-in
 * figure posed by a few values. The scene is then rendered and finished into a picture with a
 * known origin. Paints are shared through a cache that lives as long as one picture.
 */
#include "datakit/tool/unit_models.h"

#include "datakit/tool/cell_shapes.h"
#include "datakit/tool/kit.h"

#include <cmath>
#include <sstream>

namespace kit {

namespace {

using iso::V3;

constexpr double PI = 3.14159265358979323846;

// Room around the unit: its origin lands at (ORIGIN_X, ORIGIN_Y) of the picture.
// Soldiers are drawn larger than life beside the vehicles, so a squad reads at a glance.
constexpr double FIGURE_SCALE = 1.4;
// The origin is centred across the width, with 170 rows above it and 70 from it down, so tall
// smoke has more room than what lies below the unit.
constexpr int PICTURE_W = 140, PICTURE_H = 240, ORIGIN_X = 70, ORIGIN_Y = 170;

// Number of values a part line carries before its paint. Zero marks an unknown word, which the
// reader rejects; add_part indexes v without checks and relies on these counts.
size_t arity(const std::string& type) {
    if (type == "box") return 6;
    if (type == "wedge") return 7;
    if (type == "rod") return 7;
    if (type == "cone") return 8;
    if (type == "ball") return 4;
    if (type == "wheels") return 4;
    return 0;
}

// Paints of one picture, made once per name and brightness.
struct Paints {
    const WarPalette& pal;
    const SideColours& side;
    iso::Scene& scene;
    // Paint ids already added to the scene, keyed by the requested name, bias and flags, not by
    // the ramp finally chosen. An id means something only in this scene.
    std::map<std::string, int> made;
    // Every paint turns to this ramp (a burnt-out wreck).
    std::string all_to;

    // Returns the scene's id for a paint, adding it on first use. The key leaves out all_to, so
    // all_to has to be set before the first call; a cached paint would keep its old ramp. Biases
    // are written with six decimals, so values that agree that far share a paint.
    int get(const std::string& name, double bias, bool shadow = true, bool outline = true) {
        std::string key = name + "/" + std::to_string(bias) + (shadow ? "s" : "") + (outline ? "o" : "");
        auto it = made.find(key);
        if (it != made.end()) return it->second;
        iso::Paint p;
        std::string ramp = name;
        double b = bias;
        if (name == "body") {
            ramp = side.body;
            b += side.bias;
        } else if (name == "trim") {
            ramp = side.trim;
        }
        // Fire, smoke and muzzle glow keep their colours over a wreck. The darkening comes on top
        // of the side's bias: a body part at 0.1 with a side bias of 0.05 ends at 0.
        if (!all_to.empty() && name != "flame" && name != "smoke" && name != "muzzle") {
            ramp = all_to;
            b -= 0.15;
        }
        if (pal.ramps.count(ramp)) {
            p.ramp = pal.ramp(ramp);
        } else {
            // A name that is no ramp is looked up as a single colour, and the ramp is filled from
            // that same colour.
            p.fixed = pal.colour(ramp);
            p.ramp = Ramp{p.fixed, 1};
        }
        p.bias = b;
        p.casts_shadow = shadow;
        p.outline = outline;
        int id = scene.add_paint(p);
        made[key] = id;
        return id;
    }
};

void add_part(iso::Scene& s, const iso::Pose& pose, const ModelPart& part, Paints& paints) {
    const std::vector<double>& v = part.v;
    int paint = paints.get(part.paint, part.bias);
    if (part.type == "box") {
        // Box numbers come as pairs per axis, not as corners: -10 10 -4 4 0 6 becomes the corners
        // (-10, -4, 0) and (10, 4, 6).
        iso::add_box(s, pose, {v[0], v[2], v[4]}, {v[1], v[3], v[5]}, paint);
    } else if (part.type == "wedge") {
        // The last two numbers are both top heights, so the enclosing box takes the higher one and
        // the wedge gets each of them separately.
        iso::add_wedge(s, pose, {v[0], v[2], v[4]}, {v[1], v[3], std::max(v[5], v[6])}, v[5], v[6], paint);
    } else if (part.type == "rod") {
        iso::add_rod(s, pose, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], paint);
    } else if (part.type == "cone") {
        iso::add_cone(s, pose, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], v[7], paint, 10);
    } else if (part.type == "ball") {
        iso::add_ball(s, pose, {v[0], v[1], v[2]}, v[3], paint);
    } else if (part.type == "wheels") {
        // One line makes a pair of wheels mirrored across y = 0, with axles at height r so that
        // they touch z = 0. For 8 5 2 1.5 the rods run from y 4.25 to 5.75 and from -5.75 to
        // -4.25, at z = 2.
        double x = v[0], y = v[1], r = v[2], w = v[3];
        iso::add_rod(s, pose, {x, y - w / 2, r}, {x, y + w / 2, r}, r, paint, 10);
        iso::add_rod(s, pose, {x, -y - w / 2, r}, {x, -y + w / 2, r}, r, paint, 10);
    }
}

// A shot's flash and smoke at the muzzle, by firing frame.
void add_flash(iso::Scene& s, const iso::Pose& pose, V3 muzzle, int frame, Paints& paints) {
    // Flame and smoke neither cast shadows nor get outlines, unlike the solid parts.
    int flame = paints.get("flame", 0.5, false, false);
    int core = paints.get("muzzle", 0, false, false);
    int smoke = paints.get("smoke", 0.2, false, false);
    // The balls sit ahead of the muzzle along x, the unit's forward axis. Frames 1 to 3 go from
    // flame to smoke; other frames, 0 among them, add nothing.
    V3 ahead = muzzle + V3{2, 0, 0};
    if (frame == 1) {
        iso::add_ball(s, pose, ahead + V3{1.5, 0, 0}, 4.2, flame);
        iso::add_ball(s, pose, ahead, 2.2, core);
    } else if (frame == 2) {
        iso::add_ball(s, pose, ahead, 2.4, flame);
        iso::add_ball(s, pose, ahead + V3{3, 0, 1.5}, 2.4, smoke);
    } else if (frame == 3) {
        iso::add_ball(s, pose, ahead + V3{3, 0, 3}, 3.2, smoke);
    }
}

// Fire and smoke over a destroyed vehicle, by frame.
void add_blaze(iso::Scene& s, const iso::Pose& pose, int frame, int frames, Paints& paints) {
    int flame = paints.get("flame", 0.45, false, false);
    int core = paints.get("muzzle", 0, false, false);
    int smoke = paints.get("smoke", 0.1, false, false);
    // A single frame counts as fully burnt down, which also avoids dividing by zero. With 9
    // frames, frame 2 gives 0.25 and starts the second stage.
    double t = frames > 1 ? double(frame) / (frames - 1) : 1.0; // 0 the blast .. 1 smouldering
    if (t < 0.25) {
        iso::add_ball(s, pose, {0, 0, 9}, 11 - 8 * t, flame);
        iso::add_ball(s, pose, {0, 0, 9}, 6 - 8 * t, core);
    } else {
        // The flame shrinks from radius 5.5 at t = 0.25 and is gone from 0.95 on, while the smoke
        // climbs from height 18.5 to 26 and narrows from radius 7 to 4.
        double f = 6 * (1 - t) + 1;
        if (t < 0.95) iso::add_ball(s, pose, {0, 0, 11}, f, flame);
        iso::add_ball(s, pose, {-2, 0, 16 + 10 * t}, 4 + 4 * (1 - t), smoke);
    }
}

// The defaults describe a soldier standing still, which is what the portrait uses.
struct FigureState {
    double stride = 0;  // feet apart along x
    double arm = 0;     // hands swing along x
    bool aim = false;   // weapon raised forward
    double recoil = 0;  // leaning back from a shot
    double lean = 0;    // falling backward, degrees
    bool kneel = false; // low behind a mortar
};

void add_figure(iso::Scene& s, iso::Pose pose, const UnitModel& m, const FigureState& f, int fire_frame,
                Paints& paints) {
    // pose is a private copy, so the lean and the enlargement do not reach the caller. The scale
    // is multiplied, keeping any scale the portrait has set.
    pose.lean_degrees = f.lean;
    pose.scale *= FIGURE_SCALE;
    int legs = paints.get("body", -0.24);
    int boots = paints.get("tyre", 0);
    int torso = paints.get("body", 0.02);
    int skin = paints.get("skin", 0.05);
    int gear = paints.get("khaki", 0);
    int metal = paints.get("metal", -0.05);
    // Kneeling lowers the hip from 7.5 to 4.5, and the torso, head and arms follow because they
    // are all placed from it.
    double drop = f.kneel ? 3.0 : 0.0;
    double hip = 7.5 - drop;
    // Recoil shifts the hip and everything above it back, while the feet stay where they are.
    double dx = -f.recoil;
    if (f.kneel) {
        iso::add_rod(s, pose, {dx, 1.4, hip}, {3, 1.4, 3}, 1.2, legs);
        iso::add_rod(s, pose, {3, 1.4, 3}, {1.5, 1.4, 0.6}, 1.2, legs);
        iso::add_rod(s, pose, {dx, -1.4, hip}, {-2.5, -1.4, 0.8}, 1.2, legs);
    } else {
        iso::add_rod(s, pose, {dx, 1.4, hip}, {f.stride, 1.4, 0.6}, 1.2, legs);
        iso::add_rod(s, pose, {dx, -1.4, hip}, {-f.stride, -1.4, 0.6}, 1.2, legs);
        iso::add_ball(s, pose, {f.stride + 0.4, 1.4, 0.7}, 1.0, boots);
        iso::add_ball(s, pose, {-f.stride + 0.4, -1.4, 0.7}, 1.0, boots);
    }
    // The torso spans z 7 to 12.8 standing and 4 to 9.8 kneeling.
    double t0 = hip - 0.5, t1 = t0 + 5.8;
    iso::add_box(s, pose, {dx - 1.6, -2.3, t0}, {dx + 1.6, 2.3, t1}, torso);
    if (m.pack) iso::add_box(s, pose, {dx - 3.1, -1.7, t0 + 1.2}, {dx - 1.6, 1.7, t1 - 0.6}, gear);
    if (m.weapon == "medic") {
        iso::add_box(s, pose, {dx - 1.0, 2.3, t1 - 2.4}, {dx + 1.0, 2.6, t1 - 1.2},
                     paints.get("medic_white", 0));
        // The patch stands 0.05 out from the back of the torso at dx - 1.6, so it is not buried in
        // that surface.
        iso::add_box(s, pose, {dx - 1.65, -1.0, t0 + 2.2}, {dx - 1.5, 1.0, t0 + 3.4},
                     paints.get("medic_red", 0));
    }
    double head_z = t1 + 1.7;
    iso::add_ball(s, pose, {dx, 0, head_z}, 1.8, skin);
    if (m.headgear == "helmet") {
        iso::add_cone(s, pose, {dx, 0, head_z + 0.1}, {dx, 0, head_z + 2.2}, 2.4, 1.5,
                      paints.get("body", -0.14), 10);
    } else if (m.headgear == "cap") {
        int cap = paints.get("trim", -0.05);
        iso::add_cone(s, pose, {dx + 0.2, 0, head_z + 0.8}, {dx + 0.2, 0, head_z + 2.0}, 1.9, 1.7, cap, 10);
        iso::add_box(s, pose, {dx + 1.0, -1.4, head_z + 0.7}, {dx + 2.6, 1.4, head_z + 1.1}, cap);
    }
    // Arms and what the hands hold.
    V3 shoulder_l{dx, 2.7, t1 - 0.5}, shoulder_r{dx, -2.7, t1 - 0.5};
    // The hands swing in opposite directions; aiming replaces both positions below.
    V3 hand_l{dx + 1.4 + f.arm, 2.6, t0 + 1.6}, hand_r{dx + 1.4 - f.arm, -2.6, t0 + 1.6};
    V3 muzzle;
    // Rifles and tools set muzzle only while aiming, and the mortar only while kneeling. A caller
    // passing a firing frame must therefore set those poses too, as unit_picture does.
    bool armed = m.weapon != "none" && m.weapon != "medic";
    if (f.aim) {
        hand_r = {dx + 3.2, -0.7, t1 - 1.1};
        hand_l = {dx + 5.5, -0.3, t1 - 0.9};
    }
    iso::add_rod(s, pose, shoulder_l, hand_l, 0.9, torso);
    iso::add_rod(s, pose, shoulder_r, hand_r, 0.9, torso);
    if (m.weapon == "rifle" || m.weapon == "longrifle" || m.weapon == "tools") {
        double length = m.weapon == "longrifle" ? 12.5 : m.weapon == "tools" ? 7.5 : 10;
        if (f.aim) {
            V3 a{dx - 1.0, -0.5, t1 - 1.0};
            muzzle = a + V3{length, 0, 0.3};
            iso::add_rod(s, pose, a, muzzle, 0.55, metal);
            if (m.weapon == "longrifle") iso::add_rod(s, pose, a + V3{3, 0, 1}, a + V3{6, 0, 1}, 0.6, metal);
        } else {
            // Carried upright at the left side: a rifle of length 10 rises 7 units from t0 + 1.
            iso::add_rod(s, pose, {dx - 1.5, 3.0, t0 + 1}, {dx + 4, 3.0, t0 + 1 + length * 0.7}, 0.55, metal);
        }
    } else if (m.weapon == "launcher") {
        V3 a = f.aim ? V3{dx - 4, -1.6, t1 + 0.4} : V3{dx - 3, -2.6, t1 + 0.6};
        V3 b = f.aim ? V3{dx + 6, -1.6, t1 + 0.8} : V3{dx + 4, -2.6, t1 + 1.8};
        iso::add_rod(s, pose, a, b, 1.05, gear);
        muzzle = b;
    } else if (m.weapon == "mortar") {
        if (f.kneel) {
            // The plate and tube have fixed places without dx, so recoil moves the soldier but not
            // the mortar.
            iso::add_box(s, pose, {2.5, -1.5, 0}, {5.5, 1.5, 0.6}, metal);
            iso::add_rod(s, pose, {4, 0, 0.6}, {7, 0, 8}, 1.1, metal);
            muzzle = {7.2, 0, 8.5};
        } else {
            iso::add_rod(s, pose, {dx - 2.6, 0, t0}, {dx - 2.6, 0, t1 + 2}, 0.9, metal);
        }
    } else if (m.weapon == "speaker") {
        V3 a{dx + 1.0, -1.0, t1 - 0.3};
        muzzle = a + V3{4.5, 0, 0.4};
        iso::add_cone(s, pose, a, muzzle, 0.6, 1.7, paints.get("trim", 0.1), 10);
    }
    // A separate test, not another branch: this soldier has the short gun from above as well as
    // the pole on the back.
    if (m.weapon == "tools") {
        iso::add_rod(s, pose, {dx - 2.6, 1.0, t0}, {dx - 2.6, 1.0, t1 + 3}, 0.4, gear);
        iso::add_box(s, pose, {dx - 3.0, 0.2, t1 + 2.4}, {dx - 2.2, 1.8, t1 + 4.4}, metal);
    }
    if (armed && fire_frame >= 0) add_flash(s, pose, muzzle, fire_frame, paints);
}

void add_propeller(iso::Scene& s, const iso::Pose& pose, const UnitModel& m, int frame, Paints& paints) {
    if (!m.has_propeller) return;
    // Each frame turns the blade by 45 degrees. The rod runs through the hub to both sides, so
    // frame 4 looks like frame 0. A negative frame gives the same resting angle as frame 0.
    double a = frame < 0 ? 0.3 : PI / 4 * frame + 0.3;
    V3 c = m.propeller;
    double r = m.propeller_radius;
    V3 d{0, r * std::cos(a), r * std::sin(a)};
    int blade = paints.get("metal", -0.1);
    iso::add_rod(s, pose, c - d, c + d, 0.6, blade, 6);
    iso::add_ball(s, pose, c, 1.0, paints.get("trim", 0));
}

} // namespace

UnitModels unit_models_read(const std::string& path) {
    UnitModels out;
    int n = 0;
    // The model whose part lines are being read, or null between models. It points into
    // out.models, and a new model or figure is refused while it is set.
    UnitModel* open = nullptr;
    // Throws, so the code after a failed test does not run; n names the line being read, or the
    // last one read once the loop is over.
    auto fail = [&](const std::string& why) { throw Error(path + ":" + std::to_string(n) + ": " + why); };
    for (SourceLine& l : source_lines(read_file(path))) {
        n = l.number;
        const std::string& word = l.key;
        std::istringstream& ls = l.rest;
        if (word == "side") {
            std::string letter;
            SideColours c;
            if (!(ls >> letter >> c.body >> c.trim) || letter.size() != 1)
                fail("side LETTER BODY TRIM [BIAS]");
            // The bias is optional, so a failed read is not an error here.
            ls >> c.bias;
            out.sides[letter[0]] = c;
        } else if (word == "model" || word == "figure") {
            if (open) fail("a model is still open (end is missing)");
            UnitModel m;
            std::string side;
            if (word == "model") {
                if (!(ls >> m.name >> m.kind >> side)) fail("model NAME KIND SIDE");
                if (m.kind != "vehicle" && m.kind != "hull" && m.kind != "turret" && m.kind != "plane")
                    fail("a model is a vehicle, hull, turret or plane");
            } else {
                m.kind = "figure";
                if (!(ls >> m.name >> side >> m.weapon >> m.headgear))
                    fail("figure NAME SIDE WEAPON HEADGEAR [pack]");
                // Words after the headgear other than pack are ignored.
                std::string extra;
                while (ls >> extra) m.pack = m.pack || extra == "pack";
            }
            if (m.name.size() != 5) fail("a base name has five characters");
            // Sides have to be declared above the models that use them.
            if (side.size() != 1 || !out.sides.count(side[0])) fail("unknown side '" + side + "'");
            m.side = side[0];
            if (out.models.count(m.name)) fail(m.name + " is described twice");
            out.models[m.name] = m;
            // Takes the address of the stored entry, not of the local m, so later lines fill the
            // model that is returned. A figure is complete in one line and is never left open.
            if (word == "model") open = &out.models[m.name];
        } else if (word == "end") {
            if (!open) fail("end without a model");
            open = nullptr;
        } else if (!open) {
            fail("'" + word + "' outside a model");
        } else if (word == "muzzle") {
            if (!(ls >> open->muzzle.x >> open->muzzle.y >> open->muzzle.z)) fail("muzzle X Y Z");
            open->has_muzzle = true;
        } else if (word == "propeller") {
            if (!(ls >> open->propeller.x >> open->propeller.y >> open->propeller.z >>
                  open->propeller_radius))
                fail("propeller X Y Z R");
            open->has_propeller = true;
        } else {
            ModelPart p;
            p.type = word;
            // The word fixes how many numbers to read; a paint and an optional bias follow. For
            // ball 0 0 9 4 metal 0.1, v holds 0 0 9 4, the paint is metal and the bias 0.1.
            size_t k = arity(word);
            if (k == 0) fail("unknown part '" + word + "'");
            p.v.resize(k);
            for (double& d : p.v)
                if (!(ls >> d)) fail(word + " needs " + std::to_string(k) + " numbers");
            if (!(ls >> p.paint)) fail(word + " needs a paint");
            ls >> p.bias;
            open->parts.push_back(p);
        }
    }
    if (open) fail("the last model has no end");
    return out;
}

UnitPicture unit_picture(const WarPalette& pal, const UnitModels& models, const UnitModel& model,
                         const UnitModel* turret, const UnitPose& pose) {
    bool plane = model.kind == "plane";
    bool figure = model.kind == "figure";
    // Planes and soldiers are drawn as on flat ground, whatever slope the pose asks for.
    int slope = plane || figure ? 0 : pose.slope;
    const CellShape& shape = cell_shapes()[size_t(slope)];
    iso::Ground ground;
    // The slopes come from differences between opposite corners: raising E and W alike leaves a at
    // 0, and E one level above W gives LEVEL_HEIGHT / 80.
    ground.a = (shape.raised[CORNER_E] - shape.raised[CORNER_W]) * iso::LEVEL_HEIGHT / 80.0;
    ground.b = (shape.raised[CORNER_S] - shape.raised[CORNER_N]) * iso::LEVEL_HEIGHT / 80.0;

    iso::Scene scene;
    Paints paints{pal, models.sides.at(model.side), scene, {}, {}};
    bool wreck = pose.death >= 0 && !figure;
    // Parts turn to burnt colours after the first quarter: with 8 death frames, from frame 2. This
    // precedes the first paint request, as the paint cache needs.
    if (wreck && pose.death * 4 >= pose.death_frames) paints.all_to = "smoke";
    iso::Pose p;
    // A wreck has one fixed facing, so its pictures do not depend on the pose's facing.
    p.facing_degrees = iso::facing_degrees(wreck ? 3 : pose.facing);
    p.ground = ground;
    if (plane && pose.death >= 0) p.at.z = -25.0 * pose.death; // falling toward the ground below

    if (figure) {
        FigureState f;
        if (pose.frame >= 0) {
            // Four frames make a walking cycle: the stride goes 0, 3, 0, -3. The arm has the
            // opposite sign, so each hand swings against the foot on its side.
            double phase = PI / 2 * pose.frame;
            f.stride = 3.0 * std::sin(phase);
            f.arm = -1.6 * std::sin(phase);
        }
        if (pose.fire >= 0) {
            f.aim = true;
            f.kneel = model.weapon == "mortar";
            f.recoil = pose.fire == 2 ? 0.6 : 0;
        }
        // The fall ends before the last frame: with 8 death frames the divisor is 6, so frame 3
        // leans 45 degrees and frames 6 and 7 lie flat. The lower bound of 1 keeps short sequences
        // from dividing by zero or less.
        if (pose.death >= 0)
            f.lean = 90.0 * std::min(1.0, double(pose.death) / std::max(1, pose.death_frames - 2));
        add_figure(scene, p, model, f, pose.fire, paints);
    } else {
        // Body and turret parts share one pose, so a turret's coordinates are relative to the same
        // origin as the body's.
        for (const ModelPart& part : model.parts) add_part(scene, p, part, paints);
        if (turret)
            for (const ModelPart& part : turret->parts) add_part(scene, p, part, paints);
        if (plane) add_propeller(scene, p, model, pose.frame, paints);
        if (pose.fire >= 0) {
            // The turret's muzzle takes precedence; a turret without one leaves the shot to the
            // body's muzzle, if it has one.
            const UnitModel& gun = turret && turret->has_muzzle ? *turret : model;
            if (gun.has_muzzle) add_flash(scene, p, gun.muzzle, pose.fire, paints);
        }
        if (wreck) add_blaze(scene, p, pose.death, pose.death_frames, paints);
    }

    iso::Picture pic(PICTURE_W, PICTURE_H, ORIGIN_X, ORIGIN_Y);
    iso::RenderOptions o;
    // A second part is laid over the body: its shadow would cut holes in the body.
    o.shadows = !plane && model.kind != "turret";
    o.ground = ground;
    iso::render(scene, pic, o);
    iso::finish(scene, pic, o);

    UnitPicture out;
    out.width = PICTURE_W;
    out.height = PICTURE_H;
    // The 80-column slot is centred on the origin, so its left edge is at column 30.
    out.slot_left = ORIGIN_X - 40;
    // The origin lies rest_row rows below the anchor row: a rest_row of 20 would put the anchor at
    // row 150.
    out.anchor_row = ORIGIN_Y - (plane || figure ? cell_shapes()[0].rest_row : shape.rest_row);
    out.origin_row = ORIGIN_Y;
    out.px = pic.px;
    return out;
}

iso::Picture unit_portrait(const WarPalette& pal, const UnitModels& models, const UnitModel& model,
                           const UnitModel* turret, int facing, double scale, int width, int height,
                           int origin_x, int origin_y, int figures) {
    iso::Scene scene;
    Paints paints{pal, models.sides.at(model.side), scene, {}, {}};
    iso::Pose p;
    p.facing_degrees = iso::facing_degrees(facing);
    p.scale = scale;
    if (model.kind == "figure") {
        // A small group: one in front, two behind it to the left and the right.
        const V3 places[3] = {{0, 0, 0}, {-10, -6, 0}, {10, -6, 0}};
        // At most three figures are drawn, the front one added last; a count of zero or less draws
        // none.
        for (int n = std::min(figures, 3) - 1; n >= 0; --n) {
            iso::Pose fp = p;
            // The spacing is in model units and grows with the portrait: at scale 2 the second
            // figure stands at (-20, -12). The figures' own enlargement does not widen it.
            fp.at = places[n] * scale;
            add_figure(scene, fp, model, FigureState{}, -1, paints);
        }
    } else {
        for (const ModelPart& part : model.parts) add_part(scene, p, part, paints);
        if (turret)
            for (const ModelPart& part : turret->parts) add_part(scene, p, part, paints);
        // Frame 0 shows the propeller at its resting angle.
        if (model.kind == "plane") add_propeller(scene, p, model, 0, paints);
    }
    iso::Picture pic(width, height, origin_x, origin_y);
    iso::RenderOptions o;
    o.shadows = false; // the portrait's ground lies behind the unit, not under it
    iso::render(scene, pic, o);
    iso::finish(scene, pic, o);
    return pic;
}

} // namespace kit
