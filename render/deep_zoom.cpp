/*
 * Decides whether a recursive call of a fractal generator is entered, drawn as a leaf or left out,
 * from the place and size its drawing would have on the panel. StartDeepDrawing must first set the
 * pixel mapping, level limits and progress credits in c.Deep; the calls then compare their current
 * transform with a cached bound. A bound is measured by running the generator on a recorder, where
 * the same decision functions collect the children's frames instead. Outside a deep drawing they
 * fall back to the user's depth.
 */
#include "deep_zoom.h"

#include "drawing_context.h"
#include "fractals.h"
#include "progress.h"
#include "recorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Entries of the recorder a bound is measured on: one call and its leaves.
constexpr int ProbeStackEntries = 16;

// The largest factor by which the 2 × 2 matrix stretches a length.
double StretchOf(double m00, double m01, double m10, double m11)
{
    // This is the larger singular value: f is the sum of the squares of both, det their product.
    // For a diagonal of 3 and 2, f = 13 and det = 6, so the root is 5 and the result sqrt(18 / 2)
    // = 3. The clamp matters for plain rotations, where rounding can push the difference below
    // zero.
    const double f = m00 * m00 + m01 * m01 + m10 * m10 + m11 * m11;
    const double det = m00 * m11 - m01 * m10;
    return std::sqrt((f + std::sqrt(std::max(0.0, f * f - 4.0 * det * det))) / 2.0);
}

// The farthest vertex the recorder holds from its origin.
double FarthestVertex(const Recorder& r)
{
    double farthest = 0.0;
    for (const RecordedPrimitive& p : r.Primitives())
        for (const Vec2& v : p.vertices)
            farthest = std::max(farthest, std::hypot(static_cast<double>(v.x), v.y));
    return farthest;
}

// Where the call whose frame is `t` lies on the panel: its origin and how
// much it stretches a length, in pixels.
struct OnPanel {
    double x, y, stretch;
};

OnPanel Place(const DeepZoom& z, const PlaneTransform& t)
{
    const auto& p = z.ToPixels;
    // ToPixels holds x scale, x offset, y scale, y offset, so the matrix's x row is scaled by p[0]
    // and its y row by p[2].
    return {p[0] * t.c + p[1], p[2] * t.f + p[3],
            StretchOf(p[0] * t.a, p[0] * t.b, p[2] * t.d, p[2] * t.e)};
}

// The part of the panel drawn now.
DeepZoom::Box Drawn(const DeepZoom& z)
{
    return z.Part ? *z.Part : DeepZoom::Box{0.0, 0.0, z.Width, z.Height};
}

// Tests the square around the circle, so a call near a corner may be kept though it shows nothing,
// but none that reaches the part is dropped.
bool OffPanel(const DeepZoom& z, const OnPanel& at, double radius)
{
    const double m = z.MarginPixels + radius;
    const DeepZoom::Box part = Drawn(z);
    return at.x + m < part.MinX || at.x - m > part.MaxX || at.y + m < part.MinY ||
           at.y - m > part.MaxY;
}

const CallBound& BoundFor(DrawingContext& c, GeneratorFn generator, LeafFn leaf)
{
    DeepZoom& z = c.Deep;
    // The detail is not part of the key: it changes only the threshold, so the costly measurement
    // is kept.
    for (CallBound& b : z.Bounds)
        if (b.Generator == generator && b.Leaf == leaf && b.Angle == c.State.AngleOffset) {
            if (b.Detail != z.Detail) {
                b.Detail = z.Detail;
                b.Threshold = DeepThreshold(z.Detail, b.MaxScale);
            }
            return b;
        }
    // Slots are reused in turn, so a returned reference holds only until a later miss overwrites
    // its slot.
    CallBound& slot = z.Bounds[static_cast<std::size_t>(z.NextBound)];
    z.NextBound = (z.NextBound + 1) % static_cast<int>(z.Bounds.size());
    slot = MeasureCallBound(c, generator, leaf);
    slot.Detail = z.Detail;
    slot.Threshold = DeepThreshold(z.Detail, slot.MaxScale);
    return slot;
}

// A call of `level` that is not entered: the progress counts the calls it
// would have had at the level it follows.
void Credit(DrawingContext& c, int level)
{
    if (level < static_cast<int>(c.Deep.ProgressCredit.size()) && c.ProgressLevel != 0)
        c.ProgressCalls += static_cast<std::uint64_t>(
            c.Deep.ProgressCredit[static_cast<std::size_t>(std::max(level, 0))]);
}

// The same for a call entered, and counted if of the level followed, that
// draws nothing.
void CreditEntered(DrawingContext& c, int level)
{
    // A call at the followed level has already counted itself, so only shallower ones are
    // credited.
    if (level < DeepFollowedLevel(c))
        Credit(c, level);
}

} // namespace

double DeepThreshold(int detail, double maxScale)
{
    if (!(maxScale > 0.0 && maxScale < 1.0))
        return 1.0;
    // Lets a call of one pixel radius go on for about `detail` levels: at scale 0.5 and detail 3
    // the threshold is 0.125, reached after three halvings.
    return std::pow(maxScale, detail);
}

void StartDeepDrawing(DrawingContext& c, int width, int height, bool project)
{
    DeepZoom& z = c.Deep;
    const TDrawState& s = c.State;
    z.Width = width;
    z.Height = height;
    if (project) {
        // Normalised coordinates run from -1 to 1: at width 800, x = -1 gives 0 and x = 1 gives
        // 800.
        z.ToPixels = {width / 2.0, width / 2.0, height / 2.0, height / 2.0};
    } else {
        const DeepView v = z.KeepsDepth ? DeepViewOf(s) : z.View;
        const double pixel = DeepPixel(v, s);
        z.ToPixels = {1.0 / pixel, -v.Left() / pixel, 1.0 / pixel, -DeepBottom(v, s) / pixel};
    }
    z.MaxLevel = MaxDrawableDepth(c, s.FractalKind, z.StackEntries);
    z.Deepest = 1;
    // No level is closed yet; DeepCallDraws lowers this as it meets calls too small to refine.
    z.LastLevel = INT_MAX;
    z.CutShort = false;
    z.Drawing = true;
    z.ProgressCredit.fill(0.0);
    const int followedLevel = DeepFollowedLevel(c);
    const double followed = EstimatedCalls(c, s.FractalKind, followedLevel);
    const int credited = std::min(followedLevel, static_cast<int>(z.ProgressCredit.size()) - 1);
    for (int level = 1; level <= credited; ++level) {
        const double calls = EstimatedCalls(c, s.FractalKind, level);
        // One call left out stands for its share of the followed level: with 1024 calls estimated
        // there and 8 here, it is worth 128.
        z.ProgressCredit[static_cast<std::size_t>(level)] =
            calls > 0.0 ? std::round(followed / calls) : 0.0;
    }
}

void EndDeepDrawing(DrawingContext& c) { c.Deep.Drawing = false; }

int DeepFollowedLevel(const DrawingContext& c)
{
    return c.Deep.KeepsDepth ? c.State.Depth : DeepProgressLevel;
}

// Only sets a flag: calls already entered run on, and later decisions that follow the pixel size
// stop refining.
void CutDeepDrawingShort(DrawingContext& c) { c.Deep.CutShort = true; }

CallBound MeasureCallBound(const DrawingContext& c, GeneratorFn generator, LeafFn leaf)
{
    CallBound bound{.Generator = generator, .Leaf = leaf, .Angle = c.State.AngleOffset};
    // A context of its own keeps the measurement away from the target and progress of the drawing
    // under way.
    DrawingContext probe;
    probe.State = c.State;
    probe.State.Busy = false;
    std::vector<PlaneTransform> children;
    probe.Deep.On = true;
    probe.Deep.Probe = &children;
    double farthest = 0.0;
    {
        Recorder call(ProbeStackEntries);
        probe.Bind(call);
        // The generator is given only a level, so the probe has to be the current drawing while it
        // runs.
        const CurrentDrawing current(probe);
        // With Probe set, the children record their frames and go no deeper, so this yields the
        // vertices of one call alone.
        generator(2);
        farthest = FarthestVertex(call);
    }
    if (leaf) {
        Recorder drawn(ProbeStackEntries);
        probe.Bind(drawn);
        const CurrentDrawing current(probe);
        leaf();
        farthest = std::max(farthest, FarthestVertex(drawn));
    }
    probe.Unbind();
    double radius = farthest;
    for (const PlaneTransform& t : children) {
        const double scale = StretchOf(t.a, t.b, t.d, t.e);
        bound.MaxScale = std::max(bound.MaxScale, scale);
        // Written as a negation so that a NaN scale also counts as not contained.
        if (!(scale < 1.0)) {
            radius = std::numeric_limits<double>::infinity(); // not contained
            break;
        }
        // A circle of radius R holds a child at distance d and scale s if d + s * R <= R, hence d
        // / (1 - s): distance 1 at scale 0.5 gives 2.
        radius = std::max(radius, std::hypot(t.c, t.f) / (1.0 - scale));
    }
    // The recorder's single precision, with room to spare.
    bound.Radius = radius * (1.0 + 1e-4) + 1e-6;
    return bound;
}

bool DeepViewInPlane(DrawingContext& c, double scale, double offsetX, double offsetY,
                     double levelScale, DeepPlaneView& view)
{
    const DeepZoom& z = c.Deep;
    PlaneTransform t;
    if (!z.Drawing || !c.Target->CurrentTransform(t))
        return false;
    // The plane to the panel's pixels: q -> M q + v.
    const auto& p = z.ToPixels;
    // A plane point q is first scaled and shifted, then carried by t and ToPixels; all of it is
    // folded into one matrix and shift.
    const double m00 = p[0] * t.a * scale, m01 = p[0] * t.b * scale;
    const double m10 = p[2] * t.d * scale, m11 = p[2] * t.e * scale;
    const double vx = p[0] * (t.a * offsetX + t.b * offsetY + t.c) + p[1];
    const double vy = p[2] * (t.d * offsetX + t.e * offsetY + t.f) + p[3];
    const double det = m00 * m11 - m01 * m10;
    const double stretch = StretchOf(m00, m01, m10, m11);
    // A matrix that cannot be inverted gives no view; the caller's `view` is still untouched here.
    if (!std::isfinite(det) || det == 0.0 || !std::isfinite(vx) || !std::isfinite(vy) ||
        !(stretch > 0.0))
        return false;
    const double m = z.MarginPixels;
    const DeepZoom::Box part = Drawn(z);
    bool first = true;
    for (const double px : {part.MinX - m, part.MaxX + m})
        for (const double py : {part.MinY - m, part.MaxY + m}) {
            // Each corner is carried back by the inverse matrix; under a rotation all four are
            // needed for the box around them. With M twice the identity and vx = 10, px = 30 gives
            // qx = 10.
            const double dx = px - vx, dy = py - vy;
            const double qx = (m11 * dx - m01 * dy) / det;
            const double qy = (m00 * dy - m10 * dx) / det;
            view.MinX = first ? qx : std::min(view.MinX, qx);
            view.MaxX = first ? qx : std::max(view.MaxX, qx);
            view.MinY = first ? qy : std::min(view.MinY, qy);
            view.MaxY = first ? qy : std::max(view.MaxY, qy);
            first = false;
        }
    const double threshold = z.CutShort ? HUGE_VAL : DeepThreshold(z.Detail, levelScale);
    // Turns pixels into plane units; after a cut the threshold is infinite, so nothing is large
    // enough to refine.
    view.Threshold = threshold / stretch;
    return true;
}

DeepStep DeepChildStep(DrawingContext& c, GeneratorFn generator, LeafFn leaf, int childLevel)
{
    DeepZoom& z = c.Deep;
    PlaneTransform t;
    // Comes first, since a probe is not Drawing and would otherwise take the depth branch below.
    if (z.Probe) {
        if (c.Target->CurrentTransform(t))
            z.Probe->push_back(t);
        return DeepStep::Skip;
    }
    if (!z.Drawing || !c.Target->CurrentTransform(t))
        return childLevel <= c.State.Depth ? DeepStep::Enter : DeepStep::Leaf;
    const CallBound& b = BoundFor(c, generator, leaf);
    if (!std::isfinite(b.Radius)) // not contained: the user's depth
        return childLevel <= c.State.Depth ? DeepStep::Enter : DeepStep::Leaf;
    const OnPanel at = Place(z, t);
    const double radius = b.Radius * at.stretch;
    // Tested before the size, so that a call off the panel does not even draw its leaf.
    if (OffPanel(z, at, radius)) {
        Credit(c, childLevel);
        return DeepStep::Skip;
    }
    // With the depth kept, the bound serves only to leave out what is off the panel.
    if (z.KeepsDepth)
        return childLevel <= c.State.Depth ? DeepStep::Enter : DeepStep::Leaf;
    if (childLevel > z.MaxLevel || z.CutShort || !(radius >= b.Threshold)) {
        Credit(c, childLevel);
        return DeepStep::Leaf;
    }
    z.Deepest = std::max(z.Deepest, childLevel);
    return DeepStep::Enter;
}

// For generators that ask on entering a call, not before it: false means that this call draws
// nothing.
bool DeepCallDraws(DrawingContext& c, GeneratorFn generator, int level)
{
    DeepZoom& z = c.Deep;
    PlaneTransform t;
    if (z.Probe) {
        if (level <= 2)
            return true;
        if (c.Target->CurrentTransform(t))
            z.Probe->push_back(t);
        return false;
    }
    if (!z.Drawing || !c.Target->CurrentTransform(t))
        return level <= c.State.Depth;
    if (z.KeepsDepth && level > c.State.Depth)
        return false;
    // Set by the call drawn just before: if one of level 9 was too small to refine, its children
    // of level 10 stop here, while its siblings of level 9 are still measured.
    if (level > z.LastLevel) {
        CreditEntered(c, level);
        return false;
    }
    const CallBound& b = BoundFor(c, generator, nullptr);
    if (!std::isfinite(b.Radius))
        return level <= c.State.Depth;
    const OnPanel at = Place(z, t);
    const double radius = b.Radius * at.stretch;
    if (OffPanel(z, at, radius)) {
        CreditEntered(c, level);
        return false;
    }
    if (z.KeepsDepth)
        return true;
    const bool finer = level < z.MaxLevel && !z.CutShort && radius >= b.Threshold;
    // Written afresh by each call that gets here, so a larger sibling opens the deeper levels
    // again.
    z.LastLevel = finer ? INT_MAX : level;
    z.Deepest = std::max(z.Deepest, level);
    return true;
}
