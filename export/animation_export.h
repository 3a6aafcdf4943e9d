// The bend as an animation: the same drawing at a row of angles, each frame
// drawn through OpenGL off screen as a PNG export draws it (every pixel the
// same), read back and handed at once to the GIF or WebP encoder.
#pragma once

#include "options.h"

class ExportProgress;
class OutputFile;

// Draws and writes every frame, then commits the file. Throws ExportFailure;
// a stop asked for (Ctrl+C, Cancel) leaves nothing.
void ExportAnimation(const ExportOptions& options, OutputFile& out, ExportProgress& progress);
