#include "band_tap.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounding OpenGL may add, relative to the magnitudes it sums, for each
// matrix step and for the transformation of a vertex: a few units in the
// last place of a single, generously.
constexpr double RoundingPerStep = 0x1p-21;
constexpr int StepsOfAVertex = 16;

} // namespace

void BandTap::Project(std::optional<PixelRect> tile, int width, int height)
{
    tile_ = tile;
    width_ = width;
    height_ = height;
}

void BandTap::Multiply(const PlaneTransform& t)
{
    matrix_.map.Multiply(t);
    matrix_.bound.Multiply(t.Magnitudes());
    ++matrix_.steps;
}

void BandTap::Release()
{
    Target().Begin(mode_);
    for (std::size_t i = 0; i + 1 < vertices_.size(); i += 2)
        Target().Vertex2f(vertices_[i], vertices_[i + 1]);
    released_ = true;
}

bool BandTap::OutsideBand() const
{
    if (!band_ || !exact_ || vertices_.empty())
        return false;
    const PlaneTransform& m = matrix_.map;
    const PlaneTransform& bound = matrix_.bound;
    const double halfWidth = viewport_.width / 2.0;
    const double halfHeight = viewport_.height / 2.0;
    const double centreX = viewport_.x + halfWidth;
    const double centreY = viewport_.y + halfHeight;
    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    double magnitude = std::max(std::fabs(centreX), std::fabs(centreY));
    for (std::size_t i = 0; i + 1 < vertices_.size(); i += 2) {
        const double x = vertices_[i];
        const double y = vertices_[i + 1];
        const double wx = m.X(x, y) * halfWidth + centreX;
        const double ny = m.Y(x, y);
        const double wy = (topDown_ ? -ny : ny) * halfHeight + centreY;
        left = std::min(left, wx);
        right = std::max(right, wx);
        bottom = std::min(bottom, wy);
        top = std::max(top, wy);
        const double ax = std::fabs(x);
        const double ay = std::fabs(y);
        magnitude =
            std::max({magnitude, bound.X(ax, ay) * halfWidth, bound.Y(ax, ay) * halfHeight});
    }
    const double margin =
        2.0 * lineWidth_ + 2.0 + magnitude * RoundingPerStep * (matrix_.steps + StepsOfAVertex);
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) ||
        !std::isfinite(top) || !std::isfinite(margin))
        return false;
    const PixelRect& b = *band_;
    return right + margin < b.x || left - margin > b.x + b.width || top + margin < b.y ||
           bottom - margin > b.y + b.height;
}

// ---- Calls --------------------------------------------------------------------------

void BandTap::Viewport(int x, int y, int w, int h)
{
    if (inPrimitive_ && !released_)
        Release();
    viewport_ = tile_ ? PixelRect{0, 0, tile_->width, tile_->height} : PixelRect{x, y, w, h};
    Target().Viewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
}

bool BandTap::CurrentTransform(PlaneTransform& t)
{
    if (!Target().CurrentTransform(t))
        return false;
    if (!tile_)
        return true;
    // The tile's normalised coordinates to the picture's: through the
    // tile's pixels, which lie at its place in the picture.
    const PixelRect& p = *tile_;
    const double sx = static_cast<double>(p.width) / width_;
    const double sy = static_cast<double>(p.height) / height_;
    const double ox = (2.0 * p.x + p.width) / width_ - 1.0;
    const double oy = (2.0 * p.y + p.height) / height_ - 1.0;
    const PlaneTransform m = t;
    t = {.a = sx * m.a,
         .b = sx * m.b,
         .c = sx * m.c + ox,
         .d = sy * m.d,
         .e = sy * m.e,
         .f = sy * m.f + oy};
    return true;
}

void BandTap::LoadIdentity()
{
    if (inPrimitive_ && !released_)
        Release();
    matrix_ = {};
    Target().LoadIdentity();
}

void BandTap::Ortho(double l, double r, double b, double t, double n, double f)
{
    if (inPrimitive_ && !released_)
        Release();
    if (tile_) {
        const PixelRect& p = *tile_;
        const double xs = (r - l) / width_;
        const double ys = (t - b) / height_;
        const double tileLeft = l + xs * p.x;
        const double tileRight = l + xs * (p.x + p.width);
        const double tileBottom = b + ys * p.y;
        const double tileTop = b + ys * (p.y + p.height);
        l = tileLeft;
        r = tileRight;
        b = tileBottom;
        t = tileTop;
    }
    Target().Ortho(l, r, b, t, n, f);
    // OpenGL keeps the edges in single precision.
    const double fl = static_cast<float>(l), fr = static_cast<float>(r);
    const double fb = static_cast<float>(b), ft = static_cast<float>(t);
    Multiply(PlaneTransform::OrthoMatrix(fl, fr, fb, ft));
}

void BandTap::PushMatrix()
{
    if (inPrimitive_ && !released_)
        Release();
    stack_.push_back(matrix_);
    Target().PushMatrix();
}

void BandTap::PopMatrix()
{
    if (inPrimitive_ && !released_)
        Release();
    if (!stack_.empty()) {
        matrix_ = stack_.back();
        stack_.pop_back();
    }
    Target().PopMatrix();
}

void BandTap::Translatef(float x, float y, float z)
{
    if (inPrimitive_ && !released_)
        Release();
    Multiply({1.0, 0.0, x, 0.0, 1.0, y});
    Target().Translatef(x, y, z);
}

void BandTap::Rotatef(float angle, float x, float y, float z)
{
    if (inPrimitive_ && !released_)
        Release();
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        const TurnCache::Turn& turn = turns_.Of(angle);
        const double sine = z > 0.0f ? turn.sine : -turn.sine;
        Multiply({turn.cosine, -sine, 0.0, sine, turn.cosine, 0.0});
    } else {
        exact_ = false; // out of the plane: nothing is left out any more
    }
    Target().Rotatef(angle, x, y, z);
}

void BandTap::Scalef(float x, float y, float z)
{
    if (inPrimitive_ && !released_)
        Release();
    Multiply({x, 0.0, 0.0, 0.0, y, 0.0});
    Target().Scalef(x, y, z);
}

void BandTap::Begin(PrimitiveMode mode)
{
    if (colours_.size() < MaxColours && std::ranges::find(colours_, colour_) == colours_.end())
        colours_.push_back(colour_);
    inPrimitive_ = true;
    mode_ = mode;
    vertices_.clear();
    released_ = !band_ || !exact_;
    if (released_)
        Target().Begin(mode);
}

void BandTap::Vertex2f(float x, float y)
{
    if (inPrimitive_ && !released_) {
        vertices_.push_back(x);
        vertices_.push_back(y);
    } else {
        Target().Vertex2f(x, y);
    }
}

void BandTap::End()
{
    if (inPrimitive_ && !released_ && OutsideBand()) {
        ++leftOut_;
    } else {
        if (inPrimitive_ && !released_)
            Release();
        Target().End();
        ++drawn_;
    }
    inPrimitive_ = false;
}

void BandTap::Color3f(float r, float g, float b)
{
    if (inPrimitive_ && !released_)
        Release();
    colour_ = {r, g, b};
    Target().Color3f(r, g, b);
}

void BandTap::PolygonMode(FaceSet faces, PolygonFill mode)
{
    if (inPrimitive_ && !released_)
        Release();
    Target().PolygonMode(faces, mode);
}

void BandTap::LineWidth(float width)
{
    if (inPrimitive_ && !released_)
        Release();
    lineWidth_ = width;
    Target().LineWidth(width);
}
