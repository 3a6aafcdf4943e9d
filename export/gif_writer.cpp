// The animated GIF (giflib): a frame's own colours as its palette where they
// fit one, which they do for every picture drawn without smoothing; else the
// frame's most frequent colours, each pixel given the nearest. Transparent
// pictures mark pixels under half opacity transparent, and each frame
// replaces the one before. The loop extension plays it on for ever.

#include "frame_encoder.h"

#include "export_status.h"
#include "options.h"
#include "output_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The most entries a GIF palette can have, and the most a one-byte index can tell apart.
constexpr int PaletteSize = 256;

struct Colour {
    std::uint8_t r, g, b;
};

// The frame's pixels as indices into its palette.
class FramePalette {
public:
    // `transparent`: pixels under half opacity take index `TransparentIndex()`.
    void Build(const std::uint8_t* rgba, std::size_t pixels, bool transparent)
    {
        // Set before either builder runs, because Room() and Clear() depend on it.
        transparent_ = transparent;
        indices_.resize(pixels);
        // BuildExact numbers each new colour by the current size of this list, so it must start
        // empty.
        colours_.clear();
        // A failed exact attempt leaves partial colours and indices behind; BuildQuantised clears
        // the former and overwrites all of the latter.
        if (!BuildExact(rgba, pixels))
            BuildQuantised(rgba, pixels);
        // The transparent entry goes last, at the index both builders have already given to clear
        // pixels. Its black is only a filler.
        if (transparent_)
            colours_.push_back({0, 0, 0});
    }

    const std::vector<std::uint8_t>& Indices() const { return indices_; }
    const std::vector<Colour>& Colours() const { return colours_; }
    int TransparentIndex() const
    {
        return transparent_ ? static_cast<int>(colours_.size()) - 1 : NO_TRANSPARENT_COLOR;
    }

private:
    int Room() const { return PaletteSize - (transparent_ ? 1 : 0); }
    // Alpha 127 is clear and 128 is opaque. Without transparency, alpha is ignored altogether.
    bool Clear(const std::uint8_t* p) const { return transparent_ && p[3] < 128; }
    static std::uint32_t Key(const std::uint8_t* p)
    {
        return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }

    // Every colour of its own, if there are few enough.
    bool BuildExact(const std::uint8_t* rgba, std::size_t pixels)
    {
        std::unordered_map<std::uint32_t, std::uint8_t> index;
        // Keys use only 24 bits, so this value matches no colour and the first opaque pixel is
        // always looked up.
        std::uint32_t lastKey = std::numeric_limits<std::uint32_t>::max();
        std::uint8_t last = 0;
        // Marked with an index no colour takes, until the colours are counted.
        const auto marked = static_cast<std::uint8_t>(Room());
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* p = rgba + 4 * i;
            if (Clear(p)) {
                indices_[i] = marked;
                continue;
            }
            const std::uint32_t key = Key(p);
            // Runs of one colour, common in line drawings, skip the map lookup.
            if (key != lastKey) {
                auto [it, added] =
                    index.try_emplace(key, static_cast<std::uint8_t>(colours_.size()));
                if (added) {
                    // One colour too many ends the attempt before its index, which may have
                    // wrapped round to 0, is used.
                    if (static_cast<int>(colours_.size()) == Room())
                        return false;
                    colours_.push_back({p[0], p[1], p[2]});
                }
                lastKey = key;
                last = it->second;
            }
            indices_[i] = last;
        }
        // With transparency the mark is 255 and colours reach 254 at most, so they cannot clash;
        // with 12 colours, 255 becomes 12. Without it the mark wraps to 0, a real colour's index,
        // so the replacement must be skipped.
        if (transparent_)
            std::ranges::replace(indices_, marked, static_cast<std::uint8_t>(colours_.size()));
        return true;
    }

    // The most frequent colours at 5 bits a channel, each the mean of its
    // pixels; every pixel the nearest of them.
    void BuildQuantised(const std::uint8_t* rgba, std::size_t pixels)
    {
        constexpr int Cells = 1 << 15;
        struct Cell {
            std::uint64_t count = 0, r = 0, g = 0, b = 0;
            int nearest = -1;
        };
        std::vector<Cell> cells(Cells);
        const auto cellOf = [](const std::uint8_t* p) {
            // Keeps the top five bits of each channel: (200, 100, 50) gives 25, 12 and 6, which is
            // cell 25990.
            return (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3);
        };
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* p = rgba + 4 * i;
            if (Clear(p))
                continue;
            Cell& c = cells[static_cast<std::size_t>(cellOf(p))];
            ++c.count;
            c.r += p[0];
            c.g += p[1];
            c.b += p[2];
        }
        std::vector<int> used;
        for (int i = 0; i < Cells; ++i)
            if (cells[static_cast<std::size_t>(i)].count > 0)
                used.push_back(i);
        // There can be fewer cells than room, even though the frame has too many colours: up to
        // 512 neighbouring shades share one cell.
        const auto chosen = std::min<std::size_t>(used.size(), static_cast<std::size_t>(Room()));
        // Only the chosen front part needs sorting, by falling pixel count; the rest stay in no
        // particular order but are still matched below.
        std::partial_sort(used.begin(), used.begin() + static_cast<std::ptrdiff_t>(chosen),
                          used.end(), [&](int a, int b) {
                              return cells[static_cast<std::size_t>(a)].count >
                                     cells[static_cast<std::size_t>(b)].count;
                          });
        colours_.clear();
        for (std::size_t k = 0; k < chosen; ++k) {
            const Cell& c = cells[static_cast<std::size_t>(used[k])];
            colours_.push_back({static_cast<std::uint8_t>(c.r / c.count),
                                static_cast<std::uint8_t>(c.g / c.count),
                                static_cast<std::uint8_t>(c.b / c.count)});
        }
        // Matching whole cells by their mean, not single pixels, bounds the work by the number of
        // cells, whatever the frame's size. A chosen cell finds its own entry at distance 0.
        for (const int i : used) {
            Cell& c = cells[static_cast<std::size_t>(i)];
            const int r = static_cast<int>(c.r / c.count), g = static_cast<int>(c.g / c.count),
                      b = static_cast<int>(c.b / c.count);
            int best = 0, bestDistance = std::numeric_limits<int>::max();
            for (std::size_t k = 0; k < colours_.size(); ++k) {
                const int dr = r - colours_[k].r, dg = g - colours_[k].g, db = b - colours_[k].b;
                const int distance = dr * dr + dg * dg + db * db;
                // On a tie the earlier entry wins, which stands for at least as many pixels.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = static_cast<int>(k);
                }
            }
            c.nearest = best;
        }
        // Taken before Build appends the transparent entry, so it is that entry's index, 255 at
        // most. Without transparency it may wrap to 0, but then no pixel is clear.
        const auto transparentIndex = static_cast<std::uint8_t>(colours_.size());
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* p = rgba + 4 * i;
            indices_[i] =
                Clear(p)
                    ? transparentIndex
                    : static_cast<std::uint8_t>(cells[static_cast<std::size_t>(cellOf(p))].nearest);
        }
    }

    bool transparent_ = false;
    std::vector<std::uint8_t> indices_;
    std::vector<Colour> colours_;
};

// Gives giflib a callback that gathers its bytes in memory, and passes them to the output file
// between giflib calls. This way an exception from the file never has to cross giflib's C code.
class GifEncoder final : public FrameEncoder {
public:
    GifEncoder(const ExportOptions& o, OutputFile& out)
        : out_(out), width_(o.width), height_(o.height), fps_(o.fps), transparent_(o.transparent)
    {
        int error = 0;
        // giflib hands `this` back to Collect as UserData, so the encoder must stay at one address
        // while the GIF is open.
        gif_ = EGifOpen(this, &GifEncoder::Collect, &error);
        if (!gif_)
            throw ExportFailure{ExitFailed, std::string("cannot start the GIF: ") + Reason(error)};
        // Must come before the screen descriptor, which writes the version; the extensions used
        // here belong to GIF89.
        EGifSetGifVersion(gif_, true);
        // No global palette: every frame brings its own.
        Check(EGifPutScreenDesc(gif_, width_, height_, 8, 0, nullptr));
        // Played on for ever.
        Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
        Check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"));
        // The last two bytes are the repeat count, low byte first; 0 means without end.
        const unsigned char loop[3] = {1, 0, 0};
        Check(EGifPutExtensionBlock(gif_, 3, loop));
        Check(EGifPutExtensionTrailer(gif_));
        Flush();
    }

    ~GifEncoder() override
    {
        // Still open only if Finish was not called. What giflib emits now lands in pending_, which
        // is still alive, and is not written to the file.
        if (gif_)
            EGifCloseFile(gif_, nullptr);
    }

    void Add(const std::uint8_t* rgba) override
    {
        const std::size_t pixels =
            static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
        palette_.Build(rgba, pixels, transparent_);

        GraphicsControlBlock control{};
        // A transparent frame must be wiped before the next, or it would show through; an opaque
        // one is covered completely.
        control.DisposalMode = transparent_ ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        // The difference of two rounded starts, in hundredths of a second, so rounding errors do
        // not add up: at 30 frames a second the starts 0, 3, 7, 10 give delays of 3, 4, 3.
        control.DelayTime =
            static_cast<int>(FrameStart(frame_ + 1, fps_, 100) - FrameStart(frame_, fps_, 100));
        control.TransparentColor = palette_.TransparentIndex();
        GifByteType extension[4];
        const auto length = EGifGCBToExtension(&control, extension);
        // Applies to the image that follows, so it must precede the image descriptor.
        Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));

        const std::vector<Colour>& colours = palette_.Colours();
        int size = 2; // a GIF palette has a power of two entries, at least 2
        // 100 colours give 128 entries, the spare ones black. giflib refuses a map of any other
        // size.
        while (size < static_cast<int>(colours.size()))
            size *= 2;
        std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
        for (std::size_t i = 0; i < colours.size(); ++i)
            entries[i] = {colours[i].r, colours[i].g, colours[i].b};
        ColorMapObject* map = GifMakeMapObject(size, entries.data());
        if (!map)
            throw ExportFailure{ExitFailed, "out of memory"};
        // The result is checked only after the map is freed, since Check may throw.
        const int described = EGifPutImageDesc(gif_, 0, 0, width_, height_, false, map);
        GifFreeMapObject(map); // giflib keeps a copy
        Check(described);
        // EGifPutLine takes a pointer it may write through, so it gets a copy of the indices.
        rows_.assign(palette_.Indices().begin(), palette_.Indices().end());
        for (int y = 0; y < height_; ++y)
            Check(EGifPutLine(gif_, rows_.data() + static_cast<std::size_t>(y) * width_, width_));
        // Emptying the buffer after each frame keeps memory to about one encoded frame.
        Flush();
        ++frame_;
    }

    void Finish() override
    {
        int error = 0;
        const int closed = EGifCloseFile(gif_, &error); // writes the trailer, frees gif_
        // Cleared before anything can throw, so that the destructor does not close it a second
        // time.
        gif_ = nullptr;
        if (closed != GIF_OK || failed_)
            throw ExportFailure{ExitFailed, std::string("cannot write the GIF: ") + Reason(error)};
        // The trailer has only reached pending_ so far.
        Flush();
    }

private:
    static int Collect(GifFileType* gif, const GifByteType* data, int size)
    {
        auto* self = static_cast<GifEncoder*>(gif->UserData);
        // Running out of memory must not throw through giflib. It is remembered in failed_, and
        // the short count of 0 tells giflib that the write failed.
        try {
            self->pending_.insert(self->pending_.end(), data, data + size);
        } catch (...) {
            self->failed_ = true;
            return 0;
        }
        return size;
    }

    static std::string Reason(int error)
    {
        // giflib has no text for codes it does not know.
        const char* text = GifErrorString(error);
        return text ? text : "error " + std::to_string(error);
    }

    void Check(int result)
    {
        // failed_ is tested as well and is never reset, so after one lost block no later call can
        // pass for a success.
        if (result != GIF_OK || failed_)
            throw ExportFailure{ExitFailed, std::string("cannot write the GIF: ") +
                                                (failed_ ? "out of memory" : Reason(gif_->Error))};
    }

    // What giflib has made so far, into the file.
    void Flush()
    {
        if (pending_.empty())
            return;
        out_.Write(pending_.data(), pending_.size());
        pending_.clear();
    }

    // Held by reference: the file must outlive the encoder.
    OutputFile& out_;
    int width_;
    int height_;
    double fps_;
    bool transparent_;
    GifFileType* gif_ = nullptr;
    bool failed_ = false;
    // Frames completed so far, which is also the number of the next one; it sets that frame's
    // delay.
    int frame_ = 0;
    FramePalette palette_;
    std::vector<GifPixelType> rows_;
    std::vector<std::uint8_t> pending_;
};

} // namespace

std::unique_ptr<FrameEncoder> MakeGifEncoder(const ExportOptions& options, OutputFile& out)
{
    // The constructor already writes the header to `out`, so this can throw ExportFailure.
    return std::make_unique<GifEncoder>(options, out);
}
