// render_math.h -- the little vector and rotation arithmetic of the sample
// renderer.
#pragma once

#include <algorithm>
#include <cmath>

// Vectors and row-wise rotations for tracing rays, with helpers that limit or ease a number.
// Rotations are built about one axis in radians, chained with multiply and used through apply; no
// state is kept between calls, so threads can share these functions.
struct Vec3 {
    double x, y, z;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
// The vector must not be zero: dividing by its length would give NaN components.
inline Vec3 normalize(Vec3 a) { return a * (1.0 / length(a)); }
// n must have length 1: (1, -1, 0) off (0, 1, 0) then becomes (1, 1, 0).
inline Vec3 reflect(Vec3 d, Vec3 n) { return d - n * (2.0 * dot(d, n)); }

inline double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
// The edges must differ. With edges 0 and 2, v = 0.5 gives t = 0.25 and a result of 0.15625.
inline double smoothstep(double edge0, double edge1, double v) {
    double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// Rows of a rotation; applying the transpose undoes it.
struct Mat3 {
    Vec3 r0, r1, r2;
};

inline Vec3 apply(const Mat3& m, Vec3 v) { return {dot(m.r0, v), dot(m.r1, v), dot(m.r2, v)}; }
inline Mat3 transpose(const Mat3& m) {
    return {{m.r0.x, m.r1.x, m.r2.x}, {m.r0.y, m.r1.y, m.r2.y}, {m.r0.z, m.r1.z, m.r2.z}};
}
// The product applies b first, then a; transposing b makes its columns available as rows for dot.
inline Mat3 multiply(const Mat3& a, const Mat3& b) {
    Mat3 bt = transpose(b);
    return {{dot(a.r0, bt.r0), dot(a.r0, bt.r1), dot(a.r0, bt.r2)},
            {dot(a.r1, bt.r0), dot(a.r1, bt.r1), dot(a.r1, bt.r2)},
            {dot(a.r2, bt.r0), dot(a.r2, bt.r1), dot(a.r2, bt.r2)}};
}
inline Mat3 rotation_x(double a) {
    double c = std::cos(a), s = std::sin(a);
    return {{1, 0, 0}, {0, c, -s}, {0, s, c}};
}
inline Mat3 rotation_y(double a) {
    double c = std::cos(a), s = std::sin(a);
    return {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
}
inline Mat3 rotation_z(double a) {
    double c = std::cos(a), s = std::sin(a);
    return {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
}
