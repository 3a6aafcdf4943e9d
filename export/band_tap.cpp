#include "band_tap.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Rounding OpenGL may add when it carries a vertex from normalised device
// coordinates to the window and rasterises it, relative to the magnitudes
// on the way: a few units in the last place of a single, generously.
constexpr double Rounding = 0x1p-16;

} // namespace

void BandTap::Project(std::optional<PixelRect> tile, int width, int height)
{
    tile_ = tile;
    width_ = width;
    height_ = height;
    boxWidth_ = -1.0f;
}

PixelRect BandTap::Viewport(PixelRect asked)
{
    viewport_ = tile_ ? PixelRect{0, 0, tile_->width, tile_->height} : asked;
    boxWidth_ = -1.0f; // to be made again
    return viewport_;
}

void BandTap::Ortho(double& l, double& r, double& b, double& t) const
{
    if (!tile_)
        return;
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

void BandTap::AsWholePicture(PlaneTransform& t) const
{
    if (!tile_)
        return;
    // The tile's normalised coordinates to the picture's: through the
    // tile's pixels, which lie at its place in the picture.
    const PixelRect& p = *tile_;
    const double sx = static_cast<double>(p.width) / width_;
    const double sy = static_cast<double>(p.height) / height_;
    const double ox = (2.0 * p.x + p.width) / width_ - 1.0;
    const double oy = (2.0 * p.y + p.height) / height_ - 1.0;
    const PlaneTransform m = t;
    t = {.a = sx * m.a,
         .d = sy * m.d,
         .b = sx * m.b,
         .e = sy * m.e,
         .c = sx * m.c + ox,
         .f = sy * m.f + oy};
}

void BandTap::NoteNewColour()
{
    lastNoted_ = colour_;
    unnoted_ = false;
    if (colours_.size() < MaxColours && std::ranges::find(colours_, colour_) == colours_.end())
        colours_.push_back(colour_);
}

// The band in normalised device coordinates, widened by the least margin
// below: a primitive with a vertex inside it is drawn without more ado.
void BandTap::MakeBox(float lineWidthPixels)
{
    boxWidth_ = lineWidthPixels;
    lineWidthPixels_ = lineWidthPixels;
    const double halfWidth = viewport_.width / 2.0;
    const double halfHeight = viewport_.height / 2.0;
    const double centreX = viewport_.x + halfWidth;
    const double centreY = viewport_.y + halfHeight;
    const double reach = 2.0 * lineWidthPixels + 2.0;
    const PixelRect& b = *band_;
    box_.left = (b.x - reach - centreX) / halfWidth;
    box_.right = (b.x + b.width + reach - centreX) / halfWidth;
    double bottom = (b.y - reach - centreY) / halfHeight;
    double top = (b.y + b.height + reach - centreY) / halfHeight;
    if (topDown_)
        std::tie(bottom, top) = std::pair{-top, -bottom};
    box_.bottom = bottom;
    box_.top = top;
}

bool BandTap::LeavesOutAll(std::span<const BatchingGlApi::Point> vertices)
{
    // The extremes in normalised coordinates: the window's are the same
    // vertices', the viewport's map being monotonic.
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (const BatchingGlApi::Point& v : vertices) {
        if (v.x > box_.left && v.x < box_.right && v.y > box_.bottom && v.y < box_.top)
            return false;
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    const double halfWidth = viewport_.width / 2.0;
    const double halfHeight = viewport_.height / 2.0;
    const double centreX = viewport_.x + halfWidth;
    const double centreY = viewport_.y + halfHeight;
    const double left = minX * halfWidth + centreX;
    const double right = maxX * halfWidth + centreX;
    const double bottom = (topDown_ ? -maxY : minY) * halfHeight + centreY;
    const double top = (topDown_ ? -minY : maxY) * halfHeight + centreY;
    const double magnitude =
        std::max({std::fabs(left), std::fabs(right), std::fabs(bottom), std::fabs(top),
                  std::fabs(centreX) + halfWidth, std::fabs(centreY) + halfHeight});
    const double margin = 2.0 * lineWidthPixels_ + 2.0 + magnitude * Rounding;
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) ||
        !std::isfinite(top) || !std::isfinite(margin))
        return false;
    const PixelRect& b = *band_;
    const bool outside = right + margin < b.x || left - margin > b.x + b.width ||
                         top + margin < b.y || bottom - margin > b.y + b.height;
    if (outside)
        ++leftOut_;
    return outside;
}
