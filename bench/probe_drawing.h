// The probe of a deep drawing: the least the same segments can cost through
// OpenGL's vertex arrays. A hand-written recursion of Koch 1 or Koch 3 with
// the matrix stack on the CPU (render/plane_transform.h, double precision),
// every leaf's two ends carried to normalised device coordinates and written
// into one vertex array, drawn by one glDrawArrays(GL_LINES) whenever it is
// full: no virtual call, no pump, no test of Depth. Its figure is what a
// generator's walk and the rasteriser cost together, the floor the window's
// paint and the exporter's drawing are held against.
#pragma once

#include "render/forwarding_gl_api.h"
#include "render/plane_transform.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace probe {

// What a drawing's start transform is: the binding's matrix as the
// generator's first call meets it, taken by a tap that stops the drawing
// there (its first shrinking Scalef).
class StartCapture final : public ForwardingGlApi {
public:
    struct Captured {};
    using ForwardingGlApi::ForwardingGlApi;
    PlaneTransform start;
    void Scalef(float x, float y, float z) override
    {
        if (x > 0.0f && x < 1.0f) {
            Target().CurrentTransform(start);
            throw Captured{};
        }
        Target().Scalef(x, y, z);
    }
};

// A Koch-type curve: each segment becomes `Children` of `scale` its length,
// one unit along after the other, turned by `turns[i]` degrees before the
// i-th (the first never turns).
template <int Children>
struct Shape {
    float scale;
    std::array<double, Children> turns;
};

inline constexpr Shape<4> Koch1{0.33333334f, {0.0, 60.0, -120.0, 60.0}};
inline constexpr Shape<8> Koch3{0.25f, {0.0, 90.0, -90.0, -90.0, 0.0, 90.0, 90.0, -90.0}};

template <int Children>
class Probe {
public:
    static constexpr int BatchVertices = 12288;

    explicit Probe(const Shape<Children>& shape) : shape_(shape)
    {
        for (int i = 0; i < Children; ++i) {
            const double quarters = shape.turns[i] / 90.0;
            if (quarters == std::floor(quarters)) {
                static constexpr double Sines[4] = {0, 1, 0, -1};
                const auto q = static_cast<long long>(quarters) & 3;
                sines_[i] = Sines[q];
                cosines_[i] = Sines[(q + 1) & 3];
            } else {
                const double r = static_cast<double>(static_cast<float>(shape.turns[i])) *
                                 (std::numbers::pi / 180.0);
                sines_[i] = std::sin(r);
                cosines_[i] = std::cos(r);
            }
        }
    }

    // The drawing at `depth` from `start` (the generator's first call),
    // handed to OpenGL, whose matrices must be the identity.
    void Draw(const PlaneTransform& start, int depth)
    {
        depth_ = depth;
        count_ = 0;
        glEnableClientState(GL_VERTEX_ARRAY);
        Call(start, 1);
        Flush();
    }

private:
    void Call(const PlaneTransform& entry, int level)
    {
        PlaneTransform m = entry;
        m.Scale(shape_.scale, shape_.scale);
        for (int i = 0; i < Children; ++i) {
            if (i > 0) {
                m.Translate(1.0, 0.0);
                if (shape_.turns[i] != 0.0)
                    m.Rotate(sines_[i], cosines_[i]);
            }
            if (level < depth_)
                Call(m, level + 1);
            else
                Leaf(m);
        }
    }

    void Leaf(const PlaneTransform& m)
    {
        if (count_ + 4 > 2 * BatchVertices)
            Flush();
        vertices_[count_++] = static_cast<float>(m.c);
        vertices_[count_++] = static_cast<float>(m.f);
        vertices_[count_++] = static_cast<float>(m.a + m.c);
        vertices_[count_++] = static_cast<float>(m.d + m.f);
    }

    void Flush()
    {
        if (count_ == 0)
            return;
        glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
        glDrawArrays(GL_LINES, 0, count_ / 2);
        count_ = 0;
    }

    Shape<Children> shape_;
    std::array<double, Children> sines_{};
    std::array<double, Children> cosines_{};
    int depth_ = 1;
    int count_ = 0; // floats
    std::array<float, 2 * BatchVertices> vertices_{};
};

} // namespace probe
