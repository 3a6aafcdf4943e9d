// The model-view matrix as a drawing meets it: its action on the plane
// z = 0. Every rotation the renderer makes is about the z axis and every
// vertex lies in z = 0, so the 2-D affine part is all a vertex ever meets.
// The binding to OpenGL (gl/batching_gl_api.h) and the Recorder keep their
// stacks of it; the exporter's taps read the binding's (CurrentTransform).
//
// Its rounding, the one every copy shares: every entry, product and sum in
// the stack's scalar T, composed in the order written below; the entries of
// a projection and of a rotation about another axis than z computed in
// double precision and rounded to T; the sine and cosine of a turn by
// `degrees` those of degrees × (π / 180) in double precision, rounded to T,
// quarter turns exact (TurnCache). A vertex is carried in T and rounded to
// single precision once, at the end, by whoever hands it on.
//
// The scalar: double for the binding (PlaneTransform);
// single for the Recorder, whose vertices the SVG's bytes and the tests are
// made of, and which so keeps immediate-mode OpenGL's single precision (on
// the plane, its sums are a 4 × 4 single-precision product's). Immediate
// mode and the binding can so light a few different pixels where a drawing
// puts line ends on a pixel's boundary to within the rounding.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

// x' = a x + b y + c, y' = d x + e y + f, every entry, product and sum in T.
// Kept column by column, (a, d), (b, e), (c, f): each of the sums above is
// then one pair's, which the processor forms at once, and a pair is read
// back as it was written.
template <typename T>
struct BasicPlaneTransform {
    T a = 1, d = 0;
    T b = 0, e = 1;
    T c = 0, f = 0;

    // This transform followed by `by` in the matrix's order: this × by, as
    // glMultMatrix composes, so that `by` acts on a vertex first.
    void Multiply(const BasicPlaneTransform& by)
    {
        const BasicPlaneTransform t = *this;
        a = t.a * by.a + t.b * by.d;
        b = t.a * by.b + t.b * by.e;
        c = t.a * by.c + t.b * by.f + t.c;
        d = t.d * by.a + t.e * by.d;
        e = t.d * by.b + t.e * by.e;
        f = t.d * by.c + t.e * by.f + t.f;
    }
    void Translate(T x, T y)
    {
        c += a * x + b * y;
        f += d * x + e * y;
    }
    void Scale(T x, T y)
    {
        a *= x;
        d *= x;
        b *= y;
        e *= y;
    }
    // A turn about z by the angle whose sine and cosine are given.
    void Rotate(T sine, T cosine)
    {
        Multiply({.a = cosine, .d = sine, .b = -sine, .e = cosine, .c = 0.0, .f = 0.0});
    }
    // glOrtho's action on the plane, composed on.
    void Ortho(double left, double right, double bottom, double top)
    {
        Multiply(OrthoMatrix(left, right, bottom, top));
    }
    // Its entries in double precision, rounded to T.
    static BasicPlaneTransform OrthoMatrix(double left, double right, double bottom, double top)
    {
        return {.a = static_cast<T>(2.0 / (right - left)),
                .d = 0,
                .b = 0,
                .e = static_cast<T>(2.0 / (top - bottom)),
                .c = static_cast<T>(-(right + left) / (right - left)),
                .f = static_cast<T>(-(top + bottom) / (top - bottom))};
    }
    // What glRotate about the axis (x, y, z), not the z axis alone and not
    // nothing, does to the plane z = 0.
    static BasicPlaneTransform RotationAbout(float degrees, float x, float y, float z)
    {
        const double length = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                                        static_cast<double>(z) * z);
        const double ux = x / length;
        const double uy = y / length;
        const double uz = z / length;
        const double radians = static_cast<double>(degrees) * (std::numbers::pi / 180.0);
        const double s = std::sin(radians);
        const double c = std::cos(radians);
        const double t = 1.0 - c;
        return {.a = static_cast<T>(ux * ux * t + c),
                .d = static_cast<T>(ux * uy * t + uz * s),
                .b = static_cast<T>(ux * uy * t - uz * s),
                .e = static_cast<T>(uy * uy * t + c),
                .c = 0,
                .f = 0};
    }

    T X(T x, T y) const { return a * x + b * y + c; }
    T Y(T x, T y) const { return d * x + e * y + f; }
};

using PlaneTransform = BasicPlaneTransform<double>;

// The sine and cosine of the angles a drawing turns by, kept for the angles
// it repeats (a generator turns by a few angles, over and over).
template <typename T>
class BasicTurnCache {
public:
    struct Turn {
        std::uint32_t key = 0xFFFFFFFFu; // the angle's bits; no angle has these
        T sine = 0;
        T cosine = 1;
    };

    // The turn by `degrees` counter-clockwise; quarter turns exact.
    const Turn& Of(float degrees)
    {
        const auto key = std::bit_cast<std::uint32_t>(degrees);
        // Fibonacci hashing: the product's top bits depend on all of the
        // angle's, where a whole angle's low bits are all zero (60 and -120
        // degrees, 90 and -90, must not share an entry).
        Turn& turn = turns_[(key * 0x9E3779B1u) >> (32 - SlotBits)];
        if (turn.key != key) [[unlikely]]
            Compute(turn, key, degrees);
        return turn;
    }

private:
    // Out of line, and writing the slot itself: the lookup above is
    // inlined into every turn, and stays without a frame of its own.
    [[gnu::noinline]] static void Compute(Turn& turn, std::uint32_t key, float degrees)
    {
        turn.key = key;
        const double quarters = static_cast<double>(degrees) / 90.0;
        if (quarters == std::floor(quarters) && std::abs(quarters) < 1e9) {
            static constexpr T Sines[4] = {0, 1, 0, -1};
            const auto quarter = static_cast<long long>(quarters) & 3;
            turn.sine = Sines[quarter];
            turn.cosine = Sines[(quarter + 1) & 3];
            return;
        }
        const double radians = static_cast<double>(degrees) * (std::numbers::pi / 180.0);
        turn.sine = static_cast<T>(std::sin(radians));
        turn.cosine = static_cast<T>(std::cos(radians));
    }

    static constexpr int SlotBits = 5;
    std::array<Turn, std::size_t{1} << SlotBits> turns_{};
};

using TurnCache = BasicTurnCache<double>;
