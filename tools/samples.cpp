// samples.cpp -- renders the four sample scenes.  Every pixel is one
// palette index: a ramp (36 shades of one colour) and a shade on it, so each
// surface is lit in a single ramp and ordered dithering smooths the steps.
// A layer is the whole scene cut to its rectangle, so outside the object,
// its shadow and its reflection it equals the backdrop pixel for pixel.
#include "tools/samples.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "sets/sets.h"
#include "tools/render_math.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double no_hit = std::numeric_limits<double>::infinity();

// First entries of the palette's ramps.
constexpr uint8_t blue_ramp = 0, cyan_ramp = 72, object_ramp = 108, magenta_ramp = 144,
                  yellow_ramp = 180, grey_ramp = 216;

// A colour as the palette can show it: a ramp and a display-space shade 0..1.
struct Shade {
    uint8_t ramp;
    double value;
};

struct Camera {
    Vec3 eye, forward, right, up;
    double focal;   // pixels
    double cx, cy;  // screen point straight ahead
};

// Where the moving object is in one frame.
struct Pose {
    Mat3 to_body;  // world direction -> object frame
    Vec3 origin;   // object frame origin in the world
    double travel;  // how far the floor has slid under the object
};

struct Scene {
    Camera camera;
    Pose (*pose)(double phase);  // phase 0..1 over the loop
    double (*distance)(Vec3 body);  // signed distance to the object
    double (*albedo)(Vec3 body);
    uint8_t (*ramp_of)(Vec3 body);  // the main object's is the scheme's ramp
    Vec3 bound_centre;  // object frame; the object lies inside this sphere
    double bound_radius;
    Vec3 light;  // unit vector towards the light
    Vec3 shadow_light;  // the light whose shadow the object casts on the floor
    double specular, shininess;
    bool has_floor;  // the plane y = 0
    double floor_mirror;  // share of the object's shade seen in the floor
    double mirror_fade;   // height above the floor where the reflection has faded out
    Shade (*floor_shade)(const Pose&, Vec3 at, Vec3 direction);
    Shade (*sky_shade)(int x, int y, Vec3 direction);
};

Camera look_at(Vec3 eye, Vec3 target, double focal, double cx, double cy) {
    Vec3 forward = normalize(target - eye);
    Vec3 right = normalize(cross({0, 1, 0}, forward));
    return {eye, forward, right, cross(forward, right), focal, cx, cy};
}

// Mode 13h fills a 4:3 screen with 320 x 200 pixels, so a pixel is 1.2
// times as tall as it is wide.
constexpr double pixel_aspect = 1.2;

Vec3 ray_direction(const Camera& camera, double px, double py) {
    return normalize(camera.forward * camera.focal + camera.right * (px - camera.cx) -
                     camera.up * ((py - camera.cy) * pixel_aspect));
}

double hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xffffff) / 16777216.0;
}

double encode(double linear) { return std::pow(clamp01(linear), 1.0 / 1.8); }

// --- the object: marching, normals, shading ---------------------------------

double object_distance(const Scene& scene, const Pose& pose, Vec3 p) {
    return scene.distance(apply(pose.to_body, p - pose.origin));
}

// The stretch of the ray inside the object's bounding sphere, if any.
bool bound_span(const Scene& scene, const Pose& pose, Vec3 from, Vec3 direction, double* t0, double* t1) {
    Vec3 centre = pose.origin + apply(transpose(pose.to_body), scene.bound_centre);
    Vec3 offset = from - centre;
    double b = dot(offset, direction);
    double c = dot(offset, offset) - scene.bound_radius * scene.bound_radius;
    double disc = b * b - c;
    if (disc < 0) return false;
    double root = std::sqrt(disc);
    *t0 = std::max(0.0, -b - root);
    *t1 = -b + root;
    return *t1 > 0;
}

double trace_object(const Scene& scene, const Pose& pose, Vec3 from, Vec3 direction, double limit) {
    double t, end;
    if (!bound_span(scene, pose, from, direction, &t, &end)) return no_hit;
    end = std::min(end, limit);
    // Rays that graze a silhouette creep along it: allow them many steps.
    for (int step = 0; step < 400 && t < end; ++step) {
        double h = object_distance(scene, pose, from + direction * t);
        if (h < 1e-4 * (1.0 + t)) return t;
        t += h;
    }
    return no_hit;
}

// 1 in full light, down to 0 in the object's shadow; exactly 1 wherever the
// way to the light passes clear of the object.
double soft_shadow(const Scene& scene, const Pose& pose, Vec3 from, Vec3 light) {
    double t, end;
    if (!bound_span(scene, pose, from, light, &t, &end)) return 1.0;
    t = std::max(t, 0.05);
    double lit = 1.0;
    for (int step = 0; step < 96 && t < end; ++step) {
        double h = object_distance(scene, pose, from + light * t);
        if (h < 1e-4) return 0.0;
        lit = std::min(lit, 10.0 * h / t);
        t += std::clamp(h, 0.01, 0.25);
    }
    return clamp01(lit);
}

Vec3 object_normal(const Scene& scene, const Pose& pose, Vec3 p) {
    constexpr double e = 1e-4;
    return normalize({object_distance(scene, pose, p + Vec3{e, 0, 0}) - object_distance(scene, pose, p - Vec3{e, 0, 0}),
                      object_distance(scene, pose, p + Vec3{0, e, 0}) - object_distance(scene, pose, p - Vec3{0, e, 0}),
                      object_distance(scene, pose, p + Vec3{0, 0, e}) - object_distance(scene, pose, p - Vec3{0, 0, e})});
}

// Lambert and Blinn highlights, with a little sky light and a rim.
Shade object_shade(const Scene& scene, const Pose& pose, Vec3 p, Vec3 view) {
    Vec3 n = object_normal(scene, pose, p);
    Vec3 body = apply(pose.to_body, p - pose.origin);
    double albedo = scene.albedo(body);
    double lit = soft_shadow(scene, pose, p + n * 2e-3, scene.light);
    double diffuse = std::max(0.0, dot(n, scene.light)) * lit;
    Vec3 half = normalize(scene.light - view);
    double highlight = scene.specular * std::pow(std::max(0.0, dot(n, half)), scene.shininess) * lit;
    double ambient = 0.06 + 0.08 * (0.5 + 0.5 * n.y);
    double rim = 0.12 * std::pow(1.0 - std::max(0.0, -dot(n, view)), 3.0);
    return {scene.ramp_of(body), encode(albedo * (ambient + 0.62 * diffuse) + highlight + rim)};
}

// --- one sample, one pixel -------------------------------------------------

Shade scene_sample(const Scene& scene, const Pose& pose, bool with_object, double px, double py, int x, int y) {
    const Camera& camera = scene.camera;
    Vec3 direction = ray_direction(camera, px, py);
    double floor_t = (scene.has_floor && direction.y < 0) ? -camera.eye.y / direction.y : no_hit;
    if (with_object) {
        double t = trace_object(scene, pose, camera.eye, direction, floor_t);
        if (t != no_hit) return object_shade(scene, pose, camera.eye + direction * t, direction);
    }
    if (floor_t == no_hit) return scene.sky_shade(x, y, direction);

    Vec3 at = camera.eye + direction * floor_t;
    Shade floor = scene.floor_shade(pose, at, direction);
    if (!with_object) return floor;
    if (scene.floor_mirror > 0) {
        Vec3 mirrored = reflect(direction, {0, 1, 0});
        double t = trace_object(scene, pose, at, mirrored, no_hit);
        if (t != no_hit) {
            Vec3 seen = at + mirrored * t;
            double share = scene.floor_mirror * (1.0 - smoothstep(0.0, scene.mirror_fade, seen.y));
            if (share > 0) {
                Shade image = object_shade(scene, pose, seen, mirrored);
                return {image.ramp, share * image.value};
            }
        }
    }
    double lit = soft_shadow(scene, pose, at, scene.shadow_light);
    if (lit < 1.0) floor.value *= 0.4 + 0.6 * lit;
    return floor;
}

constexpr uint8_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Four samples per pixel.  The ramp of most samples wins (of equal counts the
// brighter); the others count at most as bright as the winner's samples, so
// an edge against black fades while one against a bright floor keeps its
// brightness.
uint8_t scene_pixel(const Scene& scene, const Pose& pose, bool with_object, int x, int y) {
    constexpr double offsets[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    Shade samples[4];
    int count[7] = {};
    double light[7] = {};
    for (int i = 0; i < 4; ++i) {
        samples[i] = scene_sample(scene, pose, with_object, x + offsets[i][0], y + offsets[i][1], x, y);
        ++count[samples[i].ramp / 36];
        light[samples[i].ramp / 36] += samples[i].value;
    }
    int ramp = 0;
    for (int r = 1; r < 7; ++r)
        if (count[r] > count[ramp] || (count[r] == count[ramp] && light[r] > light[ramp])) ramp = r;
    double mean = light[ramp] / count[ramp];
    double total = 0;
    for (const Shade& s : samples) total += s.ramp / 36 == ramp ? s.value : std::min(s.value, mean);
    double threshold = (bayer[y & 3][x & 3] + 0.5) / 16.0;
    int shade = std::min(35, static_cast<int>(clamp01(total / 4) * 35.0 + threshold));
    return static_cast<uint8_t>(ramp * 36 + shade);
}

// --- anim1: the rolling ball ----------------------------------------------

// The ball rolls a quarter turn per loop; its chequer (cells centred on the
// ball's middle) looks the same after a quarter turn, and the floor slides by
// one chequer period, so the last frame leads into the first.
constexpr double ball_travel = pi / 2;
constexpr double floor_square = ball_travel / 2;
constexpr double pool_radius = 2.3;

Pose ball_pose(double phase) {
    double travel = ball_travel * phase;
    return {rotation_z(travel), {0, 1, 0}, travel};
}

double ball_distance(Vec3 p) { return length(p) - 1.0; }

int cell(double v) { return static_cast<int>(std::floor(v)); }

double ball_albedo(Vec3 p) {
    int parity = cell(2 * p.x + 0.5) + cell(2 * p.y + 0.5) + cell(2 * p.z + 0.5);
    return (parity & 1) ? 1.0 : 0.32;
}

// The night sky by direction, so that the floor can mirror the same stars:
// a star in one cell of a fine grid of directions here and there.
Shade night_sky(Vec3 direction, double stars) {
    double elevation = std::max(0.0, direction.y);
    int column = cell(std::atan2(direction.x, direction.z) * 250.0);
    int row = cell(elevation * 210.0);
    if (elevation > 0.05 && hash(column, row) < stars) return {grey_ramp, 0.5 + 0.5 * hash(row, column)};
    return {blue_ramp, 0.06 + 0.50 * std::exp(-elevation * 9.0)};
}

// A black mirror that shows the night sky dimly, and a pool of light under
// the ball where the chequer shows; the pool, and with it every trace of the
// sliding chequer, ends well inside the layers.
Shade ball_floor(const Pose& pose, Vec3 at, Vec3 direction) {
    Shade mirrored = night_sky(reflect(direction, {0, 1, 0}), 0.002);
    mirrored.value *= mirrored.ramp == grey_ramp ? 0.5 : 0.45;
    double reach = std::sqrt(at.x * at.x + at.z * at.z) / pool_radius;
    if (reach >= 1.0) return mirrored;
    double pool = 1.0 - smoothstep(0.45, 1.0, reach);
    int parity = cell((at.x + pose.travel) / floor_square) + cell(at.z / floor_square);
    double square = (parity & 1) ? 0.62 : 0.16;
    double value = encode(pool * square * 0.8);
    if (value <= mirrored.value) return mirrored;
    return {grey_ramp, value};
}

Shade ball_sky(int, int, Vec3 direction) { return night_sky(direction, 0.012); }

// --- anim2: the spinning torus ---------------------------------------------

// A torus standing on edge has a half-turn symmetry about the vertical, so
// half a turn over the loop is seamless.
Pose upright_torus_pose(double phase) { return {rotation_y(-pi * phase), {0, 1.32, 0}, 0}; }

double upright_torus_distance(Vec3 p) {
    double ring = std::sqrt(p.x * p.x + p.y * p.y) - 1.0;
    return std::sqrt(ring * ring + p.z * p.z) - 0.32;
}

double plain_albedo(Vec3) { return 1.0; }
uint8_t scheme_ramp(Vec3) { return object_ramp; }

constexpr double horizon_row2 = 92.0;

// A black mirror floor ruled in glowing cyan lines, magenta haze near the
// horizon.
Shade grid_floor(const Pose&, Vec3 at, Vec3 direction) {
    double distance = std::sqrt(at.x * at.x + at.z * at.z);
    // Lines between the torus and its mirror image would look like a pole.
    double fx = std::abs(at.x + 0.5 - std::round(at.x + 0.5));
    double fz = std::abs(at.z - std::round(at.z));
    double line = 1.0 - smoothstep(0.02, 0.05, std::min(fx, fz));
    // Far lines crowd into the haze rather than flicker.
    double line_value = line * 0.85 * std::exp(-distance / 9.0) * smoothstep(0.015, 0.06, -direction.y);
    double haze = 0.40 * std::exp(direction.y * 25.0);
    if (line_value > haze) return {cyan_ramp, line_value};
    return {magenta_ramp, haze};
}

// A striped sun sinking behind the horizon, a magenta sky that fades to the
// black of the rows above the backdrop.
Shade sunset_sky(int x, int y, Vec3) {
    if (y < 79) return {0, 0.0};
    double dx = x + 0.5 - 58.0, dy = y + 0.5 - horizon_row2;
    if (dx * dx + dy * dy < 11.5 * 11.5) {
        double below = dy + 6.0;
        bool gap = below > 0 && std::fmod(below, 3.0) < 0.6 + below / 5.0;
        if (!gap) return {yellow_ramp, 1.0 - 0.02 * (dy + 11.5)};
    }
    double rise = clamp01((y + 0.5 - 79.0) / (horizon_row2 - 79.0));
    return {magenta_ramp, 0.62 * std::pow(rise, 1.7)};
}

// --- anim3: the turning cylinders --------------------------------------------

// Three like cylinders around a taller one: a third of a turn per loop.
Pose cylinders_pose(double phase) { return {rotation_y(-2 * pi / 3 * phase), {0, 0, 0}, 0}; }

double cylinder_distance(Vec3 p, double cx, double cz, double radius, double height, double round) {
    double dx = std::sqrt((p.x - cx) * (p.x - cx) + (p.z - cz) * (p.z - cz)) - radius + round;
    double dy = std::abs(p.y - height / 2) - height / 2 + round;
    double outside = std::sqrt(std::max(dx, 0.0) * std::max(dx, 0.0) + std::max(dy, 0.0) * std::max(dy, 0.0));
    return std::min(std::max(dx, dy), 0.0) + outside - round;
}

constexpr double outer_ring = 0.86;

double cylinders_only(Vec3 p) {
    double d = cylinder_distance(p, 0, 0, 0.32, 1.9, 0.05);
    for (int k = 0; k < 3; ++k) {
        double a = pi / 2 + k * 2 * pi / 3;
        d = std::min(d, cylinder_distance(p, outer_ring * std::cos(a), outer_ring * std::sin(a), 0.26, 1.05, 0.05));
    }
    return d;
}

// The grey turntable that carries them.
double turntable_distance(Vec3 p) { return cylinder_distance(p, 0, 0, 1.18, 0.07, 0.02); }

double cylinders_distance(Vec3 p) { return std::min(cylinders_only(p), turntable_distance(p)); }

uint8_t cylinders_ramp(Vec3 p) { return turntable_distance(p) < cylinders_only(p) ? grey_ramp : object_ramp; }

// Six grooves round each cylinder, measured in the group's frame so that a
// third of a turn maps the grooves onto each other.
double cylinders_albedo(Vec3 p) {
    if (turntable_distance(p) < cylinders_only(p))
        return 0.45 + 0.3 * smoothstep(-0.3, 0.3, std::cos(12 * std::atan2(p.z, p.x)));
    double cx = 0, cz = 0;
    if (p.x * p.x + p.z * p.z > 0.5 * 0.5) {
        double a = std::atan2(p.z, p.x);
        double k = std::round((a - pi / 2) / (2 * pi / 3));
        cx = outer_ring * std::cos(pi / 2 + k * 2 * pi / 3);
        cz = outer_ring * std::sin(pi / 2 + k * 2 * pi / 3);
    }
    double around = std::atan2(p.z - cz, p.x - cx);
    return 1.0 - 0.55 * smoothstep(0.80, 0.95, std::cos(6 * around));
}

// A polished chequer that fades into haze towards the horizon.
Shade chequer_floor(const Pose&, Vec3 at, Vec3 direction) {
    double distance = std::sqrt(at.x * at.x + at.z * at.z);
    int parity = cell(at.x / 0.7) + cell(at.z / 0.7);
    // Squares that crowd towards the horizon fade before they flicker.
    double near = std::exp(-distance / 9.0) * smoothstep(0.04, 0.14, -direction.y);
    double square = (parity & 1) ? 0.50 : 0.22;
    double haze = 0.36 * std::exp(direction.y * 20.0);
    return {blue_ramp, std::max(haze, encode(square * 0.8) * near + 0.34 * (1.0 - near))};
}

Shade dusk_sky(int, int y, Vec3) {
    if (y < 57) return {0, 0.0};
    double rise = clamp01((y + 0.5 - 57.0) / 24.0);
    return {cyan_ramp, 0.55 * std::pow(rise, 1.5)};
}

// --- anim4: the tumbling torus -------------------------------------------------

// Half a turn about a diameter maps a torus onto itself; the fixed tilt
// makes it tumble rather than flip.
Pose tumbling_pose(double phase) {
    Mat3 tilt = multiply(rotation_z(0.4), rotation_x(-0.9));
    Mat3 orientation = multiply(tilt, rotation_x(pi * phase));
    return {transpose(orientation), {0, 0, 0}, 0};
}

double flat_torus_distance(Vec3 p) {
    double ring = std::sqrt(p.x * p.x + p.z * p.z) - 1.0;
    return std::sqrt(ring * ring + p.y * p.y) - 0.42;
}

// Grooves round the ring, symmetric under the half turn.
double grooved_albedo(Vec3 p) {
    double around = std::atan2(p.z, p.x);
    return 1.0 - 0.5 * smoothstep(0.86, 0.97, std::cos(12 * around));
}

Shade no_floor(const Pose&, Vec3, Vec3) { return {0, 0.0}; }
Shade black_sky(int, int, Vec3) { return {0, 0.0}; }

// --- the scenes ---------------------------------------------------------

Scene scene_of(uint8_t program) {
    switch (program) {
        case 1:
            return {.camera = look_at({0, 1.75, -7.2}, {0, 0.85, 0}, 255, 155.5, 73.5),
                    .pose = ball_pose, .distance = ball_distance, .albedo = ball_albedo, .ramp_of = scheme_ramp,
                    .bound_centre = {0, 0, 0}, .bound_radius = 1.02,
                    .light = normalize({-0.35, 1.0, -0.45}), .shadow_light = normalize({-0.35, 1.0, -0.45}),
                    .specular = 0.8, .shininess = 60,
                    .has_floor = true, .floor_mirror = 0.4, .mirror_fade = 2.2,
                    .floor_shade = ball_floor, .sky_shade = ball_sky};
        case 2:
            return {.camera = look_at({0, 0.8, -7.6}, {0, 0.8, 0}, 248, 160.5, 92.0),
                    .pose = upright_torus_pose, .distance = upright_torus_distance, .albedo = plain_albedo, .ramp_of = scheme_ramp,
                    .bound_centre = {0, 0, 0}, .bound_radius = 1.34,
                    .light = normalize({-0.6, 0.7, -0.5}), .shadow_light = normalize({0.0, 1.0, -0.4}),
                    .specular = 0.9, .shininess = 50,
                    .has_floor = true, .floor_mirror = 0.5, .mirror_fade = 1.0,
                    .floor_shade = grid_floor, .sky_shade = sunset_sky};
        case 3:
            return {.camera = look_at({0, 1.25, -6.4}, {0, 1.25, 0}, 276, 160.5, 68.0),
                    .pose = cylinders_pose, .distance = cylinders_distance, .albedo = cylinders_albedo, .ramp_of = cylinders_ramp,
                    .bound_centre = {0, 0.95, 0}, .bound_radius = 1.55,
                    .light = normalize({-0.7, 0.6, -0.5}), .shadow_light = normalize({-0.1, 1.0, -0.5}),
                    .specular = 0.7, .shininess = 40,
                    .has_floor = true, .floor_mirror = 0.0, .mirror_fade = 1.0,
                    .floor_shade = chequer_floor, .sky_shade = dusk_sky};
        default:
            return {.camera = look_at({0, 0, -6.0}, {0, 0, 0}, 195, 150.5, 100.5),
                    .pose = tumbling_pose, .distance = flat_torus_distance, .albedo = grooved_albedo, .ramp_of = scheme_ramp,
                    .bound_centre = {0, 0, 0}, .bound_radius = 1.43,
                    .light = normalize({-0.5, 0.7, -0.6}), .shadow_light = normalize({-0.5, 0.7, -0.6}),
                    .specular = 0.9, .shininess = 45,
                    .has_floor = false, .floor_mirror = 0.0, .mirror_fade = 1.0,
                    .floor_shade = no_floor, .sky_shade = black_sky};
    }
}

}  // namespace

std::vector<uint8_t> render_set_file(uint8_t program, const SetFile& file) {
    const AnimationSet& set = *program_sets[program - 1];
    Scene scene = scene_of(program);
    bool backdrop = file.frame < 0;
    Pose pose = scene.pose(backdrop ? 0.0 : static_cast<double>(file.frame) / set.frame_count);
    std::vector<uint8_t> pixels(static_cast<size_t>(file.width) * file.height);
    for (int row = 0; row < file.height; ++row)
        for (int column = 0; column < file.width; ++column)
            pixels[static_cast<size_t>(row) * file.width + column] =
                scene_pixel(scene, pose, !backdrop, file.x0 + column, file.y0 + row);
    return pixels;
}

bool write_sample_set(uint8_t program, const std::string& folder, std::string* error) {
    for (const SetFile& file : set_files(*program_sets[program - 1])) {
        std::vector<uint8_t> pixels = render_set_file(program, file);
        std::string path = folder + "/" + file.name;
        FILE* out = std::fopen(path.c_str(), "wb");
        bool written = out != nullptr && std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
        if (out != nullptr && std::fclose(out) != 0) written = false;
        if (!written) {
            *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}
