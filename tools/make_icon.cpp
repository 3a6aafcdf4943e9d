// Draws the program's icon with Uzorgrad's own renderer: Sierpinski's napkin
// (kind 8) is recorded on the Recorder and its triangles are laid, in a warm
// gradient, on a deep-blue rounded tile. Written as a scalable SVG and as PNGs
// of the usual hicolor sizes; each PNG takes the depth that still reads at its
// size. The outputs are committed; after a change here, regenerate them from
// the source directory with
//
//   cmake --build build --target uzorgrad_icon_maker && build/tools/uzorgrad_icon_maker
//   assets/icons/hicolor
//
//   Scene        the icon as shapes in pixels of one size: tile, figure, colours
//   RecordNapkin the napkin's triangles, from the renderer
//   WritePng     the scene painted with QPainter, antialiased
//   WriteSvg     the scene as SVG text

#include "core/draw_state.h"
#include "render/drawing_context.h"
#include "render/recorder.h"
#include "render/renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int NapkinKind = 8;

// The PNG sizes, each with the napkin's depth for it.
struct PngSize {
    int Pixels;
    int Depth;
};
constexpr PngSize PngSizes[] = {{16, 1}, {32, 2}, {48, 3}, {64, 3}, {128, 4}, {256, 4}};

// The SVG is laid out on a grid of this many units, at the depth that reads
// at any size it is likely to be drawn in, from 48 pixels up; at 256 it is
// the same picture as the largest PNG.
constexpr int SvgGrid = 256;
constexpr int SvgDepth = 4;

struct Stop {
    qreal At;
    QColor Color;
};

// The tile's ground, top to bottom; a haze of light behind the figure; the
// figure's fill, apex to base; the tile's rim.
const Stop GroundStops[] = {{0.0, QColor(38, 84, 196)}, {1.0, QColor(6, 14, 62)}};
const Stop HazeStops[] = {{0.0, QColor(90, 150, 255, 150)}, {1.0, QColor(90, 150, 255, 0)}};
const Stop FigureStops[] = {
    {0.0, QColor(255, 248, 196)}, {0.55, QColor(255, 206, 84)}, {1.0, QColor(250, 132, 30)}};
const QColor RimColor(150, 190, 255, 110);

// The icon at one size, in pixels of that size, y downward.
struct Scene {
    int Size = 0;
    QRectF Tile;
    qreal Radius = 0;
    qreal RimWidth = 0; // 0: no rim
    QPointF HazeCentre;
    qreal HazeRadius = 0;
    QPointF FigureTop; // the gradient's ends
    QPointF FigureBottom;
    std::vector<QPolygonF> Triangles;
};

// The napkin at the given depth, as the viewer draws it: its triangles in world
// coordinates, y upward. Empty if the recording went wrong.
std::vector<QPolygonF> RecordNapkin(int depth)
{
    Recorder recorder(64);
    DrawingContext drawing;
    drawing.Bind(recorder);
    TDrawState& s = drawing.State;
    InitDrawState(s);
    s.FirstPaintDone = true;
    s.FractalKind = NapkinKind;
    s.Depth = depth;
    s.AngleOffset = 0.0;
    DrawFractal(drawing);
    if (recorder.StackOverflowed() || recorder.StackUnderflowed() || recorder.BeginEndMismatch())
        return {};

    std::vector<QPolygonF> triangles;
    for (const RecordedPrimitive& p : recorder.Primitives()) {
        if (p.mode != PrimitiveMode::Triangles)
            continue;
        for (std::size_t i = 0; i + 3 <= p.vertices.size(); i += 3) {
            QPolygonF t;
            for (std::size_t k = i; k < i + 3; ++k)
                t << QPointF(p.vertices[k].x, p.vertices[k].y);
            triangles.push_back(t);
        }
    }
    return triangles;
}

QRectF Bounds(const std::vector<QPolygonF>& polygons)
{
    QRectF r;
    for (const QPolygonF& p : polygons)
        r = r.united(p.boundingRect());
    return r;
}

// Lays the icon out at a size: the tile inset by a whole number of pixels, the
// napkin centred on it with its base on a pixel row, so that the small sizes
// stay crisp.
Scene MakeScene(int size, int depth)
{
    Scene s;
    s.Size = size;
    const qreal inset = std::round(size / 32.0);
    s.Tile = QRectF(inset, inset, size - 2 * inset, size - 2 * inset);
    s.Radius = s.Tile.width() * 0.19;
    s.RimWidth = size >= 32 ? size / 64.0 : 0.0;

    const std::vector<QPolygonF> world = RecordNapkin(depth);
    if (world.empty())
        return s;
    const QRectF box = Bounds(world);
    const qreal width = s.Tile.width() * 0.80;
    const qreal scale = width / box.width();
    const qreal height = box.height() * scale;
    const qreal left = s.Tile.center().x() - width / 2;
    // The figure sits a little low, where a triangle looks centred.
    const qreal bottom = std::round(s.Tile.center().y() + height / 2 + s.Tile.height() * 0.03);
    for (const QPolygonF& t : world) {
        QPolygonF p;
        for (const QPointF& v : t)
            p << QPointF(left + (v.x() - box.left()) * scale, bottom - (v.y() - box.top()) * scale);
        s.Triangles.push_back(p);
    }
    s.FigureTop = QPointF(s.Tile.center().x(), bottom - height);
    s.FigureBottom = QPointF(s.Tile.center().x(), bottom);
    s.HazeCentre = QPointF(s.Tile.center().x(), bottom - height * 0.4);
    s.HazeRadius = s.Tile.width() * 0.55;
    return s;
}

template <typename Gradient, std::size_t N>
void SetStops(Gradient& g, const Stop (&stops)[N])
{
    for (const Stop& stop : stops)
        g.setColorAt(stop.At, stop.Color);
}

// ---- PNG ---------------------------------------------------------------------

QImage Paint(const Scene& s)
{
    QImage image(s.Size, s.Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QPainterPath tile;
    tile.addRoundedRect(s.Tile, s.Radius, s.Radius);
    QLinearGradient ground(s.Tile.topLeft(), s.Tile.bottomLeft());
    SetStops(ground, GroundStops);
    painter.fillPath(tile, ground);
    QRadialGradient haze(s.HazeCentre, s.HazeRadius);
    SetStops(haze, HazeStops);
    painter.fillPath(tile, haze);
    if (s.RimWidth > 0) {
        const qreal half = s.RimWidth / 2;
        QPainterPath rim;
        rim.addRoundedRect(s.Tile.adjusted(half, half, -half, -half), s.Radius - half,
                           s.Radius - half);
        painter.strokePath(rim, QPen(RimColor, s.RimWidth));
    }

    QPainterPath figure;
    for (const QPolygonF& t : s.Triangles)
        figure.addPolygon(t);
    QLinearGradient fill(s.FigureTop, s.FigureBottom);
    SetStops(fill, FigureStops);
    painter.fillPath(figure, fill);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool WritePng(const Scene& s, const QString& path)
{
    QImageWriter writer(path, "png");
    if (writer.write(Paint(s)))
        return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                 qPrintable(writer.errorString()));
    return false;
}

// ---- SVG ---------------------------------------------------------------------

QString Number(qreal v)
{
    QString text = QString::number(v, 'f', 2);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString Colour(const QColor& c) { return c.name(QColor::HexRgb); }

template <std::size_t N>
void WriteStops(QTextStream& out, const Stop (&stops)[N])
{
    for (const Stop& stop : stops) {
        out << "      <stop offset=\"" << Number(stop.At) << "\" stop-color=\""
            << Colour(stop.Color) << '"';
        if (stop.Color.alpha() != 255)
            out << " stop-opacity=\"" << Number(stop.Color.alphaF()) << '"';
        out << "/>\n";
    }
}

bool WriteSvg(const Scene& s, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    QTextStream out(&file);
    const QString n = QString::number(s.Size);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- Uzorgrad's icon: Sierpinski's napkin as the viewer draws it. Generated by "
           "tools/make_icon.cpp. -->\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << n << "\" height=\"" << n
        << "\" viewBox=\"0 0 " << n << ' ' << n << "\">\n"
        << "  <title>Узорград</title>\n"
        << "  <defs>\n"
        << "    <linearGradient id=\"ground\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\""
        << Number(s.Tile.top()) << "\" x2=\"0\" y2=\"" << Number(s.Tile.bottom()) << "\">\n";
    WriteStops(out, GroundStops);
    out << "    </linearGradient>\n"
        << "    <radialGradient id=\"haze\" gradientUnits=\"userSpaceOnUse\" cx=\""
        << Number(s.HazeCentre.x()) << "\" cy=\"" << Number(s.HazeCentre.y()) << "\" r=\""
        << Number(s.HazeRadius) << "\">\n";
    WriteStops(out, HazeStops);
    out << "    </radialGradient>\n"
        << "    <linearGradient id=\"figure\" gradientUnits=\"userSpaceOnUse\" x1=\""
        << Number(s.FigureTop.x()) << "\" y1=\"" << Number(s.FigureTop.y()) << "\" x2=\""
        << Number(s.FigureBottom.x()) << "\" y2=\"" << Number(s.FigureBottom.y()) << "\">\n";
    WriteStops(out, FigureStops);
    out << "    </linearGradient>\n"
        << "  </defs>\n";

    const auto roundedRect = [&](const QRectF& r, qreal radius, const char* attributes) {
        out << "  <rect x=\"" << Number(r.x()) << "\" y=\"" << Number(r.y()) << "\" width=\""
            << Number(r.width()) << "\" height=\"" << Number(r.height()) << "\" rx=\""
            << Number(radius) << "\" " << attributes << "/>\n";
    };
    roundedRect(s.Tile, s.Radius, "fill=\"url(#ground)\"");
    roundedRect(s.Tile, s.Radius, "fill=\"url(#haze)\"");
    if (s.RimWidth > 0) {
        const qreal half = s.RimWidth / 2;
        const QString rim =
            QStringLiteral("fill=\"none\" stroke=\"%1\" stroke-opacity=\"%2\" "
                           "stroke-width=\"%3\"")
                .arg(Colour(RimColor), Number(RimColor.alphaF()), Number(s.RimWidth));
        roundedRect(s.Tile.adjusted(half, half, -half, -half), s.Radius - half,
                    rim.toUtf8().constData());
    }

    out << "  <path fill=\"url(#figure)\" d=\"";
    bool first = true;
    for (const QPolygonF& t : s.Triangles) {
        out << (first ? "" : "\n    ") << 'M';
        for (int i = 0; i < t.size(); ++i)
            out << (i ? " " : "") << Number(t[i].x()) << ',' << Number(t[i].y());
        out << 'Z';
        first = false;
    }
    out << "\"/>\n"
        << "</svg>\n";
    out.flush();
    return file.error() == QFile::NoError;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv); // for the image plugins
    const QStringList args = QCoreApplication::arguments();
    const QDir root(args.size() > 1 ? args.at(1) : QStringLiteral("hicolor"));

    const auto place = [&](const QString& sizeDir) {
        const QString dir = sizeDir + QStringLiteral("/apps");
        root.mkpath(dir);
        return root.filePath(dir + QStringLiteral("/uzorgrad"));
    };

    for (const PngSize& size : PngSizes) {
        const Scene scene = MakeScene(size.Pixels, size.Depth);
        if (scene.Triangles.empty()) {
            std::fprintf(stderr, "the napkin could not be recorded\n");
            return 1;
        }
        const QString n = QString::number(size.Pixels);
        if (!WritePng(scene, place(n + QLatin1Char('x') + n) + QStringLiteral(".png")))
            return 1;
    }
    const Scene vector = MakeScene(SvgGrid, SvgDepth);
    if (vector.Triangles.empty() ||
        !WriteSvg(vector, place(QStringLiteral("scalable")) + QStringLiteral(".svg")))
        return 1;
    return 0;
}
