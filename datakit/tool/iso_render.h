// A small renderer for the data kit's pictures: solid primitives in the war map's
// projection, lit by one light, coloured from palette ramps, with cast shadows.
//
// World axes: x to the screen's right, y toward the viewer (south on the map), z up,
// in ground units: a map cell is a square of 80 units along its diagonals, and one
// height level is 22.5 units high. The camera looks down at 36.87 degrees, so a
// point (x, y, z) lands on the picture at (ax + x, ay + 0.6 y - 0.8 z), the anchor
// (ax, ay) being where the world's origin lands: a cell is 80 x 48 pixels and a
// height level 18 rows.
#pragma once
#include "datakit/tool/war_palette.h"

#include <cstdint>
#include <vector>

namespace iso {

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, double k);
double dot(V3 a, V3 b);
V3 cross(V3 a, V3 b);
V3 normalised(V3 a);

constexpr double LEVEL_HEIGHT = 22.5; // world units of one height level
constexpr double SCREEN_Y_PER_Y = 0.6;
constexpr double SCREEN_Y_PER_Z = 0.8;

// The light comes from the west, a little from the viewer's side, high up.
V3 light_direction();

// How a triangle is coloured: shaded along a ramp, or one fixed colour.
struct Paint {
    kit::Ramp ramp;
    int fixed = -1;      // a fixed palette index instead of the ramp
    double bias = 0;     // added to the brightness (lighter or darker parts)
    bool outline = true; // its silhouette edge gets the ramp's darkest colour
    bool casts_shadow = true;
};

struct Triangle {
    V3 a, b, c;
    int paint; // into Scene::paints
};

// The surface under a model for its cast shadow: z = a x + b y.
struct Ground {
    double a = 0, b = 0;
};

struct Scene {
    std::vector<Paint> paints;
    std::vector<Triangle> triangles;
    int add_paint(const Paint& p);
    void triangle(V3 a, V3 b, V3 c, int paint);
    void quad(V3 a, V3 b, V3 c, V3 d, int paint); // a, b, c, d around the edge
};

// A placement of model coordinates (forward, left, up) in the world: turned to a
// facing 0-15 (0 north, clockwise in steps of 22.5 degrees), moved, and sheared
// onto a ground plane so that the model stands on a slope.
struct Pose {
    double facing_degrees = 0;
    V3 at;
    Ground ground;
    double lean_degrees = 0; // tipped backward about the model's feet (a falling figure)
    double scale = 1;        // model units to ground units
    V3 apply(V3 model) const;
};
double facing_degrees(int facing);

// Solids in model coordinates through a pose.
void add_box(Scene& s, const Pose& p, V3 lo, V3 hi, int paint);
// A box whose top slopes from height z_front (at x = hi.x) to z_back (at x = lo.x).
void add_wedge(Scene& s, const Pose& p, V3 lo, V3 hi, double z_front, double z_back, int paint);
// A round rod of radius r from a to b (sides sides; capped).
void add_rod(Scene& s, const Pose& p, V3 a, V3 b, double r, int paint, int sides = 8);
// A rod whose radius goes from ra at a to rb at b.
void add_cone(Scene& s, const Pose& p, V3 a, V3 b, double ra, double rb, int paint, int sides = 8);
void add_ball(Scene& s, const Pose& p, V3 centre, double r, int paint);

struct Picture {
    int w = 0, h = 0;
    int ax = 0, ay = 0;      // where the world's origin lands
    std::vector<uint8_t> px; // palette index; 0 empty
    std::vector<uint8_t> shadow;
    std::vector<int16_t> paint; // the paint of each drawn pixel, -1 none
    std::vector<float> depth;
    Picture(int width, int height, int anchor_x, int anchor_y);
    uint8_t& at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

struct RenderOptions {
    bool shadows = true;
    Ground ground; // where shadows fall
    double ambient = 0.34;
    double dither = 0.8;      // strength of the ordered dither between ramp steps
    int shadow_colour = 0xFD; // the unit pictures' shadow marker
};

// Draws the scene over the picture (depth-tested against what it holds).
void render(const Scene& s, Picture& pic, const RenderOptions& o);
// The silhouette edge of the drawn pixels in their paints' darkest colours, then the
// shadow where nothing is drawn.
void finish(const Scene& s, Picture& pic, const RenderOptions& o);

// Brightness 0..1 of a surface with the given normal.
double brightness(V3 normal, double ambient);
// The ordered-dither threshold of a pixel, -0.5 .. 0.5.
double dither_at(int x, int y);

} // namespace iso
