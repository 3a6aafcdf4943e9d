/*
 * Turns immediate-mode OpenGL calls into compact data and plays them back. The recorder appends
 * one opcode per call to ops and puts the arguments into separate float, enum and double pools;
 * ReplayStream walks ops in order and takes the same number of values back from each pool.
 * Recording and replay must therefore agree on every opcode's argument count, type and order. A
 * second route, ArraysOf followed by ReplayArrays, flattens recorded primitives into one vertex
 * array drawn in runs of equal state.
 */
#include "gl_stream.h"

#include <GL/gl.h>

#include <algorithm>

std::size_t GlStream::Primitives() const
{
    // Each primitive contributes one Begin, so counting that opcode is enough; the scan is linear
    // in the stream's length on every call.
    return static_cast<std::size_t>(std::ranges::count(ops, GlOp::Begin));
}

std::size_t GlStream::Bytes() const
{
    // Counts the elements in use, not the vectors' spare capacity or the GlStream object itself.
    return ops.size() * sizeof(GlOp) + floats.size() * sizeof(float) +
           enums.size() * sizeof(std::uint32_t) + doubles.size() * sizeof(double);
}

// ---- Recording -------------------------------------------------------------------

void GlStreamRecorder::Viewport(int x, int y, int width, int height)
{
    s_.ops.push_back(GlOp::Viewport);
    // Negative coordinates survive the unsigned pool: -1 is stored as 4294967295 and replay's cast
    // to GLint gives -1 again.
    for (const int v : {x, y, width, height})
        s_.enums.push_back(static_cast<std::uint32_t>(v));
}

void GlStreamRecorder::ClearColor(float r, float g, float b, float a)
{
    s_.ops.push_back(GlOp::ClearColor);
    s_.floats.insert(s_.floats.end(), {r, g, b, a});
}

// An opcode without arguments touches no pool, so its replay case must not move a cursor.
void GlStreamRecorder::ClearColorBuffer() { s_.ops.push_back(GlOp::ClearColorBuffer); }
void GlStreamRecorder::LoadIdentity() { s_.ops.push_back(GlOp::LoadIdentity); }

void GlStreamRecorder::Ortho(double left, double right, double bottom, double top, double zNear,
                             double zFar)
{
    // Ortho has its own pool of doubles, which keeps its six bounds from being narrowed to float.
    s_.ops.push_back(GlOp::Ortho);
    s_.doubles.insert(s_.doubles.end(), {left, right, bottom, top, zNear, zFar});
}

void GlStreamRecorder::PushMatrix() { s_.ops.push_back(GlOp::PushMatrix); }
void GlStreamRecorder::PopMatrix() { s_.ops.push_back(GlOp::PopMatrix); }

void GlStreamRecorder::Translatef(float x, float y, float z)
{
    s_.ops.push_back(GlOp::Translatef);
    s_.floats.insert(s_.floats.end(), {x, y, z});
}

void GlStreamRecorder::Rotatef(float angleDegrees, float x, float y, float z)
{
    s_.ops.push_back(GlOp::Rotatef);
    s_.floats.insert(s_.floats.end(), {angleDegrees, x, y, z});
}

void GlStreamRecorder::Scalef(float x, float y, float z)
{
    s_.ops.push_back(GlOp::Scalef);
    s_.floats.insert(s_.floats.end(), {x, y, z});
}

void GlStreamRecorder::Begin(PrimitiveMode mode)
{
    s_.ops.push_back(GlOp::Begin);
    s_.enums.push_back(static_cast<std::uint32_t>(mode));
}

void GlStreamRecorder::Vertex2f(float x, float y)
{
    s_.ops.push_back(GlOp::Vertex2f);
    s_.floats.insert(s_.floats.end(), {x, y});
}

void GlStreamRecorder::End() { s_.ops.push_back(GlOp::End); }

void GlStreamRecorder::Color3f(float r, float g, float b)
{
    s_.ops.push_back(GlOp::Color3f);
    s_.floats.insert(s_.floats.end(), {r, g, b});
}

void GlStreamRecorder::PolygonMode(FaceSet faces, PolygonFill mode)
{
    s_.ops.push_back(GlOp::PolygonMode);
    s_.enums.push_back(static_cast<std::uint32_t>(faces));
    s_.enums.push_back(static_cast<std::uint32_t>(mode));
}

void GlStreamRecorder::LineWidth(float width)
{
    s_.ops.push_back(GlOp::LineWidth);
    s_.floats.push_back(width);
}

// ---- Replay ----------------------------------------------------------------------

void ReplayStream(const GlStream& stream)
{
    // One read cursor per pool. Nothing checks them against the pool ends, so a case that advances
    // by the wrong amount shifts the arguments of all later opcodes using that pool.
    const float* f = stream.floats.data();
    const std::uint32_t* e = stream.enums.data();
    const double* d = stream.doubles.data();
    for (const GlOp op : stream.ops) {
        switch (op) {
        case GlOp::Viewport:
            glViewport(static_cast<GLint>(e[0]), static_cast<GLint>(e[1]),
                       static_cast<GLsizei>(e[2]), static_cast<GLsizei>(e[3]));
            e += 4;
            break;
        case GlOp::ClearColor:
            glClearColor(f[0], f[1], f[2], f[3]);
            f += 4;
            break;
        case GlOp::ClearColorBuffer: glClear(GL_COLOR_BUFFER_BIT); break;
        case GlOp::LoadIdentity: glLoadIdentity(); break;
        case GlOp::Ortho:
            glOrtho(d[0], d[1], d[2], d[3], d[4], d[5]);
            d += 6;
            break;
        case GlOp::PushMatrix: glPushMatrix(); break;
        case GlOp::PopMatrix: glPopMatrix(); break;
        case GlOp::Translatef:
            glTranslatef(f[0], f[1], f[2]);
            f += 3;
            break;
        case GlOp::Rotatef:
            glRotatef(f[0], f[1], f[2], f[3]);
            f += 4;
            break;
        case GlOp::Scalef:
            glScalef(f[0], f[1], f[2]);
            f += 3;
            break;
        // The recorded value goes to GL unconverted, so PrimitiveMode's enumerators have to equal
        // the GL constants.
        case GlOp::Begin: glBegin(*e++); break;
        case GlOp::Vertex2f:
            glVertex2f(f[0], f[1]);
            f += 2;
            break;
        case GlOp::End: glEnd(); break;
        case GlOp::Color3f:
            glColor3f(f[0], f[1], f[2]);
            f += 3;
            break;
        case GlOp::PolygonMode:
            glPolygonMode(e[0], e[1]);
            e += 2;
            break;
        case GlOp::LineWidth: glLineWidth(*f++); break;
        }
    }
}

// ---- The array floor -------------------------------------------------------------

ArrayStream ArraysOf(const std::vector<RecordedPrimitive>& primitives)
{
    ArrayStream a;
    // Appends a vertex, opening a new run when mode or colour changes, or when line width changes
    // between lines. Triangles ignore width, so their run keeps that of its first primitive. A
    // run's start is a vertex index: with 12 floats in xy, it begins at 6.
    const auto add = [&a](const RecordedPrimitive& p, std::uint32_t mode, Vec2 v) {
        if (a.runs.empty() || a.runs.back().mode != mode || !(a.runs.back().color == p.color) ||
            (mode == GL_LINES && a.runs.back().lineWidth != p.lineWidth))
            a.runs.push_back({mode, p.color, p.lineWidth, a.xy.size() / 2, 0});
        a.xy.insert(a.xy.end(), {v.x, v.y});
        ++a.runs.back().count;
    };
    for (const RecordedPrimitive& p : primitives) {
        const std::vector<Vec2>& v = p.vertices;
        const std::size_t n = v.size();
        if (p.mode == PrimitiveMode::LineStrip) {
            // A strip of 4 points becomes 3 separate segments, or 6 vertices; with fewer than 2
            // points nothing is added.
            for (std::size_t i = 1; i < n; ++i) {
                add(p, GL_LINES, v[i - 1]);
                add(p, GL_LINES, v[i]);
            }
            continue;
        }
        // Vertices per shape: modes other than triangles and quads treat the whole list as one
        // shape.
        const std::size_t size = p.mode == PrimitiveMode::Triangles ? 3
                                 : p.mode == PrimitiveMode::Quads   ? 4
                                                                    : n;
        // The size test also stops an empty list, where a step of 0 would loop forever. Leftover
        // vertices are dropped: 7 in triangle mode give two triangles.
        for (std::size_t start = 0; size >= 3 && start + size <= n; start += size) {
            if (p.frontMode == PolygonFill::Line) {
                for (std::size_t i = 0; i < size; ++i) {
                    add(p, GL_LINES, v[start + i]);
                    // The modulo closes the outline: for a quad, the last edge runs from vertex 3
                    // back to 0.
                    add(p, GL_LINES, v[start + (i + 1) % size]);
                }
            } else {
                // Fans out from the shape's first vertex, so a quad yields 0,1,2 and 0,2,3. This
                // fills the shape correctly only if it is convex.
                for (std::size_t i = 1; i + 1 < size; ++i)
                    for (const std::size_t k : {start, start + i, start + i + 1})
                        add(p, GL_TRIANGLES, v[k]);
            }
        }
    }
    return a;
}

void ReplayArrays(const ArrayStream& a)
{
    // Draws the vertices as stored, without the caller's current matrix, which the final pop
    // brings back.
    glPushMatrix();
    glLoadIdentity();
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL keeps this pointer and reads the memory during glDrawArrays, so xy must stay unchanged
    // until the loop ends. Stride 0 means tightly packed x,y pairs.
    glVertexPointer(2, GL_FLOAT, 0, a.xy.data());
    for (const ArrayRun& run : a.runs) {
        glColor3f(run.color.r, run.color.g, run.color.b);
        glLineWidth(run.lineWidth);
        glDrawArrays(run.mode, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    }
    glPopMatrix();
}
