// The encoders of an animation: each takes the frames one by one, as they are
// drawn, and writes them to the output file at once, so that memory holds
// about one frame whatever their number.
#pragma once

#include <cstdint>
#include <memory>

class OutputFile;
struct ExportOptions;

class FrameEncoder {
public:
    virtual ~FrameEncoder() = default;
    // The next frame: width × height pixels, RGBA, 8 bits a channel, the
    // top row first. Throws ExportFailure.
    virtual void Add(const std::uint8_t* rgba) = 0;
    // After the last frame: the end of the file, and every header that
    // counts what came before. Throws ExportFailure.
    virtual void Finish() = 0;
};

// The encoder the options' format asks for (GIF or WebP), writing to `out`.
std::unique_ptr<FrameEncoder> MakeFrameEncoder(const ExportOptions& options, OutputFile& out);

// When frame `k` starts, in `unitsPerSecond` (100 for GIF, 1000 for WebP),
// rounded: the durations add up to the pace asked for, not to a rounded one.
inline std::int64_t FrameStart(int k, double fps, int unitsPerSecond)
{
    return static_cast<std::int64_t>(k * static_cast<double>(unitsPerSecond) / fps + 0.5);
}
