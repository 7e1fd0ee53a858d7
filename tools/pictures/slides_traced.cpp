// SPDX-License-Identifier: MIT
// Slides rendered in 3-D: a ray-traced still life of spheres on a reflecting
// checkerboard, metaballs (a sphere-traced distance field), a ringed planet
// and a sky of clouds (a ray-marched volume).
//
// Index: still life - distance-field helpers - metaballs - planet - clouds
#include "slides.h"

#include <algorithm>

namespace pic {
namespace {

// Four public functions each aim a camera and hand render a callback that turns a point on the
// picture into a ray and then a colour. The still life and planet solve for hits with closed
// formulas, the metaballs step along a distance field, and the clouds add up light through a
// layer. Reflections call the same shading code again with a depth count that falls by one, which
// ends the recursion. The scenes share no changing state: geometry and lights are constants, and
// the planet alone alters its picture after rendering, to add stars.
constexpr int W = slide_width, H = slide_height;

} // namespace

//-----------------------------------------------------------------------------
// Still life: spheres on a checkerboard under an evening sky, ray traced with
// shadows and reflections.
//-----------------------------------------------------------------------------
namespace {

// Colour is the diffuse tint, mirror the reflectivity seen head on, and shine the exponent of the
// highlight, so a larger shine gives a smaller, sharper spot.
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
    // Clamping sends downward directions to the horizon colour and keeps a negative base out of
    // the fractional power.
    double up = clamp01(d.y);
    Rgb c = mix(rgb8(255, 170, 110), rgb8(40, 60, 140), std::pow(up, 0.45));
    double glare = std::pow(std::max(0.0, dot(d, normalize(lamp))), 200);
    return c + rgb8(255, 220, 160) * (0.6 * glare);
}

// Nearest hit: returns the distance, or -1; *which is a sphere or -1 for the floor.
double trace(V3 o, V3 d, int* which)
{
    double best = -1;
    *which = -2;
    for (int i = 0; i < sphere_count; ++i) {
        V3 oc = o - spheres[i].c;
        // Half-coefficient form of the quadratic for a ray meeting a sphere; it leaves out the
        // squared length of d, so d must be a unit vector.
        double b = dot(oc, d), c = dot(oc, oc) - spheres[i].r * spheres[i].r;
        double disc = b * b - c;
        if (disc < 0)
            continue;
        // The smaller root is where the ray enters. From (0, 1, -5) along +z the first sphere
        // gives b = -5, c = 24, disc = 1 and t = 4. The far root isn't tried, so a ray starting
        // inside a sphere doesn't hit that sphere.
        double t = -b - std::sqrt(disc);
        if (t > 1e-6 && (best < 0 || t < best))
            best = t, *which = i;
    }
    // The floor is the plane y = 0. Testing for a falling ray first also keeps a zero d.y out of
    // the division.
    if (d.y < 0) {
        double t = -o.y / d.y;
        if (t > 1e-6 && (best < 0 || t < best))
            best = t, *which = -1;
    }
    return best;
}

struct Material {
    V3 n;
    Rgb colour;
    double mirror, shine;
};

Material material_at(V3 p, int which)
{
    if (which >= 0) {
        const Sphere& s = spheres[which];
        return {normalize(p - s.c), s.colour, s.mirror, s.shine};
    }
    // Floor, not a bare cast, keeps the squares even across the axes: x = -0.5 gives -1, where a
    // cast would give 0 and join two squares. The low bit of a negative sum still alternates, so
    // -1 counts as dark.
    bool dark = (int(std::floor(p.x)) + int(std::floor(p.z))) & 1;
    return {{0, 1, 0}, dark ? rgb8(40, 30, 70) : rgb8(235, 225, 205), 0.35, 30};
}

// Lamp light with a hard shadow, plus the sky's fill and a highlight.
Rgb lit_colour(V3 p, V3 d, const Material& m)
{
    V3 to_lamp = lamp - p;
    double lamp_dist = length(to_lamp);
    V3 l = to_lamp * (1 / lamp_dist);
    int blocker;
    // The start is lifted along the normal so that rounding doesn't make the surface shadow
    // itself.
    double bt = trace(p + m.n * 1e-4, l, &blocker);
    // A hit beyond the lamp casts no shadow, and the floor is ignored as a blocker.
    double lit = (bt > 0 && bt < lamp_dist && blocker >= 0) ? 0 : 1;
    double diff = std::max(0.0, dot(m.n, l)) * lit;
    double specular = std::pow(std::max(0.0, dot(reflect(d, m.n), l)), m.shine) * lit;
    double sky_fill = 0.5 + 0.5 * m.n.y;
    return m.colour * (0.12 + 0.12 * sky_fill + 0.85 * diff) + Rgb{1, 0.95, 0.85} * specular;
}

// Follows one ray and blends in what its reflection sees. Depth counts the bounces left: a call
// with 0 still lights its hit but sends no further ray, so a start at 5 shades at most six hits.
Rgb shade(V3 o, V3 d, int depth)
{
    int which;
    double t = trace(o, d, &which);
    if (t < 0)
        return evening_sky(d);
    V3 p = o + d * t;
    Material m = material_at(p, which);
    Rgb c = lit_colour(p, d, m);
    if (depth > 0 && m.mirror > 0) {
        // Reflection grows towards grazing angles. Facing the ray, edge is 0 and the weight is
        // just mirror; at the very edge a mirror of 0.8 rises to 0.8 + 0.2 * 0.5 = 0.9.
        double edge = std::pow(1 - std::max(0.0, -dot(d, m.n)), 5);
        double fresnel = m.mirror + (1 - m.mirror) * edge * 0.5;
        c = mix(c, shade(p + m.n * 1e-4, reflect(d, m.n), depth - 1), fresnel);
    }
    // The haze has the sky's horizon colour, so the floor fades into it without a seam. At t = 10
    // the blend is 1 - exp(-0.35), about 0.30. Here t is the length of this ray alone, not of the
    // whole path through earlier reflections.
    if (which == -1)
        c = mix(c, rgb8(255, 170, 110), 1 - std::exp(-0.0035 * t * t)); // haze
    return c;
}

} // namespace

Image still_life()
{
    Camera cam = look_at({0.3, 1.7, -5.3}, {0, 0.6, 0}, 1.55);
    return render(W, H, 3, [&](double x, double y) {
        return shade(cam.eye, camera_ray(cam, x, y, W, H), 5);
    });
}

//-----------------------------------------------------------------------------
// Distance-field helpers: sphere tracing, normals, soft shadows and occlusion.
//-----------------------------------------------------------------------------
namespace {

using Field = double (*)(V3);

// Steps along the ray by the field's own value, which must not greatly exceed the true distance to
// the surface. Returns -1 both when far is passed and when the steps run out. A start already
// within tolerance returns 0 at once, so callers leaving a surface must lift the origin first.
double march(Field field, V3 o, V3 d, double far, int steps = 160)
{
    double t = 0;
    for (int i = 0; i < steps && t < far; ++i) {
        double h = field(o + d * t);
        // The tolerance widens with distance, from 0.0001 at the eye to 0.0021 at t = 20.
        if (h < 1e-4 * (1 + t))
            return t;
        // Taking nine tenths of the distance leaves a margin for a field that slightly overstates
        // it.
        t += h * 0.9;
    }
    return -1;
}

// Central differences along the three axes give the field's gradient, which points away from the
// surface; normalize removes the missing division by 2e.
V3 field_normal(Field field, V3 p)
{
    const double e = 1e-4;
    V3 dx{e, 0, 0}, dy{0, e, 0}, dz{0, 0, e};
    return normalize(V3{field(p + dx) - field(p - dx), field(p + dy) - field(p - dy),
                        field(p + dz) - field(p - dz)});
}

// Keeps the smallest ratio of clearance to distance along the way to the light. With k = 8,
// passing 0.05 from an object at t = 1 gives 0.4; a larger k makes a harder edge.
double soft_shadow(Field field, V3 p, V3 l, double k)
{
    double res = 1, t = 0.02;
    for (int i = 0; i < 64 && t < 12; ++i) {
        double h = field(p + l * t);
        if (h < 1e-4)
            return 0;
        res = std::min(res, k * h / t);
        // The lower bound guarantees progress near a grazed surface; the upper one keeps near
        // misses from being stepped over.
        t += std::clamp(h, 0.01, 0.3);
    }
    return clamp01(res);
}

// Compares the field with the height h at five points up the normal. Over an open plane they agree
// and the result is 1. If the field were 0 at all five, occ would be about 0.258 and the result
// about 0.10.
double occlusion(Field field, V3 p, V3 n)
{
    double occ = 0, w = 1;
    for (int i = 1; i <= 5; ++i) {
        double h = 0.04 * i;
        occ += (h - field(p + n * h)) * w;
        w *= 0.7;
    }
    return clamp01(1 - 3.5 * occ);
}

// Smooth minimum: once a and b differ by k or more it is the plain minimum, and between them it
// dips lower, which melts shapes together. At a = b it returns a - k / 4, or 0.1125 below for k =
// 0.45. k must be positive.
double smin(double a, double b, double k)
{
    double h = clamp01(0.5 + 0.5 * (b - a) / k);
    return b + (a - b) * h - k * h * (1 - h);
}

} // namespace

//-----------------------------------------------------------------------------
// Metaballs: five blobs melted together, pearl-like, on a dark mirror.
//-----------------------------------------------------------------------------
namespace {

struct Blob {
    V3 centre;
    double radius;
};
constexpr Blob blobs[5] = {
    {{0, 0.2, 0}, 0.65},     {{0.9, 0.55, 0.3}, 0.45},    {{-0.85, 0.4, -0.2}, 0.5},
    {{0.2, 1.1, -0.3}, 0.4}, {{-0.3, -0.15, -0.8}, 0.35},
};
constexpr double mirror_y = -0.75;
const V3 blob_key = normalize(V3{0.6, 0.8, -0.5});

double blob_field(V3 p)
{
    double d = length(p - blobs[0].centre) - blobs[0].radius;
    // The blend isn't associative, so the order of the table affects the shape.
    for (int i = 1; i < 5; ++i)
        d = smin(d, length(p - blobs[i].centre) - blobs[i].radius, 0.45);
    return d;
}

double blob_scene(V3 p)
{
    // A plain minimum keeps the floor flat, where smin would pull it up into the blobs.
    return std::min(blob_field(p), p.y - mirror_y);
}

// A photo studio: a soft dark gradient with one warm key and one cold rim light.
Rgb studio(V3 d)
{
    Rgb c = mix(rgb8(20, 14, 40), rgb8(70, 40, 100), clamp01(d.y * 0.8 + 0.5));
    double key = smoothstep(0.86, 0.95, dot(d, blob_key));
    double rim = smoothstep(0.8, 0.92, dot(d, normalize(V3{-0.8, 0.4, 0.5})));
    return c + rgb8(255, 240, 230) * (1.6 * key) + rgb8(90, 180, 255) * (1.2 * rim);
}

// Declared ahead because mirror_floor and pearl call back into it for their reflections.
Rgb blob_surface(V3 o, V3 d, int depth);

Rgb mirror_floor(V3 p, V3 d, double t, int depth)
{
    V3 n{0, 1, 0};
    double sh = soft_shadow(blob_scene, p + n * 1e-3, blob_key, 8);
    Rgb c = rgb8(46, 32, 70) * (0.3 + 0.7 * sh) * occlusion(blob_scene, p, n);
    if (depth > 0)
        c = c + blob_surface(p + n * 2e-3, reflect(d, n), depth - 1) * 0.35;
    // The floor reaches this flat dark colour at t of about 11, well inside the march limit of 20,
    // so no edge shows where the march gives up.
    return mix(c, rgb8(20, 14, 40), clamp01(t * 0.09));
}

// Thin-film colours: the hue turns with the angle of view, like a soap bubble.
Rgb pearl(V3 p, V3 d, V3 n, int depth)
{
    V3 r = reflect(d, n);
    double sh = soft_shadow(blob_scene, p + n * 1e-3, blob_key, 8);
    double facing = std::max(0.0, -dot(d, n));
    Rgb film = cos_palette(facing * 0.9 + 0.15, {0.55, 0.5, 0.6}, {0.45, 0.4, 0.4}, {1, 1, 1},
                           {0.0, 0.33, 0.67});
    double diff = std::max(0.0, dot(n, blob_key)) * sh;
    double specular = std::pow(std::max(0.0, dot(r, blob_key)), 50) * sh;
    Rgb c = film * (0.2 + 0.75 * diff) * occlusion(blob_scene, p, n);
    // With no bounces left the reflection sees just the studio lights, not the floor or the other
    // blobs.
    Rgb env = depth > 0 ? blob_surface(p + n * 2e-3, r, depth - 1) : studio(r);
    return c + env * (0.15 + 0.55 * std::pow(1 - facing, 3)) + Rgb{1, 1, 1} * specular;
}

Rgb blob_surface(V3 o, V3 d, int depth)
{
    double t = march(blob_scene, o, d, 20);
    if (t < 0)
        return studio(d);
    V3 p = o + d * t;
    // The field doesn't tell which surface was met, so height decides. March can stop up to 0.0021
    // above the floor, and the 0.01 covers that.
    if (p.y < mirror_y + 0.01)
        return mirror_floor(p, d, t, depth);
    return pearl(p, d, field_normal(blob_scene, p), depth);
}

} // namespace

Image metaballs()
{
    Camera cam = look_at({0.4, 1.0, -3.6}, {0.05, 0.25, 0}, 1.8);
    return render(W, H, 3, [&](double x, double y) {
        return blob_surface(cam.eye, camera_ray(cam, x, y, W, H), 1);
    });
}

//-----------------------------------------------------------------------------
// Planet: a banded gas giant with rings, each shadowing the other, seen close
// and nearly full, with a moon and a few stars.
//-----------------------------------------------------------------------------
namespace {

const V3 sun = normalize(V3{-0.75, 0.3, -0.6});
const V3 pole = normalize(V3{0.32, 1, -0.38});
constexpr double ring_in = 1.3, ring_out = 2.25;

double ring_density(double r)
{
    if (r < ring_in || r > ring_out)
        return 0.0;
    double u = (r - ring_in) / (ring_out - ring_in);
    double bands = 0.6 + 0.4 * std::sin(u * 40) * std::sin(u * 13 + 1);
    // Near 1 for u between 0.62 and 0.68, where the next line cuts the density to a tenth; the
    // smooth edges avoid a hard line.
    double gap = smoothstep(0.6, 0.62, u) * smoothstep(0.7, 0.68, u); // a dark division
    return clamp01(bands * (1 - 0.9 * gap) * smoothstep(0, 0.05, u) * smoothstep(1, 0.9, u));
}

// The globe is the unit sphere at the origin and d must be a unit vector. A globe behind the start
// also gives a negative result, so callers test for more than 0.
double hit_globe(V3 o, V3 d)
{
    double b = dot(o, d), c = dot(o, o) - 1, disc = b * b - c;
    return disc < 0 ? -1.0 : -b - std::sqrt(disc);
}

// Meets the plane through the globe's centre at right angles to pole. The radius is left unset for
// a parallel ray and is written even for a hit behind the start, so check the result before using
// it.
double hit_ring_plane(V3 o, V3 d, double* radius)
{
    double den = dot(d, pole);
    if (std::abs(den) < 1e-9)
        return -1.0;
    double t = -dot(o, pole) / den;
    *radius = length(o + d * t);
    return t > 0 ? t : -1.0;
}

// On a unit globe at the origin the normal n is also the surface point, which is why it serves as
// the start of the ray towards the sun.
Rgb globe_colour(V3 n, V3 d)
{
    double lat = dot(n, pole);
    double lon = dot(n, normalize(cross(pole, V3{1, 0, 0})));
    double swirl = fbm(lat * 9 + 3, lon * 1.2, 4, 77u);
    Rgb band = cos_palette(lat * 2.8 + swirl * 0.6, {0.72, 0.58, 0.44}, {0.24, 0.2, 0.18},
                           {1, 1, 1}, {0, 0.08, 0.18});
    double lit = std::max(0.0, dot(n, sun));
    double rs = 0;
    if (hit_ring_plane(n, sun, &rs) > 0)
        lit *= 1 - 0.75 * ring_density(rs);
    double rim = std::pow(1 - std::max(0.0, -dot(d, n)), 3);
    Rgb haze = rgb8(120, 160, 255) * (0.5 * rim * std::max(0.0, dot(n, sun) + 0.3));
    return band * (0.05 + 1.15 * lit) + haze;
}

Rgb ring_colour(V3 p, double r, Rgb behind)
{
    double a = ring_density(r);
    if (a <= 0)
        return behind;
    double in_shadow = hit_globe(p, sun) > 0 ? 0.08 : 1;
    Rgb rc = mix(rgb8(200, 170, 130), rgb8(245, 230, 205), (r - ring_in) / (ring_out - ring_in));
    // The sun stands low over the ring plane: the dot product is about 0.256, so light is about
    // 0.59 in the open and 0.23 in the globe's shadow.
    double light = 0.2 + 0.8 * in_shadow * std::min(1.0, std::abs(dot(pole, sun)) * 1.9);
    return mix(behind, rc * light, a * 0.92);
}

Rgb planet_pixel(const Camera& cam, double x, double y)
{
    V3 d = camera_ray(cam, x, y, W, H);
    Rgb c = rgb8(4, 3, 14);
    // A small grey moon up to the left, past the rings.
    V3 moon{-2.9, 1.35, 1.5};
    V3 oc = cam.eye - moon;
    // The 0.04 is the square of the moon's radius, 0.2.
    double b = dot(oc, d), disc = b * b - (dot(oc, oc) - 0.04);
    if (disc > 0) {
        V3 n = normalize(cam.eye + d * (-b - std::sqrt(disc)) - moon);
        c = rgb8(200, 195, 190) * (0.04 + std::max(0.0, dot(n, sun)));
    }
    double rr = 0;
    double ts = hit_globe(cam.eye, d), tr = hit_ring_plane(cam.eye, d, &rr);
    // Painted from back to front: globe over moon without comparing distances, so the moon must
    // stay beyond the globe. The ring goes last, and only where it is nearer than the globe, with
    // c showing through it.
    if (ts > 0)
        c = globe_colour(cam.eye + d * ts, d);
    if (tr > 0 && (ts < 0 || tr < ts))
        c = ring_colour(cam.eye + d * tr, rr, c);
    return c;
}

} // namespace

Image planet()
{
    Camera cam = look_at({-1.2, 0.55, -4.4}, {0.4, -0.05, 0}, 2.6);
    Image img = render(W, H, 3, [&](double x, double y) { return planet_pixel(cam, x, y); });
    // Stars, only where the sky is still empty.
    Rng rng{0x91a7e7u};
    for (int i = 0; i < 90; ++i) {
        int x = int(rng_range(rng, 0, W)), y = int(rng_range(rng, 0, H));
        // Position and brightness are drawn before the pixel is tested, so a change to the scene
        // doesn't move the later stars.
        double b = rng_unit(rng);
        Rgb& p = at(img, x, y);
        Rgb star = mix(rgb8(140, 150, 220), rgb8(255, 250, 235), b);
        if (p.r + p.g + p.b < 0.08)
            p = mix(p, star, 0.3 + 0.7 * b * b);
    }
    return img;
}

//-----------------------------------------------------------------------------
// Clouds: above a sea of cumulus late in the afternoon, a volume of noise
// density ray-marched with the light marched towards the sun.
//-----------------------------------------------------------------------------
namespace {

const V3 cloud_sun = normalize(V3{0.45, 0.22, 0.85});
constexpr double cloud_base = 0.0, cloud_top = 2.6;

// Cumulus: noise with a flat base and rounded tops, thinning with height.
double cloud_density(V3 p)
{
    if (p.y < cloud_base || p.y > cloud_top)
        return 0;
    double h = (p.y - cloud_base) / (cloud_top - cloud_base);
    double coverage = fbm(p.x * 0.16, p.z * 0.16, 3, 811u);
    double shape = fbm3(V3{p.x * 0.55, p.y * 0.7, p.z * 0.55}, 4, 923u);
    double profile = smoothstep(0, 0.08, h) * (1 - smoothstep(0.25, 1.0, h));
    // Noise counts as cloud just where it beats a threshold that rises with height. At h = 0.25
    // the profile is 1; coverage 0.7 and shape 0.6 give 0.932 - 0.694, times 16, or about 3.8.
    return std::max(0.0,
                    (coverage * 0.8 + shape * 0.62) * (0.45 + 0.55 * profile) - 0.66 - 0.55 * h * h)
         * 16;
}

double light_towards_sun(V3 p)
{
    double depth = 0;
    // Five samples reach 1.0 towards the sun and skip the point itself. A density of 1 along the
    // way leaves exp(-2.2), about 0.11 of the light.
    for (int i = 1; i <= 5; ++i)
        depth += cloud_density(p + cloud_sun * (0.2 * i)) * 0.2;
    return std::exp(-2.2 * depth);
}

Rgb cloud_sky(V3 d)
{
    double up = clamp01(d.y);
    Rgb c = mix(rgb8(255, 205, 160), rgb8(40, 85, 170), std::pow(up, 0.5));
    // The low power below spreads a broad glow, and the very high one leaves a small sun disc.
    double sun_glow = std::max(0.0, dot(d, cloud_sun));
    return c + rgb8(255, 210, 150) * (0.5 * std::pow(sun_glow, 12) + 2 * std::pow(sun_glow, 4000));
}

// Light on a cloud: sun where the way to it is clear, the sky's blue in the
// shade, brighter towards the tops.
Rgb cloud_light(V3 p)
{
    double light = light_towards_sun(p);
    double height = clamp01((p.y - cloud_base) / (cloud_top - cloud_base));
    Rgb ambient = mix(rgb8(70, 80, 120), rgb8(150, 165, 205), height);
    return ambient * 0.65 + rgb8(255, 215, 170) * (1.3 * light);
}

Rgb cloud_pixel(const Camera& cam, double x, double y)
{
    V3 d = camera_ray(cam, x, y, W, H);
    // The eye is above the layer, so a level or rising ray can't meet a cloud; this also keeps d.y
    // = 0 out of the division.
    if (d.y >= 0)
        return cloud_sky(d);
    // Positive only while the eye is above cloud_top. From 3.5 with d.y = -0.1 it gives t = 9.
    double t = (cloud_top - cam.eye.y) / d.y; // where the ray enters the layer from above
    Rgb sum{};
    double transmit = 1;
    for (int i = 0; i < 110 && transmit > 0.02 && t < 40; ++i) {
        V3 p = cam.eye + d * t;
        if (p.y < cloud_base)
            break;
        // Steps lengthen with distance, where detail is smaller on screen: 0.188 at t = 9.
        double step = 0.08 + t * 0.012;
        double rho = cloud_density(p);
        if (rho > 0) {
            // The share of light this step absorbs, which allows for its length. A density of 3.8
            // over 0.188 gives about 0.51.
            double a = 1 - std::exp(-rho * step);
            // Front to back: the light is weighted by what the nearer cloud lets through, so
            // transmit must be reduced after this line.
            sum = sum + cloud_light(p) * (a * transmit);
            transmit *= 1 - a;
        }
        t += step;
    }
    // Through the gaps, the haze over the land far below; far off, the horizon's glow.
    double far = clamp01(t / 40);
    // At t = 40 or more this is the sky's colour at the horizon, so the layer meets the sky
    // without a seam.
    Rgb below = mix(rgb8(60, 80, 120), cloud_sky(V3{d.x, 0, d.z}), far * far);
    return sum + below * transmit;
}

} // namespace

Image clouds()
{
    // The eye's height of 3.5 must stay above cloud_top, as cloud_pixel relies on it.
    Camera cam = look_at({0.3, 3.5, -1.0}, {2.0, 2.6, 8.0}, 1.3);
    return render(W, H, 2, [&](double x, double y) { return cloud_pixel(cam, x, y); });
}

} // namespace pic
