#include "recorder.h"

#include <cmath>
#include <numbers>

namespace {

constexpr Matrix4 Identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// a × b, both column-major.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = sum;
        }
    return r;
}

} // namespace

Recorder::Recorder(int stackLimit, bool keepPrimitives)
    : stackLimit_(stackLimit), keepPrimitives_(keepPrimitives), stack_{Identity}
{
    stack_.reserve(static_cast<std::size_t>(stackLimit));
}

void Recorder::MultiplyTop(const Matrix4& m) { stack_.back() = Multiply(stack_.back(), m); }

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
    stack_.back() = Identity;
}

void Recorder::Ortho(double left, double right, double bottom, double top, double zNear,
                     double zFar)
{
    ++callCount_;
    ortho_ = {left, right, bottom, top, zNear, zFar};
    Matrix4 m = Identity;
    m[0] = static_cast<float>(2.0 / (right - left));
    m[5] = static_cast<float>(2.0 / (top - bottom));
    m[10] = static_cast<float>(-2.0 / (zFar - zNear));
    m[12] = static_cast<float>(-(right + left) / (right - left));
    m[13] = static_cast<float>(-(top + bottom) / (top - bottom));
    m[14] = static_cast<float>(-(zFar + zNear) / (zFar - zNear));
    MultiplyTop(m);
}

void Recorder::PushMatrix()
{
    ++callCount_;
    ++pushCount_;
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

void Recorder::Translatef(float x, float y, float z)
{
    ++callCount_;
    Matrix4 m = Identity;
    m[12] = x;
    m[13] = y;
    m[14] = z;
    MultiplyTop(m);
}

void Recorder::Rotatef(float angleDegrees, float x, float y, float z)
{
    ++callCount_;
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f)
        return;
    x /= length;
    y /= length;
    z /= length;
    const double radians = static_cast<double>(angleDegrees) * std::numbers::pi / 180.0;
    const auto s = static_cast<float>(std::sin(radians));
    const auto c = static_cast<float>(std::cos(radians));
    const float t = 1.0f - c;
    Matrix4 m = Identity;
    m[0] = x * x * t + c;
    m[1] = y * x * t + z * s;
    m[2] = x * z * t - y * s;
    m[4] = x * y * t - z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t + x * s;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = z * z * t + c;
    MultiplyTop(m);
}

void Recorder::Scalef(float x, float y, float z)
{
    ++callCount_;
    Matrix4 m = Identity;
    m[0] = x;
    m[5] = y;
    m[10] = z;
    MultiplyTop(m);
}

void Recorder::Begin(PrimitiveMode mode)
{
    ++callCount_;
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
    const Matrix4& m = stack_.back();
    current_.vertices.push_back({m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]});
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
    const Matrix4& m = stack_.back();
    t = {.a = m[0], .b = m[4], .c = m[12], .d = m[1], .e = m[5], .f = m[13]};
    return true;
}

void Recorder::ClearRecording()
{
    primitives_.clear();
    primitiveCount_ = 0;
    vertexCount_ = 0;
    callCount_ = 0;
    pushCount_ = 0;
    maxStackDepth_ = StackDepth();
    overflow_ = underflow_ = beginEndError_ = false;
    clears_ = 0;
}
