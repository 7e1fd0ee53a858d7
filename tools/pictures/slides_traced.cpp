// Slides rendered in 3-D: a ray-traced still life of spheres on a reflecting
// checkerboard, two chain links, metaballs and a Menger sponge (sphere-traced
// distance fields) and a ringed planet.
//
// Index: still life - distance-field helpers - chain - metaballs - sponge - planet
#include "slides.h"

#include <algorithm>

namespace pic {
namespace {

constexpr int W = slide_w, H = slide_h;

inline Rgb to_rgb(V3 v) { return {v.x, v.y, v.z}; }

}   // namespace

// ---------------------------------------------------------------------------
// Still life: spheres on a checkerboard under an evening sky, ray traced with
// shadows and reflections.
// ---------------------------------------------------------------------------
namespace {

struct Sphere {
    V3 c;
    double r;
    Rgb colour;
    double mirror, shine;
};

constexpr int sphere_count = 5;
const Sphere spheres[sphere_count] = {
    {{0, 1, 0}, 1, {0.85, 0.87, 0.95}, 0.8, 90},
    {{-1.95, 0.6, 0.7}, 0.6, {0.85, 0.12, 0.1}, 0.15, 40},
    {{1.8, 0.7, 0.9}, 0.7, {0.1, 0.55, 0.6}, 0.25, 60},
    {{0.95, 0.35, -1.35}, 0.35, {0.95, 0.7, 0.2}, 0.55, 80},
    {{-0.85, 0.3, -1.55}, 0.3, {0.55, 0.2, 0.8}, 0.2, 40},
};
const V3 lamp{-4, 6, -3.5};

Rgb evening_sky(V3 d)
{
    double up = clamp01(d.y);
    Rgb c = mix(rgb8(255, 170, 110), rgb8(40, 60, 140), std::pow(up, 0.45));
    return c + rgb8(255, 220, 160) * (0.6 * std::pow(std::max(0.0, dot(d, normalize(lamp))), 200));
}

// Nearest hit: returns the distance, or -1; *which is a sphere or -1 for the floor.
double trace(V3 o, V3 d, int* which)
{
    double best = -1;
    *which = -2;
    for (int i = 0; i < sphere_count; ++i) {
        V3 oc = o - spheres[i].c;
        double b = dot(oc, d), c = dot(oc, oc) - spheres[i].r * spheres[i].r, disc = b * b - c;
        if (disc < 0) continue;
        double t = -b - std::sqrt(disc);
        if (t > 1e-6 && (best < 0 || t < best)) best = t, *which = i;
    }
    if (d.y < 0) {
        double t = -o.y / d.y;
        if (t > 1e-6 && (best < 0 || t < best)) best = t, *which = -1;
    }
    return best;
}

Rgb shade(V3 o, V3 d, int depth)
{
    int which;
    double t = trace(o, d, &which);
    if (t < 0) return evening_sky(d);
    V3 p = o + d * t;
    V3 n;
    Rgb colour;
    double mirror, shine;
    if (which >= 0) {
        const Sphere& s = spheres[which];
        n = normalize(p - s.c), colour = s.colour, mirror = s.mirror, shine = s.shine;
    } else {
        n = {0, 1, 0};
        bool dark = (int(std::floor(p.x)) + int(std::floor(p.z))) & 1;
        colour = dark ? rgb8(40, 30, 70) : rgb8(235, 225, 205);
        mirror = 0.35, shine = 30;
    }
    V3 to_lamp = lamp - p;
    double lamp_dist = length(to_lamp);
    V3 l = to_lamp * (1 / lamp_dist);
    int blocker;
    double bt = trace(p + n * 1e-4, l, &blocker);
    double lit = (bt > 0 && bt < lamp_dist && blocker >= 0) ? 0 : 1;
    double diff = std::max(0.0, dot(n, l)) * lit;
    double specular = std::pow(std::max(0.0, dot(reflect(d, n), l)), shine) * lit;
    double sky_fill = 0.5 + 0.5 * n.y;
    Rgb c = colour * (0.12 + 0.12 * sky_fill + 0.85 * diff) + Rgb{1, 0.95, 0.85} * specular;
    if (depth > 0 && mirror > 0) {
        double fresnel = mirror + (1 - mirror) * std::pow(1 - std::max(0.0, -dot(d, n)), 5) * 0.5;
        c = mix(c, shade(p + n * 1e-4, reflect(d, n), depth - 1), fresnel);
    }
    if (which == -1) c = mix(c, rgb8(255, 170, 110), 1 - std::exp(-0.0035 * t * t));   // haze
    return c;
}

}   // namespace

Image still_life()
{
    Camera cam = look_at({0.3, 1.7, -5.3}, {0, 0.6, 0}, 1.55);
    return render(W, H, 3, [&](double x, double y) { return shade(cam.eye, camera_ray(cam, x, y, W, H), 5); });
}

// ---------------------------------------------------------------------------
// Distance-field helpers: sphere tracing, normals and soft shadows.
// ---------------------------------------------------------------------------
namespace {

template <class F>
double march(F field, V3 o, V3 d, double far, int steps = 160)
{
    double t = 0;
    for (int i = 0; i < steps && t < far; ++i) {
        double h = field(o + d * t);
        if (h < 1e-4 * (1 + t)) return t;
        t += h * 0.9;
    }
    return -1;
}

template <class F>
V3 field_normal(F field, V3 p)
{
    const double e = 1e-4;
    return normalize(V3{field(p + V3{e, 0, 0}) - field(p - V3{e, 0, 0}), field(p + V3{0, e, 0}) - field(p - V3{0, e, 0}),
                        field(p + V3{0, 0, e}) - field(p - V3{0, 0, e})});
}

template <class F>
double soft_shadow(F field, V3 p, V3 l, double k)
{
    double res = 1, t = 0.02;
    for (int i = 0; i < 64 && t < 12; ++i) {
        double h = field(p + l * t);
        if (h < 1e-4) return 0;
        res = std::min(res, k * h / t);
        t += std::clamp(h, 0.01, 0.3);
    }
    return clamp01(res);
}

template <class F>
double occlusion(F field, V3 p, V3 n)
{
    double occ = 0, w = 1;
    for (int i = 1; i <= 5; ++i) {
        double h = 0.04 * i;
        occ += (h - field(p + n * h)) * w;
        w *= 0.7;
    }
    return clamp01(1 - 3.5 * occ);
}

double torus(V3 p, double big, double small)
{
    double q = std::sqrt(p.x * p.x + p.z * p.z) - big;
    return std::sqrt(q * q + p.y * p.y) - small;
}

double smin(double a, double b, double k)
{
    double h = clamp01(0.5 + 0.5 * (b - a) / k);
    return b + (a - b) * h - k * h * (1 - h);
}

}   // namespace

// ---------------------------------------------------------------------------
// Chain: two interlocked rings, copper and steel, over a polished floor.
// ---------------------------------------------------------------------------
Image chain()
{
    auto ring_a = [](V3 p) { return torus(p, 1.0, 0.32); };
    auto ring_b = [](V3 p) { return torus(V3{p.x - 1.0, p.z, -p.y}, 1.0, 0.32); };
    auto rings = [&](V3 p) { return std::min(ring_a(p), ring_b(p)); };
    auto scene = [&](V3 p) { return std::min(rings(p), p.y + 1.35); };
    Camera cam = look_at({2.6, 1.9, -4.2}, {0.5, -0.1, 0}, 1.7);
    const V3 l = normalize(V3{-0.5, 0.9, -0.4});
    auto sky = [](V3 d) { return mix(rgb8(60, 40, 60), rgb8(10, 12, 30), clamp01(d.y * 1.5 + 0.3)); };
    auto surface = [&](V3 o, V3 d, auto& self, int depth) -> Rgb {
        double t = march(scene, o, d, 30);
        if (t < 0) return sky(d);
        V3 p = o + d * t, n = field_normal(scene, p);
        double sh = soft_shadow(scene, p + n * 1e-3, l, 10), ao = occlusion(scene, p, n);
        double diff = std::max(0.0, dot(n, l)) * sh;
        V3 r = reflect(d, n);
        double specular = std::pow(std::max(0.0, dot(r, l)), 60) * sh;
        if (p.y < -1.34) {
            bool dark = (int(std::floor(p.x * 0.7)) + int(std::floor(p.z * 0.7))) & 1;
            Rgb c = (dark ? rgb8(30, 26, 40) : rgb8(70, 64, 84)) * (0.25 + 0.8 * diff) * ao;
            if (depth > 0) c = mix(c, self(p + n * 2e-3, r, self, depth - 1), 0.3);
            return mix(c, rgb8(40, 30, 50), 1 - std::exp(-0.02 * t * t));
        }
        bool copper = ring_a(p) < ring_b(p);
        Rgb base = copper ? rgb8(230, 120, 70) : rgb8(190, 200, 220);
        Rgb c = base * (0.08 + 0.5 * diff) * ao;
        Rgb env = depth > 0 ? self(p + n * 2e-3, r, self, depth - 1) : sky(r);
        c = c + base * env * 0.55 + Rgb{1, 0.95, 0.9} * specular;
        return c;
    };
    return render(W, H, 3, [&](double x, double y) { return surface(cam.eye, camera_ray(cam, x, y, W, H), surface, 2); });
}

// ---------------------------------------------------------------------------
// Metaballs: five blobs melted together, pearl-like, on a dark mirror.
// ---------------------------------------------------------------------------
Image metaballs()
{
    const V3 centres[5] = {{0, 0.2, 0}, {0.9, 0.55, 0.3}, {-0.85, 0.4, -0.2}, {0.2, 1.1, -0.3}, {-0.3, -0.15, -0.8}};
    const double radii[5] = {0.65, 0.45, 0.5, 0.4, 0.35};
    auto blobs = [&](V3 p) {
        double d = length(p - centres[0]) - radii[0];
        for (int i = 1; i < 5; ++i) d = smin(d, length(p - centres[i]) - radii[i], 0.45);
        return d;
    };
    auto scene = [&](V3 p) { return std::min(blobs(p), p.y + 0.75); };
    Camera cam = look_at({0.4, 1.0, -3.6}, {0.05, 0.25, 0}, 1.8);
    const V3 l = normalize(V3{0.6, 0.8, -0.5});
    auto studio = [](V3 d) {
        Rgb c = mix(rgb8(20, 14, 40), rgb8(70, 40, 100), clamp01(d.y * 0.8 + 0.5));
        double key = smoothstep(0.86, 0.95, dot(d, normalize(V3{0.6, 0.8, -0.5})));
        double rim = smoothstep(0.8, 0.92, dot(d, normalize(V3{-0.8, 0.4, 0.5})));
        return c + rgb8(255, 240, 230) * (1.6 * key) + rgb8(90, 180, 255) * (1.2 * rim);
    };
    auto surface = [&](V3 o, V3 d, auto& self, int depth) -> Rgb {
        double t = march(scene, o, d, 20);
        if (t < 0) return studio(d);
        V3 p = o + d * t, n = field_normal(scene, p);
        V3 r = reflect(d, n);
        double sh = soft_shadow(scene, p + n * 1e-3, l, 8), ao = occlusion(scene, p, n);
        if (p.y < -0.74) {
            Rgb c = rgb8(46, 32, 70) * (0.3 + 0.7 * sh) * ao;
            if (depth > 0) c = c + self(p + n * 2e-3, r, self, depth - 1) * 0.35;
            return mix(c, rgb8(20, 14, 40), clamp01(t * 0.09));
        }
        double facing = std::max(0.0, -dot(d, n));
        // Thin-film colours: the hue turns with the angle of view, like a soap bubble.
        Rgb pearl = cos_palette(facing * 0.9 + 0.15, {0.55, 0.5, 0.6}, {0.45, 0.4, 0.4}, {1, 1, 1}, {0.0, 0.33, 0.67});
        double diff = std::max(0.0, dot(n, l)) * sh;
        double specular = std::pow(std::max(0.0, dot(r, l)), 50) * sh;
        Rgb c = pearl * (0.2 + 0.75 * diff) * ao;
        Rgb env = depth > 0 ? self(p + n * 2e-3, r, self, depth - 1) : studio(r);
        return c + env * (0.15 + 0.55 * std::pow(1 - facing, 3)) + Rgb{1, 1, 1} * specular;
    };
    return render(W, H, 3, [&](double x, double y) { return surface(cam.eye, camera_ray(cam, x, y, W, H), surface, 1); });
}

// ---------------------------------------------------------------------------
// Menger sponge: a cube with its middles cut out four times over.
// ---------------------------------------------------------------------------
Image sponge()
{
    auto field = [](V3 p) {
        V3 q{std::abs(p.x) - 1, std::abs(p.y) - 1, std::abs(p.z) - 1};
        double d = std::min(std::max({q.x, q.y, q.z}), 0.0) +
                   length(V3{std::max(q.x, 0.0), std::max(q.y, 0.0), std::max(q.z, 0.0)});
        double s = 1;
        for (int m = 0; m < 4; ++m) {
            auto wrap = [&](double v) { double w = v * s; return w - 2 * std::floor(w / 2) - 1; };
            V3 a{wrap(p.x), wrap(p.y), wrap(p.z)};
            s *= 3;
            V3 r{std::abs(1 - 3 * std::abs(a.x)), std::abs(1 - 3 * std::abs(a.y)), std::abs(1 - 3 * std::abs(a.z))};
            double da = std::max(r.x, r.y), db = std::max(r.y, r.z), dc = std::max(r.z, r.x);
            d = std::max(d, (std::min({da, db, dc}) - 1) / s);
        }
        return d;
    };
    Camera cam = look_at({2.7, 2.1, -3.3}, {0, -0.05, 0}, 2.5);
    const V3 key = normalize(V3{-0.4, 0.8, -0.6});
    return render(W, H, 3, [&](double x, double y) {
        V3 d = camera_ray(cam, x, y, W, H);
        double t = march(field, cam.eye, d, 12, 200);
        if (t < 0) return mix(rgb8(70, 30, 20), rgb8(12, 10, 30), clamp01(y / H * 1.4));
        V3 p = cam.eye + d * t, n = field_normal(field, p);
        double sh = soft_shadow(field, p + n * 1e-3, key, 16), ao = occlusion(field, p, n);
        double diff = std::max(0.0, dot(n, key)) * sh;
        double fill = std::max(0.0, dot(n, normalize(V3{0.7, 0.2, 0.6})));
        Rgb c = rgb8(255, 190, 120) * (1.0 * diff) + rgb8(60, 90, 200) * (0.35 * fill) + rgb8(40, 30, 50) * 0.4;
        return c * (0.25 + 0.75 * ao);
    });
}

// ---------------------------------------------------------------------------
// Planet: a banded gas giant with rings, each shadowing the other, on stars.
// ---------------------------------------------------------------------------
Image planet()
{
    const V3 sun = normalize(V3{-0.8, 0.35, -0.5});
    const V3 pole = normalize(V3{0.3, 1, -0.42});
    const double ring_in = 1.35, ring_out = 2.3;
    Camera cam = look_at({0, 0.5, -5.6}, {0.05, 0, 0}, 2.35);
    auto ring_density = [&](double r) {
        if (r < ring_in || r > ring_out) return 0.0;
        double u = (r - ring_in) / (ring_out - ring_in);
        double bands = 0.55 + 0.45 * std::sin(u * 40) * std::sin(u * 13 + 1);
        double gap = smoothstep(0.6, 0.62, u) * smoothstep(0.7, 0.68, u);   // a dark division
        return clamp01(bands * (1 - 0.9 * gap) * smoothstep(0, 0.05, u) * smoothstep(1, 0.9, u));
    };
    auto hit_sphere = [](V3 o, V3 d) {
        double b = dot(o, d), c = dot(o, o) - 1, disc = b * b - c;
        return disc < 0 ? -1.0 : -b - std::sqrt(disc);
    };
    auto hit_ring = [&](V3 o, V3 d, double* radius) {
        double den = dot(d, pole);
        if (std::abs(den) < 1e-9) return -1.0;
        double t = -dot(o, pole) / den;
        *radius = length(o + d * t);
        return t > 0 ? t : -1.0;
    };
    Image img = render(W, H, 3, [&](double x, double y) {
        V3 d = camera_ray(cam, x, y, W, H);
        Rgb c = rgb8(3, 2, 10);
        double rr = 0;
        double ts = hit_sphere(cam.eye, d), tr = hit_ring(cam.eye, d, &rr);
        if (ts > 0) {
            V3 p = cam.eye + d * ts, n = p;
            double lat = dot(n, pole);
            double swirl = fbm(lat * 9 + 3, dot(n, normalize(cross(pole, V3{1, 0, 0}))) * 1.2, 4, 77u);
            Rgb band = cos_palette(lat * 2.8 + swirl * 0.6, {0.7, 0.55, 0.4}, {0.25, 0.2, 0.18}, {1, 1, 1}, {0, 0.08, 0.18});
            double lit = std::max(0.0, dot(n, sun));
            double rs = 0;
            double shadow_t = hit_ring(p, sun, &rs);
            if (shadow_t > 0) lit *= 1 - 0.8 * ring_density(rs);
            double rim = std::pow(1 - std::max(0.0, -dot(d, n)), 3);
            c = band * (0.03 + 1.05 * lit) + rgb8(120, 160, 255) * (0.5 * rim * std::max(0.0, dot(n, sun) + 0.3));
        }
        if (tr > 0 && (ts < 0 || tr < ts)) {
            double a = ring_density(rr);
            if (a > 0) {
                V3 p = cam.eye + d * tr;
                double in_shadow = hit_sphere(p, sun) > 0 ? 0.08 : 1;
                Rgb rc = mix(rgb8(200, 170, 130), rgb8(240, 225, 200), (rr - ring_in) / (ring_out - ring_in));
                c = mix(c, rc * (0.15 + 0.85 * in_shadow * std::abs(dot(pole, sun)) * 1.4), a * 0.9);
            }
        }
        return c;
    });
    // Stars, only where the sky is still empty.
    Rng rng{0x91a7e7u};
    for (int i = 0; i < 110; ++i) {
        int x = int(rng.range(0, W)), y = int(rng.range(0, H));
        double b = rng.unit();
        Rgb& p = img.at(x, y);
        if (p.r + p.g + p.b < 0.06) p = mix(p, mix(rgb8(140, 150, 220), rgb8(255, 250, 235), b), 0.3 + 0.7 * b * b);
    }
    return img;
}

}   // namespace pic
