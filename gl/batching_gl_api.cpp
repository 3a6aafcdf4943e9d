#include "batching_gl_api.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

namespace {

constexpr unsigned Lines = GL_LINES;
constexpr unsigned Triangles = GL_TRIANGLES;

} // namespace

BatchingGlApi::BatchingGlApi() { static_assert(LinesMode == Lines); }

// ---- Frame set-up ------------------------------------------------------------------

void BatchingGlApi::SetLineScale(float scale)
{
    DrawPending();
    lineScale_ = scale;
}

void BatchingGlApi::Flush()
{
    DrawPending();
    prepared_ = false;
}

void BatchingGlApi::Viewport(int x, int y, int width, int height)
{
    DrawPending();
    glViewport(x, y, width, height);
}

void BatchingGlApi::ClearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }

void BatchingGlApi::ClearColorBuffer()
{
    DrawPending();
    glClear(GL_COLOR_BUFFER_BIT);
}

void BatchingGlApi::LoadIdentity() { *top_ = PlaneTransform{}; }

void BatchingGlApi::Ortho(double left, double right, double bottom, double top, double zNear,
                          double zFar)
{
    if (left == right || bottom == top || zNear == zFar)
        return; // OpenGL refuses it and leaves the matrix as it was
    top_->Ortho(left, right, bottom, top);
}

// ---- The model-view stack ----------------------------------------------------------

void BatchingGlApi::PushMatrix()
{
    if (depth_ >= DeepEntries)
        return; // a stack overflow: OpenGL ignores the call
    top_[1] = top_[0];
    ++top_;
    ++depth_;
}

void BatchingGlApi::PopMatrix()
{
    if (depth_ <= 1)
        return; // a stack underflow: OpenGL ignores the call
    --top_;
    --depth_;
    if (depth_ == 1)
        DrawPending(); // the paint's drawing is done
}

void BatchingGlApi::Translatef(float x, float y, float) { top_->Translate(x, y); }

void BatchingGlApi::Scalef(float x, float y, float) { top_->Scale(x, y); }

bool BatchingGlApi::CurrentTransform(PlaneTransform& t)
{
    t = *top_;
    return true;
}

void BatchingGlApi::Rotatef(float angleDegrees, float x, float y, float z)
{
    if (x == 0.0f && y == 0.0f && z != 0.0f) [[likely]] {
        const TurnCache::Turn& turn = turns_.Of(angleDegrees);
        top_->Rotate(z > 0.0f ? turn.sine : -turn.sine, turn.cosine);
        return;
    }
    RotateAboutAxis(angleDegrees, x, y, z);
}

void BatchingGlApi::RotateZ(float angleDegrees)
{
    const TurnCache::Turn& turn = turns_.Of(angleDegrees);
    top_->Rotate(turn.sine, turn.cosine);
}

// Out of line, so that the generators' turns about z take no room for it.
void BatchingGlApi::RotateAboutAxis(float angleDegrees, float x, float y, float z)
{
    if (x == 0.0f && y == 0.0f && z == 0.0f)
        return; // no axis: OpenGL leaves the matrix as it was
    top_->Multiply(PlaneTransform::RotationAbout(angleDegrees, x, y, z));
}

// ---- Primitives ----------------------------------------------------------------------

void BatchingGlApi::Begin(PrimitiveMode mode)
{
    if (inPrimitive_)
        return; // OpenGL refuses a begin inside a begin
    inPrimitive_ = true;
    mode_ = mode;
    hasPrevious_ = false;
    polygonCount_ = 0;
}

void BatchingGlApi::Vertex2f(float x, float y)
{
    if (!inPrimitive_)
        return;
    const Point p = Carried(x, y);
    switch (mode_) {
    case PrimitiveMode::LineStrip:
        if (hasPrevious_)
            Segment(previous_, p);
        previous_ = p;
        hasPrevious_ = true;
        return;
    case PrimitiveMode::Triangles:
    case PrimitiveMode::Quads:
        polygon_[static_cast<std::size_t>(polygonCount_++)] = p;
        if (polygonCount_ == (mode_ == PrimitiveMode::Triangles ? 3 : 4)) {
            EmitPolygon(polygonCount_);
            polygonCount_ = 0;
        }
        return;
    case PrimitiveMode::Polygon:
        if (polygonCount_ < PolygonVertices)
            polygon_[static_cast<std::size_t>(polygonCount_++)] = p;
        return;
    }
}

void BatchingGlApi::End()
{
    if (!inPrimitive_)
        return;
    inPrimitive_ = false;
    if (mode_ == PrimitiveMode::Polygon && polygonCount_ >= 3)
        EmitPolygon(polygonCount_);
    // An unfinished triangle or quad is left out, as OpenGL leaves it out.
}

void BatchingGlApi::Primitive(PrimitiveMode mode, std::span<const Vertex> vertices)
{
    DrawPrimitive(mode, vertices);
}

void BatchingGlApi::PrimitiveByCalls(PrimitiveMode mode, std::span<const Vertex> vertices)
{
    BatchingGlApi::Begin(mode);
    for (const Vertex& v : vertices)
        BatchingGlApi::Vertex2f(v.x, v.y);
    BatchingGlApi::End();
}

// The polygon held in polygon_: its fan of triangles if its face is filled,
// its outline if its face is drawn in line mode.
void BatchingGlApi::EmitPolygon(int count)
{
    PolygonFill fill = front_;
    if (front_ != back_) {
        // Counter-clockwise in the window is the front, as OpenGL decides by
        // default; the viewport keeps the direction of normalised coordinates.
        double twiceArea = 0.0;
        for (int i = 0, j = count - 1; i < count; j = i++) {
            const Point& p = polygon_[static_cast<std::size_t>(j)];
            const Point& q = polygon_[static_cast<std::size_t>(i)];
            twiceArea += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
        }
        fill = twiceArea > 0.0 ? front_ : back_;
    }
    if (fill == PolygonFill::Line) {
        for (int i = 0; i < count; ++i)
            Segment(polygon_[static_cast<std::size_t>(i)],
                    polygon_[static_cast<std::size_t>((i + 1) % count)]);
        return;
    }
    for (int i = 1; i + 1 < count; ++i) {
        Reserve(Triangles, 3);
        batch_[static_cast<std::size_t>(count_++)] = polygon_[0];
        batch_[static_cast<std::size_t>(count_++)] = polygon_[static_cast<std::size_t>(i)];
        batch_[static_cast<std::size_t>(count_++)] = polygon_[static_cast<std::size_t>(i + 1)];
    }
}

// ---- State ---------------------------------------------------------------------------

void BatchingGlApi::Color3f(float r, float g, float b)
{
    if (r == red_ && g == green_ && b == blue_)
        return;
    DrawPending();
    red_ = r;
    green_ = g;
    blue_ = b;
}

void BatchingGlApi::PolygonMode(FaceSet faces, PolygonFill mode)
{
    // Held here: it decides what a polygon becomes, lines or triangles, and
    // a change of those draws what is held back.
    if (faces == FaceSet::FrontAndBack)
        front_ = mode;
    back_ = mode;
}

void BatchingGlApi::LineWidth(float width)
{
    if (width == lineWidth_)
        return;
    if (batchMode_ == Lines)
        DrawPending();
    lineWidth_ = width;
}

// ---- Drawing -------------------------------------------------------------------------

// OpenGL's own state for the arrays: identity matrices (the stack here
// carries the vertices all the way), filled faces (outlines arrive as
// lines), and the vertex array on. Made again after every Flush().
void BatchingGlApi::PrepareOpenGl()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor3f(red_, green_, blue_);
    sentRed_ = red_;
    sentGreen_ = green_;
    sentBlue_ = blue_;
    sentLineWidth_ = lineWidth_ * lineScale_;
    glLineWidth(sentLineWidth_);
    prepared_ = true;
}

void BatchingGlApi::DrawPending()
{
    if (count_ == 0)
        return;
    if (!prepared_)
        PrepareOpenGl();
    if (red_ != sentRed_ || green_ != sentGreen_ || blue_ != sentBlue_) {
        glColor3f(red_, green_, blue_);
        sentRed_ = red_;
        sentGreen_ = green_;
        sentBlue_ = blue_;
    }
    if (batchMode_ == Lines && lineWidth_ * lineScale_ != sentLineWidth_) {
        sentLineWidth_ = lineWidth_ * lineScale_;
        glLineWidth(sentLineWidth_);
    }
    glVertexPointer(2, GL_FLOAT, 0, batch_.data());
    glDrawArrays(batchMode_, 0, count_);
    ++drawCalls_;
    count_ = 0;
}
