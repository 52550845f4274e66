/*
 * Renders small 3D models into palette-indexed pictures. The add_ functions send model points
 * through a Pose and append triangles to a Scene; render then projects them, keeps the nearest
 * surface per pixel and marks the cast shadows. finish runs afterwards, because it needs the
 * completed paint and shadow planes to add outlines and shadow colour. The planes of a Picture are
 * equal in size and share one index per pixel, and paint numbers mean something only together with
 * the Scene that was rendered.
 */
#include "datakit/tool/iso_render.h"

#include <algorithm>
#include <cmath>

namespace iso {

namespace {

constexpr double PI = 3.14159265358979323846;

// Toward the camera: the nearer of two surface points has the larger depth.
double depth_of(V3 p) {
    // The weights are the unit vector that render uses as to_camera; both have to change together.
    return 0.8 * p.y + 0.6 * p.z;
}

struct Projected {
    double x, y, d;
};

Projected project(const Picture& pic, V3 p) {
    return {pic.ax + p.x, pic.ay + SCREEN_Y_PER_Y * p.y - SCREEN_Y_PER_Z * p.z, depth_of(p)};
}

// The point where the line through p along the light meets the ground.
V3 on_ground(V3 p, V3 l, const Ground& g) {
    double den = l.z - g.a * l.x - g.b * l.y;
    if (std::fabs(den) < 1e-9) return p;
    double t = (p.z - g.a * p.x - g.b * p.y) / den;
    return p - l * t;
}

template <typename Fn>
void fill_triangle(const Picture& pic, Projected a, Projected b, Projected c, Fn&& plot) {
    double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-9) return;
    int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(pic.w - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(pic.h - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double px = x + 0.5, py = y + 0.5;
            // Dividing by the signed area makes the weights positive inside for either winding.
            // The small tolerance lets both triangles claim a pixel on their shared edge, so no
            // gap opens. Clamping the box to the picture keeps the plotted indices valid.
            double w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            double w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            double w2 = 1.0 - w0 - w1;
            const double e = -1e-7;
            if (w0 < e || w1 < e || w2 < e) continue;
            plot(x, y, w0 * a.d + w1 * b.d + w2 * c.d);
        }
}

// An n-sided ring of points around the axis a-b at radius r.
std::vector<V3> ring(V3 a, V3 b, double r, int sides) {
    V3 axis = normalised(b - a);
    // A helper nearly parallel to the axis would give a cross product near zero, so steep axes use
    // x instead. The results are offsets from the axis, to which callers add an end point.
    V3 helper = std::fabs(axis.z) < 0.9 ? V3{0, 0, 1} : V3{1, 0, 0};
    V3 u = normalised(cross(axis, helper));
    V3 v = cross(axis, u);
    std::vector<V3> out;
    for (int i = 0; i < sides; ++i) {
        double t = 2 * PI * (i + 0.5) / sides;
        out.push_back(u * (r * std::cos(t)) + v * (r * std::sin(t)));
    }
    return out;
}

} // namespace

V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 normalised(V3 a) {
    double l = std::sqrt(dot(a, a));
    // A zero vector yields straight up instead of a division by zero.
    return l > 0 ? a * (1.0 / l) : V3{0, 0, 1};
}

// Points from the surface toward the light, which is why on_ground subtracts it.
V3 light_direction() {
    return normalised({-0.62, 0.28, 0.78});
}

int Scene::add_paint(const Paint& p) {
    paints.push_back(p);
    return int(paints.size()) - 1;
}

void Scene::triangle(V3 a, V3 b, V3 c, int paint) {
    triangles.push_back({a, b, c, paint});
}

// The corners must go round the outline, since the split runs from a to c. Winding does not
// matter, because render turns normals toward the camera.
void Scene::quad(V3 a, V3 b, V3 c, V3 d, int paint) {
    triangle(a, b, c, paint);
    triangle(a, c, d, paint);
}

double facing_degrees(int facing) {
    return 22.5 * facing;
}

// Applies scale, lean, turn and position, then the ground's slope. The slope comes last because it
// depends on the final x and y. In model space x is forward, y left and z up; at 0 degrees forward
// is -y, at 90 degrees +x.
V3 Pose::apply(V3 m) const {
    m = m * scale;
    if (lean_degrees != 0) {
        double l = lean_degrees * PI / 180.0;
        V3 r{m.x * std::cos(l) - m.z * std::sin(l), m.y,
             m.x * std::sin(l) + m.z * std::cos(l) + 1.6 * std::sin(l)};
        m = r;
    }
    double t = facing_degrees * PI / 180.0;
    V3 forward{std::sin(t), -std::cos(t), 0};
    V3 left{-std::cos(t), -std::sin(t), 0};
    V3 w = at + forward * m.x + left * m.y + V3{0, 0, m.z};
    w.z += ground.a * w.x + ground.b * w.y;
    return w;
}

void add_box(Scene& s, const Pose& p, V3 lo, V3 hi, int paint) {
    add_wedge(s, p, lo, hi, hi.z, hi.z, paint);
}

// The top slopes from z_back at lo.x to z_front at hi.x, and hi.z is ignored. Corner i + 4 lies
// above corner i, which the side quads rely on.
void add_wedge(Scene& s, const Pose& p, V3 lo, V3 hi, double z_front, double z_back, int paint) {
    V3 c[8] = {{lo.x, lo.y, lo.z},   {hi.x, lo.y, lo.z},    {hi.x, hi.y, lo.z},    {lo.x, hi.y, lo.z},
               {lo.x, lo.y, z_back}, {hi.x, lo.y, z_front}, {hi.x, hi.y, z_front}, {lo.x, hi.y, z_back}};
    V3 w[8];
    for (int i = 0; i < 8; ++i) w[i] = p.apply(c[i]);
    s.quad(w[0], w[1], w[2], w[3], paint); // bottom
    s.quad(w[4], w[5], w[6], w[7], paint); // top
    s.quad(w[0], w[1], w[5], w[4], paint);
    s.quad(w[1], w[2], w[6], w[5], paint);
    s.quad(w[2], w[3], w[7], w[6], paint);
    s.quad(w[3], w[0], w[4], w[7], paint);
}

// A radius of 0 gives a pointed end: the triangles that collapse there have no area and
// fill_triangle skips them.
void add_cone(Scene& s, const Pose& p, V3 a, V3 b, double ra, double rb, int paint, int sides) {
    std::vector<V3> ra_ring = ring(a, b, ra, sides), rb_ring = ring(a, b, rb, sides);
    V3 wa = p.apply(a), wb = p.apply(b);
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        V3 a0 = p.apply(a + ra_ring[size_t(i)]), a1 = p.apply(a + ra_ring[size_t(j)]);
        V3 b0 = p.apply(b + rb_ring[size_t(i)]), b1 = p.apply(b + rb_ring[size_t(j)]);
        s.quad(a0, a1, b1, b0, paint);
        s.triangle(wa, a0, a1, paint);
        s.triangle(wb, b1, b0, paint);
    }
}

void add_rod(Scene& s, const Pose& p, V3 a, V3 b, double r, int paint, int sides) {
    add_cone(s, p, a, b, r, r, paint, sides);
}

void add_ball(Scene& s, const Pose& p, V3 c, double r, int paint) {
    const int lat = 5, lon = 8;
    auto point = [&](int i, int j) {
        double th = PI * i / lat, ph = 2 * PI * j / lon;
        return p.apply(
            c + V3{r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph), r * std::cos(th)});
    };
    for (int i = 0; i < lat; ++i)
        for (int j = 0; j < lon; ++j)
            s.quad(point(i, j), point(i, j + 1), point(i + 1, j + 1), point(i + 1, j), paint);
}

// Paint -1 means that no surface covers the pixel, and the very low depth lets the first surface
// win.
Picture::Picture(int width, int height, int anchor_x, int anchor_y)
    : w(width), h(height), ax(anchor_x), ay(anchor_y), px(size_t(width) * size_t(height), 0),
      shadow(size_t(width) * size_t(height), 0), paint(size_t(width) * size_t(height), -1),
      depth(size_t(width) * size_t(height), -1e30f) {}

double brightness(V3 n, double ambient) {
    double lit = std::max(0.0, dot(normalised(n), light_direction()));
    return ambient + (1.0 - ambient) * lit;
}

// The offsets run from -0.47 to 0.47 and average zero, so dithering does not shift the overall
// brightness.
double dither_at(int x, int y) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (bayer[y & 3][x & 3] + 0.5) / 16.0 - 0.5;
}

void render(const Scene& s, Picture& pic, const RenderOptions& o) {
    const V3 to_camera{0, 0.8, 0.6};
    for (const Triangle& t : s.triangles) {
        const Paint& paint = s.paints[size_t(t.paint)];
        V3 n = normalised(cross(t.b - t.a, t.c - t.a));
        if (dot(n, to_camera) < 0) n = n * -1.0;
        double b = brightness(n, o.ambient) + paint.bias;
        Projected pa = project(pic, t.a), pb = project(pic, t.b), pc = project(pic, t.c);
        fill_triangle(pic, pa, pb, pc, [&](int x, int y, double d) {
            size_t i = size_t(y) * size_t(pic.w) + size_t(x);
            // Rejects only what lies more than 1e-6 behind the stored depth, so a triangle added
            // later can overwrite one at the same depth.
            if (d < pic.depth[i] - 1e-6) return;
            pic.depth[i] = float(d);
            pic.paint[i] = int16_t(t.paint);
            if (paint.fixed >= 0) {
                pic.px[i] = uint8_t(paint.fixed);
            } else {
                // With b = 0.5, 8 shades and a dither of 1, the level varies around 4, giving
                // shade 3 or 4. The clamp catches full brightness, which would otherwise land one
                // past the ramp.
                double level = b * paint.ramp.count + dither_at(x, y) * o.dither;
                int k = std::clamp(int(std::floor(level)), 0, paint.ramp.count - 1);
                pic.px[i] = uint8_t(paint.ramp.first + k);
            }
        });
    }
    // Shadows go to their own plane without a depth test; finish shows them only where no surface
    // was drawn.
    if (!o.shadows) return;
    V3 l = light_direction();
    for (const Triangle& t : s.triangles) {
        if (!s.paints[size_t(t.paint)].casts_shadow) continue;
        Projected pa = project(pic, on_ground(t.a, l, o.ground)),
                  pb = project(pic, on_ground(t.b, l, o.ground)),
                  pc = project(pic, on_ground(t.c, l, o.ground));
        fill_triangle(pic, pa, pb, pc,
                      [&](int x, int y, double) { pic.shadow[size_t(y) * size_t(pic.w) + size_t(x)] = 1; });
    }
}

void finish(const Scene& s, Picture& pic, const RenderOptions& o) {
    std::vector<uint8_t> out = pic.px;
    auto empty = [&](int x, int y) {
        // Outside the picture counts as empty, so a shape cut off by the border is outlined there
        // too.
        return x < 0 || y < 0 || x >= pic.w || y >= pic.h ||
               pic.paint[size_t(y) * size_t(pic.w) + size_t(x)] < 0;
    };
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            size_t i = size_t(y) * size_t(pic.w) + size_t(x);
            int p = pic.paint[i];
            if (p < 0) {
                if (o.shadows && pic.shadow[i]) out[i] = uint8_t(o.shadow_colour);
                continue;
            }
            const Paint& paint = s.paints[size_t(p)];
            // Paints with a fixed colour never get an outline; the others take the first shade of
            // their own ramp.
            if (paint.outline && paint.fixed < 0 &&
                (empty(x - 1, y) || empty(x + 1, y) || empty(x, y - 1) || empty(x, y + 1)))
                out[i] = uint8_t(paint.ramp.first);
        }
    pic.px = out;
}

} // namespace iso
