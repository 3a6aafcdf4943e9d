/*
 * Hands the drawing calls to the OpenGL context current on the calling thread, so matrices,
 * colours and errors are kept by OpenGL and not here.
 */
#include "opengl_api.h"

#include <GL/gl.h>

void OpenGlApi::Viewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }
void OpenGlApi::ClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void OpenGlApi::ClearColorBuffer() { glClear(GL_COLOR_BUFFER_BIT); }
void OpenGlApi::LoadIdentity() { glLoadIdentity(); }

void OpenGlApi::Ortho(double left, double right, double bottom, double top, double zNear,
                      double zFar)
{
    glOrtho(left, right, bottom, top, zNear, zFar);
}

void OpenGlApi::PushMatrix() { glPushMatrix(); }
void OpenGlApi::PopMatrix() { glPopMatrix(); }
void OpenGlApi::Translatef(float x, float y, float z) { glTranslatef(x, y, z); }
void OpenGlApi::Rotatef(float a, float x, float y, float z) { glRotatef(a, x, y, z); }
void OpenGlApi::Scalef(float x, float y, float z) { glScalef(x, y, z); }
// The cast maps nothing: the enumerators must carry OpenGL's own values.
void OpenGlApi::Begin(PrimitiveMode mode) { glBegin(static_cast<GLenum>(mode)); }
void OpenGlApi::Vertex2f(float x, float y) { glVertex2f(x, y); }
void OpenGlApi::End() { glEnd(); }
void OpenGlApi::Color3f(float r, float g, float b) { glColor3f(r, g, b); }

void OpenGlApi::PolygonMode(FaceSet faces, PolygonFill mode)
{
    glPolygonMode(static_cast<GLenum>(faces), static_cast<GLenum>(mode));
}

// The scale is used when a width is set, so a new scale shows from the next LineWidth on: width
// 1.5 at scale 2 gives 3.
void OpenGlApi::LineWidth(float width) { glLineWidth(width * lineScale_); }

int OpenGlApi::ModelViewStackDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

bool OpenGlApi::CurrentTransform(PlaneTransform& t)
{
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // OpenGL stores the matrix by columns, so m[4] and m[5] belong to the second column and m[12]
    // and m[13] are the shift; the z terms are dropped.
    t = {.a = m[0], .d = m[1], .b = m[4], .e = m[5], .c = m[12], .f = m[13]};
    return true;
}

int OpenGlApi::MaxModelViewStackDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}
