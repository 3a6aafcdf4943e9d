// What the drawing of a poster's band must know besides the drawing: the
// band, the colours of the primitives, and on projected tiles the tile's own
// part of the world window in place of the picture's. It keeps no matrix of
// its own: the picture's tap (picture_tap.h), which is the OpenGL binding
// itself, hands it the frame's calls (the viewport, the projection), the
// colours as they are set, and a primitive's vertices once the batched
// binding has carried them to normalised device coordinates, as OpenGL is
// given them.
//
// A primitive is left out only when every pixel it could cover lies outside
// the band by a margin: its vertices are carried through the viewport, and
// the margin holds the line width and a bound of the rounding OpenGL may do
// on the way. What is drawn is drawn with the same calls and state as
// without the band, so every pixel of the band is the same.
#pragma once

#include "gl/batching_gl_api.h"
#include "render/paint.h"
#include "render/plane_transform.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class BandTap {
public:
    static constexpr std::size_t MaxColours = 257; // more than a palette holds

    struct Colour {
        float r, g, b;
        friend bool operator==(const Colour&, const Colour&) = default;
    };
    // The colours of the primitives so far, each once (at most MaxColours).
    const std::vector<Colour>& Colours() const { return colours_; }

    // The band: the target's pixels that matter, as OpenGL counts them
    // (origin at the bottom left). Primitives wholly outside are left out.
    // `topDown`: the target lays its rows top-down, a viewport's y naming
    // its top row (Framebuffer::DrawRowsTopDown), and the band counts so too.
    void SetBand(PixelRect band, bool topDown = false)
    {
        band_ = band;
        topDown_ = topDown;
        boxWidth_ = -1.0f; // to be made again
    }
    // On a projected tile, the tile's rectangle in the picture's pixels and
    // the picture's size: the viewport becomes the tile's, at the target's
    // corner, and the world window the tile's part of it. Nothing: calls
    // pass as they are.
    void Project(std::optional<PixelRect> tile, int width, int height);
    // Leaves nothing out: for a picture drawn in one piece, where what is off
    // the band is off the picture, and for a drawing that leaves out what is
    // off the picture itself, in views finer than the band's single-precision
    // edges.
    void KeepEverything() { keepsEverything_ = true; }

    // Primitives left out since the tap was made.
    std::uint64_t LeftOut() const { return leftOut_; }

    // ---- From the picture's tap --------------------------------------------------

    // The viewport the drawing asks for: the one the target is given.
    PixelRect Viewport(PixelRect asked);
    // The projection's edges the drawing asks for: those the target is given.
    void Ortho(double& left, double& right, double& bottom, double& top) const;
    // The target's current transform as the drawing sees it: on a projected
    // tile, as if the whole picture were drawn (the tile's projection
    // undone, the picture's composed on).
    void AsWholePicture(PlaneTransform& m) const;
    void SetColour(float r, float g, float b)
    {
        colour_ = {r, g, b};
        unnoted_ = colour_ != lastNoted_;
    }
    // A primitive begins, in the colour set last.
    void NoteColour()
    {
        if (unnoted_) [[unlikely]]
            NoteNewColour();
    }
    // Whether primitives are looked at, to be left out.
    bool LeavesOut() const { return band_ && !keepsEverything_; }
    // Whether a primitive of these vertices (normalised device coordinates,
    // as OpenGL is given them), drawn with lines this wide in pixels, lies
    // wholly outside the band; counted if so. Most primitives of a band's
    // drawing lie in the band, and their first vertex says so.
    bool LeavesOut(std::span<const BatchingGlApi::Point> vertices, float lineWidthPixels)
    {
        if (lineWidthPixels != boxWidth_)
            MakeBox(lineWidthPixels);
        const BatchingGlApi::Point& v = vertices.front();
        if (v.x > box_.left && v.x < box_.right && v.y > box_.bottom && v.y < box_.top)
            return false;
        return LeavesOutAll(vertices);
    }

private:
    void NoteNewColour();
    void MakeBox(float lineWidthPixels);
    bool LeavesOutAll(std::span<const BatchingGlApi::Point> vertices);

    Colour colour_{0.0f, 0.0f, 0.0f};
    std::optional<Colour> lastNoted_;
    bool unnoted_ = true; // colour_ is not lastNoted_
    std::vector<Colour> colours_;
    std::optional<PixelRect> tile_;
    int width_ = 1;
    int height_ = 1;
    std::optional<PixelRect> band_;
    bool topDown_ = false;
    bool keepsEverything_ = false;
    PixelRect viewport_{0, 0, 1, 1};
    std::uint64_t leftOut_ = 0;

    // The band widened by a line's reach, in normalised device coordinates,
    // for the viewport, the band and the line width (in pixels) it was made
    // for; a width of -1: none yet.
    struct Box {
        double left, right, bottom, top;
    };
    Box box_{};
    float boxWidth_ = -1.0f;
    float lineWidthPixels_ = 1.0f;
};
