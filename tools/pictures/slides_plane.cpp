// SPDX-License-Identifier: MIT
// Slides drawn in the plane: the Mandelbrot set, a Barnsley fern, a blossoming
// tree, a harmonograph's pen on paper, brass clockwork and a rose window of
// stained glass.
//
// Index: Mandelbrot - fern - strokes and the tree - harmonograph - clockwork -
// rose window
#include "slides.h"

#include <algorithm>

namespace pic {
namespace {

constexpr int W = slide_width, H = slide_height;

} // namespace

//-----------------------------------------------------------------------------
// Mandelbrot: escape time with the smooth (fractional) count.
//-----------------------------------------------------------------------------
namespace {

// The smooth count, or -1 inside the set.
double escape(double cx, double cy, int limit)
{
    double zx = 0, zy = 0;
    for (int n = 0; n < limit; ++n) {
        double x2 = zx * zx, y2 = zy * zy;
        if (x2 + y2 > 256)
            return n + 1 - std::log2(0.5 * std::log2(x2 + y2));
        zy = 2 * zx * zy + cy;
        zx = x2 - y2 + cx;
    }
    return -1;
}

} // namespace

Image mandelbrot()
{
    // Seahorse valley, between the main cardioid and the period-2 bulb.
    const double cx = -0.7436447860, cy = 0.1318252536, span = 0.0068;
    return render(W, H, 4, [&](double x, double y) {
        double re = cx + (x - W / 2.0) / H * span, im = cy - (y - H / 2.0) / H * span;
        double n = escape(re, im, 1200);
        if (n < 0)
            return rgb8(4, 2, 14);
        double t = std::log(n + 1) * 0.55;
        Rgb c =
            cos_palette(t, {0.5, 0.45, 0.5}, {0.5, 0.45, 0.5}, {1.0, 1.0, 1.0}, {0.0, 0.12, 0.28});
        return c * smoothstep(0, 18, n);
    });
}

//-----------------------------------------------------------------------------
// Barnsley's fern: points of the iterated function system, counted at four
// times the size and toned by density, on a mossy ground.
//-----------------------------------------------------------------------------
namespace {

// x' = a x + b y + e, y' = c x + d y + f, picked with probability p.
struct FernMap {
    double p, a, b, c, d, e, f;
};
constexpr FernMap fern_maps[4] = {
    {0.01, 0, 0, 0, 0.16, 0, 0},              // the stem
    {0.85, 0.85, 0.04, -0.04, 0.85, 0, 1.6},  // the next leaflet up
    {0.07, 0.2, -0.26, 0.23, 0.22, 0, 1.6},   // the left leaflet
    {0.07, -0.15, 0.28, 0.26, 0.24, 0, 0.44}, // the right leaflet
};

const FernMap& pick_map(double r)
{
    for (const FernMap& m : fern_maps) {
        if (r < m.p)
            return m;
        r -= m.p;
    }
    return fern_maps[3];
}

std::vector<double> fern_hits(int bw, int bh)
{
    std::vector<double> hits(std::size_t(bw) * bh);
    Rng rng{0xfe4a5u};
    double px = 0, py = 0;
    for (int i = 0; i < 1500000; ++i) {
        const FernMap& m = pick_map(rng_unit(rng));
        double nx = m.a * px + m.b * py + m.e, ny = m.c * px + m.d * py + m.f;
        px = nx, py = ny;
        if (i < 20)
            continue;
        // Lean the fern a little to the right and fill the frame's height.
        double sx = bw * 0.47 + (px + 0.12 * py) * bh * 0.092, sy = bh * 0.98 - py * bh * 0.093;
        int ix = int(sx), iy = int(sy);
        if (ix >= 0 && ix < bw && iy >= 0 && iy < bh)
            hits[std::size_t(iy) * bw + ix] += 1;
    }
    return hits;
}

} // namespace

Image fern()
{
    constexpr int k = 4, bw = W * k, bh = H * k;
    std::vector<double> hits = fern_hits(bw, bh);
    Image big = make_image(bw, bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            double gx = (x - bw * 0.5) / bh, gy = (y - bh * 0.45) / bh;
            double away = std::min(1.0, 1.3 * std::sqrt(gx * gx + gy * gy));
            double moss = fbm(x * 0.02, y * 0.02, 4, 0x3055u);
            Rgb ground = mix(rgb8(78, 98, 62), rgb8(20, 34, 26), away) * (0.8 + 0.4 * moss);
            double d = clamp01(std::log1p(hits[std::size_t(y) * bw + x]) / 2.2);
            Rgb leaf = mix(rgb8(220, 255, 130), rgb8(40, 160, 60), double(y) / bh);
            at(big, x, y) = mix(ground, leaf * (0.6 + 0.5 * d), std::min(1.0, d * 1.6));
        }
    return downsample(big, k);
}

//-----------------------------------------------------------------------------
// A blossoming tree against a dusk sky, drawn at four times the size.
//-----------------------------------------------------------------------------
namespace {

// A round-capped stroke of radius r in colour c, anti-aliased by a 1-pixel ramp.
void stroke(Image& img, double ax, double ay, double bx, double by, double r, Rgb c)
{
    int x0 = std::max(0, int(std::min(ax, bx) - r - 2));
    int x1 = std::min(img.w - 1, int(std::max(ax, bx) + r + 2));
    int y0 = std::max(0, int(std::min(ay, by) - r - 2));
    int y1 = std::min(img.h - 1, int(std::max(ay, by) + r + 2));
    double ex = bx - ax, ey = by - ay, len2 = std::max(1e-9, ex * ex + ey * ey);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double px = x + 0.5 - ax, py = y + 0.5 - ay;
            double t = clamp01((px * ex + py * ey) / len2);
            double dx = px - ex * t, dy = py - ey * t;
            double cover = clamp01(r + 0.5 - std::sqrt(dx * dx + dy * dy));
            if (cover > 0)
                at(img, x, y) = mix(at(img, x, y), c, cover);
        }
}

void blossoms(Image& img, Rng& rng, double x, double y)
{
    for (int i = 0; i < 3; ++i) {
        double bx = x + rng_range(rng, -7, 7), by = y + rng_range(rng, -7, 7);
        Rgb bloom = mix(rgb8(255, 120, 170), rgb8(255, 235, 240), rng_unit(rng));
        // Two draws, two statements: as arguments of one call their order would be
        // the compiler's choice. The shade is drawn before the size.
        double shade = rng_range(rng, 0.7, 1.0);
        double size = rng_range(rng, 2.0, 4.5);
        stroke(img, bx, by, bx, by, size, bloom * shade);
    }
}

void branch(Image& img, Rng& rng, double x, double y, double angle, double len, double width,
            int depth)
{
    double ex = x + std::cos(angle) * len, ey = y - std::sin(angle) * len;
    Rgb bark = mix(rgb8(20, 8, 22), rgb8(46, 22, 40), depth / 11.0);
    stroke(img, x, y, ex, ey, width, bark);
    if (depth == 0) {
        blossoms(img, rng, ex, ey);
        return;
    }
    double spread = rng_range(rng, 0.32, 0.5);
    double lean = rng_range(rng, -0.1, 0.1);
    double left = len * rng_range(rng, 0.7, 0.8);
    branch(img, rng, ex, ey, angle + spread + lean, left, width * 0.72, depth - 1);
    double right = len * rng_range(rng, 0.7, 0.8);
    branch(img, rng, ex, ey, angle - spread + lean, right, width * 0.72, depth - 1);
}

Rgb dusk_with_moon(int x, int y, int bw, int bh, int k)
{
    double t = double(y) / bh;
    Rgb c = t < 0.75 ? mix(rgb8(30, 20, 70), rgb8(250, 150, 110), std::pow(t / 0.75, 1.6))
                     : rgb8(250, 150, 110);
    // The moon, low on the left, with a halo.
    double mx = x - bw * 0.24, my = y - bh * 0.3, md = std::sqrt(mx * mx + my * my) / k;
    c = c + rgb8(255, 240, 210) * (0.35 * std::exp(-md * 0.09));
    c = mix(c, rgb8(255, 248, 225), smoothstep(12.5, 11.5, md));
    // A hill for the tree to stand on.
    double hill = bh * (0.86 - 0.05 * std::cos((x - bw * 0.6) / bw * pi));
    if (y > hill)
        c = mix(rgb8(40, 14, 36), rgb8(14, 4, 16), clamp01((y - hill) / (bh * 0.15)));
    return c;
}

} // namespace

Image tree()
{
    constexpr int k = 4, bw = W * k, bh = H * k;
    Image img = make_image(bw, bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x)
            at(img, x, y) = dusk_with_moon(x, y, bw, bh, k);
    Rng rng{0x7ee5u};
    branch(img, rng, bw * 0.6, bh * 0.84, pi / 2, bh * 0.2, 14, 10);
    return downsample(img, k);
}

//-----------------------------------------------------------------------------
// Harmonograph: two damped pendulums steer a pen across cream paper; the ink
// darkens where the line doubles back and turns from blue to red as it runs.
//-----------------------------------------------------------------------------
namespace {

struct Swing {
    double amplitude, frequency, phase, damping;
};
// Two pendulums for x, two for y: a circling pair at 2 and a pair near 3, a
// little out of tune, so the loops turn slowly as the swing dies away.
constexpr Swing swings_x[2] = {{0.30, 2.0, 0.0, 0.0040}, {0.24, 3.007, 1.2, 0.0030}};
constexpr Swing swings_y[2] = {{0.30, 2.0, 1.5708, 0.0042}, {0.24, 3.003, 0.2, 0.0034}};

double swing(const Swing (&s)[2], double t)
{
    double sum = 0;
    for (const Swing& p : s)
        sum += p.amplitude * std::sin(p.frequency * t + p.phase) * std::exp(-p.damping * t);
    return sum;
}

// Ink, as the light each channel loses, deposited bilinearly at (x, y).
void deposit(std::vector<Rgb>& ink, int w, int h, double x, double y, Rgb absorb)
{
    int ix = int(std::floor(x)), iy = int(std::floor(y));
    double fx = x - ix, fy = y - iy;
    const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    for (int i = 0; i < 4; ++i) {
        int px = ix + (i & 1), py = iy + (i >> 1);
        if (px < 0 || py < 0 || px >= w || py >= h)
            continue;
        Rgb& cell = ink[std::size_t(py) * w + px];
        cell = cell + absorb * weights[i];
    }
}

Rgb paper(int x, int y, int bw, int bh)
{
    double fibre = fbm(x * 0.05, y * 0.4, 3, 0xa9e2u) - 0.5;
    double u = (x - bw * 0.5) / bw, v = (y - bh * 0.5) / bh;
    double vignette = 1 - 0.5 * (u * u + v * v);
    return rgb8(244, 234, 212) * (vignette + 0.05 * fibre);
}

} // namespace

Image harmonograph()
{
    constexpr int k = 3, bw = W * k, bh = H * k;
    std::vector<Rgb> ink(std::size_t(bw) * bh);
    constexpr double t_end = 560, dt = 0.004;
    for (double t = 0; t < t_end; t += dt) {
        double along = t / t_end;
        Rgb colour = mix(rgb8(30, 60, 170), rgb8(190, 30, 60), smoothstep(0.15, 0.75, along));
        Rgb absorb = Rgb{1, 1, 1} - colour;
        double x = bw * 0.5 + swing(swings_x, t) * bh * 0.98;
        double y = bh * 0.5 + swing(swings_y, t) * bh * 0.98;
        deposit(ink, bw, bh, x, y, absorb * 0.1);
    }
    Image big = make_image(bw, bh);
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            Rgb a = ink[std::size_t(y) * bw + x];
            Rgb p = paper(x, y, bw, bh);
            at(big, x, y) = {p.r * std::exp(-3 * a.r), p.g * std::exp(-3 * a.g),
                             p.b * std::exp(-3 * a.b)};
        }
    return downsample(big, k);
}

//-----------------------------------------------------------------------------
// Clockwork: a train of brass, copper and steel wheels, each meshing with the
// one before, bevelled and shadowed on a dark blueprint.
//-----------------------------------------------------------------------------
namespace {

struct Wheel {
    int driver;    // the wheel it meshes with; -1 for the first
    double angle;  // direction from the driver's centre, radians
    double radius; // pitch radius, pixels
    int spokes;    // 0: a plain disc with a hub
    Rgb metal;
};
constexpr double tooth_pitch = 3.3, tooth_depth = 3.0; // pixels along the rim, and deep
const Wheel wheels[6] = {
    {-1, 0, 38, 5, rgb8(214, 168, 84)},   {0, -0.55, 21.5, 4, rgb8(196, 206, 216)},
    {1, -1.7, 14, 0, rgb8(214, 124, 76)}, {0, 1.05, 16.5, 3, rgb8(214, 124, 76)},
    {1, 0.55, 24, 5, rgb8(214, 168, 84)}, {4, 1.6, 13, 0, rgb8(196, 206, 216)},
};
constexpr double first_x = 44, first_y = 72;

struct Placed {
    double x, y, radius, phase;
    int teeth, spokes;
    Rgb metal;
};

int tooth_count(double radius)
{
    return int(std::lround(2 * pi * radius / tooth_pitch));
}

// Centres and tooth phases: where two wheels touch, a tooth of one faces a
// gap of the other (phase pi - the driver's phase at that point).
std::vector<Placed> place_wheels()
{
    std::vector<Placed> out;
    for (const Wheel& w : wheels) {
        Placed p{first_x, first_y, w.radius, 0.3, tooth_count(w.radius), w.spokes, w.metal};
        if (w.driver >= 0) {
            const Placed& d = out[std::size_t(w.driver)];
            p.x = d.x + std::cos(w.angle) * (d.radius + w.radius);
            p.y = d.y + std::sin(w.angle) * (d.radius + w.radius);
            double driver_phase = d.teeth * w.angle + d.phase;
            p.phase = pi - driver_phase - p.teeth * (w.angle + pi);
        }
        out.push_back(p);
    }
    return out;
}

// Signed distance (pixels, negative inside) to one wheel's outline: toothed
// rim, spoked or plain web, and the axle hole.
double wheel_distance(const Placed& w, double x, double y)
{
    double dx = x - w.x, dy = y - w.y;
    double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
    double tooth = std::clamp(std::cos(w.teeth * a + w.phase) * 1.8, -1.0, 1.0);
    double d = r - (w.radius + tooth * tooth_depth * 0.5);
    d = std::max(d, 2.2 - r); // the axle hole
    if (w.spokes == 0)
        return d;
    double rim = w.radius - tooth_depth - 3.5, hub = 0.32 * w.radius;
    double sector = 2 * pi / w.spokes;
    double off = a - sector * std::round(a / sector);
    double spoke = std::abs(std::sin(off)) * r - 1.6 - 0.04 * r;
    double window = std::min({rim - r, r - hub, spoke});
    return std::max(d, window);
}

double train_distance(const std::vector<Placed>& train, double x, double y, int* which)
{
    double best = 1e9;
    for (std::size_t i = 0; i < train.size(); ++i) {
        double d = wheel_distance(train[i], x, y);
        if (d < best)
            best = d, *which = int(i);
    }
    return best;
}

Rgb blueprint(double x, double y)
{
    Rgb c = mix(rgb8(40, 62, 96), rgb8(22, 34, 58), clamp01(y / H));
    double gx = x / 8 - std::floor(x / 8), gy = y / 8 - std::floor(y / 8);
    double line = std::max(smoothstep(0.1, 0.0, std::min(gx, 1 - gx)),
                           smoothstep(0.1, 0.0, std::min(gy, 1 - gy)));
    return mix(c, rgb8(90, 120, 160), 0.35 * line);
}

// Metal lit from the upper left: the bevel's slope from the distance's
// gradient, fine turned rings on the faces.
Rgb metal_face(const std::vector<Placed>& train, const Placed& w, double x, double y, double d)
{
    int ignored;
    double e = 0.25;
    double gx =
        train_distance(train, x + e, y, &ignored) - train_distance(train, x - e, y, &ignored);
    double gy =
        train_distance(train, x, y + e, &ignored) - train_distance(train, x, y - e, &ignored);
    double bevel = smoothstep(-2.2, 0, d); // 1 at the edge, 0 on the flat face
    V3 n = normalize(V3{gx / (2 * e) * bevel * 1.4, gy / (2 * e) * bevel * 1.4, 1});
    V3 light = normalize(V3{-0.55, -0.6, 0.6});
    double diff = std::max(0.0, dot(n, light));
    double dx = x - w.x, dy = y - w.y;
    double turned = 0.92 + 0.08 * std::sin(std::sqrt(dx * dx + dy * dy) * 2.7);
    double specular = std::pow(std::max(0.0, reflect(-light, n).z), 18);
    return w.metal * ((0.35 + 0.75 * diff) * turned) + Rgb{1, 0.95, 0.8} * (0.45 * specular);
}

} // namespace

Image clockwork()
{
    const std::vector<Placed> train = place_wheels();
    return render(W, H, 3, [&](double x, double y) {
        int which = 0;
        double d = train_distance(train, x, y, &which);
        if (d < 0)
            return metal_face(train, train[std::size_t(which)], x, y, d);
        int ignored;
        double shadow = train_distance(train, x - 2.5, y - 3.5, &ignored);
        Rgb ground = blueprint(x, y) * (1 - 0.55 * smoothstep(2.5, -1.5, shadow));
        return mix(rgb8(10, 8, 8), ground, smoothstep(0, 0.7, d)); // a dark edge line
    });
}

//-----------------------------------------------------------------------------
// Rose window: twelvefold tracery of lead in a stone wall, its glass cut into
// Voronoi pieces and lit from behind.
//-----------------------------------------------------------------------------
namespace {

constexpr double rose_x = 64, rose_y = 60, rose_r = 55;

// The glass of each part of the window: a base colour and how far pieces vary.
struct Glass {
    Rgb base, other;
};
constexpr int part_count = 5;
const Glass glass[part_count] = {
    {rgb8(255, 200, 60), rgb8(255, 140, 40)}, // the centre
    {rgb8(200, 30, 50), rgb8(255, 70, 60)},   // the inner petals
    {rgb8(30, 70, 200), rgb8(60, 140, 255)},  // the ground between the foils
    {rgb8(40, 170, 90), rgb8(200, 230, 90)},  // the foils
    {rgb8(120, 40, 170), rgb8(40, 90, 220)},  // the outer border
};

struct Tracery {
    int part;    // which glass
    double lead; // distance to the nearest lead line, pixels
};

Tracery tracery(double x, double y)
{
    double dx = x - rose_x, dy = y - rose_y;
    double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
    double sector = 2 * pi / 12;
    double off = a - sector * std::round(a / sector); // angle from the sector's middle
    double rings[4] = {std::abs(r - 11), std::abs(r - 27), std::abs(r - 47), std::abs(r - rose_r)};
    double lead = std::min({rings[0], rings[1], rings[2], rings[3]});
    if (r < 11)
        return {0, lead};
    if (r < 27) {
        // Petals: radial bars between the sectors.
        double bar = std::abs(std::sin(sector / 2 - std::abs(off))) * r;
        return {1, std::min(lead, bar)};
    }
    // A round foil in each sector, centred at radius 37.
    double fx = r * std::cos(off) - 37, fy = r * std::sin(off);
    double foil = std::sqrt(fx * fx + fy * fy);
    if (r < 47)
        return {foil < 8 ? 3 : 2, std::min(lead, std::abs(foil - 8))};
    double bar = std::abs(std::sin(off * 2)) * r; // two panes per sector
    return {4, std::min(lead, bar)};
}

// Voronoi pieces on a 6-pixel lattice: the piece's seed and the distance from
// the nearest cell border.
double pieces(double x, double y, std::uint32_t* id)
{
    double gx = std::floor(x / 6), gy = std::floor(y / 6);
    double f1 = 1e9, f2 = 1e9;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            int cx = int(gx) + i, cy = int(gy) + j;
            double px = (cx + hash2(cx, cy, 41u)) * 6, py = (cy + hash2(cx, cy, 42u)) * 6;
            double d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
            if (d < f1) {
                f2 = f1, f1 = d;
                *id = std::uint32_t(cx * 73856093 ^ cy * 19349663);
            } else if (d < f2) {
                f2 = d;
            }
        }
    return (f2 - f1) * 0.5;
}

Rgb stone(double x, double y)
{
    double row = std::floor(y / 9), shift = std::fmod(row, 2.0) * 7;
    double bx = (x + shift) / 14 - std::floor((x + shift) / 14), by = y / 9 - row;
    double joint = std::max(smoothstep(0.08, 0.0, std::min(bx, 1 - bx)),
                            smoothstep(0.12, 0.0, std::min(by, 1 - by)));
    double grain = fbm(x * 0.2, y * 0.2, 4, 0x5701u);
    Rgb c = rgb8(150, 136, 120)
          * (0.75 + 0.4 * grain + 0.12 * hash2(int(row), int(x + shift) / 14, 9u));
    return mix(c, rgb8(60, 52, 48), 0.8 * joint);
}

Rgb rose_pixel(double x, double y)
{
    double dx = x - rose_x, dy = y - rose_y, r = std::sqrt(dx * dx + dy * dy);
    if (r > rose_r + 1) {
        // Stone, lit by the window's glow and darker towards the corners.
        double glow = std::exp(-(r - rose_r) * 0.05);
        return stone(x, y) * (0.4 + 0.6 * glow) + rgb8(80, 40, 90) * (0.25 * glow);
    }
    Tracery t = tracery(x, y);
    std::uint32_t id = 0;
    double seam = pieces(x, y, &id);
    const Glass& g = glass[t.part];
    Rgb c = mix(g.base, g.other, hash2(int(id & 0xffff), int(id >> 16), 7u));
    double streak = fbm(x * 0.6, y * 0.1, 3, id); // ripples in the old glass
    c = c * (0.75 + 0.4 * streak) * (1.15 - 0.45 * r / rose_r);
    double lead = std::min(t.lead - 0.6, seam - 0.35);
    return mix(rgb8(22, 18, 24), c, smoothstep(0, 0.6, lead));
}

} // namespace

Image rose_window()
{
    return render(W, H, 4, rose_pixel);
}

} // namespace pic
