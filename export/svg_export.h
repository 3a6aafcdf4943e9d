// SVG from the Recorder: the primitives in world coordinates under one
// transform onto the picture's pixels, strokes and fills in the colours they
// were drawn with. Consecutive line strips of one colour and width that join
// end to start become one path, so that files stay small.
#pragma once

#include "export_status.h"
#include "options.h"
#include "render/recorder.h"

#include <cstdint>
#include <string>

class ExportProgress;
class OutputFile;

class SvgWriter {
public:
    struct Frame {
        int width;
        int height;
        // The world window onto the picture.
        double left;
        double right;
        double top;
        double bottom;
        bool background; // the viewer's light grey panel
        std::string title;
    };

    // Throws `tooLarge` once the file would grow past maxBytes.
    SvgWriter(OutputFile& out, const Frame& frame, std::uint64_t maxBytes, ExportFailure tooLarge);

    void Add(const RecordedPrimitive& primitive);
    void Finish(); // ends the document and writes what is left

private:
    struct Style {
        bool fill;
        std::uint32_t rgb;
        float width;
        bool operator==(const Style&) const = default;
    };
    struct Point {
        long long x;
        long long y;
        bool operator==(const Point&) const = default;
    };

    void Stroke(const Style& style, const Point* points, std::size_t count, bool closed);
    void Fill(const Style& style, const Point* points, std::size_t count);
    bool Quantise(const Vec2* vertices, std::size_t count, Point* out) const;
    void UseStyle(const Style& style);
    void EndPath();
    void MoveTo(Point p);
    void LineTo(Point p);
    void ClosePath();
    void AppendPair(std::string& d, long long x, long long y) const;
    std::string Format(long long value) const;
    void Emit(const std::string& text);
    void FlushBuffer();

    OutputFile& out_;
    std::uint64_t maxBytes_;
    ExportFailure tooLarge_;
    std::uint64_t total_ = 0;
    std::string buffer_;

    double worldScale_;   // pixels per world unit
    int decimals_;        // of world coordinates
    double unitsPerStep_; // world units per quantisation step

    bool pathOpen_ = false;
    Style style_{};
    std::string d_;
    Point pen_{};
    Point subpathStart_{};
    bool inLine_ = false; // relative pairs may follow as further line segments
};

struct DrawingContext;

// Draws the fractal of the options into the SVG file, in the context, which
// it sets up for the picture (SetUpDrawState). Throws ExportFailure.
void ExportSvg(DrawingContext& context, const ExportOptions& options, OutputFile& out,
               ExportProgress& progress);
