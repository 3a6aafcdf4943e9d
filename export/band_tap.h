// Between the drawing and OpenGL while a band is drawn: passes every call on,
// but leaves out the primitives that cannot touch the band, notes the colour
// of every primitive, and on projected tiles puts the tile's own part of the
// world window in place of the picture's.
//
// A primitive is left out only when every pixel it could cover lies outside
// the band by a margin: its corners are carried through the model-view
// matrix (render/plane_transform.h, in double precision, beside OpenGL's
// single precision in immediate mode) and the viewport, and the margin holds
// the line width and a bound of the rounding OpenGL may do on the way. What is drawn is drawn with
// the same calls and state as without the tap, so every pixel of the band is the same.
#pragma once

#include "render/forwarding_gl_api.h"
#include "render/paint.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class BandTap final : public ForwardingGlApi {
public:
    static constexpr std::size_t MaxColours = 257; // more than a palette holds

    explicit BandTap(GlApi& target) : ForwardingGlApi(target) {}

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
    }
    // On a projected tile, the tile's rectangle in the picture's pixels and
    // the picture's size: the viewport becomes the tile's, at the target's
    // corner, and the world window the tile's part of it. Nothing: calls
    // pass as they are.
    void Project(std::optional<PixelRect> tile, int width, int height);
    // Leaves nothing out: for a drawing that leaves out what is off the
    // picture itself, in views finer than the tap's single-precision edges.
    void KeepEverything() { exact_ = false; }

    // Primitives drawn and left out since the tap was made.
    std::uint64_t Drawn() const { return drawn_; }
    std::uint64_t LeftOut() const { return leftOut_; }

    void Viewport(int x, int y, int width, int height) override;
    void LoadIdentity() override;
    void Ortho(double left, double right, double bottom, double top, double zNear,
               double zFar) override;
    void PushMatrix() override;
    void PopMatrix() override;
    void Translatef(float x, float y, float z) override;
    void Rotatef(float angleDegrees, float x, float y, float z) override;
    void Scalef(float x, float y, float z) override;
    void Begin(PrimitiveMode mode) override;
    void Vertex2f(float x, float y) override;
    void End() override;
    void Color3f(float r, float g, float b) override;
    void PolygonMode(FaceSet faces, PolygonFill mode) override;
    void LineWidth(float width) override;
    // On a projected tile, as if the whole picture were drawn: the tile's
    // projection undone, the picture's composed on.
    bool CurrentTransform(PlaneTransform& m) override;

private:
    // The model-view matrix's action on the plane; `bound` is the same
    // product of the entries' magnitudes, which bounds every sum OpenGL forms
    // on the way; `steps` counts them.
    struct Matrix {
        PlaneTransform map;
        PlaneTransform bound;
        int steps = 0;
    };
    void Multiply(const PlaneTransform& by);
    // Passes the primitive held so far on as it is and lets the rest of it through.
    void Release();
    bool OutsideBand() const;

    Colour colour_{0.0f, 0.0f, 0.0f};
    std::vector<Colour> colours_;
    std::optional<PixelRect> tile_;
    int width_ = 1;
    int height_ = 1;
    std::optional<PixelRect> band_;
    bool topDown_ = false;

    Matrix matrix_;
    std::vector<Matrix> stack_;
    TurnCache turns_; // a poster's generator runs once a band
    bool exact_ =
        true; // false once a call the map does not follow came (a rotation out of the plane)
    PixelRect viewport_{0, 0, 1, 1};
    float lineWidth_ = 1.0f;

    bool inPrimitive_ = false;
    bool released_ = false;
    PrimitiveMode mode_ = PrimitiveMode::LineStrip;
    std::vector<float> vertices_; // x, y of the primitive held back
    std::uint64_t drawn_ = 0;
    std::uint64_t leftOut_ = 0;
};
