/*
 * Opens an OpenGL context without a window and gives the drawing a place to draw in it.
 * OffscreenGl::Create tries EGL's surfaceless platform, then Qt's offscreen surface, and returns
 * with the context current on the calling thread. The caller then draws either on a window-like
 * surface, which the Qt way refuses, or in a Framebuffer, whose calls are looked up through
 * ProcAddress. With samples, a Framebuffer is a pair: drawn in one, read from the other after
 * Resolve. Its destructor calls OpenGL, so it must go before its context does. EGL contexts share
 * one display, counted by DisplayUse.
 */
#include "offscreen_gl.h"

#include "export_status.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <GL/gl.h>
#include <GL/glext.h>

#ifdef UZORGRAD_HAVE_EGL
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

// Caps the threads of Mesa's software rasteriser, which takes their number from this variable as
// it starts, so the call has to come before the first context. With 16 hardware threads it asks
// for 4; with 4 or fewer, or where the count is unknown and reads as 0, it sets nothing.
void PreferFewRasteriserThreads()
{
    constexpr unsigned Threads = 4;
    if (std::thread::hardware_concurrency() > Threads)
        setenv("LP_NUM_THREADS", "4", 0); // a number the user set stays
}

// ---- EGL, no display -------------------------------------------------------------

#ifdef UZORGRAD_HAVE_EGL
namespace {

// Compares whole words of a space-separated list, as a plain substring search would also find a
// name that merely begins a longer one: EGL_KHR_create_context inside
// EGL_KHR_create_context_no_error.
bool HasExtension(const char* list, std::string_view name)
{
    // EGL returns null for a query it cannot answer, for instance one for client extensions where
    // it has none; that counts as not offered.
    if (!list)
        return false;
    for (std::string_view rest(list); !rest.empty();) {
        const std::size_t space = rest.find(' ');
        // For the last word `space` is npos, and substr then takes all that is left.
        if (rest.substr(0, space) == name)
            return true;
        if (space == std::string_view::npos)
            break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

// The surfaceless display is one for the whole process: every context made
// on it, on whatever thread, shares it, and eglTerminate ends it for all of
// them at once, whoever calls it. So the display is started by its first
// user and ended by its last; a save in the background, a copy and the
// gallery's thumbnails may each be drawing meanwhile.
class DisplayUse {
public:
    // The display started (or already running) and counted; false if it
    // does not start.
    bool Begin(EGLDisplay display)
    {
        // The lock covers eglInitialize as well as the count, so a last user ending the display
        // and a new first user starting it cannot overlap. With two users the count goes 0, 1, 2;
        // the first to leave makes it 1 and the display stays, the second makes it 0 and ends it.
        // Call Begin once per object, since the destructor takes back one use.
        const std::lock_guard lock(mutex_);
        if (users_ == 0 && !eglInitialize(display, nullptr, nullptr))
            return false;
        ++users_;
        // Set only after the use is counted: the destructor takes it as the sign that there is a
        // use to give back.
        display_ = display;
        return true;
    }
    ~DisplayUse()
    {
        if (display_ == EGL_NO_DISPLAY)
            return;
        const std::lock_guard lock(mutex_);
        if (--users_ == 0)
            eglTerminate(display_);
    }

private:
    // The mutex and the count belong to the whole process, like the display; display_ belongs to
    // the single use.
    static inline std::mutex mutex_;
    static inline int users_ = 0;
    EGLDisplay display_ = EGL_NO_DISPLAY;
};

// A desktop OpenGL context made current with no surface at all. Until UseWindowLikeSurface
// succeeds there is no default framebuffer to draw on, so drawing needs a Framebuffer.
class EglGl final : public OffscreenGl {
public:
    // Goes from what needs no display to what does: client extensions, the display, its
    // extensions, a configuration, the context. On failure it returns null with the reason in
    // `error`, for OffscreenGl::Create to report or to pass over for Qt.
    static std::unique_ptr<EglGl> Create(std::string& error)
    {
        const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
            error = "EGL has no surfaceless platform";
            return nullptr;
        }
        // An extension's function, so it is looked up at run time rather than linked.
        const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            error = "EGL cannot open a platform display";
            return nullptr;
        }
        EGLDisplay display =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // Owned from here on, so that each early return below also gives back the display use and
        // whatever has been made by then.
        auto gl = std::unique_ptr<EglGl>(new EglGl(display));
        if (display == EGL_NO_DISPLAY || !gl->use_.Begin(display)) {
            error = "EGL's surfaceless display does not start";
            return nullptr;
        }
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        // The first lets a context be current without a surface. eglBindAPI chooses desktop OpenGL
        // for this thread; EGL's default is OpenGL ES, and eglCreateContext goes by that choice.
        if (!HasExtension(extensions, "EGL_KHR_surfaceless_context") ||
            !eglBindAPI(EGL_OPENGL_API)) {
            error = "EGL offers no desktop OpenGL without a surface";
            return nullptr;
        }

        // With alpha, for pictures without the panel behind them.
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                           EGL_PBUFFER_BIT,
                                           EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT,
                                           EGL_RED_SIZE,
                                           8,
                                           EGL_GREEN_SIZE,
                                           8,
                                           EGL_BLUE_SIZE,
                                           8,
                                           EGL_ALPHA_SIZE,
                                           8,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configs = 0;
        // The configuration must allow pixel buffers, for UseWindowLikeSurface. Where there is
        // none, a context can still be made without a configuration, if EGL has the extension for
        // it, and drawing is then left to framebuffer objects.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
            if (!HasExtension(extensions, "EGL_KHR_no_config_context")) {
                error = "EGL has no configuration for OpenGL";
                return nullptr;
            }
            config = EGL_NO_CONFIG_KHR;
        }
        gl->config_ = config;
        // The fixed-function pipeline lives in the compatibility profile.
        const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
        // The profile attributes come from this extension. Without it they would be an error, so
        // the context is asked for with no attributes.
        const bool profiles = HasExtension(extensions, "EGL_KHR_create_context");
        gl->context_ =
            eglCreateContext(display, config, EGL_NO_CONTEXT, profiles ? compatibility : nullptr);
        if (gl->context_ == EGL_NO_CONTEXT ||
            !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, gl->context_)) {
            error = "EGL cannot make an OpenGL context current";
            return nullptr;
        }
        gl->description_ = "EGL, no display";
        return gl;
    }

    // The context is released from the thread first, because EGL puts off destroying one that is
    // still current. That works on the calling thread alone, so destroy the object on the thread
    // it was made current on.
    ~EglGl() override
    {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (pbuffer_ != EGL_NO_SURFACE)
            eglDestroySurface(display_, pbuffer_);
        if (context_ != EGL_NO_CONTEXT)
            eglDestroyContext(display_, context_);
        // use_ ends the display if this was its last user.
    }

    // A pixel buffer: EGL's window-like surface with no window.
    bool UseWindowLikeSurface(int width, int height) override
    {
        // A pixel buffer needs a configuration, and this context was made without one.
        if (config_ == EGL_NO_CONFIG_KHR)
            return false;
        const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        EGLSurface pbuffer = eglCreatePbufferSurface(display_, config_, attributes);
        if (pbuffer == EGL_NO_SURFACE)
            return false;
        // The new buffer is made current before the old one is destroyed, so a call for another
        // size never leaves the context on a destroyed surface. If the switch fails, the context
        // goes back to having no surface, where framebuffer objects still work.
        if (!eglMakeCurrent(display_, pbuffer, pbuffer, context_)) {
            eglDestroySurface(display_, pbuffer);
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
            return false;
        }
        if (pbuffer_ != EGL_NO_SURFACE)
            eglDestroySurface(display_, pbuffer_);
        pbuffer_ = pbuffer;
        return true;
    }

    void* ProcAddress(const char* name) override
    {
        return reinterpret_cast<void*>(eglGetProcAddress(name));
    }

private:
    explicit EglGl(EGLDisplay display) : display_(display) {}
    EGLDisplay display_;
    // Members are destroyed after the destructor's body has run, so the display can end only once
    // the context and the pixel buffer are gone.
    DisplayUse use_;
    // EGL_NO_CONFIG_KHR also marks a context that cannot have a window-like surface.
    EGLConfig config_ = EGL_NO_CONFIG_KHR;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface pbuffer_ = EGL_NO_SURFACE;
};

} // namespace
#endif

// ---- Qt's offscreen surface ---------------------------------------------------------

namespace {

// Qt's chatter about its platform would only hide the program's own messages.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Lets critical and fatal messages through and drops debug, information and warnings.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "uzorgrad-render: Qt: %s\n", qPrintable(message));
}

// The way through Qt, for where EGL is absent or fails. It needs a QGuiApplication and brings its
// own if the program has none.
class QtGl final : public OffscreenGl {
public:
    // Returns with the context current on Qt's offscreen surface, or null with the reason in
    // `error`. The constructor has already seen to the application, without which Qt can make no
    // context.
    static std::unique_ptr<QtGl> Create(std::string& error)
    {
        auto gl = std::unique_ptr<QtGl>(new QtGl);

        QSurfaceFormat format;
        // The compatibility profile is asked for as in EglGl, for the fixed-function pipeline.
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setRedBufferSize(8);
        format.setGreenBufferSize(8);
        format.setBlueBufferSize(8);
        gl->context_.setFormat(format);
        if (!gl->context_.create()) {
            error = "Qt's platform '" + QGuiApplication::platformName().toStdString() +
                    "' gives no OpenGL context (is there a display?)";
            return nullptr;
        }
        // After create() the context reports the format it was really given, which may differ from
        // the one asked for; the surface takes that one so that the two match.
        gl->surface_.setFormat(gl->context_.format());
        gl->surface_.create();
        if (!gl->surface_.isValid() || !gl->context_.makeCurrent(&gl->surface_)) {
            error = "Qt cannot make an OpenGL context current";
            return nullptr;
        }
        gl->description_ = "Qt, platform " + QGuiApplication::platformName().toStdString();
        return gl;
    }

    // Released while the surface still exists: the members go in reverse order, the surface first,
    // then the context, then the application.
    ~QtGl() override { context_.doneCurrent(); }

    // Qt's offscreen surface has no size of its own to draw on.
    bool UseWindowLikeSurface(int, int) override { return false; }

    void* ProcAddress(const char* name) override
    {
        return reinterpret_cast<void*>(context_.getProcAddress(name));
    }

private:
    // In a program with an application of its own (the viewer), its
    // platform; else one started here.
    QtGl() : app_(QCoreApplication::instance() ? nullptr : StartApplication()) {}

    static std::unique_ptr<QGuiApplication> StartApplication()
    {
        // Without a choice of the user's, the platform that needs no window;
        // it draws through the X display's OpenGL where there is one. Where
        // there is only a Wayland display, Qt's offscreen platform has no
        // OpenGL: the compositor's platform gives it without a window.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            // With WAYLAND_DISPLAY set and DISPLAY empty, Qt gets a list it tries in order:
            // Wayland, then offscreen. With both set, or neither, it is offscreen alone. The
            // variable has to be set before the application is constructed, which is when Qt reads
            // it.
            const bool waylandOnly = qEnvironmentVariableIsEmpty("DISPLAY") &&
                                     !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
            qputenv("QT_QPA_PLATFORM", waylandOnly ? "wayland;offscreen" : "offscreen");
        }
        // Installed before the application so that messages of its start are filtered too. An
        // application that was already running keeps its own handler, as this function is then not
        // called.
        qInstallMessageHandler(QuietQtMessages);
        return std::make_unique<QGuiApplication>(argc_, argv_);
    }

    // QGuiApplication keeps a reference to argc and the pointer argv, so both must outlive it;
    // locals of StartApplication would not.
    static inline int argc_ = 1;
    static inline char name_[] = "uzorgrad-render";
    static inline char* argv_[] = {name_, nullptr};
    // In this order: the application before the context and the surface.
    std::unique_ptr<QGuiApplication> app_;
    QOpenGLContext context_;
    QOffscreenSurface surface_;
};

} // namespace

// Any takes EGL if it works and Qt otherwise; Egl and Qt try one way alone. Never returns null:
// when nothing works it throws with the reasons in the order tried, such as "EGL has no
// surfaceless platform; Qt cannot make an OpenGL context current".
std::unique_ptr<OffscreenGl> OffscreenGl::Create(OpenGlChoice choice)
{
    std::string reasons;
#ifdef UZORGRAD_HAVE_EGL
    if (choice != OpenGlChoice::Qt) {
        std::string why;
        if (auto gl = EglGl::Create(why))
            return gl;
        reasons = why;
    }
#else
    // Any says nothing of EGL in such a build and goes on to Qt; for Egl this is the whole reason,
    // since Qt is not tried.
    if (choice == OpenGlChoice::Egl)
        reasons = "this build has no EGL";
#endif
    if (choice != OpenGlChoice::Egl) {
        std::string why;
        if (auto gl = QtGl::Create(why))
            return gl;
        reasons += (reasons.empty() ? "" : "; ") + why;
    }
    throw ExportFailure{ExitFailed, "no OpenGL to draw the PNG with: " + reasons};
}

// ---- Framebuffer ---------------------------------------------------------------------

struct Framebuffer::Procs {
    // These nine are required: Load succeeds only if it finds them all under one suffix.
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    // For multisampling only: null where OpenGL has none.
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
    // Null where OpenGL cannot lay the rows out top-down.
    PFNGLCLIPCONTROLPROC clipControl = nullptr;

    // OpenGL 3's names, or else those of the EXT extension, which take the
    // same arguments.
    bool Load(OffscreenGl& gl)
    {
        // A name missing under one suffix starts the whole set again under the next, so calls of
        // OpenGL 3 and of the extension are never mixed. The second round looks for
        // glGenFramebuffersEXT and so on, overwriting what the first one found.
        for (const char* suffix : {"", "EXT"}) {
            const auto load = [&](auto& proc, const char* name) {
                proc = reinterpret_cast<std::remove_reference_t<decltype(proc)>>(
                    gl.ProcAddress((std::string(name) + suffix).c_str()));
                return proc != nullptr;
            };
            if (load(genFramebuffers, "glGenFramebuffers") &&
                load(deleteFramebuffers, "glDeleteFramebuffers") &&
                load(bindFramebuffer, "glBindFramebuffer") &&
                load(genRenderbuffers, "glGenRenderbuffers") &&
                load(deleteRenderbuffers, "glDeleteRenderbuffers") &&
                load(bindRenderbuffer, "glBindRenderbuffer") &&
                load(renderbufferStorage, "glRenderbufferStorage") &&
                load(framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
                load(checkFramebufferStatus, "glCheckFramebufferStatus")) {
                // Samples need both calls, one to store them and one to resolve them, so they are
                // kept together or not at all; Create then tests blitFramebuffer alone.
                if (!load(renderbufferStorageMultisample, "glRenderbufferStorageMultisample") ||
                    !load(blitFramebuffer, "glBlitFramebuffer"))
                    renderbufferStorageMultisample = nullptr, blitFramebuffer = nullptr;
                // Looked up without the suffix in either round. A pointer here does not prove that
                // the call works, which DrawRowsTopDown finds out.
                clipControl =
                    reinterpret_cast<PFNGLCLIPCONTROLPROC>(gl.ProcAddress("glClipControl"));
                return true;
            }
        }
        return false;
    }
};

// Makes a colour-only framebuffer in the current context and leaves it bound; 0 samples means a
// plain one. `gl` serves to look up the calls and is not kept. Throws ExportFailure if OpenGL
// lacks the calls or cannot make the size.
std::unique_ptr<Framebuffer> Framebuffer::Create(OffscreenGl& gl, int width, int height,
                                                 int samples)
{
    auto procs = std::make_unique<Procs>();
    if (!procs->Load(gl)) {
        throw ExportFailure{ExitFailed, "this OpenGL has no framebuffer objects"};
    }
    if (samples > 0 && !procs->blitFramebuffer)
        throw ExportFailure{ExitFailed, "this OpenGL has no multisampled framebuffers"};
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    procs->genFramebuffers(1, &framebuffer);
    procs->bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    procs->genRenderbuffers(1, &renderbuffer);
    procs->bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    if (samples > 0)
        procs->renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    else
        procs->renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    procs->framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   renderbuffer);
    // Stays valid after the move below: the pointer changes hands, the Procs it points to stay
    // where they are.
    const Procs& p = *procs;
    // The object takes over both names before anything is checked, so a throw from here on deletes
    // them through its destructor.
    auto framebufferObject =
        std::unique_ptr<Framebuffer>(new Framebuffer(std::move(procs), framebuffer, renderbuffer));
    if (glGetError() != GL_NO_ERROR ||
        p.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw ExportFailure{ExitFailed, "OpenGL cannot make a framebuffer of " +
                                            std::to_string(width) + "x" + std::to_string(height) +
                                            " pixels"};
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    if (samples > 0) {
        GLint given = 0;
        // OpenGL may give more samples than were asked for, 4 for 3, say, so the real number is
        // read back. It describes the framebuffer bound for drawing, which at this point is still
        // the one with samples.
        glGetIntegerv(GL_SAMPLES, &given);
        framebufferObject->samples_ = given;
        framebufferObject->AttachResolved(width, height);
    }
    return framebufferObject;
}

// Adds the framebuffer without samples, of the same size, that pixels are read from, because
// glReadPixels cannot read a multisampled one. The names go straight into the members, so that the
// destructor frees them if this throws.
void Framebuffer::AttachResolved(int width, int height)
{
    const Procs& p = *procs_;
    p.genFramebuffers(1, &resolvedFramebuffer_);
    p.bindFramebuffer(GL_FRAMEBUFFER, resolvedFramebuffer_);
    p.genRenderbuffers(1, &resolvedRenderbuffer_);
    p.bindRenderbuffer(GL_RENDERBUFFER, resolvedRenderbuffer_);
    p.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    p.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              resolvedRenderbuffer_);
    if (glGetError() != GL_NO_ERROR ||
        p.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw ExportFailure{ExitFailed, "OpenGL cannot make a framebuffer of " +
                                            std::to_string(width) + "x" + std::to_string(height) +
                                            " pixels to resolve samples into"};
    // The read buffer is a setting of the framebuffer bound for reading, so it is set before the
    // two bindings part.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Drawn in the samples, read from the resolved pixels.
    p.bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    p.bindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFramebuffer_);
}

// Averages the samples into the framebuffer that is read from; call it after drawing and before
// reading. Without samples there is one framebuffer for both and nothing to do. The area starts at
// the corner (0, 0) and may be smaller than the framebuffer.
void Framebuffer::Resolve(int width, int height)
{
    if (samples_ == 0)
        return;
    const Procs& p = *procs_;
    p.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    p.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolvedFramebuffer_);
    // A blit is cut to the scissor rectangle, which would leave old pixels outside it. The test
    // stays off afterwards, so a caller that wants it must turn it on again.
    glDisable(GL_SCISSOR_TEST);
    // Source and target rectangles are equal because a blit that resolves samples may not scale.
    p.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Back to the bindings AttachResolved set up, so that further drawing goes to the samples
    // again.
    p.bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    p.bindFramebuffer(GL_READ_FRAMEBUFFER, resolvedFramebuffer_);
}

// The clip origin at the upper left turns the viewport's y the other way,
// and OpenGL then rasterises as it does on a window (the same edge rule, the
// same faces in front). Asked back, since a context may know the call
// without offering it.
bool Framebuffer::DrawRowsTopDown()
{
    // On false nothing has changed: rows stay bottom-up, as OpenGL has them, and the caller has to
    // turn them over itself.
    if (!procs_->clipControl)
        return false;
    // Clears errors left by earlier calls, so that the check below speaks of the clip control
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The depth range stays OpenGL's default; only the origin changes. glReadPixels, which starts
    // at y = 0, then gives the top row first.
    procs_->clipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    GLint origin = 0;
    glGetIntegerv(GL_CLIP_ORIGIN, &origin);
    // Remembered for the destructor, which must undo the setting.
    topDown_ = glGetError() == GL_NO_ERROR && origin == GL_UPPER_LEFT;
    return topDown_;
}

// The most samples a framebuffer can have here, or 0 where OpenGL does not know the question,
// which it answers with an error. Needs a current context.
int MaxFramebufferSamples()
{
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    if (glGetError() != GL_NO_ERROR)
        return 0;
    return samples;
}

// Takes ownership of both names; the pair for resolving comes later, from AttachResolved, if there
// are samples.
Framebuffer::Framebuffer(std::unique_ptr<Procs> procs, unsigned framebuffer, unsigned renderbuffer)
    : procs_(std::move(procs)), framebuffer_(framebuffer), renderbuffer_(renderbuffer)
{
}

// Needs the context the framebuffer was made in to be current still.
Framebuffer::~Framebuffer()
{
    // The clip origin belongs to the context, not to this framebuffer, so left as it is it would
    // turn whatever is drawn next in the context upside down.
    if (topDown_)
        procs_->clipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    procs_->bindFramebuffer(GL_FRAMEBUFFER, 0);
    procs_->deleteRenderbuffers(1, &renderbuffer_);
    procs_->deleteFramebuffers(1, &framebuffer_);
    // Still 0 if there were no samples, or if Create threw before AttachResolved.
    if (resolvedFramebuffer_ != 0) {
        procs_->deleteRenderbuffers(1, &resolvedRenderbuffer_);
        procs_->deleteFramebuffers(1, &resolvedFramebuffer_);
    }
}

// Reads the limits of the current context, by which a caller can tell whether a picture fits in
// one piece and how deep its matrices may nest.
GlLimits QueryGlLimits()
{
    GlLimits limits;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limits.renderbufferSide);
    // This query writes two values, width and height, and so needs an array.
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    limits.viewportWidth = viewport[0];
    limits.viewportHeight = viewport[1];
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &limits.modelViewStack);
    return limits;
}
