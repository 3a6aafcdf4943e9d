// The one GlApi a picture off screen is drawn into: the OpenGL binding of the
// tuning's path itself (gl/batching_gl_api.h, or gl/opengl_api.h), with what
// the exporter must know of the drawing built on, so that a generator's call
// reaches the binding in one virtual call, as the window's paint does. The
// few calls it looks at (a primitive's begin and end, the colour, the line
// width, the frame's viewport and projection) call the binding's own
// directly; every other call is the binding's.
//
// It counts the primitives, reports progress after every `step` of them,
// stops the drawing at the next primitive once a stop has been asked for,
// and for a poster's bands hands the band tap (band_tap.h) what it must
// know: the colours, the frame, and on the batched binding each primitive's
// vertices once written, to take back those that cannot touch the band.
#pragma once

#include "band_tap.h"
#include "gl/opengl_target.h"

#include <cstdint>
#include <functional>
#include <memory>

// Counts the primitives and calls `onStep` after every `step` of them.
class PrimitiveCount {
public:
    PrimitiveCount(std::uint64_t step, std::function<void(std::uint64_t)> onStep);

    std::uint64_t Primitives() const { return primitives_; }
    void Ended()
    {
        if (++primitives_ == next_) [[unlikely]]
            Stepped();
    }

private:
    void Stepped();

    std::uint64_t step_;
    std::uint64_t next_;
    std::uint64_t primitives_ = 0;
    std::function<void(std::uint64_t)> onStep_;
};

// The binding of `path` with the tap built on. `band`: none for a picture
// drawn whole (an animation's frame).
std::unique_ptr<OpenGlTarget> MakePictureTap(GlPath path, PrimitiveCount& count, BandTap* band);
