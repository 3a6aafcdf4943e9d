#include "png_export.h"

#include "app/draw_state.h"
#include "drawing.h"
#include "export_status.h"
#include "interrupt.h"
#include "offscreen_gl.h"
#include "output_file.h"
#include "progress.h"
#include "render/fractals.h"
#include "render/opengl_api.h"

#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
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

} // namespace

void ExportPng(const ExportOptions& o, OutputFile& out)
{
    std::string error;
    const std::unique_ptr<OffscreenGl> context = OffscreenGl::Create(error);
    if (!context)
        throw ExportFailure{ExitFailed, error};

    const GlLimits limits = QueryGlLimits();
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
    // Best, a surface that OpenGL treats as a window, as large as the viewer's
    // client area would be: the picture sits on it where the viewer's drawing
    // area sits, and comes out pixel for pixel as the viewer shows it. Else a
    // framebuffer object, in tiles if the picture is larger than one may be.
    const TDrawState& s = DrawState;
    int x0 = s.MarginLeft;
    int y0 = s.MarginBottom;
    int tileWidth = o.width;
    int tileHeight = o.height;
    std::unique_ptr<Framebuffer> framebuffer;
    std::string target = "window-like surface";
    const int askedTile = AskedTileSide();
    if (askedTile > 0 ||
        !context->UseWindowLikeSurface(o.width + s.MarginLeft + s.MarginRight,
                                       o.height + s.MarginTop + s.MarginBottom)) {
        const int side =
            askedTile > 0 ? std::min(askedTile, limits.renderbufferSide) : limits.renderbufferSide;
        if (side < 1)
            throw ExportFailure{ExitFailed, "this OpenGL gives no framebuffer to draw in"};
        tileWidth = std::min(o.width, side);
        tileHeight = std::min(o.height, side);
        if (o.width + x0 > side || o.height + y0 > side)
            x0 = y0 = 0;
        framebuffer = Framebuffer::Create(*context, x0 + tileWidth, y0 + tileHeight, error);
        if (!framebuffer)
            throw ExportFailure{ExitFailed, error};
        target = "framebuffer object";
    }
    const int tilesAcross = (o.width + tileWidth - 1) / tileWidth;
    const int tilesDown = (o.height + tileHeight - 1) / tileHeight;
    const auto tiles = static_cast<std::uint64_t>(tilesAcross) * tilesDown;

    const DrawingCount count = CountDrawing();
    const std::uint64_t total = count.primitives * tiles;
    if (total >= LongDrawing) {
        std::cerr << "uzorgrad-render: drawing " << count.primitives << " primitives";
        if (tiles > 1)
            std::cerr << " in each of " << tiles << " tiles";
        std::cerr << " (OpenGL: " << context->Description() << ", " << target << ")\n";
    }

    QImage image(o.width, o.height,
                 o.transparent ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull())
        throw ExportFailure{ExitFailed, "not enough memory for a picture of " +
                                            std::to_string(o.width) + "x" +
                                            std::to_string(o.height) + " pixels"};

    ProgressBar progress(total, ProgressBar::StderrIsTerminal() && total >= LongDrawing);
    OpenGlApi opengl;
    std::uint64_t drawnBefore = 0;
    DrawingTap tap(opengl, 4096,
                   [&](std::uint64_t drawn) { progress.Update(drawnBefore + drawn); });
    {
        ScopedGlBinding binding(tap);
        GlApi& gl = Gl();
        for (int ty = 0; ty < o.height; ty += tileHeight)
            for (int tx = 0; tx < o.width; tx += tileWidth) {
                // The whole picture's viewport, shifted to put this tile on the framebuffer.
                gl.Viewport(x0 - tx, y0 - ty, o.width, o.height);
                if (o.transparent)
                    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
                else
                    gl.ClearColor(0.95f, 0.95f, 0.95f, 1.0f); // the viewer's panel
                gl.ClearColorBuffer();
                SetUpDrawState(o);
                DrawScene(true);
                ReadTile(image, x0, y0, tx, ty, std::min(tileWidth, o.width - tx),
                         std::min(tileHeight, o.height - ty));
                drawnBefore = tap.Primitives();
            }
    }
    if (const GLenum glError = glGetError(); glError != GL_NO_ERROR)
        throw ExportFailure{ExitFailed, "OpenGL failed while drawing (error 0x" +
                                            [&] {
                                                char hex[16];
                                                std::snprintf(hex, sizeof hex, "%04x", glError);
                                                return std::string(hex);
                                            }() +
                                            ")"};
    progress.Finish();
    ThrowIfInterrupted();

    // The picture at 96 dpi, the scale its line widths are given in.
    image.setDotsPerMeterX(static_cast<int>(DotsPerMeterAt96Dpi + 0.5));
    image.setDotsPerMeterY(static_cast<int>(DotsPerMeterAt96Dpi + 0.5));
    image.setText(QStringLiteral("Software"), QStringLiteral("uzorgrad-render"));
    image.setText(QStringLiteral("Title"), QString::fromUtf8(o.fractal->Caption));
    QFile file;
    if (!file.open(out.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw ExportFailure{ExitFailed, "cannot write '" + out.TargetPath() + "'"};
    QImageWriter writer(&file, "png");
    if (!writer.write(image) || !file.flush())
        throw ExportFailure{ExitFailed, "cannot write '" + out.TargetPath() +
                                            "': " + writer.errorString().toStdString()};
    file.close();
    if (!out.Commit(error))
        throw ExportFailure{ExitFailed, error};
}
