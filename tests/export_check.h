// Checks of exported pictures, shared by the exporter's tests and the
// viewer's save and copy: the picture as the Recorder draws it, an SVG read
// back and compared with it, and pixel comparisons of PNG pictures.
#pragma once

#include "core/draw_state.h"
#include "export/options.h"
#include "render/drawing_context.h"
#include "render/gl_api.h"
#include "render/lsystem_view.h"
#include "render/recorder.h"
#include "render/renderer.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace test {

// ---- The picture the options describe, as the Recorder draws it ----------------------

struct View {
    float left = -2.0f;
    float right = 2.0f;
    float top = 2.0f;
    int width = 280;
    int height = 231;
    float Bottom() const
    {
        return static_cast<float>(top - (static_cast<double>(right) - left) * height / width);
    }
};

struct Picture {
    int kind;
    int depth;
    double angle;
    View view;
    std::shared_ptr<const LSystem> lsystem = {}; // drawn instead of the kind
};

// The fractal drawn into a Recorder in world coordinates, by a context with
// the state a viewer of that size and world window would have.
inline std::vector<RecordedPrimitive> RecordPicture(const Picture& p)
{
    DrawingContext drawing;
    TDrawState& s = drawing.State;
    InitDrawState(s);
    s.FractalKind = p.kind;
    if (p.lsystem) {
        SelectLSystem(drawing, p.lsystem);
        s.FractalKind = LSystemKind;
    }
    s.Depth = p.depth;
    s.AngleOffset = p.angle;
    s.WorldLeft = p.view.left;
    s.WorldRight = p.view.right;
    s.WorldTop = p.view.top;
    s.ViewWidth = p.view.width;
    s.ViewHeight = p.view.height;
    UpdateViewScale(s);
    s.FirstPaintDone = true;
    Recorder recorder;
    drawing.Bind(recorder);
    recorder.PushMatrix();
    DrawFractal(drawing);
    recorder.PopMatrix();
    return recorder.Primitives();
}

// ---- SVG read back ---------------------------------------------------------------------

struct Point {
    double x;
    double y;
};

// What one drawn thing looks like on paper: a stroked segment or a filled polygon.
struct Item {
    bool fill;
    QString colour;            // #rrggbb
    double width;              // world units, strokes only
    std::vector<Point> points; // 2 for a segment
};

struct SvgDocument {
    int width = 0;
    int height = 0;
    QString viewBox;
    QString title;
    std::optional<QString> background;
    double matrix[6]{};
    int pathElements = 0;
    int subpaths = 0;
    std::vector<Item> items;
};

// Subpaths of path data made of M, m, l and z with implicit repetition.
inline std::vector<std::pair<std::vector<Point>, bool>> ParsePathData(const QString& d, bool& ok)
{
    std::vector<std::pair<std::vector<Point>, bool>> subpaths;
    ok = true;
    int i = 0;
    const auto skipSpace = [&] {
        while (i < d.size() && (d[i] == ' ' || d[i] == ','))
            ++i;
    };
    const auto number = [&](double& value) {
        skipSpace();
        const int start = i;
        if (i < d.size() && (d[i] == '-' || d[i] == '+'))
            ++i;
        bool dot = false;
        while (i < d.size() && (d[i].isDigit() || (d[i] == '.' && !dot))) {
            dot = dot || d[i] == '.';
            ++i;
        }
        value = d.mid(start, i - start).toDouble(&ok);
        return ok;
    };
    QChar command;
    Point pen{0, 0};
    Point start{0, 0};
    while (ok) {
        skipSpace();
        if (i >= d.size())
            break;
        if (d[i].isLetter()) {
            command = d[i++];
            if (command == 'z') {
                if (subpaths.empty())
                    return ok = false, subpaths;
                subpaths.back().second = true;
                pen = start;
                continue;
            }
        } else if (command == 'M') {
            command = 'L'; // pairs after a move are lines
        } else if (command == 'm') {
            command = 'l';
        } else if (command != 'l' && command != 'L') {
            return ok = false, subpaths;
        }
        double x = 0;
        double y = 0;
        if (!number(x) || !number(y))
            return ok = false, subpaths;
        const bool relative = command == 'm' || command == 'l';
        const Point p = relative ? Point{pen.x + x, pen.y + y} : Point{x, y};
        if (command == 'M' || command == 'm') {
            subpaths.push_back({{p}, false});
            start = p;
        } else {
            if (subpaths.empty() || subpaths.back().second)
                return ok = false, subpaths; // we never draw from a closed subpath
            subpaths.back().first.push_back(p);
        }
        pen = p;
    }
    return subpaths;
}

inline bool ParseSvg(const QByteArray& text, SvgDocument& doc, QString& why)
{
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QStringView name = xml.name();
        if (name == QLatin1String("svg")) {
            doc.width = a.value("width").toInt();
            doc.height = a.value("height").toInt();
            doc.viewBox = a.value("viewBox").toString();
        } else if (name == QLatin1String("title")) {
            doc.title = xml.readElementText();
        } else if (name == QLatin1String("rect")) {
            doc.background = a.value("fill").toString();
        } else if (name == QLatin1String("g")) {
            static const QRegularExpression matrix(QStringLiteral(R"(^matrix\(([^)]*)\)$)"));
            const auto m = matrix.match(a.value("transform").toString());
            const QStringList values = m.captured(1).split(' ');
            if (!m.hasMatch() || values.size() != 6)
                return why = QStringLiteral("no matrix transform"), false;
            for (int k = 0; k < 6; ++k)
                doc.matrix[k] = values[k].toDouble();
        } else if (name == QLatin1String("path")) {
            ++doc.pathElements;
            const bool fill = a.hasAttribute("fill");
            const QString colour = (fill ? a.value("fill") : a.value("stroke")).toString();
            const double width = a.value("stroke-width").toDouble();
            bool ok = false;
            const auto subpaths = ParsePathData(a.value("d").toString(), ok);
            if (!ok)
                return why = QStringLiteral("unreadable path data"), false;
            for (const auto& [points, closed] : subpaths) {
                ++doc.subpaths;
                if (fill) {
                    doc.items.push_back({true, colour, 0.0, points});
                    continue;
                }
                std::vector<Point> line = points;
                if (closed)
                    line.push_back(points.front());
                for (std::size_t k = 1; k < line.size(); ++k)
                    doc.items.push_back({false, colour, width, {line[k - 1], line[k]}});
            }
        }
    }
    if (xml.hasError())
        return why = xml.errorString(), false;
    return true;
}

inline bool ReadSvg(const QString& path, SvgDocument& doc, QString& why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return why = QStringLiteral("cannot open"), false;
    return ParseSvg(file.readAll(), doc, why);
}

inline QString Hex(const Rgb& c)
{
    const auto channel = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return QStringLiteral("#%1%2%3")
        .arg(channel(c.r), 2, 16, QLatin1Char('0'))
        .arg(channel(c.g), 2, 16, QLatin1Char('0'))
        .arg(channel(c.b), 2, 16, QLatin1Char('0'));
}

// What the recorded primitives look like at the given coordinate step: the
// segments of strips and outlines, the polygons of fills (counter-clockwise),
// with what has no length at that precision left out.
inline std::vector<Item> ExpectedItems(const std::vector<RecordedPrimitive>& primitives,
                                       double step, double worldScale)
{
    const auto same = [step](const Point& a, const Point& b) {
        return std::llround(a.x / step) == std::llround(b.x / step) &&
               std::llround(a.y / step) == std::llround(b.y / step);
    };
    std::vector<Item> items;
    for (const RecordedPrimitive& p : primitives) {
        std::vector<Point> v;
        for (const Vec2& vertex : p.vertices)
            v.push_back({vertex.x, vertex.y});
        const QString colour = Hex(p.color);
        const double width = p.lineWidth / worldScale;
        const auto addLine = [&](std::vector<Point> line) {
            for (std::size_t k = 1; k < line.size(); ++k)
                if (!same(line[k - 1], line[k]))
                    items.push_back({false, colour, width, {line[k - 1], line[k]}});
        };
        if (p.mode == PrimitiveMode::LineStrip) {
            addLine(v);
            continue;
        }
        const std::size_t group = p.mode == PrimitiveMode::Triangles ? 3
                                  : p.mode == PrimitiveMode::Quads   ? 4
                                                                     : v.size();
        for (std::size_t first = 0; first + group <= v.size(); first += group) {
            std::vector<Point> polygon(v.begin() + first, v.begin() + first + group);
            double area = 0;
            for (std::size_t k = 0; k < group; ++k) {
                const Point& a = polygon[k];
                const Point& b = polygon[(k + 1) % group];
                area += a.x * b.y - b.x * a.y;
            }
            const PolygonFill mode = area >= 0 ? p.frontMode : p.backMode;
            if (mode == PolygonFill::Fill) {
                if (area == 0)
                    continue;
                if (area < 0)
                    std::reverse(polygon.begin(), polygon.end());
                std::vector<Point> kept{polygon.front()};
                for (std::size_t k = 1; k < polygon.size(); ++k)
                    if (!same(kept.back(), polygon[k]))
                        kept.push_back(polygon[k]);
                items.push_back({true, colour, 0.0, kept});
            } else {
                polygon.push_back(polygon.front());
                addLine(polygon);
            }
        }
    }
    return items;
}

// The first difference between the SVG and the picture as the Recorder
// draws it, or nothing: one transform takes the world window onto the
// picture's pixels, and the paths hold every segment and fill the Recorder
// saw, in order, in its colour and width, to the file's precision.
inline std::optional<QString> SvgDrawingMismatch(const SvgDocument& doc, const Picture& picture)
{
    const View& w = picture.view;
    const double* m = doc.matrix;
    if (m[1] != 0.0 || m[2] != 0.0)
        return QStringLiteral("the transform turns");
    const auto pixel = [m](double x, double y) {
        return Point{m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
    };
    const Point topLeft = pixel(w.left, w.top);
    const Point bottomRight = pixel(w.right, w.Bottom());
    if (!(std::fabs(topLeft.x) < 1e-4 && std::fabs(topLeft.y) < 1e-4) ||
        !(std::fabs(bottomRight.x - w.width) < 1e-4) ||
        !(std::fabs(bottomRight.y - w.height) < 1e-4))
        return QStringLiteral("the transform does not take the world window onto the picture");

    // Coordinates to a hundredth of a pixel: the step is the largest power
    // of ten no longer than that.
    const double scale = m[0];
    const double step = std::pow(10.0, -std::ceil(std::log10(100.0 * std::max(m[0], -m[3]))));
    const std::vector<Item> expected = ExpectedItems(RecordPicture(picture), step, scale);
    if (expected.empty())
        return QStringLiteral("the Recorder drew nothing");
    if (doc.items.size() != expected.size())
        return QStringLiteral("%1 items, want %2").arg(doc.items.size()).arg(expected.size());
    const double tolerance = step * 0.51 + 1e-6;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Item& got = doc.items[i];
        const Item& want = expected[i];
        const QString where = QStringLiteral("item %1").arg(i);
        if (got.fill != want.fill)
            return where + QStringLiteral(": fill and stroke");
        if (got.colour != want.colour)
            return where + QStringLiteral(": ") + got.colour + QStringLiteral(", want ") +
                   want.colour;
        if (!want.fill && std::fabs(got.width - want.width) > 1e-5 * want.width)
            return where + QStringLiteral(": width %1, want %2").arg(got.width).arg(want.width);
        if (got.points.size() != want.points.size())
            return where + QStringLiteral(": %1 points").arg(got.points.size());
        for (std::size_t k = 0; k < want.points.size(); ++k)
            if (!(std::fabs(got.points[k].x - want.points[k].x) <= tolerance &&
                  std::fabs(got.points[k].y - want.points[k].y) <= tolerance))
                return QStringLiteral("%1, point %2: (%3, %4), want (%5, %6)")
                    .arg(where)
                    .arg(k)
                    .arg(got.points[k].x)
                    .arg(got.points[k].y)
                    .arg(want.points[k].x)
                    .arg(want.points[k].y);
    }
    return std::nullopt;
}

// ---- PNG ------------------------------------------------------------------------------

inline bool Near(QRgb p, QRgb q, int tolerance)
{
    return std::abs(qRed(p) - qRed(q)) <= tolerance &&
           std::abs(qGreen(p) - qGreen(q)) <= tolerance &&
           std::abs(qBlue(p) - qBlue(q)) <= tolerance &&
           std::abs(qAlpha(p) - qAlpha(q)) <= tolerance;
}

// Pixels whose colours differ by more than `tolerance` in a channel, leaving
// out a border of `margin` pixels.
inline int DifferingPixels(const QImage& a, const QImage& b, int margin, int tolerance,
                           QPoint* first)
{
    int count = 0;
    for (int y = margin; y < a.height() - margin; ++y)
        for (int x = margin; x < a.width() - margin; ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (!Near(p, q, tolerance)) {
                if (count++ == 0 && first)
                    *first = {x, y};
            }
        }
    return count;
}

// The PNG files' pictures, read as ARGB32; empty where one cannot be read.
inline std::pair<QImage, QImage> ReadPictures(const QString& a, const QString& b)
{
    return {QImage(a).convertToFormat(QImage::Format_ARGB32),
            QImage(b).convertToFormat(QImage::Format_ARGB32)};
}

// What keeps two pictures from being the same, pixel for pixel: empty where
// they are the same size and every pixel the same colour.
inline QString PixelsApart(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return QStringLiteral("the pictures are not the same size (or one is not there)");
    QPoint first;
    const int differing = DifferingPixels(a, b, 0, 0, &first);
    if (differing == 0)
        return {};
    return QStringLiteral("%1 pixels differ, the first at (%2, %3)")
        .arg(differing)
        .arg(first.x())
        .arg(first.y());
}

// Whether the colour is within a pixel of (x, y) in the image.
inline bool ColourAround(const QImage& image, int x, int y, QRgb colour, int tolerance)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(x + dx, y + dy) && Near(image.pixel(x + dx, y + dy), colour, tolerance))
                return true;
    return false;
}

// Differing pixels that a shift by one pixel does not explain: neither colour
// is found within a pixel of the same place in the other picture.
inline int UnexplainedPixels(const QImage& a, const QImage& b, int margin, int tolerance)
{
    int count = 0;
    for (int y = margin; y < a.height() - margin; ++y)
        for (int x = margin; x < a.width() - margin; ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (!Near(p, q, tolerance) &&
                !(ColourAround(b, x, y, p, tolerance) && ColourAround(a, x, y, q, tolerance)))
                ++count;
        }
    return count;
}

// A smooth picture drawn by the exporter against the viewer's smooth panel,
// `margin` pixels along the edges left out. Both are drawn with the same
// samples a pixel (SmoothSamples), but a vertex on the edge of a sample may
// land on the other side in one of them: that pixel then differs by one
// sample's worth, at most a SmoothSamples-th of the way between two colours.
// Up to SmoothMovedPerMille pixels in a thousand may differ so; all others
// by at most SmoothTolerance in a channel. A picture drawn in bands may also
// differ by more than a sample in up to `seamPixels` pixels, where a line
// crosses the seam between two bands. Empty if the two agree so, else what
// differs.
inline constexpr int SmoothTolerance = 2;
inline constexpr int SmoothMovedPerMille = 2;
// Pixels along the seams of a 231-row picture drawn in bands of 50 rows.
inline constexpr int SmoothBandSeamPixels = 8;

inline QString SmoothMismatch(const QImage& viewer, const QImage& exported, int margin,
                              int seamPixels = 0)
{
    QPoint first;
    const int differing = DifferingPixels(viewer, exported, margin, SmoothTolerance, &first);
    const int beyondASample =
        DifferingPixels(viewer, exported, margin, 255 / SmoothSamples + SmoothTolerance, nullptr);
    const qint64 pixels = qint64(viewer.width() - 2 * margin) * (viewer.height() - 2 * margin);
    if (beyondASample <= seamPixels && differing * 1000 <= pixels * SmoothMovedPerMille)
        return {};
    return QStringLiteral("%1 pixels differ (%2 by more than a sample), the first at (%3, %4)")
        .arg(differing)
        .arg(beyondASample)
        .arg(first.x())
        .arg(first.y());
}

// Pixels of `a` at least halfway from `background` to a colour, with no pixel
// of `b` off the background within a pixel's distance: the curve of one
// picture where the other has none.
inline int DrawnApart(const QImage& a, const QImage& b, QRgb background)
{
    const auto off = [background](QRgb p) {
        return std::max({std::abs(qRed(p) - qRed(background)),
                         std::abs(qGreen(p) - qGreen(background)),
                         std::abs(qBlue(p) - qBlue(background))});
    };
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (off(a.pixel(x, y)) < 128)
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = b.valid(x + dx, y + dy) && off(b.pixel(x + dx, y + dy)) > 0;
            count += near ? 0 : 1;
        }
    return count;
}

inline int CountColour(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

} // namespace test
