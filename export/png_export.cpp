#include "png_export.h"

#include "core/draw_state.h"
#include "drawing.h"
#include "export_progress.h"
#include "export_status.h"
#include "interrupt.h"
#include "offscreen_gl.h"
#include "output_file.h"
#include "gl/opengl_api.h"
#include "render/fractals.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double DotsPerMeterAt96Dpi = 96.0 / 0.0254;

// Tiles of at most this side, where the variable UZORGRAD_RENDER_TILE asks for
// them (to try tiling on small pictures); 0 where it does not.
int AskedTileSide()
{
    const char* asked = std::getenv("UZORGRAD_RENDER_TILE");
    return asked ? std::max(0, std::atoi(asked)) : 0;
}

// Copies the rows of the tile, bottom-up in OpenGL from (x0, y0) of the
// framebuffer, into the picture, top-down.
void ReadTile(QImage& image, int x0, int y0, int tileX, int tileY, int tileWidth, int tileHeight)
{
    constexpr int RowsAtOnce = 256;
    const auto rowBytes = static_cast<std::size_t>(tileWidth) * 4;
    std::vector<unsigned char> rows(rowBytes * RowsAtOnce);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int y = 0; y < tileHeight; y += RowsAtOnce) {
        const int count = std::min(RowsAtOnce, tileHeight - y);
        glReadPixels(x0, y0 + y, tileWidth, count, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (int r = 0; r < count; ++r) {
            const int imageRow = image.height() - 1 - (tileY + y + r);
            std::memcpy(image.scanLine(imageRow) + static_cast<std::size_t>(tileX) * 4,
                        rows.data() + static_cast<std::size_t>(r) * rowBytes, rowBytes);
        }
    }
}

// Refuses a picture larger than the context draws, or a depth deeper than its
// matrix stack holds.
void CheckLimits(const ExportOptions& o, const GlLimits& limits)
{
    if (o.width > limits.viewportWidth || o.height > limits.viewportHeight)
        throw ExportFailure{ExitRefused, "--size " + std::to_string(o.width) + "x" +
                                             std::to_string(o.height) +
                                             " is larger than this OpenGL draws: at most " +
                                             std::to_string(limits.viewportWidth) + "x" +
                                             std::to_string(limits.viewportHeight)};
    const int stackLimit = MaxDrawableDepth(o.fractal->Kind, limits.modelViewStack);
    if (o.depth > stackLimit)
        throw ExportFailure{ExitRefused, "--depth " + std::to_string(o.depth) +
                                             " is more than this OpenGL's matrix stack holds for " +
                                             o.fractal->Slug + ": 1 to " +
                                             std::to_string(stackLimit)};
}

// Where the picture is drawn: at (x0, y0) of the current surface, in tiles of
// the given size.
struct DrawingTarget {
    int x0;
    int y0;
    int tileWidth;
    int tileHeight;
    std::unique_ptr<Framebuffer> framebuffer; // none on a window-like surface
    std::string description;

    int TilesAcross(int width) const { return (width + tileWidth - 1) / tileWidth; }
    int TilesDown(int height) const { return (height + tileHeight - 1) / tileHeight; }
};

// Best, a surface that OpenGL treats as a window, as large as the viewer's
// client area would be: the picture sits on it where the viewer's drawing
// area sits, and comes out pixel for pixel as the viewer shows it. Else a
// framebuffer object, in tiles if the picture is larger than one may be.
DrawingTarget ChooseTarget(const ExportOptions& o, OffscreenGl& context, const GlLimits& limits)
{
    const TDrawState& s = DrawState;
    const int askedTile = AskedTileSide();
    if (askedTile == 0 &&
        context.UseWindowLikeSurface(o.width + s.MarginLeft + s.MarginRight,
                                     o.height + s.MarginTop + s.MarginBottom))
        return {s.MarginLeft, s.MarginBottom, o.width, o.height, nullptr, "window-like surface"};

    const int side =
        askedTile > 0 ? std::min(askedTile, limits.renderbufferSide) : limits.renderbufferSide;
    if (side < 1)
        throw ExportFailure{ExitFailed, "this OpenGL gives no framebuffer to draw in"};
    DrawingTarget target{s.MarginLeft,        s.MarginBottom, std::min(o.width, side),
                         std::min(o.height, side), nullptr,  "framebuffer object"};
    if (o.width + target.x0 > side || o.height + target.y0 > side)
        target.x0 = target.y0 = 0;
    target.framebuffer = Framebuffer::Create(context, target.x0 + target.tileWidth,
                                             target.y0 + target.tileHeight);
    return target;
}

// Draws every tile of the picture and reads it into the image.
void DrawTiles(const ExportOptions& o, const DrawingTarget& target, QImage& image,
               ExportProgress& progress)
{
    OpenGlApi opengl;
    opengl.SetLineScale(o.lineScale);
    std::uint64_t drawnBefore = 0;
    DrawingTap tap(opengl, 4096,
                   [&](std::uint64_t drawn) { progress.Advance(drawnBefore + drawn); });
    ScopedGlBinding binding(tap);
    for (int ty = 0; ty < o.height; ty += target.tileHeight)
        for (int tx = 0; tx < o.width; tx += target.tileWidth) {
            // The whole picture's viewport, shifted to put this tile on the framebuffer.
            SetUpDrawState(o);
            PaintPicture(PictureView(o, {target.x0 - tx, target.y0 - ty, o.width, o.height}, true));
            ReadTile(image, target.x0, target.y0, tx, ty, std::min(target.tileWidth, o.width - tx),
                     std::min(target.tileHeight, o.height - ty));
            drawnBefore = tap.Primitives();
        }
    if (const GLenum glError = glGetError(); glError != GL_NO_ERROR) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%04x", glError);
        throw ExportFailure{ExitFailed,
                            "OpenGL failed while drawing (error 0x" + std::string(hex) + ")"};
    }
}

// Writes the picture as a PNG at 96 dpi, the scale its line widths are given
// in, and puts the file in place.
void WritePng(const ExportOptions& o, QImage& image, OutputFile& out)
{
    image.setDotsPerMeterX(static_cast<int>(DotsPerMeterAt96Dpi + 0.5));
    image.setDotsPerMeterY(static_cast<int>(DotsPerMeterAt96Dpi + 0.5));
    image.setText(QStringLiteral("Software"), QStringLiteral("uzorgrad-render"));
    image.setText(QStringLiteral("Title"), QString::fromUtf8(o.fractal->Caption));
    QFile file;
    if (!file.open(out.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw ExportFailure{ExitFailed, "cannot write '" + out.TargetPath() + "'"};
    QImageWriter writer(&file, "png");
    if (!writer.write(image) || !file.flush()) {
        // The writer does not pass on why its device failed; the file knows.
        const QString why =
            file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
        throw ExportFailure{ExitFailed,
                            "cannot write '" + out.TargetPath() + "': " + why.toStdString()};
    }
    file.close();
    out.Commit();
}

} // namespace

QImage DrawImage(const ExportOptions& o, ExportProgress& progress)
{
    const std::unique_ptr<OffscreenGl> context = OffscreenGl::Create();
    const GlLimits limits = QueryGlLimits();
    CheckLimits(o, limits);
    const DrawingTarget target = ChooseTarget(o, *context, limits);
    const auto tiles = static_cast<std::uint64_t>(target.TilesAcross(o.width)) *
                       static_cast<std::uint64_t>(target.TilesDown(o.height));

    const DrawingCount count = CountDrawing(o);
    const std::uint64_t total = count.primitives * tiles;
    std::string what = "drawing " + std::to_string(count.primitives) + " primitives";
    if (tiles > 1)
        what += " in each of " + std::to_string(tiles) + " tiles";
    what += " (OpenGL: " + context->Description() + ", " + target.description + ")";

    QImage image(o.width, o.height,
                 o.transparent ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull())
        throw ExportFailure{ExitFailed, "not enough memory for a picture of " +
                                            std::to_string(o.width) + "x" +
                                            std::to_string(o.height) + " pixels"};

    progress.Begin(total, what);
    DrawTiles(o, target, image, progress);
    progress.Finish();
    ThrowIfInterrupted();
    return image;
}

void ExportPng(const ExportOptions& o, OutputFile& out, ExportProgress& progress)
{
    QImage image = DrawImage(o, progress);
    WritePng(o, image, out);
}
