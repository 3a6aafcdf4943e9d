#include "gl_api.h"

// Out of line, both: seen inline, the compiler guesses that every target
// keeps them, and puts a test for that before every leaf and turn of every
// generator, which the batched binding, which overrides them, always fails.

void GlApi::RotateZ(float angleDegrees) { Rotatef(angleDegrees, 0.0f, 0.0f, 1.0f); }

void GlApi::Primitive(PrimitiveMode mode, std::span<const Vertex> vertices)
{
    Begin(mode);
    for (const Vertex& v : vertices)
        Vertex2f(v.x, v.y);
    End();
}
