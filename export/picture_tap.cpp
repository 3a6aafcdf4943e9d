#include "picture_tap.h"

#include "interrupt.h"
#include "gl/batching_gl_api.h"
#include "gl/opengl_api.h"

#include <span>
#include <type_traits>
#include <utility>

PrimitiveCount::PrimitiveCount(std::uint64_t step, std::function<void(std::uint64_t)> onStep)
    : step_(step == 0 ? 1 : step), next_(step_), onStep_(std::move(onStep))
{
}

void PrimitiveCount::Stepped()
{
    next_ += step_;
    if (onStep_)
        onStep_(primitives_);
}

namespace {

// `Binding` with the tap built on; its overrides call the binding's own
// calls directly, never through the vtable.
template <typename Binding>
class PictureTap final : public Binding {
    // Only the batched binding has a primitive's vertices at hand, carried
    // to normalised device coordinates: immediate mode leaves nothing out.
    static constexpr bool Looks = std::is_same_v<Binding, BatchingGlApi>;

public:
    PictureTap(PrimitiveCount& count, BandTap* band) : count_(count), band_(band) {}

    void SetLineScale(float scale) override
    {
        lineScale_ = scale;
        Binding::SetLineScale(scale);
    }

    void Viewport(int x, int y, int width, int height) override
    {
        if (!band_) {
            Binding::Viewport(x, y, width, height);
            return;
        }
        const PixelRect v = band_->Viewport({x, y, width, height});
        Binding::Viewport(v.x, v.y, v.width, v.height);
    }

    void Ortho(double left, double right, double bottom, double top, double zNear,
               double zFar) override
    {
        if (band_)
            band_->Ortho(left, right, bottom, top);
        Binding::Ortho(left, right, bottom, top, zNear, zFar);
    }

    bool CurrentTransform(PlaneTransform& m) override
    {
        if (!Binding::CurrentTransform(m))
            return false;
        if (band_)
            band_->AsWholePicture(m);
        return true;
    }

    void Begin(PrimitiveMode mode) override
    {
        Begins();
        Binding::Begin(mode);
    }

    void End() override
    {
        Binding::End();
        Ended();
    }

    void Primitive(PrimitiveMode mode, std::span<const GlApi::Vertex> vertices) override
    {
        if constexpr (Looks) {
            Begins();
            Binding::DrawPrimitive(mode, vertices);
            Ended();
        } else {
            GlApi::Primitive(mode, vertices); // by this tap's Begin and End
        }
    }

    void Color3f(float r, float g, float b) override
    {
        if (band_)
            band_->SetColour(r, g, b);
        Binding::Color3f(r, g, b);
    }

    void LineWidth(float width) override
    {
        lineWidth_ = width;
        Binding::LineWidth(width);
    }

private:
    // What the tap does as a primitive begins and once it has ended.
    void Begins()
    {
        ThrowIfInterrupted(); // between primitives, never inside one
        if (band_) {
            band_->NoteColour();
            if constexpr (Looks) {
                if (band_->LeavesOut()) [[unlikely]] {
                    looking_ = true;
                    first_ = Binding::HeldVertices();
                    drawCalls_ = Binding::DrawCalls();
                }
            }
        }
    }

    void Ended()
    {
        if constexpr (Looks) {
            if (looking_) [[unlikely]]
                TakeBackIfOffBand();
        }
        count_.Ended();
    }

    // Taken back only while all of the primitive is still held: a part
    // already drawn is drawn, and outside the band it shows nothing. Out of
    // line: a picture drawn in one piece never looks.
    [[gnu::noinline]] void TakeBackIfOffBand()
    {
        looking_ = false;
        if (Binding::DrawCalls() == drawCalls_ && Binding::HeldVertices() > first_ &&
            band_->LeavesOut(std::span(Binding::HeldVertex(first_),
                                       static_cast<std::size_t>(Binding::HeldVertices() - first_)),
                             lineWidth_ * lineScale_))
            Binding::DropHeldFrom(first_);
    }

    PrimitiveCount& count_;
    BandTap* band_;
    float lineWidth_ = 1.0f;
    float lineScale_ = 1.0f;
    bool looking_ = false;
    int first_ = 0;
    std::uint64_t drawCalls_ = 0;
};

} // namespace

std::unique_ptr<OpenGlTarget> MakePictureTap(GlPath path, PrimitiveCount& count, BandTap* band)
{
    if (path == GlPath::Immediate)
        return std::make_unique<PictureTap<OpenGlApi>>(count, band);
    return std::make_unique<PictureTap<BatchingGlApi>>(count, band);
}
