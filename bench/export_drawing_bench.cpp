// The exporter's deep drawings against the probe's (bench/probe_drawing.h),
// in one run: Koch 1 at depth 10 and Koch 3 at depth 6, each less the same
// drawing at depth 1 (what a picture costs besides its segments: the
// context, the clear, the read-back, the PNG). The exporter's figure is the
// front door's whole export into memory (export/exporter.h), as a save, a
// copy or uzorgrad-render draws it; the probe's is the same segments, drawn
// by the hand-written recursion into the same surface of an off-screen
// context of its own. Best of N runs, in turns. Target: the exporter's
// difference at most 1.3 x the probe's.
//
//   uzorgrad_export_drawing_bench [--runs N]     (no display needed: EGL)

#include "bench_util.h"
#include "probe_drawing.h"

#include "export/drawing.h"
#include "export/export_progress.h"
#include "export/export_status.h"
#include "export/exporter.h"
#include "export/offscreen_gl.h"
#include "gl/opengl_target.h"
#include "render/drawing_context.h"
#include "render/fractals.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

class NoProgress final : public ExportProgress {
public:
    void Begin(std::uint64_t, const std::string&, std::function<std::string()>) override {}
    void Advance(std::uint64_t) override {}
    void Finish() override {}
};

ExportOptions Options(int kind, int depth)
{
    ExportOptions o;
    o.fractal = FindFractal(kind);
    o.name = o.fractal->Slug;
    o.title = o.fractal->Slug;
    o.depth = depth;
    return o;
}

double TimeMs(const std::function<void()>& work)
{
    const std::int64_t t0 = bench::NowNs();
    work();
    return bench::Ms(bench::NowNs() - t0);
}

double ExportMs(int kind, int depth)
{
    DrawingContext context;
    NoProgress progress;
    ExportOutput out = ExportOutput::ToMemory();
    const ExportOptions o = Options(kind, depth);
    return TimeMs([&] { Export(context, o, out, progress); });
}

// The probe's context: the exporter's surface for the picture, and the
// generator's start transform on it, taken from the batched binding.
struct ProbeSurface {
    std::unique_ptr<OffscreenGl> gl = OffscreenGl::Create();
    PixelRect viewport{};
    PlaneTransform start;

    explicit ProbeSurface(int kind)
    {
        const ExportOptions o = Options(kind, 1);
        DrawingContext c;
        SetUpDrawState(c, o);
        if (!UseViewersSurface(*gl, c.State, o))
            throw ExportFailure{ExitFailed, "no window-like surface for the probe"};
        viewport = {c.State.MarginLeft, c.State.MarginBottom, o.width, o.height};
        const std::unique_ptr<OpenGlTarget> target = MakeOpenGlTarget(GlPath::Batched);
        probe::StartCapture capture(*target);
        try {
            PaintPicture(c, capture, PictureView(o, viewport, true));
        } catch (const probe::StartCapture::Captured&) {
        }
        target->Flush();
        start = capture.start;
    }

    // The drawing through the batched binding alone, as the window draws it,
    // with the exporter's pump, into the probe's surface.
    double BindingMs(int kind, int depth) const
    {
        const ExportOptions o = Options(kind, depth);
        DrawingContext c;
        SetUpDrawState(c, o);
        const std::unique_ptr<OpenGlTarget> target = MakeOpenGlTarget(GlPath::Batched);
        return TimeMs([&] {
            PaintPicture(c, *target, PictureView(o, viewport, true));
            target->Flush();
            glFinish();
        });
    }

    template <int Children>
    double DrawMs(probe::Probe<Children>& p, int depth) const
    {
        return TimeMs([&] {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
            glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(0.0f, 0.0f, 1.0f);
            glLineWidth(2.0f);
            p.Draw(start, depth);
            glFinish();
        });
    }
};

template <int Children>
void Row(int kind, int depth, const probe::Shape<Children>& shape, int runs)
{
    std::vector<double> exportDeep, exportShallow, probeDeep, probeShallow, bindingDeep,
        bindingShallow;
    for (int run = 0; run < runs; ++run) {
        exportShallow.push_back(ExportMs(kind, 1));
        exportDeep.push_back(ExportMs(kind, depth));
        ProbeSurface surface(kind); // made current; the exporter's contexts are gone
        probe::Probe<Children> p(shape);
        // Once untimed: the rasteriser compiles its code for the probe's
        // state at its first drawing, which would be counted at depth 1 and
        // so taken off the probe's difference.
        surface.DrawMs(p, 1);
        probeShallow.push_back(surface.DrawMs(p, 1));
        probeDeep.push_back(surface.DrawMs(p, depth));
        bindingShallow.push_back(surface.BindingMs(kind, 1));
        bindingDeep.push_back(surface.BindingMs(kind, depth));
    }
    const auto best = [](const std::vector<double>& v) { return *std::ranges::min_element(v); };
    const double exporter = best(exportDeep) - best(exportShallow);
    const double bare = best(probeDeep) - best(probeShallow);
    const double binding = best(bindingDeep) - best(bindingShallow);
    const double ratio = exporter / bare;
    std::printf(
        "   %-4d %-8s %5d | %8.1f %7.1f %7.1f | %8.1f %7.1f %7.1f | %8.1f %6.2f | %6.2f %s\n", kind,
        FindFractal(kind)->Slug, depth, best(exportDeep), best(exportShallow), exporter,
        best(probeDeep), best(probeShallow), bare, binding, binding / bare, ratio,
        ratio <= 1.3 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char* argv[])
{
    PreferFewRasteriserThreads(); // as uzorgrad-render does, first thing
    int runs = 7;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    std::printf("The exporter's deep drawings against the probe's, ms, best of %d (280x231, "
                "LP_NUM_THREADS=%s)\n",
                runs, std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "unset");
    std::printf(
        "   exporter: the whole export into memory; probe: the same segments by a "
        "hand-written\n   recursion into one vertex array; binding: the paint through "
        "the batched binding alone, as\n   the window draws (diff). diff: at the depth less "
        "at depth 1. Target: ratio (export / probe) <= 1.3\n");
    std::printf("   %-4s %-8s %5s | %8s %7s %7s | %8s %7s %7s | %8s %6s | %6s\n", "kind", "fractal",
                "depth", "export", "at 1", "diff", "probe", "at 1", "diff", "binding", "/probe",
                "ratio");
    try {
        Row(1, 10, probe::Koch1, runs);
        Row(3, 6, probe::Koch3, runs);
    } catch (const ExportFailure& failure) {
        std::fprintf(stderr, "uzorgrad_export_drawing_bench: %s\n", failure.message.c_str());
        return 1;
    }
    return 0;
}
