// PNG through OpenGL off screen, with the viewer's own drawing code: the
// paint's sequence of calls into a framebuffer object, read back and written
// as a PNG at 96 dpi. Pictures larger than the framebuffer OpenGL allows are
// drawn in tiles, each a full drawing through a viewport shifted by the
// tile's place, so that every pixel comes out as in one drawing.
#pragma once

#include "options.h"

class ExportProgress;
class OutputFile;

struct DrawingContext;

// The picture, drawn in the context (set up for it by SetUpDrawState) and
// written to the file. Throws ExportFailure.
void ExportPng(DrawingContext& context, const ExportOptions& options, OutputFile& out,
               ExportProgress& progress);
