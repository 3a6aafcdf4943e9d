// The bend as an animation: the same drawing at a row of angles, each frame
// drawn through OpenGL off screen as a PNG export draws it (every pixel the
// same), read back and handed at once to the GIF or WebP encoder.
#pragma once

#include "options.h"

class ExportProgress;
class OutputFile;
struct DrawingContext;

// Draws every frame in the context (set up anew for each by SetUpDrawState)
// and writes it, then commits the file. Throws ExportFailure; a stop asked
// for (Ctrl+C, Cancel) leaves nothing.
void ExportAnimation(DrawingContext& context, const ExportOptions& options, OutputFile& out,
                     ExportProgress& progress);
