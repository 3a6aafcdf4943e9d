/*
 * Turns a drawing into SVG text by recording the primitives the paint issues and converting them
 * batch by batch while it runs. ExportSvg paints through a tap that drains the recorder into an
 * SvgWriter. The writer rounds points to a decimal grid and joins successive primitives of one
 * style into a single path, so its pen, style and path data live on between calls to Add. Text
 * gathers in a buffer and counts against the size limit. Finish has to follow the last Add,
 * because it ends the open path and writes out the buffer.
 */
#include "svg_export.h"

#include "core/draw_state.h"
#include "drawing.h"
#include "export_progress.h"
#include "export_status.h"
#include "interrupt.h"
#include "output_file.h"
#include "render/drawing_context.h"
#include "render/fractals.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A path's data is cut into elements of about this many characters.
constexpr std::size_t PathDataChunk = 60000;
constexpr std::size_t WriteChunk = 1 << 20;
// A primitive takes a coordinate pair at least, three characters or more.
constexpr std::uint64_t MinBytesPerPrimitive = 3;

// The test for zero also catches negative zero, which would otherwise print as "-0", for instance
// when the left edge lies at 0.
std::string Number(double value, int significant = 10)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", significant, value == 0.0 ? 0.0 : value);
    return text;
}

std::uint32_t PackColour(const Rgb& c)
{
    const auto channel = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

std::string Hex(std::uint32_t rgb)
{
    // Room for '#', six digits and the closing zero, so the value must stay within 24 bits.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb);
    return text;
}

// Quotes are left alone, which suits text between tags; an attribute value would need them escaped
// too.
std::string EscapeXml(const std::string& text)
{
    std::string s;
    for (const char c : text) {
        switch (c) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        default: s += c;
        }
    }
    return s;
}

// Twice the signed area; positive when the vertices run counter-clockwise
// with y upward, as OpenGL's front faces do.
double TwiceArea(const Vec2* v, std::size_t n)
{
    // The shoelace sum: (0,0), (1,0), (0,1) gives 0 + 1 + 0 = 1, twice the triangle's area of one
    // half. The remainder in the index joins the last vertex to the first.
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2& a = v[i];
        const Vec2& b = v[(i + 1) % n];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return sum;
}

} // namespace

SvgWriter::SvgWriter(OutputFile& out, const Frame& frame, std::uint64_t maxBytes,
                     ExportFailure tooLarge)
    : out_(out), maxBytes_(maxBytes), tooLarge_(std::move(tooLarge))
{
    // Pixels per world unit, so opposite edges must differ. The larger scale sets the decimals:
    // 800 pixels over 2 units give 400, and log10(40000) is about 4.6, hence 5 decimals.
    const double scaleX = frame.width / (frame.right - frame.left);
    const double scaleY = frame.height / (frame.top - frame.bottom);
    // Stroke widths are divided by this when a path is written, since the group's matrix scales
    // them up again.
    worldScale_ = scaleX;
    // Coordinates to a hundredth of a pixel, or finer.
    decimals_ = std::clamp(
        static_cast<int>(std::ceil(std::log10(100.0 * std::max(scaleX, scaleY)))), 0, 12);
    unitsPerStep_ = std::pow(10.0, -decimals_);

    const std::string w = std::to_string(frame.width);
    const std::string h = std::to_string(frame.height);
    Emit("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
         w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\">\n");
    Emit("<title>" + EscapeXml(frame.title) + "</title>\n");
    if (frame.background)
        Emit("<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" +
             Hex(PackColour({0.95f, 0.95f, 0.95f})) + "\"/>\n");
    // World to pixels: x from the left edge, y downward from the top edge.
    Emit("<g transform=\"matrix(" + Number(scaleX) + " 0 0 " + Number(-scaleY) + " " +
         Number(-frame.left * scaleX) + " " + Number(frame.top * scaleY) +
         ")\" fill=\"none\" stroke=\"none\" stroke-linecap=\"butt\" stroke-linejoin=\"miter\">\n");
}

void SvgWriter::Add(const RecordedPrimitive& p)
{
    const std::size_t n = p.vertices.size();
    // Triangles and quads fit in this array without an allocation; only longer runs of vertices
    // use the vector.
    Point points[4];
    std::vector<Point> many;
    const auto quantise = [&](const Vec2* v, std::size_t count) -> Point* {
        Point* target = points;
        if (count > 4) {
            many.resize(count);
            target = many.data();
        }
        return Quantise(v, count, target) ? target : nullptr;
    };

    if (p.mode == PrimitiveMode::LineStrip) {
        if (n < 2)
            return;
        if (Point* q = quantise(p.vertices.data(), n))
            Stroke({false, PackColour(p.color), p.lineWidth}, q, n, false);
        return;
    }

    // In modes other than triangles and quads, all the vertices together form one polygon.
    std::size_t group = n;
    if (p.mode == PrimitiveMode::Triangles)
        group = 3;
    else if (p.mode == PrimitiveMode::Quads)
        group = 4;
    if (group < 3)
        return;
    // An incomplete last group is left out: 7 vertices as triangles give two.
    for (std::size_t first = 0; first + group <= n; first += group) {
        const Vec2* v = p.vertices.data() + first;
        // Measured on the vertices before rounding, so the grid cannot flip a thin polygon's side.
        // Zero area counts as front.
        const double area = TwiceArea(v, group);
        const PolygonFill mode = area >= 0.0 ? p.frontMode : p.backMode;
        Point* q = quantise(v, group);
        if (!q)
            continue;
        // Under SVG's default nonzero rule, opposite windings in one path cancel to 0 where they
        // overlap and leave a hole, hence the single orientation below.
        if (mode == PolygonFill::Fill) {
            if (area == 0.0)
                continue; // a filled polygon of no area covers nothing
            // One orientation for all, so that overlapping fills add up.
            if (area < 0.0)
                std::reverse(q, q + group);
            Fill({true, PackColour(p.color), 0.0f}, q, group);
        } else {
            Stroke({false, PackColour(p.color), p.lineWidth}, q, group, true);
        }
    }
}

bool SvgWriter::Quantise(const Vec2* v, std::size_t count, Point* out) const
{
    // Keeps llround in range, and the differences between two points well inside a long long.
    constexpr double Limit = 1e15;
    const double scale = std::pow(10.0, decimals_);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = v[i].x * scale;
        const double y = v[i].y * scale;
        // Written as a negation because comparisons with a NaN are false. One such vertex drops
        // the whole strip or polygon.
        if (!(std::fabs(x) < Limit && std::fabs(y) < Limit))
            return false; // off any picture, or not a number: nothing to draw
        out[i] = {std::llround(x), std::llround(y)};
    }
    return true;
}

void SvgWriter::Stroke(const Style& style, const Point* q, std::size_t count, bool closed)
{
    // Comes before the test for joining: it may end the path and clear inLine_, after which the
    // strip needs a move of its own.
    UseStyle(style);
    // A strip that starts where the last one ended goes on with the same line.
    const bool joins = !closed && inLine_ && q[0] == pen_;
    if (!joins)
        MoveTo(q[0]);
    for (std::size_t i = 1; i < count; ++i)
        LineTo(q[i]);
    if (closed)
        ClosePath();
}

void SvgWriter::Fill(const Style& style, const Point* q, std::size_t count)
{
    UseStyle(style);
    MoveTo(q[0]);
    for (std::size_t i = 1; i < count; ++i)
        LineTo(q[i]);
    ClosePath();
}

void SvgWriter::UseStyle(const Style& style)
{
    // The length is checked only between primitives, so a strip or polygon is never split, and an
    // element can grow past the chunk size by one of them.
    if (pathOpen_ && (!(style == style_) || d_.size() >= PathDataChunk))
        EndPath();
    if (!pathOpen_) {
        pathOpen_ = true;
        style_ = style;
        d_.clear();
        // A new element has no command to continue. The pen keeps its old place, which is harmless
        // because the first move in empty data is absolute.
        inLine_ = false;
    }
}

void SvgWriter::EndPath()
{
    if (!pathOpen_)
        return;
    pathOpen_ = false;
    std::string element = "<path";
    if (style_.fill)
        element += " fill=\"" + Hex(style_.rgb) + "\"";
    else
        element += " stroke=\"" + Hex(style_.rgb) + "\" stroke-width=\"" +
                   Number(style_.width / worldScale_, 6) + "\"";
    element += " d=\"" + d_ + "\"/>\n";
    Emit(element);
    d_.clear();
}

void SvgWriter::MoveTo(Point p)
{
    // Relative to the pen where that is shorter, absolute at the start of an
    // element (where SVG reads a relative move as absolute anyway).
    std::string relative = "m";
    AppendPair(relative, p.x - pen_.x, p.y - pen_.y);
    std::string absolute = "M";
    AppendPair(absolute, p.x, p.y);
    // Without decimals, a move from 1000,1000 to 1003,998 is "m3-2" against "M1003 998", so the
    // relative form wins. A tie goes to the absolute one.
    const bool useRelative = !d_.empty() && relative.size() < absolute.size();
    d_ += useRelative ? relative : absolute;
    pen_ = subpathStart_ = p;
    // Pairs after a move are lines: relative after 'm', absolute after 'M'.
    // LineTo writes relative pairs, so after 'M' it starts with 'l'.
    inLine_ = useRelative;
}

void SvgWriter::LineTo(Point p)
{
    if (p == pen_)
        return; // no length at this precision: nothing to see
    if (!inLine_) {
        d_ += 'l';
        inLine_ = true;
    }
    // The difference is taken between rounded points, so rounding errors do not add up along a
    // line.
    AppendPair(d_, p.x - pen_.x, p.y - pen_.y);
    pen_ = p;
}

void SvgWriter::ClosePath()
{
    d_ += 'z';
    // SVG puts the current point back at the start of the subpath after 'z', and the next relative
    // move counts from there.
    pen_ = subpathStart_;
    inLine_ = false;
}

void SvgWriter::AppendPair(std::string& d, long long x, long long y) const
{
    for (const long long value : {x, y}) {
        const std::string text = Format(value);
        // Numbers need a space between them, unless the second has a sign.
        const char last = d.empty() ? 'M' : d.back();
        const bool afterCommand = (last >= 'a' && last <= 'z') || (last >= 'A' && last <= 'Z');
        // The pair 3, -2 becomes "3-2", while 3, 5 becomes "3 5"; straight after a command letter
        // no space is needed.
        if (!afterCommand && text[0] != '-')
            d += ' ';
        d += text;
    }
}

std::string SvgWriter::Format(long long value) const
{
    // The value in steps of 10^-decimals, written as briefly as it reads back.
    const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    std::string text = value < 0 ? "-" : "";
    if (decimals_ == 0 || magnitude == 0)
        return text + digits;
    // With 2 decimals, 5 is padded to "005" and splits into "0" and "05", giving ".05"; 1200
    // splits into "12" and "00", giving "12"; -50 gives "-.5".
    const auto decimals = static_cast<std::size_t>(decimals_);
    if (digits.size() <= decimals)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - decimals);
    std::string fraction = digits.substr(digits.size() - decimals);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (whole == "0" && !fraction.empty())
        whole.clear(); // ".5" rather than "0.5"
    text += whole;
    if (!fraction.empty())
        text += '.' + fraction;
    return text;
}

void SvgWriter::Finish()
{
    EndPath();
    Emit("</g>\n</svg>\n");
    FlushBuffer();
}

void SvgWriter::Emit(const std::string& text)
{
    // Counts text still in the buffer as well as text written. The check comes before the append,
    // so the piece that crosses the limit is never written, though earlier pieces may be in the
    // file already.
    total_ += text.size();
    if (total_ > maxBytes_)
        throw tooLarge_;
    buffer_ += text;
    if (buffer_.size() >= WriteChunk)
        FlushBuffer();
}

void SvgWriter::FlushBuffer()
{
    out_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
}

// ---- The export ----------------------------------------------------------------------

namespace {

// Uses a larger unit only where it is exact: 1572864 bytes read as "1536 KiB", not as a rounded
// number of MiB.
std::string SizeText(std::uint64_t bytes)
{
    if (bytes % (1 << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes % (1 << 10) == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

ExportFailure TooLarge(const ExportOptions& o)
{
    return {ExitRefused,
            "the SVG of " + o.name + " at depth " + std::to_string(o.depth) + " would exceed " +
                SizeText(o.maxSvgBytes),
            ExportLimit::MaxSvgBytes};
}

} // namespace

void ExportSvg(DrawingContext& context, const ExportOptions& o, OutputFile& out,
               ExportProgress& progress)
{
    SetUpDrawState(context, o);
    // Too large for certain, before anything is written?
    const std::uint64_t primitives = EstimateDrawing(context, o);
    // Dividing the limit avoids an overflow that multiplying the estimate could cause. A limit of
    // 1 MiB refuses more than 349525 primitives; a drawing that passes can still reach the limit
    // in Emit.
    if (primitives > o.maxSvgBytes / MinBytesPerPrimitive)
        throw TooLarge(o);

    const TDrawState& s = context.State;
    SvgWriter::Frame frame{o.width,
                           o.height,
                           s.WorldLeft,
                           s.WorldRight,
                           s.WorldTop,
                           s.WorldBottom,
                           !o.transparent,
                           (o.lsystem ? o.title : o.title + " (" + o.name + ")") + ", depth " +
                               std::to_string(o.depth) + ", angle " + Number(o.angle)};
    progress.Begin(primitives, "drawing " + std::to_string(primitives) + " primitives");
    SvgWriter writer(out, frame, o.maxSvgBytes, TooLarge(o));
    Recorder recorder(GuaranteedStackEntries, true);
    const auto drain = [&] {
        for (const RecordedPrimitive& p : recorder.Primitives())
            writer.Add(p);
        // Emptied after each batch, so that memory does not grow with the whole drawing and no
        // primitive is written twice. The batches keep the drawing order, which in SVG decides
        // what covers what.
        recorder.ClearRecording();
    };
    DrawingTap tap(recorder, 4096, [&](std::uint64_t drawn) {
        drain();
        progress.Advance(drawn);
    });
    PaintPicture(context, tap, PictureView(o, {0, 0, o.width, o.height}, false));
    // Takes the primitives recorded since the tap's last call, and has to come before Finish
    // closes the document.
    drain();
    writer.Finish();
    progress.Finish();
    // Comes last, so a failure thrown at any earlier step leaves the output uncommitted.
    out.Commit();
}
