/*
 * Paints through a multisampled renderbuffer: Begin builds it on first use or at a new size and
 * binds it, the caller draws, and End blits the result to the window. End relies on the
 * framebuffer and size Begin left, so it belongs only after a Begin that returned true.
 */
#include "smoothing.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>

#include <algorithm>

SmoothPaint::~SmoothPaint()
{
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        Release(*context);
}

bool SmoothPaint::Begin(QOpenGLContext& context, QSize deviceSize)
{
    // An empty size refuses this paint alone; unavailable_ refuses every later one.
    if (unavailable_ || deviceSize.isEmpty())
        return false;
    QOpenGLExtraFunctions& f = *context.extraFunctions();
    if (framebuffer_ == 0 || size_ != deviceSize) {
        Release(context);
        // Stays 0 where neither the extension nor version 3 offers GL_MAX_SAMPLES, which the test
        // below takes as no multisampling.
        GLint maxSamples = 0;
        if (context.hasExtension("GL_ARB_framebuffer_object") ||
            context.format().majorVersion() >= 3)
            f.glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        if (maxSamples < 2) {
            unavailable_ = true;
            return false;
        }
        f.glGenFramebuffers(1, &framebuffer_);
        f.glGenRenderbuffers(1, &renderbuffer_);
        f.glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        f.glRenderbufferStorageMultisample(GL_RENDERBUFFER, std::min(SmoothSamples, maxSamples),
                                           GL_RGBA8, deviceSize.width(), deviceSize.height());
        f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                    renderbuffer_);
        GLint samples = 0;
        // The driver may allot a different number of samples than requested, so the real count is
        // read back.
        f.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
        if (f.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || samples < 2) {
            // The caller now paints to the window, so that is bound first; deleting a bound
            // framebuffer would leave 0 bound, which need not be Qt's default.
            f.glBindFramebuffer(GL_FRAMEBUFFER, context.defaultFramebufferObject());
            Release(context);
            unavailable_ = true;
            return false;
        }
        size_ = deviceSize;
        samples_ = samples;
    }
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void SmoothPaint::End(QOpenGLContext& context)
{
    QOpenGLExtraFunctions& f = *context.extraFunctions();
    const GLuint window = context.defaultFramebufferObject();
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window);
    f.glBlitFramebuffer(0, 0, size_.width(), size_.height(), 0, 0, size_.width(), size_.height(),
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f.glBindFramebuffer(GL_FRAMEBUFFER, window);
}

void SmoothPaint::Release(QOpenGLContext& context)
{
    if (framebuffer_ == 0 && renderbuffer_ == 0)
        return;
    QOpenGLExtraFunctions& f = *context.extraFunctions();
    f.glDeleteFramebuffers(1, &framebuffer_);
    f.glDeleteRenderbuffers(1, &renderbuffer_);
    // Zero names make a second Release return at once and the next Begin build anew.
    framebuffer_ = renderbuffer_ = 0;
    size_ = {};
}
