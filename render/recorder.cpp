/*
 * Imitates OpenGL's immediate-mode state in memory. Transform calls change the top entry of a
 * matrix stack; Begin copies the drawing state into a pending primitive, Vertex2f adds points
 * already carried through the top matrix, and End files it. A refused call still counts as a call,
 * and stack or begin/end errors set flags that last until ClearRecording.
 */
#include "recorder.h"

// The stack starts with one base entry, which PopMatrix refuses to remove, so stack_.back() is
// valid in every method.
Recorder::Recorder(int stackLimit, bool keepPrimitives)
    : stackLimit_(stackLimit), keepPrimitives_(keepPrimitives), stack_(1)
{
    stack_.reserve(static_cast<std::size_t>(stackLimit));
}

Matrix4 Recorder::Top() const
{
    const BasicPlaneTransform<float>& m = stack_.back();
    return {m.a, m.d, 0, 0, m.b, m.e, 0, 0, 0, 0, 1, 0, m.c, m.f, 0, 1};
}

void Recorder::Viewport(int x, int y, int width, int height)
{
    ++callCount_;
    if (width < 0 || height < 0)
        return; // OpenGL refuses it and keeps the previous viewport
    viewport_ = {x, y, width, height};
}

void Recorder::ClearColor(float r, float g, float b, float a)
{
    ++callCount_;
    clearColor_ = {r, g, b, a};
}

void Recorder::ClearColorBuffer()
{
    ++callCount_;
    ++clears_;
}

void Recorder::LoadIdentity()
{
    ++callCount_;
    stack_.back() = {};
}

void Recorder::Ortho(double left, double right, double bottom, double top, double zNear,
                     double zFar)
{
    ++callCount_;
    ortho_ = {left, right, bottom, top, zNear, zFar};
    // There is a single stack, so the projection lands in the same entry as the model-view
    // transforms; the depth range is only kept in ortho_.
    stack_.back().Ortho(left, right, bottom, top);
}

void Recorder::PushMatrix()
{
    ++callCount_;
    ++pushCount_;
    // With a limit of 2, two pushes then two pops set both flags: the second push is refused at
    // size 2, the first pop returns to 1, and the second pop is refused.
    if (static_cast<int>(stack_.size()) >= stackLimit_) {
        overflow_ = true; // GL_STACK_OVERFLOW: the call is ignored
        return;
    }
    stack_.push_back(stack_.back());
    if (static_cast<int>(stack_.size()) > maxStackDepth_)
        maxStackDepth_ = static_cast<int>(stack_.size());
}

void Recorder::PopMatrix()
{
    ++callCount_;
    if (stack_.size() <= 1) {
        underflow_ = true; // GL_STACK_UNDERFLOW: the call is ignored
        return;
    }
    stack_.pop_back();
}

void Recorder::Translatef(float x, float y, float)
{
    ++callCount_;
    stack_.back().Translate(x, y);
}

void Recorder::Rotatef(float angleDegrees, float x, float y, float z)
{
    ++callCount_;
    if (x == 0.0f && y == 0.0f) {
        if (z == 0.0f)
            return; // no axis: OpenGL leaves the matrix as it was
        const BasicTurnCache<float>::Turn& turn = turns_.Of(angleDegrees);
        // Turning about the negative z axis reverses the angle: the cosine stays and the sine
        // changes sign. The length of z does not matter.
        stack_.back().Rotate(z > 0.0f ? turn.sine : -turn.sine, turn.cosine);
        return;
    }
    stack_.back().Multiply(BasicPlaneTransform<float>::RotationAbout(angleDegrees, x, y, z));
}

void Recorder::Scalef(float x, float y, float)
{
    ++callCount_;
    stack_.back().Scale(x, y);
}

void Recorder::Begin(PrimitiveMode mode)
{
    ++callCount_;
    // A nested Begin is flagged but still starts afresh, dropping the unfinished primitive's
    // vertices, though vertexCount_ keeps them.
    if (inBegin_)
        beginEndError_ = true;
    inBegin_ = true;
    current_.mode = mode;
    current_.vertices.clear();
    current_.color = color_;
    current_.frontMode = front_;
    current_.backMode = back_;
    current_.lineWidth = lineWidth_;
    current_.stackDepth = StackDepth();
}

void Recorder::Vertex2f(float x, float y)
{
    ++callCount_;
    if (!inBegin_) {
        beginEndError_ = true;
        return;
    }
    ++vertexCount_;
    if (!keepPrimitives_)
        return;
    const BasicPlaneTransform<float>& m = stack_.back();
    current_.vertices.push_back({m.X(x, y), m.Y(x, y)});
}

void Recorder::End()
{
    ++callCount_;
    if (!inBegin_) {
        beginEndError_ = true;
        return;
    }
    inBegin_ = false;
    ++primitiveCount_;
    // Copied, not moved, so current_ keeps its vertex buffer for the next Begin to refill.
    if (keepPrimitives_)
        primitives_.push_back(current_);
}

void Recorder::Color3f(float r, float g, float b)
{
    ++callCount_;
    color_ = {r, g, b};
}

void Recorder::PolygonMode(FaceSet faces, PolygonFill mode)
{
    ++callCount_;
    back_ = mode;
    if (faces == FaceSet::FrontAndBack)
        front_ = mode;
}

void Recorder::LineWidth(float width)
{
    ++callCount_;
    lineWidth_ = width;
}

bool Recorder::CurrentTransform(PlaneTransform& t)
{
    const BasicPlaneTransform<float>& m = stack_.back();
    t = {.a = m.a, .d = m.d, .b = m.b, .e = m.e, .c = m.c, .f = m.f};
    return true;
}

void Recorder::ClearRecording()
{
    primitives_.clear();
    primitiveCount_ = 0;
    vertexCount_ = 0;
    callCount_ = 0;
    pushCount_ = 0;
    // The stack survives clearing, so the maximum restarts from the present depth, not from 1.
    maxStackDepth_ = StackDepth();
    overflow_ = underflow_ = beginEndError_ = false;
    clears_ = 0;
}
