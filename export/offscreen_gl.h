// An OpenGL context current on this thread, with no window: through EGL on
// no display at all (Mesa's surfaceless platform), or else through Qt's
// offscreen surface, which needs a display (X11 or Xvfb). Drawing goes into a
// framebuffer object of its own.
#pragma once

#include "export_tuning.h"

#include <memory>
#include <string>

class OffscreenGl {
public:
    // The first context that can be had, in the order EGL, Qt, or only the
    // one chosen. Throws ExportFailure with the reasons if there is none.
    static std::unique_ptr<OffscreenGl> Create(OpenGlChoice choice = OpenGlChoice::Any);

    virtual ~OffscreenGl() = default;
    virtual void* ProcAddress(const char* name) = 0;

    // Makes a surface of the size current, one that OpenGL treats as it
    // treats a window (its rows flipped, as on a screen), so that a picture
    // drawn on it has every pixel the viewer's window would have. False, with
    // the context left as it was, where there is no such surface of the size.
    virtual bool UseWindowLikeSurface(int width, int height) = 0;
    const std::string& Description() const { return description_; }

protected:
    std::string description_;
};

// llvmpipe rasterises on a thread for every core. A poster's bands are a few
// hundred rows each, and beyond four threads they wait on each other's locks
// more than they draw: Koch 1 at 16384x16384 on 15 cores took 0.77 s with
// 15 threads, 0.67 s with 4. Asks for 4 where the machine has more cores,
// unless the user set LP_NUM_THREADS. It sets the process's environment,
// which no other thread may read meanwhile: a program calls it first thing,
// before it starts a thread or OpenGL (the command line does; the viewer,
// whose window has its own llvmpipe, does not).
void PreferFewRasteriserThreads();

// A framebuffer object with one RGBA colour buffer, bound for drawing and
// reading while it lives. A multisampled one (`samples` > 0) is drawn in
// with that many samples a pixel, and read from a plain one beside it, into
// which Resolve averages the samples.
class Framebuffer {
public:
    // Throws ExportFailure if OpenGL cannot make one.
    static std::unique_ptr<Framebuffer> Create(OffscreenGl& gl, int width, int height,
                                               int samples = 0);
    ~Framebuffer();
    // The samples of the drawing so far into the pixels read (width × height
    // from the corner); the next drawing goes to the samples again.
    void Resolve(int width, int height);
    int Samples() const { return samples_; }
    // Has OpenGL lay the rows drawn from now on top-down, as it lays them on
    // a window, where it can (a clip origin at the upper left): a viewport's
    // y then names its top row, and a drawing reaches the same pixels with
    // the same arithmetic as on a window. False, nothing changed, where it
    // cannot. Until the framebuffer is gone.
    bool DrawRowsTopDown();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

private:
    struct Procs;
    Framebuffer(std::unique_ptr<Procs> procs, unsigned framebuffer, unsigned renderbuffer);
    void AttachResolved(int width, int height); // throws as Create does
    std::unique_ptr<Procs> procs_;
    unsigned framebuffer_;
    unsigned renderbuffer_;
    unsigned resolvedFramebuffer_ = 0;
    unsigned resolvedRenderbuffer_ = 0;
    int samples_ = 0;
    bool topDown_ = false;
};

// The most samples a pixel the current context's framebuffers hold; 0 if it
// offers no multisampling.
int MaxFramebufferSamples();

// What the current context can draw into at most.
struct GlLimits {
    int renderbufferSide = 0;
    int viewportWidth = 0;
    int viewportHeight = 0;
    int modelViewStack = 0;
};
GlLimits QueryGlLimits();
