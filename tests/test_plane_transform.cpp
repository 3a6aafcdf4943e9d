// The one transform of the plane (render/plane_transform.h): in single
// precision, as the Recorder keeps it, every entry a vertex meets is the
// single-precision 4 × 4 product OpenGL's immediate mode forms, bit for bit;
// quarter turns are exact at either precision.

#include "render/plane_transform.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <numbers>
#include <random>

namespace {

using Matrix = std::array<float, 16>; // column-major

constexpr Matrix Identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = sum;
        }
    return r;
}

// glRotate about z, as OpenGL's reference builds it, its sine and cosine
// those of the one transform.
Matrix RotationAboutZ(float sine, float cosine)
{
    Matrix m = Identity;
    m[0] = cosine;
    m[1] = sine;
    m[4] = -sine;
    m[5] = cosine;
    return m;
}

void ExpectSameBits(const BasicPlaneTransform<float>& t, const Matrix& m)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(t.a + 0.0f), std::bit_cast<std::uint32_t>(m[0] + 0.0f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(t.b + 0.0f), std::bit_cast<std::uint32_t>(m[4] + 0.0f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(t.c + 0.0f), std::bit_cast<std::uint32_t>(m[12] + 0.0f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(t.d + 0.0f), std::bit_cast<std::uint32_t>(m[1] + 0.0f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(t.e + 0.0f), std::bit_cast<std::uint32_t>(m[5] + 0.0f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(t.f + 0.0f), std::bit_cast<std::uint32_t>(m[13] + 0.0f));
}

} // namespace

// A long random walk of the steps a drawing takes (projection, translations,
// turns and scales, with pushes and pops), each compared with the 4 × 4
// product, and the vertices carried through both. Zeros compared without
// their sign (a 4 × 4 sum that starts from +0 loses a -0).
TEST(PlaneTransformTest, SinglePrecisionIsTheFourByFourProduct)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::uniform_int_distribution<int> step(0, 5);
    const std::array<float, 8> angles{17.0f, -33.5f, 90.0f, 60.0f, -120.0f, 0.7f, 180.0f, 45.0f};
    BasicTurnCache<float> turns;
    BasicPlaneTransform<float> t;
    Matrix m = Identity;
    std::vector<std::pair<BasicPlaneTransform<float>, Matrix>> stack;
    const auto ortho = BasicPlaneTransform<float>::OrthoMatrix(-2.0, 2.0, -1.3, 2.0);
    t.Multiply(ortho);
    Matrix o = Identity;
    o[0] = ortho.a;
    o[5] = ortho.e;
    o[12] = ortho.c;
    o[13] = ortho.f;
    m = Multiply(m, o);
    for (int i = 0; i < 20000; ++i) {
        switch (step(random)) {
        case 0: {
            const float x = value(random), y = value(random);
            t.Translate(x, y);
            Matrix s = Identity;
            s[12] = x;
            s[13] = y;
            m = Multiply(m, s);
            break;
        }
        case 1: {
            const float angle = angles[static_cast<std::size_t>(i) % angles.size()];
            const auto& turn = turns.Of(angle);
            t.Rotate(turn.sine, turn.cosine);
            m = Multiply(m, RotationAboutZ(turn.sine, turn.cosine));
            break;
        }
        case 2: {
            const float x = value(random) / 3.0f, y = value(random) / 3.0f;
            t.Scale(x, y);
            Matrix s = Identity;
            s[0] = x;
            s[5] = y;
            m = Multiply(m, s);
            break;
        }
        case 3:
            if (stack.size() < 30)
                stack.emplace_back(t, m);
            break;
        case 4:
            if (!stack.empty()) {
                std::tie(t, m) = stack.back();
                stack.pop_back();
            }
            break;
        default: {
            const float x = value(random), y = value(random);
            EXPECT_EQ(t.X(x, y) + 0.0f, m[0] * x + m[4] * y + m[12] + 0.0f);
            EXPECT_EQ(t.Y(x, y) + 0.0f, m[1] * x + m[5] * y + m[13] + 0.0f);
            break;
        }
        }
        ExpectSameBits(t, m);
        if (HasFailure())
            FAIL() << "after step " << i;
    }
}

TEST(PlaneTransformTest, QuarterTurnsAreExact)
{
    TurnCache turns;
    BasicTurnCache<float> single;
    const struct {
        float degrees;
        double sine, cosine;
    } rows[] = {{0.0f, 0.0, 1.0},   {90.0f, 1.0, 0.0},   {180.0f, 0.0, -1.0}, {-90.0f, -1.0, 0.0},
                {450.0f, 1.0, 0.0}, {-270.0f, 1.0, 0.0}, {270.0f, -1.0, 0.0}, {720.0f, 0.0, 1.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.degrees);
        EXPECT_EQ(turns.Of(row.degrees).sine, row.sine);
        EXPECT_EQ(turns.Of(row.degrees).cosine, row.cosine);
        EXPECT_EQ(single.Of(row.degrees).sine, static_cast<float>(row.sine));
        EXPECT_EQ(single.Of(row.degrees).cosine, static_cast<float>(row.cosine));
    }
    const double radians = 17.0 * (std::numbers::pi / 180.0);
    EXPECT_EQ(turns.Of(17.0f).sine, std::sin(radians));
    EXPECT_EQ(single.Of(17.0f).cosine, static_cast<float>(std::cos(radians)));
}
