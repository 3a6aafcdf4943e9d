// A PNG written row by row through libpng into the output file: the header
// (format, palette, 96 dpi, text), then rows as they come, each filtered and
// compressed at once; nothing holds more than a row of the picture.
#pragma once

#include "png_format.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class OutputFile;

class PngWriter {
public:
    struct Text {
        std::string key;
        std::string value; // UTF-8
    };

    // Writes the header. Throws ExportFailure: a failed write with the
    // system's reason.
    PngWriter(OutputFile& out, int width, int height, const PngFormat& format,
              const std::vector<Text>& texts);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    // Rows in the format's packing, RowBytes(width) bytes each, `stride`
    // apart. Throws ExportFailure.
    void WriteRows(const std::uint8_t* rows, int count, std::size_t stride);
    // Ends the image after its last row. Throws ExportFailure.
    void Finish();
    // Puts the palette's final colours (those that came with the rows) in
    // the palette and transparency chunks written with the header, in place.
    // Throws ExportFailure.
    void RewritePalette(const std::vector<Rgba8>& palette);

private:
    struct State;
    std::unique_ptr<State> state_;
};
