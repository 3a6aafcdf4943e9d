// Draws the About box picture, assets/about.jpg, with Uzorgrad's own renderer:
// the Heighway dragon is recorded on the Recorder, its corners are rounded into
// loops, and it is painted as glowing filaments on a deep-blue ground. The
// picture is committed; after a change here, regenerate it from the source
// directory with
//
//   cmake --build build --target uzorgrad_about_picture && build/tools/uzorgrad_about_picture
//   assets/about.jpg
//
// The output is a 300 by 213 baseline colour JPEG.

#include "core/draw_state.h"
#include "render/drawing_context.h"
#include "render/recorder.h"
#include "render/renderer.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int PictureWidth = 300;
constexpr int PictureHeight = 213;
constexpr int Quality = 90;

// The fractal drawn: the Heighway dragon (kind 9) at depth 10, its corners
// rounded into loops.
constexpr int Kind = 9;
constexpr int Depth = 10;

// One stroke of the glow: wide and faint at first, narrow and bright at last.
struct GlowPass {
    qreal Width;
    QColor Color;
};

bool Meets(const QPointF& a, const QPointF& b)
{
    constexpr qreal Slack = 1e-5;
    return std::abs(a.x() - b.x()) <= Slack && std::abs(a.y() - b.y()) <= Slack;
}

// Adds the polyline with every corner replaced by a curve from the middle of
// the segment before it to the middle of the one after: where a curve touches
// itself at a corner, the two passes part into loops.
void AddRounded(QPainterPath& path, const std::vector<QPointF>& chain)
{
    path.moveTo(chain.front());
    if (chain.size() == 1)
        return;
    for (std::size_t i = 1; i + 1 < chain.size(); ++i)
        path.quadTo(chain[i], (chain[i] + chain[i + 1]) / 2.0);
    path.lineTo(chain.back());
}

// Records the fractal as the viewer would draw it and returns its line strips,
// rounded, as a path in world coordinates.
QPainterPath RecordFilaments()
{
    Recorder recorder(64);
    DrawingContext drawing;
    drawing.Bind(recorder);
    TDrawState& s = drawing.State;
    InitDrawState(s);
    s.FirstPaintDone = true;
    s.FractalKind = Kind;
    s.Depth = Depth;
    s.AngleOffset = 0.0;
    DrawFractal(drawing);
    if (recorder.StackOverflowed() || recorder.StackUnderflowed())
        return {}; // the recording is not the figure

    // The generators draw one short strip per leaf; join those that meet end
    // to start into longer chains, so that their corners can be rounded.
    std::vector<std::vector<QPointF>> chains;
    for (const RecordedPrimitive& p : recorder.Primitives()) {
        if (p.mode != PrimitiveMode::LineStrip || p.vertices.empty())
            continue;
        const QPointF start(p.vertices.front().x, p.vertices.front().y);
        if (chains.empty() || !Meets(chains.back().back(), start))
            chains.push_back({start});
        for (std::size_t i = 1; i < p.vertices.size(); ++i)
            chains.back().emplace_back(p.vertices[i].x, p.vertices[i].y);
    }

    QPainterPath path;
    for (const std::vector<QPointF>& chain : chains)
        AddRounded(path, chain);
    return path;
}

// Maps world coordinates (y up) onto the picture (y down), the figure centred
// and as large as the margin allows, proportions kept.
QTransform WorldToPicture(const QRectF& world, qreal margin)
{
    const qreal scale = std::min((PictureWidth - 2 * margin) / world.width(),
                                 (PictureHeight - 2 * margin) / world.height());
    QTransform t;
    t.translate(PictureWidth / 2.0, PictureHeight / 2.0);
    t.scale(scale, -scale);
    t.translate(-world.center().x(), -world.center().y());
    return t;
}

void PaintGround(QPainter& painter)
{
    QLinearGradient ground(0, 0, 0, PictureHeight);
    ground.setColorAt(0.0, QColor(4, 14, 58));
    ground.setColorAt(1.0, QColor(2, 6, 30));
    painter.fillRect(0, 0, PictureWidth, PictureHeight, ground);

    QRadialGradient haze(PictureWidth / 2.0, PictureHeight / 2.0, PictureWidth * 0.6);
    haze.setColorAt(0.0, QColor(20, 60, 170, 200));
    haze.setColorAt(1.0, QColor(20, 60, 170, 0));
    painter.fillRect(0, 0, PictureWidth, PictureHeight, haze);
}

// A soft halo: the filaments drawn broad on a layer of their own, blurred by
// shrinking and enlarging it smoothly, and added onto the ground.
void PaintHalo(QPainter& painter, const QPainterPath& filaments)
{
    QImage layer(PictureWidth, PictureHeight, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(40, 110, 255), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(filaments);
    }
    constexpr int Shrink = 6;
    const QImage blurred =
        layer
            .scaled(PictureWidth / Shrink, PictureHeight / Shrink, Qt::IgnoreAspectRatio,
                    Qt::SmoothTransformation)
            .scaled(PictureWidth, PictureHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.setOpacity(0.55);
    painter.drawImage(0, 0, blurred);
    painter.restore();
}

// The filaments themselves: wide faint blue strokes under narrower and
// lighter ones, with a thin white core on top.
void PaintFilaments(QPainter& painter, const QPainterPath& filaments)
{
    const GlowPass passes[] = {
        {7.0, QColor(30, 80, 255, 40)},    {4.5, QColor(50, 120, 255, 60)},
        {2.8, QColor(90, 170, 255, 110)},  {1.7, QColor(170, 220, 255, 190)},
        {0.9, QColor(255, 255, 255, 245)},
    };
    painter.setBrush(Qt::NoBrush);
    for (const GlowPass& pass : passes) {
        painter.setPen(QPen(pass.Color, pass.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(filaments);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv); // for the image plugins
    const QStringList args = QCoreApplication::arguments();
    const QString output = args.size() > 1 ? args.at(1) : QStringLiteral("about.jpg");

    const QPainterPath world = RecordFilaments();
    if (world.isEmpty()) {
        std::fprintf(stderr, "the fractal could not be recorded\n");
        return 1;
    }

    QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintGround(painter);
    const QPainterPath filaments = WorldToPicture(world.boundingRect(), 10.0).map(world);
    PaintHalo(painter, filaments);
    PaintFilaments(painter, filaments);
    painter.end();

    QImageWriter writer(output, "jpeg");
    writer.setQuality(Quality);
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
    if (!writer.write(picture)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(output),
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
